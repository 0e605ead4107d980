// A connected editor shell holding a tab window: one window shared by the entries of a submenu of
// "&Windows", whose pages are other add-ons' editors.
#pragma once

#include "shell/addonsession.h"

#include "widgets/controls/cvqtabwidget.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QTabBar>

namespace addontest {

class TabWindowSession : public shelltest::AddOnSession
{
protected:
    // The entries of the submenu `menu` open the editor whose object name is `windowName`.
    TabWindowSession(const char *menu, const char *windowName) : m_menu(menu), m_windowName(windowName) {}

    QMenu *tabMenu() const { return windowsMenu(m_menu); }
    // Triggers `entry` of the tab window's submenu.
    void choose(const char *entry) { AddOnSession::choose(m_menu, entry); }
    QList<QWidget *> tabWindows() const { return editorsNamed(m_windowName); }
    // The one tab window, once its requests have been carried out up to tab `tab`.
    QWidget *windowOnTab(int tab)
    {
        QWidget *found = nullptr;
        EXPECT_TRUE(shelltest::pumpUntil([&] {
            found = tabWindows().size() == 1 ? tabWindows().first() : nullptr;
            return found && tabs(found)->tabId() == tab;
        })) << "tab " << tab;
        QCoreApplication::sendPostedEvents(); // the requests that the tab change posted
        return found;
    }
    static CVQTabWidget *tabs(QWidget *w) { return w->findChild<CVQTabWidget *>(QStringLiteral("TabWidget")); }
    static void clickTab(QWidget *w, int n)
    {
        QTabBar *bar = tabs(w)->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(n).center());
    }

private:
    const char *m_menu;
    const char *m_windowName;
};

} // namespace addontest
