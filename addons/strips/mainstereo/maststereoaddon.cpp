// NSMainStereo::LayerIEditorExtensions and MasterStereoAddOn: binding and the add-on's editor record.
#include "strips/mainstereo/maststereoaddon.h"

#include "widgets/controls/clabeldisplay.h"

namespace NSMainStereo {

using namespace NSStrips;

// The first strip in the group is labelled STEREO A and every later one STEREO B; GP_create makes
// two. Binding then starts at channel 0 with 2 as the last argument, giving the pairs 0/1 and 2/3.
void LayerIEditorExtensions::bindWindow(IMemAPI &api)
{
    bool first = true;
    for (CMastStereo *strip : stripsOf<CMastStereo>(stripGroup())) {
        strip->numberLabel()->setText(first ? QStringLiteral("STEREO A") : QStringLiteral("STEREO B"));
        first = false;
    }
    EX_postInitializeHelper<CMastStereo>(this, &api, 0, 2);
}

namespace {

using F = TGP_Information;
// There is a single editor record, so this add-on offers only the STEREO window.
const EditorKind kKinds[] = {
    {"STEREO", nullptr, "&Windows[/]STEREO", 208, F::singleWindow | F::hideOnClose, "STEREO__"},
};

} // namespace

const QUuid MasterStereoAddOn::guid = QUuid::fromString(QStringLiteral("{65CCF5BB-C352-4318-B528-591848CA8354}"));

MasterStereoAddOn::MasterStereoAddOn() : CStripAddOn(guid, kKinds, 1) {}

// The index is ignored. Every call builds a new two-strip window numbered from 1 and reports S_OK.
QWidget *MasterStereoAddOn::GP_create(int, HRes *status)
{
    registerImages();
    auto *window = new LayerIEditorExtensions(this, 2, QStringLiteral("STEREO"), 1);
    if (status)
        *status = S_OK;
    return window;
}

IEditorExtensions *MasterStereoAddOn::GP_extension(QWidget *widget, HRes *status)
{
    if (status)
        *status = S_OK;
    // The result is null for any widget that is not a STEREO window, while the status still
    // reports S_OK.
    return dynamic_cast<LayerIEditorExtensions *>(widget);
}

} // namespace NSMainStereo

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSMainStereo::MasterStereoAddOn; }
