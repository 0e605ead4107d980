// The patch list page's add-on object: one editor, the patch list window.
#include "patchlist.h"

#include "patchpageaddon.h"

// Wrapped in a global function so the resource macro runs outside any namespace.
static void initPatchListImages()
{
    Q_INIT_RESOURCE(kalo_patchlist_images);
}

namespace NSPatchListAddOn {

namespace {
void registerImages()
{
    // The static local's initializer runs only on the first call, so the images are registered
    // once however many windows are made.
    static const bool registered = (initPatchListImages(), true);
    Q_UNUSED(registered);
}

QWidget *createWindow(IGenericEditorPluginInterface *addOn)
{
    // The window is top-level and has no parent, and WA_DeleteOnClose deletes it when the user
    // closes it, so nothing here keeps a pointer to it.
    auto *window = new NSPatchList::PatchListIEditorExtensions(addOn, nullptr, nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}
} // namespace

class PatchListAddOn final : public NSPatch::PatchPageAddOn
{
public:
    static const H_GUID guid;
    PatchListAddOn() : PatchPageAddOn(guid, "PatchList Editor", registerImages, createWindow, 0) {}
};

const H_GUID PatchListAddOn::guid{0x79454F45, 0x1FE1, 0x41D1, 0x9E, 0xF6, 0x36, 0x84, 0xD7, 0xFB, 0x48, 0xCA};

} // namespace NSPatchListAddOn

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSPatchListAddOn::PatchListAddOn;
}
