// Export macro and logging category of the widget library (controls, meters, curves and graphs).
#pragma once

#include <QtCore/qglobal.h>
#include <QtCore/QLoggingCategory>

#if defined(KALO_WIDGETS_LIBRARY)
#define KALO_WIDGETS_EXPORT Q_DECL_EXPORT
#else
#define KALO_WIDGETS_EXPORT Q_DECL_IMPORT
#endif

// Messages of the widget library: missing images, unresolved bindings, refused input.
KALO_WIDGETS_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcWidgets)
