// NSMatrix::MatrixAddOn: the matrix add-on's editor record and window.
#include "strips/matrix/matrixaddon.h"

namespace NSMatrix {

using namespace NSStrips;

namespace {

using F = TGP_Information;
// The record carries hideOnClose as well as singleWindow; the DCA record has only singleWindow.
const EditorKind kKinds[] = {
    {"MATRIX", nullptr, "&Windows[/]MATRIX", 207, F::singleWindow | F::hideOnClose, "MATRIX__"},
};

} // namespace

const QUuid MatrixAddOn::guid = QUuid::fromString(QStringLiteral("{A10B8F09-8960-4E7F-998D-EC4BE8E35FC5}"));

MatrixAddOn::MatrixAddOn() : CStripAddOn(guid, kKinds, 1) {}

// Whatever n the caller passes, the base lookup is always asked for index 1. A request for 0 or
// for 5 therefore gets the same record back.
TGP_Information *MatrixAddOn::GP_inforamtion(int, HRes *status) { return CStripAddOn::GP_inforamtion(1, status); }

// Unlike MixerAddOn::GP_create, nothing checks the index. Each call registers images and builds a
// new eight-strip window numbered from 1.
QWidget *MatrixAddOn::GP_create(int, HRes *status)
{
    registerImages();
    auto *window = new MatrixIEditorExtensions(this, 8, QStringLiteral("MATRIX"), 1);
    if (status)
        *status = S_OK;
    return window;
}

// The result is null when the widget is not a MatrixIEditorExtensions, while status still reads
// S_OK.
IEditorExtensions *MatrixAddOn::GP_extension(QWidget *widget, HRes *status)
{
    if (status)
        *status = S_OK;
    return dynamic_cast<MatrixIEditorExtensions *>(widget);
}

} // namespace NSMatrix

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSMatrix::MatrixAddOn; }
