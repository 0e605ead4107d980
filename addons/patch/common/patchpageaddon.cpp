// The page add-on object of the patch tab window's pages.
#include "patchpageaddon.h"

#include "memapi/ieditorextensions.h"
#include "selectedchannel/common/libhelper.h"
#include "widgets/controls/conoffbutton.h"

#include <QtWidgets/QWidget>

namespace NSPatch {

// m_classId is a reference, so `classId` must outlive the add-on; the shown add-ons pass a static
// member.
PatchPageAddOn::PatchPageAddOn(const H_GUID &classId, const char *title, void (*registerImages)(),
                               WindowFactory factory, std::uint8_t libraryKind)
    : m_classId(classId), m_title(title), m_registerImages(registerImages), m_factory(factory),
      m_libraryKind(libraryKind)
{
}

// registerImages runs on every initialize, and the shown ones guard themselves with a
// function-local static. The memory API argument is not kept.
HRes PatchPageAddOn::GP_initialize(IMemAPI *, IClientServices *services)
{
    if (m_registerImages)
        m_registerImages();
    m_services = services;
    return S_OK;
}

int PatchPageAddOn::GP_editorCount(HRes *status)
{
    if (status)
        *status = S_OK;
    return 1;
}

// Only editor 1 gets a record; any other number answers null with E_FAIL.
TGP_Information *PatchPageAddOn::GP_inforamtion(int n, HRes *status)
{
    const NSSyncCommon::EditorEntry entry{m_title, nullptr, nullptr, 2100, 2100, 0, nullptr, 0, 0};
    TGP_Information *info = n == 1 ? NSSyncCommon::makeRecord(m_classId.toUuid(), entry) : nullptr;
    if (status)
        *status = info ? S_OK : E_FAIL;
    return info;
}

// The library button comes from the form built by buildPatchForm; a window without one is returned
// without the library helper.
QWidget *PatchPageAddOn::GP_create(int n, HRes *status)
{
    if (n != 1 || !m_factory)
        return AddOnBase::GP_create(n, status);
    QWidget *window = m_factory(this);
    if (auto *button = window->findChild<COnOffButton *>(QStringLiteral("libraryButton")))
        NSLibraryCommon::libHelper::createAndConnect(window, m_services, button, m_libraryKind);
    if (status)
        *status = S_OK;
    return window;
}

// A widget that is not an IEditorExtensions gives null, yet status is still S_OK.
IEditorExtensions *PatchPageAddOn::GP_extension(QWidget *widget, HRes *status)
{
    if (status)
        *status = S_OK;
    return dynamic_cast<IEditorExtensions *>(widget);
}

HRes PatchPageExtensions::EX_module(IGenericEditorPluginInterface **addOn)
{
    return NSAddOnObject::handOutAddOn(m_addOn, addOn);
}

} // namespace NSPatch
