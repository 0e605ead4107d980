// Symbolic element and parameter names of the console's memory and their lookup.
#pragma once

#include "console/console_global.h"

#include <QString>

#include <cstdint>

namespace NS_LookupUtility {

// One parameter row of an element's list. A list ends with a row whose name is null; every row of a
// list carries its element (block index and offset within the block) and numbers the parameters
// from 0 in list order.
struct valentry
{
    const char *name;
    std::uint16_t offset;
    std::uint8_t param;
    std::uint8_t block;
};

// A lookup result: element offset within its block, parameter number, block index (0: none).
struct element_s
{
    std::int16_t offset;
    std::uint8_t param;
    std::uint8_t block;
};

// One entry of the element-name table: the element name and its parameter rows.
struct ElementNameEntry
{
    const char *name;
    const valentry *rows;
};

inline constexpr int kBlockCount = 7;
// Element number of the first element of each block; entry 7 marks the end of block 6.
inline constexpr std::uint16_t kBlockBase[8] = {0, 0, 121, 128, 137, 140, 262, 379};
// The byte that stands for a block in console parameter messages, by block index.
inline constexpr std::uint8_t kBlockCode[kBlockCount] = {0x00, 0x01, 0x06, 0x07, 0x08, 0x03, 0x04};
// Block index of a block code 0-8.
inline constexpr std::uint8_t kBlockOfCode[9] = {0, 1, 0, 5, 6, 0, 2, 3, 4};

// The constant element-name table, one entry per element in element order (elementNameTableSize()
// entries); complete before any other code of the console library runs.
KALO_CONSOLE_EXPORT const ElementNameEntry *elementNameTable();
KALO_CONSOLE_EXPORT int elementNameTableSize();

// Looks an element name (case-sensitive) and a parameter name up; a null parameter name takes the
// element's first parameter. 1 found (result filled), 0 not found (result unchanged).
// Any thread, while the lookup map exists (between AddRef and the last Release).
KALO_CONSOLE_EXPORT int lookup(element_s &result, const char *elementName, const char *paramName);
// Names of an address: 1 found (both names set), 0 not found (names unchanged). As lookup.
KALO_CONSOLE_EXPORT int reverselookup(element_s &address, QString &elementName, QString &paramName);

// Reference count of the lookup's users (atomic). The first AddRef builds the lookup map, the last
// Release destroys it; both are made by the memory API object's set-up and tear-down, before and
// after every lookup, and return the count after the change.
KALO_CONSOLE_EXPORT int AddRef();
KALO_CONSOLE_EXPORT int Release();
// Build and destroy the lookup map; each does nothing when the map already exists / does not exist.
KALO_CONSOLE_EXPORT void initializeLookup();
KALO_CONSOLE_EXPORT void terminateLookup();

} // namespace NS_LookupUtility

// Block of an element number: 1 when the element lies in a block (out = {offset, low 8 bits of the
// parameter, block}), 0 for an element of 379 or more (out unchanged). An element below 0 gives
// block 0 with the element itself as offset.
KALO_CONSOLE_EXPORT int getLibBaseInfo(short element, short param, NS_LookupUtility::element_s &out);
