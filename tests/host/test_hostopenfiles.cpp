// The host's Quit, close, New and Open with a modified scene or library file in an editor window: each such file is asked about, through the real menu.
#include "common/testpaths.h"
#include "hostfixture.h"

#include "utilities/iopenfile.h"
#include "widgets/controls/clistwidge.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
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
        for (const char *name : {"libtemplate", "recallsafe", "scene"}) {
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
        QWidget *scene = m_window->findChild<QWidget *>(QStringLiteral("SceneWindow"));
        EXPECT_NE(scene, nullptr);
        if (!scene)
            return nullptr;
        auto *console = scene->findChild<CListWidge *>(QStringLiteral("cListInternal"));
        auto *file = scene->findChild<CListWidge *>(QStringLiteral("cListFile"));
        EXPECT_TRUE(console && file);
        if (!console || !file || file->rowCount() < 2)
            return nullptr;
        QByteArray entry;
        EXPECT_TRUE(console->rowAt(0)->getBuffer(entry));
        file->rowAt(1)->setBuffer(entry);
        EXPECT_TRUE(file->rowAt(1)->isValid());
        return file;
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
    m_dialogs.answers = {c.answer, QMessageBox::Discard};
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
        EXPECT_FALSE(NS_Utilities::openFiles().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QuitWithSceneFile,
    ::testing::Values(QuitCase{"QuitCancel", "quitAction", QMessageBox::Cancel, false, false},
                      QuitCase{"QuitDiscard", "quitAction", QMessageBox::Discard, true, false},
                      QuitCase{"QuitSave", "quitAction", QMessageBox::Save, true, true},
                      QuitCase{"NewCancel", "newAction", QMessageBox::Cancel, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Closing the main window asks too, and a second Quit after a Discard asks nothing more.
TEST_F(HostOpenFiles, ClosingTheWindowAsksAndADiscardedFileIsNotAskedAgain)
{
    CListWidge *file = modifiedSceneFile();
    ASSERT_NE(file, nullptr);
    m_dialogs.answers = {QMessageBox::Cancel};
    EXPECT_FALSE(m_window->close());
    ASSERT_NE(sceneQuestion(), nullptr);
    EXPECT_FALSE(m_closed);

    m_dialogs.boxes.clear();
    m_dialogs.answers = {QMessageBox::Discard};
    choose("newAction");
    ASSERT_NE(sceneQuestion(), nullptr);
    m_dialogs.boxes.clear();
    m_dialogs.answers = {QMessageBox::Discard}; // the session document, when it asks
    choose("quitAction");
    EXPECT_EQ(sceneQuestion(), nullptr);
    settle();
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
