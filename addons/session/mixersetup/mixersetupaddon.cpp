// MixerSetupAddOn: the add-on object that offers the mixer setup dialog under "&File".
#include "common/sessionaddon.h"
#include "mixersetup/mixersetup.h"


namespace NSMixerSetup {

class MixerSetupAddOn final : public NSSessionCommon::TSessionAddOn
{
public:
    static const QUuid guid;

    MixerSetupAddOn()
        : TSessionAddOn("MixerSetupAddOn::MixerSetupAddOn() Constructor called - useCount: 1",
                        "MixerSetupAddOn:: AddRef() yields:%ld", "MixerSetupAddOn::Release() yields:%ld")
    {
    }

    HRes GP_initialize(IMemAPI *, IClientServices *services) override
    {
        m_services = services;
        return S_OK;
    }
    TGP_Information *GP_inforamtion(int n, HRes *status) override
    {
        if (status)
            *status = n == 1 ? S_OK : E_FAIL;
        if (n != 1)
            return nullptr;
        return newRecord(guid, "Mixer Setup", nullptr, "&File[/]Mixer Setup...", 100, 600,
                         TGP_Information::singleWindow | TGP_Information::noWindow);
    }
    QWidget *GP_create(int n, HRes *status) override
    {
        if (n != 1) {
            if (status)
                *status = E_FAIL;
            return nullptr;
        }
        if (status)
            *status = S_OK;
        return new MixerSetupIEditorExtensions(mainWindow(m_services));
    }

private:
    ~MixerSetupAddOn() override = default;

    IClientServices *m_services = nullptr; // not owned
};

const QUuid MixerSetupAddOn::guid = QUuid::fromString(QStringLiteral("{9D2D1E8B-FBF8-4B34-8E98-DB7F619DFAEF}"));

} // namespace NSMixerSetup

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSMixerSetup::MixerSetupAddOn;
}
