// Export macro of the console library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(KALO_CONSOLE_LIBRARY)
#define KALO_CONSOLE_EXPORT Q_DECL_EXPORT
#else
#define KALO_CONSOLE_EXPORT Q_DECL_IMPORT
#endif
