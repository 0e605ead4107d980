// The recall-safe editor add-on: one editor kind without a menu entry, opened by the scene window.
#pragma once

#include "library/recallsafe/recallsafe.h"
#include "memapi/ieditorextensions.h"
#include "shell/taddonobject.h"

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

class RecallSafeAddOn : public NSAddOnObject::TAddOnObject
{
public:
    static const QUuid guid;

    HRes GP_initialize(IMemAPI *api, IClientServices *services) override;
    int GP_editorCount(HRes *status) override;
    TGP_Information *GP_inforamtion(int n, HRes *status) override;
    QWidget *GP_create(int n, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override;

private:
    IClientServices *m_services = nullptr; // kept from GP_initialize
};

} // namespace NSRecallSafe
