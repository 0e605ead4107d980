// Tests of the memory areas, allocation, the callback list, the descriptor parser and mixer set-up.
#include "test_engine_testmap.h"

#include "console/engine/celementdescparser.h"
#include "console/engine/clh5comp.h"
#include "utilities/bigendian.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

using namespace testmap;
using NS_Utilities::getItem32;
using NS_Utilities::setItem32;

namespace {

class MixerMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a freshly built map and engine, so changes made through setUsed or
        // allocations never carry over between tests.
        map.build();
        ASSERT_EQ(engine.init(map), 0);
    }
    void setUsed(std::uint32_t kind, std::uint32_t used)
    {
        // An area's used-byte count is the big-endian word just before its data start. The
        // AreaLayout test shows the same thing: counterAt + 4 is where the data begins.
        setItem32(engine.mixer->GetMemoryAddress(kind) - 4, used);
    }
    MapBuilder map;
    Engine engine;
};

struct AllocCase
{
    std::uint32_t used;
    std::uint32_t count;
    std::uint32_t sizeCode;
    // Non-negative values are the expected byte offset of the result within the area.
    std::int32_t offset; // from the data start; -1 from the heap
    std::uint32_t usedAfter;
};

class AllocationTest : public MixerMemoryTest, public ::testing::WithParamInterface<AllocCase>
{
};

// The start rounds up to the unit of the request, and a request fits only if it ends strictly
// before the capacity. For example, used 5 with three 2-byte units starts at 6 and ends at 12.
// Used 1 with 511 2-byte units would start at 2 and end exactly at 1024, so it goes to the heap
// and the area's count stays 1.
TEST_P(AllocationTest, AlignsAndKeepsTheStrictlyLessRule)
{
    const AllocCase c = GetParam();
    const std::uint32_t kind = 0x60000000u; // 1024 bytes, used by no element
    setUsed(kind, c.used);
    const std::uint32_t heapBefore = engine.mixer->GetMemorySize(1);
    auto *p = static_cast<std::uint8_t *>(engine.mixer->AllocateMemory(c.count, c.sizeCode, kind));
    ASSERT_NE(p, nullptr);
    // sizeCode is a shift, so the request is count units of 1 << sizeCode bytes.
    const std::uint32_t bytes = c.count << c.sizeCode;
    if (c.offset >= 0) {
        EXPECT_EQ(p, engine.mixer->GetMemoryAddress(kind) + c.offset);
        EXPECT_EQ(engine.mixer->GetMemorySize(1), heapBefore);
    } else {
        const std::uint8_t *data = engine.mixer->GetMemoryAddress(kind);
        EXPECT_TRUE(p < data || p >= data + 1024);
        EXPECT_EQ(engine.mixer->GetMemorySize(1), heapBefore + bytes);
        // The overflowing bytes are counted in word 6, which the AreaOverflow table pairs with
        // kind 0x60000000.
        EXPECT_EQ(getItem32(engine.overflow.data() + 4 * 6), bytes);
    }
    EXPECT_EQ(engine.mixer->GetMemorySize(kind), c.usedAfter);
}

// Cases at the boundary: 1023 bytes fit in an empty area but 1024 do not, and 255 four-byte units
// (1020 bytes) fit but 256 (1024 bytes) do not.
INSTANTIATE_TEST_SUITE_P(Areas, AllocationTest,
                         ::testing::Values(AllocCase{5, 3, 1, 6, 12}, AllocCase{5, 1, 2, 8, 12},
                                           AllocCase{6, 1, 2, 8, 12}, AllocCase{3, 2, 0, 3, 5},
                                           AllocCase{0, 1023, 0, 0, 1023}, AllocCase{0, 1024, 0, -1, 0},
                                           AllocCase{1, 1023, 0, -1, 1}, AllocCase{0, 255, 2, 0, 1020},
                                           AllocCase{0, 256, 2, -1, 0}, AllocCase{1, 511, 1, -1, 2}));

TEST_F(MixerMemoryTest, ExactlyFullRequestGoesToTheHeapAndIsCounted)
{
    setUsed(0x10000000u, 0);
    const std::uint32_t before = getItem32(engine.overflow.data() + 4);
    // A request equal to the 640-byte capacity does not fit strictly inside the empty area. The
    // heap and the area's overflow word 1 each grow by 640, and a word at work offset 215720 reads
    // 640.
    void *p = engine.mixer->AllocateMemory(640, 0, 0x10000000u);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(engine.mixer->GetMemorySize(1), 640u);
    EXPECT_EQ(getItem32(engine.overflow.data() + 4), before + 640);
    EXPECT_EQ(getItem32(engine.work.data() + 215720), 640u);
    EXPECT_EQ(engine.mixer->GetMemorySize(0x10000000u), 0u);
}

TEST_F(MixerMemoryTest, UnknownKindsAndSizeCodes)
{
    // Each of these must return null: size code 3, the unlisted kind 0x28000000, and the listed
    // kind with its low bit set.
    EXPECT_EQ(engine.mixer->AllocateMemory(4, 3, 0x60000000u), nullptr);
    EXPECT_EQ(engine.mixer->AllocateMemory(4, 0, 0x28000000u), nullptr);
    EXPECT_EQ(engine.mixer->AllocateMemory(4, 0, 0x60000001u), nullptr);
    EXPECT_EQ(engine.mixer->GetMemorySize(0x28000000u), 0u);
    // Kind 2 reports no used bytes. Kind 1 is the heap.
    EXPECT_EQ(engine.mixer->GetMemorySize(2), 0u);
    EXPECT_EQ(engine.mixer->GetMemoryAddress(0x28000000u), nullptr);
    // Deallocating null is accepted and returns 0.
    EXPECT_EQ(engine.mixer->DeallocateMemory(nullptr), 0);
}

// Each area counts what overflows it in its own word of the overflow-counter block, and in no other.
struct OverflowCase
{
    std::uint32_t kind;
    std::uint32_t capacity;
    // Index of this area's big-endian word in the overflow-counter block.
    std::uint32_t word;
};

class AreaOverflow : public MixerMemoryTest, public ::testing::WithParamInterface<OverflowCase>
{
};

TEST_P(AreaOverflow, CountsInTheAreasOwnWord)
{
    const OverflowCase c = GetParam();
    // Every counter is read before the allocation, so the check below can show that exactly one
    // word changed.
    std::vector<std::uint32_t> before(NS_Engine::kOverflowCounterCount);
    for (std::uint32_t w = 0; w < NS_Engine::kOverflowCounterCount; ++w)
        before[w] = getItem32(engine.overflow.data() + 4 * w);
    const std::uint32_t used = engine.mixer->GetMemorySize(c.kind);
    // A request of the whole capacity never fits strictly inside the area.
    ASSERT_NE(engine.mixer->AllocateMemory(c.capacity, 0, c.kind), nullptr);
    // The overflow goes to the heap, so the area's own used count stays where it was.
    EXPECT_EQ(engine.mixer->GetMemorySize(c.kind), used);
    for (std::uint32_t w = 0; w < NS_Engine::kOverflowCounterCount; ++w)
        EXPECT_EQ(getItem32(engine.overflow.data() + 4 * w), before[w] + (w == c.word ? c.capacity : 0u)) << w;
}

// The word order does not follow the kind values: 0xC0000000 uses word 11 and 0xB0000000 uses word
// 12.
INSTANTIATE_TEST_SUITE_P(
    EveryArea, AreaOverflow,
    ::testing::Values(OverflowCase{0x00000000u, 14592, 0}, OverflowCase{0x10000000u, 640, 1},
                      OverflowCase{0x20000000u, 640, 2}, OverflowCase{0x30000000u, 384, 3},
                      OverflowCase{0x40000000u, 40224, 4}, OverflowCase{0x50000000u, 7104, 5},
                      OverflowCase{0x60000000u, 1024, 6}, OverflowCase{0x70000000u, 1024, 7},
                      OverflowCase{0x80000000u, 7253440, 8}, OverflowCase{0x90000000u, 305920, 9},
                      OverflowCase{0xA0000000u, 39808, 10}, OverflowCase{0xC0000000u, 32, 11},
                      OverflowCase{0xB0000000u, 18400, 12}, OverflowCase{0xD0000000u, 1536, 13},
                      OverflowCase{0xE0000000u, 128, 14}, OverflowCase{0xF0000000u, 128, 15},
                      OverflowCase{0x08000000u, 116608, 16}, OverflowCase{0x18000000u, 39048, 17}));

TEST(AreaLayout, PositionsInTheBlocks)
{
    Engine engine;
    // A one-element map still places every area; the checks depend only on the layout table.
    MapBuilder map(1);
    map.build();
    ASSERT_EQ(engine.init(map), 0);
    const CMixerMemory &m = *engine.mixer;
    EXPECT_EQ(m.GetMemoryAddress(0x08000000u), engine.work.data() + 60060);
    EXPECT_EQ(m.GetMemoryAddress(0x00000000u), engine.scene.data() + 4);
    EXPECT_EQ(m.GetMemoryAddress(0x70000000u), engine.scene.data() + 64640);
    EXPECT_EQ(m.GetMemoryAddress(0x90000000u), engine.library.data() + 7253448);
    EXPECT_EQ(m.GetMemoryAddress(0xB0000000u), engine.work.data() + 39852);
    EXPECT_EQ(m.GetMemoryAddress(0x18000000u), engine.work.data() + 176672);
    // The areas tile their blocks exactly.
    std::uint32_t end[3] = {};
    // Each area's counter must start where the previous area of the same block ended, at its
    // counter plus 4 plus its capacity. The layout table therefore has to list each block's areas
    // in address order. Block 0 must end at the scene block size, block 1 at the library block
    // size, and block 2 at the heap overflow total offset.
    for (std::uint32_t i = 0; i < NS_Engine::kAreaCount; ++i) {
        const NS_Engine::AreaLayout &a = NS_Engine::areaLayoutAt(i);
        EXPECT_EQ(a.counterAt, end[a.block]) << std::hex << a.kind;
        end[a.block] = a.counterAt + 4 + a.capacity;
    }
    EXPECT_EQ(end[0], NS_Engine::kSceneBlockSize);
    EXPECT_EQ(end[1], NS_Engine::kLibraryBlockSize);
    EXPECT_EQ(end[2], NS_Engine::kHeapOverflowTotalOffset);
}

TEST(MixerInitialize, SwitchesAfterInitialisation)
{
    Engine engine;
    MapBuilder map(3);
    map.build();
    // A requested count of 0 still yields one context.
    ASSERT_EQ(engine.init(map, 0), 0);
    CMixerMemory &m = *engine.mixer;
    EXPECT_EQ(m.GetContextCount(), 1u);
    EXPECT_TRUE(m.GetGroupPairEnable());
    EXPECT_FALSE(m.GetEditFlagMask());
    EXPECT_FALSE(m.GetRecalling());
    EXPECT_FALSE(m.GetInitializing());
    EXPECT_TRUE(m.GetCallbackEnable());
    EXPECT_EQ(m.Context().previewDirtyFlag, 0x12u);
    EXPECT_EQ(m.GetElementCount(), 3u);
    // With no separate alternative, the scene alternative address is the start of the kind-0 area.
    EXPECT_EQ(m.GetSceneAlternativeAddress(), m.GetMemoryAddress(0));
    EXPECT_EQ(m.GetLibraryCount(), 0u);
    ASSERT_NE(m.GetLibraries(), nullptr);
    EXPECT_EQ(m.GetLibraries()[0], nullptr);
    // Every element starts dirty for consumers 0, 1 and 4 only.
    EXPECT_EQ(engine.el(0)->GetElementDirtyWord(), 0x13u);
}

TEST(MixerInitialize, AllSwitchesWriteEveryContextRecordLastFirst)
{
    Engine engine;
    MapBuilder map(1);
    map.build();
    ASSERT_EQ(engine.init(map, 3), 0);
    CMixerMemory &m = *engine.mixer;
    EXPECT_EQ(m.GetContextCount(), 3u);
    // After both setters that act on every context, clearing recalling again through SetRecalling
    // must leave the redirect flag set in the current context.
    m.SetRecallingAll(true);
    m.SetRedirectAll(true);
    EXPECT_TRUE(m.GetRecalling());
    m.SetRecalling(false);
    EXPECT_FALSE(m.GetRecalling());
    EXPECT_TRUE(m.Context().flags & NS_Engine::kCtxRedirect);
}

TEST(MixerInitialize, RefusesMissingTablesOrBlocks)
{
    Engine engine;
    MapBuilder map(1);
    map.build();
    // A null parameter descriptor table or a null work block each make Initialize return -3.
    TableGlobal t = engine.tables(map);
    t.paramDesc = nullptr;
    EXPECT_EQ(engine.mixer->Initialize(t, engine.blocks(), 1, nullptr), -3);
    MemoryGlobal b = engine.blocks();
    b.work = nullptr;
    EXPECT_EQ(engine.mixer->Initialize(engine.tables(map), b, 1, nullptr), -3);
}

TEST(MixerInitialize, PreviewModeAlwaysStartsOff)
{
    Engine engine;
    MapBuilder map;
    std::vector<MapBuilder::Param> ps(43, {param(0x01, 0, 255, 0)});
    ps[42] = {param(0x01, 0, 1, 1)};
    map.set(270, 0x50000000u | (1u << 24) | 0x1FFF, 1, 1, ps);
    map.build();
    ASSERT_EQ(engine.init(map), 0);
    // Element 270 is given its own descriptor for parameter 42 with the preview flag bit 24, yet
    // the value read back after init is expected to be 0.
    EXPECT_EQ(engine.el(270)->GetIndParam(0, 42, true, kPreviewCurrent), 0);
}

// --- Callback list -------------------------------------------------------------------------------

std::vector<int> gCalls;
// Each callback records a code, 1000, 2000 or 3000 plus the event, so the order of calls can be
// compared as one vector.
void cbA(CallbackParams p) { gCalls.push_back(1000 + int(p.event)); }
void cbB(CallbackParams p) { gCalls.push_back(2000 + int(p.event)); }
void cbC(CallbackParams p) { gCalls.push_back(3000 + int(p.event)); }

TEST(StackedCallback, CallsInRegistrationOrderByMask)
{
    CStackedCallback list;
    gCalls.clear();
    EXPECT_TRUE(list.SetCallback(0x20, cbB));
    // A callback registered with mask 0 is counted but can never match a walk's mask. A null
    // procedure is refused.
    EXPECT_TRUE(list.SetCallback(0, cbC));
    EXPECT_TRUE(list.SetCallback(0x1FFF, cbA));
    EXPECT_FALSE(list.SetCallback(1, nullptr));
    EXPECT_EQ(list.GetNumCallbacks(), 3u);
    CallbackParams p;
    p.event = 7;
    // Calls follow registration order and the mask test: with 0x1FFF, cbB (0x20) runs before cbA,
    // and cbC (mask 0) never runs.
    list.CallCallbacks(0x1FFF, p);
    EXPECT_EQ(gCalls, (std::vector<int>{2007, 1007}));
    gCalls.clear();
    list.CallCallbacks(0x1, p);
    EXPECT_EQ(gCalls, (std::vector<int>{1007}));
    list.RemoveAllCallbacks();
    EXPECT_EQ(list.GetNumCallbacks(), 0u);
    // With the list emptied nothing runs, so the earlier 1007 is the only entry left.
    list.CallCallbacks(0x1FFF, p);
    EXPECT_EQ(gCalls.size(), 1u);
}

// A callback may remove the callbacks while the list is walked: the walk ends there, no removed
// node is called or read after it was freed, and the list stays usable.
CStackedCallback *gList = nullptr;
void cbRemove(CallbackParams p)
{
    gCalls.push_back(4000 + int(p.event));
    // The list is emptied in the middle of a walk over it.
    gList->RemoveAllCallbacks();
}
void cbRemoveAndAdd(CallbackParams p)
{
    cbRemove(p);
    // The emptied list must still accept a registration, which the next walk can then reach.
    gList->SetCallback(0x1, cbC);
}
void cbNested(CallbackParams p)
{
    gCalls.push_back(5000 + int(p.event));
    // p is a copy, so the outer walk's event stays 1 while the nested walk sees 2.
    p.event += 1;
    gList->CallCallbacks(0x2, p); // reaches cbRemove only
}

struct RemovalCase
{
    const char *name;
    std::vector<std::pair<std::uint32_t, CallbackProc>> nodes;
    std::vector<int> calls;          // of the first walk (mask 0x1)
    std::uint32_t countAfter;        // callbacks left
    std::vector<int> callsAfter;     // of a second walk (mask 0x1FFF)
};

class StackedCallbackRemoval : public ::testing::TestWithParam<RemovalCase>
{
protected:
    // gList points at a test's local list, so it is cleared once that list goes out of scope.
    void TearDown() override { gList = nullptr; }
};

TEST_P(StackedCallbackRemoval, WalkEndsAtTheRemoval)
{
    const RemovalCase &c = GetParam();
    CStackedCallback list;
    gList = &list;
    for (const auto &[mask, proc] : c.nodes)
        ASSERT_TRUE(list.SetCallback(mask, proc));
    gCalls.clear();
    CallbackParams p;
    p.event = 1;
    // The first walk uses mask 0x1 and the second uses 0x1FFF. In RemovesAndAdds, for example, the
    // first walk records 4001 and stops before cbA, leaving only cbC, which the second walk
    // records as 3001.
    list.CallCallbacks(0x1, p);
    EXPECT_EQ(gCalls, c.calls);
    EXPECT_EQ(list.GetNumCallbacks(), c.countAfter);
    gCalls.clear();
    list.CallCallbacks(0x1FFF, p);
    EXPECT_EQ(gCalls, c.callsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StackedCallbackRemoval,
    ::testing::Values(
        RemovalCase{"FirstRemoves", {{0x1, cbRemove}, {0x1, cbA}, {0x1, cbB}}, {4001}, 0, {}},
        RemovalCase{"MiddleRemoves", {{0x1, cbA}, {0x1, cbRemove}, {0x1, cbB}}, {1001, 4001}, 0, {}},
        RemovalCase{"LastRemoves", {{0x1, cbA}, {0x1, cbRemove}}, {1001, 4001}, 0, {}},
        RemovalCase{"RemovesAndAdds", {{0x1, cbRemoveAndAdd}, {0x1, cbA}}, {4001}, 1, {3001}},
        RemovalCase{"NestedWalkRemoves", {{0x1, cbNested}, {0x2, cbRemove}, {0x1, cbB}}, {5001, 4002}, 0, {}}),
    [](const ::testing::TestParamInfo<RemovalCase> &info) { return std::string(info.param.name); });

// --- Descriptor parser ---------------------------------------------------------------------------

TEST(ElementDescParser, IndexFollowsParameterCounts)
{
    MapBuilder map(3);
    map.set(0, 0, 1, 1, {{param(1, 0, 1, 0)}, {param(1, 0, 1, 0)}});
    map.set(1, 0, 2, 1, {});
    map.build();
    // Element 0 has two parameters and element 1 has none; element 2 keeps whatever MapBuilder
    // gives by default. The expected pointers show one leading word, then 5, 3 and 4 words for the
    // three descriptors, so an index past the end gives null.
    CElementDescParser parser(map.words());
    ASSERT_EQ(parser.GetNumElementDesc(), 3u);
    EXPECT_EQ(parser.GetIndElementDescPtr(0), map.words() + 1);
    EXPECT_EQ(parser.GetIndElementDescPtr(1), map.words() + 1 + 5);
    EXPECT_EQ(parser.GetIndElementDescPtr(2), map.words() + 1 + 5 + 3);
    EXPECT_EQ(parser.GetIndElementDescPtr(3), nullptr);
    EXPECT_EQ(parser.GetTableWords(), 1u + 5 + 3 + 4);
    // A null table gives zero descriptors.
    CElementDescParser empty(nullptr);
    EXPECT_EQ(empty.GetNumElementDesc(), 0u);
}

} // namespace

// --- Packed default records ----------------------------------------------------------------------

namespace {

std::vector<std::uint8_t> pack(const std::vector<std::uint8_t> &in)
{
    CLH5Comp comp;
    // The output buffer is sized by Lh5CompBound and then cut to the length Lh5Comp returns. A
    // result of zero or less gives an empty vector.
    std::vector<std::uint8_t> out(CLH5Comp::Lh5CompBound(in.size()));
    const std::int32_t n = comp.Lh5Comp(in.data(), std::int32_t(in.size()), out.data(), out.size());
    out.resize(n > 0 ? std::size_t(n) : 0);
    return out;
}

TEST(DefaultRecords, UnpackIntoTheirBuffersAndRefuseWrongLengths)
{
    std::vector<std::uint8_t> a(2048), b(508, 0x20);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = std::uint8_t(i * 7 / 3);
    b[100] = 'X';
    const auto pa = pack(a), pb = pack(b);
    std::vector<std::uint8_t> outA(a.size()), outB(b.size()), outC(100, 0xEE);
    const PackedDefaultRecord records[] = {{pa.data(), pa.size(), outA.data(), std::uint32_t(outA.size())},
                                           {pb.data(), pb.size(), outB.data(), std::uint32_t(outB.size())}};
    EXPECT_EQ(CMixerMemory::UnpackPackedRecords(records, 2), 0);
    EXPECT_EQ(outA, a);
    EXPECT_EQ(outB, b);
    // A record whose stated length differs from its buffer, and a truncated one, leave zeroes.
    const PackedDefaultRecord wrong[] = {{pb.data(), pb.size(), outC.data(), std::uint32_t(outC.size())},
                                         {pa.data(), pa.size() / 2, outA.data(), std::uint32_t(outA.size())}};
    // Both bad records are expected to leave their buffers zeroed, overwriting outC's 0xEE fill
    // and the earlier good contents of outA. The call returns -16.
    EXPECT_EQ(CMixerMemory::UnpackPackedRecords(wrong, 2), -16);
    EXPECT_EQ(outC, std::vector<std::uint8_t>(100, 0));
    EXPECT_EQ(outA, std::vector<std::uint8_t>(a.size(), 0));
    // A null record array is accepted with any count and returns 0.
    EXPECT_EQ(CMixerMemory::UnpackPackedRecords(nullptr, 3), 0);
}

} // namespace
