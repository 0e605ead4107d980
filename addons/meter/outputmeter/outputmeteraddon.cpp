// outputMeterAddOn: the add-on object of the output meter page, opened by the meter tab window.
#include "meter/common/meterpageaddon.h"
#include "meter/outputmeter/outputmeter.h"

namespace NSOutputMeter {

// Editor number 1 only.
class outputMeterAddOn final : public NSMeterCommon::MeterPageAddOn<outputMeterIEditorExtensions>
{
public:
    static const H_GUID guid;
    outputMeterAddOn() : MeterPageAddOn(guid, "output Meter", registerImages, 1) {}
};

const H_GUID outputMeterAddOn::guid{0xC743D322, 0x4638, 0x4F51, 0x99, 0x92, 0x90, 0xDF, 0xE9, 0xB1, 0xDD, 0x45};

} // namespace NSOutputMeter

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSOutputMeter::outputMeterAddOn;
}
