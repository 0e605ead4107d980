// Export macro of the utilities library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(KALO_UTILITIES_LIBRARY)
#define KALO_UTILITIES_EXPORT Q_DECL_EXPORT
#else
#define KALO_UTILITIES_EXPORT Q_DECL_IMPORT
#endif
