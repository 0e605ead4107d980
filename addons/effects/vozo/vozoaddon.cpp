// The Comp530 editor in its stereo form ("COMP530S"): the processor framework over `VOZO`.
#include "effects/comp530/comp530.h"

namespace NSAddOnVOZO {

class VOZO_AddOn : public NSAddOnEffect::AddOnEffect_AddOn<NSAddOnComp530::VOZO>
{
public:
    static const QUuid guid;
    VOZO_AddOn() : AddOnEffect_AddOn(guid, "COMP530S", 51, &NSAddOnComp530::registerComp530Images) {}
};

const QUuid VOZO_AddOn::guid{0x5C0A4180, 0x2F61, 0x4B7E, 0x9D, 0x21, 0x6A, 0x0C, 0x41, 0x80, 0x00, 0x04};

} // namespace NSAddOnVOZO

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSAddOnVOZO::VOZO_AddOn; }
