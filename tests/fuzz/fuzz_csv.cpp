// libFuzzer target: any bytes read as a name, patch or title CSV file (first byte: the kind, 0-17)
// within the loader's limits go through the one reader into the console memory API's real memory,
// and never crash it or read out of bounds; as a name or patch file of the patch list (kinds 0-5,
// through the memory API's file interface) a refused file changes no byte of the memory.
#include "fuzzapi.h"

#include "console/engine/cmixermemory.h"
#include "console/engine/namecsv.h"
#include "memapi/inamecsvfiles.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The file the patch list's path reads: one per process, below the temporary folder.
const QString &filePath()
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("fuzz_csv-%1.csv").arg(QCoreApplication::applicationPid()));
    return path;
}

INameCSVFiles *csvFiles()
{
    static INameCSVFiles *files = [] {
        void *out = nullptr;
        fuzz::consoleApi()->QueryInterface(IID_INameCSVFiles, &out);
        return static_cast<INameCSVFiles *>(out);
    }();
    return files;
}

// The used counters and data of the scene and work areas, every value and dirty flag of the mixer,
// copied into `into` (whose storage is kept from run to run).
void mixerMemory(std::vector<std::uint8_t> &into)
{
    into.clear();
    CMixerMemory *mixer = fuzz::consoleApi()->mixer();
    for (std::uint32_t k = 0; k < 32; ++k) {
        const NS_Engine::AreaLayout *area = NS_Engine::areaLayout(k << 27);
        const std::uint8_t *data = area && area->block != 1 ? mixer->GetMemoryAddress(k << 27) : nullptr;
        if (data)
            into.insert(into.end(), data - 4, data + area->capacity);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    fuzz::consoleApi();
    if (!csvFiles())
        std::abort();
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

    if (kind > 5)
        return 0;
    QFile out(filePath());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file.get(), qint64(length)) != qint64(length))
        std::abort();
    out.close();
    static std::vector<std::uint8_t> before, after;
    mixerMemory(before);
    INameCSVFiles::Counts counts;
    const std::int32_t res = csvFiles()->CSV_load(kind, filePath(), &counts);
    // No event loop runs here: deliver the notifications the writes posted, as the GUI thread would.
    QCoreApplication::sendPostedEvents();
    if (res != 0) {
        mixerMemory(after);
        if (after != before)
            std::abort(); // a refused file changed the memory
    }
    if (res == 0 && counts.applied == 0 && kind < 4)
        std::abort(); // a name file is taken only when a row was applied
    return 0;
}
