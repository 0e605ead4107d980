// The mute assign page's add-on object: one editor without a menu entry, opened as a page of the DCA/mute group window (the page comes later).
#include "addonbase.h"

namespace NSMuteAddOn {

class MuteAddOn final : public NSSyncCommon::SingleEditorAddOn
{
public:
    static const H_GUID guid;
    MuteAddOn() : SingleEditorAddOn(guid, "Mute Assign") {}
};

const H_GUID MuteAddOn::guid{0xECBC421C, 0xA96B, 0x47A8, 0x86, 0x0F, 0xC6, 0xDB, 0x13, 0x31, 0x31, 0x40};

} // namespace NSMuteAddOn

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSMuteAddOn::MuteAddOn;
}
