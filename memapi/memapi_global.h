// Export macro of the memory API framework library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(KALO_MEMAPI_LIBRARY)
#define KALO_MEMAPI_EXPORT Q_DECL_EXPORT
#else
#define KALO_MEMAPI_EXPORT Q_DECL_IMPORT
#endif
