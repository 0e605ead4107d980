// The recall-safe editor add-on: its record, its window and kalo_factory.
#include "library/recallsafe/recallsafeaddon.h"

#include "memapi/imemapi.h"

namespace NSRecallSafe {

// The window gets this add-on as its owner and no parent.
RecallSafeIEditorExtensions::RecallSafeIEditorExtensions(IGenericEditorPluginInterface *owner, QWidget *parent,
                                                         const char *name, Qt::WindowFlags flags)
    : RecallSafe(parent, name, flags), m_owner(owner)
{
}

// Rebinding to the API already held returns at once. m_api is set before postInitialize(-1) runs,
// so memapi() already answers the new API there. A null API still runs postInitialize but assigns
// no server.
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

// Answers E_FAIL, with nothing written, when the out-pointer is null or the window was made
// without an add-on.
HRes RecallSafeIEditorExtensions::EX_module(IGenericEditorPluginInterface **addOn)
{
    if (!addOn || !m_owner)
        return E_FAIL;
    *addOn = m_owner;
    return S_OK;
}

const QUuid RecallSafeAddOn::guid{0x6DB05177, 0x93B1, 0x4D19, 0xB4, 0xB0, 0x8D, 0x8B, 0x12, 0x60, 0xAC, 0x5E};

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

// Only editor number 1, the one GP_editorCount announces, has a record; GP_create keeps the same
// rule.
TGP_Information *RecallSafeAddOn::GP_inforamtion(int n, HRes *status)
{
    if (n != 1) {
        if (status)
            *status = E_FAIL;
        return nullptr;
    }
    TGP_Information *info = NSAddOnObject::makeRecord(
        guid, {"RecallSafe Editor", nullptr, nullptr, 2100, 2100, TGP_Information::singleWindow, nullptr, 0, 0});
    if (status)
        *status = S_OK;
    return info;
}

QWidget *RecallSafeAddOn::GP_create(int n, HRes *status)
{
    RecallSafeIEditorExtensions *window = nullptr;
    if (n == 1) {
        window = new RecallSafeIEditorExtensions(this);
        // The window has no parent, so delete-on-close is what frees it when it is closed.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (status)
        *status = window ? S_OK : E_FAIL;
    return window;
}

// Answers null, yet with status S_OK, for a widget that does not derive from IEditorExtensions.
IEditorExtensions *RecallSafeAddOn::GP_extension(QWidget *widget, HRes *status)
{
    if (status)
        *status = S_OK;
    return dynamic_cast<IEditorExtensions *>(widget);
}

} // namespace NSRecallSafe

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSRecallSafe::RecallSafeAddOn; }
