// libFuzzer target: any bytes read as a name, patch or title CSV file (first byte: the kind, 0-17)
// within the loader's limits go through the one reader into the console memory API's real memory,
// and never crash it or read out of bounds.
#include "fuzzapi.h"

#include "console/engine/namecsv.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    fuzz::consoleApi();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint32_t kind = data[0] % NS_NameCSV::kKindCount;
    // A copy of exactly the file's bytes, so that AddressSanitizer sees any read past them.
    const std::size_t length = size - 1;
    const std::unique_ptr<char[]> file(new char[length ? length : 1]);
    std::copy(data + 1, data + size, file.get());
    if (!mem_NameCSVWithinLimits(file.get(), length))
        return 0;
    MirelIMemAPI *api = fuzz::consoleApi();
    api->MAPI_lock(true);
    mem_ReadNameCSV(api->mixer()->GetElements(), kind, file.get(), std::uint32_t(length));
    api->MAPI_lock(false);
    return 0;
}
