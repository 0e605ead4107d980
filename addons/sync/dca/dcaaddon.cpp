// The DCA assign page's add-on object: one editor without a menu entry, opened as a page of the DCA/mute group window (the page comes later).
#include "addonbase.h"

namespace NSDCAAddOn {

class DCAAddOn final : public NSSyncCommon::SingleEditorAddOn
{
public:
    static const H_GUID guid;
    DCAAddOn() : SingleEditorAddOn(guid, "DCA Assign") {}
};

const H_GUID DCAAddOn::guid{0xA0C5F605, 0x06AE, 0x42A5, 0xBC, 0x95, 0x36, 0xF4, 0xEF, 0xB7, 0xD5, 0x63};

} // namespace NSDCAAddOn

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSDCAAddOn::DCAAddOn;
}
