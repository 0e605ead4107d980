// CompIPropertyPage: the editor's property page object, which the host activates in its window.
#pragma once

#include "appbridge/cforeignwindowwrapper.h"
#include "shell/genericeditor_global.h"
#include "shell/hostinterfaces.h"

#include <QtCore/QPointer>

#include <cstdint>

class CompIMPInitialise;
class CUserInterfaceServer;

// Made by the factory on the GUI thread with one use. The host tells it its component
// (SetObjects), then activates it in a container of its own: the page makes the editor's main
// window there (the window area with the menus the add-ons give), shows it, reopens the editor
// windows (Show), moves and hides it, and takes it down again (Deactivate), keeping the window
// layout in memory for the next activation. Activate, Show, Move and Deactivate called on a
// host thread are posted to the GUI thread and answer 0 at once; on the GUI thread they run
// directly. The last Release disposes of it on the GUI thread (posted there when it comes from
// another thread).
//
// The native window handed to Activate is the address of a `QWidget *`: the host's container for
// the page; null (or a null container) makes the main window a top-level window of its own.
class KALO_GENERICEDITOR_EXPORT CompIPropertyPage : public IPropertyPage
{
public:
    static CompIPropertyPage *create();

    HRes QueryInterface(const H_GUID &iid, void **out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    HRes SetPageSite(IPropertyPageSite *site) override;
    // GUI thread, with a component, a rectangle and no main window yet: makes the main window in
    // the host's container at the rectangle, puts the window area into it, builds the menus and
    // shows it. 0 (also when it does nothing); E_POINTER without a rectangle.
    HRes Activate(void **nativeWindow, const tagRECT *rect, bool modal) override;
    // removeUI(); 0.
    HRes Deactivate() override;
    // Title "KALO" and the component's page size (996 by 716 until Move); the strings are new
    // blocks the host frees. E_INVALIDARG for a null record.
    HRes GetPageInfo(tagPROPPAGEINFO *info) override;
    // One object: the page's component, when it is this shell's component (asked through
    // IMPInitialise; the page holds a use of it until removeUI or the next SetObjects). No
    // object (count 0): the component is given back. 0; E_INVALIDARG for an object that is not
    // this shell's component. The GUI thread reads the component: call it there, or while the page
    // is not active.
    HRes SetObjects(std::uint32_t count, IUnknown **objects) override;
    // 0 hides the main window (the editors stay); 1 and 5 show it and reopen the saved editor
    // windows (the first time: every add-on's default editors). 0; E_UNEXPECTED before
    // Activate; E_INVALIDARG for another command.
    HRes Show(unsigned int command) override;
    // Keeps the size as the component's page size and resizes the main window. 0; E_POINTER
    // without a rectangle.
    HRes Move(const tagRECT *rect) override;
    HRes IsPageDirty() override;
    HRes Apply() override;
    HRes Help(const char16_t *helpDir) override;
    // E_NOTIMPL: keys go on to the host.
    HRes TranslateAccelerator(void **message) override;

    // GUI thread: keeps the window layout in memory, closes the editor windows, detaches the
    // menus and parks the window area, deletes the main window and gives back the component.
    // Off the GUI thread posted there. 0.
    HRes removeUI();

    // GUI thread: what the host asked for so far.
    bool isActive() const { return m_active; }
    tagRECT placement() const { return m_rect; }
    unsigned int showCommand() const { return m_showCommand; }
    // GUI thread: the main window while the page is active; null otherwise.
    CForeignWindowWrapper *mainWindow() const { return m_mainWindow.data(); }
    CompIMPInitialise *component() const { return m_component; }

private:
    CompIPropertyPage() = default;
    ~CompIPropertyPage() override;
    Q_DISABLE_COPY(CompIPropertyPage)
    void dispose();
    CUserInterfaceServer *ui() const;
    // The removal proper (once; nothing while removing or without a main window).
    void takeDownUI();
    void setComponent(CompIMPInitialise *component);

    std::int32_t m_useCount = 1;
    // GUI thread only.
    bool m_active = false;
    tagRECT m_rect;
    unsigned int m_showCommand = 0;
    QPointer<CForeignWindowWrapper> m_mainWindow;
    CompIMPInitialise *m_component = nullptr; // one use held
    bool m_removing = false;
};
