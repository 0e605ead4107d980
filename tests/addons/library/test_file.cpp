// The library file document: the file layout byte for byte, loading, saving and the refusal of damaged files.
#include "libraryfixture.h"

#include "library/common/clibtemplatefile.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtWidgets/QLabel>

#include <functional>

namespace libtest {
namespace {

// The Gate library kind and the file id its files carry; the kinds table at the end expects 50 for
// kind 7.
constexpr int kGate = 7;
constexpr int kGateFileId = 50;

// Big-endian writers for files written by hand.
void put16(QByteArray &b, int v)
{
    // Writes the high byte first and keeps only the low 16 bits of v.
    b.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
}
void put32(QByteArray &b, quint32 v)
{
    // Two 16-bit halves, high half first, give a big-endian 32-bit word.
    put16(b, int(v >> 16));
    put16(b, int(v & 0xFFFF));
}

struct Record
{
    // Slot number of the record and its payload; empty data still gets an index entry and an
    // 8-byte record header.
    int number;
    QByteArray data;
};

// A plain named container of `kind` laid out by hand: header, name, index, records.
QByteArray handWritten(int kind, const QList<Record> &records)
{
    // The header is 48 bytes: 16 bytes of fixed words, kind and counts, then a 20-character name
    // padded with 12 zero bytes. The index header that follows brings it to 56.
    QByteArray b;
    put32(b, 0x01000000);
    put32(b, 40);
    put16(b, 256);
    b.append(char(kind)).append(char(0x40));
    put16(b, int(records.size()));
    put16(b, 0);
    b.append(QByteArray("KALO [OSX, 2.1.3.69]")).append(QByteArray(12, '\0'));
    put32(b, 0x02000000);
    put32(b, quint32(8 * records.size()));
    // Records start right after the index, 8 bytes per entry. Each record takes 8 + size + size %
    // 2 bytes, e.g. payloads of 5 and 0 bytes in two records start at 72 and 86.
    quint32 offset = quint32(56 + 8 * records.size());
    for (const Record &r : records) {
        put16(b, r.number);
        put16(b, 0);
        put32(b, offset);
        offset += quint32(8 + r.data.size() + r.data.size() % 2);
    }
    for (const Record &r : records) {
        const bool odd = r.data.size() % 2 != 0;
        // Record header: type 3, a flag set when one pad byte follows, two zero bytes, then the
        // padded length.
        b.append(char(3)).append(char(odd ? 1 : 0)).append(2, '\0');
        put32(b, quint32(r.data.size() + (odd ? 1 : 0)));
        b.append(r.data);
        if (odd)
            b.append('\0');
    }
    return b;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // The ASSERTs only return from this helper; the calling test carries on after a fatal failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class FilePaneFixture : public LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        // If the base setup failed, the pane and the entry are not built.
        if (HasFatalFailure())
            return;
        registerImages();
        pane = std::make_unique<CListWidge>();
        pane->setColTitles(QString::fromLatin1(kLibraryColumnTitles));
        pane->setColSizes(QString::fromLatin1(kLibraryColumnSizes));
        pane->resize(400, 300);
        // The document is wired to the pane, the API and the file-name label before getValues
        // fills the pane with the slots of kind().
        doc.setListWidge(pane.get());
        doc.setMemApi(&api());
        doc.setFileNameDisp(&label);
        // kind() is virtual and SetUp runs after construction, so a derived fixture's library is
        // used here.
        doc.getValues(kind());
        ASSERT_GT(pane->rowCount(), 3);
        // A real entry of the library: its last preset.
        const int preset = lib(kind())->GetReadOnlyMax();
        // The buffer is first sized to the library's largest entry, then cut to the size of the
        // variant stored in byte 19 of the fetched entry.
        entry.resize(int(lib(kind())->GetDataSize()));
        ASSERT_EQ(api().MAPI_getLibData(false, kind(), short(preset), 0, reinterpret_cast<unsigned char *>(entry.data()), int(entry.size()), nullptr),
                  S_OK);
        entry.resize(int(lib(kind())->GetDataSize(std::uint16_t(entry[19]))));
        ASSERT_GE(entry.size(), CLibTemplateFile::kMinRecordLength);
    }
    void TearDown() override
    {
        pane.reset();
        LibraryFixture::TearDown();
    }

    // The library of the pane.
    virtual int kind() const { return kGate; }
    CLibTemplateListItem *fileRow(int index) const { return static_cast<CLibTemplateListItem *>(pane->rowAt(index)); }
    int firstSlot() const { return pane->rowAt(0)->getItemNo(); }
    QByteArray bufferOf(int index) const
    {
        QByteArray b;
        fileRow(index)->getBuffer(b);
        return b;
    }
    // Every slot of the pane, with `filled` (index → data) and the rest empty.
    QList<Record> allSlots(const QMap<int, QByteArray> &filled) const
    {
        QList<Record> records;
        for (int i = 0; i < pane->rowCount(); ++i)
            records.append({pane->rowAt(i)->getItemNo(), filled.value(i)});
        return records;
    }
    HRes load(const QString &path)
    {
        // The file dialog stub returns fileAnswer, so doLoad opens this path without asking
        // anyone.
        dialogs.fileAnswer = path;
        return doc.doLoad();
    }
    bool refusedWithDifferentKinds() const
    {
        // Boxes build up across calls unless cleared, so any critical box since the last clear
        // counts.
        for (const auto &box : dialogs.boxes)
            if (box.kind == QStringLiteral("critical") && box.text.startsWith(QStringLiteral("Different Kinds of Data!")))
                return true;
        return false;
    }

    QTemporaryDir dir;
    QLabel label;
    CLibTemplateFile doc;
    std::unique_ptr<CListWidge> pane;
    QByteArray entry;
};

TEST_F(FilePaneFixture, PaneRunsFromTheFirstWritableSlotUpAndStartsWithoutFile)
{
    const int readOnly = lib(kGate)->GetReadOnlyMax();
    const int min = lib(kGate)->GetLibNumMin();
    // With read-only presets the pane starts just past them; with none it starts one above the
    // library's minimum.
    EXPECT_EQ(firstSlot(), readOnly != 0 ? min + readOnly : min + 1);
    EXPECT_EQ(pane->rowAt(pane->rowCount() - 1)->getItemNo(), lib(kGate)->GetLibNumMax());
    EXPECT_EQ(fileRow(0)->side(), 1);
    EXPECT_FALSE(pane->bRecallAllowed);
    EXPECT_EQ(label.text(), QStringLiteral("NO FILE"));
    EXPECT_EQ(doc.DSL_documentKind(), QStringLiteral("Gate Library"));
    // The one filter form of the editor's file dialogs, without a stray mark after the description.
    EXPECT_EQ(doc.DSL_prompt(), QStringLiteral("Console File( *.KLV)"));
    EXPECT_FALSE(doc.AnyValid());
}

// A file written by hand from the layout loads into its slots, and saving the pane again gives the
// same bytes.
TEST_F(FilePaneFixture, HandWrittenFileLoadsAndSavesByteForByte)
{
    const QByteArray file = handWritten(kGateFileId, allSlots({{0, entry}, {2, entry}}));
    // Each row costs 8 bytes of index and 8 of record header, and the two filled rows add their
    // padded payloads.
    EXPECT_EQ(file.size(), 56 + 16 * pane->rowCount() + 2 * (entry.size() + entry.size() % 2));
    const QString in = dir.filePath(QStringLiteral("hand.KLV"));
    writeAll(in, file);

    ASSERT_EQ(load(in), S_OK);
    EXPECT_EQ(bufferOf(0), entry);
    EXPECT_TRUE(bufferOf(1).isEmpty());
    EXPECT_EQ(bufferOf(2), entry);
    EXPECT_EQ(label.text(), QStringLiteral("hand.KLV"));
    EXPECT_FALSE(doc.DSL_documentDirty());
    EXPECT_TRUE(doc.DSL_documentSaved());

    const QString out = dir.filePath(QStringLiteral("again"));
    // The answer has no extension; the save adds .KLV, which the label shows too.
    dialogs.fileAnswer = out;
    ASSERT_EQ(doc.doSaveAs(), S_OK);
    EXPECT_EQ(readAll(out + QStringLiteral(".KLV")), file);
    EXPECT_EQ(label.text(), QStringLiteral("again.KLV"));
}

TEST_F(FilePaneFixture, RoundTripKeepsEveryEntry)
{
    fileRow(1)->setBuffer(entry);
    fileRow(pane->rowCount() - 1)->setBuffer(entry);
    EXPECT_TRUE(doc.DSL_documentDirty());
    const QString path = dir.filePath(QStringLiteral("trip.KLV"));
    dialogs.fileAnswer = path;
    ASSERT_EQ(doc.doSave(), S_OK);
    EXPECT_FALSE(doc.DSL_documentDirty());
    // doClose(true) empties the pane and resets the label, so the reload below starts from
    // nothing.
    ASSERT_TRUE(doc.doClose(true));
    EXPECT_FALSE(doc.AnyValid());
    EXPECT_EQ(label.text(), QStringLiteral("NO FILE"));

    ASSERT_EQ(load(path), S_OK);
    for (int i = 0; i < pane->rowCount(); ++i)
        EXPECT_EQ(bufferOf(i), (i == 1 || i == pane->rowCount() - 1) ? entry : QByteArray()) << i;
}

TEST_F(FilePaneFixture, SavingAnEmptyPaneWritesNothing)
{
    dialogs.fileAnswer = dir.filePath(QStringLiteral("none.KLV"));
    // With no entry in the pane the save fails with a message box, and no file is created.
    EXPECT_NE(doc.doSave(), S_OK);
    EXPECT_FALSE(QFile::exists(dialogs.fileAnswer));
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("There is currently no data to save"));
}

// An everyday file of every library (entries at the first and the last slot of the pane) loads and
// saves back byte for byte.
class EverydayFiles : public FilePaneFixture, public ::testing::WithParamInterface<int>
{
protected:
    // Overrides the fixture's library, so SetUp fills the pane and fetches the entry of the
    // parameter's kind.
    int kind() const override { return GetParam(); }
};

TEST_P(EverydayFiles, LoadAndSaveBackByteForByte)
{
    const QByteArray file
        = handWritten(CLibTemplateFile::fileIdOf(kind()), allSlots({{0, entry}, {pane->rowCount() - 1, entry}}));
    const QString in = dir.filePath(QStringLiteral("everyday.KLV"));
    writeAll(in, file);
    ASSERT_EQ(load(in), S_OK) << (dialogs.boxes.empty() ? std::string() : dialogs.boxes.back().text.toStdString());
    EXPECT_EQ(bufferOf(0), entry);
    EXPECT_EQ(bufferOf(pane->rowCount() - 1), entry);
    const QString out = dir.filePath(QStringLiteral("again"));
    dialogs.fileAnswer = out;
    ASSERT_EQ(doc.doSaveAs(), S_OK);
    EXPECT_EQ(readAll(out + QStringLiteral(".KLV")), file);
}

// Kinds 0 to 11 are tested; spaces are dropped from the kind names, so Input Patch becomes
// InputPatch as a test name.
INSTANTIATE_TEST_SUITE_P(Libraries, EverydayFiles, ::testing::Range(0, 12), [](const auto &info) {
    return CLibTemplateFile::kindName(info.param).remove(u' ').toStdString();
});

// A save the encoder refuses fails and keeps the old file (it used to be replaced by an empty one).
TEST_F(FilePaneFixture, RefusedSaveKeepsTheOldFile)
{
    fileRow(0)->setBuffer(entry);
    const QString path = dir.filePath(QStringLiteral("keep.KLV"));
    dialogs.fileAnswer = path;
    ASSERT_EQ(doc.doSave(), S_OK);
    const QByteArray before = readAll(path);
    ASSERT_FALSE(before.isEmpty());

    fileRow(1)->setBuffer(entry);
    doc.getValues(12); // a kind without a file id: the encoder has nothing to start
    // The save fails, the file on disk keeps its earlier bytes and the document stays dirty.
    EXPECT_LT(doc.doSave(), 0);
    EXPECT_EQ(readAll(path), before);
    EXPECT_TRUE(doc.DSL_documentDirty());
}

// Damaged and foreign files are refused whole: the pane, the name and the flags stay as they were.
struct BadFile
{
    const char *name;
    // Builds the file bytes from every slot of the pane, a valid entry and the library's largest
    // data size.
    std::function<QByteArray(const QList<Record> &, const QByteArray &entry, std::uint32_t slotSize)> make;
};

void PrintTo(const BadFile &c, std::ostream *os)
{
    *os << c.name;
}

class BadFiles : public FilePaneFixture, public ::testing::WithParamInterface<BadFile>
{};

TEST_P(BadFiles, AreRefusedAndLeaveThePaneUnchanged)
{
    // A good file is saved first, so the label and the saved flags have a known state for the bad
    // load to leave alone.
    fileRow(0)->setBuffer(entry);
    const QString good = dir.filePath(QStringLiteral("good.KLV"));
    dialogs.fileAnswer = good;
    ASSERT_EQ(doc.doSave(), S_OK);
    QList<Record> records = allSlots({{1, entry}});
    // The bad file would put an entry in row 1, which must stay empty after the refusal.
    const QByteArray bytes = GetParam().make(records, entry, lib(kGate)->GetDataSize());
    const QString bad = dir.filePath(QStringLiteral("bad.KLV"));
    writeAll(bad, bytes);

    EXPECT_LT(load(bad), 0);
    EXPECT_TRUE(refusedWithDifferentKinds());
    EXPECT_EQ(bufferOf(0), entry);
    EXPECT_TRUE(bufferOf(1).isEmpty());
    EXPECT_EQ(label.text(), QStringLiteral("good.KLV"));
    EXPECT_TRUE(doc.DSL_documentSaved());
    EXPECT_FALSE(doc.DSL_documentDirty());
}

QByteArray withWord(QByteArray b, int at, quint32 value)
{
    // Writes value big-endian at byte offset at of the copy and returns it.
    qToBigEndian(value, b.data() + at);
    return b;
}

const BadFile kBadFiles[] = {
    {"WrongKind", [](const QList<Record> &r, const QByteArray &, std::uint32_t) { return handWritten(55, r); }},
    {"TruncatedInARecord",
     [](const QList<Record> &r, const QByteArray &, std::uint32_t) {
         const QByteArray b = handWritten(kGateFileId, r);
         // Cutting 10 bytes ends the file inside the last record.
         return b.left(b.size() - 10);
     }},
    {"TruncatedInTheIndex",
     [](const QList<Record> &r, const QByteArray &, std::uint32_t) { return handWritten(kGateFileId, r).left(60); }},
    {"IndexOffsetPastTheEnd",
     [](const QList<Record> &r, const QByteArray &, std::uint32_t) {
         // The offset field of index entry k is at 56 + 8k + 4; here entry 1 points far past the
         // end of the file.
         return withWord(handWritten(kGateFileId, r), 56 + 8 + 4, 0x7FFFFFF0);
     }},
    {"OverlappingRecords",
     [](const QList<Record> &r, const QByteArray &, std::uint32_t) {
         // The third index entry names the second record again.
         const QByteArray b = handWritten(kGateFileId, r);
         return withWord(b, 56 + 16 + 4, qFromBigEndian<quint32>(b.constData() + 56 + 8 + 4));
     }},
    {"HugeLength",
     [](const QList<Record> &r, const QByteArray &, std::uint32_t) {
         const QByteArray b = handWritten(kGateFileId, r);
         const quint32 second = qFromBigEndian<quint32>(b.constData() + 56 + 8 + 4);
         // The record's length field sits 4 bytes into the record the second index entry points
         // at.
         return withWord(b, int(second) + 4, 0xFFFFFFF0);
     }},
    {"RecordShorterThanAnEntryHeader",
     [](QList<Record> r, const QByteArray &e, std::uint32_t) {
         // r is taken by value, so only this copy gets the short record in row 2.
         r[2].data = e.left(CLibTemplateFile::kMinRecordLength - 1);
         return handWritten(kGateFileId, r);
     }},
    {"RecordLongerThanTheSlot",
     [](QList<Record> r, const QByteArray &e, std::uint32_t slot) {
         // The payload is 2 bytes longer than the library's largest entry.
         r[2].data = e + QByteArray(int(slot) - int(e.size()) + 2, '\0');
         return handWritten(kGateFileId, r);
     }},
    {"NotAContainer", [](const QList<Record> &, const QByteArray &e, std::uint32_t) { return e; }},
};

INSTANTIATE_TEST_SUITE_P(LibraryFile, BadFiles, ::testing::ValuesIn(kBadFiles),
                         [](const auto &info) { return std::string(info.param.name); });

// An entry of valid length that the library itself refuses refuses the whole file with a message
// that names the entry and the reason: the pane keeps what it showed, and a Save afterwards writes
// the earlier file again byte for byte (the refused entries used to vanish from pane and file).
struct BadEntry
{
    const char *name;
    // The damaged copy of a valid entry record of `library`.
    std::function<QByteArray(QByteArray entry, CLibraryBase *library)> damage;
    const char *says; // in the refusal's text
};

void PrintTo(const BadEntry &c, std::ostream *os)
{
    *os << c.name;
}

class BadEntries : public FilePaneFixture, public ::testing::WithParamInterface<BadEntry>
{};

TEST_P(BadEntries, RefuseTheWholeFileAndLeavePaneAndFileAsTheyWere)
{
    const QString good = dir.filePath(QStringLiteral("good.KLV"));
    // The good file has entries in rows 0 and 3; the bad one has a valid entry in row 1 and the
    // damaged one in row 2.
    writeAll(good, handWritten(kGateFileId, allSlots({{0, entry}, {3, entry}})));
    ASSERT_EQ(load(good), S_OK);
    const QByteArray goodBytes = readAll(good);

    const QByteArray damaged = GetParam().damage(entry, lib(kGate));
    ASSERT_FALSE(damaged.isEmpty());
    const int damagedSlot = pane->rowAt(2)->getItemNo();
    const QString bad = dir.filePath(QStringLiteral("bad.KLV"));
    const QByteArray badBytes = handWritten(kGateFileId, allSlots({{1, entry}, {2, damaged}}));
    writeAll(bad, badBytes);

    dialogs.boxes.clear();
    EXPECT_LT(load(bad), 0);
    ASSERT_TRUE(refusedWithDifferentKinds());
    const QString text = dialogs.boxes.back().text;
    // The message names the slot number of row 2, not the row index.
    EXPECT_TRUE(text.contains(QStringLiteral("Gate entry %1 is refused").arg(damagedSlot))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String(GetParam().says))) << text.toStdString();
    EXPECT_EQ(bufferOf(0), entry);
    EXPECT_TRUE(bufferOf(1).isEmpty());
    EXPECT_TRUE(bufferOf(2).isEmpty());
    EXPECT_EQ(bufferOf(3), entry);
    EXPECT_EQ(label.text(), QStringLiteral("good.KLV"));
    EXPECT_FALSE(doc.DSL_documentDirty());
    EXPECT_EQ(readAll(bad), badBytes);

    ASSERT_EQ(doc.doSave(), S_OK);
    // A save after the refusal must rewrite the good file with the same bytes, so the pane still
    // holds what the good file loaded.
    EXPECT_EQ(readAll(good), goodBytes);
}

// The checksum sits in the last whole word of the record.
int checksumAt(const QByteArray &record)
{
    // The size is rounded down to a multiple of 4, less one word, e.g. a 102-byte record has its
    // checksum at 100 - 4 = 96.
    return int(record.size() & ~3) - 4;
}

const BadEntry kBadEntries[] = {
    {"FlippedChecksumByte",
     [](QByteArray e, CLibraryBase *) {
         // Flips the lowest bit of the checksum word's last byte.
         e[checksumAt(e) + 3] = char(e[checksumAt(e) + 3] ^ 0x01);
         return e;
     },
     "checksum"},
    {"TitleEditedWithoutNewChecksum",
     [](QByteArray e, CLibraryBase *library) {
         const QByteArray sum = e.mid(checksumAt(e), 4);
         // The old checksum word is copied back after the title is set; a nonzero result gives an
         // empty array, which fails the test's ASSERT.
         if (library->SetBufferTitle(e.data(), std::uint32_t(e.size()), "EDITED BY HAND  ") != 0)
             return QByteArray();
         e.replace(checksumAt(e), 4, sum);
         return e;
     },
     "checksum"},
    {"UnknownVariant",
     [](QByteArray e, CLibraryBase *) {
         // Byte 19 holds the variant, as SetUp also reads it; the checksum is renewed so that only
         // the variant is wrong.
         e[19] = char(0x7E);
         CCollectionBase::WriteCheckSum(e.data(), std::uint32_t(e.size()));
         return e;
     },
     "variant"},
    {"ValueOutOfRange",
     [](QByteArray e, CLibraryBase *library) {
         // The first item the library holds a range for, set far outside it (checksum renewed).
         const std::uint16_t variant = library->GetVariant();
         // Each 16-bit word from byte 20 up to the checksum is set to 0x7FF0 in turn until the
         // library's check returns -1; the variant is put back after each check so every try
         // starts from the same one.
         for (int at = 20; at + 2 <= checksumAt(e); at += 2) {
             QByteArray d = e;
             d[at] = char(0x7F);
             d[at + 1] = char(0xF0);
             CCollectionBase::WriteCheckSum(d.data(), std::uint32_t(d.size()));
             const std::int32_t verdict = library->CheckSetDataValidity(d.constData(), std::uint32_t(d.size()));
             library->SetVariant(variant);
             if (verdict == -1)
                 return d;
         }
         return QByteArray();
     },
     "out of range"},
    {"OddLength", [](QByteArray e, CLibraryBase *) { return e.left(e.size() - 1); }, "odd"},
};

INSTANTIATE_TEST_SUITE_P(LibraryFile, BadEntries, ::testing::ValuesIn(kBadEntries),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FilePaneFixture, EmptyFileLoadsAsAllSlotsEmpty)
{
    fileRow(0)->setBuffer(entry);
    // The pane starts clean but not empty, and the empty file must clear it.
    doc.DSL_setDocumentDirty(false);
    const QString path = dir.filePath(QStringLiteral("empty.KLV"));
    writeAll(path, QByteArray());
    ASSERT_EQ(load(path), S_OK);
    EXPECT_FALSE(doc.AnyValid());
    EXPECT_EQ(label.text(), QStringLiteral("empty.KLV"));
}

TEST_F(FilePaneFixture, RecordsOutsideThePaneAreIgnored)
{
    QList<Record> records = allSlots({{0, entry}});
    // One record a slot below the pane and one a slot past its end; both are skipped while row 0
    // still loads.
    records.prepend({firstSlot() - 1, entry});
    records.append({pane->rowAt(pane->rowCount() - 1)->getItemNo() + 1, entry});
    const QString path = dir.filePath(QStringLiteral("outside.KLV"));
    writeAll(path, handWritten(kGateFileId, records));
    ASSERT_EQ(load(path), S_OK);
    EXPECT_EQ(bufferOf(0), entry);
    for (int i = 1; i < pane->rowCount(); ++i)
        EXPECT_TRUE(bufferOf(i).isEmpty()) << i;
}

TEST(LibraryFileKinds, NamesAndFileIds)
{
    const struct
    {
        int kind;
        const char *name;
        int fileId;
    } cases[] = {{0, "Scene", 16},       {1, "Input Patch", 55}, {2, "Output Patch", 56}, {3, "Input Channel", 53},
                 {4, "Output Channel", 61}, {5, "Input EQ", 49}, {6, "Output EQ", 60},     {7, "Gate", 50},
                 {8, "COMP", 51},        {9, "GEQ", 54},         {10, "Effect", 52},       {11, "HA", 59},
                 {12, "???", -1},        {-1, "???", -1}};
    for (const auto &c : cases) {
        EXPECT_EQ(CLibTemplateFile::kindName(c.kind), QString::fromLatin1(c.name)) << c.kind;
        EXPECT_EQ(CLibTemplateFile::fileIdOf(c.kind), c.fileId) << c.kind;
    }
}

} // namespace
} // namespace libtest
