// The DCA/mute group window's add-on object: two menu entries that share one window, a page each (the window comes later).
#include "addonbase.h"

#include <QtCore/QString>

namespace NSDcaMuteAddOn {

using F = TGP_Information;

class DcaMuteAddOn final : public NSSyncCommon::AddOnBase
{
public:
    static const H_GUID guid;

    HRes GP_initialize(IMemAPI *, IClientServices *services) override
    {
        m_services = services;
        return S_OK;
    }
    int GP_editorCount(HRes *status) override
    {
        if (status)
            *status = S_OK;
        return 2;
    }
    // Both entries carry instance number 1: the shell keys one window for both and selects the
    // entry's page with GP_selectSubId.
    TGP_Information *GP_inforamtion(int n, HRes *status) override
    {
        static const char *const words[] = {"DCA Group Assign", "Mute Group Assign"};
        TGP_Information *info = nullptr;
        if (n >= 1 && n <= GP_editorCount(nullptr)) {
            const QByteArray title = QString::fromLatin1("DCA/Mute Group -%1").arg(QLatin1String(words[n - 1])).toUtf8();
            const QByteArray menu =
                QString::fromLatin1("&Windows[/]DCA/Mute Group[/]%2").arg(QLatin1String(words[n - 1])).toUtf8();
            const NSSyncCommon::EditorEntry entry{title.constData(), n == 1 ? "Ctrl+Alt+1" : nullptr, menu.constData(),
                                                  300, std::uint16_t(1100 + n), F::singleWindow, "DCA_MUTE", 0, 1};
            info = NSSyncCommon::makeRecord(guid.toUuid(), entry);
        }
        if (status)
            *status = info ? S_OK : E_FAIL;
        return info;
    }
    // No widget is of the tab window's class yet: every widget is foreign.
    HRes GP_selectSubId(QWidget *, int) override { return E_FAIL; }

private:
    IClientServices *m_services = nullptr; // kept for the tab window; not reference-counted
};

const H_GUID DcaMuteAddOn::guid{0x5CF11C6F, 0x513E, 0x4B18, 0xBA, 0xEF, 0x74, 0x3A, 0x90, 0xDE, 0x9D, 0xDB};

} // namespace NSDcaMuteAddOn

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSDcaMuteAddOn::DcaMuteAddOn;
}
