// Tests of the engine's free functions: fills, checksums, channel names, error texts, patch counts,
// audibility, head-amp lookup and the recall-safe copy.
#include "test_engine_testmap.h"

#include "console/engine/memutilities.h"
#include "utilities/bigendian.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <cctype>
#include <string>

using namespace testmap;

namespace {

// --- Buffers and checksums -----------------------------------------------------------------------

TEST(MemBuffers, FillsAreBigEndianAndWholeUnitsOnly)
{
    // Every byte starts at 9, so bytes a fill leaves untouched stay visible.
    std::uint8_t b[7] = {9, 9, 9, 9, 9, 9, 9};
    // Length 5 holds two whole 16-bit units. Four bytes are written high byte first, and byte 4
    // stays 9.
    mem_Fill16(b, 5, 0x1234);
    EXPECT_EQ(std::vector<std::uint8_t>(b, b + 7), (std::vector<std::uint8_t>{0x12, 0x34, 0x12, 0x34, 9, 9, 9}));
    // Length 7 holds only one 32-bit unit, so bytes 4..6 keep their 9.
    mem_Fill32(b, 7, 0xA1B2C3D4u);
    EXPECT_EQ(std::vector<std::uint8_t>(b, b + 7),
              (std::vector<std::uint8_t>{0xA1, 0xB2, 0xC3, 0xD4, 9, 9, 9}));
    // Lengths below one unit write nothing, so b[0] still holds 0xA1 from the 32-bit fill.
    mem_Fill16(b, 1, 0);
    mem_Fill32(b, 3, 0);
    EXPECT_EQ(b[0], 0xA1);
    EXPECT_EQ(mem_EndianSwap16(0x1234), 0x3412);
    EXPECT_EQ(mem_EndianSwap32(0x12345678u), 0x78563412u);
    EXPECT_EQ(mem_GetSendDestNumber(1, 2), 0);
    EXPECT_EQ(mem_IsSendOnParam(1, 2), 0);
}

class ExchangeTest : public ::testing::TestWithParam<std::tuple<int, int, int>>
{
};

TEST_P(ExchangeTest, SwapsTheRangesByteForByte)
{
    // offA and offB give the two ranges differing alignments. An n of 0 must leave both buffers as
    // they were.
    const auto [offA, offB, n] = GetParam();
    std::vector<std::uint8_t> a(64), b(64);
    for (int i = 0; i < 64; ++i) {
        a[i] = std::uint8_t(i);
        // b repeats each value twice (200, 200, 201, ...), so a swap that is off by one byte shows
        // as a mismatch.
        b[i] = std::uint8_t(200 + i / 2);
    }
    mem_Exchange(a.data() + offA, b.data() + offB, std::uint32_t(n));
    // Inside the ranges each side holds the other's pattern, outside its own.
    for (int i = 0; i < 64; ++i) {
        const bool inA = i >= offA && i < offA + n, inB = i >= offB && i < offB + n;
        // Inside a's range each byte comes from the b index shifted by offB - offA. With offA 1
        // and offB 5, a[1] must hold b[5], which is 202.
        EXPECT_EQ(a[i], inA ? std::uint8_t(200 + (i - offA + offB) / 2) : std::uint8_t(i)) << "a " << i;
        EXPECT_EQ(b[i], inB ? std::uint8_t(i - offB + offA) : std::uint8_t(200 + i / 2)) << "b " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Alignments, ExchangeTest,
                         ::testing::Values(std::tuple{0, 0, 17}, std::tuple{1, 5, 30}, std::tuple{2, 0, 13},
                                           std::tuple{3, 6, 21}, std::tuple{0, 0, 0}));

struct ChecksumCase
{
    std::vector<std::uint8_t> bytes;
    std::uint32_t sum16;
    std::uint32_t sum32;
};

class ChecksumTest : public ::testing::TestWithParam<ChecksumCase>
{
};

TEST_P(ChecksumTest, ComplementOfTheBigEndianSumOfAllButTheLastUnit)
{
    const ChecksumCase &c = GetParam();
    EXPECT_EQ(mem_CalcCheckSum(c.bytes.data(), std::uint32_t(c.bytes.size())), c.sum16);
    EXPECT_EQ(mem_CalcCheckSumLong(c.bytes.data(), std::uint32_t(c.bytes.size())), c.sum32);
}

// {1,2,3,4,0,0,0,0} sums 0x0102 + 0x0304 + 0x0000 in 16 bits, leaving out the final unit, and in
// 32 bits sums only 0x01020304. In the last case 0xFFFFFFFF + 2 wraps to 1, giving 0xFFFFFFFE.
// {0,0} has only its excluded 16-bit unit and no 32-bit unit, so both sums are the complement of
// 0.
INSTANTIATE_TEST_SUITE_P(
    Records, ChecksumTest,
    ::testing::Values(ChecksumCase{{0, 0, 0, 0}, 0xFFFF, 0xFFFFFFFFu}, ChecksumCase{{0, 0}, 0xFFFF, 0xFFFFFFFFu},
                      ChecksumCase{{1, 2, 3, 4, 0, 0, 0, 0}, std::uint16_t(~(0x0102 + 0x0304 + 0)), ~0x01020304u},
                      ChecksumCase{{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2, 9, 9, 9, 9}, std::uint16_t(~(0xFFFF + 0xFFFF + 0 + 2 + 0x0909)),
                                   ~(0xFFFFFFFFu + 2u)}));

TEST(MemChecksum, StoredChecksumReproducesItself)
{
    std::vector<std::uint8_t> rec(40);
    for (std::size_t i = 0; i < rec.size(); ++i)
        rec[i] = std::uint8_t(i * 37 + 5);
    // The last unit is excluded from the sum, so storing the checksum in bytes 36..39 leaves it
    // unchanged, and a record checks against its own stored value.
    const std::uint32_t sum = mem_CalcCheckSumLong(rec.data(), 40);
    NS_Utilities::setItem32(rec.data() + 36, sum);
    EXPECT_EQ(mem_CalcCheckSumLong(rec.data(), 40), sum);
    EXPECT_EQ(NS_Utilities::getItem32(rec.data() + 36), sum);
}

// --- Channel numbering and names -----------------------------------------------------------------

TEST(MemChannels, ModuleChannel)
{
    // Each pair is an index and the expected (module, channel). Module 1 starts at 64, module 2 at
    // 88 and module 3 at 96.
    const std::pair<std::uint32_t, std::pair<int, int>> cases[] = {
        {0, {0, 0}}, {63, {0, 63}}, {64, {1, 0}}, {87, {1, 23}}, {88, {2, 0}}, {96, {3, 0}}, {99, {3, 3}}};
    for (const auto &[index, expected] : cases) {
        // The outputs start at 9, so a call that writes nothing would fail.
        std::uint16_t m = 9, ch = 9;
        EXPECT_EQ(mem_GetModuleCh(index, &m, &ch), 0);
        EXPECT_EQ(m, expected.first) << index;
        EXPECT_EQ(ch, expected.second) << index;
    }
    std::uint16_t m = 9, ch = 9;
    // 100 lies past the last index, so the call returns -1.
    EXPECT_EQ(mem_GetModuleCh(100, &m, &ch), -1);
}

class ChannelNameTest : public ::testing::TestWithParam<std::pair<std::uint32_t, const char *>>
{
};

TEST_P(ChannelNameTest, FourCharacters)
{
    const auto [index, expected] = GetParam();
    // Comparing std::string(t) with a four-character name needs t[4] to be 0, so the first call
    // must also write the terminator.
    char t[6] = "xxxxx";
    EXPECT_EQ(mem_GetChannelName(index, t, true, true), 0);
    EXPECT_EQ(std::string(t), expected);
    char l[6] = "xxxxx";
    // With both flags false the name comes back in lower case and without a terminator, so l[4]
    // stays 'x'.
    EXPECT_EQ(mem_GetChannelName(index, l, false, false), 0);
    EXPECT_EQ(l[4], 'x');
    std::string lower(expected);
    for (char &c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(std::string(l, 4), lower);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ChannelNameTest,
    ::testing::Values(std::pair{0u, "CH 1"}, std::pair{9u, "CH10"}, std::pair{47u, "CH48"}, std::pair{48u, "ST1L"},
                      std::pair{55u, "ST4R"}, std::pair{56u, "FX1L"}, std::pair{63u, "FX4R"}, std::pair{64u, "MX 1"},
                      std::pair{87u, "MX24"}, std::pair{88u, "MT 1"}, std::pair{95u, "MT 8"}, std::pair{96u, "STAL"},
                      std::pair{99u, "STBR"}, std::pair{100u, "TB  "}, std::pair{101u, "OSCL"}, std::pair{102u, "OSCR"},
                      std::pair{105u, "DCA3"}, std::pair{110u, "DCA8"}));

TEST(MemChannels, NameOutOfRangeEmptiesTheText)
{
    char t[6] = "xxxxx";
    // Index 111 is the first one past DCA8 at 110. A failed call also leaves an empty string.
    EXPECT_EQ(mem_GetChannelName(111, t, true, true), -1);
    EXPECT_EQ(t[0], 0);
}

TEST(MemErrors, Texts)
{
    // Codes -1 to -12 each have a text; 0, positive codes and -13 give an empty string.
    const std::pair<std::int16_t, const char *> cases[] = {
        {-1, "MEM:Out Of Range"},     {-2, "MEM:Invalid Check Sum"}, {-3, "MEM:Not Available"},
        {-4, "MEM:Same Param"},       {-5, "MEM:Read Only"},         {-6, "MEM:Wrong Data Size"},
        {-7, "MEM:Different Kind"},   {-8, "MEM:Canceled"},          {-9, "MEM:Wrong Version"},
        {-10, "MEM:Edit Flag Is Set"}, {-11, "MEM:Protected"},       {-12, "EFF:Not Available"},
        {0, ""},                      {3, ""},                       {-13, ""}};
    for (const auto &[code, text] : cases) {
        char t[22];
        // Filling with 'x' makes a missing terminator fail EXPECT_STREQ. The 22 bytes fit the
        // longest text, "MEM:Invalid Check Sum", which is 21 characters plus its terminator.
        std::memset(t, 'x', sizeof t);
        mem_GetErrorString(code, t);
        EXPECT_STREQ(t, text) << code;
    }
}

int gCancels = 0;
signed char cancelHook()
{
    ++gCancels;
    return 0;
}

TEST(MemHooks, LcdPopupCancelCallsTheHookOnlyWhenSet)
{
    // No hook is set yet, so this call must not count. The count ends at 1, from the single call
    // made while the hook was set.
    mem_LcdPopupCancel();
    mem_SetLcdPopupCancelProc(cancelHook);
    mem_LcdPopupCancel();
    mem_SetLcdPopupCancelProc(nullptr);
    mem_LcdPopupCancel();
    EXPECT_EQ(gCancels, 1);
    COMPRINTF("%d", 1);
}

// --- Functions over the console's own map --------------------------------------------------------

class MapUtilityTest : public ::testing::Test
{
protected:
    // The mixer is initialised from an empty TableGlobal. The element numbers below belong to the
    // console's own map, not to standardMap.
    void SetUp() override { ASSERT_EQ(engine.mixer->Initialize(TableGlobal{}, engine.blocks(), 1, nullptr), 0); }
    CElement **els() { return engine.mixer->GetElements(); }
    // Writes one parameter through the preview-current path and fails on any nonzero status,
    // naming the element and parameter.
    void put(std::uint32_t el, std::uint32_t ch, std::uint32_t p, std::int32_t v)
    {
        ASSERT_EQ(engine.el(el)->SetIndParamCore(ch, p, v, kPreviewCurrent), 0) << el << "/" << p;
    }
    // The name arrives packed big-endian in a 32-bit word, with the first character in the top
    // byte. When no source record is given, a local scratch record is passed instead.
    std::string display(std::uint32_t index, ElemParamRec *src = nullptr)
    {
        std::uint32_t name = 0;
        ElemParamRec s{};
        EXPECT_EQ(mem_GetChannelDisplayName(els(), index, &name, src ? src : &s), 0);
        const char c[5] = {char(name >> 24), char(name >> 16), char(name >> 8), char(name), 0};
        return c;
    }
    Engine engine;
};

TEST_F(MapUtilityTest, DisplayNamesByMode)
{
    EXPECT_EQ(display(0), "CH 1");
    EXPECT_EQ(display(70), "MX 7");
    EXPECT_EQ(display(100), "DCA1");
    EXPECT_EQ(display(107), "DCA8");
    std::uint32_t name = 0;
    // Index 108 fails with -1.
    EXPECT_EQ(mem_GetChannelDisplayName(els(), 108, &name, nullptr), -1);
    // Element 141 channel 4 parameter 0 selects where names come from. With 1, each name is the
    // port patched in element 121 at the same channel, and src reports that element and channel.
    put(141, 4, 0, 1);
    const std::pair<std::int32_t, const char *> ports[] = {
        {0, "NONE"}, {1, "AD 1"}, {48, "AD48"}, {49, "AD1L"}, {56, "AD4R"}, {57, "S1 1"}, {72, "S116"},
        {73, "S2 1"}, {120, "S416"}, {121, "FX1L"}, {136, "FX8R"}, {137, "GEQ1"}, {146, "GEQA"}, {148, "GEQC"},
        {149, "2D1L"}, {154, "2D3R"}, {155, "2A1L"}, {158, "2A2R"}};
    for (const auto &[patch, text] : ports) {
        put(121, 5, 0, patch);
        ElemParamRec src{};
        EXPECT_EQ(display(5, &src), text) << patch;
        EXPECT_EQ(src.element, 121u);
        EXPECT_EQ(src.channel, 5u);
    }
    EXPECT_EQ(display(90), "MT 3");
    // With 2, names are read from element 134 as four packed characters: index 66 reads channel 2
    // there, and index 103 reports element 112 channel 3 as its source.
    put(141, 4, 0, 2);
    put(134, 2, 0, std::int32_t(0x42617373)); // "Bass"
    ElemParamRec src{};
    EXPECT_EQ(display(66, &src), "Bass");
    EXPECT_EQ(src.element, 134u);
    EXPECT_EQ(src.channel, 2u);
    display(103, &src);
    EXPECT_EQ(src.element, 112u);
    EXPECT_EQ(src.channel, 3u);
    // With 5, the name is four spaces.
    put(141, 4, 0, 5);
    EXPECT_EQ(display(3), "    ");
}

std::int32_t plusHundred(std::int32_t v)
{
    return v + 100;
}

TEST_F(MapUtilityTest, PatchAssignCounts)
{
    EXPECT_EQ(mem_GetPatchAssignNum(els(), false, 0), 0);
    // Counts are compared against a base, so assignments already present in the default map do not
    // matter.
    const std::int32_t base = mem_GetPatchAssignNum(els(), false, 77);
    put(121, 0, 0, 77);
    put(122, 3, 0, 77);
    put(128, 1, 0, 77);
    put(129, 2, 0, 77);
    EXPECT_EQ(mem_GetPatchAssignNum(els(), false, 77), base + 4);
    // With the flag true, the count covers other elements, here 123 at parameter 3 and 133.
    const std::int32_t outBase = mem_GetPatchAssignNum(els(), true, 5);
    put(123, 1, 3, 5);
    put(133, 2, 0, 5);
    EXPECT_EQ(mem_GetPatchAssignNum(els(), true, 5), outBase + 2);
    // Effect sources pass through their converter.
    mem_SetPatchConverters(plusHundred, nullptr);
    const std::int32_t converted = mem_GetPatchAssignNum(els(), true, 105);
    // Source 5 in element 124 counts toward 105 once plusHundred converts it.
    put(124, 0, 0, 5);
    EXPECT_EQ(mem_GetPatchAssignNum(els(), true, 105), converted + 1);
    // Clears the converters so the remaining tests count raw values.
    mem_SetPatchConverters(nullptr, nullptr);
}

TEST_F(MapUtilityTest, ActiveOn)
{
    // Element 197 parameter 1 at 0 is solo off, per the comment further down. Element 36 channel 3
    // at 0 gives 0, and at 1 it gives 1.
    put(36, 3, 0, 0);
    EXPECT_EQ(mem_GetActiveOn(els(), 36, 3), 0);
    put(36, 3, 0, 1);
    put(197, 0, 1, 0);
    EXPECT_EQ(mem_GetActiveOn(els(), 36, 3), 1);
    EXPECT_EQ(mem_GetActiveOn(els(), 35, 3), 0);
    // Muted by mute group 2 unless mute safe.
    put(50, 3, 0, 0x04);
    put(26, 2, 0, 1);
    // With element 216 channel 3 at 0 the mute-group mute holds; setting it to 1 (mute safe) makes
    // the channel audible again.
    put(216, 3, 0, 0);
    EXPECT_EQ(mem_GetActiveOn(els(), 36, 3), 0);
    put(216, 3, 0, 1);
    EXPECT_EQ(mem_GetActiveOn(els(), 36, 3), 1);
    // Solo on: cue mode 2 hears inputs whose cue is on.
    put(197, 0, 1, 1);
    put(302, 0, 1, 0);
    put(193, 3, 0, 0);
    put(197, 0, 4, 2);
    put(198, 3, 0, 0);
    // With solo on and element 198 channel 3 at 0 the channel is silent; setting it to 1 makes it
    // audible.
    EXPECT_EQ(mem_GetActiveOn(els(), 36, 3), 0);
    put(198, 3, 0, 1);
    EXPECT_EQ(mem_GetActiveOn(els(), 36, 3), 1);
    put(193, 3, 0, 1);
    put(198, 3, 0, 0);
    EXPECT_EQ(mem_GetActiveOn(els(), 36, 3), 1); // solo safe
}

TEST_F(MapUtilityTest, HeadAmpBehindAnInputPatch)
{
    XR412Params p{};
    bool found = true;
    // Element 137 at 1 enables the lookup. Input patch 9 then resolves to unit 10, input 0, and
    // parameters 5, 0 and 21 of that unit supply gain, type and high-pass frequency.
    put(137, 0, 0, 1);
    put(139, 10, 5, 40);
    put(139, 10, 0, 2);
    put(139, 10, 13, 1);
    put(139, 10, 21, 60);
    put(139, 10, 29, 1);
    mem_FindXR412FromInpatch(els(), 9, &p, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(p.unit, 10);
    EXPECT_EQ(p.input, 0);
    EXPECT_EQ(p.gain, 40);
    EXPECT_EQ(p.type, 2);
    EXPECT_EQ(p.hpfFreq, 60);
    EXPECT_EQ(p.hpfOn, 1u);
    EXPECT_EQ(p.phantom, 1u);
    // With element 137 back at 0 the lookup fails and the record is reset: unit and gain become 0,
    // and the high-pass frequency takes element 139's default for parameter 21.
    put(137, 0, 0, 0);
    mem_FindXR412FromInpatch(els(), 9, &p, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(p.unit, 0);
    EXPECT_EQ(p.gain, 0);
    EXPECT_EQ(p.hpfFreq, engine.el(139)->GetIndParamDefault(21));
    // Slot inputs: the first unit connected to the slot's port.
    put(160, 3, 0, 2);
    put(160, 7, 0, 2);
    put(139, 3, 5, 33);
    mem_FindXR412FromInpatch(els(), 65, &p, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(p.unit, 3);
    EXPECT_EQ(p.input, 0);
    EXPECT_EQ(p.gain, 33);
    // A cascaded slot input: not found, the record left as it was.
    put(328, 8, 0, 5);
    mem_FindXR412FromInpatch(els(), 65, &p, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(p.unit, 3);
    EXPECT_EQ(p.gain, 33);
    // Patch index 130 also finds nothing.
    mem_FindXR412FromInpatch(els(), 130, &p, &found);
    EXPECT_FALSE(found);
}

TEST_F(MapUtilityTest, RecallSafeCopy)
{
    put(4, 0, 1, 1);
    put(11, 5, 0, 1);
    // With element 4 parameter 1 at 1, nothing is copied and the result is 0, so element 247
    // channel 5 keeps 0.
    EXPECT_EQ(mem_CopySelectiveToSafe(els()), 0);
    EXPECT_EQ(engine.el(247)->GetIndParamCore(5, 0, kPreviewCurrent), 0);
    put(4, 0, 1, 0);
    // At 0 the copy runs and returns 1. Element 11 channel 5 reaches element 247 channel 5, which
    // is then dirty for consumer bit 0x20.
    EXPECT_EQ(mem_CopySelectiveToSafe(els()), 1);
    EXPECT_EQ(engine.el(247)->GetIndParamCore(5, 0, kPreviewCurrent), 1);
    EXPECT_EQ(engine.el(247)->GetIndParamDirty(5, 0, 0x20, false), 1);
}

} // namespace
