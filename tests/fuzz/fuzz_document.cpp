// libFuzzer target: any bytes loaded as an editor file are refused or loaded, never crash the
// console memory API or read out of bounds.
#include "console/memapi/mirelimemapi.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>

#include <cstddef>
#include <cstdint>

namespace {

IMemAPI *g_api = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    MirelMemAPIFactory *factory = MemAPI_Factory();
    void *out = nullptr;
    factory->QueryInterface(IID_IMemAPI, &out);
    factory->Release();
    g_api = static_cast<IMemAPI *>(out);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A deep copy of exactly `size` bytes, so that AddressSanitizer sees any read past the file.
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    QDataStream stream(file);
    g_api->MAPI_loadViaStream(stream);
    return 0;
}
