// The console memory API the fuzz targets feed: one per process, made as the shell makes it.
#pragma once

#include "console/memapi/mirelimemapi.h"

namespace fuzz {

// The real memory API of the console library, never released (the process ends with the run).
inline MirelIMemAPI *consoleApi()
{
    static MirelIMemAPI *api = [] {
        MirelMemAPIFactory *factory = MemAPI_Factory();
        void *out = nullptr;
        factory->QueryInterface(IID_IMemAPI, &out);
        factory->Release();
        return static_cast<MirelIMemAPI *>(static_cast<IMemAPI *>(out));
    }();
    return api;
}

} // namespace fuzz
