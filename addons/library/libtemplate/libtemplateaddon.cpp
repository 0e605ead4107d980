// The library list add-on: page table, the two page classes and kalo_factory.
#include "library/libtemplate/libtemplateaddon.h"

#include "library/common/clibtemplatelistitem.h"
#include "library/common/libraryimages.h"
#include "memapi/csimplenotifier.h"
#include "memapi/imemapi.h"
#include "widgets/controls/clistwidge.h"

#include <QtCore/QTimer>

namespace NSLibTemplateAddOn {

namespace {

// Delay used to coalesce library-change repaints on the library and scene pages.
constexpr int kRepaintDelayMs = 750;
// Sub-id of the time-code event list page; GP_create hands kEventPage - 1, which is 12, to the
// page's goSetupWindow.
constexpr int kEventPage = 13;
// Channel number the preference notifier reports to handle_updateProtectMark.
constexpr int kPreferenceChannel = 14;

} // namespace

// --- library and scene pages ---------------------------------------------------------------------

HRes LibTemplateExtensions::EX_postInitialize(IMemAPI *api)
{
    // A repeated call with the same API returns at once, so signals and notifiers are never bound
    // twice.
    if (api == m_api)
        return S_OK;
    m_api = api;
    // A null API only clears the stored pointer and binds nothing.
    if (!api)
        return S_OK;
    api->MAPI_assignServer(this, 0);
    postInitialize();
    api->MAPI_signalSlot(SIGNAL(libAttrChanged(int, int, int)), this, SLOT(handle_libAttrChanged(int, int, int)),
                         true);
    CSimpleNotifier::Create(*api, this, QStringLiteral("0EkSetupPreference/kPreference"), kPreferenceChannel,
                            SLOT(handle_updateProtectMark(int)));
    return S_OK;
}

void LibTemplateExtensions::handle_libAttrChanged(int, int, int)
{
    // Only the first change since the last repaint starts the timer; later ones just raise the
    // count. For example, five changes within 750 ms give one repaint.
    if (++m_pending == 1)
        QTimer::singleShot(kRepaintDelayMs, this, &LibTemplateExtensions::post_triggerUpdate);
}

void LibTemplateExtensions::post_triggerUpdate()
{
    // Resetting the count lets the next change start a new timer.
    m_pending = 0;
    if (consoleList())
        consoleList()->viewport()->update();
}

void LibTemplateExtensions::handle_updateProtectMark(int)
{
    // A preference change repaints at once, with no coalescing.
    if (consoleList())
        consoleList()->viewport()->update();
}

// --- event list page -----------------------------------------------------------------------------

HRes EventTemplateExtensions::EX_postInitialize(IMemAPI *api)
{
    if (api == m_api)
        return S_OK;
    m_api = api;
    if (!api)
        return S_OK;
    api->MAPI_assignServer(this, 0);
    api->MAPI_signalSlot(SIGNAL(libAttrChanged(int, int, int)), this, SLOT(handle_libAttrChanged(int, int, int)),
                         true);
    return S_OK;
}

void EventTemplateExtensions::handle_libAttrChanged(int, int, int)
{
    // The event list repaints on every change, with no timer.
    if (list())
        list()->viewport()->update();
}

// --- add-on object -------------------------------------------------------------------------------

const QUuid LibTemplateAddOn::guid{0x8FF5A98A, 0x6E8D, 0x4BBD, 0xB9, 0x19, 0xCE, 0xF6, 0xDB, 0x36, 0x25, 0x35};

HRes LibTemplateAddOn::GP_initialize(IMemAPI *api, IClientServices *)
{
    NSLibTemplate::registerImages();
    m_api = api;
    return S_OK;
}

int LibTemplateAddOn::GP_editorCount(HRes *status)
{
    if (status)
        *status = S_OK;
    return 1;
}

TGP_Information *LibTemplateAddOn::GP_inforamtion(int n, HRes *status)
{
    // Valid sub-ids run from 1 to kPages, which is 13. Any other value fails with E_FAIL and a
    // null record.
    if (n < 1 || n > kPages) {
        if (status)
            *status = E_FAIL;
        return nullptr;
    }
    // No flags: every open makes a new page.
    TGP_Information *info = NSAddOnObject::makeRecord(guid, {nullptr, nullptr, nullptr, 2100, 2100, 0, nullptr, 0, 0});
    if (status)
        *status = S_OK;
    return info;
}

QWidget *LibTemplateAddOn::GP_create(int n, HRes *status)
{
    QWidget *page = nullptr;
    // Sub-id 1 is the scene page, 2 to 12 are the libraries and 13 is the event list. Every branch
    // needs GP_initialize to have stored an API first.
    if (m_api && n == 1) {
        auto *scene = new LibTemplateExtensions(this, "PatchEditorWindow");
        scene->goSetupWindow(m_api, 0, QString::fromLatin1(NSLibTemplate::kSceneColumnTitles),
                             QString::fromLatin1(NSLibTemplate::kSceneColumnSizes), false, true);
        page = scene;
    } else if (m_api && n >= 2 && n < kEventPage) {
        auto *library = new LibTemplateExtensions(this, "Library list window");
        // The library index is n - 1, so sub-id 2 opens library 1 and sub-id 12 opens library 11.
        library->goSetupWindow(m_api, n - 1, QString::fromLatin1(NSLibTemplate::kLibraryColumnTitles),
                               QString::fromLatin1(NSLibTemplate::kLibraryColumnSizes), true, false);
        page = library;
    } else if (m_api && n == kEventPage) {
        auto *events = new EventTemplateExtensions(this, "Event list window");
        events->goSetupWindow(m_api, kEventPage - 1);
        page = events;
    }
    // An unknown sub-id or a missing API yields E_FAIL and a null page.
    if (status)
        *status = page ? S_OK : E_FAIL;
    return page;
}

IEditorExtensions *LibTemplateAddOn::GP_extension(QWidget *widget, HRes *status)
{
    // Both page classes inherit IEditorExtensions, so the cast works for any page this add-on
    // made. A foreign widget gives null and E_FAIL.
    IEditorExtensions *extension = dynamic_cast<IEditorExtensions *>(widget);
    if (status)
        *status = extension ? S_OK : E_FAIL;
    return extension;
}

} // namespace NSLibTemplateAddOn

// Each call creates a new add-on object for the host.
KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSLibTemplateAddOn::LibTemplateAddOn; }
