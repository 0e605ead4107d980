// CompIPropertyPage: the editor's property page object, which the host activates in its window.
#include "shell/compipropertypage.h"

#include "shell/compimpinitialise.h"
#include "shell/genericeditorfactory.h"
#include "shell/tsimplemarshaller.h"
#include "utilities/utilities.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

namespace {

void countDownPage()
{
    InterlockedExchangeAdd(&g_cComponents, -1);
}

} // namespace

CompIPropertyPage *CompIPropertyPage::create()
{
    auto *page = new CompIPropertyPage;
    InitializeFramework();
    InterlockedExchangeAdd(&g_cComponents, 1);
    return page;
}

HRes CompIPropertyPage::QueryInterface(const H_GUID &iid, void **out)
{
    if (!out)
        return E_NOINTERFACE;
    if (iid == IID_IUnknown || iid == IID_IPropertyPage) {
        AddRef();
        *out = static_cast<IPropertyPage *>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t CompIPropertyPage::AddRef()
{
    return std::uint32_t(InterlockedExchangeAdd(&m_useCount, 1) + 1);
}

std::uint32_t CompIPropertyPage::Release()
{
    const std::int32_t now = InterlockedExchangeAdd(&m_useCount, -1) - 1;
    if (now == 0) {
        if (NS_Utilities::mainThreadRunning())
            dispose();
        else if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [this] { dispose(); }, Qt::QueuedConnection);
    }
    return std::uint32_t(now);
}

void CompIPropertyPage::dispose()
{
    delete this;
    qAddPostRoutine(countDownPage);
    TerminateFramework();
}

HRes CompIPropertyPage::SetPageSite(IPropertyPageSite *) { return S_OK; }

HRes CompIPropertyPage::Activate(void **nativeWindow, const tagRECT *rect, bool)
{
    if (!rect)
        return E_POINTER;
    if (!NS_Utilities::mainThreadRunning())
        return TSimpleMarshaller::post(new IPropertyPage_Activate_params(this, nativeWindow, *rect),
                                       &IPropertyPage_Activate_params::marshall);
    m_rect = *rect;
    m_active = true;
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
    m_active = false;
    return S_OK;
}

HRes CompIPropertyPage::GetPageInfo(tagPROPPAGEINFO *info)
{
    if (!info)
        return E_INVALIDARG;
    info->cb = sizeof(tagPROPPAGEINFO);
    info->pszTitle = CreateOLEString(QStringLiteral("KALO"));
    info->size.cx = 996;
    info->size.cy = 716;
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
}

HRes CompIPropertyPage::SetObjects(std::uint32_t, IUnknown **) { return E_NOTIMPL; }

HRes CompIPropertyPage::Show(unsigned int command)
{
    if (!NS_Utilities::mainThreadRunning())
        return TSimpleMarshaller::post(new IPropertyPage_Show_params(this, command),
                                       &IPropertyPage_Show_params::marshall);
    m_showCommand = command;
    return S_OK;
}

HRes CompIPropertyPage::Move(const tagRECT *rect)
{
    if (!rect)
        return E_POINTER;
    if (!NS_Utilities::mainThreadRunning())
        return TSimpleMarshaller::post(new IPropertyPage_Move_params(this, *rect),
                                       &IPropertyPage_Move_params::marshall);
    m_rect = *rect;
    return S_OK;
}
HRes CompIPropertyPage::IsPageDirty() { return E_NOTIMPL; }
HRes CompIPropertyPage::Apply() { return E_NOTIMPL; }
HRes CompIPropertyPage::Help(const char16_t *) { return E_NOTIMPL; }
HRes CompIPropertyPage::TranslateAccelerator(void **) { return E_NOTIMPL; }
