// The direct-out patch page's add-on object: one editor, the direct-out patch window with its library button at the input patch library.
#include "directoutpatch.h"

#include "patchpageaddon.h"

static void initDirectOutPatchImages()
{
    Q_INIT_RESOURCE(kalo_directoutpatch_images);
}

namespace NSDirectOutPatch {

namespace {
void registerImages()
{
    static const bool registered = (initDirectOutPatchImages(), true);
    Q_UNUSED(registered);
}

QWidget *createWindow(IGenericEditorPluginInterface *addOn)
{
    auto *window = new DirectOutPatchIEditorExtensions(addOn);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}
} // namespace

class DirectOutPatchAddOn final : public NSPatch::PatchPageAddOn
{
public:
    static const H_GUID guid;
    DirectOutPatchAddOn() : PatchPageAddOn(guid, "DirectOutPatch Editor", registerImages, createWindow, 7) {}
};

const H_GUID DirectOutPatchAddOn::guid{0x60689D89, 0x8CA3, 0x4A49, 0x93, 0xDB, 0x1F, 0xB8, 0xAE, 0xAE, 0x22, 0xD2};

} // namespace NSDirectOutPatch

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSDirectOutPatch::DirectOutPatchAddOn;
}
