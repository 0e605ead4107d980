// The library list add-on: pages 1 to 12 (scene memory and the eleven libraries) and page 13 (the
// time-code event list), created for hosts that open them by sub-id and move them into a tab.
#pragma once

#include "library/common/ceventtemplate.h"
#include "library/common/clibtemplate.h"
#include "memapi/ieditorextensions.h"
#include "shell/taddonobject.h"

class IClientServices;

namespace NSLibTemplateAddOn {

// A page form `Form` joined to the add-on contract: it saves nothing, has no action, names the
// add-on that made it and is deleted on close. The page binds itself in EX_postInitialize.
template <class Form>
class PageExtensions : public Form, public IEditorExtensions
{
public:
    PageExtensions(IGenericEditorPluginInterface *owner, const char *name) : Form(nullptr, name), m_owner(owner)
    {
        this->setAttribute(Qt::WA_DeleteOnClose);
    }

    HRes ppd_save(QVariant *) override { return S_OK; }
    HRes ppd_load(const QVariant *) override { return S_OK; }
    HRes EX_execute() override { return E_NOTIMPL; }
    HRes EX_module(IGenericEditorPluginInterface **addOn) override
    {
        return NSAddOnObject::handOutAddOn(m_owner, addOn);
    }
    IMemAPI *memapi() const { return m_api; }

protected:
    IMemAPI *m_api = nullptr;

private:
    IGenericEditorPluginInterface *m_owner;
};

// A library or scene page. Library changes are coalesced: the first change starts a 750 ms wait,
// later ones only count, then the console list repaints once.
class LibTemplateExtensions : public PageExtensions<NSLibTemplate::CLibTemplate>
{
    Q_OBJECT
public:
    using PageExtensions::PageExtensions;

    HRes EX_postInitialize(IMemAPI *api) override;
    int pendingRepaints() const { return m_pending; }
    Q_PROPERTY(int pendingRepaints READ pendingRepaints)

public slots:
    void handle_libAttrChanged(int libKind, int libIndex, int ch);
    void handle_updateProtectMark(int val);
    void post_triggerUpdate();

private:
    int m_pending = 0;
};

// The time-code event list page; repaints at once on a library change.
class EventTemplateExtensions : public PageExtensions<NSLibTemplate::CEventTemplate>
{
    Q_OBJECT
public:
    using PageExtensions::PageExtensions;

    HRes EX_postInitialize(IMemAPI *api) override;

public slots:
    void handle_libAttrChanged(int libKind, int libIndex, int ch);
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
    IMemAPI *m_api = nullptr;
};

} // namespace NSLibTemplateAddOn
