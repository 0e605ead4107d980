// outputGRMeterAddOn: the add-on object of the output gain-reduction meter page, opened by the meter tab window.
#include "meter/common/meterpageaddon.h"
#include "meter/outputgrmeter/outputgrmeter.h"

namespace NSOutputGRMeter {

// Editor number 1 only.
class outputGRMeterAddOn final : public NSMeterCommon::MeterPageAddOn<outputGRMeterIEditorExtensions>
{
public:
    static const H_GUID guid;
    outputGRMeterAddOn() : MeterPageAddOn(guid, "output GR Meter", registerImages, 1) {}
};

const H_GUID outputGRMeterAddOn::guid{0xB9F5AD79, 0x0E54, 0x4591, 0x90, 0x79, 0x2B, 0xDD, 0x88, 0xEA, 0xD5, 0x1E};

} // namespace NSOutputGRMeter

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSOutputGRMeter::outputGRMeterAddOn;
}
