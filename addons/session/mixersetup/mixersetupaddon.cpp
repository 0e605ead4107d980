// MixerSetupAddOn: the add-on object that offers the mixer setup dialog under "&File".
#include "common/sessionaddon.h"
#include "mixersetup/mixersetup.h"


namespace NSMixerSetup {

class MixerSetupAddOn final : public NSSessionCommon::TSessionEditorAddOn
{
public:
    static const QUuid guid;

    MixerSetupAddOn()
        : TSessionEditorAddOn("MixerSetupAddOn::MixerSetupAddOn() Constructor called - useCount: 1",
                              "MixerSetupAddOn:: AddRef() yields:%ld", "MixerSetupAddOn::Release() yields:%ld")
    {
    }

    // Keeps the services only to find the dialog's parent; unlike the about add-on, it registers
    // no images.
    HRes GP_initialize(IMemAPI *, IClientServices *services) override
    {
        m_services = services;
        return S_OK;
    }

private:
    TGP_Information *record() override
    {
        // Sorted by keys 100 and 600; no separator is flagged before the entry.
        return newRecord(guid, "Mixer Setup", nullptr, "&File[/]Mixer Setup...", 100, 600,
                         TGP_Information::singleWindow | TGP_Information::noWindow);
    }
    // The dialog is parented to the main window, or has no parent when the services or the
    // workspace are missing.
    QWidget *createEditor() override { return new MixerSetupIEditorExtensions(mainWindow(m_services)); }

    ~MixerSetupAddOn() override = default;

    IClientServices *m_services = nullptr; // not owned
};

const QUuid MixerSetupAddOn::guid = QUuid::fromString(QStringLiteral("{9D2D1E8B-FBF8-4B34-8E98-DB7F619DFAEF}"));

} // namespace NSMixerSetup

// Each call makes a new add-on object with one use.
KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSMixerSetup::MixerSetupAddOn;
}
