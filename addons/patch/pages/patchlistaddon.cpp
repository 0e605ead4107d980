// The PatchList Editor page's add-on object (its window comes later).
#include "patchpageaddon.h"

namespace NSPatchListAddOn {

class PatchListAddOn final : public NSPatch::PatchPageAddOn
{
public:
    static const H_GUID guid;
    PatchListAddOn() : PatchPageAddOn(guid, "PatchList Editor", nullptr, nullptr, 0) {}
};

const H_GUID PatchListAddOn::guid{0x79454F45, 0x1FE1, 0x41D1, 0x9E, 0xF6, 0x36, 0x84, 0xD7, 0xFB, 0x48, 0xCA};

} // namespace NSPatchListAddOn

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSPatchListAddOn::PatchListAddOn;
}
