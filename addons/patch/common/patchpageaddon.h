// NSPatch::PatchPageAddOn: the add-on object of one page of the patch tab window (one editor, no menu entry).
#pragma once

#include "addonbase.h"

#include "memapi/ieditorextensions.h"

#include <cstdint>

class IClientServices;

namespace NSPatch {

// Editor 1 only, no menu path, all flags clear (every open request makes a new window). GP_create
// builds the window through `factory` and, for a window with a "libraryButton", attaches the
// library helper at `libraryKind`; an add-on whose window is not built yet (null factory) answers
// null and E_FAIL. The services are kept from GP_initialize (null before).
class PatchPageAddOn : public NSSyncCommon::AddOnBase
{
public:
    using WindowFactory = QWidget *(*)(IGenericEditorPluginInterface *addOn);

    PatchPageAddOn(const H_GUID &classId, const char *title, void (*registerImages)(), WindowFactory factory,
                   std::uint8_t libraryKind);

    HRes GP_initialize(IMemAPI *api, IClientServices *services) override;
    int GP_editorCount(HRes *status) override;
    TGP_Information *GP_inforamtion(int n, HRes *status) override;
    QWidget *GP_create(int n, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override;

private:
    const H_GUID &m_classId;
    const char *m_title;
    void (*m_registerImages)();
    WindowFactory m_factory;
    std::uint8_t m_libraryKind;
    IClientServices *m_services = nullptr;
};

// The editor-extension side that every patch page window shares: the add-on object that made it,
// no private data in the document and no action.
class PatchPageExtensions : public IEditorExtensions
{
public:
    HRes ppd_save(QVariant *) override { return E_NOTIMPL; }
    HRes ppd_load(const QVariant *) override { return E_NOTIMPL; }
    HRes EX_execute() override { return E_NOTIMPL; }
    // E_FAIL for a null `addOn` or a window made without an add-on object.
    HRes EX_module(IGenericEditorPluginInterface **addOn) override;

protected:
    explicit PatchPageExtensions(IGenericEditorPluginInterface *addOn) : m_addOn(addOn) {}
    ~PatchPageExtensions() override = default;

private:
    IGenericEditorPluginInterface *m_addOn;
};

} // namespace NSPatch
