// The EQ733 editor ("EQUALIZER733"): the processor framework over `EQ733`.
#include "effects/eq733/eq733.h"

namespace NSAddOnEQ733 {

class EQ733_AddOn : public NSAddOnEffect::AddOnEffect_AddOn<EQ733>
{
public:
    static const QUuid guid;
    EQ733_AddOn() : AddOnEffect_AddOn(guid, "EQUALIZER733", 52, &registerEQ733Images) {}
};

const QUuid EQ733_AddOn::guid{0x29DCF356, 0x017E, 0x45F9, 0x84, 0x2A, 0xBE, 0x41, 0x15, 0x20, 0xBD, 0x68};

} // namespace NSAddOnEQ733

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSAddOnEQ733::EQ733_AddOn; }
