// The recall-safe editor add-on: its record, its window and kalo_factory.
#include "library/recallsafe/recallsafeaddon.h"

#include "memapi/imemapi.h"

namespace NSRecallSafe {

RecallSafeIEditorExtensions::RecallSafeIEditorExtensions(IGenericEditorPluginInterface *owner, QWidget *parent,
                                                         const char *name, Qt::WindowFlags flags)
    : RecallSafe(parent, name, flags), m_owner(owner)
{
}

HRes RecallSafeIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    if (api == m_api)
        return S_OK;
    m_api = api;
    postInitialize(-1);
    if (m_api)
        m_api->MAPI_assignServer(this, 0);
    return S_OK;
}

HRes RecallSafeIEditorExtensions::EX_module(IGenericEditorPluginInterface **addOn)
{
    if (!addOn || !m_owner)
        return E_FAIL;
    *addOn = m_owner;
    return S_OK;
}

const QUuid RecallSafeAddOn::guid{0x6DB05177, 0x93B1, 0x4D19, 0xB4, 0xB0, 0x8D, 0x8B, 0x12, 0x60, 0xAC, 0x5E};

HRes RecallSafeAddOn::QueryInterface(const H_GUID &iid, void **out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IGenericEditorPluginInterface) {
        AddRef();
        *out = static_cast<IGenericEditorPluginInterface *>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t RecallSafeAddOn::AddRef() { return std::uint32_t(++m_uses); }

std::uint32_t RecallSafeAddOn::Release()
{
    const std::int32_t uses = --m_uses;
    if (uses == 0)
        delete this;
    return std::uint32_t(uses);
}

HRes RecallSafeAddOn::GP_initialize(IMemAPI *, IClientServices *services)
{
    registerImages();
    m_services = services;
    return S_OK;
}

int RecallSafeAddOn::GP_editorCount(HRes *status)
{
    if (status)
        *status = S_OK;
    return 1;
}

TGP_Information *RecallSafeAddOn::GP_inforamtion(int n, HRes *status)
{
    if (n != 1) {
        if (status)
            *status = E_FAIL;
        return nullptr;
    }
    auto *info = new TGP_Information;
    info->classId = guid;
    info->title = new QString(QStringLiteral("RecallSafe Editor"));
    info->sortKey1 = 2100;
    info->sortKey2 = 2100;
    info->flagBits = 0;
    info->setFlag(TGP_Information::singleWindow, true);
    if (status)
        *status = S_OK;
    return info;
}

HRes RecallSafeAddOn::GP_releaseInformation(TGP_Information *info)
{
    if (!info)
        return E_FAIL;
    delete info->title;
    delete info->accelerator;
    delete info->menuPath;
    delete info;
    return S_OK;
}

QWidget *RecallSafeAddOn::GP_create(int n, HRes *status)
{
    RecallSafeIEditorExtensions *window = nullptr;
    if (n == 1) {
        window = new RecallSafeIEditorExtensions(this);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (status)
        *status = window ? S_OK : E_FAIL;
    return window;
}

IEditorExtensions *RecallSafeAddOn::GP_extension(QWidget *widget, HRes *status)
{
    if (status)
        *status = S_OK;
    return dynamic_cast<IEditorExtensions *>(widget);
}

} // namespace NSRecallSafe

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSRecallSafe::RecallSafeAddOn; }
