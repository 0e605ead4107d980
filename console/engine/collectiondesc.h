// The nineteen collections: their descriptor table, their item lists and the version table rows they use.
#pragma once

#include "console/console_global.h"
#include "console/engine/ccollectionbase.h"

#include <cstdint>

namespace NS_CollectionDesc {
inline constexpr std::uint32_t kCollectionCount = 19;
// Rows of gVersionTable: 0-18 the library kinds, 19-37 the collections (19 + collection number).
inline constexpr std::uint32_t kVersionRows = 38;
inline constexpr std::uint32_t kFirstCollectionRow = 19;

// Collection numbers (library id -1 - number at the memory API).
enum Collection : std::uint16_t {
    kSetup = 0,
    kUserDefine,
    kMIDIRemote,
    kFaderMode,
    kProgram,
    kControl,
    kTCEvent,
    kInEQ,
    kMixEQ,
    kMatrixEQ,
    kStereoEQ,
    kGate,
    kInComp,
    kMixComp,
    kMatrixComp,
    kStereoComp,
    kGEQCol,
    kEffectCol,
    kSurround,
};

// Entries of gDefaultTable named by the collection descriptors.
inline constexpr std::uint16_t kMIDIRemoteDefault = 20;
inline constexpr std::uint16_t kProgramDefault = 21;
inline constexpr std::uint16_t kControlDefault = 22;
} // namespace NS_CollectionDesc

// One count word (19), then seven words per collection descriptor.
extern KALO_CONSOLE_EXPORT const std::uint32_t gCollectionDesc[1 + NS_CollectionDesc::kWords * NS_CollectionDesc::kCollectionCount];

// The 38 version tables, each indexed by record version up to its kind's highest version: rows
// 0-18 the library kinds (libraryitemlists.h), 19-37 the collections.
extern KALO_CONSOLE_EXPORT const VersionEntry *const gVersionTable[NS_CollectionDesc::kVersionRows];

// The setup collection's converter of version-0 records (1414 bytes) into version 1 (1416 bytes):
// the first source size - 10 bytes are copied, the rest stays zero, the version word becomes 1 and
// the checksum is renewed. 0, or
// -6 when the sizes do not fit each other, -2 without a record.
KALO_CONSOLE_EXPORT std::int32_t SetupElements0Converter(const void *source, std::uint32_t sourceSize, void *target,
                                                         std::uint32_t targetSize);
