// The element-name table built from the memory map, the ordered lookup map over it, and getLibBaseInfo.
#include "console/memapi/lookuputility.h"

#include "utilities/utilities.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <map>

using namespace NS_LookupUtility;

namespace {

// Gives the highest block index i (1 to kBlockCount) whose first element kBlockBase[i] is not
// above the element, and stops at the first larger base because the bases rise. Since
// kBlockBase[1] is 0, elements 0 to 120 fall in block 1. Element 130 passes 121 and 128, stops at
// 137 and gives block 3.
constexpr int blockOf(int element)
{
    int block = 0;
    for (int i = 1; i <= kBlockCount; ++i) {
        if (kBlockBase[i] > element)
            break;
        block = i;
    }
    return block;
}

// The rows of one element: one per parameter name, then the closing row without a name.
template <std::size_t N>
constexpr std::array<valentry, N> makeRows(const char *const (&names)[N], int element)
{
    // Each row keeps the element's offset inside its block and its list index as parameter number,
    // and the closing null row gets index N-1. For element 130 with names {a, b} plus null, that
    // is block 3, offset 2 and params 0, 1, 2.
    std::array<valentry, N> rows{};
    const int block = blockOf(element);
    for (std::size_t i = 0; i < N; ++i) {
        rows[i] = valentry{names[i], static_cast<std::uint16_t>(element - kBlockBase[block]),
                           static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(block)};
    }
    return rows;
}

#define MM_P(name, group, desc) #name
// Expanded once per element of the memory map, giving it a null-terminated name list and its rows.
// The table below expands the same map again, so both follow the same element order.
#define MM_ELEMENT(number, name, memoryKind, preview, dirty, related, channels, groups, count, ...) \
    constexpr const char *kNames_##number[] = {__VA_ARGS__, nullptr};                            \
    constexpr auto kRows_##number = makeRows(kNames_##number, number);
#include "console/engine/memorymap.def"
#undef MM_P

constexpr ElementNameEntry kElementNameTable[] = {
#define MM_ELEMENT(number, name, ...) {#name, kRows_##number.data()},
#include "console/engine/memorymap.def"
};

// Compares string contents rather than pointers, so a name held at another address than the
// table's still finds its entry.
struct ltstr
{
    bool operator()(const char *a, const char *b) const { return std::strcmp(a, b) < 0; }
};

using LookupMap = std::map<const char *, const valentry *, ltstr>;

LookupMap *s_map = nullptr;
// Counts AddRef calls minus Release calls; the map exists from the first AddRef until this count
// returns to zero.
std::int32_t s_refCount = 0;

} // namespace

const ElementNameEntry *NS_LookupUtility::elementNameTable()
{
    return kElementNameTable;
}

int NS_LookupUtility::elementNameTableSize()
{
    return static_cast<int>(std::size(kElementNameTable));
}

void NS_LookupUtility::initializeLookup()
{
    if (s_map)
        return;
    s_map = new LookupMap;
    for (const ElementNameEntry &entry : kElementNameTable)
        s_map->emplace(entry.name, entry.rows); // a repeated name keeps its first entry
}

void NS_LookupUtility::terminateLookup()
{
    if (!s_map)
        return;
    s_map->clear();
    delete s_map;
    s_map = nullptr;
}

int NS_LookupUtility::AddRef()
{
    const int count = InterlockedExchangeAdd(&s_refCount, 1) + 1;
    if (!s_map)
        initializeLookup();
    return count;
}

int NS_LookupUtility::Release()
{
    const int count = InterlockedExchangeAdd(&s_refCount, -1) - 1;
    if (count == 0)
        terminateLookup();
    return count;
}

int NS_LookupUtility::lookup(element_s &result, const char *elementName, const char *paramName)
{
    if (!s_map || !elementName)
        return 0;
    const auto it = s_map->find(elementName);
    if (it == s_map->end())
        return 0;
    // A null parameter name keeps the first row, so an element without parameters yields its
    // closing row, with parameter 0.
    const valentry *row = it->second;
    if (paramName) {
        while (row->name && std::strcmp(row->name, paramName) != 0)
            ++row;
        if (!row->name)
            return 0;
    }
    result.offset = static_cast<std::int16_t>(row->offset);
    result.param = row->param;
    result.block = row->block;
    return 1;
}

int NS_LookupUtility::reverselookup(element_s &address, QString &elementName, QString &paramName)
{
    if (!s_map)
        return 0;
    // Only the first element in name order whose offset and block match is searched. If none of
    // its rows has the parameter, the search ends there with 0.
    for (const auto &[name, rows] : *s_map) {
        if (rows->offset != static_cast<std::uint16_t>(address.offset) || rows->block != address.block)
            continue;
        for (const valentry *row = rows; row->name; ++row) {
            if (row->param == address.param) {
                elementName = QString::fromLatin1(name);
                paramName = QString::fromLatin1(row->name);
                return 1;
            }
        }
        return 0;
    }
    return 0;
}

int getLibBaseInfo(short element, short param, element_s &out)
{
    if (element >= kBlockBase[kBlockCount])
        return 0;
    // An element below 0 takes block 0, whose base is 0, so its offset is the element itself.
    // Element 130 with parameter 0x1234 gives offset 2, parameter 0x34 and block 3.
    const int block = element < 0 ? 0 : blockOf(element);
    out.offset = static_cast<std::int16_t>(element - kBlockBase[block]);
    out.param = static_cast<std::uint8_t>(param & 0xFF);
    out.block = static_cast<std::uint8_t>(block);
    return 1;
}
