// The window layout in a document: entries of key, geometry, private data and window state in Qt 3 QVariant form, read as outside input.
#pragma once

#include "shell/genericeditor_global.h"
#include "utilities/hresult.h"

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

class QDataStream;

namespace NS_WindowLayout {

// One saved editor window.
struct TLayoutEntry
{
    QString key;          // window key "%1;%2": instance number and editor kind
    QRect geometry;       // frame position in the window area, the editor's own size
    QVariant privateData; // what the editor stored with ppd_save; invalid when nothing
    quint32 windowState = 0;
};

// More windows than a session ever holds: a layout that states more is refused.
inline constexpr int kMaxEntries = 256;
// Deepest nesting of lists and maps inside a window's private data.
inline constexpr int kMaxNesting = 8;
// Coordinates read from a document are clamped to ± this before any arithmetic on them.
inline constexpr int kCoordinateLimit = 1 << 16;
// Largest width or height a window is given from a document.
inline constexpr int kMaxSide = 8192;
// How much of a window at least stays inside the window area (its title bar can be reached).
inline constexpr int kVisibleMargin = 40;

// Whether `value` is of a kind the layout stream carries (invalid, int, unsigned int, bool,
// double, 64-bit integers, string, string list, byte array, rectangle, size, point, and lists
// and string-keyed maps of these nested at most kMaxNesting deep).
KALO_GENERICEDITOR_EXPORT bool isStorable(const QVariant &value);

// Writes the entries, then the terminator of four invalid values, in Qt 3 QVariant form
// whatever the stream's version (restored afterwards). Private data that isStorable refuses is
// written as an invalid value. 0; E_FAIL when the stream reports a write error.
KALO_GENERICEDITOR_EXPORT HRes writeLayout(QDataStream &stream, const QList<TLayoutEntry> &entries);

// Reads entries up to the first whose key is null (the terminator, consumed). The stream is
// outside input: a value of a kind isStorable does not list, a length or count beyond the bytes
// left, nesting deeper than kMaxNesting, more than kMaxEntries entries or a stream that ends
// before the terminator refuses the whole layout: E_FAIL, `entries` unchanged, the reason in
// `error` when given. Entries whose key is no window key (splitKey), whose geometry is no
// rectangle or whose window state is no number are left out. Coordinates are clamped to
// ±kCoordinateLimit. 0 on success (`entries` replaced).
KALO_GENERICEDITOR_EXPORT HRes readLayout(QDataStream &stream, QList<TLayoutEntry> &entries,
                                          QString *error = nullptr);

// Splits a window key "%1;%2" into its instance number (1 to 0x7FFFFFFF) and editor kind (not
// null). False, outputs unchanged, for anything else.
KALO_GENERICEDITOR_EXPORT bool splitKey(const QString &key, int *number, QUuid *editor);

// The place a saved geometry gets in a window area of `area` size: a height of 1 becomes 100;
// width and height are kept within 1 and kMaxSide; the top-left corner is moved so that at
// least kVisibleMargin of the window lies inside the area (and never above or left of it). A
// geometry that already lies so is kept as it is. An empty `area` keeps the corner within
// 0 and kMaxSide.
KALO_GENERICEDITOR_EXPORT QRect placeInArea(const QRect &saved, const QSize &area);

} // namespace NS_WindowLayout
