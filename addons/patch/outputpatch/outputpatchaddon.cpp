// The output patch page's add-on object: one editor, the output patch window with its library button at the output patch library.
#include "outputpatch.h"

#include "patchpageaddon.h"

static void initOutputPatchImages()
{
    Q_INIT_RESOURCE(kalo_outputpatch_images);
}

namespace NSOutputPatch {

namespace {
void registerImages()
{
    static const bool registered = (initOutputPatchImages(), true);
    Q_UNUSED(registered);
}

QWidget *createWindow(IGenericEditorPluginInterface *addOn)
{
    auto *window = new OutputPatchIEditorExtensions(addOn);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}
} // namespace

class OutputPatchAddOn final : public NSPatch::PatchPageAddOn
{
public:
    static const H_GUID guid;
    OutputPatchAddOn() : PatchPageAddOn(guid, "OutputPatch Editor", registerImages, createWindow, 8) {}
};

const H_GUID OutputPatchAddOn::guid{0x5BDE2640, 0x6FD6, 0x45AB, 0xB5, 0x01, 0x6A, 0x53, 0x2D, 0x93, 0x24, 0xFF};

} // namespace NSOutputPatch

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSOutputPatch::OutputPatchAddOn;
}
