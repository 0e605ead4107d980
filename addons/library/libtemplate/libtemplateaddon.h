// The library list add-on: pages 1 to 12 (scene memory and the eleven libraries) and page 13 (the
// time-code event list), created for hosts that open them by sub-id and move them into a tab.
#pragma once

#include "library/common/ceventtemplate.h"
#include "library/common/clibtemplate.h"
#include "memapi/ieditorextensions.h"
#include "shell/taddonobject.h"

class IClientServices;

namespace NSLibTemplateAddOn {

// A library or scene page joined to the add-on contract. Library changes are coalesced: the first
// change starts a 750 ms wait, later ones only count, then the console list repaints once.
class LibTemplateExtensions : public NSLibTemplate::CLibTemplate, public IEditorExtensions
{
    Q_OBJECT
public:
    LibTemplateExtensions(IGenericEditorPluginInterface *owner, IClientServices *services, const char *name);

    HRes ppd_save(QVariant *data) override;
    HRes ppd_load(const QVariant *data) override;
    HRes EX_postInitialize(IMemAPI *api) override;
    HRes EX_execute() override;
    HRes EX_module(IGenericEditorPluginInterface **addOn) override;
    IMemAPI *memapi() const { return m_api; }
    int pendingRepaints() const { return m_pending; }
    Q_PROPERTY(int pendingRepaints READ pendingRepaints)

public slots:
    void handle_libAttrChanged(int libKind, int libIndex, int ch);
    void handle_updateProtectMark(int val);
    void post_triggerUpdate();

private:
    IMemAPI *m_api = nullptr;
    IGenericEditorPluginInterface *m_owner;
    IClientServices *m_services;
    int m_pending = 0;
};

// The time-code event list page joined to the add-on contract; repaints at once on a library change.
class EventTemplateExtensions : public NSLibTemplate::CEventTemplate, public IEditorExtensions
{
    Q_OBJECT
public:
    EventTemplateExtensions(IGenericEditorPluginInterface *owner, IClientServices *services, const char *name);

    HRes ppd_save(QVariant *data) override;
    HRes ppd_load(const QVariant *data) override;
    HRes EX_postInitialize(IMemAPI *api) override;
    HRes EX_execute() override;
    HRes EX_module(IGenericEditorPluginInterface **addOn) override;
    IMemAPI *memapi() const { return m_api; }

public slots:
    void handle_libAttrChanged(int libKind, int libIndex, int ch);

private:
    IMemAPI *m_api = nullptr;
    IGenericEditorPluginInterface *m_owner;
    IClientServices *m_services;
};

// The add-on object: one editor kind without a menu entry, answering sub-ids 1 to 13.
class LibTemplateAddOn : public NSAddOnObject::TAddOnObject
{
public:
    static const QUuid guid;
    static constexpr int kPages = 13;

    HRes GP_initialize(IMemAPI *api, IClientServices *services) override;
    int GP_editorCount(HRes *status) override;
    TGP_Information *GP_inforamtion(int n, HRes *status) override;
    QWidget *GP_create(int n, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override;

private:
    IClientServices *m_services = nullptr;
    IMemAPI *m_api = nullptr;
};

} // namespace NSLibTemplateAddOn
