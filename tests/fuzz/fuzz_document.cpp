// libFuzzer target: any bytes loaded as an editor file are refused or loaded, never crash the
// console memory API or read out of bounds. The shell's preferences object and its user-interface
// server are attached, so that the preferences and the window layout at the end of a document are
// checked and read as in the editor. Seeds: fuzz_documentseeds writes small real documents.
#include "fuzzapi.h"

#include "shell/cuserinterfaceserver.h"
#include "shell/editoriprefsquery.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static EditorIPrefsQuery prefs(nullptr);
    static CUserInterfaceServer services(nullptr);
    fuzz::consoleApi()->MAPI_associate(nullptr, &prefs, 0, &services);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A deep copy of exactly `size` bytes, so that AddressSanitizer sees any read past the file.
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    QDataStream stream(file);
    fuzz::consoleApi()->MAPI_loadViaStream(stream);
    return 0;
}
