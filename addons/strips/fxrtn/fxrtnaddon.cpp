// NSFxRtn::FxrtnAddOn: the effect-return add-on's editor record and window.
#include "strips/fxrtn/fxrtnaddon.h"

namespace NSFxRtn {

using namespace NSStrips;

namespace {

using F = TGP_Information;
// One entry. Its fields are the title, accelerator, menu path, second sort key, flags and window
// control id, which GP_inforamtion turns into the menu record.
const EditorKind kKinds[] = {
    {"FX RTN", nullptr, "&Windows[/]FX RTN", 205, F::singleWindow | F::hideOnClose, "FXRTN___"},
};

} // namespace

const QUuid FxrtnAddOn::guid = QUuid::fromString(QStringLiteral("{1BB3DDF0-1986-4972-9DAA-71C28E495D42}"));

// The count of 1 must match the size of kKinds, because GP_inforamtion indexes the array as
// kinds[n - 1].
FxrtnAddOn::FxrtnAddOn() : CStripAddOn(guid, kKinds, 1) {}

QWidget *FxrtnAddOn::GP_create(int n, HRes *status)
{
    // n counts from 1, as it does in GP_inforamtion. An invalid n gives a null window and the
    // error status.
    if (!validEditor(n)) {
        if (status)
            *status = HRes(0x80000008);
        return nullptr;
    }
    registerImages();
    // The window is given 4 strips, the title and the final argument of 1.
    auto *window = new FxrtnIEditorExtensions(this, 4, QStringLiteral("FX RTN"), 1);
    if (status)
        *status = S_OK;
    return window;
}

IEditorExtensions *FxrtnAddOn::GP_extension(QWidget *widget, HRes *status)
{
    if (status)
        *status = S_OK;
    // A widget that is not an FX RTN window gives a null result while the status is still S_OK.
    return dynamic_cast<FxrtnIEditorExtensions *>(widget);
}

} // namespace NSFxRtn

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSFxRtn::FxrtnAddOn; }
