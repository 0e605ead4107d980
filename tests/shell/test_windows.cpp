// The window area, the menus built from the add-ons' records, and opening and closing editors (offscreen).
#include "windowsfixture.h"

#include "../utilities/fakeuserdialogs.h"
#include "memapi/imemapi.h"
#include "shell/cuserinterfaceserver.h"
#include "shell/taddonlist.h"
#include "shell/tinputoutput.h"

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <future>
#include <memory>

using namespace shelltest;

namespace {

// Flattens a menu into comparable text, with each separator written as "-".
QStringList texts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

// Finds the first action whose text matches and returns its popup; returns nullptr when no action
// matches or when the match has no popup.
QMenu *submenu(const QMenu *menu, const QString &text)
{
    for (const QAction *action : menu->actions())
        if (action->text() == text)
            return action->menu();
    return nullptr;
}

// The bar order and the popup grouping come from the add-ons' sort keys; the Windows menu must
// start with the shell's own Close and Close All entries, which carry the ids 82 and 81 as action
// data.
TEST_F(Windows, MenusFollowTheSortKeysAndWindowsBeginsWithTheShellsEntries)
{
    QStringList bar;
    for (const QAction *action : window->menuBar()->actions())
        bar << action->text();
    EXPECT_EQ(bar, (QStringList{"&Windows", "&Tools"})); // "&Windows" first: (100, 0) opens it

    QMenu *windows = windowsMenu();
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(texts(windows), (QStringList{"Close", "Close All", "-", "Patch", "Scene", "Meter"}));
    const QList<QAction *> actions = windows->actions();
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W));
    EXPECT_EQ(actions[0]->data().toInt(), 82);
    EXPECT_EQ(actions[1]->data().toInt(), 81);

    // (300, 100) of the second add-on before (300, 206) of the first, in one shared popup; the
    // first entry of a popup gets no separator.
    QMenu *scene = submenu(windows, QStringLiteral("Scene"));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(texts(scene), (QStringList{"Scene A", "Scene B"}));

    QMenu *found = nullptr;
    // Looking the menu up by id 80 must give back the same QMenu that the bar shows.
    EXPECT_EQ(server->CS_menuObjectFromID(80, &found), S_OK);
    EXPECT_EQ(found, windows);
}

// When asked for an unknown text, CS_menuObject still answers S_OK with a new, empty menu that no
// menu or bar holds; asking by text for an existing menu returns that menu.
TEST_F(Windows, MenuObjectsByTextAndById)
{
    QMenu *menu = nullptr;
    ASSERT_EQ(server->CS_menuObject(QStringLiteral("Nowhere"), &menu), S_OK);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().isEmpty());
    EXPECT_EQ(menu->menuAction()->associatedObjects().size(), 0); // in no menu

    ASSERT_EQ(server->CS_menuObject(QStringLiteral("&Windows"), &menu), S_OK);
    EXPECT_EQ(menu, windowsMenu());
    EXPECT_EQ(server->CS_menuObjectFromID(80, &menu), E_FAIL); // id reset by the request
    EXPECT_EQ(menu, nullptr);
    // A null out-pointer is rejected rather than written through.
    EXPECT_EQ(server->CS_menuObjectFromID(80, nullptr), E_FAIL);
}

// Emitting aboutToShow runs the enabling logic without opening the popup offscreen; the entries
// follow whether a window is actually shown, so a Patch window that is only hidden counts as
// closed.
TEST_F(Windows, CloseEntriesAreEnabledOnlyWhileAWindowIsShown)
{
    QMenu *windows = windowsMenu();
    ASSERT_NE(windows, nullptr);
    emit windows->aboutToShow();
    EXPECT_FALSE(windows->actions()[0]->isEnabled());
    EXPECT_FALSE(windows->actions()[1]->isEnabled());

    QWidget *patch = open(kPatch, 2);
    ASSERT_NE(patch, nullptr);
    emit windows->aboutToShow();
    EXPECT_TRUE(windows->actions()[0]->isEnabled());
    EXPECT_TRUE(windows->actions()[1]->isEnabled());

    server->CS_closeEditor(patch); // hidden, not deleted
    emit windows->aboutToShow();
    EXPECT_FALSE(windows->actions()[0]->isEnabled());
    EXPECT_FALSE(windows->actions()[1]->isEnabled());
}

// Kind 1 of kilo allows one window, so opening it again returns and activates the existing widget
// instead of creating one; the two "create" events are the Scene B and Meter windows.
TEST_F(Windows, SingleWindowKindReactivatesItsWindow)
{
    QWidget *first = open(kSceneB, 1);
    ASSERT_NE(first, nullptr);
    QWidget *other = open(kMeter, 3);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(server->CS_activeWindow(&other), S_OK);
    EXPECT_NE(other, first);

    QWidget *again = open(kSceneB, 1);
    EXPECT_EQ(again, first);
    QWidget *active = nullptr;
    EXPECT_EQ(server->CS_activeWindow(&active), S_OK);
    EXPECT_EQ(active, first);
    EXPECT_EQ(addonprobe::eventsOf(QStringLiteral("kilo")).count(QStringLiteral("create")), 2);
    EXPECT_EQ(area->subWindowList().size(), 2);
}

// Kind 3 opens a new window on every request, but CS_isEditorOpened keeps answering the first one.
TEST_F(Windows, KindWithoutSingleWindowOpensAnotherWindowButRecordsTheFirst)
{
    QWidget *first = open(kMeter, 3);
    QWidget *second = open(kMeter, 3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    QWidget *recorded = nullptr;
    EXPECT_EQ(server->CS_isEditorOpened(kMeter, 3, &recorded), S_OK);
    EXPECT_EQ(recorded, first);
}

// The out-pointer is preset to 1 only to detect whether it gets written; it is never dereferenced.
// Number 0 fails and clears it, and a positive number with no open window succeeds with nullptr.
TEST_F(Windows, IsEditorOpenedNeedsAPositiveNumber)
{
    QWidget *window = reinterpret_cast<QWidget *>(1);
    EXPECT_EQ(server->CS_isEditorOpened(kSceneB, 0, &window), E_FAIL);
    EXPECT_EQ(window, nullptr);
    window = reinterpret_cast<QWidget *>(1);
    EXPECT_EQ(server->CS_isEditorOpened(kSceneB, 3, &window), S_OK);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(server->CS_isEditorOpened(kSceneB, 3, nullptr), E_FAIL);
}

// The client size is set through the frame by adding the decoration; after the hide-on-close
// window is moved to (0, 0) and shrunk to 100 by 90, reopening must restore (37, 41) and 220 by
// 160 without a second "create".
TEST_F(Windows, HideOnCloseWindowComesBackWhereItWas)
{
    QWidget *patch = open(kPatch, 2);
    ASSERT_NE(patch, nullptr);
    QMdiSubWindow *frame = qobject_cast<QMdiSubWindow *>(patch->parentWidget());
    ASSERT_NE(frame, nullptr);
    frame->move(37, 41);
    const QSize decoration = frame->size() - patch->size();
    frame->resize(QSize(220, 160) + decoration);
    ASSERT_EQ(patch->size(), QSize(220, 160));
    QPointer<QWidget> guard(patch);

    EXPECT_EQ(server->CS_closeEditor(patch), S_OK);
    ASSERT_TRUE(guard);
    EXPECT_TRUE(patch->isHidden());
    // Something moves and shrinks the hidden window meanwhile.
    frame->move(0, 0);
    frame->resize(QSize(100, 90) + decoration);

    EXPECT_EQ(open(kPatch, 2), patch);
    EXPECT_FALSE(patch->isHidden());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->pos(), QPoint(37, 41));
    EXPECT_EQ(patch->size(), QSize(220, 160));
    EXPECT_EQ(addonprobe::eventsOf(QStringLiteral("kilo")).count(QStringLiteral("create")), 1);
}

// A given rectangle sets the frame's position and the editor's client size; the second rectangle
// is the viewport size minus the decoration, so its frame exactly fills the area and the window
// must open maximized instead.
TEST_F(Windows, RectangleGivenPlacesTheWindowOrMaximizesIt)
{
    const QRect place(30, 20, 260, 180);
    QWidget *widget = nullptr;
    ASSERT_EQ(server->CS_openEditor(kMeter, 3, &widget, &place, true), S_OK);
    QMdiSubWindow *frame = qobject_cast<QMdiSubWindow *>(widget->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pos(), place.topLeft());
    EXPECT_EQ(widget->size(), place.size());
    EXPECT_FALSE(frame->isMaximized());

    // A rectangle at (0, 0) that with the frame's decoration fills the area: maximized.
    const QSize decoration = frame->size() - widget->size();
    const QRect full(QPoint(0, 0), area->viewport()->size() - decoration);
    QWidget *second = nullptr;
    ASSERT_EQ(server->CS_openEditor(kSceneB, 1, &second, &full, true), S_OK);
    auto *secondFrame = qobject_cast<QMdiSubWindow *>(second->parentWidget());
    ASSERT_NE(secondFrame, nullptr);
    EXPECT_TRUE(secondFrame->isMaximized());
}

// The flag is read on the QMdiSubWindow frame that wraps the editor, not on the editor itself.
TEST_F(Windows, FixedSizeEditorHasNoMaximizeButton)
{
    QWidget *fixed = open(kFixed, 2);
    QWidget *scene = open(kSceneA, 1);
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(fixed->parentWidget()->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(scene->parentWidget()->windowFlags() & Qt::WindowMaximizeButtonHint);
}

// With number 0, createEditorByCLSID opens the default editor of each add-on: Scene B from kilo
// and Scene A from lima. The names are sorted because the order of the sub-windows is not what is
// being tested.
TEST_F(Windows, NumberZeroOpensEveryDefaultEditor)
{
    server->createEditorByCLSID(0, true, QUuid(), 0, nullptr, nullptr);
    QStringList names;
    for (const QMdiSubWindow *frame : area->subWindowList())
        names << frame->widget()->objectName();
    names.sort();
    EXPECT_EQ(names, (QStringList{"kilo:1", "lima:1"}));
}

// Flag 0x200 on number 1 must ask kilo for its raw record and not for the information; after
// clearing the probe, flag 0 on number 3 asks for the information.
TEST_F(Windows, ControlKeyAsksForTheRawRecord)
{
    TAddOnDescriptor *kilo = descriptor(kSceneB);
    ASSERT_NE(kilo, nullptr);
    server->editor_helper(quint32(1), kilo, quint32(0x200));
    EXPECT_TRUE(addonprobe::eventsOf(QStringLiteral("kilo")).contains(QStringLiteral("raw")));
    EXPECT_FALSE(addonprobe::eventsOf(QStringLiteral("kilo")).contains(QStringLiteral("information")));
    addonprobe::clear();
    server->editor_helper(quint32(3), kilo, quint32(0));
    EXPECT_TRUE(addonprobe::eventsOf(QStringLiteral("kilo")).contains(QStringLiteral("information")));
}

// CS_closeEditor(nullptr) closes every window; the hide-on-close Patch is deleted as well.
// Deletion is deferred, so the test pumps events until both pointers drop, and the record and the
// memory-API lock must then be free too.
TEST_F(Windows, CloseAllClosesEveryWindowAndDeletesTheHiddenOnes)
{
    QPointer<QWidget> patch = open(kPatch, 2);
    QPointer<QWidget> meter = open(kMeter, 3);
    ASSERT_TRUE(patch && meter);
    EXPECT_EQ(server->CS_closeEditor(nullptr), S_OK);
    EXPECT_TRUE(pumpUntil([&] { return !patch && !meter; }));
    QWidget *none = nullptr;
    EXPECT_EQ(server->CS_isEditorOpened(kPatch, 2, &none), S_OK);
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(lockFreeElsewhere(component->memAPI()));
}

// The deletion of a window gives back only the memory-API lock that its own deferred deletion
// took: a hidden window deleted directly must not release a lock its deleter holds.
TEST_F(Windows, DeletingAWindowReleasesOnlyTheLockItsDeletionTook)
{
    // The test thread takes the lock itself, so lockFreeElsewhere, which tries from another
    // thread, must fail for as long as the deletion leaves that lock alone.
    IMemAPI *api = component->memAPI();
    QPointer<QWidget> patch = open(kPatch, 2);
    ASSERT_TRUE(patch);
    server->CS_closeEditor(patch); // hidden

    api->MAPI_lock(true);
    server->destroyHiddenWindows();
    EXPECT_FALSE(patch);
    const bool stolen = lockFreeElsewhere(api);
    EXPECT_FALSE(stolen) << "the caller's lock was released by the window's deletion";
    // The lock is released only when it is still held here, so that a wrong release is not
    // followed by a second one.
    if (!stolen)
        api->MAPI_lock(false);
    EXPECT_TRUE(lockFreeElsewhere(api));

    // A window closed for good: its deferred deletion takes the lock and the handler gives it back.
    QPointer<QWidget> meter = open(kMeter, 3);
    ASSERT_TRUE(meter);
    // A normal close defers deletion; once it has run, the lock it took must be free again.
    server->CS_closeEditor(meter);
    EXPECT_TRUE(pumpUntil([&] { return !meter; }));
    EXPECT_TRUE(lockFreeElsewhere(api));
}

// With the main window hidden, opening fails and clears the out-pointer; a null out-pointer fails
// too.
TEST_F(Windows, OpenEditorNeedsAVisibleWindowArea)
{
    window->hide();
    QWidget *widget = reinterpret_cast<QWidget *>(1);
    EXPECT_EQ(server->CS_openEditor(kSceneB, 1, &widget, nullptr, true), E_FAIL);
    EXPECT_EQ(widget, nullptr);
    EXPECT_EQ(server->CS_openEditor(kSceneB, 1, nullptr, nullptr, true), E_FAIL);
}

// Help documents: only a plain topic name, of a file in the resource folder, opened as a local
// file URL.
struct HelpCase
{
    // The text passed to CS_showHelp; the shell looks for it as "<topic>.pdf" in the Resources
    // folder.
    const char *topic;
    // The result CS_showHelp must return for this topic.
    HRes result;
    // Whether exactly one URL, the one of manual.pdf, must be handed to the fake dialogs.
    bool opens;
};

class Help : public Windows, public ::testing::WithParamInterface<HelpCase>
{
};

// Files are created so that each rejected topic would find a real file if only existence were
// checked: "../secret" would reach secret.pdf, ".." would reach "..pdf", and "file:manual" would
// reach "file:manual.pdf". E_INVALIDARG therefore has to come from the name itself.
TEST_P(Help, OpensOnlyPlainTopicsOfTheHelpFolder)
{
    const QString resources = m_root.filePath(QStringLiteral("Resources"));
    for (const char *file : {"manual.pdf", "file:manual.pdf", "..pdf"}) {
        QFile pdf(QDir(resources).filePath(QLatin1String(file)));
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    }
    QFile outside(m_root.filePath(QStringLiteral("secret.pdf")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));

    // The fake records each URL it is asked to open in opened, so no viewer starts.
    FakeUserDialogs dialogs;
    const HelpCase c = GetParam();
    EXPECT_EQ(server->CS_showHelp(QString::fromUtf8(c.topic)), c.result);
    if (c.opens) {
        ASSERT_EQ(dialogs.opened.size(), 1u);
        EXPECT_EQ(dialogs.opened[0], QUrl::fromLocalFile(QDir(resources).filePath(QStringLiteral("manual.pdf"))));
    } else {
        EXPECT_TRUE(dialogs.opened.empty());
    }
}

// "missing" is a valid name with no file behind it, so it succeeds without opening anything; every
// name with a separator, "..", a scheme prefix or no text is refused.
INSTANTIATE_TEST_SUITE_P(Topics, Help,
                         ::testing::Values(HelpCase{"manual", S_OK, true},
                                           HelpCase{"missing", S_OK, false},
                                           HelpCase{"../secret", E_INVALIDARG, false},
                                           HelpCase{"..", E_INVALIDARG, false},
                                           HelpCase{"a/../manual", E_INVALIDARG, false},
                                           HelpCase{"a\\manual", E_INVALIDARG, false},
                                           HelpCase{"file:manual", E_INVALIDARG, false},
                                           HelpCase{"", E_INVALIDARG, false}));

} // namespace

namespace {

// Index 5 is Meter: it follows Close, Close All, the separator, Patch and Scene. Triggering the
// entry has to open a visible window, and Close then closes that active window through deferred
// deletion.
TEST_F(Windows, MenuEntriesOpenEditorsAndCloseClosesTheActiveOne)
{
    QMenu *windows = windowsMenu();
    ASSERT_NE(windows, nullptr);
    QAction *meterEntry = windows->actions().value(5);
    ASSERT_NE(meterEntry, nullptr);
    ASSERT_EQ(meterEntry->text(), QStringLiteral("Meter"));
    meterEntry->trigger();
    QWidget *meter = nullptr;
    ASSERT_EQ(server->CS_isEditorOpened(kMeter, 3, &meter), S_OK);
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(meter->isVisible());

    QPointer<QWidget> guard(meter);
    windows->actions().value(0)->trigger(); // "Close": the active window
    EXPECT_TRUE(pumpUntil([&] { return !guard; }));
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_TRUE(lockFreeElsewhere(component->memAPI()));
}

} // namespace

namespace {

// Every frame is first moved to (0, 0), so any spread afterwards comes from the cascade: sorted by
// y, the corners must step strictly down, and the last one must sit to the right of the first.
// After tiling, each frame must lie inside the viewport without overlapping another.
TEST_F(Windows, CascadeAndTileArrangeTheShownWindows)
{
    QList<QWidget *> editors{open(kSceneB, 1), open(kMeter, 3), open(kSceneA, 1)};
    for (QWidget *editor : editors) {
        ASSERT_NE(editor, nullptr);
        frameOf(editor)->move(0, 0);
    }
    server->doCascadeWindows();
    QList<QPoint> corners;
    for (QWidget *editor : editors)
        corners << frameOf(editor)->pos();
    std::sort(corners.begin(), corners.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
    EXPECT_LT(corners[0].y(), corners[1].y());
    EXPECT_LT(corners[1].y(), corners[2].y());
    EXPECT_LT(corners[0].x(), corners[2].x());

    server->doTileWindows();
    const QRect inside(QPoint(0, 0), area->viewport()->size());
    for (int i = 0; i < editors.size(); ++i) {
        const QRect a = frameOf(editors[i])->geometry();
        EXPECT_TRUE(inside.contains(a)) << i;
        for (int j = i + 1; j < editors.size(); ++j)
            EXPECT_FALSE(a.intersects(frameOf(editors[j])->geometry())) << i << " " << j;
    }
    EXPECT_TRUE(lockFreeElsewhere(component->memAPI()));
}

// A window taken out of the window area is deleted with its new parent and gives back no lock
// that its deletion did not take.
TEST_F(Windows, AReparentedWindowGoesWithItsNewParent)
{
    // CS_reparent takes Meter out of the area and places it at (7, 9) in holder; a null window is
    // refused.
    IMemAPI *api = component->memAPI();
    QPointer<QWidget> meter = open(kMeter, 3);
    ASSERT_TRUE(meter);
    auto *holder = new QWidget;
    EXPECT_EQ(server->CS_reparent(meter, holder, QPoint(7, 9), true), S_OK);
    EXPECT_EQ(meter->parentWidget(), holder);
    EXPECT_EQ(meter->pos(), QPoint(7, 9));
    EXPECT_EQ(server->CS_reparent(nullptr, holder, QPoint(), true), E_FAIL);

    // While the test thread holds the lock, deleting holder deletes Meter with it, and the lock
    // must still be held afterwards; the shell's record of the window must also be gone.
    api->MAPI_lock(true);
    delete holder;
    EXPECT_FALSE(meter);
    const bool stolen = lockFreeElsewhere(api);
    EXPECT_FALSE(stolen) << "the deletion of a reparented window released its deleter's lock";
    if (!stolen)
        api->MAPI_lock(false);
    QWidget *none = nullptr;
    EXPECT_EQ(server->CS_isEditorOpened(kMeter, 3, &none), S_OK);
    EXPECT_EQ(none, nullptr);
}

// Kind 5 of kilo closes kilo's other open windows through deferred deletion, while the lima window
// and the new window itself stay.
TEST_F(Windows, AWindowThatClosesItsSiblingsClosesTheOtherKindsOfItsAddOn)
{
    QPointer<QWidget> scene = open(kSceneB, 1);
    QPointer<QWidget> meter = open(kMeter, 3);
    QPointer<QWidget> other = open(kSceneA, 1); // another add-on
    ASSERT_TRUE(scene && meter && other);
    QWidget *siblings = open(kSiblings, 5);
    ASSERT_NE(siblings, nullptr);
    EXPECT_TRUE(pumpUntil([&] { return !scene && !meter; }));
    EXPECT_TRUE(other);
    EXPECT_TRUE(siblings->isVisible());
    EXPECT_TRUE(lockFreeElsewhere(component->memAPI()));
}

// Kind 4 runs and is torn down inside CS_openEditor, which therefore returns E_FAIL with a null
// widget; execute and postInitialize each run once, no sub-window appears, and the lock is free
// once pending events have run.
TEST_F(Windows, AnActionKindRunsAndGoesAndIsNeverShown)
{
    QWidget *result = reinterpret_cast<QWidget *>(1);
    EXPECT_EQ(server->CS_openEditor(kAction, 4, &result, nullptr, true), E_FAIL);
    EXPECT_EQ(result, nullptr);
    const QStringList events = addonprobe::eventsOf(QStringLiteral("kilo"));
    EXPECT_EQ(events.count(QStringLiteral("execute")), 1);
    EXPECT_EQ(events.count(QStringLiteral("postInitialize")), 1);
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_TRUE(pumpUntil([&] { return lockFreeElsewhere(component->memAPI()); }));
}

// Kind 6 deletes its window while it runs; execute still runs once, and after pumping the lock
// must be free.
TEST_F(Windows, AnActionWhoseWindowDeletesItselfWhileItRunsIsNotDeletedAgain)
{
    QWidget *result = nullptr;
    EXPECT_EQ(server->CS_openEditor(kAction, 6, &result, nullptr, true), E_FAIL);
    EXPECT_EQ(addonprobe::eventsOf(QStringLiteral("kilo")).count(QStringLiteral("execute")), 1);
    EXPECT_TRUE(pumpUntil([&] { return lockFreeElsewhere(component->memAPI()); }));
}

// The View menu is rebuilt on aboutToShow from the active window: the layered lima window fills it
// with two fixed entries, a separator and its layers, and once Meter is active the menu is empty.
TEST_F(Windows, TheViewMenuShowsTheLayersOfTheActiveWindow)
{
    QMenu *view = nullptr;
    ASSERT_EQ(server->CS_menuObject(QStringLiteral("&View"), &view), S_OK);
    ASSERT_NE(view, nullptr);
    QWidget *layered = open(kLayered, 3);
    ASSERT_NE(layered, nullptr);
    emit view->aboutToShow();
    EXPECT_EQ(texts(view), (QStringList{"Show All", "Fold All", "-", "Show Faders", "Show Meters"}));

    open(kMeter, 3); // not layered, now active
    emit view->aboutToShow();
    EXPECT_TRUE(view->actions().isEmpty());
}

// The host's port list is replaced after the connection, so referPort does not know the new port
// until CS_updatePortInformation reads the list again and maps it to number 3.
TEST_F(Windows, PortInformationIsReadAgainOnRequest)
{
    TInputOutput *port = component->inputOutput(0);
    ASSERT_NE(port, nullptr);
    host.ports[0] = {FakePort{3, QUuid::createUuid(), QStringLiteral("Console In")}};
    std::uint32_t number = 0;
    EXPECT_FALSE(port->referPort(host.ports[0][0].id, 0, &number)) << "the list read at the connection";
    EXPECT_EQ(server->CS_updatePortInformation(), S_OK);
    EXPECT_TRUE(port->referPort(host.ports[0][0].id, 0, &number));
    EXPECT_EQ(number, 3u);
}

} // namespace

namespace {

// Real input: the "Close" shortcut of the "&Windows" menu closes the active editor window (the
// frames' own "Close" must not claim the same key).
TEST_F(Windows, ControlWClosesTheActiveWindow)
{
    // A real key click needs the main window active. Meter was opened last, so it is the active
    // editor, and Ctrl+W must close only it while Scene B stays.
    QPointer<QWidget> scene = open(kSceneB, 1);
    QPointer<QWidget> meter = open(kMeter, 3);
    ASSERT_TRUE(scene && meter);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget *active = nullptr;
    ASSERT_EQ(server->CS_activeWindow(&active), S_OK);
    ASSERT_EQ(active, meter.data());

    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(pumpUntil([&] { return !meter; }));
    EXPECT_TRUE(scene);
    EXPECT_TRUE(lockFreeElsewhere(component->memAPI()));
}

} // namespace
