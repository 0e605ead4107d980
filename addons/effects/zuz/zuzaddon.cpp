// The Comp530 editor in its two-channel form ("COMP530"): the processor framework over `ZUZ`.
#include "effects/comp530/comp530.h"

namespace NSAddOnZUZ {

class ZUZ_AddOn : public NSAddOnEffect::AddOnEffect_AddOn<NSAddOnComp530::ZUZ>
{
public:
    static const QUuid guid;
    ZUZ_AddOn() : AddOnEffect_AddOn(guid, "COMP530", 50, &NSAddOnComp530::registerComp530Images) {}
};

const QUuid ZUZ_AddOn::guid{0x5C0A4180, 0x2F61, 0x4B7E, 0x9D, 0x21, 0x6A, 0x0C, 0x41, 0x80, 0x00, 0x03};

} // namespace NSAddOnZUZ

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSAddOnZUZ::ZUZ_AddOn; }
