// Export macro of the Qt application bridge library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(KALO_QTZPXSERVER_LIBRARY)
#define KALO_QTZPXSERVER_EXPORT Q_DECL_EXPORT
#else
#define KALO_QTZPXSERVER_EXPORT Q_DECL_IMPORT
#endif
