// NS_ListColumns: reading the library list's column layout (widths, flag digits, wide forms).
#pragma once

#include "widgets/widgets_global.h"

#include <QtCore/QString>

namespace NS_ListColumns {

// Flag bits of a sub-column's first number (its first decimal digit).
inline constexpr int kFlagCentred = 1;
inline constexpr int kFlagDivider = 2;

// The leading decimal integer of text (leading blanks skipped); 0 when it starts with no digit.
KALO_WIDGETS_EXPORT int leadingInt(const QString &text);
// The leading decimal number of text (digits, optionally a point and more digits); 0 without one.
KALO_WIDGETS_EXPORT double leadingNumber(const QString &text);
// The first decimal digit of value: trunc(value x 10) - 10 x trunc(value), as written (4.6 gives 6).
KALO_WIDGETS_EXPORT int flagDigit(double value);
// The part of an "N?M" text that a mode uses: M in wide mode when there is one, else N; a text
// without "?" is used whole.
KALO_WIDGETS_EXPORT QString modePart(const QString &text, bool wide);
// The width of one sub-column text in a mode: the leading integer of modePart.
KALO_WIDGETS_EXPORT int subColumnWidth(const QString &sub, bool wide);

} // namespace NS_ListColumns
