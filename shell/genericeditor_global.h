// Export macro of the editor shell library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(KALO_GENERICEDITOR_LIBRARY)
#define KALO_GENERICEDITOR_EXPORT Q_DECL_EXPORT
#else
#define KALO_GENERICEDITOR_EXPORT Q_DECL_IMPORT
#endif
