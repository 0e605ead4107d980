// CompIPropertyPage: the editor's property page object, which the host activates in its window.
#include "shell/compipropertypage.h"

#include "appbridge/cforeignwindowwrapper.h"
#include "memapi/imemapi.h"
#include "shell/compimpinitialise.h"
#include "shell/cuserinterfaceserver.h"
#include "shell/genericeditorfactory.h"
#include "shell/igenericeditorplugininterface.h"
#include "shell/tsimplemarshaller.h"
#include "utilities/utilities.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QMetaObject>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMenuBar>

#include <algorithm>
#include <utility>

namespace {

// Registered through qAddPostRoutine by dispose, so it runs when the Qt application is destroyed
// and only then counts down the page that create counted up.
void countDownPage()
{
    InterlockedExchangeAdd(&g_cComponents, -1);
}

} // namespace

// The page starts with the one use that m_useCount holds. InitializeFramework here is paired with
// TerminateFramework in dispose, and the counter goes up once per page.
CompIPropertyPage *CompIPropertyPage::create()
{
    auto *page = new CompIPropertyPage;
    InitializeFramework();
    InterlockedExchangeAdd(&g_cComponents, 1);
    return page;
}

HRes CompIPropertyPage::QueryInterface(const H_GUID &iid, void **out)
{
    // A null `out` is answered without writing anything; any other unknown interface gets a null
    // written into `out`.
    if (!out)
        return E_NOINTERFACE;
    if (iid == IID_IUnknown || iid == IID_IPropertyPage) {
        // The caller owns the use that is added here and gives it back with Release.
        AddRef();
        *out = static_cast<IPropertyPage *>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t CompIPropertyPage::AddRef()
{
    // InterlockedExchangeAdd returns the value before the addition, so one is added to give the
    // new count: from 1 it returns 1 and the call answers 2.
    return std::uint32_t(InterlockedExchangeAdd(&m_useCount, 1) + 1);
}

std::uint32_t CompIPropertyPage::Release()
{
    // The count after this release. Only the call that brings it to 0 disposes; off the GUI thread
    // the disposal is queued to the application object, whose thread is the GUI thread, and the
    // returned 0 comes back before it has run.
    const std::int32_t now = InterlockedExchangeAdd(&m_useCount, -1) - 1;
    if (now == 0) {
        if (NS_Utilities::mainThreadRunning())
            dispose();
        else if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [this] { dispose(); }, Qt::QueuedConnection);
    }
    return std::uint32_t(now);
}

CompIPropertyPage::~CompIPropertyPage()
{
    // The guarded pointer is null once the window is gone, and deleting null does nothing; the
    // component's use is given back after the window.
    delete m_mainWindow.data();
    setComponent(nullptr);
}

void CompIPropertyPage::dispose()
{
    // Dispose always runs on the GUI thread, so removeUI takes the window down directly instead of
    // posting a call to a page that is about to be deleted. The framework is terminated only after
    // the page itself is gone.
    removeUI();
    delete this;
    qAddPostRoutine(countDownPage);
    TerminateFramework();
}

HRes CompIPropertyPage::SetPageSite(IPropertyPageSite *) { return S_OK; }

void CompIPropertyPage::setComponent(CompIMPInitialise *component)
{
    // The new use is added before the old one is given back, so setting the same component again
    // moves its count from 1 to 2 and back to 1 instead of through 0.
    if (component)
        component->AddRef();
    CompIMPInitialise *old = std::exchange(m_component, component);
    if (old)
        old->Release();
}

CUserInterfaceServer *CompIPropertyPage::ui() const
{
    // Null while the page has no component; the server is asked of the component each time, not
    // kept.
    return m_component ? m_component->userInterfaceServer() : nullptr;
}

HRes CompIPropertyPage::Activate(void **nativeWindow, const tagRECT *rect, bool)
{
    // Checked before posting, because the posted parameters copy the rectangle by value.
    if (!rect)
        return E_POINTER;
    if (!NS_Utilities::mainThreadRunning())
        return TSimpleMarshaller::post(new IPropertyPage_Activate_params(this, nativeWindow, *rect),
                                       &IPropertyPage_Activate_params::marshall);
    m_rect = *rect;
    m_active = true;
    // A repeated Activate, or one without a component, only records the rectangle and the active
    // flag.
    if (!m_component || m_mainWindow)
        return S_OK;
    QWidget *container = nativeWindow ? static_cast<QWidget *>(*nativeWindow) : nullptr;
    const QPoint position(rect->left, rect->top);
    // A reversed rectangle gives an empty size, not a negative one: left 100 and right 50 give a
    // width of 0.
    const QSize size(std::max(0, rect->right - rect->left), std::max(0, rect->bottom - rect->top));
    auto *main = new CForeignWindowWrapper(container, &position, &size);
    // The page owns its main window; the host's close of it only hides it.
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    main->setObjectName(QStringLiteral("KALO main window"));
    // Inside a container the wrapper is placed from the position and size it was given; a
    // top-level window is placed here.
    if (!container)
        main->setGeometry(QRect(position, size));
    m_mainWindow = main;
    // Without a server the main window stays empty and hidden.
    if (CUserInterfaceServer *server = ui()) {
        QMdiArea *area = server->workspace(main);
        main->setCentralWidget(area);
        // The area is made with the main window as its parent before the context is assigned;
        // createUIElements must come after UI_assignContext, because menus can only be made while
        // the server has an area.
        server->UI_assignContext(main->menuBar(), area);
        server->createUIElements();
        main->show();
        area->show();
    }
    return S_OK;
}

HRes CompIPropertyPage::Deactivate()
{
    if (!NS_Utilities::mainThreadRunning())
        return TSimpleMarshaller::post(new IPropertyPage_removeUI_params(this),
                                       &IPropertyPage_removeUI_params::marshall);
    return removeUI();
}

HRes CompIPropertyPage::removeUI()
{
    if (!NS_Utilities::mainThreadRunning())
        return TSimpleMarshaller::post(new IPropertyPage_removeUI_params(this),
                                       &IPropertyPage_removeUI_params::marshall);
    // Runs directly when this call is already on the GUI thread.
    m_active = false;
    takeDownUI();
    delete m_mainWindow.data();
    setComponent(nullptr);
    return S_OK;
}

void CompIPropertyPage::takeDownUI()
{
    // m_removing keeps the steps below from running again while closing windows processes events
    // that call back into the page.
    if (m_removing || !m_mainWindow)
        return;
    m_removing = true;
    // The memory API ignores intermediate changes while windows close, and is set back at the end.
    IMemAPI *api = m_component ? m_component->memAPI() : nullptr;
    if (api)
        api->MAPI_setIgnoreIntermediateChanges(true);
    m_mainWindow->hide();
    // Closing windows can delete the server, so each step checks the guarded pointer again.
    QPointer<CUserInterfaceServer> server = ui();
    // Windows hidden on purpose are deleted first, so that the saved layout holds only the windows
    // that are open.
    if (server)
        server->destroyHiddenWindows();
    // Kept in memory by the server; Show with 1 or 5 loads it again at the next activation.
    if (server)
        server->UI_saveUIState();
    if (server)
        server->doCloseAllWindows();
    if (server)
        server->UI_assignContext(nullptr, nullptr);
    // The add-ons hear of the removal after the menus are detached and before the area is parked.
    if (m_component)
        m_component->doNotifyAboutUIEvent(kUIEventUIRemoved);
    // Parking the area takes it out of the main window, so it outlives the main window, which is
    // deleted next.
    if (server)
        server->workspace(nullptr);
    if (api)
        api->MAPI_setIgnoreIntermediateChanges(false);
    m_removing = false;
    // The window leaves the host's native container before removeUI deletes it.
    if (m_mainWindow && m_mainWindow->nativeWindow())
        m_mainWindow->mySetParent(nullptr, nullptr, nullptr);
}

HRes CompIPropertyPage::GetPageInfo(tagPROPPAGEINFO *info)
{
    if (!info)
        return E_INVALIDARG;
    // The title is a newly allocated string that the host frees. Without a component the size is
    // fixed; with one it is whatever Move last stored.
    info->cb = sizeof(tagPROPPAGEINFO);
    info->pszTitle = CreateOLEString(QStringLiteral("KALO"));
    info->size.cx = m_component ? m_component->pageWidth() : 996;
    info->size.cy = m_component ? m_component->pageHeight() : 716;
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
}

HRes CompIPropertyPage::SetObjects(std::uint32_t count, IUnknown **objects)
{
    // A count of 0 or a null array only gives back the component, so the host can detach the page.
    if (count == 0 || !objects) {
        setComponent(nullptr);
        return S_OK;
    }
    if (count != 1 || !objects[0])
        return E_INVALIDARG;
    // Only this shell's own component: the page calls far more of it than its interfaces.
    void *out = nullptr;
    // The use added by QueryInterface is given back below once setComponent has taken a use of its
    // own.
    if (objects[0]->QueryInterface(IID_IMPInitialise, &out) != S_OK || !out)
        return E_INVALIDARG;
    auto *asked = static_cast<IMPInitialise *>(out);
    // Another implementation of IMPInitialise makes this null: the page keeps the component it had
    // and answers E_INVALIDARG.
    auto *component = dynamic_cast<CompIMPInitialise *>(asked);
    if (component)
        setComponent(component);
    asked->Release();
    return component ? S_OK : E_INVALIDARG;
}

HRes CompIPropertyPage::Show(unsigned int command)
{
    if (!NS_Utilities::mainThreadRunning())
        return TSimpleMarshaller::post(new IPropertyPage_Show_params(this, command),
                                       &IPropertyPage_Show_params::marshall);
    // The command is recorded even when there is no main window yet.
    m_showCommand = command;
    if (!m_mainWindow)
        return E_UNEXPECTED;
    switch (command) {
    case 0:
        m_mainWindow->hide();
        return S_OK;
    case 1:
    case 5:
        m_mainWindow->show();
        if (CUserInterfaceServer *server = ui())
            server->UI_loadUIState();
        return S_OK;
    default:
        return E_INVALIDARG;
    }
}

HRes CompIPropertyPage::Move(const tagRECT *rect)
{
    if (!rect)
        return E_POINTER;
    if (!NS_Utilities::mainThreadRunning())
        return TSimpleMarshaller::post(new IPropertyPage_Move_params(this, *rect),
                                       &IPropertyPage_Move_params::marshall);
    m_rect = *rect;
    const int width = std::max(0, rect->right - rect->left);
    const int height = std::max(0, rect->bottom - rect->top);
    // The component keeps the size, so GetPageInfo reports it after the page has been taken down
    // and made again.
    if (m_component)
        m_component->setPageSize(width, height);
    if (m_mainWindow)
        m_mainWindow->resize(width, height);
    return S_OK;
}

HRes CompIPropertyPage::IsPageDirty() { return S_OK; }
HRes CompIPropertyPage::Apply() { return S_OK; }
HRes CompIPropertyPage::Help(const char16_t *) { return S_OK; }
HRes CompIPropertyPage::TranslateAccelerator(void **) { return E_NOTIMPL; }
