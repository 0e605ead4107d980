// The scene window add-on with the library list and recall-safe add-ons, loaded through the shell
// from the plug-in folder: the menu entries and the one window, the hosted pages, the tab veto of
// an unsaved scene file, the saved tab, the fade-time page over the console memory, the form, the
// images and screenshots.
#include "common/testpaths.h"
#include "librarysession.h"

#include "libraryfixture.h"
#include "../../utilities/fakeuserdialogs.h"
#include "console/memapi/mirelimemapi.h"
#include "addons/common/manifestcheck.h"
#include "imagemanifest.h"
#include "memapi/ieditorextensions.h"
#include "memapi/tmemproxy.h"
#include "memapi/tparaminfo.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/clistwidge.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/ctextslider.h"
#include "widgets/controls/cvqtabwidget.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>

#include <memory>

using namespace librarysession;

namespace {

// The scene add-on's class id, matched against `info->classId` and used to look the add-on up.
const QUuid kScene = QUuid::fromString(QStringLiteral("{5F6C011C-83DC-4D07-8B6C-618FB7192221}"));

// These tables are indexed by tab number, from 0 (Scene Memory) to 3 (Fade Time).
const char *const kEntries[] = {"Scene Memory", "Event List", "Recall Safe", "Fade Time"};
const char *const kPages[] = {"page_SceneMemory", "page_EventList", "page_RecallSafe", "page_FadeTime"};
// There are only three editor names because the fade-time page hosts no editor, so callers pass
// tabs below 3 to `hosted`.
const char *const kEditors[] = {"PatchEditorWindow", "Event list window", "RecallSafe"};

class SceneSession : public LibrarySession
{
protected:
    QStringList addOnFiles() const override
    {
        // The scene window hosts the library list and the recall-safe editor, so all three add-ons
        // are loaded. `SceneWithoutLibraryList` drops the first.
        return {QStringLiteral("libkalo_libtemplate_addon.so"), QStringLiteral("libkalo_recallsafe_addon.so"),
                QStringLiteral("libkalo_scene_addon.so")};
    }

    QMenu *sceneMenu() const { return windowsMenu("Scene"); }
    void choose(const char *entry) { LibrarySession::choose("Scene", entry); }
    QList<QWidget *> sceneWindows() const { return editorsNamed("SceneWindow"); }
    // Opens the window at `entry` and answers it.
    QWidget *open(const char *entry = "Fade Time")
    {
        // The test expects exactly one SceneWindow after choosing the entry, and it waits until
        // that window is exposed.
        choose(entry);
        const QList<QWidget *> windows = sceneWindows();
        EXPECT_EQ(windows.size(), 1);
        if (windows.isEmpty())
            return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(windows.first()));
        return windows.first();
    }
    // The editor hosted by tab t, or null.
    static QWidget *hosted(QWidget *scene, int tab)
    {
        // Only a direct child of the page with the editor's object name counts, so deeper widgets
        // of the same name are ignored.
        QWidget *page = scene->findChild<QWidget *>(QLatin1String(kPages[tab]));
        return page ? page->findChild<QWidget *>(QLatin1String(kEditors[tab]), Qt::FindDirectChildrenOnly) : nullptr;
    }
    static CVQTabWidget *tabs(QWidget *scene) { return scene->findChild<CVQTabWidget *>(QStringLiteral("SceneTab")); }
    // An unbound window reports -1 here, as `UnboundTheWindowWritesNothing` checks.
    static int currentTab(QWidget *scene) { return scene->property("currentTab").toInt(); }
    static void clickTab(QWidget *scene, int tab)
    {
        CVQTabBar *bar = tabs(scene)->tabBar();
        // The click lands in the middle of the tab's rectangle, so the tab bar's own click path
        // runs, including any veto.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }

    // --- the console memory ---
    MirelIMemAPI &console() const { return *static_cast<MirelIMemAPI *>(api); }
    IMemAPI::TSymbolQuery symbol(const QString &name) const
    {
        // The Latin-1 bytes are held in `text` so the pointer given to the memory API stays valid
        // during the call. The null-named second row ends the query list.
        const QByteArray text = name.toLatin1();
        IMemAPI::TSymbolQuery rows[] = {{text.constData()}, {nullptr}};
        api->MAPI_translateSymbolicNames(rows);
        return rows[0];
    }
    int read(const QString &name, int channel) const
    {
        const IMemAPI::TSymbolQuery s = symbol(name);
        // The channel is narrowed to short for the memory API call.
        return api->MAPI_getIndParam(s.element, s.param, short(channel), false);
    }
    void write(const QString &name, int channel, int v) const
    {
        const IMemAPI::TSymbolQuery s = symbol(name);
        // All dirty flags are passed with no post step. The assert returns only from this helper,
        // naming the parameter on failure.
        ASSERT_EQ(api->MAPI_setIndParam(s.element, s.param, short(channel), v, api->MAPI_dirtyAllFlags(),
                                        IMemAPI::kPostNone),
                  S_OK)
            << name.toStdString();
    }
    // True when `w` is bound to the parameter that the named address `text` names (once bound, a
    // control keeps its parsed address only).
    bool boundTo(QObject *w, const QString &text) const
    {
        // A bound control keeps its parsed address list, and only its first entry is compared.
        auto *proxy = dynamic_cast<TMemProxy *>(w);
        if (!proxy || proxy->parsedAddress().count < 1)
            return false;
        const IMemAPI::TSingleAddress &a = proxy->parsedAddress().entries[0];
        const IMemAPI::TSymbolQuery s = symbol(text.mid(2));
        // The address text starts with two hex digits of the channel, so
        // "01kInputFadeTime/kFadeLevelOn" means channel 1 and the symbol after those two
        // characters.
        return a.element == s.element && a.param == s.param && a.channel == text.left(2).toInt(nullptr, 16);
    }
    // The number of undo steps the console memory currently holds.
    qsizetype undoCount() const { return console().undoData().size(); }
    qsizetype newestUndoRecords() const
    {
        qsizetype records = 0;
        // Reads the newest undo step as a stream of `TParamInfo` records and counts them until the
        // stream ends or fails to read.
        QDataStream in(console().undoData().last()->data());
        while (!in.atEnd()) {
            TParamInfoReader r(&in);
            if (in.status() != QDataStream::Ok)
                break;
            ++records;
        }
        return records;
    }

    // A click with the pressed look waited out, so the next click is taken.
    static void click(QWidget *w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        // A button without a `clickDelayTimer` child returns right after the click; otherwise the
        // helper waits for that timer to stop.
        if (auto *timer = w->findChild<QTimer *>(QStringLiteral("clickDelayTimer"), Qt::FindDirectChildrenOnly)) {
            ASSERT_TRUE(pumpUntil([timer] { return !timer->isActive(); }));
        }
    }
};

// ---- the add-on and its one window ----

using SceneAddOnRecords = SceneSession;

TEST_F(SceneAddOnRecords, FourEntriesOfOneWindowAndBadArgumentsRefused)
{
    QMenu *menu = sceneMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    // Separators are skipped, so only the four entries must appear, in order.
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts, QStringList({"Scene Memory", "Event List", "Recall Safe", "Fade Time"}));

    IGenericEditorPluginInterface *a = addOn(kScene);
    ASSERT_NE(a, nullptr);
    HRes status = E_FAIL;
    // The add-on reports four entries, numbered 1 to 4 in `GP_inforamtion`.
    EXPECT_EQ(a->GP_editorCount(&status), 4);
    EXPECT_EQ(status, S_OK);
    for (int n = 1; n <= 4; ++n) {
        TGP_Information *info = a->GP_inforamtion(n, &status);
        ASSERT_NE(info, nullptr) << n;
        EXPECT_EQ(status, S_OK);
        EXPECT_EQ(info->classId, kScene);
        EXPECT_EQ(*info->title, QStringLiteral("Scene"));
        // The path joins its levels with "[/]"; entry 4, for example, gives
        // "&Windows[/]Scene[/]Fade Time".
        EXPECT_EQ(*info->menuPath, QStringLiteral("&Windows[/]Scene[/]") + QLatin1String(kEntries[n - 1]));
        // Only the first entry carries an accelerator.
        EXPECT_EQ(info->accelerator != nullptr, n == 1);
        if (info->accelerator) {
            EXPECT_EQ(*info->accelerator, QKeySequence(QStringLiteral("Ctrl+Alt+3")));
        }
        EXPECT_EQ(info->sortKey1, 1100);
        // The second sort key orders the entries 101 to 104 under the shared key 1100.
        EXPECT_EQ(info->sortKey2, 100 + n);
        EXPECT_EQ(info->flagBits, 0x8000) << "only the single-window bit";
        EXPECT_STREQ(info->windowControlId, "SCENE___");
        EXPECT_EQ(info->instance, 1);
        EXPECT_EQ(info->delegate, nullptr);
        EXPECT_EQ(info->subId, 0);
        EXPECT_EQ(a->GP_releaseInformation(info), S_OK);
    }
    // The status is reset to S_OK before each call, so the E_FAIL seen afterwards must have been
    // written by the add-on.
    for (int n : {0, 5, -1}) {
        status = S_OK;
        EXPECT_EQ(a->GP_inforamtion(n, &status), nullptr) << n;
        EXPECT_EQ(status, E_FAIL) << n;
    }
    // The add-on refuses null and foreign widgets, and it does not implement UI events.
    EXPECT_EQ(a->GP_releaseInformation(nullptr), E_FAIL);
    EXPECT_EQ(a->GP_selectSubId(nullptr, 1), E_FAIL);
    QWidget foreign;
    EXPECT_EQ(a->GP_selectSubId(&foreign, 1), E_FAIL);
    EXPECT_EQ(a->GP_extension(&foreign, &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
    EXPECT_EQ(a->GP_uiEvent(0), E_NOTIMPL);
}

// Every entry opens the one window at its tab; the scene list is hosted first (the start tab).
class SceneEntry : public SceneSession, public ::testing::WithParamInterface<int>
{};

TEST_P(SceneEntry, OpensTheOneWindowAtItsTab)
{
    // Runs once per tab, 0 to 3.
    const int tab = GetParam();
    QWidget *scene = open(kEntries[tab]);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(tabs(scene)->tabId(), tab);
    EXPECT_EQ(currentTab(scene), tab);
    auto *stack = scene->findChild<QStackedWidget *>(QStringLiteral("widgetStack"));
    EXPECT_EQ(stack->currentWidget()->objectName(), QLatin1String(kPages[tab]));
    // The scene list (tab 0) is hosted at once, along with the chosen tab's editor. Other pages
    // stay empty until shown.
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(hosted(scene, t) != nullptr, t == 0 || t == tab) << kPages[t];
    // Hosted editors are plain children of their pages, drawn with the window, never windows of their own.
    for (int t : {0, tab})
        if (t < 3) {
            EXPECT_FALSE(hosted(scene, t)->isHidden()) << kPages[t];
            EXPECT_FALSE(hosted(scene, t)->isWindow()) << kPages[t];
        }
    // The hosted editors are no windows of the window area.
    EXPECT_EQ(area->subWindowList().size(), 1);

    // Another entry re-activates the same window and only changes the tab.
    const int other = (tab + 2) % 4;
    choose(kEntries[other]);
    ASSERT_EQ(sceneWindows().size(), 1);
    EXPECT_EQ(sceneWindows().first(), scene);
    EXPECT_EQ(tabs(scene)->tabId(), other);
    EXPECT_EQ(area->subWindowList().size(), 1);
}

// Test names come from the page names.
INSTANTIATE_TEST_SUITE_P(Scene, SceneEntry, ::testing::Range(0, 4),
                         [](const auto &info) { return std::string(kPages[info.param]); });

TEST_F(SceneSession, ExtensionsAnswerAsTheContractSays)
{
    QWidget *scene = open("Scene Memory");
    ASSERT_NE(scene, nullptr);
    IGenericEditorPluginInterface *a = addOn(kScene);
    HRes status = E_FAIL;
    // The extension interface belongs to this window and names the scene add-on as its module.
    IEditorExtensions *extension = a->GP_extension(scene, &status);
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(status, S_OK);
    IGenericEditorPluginInterface *module = nullptr;
    EXPECT_EQ(extension->EX_module(&module), S_OK);
    EXPECT_EQ(module, a);
    EXPECT_EQ(extension->EX_module(nullptr), E_FAIL);
    EXPECT_EQ(extension->EX_execute(), E_NOTIMPL);
    // Bound once: a second call with the same memory API changes nothing.
    QPointer<QWidget> list = hosted(scene, 0);
    EXPECT_EQ(extension->EX_postInitialize(api), S_OK);
    EXPECT_EQ(hosted(scene, 0), list.data());
    EXPECT_EQ(scene->windowTitle(), QStringLiteral("Scene"));
    EXPECT_EQ(scene->testAttribute(Qt::WA_DeleteOnClose), true);
}

// A window the shell has not bound yet shows no tab, hosts nothing, and its set and clear buttons
// neither write nor push an undo step.
TEST_F(SceneSession, UnboundTheWindowWritesNothing)
{
    HRes status = E_FAIL;
    // The window is created straight from the add-on, outside the shell. The unique_ptr owns it
    // because no window area does.
    std::unique_ptr<QWidget> scene(addOn(kScene)->GP_create(4, &status));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(scene->objectName(), QStringLiteral("SceneWindow"));
    scene->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.get()));
    EXPECT_EQ(currentTab(scene.get()), -1);
    // The undo count is taken before the clicks so any pushed step would show.
    const qsizetype undos = undoCount();
    for (const char *name : {"setAll_Input", "setAll_Output"})
        click(scene->findChild<QWidget *>(QLatin1String(name)));
    QCoreApplication::processEvents();
    EXPECT_EQ(undoCount(), undos);
    // Channel 0 of both fade switches stays 0, so no write reached the memory.
    EXPECT_EQ(read(QStringLiteral("kInputFadeTime/kFadeLevelOn"), 0), 0);
    EXPECT_EQ(read(QStringLiteral("kMixFadeTime/kFadeLevelOn"), 0), 0);
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(hosted(scene.get(), t), nullptr);
}

// The saved tab comes back with its page hosted; a saved value that names no tab changes nothing.
TEST_F(SceneSession, TheSavedTabComesBackAndATabOutsideIsIgnored)
{
    QWidget *scene = open("Recall Safe");
    ASSERT_NE(scene, nullptr);
    auto *extension = dynamic_cast<IEditorExtensions *>(scene);
    ASSERT_NE(extension, nullptr);
    // Null pointers are refused in both directions.
    EXPECT_EQ(extension->ppd_save(nullptr), E_FAIL);
    EXPECT_EQ(extension->ppd_load(nullptr), E_FAIL);
    QVariant saved;
    EXPECT_EQ(extension->ppd_save(&saved), S_OK);
    // The saved value is the tab number, 2 for RECALL SAFE.
    EXPECT_EQ(saved.toUInt(), 2u);
    clickTab(scene, 1);
    ASSERT_EQ(currentTab(scene), 1);
    EXPECT_EQ(extension->ppd_load(&saved), S_OK);
    EXPECT_EQ(tabs(scene)->tabId(), 2);
    // Numbers outside 0 to 3 and a string that is no number are all accepted with S_OK but leave
    // the tab where it was.
    for (const QVariant &outside :
         {QVariant(4u), QVariant(400u), QVariant(-1), QVariant(0xFFFFFFFFu), QVariant(QStringLiteral("x"))}) {
        EXPECT_EQ(extension->ppd_load(&outside), S_OK);
        EXPECT_EQ(tabs(scene)->tabId(), 2) << outside.toString().toStdString();
        EXPECT_EQ(currentTab(scene), 2) << outside.toString().toStdString();
    }
    // A sub-id of 9 is answered with S_OK without moving off tab 2.
    EXPECT_EQ(addOn(kScene)->GP_selectSubId(scene, 9), S_OK);
    EXPECT_EQ(currentTab(scene), 2);

    // Through the document's window layout: the window comes back on RECALL SAFE.
    QByteArray layout;
    // The layout is saved, every editor is closed, and the layout is loaded again, so the window
    // is rebuilt from the saved data alone.
    ASSERT_EQ(saveLayout(layout), S_OK);
    server->CS_closeEditor(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return sceneWindows().isEmpty(); }));
    ASSERT_EQ(loadLayout(layout), S_OK);
    EXPECT_TRUE(server->UI_reopenSavedEditorWindows());
    ASSERT_TRUE(pumpUntil([&] { return sceneWindows().size() == 1; }));
    QWidget *again = sceneWindows().first();
    EXPECT_EQ(currentTab(again), 2);
    EXPECT_NE(hosted(again, 2), nullptr);
    EXPECT_NE(hosted(again, 0), nullptr) << "the start tab hosts the scene list first";
}

// With a scene in the file pane that was never saved, leaving SCENE MEMORY or closing the window
// asks the scene list first: Cancel keeps the tab (and the window), Discard lets the change through.
TEST_F(SceneSession, AnUnsavedSceneFileVetoesTheTabChangeAndTheClose)
{
    // The fake dialogs record each message box and answer it from `answers`.
    FakeUserDialogs dialogs;
    QWidget *scene = open("Scene Memory");
    ASSERT_NE(scene, nullptr);
    QWidget *list = hosted(scene, 0);
    ASSERT_NE(list, nullptr);
    auto *consoleList = list->findChild<CListWidge *>(QStringLiteral("cListInternal"));
    auto *file = list->findChild<CListWidge *>(QStringLiteral("cListFile"));
    ASSERT_TRUE(consoleList && file);
    QByteArray entry;
    // Copying the console's first record into file row 1 gives the file pane a scene that was
    // never saved.
    ASSERT_TRUE(consoleList->rowAt(0)->getBuffer(entry));
    file->rowAt(1)->setBuffer(entry);
    ASSERT_TRUE(file->rowAt(1)->isValid());

    dialogs.answers = {QMessageBox::Cancel};
    // With Cancel, one box is shown, and the tab stays 0 on the tab widget, its bar and the window
    // property.
    clickTab(scene, 3);
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(tabs(scene)->tabId(), 0);
    EXPECT_EQ(tabs(scene)->tabBar()->currentIndex(), 0);
    EXPECT_EQ(currentTab(scene), 0);

    dialogs.answers = {QMessageBox::Cancel};
    // Closing is vetoed the same way: the window stays visible after a second box.
    scene->close();
    EXPECT_TRUE(scene->isVisible());
    EXPECT_EQ(dialogs.boxes.size(), 2u);

    dialogs.answers = {QMessageBox::Discard};
    // Discard lets the tab change through, and the event-list editor is built for the new page.
    clickTab(scene, 1);
    EXPECT_EQ(dialogs.boxes.size(), 3u);
    EXPECT_EQ(currentTab(scene), 1);
    EXPECT_NE(hosted(scene, 1), nullptr);

    // Away from SCENE MEMORY nothing is asked, even with data in the file pane again.
    file->rowAt(1)->setBuffer(entry);
    // On tab 1 the close goes through without a new box, even though the file pane holds data
    // again.
    EXPECT_TRUE(scene->close());
    EXPECT_EQ(dialogs.boxes.size(), 3u);
    EXPECT_FALSE(scene->isVisible());
}

// A hosted editor that went away is neither asked nor used, and is built again on its next showing.
TEST_F(SceneSession, AHostedEditorThatWentIsBuiltAgain)
{
    QWidget *scene = open("Event List");
    ASSERT_NE(scene, nullptr);
    // Both hosted editors are deleted directly. Showing tab 0 again must build a new visible list,
    // and tab 1 must rebuild its editor.
    delete hosted(scene, 1);
    delete hosted(scene, 0);
    clickTab(scene, 0);
    ASSERT_EQ(currentTab(scene), 0);
    QWidget *list = hosted(scene, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    clickTab(scene, 1);
    EXPECT_NE(hosted(scene, 1), nullptr);
    clickTab(scene, 0);
    // The list is deleted while its tab is current, and the close still goes through without
    // asking it.
    delete hosted(scene, 0);
    EXPECT_TRUE(scene->close());
    EXPECT_FALSE(scene->isVisible());
}

// Without the library list add-on, SCENE MEMORY and EVENT LIST stay blank; the other two work.
class SceneWithoutLibraryList : public SceneSession
{
protected:
    QStringList addOnFiles() const override
    {
        return {QStringLiteral("libkalo_recallsafe_addon.so"), QStringLiteral("libkalo_scene_addon.so")};
    }
};

TEST_F(SceneWithoutLibraryList, ScenePagesStayBlankAndTheOthersWork)
{
    QWidget *scene = open("Event List");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(currentTab(scene), 1);
    EXPECT_EQ(hosted(scene, 0), nullptr);
    EXPECT_EQ(hosted(scene, 1), nullptr);
    // Without the library list add-on, the event-list page gets no child at all.
    EXPECT_TRUE(scene->findChild<QWidget *>(QStringLiteral("page_EventList"))->children().isEmpty());
    clickTab(scene, 2);
    EXPECT_NE(hosted(scene, 2), nullptr);
    clickTab(scene, 3);
    EXPECT_EQ(currentTab(scene), 3);
    EXPECT_TRUE(scene->close());
}

// ---- the form ----

using addontest::FormRow; // geometry null: laid out

// Each row gives a widget's name, class, parent, geometry and address. A null address means no
// `namedAddress` property, "" means an empty one, and any other text must be bound. Both pan-mode
// buttons share one address.
const FormRow kForm[] = {
    {"SceneTab", "CVQTabWidget", "SceneWindow", {}, nullptr},
    {"widgetStack", "QStackedWidget", "SceneTab", {}, nullptr},
    {"page_SceneMemory", "QWidget", "widgetStack", {}, nullptr},
    {"page_EventList", "QWidget", "widgetStack", {}, nullptr},
    {"page_RecallSafe", "QWidget", "widgetStack", {}, nullptr},
    {"page_FadeTime", "QWidget", "widgetStack", {}, nullptr},
    {"frame48", "QFrame", "page_FadeTime", {}, nullptr},
    {"input_BGroup", "QFrame", "frame48", {15, 83, 303, 336}, nullptr},
    {"stin_BGroup", "QFrame", "frame48", {15, 446, 151, 50}, nullptr},
    {"fxrtn_BGroup", "QFrame", "frame48", {167, 446, 151, 50}, nullptr},
    {"mix_BGroup", "QFrame", "frame48", {356, 84, 303, 164}, nullptr},
    {"matrix_BGroup", "QFrame", "frame48", {356, 277, 303, 50}, nullptr},
    {"stereo_BGroup", "QFrame", "frame48", {356, 355, 75, 50}, nullptr},
    {"dca_BGroup", "QFrame", "frame48", {356, 446, 303, 50}, nullptr},
    {"fading_Button", "COnOffButton", "frame48", {51, 20, 37, 11}, "00kSceneFadeTimeEnable/kFadeLevelOn"},
    {"panning_Button", "COnOffButton", "frame48", {229, 20, 37, 11}, "00kSceneFadeTimeEnable/kFadePanOn"},
    {"allinput_Button", "COnOffButton", "frame48", {269, 14, 81, 11}, "00kSceneFadeTimeEnable/kFadePanMode"},
    {"allinput_Button_2", "COnOffButton", "frame48", {269, 26, 81, 11}, "00kSceneFadeTimeEnable/kFadePanMode"},
    {"setAll_Input", "COnOffButton", "frame48", {224, 53, 51, 11}, ""},
    {"clearAll_Input", "COnOffButton", "frame48", {277, 53, 51, 11}, ""},
    {"setAll_Output", "COnOffButton", "frame48", {566, 53, 51, 11}, ""},
    {"clearAll_Output", "COnOffButton", "frame48", {619, 53, 51, 11}, ""},
};

class SceneForm : public SceneSession, public ::testing::WithParamInterface<FormRow>
{};

TEST_P(SceneForm, WidgetIsAsTheFormGivesIt)
{
    // `open` defaults to FADE TIME, which holds every widget of the form.
    QWidget *scene = open();
    ASSERT_NE(scene, nullptr);
    const FormRow &row = GetParam();
    QWidget *w = addontest::expectFormWidget(scene, row);
    ASSERT_NE(w, nullptr);
    if (!row.address) {
        EXPECT_FALSE(w->property("namedAddress").isValid());
    } else if (*row.address) {
        EXPECT_TRUE(boundTo(w, QLatin1String(row.address)));
    } else {
        EXPECT_TRUE(w->property("namedAddress").toString().isEmpty());
    }
    // Buttons of the form take no focus, cut their image into 3 sub-images and show no text.
    if (auto *b = qobject_cast<COnOffButton *>(w)) {
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(b->nSubImages(), 3);
        EXPECT_TRUE(b->text().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Scene, SceneForm, ::testing::ValuesIn(kForm),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SceneSession, FrameSettings)
{
    QWidget *scene = open();
    ASSERT_NE(scene, nullptr);
    // The minimum size is 870 by 600, while the window comes up at least 608 high.
    EXPECT_EQ(scene->minimumSize(), QSize(870, 600));
    EXPECT_EQ(scene->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    EXPECT_EQ(scene->sizePolicy().verticalPolicy(), QSizePolicy::MinimumExpanding);
    EXPECT_EQ(scene->palette().color(QPalette::Window), QColor(67, 68, 78));
    EXPECT_GE(scene->width(), 870);
    EXPECT_GE(scene->height(), 608);
    // Tab titles are joined with semicolons in tab order.
    EXPECT_EQ(tabs(scene)->titleString(), QStringLiteral("SCENE MEMORY;EVENT LIST;RECALL SAFE;FADE TIME"));
    EXPECT_EQ(tabs(scene)->enblFontColor(), QColor(255, 255, 255));
    EXPECT_EQ(tabs(scene)->disablFontColor(), QColor(170, 170, 170));
    EXPECT_TRUE(tabs(scene)->anchor());
    EXPECT_TRUE(tabs(scene)->widgetStackAnchor());
    EXPECT_EQ(tabs(scene)->widgetStackMarginBottom(), 10);
    auto *frame48 = scene->findChild<QFrame *>(QStringLiteral("frame48"));
    EXPECT_EQ(frame48->maximumSize(), QSize(675, 505));
    // 98 fade strips of three controls.
    EXPECT_EQ(frame48->findChildren<CTextSlider *>().size(), 2 * 98);
    // The eight further buttons are fading, panning, the two pan-mode buttons and the four set-all
    // and clear-all buttons.
    EXPECT_EQ(frame48->findChildren<COnOffButton *>().size(), 98 + 8);
}

// ---- the fade-time page over the console memory ----

struct StripCase
{
    const char *prefix;
    int strip;
    const char *element;
    int channel;
    QPoint at; // the fade button's place in its group
};

// Input strips map to channel strip-1; 48 gives 0x2F. Stereo inputs, effect returns and stereo
// step by two, so stin 3 is 0x30+2*2 = 0x34, fxrtn 4 is 0x38+3*2 = 0x3E and stereo 2 is 0x02.
const StripCase kStrips[] = {
    {"input", 1, "kInputFadeTime", 0x00, {0, 1}},      {"input", 2, "kInputFadeTime", 0x01, {38, 1}},
    {"input", 48, "kInputFadeTime", 0x2F, {266, 286}}, {"stin", 1, "kInputFadeTime", 0x30, {0, 0}},
    {"stin", 3, "kInputFadeTime", 0x34, {76, 0}},      {"fxrtn", 1, "kInputFadeTime", 0x38, {0, 0}},
    {"fxrtn", 4, "kInputFadeTime", 0x3E, {114, 0}},    {"mix", 1, "kMixFadeTime", 0x00, {0, 0}},
    {"mix", 24, "kMixFadeTime", 0x17, {266, 114}},     {"matrix", 8, "kMatrixFadeTime", 0x07, {266, 0}},
    {"stereo", 1, "kStereoFadeTime", 0x00, {0, 0}},    {"stereo", 2, "kStereoFadeTime", 0x02, {38, 0}},
    {"dca", 1, "kDCAFadeTime", 0x00, {0, 0}},          {"dca", 8, "kDCAFadeTime", 0x07, {266, 0}},
};

// The window opened at FADE TIME, and the strip's three controls.
class FadeStrip : public SceneSession, public ::testing::WithParamInterface<StripCase>
{
protected:
    void SetUp() override
    {
        SceneSession::SetUp();
        // Every strip test runs on the FADE TIME page. An assert failing in SetUp stops the test
        // before its body runs.
        ASSERT_NE(scene = open(), nullptr);
        fade = control<COnOffButton>("_Fade");
        time = control<CTextSlider>("_Edit");
        offset = control<CTextSlider>("_Offset");
        ASSERT_TRUE(fade && time && offset);
    }
    template <class T>
    T *control(const char *kind) const
    {
        const StripCase &c = GetParam();
        // Control names join prefix, kind and strip number, for example "input_Fade48".
        return scene->findChild<T *>(QLatin1String(c.prefix) + QLatin1String(kind) + QString::number(c.strip));
    }
    QString address(const char *parameter) const
    {
        const StripCase &c = GetParam();
        // The address is the channel as two upper-case hex digits followed by the element and
        // parameter; channel 0x2F gives "2FkInputFadeTime/kFadeTime".
        return QStringLiteral("%1").arg(c.channel, 2, 16, QLatin1Char('0')).toUpper() + QLatin1String(c.element) +
               u'/' + QLatin1String(parameter);
    }
    QString name(const char *parameter) const
    {
        // The same name without the channel, as `read` and `write` take it.
        return QLatin1String(GetParam().element) + u'/' + QLatin1String(parameter);
    }

    QWidget *scene = nullptr;
    COnOffButton *fade = nullptr;
    CTextSlider *time = nullptr, *offset = nullptr;
};

TEST_P(FadeStrip, ControlsSitInTheirGroupAndAreBoundToTheirChannel)
{
    const StripCase &c = GetParam();
    EXPECT_EQ(fade->parentWidget()->objectName(), QLatin1String(c.prefix) + QStringLiteral("_BGroup"));
    // Each group lays its strip out from the fade button's corner: the time slider sits 13 pixels
    // below it and the offset slider 37 pixels below, both one pixel right.
    EXPECT_EQ(fade->geometry(), QRect(c.at, QSize(37, 11)));
    EXPECT_EQ(time->geometry(), QRect(c.at + QPoint(1, 13), QSize(35, 13)));
    EXPECT_EQ(offset->geometry(), QRect(c.at + QPoint(1, 37), QSize(35, 13)));
    EXPECT_TRUE(boundTo(fade, address("kFadeLevelOn")));
    EXPECT_TRUE(boundTo(time, address("kFadeTime")));
    EXPECT_TRUE(boundTo(offset, address("kFadeStartOffset")));
    for (CTextSlider *s : {time, offset}) {
        EXPECT_EQ(s->focusPolicy(), Qt::ClickFocus);
        EXPECT_EQ(s->rangeDiv(), 10);
        EXPECT_TRUE(s->editable());
        EXPECT_EQ(s->matchLabel(), QStringLiteral("----"));
        EXPECT_TRUE(s->valueLabel().isEmpty());
        EXPECT_EQ(s->palette().color(s->foregroundRole()), QColor(165, 207, 211));
        EXPECT_EQ(s->palette().color(s->backgroundRole()), QColor(49, 50, 119));
    }
}

TEST_P(FadeStrip, WritesItsOwnChannelAndShowsTheMemory)
{
    const StripCase &c = GetParam();
    // The neighbour is the channel below, or channel 1 for channel 0; it must stay 0 to show that
    // each control writes only its own channel.
    const int neighbour = c.channel == 0 ? 1 : c.channel - 1;

    // The fade switch.
    ASSERT_EQ(read(name("kFadeLevelOn"), c.channel), 0);
    click(fade);
    ASSERT_TRUE(pumpUntil([&] { return read(name("kFadeLevelOn"), c.channel) == 1; }));
    EXPECT_EQ(read(name("kFadeLevelOn"), neighbour), 0);
    EXPECT_TRUE(fade->isChecked());

    // The two sliders, by key: one line up, and the end of the parameter's own range.
    QTest::keyClick(time, Qt::Key_Up);
    ASSERT_TRUE(pumpUntil([&] { return read(name("kFadeTime"), c.channel) == 1; }));
    QTest::keyClick(time, Qt::Key_End);
    ASSERT_TRUE(pumpUntil([&] { return read(name("kFadeTime"), c.channel) == 6000; }));
    QTest::keyClick(offset, Qt::Key_End);
    ASSERT_TRUE(pumpUntil([&] { return read(name("kFadeStartOffset"), c.channel) == 300; }));
    EXPECT_EQ(read(name("kFadeTime"), neighbour), 0);
    EXPECT_EQ(read(name("kFadeStartOffset"), neighbour), 0);

    // The memory shown: tenths of a second, "----" at 0.
    write(name("kFadeTime"), c.channel, 15);
    ASSERT_TRUE(pumpUntil([&] { return time->shownText() == QLatin1String("1.5"); })) << time->shownText().toStdString();
    write(name("kFadeStartOffset"), c.channel, 0);
    ASSERT_TRUE(pumpUntil([&] { return offset->shownText() == QLatin1String("----"); }))
        << offset->shownText().toStdString();
    // Writing the memory directly unchecks the button, so the control follows the memory and not
    // only its own clicks.
    write(name("kFadeLevelOn"), c.channel, 0);
    ASSERT_TRUE(pumpUntil([&] { return !fade->isChecked(); }));
}

// Test names join prefix and strip, for example "input48".
INSTANTIATE_TEST_SUITE_P(Scene, FadeStrip, ::testing::ValuesIn(kStrips), [](const auto &info) {
    return std::string(info.param.prefix) + std::to_string(info.param.strip);
});

// The fade switches of one side, as (element, channels).
struct Side
{
    const char *element;
    std::vector<int> channels;
};

// Builds `count` channels from `first` in steps of `step`; span(0x30, 4, 2) gives 0x30, 0x32, 0x34
// and 0x36.
std::vector<int> span(int first, int count, int step = 1)
{
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back(first + step * i);
    return v;
}

// The input side counts 48 + 4 + 4 + 8 = 64 switches and the output side 24 + 8 + 2 = 34, the
// record counts the cases expect.
const std::vector<Side> kInputSide = {{"kInputFadeTime/kFadeLevelOn", span(0x00, 48)},
                                      {"kInputFadeTime/kFadeLevelOn", span(0x30, 4, 2)},
                                      {"kInputFadeTime/kFadeLevelOn", span(0x38, 4, 2)},
                                      {"kDCAFadeTime/kFadeLevelOn", span(0, 8)}};
const std::vector<Side> kOutputSide = {{"kMixFadeTime/kFadeLevelOn", span(0, 24)},
                                       {"kMatrixFadeTime/kFadeLevelOn", span(0, 8)},
                                       {"kStereoFadeTime/kFadeLevelOn", span(0, 2, 2)}};

struct AllCase
{
    const char *set, *clear;
    const std::vector<Side> *side, *other;
    int records;
};

class FadeAll : public SceneSession, public ::testing::WithParamInterface<AllCase>
{
protected:
    // Every switch of `side` at `v`, or the first that is not.
    bool all(const std::vector<Side> &side, int v, std::string *failed = nullptr) const
    {
        // Stops at the first switch not at `v` and names it in `failed`.
        for (const Side &s : side)
            for (int ch : s.channels)
                if (read(QLatin1String(s.element), ch) != v) {
                    if (failed)
                        *failed = std::string(s.element) + " " + std::to_string(ch);
                    return false;
                }
        return true;
    }
};

// Set all switches the side's fades on and leaves the other side; one undo step holds a record per
// switch and brings every one back at once; set all again over switches that are on still pushes it.
TEST_P(FadeAll, SetAndClearTheSideAsOneUndoStep)
{
    const AllCase &c = GetParam();
    QWidget *scene = open();
    ASSERT_NE(scene, nullptr);
    // One switch of the side on beforehand, so that undo has something to restore besides zeros.
    const Side &first = c.side->front();
    // The last channel of the side's first group is switched on, for example input 0x2F. The undo
    // is then checked to bring back this 1 and not just zeros.
    write(QLatin1String(first.element), first.channels.back(), 1);
    ASSERT_TRUE(all(*c.other, 0));

    std::string failed;
    const qsizetype undos = undoCount();
    click(scene->findChild<QWidget *>(QLatin1String(c.set)));
    ASSERT_TRUE(pumpUntil([&] { return all(*c.side, 1, &failed); })) << failed;
    EXPECT_TRUE(all(*c.other, 0, &failed)) << failed;
    // One click pushes exactly one undo step, which holds one record per switch of the side.
    ASSERT_EQ(undoCount(), undos + 1);
    EXPECT_EQ(newestUndoRecords(), c.records);
    auto *button = scene->findChild<COnOffButton *>(QLatin1String(c.set));
    EXPECT_FALSE(button->isChecked()) << "a command button stays unlit";

    // The call with true reverts the set-all step: the pre-set switch goes back to 1 and every
    // other switch of the side to 0.
    ASSERT_EQ(api->MAPI_performUndoRedo(true), S_OK);
    ASSERT_TRUE(pumpUntil([&] { return read(QLatin1String(first.element), first.channels.back()) == 1; }));
    for (const Side &s : *c.side)
        for (int ch : s.channels)
            if (!(&s == &first && ch == first.channels.back())) {
                EXPECT_EQ(read(QLatin1String(s.element), ch), 0) << s.element << " " << ch;
            }

    // The first click sets the side again; the second, over switches already on, must still push
    // its own step.
    click(scene->findChild<QWidget *>(QLatin1String(c.set)));
    ASSERT_TRUE(pumpUntil([&] { return all(*c.side, 1); }));
    click(scene->findChild<QWidget *>(QLatin1String(c.set)));
    EXPECT_EQ(undoCount(), undos + 2);
    EXPECT_EQ(newestUndoRecords(), c.records) << "an unchanged side still makes one step";
    EXPECT_TRUE(all(*c.side, 1));

    click(scene->findChild<QWidget *>(QLatin1String(c.clear)));
    ASSERT_TRUE(pumpUntil([&] { return all(*c.side, 0, &failed); })) << failed;
    // The same records as the step before (every switch on): the memory API keeps one of them.
    EXPECT_EQ(undoCount(), undos + 2);
    // Reverting the clear brings every switch of the side back on and leaves the other side at 0.
    ASSERT_EQ(api->MAPI_performUndoRedo(true), S_OK);
    EXPECT_TRUE(all(*c.side, 1, &failed)) << failed;
    EXPECT_TRUE(all(*c.other, 0, &failed)) << failed;
}

// The input case expects 64 records and the output case 34, matching the switch counts of the two
// sides.
INSTANTIATE_TEST_SUITE_P(Scene, FadeAll,
                         ::testing::Values(AllCase{"setAll_Input", "clearAll_Input", &kInputSide, &kOutputSide, 64},
                                           AllCase{"setAll_Output", "clearAll_Output", &kOutputSide, &kInputSide, 34}),
                         [](const auto &info) { return std::string(info.param.set); });

TEST_F(SceneSession, PanModeButtonsActAsAPairOnOneParameter)
{
    QWidget *scene = open();
    ASSERT_NE(scene, nullptr);
    // Both buttons are bound to the one pan-mode parameter; "same" shows it at 0 and "all" at 1.
    auto *all = scene->findChild<COnOffButton *>(QStringLiteral("allinput_Button"));
    auto *same = scene->findChild<COnOffButton *>(QStringLiteral("allinput_Button_2"));
    ASSERT_TRUE(all && same);
    const QString mode = QStringLiteral("kSceneFadeTimeEnable/kFadePanMode");
    ASSERT_EQ(read(mode, 0), 0);
    ASSERT_TRUE(pumpUntil([&] { return same->isChecked() && !all->isChecked(); }));
    click(all);
    ASSERT_TRUE(pumpUntil([&] { return read(mode, 0) == 1; }));
    ASSERT_TRUE(pumpUntil([&] { return all->isChecked() && !same->isChecked(); }));
    // Clicking the lit button again leaves the value at 1.
    click(all); // no off state: it stays on its value
    EXPECT_EQ(read(mode, 0), 1);
    click(same);
    ASSERT_TRUE(pumpUntil([&] { return read(mode, 0) == 0; }));
    ASSERT_TRUE(pumpUntil([&] { return same->isChecked() && !all->isChecked(); }));

    // The fading and panning switches each turn their channel-0 enable parameter on.
    for (auto [name, address] : {std::pair{"fading_Button", "kSceneFadeTimeEnable/kFadeLevelOn"},
                                  std::pair{"panning_Button", "kSceneFadeTimeEnable/kFadePanOn"}}) {
        click(scene->findChild<QWidget *>(QLatin1String(name)));
        ASSERT_TRUE(pumpUntil([&] { return read(QLatin1String(address), 0) == 1; })) << name;
    }
}

// The on frame of image `name` as the buttons cut it.
QImage onFrameOf(const QString &name)
{
    // Cuts the top 37 by 11 frame scaled by the device pixel ratio; a ratio of 2 takes 74 by 22
    // pixels. The result is converted so frames compare pixel for pixel.
    const QPixmap strip = NS_Utilities::loadPixmap(name);
    const qreal ratio = strip.devicePixelRatio();
    return strip.copy(QRect(0, 0, qRound(37 * ratio), qRound(11 * ratio))).toImage().convertToFormat(QImage::Format_ARGB32);
}

int labelOf(COnOffButton *b)
{
    // Finds which numbered image's on frame the button shows, from 1 to 48, or answers 0 if none
    // matches.
    const QImage shown = b->record().onFrame.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int n = 1; n <= 48; ++n)
        if (onFrameOf(QStringLiteral("fade_nsw_%1.png").arg(n)) == shown)
            return n;
    return 0;
}

TEST_F(SceneSession, PairModeRelabelsTheInputButtonsOnly)
{
    QWidget *scene = open();
    ASSERT_NE(scene, nullptr);
    auto fade = [&](const char *prefix, int n) {
        return scene->findChild<COnOffButton *>(QLatin1String(prefix) + QStringLiteral("_Fade%1").arg(n));
    };
    // By default each input fade button shows its own strip number.
    for (int n : {1, 2, 47, 48})
        EXPECT_EQ(labelOf(fade("input", n)), n);
    // With pair mode on, input 2 shows 25 and input 47 shows 24, while inputs 1 and 48 and the mix
    // buttons keep their numbers.
    write(QStringLiteral("kSetupPairMode/kPairMode"), 0, 1);
    ASSERT_TRUE(pumpUntil([&] { return labelOf(fade("input", 2)) == 25; }));
    EXPECT_EQ(labelOf(fade("input", 1)), 1);
    EXPECT_EQ(labelOf(fade("input", 47)), 24);
    EXPECT_EQ(labelOf(fade("input", 48)), 48);
    EXPECT_EQ(labelOf(fade("mix", 2)), 2);
    // Still bound to its own channel.
    EXPECT_TRUE(boundTo(fade("input", 2), QStringLiteral("01kInputFadeTime/kFadeLevelOn")));
    // Turning pair mode off gives the buttons their own numbers back.
    write(QStringLiteral("kSetupPairMode/kPairMode"), 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return labelOf(fade("input", 2)) == 2; }));
    EXPECT_EQ(labelOf(fade("input", 47)), 47);
}

// ---- images and screenshots ----

TEST(SceneImages, ManifestHoldsEveryImageTheFormNames)
{
    QList<NS_Images::ImageEntry> entries;
    ASSERT_NO_FATAL_FAILURE(addontest::readManifest(kalotest::qpath("KALO_SCENE_MANIFEST"), entries));
    const QHash<QString, NS_Images::ImageEntry> byName = addontest::byName(entries);
    struct ImageCase
    {
        QString name;
        QSize size;
        int frames;
    };
    // Each button image is 33 high and holds 3 frames stacked in one column, so one frame is 37 by
    // 11, the size `onFrameOf` cuts.
    std::vector<ImageCase> table = {{"fade_bak.png", {675, 505}, 1},
                                    {"fade_input_bak.png", {303, 336}, 1},
                                    {"fade_mix_bak.png", {303, 164}, 1},
                                    {"fade_matrix_bak.png", {303, 50}, 1},
                                    {"fade_dca_bak.png", {303, 50}, 1},
                                    {"fade_stin_bak.png", {151, 50}, 1},
                                    {"fade_fxrtn_bak.png", {151, 50}, 1},
                                    {"fade_stereo_bak.png", {75, 50}, 1},
                                    {"fade_nsw_a.png", {37, 33}, 3},
                                    {"fade_nsw_b.png", {37, 33}, 3},
                                    {"fade_nsw_enable.png", {37, 33}, 3},
                                    {"fade_psw_setall.png", {51, 33}, 3},
                                    {"fade_psw_clearall.png", {51, 33}, 3},
                                    {"fade_tsw_allinputchannel.png", {81, 33}, 3},
                                    {"fade_tsw_sameasfading.png", {81, 33}, 3}};
    for (int n = 1; n <= 48; ++n)
        table.push_back({QStringLiteral("fade_nsw_%1.png").arg(n), {37, 33}, 3});
    // 15 named images plus 48 numbered ones make 63 entries, and the manifest must hold exactly
    // these.
    EXPECT_EQ(entries.size(), qsizetype(table.size()));
    for (const ImageCase &c : table) {
        ASSERT_TRUE(byName.contains(c.name)) << c.name.toStdString();
        EXPECT_EQ(byName[c.name].size, c.size) << c.name.toStdString();
        EXPECT_EQ(byName[c.name].grid, QSize(1, c.frames)) << c.name.toStdString();
    }
}

TEST_F(SceneSession, ImagesReachTheProcessAndScreenshots)
{
    QWidget *scene = open("Scene Memory");
    ASSERT_NE(scene, nullptr);
    // The images must load inside the test process, not just appear in the manifest.
    for (const char *name : {"fade_bak.png", "fade_nsw_48.png", "fade_tsw_sameasfading.png"})
        EXPECT_FALSE(NS_Utilities::loadPixmap(QLatin1String(name)).isNull()) << name;
    libtest::saveScreenshots(*scene, QStringLiteral("scene-memory"));
    choose("Event List");
    libtest::saveScreenshots(*scene, QStringLiteral("scene-eventlist"));
    choose("Recall Safe");
    libtest::saveScreenshots(*scene, QStringLiteral("scene-recallsafe"));
    // The values are written before FADE TIME is shown, so the screenshot displays them. Channel 2
    // is strip 3, whose time slider must read "1.5" first.
    write(QStringLiteral("kInputFadeTime/kFadeLevelOn"), 2, 1);
    write(QStringLiteral("kInputFadeTime/kFadeTime"), 2, 15);
    write(QStringLiteral("kMixFadeTime/kFadeStartOffset"), 0, 300);
    write(QStringLiteral("kSceneFadeTimeEnable/kFadeLevelOn"), 0, 1);
    choose("Fade Time");
    auto *time = scene->findChild<CTextSlider *>(QStringLiteral("input_Edit3"));
    ASSERT_TRUE(pumpUntil([&] { return time->shownText() == QLatin1String("1.5"); }));
    libtest::saveScreenshots(*scene, QStringLiteral("scene-fadetime"));
}

} // namespace
