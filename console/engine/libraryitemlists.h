// Item lists of the library entry records, their version rows and the library descriptor table.
#pragma once

#include "console/console_global.h"
#include "console/engine/ccollectionbase.h"

#include <cstdint>

// Pure data: no element objects are needed to read these, so build-time tools use them as well.
namespace NS_LibraryStore {

// Item lists are the collections' ItemList / CollectionItem; these read one item.
inline std::uint32_t itemCount(const ItemList *list) { return list ? list->count : 0; }
inline const CollectionItem &itemAt(const ItemList *list, std::uint32_t i) { return list->items[i]; }

// The library kinds' rows of the version table, in descriptor order (scene, input patch, output
// patch, channel, mix/matrix/stereo channel, channel/mix/matrix/stereo EQ, gate, channel/mix/
// matrix/stereo comp, GEQ, effect, HA). Each row holds version 0 only.
inline constexpr std::uint32_t kLibraryVersionRows = 19;
inline constexpr std::uint32_t kVersionTableRows = 38;

// Library descriptor words (native): word 0 the descriptor count, then per library
//   min (31-16) | max (15-0), read-only max (31-16) | variant count (15-0),
// then per variant the seven words of its collection descriptor (NS_CollectionDesc); its banks
// byte is the library's channel divisor and its slot channel the library index.
inline constexpr std::uint32_t kCollectionDescWords = NS_CollectionDesc::kWords;
struct CollectionDescView
{
    const std::uint32_t *w;
    std::uint16_t highestVersion() const { return NS_CollectionDesc::highestVersion(w); }
    std::uint16_t memVersion() const { return NS_CollectionDesc::memVersion(w); }
    std::uint16_t versionRow() const { return NS_CollectionDesc::versionRow(w); }
    std::uint16_t factoryIndex() const { return NS_CollectionDesc::factoryRecord(w); }
    std::uint16_t deliverFilter() const { return NS_CollectionDesc::deliverFilter(w); }
    std::uint16_t preStore() const { return NS_CollectionDesc::preStore(w); }
    std::uint16_t postStore() const { return NS_CollectionDesc::postStore(w); }
    std::uint16_t preRecall() const { return NS_CollectionDesc::preRecall(w); }
    std::uint16_t postRecall() const { return NS_CollectionDesc::postRecall(w); }
    std::uint8_t options() const { return NS_CollectionDesc::options(w); }
    std::uint8_t divisor() const { return NS_CollectionDesc::banks(w); }
    std::uint16_t slotChannel() const { return NS_CollectionDesc::slotChannel(w); }
    std::uint32_t extraSize() const { return NS_CollectionDesc::extraSize(w); }
};

// Option bits of a library's collection descriptor.
inline constexpr std::uint8_t kOptSceneArea = 0x04;
inline constexpr std::uint8_t kOptStoreUndo = 0x08;
inline constexpr std::uint8_t kOptRecallUndo = 0x10;
inline constexpr std::uint8_t kOptClearUndo = 0x20;
inline constexpr std::uint8_t kOptEdit = 0x40;

// Library indexes (the channel of each library's status parameters).
enum LibraryIndex : std::uint16_t {
    kLibScene = 0,
    kLibInPatch = 1,
    kLibOutPatch = 2,
    kLibChannel = 3,
    kLibOutChannel = 4,
    kLibEQ = 5,
    kLibOutEQ = 6,
    kLibGate = 7,
    kLibComp = 8,
    kLibGEQ = 9,
    kLibEffect = 10,
    kLibHA = 11,
    kLibraryCount = 12,
};

} // namespace NS_LibraryStore

// The twelve library descriptors (scene store and eleven libraries).
extern KALO_CONSOLE_EXPORT const std::uint32_t gLibraryDesc[];
// The library rows (0-18) of gVersionTable, each an array of highest-version + 1 entries (version 0
// only): scene, input patch, output patch, channel, mix/matrix/stereo channel, channel/mix/matrix/
// stereo EQ, gate, channel/mix/matrix/stereo comp, GEQ, effect, HA.
extern KALO_CONSOLE_EXPORT const VersionEntry SceneVerTable[];
extern KALO_CONSOLE_EXPORT const VersionEntry InPatchVerTable[];
extern KALO_CONSOLE_EXPORT const VersionEntry OutPatchVerTable[];
extern KALO_CONSOLE_EXPORT const VersionEntry ChChVerTable[];
extern KALO_CONSOLE_EXPORT const VersionEntry ChMixVerTable[];
extern KALO_CONSOLE_EXPORT const VersionEntry ChMatrixVerTable[];
extern KALO_CONSOLE_EXPORT const VersionEntry ChStereoVerTable[];
extern KALO_CONSOLE_EXPORT const VersionEntry EQChVerTable[];
extern KALO_CONSOLE_EXPORT const VersionEntry EQMixVerTable[];
extern KALO_CONSOLE_EXPORT const VersionEntry EQMatrixVerTable[];
extern KALO_CONSOLE_EXPORT const VersionEntry EQStereoVerTable[];
extern KALO_CONSOLE_EXPORT const VersionEntry GateVerTable[];
extern KALO_CONSOLE_EXPORT const VersionEntry CompChVerTable[];
extern KALO_CONSOLE_EXPORT const VersionEntry CompMixVerTable[];
extern KALO_CONSOLE_EXPORT const VersionEntry CompMatrixVerTable[];
extern KALO_CONSOLE_EXPORT const VersionEntry CompStereoVerTable[];
extern KALO_CONSOLE_EXPORT const VersionEntry GEQVerTable[];
extern KALO_CONSOLE_EXPORT const VersionEntry EffectVerTable[];
extern KALO_CONSOLE_EXPORT const VersionEntry HAVerTable[];
// The same 19 rows as an array, for tables that do not carry the library rows.
extern KALO_CONSOLE_EXPORT const VersionEntry *const gLibraryVersionRows[];
