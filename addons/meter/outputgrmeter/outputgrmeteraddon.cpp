// outputGRMeterAddOn: the add-on object of the output gain-reduction meter page, opened by the meter tab window.
#include "meter/outputgrmeter/outputgrmeter.h"
#include "meter/outputmeter/meterpageaddon.h"

namespace NSOutputGRMeter {

class outputGRMeterAddOn final : public NSMeterPage::TMeterPageAddOn<outputGRMeterIEditorExtensions, registerImages>
{
public:
    static const QUuid guid;

    outputGRMeterAddOn()
        : TMeterPageAddOn(guid, "output GR Meter", "outputGRMeter",
                          "outputGRMeterAddOn::outputGRMeterAddOn() Constructor called - useCount: 1",
                          "outputGRMeterAddOn:: AddRef() yields:%ld", "outputGRMeterAddOn::Release() yields:%ld")
    {
    }
};

const QUuid outputGRMeterAddOn::guid = QUuid::fromString(QStringLiteral("{B9F5AD79-0E54-4591-9079-2BDD88EAD51E}"));

} // namespace NSOutputGRMeter

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSOutputGRMeter::outputGRMeterAddOn;
}
