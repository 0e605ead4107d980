// NSLibTemplate::registerImages: the rows' image collection registered once per process.
#include "library/common/libraryimages.h"

#include <QtCore/QtGlobal>

static void initLibraryImages() { Q_INIT_RESOURCE(kalo_library_images); }

namespace NSLibTemplate {

void registerImages()
{
    static const bool registered = (initLibraryImages(), true);
    Q_UNUSED(registered);
}

} // namespace NSLibTemplate
