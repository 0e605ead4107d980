// The EQ733 editor ("EQUALIZER733"): the processor framework over `EQ733`.
#include "effects/eq733/eq733.h"

namespace NSAddOnEQ733 {

class EQ733_AddOn : public NSAddOnEffect::AddOnEffect_AddOn<EQ733>
{
public:
    static const QUuid guid;
    EQ733_AddOn() : AddOnEffect_AddOn(guid, "EQUALIZER733", 52, &registerEQ733Images) {}
};

const QUuid EQ733_AddOn::guid{0x5C0A4180, 0x2F61, 0x4B7E, 0x9D, 0x21, 0x6A, 0x0C, 0x41, 0x80, 0x00, 0x05};

} // namespace NSAddOnEQ733

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSAddOnEQ733::EQ733_AddOn; }
