// The insert-in patch page's add-on object: one editor, the insert-in patch window with its library button at the input patch library.
#include "inputinsertpatch.h"

#include "patchpageaddon.h"

static void initInputInsertPatchImages()
{
    Q_INIT_RESOURCE(kalo_inputinsertpatch_images);
}

namespace NSInputInsertPatch {

namespace {
void registerImages()
{
    static const bool registered = (initInputInsertPatchImages(), true);
    Q_UNUSED(registered);
}

QWidget *createWindow(IGenericEditorPluginInterface *addOn)
{
    auto *window = new InputInsertPatchIEditorExtensions(addOn);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}
} // namespace

class InputInsertPatchAddOn final : public NSPatch::PatchPageAddOn
{
public:
    static const H_GUID guid;
    InputInsertPatchAddOn() : PatchPageAddOn(guid, "InputInsert Editor", registerImages, createWindow, 7) {}
};

const H_GUID InputInsertPatchAddOn::guid{0xD7B66394, 0x322B, 0x490E, 0xA0, 0x63, 0xC8, 0x8A, 0xE1, 0xE4, 0xD3, 0x6F};

} // namespace NSInputInsertPatch

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSInputInsertPatch::InputInsertPatchAddOn;
}
