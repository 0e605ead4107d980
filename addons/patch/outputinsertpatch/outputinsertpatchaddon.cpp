// The insert-out patch page's add-on object: one editor, the insert-out patch window with its library button at the output patch library.
#include "outputinsertpatch.h"

#include "patchpageaddon.h"

static void initOutputInsertPatchImages()
{
    Q_INIT_RESOURCE(kalo_outputinsertpatch_images);
}

namespace NSOutputInsertPatch {

namespace {
void registerImages()
{
    static const bool registered = (initOutputInsertPatchImages(), true);
    Q_UNUSED(registered);
}

QWidget *createWindow(IGenericEditorPluginInterface *addOn)
{
    auto *window = new OutputInsertPatchIEditorExtensions(addOn);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}
} // namespace

class OutputInsertPatchAddOn final : public NSPatch::PatchPageAddOn
{
public:
    static const H_GUID guid;
    OutputInsertPatchAddOn() : PatchPageAddOn(guid, "OutputInsert Editor", registerImages, createWindow, 8) {}
};

const H_GUID OutputInsertPatchAddOn::guid{0x7765F5C2, 0x7A8A, 0x4459, 0x91, 0x61, 0x8C, 0x22, 0x85, 0x13, 0xD0, 0xFA};

} // namespace NSOutputInsertPatch

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSOutputInsertPatch::OutputInsertPatchAddOn;
}
