// The value-text tables of the console memory API: texts and numbers by table id, and the pure
// conversions between values, texts and typed-in numbers.
#pragma once

#include "console/console_global.h"

#include <QtCore/QString>

#include <cstdint>

namespace NS_ValueTables {

// Variant selectors: the sampling-frequency index (44.1, 48, 88.2, 96 kHz) or, for the pairing
// tables, 1 while channels are paired. Any other selector, and a selector a table has no variant
// for, reads variant 0.
inline constexpr int kSelectorCount = 4;

// One variant of a text table: `count` texts; texts[count] is a null QString (the entry every value
// beyond the table shows). Empty texts inside a table are empty, not null.
struct TTextVariant
{
    const QString *texts = nullptr;
    int count = 0;
};

// One variant of a float table: `count` numbers in table order.
struct TFloatVariant
{
    const float *values = nullptr;
    int count = 0;
};

// The tables are built on the first call (thread-safe) and never change; the pointers stay valid
// until the library is unloaded. Any thread. Null when the id has no table of that kind.
KALO_CONSOLE_EXPORT const TTextVariant *StringTableForTableId(int tableId, int selector);
KALO_CONSOLE_EXPORT const TFloatVariant *FloatTableForTableId(int tableId, int selector);

// Table ids -10 ... -1 format a value directly instead of looking it up.
constexpr bool isDirectFormatId(int tableId) { return tableId >= -10 && tableId <= -1; }
// The text of `value` for a direct-format id; a null text for any other id.
KALO_CONSOLE_EXPORT QString directFormatText(int tableId, int value);

// The value that belongs to a typed-in number (the rule of MAPI_getIndFloatParam): the scaled
// number for the direct-format ids -8 ... -3, else the index of the float-table entry nearest to
// the number (equal distance: the greater number; beyond an end: that end), else the number
// itself. Truncated toward zero; numbers beyond the int range saturate. Not a number gives INT_MIN
// where no float table answers, and the index of the entry nearest 0 where one does.
KALO_CONSOLE_EXPORT int valueForNumber(int tableId, float number, int selector);

// Truncation toward zero without undefined behaviour: NaN gives INT_MIN, out of range saturates.
KALO_CONSOLE_EXPORT int truncateToInt(double number);

// Replaces the first "Inf" (any letter case) by U+20AC, which the display fonts draw as infinity.
KALO_CONSOLE_EXPORT void replaceInfinity(QString &text);

} // namespace NS_ValueTables
