// The host's one menu bar with the build's add-ons: the File menu's entries and order, every shortcut unique and pressed in the real window, dialogs above the window, and the window's size and place.
#include "common/testpaths.h"
#include "hostfixture.h"

#include "utilities/tdocusaveload.h"
#include "utilities/usersettings.h"

#include <QtCore/QSettings>
#include <QtGui/QAccessible>
#include <QtGui/QScreen>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QScrollBar>

#include <functional>
#include <map>

using namespace hosttest;

namespace {

// Every action the window's menu bar reaches, submenus included.
QList<QAction *> menuActions(QMenuBar *bar)
{
    QList<QAction *> all;
    // The walker is a std::function so the lambda can call itself for nested submenus; each action
    // is appended before its submenu is walked, so the list comes out depth first and includes
    // separators and submenu entries.
    const std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            all.append(a);
            if (a->menu())
                walk(a->menu());
        }
    };
    // Top-level titles are not added themselves; only the actions their menus hold are.
    for (QAction *top : bar->actions())
        if (top->menu())
            walk(top->menu());
    return all;
}

// The host over the shell with every add-on of the build.
class HostMenus : public HostFixture
{
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // Each test calls start() itself after this, so the host starts over the build's resource
        // folder and its add-ons.
        useResources(kalotest::qpath("KALO_BUILD_RESOURCE_DIR"));
    }
};

TEST_F(HostMenus, OneMenuBarHoldsTheEditorsMenusAndOneFileMenu)
{
    start();
    // Only visible bars are counted: the window may own other QMenuBar children, such as the
    // page's hidden bar, but exactly one may show.
    int shownBars = 0;
    for (QMenuBar *bar : m_window->findChildren<QMenuBar *>())
        shownBars += bar->isVisible() ? 1 : 0;
    EXPECT_EQ(shownBars, 1);
    QStringList titles;
    for (QAction *top : m_window->menuBar()->actions())
        titles << top->text();
    // count() counts occurrences, so a second File menu would give 2 and fail; the other menus
    // only need to be present.
    EXPECT_EQ(titles.count(QStringLiteral("&File")), 1) << titles.join(u',').toStdString();
    for (const char *menu : {"&Edit", "&Windows", "&View", "&Help"})
        EXPECT_TRUE(titles.contains(QLatin1String(menu))) << menu << " in " << titles.join(u',').toStdString();

    auto *file = m_window->findChild<QMenu *>(QStringLiteral("fileMenu"));
    ASSERT_TRUE(file);
    QStringList entries;
    // Separators are written as "-", so the expected list pins both the entries and where the
    // dividers fall.
    for (QAction *a : file->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(entries, (QStringList{QStringLiteral("New Session"), QStringLiteral("Open Session..."),
                                    QStringLiteral("Open &Recent"), QStringLiteral("Save Session..."),
                                    QStringLiteral("Save Session As..."), QStringLiteral("-"),
                                    QStringLiteral("System Setup..."), QStringLiteral("Mixer Setup..."),
                                    QStringLiteral("-"), QStringLiteral("&Quit")}))
        << entries.join(u',').toStdString();

    // No key stands for two entries of the window.
    std::map<QString, QStringList> byKey;
    // Keys are grouped by their text form, so "Ctrl+S" on two actions gives a list of two texts
    // and the failure names both; an action with several shortcuts lands in several groups.
    for (QAction *a : menuActions(m_window->menuBar()))
        for (const QKeySequence &key : a->shortcuts())
            byKey[key.toString()] << a->text();
    for (const auto &[key, texts] : byKey)
        EXPECT_EQ(texts.size(), 1) << key.toStdString() << ": " << texts.join(u',').toStdString();
}

// What an assistive tool reaches from the application: every interface below `root`, depth first.
void collectAccessible(QAccessibleInterface *root, QList<QObject *> &objects, int depth = 0)
{
    // The depth cap of 40 ends the walk on a very deep or cyclic tree, and a null child is
    // skipped.
    if (!root || depth > 40)
        return;
    objects.append(root->object());
    for (int i = 0; i < root->childCount(); ++i)
        collectAccessible(root->child(i), objects, depth + 1);
}

// Each entry of the window's menu bar and of the pop-ups it opens says it is where it is shown,
// after a screen reader has walked the whole application; the page's hidden bar is not in the tree.
TEST_F(HostMenus, AssistiveToolsFindEachEntryWhereItIsShown)
{
    start();
    QList<QObject *> reached;
    // The walk starts at the application's interface, as a screen reader would, so it covers every
    // top-level window.
    collectAccessible(QAccessible::queryAccessibleInterface(qApp), reached);
    EXPECT_TRUE(reached.contains(m_window->menuBar()));
    for (QMenuBar *bar : m_window->container()->findChildren<QMenuBar *>())
        EXPECT_FALSE(reached.contains(bar)) << "the page's hidden bar is in the accessibility tree";

    QMenuBar *bar = m_window->menuBar();
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(bar);
    ASSERT_TRUE(shown);
    // The rectangles are global because QAccessibleInterface::rect() is in screen coordinates.
    const QRect barRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    // Equal counts let accessible child i stand for bar action i in the loop below.
    ASSERT_EQ(shown->childCount(), bar->actions().size());
    for (int i = 0; i < shown->childCount(); ++i) {
        QAccessibleInterface *title = shown->child(i);
        ASSERT_TRUE(title);
        auto *action = qobject_cast<QAction *>(title->object());
        ASSERT_TRUE(action);
        const std::string name = title->text(QAccessible::Name).toStdString();
        EXPECT_TRUE(barRect.contains(title->rect())) << name << " in the bar";
        QMenu *menu = action->menu();
        if (!menu)
            continue;
        // The title is clicked at its centre so the menu opens as a user opens it; a pop-up only
        // has a place on screen while it is shown.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
        ASSERT_TRUE(pumpUntil([&] { return menu->isVisible(); })) << name;
        const QRect menuRect(menu->mapToGlobal(QPoint(0, 0)), menu->size());
        QAccessibleInterface *popup = title->child(0);
        ASSERT_TRUE(popup) << name;
        EXPECT_EQ(popup->object(), menu) << name;
        for (int j = 0; j < popup->childCount(); ++j) {
            QAccessibleInterface *entry = popup->child(j);
            ASSERT_TRUE(entry);
            auto *item = qobject_cast<QAction *>(entry->object());
            // Separators and hidden entries have no place to check, so only visible real entries
            // are compared.
            if (!item || item->isSeparator() || !item->isVisible())
                continue;
            EXPECT_TRUE(menuRect.contains(entry->rect()))
                << name << " > " << entry->text(QAccessible::Name).toStdString();
            EXPECT_EQ(entry->parent()->object(), menu) << name << " > " << entry->text(QAccessible::Name).toStdString();
        }
        // Each menu is hidden, and its closing is awaited, before the next title is clicked, so
        // only one pop-up is open at a time.
        menu->hide();
        ASSERT_TRUE(pumpUntil([&] { return !menu->isVisible(); })) << name;
    }
}

// One row of the shortcut table: the keys, the objectName of the action they must trigger, and a
// check of what the user then sees.
struct ShortcutCase
{
    const char *name;
    QKeySequence keys;
    const char *action; // the entry the keys run
    // What the user sees of the entry's action.
    std::function<void(HostMenus &, FakeUserDialogs &, THostWindow &)> check;
};

// Lets gtest print a case by its name instead of the struct's raw bytes.
void PrintTo(const ShortcutCase &c, std::ostream *os)
{
    *os << c.name;
}

// closed() exposes m_closed so the Ctrl+Q check, which only gets a HostMenus reference, can read
// it after a static_cast.
class HostShortcut : public HostMenus, public ::testing::WithParamInterface<ShortcutCase>
{
public:
    bool closed() const { return m_closed; }
};

TEST_P(HostShortcut, RunsItsEntryInTheWindow)
{
    const ShortcutCase &c = GetParam();
    start();
    // A spy on every File action is made before the keys are sent, so the test proves that the
    // named action fired once and the other four not at all.
    std::map<QString, std::unique_ptr<QSignalSpy>> spies;
    for (const char *name : {"newAction", "openAction", "saveAction", "saveAsAction", "quitAction"}) {
        auto *action = m_window->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_TRUE(action) << name;
        spies[QString::fromLatin1(name)] = std::make_unique<QSignalSpy>(action, &QAction::triggered);
    }
    QTest::keySequence(m_window.get(), c.keys);
    for (const auto &[name, spy] : spies)
        EXPECT_EQ(spy->count(), name == QLatin1String(c.action) ? 1 : 0) << name.toStdString();
    // No events are pumped between the keys and the check, so each effect must be in place by the
    // time keySequence returns.
    c.check(static_cast<HostMenus &>(*this), m_dialogs, *m_window);
    if (m_closed)
        settle();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HostShortcut,
    ::testing::Values(
        ShortcutCase{"CtrlN", QKeySequence(Qt::CTRL | Qt::Key_N), "newAction",
                     [](HostMenus &, FakeUserDialogs &, THostWindow &window) {
                         // The fixture's session is the first untitled one, so a New must show the
                         // next number; "[*]" is Qt's placeholder for the modified mark.
                         EXPECT_EQ(window.windowTitle(), QStringLiteral("Untitled 2[*] - kalo"));
                     }},
        ShortcutCase{"CtrlO", QKeySequence(Qt::CTRL | Qt::Key_O), "openAction",
                     [](HostMenus &, FakeUserDialogs &dialogs, THostWindow &window) {
                         ASSERT_EQ(dialogs.openDialogs.size(), 1u);
                         // A parent equal to the window means the dialog is shown above the main
                         // window.
                         EXPECT_EQ(dialogs.openDialogs[0].parent, &window);
                     }},
        ShortcutCase{"CtrlS", QKeySequence(Qt::CTRL | Qt::Key_S), "saveAction",
                     [](HostMenus &, FakeUserDialogs &dialogs, THostWindow &window) {
                         ASSERT_EQ(dialogs.saveDialogs.size(), 1u);
                         EXPECT_EQ(dialogs.saveDialogs[0].caption, QStringLiteral("Choose a filename to save under"));
                         EXPECT_EQ(dialogs.saveDialogs[0].parent, &window);
                     }},
        ShortcutCase{"CtrlShiftS", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "saveAsAction",
                     [](HostMenus &, FakeUserDialogs &dialogs, THostWindow &window) {
                         ASSERT_EQ(dialogs.saveDialogs.size(), 1u);
                         EXPECT_EQ(dialogs.saveDialogs[0].parent, &window);
                     }},
        ShortcutCase{"CtrlQ", QKeySequence(Qt::CTRL | Qt::Key_Q), "quitAction",
                     [](HostMenus &self, FakeUserDialogs &, THostWindow &window) {
                         // The cast holds because every case of this suite runs in a HostShortcut
                         // fixture.
                         EXPECT_TRUE(static_cast<HostShortcut &>(self).closed());
                         EXPECT_FALSE(window.isVisible());
                     }}),
    [](const auto &info) { return std::string(info.param.name); });

// The tallest editor windows, opened from the "Windows" menu in a window placed as at a first start.
class HostWindowSize : public HostMenus, public ::testing::WithParamInterface<const char *>
{
protected:
    // Descends from the "&Windows" title by entry text, one menu level per path element; for
    // {"INPUT CH", "CH 1-24"} it returns the CH 1-24 entry of the INPUT CH submenu, or null if any
    // level is missing.
    QAction *windowsEntry(const QStringList &path)
    {
        QAction *entry = nullptr;
        for (QAction *top : m_window->menuBar()->actions())
            if (top->text() == QStringLiteral("&Windows"))
                entry = top;
        for (const QString &level : path) {
            QAction *next = nullptr;
            // Once entry is null or has no menu the loop gets an empty list, so next stays null
            // and every later level stays null too.
            for (QAction *a : entry && entry->menu() ? entry->menu()->actions() : QList<QAction *>())
                if (a->text() == level)
                    next = a;
            entry = next;
        }
        return entry;
    }
};

TEST_P(HostWindowSize, TheFirstStartShowsTheTallestEditorWindowsWhole)
{
    start(true);
    const QSize screen = m_window->screen()->availableGeometry().size();
    // The editor area's height plus a 100-pixel margin must fit, or the test stops instead of
    // reporting a failure of the window.
    ASSERT_GE(screen.height(), THostWindow::kEditorAreaSize.height() + 100) << "the test's screen is too small";
    // '|' separates menu levels, so "FX RTN" is a one-level path and "INPUT CH|CH 1-24" has two
    // levels.
    QAction *entry = windowsEntry(QString::fromLatin1(GetParam()).split(u'|'));
    ASSERT_TRUE(entry) << GetParam();
    entry->trigger();
    auto *area = m_window->findChild<QMdiArea *>();
    ASSERT_TRUE(area);
    // The subwindow need not be shown by the time trigger() returns, so the test waits for an
    // active, visible frame.
    ASSERT_TRUE(pumpUntil([&] { return area->activeSubWindow() && area->activeSubWindow()->isVisible(); }));
    QMdiSubWindow *frame = area->activeSubWindow();
    // Whole means the frame's geometry, in viewport coordinates, lies inside the viewport and no
    // vertical scroll bar shows.
    EXPECT_TRUE(area->viewport()->rect().contains(frame->geometry()))
        << frame->geometry().width() << " x " << frame->geometry().height() << " in " << area->viewport()->width()
        << " x " << area->viewport()->height();
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Windows, HostWindowSize,
                         ::testing::Values("INPUT CH|CH 1-24", "INPUT CH|CH25-48", "FX RTN", "MATRIX", "MIX"),
                         [](const auto &info) {
                             QString name = QString::fromLatin1(info.param);
                             // gtest names allow only letters, digits and underscores, so
                             // everything else is stripped: "INPUT CH|CH 1-24" becomes
                             // "INPUTCHCH124".
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QString());
                             return name.toStdString();
                         });

TEST_F(HostMenus, TheWindowKeepsItsSizeAndPlaceForTheNextStart)
{
    start(true);
    const QRect chosen(QPoint(40, 30), QSize(900, 700));
    m_window->setGeometry(chosen);
    // The window system may apply setGeometry later, so the test waits until the geometry reads
    // back exactly.
    ASSERT_TRUE(pumpUntil([&] { return m_window->geometry() == chosen; }));
    // The quit goes through the File menu; afterwards the user-scope settings for the organisation
    // and "kalo" must hold geometryKey().
    choose("quitAction");
    settle();
    EXPECT_TRUE(QSettings(QSettings::UserScope, QString::fromLatin1(NS_Utilities::kSettingsOrganisation),
                          QStringLiteral("kalo"))
                    .contains(THostWindow::geometryKey()));

    // A second start in the same test builds a new window, which must come back at the rectangle
    // chosen before the quit.
    start(true);
    EXPECT_EQ(m_window->geometry(), chosen);
}

} // namespace
