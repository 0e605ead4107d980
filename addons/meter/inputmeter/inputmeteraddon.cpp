// The input meter page's add-on object: one editor without a menu entry, opened by the meter tab window.
#include "inputmeter.h"

#include "meter/common/meterpageaddon.h"

static void initInputMeterImages()
{
    Q_INIT_RESOURCE(kalo_inputmeter_images);
}

namespace NSInputMeter {

namespace {
void registerImages()
{
    static const bool registered = (initInputMeterImages(), true);
    Q_UNUSED(registered);
}
} // namespace

class inputMeterAddOn final : public NSMeterCommon::MeterPageAddOn<inputMeterIEditorExtensions>
{
public:
    static const H_GUID guid;
    inputMeterAddOn() : MeterPageAddOn(guid, "input Meter", registerImages) {}
};

const H_GUID inputMeterAddOn::guid{0x42D0D534, 0x3D24, 0x44F1, 0xB6, 0x68, 0xB5, 0x59, 0xCB, 0xFC, 0x18, 0xD5};

} // namespace NSInputMeter

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSInputMeter::inputMeterAddOn;
}
