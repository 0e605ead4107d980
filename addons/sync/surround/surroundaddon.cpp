// The surround add-on object: five editors, the "Offline Edit" toggle and the menu updater.
#include "surroundaddon.h"

#include "askuser2sync.h"
#include "pairing.h"
#include "surroundeditor.h"
#include "sync.h"

#include "memapi/iclientservices.h"
#include "memapi/imemapi.h"

#include <QtWidgets/QMenu>

// Q_INIT_RESOURCE must be used outside a namespace, hence this helper at file scope.
static void initSurroundImages()
{
    Q_INIT_RESOURCE(kalo_surround_images);
}

namespace NSSurroundAddOn {

using F = TGP_Information;

const H_GUID SurroundAddOn::guid{0x86188FFD, 0x1AD8, 0x4BC1, 0x92, 0xB0, 0xB3, 0x9A, 0x68, 0x9E, 0xBF, 0xC7};

namespace {

constexpr const char kSyncMenu[] = "&Synchronization";

// Entry n - 1 describes editor n of the Editor enum, so the order must match it.
const NSSyncCommon::EditorEntry kEntries[] = {
    {"Surround", "Ctrl+6", "&Windows[/]Surround Editor", 300, 601, F::singleWindow, "SURREDIT", 0, 0},
    {"Pairing?", nullptr, nullptr, 2100, 2100, F::singleWindow | F::noWindow | F::keepWhenRequested, nullptr, 0, 0},
    {"Sync", "Ctrl+1", "&Windows[/]Sync", 300, 100, F::singleWindow | F::toolWindow, "SYNC____", 2, 0},
    {nullptr, nullptr, "&Synchronization[/]Offline Edit", 400, 200, F::singleWindow, nullptr, 0, 0},
    {nullptr, nullptr, "&Synchronization[/]Re-Synchronize...", 400, 100, F::noWindow | F::keepWhenRequested, nullptr,
     0, 0},
};
constexpr int kEntryCount = int(sizeof kEntries / sizeof kEntries[0]);

} // namespace

void registerImages()
{
    // A function-local static runs the registration once, even if several threads call this at the
    // same time.
    static const bool registered = (initSurroundImages(), true);
    Q_UNUSED(registered);
}

void SurroundQObject::menuAboutToShow()
{
    if (!m_services || !m_api)
        return;
    QMenu *menu = nullptr;
    // The menu may not exist yet; then nothing is updated.
    if (m_services->CS_menuObject(QString::fromLatin1(kSyncMenu), &menu) != S_OK || !menu)
        return;
    // The items sort as "Re-Synchronize..." (400/100), then "Offline Edit" (400/200).
    const QList<QAction *> items = menu->actions();
    // "Offline Edit" is checked while bit 0 is clear. "Re-Synchronize..." is enabled only when
    // bits 0 and 1 are both set: online = 1 disables it, and 3 enables it.
    const unsigned int online = m_api->MAPI_online();
    // The size checks keep a menu with fewer items from being indexed past its end.
    if (items.size() > 1) {
        items[1]->setCheckable(true);
        items[1]->setChecked((online & 1u) == 0);
    }
    if (!items.isEmpty())
        items[0]->setEnabled((online & 3u) == 3u);
}

// Stores both pointers without taking ownership; it always succeeds.
HRes SurroundAddOn::GP_initialize(IMemAPI *api, IClientServices *services)
{
    registerImages();
    m_services = services;
    m_api = api;
    return S_OK;
}

int SurroundAddOn::GP_editorCount(HRes *status)
{
    if (status)
        *status = S_OK;
    return kEntryCount;
}

// Any n outside 1 to 5 yields null with E_FAIL. The "Offline Edit" entry also makes the menu
// updater on first use and ties it to the menu's aboutToShow.
TGP_Information *SurroundAddOn::GP_inforamtion(int n, HRes *status)
{
    TGP_Information *info = nullptr;
    if (n >= 1 && n <= kEntryCount) {
        if (n == kOfflineEdit) {
            if (!m_menuObject && m_services && m_api)
                m_menuObject = new SurroundQObject(m_services, m_api);
            QMenu *menu = nullptr;
            if (m_menuObject && m_services->CS_menuObject(QString::fromLatin1(kSyncMenu), &menu) == S_OK && menu)
                QObject::connect(menu, &QMenu::aboutToShow, m_menuObject, &SurroundQObject::menuAboutToShow);
        }
        info = NSSyncCommon::makeRecord(guid.toUuid(), kEntries[n - 1]);
    }
    if (status)
        *status = info ? S_OK : E_FAIL;
    return info;
}

// "Offline Edit" is a command rather than a window: it returns null with S_OK after toggling.
QWidget *SurroundAddOn::GP_create(int n, HRes *status)
{
    QWidget *window = nullptr;
    HRes result = S_OK;
    switch (n) {
    case kSurround:
        window = new SurroundIEditorExtensions(this, nullptr);
        break;
    case kPairing:
        window = new PairingIEditorExtensions(nullptr, nullptr);
        break;
    case kSync: {
        auto *sync = new SyncIEditorExtensions(this, nullptr);
        // Closed windows have left null pointers; dropping them keeps the list from growing with
        // each new window.
        m_syncWindows.removeAll(nullptr);
        m_syncWindows.append(sync);
        window = sync;
        break;
    }
    case kOfflineEdit:
        // Bit 0 (link enabled) is inverted in one atomic step; bit 1 belongs to the console link.
        if (m_api) {
            m_api->MAPI_updateOnline(~0u, 1u);
            for (const QPointer<SyncIEditorExtensions> &sync : std::as_const(m_syncWindows))
                if (sync)
                    sync->showLinkState();
        }
        break;
    case kReSync:
        window = new AskUser2SyncIEditorExtensions(this, nullptr);
        break;
    default:
        result = E_FAIL;
        break;
    }
    if (status)
        *status = result;
    return window;
}

IEditorExtensions *SurroundAddOn::GP_extension(QWidget *widget, HRes *status)
{
    if (status)
        *status = S_OK;
    // A widget without the extension interface gives null, yet the status is still S_OK.
    return dynamic_cast<IEditorExtensions *>(widget);
}

// The menu updater goes first, then the add-on itself; nothing may use this object afterwards.
void SurroundAddOn::destroy()
{
    delete std::exchange(m_menuObject, nullptr);
    delete this;
}

} // namespace NSSurroundAddOn

// Each call makes a new add-on, released only through destroy, since the destructor is private.
KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSSurroundAddOn::SurroundAddOn;
}
