// Element numbers and per-element parameter indices of the console's memory map, by symbolic name.
#pragma once

#include <cstdint>

// NS_LibMap::kInputEQ is element 47; NS_LibMap::P_kInputEQ::kEQ1G is that parameter's index within
// the element. Both come from the map itself, so a renumbered map renumbers these too.
namespace NS_LibMap {

enum Element : std::uint16_t {
#define MM_ELEMENT(number, name, ...) name = number,
#include "console/engine/memorymap.def"
};

#define MM_P(name, group, desc) name
#define MM_ELEMENT(number, name, memoryKind, preview, dirty, related, channels, groups, count, ...) \
    namespace P_##name {                                                                          \
    enum : std::uint16_t { __VA_ARGS__ };                                                          \
    }
#include "console/engine/memorymap.def"
#undef MM_P

} // namespace NS_LibMap
