// The initial fill and the default records that follow from the map's defaults and channel-range defaults.
#include "test_library_fixture.h"

#include "console/engine/memorymap.h"

using namespace libtest;

namespace {

// gElementDesc word of the element's parameter.
const ParamDesc &descriptor(int element, int param)
{
    std::uint32_t w = 1;
    for (int e = 0; e < element; ++e)
        w += 3 + (gElementDesc[w + 2] & 0xFFFF);
    return gParamDesc[gElementDesc[w + 3 + param] & 0xFFFF];
}

// --- The initial fill and the default records against the map ------------------------------------

std::int32_t mapDefault(int element, int param, int ch)
{
    for (std::uint32_t i = 0; i < gChannelDefaultCount; ++i) {
        const ChannelDefault &d = gChannelDefaults[i];
        if (d.element == element && d.param == param && ch >= d.firstChannel && ch <= d.lastChannel)
            return d.value;
    }
    return descriptor(element, param).defaultValue;
}

using MapDefaults = LibraryFixture;

TEST_F(MapDefaults, ChannelRunsLieInsideTheirElementAndRange)
{
    ASSERT_GT(gChannelDefaultCount, 0u);
    for (std::uint32_t i = 0; i < gChannelDefaultCount; ++i) {
        const ChannelDefault &d = gChannelDefaults[i];
        CElement *e = el(d.element);
        ASSERT_NE(e, nullptr);
        EXPECT_LT(d.lastChannel, e->GetNumChannels()) << d.element;
        EXPECT_GE(d.value, e->GetIndParamMinCore(d.param));
        EXPECT_LE(d.value, e->GetIndParamMaxCore(d.param));
    }
}

TEST_F(MapDefaults, InitialFillHoldsEveryDefault)
{
    for (std::uint32_t n = 0; n < std::uint32_t(NS_MemoryMap::kElementCount); ++n) {
        CElement *e = el(n);
        if (!e->HasStorage())
            continue;
        for (std::uint32_t p = 0; p < e->GetNumParams(); ++p)
            for (std::uint32_t ch = 0; ch < e->GetNumChannels(); ++ch)
                ASSERT_EQ(e->GetIndParam(ch, p, true, kPreviewCurrent), mapDefault(int(n), int(p), int(ch)))
                    << NS_MemoryMap::elementName(int(n)) << " param " << p << " channel " << ch;
    }
}

TEST_F(MapDefaults, InitialSceneRecordHoldsEveryDefault)
{
    for (std::uint32_t n = 0; n < std::uint32_t(NS_MemoryMap::kElementCount); ++n) {
        CElement *e = el(n);
        if (!e->HasStorage() || !e->IsSceneParam())
            continue;
        for (std::uint32_t p = 0; p < e->GetNumParams(); ++p)
            for (std::uint32_t ch = 0; ch < e->GetNumChannels(); ++ch) {
                std::int32_t v = -12345;
                ASSERT_EQ(scenes().ExtractIndParam(0, n, p, ch, &v), 0) << n << "/" << p << "/" << ch;
                ASSERT_EQ(v, mapDefault(int(n), int(p), int(ch)))
                    << NS_MemoryMap::elementName(int(n)) << " param " << p << " channel " << ch;
            }
    }
}

TEST_F(MapDefaults, StereoInputsAndEffectReturnsStartPaired)
{
    CElement *pair = el(NS_LibMap::kInputPair);
    const std::uint32_t p = NS_LibMap::P_kInputPair::kPair;
    for (std::uint32_t ch : {0u, 47u, 48u, 55u, 56u, 63u}) {
        const std::int32_t paired = ch >= 48 ? 1 : 0;
        EXPECT_EQ(pair->GetIndParam(ch, p, true, kPreviewCurrent), paired) << "initial fill, channel " << ch;
        std::int32_t v = -1;
        ASSERT_EQ(scenes().ExtractIndParam(0, NS_LibMap::kInputPair, p, ch, &v), 0);
        EXPECT_EQ(v, paired) << "scene 0, channel " << ch;
        EXPECT_EQ(pair->GetIndParamDefault(ch, p), paired) << "default read, channel " << ch;
    }
    EXPECT_EQ(pair->GetIndParamDefault(p), 0) << "the descriptor default is unchanged";
}

} // namespace
