// AboutAddOn: the add-on object that offers the about box under "&Help".
#include "about/about.h"
#include "about/buildinfo.h"
#include "common/sessionaddon.h"

#include "support/utilities/widgethelpers.h"

#include <QtWidgets/QLabel>

namespace NSAbout {

class AboutAddOn final : public NSSessionCommon::TSessionEditorAddOn
{
public:
    static const QUuid guid;

    AboutAddOn()
        : TSessionEditorAddOn("AboutAddOn::AboutAddOn() Constructor called - useCount: 1",
                              "AboutAddOn:: AddRef() yields:%ld", "AboutAddOn::Release() yields:%ld")
    {
    }

    HRes GP_initialize(IMemAPI *, IClientServices *services) override
    {
        // Registers the image resources before any editor is made, so createEditor can load
        // "icon_app_win.png". A repeated initialization still registers them only once.
        registerImages();
        m_services = services;
        return S_OK;
    }

private:
    TGP_Information *record() override
    {
        // The entry is sorted by both keys at 2100, with a separator flagged before it.
        return newRecord(guid, "Help", nullptr, "&Help[/]Info for KALO Editor", 2100, 2100,
                         TGP_Information::singleWindow | TGP_Information::separatorBefore | TGP_Information::noWindow);
    }
    QWidget *createEditor() override
    {
        // Read before the box is built, so the Shift state when the command runs decides whether
        // the build stamp is shown.
        const int modifiers = NS_Utilities::modifierState();
        auto *box = new AboutIEditorExtensions(mainWindow(m_services),
                                               Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                   | Qt::WindowSystemMenuHint);
        // Not deleted on close: QDialog::exec would delete it under the shell, which discards it after EX_execute.
        box->setWindowTitle(box->windowTitle().arg(QStringLiteral("KALO")));
        // Fills "Kalo Editor Project %1 Editor %2" with "KALO" and the version from buildinfo.h.
        box->VersionTextLabel->setText(
            box->VersionTextLabel->text().arg(QStringLiteral("KALO"), QStringLiteral(KALO_EDITOR_VERSION)));
        box->about_editor_icon->setPixmap(NS_Utilities::loadPixmap(QStringLiteral("icon_app_win.png")));
        // With Shift held, the notice gains " Build " and the revision at its end.
        if (modifiers & NS_Utilities::kShiftButton)
            box->notice->setText(box->notice->text() + AboutIEditorExtensions::buildStamp());
        return box;
    }

    ~AboutAddOn() override = default;

    IClientServices *m_services = nullptr; // not owned
};

const QUuid AboutAddOn::guid = QUuid::fromString(QStringLiteral("{918AE6B7-0813-40F8-A182-1B9DA8F14BD8}"));

} // namespace NSAbout

// Each call makes a new add-on object with one use.
KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSAbout::AboutAddOn;
}
