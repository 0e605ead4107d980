// CLibrary: the Library window, one tab per library kind over a stack of page holders. Each tab's
// page is created lazily the first time the tab becomes current and then stays. GUI thread only.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include "utilities/hresult.h"

class CVQTabWidget;
class IMemAPI;
class QGridLayout;
class QStackedWidget;

namespace NSLibraryWindow {

class CLibrary : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTabs = 11;
    // The library list add-on's page (sub-id) hosted by tab t, or -1 outside the tabs.
    static int hostedPageOfTab(int tab);

    explicit CLibrary(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~CLibrary() override;

    virtual void init();
    virtual int getStartPage() const { return -1; }
    // Opens editor `id` at `sub` without showing it; 0 and the widget, or 0x80000008.
    virtual HRes startWidget(const QUuid &id, int sub, QWidget **out);
    // Hosts `page` in `holder`; false leaves the page where it is.
    virtual bool hostWidget(QWidget *page, QWidget *holder);
    virtual IMemAPI *memapi() const { return nullptr; }
    // Asks the current tab's page whether it may be left (closing: the window goes).
    virtual bool checkForClose(bool closing);

    int currentTab() const { return m_current; }
    CVQTabWidget *tabWidget() const { return libTab; }
    // The page hosted by tab t, or null when it is not built (or gone).
    QWidget *hostedPage(int tab) const { return m_pages.value(tab); }

signals:
    void tabChanged(int tab);

public slots:
    virtual void postInitialize();
    void slotAboutToShow(int iSlotToShow);
    virtual void slotTabChanged(int tab);
    virtual void languageChange();

protected:
    void closeEvent(QCloseEvent *e) override;

    CVQTabWidget *libTab;
    QStackedWidget *libStack;
    QWidget *m_holders[kTabs];
    int m_current = -1;
    QGridLayout *CLibraryLayout;

private:
    void goSetupPage(int page, QWidget *holder);

    QMap<int, QPointer<QGridLayout>> m_layouts;
    QMap<int, QPointer<QWidget>> m_pages;
};

} // namespace NSLibraryWindow
