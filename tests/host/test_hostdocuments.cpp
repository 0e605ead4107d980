// The host's documents through its real menus: New, Open, Open Recent, Save, Save As and Quit with a modified document, the title, refused files, and preferences kept between starts.
#include "common/testpaths.h"
#include "hostfixture.h"

#include "console/engine/librarymapnames_p.h"
#include "memapi/imemapi.h"
#include "shell/editoriprefsquery.h"
#include "utilities/tdocusaveload.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QtEndian>

#include <functional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace hosttest;
namespace Lib = NS_LibMap;

namespace {

// The filter texts the fake file dialog hands back as the user's choice; they must match the save
// dialog's offered types exactly, which list the editor type then the console type joined by ";;".
const QString kEditorFilter = QStringLiteral("Editor File( *.HSE)");
const QString kConsoleFilter = QStringLiteral("Console File( *.KLV)");
// The one channel every test changes and reads back, passed as the third argument of
// MAPI_setIndParam and MAPI_getIndParam.
constexpr short kFaderChannel = 5;

// Each test begins with a fresh untitled session from start() and drives it through the real File
// menu; answers to questions and file dialogs are loaded into m_dialogs before the menu entry is
// chosen, since the fakes read them when the dialog would open.
class HostDocuments : public HostFixture
{
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // start() comes after the base SetUp because it needs the loaded shell that the base
        // asserts.
        start();
    }
    // A change an editor would make: channel 5's fader; it marks the document modified.
    void setFader(int value)
    {
        // The dirty flags from MAPI_dirtyAllFlags are what make the change count as a
        // modification. An ASSERT in this helper returns only from the helper, so the calling test
        // goes on after a failure.
        ASSERT_EQ(api()->MAPI_setIndParam(Lib::kInputFader, 0, kFaderChannel, value, api()->MAPI_dirtyAllFlags(nullptr),
                                          IMemAPI::kPostNone),
                  S_OK);
    }
    int fader() const { return api()->MAPI_getIndParam(Lib::kInputFader, 0, kFaderChannel, false); }
    bool titleShowsModified()
    {
        // The title changes through the event loop, so events must be pumped until the mark
        // appears or the 5000 limit runs out; reading isWindowModified at once could see the old
        // state.
        return pumpUntil([&] { return m_window->isWindowModified(); }, 5000);
    }
    // Saves the document under `name` (an editor file) through Save As.
    QString saveAs(const QString &name)
    {
        // The name goes in without a suffix and the editor filter adds ".HSE", so "mixdown" comes
        // back as the config folder's mixdown.HSE.
        m_dialogs.fileAnswer = path(name);
        m_dialogs.filterAnswer = kEditorFilter;
        choose("saveAsAction");
        return path(name + QStringLiteral(".HSE"));
    }
    const FakeUserDialogs::Box *lastBox(const QString &kind) const
    {
        // Searches from the newest box, so a test sees the latest box of a kind, such as the
        // warning that follows a critical; nullptr when no box of that kind was shown.
        for (auto it = m_dialogs.boxes.rbegin(); it != m_dialogs.boxes.rend(); ++it)
            if (it->kind == kind)
                return &*it;
        return nullptr;
    }
};

// "[*]" is Qt's place for the modified mark, so the title text stays the same while
// isWindowModified flips; only a save with a name changes the text.
TEST_F(HostDocuments, TheTitleShowsTheDocumentsNameAndItsModifiedMark)
{
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Untitled 1[*] - kalo"));
    EXPECT_FALSE(m_window->isWindowModified());
    setFader(100);
    EXPECT_TRUE(titleShowsModified());
    const QString file = saveAs(QStringLiteral("mixdown"));
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("mixdown.HSE[*] - kalo"));
    EXPECT_FALSE(m_window->isWindowModified());
}

// No timer keeps the title: a change made on another thread, as the console's data arrive, marks
// it modified; the document taking a file's name outside the window's own actions names it.
TEST_F(HostDocuments, TheTitleFollowsTheDocumentsOwnChanges)
{
    ASSERT_FALSE(m_window->isWindowModified());
    // The thread is joined before the check, so no window action is involved and the title can
    // only follow the document's own notification.
    std::thread editor([this] { setFader(200); });
    editor.join();
    EXPECT_TRUE(titleShowsModified());
    QString file = path(QStringLiteral("elsewhere.HSE"));
    // Names the document without any window action; the title must take the file name and drop the
    // modified mark.
    doc().DSL_updateDocumentStatus(file);
    EXPECT_TRUE(pumpUntil([&] { return !m_window->isWindowModified(); }, 5000));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("elsewhere.HSE[*] - kalo"));
}

TEST_F(HostDocuments, CtrlSAsksForANameOnceAndThenSavesInPlace)
{
    setFader(100);
    m_dialogs.fileAnswer = path(QStringLiteral("first"));
    m_dialogs.filterAnswer = kEditorFilter;
    // The document has no file yet, so the first Ctrl+S must open the save dialog exactly once.
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(m_dialogs.saveDialogs.size(), 1u);
    EXPECT_EQ(m_dialogs.saveDialogs[0].filter, kEditorFilter + QStringLiteral(";;") + kConsoleFilter);
    const QString file = path(QStringLiteral("first.HSE"));
    ASSERT_TRUE(QFileInfo(file).isFile());
    EXPECT_FALSE(doc().DSL_documentDirty());

    setFader(200);
    const qint64 before = QFileInfo(file).size();
    // The file is removed so that the size check below can only pass if the second Ctrl+S wrote it
    // again; the test expects the same size, since only a fader value differs.
    QFile::remove(file);
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(m_dialogs.saveDialogs.size(), 1u) << "a named document is saved without asking";
    EXPECT_EQ(QFileInfo(file).size(), before);
    // A saved file goes to the head of the recent list.
    EXPECT_EQ(m_window->recentFiles().value(0), file);
}

// One Save As per file type: which suffix is written and whether the document takes the file's
// name.
struct SuffixCase
{
    const char *name;
    QString filter;
    const char *suffix;
    bool named; // the document now belongs to the file (an export leaves it unnamed)
};

void PrintTo(const SuffixCase &c, std::ostream *os)
{
    *os << c.name;
}

class SaveAsSuffix : public HostDocuments, public ::testing::WithParamInterface<SuffixCase>
{
};

// The user types "take.txt"; the test expects the chosen type's suffix in place of ".txt" and no
// file under the typed name.
TEST_P(SaveAsSuffix, TheChosenTypesSuffixIsAdded)
{
    const SuffixCase &c = GetParam();
    setFader(100);
    m_dialogs.fileAnswer = path(QStringLiteral("take.txt"));
    m_dialogs.filterAnswer = c.filter;
    choose("saveAsAction");
    const QString file = path(QStringLiteral("take") + QString::fromLatin1(c.suffix));
    EXPECT_TRUE(QFileInfo(file).isFile()) << qPrintable(file);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("take.txt"))));
    // A console file is an export: the document stays unsaved and the title keeps its untitled
    // name.
    EXPECT_EQ(doc().DSL_documentSaved(), c.named);
    EXPECT_EQ(m_window->windowTitle().startsWith(QStringLiteral("take")), c.named)
        << qPrintable(m_window->windowTitle());
}

// Test names come from the name field, since gtest accepts only letters, digits and underscores
// there.
INSTANTIATE_TEST_SUITE_P(Cases, SaveAsSuffix,
                         ::testing::Values(SuffixCase{"EditorFile", kEditorFilter, ".HSE", true},
                                           SuffixCase{"ConsoleFile", kConsoleFilter, ".KLV", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Quit (the menu) or the window's close button with a modified document.
struct QuitCase
{
    // viaMenu picks between the Quit entry and the window's close(); answer is the one button the
    // fake question box returns; closed and saved are the outcomes expected.
    const char *name;
    bool viaMenu;
    QMessageBox::StandardButton answer;
    bool closed;
    bool saved;
};

void PrintTo(const QuitCase &c, std::ostream *os)
{
    *os << c.name;
}

class QuitWithChanges : public HostDocuments, public ::testing::WithParamInterface<QuitCase>
{
};

TEST_P(QuitWithChanges, TheQuestionAppearsAndEachAnswerDoesWhatItSays)
{
    const QuitCase &c = GetParam();
    setFader(100);
    m_dialogs.answers = {c.answer};
    // Only the Save answer uses this name: the session is untitled, so saving on quit has to ask
    // for one.
    m_dialogs.fileAnswer = path(QStringLiteral("kept"));
    m_dialogs.filterAnswer = kEditorFilter;
    if (c.viaMenu)
        choose("quitAction");
    else
        m_window->close();

    ASSERT_FALSE(m_dialogs.boxes.empty());
    const FakeUserDialogs::Box &question = m_dialogs.boxes.front();
    EXPECT_EQ(question.kind, QStringLiteral("question"));
    EXPECT_EQ(question.text, QStringLiteral("Save changes to Untitled 1?"));
    EXPECT_EQ(question.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // m_closed is set by the onClosed callback that start() installs.
    EXPECT_EQ(m_closed, c.closed);
    EXPECT_EQ(m_window->isVisible(), !c.closed);
    EXPECT_EQ(QFileInfo::exists(path(QStringLiteral("kept.HSE"))), c.saved);
    if (c.closed) {
        // settle() asserts m_closed, so it runs only for the answers that close the window.
        settle();
    } else {
        EXPECT_EQ(fader(), 100) << "a cancel keeps the session";
        EXPECT_TRUE(doc().DSL_documentDirty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuitWithChanges,
    ::testing::Values(QuitCase{"MenuCancel", true, QMessageBox::Cancel, false, false},
                      QuitCase{"MenuDiscard", true, QMessageBox::Discard, true, false},
                      QuitCase{"MenuSave", true, QMessageBox::Save, true, true},
                      QuitCase{"WindowCancel", false, QMessageBox::Cancel, false, false},
                      QuitCase{"WindowDiscard", false, QMessageBox::Discard, true, false},
                      QuitCase{"WindowSave", false, QMessageBox::Save, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

// An unmodified session quits without a question box.
TEST_F(HostDocuments, QuitWithoutChangesAsksNothing)
{
    choose("quitAction");
    EXPECT_TRUE(m_dialogs.boxes.empty());
    settle();
}

// The later fader change of 456 is thrown away by quitDiscarding, so the file must hold 123; a
// fresh start not showing 123 proves that the open loaded it.
TEST_F(HostDocuments, ASavedDocumentClosedAndReopenedHoldsWhatWasSaved)
{
    setFader(123);
    const QString file = saveAs(QStringLiteral("session"));
    setFader(456);
    quitDiscarding();

    start();
    EXPECT_NE(fader(), 123);
    m_dialogs.fileAnswer = file;
    m_dialogs.filterAnswer = kEditorFilter;
    choose("openAction");
    EXPECT_EQ(fader(), 123);
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("session.HSE[*] - kalo"));
    EXPECT_FALSE(m_window->isWindowModified());
    quitDiscarding();

    // Once more, from the recent files.
    start();
    // The recent list survives the restart, so entry 0 is still the file saved above.
    EXPECT_NE(fader(), 123);
    ASSERT_EQ(m_window->recentFiles().value(0), file);
    chooseRecent(0);
    EXPECT_EQ(fader(), 123);
    EXPECT_TRUE(doc().DSL_documentSaved());
}

// Cancel at the "Save changes" question stops the open before the file dialog, so no open dialog
// is recorded.
TEST_F(HostDocuments, OpenOverAModifiedDocumentAsksAndACancelKeepsIt)
{
    setFader(100);
    m_dialogs.answers = {QMessageBox::Cancel};
    m_dialogs.fileAnswer = path(QStringLiteral("never.HSE"));
    choose("openAction");
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].text, QStringLiteral("Save changes to Untitled 1?"));
    EXPECT_TRUE(m_dialogs.openDialogs.empty());
    EXPECT_EQ(fader(), 100);
    EXPECT_TRUE(doc().DSL_documentDirty());
}

// The second untitled document in the same window is numbered 2, and Discard restores the fader of
// an empty session.
TEST_F(HostDocuments, NewOverAModifiedDocumentAsksAndDiscardStartsAnEmptySession)
{
    const int initial = fader();
    setFader(initial + 100);
    m_dialogs.answers = {QMessageBox::Discard};
    choose("newAction");
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(fader(), initial);
    EXPECT_FALSE(doc().DSL_documentDirty());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Untitled 2[*] - kalo"));
}

// A file the host refuses: the user reads why, and the session stays as it was.
struct RefusedCase
{
    // make receives the fixture, so a case can save a real session first.
    const char *name;
    // Makes the file (or FIFO, or names a device) and returns its path.
    std::function<QString(HostDocuments &, const QString &dir)> make;
    const char *why;
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

// Four bytes, most significant first: 3 becomes 00 00 00 03.
QByteArray be32(std::uint32_t value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// Each QChar is written as two bytes, high byte first; the record is the value 3, then the byte
// length, then the text. "Version;3.20;Name;KALO Editor" has 29 characters, so the length is 58.
QByteArray versionRecord(const QString &text)
{
    QByteArray utf16;
    for (QChar c : text)
        utf16 += char(c.unicode() >> 8), utf16 += char(c.unicode() & 0xFF);
    return be32(3) + be32(std::uint32_t(utf16.size())) + utf16;
}

// True only when every byte was written.
bool writeFile(const QString &file, const QByteArray &bytes)
{
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

class RefusedOpen : public HostDocuments, public ::testing::WithParamInterface<RefusedCase>
{
public:
    // A real session file of this editor.
    QString savedSession()
    {
        const QString file = saveAs(QStringLiteral("whole"));
        return file;
    }
};

TEST_P(RefusedOpen, SaysWhyAndLeavesTheSessionAsItWas)
{
    const RefusedCase &c = GetParam();
    // The folder passed in is the test's config folder; an empty path means the case could not
    // make its file.
    const QString file = c.make(*this, m_config.path());
    ASSERT_FALSE(file.isEmpty());
    // The change comes after make, because the Truncated case's Save As would otherwise take the
    // change and name the document; 321 must survive the refused open.
    setFader(321);
    // Boxes left from a case's own save must not be taken for the refusal's boxes.
    m_dialogs.boxes.clear();
    // Discard answers the question about the modified session, so the open goes on to the file
    // dialog and to the file itself.
    m_dialogs.answers = {QMessageBox::Discard};
    m_dialogs.fileAnswer = file;
    m_dialogs.filterAnswer = kEditorFilter;
    choose("openAction");

    const FakeUserDialogs::Box *box = lastBox(QStringLiteral("critical"));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text.contains(QString::fromLatin1(c.why))) << qPrintable(box->text);
    // The window's own Open says that the load did not complete, as the page's entry did.
    const FakeUserDialogs::Box *failed = lastBox(QStringLiteral("warning"));
    ASSERT_TRUE(failed);
    // The window's warning must match this exact text, number included.
    EXPECT_EQ(failed->text, QStringLiteral("Load operation not complete due to an error.\n\n-2147483640"));
    EXPECT_EQ(fader(), 321);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedOpen,
    ::testing::Values(
        RefusedCase{"NotASessionFile",
                    [](HostDocuments &, const QString &dir) {
                        const QString file = dir + QStringLiteral("/notes.HSE");
                        return writeFile(file, "just some text, not a session") ? file : QString();
                    },
                    "The file is not an editor session file."},
        RefusedCase{"MadeByANewerVersion",
                    [](HostDocuments &, const QString &dir) {
                        const QString file = dir + QStringLiteral("/newer.HSE");
                        // A well-formed version record naming a newer file version than this
                        // editor reads, followed by four zero bytes.
                        return writeFile(file, versionRecord(QStringLiteral("Version;3.20;Name;KALO Editor")) + be32(0))
                                   ? file
                                   : QString();
                    },
                    "made by a newer version of the editor (file version 3.20)"},
        RefusedCase{"Truncated",
                    [](HostDocuments &self, const QString &dir) {
                        // make takes a HostDocuments, but the fixture running the case is a
                        // RefusedOpen, which has savedSession.
                        QFile whole(static_cast<RefusedOpen &>(self).savedSession());
                        if (!whole.open(QIODevice::ReadOnly))
                            return QString();
                        const QString file = dir + QStringLiteral("/cut.HSE");
                        // The first 100 bytes of a real session file, so only the length is wrong.
                        return writeFile(file, whole.readAll().left(100)) ? file : QString();
                    },
                    "it was cut short"},
        RefusedCase{"AFifo",
                    [](HostDocuments &, const QString &dir) {
                        const QString file = dir + QStringLiteral("/pipe.HSE");
                        // A FIFO carrying the editor suffix; like a device or a folder, it has to
                        // be refused as not a regular file.
                        return ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0 ? file : QString();
                    },
                    "it is not a regular file"},
        RefusedCase{"ADevice", [](HostDocuments &, const QString &) { return QStringLiteral("/dev/zero"); },
                    "it is not a regular file"},
        RefusedCase{"AFolder", [](HostDocuments &, const QString &dir) { return dir; }, "it is not a regular file"}),
    [](const auto &info) { return std::string(info.param.name); });

// Saving into a folder that cannot be written. Tests may run as root, for whom permission bits do
// not stop a write: the folder is a regular file standing where the folder was, which refuses
// everyone (ENOTDIR).
class FailedSave : public HostDocuments
{
protected:
    // The document saved as blocked/kept.HSE, then modified; "blocked" becomes a regular file.
    void SetUp() override
    {
        // The order matters: the save has to succeed while "blocked" is still a folder, so that
        // the document owns blocked/kept.HSE before the folder is replaced by a file.
        HostDocuments::SetUp();
        ASSERT_TRUE(QDir(m_config.path()).mkdir(QStringLiteral("blocked")));
        setFader(100);
        m_file = saveAs(QStringLiteral("blocked/kept"));
        ASSERT_TRUE(QFileInfo(m_file).isFile());
        ASSERT_TRUE(doc().DSL_documentSaved());
        setFader(200);
        ASSERT_TRUE(titleShowsModified());
        block(true);
        // The save above recorded boxes and a save dialog; clearing them leaves only what the
        // failing action shows.
        m_dialogs.boxes.clear();
        m_dialogs.saveDialogs.clear();
    }
    void block(bool blocked)
    {
        const QString folder = path(QStringLiteral("blocked"));
        if (blocked) {
            ASSERT_TRUE(QDir(folder).removeRecursively());
            ASSERT_TRUE(writeFile(folder, "a file where the folder was"));
        } else {
            // Restores an empty folder where the file stood, so the next save can write again.
            ASSERT_TRUE(QFile::remove(folder));
            ASSERT_TRUE(QDir(m_config.path()).mkdir(QStringLiteral("blocked")));
        }
    }
    // The user read what failed and why: the frame's reason, then the window's own warning.
    void expectToldWhy(const QString &target)
    {
        const FakeUserDialogs::Box *why = lastBox(QStringLiteral("critical"));
        ASSERT_TRUE(why);
        // The reason begins with the target path in quotes and goes on with the system's own text.
        EXPECT_TRUE(why->text.startsWith(QStringLiteral("Could not open '%1' for writing: ").arg(target)))
            << qPrintable(why->text);
        const FakeUserDialogs::Box *failed = lastBox(QStringLiteral("warning"));
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->text, QStringLiteral("Action failed!\n\n[error:-2147483640]"));
    }
    // The document keeps its file and its modified mark.
    void expectKept()
    {
        EXPECT_TRUE(doc().DSL_documentSaved());
        EXPECT_EQ(doc().DSL_documentName(), m_file);
        EXPECT_TRUE(doc().DSL_documentDirty());
        EXPECT_EQ(m_window->windowTitle(), QStringLiteral("kept.HSE[*] - kalo"));
        EXPECT_TRUE(m_window->isWindowModified());
        EXPECT_EQ(fader(), 200);
    }

    QString m_file;
};

TEST_F(FailedSave, SaveSaysWhyAndTheNextSaveWritesTheSameFileWithoutAsking)
{
    // The document already has a file, so Save writes it without a dialog and fails on the blocked
    // folder.
    choose("saveAction");
    expectToldWhy(m_file);
    expectKept();
    EXPECT_TRUE(m_dialogs.saveDialogs.empty());

    block(false);
    m_dialogs.boxes.clear();
    // After the folder is back, the same Save writes the file, shows no box and clears the
    // modified state.
    choose("saveAction");
    EXPECT_TRUE(m_dialogs.saveDialogs.empty()) << "the document still has its file";
    EXPECT_TRUE(m_dialogs.boxes.empty());
    EXPECT_TRUE(QFileInfo(m_file).isFile());
    EXPECT_FALSE(doc().DSL_documentDirty());
}

TEST_F(FailedSave, SaveAsSaysWhyAndKeepsTheEarlierFile)
{
    // Save As to a new name in the blocked folder fails, and the document has to keep its earlier
    // file, not take the new name.
    m_dialogs.fileAnswer = path(QStringLiteral("blocked/other"));
    m_dialogs.filterAnswer = kEditorFilter;
    choose("saveAsAction");
    expectToldWhy(path(QStringLiteral("blocked/other.HSE")));
    expectKept();
}

TEST_F(FailedSave, QuitWithASaveThatFailsSaysWhyAndKeepsTheWindow)
{
    m_dialogs.answers = {QMessageBox::Save};
    // The save chosen at the quit question fails, so the quit stops and the window stays; TearDown
    // then quits discarding, since the window is still visible.
    choose("quitAction");
    expectToldWhy(m_file);
    EXPECT_FALSE(m_closed);
    EXPECT_TRUE(m_window->isVisible());
    expectKept();
}

TEST_F(HostDocuments, AnUnreadableFileIsRefusedWithItsReason)
{
    // Permission bits do not stop root, so a mode-0 file would be read.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString file = path(QStringLiteral("locked.HSE"));
    ASSERT_TRUE(writeFile(file, "x"));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0), 0);
    // openFile is called directly and returns E_FAIL without any menu; the reason still comes in a
    // critical box.
    EXPECT_EQ(m_window->openFile(file), E_FAIL);
    const FakeUserDialogs::Box *box = lastBox(QStringLiteral("critical"));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text.startsWith(QStringLiteral("Could not open '%1' for reading: ").arg(file)))
        << qPrintable(box->text);
}

// The preferences the shell reads at connection are written back, and the next start has them.
class HostPreferences : public HostFixture
{
};

TEST_F(HostPreferences, AreKeptFromOneStartToTheNext)
{
    start();
    EditorIPrefsQuery *prefs = component()->preferences();
    // The test expects the setting to be written as soon as it changes, not only at quit.
    ASSERT_EQ(prefs->setProperty(14, 1), S_OK);
    ASSERT_EQ(prefs->setProperty(0, 5), S_OK);
    {
        QSettings settings = EditorIPrefsQuery::userSettings();
        EXPECT_EQ(settings.value(EditorIPrefsQuery::settingsKey(14)).toInt(), 1) << "written when it changed";
    }
    choose("quitAction");
    settle();

    start();
    prefs = component()->preferences();
    EXPECT_EQ(prefs->getProperty(14), QVariant(1));
    EXPECT_EQ(prefs->getProperty(0), QVariant(5));
    QSettings settings = EditorIPrefsQuery::userSettings();
    // After the restart the settings must hold keys for these ids, including ones the test never
    // set.
    for (int id : {0, 1, 2, 8, 9, 14, 21})
        EXPECT_TRUE(settings.contains(EditorIPrefsQuery::settingsKey(id))) << id;
}

} // namespace

namespace {

TEST_F(HostDocuments, TheProgramOpensTheFileNamedOnItsCommandLine)
{
    // The saved file gives the child program a real session to open.
    setFader(77);
    const QString file = saveAs(QStringLiteral("given"));
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child runs offscreen with the test's config folder as its XDG configuration home, so it
    // reads the same isolated settings as the fixture, and with a resource path under that folder.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    env.insert(QStringLiteral("KALO_RESOURCE_DIR"), m_config.path() + QStringLiteral("/NoResources"));
    host.setProcessEnvironment(env);
    host.start(kalotest::qpath("KALO_HOST_PROGRAM"), {QStringLiteral("--exit"), file});
    ASSERT_TRUE(host.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(host.readAllStandardOutput());
    EXPECT_EQ(host.exitCode(), 0) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("kalo: %1 opened").arg(file))) << qPrintable(out);
}

} // namespace

namespace {

TEST_F(HostDocuments, AConsoleFileOpensByItsSuffix)
{
    setFader(88);
    // Saved with the console filter, so the file gets the ".KLV" suffix.
    m_dialogs.fileAnswer = path(QStringLiteral("desk"));
    m_dialogs.filterAnswer = kConsoleFilter;
    choose("saveAsAction");
    const QString file = path(QStringLiteral("desk.KLV"));
    ASSERT_TRUE(QFileInfo(file).isFile());
    setFader(99);
    // Discard answers the question about the change to 99, so openFile goes ahead and loads the
    // console file by its suffix, giving 88 back.
    m_dialogs.answers = {QMessageBox::Discard};
    EXPECT_EQ(m_window->openFile(file), S_OK);
    EXPECT_EQ(fader(), 88);
}

} // namespace
