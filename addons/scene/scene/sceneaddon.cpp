// The scene window add-on: its records, the window's add-on side and kalo_factory.
#include "scene/scene/sceneaddon.h"

#include "memapi/csimplenotifier.h"
#include "memapi/iclientservices.h"
#include "memapi/imemapi.h"
#include "widgets/controls/cvqtabwidget.h"

#include <QtCore/QVariant>

namespace NSScene {

namespace {

// Publishes the scene window to the shell as four editor records, one per tab, and makes a window
// for each. The shell calls GP_initialize, which keeps the client services, then asks for the
// count, a record for each index from 1 to 4, and a window per index. Each window is a
// SceneIEditorExtensions whose start tab is its index minus one, and it opens and reparents its
// hosted editors through those client services. A window whose add-on is not a SceneAddOn, or has
// no services, hosts nothing. The array holds the menu labels in tab order, read at index-1.
constexpr const char *kMenuEntries[Scene::kTabs] = {"Scene Memory", "Event List", "Recall Safe", "Fade Time"};

} // namespace

// --- window --------------------------------------------------------------------------------------

SceneIEditorExtensions::SceneIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent, int index,
                                               const char *name, Qt::WindowFlags flags)
    : Scene(parent, name, flags), m_startPage(index - 1), m_addOn(addOn)
{
}

// Null when the window was given some other add-on object.
SceneAddOn *SceneIEditorExtensions::sceneAddOn() const { return dynamic_cast<SceneAddOn *>(m_addOn); }

HRes SceneIEditorExtensions::startWidget(const QUuid &uuid, int sub, QWidget **out)
{
    SceneAddOn *addOn = sceneAddOn();
    // Each failure leaves *out untouched and makes goSetupPageLib give up on this showing.
    if (!out || !addOn || !addOn->clientServices())
        return E_FAIL;
    // The shell's result is returned unchanged; only S_OK lets the editor be hosted.
    return addOn->clientServices()->CS_openEditor(uuid, sub, out, nullptr, false);
}

bool SceneIEditorExtensions::hostWidget(QWidget *page, QWidget *holder)
{
    SceneAddOn *addOn = sceneAddOn();
    // Evaluation stops early, so the services are never called through a null add-on.
    return addOn && addOn->clientServices()
           && addOn->clientServices()->CS_reparent(page, holder, QPoint(0, 0), true) == S_OK;
}

HRes SceneIEditorExtensions::ppd_save(QVariant *v)
{
    if (!v)
        return E_FAIL;
    *v = QVariant(uint(currentTab()));
    return S_OK;
}

HRes SceneIEditorExtensions::ppd_load(const QVariant *v)
{
    if (!v)
        return E_FAIL;
    bool ok = false;
    // ok is false for a value that is not a number, and then no tab change is emitted.
    const uint tab = v->toUInt(&ok);
    // The tab widget ignores an index that names no tab; a value that is no number is no tab either.
    if (ok)
        emit tabChanged(int(tab));
    return S_OK;
}

HRes SceneIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    // Only a different API binds anything, so repeated calls with the same API neither add
    // notifiers nor emit the start tab again.
    if (api == memapi())
        return S_OK;
    m_memApi = api;
    if (api) {
        CSimpleNotifier::Create(*api, this, QStringLiteral("00kSetupPairMode/kPairMode"), 0,
                                SLOT(handle_VerticalChange(int)));
        // A null API still clears m_memApi and shows the start page, but binds nothing.
        api->MAPI_assignServer(this, 0);
    }
    postInitialize();
    return S_OK;
}

HRes SceneIEditorExtensions::EX_module(IGenericEditorPluginInterface **out)
{
    if (!out || !m_addOn)
        return E_FAIL;
    *out = m_addOn;
    return S_OK;
}

// This changes the tab widget directly rather than going through the window's tabChanged signal.
void SceneIEditorExtensions::selectTab(int tab) { tabWidget()->changeTab(tab); }

// --- add-on object -------------------------------------------------------------------------------

const QUuid SceneAddOn::guid{0x5F6C011C, 0x83DC, 0x4D07, 0x8B, 0x6C, 0x61, 0x8F, 0xB7, 0x19, 0x22, 0x21};

HRes SceneAddOn::GP_initialize(IMemAPI *, IClientServices *cs)
{
    // The images are registered before any window exists.
    registerImages();
    m_clientServices = cs;
    return S_OK;
}

int SceneAddOn::GP_editorCount(HRes *status)
{
    if (status)
        *status = S_OK;
    return Scene::kTabs;
}

TGP_Information *SceneAddOn::GP_inforamtion(int index, HRes *status)
{
    // Only the indexes 1 to 4 that GP_editorCount implies have a record.
    if (index < 1 || index > Scene::kTabs) {
        if (status)
            *status = E_FAIL;
        return nullptr;
    }
    // Index 2, for example, gives "&Windows[/]Scene[/]Event List".
    const QByteArray menu = QByteArrayLiteral("&Windows[/]Scene[/]") + kMenuEntries[index - 1];
    // Only index 1 gets a shortcut, and the second sort key runs from 101 to 104 in tab order.
    TGP_Information *info = NSAddOnObject::makeRecord(
        guid, {"Scene", index == 1 ? "Ctrl+Alt+3" : nullptr, menu.constData(), 1100, std::uint16_t(100 + index),
               TGP_Information::singleWindow, "SCENE___", 0, 1});
    if (status)
        *status = S_OK;
    return info;
}

QWidget *SceneAddOn::GP_create(int index, HRes *status)
{
    QWidget *window = nullptr;
    if (index >= 1 && index <= Scene::kTabs) {
        // Each call makes a new top-level window, which is deleted on close once closeEvent
        // accepts.
        window = new SceneIEditorExtensions(this, nullptr, index, "SceneWindow");
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (status)
        *status = window ? S_OK : E_FAIL;
    return window;
}

IEditorExtensions *SceneAddOn::GP_extension(QWidget *w, HRes *status)
{
    // Widgets from other add-ons give null and E_FAIL.
    IEditorExtensions *extension = dynamic_cast<SceneIEditorExtensions *>(w);
    if (status)
        *status = extension ? S_OK : E_FAIL;
    return extension;
}

HRes SceneAddOn::GP_selectSubId(QWidget *w, int sub)
{
    auto *window = dynamic_cast<SceneIEditorExtensions *>(w);
    if (!window)
        return E_FAIL;
    // Sub-ids 1 to 4 select tabs 0 to 3.
    window->selectTab(sub - 1);
    return S_OK;
}

} // namespace NSScene

// Each call returns a new add-on object.
KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSScene::SceneAddOn; }
