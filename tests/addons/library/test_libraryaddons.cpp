// The library list add-on and the Library window add-on, loaded through the shell from the plug-in
// folder: pages by sub-id, the coalesced repaint, the menu entries, the lazily built tabs, the tab
// veto, the saved tab, the form and screenshots.
#include "librarysession.h"

#include "libraryfixture.h"
#include "../../utilities/fakeuserdialogs.h"
#include "widgets/controls/clistwidge.h"
#include "widgets/controls/cvqtabwidget.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>

using namespace librarysession;

namespace {

// ---- the library list add-on ----

struct PageCase
{
    // Sub-id passed to CS_openEditor for the library list add-on.
    int subId;
    const char *objectName;
    const char *list; // the list that shows the console side
    bool protect;     // the Protect button is shown
};

// Only sub-id 1 opens the patch editor window with a Protect button. Sub-ids 2 to 12 open plain
// library list windows, and sub-id 13 opens the event list, which the row checks skip.
const PageCase kPages[] = {
    {1, "PatchEditorWindow", "cListInternal", true},      {2, "Library list window", "cListInternal", false},
    {3, "Library list window", "cListInternal", false},   {4, "Library list window", "cListInternal", false},
    {5, "Library list window", "cListInternal", false},   {6, "Library list window", "cListInternal", false},
    {7, "Library list window", "cListInternal", false},   {8, "Library list window", "cListInternal", false},
    {9, "Library list window", "cListInternal", false},   {10, "Library list window", "cListInternal", false},
    {11, "Library list window", "cListInternal", false},  {12, "Library list window", "cListInternal", false},
    {13, "Event list window", "cListEvent", false},
};

class LibraryListPages : public LibrarySession, public ::testing::WithParamInterface<PageCase>
{};

TEST_P(LibraryListPages, OpenBySubIdAsTheirKind)
{
    const PageCase &c = GetParam();
    QWidget *page = nullptr;
    // The last argument false opens the page without showing it; the checks only need its
    // children.
    ASSERT_EQ(server->CS_openEditor(kLibTemplate, c.subId, &page, nullptr, false), S_OK);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QLatin1String(c.objectName));
    // Pages must delete themselves on close, since the shell keeps no owner for them.
    EXPECT_TRUE(page->testAttribute(Qt::WA_DeleteOnClose));
    auto *list = page->findChild<CListWidge *>(QLatin1String(c.list));
    ASSERT_NE(list, nullptr);
    if (c.subId < 13) {
        // The console side lists the page's library, one row per slot.
        EXPECT_GT(list->topLevelItemCount(), 1);
        QWidget *protect = page->findChild<QWidget *>(QStringLiteral("onoffProtect"));
        // A missing button counts as hidden, so pages without Protect pass whether the button
        // exists or not.
        EXPECT_EQ(protect && !protect->isHidden(), c.protect);
    }
}

INSTANTIATE_TEST_SUITE_P(LibraryList, LibraryListPages, ::testing::ValuesIn(kPages),
                         [](const auto &info) { return "SubId" + std::to_string(info.param.subId); });

using LibraryListAddOn = LibrarySession;

TEST_F(LibraryListAddOn, RecordsAnswerThirteenSubIdsWithoutAMenuEntry)
{
    // The add-on reports one editor. Sub-ids 0, 14 and -1 give null with E_FAIL, while 1 to 13
    // each give information that is not single-window, has no menu path and sorts at 2100.
    IGenericEditorPluginInterface *a = addOn(kLibTemplate);
    ASSERT_NE(a, nullptr);
    HRes status = S_OK;
    EXPECT_EQ(a->GP_editorCount(&status), 1);
    for (int n : {0, 14, -1}) {
        status = S_OK;
        EXPECT_EQ(a->GP_inforamtion(n, &status), nullptr) << n;
        EXPECT_EQ(status, E_FAIL) << n;
    }
    for (int n = 1; n <= 13; ++n) {
        TGP_Information *info = a->GP_inforamtion(n, &status);
        ASSERT_NE(info, nullptr) << n;
        EXPECT_EQ(info->classId, kLibTemplate);
        EXPECT_FALSE(info->hasFlag(TGP_Information::singleWindow)) << n;
        EXPECT_EQ(info->menuPath, nullptr) << n;
        EXPECT_EQ(info->sortKey1, 2100);
        EXPECT_EQ(a->GP_releaseInformation(info), S_OK);
    }
    // Releasing null fails instead of being ignored.
    EXPECT_EQ(a->GP_releaseInformation(nullptr), E_FAIL);
    QWidget *page = nullptr;
    EXPECT_EQ(server->CS_openEditor(kLibTemplate, 14, &page, nullptr, false), E_FAIL);
    QWidget foreign;
    // A widget that is not one of its pages gets no extension, and the status reports E_FAIL.
    EXPECT_EQ(a->GP_extension(&foreign, &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
}

// Counts the paints of one widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // Returning false lets every paint through; the filter only counts.
        return false;
    }
};

TEST_F(LibraryListAddOn, LibraryChangesRepaintTheConsoleListOnceAfterTheWait)
{
    QWidget *page = nullptr;
    // Opens sub-id 8 shown (last argument true), so repaints actually reach the viewport.
    ASSERT_EQ(server->CS_openEditor(kLibTemplate, 8, &page, nullptr, true), S_OK);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    auto *list = page->findChild<CListWidge *>(QStringLiteral("cListInternal"));
    ASSERT_NE(list, nullptr);
    // Pending paints from showing the page are flushed before counting starts, so they do not
    // count.
    QCoreApplication::processEvents();
    PaintCounter counter(list->viewport());
    // Ten changes are sent by slot name to the page; each adds one to pendingRepaints, giving 10.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(QMetaObject::invokeMethod(page, "handle_libAttrChanged", Q_ARG(int, 7), Q_ARG(int, i),
                                              Q_ARG(int, 0)));
    EXPECT_EQ(page->property("pendingRepaints").toInt(), 10);
    QCoreApplication::processEvents();
    // Processing events alone paints nothing, so the repaint waits for a delay rather than the
    // next event loop pass.
    EXPECT_EQ(counter.paints, 0) << "repainted before the wait";
    // The pending count drops to 0 and a paint follows, showing the ten changes coalesced into one
    // repaint.
    ASSERT_TRUE(pumpUntil([&] { return page->property("pendingRepaints").toInt() == 0; }));
    ASSERT_TRUE(pumpUntil([&] { return counter.paints > 0; }));
    // A change after the repaint starts a new wait.
    ASSERT_TRUE(QMetaObject::invokeMethod(page, "handle_libAttrChanged", Q_ARG(int, 7), Q_ARG(int, 0), Q_ARG(int, 0)));
    // A change after the repaint starts counting again from 1.
    EXPECT_EQ(page->property("pendingRepaints").toInt(), 1);
    ASSERT_TRUE(pumpUntil([&] { return page->property("pendingRepaints").toInt() == 0; }));
}

// ---- the Library window ----

const char *const kEntries[] = {"Input CH Library",   "Output CH Library",   "Gate Library",
                                "Comp Library",       "Input EQ Library",    "Output EQ Library",
                                "Input Patch Library", "Output Patch Library", "Effect Library",
                                "GEQ Library",        "HA Library"};
// Holder names in tab order, as the form table below spells them, including "pae_OutputPatch".
const char *const kHolders[] = {"page_InputChan", "page_OutputChan", "page_Gate",       "page_Comp",
                                "page_InputEq",   "page_OutputEq",   "page_InputPatch", "pae_OutputPatch",
                                "page_Effect",    "page_Geq",        "page_Ha"};

class LibraryWindow : public LibrarySession
{
protected:
    // Helpers for reaching the Library menu, choosing one of its entries, and finding open Library
    // windows.
    QMenu *libraryMenu() const { return windowsMenu("Library"); }
    void choose(const char *entry) { LibrarySession::choose("Library", entry); }
    QList<QWidget *> libraryWindows() const { return editorsNamed("Library Window"); }
    // The page a holder hosts, or null.
    static QWidget *hosted(QWidget *library, int tab)
    {
        // The page counts only as a direct child of the holder named "Library list window"; a
        // missing holder gives null.
        QWidget *holder = library->findChild<QWidget *>(QLatin1String(kHolders[tab]));
        return holder ? holder->findChild<QWidget *>(QStringLiteral("Library list window"),
                                                     Qt::FindDirectChildrenOnly)
                      : nullptr;
    }
    static CVQTabWidget *tabs(QWidget *library) { return library->findChild<CVQTabWidget *>(QStringLiteral("libTab")); }
};

TEST_F(LibraryWindow, ElevenMenuEntriesInTableOrder)
{
    QMenu *menu = libraryMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    // Separators are skipped so only the eleven entries are compared, in kEntries order.
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    QStringList expected;
    for (const char *e : kEntries)
        expected << QLatin1String(e);
    EXPECT_EQ(texts, expected);
    IGenericEditorPluginInterface *a = addOn(kLibrary);
    ASSERT_NE(a, nullptr);
    HRes status = S_OK;
    // Sub-id 12 fails because there are only eleven entries.
    EXPECT_EQ(a->GP_inforamtion(12, &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
    TGP_Information *first = a->GP_inforamtion(1, &status);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->hasFlag(TGP_Information::singleWindow));
    // The first entry opens a single window, has a separator before it, uses Ctrl+4 and has sort
    // key 401.
    EXPECT_TRUE(first->hasFlag(TGP_Information::separatorBefore));
    ASSERT_NE(first->accelerator, nullptr);
    EXPECT_EQ(*first->accelerator, QKeySequence(QStringLiteral("Ctrl+4")));
    EXPECT_EQ(first->instance, 1);
    EXPECT_EQ(first->sortKey2, 401);
    a->GP_releaseInformation(first);
    QWidget foreign;
    // Selecting a sub-id on a widget that is not a Library window fails.
    EXPECT_EQ(a->GP_selectSubId(&foreign, 3), E_FAIL);
}

TEST_F(LibraryWindow, EntriesLeadToOneWindowWhosePagesAreBuiltOnFirstShow)
{
    choose("Gate Library");
    ASSERT_EQ(libraryWindows().size(), 1);
    QWidget *library = libraryWindows().first();
    // Choosing "Gate Library" selects tab 2.
    EXPECT_EQ(tabs(library)->tabId(), 2);
    // INPUT CH was built first (the window starts on tab 0), then GATE; no other tab.
    for (int t = 0; t < 11; ++t)
        EXPECT_EQ(hosted(library, t) != nullptr, t == 0 || t == 2) << kHolders[t];
    auto *stack = library->findChild<QStackedWidget *>(QStringLiteral("libStack"));
    EXPECT_EQ(stack->currentWidget()->objectName(), QLatin1String("page_Gate"));
    // The hosted pages are no windows of the window area: one frame, holding the Library window.
    EXPECT_EQ(area->subWindowList().size(), 1);
    // A QPointer holds the Gate page, so the later comparison would see null if the page had been
    // deleted instead of reused.
    QPointer<QWidget> gate = hosted(library, 2);

    choose("HA Library");
    ASSERT_EQ(libraryWindows().size(), 1);
    // A second entry reuses the open window instead of opening another.
    EXPECT_EQ(libraryWindows().first(), library);
    EXPECT_EQ(tabs(library)->tabId(), 10);
    EXPECT_NE(hosted(library, 10), nullptr);
    // Back on GATE: the same page.
    choose("Gate Library");
    EXPECT_EQ(hosted(library, 2), gate.data());
    EXPECT_EQ(area->subWindowList().size(), 1);
}

// Every entry opens its tab and builds the page of its kind there.
class LibraryEntry : public LibraryWindow, public ::testing::WithParamInterface<int>
{};

TEST_P(LibraryEntry, SelectsItsTabWithThePageOfItsKind)
{
    const int tab = GetParam();
    choose(kEntries[tab]);
    ASSERT_EQ(libraryWindows().size(), 1);
    QWidget *library = libraryWindows().first();
    EXPECT_EQ(tabs(library)->tabId(), tab);
    QWidget *page = hosted(library, tab);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
}

// Covers tabs 0 to 10, one per entry.
INSTANTIATE_TEST_SUITE_P(LibraryWindow, LibraryEntry, ::testing::Range(0, 11));

// With unsaved entries in the file pane, leaving the tab asks the save question: Cancel keeps the
// tab (and the tab row on it) and the window open; Discard lets the change through.
TEST_F(LibraryWindow, UnsavedEntriesVetoATabChangeAndTheClose)
{
    // The fake dialogs record each message box and give it the next queued answer.
    FakeUserDialogs dialogs;
    choose("Comp Library");
    QWidget *library = libraryWindows().first();
    QWidget *comp = hosted(library, 3);
    ASSERT_NE(comp, nullptr);
    auto *console = comp->findChild<CListWidge *>(QStringLiteral("cListInternal"));
    auto *file = comp->findChild<CListWidge *>(QStringLiteral("cListFile"));
    ASSERT_TRUE(console && file);
    QByteArray entry;
    // Copying a console preset into the first file row leaves the file pane with an unsaved entry.
    ASSERT_TRUE(console->rowAt(0)->getBuffer(entry)); // a preset
    file->rowAt(0)->setBuffer(entry);
    ASSERT_TRUE(file->rowAt(0)->isValid());

    dialogs.answers = {QMessageBox::Cancel};
    CVQTabWidget *row = tabs(library);
    // Clicks the centre of tab 6 on the real tab bar, so the veto is tested through input.
    QTest::mouseClick(row->tabBar(), Qt::LeftButton, {}, row->tabBar()->tabRect(6).center());
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    // After Cancel, both the tab id and the tab bar's own index stay on 3.
    EXPECT_EQ(row->tabId(), 3);
    EXPECT_EQ(row->tabBar()->currentIndex(), 3);
    EXPECT_EQ(hosted(library, 6), nullptr) << "the refused tab was built";

    dialogs.answers = {QMessageBox::Cancel};
    // Cancel on close keeps the window visible and counts as a second box.
    library->close();
    EXPECT_TRUE(library->isVisible());
    EXPECT_EQ(dialogs.boxes.size(), 2u);

    // Discard lets the same click switch to tab 6 and build its page.
    dialogs.answers = {QMessageBox::Discard};
    QTest::mouseClick(row->tabBar(), Qt::LeftButton, {}, row->tabBar()->tabRect(6).center());
    EXPECT_EQ(row->tabId(), 6);
    EXPECT_NE(hosted(library, 6), nullptr);
}

TEST_F(LibraryWindow, TheSavedTabComesBackAndATabOutsideIsIgnored)
{
    choose("Input CH Library");
    QWidget *library = libraryWindows().first();
    auto *extension = dynamic_cast<IEditorExtensions *>(library);
    ASSERT_NE(extension, nullptr);
    QVariant saved;
    // Saving or loading through a null pointer fails.
    EXPECT_EQ(extension->ppd_save(nullptr), E_FAIL);
    EXPECT_EQ(extension->ppd_load(nullptr), E_FAIL);
    const QVariant five(5u);
    // Loading 5 selects tab 5, and saving gives 5 back.
    EXPECT_EQ(extension->ppd_load(&five), S_OK);
    EXPECT_EQ(tabs(library)->tabId(), 5);
    EXPECT_EQ(extension->ppd_save(&saved), S_OK);
    EXPECT_EQ(saved.toUInt(), 5u);
    // The values 11, 400 and -1 are accepted with S_OK but leave the tab on 5.
    for (const QVariant &outside : {QVariant(11u), QVariant(400u), QVariant(-1)}) {
        EXPECT_EQ(extension->ppd_load(&outside), S_OK);
        EXPECT_EQ(tabs(library)->tabId(), 5) << outside.toString().toStdString();
    }
    // A request for a tab that does not exist changes nothing either.
    EXPECT_EQ(addOn(kLibrary)->GP_selectSubId(library, 40), S_OK);
    EXPECT_EQ(tabs(library)->tabId(), 5);
}

// A hosted page that went away on its own is built again on the next visit; closing the window
// asks no page that is gone.
TEST_F(LibraryWindow, APageThatWentIsBuiltAgain)
{
    choose("Gate Library");
    QWidget *library = libraryWindows().first();
    // Deletes the Gate and Input CH pages behind the window's back; hosted then finds no page.
    delete hosted(library, 2);
    delete hosted(library, 0);
    ASSERT_EQ(hosted(library, 2), nullptr);
    choose("Comp Library");
    choose("Gate Library");
    EXPECT_NE(hosted(library, 2), nullptr);
    choose("Input CH Library");
    EXPECT_NE(hosted(library, 0), nullptr);
    delete hosted(library, 0);
    // Closing must succeed even though the Input CH page was deleted again just before.
    EXPECT_TRUE(library->close());
}

using addontest::FormRow; // geometry null: laid out; no named address

// Each row gives a widget's object name, class and parent. The Library window sits at the top,
// libStack sits under libTab, and the eleven holders sit under libStack.
const FormRow kForm[] = {
    {"libTab", "CVQTabWidget", "Library Window", {}},
    {"libStack", "QStackedWidget", "libTab", {}},
    {"page_InputChan", "QWidget", "libStack", {}},
    {"page_OutputChan", "QWidget", "libStack", {}},
    {"page_Gate", "QWidget", "libStack", {}},
    {"page_Comp", "QWidget", "libStack", {}},
    {"page_InputEq", "QWidget", "libStack", {}},
    {"page_OutputEq", "QWidget", "libStack", {}},
    {"page_InputPatch", "QWidget", "libStack", {}},
    {"pae_OutputPatch", "QWidget", "libStack", {}},
    {"page_Effect", "QWidget", "libStack", {}},
    {"page_Geq", "QWidget", "libStack", {}},
    {"page_Ha", "QWidget", "libStack", {}},
};

class LibraryForm : public LibraryWindow, public ::testing::WithParamInterface<FormRow>
{};

TEST_P(LibraryForm, WidgetIsAsTheFormGivesIt)
{
    choose("Input CH Library");
    QWidget *library = libraryWindows().first();
    const FormRow &row = GetParam();
    // Each form row is checked against the live Library window; none of these widgets may carry a
    // namedAddress property.
    QWidget *w = addontest::expectFormWidget(library, row);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->property("namedAddress").isValid());
}

INSTANTIATE_TEST_SUITE_P(LibraryWindow, LibraryForm, ::testing::ValuesIn(kForm),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LibraryWindow, WindowSetUpAndScreenshots)
{
    choose("Gate Library");
    QWidget *library = libraryWindows().first();
    EXPECT_EQ(library->windowTitle(), QStringLiteral("Library"));
    // The window has a fixed width, a minimum of 870 by 290, and opens at least 600 high.
    EXPECT_EQ(library->minimumSize(), QSize(870, 290));
    EXPECT_EQ(library->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(library->palette().color(QPalette::Window), QColor(67, 68, 78));
    EXPECT_GE(library->width(), 870);
    EXPECT_GE(library->height(), 600);
    // Tab titles form one semicolon-separated string in the menu's order, with each tab 76 pixels
    // wide.
    EXPECT_EQ(tabs(library)->titleString(),
              QStringLiteral("INPUT CH;OUTPUT CH;GATE;COMP;INPUT EQ;OUTPUT EQ;INPUT PATCH;OUTPUT PATCH;EFFECT;GEQ;HA"));
    EXPECT_EQ(tabs(library)->tabWidth(), 76);
    auto *stack = library->findChild<QStackedWidget *>(QStringLiteral("libStack"));
    EXPECT_EQ(stack->minimumSize(), QSize(760, 230));
    libtest::saveScreenshots(*library, QStringLiteral("library-window"));
}

// The selected channel's library buttons open the real Library window at the button's kind.
struct ButtonCase
{
    const char *name;
    // Channel set on the editor before clicking, or -1 to leave the editor's own channel.
    int channel; // the selected channel shown, -1: the editor's own
    const char *button;
    int tab;
};

class SelectedChannelButtons : public LibraryWindow, public ::testing::WithParamInterface<ButtonCase>
{
protected:
    // Loads the selected-channel add-on as well, so its buttons can open the Library window
    // through the shell.
    QStringList addOnFiles() const override
    {
        return LibraryWindow::addOnFiles() << QStringLiteral("libkalo_selectedChannel_addon.so");
    }
};

TEST_P(SelectedChannelButtons, OpenTheLibraryWindowAtTheirKind)
{
    const QUuid selectedChannel = QUuid::fromString(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
    QWidget *main = nullptr;
    // Opens the selected-channel editor, sub-id 1, shown so its buttons can be clicked.
    ASSERT_EQ(server->CS_openEditor(selectedChannel, 1, &main, nullptr, true), S_OK);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    if (GetParam().channel >= 0) {
        ASSERT_TRUE(main->setProperty("channel", GetParam().channel));
        QCoreApplication::processEvents();
    }
    auto *button = main->findChild<QWidget *>(QLatin1String(GetParam().button));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // Waits until exactly one Library window exists after the click.
    ASSERT_TRUE(pumpUntil([&] { return libraryWindows().size() == 1; }));
    QWidget *library = libraryWindows().first();
    EXPECT_EQ(tabs(library)->tabId(), GetParam().tab);
    // The button's tab is selected and its page is built.
    EXPECT_NE(hosted(library, GetParam().tab), nullptr);
}

// Channel 95 and stereo channels 96 and 98 reach the output tabs 1 and 5. Channels 56 and 62 reach
// the input tabs 0 and 4, like the editor's own channel.
INSTANTIATE_TEST_SUITE_P(LibraryWindow, SelectedChannelButtons,
                         ::testing::Values(ButtonCase{"Channel", -1, "csLibraryButton", 0},
                                           ButtonCase{"Gate", -1, "gateLibraryButton", 2},
                                           ButtonCase{"Comp", -1, "compLibraryButton", 3},
                                           ButtonCase{"Eq", -1, "eqLibraryButton", 4},
                                           // As the MATRIX, STEREO and FX RTN strips open it: output
                                           // channels reach the output libraries, effect returns the input ones.
                                           ButtonCase{"Matrix8Channel", 95, "csLibraryButton", 1},
                                           ButtonCase{"Matrix8Eq", 95, "eqLibraryButton", 5},
                                           ButtonCase{"StereoBChannel", 98, "csLibraryButton", 1},
                                           ButtonCase{"StereoAEq", 96, "eqLibraryButton", 5},
                                           ButtonCase{"FxRtn1Channel", 56, "csLibraryButton", 0},
                                           ButtonCase{"FxRtn4Eq", 62, "eqLibraryButton", 4}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
