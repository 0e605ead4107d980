// The patch tab window's add-on object: six "&Windows[/]Patch Editor" entries that share one window, one page each.
#include "addonbase.h"

#include <QtCore/QString>

namespace NSPatchAddOn {

using F = TGP_Information;

// The patch tab window is one window for all six entries; until it is built, GP_create and
// GP_selectSubId refuse (null and E_FAIL).
class PatchAddOn final : public NSSyncCommon::AddOnBase
{
public:
    static const H_GUID guid;
    static constexpr int kEntries = 6;

    HRes GP_initialize(IMemAPI *, IClientServices *services) override
    {
        m_services = services;
        return S_OK;
    }
    HRes GP_uiEvent(unsigned int) override { return E_NOTIMPL; }
    int GP_editorCount(HRes *status) override
    {
        if (status)
            *status = S_OK;
        return kEntries;
    }
    TGP_Information *GP_inforamtion(int n, HRes *status) override;
    QWidget *GP_create(int n, HRes *status) override { return AddOnBase::GP_create(n, status); }
    HRes GP_selectSubId(QWidget *, int) override { return E_FAIL; }

protected:
    void destroy() override
    {
        m_services = nullptr;
        delete this;
    }

private:
    IClientServices *m_services = nullptr;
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
        const NSSyncCommon::EditorEntry entry{title.constData(), n == 1 ? "Ctrl+5" : nullptr, menu.constData(),
                                              300, std::uint16_t(500 + n), F::singleWindow, "PTCHEDIT", 0, 1};
        info = NSSyncCommon::makeRecord(guid.toUuid(), entry);
    }
    if (status)
        *status = info ? S_OK : E_FAIL;
    return info;
}

} // namespace NSPatchAddOn

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSPatchAddOn::PatchAddOn;
}
