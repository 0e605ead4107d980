// The library window add-on: records, the window's add-on side and kalo_factory.
#include "library/library/libraryaddon.h"

#include "memapi/iclientservices.h"
#include "memapi/imemapi.h"
#include "widgets/controls/cvqtabwidget.h"

#include <QtCore/QVariant>

namespace NSLibraryWindow {

namespace {

// One menu entry per tab, in tab order; editor n (from 1) uses entry n − 1.
constexpr const char *kMenuEntries[CLibrary::kTabs] = {
    "Input CH Library",    "Output CH Library",    "Gate Library",   "Comp Library",
    "Input EQ Library",    "Output EQ Library",    "Input Patch Library", "Output Patch Library",
    "Effect Library",      "GEQ Library",          "HA Library",
};

} // namespace

// --- window --------------------------------------------------------------------------------------

CLibraryIEditorExtensions::CLibraryIEditorExtensions(CLibraryAddOn *owner, int startPage, const char *name)
    : CLibrary(nullptr, name), m_owner(owner), m_startPage(startPage)
{
    // The window is deleted once a close is accepted, i.e. when checkForClose(true) lets it go.
    setAttribute(Qt::WA_DeleteOnClose);
}

HRes CLibraryIEditorExtensions::startWidget(const QUuid &id, int sub, QWidget **out)
{
    // Without an owner or its services no page can be opened, and goSetupPage leaves the tab
    // empty.
    if (!out || !m_owner || !m_owner->services())
        return E_FAIL;
    return m_owner->services()->CS_openEditor(id, sub, out, nullptr, false);
}

bool CLibraryIEditorExtensions::hostWidget(QWidget *page, QWidget *holder)
{
    if (!m_owner || !m_owner->services())
        return false;
    // Succeeds only when the services report S_OK; otherwise goSetupPage discards the new layout.
    return m_owner->services()->CS_reparent(page, holder, QPoint(0, 0), true) == S_OK;
}

HRes CLibraryIEditorExtensions::ppd_save(QVariant *data)
{
    if (!data)
        return E_FAIL;
    *data = QVariant(uint(currentTab()));
    return S_OK;
}

HRes CLibraryIEditorExtensions::ppd_load(const QVariant *data)
{
    if (!data)
        return E_FAIL;
    bool ok = false;
    const uint tab = data->toUInt(&ok);
    // A value that is not a number, or is 11 or more, leaves the tab unchanged but still returns
    // S_OK.
    if (ok && tab < uint(kTabs))
        emit tabChanged(int(tab));
    return S_OK;
}

HRes CLibraryIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    // The same API handed again does nothing, so postInitialize runs once per new API; a null API
    // still runs it.
    if (api == m_api)
        return S_OK;
    m_api = api;
    if (api)
        api->MAPI_assignServer(this, 0);
    postInitialize();
    return S_OK;
}

HRes CLibraryIEditorExtensions::EX_execute() { return E_NOTIMPL; }

HRes CLibraryIEditorExtensions::EX_module(IGenericEditorPluginInterface **addOn)
{
    return NSAddOnObject::handOutAddOn(m_owner, addOn);
}

// Moves the tab widget directly; the page is then built through its tabChanged signal.
void CLibraryIEditorExtensions::selectTab(int tab) { tabWidget()->changeTab(tab); }

// --- add-on object -------------------------------------------------------------------------------

const QUuid CLibraryAddOn::guid{0x2180E9EA, 0x0D61, 0x4604, 0xBE, 0x33, 0x6F, 0xCC, 0x71, 0xE6, 0xF5, 0x21};

HRes CLibraryAddOn::GP_initialize(IMemAPI *, IClientServices *services)
{
    // Only the services are kept; the memory API passed here is ignored.
    m_services = services;
    return S_OK;
}

int CLibraryAddOn::GP_editorCount(HRes *status)
{
    if (status)
        *status = S_OK;
    return CLibrary::kTabs;
}

TGP_Information *CLibraryAddOn::GP_inforamtion(int n, HRes *status)
{
    // n counts from 1. For n = 3 the menu path ends in "Gate Library" and the id is 403. Only n =
    // 1 gets the Ctrl+4 shortcut and a separator before it.
    if (n < 1 || n > CLibrary::kTabs) {
        if (status)
            *status = E_FAIL;
        return nullptr;
    }
    const QByteArray menu = QByteArrayLiteral("&Windows[/]Library[/]") + kMenuEntries[n - 1];
    const std::uint32_t flags = TGP_Information::singleWindow | (n == 1 ? TGP_Information::separatorBefore : 0u);
    TGP_Information *info = NSAddOnObject::makeRecord(
        guid, {"Library", n == 1 ? "Ctrl+4" : nullptr, menu.constData(), 300, std::uint16_t(400 + n), flags,
               "LIBRARY_", 0, 1});
    if (status)
        *status = S_OK;
    return info;
}

QWidget *CLibraryAddOn::GP_create(int n, HRes *status)
{
    QWidget *window = nullptr;
    if (n >= 1 && n <= CLibrary::kTabs)
        window = new CLibraryIEditorExtensions(this, n - 1, "Library Window");
    if (status)
        *status = window ? S_OK : E_FAIL;
    return window;
}

IEditorExtensions *CLibraryAddOn::GP_extension(QWidget *widget, HRes *status)
{
    // Widgets that are not library windows get null and E_FAIL.
    IEditorExtensions *extension = dynamic_cast<CLibraryIEditorExtensions *>(widget);
    if (status)
        *status = extension ? S_OK : E_FAIL;
    return extension;
}

HRes CLibraryAddOn::GP_selectSubId(QWidget *widget, int subId)
{
    auto *window = dynamic_cast<CLibraryIEditorExtensions *>(widget);
    if (!window)
        return E_FAIL;
    // subId counts from 1 and tabs from 0, so sub-id 3 selects the GATE tab.
    window->selectTab(subId - 1);
    return S_OK;
}

} // namespace NSLibraryWindow

// Each call returns a new add-on object.
KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSLibraryWindow::CLibraryAddOn; }
