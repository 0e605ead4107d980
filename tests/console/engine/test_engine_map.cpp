// The engine initialised with the console's own memory map: areas, counts and kinds per element.
#include "test_engine_testmap.h"

#include "console/engine/memorymap.h"
#include "utilities/bigendian.h"

#include <gtest/gtest.h>

#include <vector>

#include <algorithm>
#include <cstring>

using namespace testmap;

namespace {

// A fresh engine on the built-in tables for every test.
class RealMapTest : public ::testing::Test
{
protected:
    // The assertion sits in SetUp, so a failed initialisation stops the test before its body runs.
    // s_engine is set first so that every test reaches the engine through the same pointer.
    void SetUp() override
    {
        s_engine = &m_engine;
        ASSERT_EQ(m_engine.mixer->Initialize(TableGlobal{}, m_engine.blocks(), 1, nullptr), 0);
    }
    // Shorthand for the engine's element i. Most tests dereference the result without a null
    // check; CountsAndKindsPerElement asserts non-null for every index first.
    CElement *e(std::uint32_t i) { return m_engine.el(i); }
    Engine m_engine;
    Engine *s_engine = nullptr;
};

// GetMemorySize(1) is the heap's byte count. A zero there, every area strictly below its capacity,
// and every overflow counter at zero together show that the built-in tables fit in their areas.
TEST_F(RealMapTest, EveryAreaHoldsItsElements)
{
    const CMixerMemory &m = *s_engine->mixer;
    EXPECT_EQ(m.GetElementCount(), 379u);
    EXPECT_EQ(m.GetMemorySize(1), 0u) << "an area overflowed to the heap";
    for (std::uint32_t i = 0; i < NS_Engine::kAreaCount; ++i) {
        const NS_Engine::AreaLayout &a = NS_Engine::areaLayoutAt(i);
        EXPECT_LT(m.GetMemorySize(a.kind), a.capacity) << std::hex << a.kind;
    }
    // The overflow counters are consecutive big-endian 32-bit words, so counter w is read at byte
    // 4 * w.
    for (std::uint32_t w = 0; w < NS_Engine::kOverflowCounterCount; ++w)
        EXPECT_EQ(NS_Utilities::getItem32(s_engine->overflow.data() + 4 * w), 0u) << w;
}

TEST_F(RealMapTest, CountsAndKindsPerElement)
{
    std::uint32_t previews = 0;
    for (std::uint32_t i = 0; i < 379; ++i) {
        CElement *x = e(i);
        ASSERT_NE(x, nullptr);
        std::uint32_t names = 0;
        // A null name list counts as zero names. Otherwise the list ends at its first null entry.
        for (const char *const *p = NS_MemoryMap::parameterNames(int(i)); p && *p; ++p)
            ++names;
        EXPECT_EQ(x->GetNumParams(), names) << i;
        EXPECT_GT(x->GetNumChannels(), 0u) << i;
        previews += x->HasPreview();
        // The bounds are inclusive. For example, i = 125 gives 0x10000000, i = 130 gives
        // 0x20000000 and i = 262 gives 0x50000000. The two overrides below replace the range
        // result for their elements.
        std::uint32_t kind = i <= 120 ? 0x00000000u : i <= 127 ? 0x10000000u : i <= 136 ? 0x20000000u
                             : i <= 139 ? 0x30000000u : i <= 261 ? 0x40000000u : 0x50000000u;
        if (i >= 357 && i <= 371)
            kind = 0xF8000000u;
        if (i >= 373 && i <= 375)
            kind = 0x70000000u;
        EXPECT_EQ(x->GetMemoryKind(), kind) << i;
        // Only elements of kind 0xF8000000 are expected to have no storage.
        EXPECT_EQ(x->HasStorage(), kind != 0xF8000000u) << i;
        EXPECT_EQ(x->GetFlagRequire() & ((1u << 25) | (1u << 26)), 0u) << i;
        for (std::uint32_t p = 0; p < x->GetNumParams(); ++p)
            EXPECT_LT(x->GetIndParamGroup(p), std::max(1u, x->GetNumGroups())) << i << "/" << p;
    }
    EXPECT_GT(previews, 0u); // the exact count is the map's own test
    EXPECT_TRUE(e(0)->HasPreview());
    EXPECT_TRUE(e(270)->HasPreview());
    for (std::uint32_t i = 373; i <= 375; ++i)
        EXPECT_FALSE(e(i)->HasPreview()) << i;
}

TEST_F(RealMapTest, TellingRows)
{
    EXPECT_EQ(e(0)->GetNumChannels(), 1u);
    EXPECT_EQ(e(0)->GetNumGroups(), 12u);
    EXPECT_EQ(e(0)->GetNumParams(), 12u);
    EXPECT_EQ(e(0)->GetMaxParamsInGroup(), 1u);
    // Element 270 needs more than 42 parameters so that index 42, checked by name and value below,
    // exists.
    EXPECT_GT(e(270)->GetNumParams(), 42u);
    EXPECT_STREQ(NS_MemoryMap::parameterNames(270)[42], "kKeySelectPreview");
    EXPECT_EQ(e(270)->GetIndParam(0, 42, false, kPreviewAutomatic), 0);
    EXPECT_EQ(e(285)->GetNumChannels(), 19u);
    EXPECT_STREQ(NS_MemoryMap::parameterNames(285)[2], "kLibEditFlag");
    EXPECT_STREQ(NS_MemoryMap::parameterNames(285)[4], "kLibUndoStatus");
    for (std::uint32_t i = 274; i <= 277; ++i)
        EXPECT_EQ(e(i)->GetNumChannels(), 31u) << i;
    // The scene elements fill the scene image from its start, in element order.
    std::uint32_t offset = 99, size = 0, bit = 0;
    // offset starts at 99 rather than 0, so a call that never writes it fails the next check.
    EXPECT_EQ(e(0)->GetIndSceneParamAddressOffset(0, 0, &offset, &size, &bit), 0);
    EXPECT_EQ(offset, 0u);
    // Pairing elements carry the pair kinds the engine walks.
    std::uint32_t pe = 0;
    // For each pair kind 1 to 4, the mixer must report a non-negative first index and a last index
    // no smaller than it.
    for (std::uint32_t kind = 1; kind <= 4; ++kind) {
        EXPECT_GE(s_engine->mixer->GetPairKindFirst(kind), 0) << kind;
        EXPECT_GE(s_engine->mixer->GetPairKindLast(kind), s_engine->mixer->GetPairKindFirst(kind)) << kind;
    }
    EXPECT_EQ(e(0)->GetIndPairElement(0, &pe), -3);
}

TEST_F(RealMapTest, ReadsAndWritesThroughTheMap)
{
    // Every parameter of every element, in its first and last channel, reads back a value within
    // its range that differs from what it held, and the write changes no other parameter's value
    // in those channels.
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i < 379; ++i) {
        CElement *x = e(i);
        if (!x->HasStorage())
            continue;
        // An element with one channel has the same first and last channel, so its channel 0 is
        // tested twice.
        for (const std::uint32_t ch : {0u, x->GetNumChannels() - 1}) {
            for (std::uint32_t p = 0; p < x->GetNumParams(); ++p) {
                const std::int32_t old = x->GetIndParamCore(ch, p, kPreviewCurrent);
                const std::int32_t lo = x->GetIndParamMinCore(p), hi = x->GetIndParamMaxCore(p);
                // A parameter of kind 0x00 is flipped with !old, so 0 becomes 1 and any non-zero
                // value becomes 0. Any other kind takes lo, or hi if it already holds lo. For
                // example, lo = 0 and hi = 10 give v = 10 from old = 0, and v = 0 from old = 5.
                const std::int32_t v = x->GetIndParamKind(p) == 0x00 ? !old : (old != lo ? lo : hi);
                // Only a non-0x00 parameter whose lo, hi and old are all equal can get here.
                if (v == old)
                    continue; // a range of one value
                // The values are taken before the write, with v already in slot p, so the loop
                // below compares every parameter against a single expectation.
                std::vector<std::int32_t> others;
                for (std::uint32_t q = 0; q < x->GetNumParams(); ++q)
                    others.push_back(q == p ? v : x->GetIndParamCore(ch, q, kPreviewCurrent));
                ASSERT_EQ(x->SetIndParamCore(ch, p, v, kPreviewCurrent), 0) << i << "/" << p;
                for (std::uint32_t q = 0; q < x->GetNumParams(); ++q)
                    EXPECT_EQ(x->GetIndParamCore(ch, q, kPreviewCurrent), others[q])
                        << "element " << i << " channel " << ch << " written " << p << " read " << q;
                ++written;
            }
        }
    }
    EXPECT_GT(written, 3000u);
}

TEST_F(RealMapTest, PairingRunsOverTheRealElements)
{
    CElement *e0 = e(0);
    const std::pair<std::uint32_t, std::uint32_t> pairs[] = {{29, 62}, {27, 22}, {75, 6}, {89, 2}};
    for (const auto &[pe, ch] : pairs) {
        for (bool reset : {false, true}) {
            // With each reset setting, a copy from ch to ch + 1 must leave parameter 0 of channel
            // ch at 1. A break of the same pair must leave parameter 0 of ch + 1 at 0.
            EXPECT_EQ(e0->PairCopy(pe, ch, ch + 1, reset, 0x1FFF), 0) << pe;
            EXPECT_EQ(e(pe)->GetIndParamCore(ch, 0, kPreviewCurrent), 1) << pe;
            EXPECT_EQ(e0->PairBreak(pe, ch, ch + 1, 0x1FFF), 0) << pe;
            EXPECT_EQ(e(pe)->GetIndParamCore(ch + 1, 0, kPreviewCurrent), 0) << pe;
        }
        // After the break, a copy one channel further on, from ch + 1 to ch + 2, is expected to
        // fail with -1.
        EXPECT_EQ(e0->PairCopy(pe, ch + 1, ch + 2, false, 0x1FFF), -1) << pe;
    }
}

TEST_F(RealMapTest, PowerOnResetKeepsEveryAreaInPlace)
{
    // The heap must still be empty after the reset, so re-initialising the areas fits inside them
    // as the first load did.
    s_engine->mixer->PowerOnReset(true);
    EXPECT_EQ(s_engine->mixer->GetMemorySize(1), 0u);
    // Setup and backup parameters hold their defaults again, except channel 0 of the library
    // titles: the recall of scene 0 that ends the reset makes its title the current one.
    constexpr std::uint32_t kBackupLibraryTitle = 274;
    // Elements below 140 are not checked here, and neither are areas of kind 0x30000000.
    for (std::uint32_t i = 140; i < 379; ++i) {
        CElement *x = e(i);
        if (!x->HasStorage() || x->GetMemoryKind() == 0x30000000u || i == kBackupLibraryTitle)
            continue;
        for (std::uint32_t p = 0; p < x->GetNumParams(); ++p) {
            // Parameters of kind 0x00 are skipped, so the reset is not required to restore them.
            if (x->GetIndParamKind(p) == 0x00)
                continue;
            const std::int32_t def = x->GetIndParamDefault(p);
            const std::uint32_t size = x->GetIndParamSize(p);
            const std::int32_t stored = x->GetIndParamCore(0, p, kPreviewCurrent);
            // The default is cut to the parameter's size and read as signed when kind bit 0x80 is
            // set. For example, def = 200 with size 1 expects -56 if signed and 200 if unsigned.
            const std::int32_t expect = size == 1 ? ((x->GetIndParamKind(p) & 0x80) ? std::int8_t(def) : std::uint8_t(def))
                                        : size == 2 ? ((x->GetIndParamKind(p) & 0x80) ? std::int16_t(def) : std::uint16_t(def))
                                                    : def;
            EXPECT_EQ(stored, expect) << i << "/" << p;
        }
    }
}

} // namespace
