// The effect editor add-on: records and hand-off, windows, the unit menu helper and kalo_factory.
#include "effects/addon/effectaddon.h"

#include "memapi/csimplenotifier.h"
#include "memapi/iclientservices.h"
#include "memapi/imemapi.h"
#include "memapi/stdimemapi.h"
#include "selectedchannel/common/libhelper.h"
#include "utilities/utilities.h"
#include "widgets/controls/conoffbutton.h"

#include <QtCore/QVariant>
#include <QtWidgets/QMenu>

namespace NSEffectEditor {

namespace {

// Passed with a unit index as the first two arguments of MAPI_getIndParam and
// MAPI_getAssociatedEditor to address one effect unit's type.
constexpr short kEffect = 114;
constexpr short kEffectType = 10;
// The low 14 bits of an editor identifier hold the kind number; bits above them are stripped
// before the kind is checked, so 0x4005 names kind 5.
constexpr int kNumberMask = 0x3FFF;
// Kind 9 is the active-unit editor: GP_create builds it unlocked, and its record takes the Ctrl+8
// shortcut and sort key 800 and is never handed off.
constexpr int kActiveUnitEditor = 9;
// Library id passed to libHelper::createAndConnect with each new window's library button.
constexpr std::uint8_t kEffectLibrary = 9;
// The unit editors' menu entries end in this word until the menu helper names the unit's type.
constexpr const char *kUnitPlaceholder = "Unit";

} // namespace

// --- menu helper ---------------------------------------------------------------------------------

EFFECTMenuHelper::EFFECTMenuHelper(IMemAPI *api, QMenu *menu, IClientServices *services)
    : m_api(api), m_menu(menu), m_services(services)
{
}

// Menu items 2 … 9 stand for units 1 … 8, and the loop stops early when the menu is shorter: with
// 6 items only units 0 … 3 are renamed. With the extended interface, unit index 2 becomes "3 -
// <type name>" with the name's whitespace simplified. Without it, each such item's text is
// cleared.
void EFFECTMenuHelper::effectMenuActivated()
{
    // m_menu is a QPointer, so it reads null once the shell has deleted the menu.
    if (!m_menu)
        return;
    const QList<QAction *> items = m_menu->actions();
    IMemAPIxtnd *xtnd = m_api ? m_api->MAPI_xtndInterface() : nullptr;
    for (int unit = 0; unit < 8 && unit + 2 < items.size(); ++unit) {
        QString name;
        if (xtnd)
            xtnd->MAPI_effectTypeName(unit, &name);
        items.at(unit + 2)->setText(xtnd ? QStringLiteral("%1 - %2").arg(QString::number(unit + 1), name.simplified())
                                         : QString());
    }
}

// --- editor window -------------------------------------------------------------------------------

EFFECTIEditorExtensions::EFFECTIEditorExtensions(bool locked, IGenericEditorPluginInterface *owner, QWidget *parent,
                                                 const char *name, Qt::WindowFlags flags)
    : UnitEditorWindow(locked, owner, parent, name, flags)
{
}

HRes EFFECTIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    // A repeat call with the same API returns at once, so the window is not registered or
    // connected twice.
    if (api == m_api)
        return S_OK;
    m_api = api;
    postInitialize(-1);
    // The window is registered as a server only when the API is non-null. A later call with a null
    // API still runs postInitialize, the selection proxy and the unit update.
    if (m_api)
        m_api->MAPI_assignServer(this, 0);
    connectSelectionProxy();
    updateUnitChange(-1);
    return S_OK;
}

// --- add-on object -------------------------------------------------------------------------------

const QUuid EFFECTAddOn::guid{0xBDCCE7BE, 0x08B7, 0x4E95, 0xA5, 0xB7, 0xA2, 0x96, 0x5B, 0xC8, 0xF3, 0xDD};

EFFECTAddOn::EFFECTAddOn() = default;

// Images are registered whatever the arguments. A null services pointer fails the call, but both
// pointers are still stored.
HRes EFFECTAddOn::GP_initialize(IMemAPI *api, IClientServices *services)
{
    registerImages();
    m_api = api;
    m_services = services;
    return services ? S_OK : E_FAIL;
}

HRes EFFECTAddOn::GP_uiEvent(unsigned int code)
{
    // The old helper is dropped before a new one is made, so at most one helper listens to the
    // menu. The menu is looked up only while the main thread runs.
    if (code == kUIEventMenusBuilt) {
        m_menuHelpers.clear();
        QMenu *menu = nullptr;
        if (NS_Utilities::mainThreadRunning() && m_services)
            m_services->CS_menuObject(QStringLiteral("Effect Editor"), &menu);
        if (menu && m_api) {
            auto helper = std::make_unique<EFFECTMenuHelper>(m_api, menu, m_services);
            QObject::connect(menu, &QMenu::aboutToShow, helper.get(), &EFFECTMenuHelper::effectMenuActivated);
            // Run once now so the labels are right before the first aboutToShow.
            helper->effectMenuActivated();
            m_menuHelpers.push_back(std::move(helper));
        }
    } else if (code == kUIEventUIRemoved) {
        // Destroying the helper also removes its aboutToShow connection, because a destroyed
        // QObject is disconnected.
        m_menuHelpers.clear();
    }
    return S_OK;
}

// Reports S_OK in every case; the count is the fixed nine kinds.
int EFFECTAddOn::GP_editorCount(HRes *status)
{
    if (status)
        *status = S_OK;
    return kKinds;
}

// The menu-facing record: a unit whose effect has an associated processor editor is handed off to
// that add-on.
TGP_Information *EFFECTAddOn::GP_inforamtion(int n, HRes *status) { return information(n, true, status); }

// The same record without hand-off, so it always describes this add-on's own window.
TGP_Information *EFFECTAddOn::GP_rawInformation(int n, HRes *status) { return information(n, false, status); }

// Kind 9 returns straight after its fields are set. For kinds 1 … 8 with hand-off, the console is
// asked which processor editor belongs to unit d − 1's effect type. If one resolves, that add-on's
// record replaces this one. Otherwise this add-on's own unit record is returned, with a menu entry
// "d - Unit" that the menu helper renames later. Failing paths free any record already made
// through GP_releaseInformation.
TGP_Information *EFFECTAddOn::information(int n, bool handOff, HRes *status)
{
    auto fail = [status]() -> TGP_Information * {
        if (status)
            *status = E_FAIL;
        return nullptr;
    };
    const int d = n & kNumberMask;
    // Kind 0 or anything above 9 fails before any allocation.
    if (d < 1 || d > kKinds)
        return fail();
    auto *info = new TGP_Information;
    info->classId = guid;
    info->title = new QString(QStringLiteral("Effect Editor - %1").arg(d));
    info->sortKey1 = 300;
    // Units sort as 801 … 808. Kind 9 is reset to 800 below, so it comes first.
    info->sortKey2 = std::uint16_t(800 + d);
    info->flagBits = 0;
    info->setFlag(TGP_Information::singleWindow, true);
    if (d == kActiveUnitEditor) {
        info->accelerator = new QKeySequence(QStringLiteral("Ctrl+8"));
        info->menuPath = new QString(QStringLiteral("&Windows[/]Effect Editor[/]Effect Editor"));
        info->sortKey2 = 800;
        if (status)
            *status = S_OK;
        return info;
    }
    if (handOff && consoleInterface(m_api) && m_services) {
        // The unit's value is read into type, which MAPI_fxTypeName2Index then rewrites in place
        // from a null name.
        const int position = m_api->MAPI_getIndParam(kEffect, kEffectType, short(d - 1), false);
        int type = position;
        consoleInterface(m_api)->MAPI_fxTypeName2Index(nullptr, &type);
        QUuid processor;
        int sub = 0;
        IUnknown *object = nullptr;
        // Hand-off needs all four conditions: an S_OK lookup, a non-null processor id, a sub-kind
        // of at least 1, and services that resolve that id to an object.
        if (m_api->MAPI_getAssociatedEditor(kEffect, kEffectType, short(d - 1), type, processor, sub) == S_OK
            && !processor.isNull() && sub >= 1 && m_services->CS_iUnk(processor, &object) == S_OK && object) {
            GP_releaseInformation(info);
            // The resolved object is used as an editor add-on, and its record for sub-kind sub is
            // returned in place of this one.
            auto *delegate = static_cast<IGenericEditorPluginInterface *>(object);
            TGP_Information *handed = delegate->GP_inforamtion(sub, status);
            // When the delegate returns no record, the status becomes E_FAIL, whatever the
            // delegate set.
            if (!handed)
                return fail();
            handed->delegate = delegate;
            // The handed-off record keeps a reference to its delegate and to this unit's kind
            // number.
            handed->subId = d;
            if (status)
                *status = S_OK;
            return handed;
        }
    }
    // Identifiers with bits above the mask are accepted only when handed off, or for kind 9.
    if (n & ~kNumberMask) {
        GP_releaseInformation(info);
        return fail();
    }
    info->menuPath = new QString(QStringLiteral("&Windows[/]Effect Editor[/]%1 - %2").arg(QString::number(d),
                                                                                        QLatin1String(kUnitPlaceholder)));
    // Only unit 1's entry gets a separator above it.
    info->setFlag(TGP_Information::separatorBefore, d == 1);
    info->setWindowControlId("FX__EDIT");
    info->windowControlNumber = 0;
    if (status)
        *status = S_OK;
    return info;
}

QWidget *EFFECTAddOn::GP_create(int n, HRes *status)
{
    const int d = n & kNumberMask;
    EFFECTIEditorExtensions *window = nullptr;
    // Kind 9 always gets a window. Units 1 … 8 need both the API and services; otherwise nothing
    // is built and the status is E_FAIL.
    if (d == kActiveUnitEditor || (d >= 1 && d <= 8 && m_api && m_services)) {
        // Unit windows are locked to their unit; the kind-9 window is not.
        window = new EFFECTIEditorExtensions(d != kActiveUnitEditor, this);
        window->setAttribute(Qt::WA_DeleteOnClose);
        NSLibraryCommon::libHelper::createAndConnect(window, m_services, window->library_button, kEffectLibrary);
    }
    if (status)
        *status = window ? S_OK : E_FAIL;
    return window;
}

IEditorExtensions *EFFECTAddOn::GP_extension(QWidget *widget, HRes *status)
{
    // The status is S_OK even when the widget is not an IEditorExtensions and null is returned.
    if (status)
        *status = S_OK;
    return dynamic_cast<IEditorExtensions *>(widget);
}

HRes EFFECTAddOn::GP_selectSubId(QWidget *widget, int subId)
{
    auto *window = dynamic_cast<EFFECTIEditorExtensions *>(widget);
    // Sub ids 1 … 8 map to selection values 0 … 7, so subId 3 selects 2. Any other id, a different
    // widget type or a missing notifier fails.
    if (!window || subId < 1 || subId > 8 || !window->selectionNotifier())
        return E_FAIL;
    window->selectionNotifier()->setValue(subId - 1);
    return S_OK;
}

} // namespace NSEffectEditor

// Each call allocates a new add-on object.
KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSEffectEditor::EFFECTAddOn; }
