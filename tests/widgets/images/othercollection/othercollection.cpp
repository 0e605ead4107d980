// An add-on stand-in whose only content is its own image collection, registered when it is loaded.
#include <QtCore/QtGlobal>

// The collection registers itself from the library's static initialisation (rcc's initializer).
extern "C" Q_DECL_EXPORT int kalo_test_imagecollection_marker()
{
    return 1;
}
