// The input gain-reduction meter page's add-on object: one editor without a menu entry, opened by the meter tab window.
#include "inputgrmeter.h"

#include "meter/common/meterpageaddon.h"

static void initInputGRMeterImages()
{
    Q_INIT_RESOURCE(kalo_inputgrmeter_images);
}

namespace NSInputGRMeter {

namespace {
void registerImages()
{
    static const bool registered = (initInputGRMeterImages(), true);
    Q_UNUSED(registered);
}
} // namespace

class inputGRMeterAddOn final : public NSMeterCommon::MeterPageAddOn<inputGRMeterIEditorExtensions>
{
public:
    static const H_GUID guid;
    inputGRMeterAddOn() : MeterPageAddOn(guid, "input GR Meter", registerImages) {}
};

const H_GUID inputGRMeterAddOn::guid{0xDCDD1F33, 0x10BB, 0x4173, 0xA4, 0x65, 0xC6, 0xBC, 0xCB, 0x93, 0x5A, 0x7A};

} // namespace NSInputGRMeter

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSInputGRMeter::inputGRMeterAddOn;
}
