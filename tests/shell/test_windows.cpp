// The window area, the menus built from the add-ons' records, and opening and closing editors (offscreen).
#include "fakehost.h"
#include "shellfixture.h"

#include "../utilities/fakeuserdialogs.h"
#include "memapi/imemapi.h"
#include "shell/cuserinterfaceserver.h"
#include "shell/taddonlist.h"

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <future>
#include <memory>

using namespace shelltest;

namespace {

// The add-ons' class identifiers; their kinds are editors 1 "Scene B", 2 "Patch" (hidden on close),
// 3 "Meter" (several windows) of kilo, and 1 "Scene A", 2 "Fixed" (fixed size) of lima.
const QUuid kKilo = QUuid::fromString(QStringLiteral("{e0000001-0000-4000-8000-000000000001}"));
const QUuid kLima = QUuid::fromString(QStringLiteral("{e0000002-0000-4000-8000-000000000001}"));
const QUuid &kSceneB = kKilo;
const QUuid &kPatch = kKilo;
const QUuid &kMeter = kKilo;
const QUuid &kSceneA = kLima;
const QUuid &kFixed = kLima;

QStringList texts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

QMenu *submenu(const QMenu *menu, const QString &text)
{
    for (const QAction *action : menu->actions())
        if (action->text() == text)
            return action->menu();
    return nullptr;
}

// Whether another thread can take the memory-API lock now (it gives it back at once).
bool lockFreeElsewhere(IMemAPI *api)
{
    return std::async(std::launch::async, [api] {
               if (api->MAPI_tryLock() != S_OK)
                   return false;
               api->MAPI_lock(false);
               return true;
           }).get();
}

// A connected component with the add-ons "kilo" and "lima", attached to a main window whose
// window area holds the editors.
class Windows : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_TRUE(m_root.isValid());
        const QString plugins = m_root.filePath(QStringLiteral("Resources/Plugins"));
        ASSERT_TRUE(QDir().mkpath(plugins));
        for (const char *name : {"kilo", "lima"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(KALO_TEST_ADDON_DIR "/%1.so").arg(QLatin1String(name)),
                                    QStringLiteral("%1/%2.so").arg(plugins, QLatin1String(name))));
        useResources(m_root.filePath(QStringLiteral("Resources")));
        component = newComponent();
        ASSERT_NE(component, nullptr);
        std::uint32_t flags = 0x40;
        ASSERT_EQ(component->MPConnect(&host, &output, MPINIT_NORMAL, 0, &flags), S_OK);
        server = component->userInterfaceServer();
        ASSERT_NE(server, nullptr);
        ASSERT_NE(component->memAPI(), nullptr);
        window = std::make_unique<QMainWindow>();
        area = server->workspace(window.get());
        window->setCentralWidget(area);
        window->resize(800, 600);
        window->show();
        ASSERT_EQ(server->UI_assignContext(window->menuBar(), area), E_FAIL); // API alive: hidden kept
        server->createUIElements();
        addonprobe::clear();
    }
    void TearDown() override
    {
        component->MPDisconnect();
        releaseAndSettle(component);
        window.reset();
        ShellFixture::TearDown();
    }

    QMenu *windowsMenu() const
    {
        for (QAction *action : window->menuBar()->actions())
            if (action->text() == QStringLiteral("&Windows"))
                return action->menu();
        return nullptr;
    }
    QWidget *open(const QUuid &kind, int number)
    {
        QWidget *widget = nullptr;
        EXPECT_EQ(server->CS_openEditor(kind, number, &widget, nullptr, true), S_OK);
        return widget;
    }
    TAddOnDescriptor *descriptor(const QUuid &kind) const
    {
        return component->modules()->findById(kind);
    }

    QTemporaryDir m_root;
    FakeHost host;
    FakeOutput output;
    CompIMPInitialise *component = nullptr;
    CUserInterfaceServer *server = nullptr;
    std::unique_ptr<QMainWindow> window;
    QMdiArea *area = nullptr;
};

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
    EXPECT_EQ(server->CS_menuObjectFromID(80, &found), S_OK);
    EXPECT_EQ(found, windows);
}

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
    EXPECT_EQ(server->CS_menuObjectFromID(80, nullptr), E_FAIL);
}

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

TEST_F(Windows, FixedSizeEditorHasNoMaximizeButton)
{
    QWidget *fixed = open(kFixed, 2);
    QWidget *scene = open(kSceneA, 1);
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(fixed->parentWidget()->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(scene->parentWidget()->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(Windows, NumberZeroOpensEveryDefaultEditor)
{
    server->createEditorByCLSID(0, true, QUuid(), 0, nullptr, nullptr);
    QStringList names;
    for (const QMdiSubWindow *frame : area->subWindowList())
        names << frame->widget()->objectName();
    names.sort();
    EXPECT_EQ(names, (QStringList{"kilo:1", "lima:1"}));
}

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
    IMemAPI *api = component->memAPI();
    QPointer<QWidget> patch = open(kPatch, 2);
    ASSERT_TRUE(patch);
    server->CS_closeEditor(patch); // hidden

    api->MAPI_lock(true);
    server->destroyHiddenWindows();
    EXPECT_FALSE(patch);
    const bool stolen = lockFreeElsewhere(api);
    EXPECT_FALSE(stolen) << "the caller's lock was released by the window's deletion";
    if (!stolen)
        api->MAPI_lock(false);
    EXPECT_TRUE(lockFreeElsewhere(api));

    // A window closed for good: its deferred deletion takes the lock and the handler gives it back.
    QPointer<QWidget> meter = open(kMeter, 3);
    ASSERT_TRUE(meter);
    server->CS_closeEditor(meter);
    EXPECT_TRUE(pumpUntil([&] { return !meter; }));
    EXPECT_TRUE(lockFreeElsewhere(api));
}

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
    const char *topic;
    HRes result;
    bool opens;
};

class Help : public Windows, public ::testing::WithParamInterface<HelpCase>
{
};

TEST_P(Help, OpensOnlyPlainTopicsOfTheHelpFolder)
{
    const QString resources = m_root.filePath(QStringLiteral("Resources"));
    for (const char *file : {"manual.pdf", "file:manual.pdf", "..pdf"}) {
        QFile pdf(QDir(resources).filePath(QLatin1String(file)));
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    }
    QFile outside(m_root.filePath(QStringLiteral("secret.pdf")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));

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
