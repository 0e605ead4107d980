// SystemSetupAddOn: the add-on object that offers the system setup dialog under "&File".
#include "common/sessionaddon.h"
#include "systemsetup/systemsetup.h"


namespace NSSystemSetup {

class SystemSetupAddOn final : public NSSessionCommon::TSessionEditorAddOn
{
public:
    static const QUuid guid;

    SystemSetupAddOn()
        : TSessionEditorAddOn("SystemSetupAddOn::SystemSetupAddOn() Constructor called - useCount: 1",
                              "SystemSetupAddOn:: AddRef() yields:%ld", "SystemSetupAddOn::Release() yields:%ld")
    {
    }

    HRes GP_initialize(IMemAPI *, IClientServices *services) override
    {
        // Kept so that createEditor can pass these same services to the dialog and look up the
        // main window through them.
        m_services = services;
        return S_OK;
    }

private:
    TGP_Information *record() override
    {
        return newRecord(guid, "System Setup", nullptr, "&File[/]System Setup...", 100, 500,
                         TGP_Information::singleWindow | TGP_Information::separatorBefore | TGP_Information::noWindow);
    }
    // If GP_initialize has not run yet, m_services is still null and is passed on to the dialog
    // and to mainWindow as such.
    QWidget *createEditor() override { return new SystemSetupIEditorExtensions(m_services, mainWindow(m_services)); }

    // Private, so code that holds a SystemSetupAddOn pointer cannot delete it directly.
    ~SystemSetupAddOn() override = default;

    IClientServices *m_services = nullptr; // not owned
};

// Parsed once during static initialisation; record() passes this same identifier to newRecord.
const QUuid SystemSetupAddOn::guid = QUuid::fromString(QStringLiteral("{04C8E12A-0FF5-4A81-A648-10E8AA1B826D}"));

} // namespace NSSystemSetup

// Each call creates a new add-on object, and the caller receives the only pointer to it.
KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSSystemSetup::SystemSetupAddOn;
}
