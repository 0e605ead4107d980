// outputMeterAddOn: the add-on object of the output meter page, opened by the meter tab window.
#include "meter/outputmeter/meterpageaddon.h"
#include "meter/outputmeter/outputmeter.h"

namespace NSOutputMeter {

class outputMeterAddOn final : public NSMeterPage::TMeterPageAddOn<outputMeterIEditorExtensions, registerImages>
{
public:
    static const QUuid guid;

    outputMeterAddOn()
        : TMeterPageAddOn(guid, "output Meter", "OutputMeter",
                          "outputMeterAddOn::outputMeterAddOn() Constructor called - useCount: 1",
                          "outputMeterAddOn:: AddRef() yields:%ld", "outputMeterAddOn::Release() yields:%ld")
    {
    }
};

const QUuid outputMeterAddOn::guid = QUuid::fromString(QStringLiteral("{C743D322-4638-4F51-9992-90DFE9B1DD45}"));

} // namespace NSOutputMeter

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSOutputMeter::outputMeterAddOn;
}
