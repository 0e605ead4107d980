// NS_MeterTables: the meter threshold tables, rising level codes up to full scale, by table id.
#pragma once

#include "console/console_global.h"

#include <cstdint>

namespace NS_MeterTables {

struct Table
{
    int id;
    int count;
    const std::uint16_t *values;
};

// Every table, in no particular order; kTableCount rows.
inline constexpr int kTableCount = 13;
KALO_CONSOLE_EXPORT const Table *tables();
// The table of `id`, or null.
KALO_CONSOLE_EXPORT const Table *find(int id);

} // namespace NS_MeterTables
