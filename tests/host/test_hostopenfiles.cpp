// The host's Quit, close, New and Open with a modified scene or library file in an editor window: each such file is asked about, through the real menu.
#include "common/testpaths.h"
#include "hostfixture.h"

#include "utilities/iopenfile.h"
#include "utilities/tdocusaveload.h"
#include "widgets/controls/clistwidge.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMdiSubWindow>

using namespace hosttest;

namespace {

const QString kConsoleFilter = QStringLiteral("Console File( *.KLV)");

// The host over a plug-in folder with the built library list, recall-safe and scene add-ons.
class HostOpenFiles : public HostFixture
{
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        ASSERT_TRUE(m_root.isValid());
        const QString plugins = m_root.filePath(QStringLiteral("Resources/Plugins"));
        ASSERT_TRUE(QDir().mkpath(plugins));
        for (const char *name : {"libtemplate", "recallsafe", "scene", "library"}) {
            const QString file = QStringLiteral("/libkalo_%1_addon.so").arg(QLatin1String(name));
            ASSERT_TRUE(QFile::copy(kalotest::qpath("KALO_BUILD_RESOURCE_DIR") + QStringLiteral("/Plugins") + file, plugins + file)) << name;
        }
        useResources(m_root.filePath(QStringLiteral("Resources")));
        start();
    }

    // Triggers "&Windows" > `menu` > `entry` of the window's menu bar.
    void openWindow(const char *menu, const char *entry)
    {
        for (QAction *top : m_window->menuBar()->actions())
            if (top->text() == QLatin1String("&Windows") && top->menu())
                for (QAction *sub : top->menu()->actions())
                    if (sub->text() == QLatin1String(menu) && sub->menu())
                        for (QAction *a : sub->menu()->actions())
                            if (a->text() == QLatin1String(entry)) {
                                a->trigger();
                                return;
                            }
        FAIL() << menu << "/" << entry;
    }
    // The scene window's SCENE MEMORY file pane with the console's first scene copied into its
    // second row: a modified scene file without a file name yet.
    CListWidge *modifiedSceneFile()
    {
        openWindow("Scene", "Scene Memory");
        return modifiedFile(m_window->findChild<QWidget *>(QStringLiteral("SceneWindow")));
    }
    // The same in the library window's gate page.
    CListWidge *modifiedGateFile()
    {
        openWindow("Library", "Gate Library");
        QWidget *library = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            library = m_window->findChild<QWidget *>(QStringLiteral("Library Window"));
            return library && library->isVisible();
        }));
        return modifiedFile(library);
    }
    // The shown page of `window`: its console pane's first entry copied into its file pane's
    // second row, as a drag does.
    CListWidge *modifiedFile(QWidget *window)
    {
        EXPECT_NE(window, nullptr);
        if (!window)
            return nullptr;
        const auto shown = [&](const QString &name) -> CListWidge * {
            for (CListWidge *list : window->findChildren<CListWidge *>(name))
                if (list->isVisible())
                    return list;
            return nullptr;
        };
        CListWidge *console = shown(QStringLiteral("cListInternal"));
        CListWidge *file = shown(QStringLiteral("cListFile"));
        EXPECT_TRUE(console && file);
        if (!console || !file || file->rowCount() < 2)
            return nullptr;
        QByteArray entry;
        EXPECT_TRUE(console->rowAt(0)->getBuffer(entry));
        file->rowAt(1)->setBuffer(entry);
        EXPECT_TRUE(file->rowAt(1)->isValid());
        return file;
    }
    // A real click on the button `name` of the page that holds `pane`; returns once the button
    // has ended its pressed look.
    void clickPaneButton(CListWidge *pane, const char *name)
    {
        QWidget *page = pane;
        QAbstractButton *button = nullptr;
        while (page && !button) {
            page = page->parentWidget();
            button = page ? page->findChild<QAbstractButton *>(QString::fromLatin1(name)) : nullptr;
        }
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        if (auto *timer = button->findChild<QTimer *>(QStringLiteral("clickDelayTimer"))) {
            ASSERT_TRUE(pumpUntil([&] { return !timer->isActive(); }));
        }
    }
    // Every open file with changes, by the question's name for it.
    QStringList modifiedFiles() const
    {
        QStringList titles;
        for (NS_Utilities::IOpenFile *file : NS_Utilities::openFiles())
            if (file->openFileModified())
                titles << file->openFileTitle();
        return titles;
    }
    // What modifiedSceneFile and modifiedGateFile leave, by the question's names.
    static QStringList sceneAndGateFiles()
    {
        return {QStringLiteral("Scene Library (no file yet)"), QStringLiteral("Gate Library (no file yet)")};
    }
    // The files asked about, in order.
    QStringList askedFiles() const
    {
        QStringList titles;
        for (const FakeUserDialogs::Box &box : m_dialogs.boxes)
            if (box.kind == QStringLiteral("question") && box.text.contains(QStringLiteral(" Library ")))
                titles << box.text;
        return titles;
    }
    const FakeUserDialogs::Box *sceneQuestion() const
    {
        for (const FakeUserDialogs::Box &box : m_dialogs.boxes)
            if (box.kind == QStringLiteral("question") && box.text.contains(QStringLiteral("Scene Library")))
                return &box;
        return nullptr;
    }

    QTemporaryDir m_root;
};

struct QuitCase
{
    const char *name;
    const char *action; // the File menu's entry
    QMessageBox::StandardButton answer;
    bool closed;
    bool saved;
    bool sessionModified = false;
    // The answer to the session's question, when it asks.
    QMessageBox::StandardButton sessionAnswer = QMessageBox::Discard;
};

void PrintTo(const QuitCase &c, std::ostream *os)
{
    *os << c.name;
}

class QuitWithSceneFile : public HostOpenFiles, public ::testing::WithParamInterface<QuitCase>
{
};

TEST_P(QuitWithSceneFile, AsksAboutTheFileAndEachAnswerDoesWhatItSays)
{
    const QuitCase &c = GetParam();
    CListWidge *file = modifiedSceneFile();
    ASSERT_NE(file, nullptr);
    if (c.sessionModified)
        doc().DSL_setDocumentDirty(true);
    m_dialogs.answers = {c.answer, c.sessionAnswer};
    m_dialogs.fileAnswer = path(QStringLiteral("scenes"));
    m_dialogs.filterAnswer = kConsoleFilter;
    choose(c.action);

    const FakeUserDialogs::Box *question = sceneQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text, QStringLiteral("Save changes to Scene Library (no file yet)?"));
    EXPECT_EQ(question->buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    EXPECT_EQ(&m_dialogs.boxes.front(), question) << "the files of the windows are asked about first";
    EXPECT_EQ(QFileInfo::exists(path(QStringLiteral("scenes.KLV"))), c.saved);
    EXPECT_EQ(m_closed, c.closed);
    if (c.closed) {
        settle();
    } else {
        EXPECT_TRUE(m_window->isVisible());
        EXPECT_TRUE(file->rowAt(1)->isValid()) << "a cancel keeps the file as it was";
        EXPECT_EQ(modifiedFiles(), QStringList{QStringLiteral("Scene Library (no file yet)")})
            << "and its modified mark";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QuitWithSceneFile,
    ::testing::Values(QuitCase{"QuitCancel", "quitAction", QMessageBox::Cancel, false, false},
                      QuitCase{"QuitDiscard", "quitAction", QMessageBox::Discard, true, false},
                      QuitCase{"QuitSave", "quitAction", QMessageBox::Save, true, true},
                      QuitCase{"NewCancel", "newAction", QMessageBox::Cancel, false, false},
                      QuitCase{"QuitDiscardThenSessionCancel", "quitAction", QMessageBox::Discard, false, false, true,
                               QMessageBox::Cancel},
                      QuitCase{"NewDiscardThenSessionCancel", "newAction", QMessageBox::Discard, false, false, true,
                               QMessageBox::Cancel}),
    [](const auto &info) { return std::string(info.param.name); });

// Closing the main window asks too, and a second Quit after a Discard asks nothing more, once the
// operation the Discard was given for went ahead: a New whose session question is cancelled does
// not let the file go.
TEST_F(HostOpenFiles, ClosingTheWindowAsksAndADiscardedFileIsNotAskedAgain)
{
    CListWidge *file = modifiedSceneFile();
    ASSERT_NE(file, nullptr);
    doc().DSL_setDocumentDirty(true);
    m_dialogs.answers = {QMessageBox::Cancel};
    EXPECT_FALSE(m_window->close());
    ASSERT_NE(sceneQuestion(), nullptr);
    EXPECT_FALSE(m_closed);

    m_dialogs.boxes.clear();
    m_dialogs.answers = {QMessageBox::Discard, QMessageBox::Cancel};
    choose("newAction");
    ASSERT_NE(sceneQuestion(), nullptr);
    EXPECT_TRUE(doc().DSL_documentDirty());
    EXPECT_EQ(modifiedFiles().size(), 1);

    m_dialogs.boxes.clear();
    m_dialogs.answers = {QMessageBox::Discard, QMessageBox::Discard};
    choose("newAction");
    ASSERT_NE(sceneQuestion(), nullptr) << "the New that stopped let nothing go";
    EXPECT_FALSE(doc().DSL_documentDirty());
    m_dialogs.boxes.clear();
    m_dialogs.answers = {QMessageBox::Discard}; // the session document, when it asks
    choose("quitAction");
    EXPECT_EQ(sceneQuestion(), nullptr);
    settle();
}

// Two modified files; the first answered Discard, then a later question or the Open dialog
// cancelled: the operation stops, both files keep their changes and marks, and Quit asks about
// both again.
struct StopCase
{
    const char *name;
    const char *action; // the File menu's entry
    bool sessionModified;
    std::vector<QMessageBox::StandardButton> answers;
};

void PrintTo(const StopCase &c, std::ostream *os)
{
    *os << c.name;
}

class DiscardThenStop : public HostOpenFiles, public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(DiscardThenStop, LetsNoFileGoAndQuitAsksAboutBothAgain)
{
    const StopCase &c = GetParam();
    CListWidge *scene = modifiedSceneFile();
    CListWidge *gate = modifiedGateFile();
    ASSERT_TRUE(scene && gate);
    const QStringList both = sceneAndGateFiles();
    ASSERT_EQ(modifiedFiles(), both);
    if (c.sessionModified)
        doc().DSL_setDocumentDirty(true);
    m_dialogs.answers.assign(c.answers.begin(), c.answers.end());
    m_dialogs.fileAnswer.clear(); // the Open dialog, when it comes, is cancelled
    choose(c.action);
    EXPECT_EQ(askedFiles().size(), 2);
    EXPECT_FALSE(m_closed);
    EXPECT_EQ(modifiedFiles(), both);
    EXPECT_TRUE(scene->rowAt(1)->isValid());
    EXPECT_TRUE(gate->rowAt(1)->isValid());
    EXPECT_EQ(doc().DSL_documentDirty(), c.sessionModified);

    m_dialogs.boxes.clear();
    m_dialogs.answers = {QMessageBox::Discard, QMessageBox::Discard, QMessageBox::Discard};
    choose("quitAction");
    EXPECT_EQ(askedFiles(), QStringList({QStringLiteral("Save changes to Scene Library (no file yet)?"),
                                         QStringLiteral("Save changes to Gate Library (no file yet)?")}));
    settle();
}

INSTANTIATE_TEST_SUITE_P(
    Operations, DiscardThenStop,
    ::testing::Values(StopCase{"QuitSecondFileCancelled", "quitAction", false, {QMessageBox::Discard, QMessageBox::Cancel}},
                      StopCase{"QuitSessionCancelled", "quitAction", true,
                               {QMessageBox::Discard, QMessageBox::Discard, QMessageBox::Cancel}},
                      StopCase{"NewSecondFileCancelled", "newAction", false, {QMessageBox::Discard, QMessageBox::Cancel}},
                      StopCase{"NewSessionCancelled", "newAction", true,
                               {QMessageBox::Discard, QMessageBox::Discard, QMessageBox::Cancel}},
                      StopCase{"OpenDialogCancelled", "openAction", false, {QMessageBox::Discard, QMessageBox::Discard}}),
    [](const auto &info) { return std::string(info.param.name); });

// Open, Open Recent and a file named on the command line with two modified files answered
// Discard: each file is asked about once. A load that goes ahead lets both go before it closes
// their windows (no second question, nothing saved); a refused file keeps both with their marks.
enum class OpenPath { Menu, Recent, CommandLine };

struct OpenCase
{
    const char *name;
    OpenPath path;
    bool refused; // the session file no longer holds a session
};

void PrintTo(const OpenCase &c, std::ostream *os)
{
    *os << c.name;
}

class OpenAfterDiscard : public HostOpenFiles, public ::testing::WithParamInterface<OpenCase>
{
};

TEST_P(OpenAfterDiscard, AsksOncePerFileAndLetsGoOnlyWhenTheLoadGoesAhead)
{
    const OpenCase &c = GetParam();
    const QString session = path(QStringLiteral("session.HSE"));
    m_dialogs.fileAnswer = path(QStringLiteral("session"));
    m_dialogs.filterAnswer = QStringLiteral("Editor File( *.HSE)");
    choose("saveAsAction");
    ASSERT_TRUE(QFileInfo::exists(session));
    if (c.refused) {
        QFile over(session);
        ASSERT_TRUE(over.open(QIODevice::WriteOnly));
        over.write("no longer a session");
    }
    CListWidge *scene = modifiedSceneFile();
    CListWidge *gate = modifiedGateFile();
    ASSERT_TRUE(scene && gate);
    const QStringList both = sceneAndGateFiles();
    ASSERT_EQ(modifiedFiles(), both);
    const QString title = m_window->windowTitle();

    m_dialogs.boxes.clear();
    m_dialogs.saveDialogs.clear();
    // Any question beyond the two gets its escape, Cancel.
    m_dialogs.answers = {QMessageBox::Discard, QMessageBox::Discard};
    m_dialogs.fileAnswer = session;
    switch (c.path) {
    case OpenPath::Menu:
        choose("openAction");
        break;
    case OpenPath::Recent:
        chooseRecent(0);
        break;
    case OpenPath::CommandLine:
        EXPECT_EQ(m_window->openFile(session) == S_OK, !c.refused);
        break;
    }
    // The windows' own question ("Save changes to Untitled 1?") never comes.
    QStringList questions;
    for (const FakeUserDialogs::Box &box : m_dialogs.boxes)
        if (box.kind == QStringLiteral("question"))
            questions << box.text;
    EXPECT_EQ(questions.join(u'|').toStdString(),
              "Save changes to Scene Library (no file yet)?|Save changes to Gate Library (no file yet)?");
    EXPECT_TRUE(m_dialogs.saveDialogs.empty()) << "a file answered Discard was saved";
    if (c.refused) {
        ASSERT_FALSE(m_dialogs.boxes.empty());
        EXPECT_TRUE(m_dialogs.boxes.back().text.startsWith(QStringLiteral("Load operation not complete")));
        EXPECT_EQ(m_window->windowTitle(), title);
        EXPECT_EQ(modifiedFiles(), both);
        EXPECT_TRUE(scene->rowAt(1)->isValid());
        EXPECT_TRUE(gate->rowAt(1)->isValid());
    } else {
        EXPECT_EQ(m_window->windowTitle(), QStringLiteral("session.HSE[*] - kalo"));
        EXPECT_TRUE(modifiedFiles().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OpenAfterDiscard,
    ::testing::Values(OpenCase{"Menu", OpenPath::Menu, false}, OpenCase{"Recent", OpenPath::Recent, false},
                      OpenCase{"CommandLine", OpenPath::CommandLine, false},
                      OpenCase{"MenuRefused", OpenPath::Menu, true}, OpenCase{"RecentRefused", OpenPath::Recent, true},
                      OpenCase{"CommandLineRefused", OpenPath::CommandLine, true}),
    [](const auto &info) { return std::string(info.param.name); });

// A close of a file pane whose save fails, from the pane's Close button or by closing its window:
// the window, the pane's entries, its name and its modified mark stay, and the user reads why.
struct FailedCloseCase
{
    const char *name;
    bool closeWindow; // else the pane's Close button
    bool overwriteRefused; // else the chosen folder cannot be written
    const char *why;
};

void PrintTo(const FailedCloseCase &c, std::ostream *os)
{
    *os << c.name;
}

class FailedSaveOnClose : public HostOpenFiles, public ::testing::WithParamInterface<FailedCloseCase>
{
};

TEST_P(FailedSaveOnClose, KeepsThePaneAsItWasAndSaysWhy)
{
    const FailedCloseCase &c = GetParam();
    const QPointer<CListWidge> file = modifiedSceneFile();
    ASSERT_NE(file, nullptr);
    QByteArray entry;
    ASSERT_TRUE(file->rowAt(1)->getBuffer(entry));
    // A path whose parent is a regular file cannot be written by anyone, root included.
    QFile blocker(path(QStringLiteral("plain")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString target = path(QStringLiteral("plain/scenes"));
    if (c.overwriteRefused) {
        target = path(QStringLiteral("scenes"));
        QFile existing(target + QStringLiteral(".KLV"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("old");
    }
    m_dialogs.answers = {QMessageBox::Save, QMessageBox::No};
    m_dialogs.fileAnswer = target;
    m_dialogs.filterAnswer = kConsoleFilter;
    const QPointer<QWidget> sceneWindow = m_window->findChild<QWidget *>(QStringLiteral("SceneWindow"));
    ASSERT_NE(sceneWindow, nullptr);
    auto *frame = qobject_cast<QMdiSubWindow *>(sceneWindow->parentWidget());
    ASSERT_NE(frame, nullptr);
    if (c.closeWindow)
        frame->close();
    else
        clickPaneButton(file, "onoffFileClose");
    QCoreApplication::processEvents();

    ASSERT_FALSE(m_dialogs.boxes.empty());
    EXPECT_EQ(m_dialogs.boxes.front().kind, QStringLiteral("question"));
    EXPECT_TRUE(m_dialogs.boxes.front().caption.endsWith(QStringLiteral(" - Scene Library")));
    bool told = false;
    for (const FakeUserDialogs::Box &box : m_dialogs.boxes)
        told = told || (box.kind == QStringLiteral("critical") && box.text.contains(QLatin1String(c.why)));
    EXPECT_TRUE(told) << c.why;
    ASSERT_TRUE(sceneWindow && sceneWindow->isVisible());
    ASSERT_TRUE(file && file->rowCount() >= 2);
    QByteArray kept;
    EXPECT_TRUE(file->rowAt(1)->getBuffer(kept));
    EXPECT_EQ(kept, entry);
    EXPECT_EQ(modifiedFiles().size(), 1);
    if (c.overwriteRefused) {
        QFile existing(target + QStringLiteral(".KLV"));
        ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
        EXPECT_EQ(existing.readAll(), QByteArray("old"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedSaveOnClose,
    ::testing::Values(FailedCloseCase{"CloseButtonFolderNotWritable", false, false, "for writing"},
                      FailedCloseCase{"CloseButtonOverwriteRefused", false, true, "not saved."},
                      FailedCloseCase{"WindowFolderNotWritable", true, false, "for writing"}),
    [](const auto &info) { return std::string(info.param.name); });

// A library file that changes on disk between the check and the load: the pane shows what was
// checked, never an emptied pane.
TEST_F(HostOpenFiles, AFileChangedWhileItLoadsLeavesThePaneWithWhatWasChecked)
{
    CListWidge *file = modifiedSceneFile();
    ASSERT_NE(file, nullptr);
    QByteArray entry;
    ASSERT_TRUE(file->rowAt(1)->getBuffer(entry));
    m_dialogs.fileAnswer = path(QStringLiteral("scenes"));
    m_dialogs.filterAnswer = kConsoleFilter;
    clickPaneButton(file, "onoffFileSaveAs");
    const QString saved = path(QStringLiteral("scenes.KLV"));
    ASSERT_TRUE(QFileInfo(saved).isFile());
    ASSERT_TRUE(modifiedFiles().isEmpty());

    // Once the file has been chosen, it is overwritten at the first chance the editor gives.
    bool changed = false;
    m_dialogs.fileAnswer = saved;
    m_dialogs.afterOpenDialog = [&] {
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                QFile over(saved);
                changed = over.open(QIODevice::WriteOnly) && over.write("no longer a library file") > 0;
            },
            Qt::QueuedConnection);
    };
    m_dialogs.boxes.clear();
    clickPaneButton(file, "onoffFileOpen");
    m_dialogs.afterOpenDialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return changed; }));

    QByteArray shown;
    EXPECT_TRUE(file->rowAt(1)->getBuffer(shown));
    EXPECT_EQ(shown, entry);
    EXPECT_TRUE(modifiedFiles().isEmpty());
    EXPECT_EQ(sceneQuestion(), nullptr);
}

// An editor file brings back the windows it was saved with, as the page's own Open did: the
// load closes every window, and the layout that came with the file opens them again.
TEST_F(HostOpenFiles, OpeningASessionBringsBackTheWindowsItWasSavedWith)
{
    const auto sceneWindow = [&] { return m_window->findChild<QWidget *>(QStringLiteral("SceneWindow")); };
    openWindow("Scene", "Scene Memory");
    ASSERT_TRUE(pumpUntil([&] { return sceneWindow() && sceneWindow()->isVisible(); }));
    m_dialogs.fileAnswer = path(QStringLiteral("layout"));
    m_dialogs.filterAnswer = QStringLiteral("Editor File( *.HSE)");
    choose("saveAsAction");
    ASSERT_TRUE(QFileInfo::exists(path(QStringLiteral("layout.HSE"))));

    auto *frame = qobject_cast<QMdiSubWindow *>(sceneWindow()->parentWidget());
    ASSERT_NE(frame, nullptr);
    frame->close();
    ASSERT_TRUE(pumpUntil([&] { return !sceneWindow() || !sceneWindow()->isVisible(); }));

    m_dialogs.fileAnswer = path(QStringLiteral("layout.HSE"));
    choose("openAction");
    EXPECT_TRUE(pumpUntil([&] { return sceneWindow() && sceneWindow()->isVisible(); }));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("layout.HSE[*] - kalo"));
}

} // namespace
