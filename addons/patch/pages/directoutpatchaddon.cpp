// The DirectOutPatch Editor page's add-on object (its window comes later).
#include "patchpageaddon.h"

namespace NSDirectOutPatchAddOn {

class DirectOutPatchAddOn final : public NSPatch::PatchPageAddOn
{
public:
    static const H_GUID guid;
    DirectOutPatchAddOn() : PatchPageAddOn(guid, "DirectOutPatch Editor", nullptr, nullptr, 7) {}
};

const H_GUID DirectOutPatchAddOn::guid{0x60689D89, 0x8CA3, 0x4A49, 0x93, 0xDB, 0x1F, 0xB8, 0xAE, 0xAE, 0x22, 0xD2};

} // namespace NSDirectOutPatchAddOn

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSDirectOutPatchAddOn::DirectOutPatchAddOn;
}
