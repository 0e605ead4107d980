// TTotalRecallTask: the library mapping table that total recall, bulk transfers and the console file walk.
#pragma once

#include "console/console_global.h"

#include <cstdint>

// One row of the library mapping table: a library or memory area as the console exchanges it.
struct TCAT_ID_Plus_LibKind
{
    std::uint32_t variant;     // channel group of the row's current data
    std::int32_t entryOffset;  // added to entry numbers addressed through this row
    const char *displayName;   // shown in progress texts
    char codeLetter;           // letter in bulk messages (case matters)
    const char *typeName;      // 8 characters, in named commands and replies
    std::uint16_t kind;        // record kind in the console file; kEndKind ends the table
    std::int16_t library;      // memory API library id: 0-11, 1965 plug-in cards, negative memory areas
    std::int16_t currentBase;  // number of the row's first current-data item
    std::int16_t currentCount; // number of current-data items
    std::uint32_t flags;       // TCAT_* below
};

// Row flags.
enum : std::uint32_t {
    kTCAT_ConsoleFile = 0x01,          // part of the console file
    kTCAT_FullRecallEntries = 0x02,    // library entries in a full recall
    kTCAT_FullRecallCurrent = 0x04,    // current data in a full recall (with 0x02)
    kTCAT_ConsoleFileCurrent = 0x08,   // console file with current data
    kTCAT_SelectiveEntries = 0x10,     // library entries in a selective recall
    kTCAT_SelectiveCurrent = 0x20,     // current data in a selective recall (with 0x10)
};

// The total recall runs on its own thread; the table and its lookups are constant and safe anywhere.
class KALO_CONSOLE_EXPORT TTotalRecallTask
{
public:
    static constexpr std::uint16_t kEndKind = 0x7FFF;
    static constexpr int kRowCount = 30;

    // The 30 rows and the end row.
    static const TCAT_ID_Plus_LibKind *LibMappings();
    // The first row of a library id; rows of memory areas (negative ids) are not found this way.
    static const TCAT_ID_Plus_LibKind *findLibInfo(unsigned short library);
    // The first row whose type name equals the first 8 characters of `typeName`; null for null.
    static const TCAT_ID_Plus_LibKind *findLibInfo(const char *typeName);
    // The first row of the library whose current-data items hold `number`.
    static const TCAT_ID_Plus_LibKind *findLibInfoForCurrentData(unsigned short library, unsigned short number);
};
