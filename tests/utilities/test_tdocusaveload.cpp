// Tests of the document frame: state, names, extensions, questions, safe saving and checked loading.
#include "common/testpaths.h"
#include "fakeuserdialogs.h"

#include "utilities/tdocusaveload.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

using NS_Utilities::TDocuSaveLoad;

namespace {

// The prompt joins each registered description and its pattern with ";;", in the order the
// extensions were registered.
const QString kPrompt = QStringLiteral("Editor File( *.HSE);;Console File( *.KLV)");
const QString kEditorFilter = QStringLiteral("Editor File( *.HSE)");
const QString kConsoleFilter = QStringLiteral("Console File( *.KLV)");

QString fixture(const char *name)
{
    return kalotest::qpath("KALO_TEST_DATA_DIR") + QStringLiteral("/documents/") + QLatin1String(name);
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte was written.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A document of the form "KALOTEST" + one QString. Its check reads the whole file.
class TestDocument : public TDocuSaveLoad
{
public:
    // StreamOperationFails returns E_FAIL after only the magic went out. WriteFails writes the
    // whole document, then marks the stream as failed while still returning S_OK, so only the
    // frame's own status check can notice it.
    enum class SaveFault { None, StreamOperationFails, WriteFails };

    // Registration order gives the format numbers: .HSE is format 0 and the default, .KLV is
    // format 1, as the AppendExt cases show.
    TestDocument()
    {
        DSL_registerExtension(QStringLiteral(".HSE"), QStringLiteral("Editor File"));
        DSL_registerExtension(QStringLiteral(".KLV"), QStringLiteral("Console File"));
    }

    QString content = QStringLiteral("in memory");
    // Returned by DSL_documentKind. A non-empty kind is appended to dialog captions after " - ".
    QString kind;
    SaveFault saveFault = SaveFault::None;
    // When false, DSL_loadTest defers to the base check, so a foreign file passes the check and
    // fails only in DSL_loadViaStream, after the document has been erased.
    bool checksFiles = true;
    // Counts DSL_eraseCurrentDocument calls. A load that stops at the check leaves it at 0.
    int erased = 0;
    // The format of each DSL_saveViaStream call, in call order. It is empty when the frame stopped
    // before writing.
    std::vector<int> savedFormats;
    // Runs after each erase, between the check and the load.
    std::function<void()> onErase;

    // Marks the document dirty the way a user edit would.
    void edit(const QString &text)
    {
        content = text;
        m_dirty = true;
    }

    QString DSL_moduleName() const override { return QStringLiteral("Test Module"); }
    // Clears name, content and both flags. The tests show that DSL_documentName then hands out the
    // next untitled number.
    void DSL_newSession() override
    {
        content.clear();
        m_name.clear();
        m_dirty = false;
        m_saved = false;
    }
    HRes DSL_saveViaStream(QDataStream &stream, int format) override
    {
        savedFormats.push_back(format);
        stream.writeRawData("KALOTEST", 8);
        if (saveFault == SaveFault::StreamOperationFails)
            return E_FAIL; // half of the document went out
        stream << content;
        if (saveFault == SaveFault::WriteFails)
            stream.setStatus(QDataStream::WriteFailed);
        return S_OK;
    }
    // Reads the 8-byte magic, then the string. A string cut short leaves the stream's status other
    // than Ok, which turns into E_FAIL.
    HRes DSL_loadViaStream(QDataStream &stream, int) override
    {
        char magic[8];
        if (stream.readRawData(magic, 8) != 8 || QByteArray(magic, 8) != "KALOTEST")
            return E_FAIL;
        stream >> content;
        return stream.status() == QDataStream::Ok ? S_OK : E_FAIL;
    }
    // The string read goes into a local variable, so the check never changes content.
    HRes DSL_loadTest(QDataStream &stream, int format) override
    {
        if (!checksFiles)
            return TDocuSaveLoad::DSL_loadTest(stream, format);
        char magic[8];
        if (stream.readRawData(magic, 8) != 8 || QByteArray(magic, 8) != "KALOTEST")
            return E_FAIL;
        QString text;
        stream >> text;
        return S_OK; // a short string shows in the stream's status
    }
    void DSL_eraseCurrentDocument(int) override
    {
        ++erased;
        content.clear();
        if (onErase)
            onErase();
    }
    // Takes the new path as the document's name and marks the document clean and saved. The tests
    // show this happens only when the save or load was in the document's own format.
    void DSL_updateDocumentStatus(QString &path) override
    {
        m_name = path;
        m_dirty = false;
        m_saved = true;
    }
    const char *DSL_hostAppName() const override { return "test host"; }
    QString DSL_documentKind() const override { return kind; }

    // Sets the flags and the name directly, so a test can start from any state without going
    // through the frame.
    void setState(bool dirty, bool saved, const QString &name)
    {
        m_dirty = dirty;
        m_saved = saved;
        m_name = name;
    }
};

// dialogs is declared before doc, so it is built first and destroyed last, and it outlives every
// call the document makes.
class DocuSaveLoad : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
    FakeUserDialogs dialogs;
    TestDocument doc;
};

TEST_F(DocuSaveLoad, PromptListsEveryExtensionWithItsDescription)
{
    EXPECT_EQ(doc.DSL_prompt(), kPrompt);
    EXPECT_EQ(doc.DSL_defaultExt(), QStringLiteral(".HSE"));
    // Index 1 replaces the .KLV pattern. Index 7 names no registered extension and leaves the
    // prompt as it was.
    doc.DSL_replaceExtension(1, QStringLiteral(".CSV"));
    doc.DSL_replaceExtension(7, QStringLiteral(".XXX"));
    EXPECT_EQ(doc.DSL_prompt(), QStringLiteral("Editor File( *.HSE);;Console File( *.CSV)"));
}

struct AppendExtCase
{
    const char *path;
    const char *filter; // null: a null filter
    const char *expected;
    int format;
};

class AppendExt : public ::testing::TestWithParam<AppendExtCase>
{
};

TEST_P(AppendExt, ReplacesTheExtensionByTheFiltersOrTheDefault)
{
    const AppendExtCase &c = GetParam();
    TestDocument doc;
    QString path = QString::fromUtf8(c.path);
    const QString filter = c.filter ? QString::fromUtf8(c.filter) : QString();
    // The return value is the matched format number, and the path is rewritten in place.
    EXPECT_EQ(doc.DSL_appendExt(path, filter), c.format);
    EXPECT_EQ(path, QString::fromUtf8(c.expected));
}

// The filter's pattern is matched without regard to case, and the registered spelling is written
// (".klv" in the filter gives ".KLV"). A dot in a folder name is not taken as an extension. An
// unknown or null filter falls back to the default .HSE, format 0, and replaces any extension
// already present.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppendExt,
    ::testing::Values(AppendExtCase{"/music/song.txt", "Console File( *.KLV)", "/music/song.KLV", 1},
                      AppendExtCase{"/my.music/song", "Console File( *.KLV)", "/my.music/song.KLV", 1},
                      AppendExtCase{"/music/song.txt", "Text( *.txt)", "/music/song.HSE", 0},
                      AppendExtCase{"/music/song.klv", nullptr, "/music/song.HSE", 0},
                      AppendExtCase{"/music/song", "console file( *.klv)", "/music/song.KLV", 1},
                      AppendExtCase{"/music/song.HSE", "Editor File( *.HSE)", "/music/song.HSE", 0}));

TEST_F(DocuSaveLoad, UntitledDocumentsAreNumbered)
{
    // Asking twice keeps the same number. Only a new session moves on to the next number.
    EXPECT_EQ(doc.DSL_documentName(), QStringLiteral("Untitled 1"));
    EXPECT_EQ(doc.DSL_documentName(), QStringLiteral("Untitled 1"));
    doc.DSL_newSession();
    EXPECT_EQ(doc.DSL_documentName(), QStringLiteral("Untitled 2"));
}

struct CaptionCase
{
    const char *windowTitle; // null: no parent
    const char *fallback;
    const char *kind;
    const char *expected;
};

class Caption : public ::testing::TestWithParam<CaptionCase>
{
};

TEST_P(Caption, StartsWithTheParentWindowOrTheFallbackAndNamesTheKind)
{
    const CaptionCase &c = GetParam();
    TestDocument doc;
    doc.kind = QString::fromUtf8(c.kind);
    QWidget window;
    auto *child = new QWidget(&window);
    if (c.windowTitle)
        window.setWindowTitle(QString::fromUtf8(c.windowTitle));
    // The child is passed, so the title comes from its top-level window. An empty title gives the
    // kind alone, no parent gives the fallback, and a non-empty kind is joined with " - ".
    EXPECT_EQ(doc.buildDialogCaption(c.windowTitle ? child : nullptr, QString::fromUtf8(c.fallback)),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, Caption,
                         ::testing::Values(CaptionCase{"Editor", "Save Changes...", "Library", "Editor - Library"},
                                           CaptionCase{"Editor", "Save Changes...", "", "Editor"},
                                           CaptionCase{"", "Save Changes...", "Library", "Library"},
                                           CaptionCase{nullptr, "Save Changes...", "", "Save Changes..."},
                                           CaptionCase{nullptr, "Overwrite File?", "Scene", "Overwrite File? - Scene"},
                                           CaptionCase{nullptr, "", "", ""}));

TEST_F(DocuSaveLoad, SavingANewDocumentAsksForANameAndTakesIt)
{
    doc.edit(QStringLiteral("hello"));
    dialogs.fileAnswer = path("song.txt");
    dialogs.filterAnswer = kEditorFilter;

    // A document without a file opens the save dialog, starting at its untitled name and listing
    // every format. The chosen filter's extension replaces ".txt", so song.HSE is written and no
    // song.txt exists.
    EXPECT_EQ(doc.DSL_save(nullptr, 0), S_OK);
    ASSERT_EQ(dialogs.saveDialogs.size(), 1u);
    EXPECT_EQ(dialogs.saveDialogs[0].caption, QStringLiteral("Choose a filename to save under"));
    EXPECT_EQ(dialogs.saveDialogs[0].start, QStringLiteral("Untitled 1"));
    EXPECT_EQ(dialogs.saveDialogs[0].filter, kPrompt);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(doc.DSL_documentDirty());
    EXPECT_TRUE(doc.DSL_documentSaved());
    EXPECT_EQ(doc.DSL_documentName(), path("song.HSE"));
    EXPECT_TRUE(QFile::exists(path("song.HSE")));
    EXPECT_FALSE(QFile::exists(path("song.txt")));

    // A saved document is written again without a dialog.
    doc.edit(QStringLiteral("again"));
    // The document now has a file, so this Save writes it without another dialog.
    EXPECT_EQ(doc.DSL_save(nullptr, 0), S_OK);
    EXPECT_EQ(dialogs.saveDialogs.size(), 1u);
    EXPECT_FALSE(doc.DSL_documentDirty());
}

TEST_F(DocuSaveLoad, CancellingTheFileDialogChangesNothing)
{
    doc.edit(QStringLiteral("hello"));
    dialogs.fileAnswer.clear();
    // An empty file answer stands for a cancelled dialog. The save returns E_ABORT, writes nothing
    // and keeps both flags.
    EXPECT_EQ(doc.DSL_save(nullptr, 0), E_ABORT);
    EXPECT_TRUE(doc.DSL_documentDirty());
    EXPECT_FALSE(doc.DSL_documentSaved());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(DocuSaveLoad, SaveAsAsksForANewNameAndCancellingKeepsTheOldFile)
{
    doc.setState(true, true, path("first.HSE"));
    dialogs.fileAnswer.clear();
    // Save As asks even for a saved document, and cancelling keeps its name, file and flags.
    EXPECT_EQ(doc.DSL_saveAs(nullptr, 0), E_ABORT);
    EXPECT_EQ(dialogs.saveDialogs.size(), 1u);
    EXPECT_TRUE(doc.DSL_documentSaved());
    EXPECT_TRUE(doc.DSL_documentDirty());

    dialogs.fileAnswer = path("second");
    dialogs.filterAnswer = kEditorFilter;
    EXPECT_EQ(doc.DSL_saveAs(nullptr, 0), S_OK);
    // The dialog opens at the document's current file.
    EXPECT_EQ(dialogs.saveDialogs.back().start, path("first.HSE"));
    EXPECT_EQ(doc.DSL_documentName(), path("second.HSE"));
    EXPECT_TRUE(QFile::exists(path("second.HSE")));
}

TEST_F(DocuSaveLoad, SavingInAnotherFormatLeavesNameAndFlags)
{
    doc.edit(QStringLiteral("hello"));
    dialogs.fileAnswer = path("export");
    dialogs.filterAnswer = kConsoleFilter;
    // The Console filter picks format 1, which is an export: export.KLV is written, but the
    // document stays "Untitled 1", dirty and not saved.
    EXPECT_EQ(doc.DSL_save(nullptr, 0), S_OK);
    EXPECT_EQ(doc.savedFormats, std::vector<int>{1});
    EXPECT_TRUE(QFile::exists(path("export.KLV")));
    EXPECT_TRUE(doc.DSL_documentDirty());
    EXPECT_FALSE(doc.DSL_documentSaved());
    EXPECT_EQ(doc.DSL_documentName(), QStringLiteral("Untitled 1"));
}

TEST_F(DocuSaveLoad, SaveAsInAnotherFormatKeepsTheDocumentsFile)
{
    ASSERT_TRUE(writeAll(path("song.HSE"), "old contents"));
    doc.setState(true, true, path("song.HSE"));
    dialogs.fileAnswer = path("export");
    dialogs.filterAnswer = kConsoleFilter;
    // An export from Save As leaves the document tied to song.HSE and still dirty.
    EXPECT_EQ(doc.DSL_saveAs(nullptr, 0), S_OK);
    EXPECT_TRUE(QFile::exists(path("export.KLV")));
    EXPECT_TRUE(doc.DSL_documentSaved());
    EXPECT_TRUE(doc.DSL_documentDirty());
    EXPECT_EQ(doc.DSL_documentName(), path("song.HSE"));

    // The next Save writes the document's own file without asking.
    EXPECT_EQ(doc.DSL_save(nullptr, 0), S_OK);
    EXPECT_EQ(dialogs.saveDialogs.size(), 1u);
    // The export used format 1. The later Save writes the document's own format 0 to song.HSE.
    EXPECT_EQ(doc.savedFormats, (std::vector<int>{1, 0}));
    EXPECT_EQ(readAll(path("song.HSE")).left(8), QByteArray("KALOTEST"));
    EXPECT_FALSE(doc.DSL_documentDirty());
}

// How the document stood before an export that fails, and whether Save As or Save (of a
// document without a file) started it.
struct ExportStart
{
    const char *name;
    bool dirty;
    bool saved;
    bool viaSaveAs;
};

class FailedExport
    : public DocuSaveLoad,
      public ::testing::WithParamInterface<std::tuple<ExportStart, TestDocument::SaveFault>>
{
};

TEST_P(FailedExport, LeavesTheDocumentsNameAndFlags)
{
    // The export fails through both fault kinds, from an untitled document via Save and from a
    // saved one via Save As. In every case no export.KLV is left, and the name and both flags are
    // as before.
    const auto [start, fault] = GetParam();
    const QString name = start.saved ? path("song.HSE") : QStringLiteral("Untitled 7");
    doc.setState(start.dirty, start.saved, name);
    doc.saveFault = fault;
    dialogs.fileAnswer = path("export");
    dialogs.filterAnswer = kConsoleFilter;

    EXPECT_EQ(start.viaSaveAs ? doc.DSL_saveAs(nullptr, 0) : doc.DSL_save(nullptr, 0), E_FAIL);
    EXPECT_EQ(doc.savedFormats, std::vector<int>{1});
    EXPECT_FALSE(QFile::exists(path("export.KLV")));
    EXPECT_EQ(doc.DSL_documentDirty(), start.dirty);
    EXPECT_EQ(doc.DSL_documentSaved(), start.saved);
    EXPECT_EQ(doc.DSL_documentName(), name);
}

// Combine gives 4 starts times 2 faults, 8 cases. The name generator joins the start's name with
// the fault, so each case gets a distinct readable name.
INSTANTIATE_TEST_SUITE_P(
    Starts, FailedExport,
    ::testing::Combine(::testing::Values(ExportStart{"UntitledClean", false, false, false},
                                         ExportStart{"UntitledDirty", true, false, false},
                                         ExportStart{"SavedCleanSaveAs", false, true, true},
                                         ExportStart{"SavedDirtySaveAs", true, true, true}),
                       ::testing::Values(TestDocument::SaveFault::StreamOperationFails,
                                         TestDocument::SaveFault::WriteFails)),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name)
               + (std::get<1>(info.param) == TestDocument::SaveFault::WriteFails ? "WriteFails"
                                                                                 : "StreamFails");
    });

// A Save As in the document's own format that fails keeps the document's earlier file and its
// modified state: the next Save writes the earlier file without asking.
TEST_F(DocuSaveLoad, FailedSaveAsKeepsTheEarlierFileAndModifiedState)
{
    // Both passes rewrite song.HSE and set the state again, so the second pass does not depend on
    // the first.
    for (const bool dirty : {true, false}) {
        ASSERT_TRUE(writeAll(path("song.HSE"), "old contents"));
        doc.setState(dirty, true, path("song.HSE"));
        doc.saveFault = TestDocument::SaveFault::WriteFails;
        dialogs.fileAnswer = path("other");
        dialogs.filterAnswer = kEditorFilter;
        EXPECT_EQ(doc.DSL_saveAs(nullptr, 0), E_FAIL);
        EXPECT_FALSE(QFile::exists(path("other.HSE")));
        EXPECT_EQ(doc.DSL_documentName(), path("song.HSE"));
        EXPECT_TRUE(doc.DSL_documentSaved());
        EXPECT_EQ(doc.DSL_documentDirty(), dirty);
    }
    doc.saveFault = TestDocument::SaveFault::None;
    const std::size_t asked = dialogs.saveDialogs.size();
    // The save count is unchanged, so this Save asked for no name and wrote the earlier file,
    // song.HSE.
    EXPECT_EQ(doc.DSL_save(nullptr, 0), S_OK);
    EXPECT_EQ(dialogs.saveDialogs.size(), asked);
    EXPECT_EQ(readAll(path("song.HSE")).left(8), QByteArray("KALOTEST"));
}

TEST_F(DocuSaveLoad, OverwriteQuestionAnsweredNoKeepsTheFile)
{
    ASSERT_TRUE(writeAll(path("song.HSE"), "old contents"));
    doc.kind = QStringLiteral("Session");
    doc.edit(QStringLiteral("hello"));
    dialogs.fileAnswer = path("song.HSE");
    dialogs.filterAnswer = kEditorFilter;
    dialogs.answers = {QMessageBox::No};

    // Answering No yields E_FAIL, not E_ABORT, and the question is followed by a critical "not
    // saved" box.
    EXPECT_EQ(doc.DSL_save(nullptr, 0), E_FAIL);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("question"));
    // The question's caption has no parent window, so it takes the fallback "Overwrite File?" and
    // the kind "Session".
    EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Overwrite File? - Session"));
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("A file called %1 already exists. Do you want to overwrite it?")
                  .arg(path("song.HSE")));
    EXPECT_EQ(dialogs.boxes[1].kind, QStringLiteral("critical"));
    EXPECT_EQ(dialogs.boxes[1].caption, QStringLiteral("Test Module - Session"));
    EXPECT_EQ(dialogs.boxes[1].text,
              QStringLiteral("Document \"%1\" not saved.").arg(path("song.HSE")));
    EXPECT_EQ(readAll(path("song.HSE")), QByteArray("old contents"));
    EXPECT_TRUE(doc.DSL_documentDirty());
    EXPECT_FALSE(doc.DSL_documentSaved());
    // The question comes before any stream work: nothing was written and the old bytes remain.
    EXPECT_TRUE(doc.savedFormats.empty());
}

TEST_F(DocuSaveLoad, OverwriteQuestionAnsweredYesReplacesTheFile)
{
    ASSERT_TRUE(writeAll(path("song.HSE"), "old contents"));
    doc.edit(QStringLiteral("hello"));
    dialogs.fileAnswer = path("song.HSE");
    dialogs.filterAnswer = kEditorFilter;
    dialogs.answers = {QMessageBox::Yes};

    EXPECT_EQ(doc.DSL_save(nullptr, 0), S_OK);
    EXPECT_EQ(readAll(path("song.HSE")).left(8), QByteArray("KALOTEST"));
    EXPECT_TRUE(doc.DSL_documentSaved());
}

class FailedSave : public DocuSaveLoad,
                   public ::testing::WithParamInterface<TestDocument::SaveFault>
{
};

TEST_P(FailedSave, KeepsThePreviousFileByteForByteAndTheDocumentDirty)
{
    // The previous file is a real fixture, so the byte-for-byte comparison covers a full document.
    const QByteArray previous = readAll(fixture("session.HSE"));
    ASSERT_TRUE(writeAll(path("song.HSE"), previous));
    doc.setState(true, true, path("song.HSE"));
    doc.saveFault = GetParam();

    EXPECT_EQ(doc.DSL_save(nullptr, 0), E_FAIL);
    EXPECT_EQ(readAll(path("song.HSE")), previous);
    // song.HSE is the only file in the folder, so a failed save leaves no other file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("song.HSE")});
    EXPECT_TRUE(doc.DSL_documentDirty());
    // It keeps its file: the next Save writes there again without asking for a name.
    EXPECT_TRUE(doc.DSL_documentSaved());
    EXPECT_EQ(doc.DSL_documentName(), path("song.HSE"));
    if (GetParam() == TestDocument::SaveFault::WriteFails) {
        // The frame noticed the failure itself and tells the user.
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].text,
                  QStringLiteral("Document \"%1\" not saved.").arg(path("song.HSE")));
    } else {
        // The document's own operation reports its errors.
        EXPECT_TRUE(dialogs.boxes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedSave,
                         ::testing::Values(TestDocument::SaveFault::StreamOperationFails,
                                           TestDocument::SaveFault::WriteFails));

TEST_F(DocuSaveLoad, AFileThatCannotBeOpenedForWritingIsReported)
{
    // The file lies in a folder that does not exist, so it cannot be opened for writing.
    const QString target = path("missing-folder/song.HSE");
    doc.setState(true, true, target);
    EXPECT_EQ(doc.DSL_save(nullptr, 0), E_FAIL);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("critical"));
    EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Test Module"));
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(
        QStringLiteral("Could not open '%1' for writing: ").arg(target)))
        << dialogs.boxes[0].text.toStdString();
    // The text runs on past the prefix, so a reason follows the colon.
    EXPECT_GT(dialogs.boxes[0].text.size(),
              QStringLiteral("Could not open '%1' for writing: ").arg(target).size());
}

TEST_F(DocuSaveLoad, DiscardAsksOnlyForADirtyDocument)
{
    // A clean document is discarded without a question.
    EXPECT_EQ(doc.DSL_discardCurrentDocument(nullptr, 0), S_OK);
    EXPECT_TRUE(dialogs.boxes.empty());

    doc.edit(QStringLiteral("hello"));
    dialogs.answers = {QMessageBox::Cancel};
    // Cancel aborts and keeps the document dirty. The question names the document by its untitled
    // name.
    EXPECT_EQ(doc.DSL_discardCurrentDocument(nullptr, 0), E_ABORT);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Save Changes..."));
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Save changes to Untitled 1?"));
    EXPECT_TRUE(doc.DSL_documentDirty());

    dialogs.answers = {QMessageBox::No};
    // No discards without saving: the document is clean, but it is not marked saved.
    EXPECT_EQ(doc.DSL_discardCurrentDocument(nullptr, 0), S_OK);
    EXPECT_FALSE(doc.DSL_documentDirty());
    EXPECT_FALSE(doc.DSL_documentSaved());
}

TEST_F(DocuSaveLoad, DiscardAnsweredYesSaves)
{
    doc.edit(QStringLiteral("hello"));
    dialogs.answers = {QMessageBox::Yes};
    dialogs.fileAnswer = path("kept");
    dialogs.filterAnswer = kEditorFilter;
    // Yes runs a normal save, here through the save dialog, before the discard succeeds.
    EXPECT_EQ(doc.DSL_discardCurrentDocument(nullptr, 0), S_OK);
    EXPECT_TRUE(QFile::exists(path("kept.HSE")));
    EXPECT_FALSE(doc.DSL_documentDirty());
    EXPECT_TRUE(doc.DSL_documentSaved());
}

TEST_F(DocuSaveLoad, LoadingReadsTheFileAndTakesItsName)
{
    doc.edit(QStringLiteral("hello"));
    dialogs.answers = {QMessageBox::No};
    dialogs.fileAnswer = fixture("session.HSE");
    dialogs.filterAnswer = kEditorFilter;

    // The dirty document is first offered for saving (answered No). Then the open dialog starts
    // with no path and lists every format, the current document is erased once, and the fixture's
    // string is loaded.
    EXPECT_EQ(doc.DSL_load(nullptr, 0), S_OK);
    ASSERT_EQ(dialogs.openDialogs.size(), 1u);
    EXPECT_EQ(dialogs.openDialogs[0].caption, QStringLiteral("Choose a document to load"));
    EXPECT_EQ(dialogs.openDialogs[0].start, QString());
    EXPECT_EQ(dialogs.openDialogs[0].filter, kPrompt);
    EXPECT_EQ(doc.content, QStringLiteral("from file"));
    EXPECT_EQ(doc.erased, 1);
    EXPECT_EQ(doc.DSL_documentName(), fixture("session.HSE"));
    EXPECT_FALSE(doc.DSL_documentDirty());
    EXPECT_TRUE(doc.DSL_documentSaved());
}

TEST_F(DocuSaveLoad, LoadingOpensTheChosenFileWhateverTheCaseOfItsExtension)
{
    ASSERT_TRUE(QFile::copy(fixture("session.HSE"), path("lower.hse")));
    dialogs.fileAnswer = path("lower.hse");
    dialogs.filterAnswer = kEditorFilter;
    // The chosen path is opened and kept as the name even though its extension is lower case.
    EXPECT_EQ(doc.DSL_load(nullptr, 0), S_OK);
    EXPECT_EQ(doc.content, QStringLiteral("from file"));
    EXPECT_EQ(doc.DSL_documentName(), path("lower.hse"));
}

// The file is read once: a change on disk between the check and the load reaches neither.
TEST_F(DocuSaveLoad, AFileChangedAfterItsCheckLoadsAsChecked)
{
    ASSERT_TRUE(QFile::copy(fixture("session.HSE"), path("moving.HSE")));
    doc.onErase = [&] { ASSERT_TRUE(writeAll(path("moving.HSE"), "changed on disk")); };
    dialogs.fileAnswer = path("moving.HSE");
    dialogs.filterAnswer = kEditorFilter;
    // onErase rewrites the file after the check but before the load. The content still comes from
    // the original bytes, and no error is shown.
    EXPECT_EQ(doc.DSL_load(nullptr, 0), S_OK);
    EXPECT_EQ(doc.erased, 1);
    EXPECT_EQ(doc.content, QStringLiteral("from file"));
    EXPECT_TRUE(dialogs.boxes.empty());
}

class RefusedLoad : public DocuSaveLoad, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(RefusedLoad, LeavesTheCurrentDocumentUntouched)
{
    doc.setState(true, true, path("current.HSE"));
    doc.content = QStringLiteral("precious");
    dialogs.answers = {QMessageBox::No};
    dialogs.fileAnswer = fixture(GetParam());
    dialogs.filterAnswer = kEditorFilter;

    // boxes[0] is the save question answered No, and boxes[1] the refusal. erased stays 0, so each
    // of the four files (foreign, truncated, empty, oversized) is stopped at the check before the
    // document is touched.
    EXPECT_EQ(doc.DSL_load(nullptr, 0), E_FAIL);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].kind, QStringLiteral("critical"));
    EXPECT_EQ(dialogs.boxes[1].caption, QStringLiteral("Test Module"));
    EXPECT_EQ(dialogs.boxes[1].text, QStringLiteral("Different Kinds of Data!"));
    EXPECT_EQ(doc.erased, 0);
    EXPECT_EQ(doc.content, QStringLiteral("precious"));
    EXPECT_TRUE(doc.DSL_documentDirty());
    EXPECT_TRUE(doc.DSL_documentSaved());
    EXPECT_EQ(doc.DSL_documentName(), path("current.HSE"));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RefusedLoad,
                         ::testing::Values("foreign.HSE", "truncated.HSE", "empty.HSE",
                                           "oversized.HSE"));

TEST_F(DocuSaveLoad, AFailureAfterTheCheckLeavesTheDocumentDirtyAndUnsaved)
{
    doc.checksFiles = false;
    dialogs.fileAnswer = fixture("foreign.HSE");
    dialogs.filterAnswer = kEditorFilter;
    // The check passes but the load fails, and by then the document has already been erased. It is
    // left dirty and unsaved, not as it was.
    EXPECT_EQ(doc.DSL_load(nullptr, 0), E_FAIL);
    EXPECT_EQ(doc.erased, 1);
    EXPECT_TRUE(doc.DSL_documentDirty());
    EXPECT_FALSE(doc.DSL_documentSaved());
}

TEST_F(DocuSaveLoad, CancellingTheLoadRestoresTheDirtyFlag)
{
    doc.edit(QStringLiteral("hello"));
    dialogs.answers = {QMessageBox::No};
    dialogs.fileAnswer.clear();
    // Cancelling the open dialog restores the dirty flag that the No answer had set aside, and
    // nothing is erased.
    EXPECT_EQ(doc.DSL_load(nullptr, 0), E_ABORT);
    EXPECT_TRUE(doc.DSL_documentDirty());
    EXPECT_EQ(doc.content, QStringLiteral("hello"));
    EXPECT_EQ(doc.erased, 0);
}

TEST_F(DocuSaveLoad, CancellingTheLoadAfterSavingKeepsTheDocumentClean)
{
    doc.edit(QStringLiteral("hello"));
    dialogs.answers = {QMessageBox::Yes};
    dialogs.fileAnswer = path("saved");
    dialogs.filterAnswer = kEditorFilter;
    // After this call the document has its own file, saved.HSE.
    ASSERT_EQ(doc.DSL_discardCurrentDocument(nullptr, 0), S_OK);

    doc.edit(QStringLiteral("edited"));
    dialogs.answers = {QMessageBox::Yes};
    dialogs.fileAnswer.clear(); // the save needs no dialog, the load's dialog is cancelled
    // Yes saves to saved.HSE without a dialog, then the cancelled open dialog aborts. The document
    // stays clean and saved from that save.
    EXPECT_EQ(doc.DSL_load(nullptr, 0), E_ABORT);
    EXPECT_FALSE(doc.DSL_documentDirty());
    EXPECT_TRUE(doc.DSL_documentSaved());
}

TEST_F(DocuSaveLoad, AFileThatCannotBeOpenedForReadingIsReported)
{
    doc.edit(QStringLiteral("hello"));
    dialogs.answers = {QMessageBox::No};
    dialogs.fileAnswer = path("absent.HSE");
    dialogs.filterAnswer = kEditorFilter;
    // The open failure is reported in the second box, after the save question, and comes before
    // any erase.
    EXPECT_EQ(doc.DSL_load(nullptr, 0), E_FAIL);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_TRUE(dialogs.boxes[1].text.startsWith(
        QStringLiteral("Could not open '%1' for reading: ").arg(path("absent.HSE"))))
        << dialogs.boxes[1].text.toStdString();
    EXPECT_TRUE(doc.DSL_documentDirty());
    EXPECT_EQ(doc.erased, 0);
}

// A popup that refuses to close.
class StubbornPopup : public QWidget
{
public:
    StubbornPopup()
        : QWidget(nullptr, Qt::Popup)
    {
    }
    bool allowClose = false;

protected:
    // Ignores every close request until allowClose is set, so the popup stays the active popup.
    void closeEvent(QCloseEvent *event) override
    {
        if (allowClose)
            QWidget::closeEvent(event);
        else
            event->ignore();
    }
};

TEST_F(DocuSaveLoad, AnOpenPopupThatCannotBeClosedCancelsAtOnce)
{
    StubbornPopup popup;
    popup.resize(20, 20);
    popup.show();
    // The test needs an active popup. If showing did not make it active, the test stops here.
    ASSERT_EQ(QApplication::activePopupWidget(), &popup);

    doc.edit(QStringLiteral("hello"));
    // With a popup that cannot be closed, both calls return E_ABORT at once: no question, no
    // dialog, and the dirty flag unchanged.
    EXPECT_EQ(doc.DSL_load(nullptr, 0), E_ABORT);
    EXPECT_EQ(doc.DSL_discardCurrentDocument(nullptr, 0), E_ABORT);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(dialogs.openDialogs.empty());
    EXPECT_TRUE(doc.DSL_documentDirty());

    // Lets the popup close so it does not stay active during later tests.
    popup.allowClose = true;
    popup.close();
}

struct FormatCase
{
    const char *header;
    float version;
    const char *kind;
    bool versionAccepted;
    bool kindAccepted;
};

class CheckFileFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(CheckFileFormat, ComparesVersionAndKind)
{
    const FormatCase &c = GetParam();
    TestDocument doc;
    const QVariant header(QString::fromUtf8(c.header));
    // The header is a ';'-separated list of name and value pairs. The float overload checks the
    // version and the string overload checks the kind.
    EXPECT_EQ(doc.DSL_checkFileFormat(c.version, header), c.versionAccepted);
    EXPECT_EQ(doc.DSL_checkFileFormat(QString::fromUtf8(c.kind), header), c.kindAccepted);
}

// A file version up to the module's is accepted (3.00 and 3.10 against 3.10), and 3.10 against
// 3.00 is refused. Empty fields are skipped. A "Name" with no value and a non-numeric version fail
// both checks. "session" does not match "Session". An empty header fails both.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckFileFormat,
    ::testing::Values(FormatCase{"Version;3.00;Name;Session", 3.10f, "Session", true, true},
                      FormatCase{"Version;3.10;Name;Session", 3.10f, "Session", true, true},
                      FormatCase{"Version;3.10;Name;Session", 3.00f, "Session", false, true},
                      FormatCase{"Version;4.00;Name;Session", 3.50f, "Library", false, false},
                      FormatCase{"Version;3.00;;Name;;Session;", 3.00f, "Session", true, true},
                      FormatCase{"Version;3.00;Name", 3.00f, "Name", false, false},
                      FormatCase{"Version;three;Name;Session", 3.00f, "session", false, false},
                      FormatCase{"", 3.00f, "", false, false}));

} // namespace
