// NS_Utilities pixmap and widget helpers: image lookup, strip cells, grey looks, disabled overlays, modifiers, popups.
#pragma once

#include "utilities/utilities_global.h"

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

class QPainter;
class QWidget;

namespace NS_Utilities {

// Object name of the greyed overlay hideShowWidgets puts over a disabled widget.
inline constexpr char kDisabledOverlayName[] = "1976_disabled_widget_name_1965";

// The image `name` from the images compiled into the libraries (Qt resources ":/images/<name>",
// then ":/<name>", whichever library or add-on registered them), else from the "images" folder of
// the installed resource directory (moduleLocation). Never from a folder relative to the current
// directory. Only a plain file name is looked up: a name with a folder part, "." or "..", or a
// resource path gives a null pixmap. Names are exact and case-sensitive.
// When the application's device-pixel ratio is above 1, "<base>@2x.<ext>" is tried first in each
// place; it comes back with device-pixel ratio 2 and the same logical size as the plain image.
// A name found nowhere gives a null pixmap and one warning (category "kalo.utilities.images") the
// first time it is asked for. GUI thread only.
KALO_UTILITIES_EXPORT QPixmap loadPixmap(const QString &name);

// Draws the cell (column cell.x, row cell.y) of `strip`, cut into grid.width × grid.height
// equal cells (cell size = pixmap size / grid size, integer division), at `target` or at (0, 0).
// Nothing is drawn for a row outside the grid, an empty pixmap or a grid dimension below 1;
// the column is not range-tested (a column past the strip draws nothing).
KALO_UTILITIES_EXPORT void drawPartialPixmap(QPainter &painter, const QPoint &cell,
                                             const QPixmap &strip, const QSize &grid,
                                             const QPoint *target = nullptr);

// Draws the part `source` of `pixmap`, given in logical pixels (as the widget sees the image, the
// same for a plain and an @2x image), with its top-left corner at `target`.
KALO_UTILITIES_EXPORT void drawPixmapPart(QPainter &painter, const QPoint &target, const QPixmap &pixmap,
                                          const QRect &source);

// The logical size of one cell of `strip` cut into grid.width × grid.height cells: the cell that
// drawPartialPixmap draws, in device-independent pixels (the same for a plain and an @2x strip).
// 0 × 0 for a null strip or a grid dimension below 1.
KALO_UTILITIES_EXPORT QSize cellSize(const QPixmap &strip, const QSize &grid);

// An empty pixmap of `logical` size in device-independent pixels at device-pixel ratio `ratio`
// (its pixels are logical × ratio, rounded up): the canvas of a face drawn once and shown sharp on
// a screen of that ratio.
KALO_UTILITIES_EXPORT QPixmap createPixmap(const QSize &logical, qreal ratio);

// The pixmap as a 32-bit image in which every pixel is the opaque grey
// g = (56·R + 33·G + 11·B) / 100, raised to 50 when lower.
KALO_UTILITIES_EXPORT QImage applyGreyTransformation(const QPixmap &pixmap);

// The disabled look of a frame that has no disabled frame of its own: the grey of
// applyGreyTransformation with its contrast halved toward middle grey, g' = (g + 128) / 2, so that
// a frame that is grey already (an "off" face) still looks dimmed against its enabled look.
KALO_UTILITIES_EXPORT QImage dimmedGrey(const QPixmap &pixmap);

// Writes to `out` the disabled look of `source`: per pixel, saturation s -= trunc(desaturate·s),
// value v += trunc(lighten·(255 − v)), both clamped to 0…255, alpha opaque. Nothing happens
// when either pointer is null.
KALO_UTILITIES_EXPORT void greyDisabledImage(const QPixmap *source, QPixmap *out, float desaturate,
                                             float lighten);

// Grabs the widget's current look and writes its disabled variant (0.85, 0.65) to `out`.
// Nothing happens when either pointer is null. GUI thread only.
KALO_UTILITIES_EXPORT void createDisabledImage(QWidget *widget, QPixmap *out);

// disable: covers `widget` with a greyed snapshot (the child named kDisabledOverlayName, created
// once) and hides its other children; enable: hides the overlay and shows the other children.
// With `discard`, an existing overlay is deleted and the widget itself is scheduled for
// deletion (disable) or shown (enable). GUI thread only.
KALO_UTILITIES_EXPORT void hideShowWidgets(bool disable, QWidget *widget, bool discard);

// Button-state bits of the Qt 3 era that callers compare against: shift, control, alt (option).
inline constexpr int kShiftButton = 0x100;
inline constexpr int kControlButton = 0x200;
inline constexpr int kAltButton = 0x400;

// The keyboard modifiers held now as button-state bits (kShiftButton | kControlButton |
// kAltButton); the meta (command) key is not reported. GUI thread only.
KALO_UTILITIES_EXPORT int modifierState();
// The same mapping for given modifiers.
KALO_UTILITIES_EXPORT int modifierStateFrom(Qt::KeyboardModifiers modifiers);

// On the GUI thread closes the active popup widget, if any; true when no popup is active
// afterwards. On another thread it only reports whether none is active.
KALO_UTILITIES_EXPORT bool cancelPopupWidgets();

// The number of QWidget descendants of `widget` plus one for itself; without a widget, the
// number of all widgets of the application (0 without an application).
KALO_UTILITIES_EXPORT int numberOfWidgets(QWidget *widget);

// Kept for callers that ask; there is no system limit on widgets to check here.
KALO_UTILITIES_EXPORT void checkForSystemLimit(QWidget *widget, const char *where, bool report);

} // namespace NS_Utilities
