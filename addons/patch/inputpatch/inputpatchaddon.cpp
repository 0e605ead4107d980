// The input patch page's add-on object: one editor, the input patch window with its library button at the input patch library.
#include "inputpatch.h"

#include "patchpageaddon.h"

static void initInputPatchImages()
{
    Q_INIT_RESOURCE(kalo_inputpatch_images);
}

namespace NSInputPatch {

namespace {
void registerImages()
{
    static const bool registered = (initInputPatchImages(), true);
    Q_UNUSED(registered);
}

QWidget *createWindow(IGenericEditorPluginInterface *addOn)
{
    auto *window = new InputPatchIEditorExtensions(addOn);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}
} // namespace

class InputPatchAddOn final : public NSPatch::PatchPageAddOn
{
public:
    static const H_GUID guid;
    InputPatchAddOn() : PatchPageAddOn(guid, "InputPatch Editor", registerImages, createWindow, 7) {}
};

const H_GUID InputPatchAddOn::guid{0x476D943C, 0x48C1, 0x45B5, 0xBB, 0xE2, 0x86, 0x8F, 0x6D, 0x85, 0xBC, 0xD8};

} // namespace NSInputPatch

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSInputPatch::InputPatchAddOn;
}
