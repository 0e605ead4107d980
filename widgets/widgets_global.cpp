/*
 * Defines the widget library's logging category that the header declares.
 */
#include "widgets/widgets_global.h"

// Logging filter rules match against this category name string.
Q_LOGGING_CATEGORY(lcWidgets, "kalo.widgets")
