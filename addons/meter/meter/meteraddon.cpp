// The meter tab window and its add-on object: four "&Windows[/]Meter" entries that share one window, one meter page each.
#include "memapi/imemapi.h"
#include "tabcommon/ctabdialog.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

static void initMeterImages()
{
    Q_INIT_RESOURCE(kalo_meter_images);
}

namespace NSMeterAddOn {

using F = TGP_Information;

namespace {

struct MeterPage
{
    H_GUID editorClass;
    const char *kindName; // the tab title and the menu entry
};

// In tab order (page n is editor number n + 1); the identifiers are those of the meter page add-ons.
const MeterPage kPages[] = {
    {{0x42D0D534, 0x3D24, 0x44F1, 0xB6, 0x68, 0xB5, 0x59, 0xCB, 0xFC, 0x18, 0xD5}, "INPUT METER"},
    {{0xC743D322, 0x4638, 0x4F51, 0x99, 0x92, 0x90, 0xDF, 0xE9, 0xB1, 0xDD, 0x45}, "OUTPUT METER"},
    {{0xDCDD1F33, 0x10BB, 0x4173, 0xA4, 0x65, 0xC6, 0xBC, 0xCB, 0x93, 0x5A, 0x7A}, "INPUT GR"},
    {{0xB9F5AD79, 0x0E54, 0x4591, 0x90, 0x79, 0x2B, 0xDD, 0x88, 0xEA, 0xD5, 0x1E}, "OUTPUT GR"},
};
constexpr int kPageCount = int(std::size(kPages));

void registerImages()
{
    static const bool registered = (initMeterImages(), true);
    Q_UNUSED(registered);
}

} // namespace

// The meter tab window: four pages, each the editor of a meter page add-on, filled on its first
// show (the page editor binds its own meters when the shell initialises it). Named and captioned
// "Meter" whatever name it is given. GUI thread only.
class MeterIEditorExtensions final : public NSTabCommon::CTabEditorWindow
{
    Q_OBJECT
public:
    MeterIEditorExtensions(IGenericEditorPluginInterface *addOn, IClientServices *services, QWidget *parent,
                           const char *, Qt::WindowFlags flags)
        : CTabEditorWindow(addOn, kPageCount, services, parent, "Meter", flags)
    {
        for (const MeterPage &page : kPages)
            AddPage(page.editorClass, QString::fromLatin1(page.kindName));
        setFixedSize(763, 663);
        setDisablFontColor(QColor(170, 170, 170));
    }

    HRes EX_postInitialize(IMemAPI *api) override
    {
        m_api = api;
        return S_OK;
    }
};

// One meter tab window serves all four entries: the shell creates it as editor 1 and then selects
// the entry's page with GP_selectSubId. Its image collection holds the meter pages' strip, meter
// and pair pictures.
class MeterAddOn final : public NSTabCommon::CTabWindowAddOn<MeterIEditorExtensions>
{
public:
    static const H_GUID guid;

    MeterAddOn() : CTabWindowAddOn(kPageCount, "METER") {}

    HRes GP_initialize(IMemAPI *api, IClientServices *services) override
    {
        registerImages();
        return CTabWindowAddOn::GP_initialize(api, services);
    }
    TGP_Information *GP_inforamtion(int n, HRes *status) override
    {
        TGP_Information *info = nullptr;
        if (n >= 1 && n <= kPageCount) {
            const QLatin1String kind(kPages[n - 1].kindName);
            const QByteArray title = QString::fromLatin1("Patch Editor -%1").arg(kind).toLatin1();
            const QByteArray menu = QString::fromLatin1("&Windows[/]Meter[/]%2").arg(kind).toLatin1();
            const NSAddOnObject::EditorEntry entry{title.constData(), n == 1 ? "Ctrl+9" : nullptr, menu.constData(),
                                                   300, std::uint16_t(900 + n), F::singleWindow, "METER___", 0, 1};
            info = NSAddOnObject::makeRecord(guid.toUuid(), entry);
        }
        if (status)
            *status = info ? S_OK : E_FAIL;
        return info;
    }
};

const H_GUID MeterAddOn::guid{0x43E8E2A4, 0x68E3, 0x4A4D, 0x90, 0x30, 0x5A, 0x1C, 0x02, 0xDE, 0xE8, 0x59};

} // namespace NSMeterAddOn

#include "meteraddon.moc"

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSMeterAddOn::MeterAddOn;
}
