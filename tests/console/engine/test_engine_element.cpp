// Tests of element storage: bit packing, kinds, fills, dirty arrays, alternative images and preview state.
#include "test_engine_testmap.h"

#include "utilities/bigendian.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace testmap;

namespace {

using ElementTest = EngineTest;

// Copies parameter p's whole data area (all channels) in the given preview state into a vector
// sized by GetIndDataSize. It uses EXPECT because ASSERT cannot be used in a function that returns
// a value.
std::vector<std::uint8_t> data(CElement *x, std::uint32_t p, std::uint32_t state = kPreviewCurrent)
{
    std::vector<std::uint8_t> b(x->GetIndDataSize(p));
    EXPECT_EQ(x->GetIndData(p, b.data(), std::uint32_t(b.size()), state), 0);
    return b;
}

TEST_F(ElementTest, BitParametersPackTwelveChannelsIntoTwoBytes)
{
    // A parameter size of 0 marks a one-bit-per-channel parameter: 12 channels take (12 + 7) / 8 =
    // 2 bytes.
    CElement *b = e(el::kBits);
    EXPECT_EQ(b->GetIndParamSize(0), 0u);
    EXPECT_EQ(b->GetIndDataSize(0), 2u);
    EXPECT_EQ(data(b, 0), (std::vector<std::uint8_t>{0x00, 0x00})); // fill 1
    // Fill 2 sets the 12 used bits: channels 0-7 fill byte 0 and channels 8-11 give the low nibble
    // 0x0F of byte 1.
    EXPECT_EQ(data(b, 1), (std::vector<std::uint8_t>{0xFF, 0x0F})); // fill 2
    // This fill sets all 16 bits, the 4 unused ones included; after SetAllParamDefault below the
    // same parameter reads 0xFF 0x0F.
    EXPECT_EQ(data(b, 2), (std::vector<std::uint8_t>{0xFF, 0xFF})); // fill 3, default 1
    EXPECT_EQ(data(b, 3), (std::vector<std::uint8_t>{0x00, 0x00})); // fill 3, default 0
    b->SetAllParamDefault();
    EXPECT_EQ(data(b, 0), (std::vector<std::uint8_t>{0xFF, 0x0F}));
    EXPECT_EQ(data(b, 2), (std::vector<std::uint8_t>{0xFF, 0x0F}));
    EXPECT_EQ(data(b, 3), (std::vector<std::uint8_t>{0x00, 0x00}));
    // Channel ch is bit ch & 7 of byte ch / 8; any non-zero value stores 1.
    EXPECT_EQ(b->SetIndParamCore(9, 3, 42, kPreviewAutomatic), 0);
    // Channel 9 is byte 9 / 8 = 1, bit 9 & 7 = 1, which gives 0x02.
    EXPECT_EQ(data(b, 3), (std::vector<std::uint8_t>{0x00, 0x02}));
    EXPECT_EQ(b->GetIndParam(9, 3, true, kPreviewAutomatic), 1);
    EXPECT_EQ(b->GetIndParam(8, 3, true, kPreviewAutomatic), 0);
}

TEST_F(ElementTest, ItemsAreBigEndianAndSignedKindsExtend)
{
    CElement *s = e(el::kScene);
    EXPECT_EQ(s->SetIndParamCore(1, 1, -5, kPreviewCurrent), 0);
    EXPECT_EQ(s->GetIndParamCore(1, 1, kPreviewCurrent), -5);
    const auto b16 = data(s, 1);
    // Channel 1 of a two-byte parameter starts at byte 2; -5 is stored as FF FB, high byte first.
    EXPECT_EQ(b16[2], 0xFF);
    EXPECT_EQ(b16[3], 0xFB);
    EXPECT_EQ(s->SetIndParamCore(0, 2, std::int32_t(0x12345678), kPreviewCurrent), 0);
    const auto b32 = data(s, 2);
    // A 32-bit item is stored most significant byte first.
    EXPECT_EQ(std::vector<std::uint8_t>(b32.begin(), b32.begin() + 4), (std::vector<std::uint8_t>{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(s->SetIndParamCore(0, 5, 823, kPreviewCurrent), 0);
    EXPECT_EQ(NS_Utilities::getItem16(data(s, 5).data()), 823);
    // A signed 8-bit parameter sign-extends; writes keep the low bits only.
    CElement *st = e(el::kSetup);
    EXPECT_EQ(st->SetIndParamCore(0, 1, 0x1FE, kPreviewCurrent), 0);
    // 0x1FE keeps its low byte 0xFE, which reads back sign-extended as -2.
    EXPECT_EQ(st->GetIndParamCore(0, 1, kPreviewCurrent), -2);
}

TEST_F(ElementTest, InitialFillsAndSizes)
{
    CElement *s = e(el::kScene);
    EXPECT_EQ(s->GetNumChannels(), 12u);
    EXPECT_EQ(s->GetIndParamCore(11, 1, kPreviewCurrent), 5);
    EXPECT_EQ(s->GetIndParamCore(3, 2, kPreviewCurrent), 7);
    EXPECT_EQ(s->GetIndParamCore(3, 5, kPreviewCurrent), 823);
    // Six parameters: 2 bytes of bits + 12 × 2 + 12 × 4 + 48 + 12 + 12 × 2 = 158 bytes.
    EXPECT_EQ(s->GetDataSize(), 2u + 24 + 48 + 48 + 12 + 24);
    // Dirty arrays hold one bit per channel and group (12 × 3 = 36 bits, 5 bytes) or per channel
    // and parameter (12 × 6 = 72 bits, 9 bytes).
    EXPECT_EQ(s->GetGroupDirtySize(), (12u * 3 + 7) / 8);
    EXPECT_EQ(s->GetParamDirtySize(), (12u * 6 + 7) / 8);
    EXPECT_EQ(s->GetMaxParamsInGroup(), 2u);
    EXPECT_EQ(s->GetIndParamGroup(3), 2u);
    // An out-of-range parameter index gives group 0 and data size 0 instead of an error.
    EXPECT_EQ(s->GetIndParamGroup(99), 0u);
    EXPECT_EQ(s->GetIndParamKind(1), 0x82u);
    EXPECT_EQ(s->GetIndParamSize(1), 2u);
    EXPECT_EQ(s->GetIndDataSize(99), 0u);
    EXPECT_TRUE(s->IsSceneParam());
    EXPECT_TRUE(s->HasPreview());
    EXPECT_FALSE(e(el::kLibrary)->HasPreview());
    EXPECT_EQ(e(el::kSetup)->GetMemoryKind(), 0x40000000u);
    // Only the low 24 bits of the required flags are kept.
    EXPECT_EQ(s->GetFlagRequire(), 0x1001FFFu & 0xFFFFFF);
    // The external engine parameter has fill 0: nothing written.
    EXPECT_EQ(e(el::kEngine)->GetIndParamCore(0, 0, kPreviewCurrent), 0);
}

TEST_F(ElementTest, ElementsTakeTheirAreas)
{
    const CMixerMemory &m = *engine.mixer;
    // Elements of this memory kind take 1 + 4 × 16 = 65 bytes; an unused kind reports 0.
    EXPECT_EQ(m.GetMemorySize(0x30000000u), 1u + 16 + 16 + 16 + 16);
    EXPECT_EQ(m.GetMemorySize(0x10000000u), 64u);
    EXPECT_EQ(m.GetMemorySize(0x70000000u), 8u);
    EXPECT_EQ(m.GetMemorySize(1), 0u);
    // Each area's used size stays below its capacity.
    for (std::uint32_t i = 0; i < NS_Engine::kAreaCount; ++i) {
        const NS_Engine::AreaLayout &a = NS_Engine::areaLayoutAt(i);
        EXPECT_LT(m.GetMemorySize(a.kind), a.capacity);
    }
    // Scene element buffers start at the scene base in element order.
    std::uint32_t offset = 99, size = 0, bit = 9;
    EXPECT_EQ(e(el::kScene)->GetIndSceneParamAddressOffset(0, 0, &offset, &size, &bit), 0);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(e(el::kScene)->GetIndSceneParamAddressOffset(3, 1, &offset, &size, &bit), 0);
    // Parameter 0 takes 2 bytes of bits, so parameter 1 starts at 2 and its channel 3 lies at 2 +
    // 3 × 2 = 8.
    EXPECT_EQ(offset, 2u + 6);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(e(el::kScene)->GetIndSceneParamAddressOffset(10, 0, &offset, &size, &bit), 0);
    // Parameter 0 is a bit parameter: channel 10 is byte 10 / 8 = 1, bit 10 & 7 = 2.
    EXPECT_EQ(offset, 1u);
    EXPECT_EQ(bit, 2u);
    // kSetup has no scene address; the call answers -1 and resets offset to 0.
    EXPECT_EQ(e(el::kSetup)->GetIndSceneParamAddressOffset(0, 0, &offset, &size, &bit), -1);
    EXPECT_EQ(offset, 0u);
    std::uint8_t *addr = nullptr;
    EXPECT_EQ(e(el::kScene)->GetIndParamAddess(3, 1, &addr, &size, &bit), 0);
    // The absolute address is the scene base plus the offset 8 found above.
    EXPECT_EQ(addr, engine.mixer->GetSceneBase() + 8);
    // Channel 12 is past the last of 12 channels, so the call answers -1.
    EXPECT_EQ(e(el::kScene)->GetIndParamAddess(12, 1, &addr, &size, &bit), -1);
}

TEST_F(ElementTest, NoStorageKind)
{
    CElement *m = e(el::kMeter);
    // An element without storage rejects each setter with -3, reads 0, and accepts dirty calls as
    // no-ops returning 0.
    EXPECT_FALSE(m->HasStorage());
    EXPECT_EQ(m->SetIndParamCore(0, 0, 5, kPreviewAutomatic), -3);
    EXPECT_EQ(m->SetIndParam(0, 0, 5, 0x1FFF, kPreviewAutomatic), -3);
    EXPECT_EQ(m->SetIndParamAndDirty(0, 0, 5, 0x1FFF, kPreviewAutomatic), -3);
    EXPECT_EQ(m->SetIndParamCoreComp(0, 0, 5), -3);
    EXPECT_EQ(m->GetIndParam(0, 0, false, kPreviewAutomatic), 0);
    EXPECT_EQ(m->GetIndParamCore(0, 0, kPreviewAutomatic), 0);
    EXPECT_EQ(m->GetDataSize(), 0u);
    EXPECT_EQ(m->SetAllParamDirty(0x1FFF), 0);
    EXPECT_EQ(m->GetElementDirty(0x1FFF), 0);
    EXPECT_EQ(m->GetIndDeliverMask(0, 0), 0);
}

// --- Dirty arrays --------------------------------------------------------------------------------

TEST_F(ElementTest, SetAllParamDirtyClearsTheUnusedHighBits)
{
    CElement *a = e(el::kScene24x7);
    // 24 channels × 7 groups = 168 bits fill exactly 21 bytes, so the last byte is entirely set.
    EXPECT_EQ(a->GetGroupDirtySize(), 21u);
    EXPECT_EQ(a->SetAllParamDirty(1), 0);
    EXPECT_EQ(a->GetCurrentDirtyPtr(kPreviewAutomatic)[0][20], 0xFF);
    CElement *b = e(el::kScene5x3);
    // 5 channels × 3 = 15 bits need 2 bytes; mask 2 marks consumer 1's array, whose last byte gets
    // 0x7F with the unused top bit cleared. Consumer 2's array stays clear.
    EXPECT_EQ(b->GetParamDirtySize(), 2u);
    EXPECT_EQ(b->SetAllParamDirty(2), 0);
    EXPECT_EQ(b->GetCurrentDirtyPtr(kPreviewAutomatic)[1][1], 0x7F);
    EXPECT_EQ(b->GetCurrentDirtyPtr(kPreviewAutomatic)[2][1], 0x00);
    // A mask of 0 names no consumer and is refused with -1.
    EXPECT_EQ(b->SetAllParamDirty(0), -1);
    EXPECT_EQ(b->GetElementDirty(2), 1);
    EXPECT_EQ(b->GetElementDirty(4), 0);
}

TEST_F(ElementTest, GroupConsumerIsAskedAlone)
{
    CElement *s = e(el::kScene);
    // Parameter 2 and 3 share group 2: marking 3 for consumer 0 makes 2 dirty as well.
    EXPECT_EQ(s->SetIndParamDirty(4, 3, 0x1), 0);
    // Marking parameter 3 for consumer 0 makes parameter 2 of the same group read dirty for a mask
    // that includes consumer 0 (0x3), but not for consumer 1 alone (0x2). Parameter 1 belongs to
    // another group and stays clean.
    EXPECT_EQ(s->GetIndParamDirty(4, 2, 0x3, false), 1);
    EXPECT_EQ(s->GetIndParamDirty(4, 2, 0x2, false), 0);
    EXPECT_EQ(s->GetIndParamDirty(4, 1, 0x3, false), 0);
    // Reading with clear consumes the group mark for both parameters, and consumer 0's element bit
    // drops with it.
    EXPECT_EQ(s->GetIndParamDirty(4, 3, 0x1, true), 1);
    EXPECT_EQ(s->GetIndParamDirty(4, 2, 0x1, false), 0);
    EXPECT_EQ(s->GetElementDirty(1), 0);
}

TEST_F(ElementTest, ClearingTheLastBitClearsTheElementDirtyBit)
{
    CElement *s = e(el::kScene);
    s->SetIndParamDirty(0, 1, 0x20);
    s->SetIndParamDirty(5, 4, 0x20);
    EXPECT_EQ(s->GetElementDirty(0x20), 1);
    // Consumer 5 (0x20) has two marks; consuming one leaves the element dirty until the second is
    // reset.
    EXPECT_EQ(s->GetIndParamDirty(0, 1, 0x20, true), 1);
    EXPECT_EQ(s->GetElementDirty(0x20), 1);
    EXPECT_EQ(s->ResetIndParamDirty(5, 4, 0x20), 0);
    EXPECT_EQ(s->GetElementDirty(0x20), 0);
    s->SetIndParamDirty(5, 4, 0x22);
    // Resetting consumer 5 everywhere leaves consumer 1's (0x2) mark from the same call in place.
    EXPECT_EQ(s->ResetAllParamDirty(0x20), 0);
    EXPECT_EQ(s->GetElementDirty(0x20), 0);
    EXPECT_EQ(s->GetElementDirty(0x2), 1);
}

struct DirtyArgCase
{
    std::uint32_t ch, param, mask;
    std::int32_t set, get, reset;
};

class DirtyArgumentTest : public EngineTest, public ::testing::WithParamInterface<DirtyArgCase>
{
};

TEST_P(DirtyArgumentTest, BadArgumentsMarkNothing)
{
    // Cases cover channel 5 of 5 channels, parameter 3 of 3, mask 0, a huge channel, and a mask
    // beyond the 13 consumer bits (0x2000), which is accepted with 0 yet marks nothing.
    const DirtyArgCase c = GetParam();
    CElement *s = e(el::kScene5x3);
    // Every dirty array is captured, so the test also catches stray writes outside the target
    // bits.
    const auto before = snapshot();
    EXPECT_EQ(s->SetIndParamDirty(c.ch, c.param, c.mask), c.set);
    EXPECT_EQ(s->GetIndParamDirty(c.ch, c.param, c.mask, true), c.get);
    EXPECT_EQ(s->ResetIndParamDirty(c.ch, c.param, c.mask), c.reset);
    // The marking core itself never writes outside its bit arrays.
    s->SetIndParamDirtyCore(c.ch, c.param, c.mask, kPreviewAutomatic);
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Dirty, DirtyArgumentTest,
                         ::testing::Values(DirtyArgCase{5, 0, 0x2, -1, 0, -1}, DirtyArgCase{0, 3, 0x2, -1, 0, -1},
                                           DirtyArgCase{0, 0, 0, -1, 0, -1},
                                           DirtyArgCase{4000000000u, 1, 0x1FFF, -1, 0, -1},
                                           DirtyArgCase{1, 1, 0x2000, 0, 0, 0}));

TEST_F(ElementTest, DirtyForAnotherPostsOnly)
{
    CElement *s = e(el::kScene);
    // Posts the marks to others: this element's own dirty state stays clear, and one event 30
    // carries the mask in word2.
    EXPECT_EQ(s->SetIndParamDirtyForAnother(2, 1, 0x22), 0);
    EXPECT_EQ(s->GetElementDirty(0x22), 0);
    const auto ev = EventLog::of(30);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].word2, 0x22);
    EXPECT_EQ(ev[0].element, el::kScene);
    EXPECT_EQ(ev[0].param, 1u);
    EXPECT_EQ(ev[0].channel, 2u);
}

TEST_F(ElementTest, DirtyCorePostsEvent27WithMarkedConsumers)
{
    e(el::kScene)->SetIndParamDirty(3, 4, 0x3FFF);
    const auto ev = EventLog::of(27);
    ASSERT_EQ(ev.size(), 1u);
    // The 0x3FFF mask is cut to the 13 consumer bits, 0x1FFF, in the event.
    EXPECT_EQ(ev[0].word2, 0x1FFF);
    EXPECT_EQ(ev[0].element, el::kScene);
    EXPECT_EQ(ev[0].param, 4u);
    EXPECT_EQ(ev[0].channel, 3u);
    engine.mixer->SetRecalling(true);
    // While recalling, marking posts no further event 27.
    e(el::kScene)->SetIndParamDirty(3, 4, 0x2);
    EXPECT_EQ(EventLog::of(27).size(), 1u);
}

// --- Edit flags and deliver masks ----------------------------------------------------------------

TEST_F(ElementTest, EditFlagsLockWritesAndDropConsumerTwo)
{
    CElement *l = e(el::kLocked);
    EXPECT_EQ(l->SetIndEditFlag(1, 0, true), 0);
    // Channel 4 refuses the edit flag with -1 but reads 1.
    EXPECT_EQ(l->SetIndEditFlag(4, 0, true), -1);
    EXPECT_EQ(l->GetIndEditFlag(1, 0), 1);
    EXPECT_EQ(l->GetIndEditFlag(4, 0), 1);
    // A locked channel refuses the write with -10 and keeps its value 10.
    EXPECT_EQ(l->SetIndParamAndDirty(1, 0, 50, 0x1FFF, kPreviewAutomatic), -10);
    EXPECT_EQ(l->GetIndParamCore(1, 0, kPreviewAutomatic), 10);
    l->SetIndParamDirty(1, 0, 0x6);
    // On a locked channel the mark for consumer 2 (0x4) is dropped and the mark for consumer 1
    // (0x2) kept.
    EXPECT_EQ(l->GetIndParamDirty(1, 0, 0x4, false), 0);
    EXPECT_EQ(l->GetIndParamDirty(1, 0, 0x2, false), 1);
    engine.mixer->SetRecalling(true);
    // While recalling, the lock does not hold and the write goes through.
    EXPECT_EQ(l->SetIndParamAndDirty(1, 0, 50, 0x1FFF, kPreviewAutomatic), 0);
    EXPECT_EQ(l->GetIndParamCore(1, 0, kPreviewAutomatic), 50);
    // Without edit flags nothing is locked.
    EXPECT_EQ(e(el::kScene)->SetIndEditFlag(0, 1, true), 0);
    EXPECT_EQ(e(el::kScene)->GetIndEditFlag(0, 1), 0);
}

TEST_F(ElementTest, DeliverMaskOnSceneElementsOnly)
{
    CElement *s = e(el::kScene);
    s->SetIndDeliverMask(11, 5, true);
    // Channel 12 lies past the 12 channels and is ignored.
    s->SetIndDeliverMask(12, 5, true);
    EXPECT_EQ(s->GetIndDeliverMask(11, 5), 1);
    EXPECT_EQ(s->GetIndDeliverMask(11, 4), 0);
    EXPECT_EQ(s->GetIndDeliverMask(12, 5), 0);
    s->ClearDeliverMask();
    EXPECT_EQ(s->GetIndDeliverMask(11, 5), 0);
    // On a non-scene element the deliver mask has no effect.
    e(el::kSetup)->SetIndDeliverMask(0, 0, true);
    EXPECT_EQ(e(el::kSetup)->GetIndDeliverMask(0, 0), 0);
}

// --- Library edit flag ---------------------------------------------------------------------------

struct LibFlagCase
{
    std::uint32_t element, ch, param;
    // Channel of kLibrary parameter 2 (its edit flag) that the write must raise, or -1 for none.
    std::int32_t library; // channel of kLibEditFlag raised, -1 none
};

class LibEditFlagTest : public EngineTest, public ::testing::WithParamInterface<LibFlagCase>
{
};

TEST_P(LibEditFlagTest, RaisedByKindOfMemory)
{
    const LibFlagCase c = GetParam();
    // Flipping the low bit guarantees a change.
    const std::int32_t v = e(c.element)->GetIndParamCore(c.ch, c.param, kPreviewCurrent) ^ 1;
    EXPECT_EQ(e(c.element)->SetIndParamAndDirty(c.ch, c.param, v, 0x1FFF, kPreviewAutomatic), 0);
    CElement *lib = e(el::kLibrary);
    // Every one of the 19 library channels is checked, so the flag and its 0x20 mark must appear
    // on the expected channel alone.
    for (std::uint32_t ch = 0; ch < 19; ++ch) {
        EXPECT_EQ(lib->GetIndParamCore(ch, 2, kPreviewCurrent), std::int32_t(ch) == c.library ? 1 : 0) << ch;
        EXPECT_EQ(lib->GetIndParamDirty(ch, 2, 0x20, false), std::int32_t(ch) == c.library ? 1 : 0) << ch;
    }
}

// The same element can go either way by parameter or channel: kHA channel 7 parameter 0 raises
// channel 11 while channel 8 parameter 0 does not, and kHASetup is the reverse.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LibEditFlagTest,
    ::testing::Values(LibFlagCase{el::kScene, 0, 4, 0}, LibFlagCase{el::kEffect, 0, 0, -1},
                      LibFlagCase{el::kEffect, 0, 3, -1}, LibFlagCase{el::kEffect, 0, 4, 0},
                      LibFlagCase{el::kGEQ, 0, 2, -1}, LibFlagCase{el::kGEQ, 0, 1, 0},
                      LibFlagCase{el::kSceneReserved, 0, 0, -1}, LibFlagCase{el::kInPatch, 3, 0, 1},
                      LibFlagCase{el::kOutPatch, 3, 0, 2}, LibFlagCase{el::kHAHost, 0, 0, -1},
                      LibFlagCase{el::kHA, 8, 0, -1}, LibFlagCase{el::kHA, 7, 0, 11},
                      LibFlagCase{el::kHA, 8, 1, 11}, LibFlagCase{el::kHASetup, 8, 1, -1},
                      LibFlagCase{el::kHASetup, 8, 0, 11}, LibFlagCase{el::kSetup, 0, 0, -1}));

TEST_F(ElementTest, LibEditFlagRaisedOnceAndMaskedBySwitch)
{
    e(el::kScene)->SetIndParamAndDirty(0, 4, 1, 0x1FFF, kPreviewAutomatic);
    e(el::kLibrary)->ResetAllParamDirty(0x1FFF);
    e(el::kScene)->SetIndParamAndDirty(0, 4, 2, 0x1FFF, kPreviewAutomatic);
    // The flag was already set, so the second edit adds no new mark even after the dirty bits were
    // reset.
    EXPECT_EQ(e(el::kLibrary)->GetIndParamDirty(0, 2, 0x20, false), 0); // already raised: no new mark
    e(el::kLibrary)->SetIndParamCore(1, 2, 0, kPreviewCurrent);
    // With the edit-flag mask on, an in-patch edit leaves library channel 1 at 0.
    engine.mixer->SetEditFlagMask(true);
    e(el::kInPatch)->SetIndParamAndDirty(0, 0, 9, 0x1FFF, kPreviewAutomatic);
    EXPECT_EQ(e(el::kLibrary)->GetIndParamCore(1, 2, kPreviewCurrent), 0);
}

// --- Alternative images and preview --------------------------------------------------------------

TEST_F(ElementTest, SceneAlternativeAddressReadsAnotherImage)
{
    CElement *s = e(el::kScene);
    // Copies 14592 bytes of memory area 0 to act as another image.
    std::vector<std::uint8_t> image(engine.mixer->GetMemoryAddress(0), engine.mixer->GetMemoryAddress(0) + 14592);
    std::uint32_t offset = 0, size = 0, bit = 0;
    ASSERT_EQ(s->GetIndSceneParamAddressOffset(2, 1, &offset, &size, &bit), 0);
    NS_Utilities::setItem16(image.data() + offset, std::uint16_t(-42));
    e(el::kSetup)->SetIndParamCore(0, 0, 500, kPreviewCurrent);
    e(el::kLibrary)->SetIndParamCore(0, 2, 0, kPreviewCurrent);
    s->SetSceneAlternativeAddress(image.data());
    // The scene element now reads the image, where channel 2 parameter 1 was set to -42; kSetup
    // still reads its own memory (500).
    EXPECT_EQ(s->GetIndParam(2, 1, false, kPreviewAutomatic), -42);
    EXPECT_EQ(e(el::kSetup)->GetIndParam(0, 0, false, kPreviewAutomatic), 500);
    EXPECT_FALSE(s->IsEditBuffer(kPreviewAutomatic));
    // Writes land in the image, nothing is marked, no library edit flag.
    EXPECT_EQ(s->SetIndParamAndDirty(2, 1, 17, 0x1FFF, kPreviewAutomatic), 0);
    EXPECT_EQ(std::int16_t(NS_Utilities::getItem16(image.data() + offset)), 17);
    EXPECT_EQ(s->GetElementDirty(0x1FFF), 0);
    EXPECT_EQ(e(el::kLibrary)->GetIndParamCore(0, 2, kPreviewCurrent), 0);
    s->SetSceneAlternativeAddress(engine.mixer->GetSceneBase());
    // Back on the scene base, the value is the initial fill 5.
    EXPECT_EQ(s->GetIndParam(2, 1, false, kPreviewAutomatic), 5);
}

TEST_F(ElementTest, PreviewStateFollowsTheSwitch)
{
    CElement *s = e(el::kScene);
    EXPECT_FALSE(s->IsPreviewState());
    // Parameter 42 of kKeySelect is the preview switch.
    e(el::kKeySelect)->SetIndParamAndDirty(0, 42, 1, 0x1FFF, kPreviewAutomatic);
    EXPECT_TRUE(s->IsPreviewState());
    EXPECT_TRUE(e(el::kSetup)->IsPreviewState());
    // kLibrary has no preview buffers, so it never enters preview state.
    EXPECT_FALSE(e(el::kLibrary)->IsPreviewState());
    // The switch itself is always read and written in current memory.
    EXPECT_EQ(e(el::kKeySelect)->GetIndParam(0, 42, false, kPreviewAutomatic), 1);
    s->SetForceCurrent(true);
    // Forcing current overrides the switch.
    EXPECT_FALSE(s->IsPreviewState());
    s->SetForceCurrent(false);
    engine.mixer->SetInitializing(true);
    // While initialising, the automatic state and state 4 resolve to current, and state 3 resolves
    // to preview.
    EXPECT_FALSE(s->ResolvePreview(kPreviewAutomatic));
    EXPECT_TRUE(s->ResolvePreview(3));
    EXPECT_FALSE(s->ResolvePreview(4));
    engine.mixer->SetInitializing(false);
}

// An element without preview buffers has only current memory: an explicit preview state writes
// there and marks every consumer asked for, as a current write does, so the change is sent.
TEST_F(ElementTest, ExplicitPreviewWithoutPreviewBuffersActsOnCurrentMemory)
{
    CElement *s = e(el::kScene5x3);
    // 0x12 selects consumers 1 and 4, the ones a preview write marks in the test below.
    ASSERT_EQ(engine.mixer->Context().previewDirtyFlag, 0x12u);
    for (const std::uint32_t state : {std::uint32_t(kPreviewPreview), 3u}) {
        clearAllDirty();
        const std::int32_t value = std::int32_t(state) + 4;
        EXPECT_EQ(s->SetIndParamAndDirty(1, 2, value, 0x1FFF, state), 0) << state;
        EXPECT_EQ(s->GetIndParamCore(1, 2, kPreviewCurrent), value) << state;
        EXPECT_EQ(s->GetIndParamCore(1, 2, state), value) << state;
        for (std::uint32_t k = 0; k < 13; ++k)
            EXPECT_EQ(s->GetIndParamDirty(1, 2, 1u << k, false), 1) << "state " << state << " consumer " << k;
        EXPECT_FALSE(s->ResolvePreview(state));
    }
}

TEST_F(ElementTest, PreviewWritesMarkOnlyPreviewConsumers)
{
    CElement *s = e(el::kScene);
    // Starts the preview image as a copy of current, so channel 1 parameter 4 reads 3 in both.
    s->CopyParamsToPreview();
    clearAllDirty();
    e(el::kKeySelect)->SetIndParamAndDirty(0, 42, 1, 0x1FFF, kPreviewAutomatic);
    clearAllDirty();
    // In preview state the write goes to the preview image; current keeps 3.
    EXPECT_EQ(s->SetIndParamAndDirty(1, 4, 9, 0x1FFF, kPreviewAutomatic), 0);
    EXPECT_EQ(s->GetIndParamCore(1, 4, kPreviewCurrent), 3);
    EXPECT_EQ(s->GetIndParamCore(1, 4, kPreviewPreview), 9);
    for (std::uint32_t k = 1; k < 13; ++k)
        EXPECT_EQ(s->GetIndParamDirty(1, 4, 1u << k, false), (k == 1 || k == 4) ? 1 : 0) << k;
    // An edit of the unmoved preview image counts as an edit of the scene.
    EXPECT_EQ(e(el::kLibrary)->GetIndParamCore(0, 2, kPreviewCurrent), 1);
    // Back in current state: the marks are in the preview set, the current set is clean.
    e(el::kKeySelect)->SetIndParamAndDirty(0, 42, 0, 0x1FFF, kPreviewAutomatic);
    EXPECT_EQ(s->GetIndParamDirty(1, 4, 0x2, false), 0);
    // Copies the preview marks into the current set: consumer 1 becomes dirty, while consumer 5
    // and channel 0, never marked, stay clean.
    EXPECT_EQ(s->SetDirtyFromPreview(0x1FFF), 0);
    EXPECT_EQ(s->GetIndParamDirty(1, 4, 0x2, false), 1);
    EXPECT_EQ(s->GetIndParamDirty(1, 4, 0x20, false), 0);
    EXPECT_EQ(s->GetIndParamDirty(0, 4, 0x2, false), 0);
    // An element without preview buffers answers -3.
    EXPECT_EQ(e(el::kLibrary)->SetDirtyFromPreview(0x1FFF), -3);
}

} // namespace
