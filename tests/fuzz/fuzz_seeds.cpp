// Writes seeds into the folder its argument names, all by the real writers: `document`, small real
// documents of this editor (the version record, a console container with no record or one record of
// the memory of every kind whose record is small, the selections, the preferences and a window
// layout); `csv`, every kind of name, patch and title file (a kind byte first); `bulk`, every row
// of the library mapping table with its entry 1 and first current-data item (fuzz_bulk's head).
#include "fuzzapi.h"

#include "console/engine/namecsv.h"
#include "console/memapi/cvqtdatadecoder.h"
#include "console/memapi/cvqtdataencoder.h"
#include "console/memapi/ttotalrecalltask.h"
#include "shell/editoriprefsquery.h"
#include "shell/windowlayout.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <cstdio>
#include <set>

namespace {

constexpr unsigned long kMaxRecord = 2000; // seeds stay small, so that the fuzzer mutates them quickly

std::uint32_t be32(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<std::uint32_t>(reinterpret_cast<const uchar *>(bytes.constData() + at));
}

QByteArray int4(std::uint32_t value)
{
    QByteArray bytes(4, 0);
    qToBigEndian(value, reinterpret_cast<uchar *>(bytes.data()));
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const QDir top(QString::fromLocal8Bit(argv[1]));
    for (const char *folder : {"document", "csv", "bulk"}) {
        if (!top.mkpath(QLatin1String(folder)))
            return 1;
    }
    const QDir dir(top.filePath(QStringLiteral("document")));
    MirelIMemAPI *api = fuzz::consoleApi();
    EditorIPrefsQuery prefs(nullptr);
    prefs.setDefaults();
    api->MAPI_associate(nullptr, &prefs, 0, nullptr);

    // The whole document without a layout: version record, console container, selections, preferences.
    QByteArray whole;
    {
        QBuffer buffer(&whole);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        if (api->MAPI_saveViaStream(stream) != S_OK) {
            std::fprintf(stderr, "fuzz_seeds: the document was not written\n");
            return 1;
        }
    }
    const qsizetype consoleAt = 8 + qsizetype(be32(whole, 4)) + 4;
    const qsizetype consoleSize = qsizetype(be32(whole, consoleAt - 4));
    const QByteArray version = whole.left(consoleAt - 4);
    const QByteArray console = whole.mid(consoleAt, consoleSize);
    const QByteArray rest = whole.mid(consoleAt + consoleSize); // selections and preferences

    QByteArray layout;
    {
        QBuffer buffer(&layout);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        stream.setVersion(QDataStream::Qt_3_3);
        NS_WindowLayout::TLayoutEntry entry;
        entry.key = QStringLiteral("1;{6d3b1c52-0a7e-4f44-9a2b-5b8c1f0e7a11}");
        entry.geometry = QRect(10, 20, 300, 200);
        entry.privateData = QVariantMap{{QStringLiteral("tab"), 2}};
        NS_WindowLayout::writeLayout(stream, {entry});
    }

    char name[NS_VqtContainer::kNameSize + 1] = {};
    CVqtDataDecoder decoder;
    if (!decoder.Start(name, console.constData(), static_cast<unsigned long>(console.size()), 0)) {
        std::fprintf(stderr, "fuzz_seeds: the console container does not read back\n");
        return 1;
    }
    const std::uint8_t topKind = decoder.kind();
    int written = 0;
    const auto write = [&](const QByteArray &container, const QByteArray &tail) {
        QFile file(dir.filePath(QStringLiteral("seed-%1").arg(written++, 3, 10, QLatin1Char('0'))));
        return file.open(QIODevice::WriteOnly)
               && file.write(version + int4(std::uint32_t(container.size())) + container + tail) > 0;
    };
    const auto containerOf = [&](unsigned short kind, short id, const void *data, unsigned long length) {
        CVqtDataEncoder encoder;
        encoder.Start(name, qstrnlen(name, NS_VqtContainer::kNameSize), topKind);
        if (data)
            encoder.SetData(std::uint8_t(kind), id, data, length);
        unsigned long size = 0;
        const unsigned char *bytes = encoder.End(&size);
        return QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
    };
    bool ok = write(containerOf(0, 0, nullptr, 0), rest + layout) && write(containerOf(0, 0, nullptr, 0), rest);
    std::set<unsigned short> kinds;
    unsigned short kind = 0;
    short id = 0;
    unsigned long length = 0;
    while (const void *bytes = decoder.GetData(&kind, &id, &length)) {
        // The first small record of each kind, and a second one of a different id.
        if (length > kMaxRecord || (kinds.count(kind) && (kinds.size() > 40 || id % 7 != 3)))
            continue;
        kinds.insert(kind);
        ok = write(containerOf(kind, id, bytes, length), rest + layout) && ok;
        if (written >= 48)
            break;
    }

    const auto writeSeed = [&](const char *folder, const QString &name, const QByteArray &bytes) {
        QFile file(top.filePath(QLatin1String(folder) + u'/' + name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    api->MAPI_lock(true);
    for (std::uint32_t k = 0; k < NS_NameCSV::kKindCount; ++k) {
        QByteArray file(int(NS_NameCSV::kMaxFileSize), 0);
        std::uint32_t size = std::uint32_t(file.size());
        if (mem_WriteNameCSV(api->mixer()->GetElements(), k, file.data(), &size) == 0)
            ok = writeSeed("csv", QStringLiteral("kind-%1").arg(k), char(k) + file.left(int(size))) && ok;
    }
    api->MAPI_lock(false);
    for (int row = 0; row < TTotalRecallTask::kRowCount; ++row) {
        // Mode 0 (the entry's own bytes) with a one-byte payload, entry 1 and current item 0.
        for (const std::uint8_t entry : {std::uint8_t(1), std::uint8_t(0x80)})
            ok = writeSeed("bulk", QStringLiteral("row-%1-%2").arg(row).arg(entry),
                           QByteArray{"\0", 1} + char(row) + char(entry) + QByteArray(3, 0) + char(0x20)) && ok;
    }
    std::printf("fuzz_seeds: %d documents, %u CSV files, %d bulk heads in %s\n", written,
                unsigned(NS_NameCSV::kKindCount), 2 * TTotalRecallTask::kRowCount, qPrintable(top.path()));
    return ok ? 0 : 1;
}
