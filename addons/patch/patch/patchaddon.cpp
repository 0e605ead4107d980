// The patch tab window and its add-on object: six "&Windows[/]Patch Editor" entries that share one window, one page each.
#include "memapi/imemapi.h"
#include "tabcommon/ctabdialog.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

namespace NSPatchAddOn {

using F = TGP_Information;

namespace {

struct PatchPage
{
    H_GUID editorClass;
    const char *title;
};

// In tab order; the identifiers are those of the page add-ons.
const PatchPage kPages[] = {
    {{0x476D943C, 0x48C1, 0x45B5, 0xBB, 0xE2, 0x86, 0x8F, 0x6D, 0x85, 0xBC, 0xD8}, "INPUT PATCH"},
    {{0x5BDE2640, 0x6FD6, 0x45AB, 0xB5, 0x01, 0x6A, 0x53, 0x2D, 0x93, 0x24, 0xFF}, "OUTPUT PATCH"},
    {{0xD7B66394, 0x322B, 0x490E, 0xA0, 0x63, 0xC8, 0x8A, 0xE1, 0xE4, 0xD3, 0x6F}, "INPUT INSERT PATCH"},
    {{0x7765F5C2, 0x7A8A, 0x4459, 0x91, 0x61, 0x8C, 0x22, 0x85, 0x13, 0xD0, 0xFA}, "OUTPUT INSERT PATCH"},
    {{0x60689D89, 0x8CA3, 0x4A49, 0x93, 0xDB, 0x1F, 0xB8, 0xAE, 0xAE, 0x22, 0xD2}, "DIRECT OUT PATCH"},
    {{0x79454F45, 0x1FE1, 0x41D1, 0x9E, 0xF6, 0x36, 0x84, 0xD7, 0xFB, 0x48, 0xCA}, "PATCH LIST"},
};
constexpr int kPageCount = int(std::size(kPages));

} // namespace

// The patch tab window: six pages, each the editor of a page add-on, filled on its first show.
// Named and captioned "Patch Editor" whatever name it is given. Binds nothing itself: the shell
// binds each page editor when the frame opens it. GUI thread only.
class PatchIEditorExtensions final : public NSTabCommon::CTabEditorWindow
{
    Q_OBJECT
public:
    PatchIEditorExtensions(IGenericEditorPluginInterface *addOn, IClientServices *services, QWidget *parent,
                           const char *, Qt::WindowFlags flags)
        : CTabEditorWindow(addOn, kPageCount, services, parent, "Patch Editor", flags)
    {
        for (const PatchPage &page : kPages)
            AddPage(page.editorClass, QString::fromLatin1(page.title));
        setMinSize(785, 592);
        setDisablFontColor(QColor(170, 170, 170));
    }

    HRes EX_postInitialize(IMemAPI *api) override
    {
        if (api != m_api) {
            m_api = api;
            if (api)
                api->MAPI_assignServer(this, 0);
        }
        return S_OK;
    }
};

// One patch tab window serves all six entries: the shell creates it as editor 1 and then selects
// the entry's page with GP_selectSubId.
class PatchAddOn final : public NSTabCommon::CTabWindowAddOn<PatchIEditorExtensions>
{
public:
    static const H_GUID guid;
    static constexpr int kEntries = 6;

    PatchAddOn() : CTabWindowAddOn(kEntries, "PatchEditorWindow") {}

    TGP_Information *GP_inforamtion(int n, HRes *status) override;
};

const H_GUID PatchAddOn::guid{0xE0F7CBE2, 0x78CC, 0x405C, 0xAE, 0x96, 0x67, 0x34, 0xDA, 0x91, 0x6E, 0x08};

TGP_Information *PatchAddOn::GP_inforamtion(int n, HRes *status)
{
    static const char *const words[kEntries] = {"Input",         "Output",     "Input Insert",
                                                "Output Insert", "Direct Out", "Patch List"};
    TGP_Information *info = nullptr;
    if (n >= 1 && n <= kEntries) {
        const QByteArray word = words[n - 1];
        const QByteArray title = QString::fromLatin1("Patch Editor -%1").arg(QLatin1String(word)).toLatin1();
        const QByteArray menu =
            QString::fromLatin1("&Windows[/]Patch Editor[/]%2").arg(QLatin1String(word)).toLatin1();
        const NSAddOnObject::EditorEntry entry{title.constData(), n == 1 ? "Ctrl+5" : nullptr, menu.constData(),
                                               300, std::uint16_t(500 + n), F::singleWindow, "PTCHEDIT", 0, 1};
        info = NSAddOnObject::makeRecord(guid.toUuid(), entry);
    }
    if (status)
        *status = info ? S_OK : E_FAIL;
    return info;
}

} // namespace NSPatchAddOn

#include "patchaddon.moc"

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSPatchAddOn::PatchAddOn;
}
