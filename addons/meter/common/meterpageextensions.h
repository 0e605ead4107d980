// NSMeterCommon::MeterPageExtensions: the editor-extension side that every meter page shares.
#pragma once

#include "memapi/ieditorextensions.h"
#include "shell/taddonobject.h"

namespace NSMeterCommon {

// Keeps the memory API the page was bound to and the add-on object that made the page; the page
// has no action and no private data in the document (ppd_save and ppd_load answer the page's
// `noPrivateData` status). GUI thread.
class MeterPageExtensions : public IEditorExtensions
{
public:
    HRes ppd_save(QVariant *) override { return m_noPrivateData; }
    HRes ppd_load(const QVariant *) override { return m_noPrivateData; }
    // Keeps `api` and, when it is not null, binds the page to it (bindPage). A second call with the
    // same API does nothing. Always S_OK.
    HRes EX_postInitialize(IMemAPI *api) override
    {
        if (api == m_api)
            return S_OK;
        m_api = api;
        if (api)
            bindPage(*api);
        return S_OK;
    }
    HRes EX_execute() override { return E_NOTIMPL; }
    // Writes the add-on object that made the page: S_OK, or E_FAIL for a null `addOn` (nothing
    // written) or a page made without an add-on object.
    HRes EX_module(IGenericEditorPluginInterface **addOn) override
    {
        return NSAddOnObject::handOutAddOn(m_addOn, addOn);
    }

protected:
    MeterPageExtensions(IGenericEditorPluginInterface *addOn, HRes noPrivateData)
        : m_addOn(addOn), m_noPrivateData(noPrivateData)
    {
    }
    ~MeterPageExtensions() override = default;

    // Binds the page's controls, meters and labels to `api`; called once per new API.
    virtual void bindPage(IMemAPI &api) = 0;

    IMemAPI *m_api = nullptr; // not owned; null until EX_postInitialize

private:
    IGenericEditorPluginInterface *m_addOn; // not owned, not reference-counted
    HRes m_noPrivateData;
};

} // namespace NSMeterCommon
