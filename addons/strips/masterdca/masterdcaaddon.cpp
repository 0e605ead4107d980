// NSMasterDCA::MasterDCAAddOn: the DCA add-on's editor record and window.
#include "strips/masterdca/masterdcaaddon.h"

namespace NSMasterDCA {

using namespace NSStrips;

namespace {

using F = TGP_Information;
// The array holds one record, which matches the count 1 passed to CStripAddOn in the constructor
// below.
const EditorKind kKinds[] = {
    {"DCA", nullptr, "&Windows[/]DCA", 209, F::singleWindow, "DCA_____"},
};

} // namespace

const QUuid MasterDCAAddOn::guid = QUuid::fromString(QStringLiteral("{BA017FF8-2A53-42CA-B39C-E56EA927E017}"));

MasterDCAAddOn::MasterDCAAddOn() : CStripAddOn(guid, kKinds, 1) {}

// The index is ignored. Images are registered before the eight-strip window is built, and its
// strips are numbered from 1. Status is written only when the caller passes a pointer.
QWidget *MasterDCAAddOn::GP_create(int, HRes *status)
{
    registerImages();
    auto *window = new MasterDCAIEditorExtensions(this, 8, QStringLiteral("DCA"), 1);
    if (status)
        *status = S_OK;
    return window;
}

// The dynamic_cast yields null for a widget of any other class, yet status is still set to S_OK.
IEditorExtensions *MasterDCAAddOn::GP_extension(QWidget *widget, HRes *status)
{
    if (status)
        *status = S_OK;
    return dynamic_cast<MasterDCAIEditorExtensions *>(widget);
}

} // namespace NSMasterDCA

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSMasterDCA::MasterDCAAddOn; }
