// The graphic-equaliser editor add-on: records, windows, the hand-off to the linking dialog and kalo_factory.
#include "effects/geqaddon/geqaddon.h"

#include "effects/geq/linking.h"
#include "memapi/csimplenotifier.h"
#include "memapi/iclientservices.h"
#include "memapi/imemapi.h"
#include "selectedchannel/common/libhelper.h"
#include "widgets/controls/conoffbutton.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>

namespace NSGEQEditor {

// --- editor window -------------------------------------------------------------------------------

GEQIEditorExtensions::GEQIEditorExtensions(bool locked, IGenericEditorPluginInterface *owner, QWidget *parent,
                                           const char *name, Qt::WindowFlags flags)
    : UnitEditorWindow(locked, owner, parent, name, flags)
{
}

// Hands the base window the unit proxy as the notifier that carries its unit.
CSimpleNotifier *GEQIEditorExtensions::unitNotifier() const { return unitProxy(); }

// A second call with the same API does nothing, and a null API only clears m_api. Otherwise the
// link notifier is created before postInitialize, before the window is assigned to channel 0 and
// before the selection proxy is connected.
HRes GEQIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    if (api == m_api)
        return S_OK;
    m_api = api;
    if (!m_api)
        return S_OK;
    m_link = CSimpleNotifier::Create(*m_api, this, QStringLiteral("FEkGEQ/kGEQLink"), -1,
                                     SLOT(handle_linkModeChange(int)));
    postInitialize(-1);
    m_api->MAPI_assignServer(this, 0);
    connectSelectionProxy();
    return S_OK;
}

// Any positive link value, which is a pair number, shows the button checked; 0 shows it unchecked.
void GEQIEditorExtensions::handle_linkModeChange(int value) { link_button->setChecked(value > 0); }

// The click has already toggled the button. Toggling it back keeps it showing the stored state
// until the notifier reports the outcome.
void GEQIEditorExtensions::invokePairingDialog()
{
    link_button->setChecked(!link_button->isChecked());
    // The dialog runs a nested event loop, so the window is guarded before it touches m_link
    // afterwards.
    const QPointer<GEQIEditorExtensions> self(this);
    doLinkingDialog(unitProxy() ? unitProxy()->getValue() : 0, this);
    // Re-sends the link value, so handle_linkModeChange sets the button to whatever the dialog
    // left.
    if (self && m_link)
        m_link->triggerValueChanged();
}

// Both arguments are ignored; the unit is read from the unit proxy once the dialog exists. It
// works only when the owner is the GEQAddOn, since the services come from it.
void GEQIEditorExtensions::doLinkingDialog(int, QWidget *)
{
    auto *addOn = dynamic_cast<GEQAddOn *>(m_owner);
    IClientServices *services = addOn ? addOn->services() : nullptr;
    if (!services)
        return;
    QWidget *opened = nullptr;
    // Asks the shell for editor kind 15 of this add-on. Any result other than S_OK, or a null
    // widget, ends the call.
    if (services->CS_openEditor(GEQAddOn::guid, GEQAddOn::kLinking, &opened, nullptr, false) != S_OK)
        return;
    const QPointer<QWidget> dialog(opened);
    if (!dialog)
        return;
    // The unit is read again: the shell may have run events while it made the dialog.
    dialog->setProperty("channel", unitProxy() ? unitProxy()->getValue() : 0);
    // 0 is used when there is no unit proxy. EX_execute then runs the dialog and schedules its
    // deletion.
    if (auto *extension = dynamic_cast<IEditorExtensions *>(dialog.data()))
        extension->EX_execute();
}

// --- add-on object -------------------------------------------------------------------------------

const QUuid GEQAddOn::guid{0x0C7E9F91, 0x94A8, 0x4EE9, 0xA1, 0xF8, 0x93, 0x45, 0x24, 0xDF, 0x27, 0xD8};

// Keeps only the services and registers the images; the memory API argument is not stored.
HRes GEQAddOn::GP_initialize(IMemAPI *, IClientServices *services)
{
    registerImages();
    m_services = services;
    return S_OK;
}

// The kind count equals the highest kind number, 15.
int GEQAddOn::GP_editorCount(HRes *status)
{
    if (status)
        *status = S_OK;
    return kLinking;
}

// Each call makes a new record. Kind 15 is titled GEQ LINKING and the others GEQ Editor. The
// second sort key is 1000 + kind, so kind 13 sorts as 1013. Kinds outside 1 … 15 get null and
// E_FAIL.
TGP_Information *GEQAddOn::GP_inforamtion(int n, HRes *status)
{
    if (n < 1 || n > kLinking) {
        if (status)
            *status = E_FAIL;
        return nullptr;
    }
    auto *info = new TGP_Information;
    info->classId = guid;
    info->title = new QString(n == kLinking ? QStringLiteral("GEQ LINKING") : QStringLiteral("GEQ Editor"));
    info->sortKey1 = 300;
    info->sortKey2 = std::uint16_t(1000 + n);
    info->flagBits = 0;
    if (n <= kUnitEditors) {
        info->setFlag(TGP_Information::singleWindow, true);
        info->setWindowControlId("GEQ_EDIT");
    } else if (n == kActiveUnit) {
        info->setFlag(TGP_Information::singleWindow, true);
        info->accelerator = new QKeySequence(QStringLiteral("Ctrl+0"));
        info->menuPath = new QString(QStringLiteral("&Windows[/]GEQ Editor[/]Active Unit"));
    } else if (n == kAdditionalView) {
        info->setFlag(TGP_Information::separatorBefore, true);
        info->menuPath = new QString(QStringLiteral("&Windows[/]GEQ Editor[/]Additional View"));
    } else {
        info->setFlag(TGP_Information::singleWindow, true);
        info->setFlag(TGP_Information::noWindow, true);
        info->setFlag(TGP_Information::keepWhenRequested, true);
    }
    if (status)
        *status = S_OK;
    return info;
}

// Kinds 1 … 14 get an editor window that deletes itself on close, and only kind 13 is unlocked.
// The window's link button opens the linking dialog, and its library control is connected through
// the services. Kind 15 makes a new linking dialog; any other kind gets null and E_FAIL.
QWidget *GEQAddOn::GP_create(int n, HRes *status)
{
    QWidget *created = nullptr;
    if (n >= 1 && n <= kAdditionalView) {
        auto *window = new GEQIEditorExtensions(n != kActiveUnit, this);
        window->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(window->link_button, &QAbstractButton::clicked, window,
                         &GEQIEditorExtensions::invokePairingDialog);
        NSLibraryCommon::libHelper::createAndConnect(window, m_services, window->library,
                                                     NSLibraryCommon::kGeqLib);
        created = window;
    } else if (n == kLinking) {
        created = new LinkingIEditorExtensions;
    }
    if (status)
        *status = created ? S_OK : E_FAIL;
    return created;
}

IEditorExtensions *GEQAddOn::GP_extension(QWidget *widget, HRes *status)
{
    auto *extension = dynamic_cast<IEditorExtensions *>(widget);
    if (status)
        *status = extension ? S_OK : E_FAIL;
    return extension;
}

// Sub-ids 1 … 12 select units 0 … 11. A widget that is not a GEQ editor window, or a sub-id
// outside that range, fails.
HRes GEQAddOn::GP_selectSubId(QWidget *widget, int subId)
{
    auto *window = dynamic_cast<GEQIEditorExtensions *>(widget);
    if (!window || subId < 1 || subId > kUnitEditors)
        return E_FAIL;
    window->selectUnit(subId - 1);
    return S_OK;
}

} // namespace NSGEQEditor

// The exported entry point: each call makes a new add-on object.
KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSGEQEditor::GEQAddOn; }
