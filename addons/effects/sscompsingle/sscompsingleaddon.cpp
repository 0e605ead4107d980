// The Comp418 editor in its stereo form ("COMP418S"): the processor framework over `SSCompSingle`.
#include "effects/sscs/sscs.h"

namespace NSAddOnSSCompSingle {

class SSCompSingle_AddOn : public NSAddOnEffect::AddOnEffect_AddOn<NSAddOnSSComp::SSCompSingle>
{
public:
    static const QUuid guid;
    SSCompSingle_AddOn() : AddOnEffect_AddOn(guid, "COMP418S", 49, &NSAddOnSSComp::registerSSCompImages) {}
};

const QUuid SSCompSingle_AddOn::guid{0x5C0A4180, 0x2F61, 0x4B7E, 0x9D, 0x21, 0x6A, 0x0C, 0x41, 0x80, 0x00, 0x02};

} // namespace NSAddOnSSCompSingle

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSAddOnSSCompSingle::SSCompSingle_AddOn; }
