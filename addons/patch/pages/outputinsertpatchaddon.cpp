// The OutputInsert Editor page's add-on object (its window comes later).
#include "patchpageaddon.h"

namespace NSOutputInsertPatchAddOn {

class OutputInsertPatchAddOn final : public NSPatch::PatchPageAddOn
{
public:
    static const H_GUID guid;
    OutputInsertPatchAddOn() : PatchPageAddOn(guid, "OutputInsert Editor", nullptr, nullptr, 8) {}
};

const H_GUID OutputInsertPatchAddOn::guid{0x7765F5C2, 0x7A8A, 0x4459, 0x91, 0x61, 0x8C, 0x22, 0x85, 0x13, 0xD0, 0xFA};

} // namespace NSOutputInsertPatchAddOn

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSOutputInsertPatchAddOn::OutputInsertPatchAddOn;
}
