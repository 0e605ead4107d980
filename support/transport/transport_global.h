// Export macro of the MIDI transport library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(KALO_TRANSPORT_LIBRARY)
#define KALO_TRANSPORT_EXPORT Q_DECL_EXPORT
#else
#define KALO_TRANSPORT_EXPORT Q_DECL_IMPORT
#endif
