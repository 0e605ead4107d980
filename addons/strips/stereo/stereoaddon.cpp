// NSStereo::StereoAddOn: the stereo-input add-on's editor record and window.
#include "strips/stereo/stereoaddon.h"

namespace NSStereo {

using namespace NSStrips;

namespace {

using F = TGP_Information;
// The single entry matches the count of 1 passed to CStripAddOn in the constructor.
const EditorKind kKinds[] = {
    {"ST IN", nullptr, "&Windows[/]ST IN", 204, F::singleWindow | F::hideOnClose, "STIN____"},
};

} // namespace

const QUuid StereoAddOn::guid = QUuid::fromString(QStringLiteral("{957F37B6-DC40-499B-8D9F-069D930BF602}"));

StereoAddOn::StereoAddOn() : CStripAddOn(guid, kKinds, 1) {}

// An n that validEditor refuses yields no window and the error status. Otherwise one window of
// four strips titled "ST IN" is made.
QWidget *StereoAddOn::GP_create(int n, HRes *status)
{
    if (!validEditor(n)) {
        if (status)
            *status = HRes(0x80000008);
        return nullptr;
    }
    registerImages();
    auto *window = new StereoIEditorExtensions(this, 4, QStringLiteral("ST IN"), 1);
    if (status)
        *status = S_OK;
    return window;
}

IEditorExtensions *StereoAddOn::GP_extension(QWidget *widget, HRes *status)
{
    if (status)
        *status = S_OK;
    // Returns nullptr for a widget that is not a stereo window, yet status still reads S_OK.
    return dynamic_cast<StereoIEditorExtensions *>(widget);
}

} // namespace NSStereo

// Each call returns a new add-on object.
KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSStereo::StereoAddOn; }
