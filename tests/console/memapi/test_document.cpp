// The session document: editor and console files written and read back, refused files that change nothing, erase and new session.
#include "apifixture.h"

#include "../../utilities/fakeuserdialogs.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cplugin.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/cvqtdatadecoder.h"
#include "console/memapi/cvqtdataencoder.h"
#include "console/memapi/ttotalrecalltask.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QMutexLocker>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressDialog>

#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

using namespace apitest;
namespace Lib = NS_LibMap;

namespace {

// A single bit kept out of every edit mask: the tests pass kAll & ~kSendMark, which is 0x1FFF &
// ~0x20 = 0x1FDF.
constexpr unsigned int kSendMark = 0x20;
// Thirteen low bits set, 0x1FFF.
constexpr unsigned int kAll = 0x1FFF;
// Filter string the fake dialogs answer with; it selects the editor file format (format 0).
const QString kEditorFilter = QStringLiteral("Editor File( *.HSE)");
// Filter selecting the console file format (format 1); DSL_prompt joins the two with ";;".
const QString kConsoleFilter = QStringLiteral("Console File( *.KLV)");

// Each UTF-16 code unit as its high byte, then its low byte. The 29-character version text gives
// 58 bytes, the 0x3A of the editor file header.
QByteArray utf16be(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

// Four bytes, most significant first, as the editor file stores its integers.
QByteArray be32(std::uint32_t value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// An empty array when the file cannot be opened, which no test takes for a valid file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Preferences that stream their map as the shell's preferences object does.
class StreamPrefs : public FakePrefs
{
public:
    // Refuses with E_FAIL when failWrite is set; otherwise streams the whole property map.
    HRes writeToStream(QDataStream &stream) override
    {
        if (failWrite)
            return E_FAIL;
        stream << properties;
        return S_OK;
    }
    // Counts every call, including failed ones; the host-stream refusal test needs 0 to show that
    // a refused file never reached the preferences.
    HRes readFromStream(QDataStream &stream) override
    {
        ++reads;
        if (failRead)
            return E_FAIL;
        QMap<int, QVariant> map;
        stream >> map;
        // A short or malformed map fails here, before properties is touched, so a failed read
        // leaves the old preferences.
        if (stream.status() != QDataStream::Ok)
            return E_FAIL;
        // Replaced only after a clean read.
        properties = map;
        return S_OK;
    }
    // Makes the next write fail, so a save fails partway through.
    bool failWrite = false;
    // Makes the next read fail after the document has already checked the file.
    bool failRead = false;
    int reads = 0;
};

// Client services whose window layout is a marker text; counts the document's calls.
class LayoutServices : public FakeServices
{
public:
    // Counts closes; the tests use it to tell whether the session was erased.
    HRes CS_closeEditor(QWidget *) override
    {
        ++closed;
        return S_OK;
    }
    // Counts the reopenings of the default editors, which the erase test expects for one format
    // only.
    HRes CS_reopenDefaultEditors(bool) override
    {
        ++reopened;
        return S_OK;
    }
    // The whole window layout is one marker string, which the round trip expects back in
    // loadedLayout.
    HRes CS_saveViaStream(QDataStream &stream) override
    {
        stream << QStringLiteral("layout");
        return S_OK;
    }
    // The text is read before the result is reported, so loadedLayout is filled even when failLoad
    // forces E_FAIL.
    HRes CS_loadViaStream(QDataStream &stream) override
    {
        stream >> loadedLayout;
        return failLoad ? E_FAIL : S_OK;
    }
    // Refuses only the marker text "refused"; any other layout passes the check.
    HRes CS_checkLayoutStream(QDataStream &stream) override
    {
        QString text;
        stream >> text;
        return text == QLatin1String("refused") ? E_FAIL : S_OK;
    }
    int closed = 0;
    int reopened = 0;
    bool failLoad = false;
    QString loadedLayout;
};

// A record to write into a console file: kind, signed id and raw data.
struct Record
{
    std::uint8_t kind;
    short id;
    QByteArray data;
};

// A named container with a fixed 20-character name, top kind 0x00 unless given. SetData's result
// is not checked, so a record the writer refuses is simply missing from the file.
QByteArray consoleFile(const std::vector<Record> &records, std::uint8_t topKind = 0x00)
{
    CVqtDataEncoder encoder;
    // sizeof name - 1 drops the terminating zero, so the name field gets exactly 20 characters,
    // the bytes the round trip reads at offset 16.
    const char name[] = "KALO [OSX, 2.1.3.69]";
    EXPECT_TRUE(encoder.Start(name, sizeof name - 1, topKind));
    for (const Record &r : records)
        encoder.SetData(r.kind, r.id, r.data.constData(), std::uint32_t(r.data.size()));
    unsigned long size = 0;
    const unsigned char *bytes = encoder.End(&size);
    // Copied, because the encoder and its buffer end with this function.
    return QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
}

// Streamed in the Qt 3.3 format, the form the editor file's preference part takes in these tests.
QByteArray preferences(const QMap<int, QVariant> &map)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_3_3);
    stream << map;
    return out;
}

// One QString in the same Qt 3.3 stream format, standing for a window layout the services check.
QByteArray layoutText(const QString &text)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_3_3);
    stream << text;
    return out;
}

// An editor file as the document writes it, from its parts.
QByteArray editorFile(const QString &version, const QByteArray &console, std::int32_t unit, std::int32_t channel,
                      std::int32_t geq, const QByteArray &tail)
{
    // The version text is stored as UTF-16BE bytes, and its length is counted in bytes, not in
    // characters.
    const QByteArray text = utf16be(version);
    // Layout: 3, the version length, the version text, the console length, the console bytes, then
    // unit, selected channel and GEQ as four-byte integers, then the tail. With kVersion the
    // console length sits at 66 and the console at 70.
    return be32(3) + be32(std::uint32_t(text.size())) + text + be32(std::uint32_t(console.size())) + console
           + be32(std::uint32_t(unit)) + be32(std::uint32_t(channel)) + be32(std::uint32_t(geq)) + tail;
}

// Preferences the load accepts. Key 0 holds 3, the device number the association must report after
// a load; key 1 holds 1. Keys 8 and 9 hold identity strings, and key 11 holds text. The refused
// cases vary these keys one at a time.
const QMap<int, QVariant> kGoodPrefs{{0, 3},
                                     {1, 1},
                                     {8, QUuid::createUuidV5(QUuid(), QStringLiteral("in")).toString()},
                                     {9, QUuid().toString()},
                                     {11, QStringLiteral("Port name")}};

// Each test starts with a console associated with a fake port, the streaming preferences and the
// layout services, and with a temporary directory for files.
class DocumentTest : public ApiFixture
{
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        // Association must succeed, or every document call below would run against a console with
        // no preferences or services.
        ASSERT_EQ(api().MAPI_associate(&m_port, &m_streamPrefs, 0, &m_layout), S_OK);
        ASSERT_TRUE(m_dir.isValid());
    }

    // The document side of the console, which the DSL_ calls go through.
    MirelIMemAPIQObject &doc() { return *console().qobject(); }
    // An engine library by number; call it only while holding the API lock, for example inside
    // locked.
    CLibraryBase *library(int id) { return console().mixer()->GetLibrary(std::uint32_t(id)); }
    // Every library of the memory with its number.
    std::vector<std::pair<std::uint32_t, CLibraryBase *>> libraries()
    {
        // Library numbers from 0 up to the library count; numbers without a library are skipped,
        // so the numbers need not be contiguous.
        std::vector<std::pair<std::uint32_t, CLibraryBase *>> out;
        MirelCMixerMemory *mixer = console().mixer();
        for (std::uint32_t id = 0; id < mixer->GetLibraryCount(); ++id)
            if (CLibraryBase *l = mixer->GetLibrary(id))
                out.emplace_back(id, l);
        return out;
    }
    template <typename F>
    auto locked(F f)
    {
        // The console's API lock is held for the whole call, so direct engine calls do not run
        // alongside the console's own work.
        QMutexLocker locker(&console().apiLock());
        return f();
    }
    // Paths inside the temporary directory, which is removed with the fixture.
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    QByteArray entry(int lib, int number)
    {
        return locked([&] {
            CLibraryBase *l = library(lib);
            // Sized to the library's full data size, which every entry of that library is read
            // into.
            QByteArray out(qsizetype(l->GetDataSize()), '\0');
            // An entry without valid data reads as an empty array, so the snapshots can tell
            // stored from unstored.
            if (!l->HasValidData(std::uint16_t(number), false))
                return QByteArray();
            EXPECT_EQ(l->GetData(std::uint16_t(number), out.data(), std::uint32_t(out.size())), 0);
            return out;
        });
    }
    int selectedChannel()
    {
        // The selected channel is a parameter of the backup key-select element, read without
        // preview.
        return api().MAPI_getIndParam(Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectSelCh, 0, false);
    }
    void setParam(short e, short p, short c, int v)
    {
        // ASSERT inside a void helper ends only the helper; the calling test goes on with the edit
        // missing.
        ASSERT_EQ(api().MAPI_setIndParam(e, p, c, v, kAll & ~kSendMark, IMemAPI::kPostNone), S_OK);
    }
    // A session that differs from the defaults: scene 3 stored with a title, channel 9 selected,
    // a named and modified document.
    void makeSession()
    {
        // Channel 9 selected, against a default of 0.
        setParam(Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectSelCh, 0, 9);
        // Scene 3 stored from the current data, then titled; both must return 0.
        ASSERT_EQ(locked([&] { return library(0)->Store(0, 0, 3, kAll & ~kSendMark); }), 0);
        ASSERT_EQ(locked([&] { return library(0)->SetTitle(3, "Kept scene", kAll & ~kSendMark); }), 0);
        QString name = path("session.HSE");
        // The document takes a name inside the temporary directory and is then marked modified, so
        // a load through the frame asks whether to save first.
        doc().DSL_updateDocumentStatus(name);
        doc().setDocumentModified();
    }
    // The parts of a session a refused load must not change: scene 3, the selected channel, and
    // the document's name, dirty flag and saved flag.
    struct Snapshot
    {
        QByteArray scene3;
        int channel;
        QString name;
        bool dirty;
        bool saved;
        bool operator==(const Snapshot &) const = default;
    };
    Snapshot snapshot()
    {
        // Members are read in declaration order, so the defaulted equality compares each one.
        return {entry(0, 3), selectedChannel(), doc().DSL_documentName(), doc().DSL_documentDirty(),
                doc().DSL_documentSaved()};
    }
    // One scene record, kind 0x10 and id 5, holding scene 3's bytes. Call it after makeSession,
    // which stores scene 3; otherwise the record is empty.
    QByteArray validConsoleFile() { return consoleFile({{0x10, 5, entry(0, 3)}}); }

    // The fakes the fixture associates; they live as long as the fixture, which outlives the
    // console calls.
    FakePort m_port;
    StreamPrefs m_streamPrefs;
    LayoutServices m_layout;
    // Scripted answers for message boxes, the file name and the filter, plus a record of the boxes
    // shown.
    FakeUserDialogs m_dialogs;
    // Created per test and removed with it, so no file carries over between tests.
    QTemporaryDir m_dir;
};

// The host's save writes the version record first: 3, the length 58 (0x3A), then the 58 bytes of
// the UTF-16BE text, 66 bytes in all.
TEST_F(DocumentTest, EditorFileStartsWithTheVersionRecord)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    api().MAPI_saveViaStream(stream);
    const QByteArray head = QByteArray::fromHex("000000030000003A") + utf16be(QStringLiteral("Version;3.00;Name;KALO Editor"));
    ASSERT_GE(bytes.size(), 66);
    EXPECT_EQ(bytes.left(66), head);
}

// write_int4 writes big-endian bytes whatever the stream's byte order, and read_int4 fails on a
// short read.
TEST(DocumentInt4, BigEndianBothWaysAndShortReadFails)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian); // the raw bytes do not follow the stream's order
        EXPECT_EQ(write_int4(out, 0x1234ABCDu), S_OK);
    }
    EXPECT_EQ(bytes, QByteArray::fromHex("1234ABCD"));
    QDataStream in(bytes);
    std::uint32_t value = 0;
    // The first four bytes read back as the value written.
    EXPECT_EQ(read_int4(in, value), S_OK);
    EXPECT_EQ(value, 0x1234ABCDu);
    // Nothing is left to read, so the second read fails.
    EXPECT_EQ(read_int4(in, value), E_FAIL);
    // The failed read zeroes its output instead of leaving the old value.
    EXPECT_EQ(value, 0u);
}

// --- refused files: the session stays exactly as it was ---------------------------------------------

struct RefusedCase
{
    // Also the test name given by caseName, so it must be a valid identifier.
    const char *name;
    // 0 for an editor file (.HSE), 1 for a console file (.KLV); it picks the file extension and
    // the filter.
    int format;
    // Builds the file from a valid console file and scene 3's record bytes.
    std::function<QByteArray(QByteArray validConsole, QByteArray sceneRecord)> make;
    // The reason the frame shows below its refusal.
    const char *why;
};

// Prints the case by its name in failure output.
void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

// The document fixture with a RefusedCase parameter; the host-stream tests reuse it under another
// name.
class RefusedFileTest : public DocumentTest, public ::testing::WithParamInterface<RefusedCase>
{
};

// The version text of a current editor file, 29 characters.
const QString kVersion = QStringLiteral("Version;3.00;Name;KALO Editor");

// XOR with 0x5A always changes byte 40, and the load refuses the altered record as data the
// console would refuse.
QByteArray damaged(QByteArray record)
{
    record[40] = char(record[40] ^ 0x5A);
    return record;
}

// Reasons shown under the "Different Kinds of Data!" title of the refusal box.
const char kNotConsole[] = "The file is not a console file.";
const char kNotEditor[] = "The file is not an editor session file.";
const char kNewer310[] = "The file was made by a newer version of the editor (file version 3.10).";
const char kNewer400[] = "The file was made by a newer version of the editor (file version 4.00).";
const char kTruncated[] = "The file ends before its data is complete: it was cut short.";
const char kDamaged[] = "The file is damaged: it holds data the console would refuse.";

// Console files the frame must refuse as a whole. A container of kind 0x10 is no console file. A
// damaged second record refuses even the good first one. Cutting 10 bytes makes the file end
// early. A 100-byte scene, the read-only scene 0, scene 4000 and a 1000-byte plug-in record are
// refused as damaged.
const RefusedCase kRefusedConsoleFiles[] = {
    {"ConsoleFileOfKind10", 1, [](QByteArray, QByteArray scene) { return consoleFile({{0x10, 5, scene}}, 0x10); },
     kNotConsole},
    {"EmptyConsoleFile", 1, [](QByteArray, QByteArray) { return QByteArray(); }, kNotConsole},
    {"NotAContainer", 1, [](QByteArray, QByteArray) { return QByteArray("plain text, no container"); }, kNotConsole},
    {"OneDamagedRecordAfterAGoodOne", 1,
     [](QByteArray, QByteArray scene) { return consoleFile({{0x10, 5, scene}, {0x10, 6, damaged(scene)}}); }, kDamaged},
    {"RecordCutShort", 1, [](QByteArray good, QByteArray) { return good.left(good.size() - 10); }, kTruncated},
    {"RecordOfTheWrongSize", 1,
     [](QByteArray, QByteArray scene) { return consoleFile({{0x10, 5, scene.left(100)}}); }, kDamaged},
    {"ReadOnlySceneZero", 1, [](QByteArray, QByteArray scene) { return consoleFile({{0x10, 0, scene}}); }, kDamaged},
    {"EntryBeyondTheLibrary", 1, [](QByteArray, QByteArray scene) { return consoleFile({{0x10, 4000, scene}}); },
     kDamaged},
    {"PlugInRecordOfTheWrongSize", 1,
     [](QByteArray, QByteArray) { return consoleFile({{0xF1, 7, QByteArray(1000, '\1')}}); }, kDamaged},
};

// Editor files refused before anything is changed. They cover a newer minor or major version, a
// first word that is not 3, lengths beyond the file, damaged console data, missing selections,
// values out of range in the selections or the preferences, an unknown preference key, and a
// window layout the shell refuses.
const RefusedCase kRefusedEditorFiles[] = {
    {"EmptyEditorFile", 0, [](QByteArray, QByteArray) { return QByteArray(); }, kNotEditor},
    {"NewerMinorVersion", 0,
     [](QByteArray good, QByteArray) {
         // 3.10 is refused with a message that quotes the version.
         return editorFile(QStringLiteral("Version;3.10;Name;KALO Editor"), good, 0, 0, 0, {});
     }, kNewer310},
    {"OtherMajorVersion", 0,
     [](QByteArray good, QByteArray) {
         return editorFile(QStringLiteral("Version;4.00;Name;KALO Editor"), good, 0, 0, 0, {});
     }, kNewer400},
    {"VersionRecordNotAString", 0,
     [](QByteArray good, QByteArray) {
         // A correct file whose first word is then changed.
         QByteArray bytes = editorFile(kVersion, good, 0, 0, 0, {});
         // Byte 3 is the low byte of the leading 3; 0x10 makes it 16, so the version record is no
         // longer recognised.
         bytes[3] = 0x10;
         return bytes;
     }, kNotEditor},
    {"VersionLengthBeyondTheFile", 0,
     [](QByteArray, QByteArray) { return be32(3) + be32(0x7FFFFFF0u) + utf16be(kVersion); }, kNotEditor},
    {"ConsoleLengthBeyondTheFile", 0,
     [](QByteArray good, QByteArray) {
         // A correct file whose console length is then made too large.
         QByteArray bytes = editorFile(kVersion, good, 0, 0, 0, {});
         // The console length sits at 66, after 4 + 4 + 58 bytes. With an empty tail only the 12
         // selection bytes follow the console, so a length 13 more than the console's size reaches
         // one byte past the end.
         bytes.replace(66, 4, be32(std::uint32_t(good.size() + 13)));
         return bytes;
     }, kTruncated},
    {"DamagedConsoleData", 0,
     [](QByteArray, QByteArray scene) {
         // The container is sound, but its record holds data the console refuses.
         return editorFile(kVersion, consoleFile({{0x10, 5, damaged(scene)}}), 0, 0, 0, {});
     }, kDamaged},
    {"SelectionsMissing", 0,
     [](QByteArray good, QByteArray) { return editorFile(kVersion, good, 0, 0, 0, {}).chopped(12); }, kTruncated},
    {"SelectedChannelOutOfRange", 0,
     [](QByteArray good, QByteArray) { return editorFile(kVersion, good, 0, 5000, 0, {}); }, kDamaged},
    {"DeviceNumberAboveSeven", 0,
     [](QByteArray good, QByteArray) { return editorFile(kVersion, good, 0, 0, 0, preferences({{0, 9}})); }, kDamaged},
    {"FlagThatIsNoBoolean", 0,
     [](QByteArray good, QByteArray) { return editorFile(kVersion, good, 0, 0, 0, preferences({{1, 2}})); }, kDamaged},
    {"PortIdentityNotAnIdentity", 0,
     [](QByteArray good, QByteArray) {
         return editorFile(kVersion, good, 0, 0, 0, preferences({{9, QStringLiteral("not a port")}}));
     }, kDamaged},
    {"DeviceNumberAsText", 0,
     [](QByteArray good, QByteArray) {
         return editorFile(kVersion, good, 0, 0, 0, preferences({{0, QStringLiteral("3")}}));
     }, kDamaged},
    {"UnknownPreference", 0,
     [](QByteArray good, QByteArray) { return editorFile(kVersion, good, 0, 0, 0, preferences({{77, 1}})); }, kDamaged},
    {"WindowLayoutTheShellRefuses", 0,
     [](QByteArray good, QByteArray) {
         return editorFile(kVersion, good, 0, 0, 0, preferences(kGoodPrefs) + layoutText(QStringLiteral("refused")));
     }, kDamaged},
    {"PreferenceTextBeyondTheFile", 0,
     [](QByteArray good, QByteArray) {
         // The preference part holds a text whose stated size runs far past the two bytes that
         // remain.
         return editorFile(kVersion, good, 0, 0, 0, be32(1) + be32(11) + be32(3) + be32(0x00FFFFF0u) + "ab");
     }, kDamaged},
};

TEST_P(RefusedFileTest, ThroughTheFrameLeavesTheSessionAsItWas)
{
    // The session differs from the defaults, so any partial load would show in the snapshot.
    makeSession();
    const RefusedCase &c = GetParam();
    const QString file = path(c.format == 0 ? "refused.HSE" : "refused.KLV");
    // The file is built from the current scene 3 and written to disk, so the frame opens it as a
    // user would.
    ASSERT_TRUE(writeFile(file, c.make(validConsoleFile(), entry(0, 3))));
    const Snapshot before = snapshot();

    m_dialogs.answers = {QMessageBox::No}; // do not save the modified session first
    m_dialogs.fileAnswer = file;
    m_dialogs.filterAnswer = c.format == 0 ? kEditorFilter : kConsoleFilter;
    // The frame's load fails as a whole.
    EXPECT_EQ(doc().DSL_load(nullptr, 0), E_FAIL);

    // The last box shown carries the refusal and its reason.
    ASSERT_FALSE(m_dialogs.boxes.empty());
    EXPECT_EQ(m_dialogs.boxes.back().text,
              QStringLiteral("Different Kinds of Data!\n\n") + QString::fromLatin1(c.why));
    EXPECT_EQ(m_layout.closed, 0) << "the session was erased";
    // Scene, channel, name and both flags are as before the attempt.
    EXPECT_TRUE(snapshot() == before);
}

using RefusedHostStreamTest = RefusedFileTest;

// The same editor files fed to the host's stream load. The result must be E_FAIL, with nothing
// changed and the preferences never read.
TEST_P(RefusedHostStreamTest, ChangesNothing)
{
    makeSession();
    const Snapshot before = snapshot();
    QByteArray bytes = GetParam().make(validConsoleFile(), entry(0, 3));
    QDataStream stream(bytes);
    EXPECT_EQ(api().MAPI_loadViaStream(stream), E_FAIL);
    EXPECT_TRUE(snapshot() == before);
    // No call reached the preferences, so they were not read even partly.
    EXPECT_EQ(m_streamPrefs.reads, 0);
}

// The case names become the test names.
const auto caseName = [](const ::testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); };
// Console files are tried only through the frame; the editor table is instantiated for the frame
// and again for the host stream.
INSTANTIATE_TEST_SUITE_P(ConsoleFile, RefusedFileTest, ::testing::ValuesIn(kRefusedConsoleFiles), caseName);
INSTANTIATE_TEST_SUITE_P(EditorFile, RefusedFileTest, ::testing::ValuesIn(kRefusedEditorFiles), caseName);
INSTANTIATE_TEST_SUITE_P(EditorFile, RefusedHostStreamTest, ::testing::ValuesIn(kRefusedEditorFiles), caseName);

// Only the version must match; the module name after "Name;" is not checked.
TEST_F(DocumentTest, AnyModuleNameAfterTheVersionIsAccepted)
{
    for (const QString &module : {QStringLiteral("KALO Editor"), QStringLiteral("Another Module")}) {
        QByteArray bytes = editorFile(QStringLiteral("Version;3.00;Name;") + module, validConsoleFile(), 0, 0, 0,
                                      preferences(kGoodPrefs));
        QDataStream stream(bytes);
        // DSL_loadTest alone, with format 0; nothing is loaded.
        EXPECT_EQ(doc().DSL_loadTest(stream, 0), S_OK) << qPrintable(module);
    }
}

TEST_F(DocumentTest, BytesKeptByTheLoadTestServeOnlyTheirOwnDevice)
{
    // A good file passes the load test from its own buffer.
    makeSession();
    QByteArray good = editorFile(kVersion, validConsoleFile(), 0, 0, 0, preferences(kGoodPrefs));
    QBuffer goodBuffer(&good);
    goodBuffer.open(QIODevice::ReadOnly);
    QDataStream goodStream(&goodBuffer);
    ASSERT_EQ(doc().DSL_loadTest(goodStream, 0), S_OK);

    // A load from another device checks its own bytes, whatever an earlier test accepted.
    const Snapshot before = snapshot();
    // A file of version 3.10, passed to the host's stream on a device the load test never saw; it
    // must be checked on its own bytes and refused.
    QByteArray bad = editorFile(QStringLiteral("Version;3.10;Name;KALO Editor"), validConsoleFile(), 0, 0, 0, {});
    QDataStream badStream(bad);
    EXPECT_EQ(api().MAPI_loadViaStream(badStream), E_FAIL);
    EXPECT_TRUE(snapshot() == before);
}

// The bytes checked by DSL_loadTest are the ones the later load applies, even if the device's
// content changes in between.
TEST_F(DocumentTest, TheLoadUsesExactlyTheBytesTheLoadTestChecked)
{
    makeSession();
    const QByteArray scene = entry(0, 3);
    QByteArray bytes = consoleFile({{0x10, 5, scene}});
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    {
        QDataStream test(&buffer);
        // The load test checks the valid file with a single scene 5 record.
        ASSERT_EQ(doc().DSL_loadTest(test, 1), S_OK);
    }
    // The file changes between its check and its load.
    bytes = consoleFile({{0x10, 5, damaged(scene)}, {0x10, 6, scene}});
    buffer.seek(0);
    QDataStream load(&buffer);
    // The load still succeeds and stores the original scene 5 and no scene 6, so the checked bytes
    // were used.
    EXPECT_EQ(doc().DSL_loadViaStream(load, 1), S_OK);
    EXPECT_EQ(entry(0, 5), scene);
    EXPECT_TRUE(entry(0, 6).isEmpty());
}

// --- round trips ---------------------------------------------------------------------------------------

// Everything the console file carries, read straight from the engine.
struct Memory
{
    // Every user entry of every library, every plug-in card, and the current data of five
    // addresses, in a fixed order, so equality means the same memory.
    std::vector<QByteArray> parts;
    bool operator==(const Memory &) const = default;
};

class RoundTripTest : public DocumentTest
{
protected:
    // Reads engine state under the lock, then the current data through the API after the lock is
    // released.
    Memory memory()
    {
        Memory m;
        locked([&] {
            MirelCMixerMemory *mixer = console().mixer();
            for (auto [id, l] : libraries()) {
                QByteArray all;
                // Read-only entries are skipped; they start at 0 and end at GetReadOnlyMax, and
                // the file is not expected to carry them.
                for (int n = l->GetReadOnlyMax() + 1; n <= l->GetLibNumMax(); ++n) {
                    QByteArray e(qsizetype(l->GetDataSize()), '\0');
                    // An entry without valid data stays all zero, so a missing and a present entry
                    // still differ.
                    if (l->HasValidData(std::uint16_t(n), false))
                        l->GetData(std::uint16_t(n), e.data(), std::uint32_t(e.size()));
                    all += e;
                }
                m.parts.push_back(all);
            }
            // One buffer reused for each card; every card is copied into the vector in scene
            // order, then slot order.
            QByteArray cards(qsizetype(CPlugin::kRecordSize), '\0');
            // Scene 0 is not included.
            for (std::uint16_t scene = 1; scene < CPlugin::kScenes; ++scene)
                for (std::uint16_t slot = 0; slot < CPlugin::kSlots; ++slot) {
                    mixer->plugin()->GetData(scene, slot, cards.data(), std::uint32_t(cards.size()));
                    m.parts.push_back(cards);
                }
            return 0;
        });
        // Current data of the scene, the head-amp library and the memory areas, as the file takes them.
        for (auto [lib, number] :
             {std::pair{0, 512}, std::pair{11, 512}, std::pair{-1, 512}, std::pair{-5, 512}, std::pair{-2, 513}}) {
            // dataSize from the library info gives the size of each current-data buffer.
            IMemAPI::TLibData info;
            EXPECT_EQ(api().MAPI_getLibInfo(lib, short(number), nullptr, &info, false, 0), S_OK);
            QByteArray data(qsizetype(info.dataSize), '\0');
            EXPECT_EQ(api().MAPI_getLibData(true, lib, short(number), 0, reinterpret_cast<unsigned char *>(data.data()),
                                            int(data.size()), nullptr),
                      S_OK);
            m.parts.push_back(data);
        }
        return m;
    }
    // Scene 3 stored and titled with plug-in card 3 set, an input fader moved, EQ and compressor entries stored.
    void fill()
    {
        // Starts from makeSession: scene 3 stored and titled, channel 9 selected, a named and
        // modified document.
        makeSession();
        // Input fader on channel 5 moved to 700.
        setParam(Lib::kInputFader, 0, 5, 700);
        // The GEQ selection set to 4, which the editor file stores after the console data.
        setParam(Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectGEQ, 0, 4);
        // Library 5 stored into its third user entry, GetReadOnlyMax() + 3.
        ASSERT_EQ(locked([&] { return library(5)->Store(0, 0, library(5)->GetReadOnlyMax() + 3, kAll & ~kSendMark); }), 0);
        // Compressor entries of two variants: records smaller than the library's largest.
        for (std::uint16_t variant : {0, 2})
            ASSERT_EQ(locked([&] {
                          // Variant 0 goes into the first user entry and variant 2 into the third.
                          return library(8)->Store(variant, 0, library(8)->GetReadOnlyMax() + 1 + variant,
                                                   kAll & ~kSendMark);
                      }),
                      0);
        // A card of kCardSize bytes all 0x33, easy to spot.
        m_card = QByteArray(qsizetype(CPlugin::kRecordSize), '\x33');
        ASSERT_EQ(locked([&] {
                      // SetData(3, 2) addresses scene 3, slot 2 in the GetData(scene, slot) order
                      // memory uses. Scene 3 is the scene makeSession stored.
                      return console().mixer()->plugin()->SetData(3, 2, m_card.constData(),
                                                                  std::uint32_t(m_card.size()), true);
                  }),
                  0);
    }
    // The editor file of the session, as the host's stream slot writes it.
    QByteArray saveSession()
    {
        // The host's own save, with no dialog involved.
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        EXPECT_EQ(api().MAPI_saveViaStream(out), S_OK);
        return bytes;
    }
    // Opens an editor file as the user does: the frame asks about the unsaved session (No), erases
    // it and loads the file.
    HRes openThroughTheFrame(const QString &file)
    {
        // No to saving the unsaved session first; the file and filter answers pick the file and
        // the editor format.
        m_dialogs.answers = {QMessageBox::No};
        m_dialogs.fileAnswer = file;
        m_dialogs.filterAnswer = kEditorFilter;
        const HRes result = doc().DSL_load(nullptr, 0);
        // Cleared so a later prompt does not reuse an answer meant for this open.
        m_dialogs.answers.clear();
        return result;
    }
    // Format 1, a console file.
    QByteArray saveConsoleFile()
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        EXPECT_EQ(doc().DSL_saveViaStream(out, 1), S_OK);
        return bytes;
    }
    // The card written by fill, kept for comparisons.
    QByteArray m_card;
};

TEST_F(RoundTripTest, ConsoleFileLoadsBackTheSameMemory)
{
    fill();
    // Memory is read before the save, so the check below covers the whole save and load.
    const Memory before = memory();
    const QByteArray file = saveConsoleFile();
    // Named container of kind 0x00: header, format 0x0110, kind 0, flags 0xC0, count, id 0, name.
    ASSERT_GT(file.size(), 56);
    EXPECT_EQ(file.left(12), QByteArray::fromHex("0100000000000028011000C0"));
    // Bytes 14 and 15, after the count, are 0.
    EXPECT_EQ(file.mid(14, 2), QByteArray::fromHex("0000"));
    EXPECT_EQ(file.mid(16, 20), QByteArray("KALO [OSX, 2.1.3.69]"));

    // Format 1 erase, so memory must differ before the load can be trusted.
    doc().DSL_eraseCurrentDocument(1);
    ASSERT_FALSE(memory() == before);
    QDataStream in(file);
    EXPECT_EQ(doc().DSL_loadViaStream(in, 1), S_OK);
    EXPECT_TRUE(memory() == before);
    // Saving again after the load gives the same bytes.
    EXPECT_EQ(saveConsoleFile(), file);
}

TEST_F(RoundTripTest, ConsoleFileRecordsFollowTheMappingTable)
{
    fill();
    const QByteArray file = saveConsoleFile();
    // The saved file is read as a container to look at its records' kinds and ids.
    CVqtDataDecoder decoder;
    ASSERT_TRUE(decoder.Start(nullptr, file.constData(), static_cast<unsigned long>(file.size()), 0));
    std::vector<int> kinds;
    QMap<int, QList<int>> ids;
    unsigned short kind = 0;
    short id = 0;
    unsigned long length = 0;
    while (decoder.GetData(&kind, &id, &length)) {
        // A kind is added only when it differs from the last one, so kinds lists each run of
        // records once, in file order.
        if (kinds.empty() || kinds.back() != kind)
            kinds.push_back(kind);
        // ids keeps every id of each kind in file order.
        ids[kind].append(id);
    }
    // The expected order of runs, one per kind.
    const std::vector<int> order{0x50, 0x37, 0x38, 0x3B, 0x10, 0xF1, 0xF2, 0xF3, 0xF4, 0x60, 0x70, 0x20,
                                 0x43, 0x41, 0x44, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x3C, 0x3D};
    EXPECT_EQ(kinds, order);
    EXPECT_EQ(ids[0x50], QList<int>{0}) << "setup memory: current data with id 0";
    EXPECT_EQ(ids[0x43], (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(ids[0x44], (QList<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(ids[0x10].first(), 1);
    EXPECT_EQ(ids[0x10].last(), -2) << "scene: entries, then the current data";
    // Plug-in cards: entries 1025 ... 1524 of the third card as slots 1 ... 500, then current data.
    EXPECT_EQ(ids[0xF3].size(), 501);
    EXPECT_EQ(ids[0xF3].first(), 1);
    EXPECT_EQ(ids[0xF3].at(499), 500);
    EXPECT_EQ(ids[0xF3].last(), -2);
    EXPECT_FALSE(ids[0x31].contains(-2)) << "EQ library: no current data";
}

// Save As writes an editor file, New Session clears the session, and loading the file restores
// memory, selections, preferences, window layout and document state.
TEST_F(RoundTripTest, EditorFileSaveNewLoadRestoresTheSession)
{
    fill();
    m_streamPrefs.properties = kGoodPrefs;
    // Effect unit 2 is selected; the editor file stores it as the first integer after the console
    // data.
    ASSERT_EQ(console().MAPI_setCurrentEffectUnit(2), S_OK);
    const Memory before = memory();
    const QString file = path("song.HSE");
    m_dialogs.fileAnswer = file;
    m_dialogs.filterAnswer = kEditorFilter;
    doc().DSL_saveAs(nullptr, 0);
    ASSERT_FALSE(doc().DSL_documentDirty());
    const QByteArray bytes = readFile(file);
    ASSERT_GT(bytes.size(), 70);
    EXPECT_EQ(bytes.left(8), QByteArray::fromHex("000000030000003A"));
    // The console length stands at 66, after the 8-byte header and the 58 text bytes.
    const std::uint32_t consoleSize = qFromBigEndian<std::uint32_t>(bytes.constData() + 66);
    // 70 + console + 12 bytes of selections = console + 82.
    ASSERT_LE(qsizetype(consoleSize) + 82, bytes.size());
    // The console data starts at 70 with the container's first bytes, 0x01 0x00, as in every
    // header above.
    EXPECT_EQ(bytes.mid(70, 2), QByteArray::fromHex("0100"));
    // Unit 2, channel 9 and GEQ 4 follow the console data in that order.
    EXPECT_EQ(qFromBigEndian<std::int32_t>(bytes.constData() + 70 + consoleSize), 2);
    EXPECT_EQ(qFromBigEndian<std::int32_t>(bytes.constData() + 74 + consoleSize), 9);
    EXPECT_EQ(qFromBigEndian<std::int32_t>(bytes.constData() + 78 + consoleSize), 4);

    doc().DSL_newSession();
    ASSERT_FALSE(memory() == before);
    ASSERT_EQ(selectedChannel(), 0);
    // Cleared, so the equality after the load proves the preferences came from the file.
    m_streamPrefs.properties.clear();

    m_dialogs.fileAnswer = file;
    // The load's result is S_OK, with the file and filter answers left from the save.
    EXPECT_EQ(doc().DSL_load(nullptr, 0), S_OK);
    EXPECT_TRUE(memory() == before);
    EXPECT_EQ(api().MAPI_getIndParam(Lib::kInputFader, 0, 5, false), 700);
    EXPECT_EQ(selectedChannel(), 9);
    EXPECT_EQ(api().MAPI_getIndParam(Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectGEQ, 0, false), 4);
    EXPECT_EQ(console().MAPI_selectedEffectUnit(), 2);
    EXPECT_EQ(m_streamPrefs.properties, kGoodPrefs);
    // Device number 3 is key 0 of kGoodPrefs.
    EXPECT_EQ(console().deviceNumber(), 3) << "the loaded preferences reach the association";
    EXPECT_EQ(m_layout.loadedLayout, QStringLiteral("layout"));
    EXPECT_EQ(doc().DSL_documentName(), file);
    EXPECT_FALSE(doc().DSL_documentDirty());
    EXPECT_TRUE(doc().DSL_documentSaved());
}

// A failed save leaves the file as it was, keeps the session dirty, and keeps the file as the save
// target.
TEST_F(RoundTripTest, AFailedSaveKeepsTheOldFileAndTheSessionDirty)
{
    fill();
    const QString file = path("kept.HSE");
    m_dialogs.fileAnswer = file;
    m_dialogs.filterAnswer = kEditorFilter;
    // A first save creates the file that must survive.
    ASSERT_EQ(doc().DSL_saveAs(nullptr, 0), S_OK);
    const QByteArray old = readFile(file);

    setParam(Lib::kInputFader, 0, 5, 100);
    doc().setDocumentModified();
    // Writing the preferences now fails partway through the editor file.
    m_streamPrefs.failWrite = true;
    EXPECT_EQ(doc().DSL_save(nullptr, 0), E_FAIL);
    // The earlier file is still byte for byte on disk.
    EXPECT_EQ(readFile(file), old);
    EXPECT_TRUE(doc().DSL_documentDirty());
    // The session keeps its file: the next Save writes there without asking for a name.
    EXPECT_TRUE(doc().DSL_documentSaved());
    EXPECT_EQ(doc().DSL_documentName(), file);
}

TEST_F(RoundTripTest, PlugInRecordsLoadIntoTheirCardAndIdsZeroAndMinusTwoAreLeftOut)
{
    // Two cards of kCardSize bytes, filled with 0x21 and 0x42.
    const QByteArray card(qsizetype(CPlugin::kRecordSize), '\x21');
    const QByteArray other(qsizetype(CPlugin::kRecordSize), '\x42');
    // One card record of kind 0xF3 with id 7, and two of kind 0xF1 with ids 0 and -2.
    QByteArray file = consoleFile({{0xF3, 7, card}, {0xF1, 0, other}, {0xF1, -2, other}});
    QDataStream in(file);
    EXPECT_EQ(doc().DSL_loadViaStream(in, 1), S_OK);
    QByteArray got(qsizetype(CPlugin::kRecordSize), '\0');
    // Entry 1031: the third card, slot 7.
    EXPECT_EQ(api().MAPI_getLibData(false, 1965, 1031, 0, reinterpret_cast<unsigned char *>(got.data()),
                                    int(got.size()), nullptr),
              S_OK);
    EXPECT_EQ(got, card);
    locked([&] { return console().mixer()->plugin()->GetData(0, 0, got.data(), std::uint32_t(got.size())); });
    // The card at scene 0, slot 0 did not take the data of the id 0 or -2 records.
    EXPECT_NE(got, other);
}

// Label of the progress dialog while scene 12 is stored (the engine's set-data event).
QString g_labelAtScene12;
// -1 until the callback has seen scene 12.
int g_progressAtScene12 = -1;
// Callback the library calls; it reacts only to the set-data event for scene 12 with word2 0. It
// then reads the label and value of any progress dialog among the top-level widgets.
void captureLabel(CallbackParams params)
{
    // Other events and other scenes return at once, so only the scene 12 values are kept.
    if (params.event != NS_LibraryStore::kEvSetData || params.word2 != 0 || params.element != 12)
        return;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QProgressDialog *>(w)) {
            g_labelAtScene12 = dialog->labelText();
            g_progressAtScene12 = dialog->value();
        }
}

// A load on the GUI thread shows a progress dialog, labels each record, and advances by each
// record's size.
TEST_F(RoundTripTest, ProgressShowsEachRecordOnTheGuiThread)
{
    makeSession();
    const QByteArray scene = entry(0, 3);
    // Scenes 11 and 12, both holding scene 3's bytes, so each record has the same size.
    QByteArray file = consoleFile({{0x10, 11, scene}, {0x10, 12, scene}});
    g_labelAtScene12.clear();
    // The callback is registered on library 0 under the API lock, with mask 0xFFFFFFFF; it must
    // report success.
    ASSERT_TRUE(locked([&] { return library(0)->SetCallbackProc(0xFFFFFFFFu, &captureLabel); }));
    QDataStream in(file);
    EXPECT_EQ(doc().DSL_loadViaStream(in, 1), S_OK);
    EXPECT_EQ(g_labelAtScene12, QStringLiteral("Loading Scene [12]"));
    // When scene 12 is stored, the progress already counts both records: 2 × the scene size.
    EXPECT_EQ(g_progressAtScene12, 2 * scene.size()) << "each record advances the progress by its size";
    QProgressDialog *dialog = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QProgressDialog *>(w))
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    // The dialog's maximum is the file size, so the progress runs in bytes.
    EXPECT_EQ(dialog->maximum(), file.size());
    EXPECT_GE(dialog->minimumWidth(), 288);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("KALO"));
    // Deletes the dialog now, so it cannot show up in the widget scans of a later test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(RoundTripTest, OffTheGuiThreadALoadShowsNoDialogAndLoadsTheSame)
{
    fill();
    const Memory before = memory();
    // An editor file of the filled session, from the host's save.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        ASSERT_EQ(api().MAPI_saveViaStream(out), S_OK);
    }
    // Erase in format 0, the format the stream load restores.
    doc().DSL_eraseCurrentDocument(0);
    // Any dialog left from earlier is deleted before the scan after the load.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    HRes result = E_FAIL;
    // The load runs on a thread other than the GUI thread.
    std::thread loader([&] {
        QDataStream in(bytes);
        result = api().MAPI_loadViaStream(in);
    });
    // Joined before result is read; the lambda writes it by reference.
    loader.join();
    EXPECT_EQ(result, S_OK);
    // No progress dialog was created by the load off the GUI thread.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QProgressDialog *>(w), nullptr);
    EXPECT_TRUE(memory() == before);
    // The selected channel comes back too, 9 as set by makeSession.
    EXPECT_EQ(selectedChannel(), 9);
}

// --- everyday sessions reopen as they were saved --------------------------------------------------------

// One user edit; kTwoThirds stands for two thirds of the parameter's range as the edits before it
// left it (effect parameters follow their unit's type).
struct Edit
{
    // The element, parameter and channel are as passed to MAPI_setIndParam.
    short element;
    short param;
    short channel;
    // Either a literal value or kTwoThirds.
    int value;
};
constexpr int kTwoThirds = INT_MIN;

// A state a user reaches by editing, in which one setting limits the range or the value of another;
// storeScene > 0 stores the scene under that number afterwards.
struct EverydayState
{
    // Also the test name, so it must be a valid identifier.
    const char *name;
    // Applied in order; each later edit sees the range the earlier ones left.
    std::vector<Edit> edits;
    // 0 stores no scene.
    int storeScene = 0;
};

void PrintTo(const EverydayState &c, std::ostream *os)
{
    *os << c.name;
}

namespace Fs = Lib::P_kSetupFaderStart;
namespace Fx = Lib::P_kEffect;
constexpr short kMonoDelay = 7;

// Sets a unit's type first, then parameters 1 to 6 to two thirds. Each range is looked up only
// when apply reaches that edit, so it follows the type just set.
std::vector<Edit> effectUnit(short unit, short type)
{
    std::vector<Edit> edits{{Lib::kEffect, Fx::kEffectType, unit, type}};
    for (short p = Fx::kEffectParam1; p <= Fx::kEffectParam6; ++p)
        edits.push_back({Lib::kEffect, p, unit, kTwoThirds});
    return edits;
}

// Joins two edit lists in order, so the effect units can be chained in the table.
std::vector<Edit> operator+(std::vector<Edit> a, const std::vector<Edit> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// States reached by ordinary edits in which one setting limits another; each must reopen as saved.
const EverydayState kEverydayStates[] = {
    {"FaderStartType1OnPort5", {{Lib::kSetupFaderStart, Fs::kFaderStartType, 0, 1},
                                {Lib::kSetupFaderStart, Fs::kFaderStartParam1, 0, 5}}},
    {"FaderStartsOfEveryType", {{Lib::kSetupFaderStart, Fs::kFaderStartType, 1, 1},
                                {Lib::kSetupFaderStart, Fs::kFaderStartParam1, 1, 12},
                                {Lib::kSetupFaderStart, Fs::kFaderStartParam2, 1, 3},
                                {Lib::kSetupFaderStart, Fs::kFaderStartType, 2, 2},
                                {Lib::kSetupFaderStart, Fs::kFaderStartParam1, 2, 7},
                                {Lib::kSetupFaderStart, Fs::kFaderStartType, 3, 3},
                                {Lib::kSetupFaderStart, Fs::kFaderStartParam1, 3, 1}}},
    {"Scene7HoldsAMonoDelay", {{Lib::kEffect, Fx::kEffectType, 0, kMonoDelay},
                               {Lib::kEffect, Fx::kEffectParam1, 0, 1000}},
     7},
    {"EffectUnitsOfSeveralTypesInScene8", effectUnit(0, 9) + effectUnit(1, kMonoDelay) + effectUnit(2, 1)
                                              + effectUnit(3, 41),
     8},
    {"CompressorKneeOfType2", {{Lib::kInputComp, Lib::P_kInputComp::kCompType, 3, 2},
                               {Lib::kInputComp, Lib::P_kInputComp::kCompKnee, 3, 60}},
     9},
    {"GraphicEqualiserCutOfLimitType3", {{Lib::kGEQ, Lib::P_kGEQ::kGEQLimitType, 0, 3},
                                         {Lib::kGEQ, Lib::P_kGEQ::kGEQGain1, 0, -200}}},
    {"SurroundMode3WithMatrix3", {{Lib::kSceneSurroundMode, 0, 0, 3},
                                  {Lib::kSetupSurrMonitor, Lib::P_kSetupSurrMonitor::kMonitorMatrix, 0, 3}}},
    {"SurroundMode3WithMatrix0", {{Lib::kSceneSurroundMode, 0, 0, 3},
                                  {Lib::kSetupSurrMonitor, Lib::P_kSetupSurrMonitor::kMonitorMatrix, 0, 0}}},
    {"SurroundMode1WithMatrix1", {{Lib::kSceneSurroundMode, 0, 0, 1},
                                  {Lib::kSetupSurrMonitor, Lib::P_kSetupSurrMonitor::kMonitorMatrix, 0, 1}}},
    // The port stays in memory (it reads 0 while the type has no port) and in the saved record.
    {"FaderStartPortKeptThroughATypeWithoutPorts", {{Lib::kSetupFaderStart, Fs::kFaderStartType, 0, 1},
                                                    {Lib::kSetupFaderStart, Fs::kFaderStartParam1, 0, 12},
                                                    {Lib::kSetupFaderStart, Fs::kFaderStartType, 0, 0}}},
    // A compressor's knee and ratio stay as set while its type goes to one that takes fewer values.
    {"CompressorKneeKeptThroughATypeWithFewerKnees", {{Lib::kInputComp, Lib::P_kInputComp::kCompType, 4, 2},
                                                      {Lib::kInputComp, Lib::P_kInputComp::kCompKnee, 4, 60},
                                                      {Lib::kInputComp, Lib::P_kInputComp::kCompType, 4, 0}}},
    {"CompressorRatioKeptThroughATypeWithFewerRatios", {{Lib::kMixComp, Lib::P_kMixComp::kCompType, 2, 0},
                                                        {Lib::kMixComp, Lib::P_kMixComp::kCompRatio, 2, 15},
                                                        {Lib::kMixComp, Lib::P_kMixComp::kCompType, 2, 2}},
     4},
    // Ganged gains keep their distance: the gang moves the partner by the same step.
    {"HeadAmpGainsGangedAtADistance", {{Lib::kXR412, Lib::P_kXR412::kXR412Gain1, 0, 30},
                                       {Lib::kXR412, Lib::P_kXR412::kXR412Gain2, 0, 12},
                                       {Lib::kXR412, Lib::P_kXR412::kXR412GainGang12, 0, 1}}},
    // A format only the reported card admits; a fresh session knows no card.
    {"SlotFormat0OfACardThatAdmitsOnly0", {{Lib::kBackupDIOSlot, Lib::P_kBackupDIOSlot::kSlotCardID, 0, 10},
                                            {Lib::kSetupSlotParam, Lib::P_kSetupSlotParam::kSlotHighFsFormIn, 0, 0}}},
    // Unit 8 takes no type of its own, only the setup's; no setup record carries the port validity.
    {"HeadAmpUnit8OfSetupType2WithValidPorts",
     {{Lib::kSetupXR412Type, Lib::P_kSetupXR412Type::kXR412Type, 8, 2},
      {Lib::kSetupXR412, Lib::P_kSetupXR412::kXR412PortValidity, 3, 1},
      {Lib::kSetupXR412, Lib::P_kSetupXR412::kXR412PortValidity, 8, 1}}},
};

// The round-trip fixture with an EverydayState parameter.
class EverydaySessionTest : public RoundTripTest, public ::testing::WithParamInterface<EverydayState>
{
protected:
    void apply(const EverydayState &state)
    {
        // Edits run strictly in order, since each range may depend on an earlier one.
        for (const Edit &e : state.edits) {
            int value = e.value;
            // The range is taken when this edit is reached. For example, with minimum 0 and
            // maximum 100, value = 0 + 100 × 2 / 3 = 66 in integer division.
            if (value == kTwoThirds) {
                const int low = api().MAPI_getIndParamMin(e.element, e.param, e.channel);
                value = low + (api().MAPI_getIndParamMax(e.element, e.param, e.channel) - low) * 2 / 3;
            }
            setParam(e.element, e.param, e.channel, value);
            // Each edit must read back as set; otherwise the session would not be in the state its
            // name describes.
            ASSERT_EQ(api().MAPI_getIndParam(e.element, e.param, e.channel, false), value)
                << e.element << "/" << e.param << "/" << e.channel;
        }
        if (state.storeScene > 0) {
            // The scene is stored after all edits, so it holds the final state.
            ASSERT_EQ(locked([&] { return library(0)->Store(0, 0, std::uint16_t(state.storeScene), kAll & ~kSendMark); }),
                      0);
        }
    }
};

TEST_P(EverydaySessionTest, ReopensAsSavedInTheSameAndInAFreshSession)
{
    // Valid preferences, so the saved file loads back.
    m_streamPrefs.properties = kGoodPrefs;
    apply(GetParam());
    // Memory is read before the save, for comparison after each reopening.
    const Memory saved = memory();
    const QByteArray bytes = saveSession();
    const QString file = path("everyday.HSE");
    ASSERT_TRUE(writeFile(file, bytes));

    {
        SCOPED_TRACE("the session that saved it, through the frame");
        // Opened in the same session that saved it.
        EXPECT_EQ(openThroughTheFrame(file), S_OK);
        EXPECT_TRUE(memory() == saved);
        // Saving again gives the same bytes, so nothing changed even in fields memory() does not
        // read.
        EXPECT_EQ(saveSession(), bytes);
    }
    {
        SCOPED_TRACE("a fresh session, through the frame");
        // Erase in format 0 first, so the reopening starts from a fresh session.
        doc().DSL_eraseCurrentDocument(0);
        EXPECT_EQ(openThroughTheFrame(file), S_OK);
        EXPECT_TRUE(memory() == saved);
        EXPECT_EQ(saveSession(), bytes);
    }
    {
        SCOPED_TRACE("a fresh session, through the host's stream");
        doc().DSL_eraseCurrentDocument(0);
        QDataStream in(bytes);
        // The host's path, without the frame's prompt or erase.
        EXPECT_EQ(api().MAPI_loadViaStream(in), S_OK);
        EXPECT_TRUE(memory() == saved);
        EXPECT_EQ(saveSession(), bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(States, EverydaySessionTest, ::testing::ValuesIn(kEverydayStates),
                         [](const ::testing::TestParamInfo<EverydayState> &info) { return std::string(info.param.name); });

// --- values a session may hold outside the range another value gives them -----------------------------

// One record of a session, set by hand: the setup memory's current data or scene entry 5.
enum class HeldRecord { Setup, Scene5 };

struct HeldValueCase
{
    // Also the test name, so it must be a valid identifier.
    const char *name;
    HeldRecord record;
    std::vector<Edit> edits; // written into the record as they stand
    // Whether the session must load; otherwise it must be refused as damaged.
    bool loads;
};

void PrintTo(const HeldValueCase &c, std::ostream *os)
{
    *os << c.name;
}

class HeldValueTest : public RoundTripTest, public ::testing::WithParamInterface<HeldValueCase>
{
protected:
    // The record as the session carries it, with the case's values written in (checksum renewed).
    QByteArray record(const HeldValueCase &c)
    {
        // The setup case reads current data through id -1 at number 512; the scene case reads
        // entry 5 of library 0 after storing it.
        const bool setup = c.record == HeldRecord::Setup;
        const int id = setup ? -1 : 0;
        const short number = setup ? 512 : 5;
        if (!setup) {
            // Scene 5 must exist before it can be read back and edited.
            EXPECT_EQ(locked([&] { return library(0)->Store(0, 0, 5, kAll & ~kSendMark); }), 0);
        }
        IMemAPI::TLibData info;
        EXPECT_EQ(api().MAPI_getLibInfo(id, number, nullptr, &info, false, 0), S_OK);
        // Sized by the library info, so the buffer holds exactly one record.
        QByteArray bytes(qsizetype(info.dataSize), '\0');
        EXPECT_EQ(api().MAPI_getLibData(false, id, number, 0, reinterpret_cast<unsigned char *>(bytes.data()),
                                        int(bytes.size()), nullptr),
                  S_OK);
        // The object that knows where each parameter lies in the record: the first collection for
        // setup, library 0 for a scene.
        CCollectionBase *holder = setup ? console().mixer()->GetCollections()[0] : library(0);
        for (const Edit &e : c.edits) {
            // Each value is written straight into the record bytes, with no range check against
            // the other values.
            const std::int32_t written = locked([&] {
                return holder->InsertIndParamToBuf(std::uint32_t(e.element), std::uint32_t(e.param),
                                                   std::uint32_t(e.channel), e.value, bytes.data(),
                                                   std::uint32_t(bytes.size()));
            });
            // Only results 0 and -4 are accepted; any other result fails with the element,
            // parameter and value.
            EXPECT_TRUE(written == 0 || written == -4) << e.element << "/" << e.param << ": " << written;
        }
        // The checksum is rewritten after all edits, since the edits changed bytes it covers.
        CCollectionBase::WriteCheckSum(bytes.data(), std::uint32_t(bytes.size()));
        return bytes;
    }
    // The value the elements hold, whatever range it reads in.
    int held(const Edit &e)
    {
        // Reads the stored value straight from the element, whatever range it now reads in, under
        // the API lock.
        return locked([&] {
            return console().mixer()->GetElement(std::uint32_t(e.element))
                ->GetIndParamCore(std::uint32_t(e.channel), std::uint32_t(e.param), kPreviewAutomatic);
        });
    }
};

// A session reopens with a value outside the range another value gives it only where the editor
// itself keeps one (a fader start's port through a type without ports, the slot format of a card a
// fresh session does not know), and then only within the parameter's own range. Any other such
// value refuses the whole session with its reason, and the memory stays as it was.
TEST_P(HeldValueTest, OnlyTheValuesTheEditorKeepsReopen)
{
    const HeldValueCase &c = GetParam();
    const QByteArray bytes = record(c);
    // Setup records go in as kind 0x50, id 0; scene records as kind 0x10, id 5.
    const bool setup = c.record == HeldRecord::Setup;
    const QString file = path("held.KLV");
    ASSERT_TRUE(writeFile(file, consoleFile({{std::uint8_t(setup ? 0x50 : 0x10), short(setup ? 0 : 5), bytes}})));
    // The erase comes before the memory snapshot, so a refused load must leave the fresh session
    // unchanged.
    doc().DSL_eraseCurrentDocument(0);
    const Memory before = memory();

    m_dialogs.fileAnswer = file;
    m_dialogs.filterAnswer = kConsoleFilter;
    // The frame load with the console filter.
    EXPECT_EQ(doc().DSL_load(nullptr, 0), c.loads ? S_OK : E_FAIL);
    if (c.loads) {
        // Each written value must be held exactly as written.
        for (const Edit &e : c.edits)
            EXPECT_EQ(held(e), e.value) << e.element << "/" << e.param << "/" << e.channel;
    } else {
        ASSERT_FALSE(m_dialogs.boxes.empty());
        EXPECT_EQ(m_dialogs.boxes.back().text,
                  QStringLiteral("Different Kinds of Data!\n\n") + QString::fromLatin1(kDamaged));
        // A refused session leaves the memory unchanged.
        EXPECT_TRUE(memory() == before) << "the refused session changed the memory";
    }
}

// A value the editor keeps outside its range (a compressor knee through a type with fewer knees)
// reopens with the session that holds it, while a library file's entry and bulk data holding the
// same record are refused, as every value out of range is there.
TEST_F(HeldValueTest, OnlyASessionReopensAKeptValue)
{
    namespace Comp = Lib::P_kInputComp;
    // Compressor type 2, knee 60, then type 0: the knee stays at 60 in memory.
    setParam(Lib::kInputComp, Comp::kCompType, 0, 2);
    setParam(Lib::kInputComp, Comp::kCompKnee, 0, 60);
    setParam(Lib::kInputComp, Comp::kCompType, 0, 0);
    // The first user entry of library 8.
    const int n = library(8)->GetReadOnlyMax() + 1;
    ASSERT_EQ(locked([&] { return library(8)->Store(0, 0, std::uint16_t(n), kAll & ~kSendMark); }), 0);
    const QByteArray record = entry(8, n);
    ASSERT_FALSE(record.isEmpty());

    QObject *fileEntry = nullptr;
    // The library file entry for this number, as a QObject; fileEntry must come back non-null.
    ASSERT_EQ(api().MAPI_getLibInfo(8, short(n), &fileEntry, nullptr, true, 0), S_OK);
    ASSERT_NE(fileEntry, nullptr);
    QString why;
    // lib_recordRefusal is called by name and gives back the reason a library file would refuse
    // the record, or an empty string.
    ASSERT_TRUE(QMetaObject::invokeMethod(fileEntry, "lib_recordRefusal", Qt::DirectConnection,
                                          Q_RETURN_ARG(QString, why), Q_ARG(QByteArray, record)));
    EXPECT_FALSE(why.isEmpty()) << "a library file took the kept value";
    // A bulk write of the same record into the next entry fails with -1 and stores nothing.
    EXPECT_EQ(api().MAPI_setLibData(8, short(n + 1), 0, reinterpret_cast<const unsigned char *>(record.constData()),
                                    int(record.size()), true),
              -1);
    EXPECT_TRUE(entry(8, n + 1).isEmpty());

    const QString file = path("kept.KLV");
    // The same record as a session record of kind 0x33 loads, and the entry comes back equal.
    ASSERT_TRUE(writeFile(file, consoleFile({{0x33, short(n), record}})));
    doc().DSL_eraseCurrentDocument(0);
    m_dialogs.fileAnswer = file;
    m_dialogs.filterAnswer = kConsoleFilter;
    EXPECT_EQ(doc().DSL_load(nullptr, 0), S_OK);
    EXPECT_EQ(entry(8, n), record);
}

namespace Slot = Lib::P_kSetupSlotParam;
namespace Gpi = Lib::P_kSetupGPIInput;
constexpr short kGateReverb = 5; // its parameter 1 takes 0-1

// Two kept values that load, and four values out of range that must refuse the session.
const HeldValueCase kHeldValues[] = {
    {"FaderStartPortThroughATypeWithoutPorts", HeldRecord::Setup,
     {{Lib::kSetupFaderStart, Fs::kFaderStartType, 2, 0}, {Lib::kSetupFaderStart, Fs::kFaderStartParam1, 2, 12},
      {Lib::kSetupFaderStart, Fs::kFaderStartParam2, 2, 7}},
     true},
    {"SlotFormatOfACardNotKnown", HeldRecord::Setup,
     {{Lib::kSetupSlotParam, Slot::kSlotHighFsFormIn, 1, 0}, {Lib::kSetupSlotParam, Slot::kSlotHighFsFormOut, 1, 0}},
     true},
    {"FaderStartPortBeyondItsOwnRange", HeldRecord::Setup,
     {{Lib::kSetupFaderStart, Fs::kFaderStartType, 2, 0}, {Lib::kSetupFaderStart, Fs::kFaderStartParam1, 2, 13}},
     false},
    {"SlotFormatBeyondItsOwnRange", HeldRecord::Setup, {{Lib::kSetupSlotParam, Slot::kSlotHighFsFormIn, 1, 3}}, false},
    {"GpiParameterBeyondWhatItsFunctionTakes", HeldRecord::Setup,
     {{Lib::kSetupGPIInput, Gpi::kGPIFunc, 0, 0}, {Lib::kSetupGPIInput, Gpi::kGPIParam, 0, 50}},
     false},
    {"EffectParameterBeyondWhatItsTypeTakes", HeldRecord::Scene5,
     {{Lib::kEffect, Fx::kEffectType, 0, kGateReverb}, {Lib::kEffect, Fx::kEffectParam1, 0, 16000}},
     false},
};

// Named after each case.
INSTANTIATE_TEST_SUITE_P(Sessions, HeldValueTest, ::testing::ValuesIn(kHeldValues),
                         [](const ::testing::TestParamInfo<HeldValueCase> &info) { return std::string(info.param.name); });

// --- a session of random values reopens byte for byte --------------------------------------------------

// One value of the model a record carries: parameter `param` of `element` on `channel`.
struct Site
{
    // One parameter on one channel; sites() gives it in record order.
    short element;
    short param;
    short channel;
};

// Every record the session holds, by name: each memory area's banks, each library's current data
// (every row that addresses it) and stored entries, and the plug-in cards.
using Records = std::vector<std::pair<std::string, QByteArray>>;

// Names where two record sets differ: the record, each differing offset and both bytes (at most a
// few offsets a record), empty when they are equal.
std::string differences(const Records &saved, const Records &loaded)
{
    std::ostringstream out;
    // A difference in record count is reported before the pairwise comparison.
    if (saved.size() != loaded.size())
        out << saved.size() << " records saved, " << loaded.size() << " loaded\n";
    for (std::size_t i = 0; i < std::min(saved.size(), loaded.size()); ++i) {
        const auto &[name, a] = saved[i];
        const QByteArray &b = loaded[i].second;
        if (a == b)
            continue;
        out << name << " (" << a.size() << " bytes):";
        if (a.size() != b.size())
            out << " loaded " << b.size() << " bytes";
        int shown = 0;
        // A size difference is named, and offsets are compared only up to the shorter record.
        for (qsizetype k = 0; k < std::min(a.size(), b.size()) && shown < 8; ++k)
            if (a[k] != b[k]) {
                out << " [" << k << "] saved " << int(std::uint8_t(a[k])) << " loaded " << int(std::uint8_t(b[k]));
                ++shown;
            }
        out << "\n";
    }
    return out.str();
}

// The round-trip fixture with a seed parameter.
class RandomSessionTest : public RoundTripTest, public ::testing::WithParamInterface<std::uint32_t>
{
protected:
    // Every parameter of the elements every memory area and every variant of every library carries,
    // in record order. Left out: the record header and checksum, which the store writes itself.
    std::vector<Site> sites()
    {
        // Collects every distinct element and parameter pair of every collection and library
        // variant. It adds the two hand-listed pairs, expands each pair over every channel, and
        // adds the title and attribute of each current-data record.
        return locked([&] {
            MirelCMixerMemory *mixer = console().mixer();
            std::vector<std::pair<short, short>> params;
            // Pairs are added in first-seen order and never twice; title through extra and
            // checksum elements are skipped.
            const auto add = [&](const ItemList *list) {
                for (std::uint32_t i = 0; list && i < list->count; ++i) {
                    const CollectionItem &it = list->items[i];
                    if ((it.element >= Lib::kBackupLibraryTitle && it.element <= Lib::kBackupLibraryExtra)
                        || it.element == Lib::kBackupLibraryCheckSum)
                        continue;
                    for (std::uint32_t p = 0; p < mixer->GetElement(it.element)->GetNumParams(); ++p)
                        if (std::find(params.begin(), params.end(), std::pair{short(it.element), short(p)})
                            == params.end())
                            params.push_back({short(it.element), short(p)});
                }
            };
            // Each collection's item list for its current memory version.
            for (std::uint32_t i = 0; i < mixer->GetCollectionCount(); ++i)
                if (CCollectionBase *c = mixer->GetCollections()[i])
                    add(c->GetItemList(c->GetMemVersion()));
            // Each library is switched through every variant to collect its list, then set back to
            // the variant it had.
            for (auto [id, l] : libraries()) {
                const std::uint16_t variant = l->GetVariant();
                for (std::uint16_t v = 0; v < l->GetNumVariant(); ++v) {
                    l->SetVariant(v);
                    add(l->GetItemList(l->GetMemVersion()));
                }
                l->SetVariant(variant);
            }
            // Values no record carries but records follow: the setup's head-amp types (the units'
            // types) and, first, the slot cards the console reports (the slot formats' ranges).
            params.push_back({Lib::kSetupXR412Type, Lib::P_kSetupXR412Type::kXR412Type});
            params.insert(params.begin(), {Lib::kBackupDIOSlot, Lib::P_kBackupDIOSlot::kSlotCardID});
            std::vector<Site> out;
            // Each pair is expanded over every channel of its element.
            for (auto [e, p] : params)
                for (std::uint32_t c = 0; c < mixer->GetElement(std::uint32_t(e))->GetNumChannels(); ++c)
                    out.push_back({e, p, short(c)});
            // The title and attribute of each current-data record the file carries (the header
            // element's channel of that record).
            for (const TCAT_ID_Plus_LibKind *row = TTotalRecallTask::LibMappings();
                 row->kind != TTotalRecallTask::kEndKind; ++row) {
                // Only rows flagged as console file current data, and not library 1965.
                if (!(row->flags & kTCAT_ConsoleFileCurrent) || row->library == 1965)
                    continue;
                // A negative library number is a collection: -1 maps to collection 0 and -7 to
                // collection 6.
                const CCollectionBase *c = row->library >= 0 ? mixer->GetLibrary(std::uint32_t(row->library))
                                                             : mixer->GetCollections()[-1 - row->library];
                // The header element's channel for this record.
                const auto slot = short(NS_CollectionDesc::slotChannel(c->GetDescriptor()));
                for (short p = Lib::P_kBackupLibraryTitle::kTitle1; p <= Lib::P_kBackupLibraryTitle::kTitle4; ++p)
                    out.push_back({Lib::kBackupLibraryTitle, p, slot});
                out.push_back({Lib::kBackupLibraryAttribute, Lib::P_kBackupLibraryAttribute::kAttribute, slot});
            }
            return out;
        });
    }
    // Sets every site to a random value of the range the editor offers for it at that moment (the
    // ranges that follow another value follow it as set before). A value the editor refuses is left.
    // First every site goes to its minimum, last site first, as a user clears a setting before
    // changing what it depends on. Without that, a value is left held outside what its controlling
    // value now admits (setting its default writes nothing); the held values a range refuses load
    // as saved (the fader start cases above), but one an exception procedure refuses on delivery
    // (an engine monitor port after its input port changed) does not yet.
    void randomise(const std::vector<Site> &all, std::mt19937 &random)
    {
        // Everything goes to its minimum first, last site first.
        for (auto s = all.rbegin(); s != all.rend(); ++s)
            api().MAPI_setIndParam(s->element, s->param, s->channel,
                                   api().MAPI_getIndParamMin(s->element, s->param, s->channel), kAll & ~kSendMark,
                                   IMemAPI::kPostNone);
        for (const Site &s : all) {
            // With bit 0x80 of the kind set, the limits are taken as signed ints; otherwise as
            // unsigned 32-bit values, so a maximum of -1 reads as 4294967295.
            const std::uint32_t kind = element(s.element)->GetIndParamKind(std::uint32_t(s.param));
            const auto widen = [&](int v) {
                return (kind & 0x80) ? std::int64_t(v) : std::int64_t(std::uint32_t(v));
            };
            const std::int64_t lo = widen(api().MAPI_getIndParamMin(s.element, s.param, s.channel));
            const std::int64_t hi = widen(api().MAPI_getIndParamMax(s.element, s.param, s.channel));
            // An empty range is skipped.
            if (hi < lo)
                continue;
            // Drawn from the inclusive range lo to hi, then passed as an int.
            const std::int64_t value = std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
            // The result is not checked: a refused value leaves the old one.
            api().MAPI_setIndParam(s.element, s.param, s.channel, int(value), kAll & ~kSendMark,
                                   IMemAPI::kPostNone);
        }
    }
    // Stores the current data into user entry `index` of every library, once for each variant.
    void storeEntries(int index)
    {
        locked([&] {
            for (auto [id, l] : libraries()) {
                for (std::uint16_t v = 0; v < l->GetNumVariant(); ++v) {
                    // Entry number = GetReadOnlyMax() + 1 + index × variants + v. For example,
                    // with a read-only max of 1, two variants and index 1, the numbers are 4 and
                    // 5.
                    const int number = l->GetReadOnlyMax() + 1 + index * int(l->GetNumVariant()) + v;
                    // Numbers past GetLibNumMax are skipped.
                    if (number <= l->GetLibNumMax()) {
                        EXPECT_EQ(l->Store(v, 0, std::uint16_t(number), kAll & ~kSendMark), 0)
                            << "library " << id << " entry " << number;
                    }
                }
            }
            return 0;
        });
    }
    // The records of the session. The event list's undo switches (kTCEventCanUndo) read 0 in
    // each: setting the event list's current data ends its undo (the list's undo history is not
    // part of a session), so after a load they are 0 whatever the saved session had.
    Records records()
    {
        Records out;
        // A record whose info fails or whose size is 0 or less is left out; a record whose data
        // read fails is kept with empty bytes.
        const auto read = [&](const std::string &name, bool current, int library, int number) {
            IMemAPI::TLibData info;
            if (api().MAPI_getLibInfo(library, short(number), nullptr, &info, false, 0) != S_OK || info.dataSize <= 0)
                return;
            QByteArray data(qsizetype(info.dataSize), '\0');
            if (api().MAPI_getLibData(current, library, short(number), 0, reinterpret_cast<unsigned char *>(data.data()),
                                      int(data.size()), nullptr)
                != S_OK)
                data.clear();
            out.emplace_back(name, data);
        };
        MirelCMixerMemory *mixer = console().mixer();
        // Collection i is read as library -1 - i, each bank, and at least one bank when
        // GetNumBanks is 0.
        for (std::uint32_t i = 0; i < mixer->GetCollectionCount(); ++i) {
            const int id = -1 - int(i);
            for (std::uint32_t bank = 0; bank < std::max<std::uint32_t>(mixer->GetCollections()[i]->GetNumBanks(), 1);
                 ++bank)
                read("area " + std::to_string(id) + " bank " + std::to_string(bank), true, id, int(bank));
        }
        // Area -7 is collection 6, -1 - 6.
        const auto eventList = std::find_if(out.begin(), out.end(), [](const auto &r) { return r.first == "area -7 bank 0"; });
        EXPECT_NE(eventList, out.end());
        if (eventList != out.end()) {
            QByteArray &record = eventList->second;
            CCollectionBase *c = mixer->GetCollections()[6];
            // Both channels of the undo switch are set to 0 in the copy, and its checksum is
            // rewritten.
            for (std::uint32_t channel = 0; channel < 2; ++channel)
                locked([&] {
                    return c->InsertIndParamToBuf(Lib::kSetupTCEventSetting, Lib::P_kSetupTCEventSetting::kTCEventCanUndo,
                                                  channel, 0, record.data(), std::uint32_t(record.size()));
                });
            CCollectionBase::WriteCheckSum(record.data(), std::uint32_t(record.size()));
        }
        // The current data of each mapping row with a library number of 0 or more, other than
        // 1965, from currentBase for currentCount numbers.
        for (const TCAT_ID_Plus_LibKind *row = TTotalRecallTask::LibMappings(); row->kind != TTotalRecallTask::kEndKind;
             ++row)
            if (row->library >= 0 && row->library != 1965)
                for (int k = 0; k < row->currentCount; ++k)
                    read("library " + std::to_string(row->library) + " current data " + std::to_string(row->currentBase + k),
                         true, row->library, row->currentBase + k);
        // Every user entry, read by entry(), so an entry without valid data gives empty bytes.
        for (auto [id, l] : libraries()) {
            for (int n = l->GetReadOnlyMax() + 1; n <= l->GetLibNumMax(); ++n)
                out.emplace_back("library " + std::to_string(id) + " entry " + std::to_string(n), entry(int(id), n));
        }
        // Every card of every scene from 1 and every slot.
        QByteArray card(qsizetype(CPlugin::kRecordSize), '\0');
        for (std::uint16_t scene = 1; scene < CPlugin::kScenes; ++scene)
            for (std::uint16_t slot = 0; slot < CPlugin::kSlots; ++slot) {
                locked([&] { return mixer->plugin()->GetData(scene, slot, card.data(), std::uint32_t(card.size())); });
                out.emplace_back("plug-in card " + std::to_string(slot) + " scene " + std::to_string(scene), card);
            }
        return out;
    }
};

TEST_P(RandomSessionTest, ReopensInAFreshSessionByteForByte)
{
    const std::uint32_t seed = GetParam();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::vector<Site> all = sites();
    // A sanity check that sites() found the parameters at all.
    ASSERT_GT(all.size(), 1000u);
    // Two rounds, each randomised and then stored into its own set of user entries.
    for (int round = 0; round < 2; ++round) {
        randomise(all, random);
        storeEntries(round);
    }
    // A third randomisation is left in the current data.
    randomise(all, random);
    QByteArray card(qsizetype(CPlugin::kRecordSize), '\0');
    for (char &b : card)
        b = char(random());
    // A card of scene 2, which the entries stored above hold (a card of an empty scene is not saved).
    ASSERT_EQ(locked([&] {
                  return console().mixer()->plugin()->SetData(2, 1, card.constData(), std::uint32_t(card.size()), true);
              }),
              0);
    // Saved records are taken from memory before the file is written.
    const Records saved = records();
    const QString file = path("random.HSE");
    ASSERT_TRUE(writeFile(file, saveSession()));

    // Erase in format 1; the records must then differ, or the comparison after the load would
    // prove nothing.
    doc().DSL_eraseCurrentDocument(1);
    ASSERT_FALSE(differences(saved, records()).empty());
    ASSERT_EQ(openThroughTheFrame(file), S_OK);
    // An empty string means every record loaded back byte for byte.
    EXPECT_EQ(differences(saved, records()), "");
}

// Test names Seed1, Seed70 and so on.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomSessionTest, ::testing::Values(1u, 70u, 20261215u),
                         [](const ::testing::TestParamInfo<std::uint32_t> &info) {
                             return "Seed" + std::to_string(info.param);
                         });

// --- a load that fails after its check leaves the session as it was -------------------------------------

struct LateFailure
{
    // Also the test name.
    const char *name;
    // The frame path if true, the host's stream if false.
    bool throughTheFrame;
    bool preferences; // else the window layout fails to read
};

void PrintTo(const LateFailure &c, std::ostream *os)
{
    *os << c.name;
}

// The round-trip fixture with a LateFailure parameter.
class FailedLoadTest : public RoundTripTest, public ::testing::WithParamInterface<LateFailure>
{
protected:
    // The model's bytes, with a check that nothing of it lies outside the image. Left out (zeroed):
    // the collections' scratch buffers, into which every check imports the record it judges, and
    // the bit arrays of the consumers' marks, which the worker clears as it goes. The load puts
    // them back too, but as they were when it began, not when this test reads them.
    MirelCMixerMemory::TImage image()
    {
        MirelCMixerMemory::TImage out = locked([&] {
            // The heap overflow size must be 0, so nothing lies outside the image.
            EXPECT_EQ(console().mixer()->GetMemorySize(NS_Engine::kHeapOverflowKind), 0u);
            return console().mixer()->image();
        });
        // For each of three area kinds, capacity bytes from counterAt + 4 are zeroed in the copy.
        for (std::uint32_t kind : {0xA0000000u, 0x08000000u, 0x18000000u}) {
            const NS_Engine::AreaLayout *area = NS_Engine::areaLayout(kind);
            std::vector<std::uint8_t> &block = out.areas[area->block];
            std::fill_n(block.begin() + area->counterAt + 4, area->capacity, std::uint8_t(0));
        }
        return out;
    }
};

TEST_P(FailedLoadTest, LeavesTheModelByteIdenticalAndTheDocumentAsItWas)
{
    const LateFailure &c = GetParam();
    fill();
    m_streamPrefs.properties = kGoodPrefs;
    // Fader start type 1 on port 5 is saved, then changed below.
    setParam(Lib::kSetupFaderStart, Fs::kFaderStartType, 0, 1);
    setParam(Lib::kSetupFaderStart, Fs::kFaderStartParam1, 0, 5);
    const QString file = path("other.HSE");
    m_dialogs.fileAnswer = file;
    m_dialogs.filterAnswer = kEditorFilter;
    // The file to load is saved first.
    ASSERT_EQ(doc().DSL_saveAs(nullptr, 0), S_OK);

    // The session moves on from the file: the load would change all of this.
    setParam(Lib::kInputFader, 0, 5, 100);
    setParam(Lib::kSetupFaderStart, Fs::kFaderStartType, 0, 0);
    ASSERT_EQ(locked([&] { return library(0)->Store(0, 0, 4, kAll & ~kSendMark); }), 0);
    doc().setDocumentModified();
    // The image is taken after the session moved on, so it is what the failed load must leave.
    const MirelCMixerMemory::TImage before = image();
    const QString name = doc().DSL_documentName();

    // Exactly one of the two reads fails, selected by the case.
    m_streamPrefs.failRead = c.preferences;
    m_layout.failLoad = !c.preferences;
    if (c.throughTheFrame) {
        m_dialogs.answers = {QMessageBox::No};
        EXPECT_NE(doc().DSL_load(nullptr, 0), S_OK);
        // The frame closed the editors once, yet the name and flags are kept.
        EXPECT_EQ(m_layout.closed, 1) << "the frame erased the session before the read failed";
        EXPECT_EQ(doc().DSL_documentName(), name);
        EXPECT_TRUE(doc().DSL_documentDirty());
        EXPECT_TRUE(doc().DSL_documentSaved());
    } else {
        QByteArray bytes = readFile(file);
        QDataStream in(bytes);
        // The host's stream load fails too.
        EXPECT_NE(api().MAPI_loadViaStream(in), S_OK);
    }
    const MirelCMixerMemory::TImage after = image();
    // The four blocks and the plug-in data must be byte identical to before.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(after.areas[i] == before.areas[i]) << "block " << i;
    EXPECT_TRUE(after.plugin == before.plugin);
    // The fader stays at 100, the value after the save.
    EXPECT_EQ(api().MAPI_getIndParam(Lib::kInputFader, 0, 5, false), 100);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, FailedLoadTest,
    ::testing::Values(LateFailure{"PreferencesThroughTheFrame", true, true},
                      LateFailure{"WindowLayoutThroughTheFrame", true, false},
                      LateFailure{"PreferencesThroughTheHostStream", false, true},
                      LateFailure{"WindowLayoutThroughTheHostStream", false, false}),
    [](const ::testing::TestParamInfo<LateFailure> &info) { return std::string(info.param.name); });

// --- erase and new session ---------------------------------------------------------------------------

TEST_F(DocumentTest, EraseResetsTheModelAndForgetsTheDocument)
{
    // The session is erased in format 1 after makeSession.
    makeSession();
    // The model resets and the document gets an untitled name; its editors are closed and the
    // default editors reopened once.
    doc().DSL_eraseCurrentDocument(1);
    EXPECT_TRUE(entry(0, 3).isEmpty());
    EXPECT_EQ(selectedChannel(), 0);
    EXPECT_FALSE(doc().DSL_documentDirty());
    EXPECT_FALSE(doc().DSL_documentSaved());
    EXPECT_TRUE(doc().DSL_documentName().startsWith(QStringLiteral("Untitled")));
    EXPECT_EQ(m_layout.closed, 1);
    EXPECT_EQ(m_layout.reopened, 1);
    // Format 0 reopens nothing, so reopened stays 1.
    doc().DSL_eraseCurrentDocument(0);
    EXPECT_EQ(m_layout.reopened, 1) << "an editor file reopens its own windows";
}

TEST_F(DocumentTest, NewSessionAsksFirstAndACancelKeepsEverything)
{
    makeSession();
    const Snapshot before = snapshot();
    // Cancel keeps the snapshot equal.
    m_dialogs.answers = {QMessageBox::Cancel};
    doc().DSL_newSession();
    EXPECT_TRUE(snapshot() == before);

    // No discards the session: scene 3 is empty, channel 0, not dirty.
    m_dialogs.answers = {QMessageBox::No};
    doc().DSL_newSession();
    EXPECT_TRUE(entry(0, 3).isEmpty());
    EXPECT_EQ(selectedChannel(), 0);
    EXPECT_FALSE(doc().DSL_documentDirty());
    EXPECT_EQ(api().MAPI_ignoreIntermediateChanges(), E_FAIL) << "left ignoring changes";
}

TEST_F(DocumentTest, NamesAndOtherFormats)
{
    EXPECT_EQ(doc().DSL_moduleName(), QStringLiteral("KALO Editor"));
    EXPECT_STREQ(doc().DSL_hostAppName(), "KALO Editor");
    EXPECT_EQ(doc().DSL_prompt(), QStringLiteral("Editor File( *.HSE);;Console File( *.KLV)"));
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Format 2 is unknown: the save fails and writes nothing.
    EXPECT_EQ(doc().DSL_saveViaStream(out, 2), E_FAIL);
    EXPECT_TRUE(bytes.isEmpty());
    QDataStream in(validConsoleFile());
    // Both the load test and the load fail for format 2.
    EXPECT_EQ(doc().DSL_loadTest(in, 2), E_FAIL);
    EXPECT_EQ(doc().DSL_loadViaStream(in, 2), E_FAIL);
}

} // namespace
