// The recall-safe editor add-on: one editor kind without a menu entry, opened by the scene window.
#pragma once

#include "library/recallsafe/recallsafe.h"
#include "memapi/ieditorextensions.h"
#include "shell/igenericeditorplugininterface.h"

#include <atomic>

class IClientServices;

namespace NSRecallSafe {

// The window as the editor shell binds it: the form with its memory API and its add-on.
class RecallSafeIEditorExtensions : public RecallSafe, public IEditorExtensions
{
    Q_OBJECT
public:
    RecallSafeIEditorExtensions(IGenericEditorPluginInterface *owner, QWidget *parent = nullptr,
                                const char *name = nullptr, Qt::WindowFlags flags = {});

    IMemAPI *memapi() const override { return m_api; }

    HRes ppd_save(QVariant *) override { return S_OK; }
    HRes ppd_load(const QVariant *) override { return S_OK; }
    HRes EX_postInitialize(IMemAPI *api) override;
    HRes EX_execute() override { return E_NOTIMPL; }
    HRes EX_module(IGenericEditorPluginInterface **addOn) override;

private:
    IMemAPI *m_api = nullptr;
    IGenericEditorPluginInterface *m_owner;
};

class RecallSafeAddOn : public IGenericEditorPluginInterface
{
public:
    static const QUuid guid;

    HRes QueryInterface(const H_GUID &iid, void **out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    HRes GP_initialize(IMemAPI *api, IClientServices *services) override;
    HRes GP_terminate() override { return S_OK; }
    HRes GP_uiEvent(unsigned int) override { return S_OK; }
    int GP_editorCount(HRes *status) override;
    TGP_Information *GP_inforamtion(int n, HRes *status) override;
    HRes GP_releaseInformation(TGP_Information *info) override;
    QWidget *GP_create(int n, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override;

private:
    std::atomic<std::int32_t> m_uses{1};
    IClientServices *m_services = nullptr; // kept from GP_initialize
};

} // namespace NSRecallSafe
