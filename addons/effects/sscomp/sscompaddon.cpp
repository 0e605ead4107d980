// The Comp418 editor in its two-channel form ("COMP418"): the processor framework over `SSComp`.
#include "effects/sscs/sscs.h"

namespace NSAddOnSSComp {

class SSComp_AddOn : public NSAddOnEffect::AddOnEffect_AddOn<SSComp>
{
public:
    static const QUuid guid;
    SSComp_AddOn() : AddOnEffect_AddOn(guid, "COMP418", 48, &registerSSCompImages) {}
};

const QUuid SSComp_AddOn::guid{0x5C0A4180, 0x2F61, 0x4B7E, 0x9D, 0x21, 0x6A, 0x0C, 0x41, 0x80, 0x00, 0x01};

} // namespace NSAddOnSSComp

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSAddOnSSComp::SSComp_AddOn; }
