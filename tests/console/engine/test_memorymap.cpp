// Tests of the console's memory map: descriptor structure, memory kinds, record layouts, capacities, bindings.
#include "console/engine/memorymap.h"
#include "console/engine/paramdesc.h"
#include "console/memapi/lookuputility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// One element as its descriptor words say.
struct Element
{
    // Holds the whole first descriptor word: the memory kind is masked out of it, the preview,
    // edit-flag and play-buffer bits are tested against it, and in Layout bits 0-12 each request
    // one dirty array.
    std::uint32_t flags = 0;
    std::uint32_t memoryKind = 0;
    // High half of the second word: an index into the related-procedure names, where 0 stands for
    // none, as the related-procedure tests expect 0 when no procedure is given.
    int related = 0;
    int channels = 0;
    // High half of the third word; DescriptorWordsAndCounts requires it to equal the highest group
    // number among the parameters plus one.
    int groups = 0;
    // Parallel vectors with one entry per parameter: group holds the high half of the parameter's
    // word, desc holds the low half, which indexes gParamDesc.
    std::vector<int> group;
    std::vector<int> desc;
    // The count comes from desc, which readElements fills with exactly as many entries as the low
    // half of the third word says.
    int params() const { return static_cast<int>(desc.size()); }
};

// Reads gElementDesc by the rule w(0) = 1, w(i + 1) = w(i) + 3 + parameter count; stops (and fails
// the test) at a descriptor that would run past `limit` words.
std::vector<Element> readElements()
{
    std::vector<Element> out;
    // Word 0 is the element count, and descriptors have different lengths, so each start can only
    // be found by walking all earlier descriptors in order.
    const std::uint32_t count = gElementDesc[0];
    std::size_t w = 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        Element e;
        // One descriptor is: flags, then related << 16 | channels, then groups << 16 | parameter
        // count, then one group << 16 | descriptor-index word per parameter; a second word of
        // 0x00050040 gives related 5 and 64 channels.
        e.flags = gElementDesc[w];
        e.memoryKind = e.flags & NS_ElementDesc::kMemoryKindMask;
        e.related = static_cast<int>(gElementDesc[w + 1] >> 16);
        e.channels = static_cast<int>(gElementDesc[w + 1] & 0xFFFF);
        e.groups = static_cast<int>(gElementDesc[w + 2] >> 16);
        const int n = static_cast<int>(gElementDesc[w + 2] & 0xFFFF);
        for (int p = 0; p < n; ++p) {
            e.group.push_back(static_cast<int>(gElementDesc[w + 3 + p] >> 16));
            e.desc.push_back(static_cast<int>(gElementDesc[w + 3 + p] & 0xFFFF));
        }
        // Skips the three fixed words and the n parameter words, so an element with 2 parameters
        // starting at word 1 is followed by one starting at word 6.
        w += 3 + n;
        out.push_back(e);
    }
    return out;
}

// Decodes the table once, on first use, into a function-local static that every test shares
// read-only.
const std::vector<Element> &elements()
{
    static const std::vector<Element> e = readElements();
    return e;
}

// The low seven bits of a kind give the bytes per channel (0x82 gives 2, 0x84 gives 4), and 0 for
// a bit parameter; bit 7 marks the signed kinds, whose ranges are checked in
// ParameterDescriptorsAreConsistent.
int itemSize(std::uint8_t kind)
{
    return kind & 0x7F;
}

// The memory areas that the map fills, with their capacities (bytes).
const std::map<std::uint32_t, std::uint32_t> kCapacity = {
    {0x00000000u, 14592}, {0x10000000u, 640}, {0x20000000u, 640}, {0x30000000u, 384}, {0x40000000u, 40224},
    {0x50000000u, 7104}, {0x70000000u, 1024}, {0xA0000000u, 39808}, {0xB0000000u, 18400},
    {0xD0000000u, 1536}, {0x18000000u, 39048}};

// Bump allocation of one area: items of 2 and 4 bytes start at a multiple of their size.
struct Area
{
    // Next free byte offset in the area; once the layout is built it is also the total number of
    // bytes the area uses.
    std::uint32_t used = 0;
    // Returns the start offset of count items; with used 5, take(3, 4) pads to 8, returns 8 and
    // leaves used at 20, while size 1 never pads.
    std::uint32_t take(std::uint32_t count, int size)
    {
        if (size > 1)
            while (used % size)
                ++used;
        const std::uint32_t at = used;
        // Size 0 means the caller has already turned bits into a byte count, so one byte is taken
        // per item and nothing is aligned.
        used += count * (size ? size : 1);
        return at;
    }
};

// Lays the elements out as the mixer does when it builds them from the descriptors, in element order:
// value buffers per memory kind, preview buffers, per-parameter pointer arrays (32-bit words), the
// element array, dirty arrays, preview dirty arrays and deliver masks. Records the byte offset of every
// parameter's value buffer within its area.
struct Layout
{
    // Keyed by memory-kind value; operator[] creates an empty area the first time a kind is named,
    // so an area exists only if some element or step used it.
    std::map<std::uint32_t, Area> areas;
    // offset[i][p] is the byte offset of parameter p's value buffer of element i within the area
    // of that element's memory kind; it stays empty for elements without storage.
    std::vector<std::vector<std::uint32_t>> offset;

    Layout()
    {
        const auto &els = elements();
        offset.resize(els.size());
        // One 4-byte word per element, elements without storage included, is taken before any
        // element is laid out.
        areas[0xD0000000u].take(static_cast<std::uint32_t>(els.size()), 4);
        for (std::size_t i = 0; i < els.size(); ++i) {
            const Element &e = els[i];
            // An element without storage takes no pointer, value, preview or dirty space, so its
            // offset list stays empty, which the record-layout test treats as a failure.
            if (e.memoryKind == NS_ElementDesc::kNoStorage)
                continue;
            const bool preview = e.flags & NS_ElementDesc::kPreview;
            // One 4-byte word per parameter, taken a second time when the element has preview
            // buffers.
            areas[0xA0000000u].take(e.params(), 4);
            if (preview)
                areas[0xA0000000u].take(e.params(), 4);
            for (int p = 0; p < e.params(); ++p) {
                const int size = itemSize(gParamDesc[e.desc[p]].kind);
                // A bit parameter packs one bit per channel, so 64 channels take 8 bytes and 33
                // take 5; wider parameters take one item of size bytes per channel.
                const std::uint32_t count = size ? e.channels : (e.channels + 7) / 8;
                // Offsets follow the order of elements and parameters: element 5 (64 channels,
                // "bs") gets its bit array at 67 and 8 bytes, then its u16 array at 76 after
                // 2-byte alignment, so element 6 starts at 76 + 128 = 204, record byte 224.
                offset[i].push_back(areas[e.memoryKind].take(count, size));
                if (preview)
                    areas[0xB0000000u].take(count, size);
            }
            // One bit per channel and group, or per channel and parameter, rounded up to bytes:
            // element 0 (1 channel, 12 parameters) needs 2 and 2 bytes, and 64 channels with 75
            // parameters need 600 bytes.
            const std::uint32_t groupDirty = (e.channels * e.groups + 7) / 8;
            const std::uint32_t paramDirty = (e.channels * e.params() + 7) / 8;
            // Each of flag bits 0-12 that is set adds one array; bit 0 uses the per-group size and
            // the others the per-parameter size, and bits 13-23 are required to be clear.
            for (int k = 0; k < 13; ++k) {
                if (!(e.flags >> k & 1))
                    continue;
                const std::uint32_t size = k == 0 ? groupDirty : paramDirty;
                // Dirty arrays are taken with size 0, so they sit byte-packed with no alignment
                // padding between them.
                areas[0x18000000u].take(size, 0);
                if (preview)
                    areas[0x18000000u].take(size, 0);
            }
            // Elements of memory kind 0 take one more per-parameter-sized array in the same area
            // after their flag-selected arrays.
            if (e.memoryKind == 0)
                areas[0x18000000u].take(paramDirty, 0);
        }
    }
};

// Built once on first use and shared by the record-layout and capacity tests.
const Layout &layout()
{
    static const Layout l;
    return l;
}

} // namespace

// ---- Structure of the tables

TEST(MemoryMapTables, DescriptorWordsAndCounts)
{
    // The count word and the decoded list must both give 379 elements, which the name tests index
    // by position.
    ASSERT_EQ(gElementDesc[0], 379u);
    const auto &els = elements();
    ASSERT_EQ(els.size(), 379u);
    // Marks each parameter descriptor some element refers to, so that a descriptor no element uses
    // is reported.
    std::vector<bool> used(NS_MemoryMap::kParamDescCount, false);
    // Sized one past kRelatedProcCount because related indices run from 0 (none) to
    // kRelatedProcCount.
    std::vector<bool> relatedUsed(NS_MemoryMap::kRelatedProcCount + 1, false);
    for (std::size_t i = 0; i < els.size(); ++i) {
        const Element &e = els[i];
        SCOPED_TRACE(i);
        EXPECT_GT(e.params(), 0);
        EXPECT_GT(e.channels, 0);
        // Bits 13-23 are required to be clear; bits 0-12 drive the dirty arrays in Layout.
        EXPECT_EQ(e.flags & 0x00FFE000u, 0u) << "unused bits 23-13";
        EXPECT_LE(e.related, NS_MemoryMap::kRelatedProcCount);
        relatedUsed[e.related] = true;
        int maxGroup = -1;
        for (int p = 0; p < e.params(); ++p) {
            // ASSERT stops the test before an out-of-range index could be used to mark the used
            // vector.
            ASSERT_LT(e.desc[p], NS_MemoryMap::kParamDescCount);
            used[e.desc[p]] = true;
            // Group numbers may only stay equal or rise along the parameter list.
            EXPECT_GE(e.group[p], maxGroup) << "groups follow parameter order";
            maxGroup = std::max(maxGroup, e.group[p]);
        }
        // With the non-empty parameter list checked above, maxGroup is at least 0 here, so the
        // descriptor's group count must be at least 1.
        EXPECT_EQ(maxGroup + 1, e.groups);
    }
    for (int d = 0; d < NS_MemoryMap::kParamDescCount; ++d)
        EXPECT_TRUE(used[d]) << "descriptor " << d << " (" << NS_MemoryMap::paramDescName(d) << ") unused";
    // Starts at 1 because index 0 means no related procedure and need not occur.
    for (int r = 1; r <= NS_MemoryMap::kRelatedProcCount; ++r)
        EXPECT_TRUE(relatedUsed[r]) << NS_MemoryMap::relatedProcName(r);
}

TEST(MemoryMapTables, ParameterDescriptorsAreConsistent)
{
    // Each descriptor's kind must be one of seven, and its minimum, maximum and default must fit
    // that kind's storage range with minimum <= default <= maximum.
    for (int d = 0; d < NS_MemoryMap::kParamDescCount; ++d) {
        const ParamDesc &pd = gParamDesc[d];
        SCOPED_TRACE(NS_MemoryMap::paramDescName(d));
        std::int64_t lo = 0, hi = 0;
        switch (pd.kind) {
        case 0x00: lo = 0; hi = 1; break;
        case 0x01: lo = 0; hi = 0xFF; break;
        case 0x02: lo = 0; hi = 0xFFFF; break;
        case 0x04: lo = 0; hi = 0xFFFFFFFFll; break;
        case 0x81: lo = -128; hi = 127; break;
        case 0x82: lo = -32768; hi = 32767; break;
        case 0x84: lo = INT32_MIN; hi = INT32_MAX; break;
        // An unknown kind is reported once and continue skips the range and procedure checks for
        // that descriptor.
        default: ADD_FAILURE() << "kind " << int(pd.kind); continue;
        }
        // kind 4 compares unsigned
        auto value = [&](std::int32_t v) -> std::int64_t {
            // The limits are stored as int32, so for kind 4 a stored -1 is read as 4294967295 to
            // compare within 0..0xFFFFFFFF.
            return pd.kind == 0x04 ? std::int64_t(std::uint32_t(v)) : std::int64_t(v);
        };
        EXPECT_LE(lo, value(pd.minimum));
        EXPECT_LE(value(pd.minimum), value(pd.maximum));
        EXPECT_LE(value(pd.maximum), hi);
        EXPECT_LE(value(pd.minimum), value(pd.defaultValue));
        EXPECT_LE(value(pd.defaultValue), value(pd.maximum));
        // Upper bounds of each procedure and pair-kind index; exception index 19 is excluded on
        // its own.
        EXPECT_LE(pd.exceptionProc, 67);
        EXPECT_NE(pd.exceptionProc, 19) << "index 19 holds no procedure";
        EXPECT_LE(pd.minMaxProc, 35);
        EXPECT_LE(pd.defaultProc, 3);
        EXPECT_LE(pd.getProc, 11);
        EXPECT_LE(pd.pairCopyKind, 12);
        EXPECT_LE(pd.pairResetKind, 24);
        // initialFill must be 1, 2 or 3.
        EXPECT_GE(pd.initialFill, 1);
        EXPECT_LE(pd.initialFill, 3);
    }
}

// ---- Names and parameter counts against the symbolic name table

TEST(MemoryMapNames, ParameterCountsMatchTheNameTable)
{
    // Parameter counts of elements 0-378 as the symbolic name table lists them (261: the map's own).
    static const int kCounts[379] = {
    12, 8, 1, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 2, 1, 1, 2, 4, 1, 2, 1, 1, 2, 2, 3, 2, 2, 1,
    1, 2, 1, 2, 1, 13, 1, 1, 10, 1, 2, 23, 3, 13, 1, 1, 1, 75, 12, 1, 2, 3, 2, 1, 1, 1, 1, 1, 10, 1, 43, 3, 1, 1,
    8, 4, 3, 1, 1, 1, 3, 2, 1, 1, 1, 1, 1, 10, 1, 23, 3, 1, 1, 1, 3, 2, 1, 1, 1, 1, 1, 10, 1, 43, 3, 1, 1, 8, 4,
    1, 1, 1, 1, 3, 1, 2, 1, 35, 43, 38, 28, 28, 28, 28, 1, 1, 1, 16, 2, 1, 1, 1, 1, 1, 16, 2, 1, 1, 1, 1, 1, 1, 2,
    37, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 8, 3, 3, 7, 3, 2, 3, 1, 3, 2, 1, 1, 6, 1, 1, 1, 7, 4, 4, 8, 1, 9, 4, 1,
    16, 16, 16, 16, 1, 1, 1, 1, 1, 1, 10, 18, 8, 3, 28, 7, 3, 1, 1, 1, 1, 1, 14, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 50, 2, 6, 9, 1, 1, 1, 1, 4, 3, 3, 2, 3, 7, 6, 6, 6, 3, 1, 16, 48, 10, 7, 1, 2, 1, 3, 1, 1, 2, 2, 2,
    2, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 12, 13, 3, 2, 4, 1, 2, 2, 1, 1, 1, 1, 1, 1, 48, 1, 10, 3, 4, 1, 1, 1, 1,
    2, 1, 1, 3, 1, 1, 13, 1, 4, 1, 2, 67, 1, 1, 1, 9, 2, 22, 2, 7, 1, 1, 46, 2, 1, 2, 1, 1, 1, 2, 2, 6, 16, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 2, 2, 12, 3, 4, 18, 1, 1, 28, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 1, 8, 8, 2, 4, 16, 12, 12, 12, 2, 3, 2, 2, 2, 2, 2, 2, 1, 20, 5, 5, 4, 22, 13, 2, 2, 4
};
    // Compares each element's parameter count, name and rows with the symbolic name table, element
    // by element.
    const auto &els = elements();
    // Each entry has a name and a rows list terminated by a row whose name is null.
    const auto *table = NS_LookupUtility::elementNameTable();
    // The name table must have exactly one entry per element.
    ASSERT_EQ(NS_LookupUtility::elementNameTableSize(), 379);
    for (int i = 0; i < 379; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(els[i].params(), kCounts[i]);
        EXPECT_STREQ(table[i].name, NS_MemoryMap::elementName(i));
        int rows = 0;
        // Each row's param must equal its position, so rows run 0, 1, 2 in order.
        for (const auto *r = table[i].rows; r->name; ++r, ++rows) {
            EXPECT_EQ(r->param, rows);
            // kBlockBase[block] + offset must lead back to element i, so a row found by block and
            // offset names the right element.
            EXPECT_EQ(NS_LookupUtility::kBlockBase[r->block] + r->offset, i);
        }
        // The name table must list one row per parameter of the descriptor.
        EXPECT_EQ(rows, els[i].params());
    }
}

TEST(MemoryMapNames, TellingNames)
{
    // Spot checks of element and parameter names at fixed indices, and nullptr from the name
    // functions for 379, -1 and the related indices 0 and 134.
    EXPECT_STREQ(NS_MemoryMap::elementName(0), "kNumModules");
    EXPECT_STREQ(NS_MemoryMap::elementName(270), "kBackupKeySelect");
    EXPECT_STREQ(NS_MemoryMap::parameterNames(270)[42], "kKeySelectPreview");
    EXPECT_STREQ(NS_MemoryMap::elementName(285), "kBackupLibrary");
    EXPECT_STREQ(NS_MemoryMap::parameterNames(285)[2], "kLibEditFlag");
    EXPECT_STREQ(NS_MemoryMap::parameterNames(285)[4], "kLibUndoStatus");
    EXPECT_STREQ(NS_MemoryMap::elementName(274), "kBackupLibraryTitle");
    EXPECT_STREQ(NS_MemoryMap::elementName(277), "kBackupLibraryExtra");
    EXPECT_STREQ(NS_MemoryMap::elementName(378), "kConsoleInfo");
    EXPECT_EQ(NS_MemoryMap::elementName(379), nullptr);
    EXPECT_EQ(NS_MemoryMap::elementName(-1), nullptr);
    EXPECT_EQ(NS_MemoryMap::relatedProcName(0), nullptr);
    EXPECT_EQ(NS_MemoryMap::relatedProcName(134), nullptr);
}

// ---- Memory kinds, preview buffers and the telling rows

struct KindRange
{
    // Both ends are inclusive.
    int first, last;
    std::uint32_t kind;
};

class MemoryMapKinds : public ::testing::TestWithParam<KindRange>
{
};

// Each element from first to last must have exactly the kind given.
TEST_P(MemoryMapKinds, EveryElementOfTheRangeHasTheKind)
{
    const KindRange r = GetParam();
    for (int i = r.first; i <= r.last; ++i)
        EXPECT_EQ(elements()[i].memoryKind, r.kind) << "element " << i;
}

// The ranges together cover elements 0-378 without gaps; kind 0x50000000 appears in three separate
// ranges.
INSTANTIATE_TEST_SUITE_P(Ranges, MemoryMapKinds,
                         ::testing::Values(KindRange{0, 120, 0x00000000u}, KindRange{121, 127, 0x10000000u},
                                           KindRange{128, 136, 0x20000000u}, KindRange{137, 139, 0x30000000u},
                                           KindRange{140, 261, 0x40000000u}, KindRange{262, 356, 0x50000000u},
                                           KindRange{357, 371, 0xF8000000u}, KindRange{372, 372, 0x50000000u},
                                           KindRange{373, 375, 0x70000000u}, KindRange{376, 378, 0x50000000u}));

// No element may carry the edit-flag or play-buffer bits, exactly 193 carry the preview bit, and
// the preview elements are counted per memory kind.
TEST(MemoryMapPreview, PreviewBuffersNoEditFlagsNoPlayBuffers)
{
    // Preview elements in total and per memory kind, for the checks after the loop.
    int preview = 0;
    std::map<std::uint32_t, int> perKind;
    for (const Element &e : elements()) {
        EXPECT_FALSE(e.flags & NS_ElementDesc::kEditFlags);
        EXPECT_FALSE(e.flags & NS_ElementDesc::kPlayBuffer);
        if (e.flags & NS_ElementDesc::kPreview) {
            ++preview;
            ++perKind[e.memoryKind];
        }
    }
    // Elements 0 and 270 must be among the 193 preview elements.
    EXPECT_EQ(preview, 193);
    EXPECT_TRUE(elements()[0].flags & NS_ElementDesc::kPreview);
    EXPECT_TRUE(elements()[270].flags & NS_ElementDesc::kPreview);
    // operator[] yields 0 for a kind with no preview element, so an absent kind fails these checks
    // instead of throwing.
    for (std::uint32_t kind : {0x00000000u, 0x10000000u, 0x20000000u, 0x30000000u, 0x40000000u, 0x50000000u, 0xF8000000u})
        EXPECT_GT(perKind[kind], 0) << std::hex << kind;
    // No element of kind 0x70000000 may have preview buffers.
    EXPECT_EQ(perKind[0x70000000u], 0);
}

TEST(MemoryMapRows, TellingRows)
{
    const auto &els = elements();
    // Element 0 has one channel and 12 parameters, each in its own group 0-11.
    const Element &e0 = els[0];
    EXPECT_EQ(e0.channels, 1);
    EXPECT_EQ(e0.groups, 12);
    ASSERT_EQ(e0.params(), 12);
    for (int p = 0; p < 12; ++p)
        EXPECT_EQ(e0.group[p], p);
    // Channel and parameter counts of single elements, checked at their element indices.
    EXPECT_EQ(els[270].channels, 1);
    EXPECT_EQ(els[270].params(), 48);
    EXPECT_EQ(els[285].channels, 19);
    for (int i = 274; i <= 277; ++i)
        EXPECT_EQ(els[i].channels, 31) << i;
    // The channel counts the console's modules have.
    EXPECT_EQ(els[38].channels, 64);
    EXPECT_EQ(els[61].channels, 24);
    EXPECT_EQ(els[80].channels, 8);
    EXPECT_EQ(els[94].channels, 4);
    EXPECT_EQ(els[110].channels, 8);
    EXPECT_EQ(els[114].channels, 8);
    EXPECT_EQ(els[113].channels, 12);
}

TEST(MemoryMapRows, MeterElementsHaveTheMeterChannels)
{
    // Channels per meter point of the raw meter elements 357-371.
    static const int kMeterChannels[15] = {64, 24, 8, 4, 2, 3, 2, 3, 3, 1, 1, 12, 31, 8, 24};
    // Entry k is checked against element 357 + k.
    for (int k = 0; k < 15; ++k)
        EXPECT_EQ(elements()[357 + k].channels, kMeterChannels[k]) << "element " << 357 + k;
}

// ---- Record layouts reproduced from the element layout

struct RecordItem
{
    int library;   // 0 scene, 1 input patch, 2 output patch, 11 head amp
    // Index into elements(); only the value buffer of the element's first parameter is located.
    int element;
    int offset;    // byte offset in the record (the area starts at record byte 20)
    int channels;
    const char *kinds; // per parameter: b bit, c u8, C s8, s u16, S s16, l u32, L s32
};

class MemoryMapRecordLayout : public ::testing::TestWithParam<RecordItem>
{
};

TEST_P(MemoryMapRecordLayout, ItemSitsWhereTheRecordHasIt)
{
    const RecordItem it = GetParam();
    const Element &e = elements()[it.element];
    EXPECT_EQ(e.channels, it.channels);
    // The kinds string needs one letter per parameter, so its length must equal the parameter
    // count.
    ASSERT_EQ(e.params(), static_cast<int>(std::strlen(it.kinds)));
    // Letter-to-kind table; at() throws on a letter not in it, which fails the test.
    static const std::map<char, std::uint8_t> kKind = {{'b', 0x00}, {'c', 0x01}, {'C', 0x81}, {'s', 0x02},
                                                       {'S', 0x82}, {'l', 0x04}, {'L', 0x84}};
    for (int p = 0; p < e.params(); ++p)
        EXPECT_EQ(gParamDesc[e.desc[p]].kind, kKind.at(it.kinds[p])) << "parameter " << p;
    // An element without storage has no offsets, so ASSERT stops before indexing an empty list.
    ASSERT_FALSE(layout().offset[it.element].empty());
    // Area offset plus 20 must give the record byte: element 5's layout offset 67 becomes 87.
    EXPECT_EQ(layout().offset[it.element][0] + 20, static_cast<std::uint32_t>(it.offset));
}

// Items of each library number belong to one memory kind, whose area starts at 0, so the first
// item of each, such as elements 121, 128 and 137, sits at record byte 20.
INSTANTIATE_TEST_SUITE_P(Records, MemoryMapRecordLayout, ::testing::ValuesIn(std::vector<RecordItem>{
    {0, 0, 20, 1, "ssssssssssss"},
    {0, 1, 44, 1, "llllllll"},
    {0, 2, 76, 6, "c"},
    {0, 3, 82, 1, "bbb"},
    {0, 4, 85, 1, "bb"},
    {0, 5, 87, 64, "bs"},
    {0, 6, 224, 24, "bc"},
    {0, 7, 251, 8, "bc"},
    {0, 8, 260, 4, "bc"},
    {0, 9, 265, 8, "b"},
    {0, 10, 266, 12, "b"},
    {0, 11, 268, 8, "b"},
    {0, 12, 269, 2, "b"},
    {0, 13, 270, 8, "b"},
    {0, 14, 271, 1, "bc"},
    {0, 15, 273, 1, "bc"},
    {0, 16, 275, 1, "bc"},
    {0, 17, 277, 4, "bc"},
    {0, 18, 282, 1, "b"},
    {0, 19, 284, 20, "s"},
    {0, 20, 324, 12, "c"},
    {0, 21, 336, 1, "cc"},
    {0, 22, 338, 1, "c"},
    {0, 23, 339, 1, "b"},
    {0, 24, 340, 1, "cc"},
    {0, 25, 342, 1, "cccc"},
    {0, 26, 346, 8, "b"},
    {0, 27, 347, 24, "bb"},
    {0, 28, 353, 24, "b"},
    {0, 29, 356, 64, "b"},
    {0, 30, 364, 64, "bc"},
    {0, 31, 436, 64, "bc"},
    {0, 32, 508, 64, "bss"},
    {0, 33, 772, 64, "bc"},
    {0, 34, 844, 64, "bc"},
    {0, 35, 916, 64, "b"},
    {0, 36, 924, 64, "b"},
    {0, 37, 932, 64, "cC"},
    {0, 38, 1060, 64, "s"},
    {0, 39, 1188, 64, "bS"},
    {0, 40, 1324, 64, "b"},
    {0, 41, 1332, 64, "bbcbcccbcCccS"},
    {0, 42, 2004, 64, "b"},
    {0, 43, 2012, 64, "c"},
    {0, 44, 2076, 64, "bbcccccccS"},
    {0, 45, 2668, 64, "c"},
    {0, 46, 2732, 64, "bc"},
    {0, 47, 2804, 64, "bbbccbbbccSbccSbccSbccS"},
    {0, 48, 4028, 64, "bbL"},
    {0, 49, 4300, 64, "cbcsccCCCCCCb"},
    {0, 50, 5084, 64, "c"},
    {0, 51, 5148, 64, "c"},
    {0, 52, 5212, 64, "b"},
    {0, 53, 5220, 64, "bbbbbsbbsbbsbbsbbsbbsbbsbbsbbsbbsbbsbbsbbsbbsbbsbbsbbsbbsbbsbbsbbsbbsbbsbbs"},
    {0, 54, 8700, 64, "CCCCCCCCCCCC"},
    {0, 55, 9468, 24, "b"},
    {0, 56, 9471, 24, "bc"},
    {0, 57, 9498, 24, "bss"},
    {0, 58, 9598, 24, "bc"},
    {0, 59, 9625, 24, "b"},
    {0, 60, 9628, 24, "C"},
    {0, 61, 9652, 24, "s"},
    {0, 62, 9700, 24, "b"},
    {0, 63, 9703, 24, "c"},
    {0, 64, 9727, 24, "bbcccccccS"},
    {0, 65, 9950, 24, "c"},
    {0, 66, 9974, 24, "bbbccbbbccSbccSbccSbccSccbbbccSbccSbccSbccS"},
    {0, 67, 10890, 24, "bbL"},
    {0, 68, 10992, 24, "b"},
    {0, 69, 10995, 24, "c"},
    {0, 70, 11020, 24, "ssssssss"},
    {0, 71, 11404, 24, "CCCC"},
    {0, 72, 11500, 24, "bbC"},
    {0, 73, 11530, 24, "c"},
    {0, 74, 11554, 24, "c"},
    {0, 75, 11578, 8, "b"},
    {0, 76, 11579, 8, "bss"},
    {0, 77, 11612, 8, "bc"},
    {0, 78, 11621, 8, "b"},
    {0, 79, 11622, 8, "C"},
    {0, 80, 11630, 8, "s"},
    {0, 81, 11646, 8, "b"},
    {0, 82, 11647, 8, "c"},
    {0, 83, 11655, 8, "bbcccccccS"},
    {0, 84, 11730, 8, "c"},
    {0, 85, 11738, 8, "bbbccbbbccSbccSbccSbccS"},
    {0, 86, 11894, 8, "bbL"},
    {0, 87, 11928, 8, "c"},
    {0, 88, 11936, 8, "c"},
    {0, 89, 11944, 4, "b"},
    {0, 90, 11945, 4, "bss"},
    {0, 91, 11962, 4, "bc"},
    {0, 92, 11967, 4, "b"},
    {0, 93, 11968, 4, "C"},
    {0, 94, 11972, 4, "s"},
    {0, 95, 11980, 4, "b"},
    {0, 96, 11981, 4, "c"},
    {0, 97, 11985, 4, "bbcccccccS"},
    {0, 98, 12024, 4, "c"},
    {0, 99, 12028, 4, "bbbccbbbccSbccSbccSbccSccbbbccSbccSbccSbccS"},
    {0, 100, 12194, 4, "bbL"},
    {0, 101, 12212, 4, "b"},
    {0, 102, 12213, 4, "c"},
    {0, 103, 12218, 4, "ssssssss"},
    {0, 104, 12282, 4, "CCCC"},
    {0, 105, 12298, 4, "b"},
    {0, 106, 12299, 4, "c"},
    {0, 107, 12303, 4, "c"},
    {0, 108, 12307, 8, "b"},
    {0, 109, 12308, 8, "bss"},
    {0, 110, 12342, 8, "s"},
    {0, 111, 12358, 8, "cc"},
    {0, 112, 12376, 8, "l"},
    {0, 113, 12408, 12, "cbbcSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS"},
    {0, 114, 13180, 8, "llllscbccccssssssssssssssssssssssssssssssss"},
    {0, 115, 13878, 4, "cccccSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSc"},
    {0, 116, 14158, 4, "bbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
    {0, 117, 14186, 4, "cccccccccccccccccccccccccccc"},
    {0, 118, 14298, 4, "bbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
    {0, 119, 14326, 4, "cccccccccccccccccccccccccccc"},
    {0, 120, 14438, 33, "c"},
    {1, 121, 20, 64, "c"},
    {1, 122, 84, 64, "c"},
    {1, 123, 148, 4, "cccccccccccccccc"},
    {1, 124, 212, 8, "cc"},
    {1, 125, 228, 12, "c"},
    {1, 126, 240, 6, "c"},
    {1, 127, 248, 64, "l"},
    {2, 128, 20, 36, "c"},
    {2, 129, 56, 3, "c"},
    {2, 130, 59, 4, "cccccccccccccccc"},
    {2, 131, 123, 8, "cc"},
    {2, 132, 139, 12, "c"},
    {2, 133, 151, 6, "c"},
    {2, 134, 160, 24, "l"},
    {2, 135, 256, 8, "l"},
    {2, 136, 288, 4, "l"},
    {11, 137, 20, 1, "b"},
    {11, 138, 21, 16, "cb"},
    {11, 139, 39, 16, "cbbbbccccccccbbbbbbbbccccccccbbbbbbbb"}
}));

TEST(MemoryMapRecordLayout, SceneAreaEndsWhereTheSceneRecordChecksumBegins)
{
    // The last scene element, 120, starts at record byte 14438 and holds 33 one-byte channels, so
    // the area ends at layout byte 14451.
    const std::uint32_t end = layout().areas.at(0x00000000u).used; // bytes 20 ... 14471 of the record
    EXPECT_EQ(end + 20, 14471u);
    // 14471 is rounded up to even, giving 14472, and 4 is added, giving 14476.
    EXPECT_EQ(((end + 20 + 1) & ~1u) + 4, 14476u);
}

// ---- Capacities

TEST(MemoryMapCapacity, EveryAreaHoldsItsShare)
{
    // Each area's used bytes must be strictly below its capacity.
    for (const auto &[kind, capacity] : kCapacity) {
        const auto it = layout().areas.find(kind);
        // find is used because layout() is const, so operator[] is not available, and an area no
        // element touched counts as 0 bytes used.
        const std::uint32_t used = it == layout().areas.end() ? 0 : it->second.used;
        EXPECT_LT(used, capacity) << std::hex << kind << std::dec << ": " << used << " of " << capacity;
    }
}

// ---- Procedure bindings, ranges and pair kinds

struct Binding
{
    // Element index and parameter position, resolved through the element's descriptor list.
    int element, param;
    // Expected exception, min/max, default and get procedure indices of that descriptor.
    int exception, minMax, defaultProc, get;
};

class MemoryMapBindings : public ::testing::TestWithParam<Binding>
{
};

TEST_P(MemoryMapBindings, ParameterNamesItsProcedures)
{
    const Binding b = GetParam();
    // The descriptor is reached through the element's desc list, so several elements sharing one
    // descriptor share its bindings.
    const ParamDesc &pd = gParamDesc[elements()[b.element].desc[b.param]];
    EXPECT_EQ(pd.exceptionProc, b.exception);
    EXPECT_EQ(pd.minMaxProc, b.minMax);
    EXPECT_EQ(pd.defaultProc, b.defaultProc);
    EXPECT_EQ(pd.getProc, b.get);
}

INSTANTIATE_TEST_SUITE_P(Procedures, MemoryMapBindings, ::testing::Values(
    Binding{139, 0, 1, 0, 0, 0}, Binding{139, 5, 2, 0, 0, 0}, Binding{139, 36, 1, 0, 0, 0}, Binding{137, 0, 3, 0, 0, 0},
    Binding{316, 0, 4, 0, 0, 3}, Binding{320, 0, 4, 0, 0, 2}, Binding{321, 1, 5, 0, 0, 4}, Binding{60, 0, 6, 0, 0, 0},
    Binding{202, 0, 7, 0, 0, 0}, Binding{201, 0, 12, 0, 0, 0}, Binding{336, 1, 14, 7, 0, 0}, Binding{336, 9, 15, 10, 0, 0},
    Binding{114, 10, 22, 0, 0, 0}, Binding{114, 11, 0, 17, 1, 0}, Binding{114, 42, 0, 17, 1, 0}, Binding{44, 6, 23, 5, 0, 0},
    Binding{64, 8, 0, 5, 0, 0}, Binding{64, 9, 46, 0, 0, 0}, Binding{47, 22, 26, 0, 0, 0}, Binding{66, 42, 26, 0, 0, 0},
    Binding{113, 4, 26, 22, 0, 0}, Binding{53, 3, 0, 0, 0, 0}, Binding{53, 4, 42, 0, 0, 0}, Binding{53, 74, 42, 0, 0, 0},
    Binding{19, 0, 38, 0, 3, 0}, Binding{39, 0, 0, 0, 2, 0}, Binding{39, 1, 46, 0, 0, 0}, Binding{270, 42, 57, 0, 0, 0},
    Binding{270, 40, 0, 0, 0, 9}, Binding{285, 0, 0, 25, 0, 5}, Binding{285, 4, 0, 0, 0, 11}, Binding{285, 9, 0, 4, 0, 0},
    Binding{54, 11, 41, 0, 0, 10}, Binding{95, 0, 62, 0, 0, 0}, Binding{105, 0, 63, 0, 0, 0}, Binding{233, 6, 65, 34, 0, 0},
    Binding{254, 1, 66, 0, 0, 0}, Binding{186, 0, 67, 20, 0, 0}, Binding{2, 0, 0, 15, 0, 0}, Binding{169, 3, 0, 27, 0, 0},
    Binding{168, 3, 0, 0, 0, 0}, Binding{325, 0, 34, 0, 0, 1}, Binding{159, 2, 0, 35, 0, 0}));

struct Range
{
    // Parameter position within the element's descriptor list.
    int element, param;
    // Expected limits, compared exactly as the signed values stored in the descriptor.
    std::int32_t minimum, maximum;
};

class MemoryMapRanges : public ::testing::TestWithParam<Range>
{
};

TEST_P(MemoryMapRanges, TableRangesHold)
{
    const Range r = GetParam();
    // Checks only the stored limits, not the default.
    const ParamDesc &pd = gParamDesc[elements()[r.element].desc[r.param]];
    EXPECT_EQ(pd.minimum, r.minimum);
    EXPECT_EQ(pd.maximum, r.maximum);
}

INSTANTIATE_TEST_SUITE_P(Tables, MemoryMapRanges, ::testing::Values(
    Range{38, 0, 0, 1023}, Range{61, 0, 0, 1023}, Range{80, 0, 0, 1023}, Range{94, 0, 0, 1023}, Range{110, 0, 0, 1023},
    Range{316, 0, 0, 1023}, Range{53, 5, 0, 1023}, Range{44, 6, 0, 15}, Range{44, 8, 0, 89}, Range{19, 0, 0, 259},
    Range{22, 0, 0, 3}, Range{114, 10, 0, 255}, Range{21, 1, 0, 21}, Range{47, 10, -180, 180}, Range{2, 0, 0, 255},
    // The event list: the selected event, the event pointers (1000 = none), the count, and the
    // scene number + 1 of an event.
    Range{234, 0, 0, 999}, Range{234, 1, 0, 1000}, Range{234, 2, 0, 1000}, Range{234, 3, 0, 1000},
    Range{234, 4, 0, 1000}, Range{234, 6, 0, 1000}, Range{236, 1, 0, 501},
    // The global solo mode takes the values 0-3.
    Range{302, 1, 0, 3},
    // Equaliser sources: none, then the 95 insert points (the 56 input-side channels, mixes, matrices,
    // stereo outputs and the three monitor inserts), on both patch sides and in the backup copy.
    Range{125, 0, 0, 95}, Range{132, 0, 0, 95}, Range{352, 0, 0, 95},
    // Effect destination codes end with the three monitor inserts at 157-159.
    Range{350, 0, 0, 159}, Range{350, 1, 0, 159},
    // Patch sources: input 158, output 192, effect 119.
    Range{121, 0, 0, 158}, Range{123, 15, 0, 192}, Range{124, 1, 0, 119}));

struct Width
{
    // Element index and parameter position, resolved as in the other table tests.
    int element, param;
    // Expected kind byte, in the same encoding that itemSize reads.
    std::uint8_t kind;
};

class MemoryMapWidths : public ::testing::TestWithParam<Width>
{
};

// A parameter narrower than its values would cut them when a received change is stored.
TEST_P(MemoryMapWidths, ParameterHasTheWidthOfItsValues)
{
    const Width w = GetParam();
    // An exact kind match is required, so a signed kind of the same width also fails.
    EXPECT_EQ(gParamDesc[elements()[w.element].desc[w.param]].kind, w.kind);
}

INSTANTIATE_TEST_SUITE_P(Values, MemoryMapWidths, ::testing::Values(
    // The codec type is compared with four-character codes; the start-up and loading status words
    // are tested under the masks 0xFFF and 0x7FFFFF.
    Width{377, 0, 0x04}, Width{378, 2, 0x04}, Width{378, 3, 0x04}, Width{377, 1, 0x00},
    // Scene attributes: 16-bit MIDI message words, 8-bit date, GPI and transport values, bit links.
    Width{19, 0, 0x02}, Width{2, 0, 0x01}, Width{20, 0, 0x01}, Width{21, 1, 0x01}, Width{14, 0, 0x00},
    Width{14, 1, 0x01}, Width{4, 1, 0x00},
    // A console page is a four-character code.
    Width{262, 0, 0x04},
    // The input channel library keeps the surround bus group and the mix types as bits.
    Width{281, 0, 0x00}, Width{280, 0, 0x00}));

TEST(MemoryMapRows, EventPointersStartAtNoneAndGlobalPasteSelectsEveryOtherChannel)
{
    // Event-list parameters 1, 2, 3 and 6 must default to 1000 and parameter 4 to 0.
    for (int param : {1, 2, 3, 6})
        EXPECT_EQ(gParamDesc[elements()[234].desc[param]].defaultValue, 1000) << "param " << param;
    EXPECT_EQ(gParamDesc[elements()[234].desc[4]].defaultValue, 0);
    // DCA groups 0-7, graphic equalisers 8-19, effect units 20-27.
    EXPECT_EQ(elements()[150].channels, 28);
}

struct PairKinds
{
    // Element index and parameter position, resolved through the element's descriptor list.
    int element, param;
    // Expected pairCopyKind and pairResetKind; the element 29 and 27 entries expect 0 for both.
    int copy, reset;
};

class MemoryMapPairKinds : public ::testing::TestWithParam<PairKinds>
{
};

TEST_P(MemoryMapPairKinds, ParameterCarriesItsPairKinds)
{
    const PairKinds k = GetParam();
    // The descriptor is looked up through the element, so both pair kinds come from the same
    // entry.
    const ParamDesc &pd = gParamDesc[elements()[k.element].desc[k.param]];
    EXPECT_EQ(pd.pairCopyKind, k.copy);
    EXPECT_EQ(pd.pairResetKind, k.reset);
}

INSTANTIATE_TEST_SUITE_P(Pairs, MemoryMapPairKinds, ::testing::Values(
    PairKinds{38, 0, 1, 3}, PairKinds{61, 0, 2, 9}, PairKinds{80, 0, 3, 15}, PairKinds{94, 0, 4, 21},
    PairKinds{37, 1, 0, 4}, PairKinds{72, 2, 0, 10}, PairKinds{40, 0, 5, 5}, PairKinds{42, 0, 5, 5},
    PairKinds{62, 0, 7, 11}, PairKinds{81, 0, 9, 17}, PairKinds{95, 0, 11, 23}, PairKinds{29, 0, 0, 0},
    PairKinds{27, 0, 0, 0}, PairKinds{198, 0, 1, 3}, PairKinds{253, 0, 4, 21}, PairKinds{110, 0, 0, 0}));

struct RelatedBinding
{
    int element;
    const char *procedure; // nullptr: none
};

class MemoryMapRelated : public ::testing::TestWithParam<RelatedBinding>
{
};

TEST_P(MemoryMapRelated, ElementNamesItsRelatedProcedure)
{
    const RelatedBinding b = GetParam();
    // Index 0 is expected where no procedure is given; otherwise the index must map to the given
    // name, so elements naming the same procedure share one index.
    const int index = elements()[b.element].related;
    if (!b.procedure)
        EXPECT_EQ(index, 0);
    else
        EXPECT_STREQ(NS_MemoryMap::relatedProcName(index), b.procedure);
}

INSTANTIATE_TEST_SUITE_P(Procedures, MemoryMapRelated, ::testing::Values(
    RelatedBinding{0, nullptr}, RelatedBinding{1, "CommentTitleProc"}, RelatedBinding{173, "CommentTitleProc"},
    RelatedBinding{27, "PairProc"}, RelatedBinding{30, "PairProc"}, RelatedBinding{38, "InputFaderProc"},
    RelatedBinding{110, "DCAFaderProc"}, RelatedBinding{216, "InputOnProc"}, RelatedBinding{36, "InputOnProc"},
    RelatedBinding{206, nullptr}, RelatedBinding{211, nullptr}, RelatedBinding{270, "KeySelectProc"},
    RelatedBinding{285, "BackupLibraryProc"}, RelatedBinding{258, "MonCueDelayProc"}, RelatedBinding{260, "MonCueDelayProc"},
    RelatedBinding{254, "TrackingRecallProc"}, RelatedBinding{161, "SetupXR412TypeProc"}, RelatedBinding{273, "MixMinusProc"},
    RelatedBinding{357, nullptr}, RelatedBinding{378, nullptr}));

TEST(MemoryMapPairKinds, EveryCopyKindHasItsElements)
{
    // Each copy kind 1-4 (copied), 5/7/9/11 (switched on) is carried by some parameter.
    std::map<int, int> seen;
    // Counts parameters per copy kind across all elements, counting a descriptor again for each
    // element that refers to it.
    for (const Element &e : elements())
        for (int d : e.desc)
            ++seen[gParamDesc[d].pairCopyKind];
    // Only kinds 1-4, 5, 7, 9 and 11 must occur; kinds 0, 6, 8, 10 and 12 are not checked.
    for (int k : {1, 2, 3, 4, 5, 7, 9, 11})
        EXPECT_GT(seen[k], 0) << k;
}
