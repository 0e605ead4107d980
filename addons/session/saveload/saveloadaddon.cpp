// SaveLoadAddOn: the session menu actions and the "&View" layer menu refresh.
#include "saveload/saveloadaddon.h"

#include "memapi/iclientservices.h"
#include "memapi/imemapi.h"
#include "utilities/clayerhandler.h"
#include "utilities/iuserdialogs.h"
#include "utilities/layerbase.h"
#include "utilities/tdocusaveload.h"
#include "utilities/utilities.h"

#include <QtWidgets/QMenu>

namespace NSSaveLoad {

// Identity passed to newRecord for each of the eight action records, so every record reports the
// same add-on.
const QUuid SaveLoadAddOn::guid = QUuid::fromString(QStringLiteral("{9D2D1E8B-FBF8-4B34-8E98-DB7F619DFAEF}"));

namespace {

// One menu entry: its path with "[/]" between menu and item, its shortcut, and two sort keys that
// GP_inforamtion passes to newRecord unchanged.
struct Action
{
    const char *menuPath;
    const char *keys; // null: no shortcut
    std::uint16_t sortKey1;
    std::uint16_t sortKey2;
};

// Actions 1 to 8, in their numbers' order.
constexpr Action kActions[SaveLoadAddOn::kActionCount] = {
    {"&File[/]New Session", "Ctrl+N", 100, 100},
    {"&File[/]Open Session...", "Ctrl+O", 100, 200},
    {"&File[/]Save Session...", "Ctrl+S", 100, 300},
    {"&File[/]Save Session As...", nullptr, 100, 400},
    {"&Help[/]Help", "F1", 600, 100},
    {"&Edit[/]Undo", "Ctrl+Z", 200, 100},
    {"&Edit[/]Redo", "Ctrl+Y", 200, 200},
    {"&View[/]N/A", nullptr, 500, 100},
};

const QString kHelpTopic = QStringLiteral("VQ_KALO");
const QString kViewMenu = QStringLiteral("&View");

// Gives the document behind the memory API, or null when there is no API or its object is not a
// TDocuSaveLoad; GP_create and performAction both refuse to act without one.
NS_Utilities::TDocuSaveLoad *documentOf(IMemAPI *api)
{
    return api ? dynamic_cast<NS_Utilities::TDocuSaveLoad *>(api->MAPI_qself()) : nullptr;
}

} // namespace

// ---- SaveLoadQObject ----

void SaveLoadQObject::layerMenuAboutToShow()
{
    QMenu *menu = nullptr;
    if (!m_services || m_services->CS_menuObject(kViewMenu, &menu) != S_OK || !menu)
        return;
    // Cleared first, so with no active window, or one without layers, the menu opens empty instead
    // of showing the previous window's layers.
    menu->clear();
    QWidget *window = nullptr;
    if (m_services->CS_activeWindow(&window) != S_OK || !window)
        return;
    // Only windows that derive from layerBase and have a layer handler get entries.
    auto *layers = dynamic_cast<layerBase *>(window);
    if (layers && layers->layerHandler())
        layers->layerHandler()->populateLayerMenu(menu, layers);
}

// ---- SaveLoadHelper ----

SaveLoadHelper::SaveLoadHelper(IMemAPI *api, QWidget *parentWidget, int action, QObject *owner)
    : QObject(owner), m_api(api), m_parentWidget(parentWidget), m_action(action)
{
    // With no API, or off the main thread, the lock is never taken, so m_locked stays false and
    // the destructor's unlock does nothing.
    if (!m_api || !NS_Utilities::mainThreadRunning()) {
        deleteLater();
        return;
    }
    // Taken before the timer starts; it is given back either in performAction or, if the helper is
    // deleted first, in the destructor.
    m_api->MAPI_lock(true);
    m_locked = true;
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SaveLoadHelper::performAction);
    // performAction runs once, about 50 ms later, from the event loop rather than inside
    // GP_create.
    m_timer.start(kDelayMs);
}

SaveLoadHelper::~SaveLoadHelper()
{
    unlock();
}

void SaveLoadHelper::unlock()
{
    if (m_locked) {
        m_locked = false;
        m_api->MAPI_lock(false);
    }
}

void SaveLoadHelper::performAction()
{
    NS_Utilities::TDocuSaveLoad *document = documentOf(m_api);
    // The lock covers the wait only, never the document operation and its dialogs.
    unlock();
    QWidget *parent = m_parentWidget.data();
    HRes result = S_OK;
    if (!document) {
        result = E_FAIL;
    } else if (m_action == 1) {
        document->DSL_newSession();
        deleteLater();
        return;
    } else if (m_action == 2) {
        result = document->DSL_load(parent, 0);
        // Default editors are reopened after every load attempt, including failed or cancelled
        // ones.
        if (IClientServices *services = m_api->MAPI_cs())
            services->CS_reopenDefaultEditors(true);
        // Results that NS_Utilities::aborted accepts stay silent; other failures show the API's
        // text for the code.
        if (result != S_OK && !NS_Utilities::aborted(result)) {
            QString text;
            m_api->MAPI_translateErrorCode(result, &text);
            NS_Utilities::userDialogs()->warning(
                parent, QString(), QStringLiteral("Load operation not complete due to an error.\n\n%1").arg(text));
        }
        deleteLater();
        return;
    } else if (m_action == 3) {
        result = document->DSL_save(parent, 0);
    } else if (m_action == 4) {
        result = document->DSL_saveAs(parent, 0);
    } else {
        result = E_FAIL;
    }
    // Save, save as, a missing document and any other action number end here; the warning shows
    // the raw code.
    if (result != S_OK && !NS_Utilities::aborted(result))
        NS_Utilities::userDialogs()->warning(parent, QString(),
                                             QStringLiteral("Action failed!\n\n[error:%1]").arg(result));
    deleteLater();
}

// ---- SaveLoadAddOn ----

SaveLoadAddOn::SaveLoadAddOn()
    : TSessionAddOn("SaveLoadAddOn::SaveLoadAddOn() Constructor called - useCount: 1",
                    "SaveLoadAddOn:: AddRef() yields:%ld", "SaveLoadAddOn::Release() yields:%ld")
{
}

SaveLoadAddOn::~SaveLoadAddOn()
{
    // Deleting the menu object also drops its connection to the View menu's aboutToShow.
    delete m_menuObject;
    // m_pending goes last, with every helper that has not run yet (each gives its lock back).
}

HRes SaveLoadAddOn::GP_initialize(IMemAPI *api, IClientServices *services)
{
    m_api = api;
    m_services = services;
    return S_OK;
}

int SaveLoadAddOn::GP_editorCount(HRes *status)
{
    if (status)
        *status = S_OK;
    return kActionCount;
}

TGP_Information *SaveLoadAddOn::GP_inforamtion(int n, HRes *status)
{
    // Record numbers are 1-based: n picks kActions[n - 1], so 1 is New Session and 8 is the View
    // entry.
    if (n < 1 || n > kActionCount) {
        if (status)
            *status = E_FAIL;
        return nullptr;
    }
    const Action &action = kActions[n - 1];
    TGP_Information *info = newRecord(guid, "SaveLoad Actions", action.keys, action.menuPath, action.sortKey1,
                                      action.sortKey2, TGP_Information::singleWindow | TGP_Information::noMemoryLock);
    // Asking for the last record is what hooks up the View menu; UniqueConnection keeps repeated
    // queries from connecting it twice.
    if (n == kActionCount)
        prepareLayerMenu();
    if (status)
        *status = S_OK;
    return info;
}

void SaveLoadAddOn::prepareLayerMenu()
{
    // Made once, on the first call that has client services; later calls reuse it.
    if (!m_menuObject && m_services)
        m_menuObject = new SaveLoadQObject(m_services);
    QMenu *menu = nullptr;
    if (m_services && m_services->CS_menuObject(kViewMenu, &menu) == S_OK && menu && m_menuObject)
        QObject::connect(menu, &QMenu::aboutToShow, m_menuObject, &SaveLoadQObject::layerMenuAboutToShow,
                         Qt::UniqueConnection);
}

QWidget *SaveLoadAddOn::GP_create(int n, HRes *status)
{
    HRes result = S_OK;
    // Without a document every action fails, including help, undo and redo.
    if (!documentOf(m_api) || !m_services) {
        result = E_FAIL;
    } else if (n < 1 || n > kActionCount) {
        result = E_FAIL;
    } else if (n == 5) {
        result = m_services->CS_showHelp(kHelpTopic);
    } else if (n == 6 || n == 7) {
        // n 6 asks for undo (true) and n 7 for redo (false).
        result = m_api->MAPI_performUndoRedo(n == 6);
    } else if (n <= 4) {
        QWidget *workspace = nullptr;
        m_services->CS_mainWidget(&workspace);
        // The helper's dialogs get the workspace's parent, or no parent when the service gives no
        // workspace.
        QWidget *parent = workspace ? workspace->parentWidget() : nullptr;
        // Off the main thread the helper gets no owner and schedules its own deletion at once, as
        // its constructor decides.
        new SaveLoadHelper(m_api, parent, n, NS_Utilities::mainThreadRunning() ? &m_pending : nullptr);
    }
    if (status)
        *status = result;
    // Action 8 and the helper path both leave status S_OK; the helper's own outcome is reported
    // only through its dialogs.
    return nullptr;
}

} // namespace NSSaveLoad

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    // Each call makes a separate add-on instance.
    return new NSSaveLoad::SaveLoadAddOn;
}
