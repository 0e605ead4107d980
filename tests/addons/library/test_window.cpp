// The library list window: its form, the panes side by side, the focus rule of the page buttons, the close check, screenshots.
#include "libraryfixture.h"

#include "library/common/clibtemplate.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/clistwidgedrag.h"
#include "widgets/controls/conoffbutton.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QDragMoveEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>

namespace libtest {
namespace {

using WindowRow = addontest::FormRow; // geometry null: placed by a layout

const WindowRow kWindowRows[] = {
    {"splitter5", "QSplitter", "CLibTemplate", {}},
    {"frame82", "QFrame", "splitter5", {}},
    {"frame5", "QFrame", "frame82", {}},
    {"lblDisplay", "CLabelDisplay", "frame5", {6, 6, 170, 10}},
    {"onoffFileOpen", "COnOffButton", "frame5", {5, 20, 38, 15}},
    {"onoffFileClose", "COnOffButton", "frame5", {45, 20, 38, 15}},
    {"onoffFileSave", "COnOffButton", "frame5", {85, 20, 38, 15}},
    {"onoffFileSaveAs", "COnOffButton", "frame5", {125, 20, 52, 15}},
    {"cListFile", "CListWidge", "frame82", {}},
    {"textLabel1", "QLabel", "frame82", {}},
    {"frame82_2", "QFrame", "splitter5", {}},
    {"cListInternal", "CListWidge", "frame82_2", {}},
    {"textLabel2", "QLabel", "frame82_2", {}},
    {"frame62", "QFrame", "CLibTemplate", {}},
    {"onoffStore", "COnOffButton", "frame62", {0, 81, 52, 15}},
    {"onoffRecall", "COnOffButton", "frame62", {0, 104, 52, 15}},
    {"onoffClear", "COnOffButton", "frame62", {0, 389, 52, 15}},
    {"onoffUndo", "COnOffButton", "frame62", {0, 412, 52, 15}},
    {"onoffProtect", "COnOffButton", "frame62", {0, 461, 52, 15}},
};

// Builds one CLibTemplate per test on top of LibraryFixture; tests call make() first, then find
// widgets by object name and drive them with real mouse clicks.
class WindowFixture : public LibraryFixture
{
protected:
    // The kind picks the page: kLibScene gets the scene column titles and sizes, any other kind
    // the library ones, and the last two arguments are always opposite. An ASSERT failure inside
    // this void helper only returns from make, so the calling test keeps running.
    void make(int kind)
    {
        window = std::make_unique<CLibTemplate>();
        const bool scene = kind == kLibScene;
        window->goSetupWindow(&api(), kind,
                              QString::fromLatin1(scene ? kSceneColumnTitles : kLibraryColumnTitles),
                              QString::fromLatin1(scene ? kSceneColumnSizes : kLibraryColumnSizes), !scene, scene);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The window was set up with &api(), so it is destroyed before the base fixture tears down
        // what api() returns.
        window.reset();
        LibraryFixture::TearDown();
    }
    // findChild searches all descendants and yields null when no child has that name or when it is
    // not a T.
    template <typename T = QWidget>
    T *child(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    // A real click; returns once the button has ended its pressed look (it takes no click before).
    void click(const char *name)
    {
        auto *button = child<COnOffButton>(name);
        QTest::mouseClick(button, Qt::LeftButton);
        // Waiting until the button's clickDelayTimer stops keeps the next click from landing while
        // the button still ignores clicks; buttons without that timer return at once.
        if (auto *timer = button->findChild<QTimer *>(QStringLiteral("clickDelayTimer")))
            QTRY_VERIFY(!timer->isActive());
    }
    // Selects the row at `index` of `list` with a real click (which also gives the list the focus).
    void clickRow(CListWidge *list, int index)
    {
        // Item views receive mouse input on their viewport, so the click goes there, at the centre
        // of the row's rectangle.
        const QRect r = list->visualItemRect(list->rowAt(index));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTRY_VERIFY(list->hasFocus());
    }

    std::unique_ptr<CLibTemplate> window;
};

class WindowForm : public WindowFixture, public ::testing::WithParamInterface<WindowRow>
{};

// Unlike the other tests, make() runs here before GetParam(). A widget without a namedAddress
// property is compared as an empty string.
TEST_P(WindowForm, WidgetIsAsTheFormGivesIt)
{
    make(kLibGate);
    const WindowRow &row = GetParam();
    QWidget *w = addontest::expectFormWidget(window.get(), row);
    ASSERT_NE(w, nullptr);
    const QVariant address = w->property("namedAddress");
    EXPECT_EQ(address.isValid() ? address.toString() : QString(), QLatin1String(row.address));
}

// Each row becomes one test instance named after its object name, so names in kWindowRows must be
// unique and usable as gtest identifiers.
INSTANTIATE_TEST_SUITE_P(LibraryWindow, WindowForm, ::testing::ValuesIn(kWindowRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(WindowFixture, FilePaneAndConsolePaneSideBySideWithTheirButtons)
{
    make(kLibGate);
    EXPECT_EQ(window->objectName(), QStringLiteral("CLibTemplate"));
    EXPECT_EQ(window->minimumSize(), QSize(815, 220));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Scene"));
    EXPECT_EQ(child<QFrame>("frame5")->size(), QSize(182, 40));
    auto *splitter = child<QSplitter>("splitter5");
    ASSERT_EQ(splitter->count(), 2);
    EXPECT_EQ(splitter->widget(0)->objectName(), QStringLiteral("frame82"));
    EXPECT_EQ(splitter->widget(1)->objectName(), QStringLiteral("frame82_2"));
    const QRect file = child("frame82")->geometry();
    const QRect console = child("frame82_2")->geometry();
    // Strict comparisons: the file pane ends left of the console pane, and both end left of the
    // button column frame62.
    EXPECT_LT(file.right(), console.left());
    EXPECT_EQ(file.top(), console.top());
    EXPECT_LT(console.right(), child("frame62")->x());
    // The eight page buttons take no focus, so clicking one leaves the focus on the list that was
    // clicked before; PageButtonsActOnTheFocusedList relies on this.
    for (const char *b : {"onoffFileOpen", "onoffFileClose", "onoffFileSave", "onoffFileSaveAs", "onoffStore",
                          "onoffRecall", "onoffClear", "onoffUndo"}) {
        EXPECT_TRUE(child(b)->isVisible()) << b;
        EXPECT_EQ(child(b)->focusPolicy(), Qt::NoFocus) << b;
    }
    // Protect stays hidden on the gate page; ScenePageShowsProtect checks that it shows on the
    // scene page.
    EXPECT_FALSE(child("onoffProtect")->isVisible());
    EXPECT_EQ(child<QLabel>("textLabel1")->text(), QStringLiteral("<b>FILE</b>"));
    EXPECT_EQ(child<QLabel>("textLabel2")->text(), QStringLiteral("<b>INTERNAL DATA</b>"));
    EXPECT_EQ(child<CLabelDisplay>("lblDisplay")->text(), QStringLiteral("NO FILE"));
    EXPECT_EQ(window->consoleList()->rowCount(), lib(kLibGate)->GetNumLibrary());
    EXPECT_GT(window->fileList()->rowCount(), 0);
    // Each list names the other as its partner, while only the console list allows recall.
    EXPECT_EQ(window->fileList()->pPartnerList, window->consoleList());
    EXPECT_EQ(window->consoleList()->pPartnerList, window->fileList());
    EXPECT_TRUE(window->consoleList()->bRecallAllowed);
    EXPECT_FALSE(window->fileList()->bRecallAllowed);
}

TEST_F(WindowFixture, ScenePageShowsProtect)
{
    make(kLibScene);
    EXPECT_TRUE(child("onoffProtect")->isVisible());
}

// Clear acts on the focused list; in the file list it marks the file document changed.
TEST_F(WindowFixture, PageButtonsActOnTheFocusedList)
{
    // A filled free slot gives the console list a valid entry; row 0 of the file list gets the
    // same bytes below, so both lists hold something that Clear can remove.
    const int slot = firstFree(kLibGate);
    fill(kLibGate, slot);
    make(kLibGate);
    CListWidge *file = window->fileList();
    QByteArray entry;
    ASSERT_TRUE(info(kLibGate, slot)->property("lib_buffer").isValid());
    entry = info(kLibGate, slot)->property("lib_buffer").toByteArray();
    static_cast<CLibTemplateListItem *>(file->rowAt(0))->setBuffer(entry);
    // The dirty flag is reset so that the later checks see only what Clear itself does.
    window->fileDocument().DSL_setDocumentDirty(false);

    // Console list focused: the file document is untouched.
    int consoleIndex = 0;
    // Console rows are searched by item number because the row index need not equal the slot.
    while (window->consoleList()->rowAt(consoleIndex)->getItemNo() != slot)
        ++consoleIndex;
    clickRow(window->consoleList(), consoleIndex);
    // The queued Yes answers the confirmation box that Clear shows.
    dialogs.answers = {QMessageBox::Yes};
    click("onoffClear");
    EXPECT_FALSE(lib(kLibGate)->HasValidData(std::uint16_t(slot), false));
    EXPECT_FALSE(window->fileDocument().DSL_documentDirty());
    EXPECT_TRUE(file->rowAt(0)->isValid());

    clickRow(file, 0);
    dialogs.answers = {QMessageBox::Yes};
    click("onoffClear");
    EXPECT_FALSE(file->rowAt(0)->isValid());
    EXPECT_TRUE(window->fileDocument().DSL_documentDirty());
}

TEST_F(WindowFixture, ReadyForCloseAsksOnlyWithUnsavedEntries)
{
    make(kLibGate);
    // With an empty file list the check passes and no box is shown.
    EXPECT_TRUE(window->setProperty("H_READY_FOR_CLOSE", QVariant(0)));
    EXPECT_TRUE(dialogs.boxes.empty());

    const int preset = lib(kLibGate)->GetReadOnlyMax();
    const QByteArray entry = info(kLibGate, preset)->property("lib_buffer").toByteArray();
    static_cast<CLibTemplateListItem *>(window->fileList()->rowAt(0))->setBuffer(entry);
    ASSERT_TRUE(window->fileList()->rowAt(0)->isValid());
    // Cancel makes the check fail after exactly one box and keeps the entry.
    dialogs.answers = {QMessageBox::Cancel};
    EXPECT_FALSE(window->setProperty("H_READY_FOR_CLOSE", QVariant(0)));
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(window->fileList()->rowAt(0)->isValid());

    dialogs.answers = {QMessageBox::Cancel};
    // The same check runs when the window is closed, so Cancel keeps it open.
    window->close();
    EXPECT_TRUE(window->isVisible());

    // Discard lets the check pass, and the unsaved file row is emptied.
    dialogs.answers = {QMessageBox::Discard};
    EXPECT_TRUE(window->setProperty("H_READY_FOR_CLOSE", QVariant(1)));
    EXPECT_FALSE(window->fileList()->rowAt(0)->isValid());
}

TEST_F(WindowFixture, ScreenshotsAtRatioOneAndTwo)
{
    // The filled slot is titled and copied into file row 1, so the screenshots show one named
    // entry next to an empty row 0.
    const int slot = firstFree(kLibGate);
    fill(kLibGate, slot);
    info(kLibGate, slot)->setProperty("lib_title", QStringLiteral("KICK"));
    make(kLibGate);
    const QByteArray entry = info(kLibGate, slot)->property("lib_buffer").toByteArray();
    static_cast<CLibTemplateListItem *>(window->fileList()->rowAt(1))->setBuffer(entry);
    saveScreenshots(*window, QStringLiteral("gate-window"));
}

} // namespace
} // namespace libtest

namespace libtest {
namespace {

// Drops onto the file pane: rows of a list of this process land; records that do not fit the
// slot, and drags that name no list of this process, change nothing.
struct DropCase
{
    const char *name;
    // For example, kMinEntryLength - 1 cuts the entry short, and 100000 pads it with zero bytes.
    int length; // bytes of the dropped record; -1 the preset's whole entry
    // True uses the console list's identity as the drag source; false uses a fresh random UUID
    // that no list has.
    bool fromThisProcess;
    // Expected result: file row 0 is valid and the file document is dirty only when this is true.
    bool lands;
};

// Lets gtest print the case by its name.
void PrintTo(const DropCase &c, std::ostream *os)
{
    *os << c.name;
}

class FileDrops : public WindowFixture, public ::testing::WithParamInterface<DropCase>
{};

TEST_P(FileDrops, OnlyWholeEntriesFromOurListsLand)
{
    make(kLibGate);
    const DropCase &c = GetParam();
    const int preset = lib(kLibGate)->GetReadOnlyMax();
    QByteArray entry = info(kLibGate, preset)->property("lib_buffer").toByteArray();
    ASSERT_FALSE(entry.isEmpty());
    if (c.length >= 0)
        entry = entry.leftJustified(c.length, '\0', true);
    const QUuid from = c.fromThisProcess ? window->consoleList()->identity() : QUuid::createUuid();
    // The drag carries a row table (source identity plus the preset's index) and the record bytes.
    CListWidgeDrag data(kLibGate, {CListWidgeDrag::encodeRowTable(from, {preset}), entry});
    CListWidge *file = window->fileList();
    const QRect r = file->visualItemRect(file->rowAt(0));
    const QPoint at = r.center();
    // Enter and move events are sent to the viewport before the drop, as a real drag would.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(file->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(file->viewport(), &move);
    // Two Yes answers are queued for any confirmation boxes the drop shows.
    dialogs.answers = {QMessageBox::Yes, QMessageBox::Yes};
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(file->viewport(), &dropped);
    EXPECT_EQ(file->rowAt(0)->isValid(), c.lands);
    EXPECT_EQ(window->fileDocument().DSL_documentDirty(), c.lands);
}

// Only the first case lands; the others differ from it in one field each, the source or the record
// length.
const DropCase kDropCases[] = {
    {"WholeEntry", -1, true, true},
    {"FromAnotherProgram", -1, false, false},
    {"ShorterThanAnEntryHeader", kMinEntryLength - 1, true, false},
    {"LongerThanTheSlot", 100000, true, false},
};

INSTANTIATE_TEST_SUITE_P(LibraryWindow, FileDrops, ::testing::ValuesIn(kDropCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace libtest
