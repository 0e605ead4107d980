// The InputInsert Editor page's add-on object (its window comes later).
#include "patchpageaddon.h"

namespace NSInputInsertPatchAddOn {

class InputInsertPatchAddOn final : public NSPatch::PatchPageAddOn
{
public:
    static const H_GUID guid;
    InputInsertPatchAddOn() : PatchPageAddOn(guid, "InputInsert Editor", nullptr, nullptr, 7) {}
};

const H_GUID InputInsertPatchAddOn::guid{0xD7B66394, 0x322B, 0x490E, 0xA0, 0x63, 0xC8, 0x8A, 0xE1, 0xE4, 0xD3, 0x6F};

} // namespace NSInputInsertPatchAddOn

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSInputInsertPatchAddOn::InputInsertPatchAddOn;
}
