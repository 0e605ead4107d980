// NSTabCommon: the frame of the tab windows whose pages are the editors of other add-ons.
#pragma once

#include "shell/taddonobject.h"
#include "utilities/hguid.h"
#include "utilities/hresult.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <vector>

class CVQTabWidget;
class IClientServices;
class QStackedWidget;
class QVariant;

namespace NSTabCommon {

// Background of the frame, its tab widget, its page stack and every page editor it hosts.
extern const QColor kFrameColour;

// One page of a tab window: the class of the add-on whose editor 1 fills it, the page container
// (owned by the page stack) and the editor once it has been moved in. The editor is held by a
// guarded pointer: a page whose editor went (closed or deleted elsewhere) is empty again and is
// filled anew on its next show.
struct tabDialogInfo
{
    H_GUID editorClass;
    QPointer<QWidget> page;
    QPointer<QWidget> editor;

    bool created() const { return !editor.isNull(); }
};

// Fills `record`'s page unless it holds its editor: opens editor 1 of the record's class through
// `services` and moves it into the page (CS_reparent) under a margin-less grid layout; a valid
// `background` becomes the editor's background. True when the page holds its editor afterwards;
// false (the page left empty, nothing shown) when the shell opened no window. GUI thread.
bool hostPage(IClientServices *services, tabDialogInfo &record, const QColor &background = QColor());

// A tab window's private data in the document: one int variant, the number of the selected tab.
// Null arguments answer 0x80000008. loadTab reads a variant without a number as 0; a number that
// names no tab selects nothing.
HRes saveTab(const CVQTabWidget *tabs, QVariant *out);
HRes loadTab(CVQTabWidget *tabs, const QVariant *in);

// A tab row over a page stack; page n is tab n and page widget n ("page%1"). A page is filled
// with its editor the first time it is shown: showPage(n >= 0) posts the request to the GUI
// thread's marshalling dispatcher and returns, so the editor is opened outside the signal or the
// caller that asked; on delivery the page is filled if needed and tab n selected. A receiver of
// the tab widget's aboutToShow that vetoes a change keeps the current page. GUI thread only.
class CTabDialog : public QWidget
{
    Q_OBJECT
public:
    // `pageCount` is the number of AddPage calls to come; `name`, when given, is the object name
    // and the caption. `services` are used unchecked for every page request.
    CTabDialog(unsigned char pageCount, IClientServices *services, QWidget *parent = nullptr,
               const char *name = nullptr, Qt::WindowFlags flags = {});
    ~CTabDialog() override;

    // Appends the next page, filled by editor 1 of `editorClass`, and its tab `title`. Pages
    // beyond the constructor's count are not added.
    void AddPage(const H_GUID &editorClass, const QString &title);

    HRes saveTab(QVariant *out) const;
    HRes loadTab(const QVariant *in);
    void setMinSize(int w, int h);
    void setMaxSize(int w, int h);
    // Colour of the titles of the tabs that are not selected.
    void setDisablFontColor(const QColor &colour);

    CVQTabWidget *tabWidget() const { return m_tabs; }
    QStackedWidget *pageStack() const { return m_stack; }
    int pageCount() const { return int(m_pages.size()); }

    // Callback of a posted page request: `target` is the request's action (null once it went).
    static void showPage_bridge(QObject *target, int index);

public slots:
    // ipage >= 0 posts a request for page ipage; a negative k carries out the request for page ~k
    // at once (fills the page if needed, then selects its tab; nothing for a page not added).
    void showPage(int ipage);

private slots:
    void raisePage(int index);

private:
    IClientServices *m_services; // not reference-counted
    unsigned char m_capacity;
    std::vector<tabDialogInfo> m_pages;
    CVQTabWidget *m_tabs;
    QStackedWidget *m_stack;
};

// A tab window that is an editor of the shell: its private data is the selected tab, it has no
// action of its own, and it names the add-on that made it (not reference-counted: the add-on
// outlives its windows). Binding is the window's own (EX_postInitialize).
class CTabEditorWindow : public CTabDialog, public IEditorExtensions
{
public:
    CTabEditorWindow(IGenericEditorPluginInterface *addOn, int pageCount, IClientServices *services, QWidget *parent,
                     const char *name, Qt::WindowFlags flags)
        : CTabDialog(pageCount, services, parent, name, flags), m_addOn(addOn)
    {
    }
    HRes ppd_save(QVariant *out) override { return saveTab(out); }
    HRes ppd_load(const QVariant *in) override { return loadTab(in); }
    HRes EX_execute() override { return E_NOTIMPL; }
    HRes EX_module(IGenericEditorPluginInterface **out) override { return NSAddOnObject::handOutAddOn(m_addOn, out); }
    IMemAPI *memapi() const { return m_api; }

protected:
    IMemAPI *m_api = nullptr;

private:
    IGenericEditorPluginInterface *m_addOn;
};

// The add-on object of a tab window whose `entries` menu entries share one window, a page each: the
// shell creates the window as editor 1 (any number 1 to `entries` shows that page) and selects the
// entry's page with GP_selectSubId. `Window` is a CTabEditorWindow made as Window(addOn, services,
// parent, name, flags). The add-on adds its records. GUI thread, but for the use count.
template <class Window>
class CTabWindowAddOn : public NSAddOnObject::TAddOnObject
{
public:
    // `windowName` is handed to each new window.
    CTabWindowAddOn(int entries, const char *windowName) : m_entries(entries), m_windowName(windowName) {}

    HRes GP_initialize(IMemAPI *, IClientServices *services) override
    {
        m_services = services;
        return S_OK;
    }
    HRes GP_uiEvent(unsigned int) override { return E_NOTIMPL; }
    int GP_editorCount(HRes *status) override
    {
        if (status)
            *status = S_OK;
        return m_entries;
    }
    QWidget *GP_create(int n, HRes *status) override
    {
        Window *window = nullptr;
        if (n >= 1 && n <= m_entries) {
            window = new Window(this, m_services, nullptr, m_windowName, Qt::Window);
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->showPage(n - 1);
        }
        if (status)
            *status = window ? S_OK : E_FAIL;
        return window;
    }
    // Null for a widget of another class, with status 0.
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override
    {
        if (status)
            *status = S_OK;
        return dynamic_cast<Window *>(widget);
    }
    HRes GP_selectSubId(QWidget *widget, int n) override
    {
        // Entry numbers start at 1; a page request below 0 would be carried out at once.
        auto *window = dynamic_cast<Window *>(widget);
        if (!window || n < 1)
            return E_FAIL;
        window->showPage(n - 1);
        return S_OK;
    }

private:
    const int m_entries;
    const char *const m_windowName;
    IClientServices *m_services = nullptr; // not reference-counted
};

} // namespace NSTabCommon
