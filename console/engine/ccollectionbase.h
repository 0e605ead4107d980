// A collection: a fixed list of element parameters packed into one checksummed record, collected from and delivered to the elements.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

#include <QtCore/qglobal.h>
#include <cstdint>
#include <vector>

// One entry of an item list. Items of a record follow in list order; see CCollectionBase for the
// packing rule.
struct CollectionItem
{
    std::uint16_t element;
    std::uint16_t channels;   // channel count (mode 0x2000: the whole element's count)
    std::uint16_t firstParam;
    std::uint16_t lastParam;  // inclusive
    std::uint16_t reserved;   // 0
    std::uint16_t flags;      // NS_CollectionItem bits
};

// A count and that many items.
struct ItemList
{
    std::uint32_t count;
    const CollectionItem *items;
};

// Turns a record of an older version (source, source size) into the current layout in `target`
// (target size bytes, zeroed by the caller). 0 on success; any other value is a refusal.
using RecordConverter = std::int32_t (*)(const void *source, std::uint32_t sourceSize, void *target,
                                         std::uint32_t targetSize);

// One record version of a kind: its item list (null: the version does not exist) and the
// converter that lifts such a record to the memory version (null: none).
struct VersionEntry
{
    const ItemList *list;
    RecordConverter converter;
};

// The argument of the store and recall procedures.
struct LibParamRec
{
    std::uint16_t variant;
    std::uint16_t channel;
    std::uint16_t number;        // 0xFFFF: the data come from a buffer
    std::uint16_t storedVariant; // variant of the record being recalled (not set by a store)
    void *buffer;                // native pointer; null for store and recall of an entry
};

namespace NS_CollectionItem {
inline constexpr std::uint16_t kCurrent = 0x8000;   // collect the current value (else the default)
inline constexpr std::uint16_t kDeliver = 0x4000;   // written back on delivery, marked dirty
inline constexpr std::uint16_t kModeMask = 0x3800;
inline constexpr std::uint16_t kModeAll = 0x0000;   // channels 0 .. count - 1 (also 0x0800)
inline constexpr std::uint16_t kModeAll2 = 0x0800;
inline constexpr std::uint16_t kModeNumber = 0x1000; // channels from the record number
inline constexpr std::uint16_t kModeSlot = 0x1800;   // channels from the descriptor's slot channel
inline constexpr std::uint16_t kModeBank = 0x2000;   // the bank's slice of the element
inline constexpr std::uint16_t kEQ = 0x0400;         // marks equaliser items; read by nobody here
} // namespace NS_CollectionItem

// A collection descriptor: seven 32-bit words. Word 0: reserved (31-16), highest version (15-0);
// word 1: memory version, version-table row; word 2: factory record (index into gDefaultTable, 0
// none), initial deliver filter (1-6 into gDeliverFilterTable, else none); word 3: pre-store,
// post-store procedure; word 4: pre-recall, post-recall procedure; word 5: option bits (31-24),
// banks (23-16), slot channel (15-0); word 6: extra buffer size in bytes.
namespace NS_CollectionDesc {
inline constexpr std::uint32_t kWords = 7;
inline constexpr std::uint32_t kOptionBlockCompare = 0x04;

constexpr std::uint16_t highestVersion(const std::uint32_t *d) { return std::uint16_t(d[0]); }
constexpr std::uint16_t memVersion(const std::uint32_t *d) { return std::uint16_t(d[1] >> 16); }
constexpr std::uint16_t versionRow(const std::uint32_t *d) { return std::uint16_t(d[1]); }
constexpr std::uint16_t factoryRecord(const std::uint32_t *d) { return std::uint16_t(d[2] >> 16); }
constexpr std::uint16_t deliverFilter(const std::uint32_t *d) { return std::uint16_t(d[2]); }
constexpr std::uint16_t preStore(const std::uint32_t *d) { return std::uint16_t(d[3] >> 16); }
constexpr std::uint16_t postStore(const std::uint32_t *d) { return std::uint16_t(d[3]); }
constexpr std::uint16_t preRecall(const std::uint32_t *d) { return std::uint16_t(d[4] >> 16); }
constexpr std::uint16_t postRecall(const std::uint32_t *d) { return std::uint16_t(d[4]); }
constexpr std::uint8_t options(const std::uint32_t *d) { return std::uint8_t(d[5] >> 24); }
constexpr std::uint8_t banks(const std::uint32_t *d) { return std::uint8_t(d[5] >> 16); }
constexpr std::uint16_t slotChannel(const std::uint32_t *d) { return std::uint16_t(d[5]); }
constexpr std::uint32_t extraSize(const std::uint32_t *d) { return d[6]; }

// Last valid index of the procedure tables a descriptor names.
inline constexpr std::uint32_t kLastDeliverFilter = 6;
inline constexpr std::uint32_t kLastPreStoreProc = 7;
inline constexpr std::uint32_t kLastPostStoreProc = 1;
inline constexpr std::uint32_t kLastPreRecallProc = 5;
inline constexpr std::uint32_t kLastPostRecallProc = 14;
inline constexpr std::uint32_t kDefaultTableEntries = 23;
} // namespace NS_CollectionDesc

namespace NS_Collection {
// Result codes besides those of NS_Engine.
inline constexpr std::int32_t kWrongSize = -6;
inline constexpr std::int32_t kDifferentKind = -7;
inline constexpr std::int32_t kWrongVersion = -9;
// The length the unsized forms pass for a caller's record: the caller vouches that the buffer holds
// the whole record its header names. Bytes from outside always travel with their real length.
inline constexpr std::uint32_t kLengthAsHeaderSays = 0xFFFFFFFFu;
// Record header.
inline constexpr std::uint32_t kHeaderSize = 20;
inline constexpr std::uint32_t kVersionAt = 16;
inline constexpr std::uint32_t kAttributeAt = 18;
inline constexpr std::uint32_t kVariantAt = 19;
// Stands for "every bank": the factory record of a banked collection holds every bank's channels.
inline constexpr std::uint16_t kWholeElements = 0x8000;
// Event raised after SetCurrentData has delivered a record.
inline constexpr std::uint32_t kEventCurrentDataSet = 37;
// Elements the collections name.
inline constexpr std::uint32_t kNumModulesElement = 0;
inline constexpr std::uint32_t kMatrixBalanceElement = 79;
inline constexpr std::uint32_t kStereoBalanceElement = 93;
inline constexpr std::uint32_t kSetupUserDefineElement = 159;
inline constexpr std::uint32_t kTitleElement = 274;
} // namespace NS_Collection

// Records are big-endian byte images: 16-byte title, 16-bit version, attribute byte, extra (variant)
// byte, the items, and the checksum (bitwise complement of the 32-bit word sum) in the last whole
// 32-bit word. Packing: items in list order, parameters first to last, channels ascending; bit
// values eight channels to a byte (channel 8k + j in bit j of byte k), a partly used byte closed
// before the next parameter and after every item; multi-byte values aligned to their width.
//
// No lock: the console memory API holds its lock around every call. Nothing throws. Records handed
// in from outside enter through ImportData alone and are checked there before a byte of them is
// used, in this order: length below a header and checksum (-6), variant byte naming no variant of
// this kind (-7), version beyond the table, without an item list or older without a converter
// (-9), checksum (-2), length other than the record size of its variant or version (-6). The
// caller's buffer is never written; a refused record changes nothing in the elements.
//
// Functions that read a caller's record by the layout its header names have a sized form taking
// the buffer's length: a buffer shorter than a header answers -6, a header naming no layout -9,
// and a buffer shorter than the record it names -6, before anything is read past the header or
// written. The unsized forms trust the buffer (kLengthAsHeaderSays) and serve the engine's own
// records only.
//
// Result codes: 0 done, -1 out of range, -2 bad checksum or no data, -3 not available (before
// Initialize, no factory record), -4 unchanged, -6 wrong size, -7 different kind, -9 wrong version,
// -16 buffer too small.
class KALO_CONSOLE_EXPORT CCollectionBase
{
    Q_DISABLE_COPY(CCollectionBase)

public:
    CCollectionBase();
    virtual ~CCollectionBase();

    // Reads the descriptor, sizes the record, allocates the work (and extra) buffer. 0, or -3 when
    // the mixer or descriptor is missing, or the memory version has no item list.
    virtual std::int32_t Initialize(CMixerMemory *mixer, const std::uint32_t *descriptor, std::uint16_t number);
    // Size of a record laid out by `list` (even, 0 for none); keeps the start offset of each item.
    virtual std::uint32_t CalcDataSize(const ItemList *list);
    virtual std::uint32_t CalcWorkSize();
    virtual std::int32_t AllocateMemory();
    virtual std::uint32_t GetNumBanks() const;
    virtual std::uint32_t GetDataSize() const;
    // Collects current values of record `number` into the work buffer and returns it (null before
    // Initialize). The buffer is overwritten by the next operation of this collection.
    virtual std::uint8_t *GetCurrentDataAddress(std::uint16_t number);
    virtual std::int32_t GetCurrentData(std::uint16_t variant, std::uint16_t number, void *buffer, std::uint32_t size,
                                        bool withNumbers);
    // Imports `data` (ImportData) and delivers it to record `number` with the consumer marks
    // `flags`. `data` is only read.
    virtual std::int32_t SetCurrentData(std::uint16_t variant, std::uint16_t number, std::uint32_t flags,
                                        const void *data, std::uint32_t size, bool useFilter);
    // `buffer` must hold GetDataSize() bytes.
    virtual std::int32_t CollectParamsToBuffer(std::uint16_t variant, std::uint16_t number, void *buffer, bool current);
    // Delivers a record built by this engine (trusted: no checksum test). `buffer` must hold a whole
    // record of the version it names.
    virtual std::int32_t DeliverParamsFromBuffer(std::uint16_t variant, std::uint16_t number, std::uint32_t flags,
                                                 const void *buffer, bool useFilter);
    // The same for a buffer of `size` bytes: -6 when it is shorter than the record its version
    // names under `variant`, -9 when that version has no layout; a refusal changes nothing.
    std::int32_t DeliverParamsFromBuffer(std::uint16_t variant, std::uint16_t number, std::uint32_t flags,
                                         const void *buffer, std::uint32_t size, bool useFilter);
    virtual void SetDeliverFilter(DeliverFilter proc);
    virtual void GetDeliverFilter(DeliverFilter *proc) const;
    // Mixer-wide: while on, a delivered matrix or stereo balance of channel c lands on c XOR 1.
    virtual void SetFlipBalanceCh(bool on);
    virtual bool SettingCurrentData() const;
    virtual std::int32_t SetVariant(std::uint16_t variant);
    virtual std::uint32_t GetNumVariant() const;
    // Checks a record from outside: the import's checks (ImportData), then every value against its
    // parameter's range (-1). The record is checked in the work buffer, where the one correction
    // (the input module count of element 0 set to its maximum) is made; `data` is never written.
    // Leaves the collection on the record's variant; a refused record keeps the current one.
    virtual std::int32_t CheckSetDataValidity(const void *data, std::uint32_t size);
    // While on, the value check also admits a value the elements may hold outside the range another
    // value gives it, when it lies inside its parameter's own (descriptor) range: a fader start's
    // ports or a compressor's ratio and knee kept through a type that takes fewer, a slot's high-rate
    // formats of a card not known. It reads as its default until what it depends on changes back.
    // Every other value keeps its range. For records the editor itself collected (a session); off,
    // the default, for every other source.
    void SetAdmitHeldValues(bool on) { m_admitHeld = on; }
    // Writes one value into a record of this kind. -4 when it is already stored, -1 when the record
    // holds no such value.
    virtual std::int32_t InsertIndParamToBuf(std::uint32_t element, std::uint32_t param, std::uint32_t channel,
                                             std::int32_t value, void *record);
    // The same in a buffer of `size` bytes (see the class comment for the refusals).
    std::int32_t InsertIndParamToBuf(std::uint32_t element, std::uint32_t param, std::uint32_t channel,
                                     std::int32_t value, void *record, std::uint32_t size);
    virtual std::uint32_t GetExtraBufferSize() const;
    virtual std::uint8_t *GetExtraBufferAddr() const;
    // Reads one value of a record of the current variant laid out by the record's own version.
    virtual std::int32_t ExtractIndParamCore(std::uint32_t element, std::uint32_t param, std::uint32_t channel,
                                             std::int32_t *value, const void *record);
    // The same from a buffer of `size` bytes (see the class comment for the refusals).
    std::int32_t ExtractIndParamCore(std::uint32_t element, std::uint32_t param, std::uint32_t channel,
                                     std::int32_t *value, const void *record, std::uint32_t size);
    // Writes values of a scene-layout image into scene memory where they differ and the filter
    // lets them through, marking each written channel.
    virtual std::int32_t DeliverIndParam(std::uint32_t element, std::uint32_t param, std::uint32_t count,
                                         std::uint32_t flags, const void *image);
    virtual std::int32_t CollectParams(std::uint16_t variant, std::uint16_t bank, std::uint16_t unused);
    // Collects record `bank` (or, for kWholeElements, every bank one after the other, the layout
    // of a factory record; the buffer must then hold that larger size). The checksum is not written.
    virtual std::int32_t CollectParamsCore(std::uint16_t bank, void *buffer, bool current);
    virtual std::int32_t DeliverParams(std::uint16_t variant, std::uint16_t bank, std::uint16_t unused,
                                       std::uint32_t flags);
    virtual std::int32_t DeliverParamsWithEnable(std::uint16_t bank, std::uint16_t unused, std::uint32_t flags,
                                                 bool enable);
    virtual std::int32_t DeliverParamsWithEnableCore(std::uint16_t bank, std::uint32_t flags, bool enable,
                                                     const void *buffer);
    virtual std::int32_t SetDirtyForElementTable(std::uint16_t bank, std::uint32_t flags);
    // The one way in for a record from outside: checks `source` (CheckImport) and only then copies
    // or converts it into `target`, zero-filled from the record's end to `targetSize`. -2 for a
    // null pointer, -16 when `target` cannot hold the record. A refused or failed import leaves
    // `target` untouched.
    virtual std::int32_t ImportData(const void *source, std::uint32_t size, void *target, std::uint32_t targetSize);
    // The import's checks alone (see the class comment), nothing copied: 0 when `source` may be
    // imported. `entry`, when given, receives the record version's entry.
    std::int32_t CheckImport(const void *source, std::uint32_t size, const VersionEntry **entry = nullptr) const;
    virtual std::int32_t GetIndParamOffset(const ItemList *list, std::uint32_t element, std::uint32_t param,
                                           std::uint32_t channel, std::uint32_t *offset, std::uint32_t *bit,
                                           std::uint32_t *count) const;

    // Delivers the descriptor's factory record over all banks. -3 without one, -2 when the record
    // is not intact (for example a default image that failed to unpack).
    std::int32_t DeliverFactoryData(std::uint32_t flags);
    static void CountOffsetChannel(std::uint32_t kind, std::uint32_t *offset, std::uint32_t *bit);
    std::uint16_t GetMemVersion() const;

    // Read access for the layers above and the tests.
    bool IsInitialized() const { return m_initialized; }
    bool WasConverted() const { return m_converted; }
    std::uint16_t GetNumber() const { return m_number; }
    const std::uint32_t *GetDescriptor() const { return m_desc; }
    std::uint8_t *GetWorkBuffer() const { return m_work; }
    std::uint32_t GetWorkSize() const { return m_workSize; }
    // The item list of a record version of this kind; null when the version does not exist.
    const ItemList *GetItemList(std::uint32_t version) const;
    // Start offset of each item of the memory version's list.
    const std::vector<std::uint32_t> &GetItemOffsets() const { return m_offsets; }
    // Renews the checksum in the last whole word of a record of `size` bytes.
    static void WriteCheckSum(void *record, std::uint32_t size);
    static bool CheckSumValid(const void *record, std::uint32_t size);

    // Mixer-wide switches kept in the mixer's context record (read by every collection and library).
    static bool GetFlipBalance(const CMixerMemory *mixer);
    static void SetLibraryCallbacks(CMixerMemory *mixer, bool on);
    static bool GetLibraryCallbacks(const CMixerMemory *mixer);
    // Consumer bits a recall must not set (13 bits).
    static void SetRecallDirtyException(CMixerMemory *mixer, std::uint32_t bits);
    static std::uint32_t GetRecallDirtyException(const CMixerMemory *mixer);

protected:
    // The version entry of a record version, bounded by the descriptor's highest version; null when
    // the version lies beyond the table or has no item list.
    const VersionEntry *GetVersionEntry(std::uint32_t version) const;
    // The same for the kind another collection descriptor names (a library variant's).
    const VersionEntry *VersionEntryOf(const std::uint32_t *desc, std::uint32_t version) const;
    // The deliver filter a descriptor names (1-6), or none.
    DeliverFilter FilterOf(const std::uint32_t *desc) const;
    // Sizes `list`; with `wholeElements`, bank-slice items count every channel of their element.
    std::uint32_t SizeList(const ItemList *list, bool wholeElements, std::vector<std::uint32_t> *offsets) const;
    // Record size of the variant named in a record's byte 19 (the base has one variant).
    virtual std::uint32_t RecordSizeOfVariant(std::uint8_t variant) const;
    // Collection descriptor of the variant named in a record's byte 19; null when this kind has no
    // such variant (the base has variant 0 only).
    virtual const std::uint32_t *DescriptorOfVariant(std::uint8_t variant) const;
    // Checks that a caller's buffer of `size` bytes holds the whole record its version names under
    // the current variant: -6 shorter than a header or than that record, -9 no such layout.
    // kLengthAsHeaderSays passes once the layout exists.
    std::int32_t CheckBufferHoldsRecord(const void *record, std::uint32_t size) const;
    // Finishes a collected record: the layout version it was collected in and its checksum over
    // the size of the variant its byte 19 names.
    virtual void StampRecord(std::uint8_t *record);
    // The state in which an element's values are read and written by the collection.
    std::uint32_t StateFor(const CElement *e) const;
    // Applies the one correction validation makes (element 0 parameter 0 out of range → maximum)
    // to an imported record of `size` bytes and renews its checksum when it changed anything.
    void RepairRecord(std::uint8_t *record, std::uint32_t size);
    // Every value of an imported record of `size` bytes against its parameter's range, judged with
    // the record's own values standing in the elements (ranges that depend on other values follow
    // the record, not the memory); the elements are left as they were. -1 for a value out of range.
    std::int32_t ValidateValues(std::uint8_t *record, std::uint32_t size);
    // Runs the descriptor's pre-store (or post-store) procedure, when it names one.
    void RunStoreProc(bool post, LibParamRec *rec, std::uint32_t flags);
    void RunRecallProc(bool post, LibParamRec *rec, std::uint32_t flags, bool undo, bool second);
    CElement *ElementAt(std::uint32_t i) const;

    std::uint8_t *m_extra = nullptr;
    std::uint8_t *m_work = nullptr;
    std::uint32_t *m_recordSize = nullptr; // the base points at m_ownSize; a library per variant
    std::uint32_t m_workSize = 0;
    CMixerMemory *m_mixer = nullptr;
    std::vector<std::uint32_t> m_offsets;
    bool m_converted = false;
    bool m_initialized = false;
    bool m_setting = false;
    bool m_admitHeld = false;
    DeliverFilter m_filter = nullptr;
    const std::uint32_t *m_desc = nullptr;
    std::uint16_t m_number = 0;
    std::uint16_t m_variant = 0;

private:
    class RecordOverlay;
    // Where (element, param, channel) stands in `record`, laid out by the item list of the record's
    // own version: kWrongVersion when that version has none.
    std::int32_t RecordParamOffset(const std::uint8_t *record, std::uint32_t element, std::uint32_t param,
                                   std::uint32_t channel, std::uint32_t *offset, std::uint32_t *bit) const;

    std::uint32_t m_ownSize = 0;
};
