// Tests of the surround, input-to-mix and surround-mode related procedures: partner transforms, direction, LFE
// refusal, sends to fixed mixes, surround-mode changes and bus assignment swaps.
#include "test_relatedfixture.h"

#include "console/procs/relatedprocs.h"

namespace relatedtest {
namespace {

namespace Sur = P_kInputSurround;
namespace ToMix = P_kInputToMix;
using NS_Procs::SurrParams;

// One partner transform case: the source channel (its parity matters for patterns 6 and 7), a
// pattern number, the source position and the partner position expected. name becomes the test
// suffix.
struct XYCase
{
    const char *name;
    std::uint32_t channel;
    int pattern, x, y;
    int outX, outY;
};

class PartnerPosition : public ::testing::TestWithParam<XYCase>
{
};

TEST_P(PartnerPosition, FollowsThePattern)
{
    const XYCase &c = GetParam();
    // src has equal position and offset pairs, so one expected pair checks both functions. out
    // starts at 7, which makes a field the call leaves untouched visible.
    SurrParams src{0, c.pattern, c.x, c.y, 0, 0, c.x, c.y};
    SurrParams out{0, 0, 7, 7, 0, 0, 7, 7};
    NS_Procs::SurroudXYSet(c.channel, src, &out);
    EXPECT_EQ(out.x, c.outX);
    EXPECT_EQ(out.y, c.outY);
    NS_Procs::SurroudWDOffsetXYSet(c.channel, src, &out); // offsets take the same transform
    EXPECT_EQ(out.offsetX, c.outX);
    EXPECT_EQ(out.offsetY, c.outY);
}

// Patterns: 0 keeps (x, y), 1 negates y, 2 negates x, 3 swaps them, 4 swaps and negates both, and
// 5 negates both. Pattern 6 maps (10, 20) to (20, -10) on an even channel and to (-20, 10) on an
// odd one; pattern 7 gives the same two results with parity reversed. Pattern 9 leaves the 7s.
INSTANTIATE_TEST_SUITE_P(Related, PartnerPosition,
                         ::testing::Values(XYCase{"Pattern0", 4, 0, 10, 20, 10, 20},
                                           XYCase{"Pattern1", 4, 1, 20, -30, 20, 30},
                                           XYCase{"Pattern2", 4, 2, 10, 20, -10, 20},
                                           XYCase{"Pattern3", 4, 3, 10, 20, 20, 10},
                                           XYCase{"Pattern4", 4, 4, 10, 20, -20, -10},
                                           XYCase{"Pattern5", 4, 5, 10, 20, -10, -20},
                                           XYCase{"Pattern6Even", 4, 6, 10, 20, 20, -10},
                                           XYCase{"Pattern6Odd", 5, 6, 10, 20, -20, 10},
                                           XYCase{"Pattern7Even", 4, 7, 10, 20, -20, 10},
                                           XYCase{"Pattern7Odd", 5, 7, 10, 20, 20, -10},
                                           XYCase{"PatternOutOfRangeLeavesIt", 4, 9, 10, 20, 7, 7}),
                         [](const auto &info) { return std::string(info.param.name); });

// Width and depth depend on the direction, the pattern and, for pattern 6, channel parity: channel
// 5 gives (40, 30) and channel 4 gives (40, -30) from the same input. A direction of 9 is outside
// the table, so the partner keeps direction 3.
TEST(RelatedSurround, WidthAndDepthFollowPatternAndDirection)
{
    SurrParams out{};
    NS_Procs::SurroudWDOffsetXYSet(4, SurrParams{4, 4, 0, 0, 30, 40, 0, 0}, &out); // pattern 4, direction 4
    EXPECT_EQ(out.width, -40);
    EXPECT_EQ(out.depth, 30);
    NS_Procs::SurroudWDOffsetXYSet(5, SurrParams{5, 6, 0, 0, 30, 40, 0, 0}, &out); // pattern 6, odd, direction 5
    EXPECT_EQ(out.width, 40);
    EXPECT_EQ(out.depth, 30);
    NS_Procs::SurroudWDOffsetXYSet(4, SurrParams{5, 6, 0, 0, 30, 40, 0, 0}, &out); // pattern 6, even, direction 5
    EXPECT_EQ(out.width, 40);
    EXPECT_EQ(out.depth, -30);
    SurrParams dir{3, 0, 0, 0, 0, 0, 0, 0};
    NS_Procs::SurroudDirectionSet(SurrParams{9, 3, 0, 0, 0, 0, 0, 0}, &dir); // direction out of the table
    EXPECT_EQ(dir.direction, 3);
}

class Surround : public RelatedFixture
{
protected:
    // Turns on the surround link of ch and sets the pattern its partner receives.
    void link(std::uint32_t ch, int pattern)
    {
        put(kInputSurround, ch, Sur::kSurroundLink, 1);
        put(kInputSurround, ch, Sur::kSurroundPattLink, pattern);
    }
};

// Pattern 1 negates y. The y of -30 was seeded without running a procedure, yet setting x alone
// carries the whole position, so partner 5 gets (20, 30).
TEST_F(Surround, LinkedPartnerMirrorsThePosition)
{
    link(4, 1);
    put(kInputSurround, 4, Sur::kSurroundY, -30);
    set(kInputSurround, 4, Sur::kSurroundX, 20);
    EXPECT_EQ(get(kInputSurround, 5, Sur::kSurroundX), 20);
    EXPECT_EQ(get(kInputSurround, 5, Sur::kSurroundY), 30);
}

TEST_F(Surround, UnlinkedPartnerStays)
{
    set(kInputSurround, 4, Sur::kSurroundX, 20);
    EXPECT_EQ(get(kInputSurround, 5, Sur::kSurroundX), 0);
}

// Direction 5 sets width -63 and depth 63 on input 2. Linked partner 3, with pattern 3, receives
// direction 4 from the direction table instead of a copy.
TEST_F(Surround, DirectionFiveTurnsTheWidthAndTheLinkedPartnerTakesTheTable)
{
    link(2, 3);
    set(kInputSurround, 2, Sur::kSurroundDirection, 5);
    EXPECT_EQ(get(kInputSurround, 2, Sur::kSurroundWidth), -63);
    EXPECT_EQ(get(kInputSurround, 2, Sur::kSurroundDepth), 63);
    EXPECT_EQ(get(kInputSurround, 3, Sur::kSurroundDirection), 4);
}

// Turning the link on copies the current position to the partner at once, transformed by pattern 5
// from (10, 20) to (-10, -20), and links the partner too.
TEST_F(Surround, LinkingGivesThePartnerTheTransformedSetting)
{
    put(kInputSurround, 8, Sur::kSurroundPattLink, 5);
    put(kInputSurround, 8, Sur::kSurroundX, 10);
    put(kInputSurround, 8, Sur::kSurroundY, 20);
    set(kInputSurround, 8, Sur::kSurroundLink, 1);
    EXPECT_EQ(get(kInputSurround, 9, Sur::kSurroundLink), 1);
    EXPECT_EQ(get(kInputSurround, 9, Sur::kSurroundX), -10);
    EXPECT_EQ(get(kInputSurround, 9, Sur::kSurroundY), -20);
}

// Surround modes 0 and 1 refuse an LFE level: set reports kUnchanged and nothing is stored. In
// mode 2 the value is accepted and copied to paired input 1.
TEST_F(Surround, LFEIsRefusedInStereoAnd31)
{
    for (int mode : {0, 1}) {
        put(kSceneSurroundMode, 0, P_kSceneSurroundMode::kSurroundMode, mode);
        EXPECT_EQ(set(kInputSurround, 0, Sur::kSurroundLFE, 500), NS_Engine::kUnchanged) << mode;
        EXPECT_EQ(get(kInputSurround, 0, Sur::kSurroundLFE), 0) << mode;
    }
    put(kSceneSurroundMode, 0, P_kSceneSurroundMode::kSurroundMode, 2);
    put(kInputPair, 0, P_kInputPair::kPair, 1);
    EXPECT_EQ(set(kInputSurround, 0, Sur::kSurroundLFE, 500), 0);
    EXPECT_EQ(get(kInputSurround, 1, Sur::kSurroundLFE), 500);
}

// A send to a fixed mix accepts only 823. Any other level returns kOutOfRange, while variable mix
// 8 accepts 100.
TEST_F(RelatedFixture, SendLevelToAFixedMixIsOnlyUnity)
{
    put(kMixType, 6, P_kMixType::kMixTypeFix, 1);
    EXPECT_EQ(set(kInputToMix, 3, ToMix::kMix1Level + 3 * 6, 100), NS_Engine::kOutOfRange);
    EXPECT_EQ(set(kInputToMix, 3, ToMix::kMix1Level + 3 * 6, 823), 0);
    EXPECT_EQ(get(kInputToMix, 3, ToMix::kMix1Level + 3 * 6), 823);
    set(kInputToMix, 3, ToMix::kMix1Level + 3 * 8, 100); // variable
    EXPECT_EQ(get(kInputToMix, 3, ToMix::kMix1Level + 3 * 8), 100);
}

// Mix 10 (index 9) is paired with index 8, so a send to either member reaches both.
TEST_F(RelatedFixture, SendToAPairedMixReachesTheOtherMix)
{
    put(kMixPair, 9, P_kMixPair::kPair, 1);
    set(kInputToMix, 3, ToMix::kMix1Level + 3 * 9, 400);
    EXPECT_EQ(get(kInputToMix, 3, ToMix::kMix1Level + 3 * 8), 400);
}

// Going from 5.1 with mixes 0 to 5 fixed down to 3.1 keeps mixes 0 to 3 fixed and frees 4 to 7,
// mix 4 and 5's pair included. Sends to the freed mixes are turned on. The surround monitor matrix
// and all eight monitor buses end on.
TEST_F(RelatedFixture, FiveOneToThreeOneWithBusGroupZero)
{
    put(kSceneSurroundMode, 0, P_kSceneSurroundMode::kSurroundMode, 2);
    for (std::uint32_t m = 0; m < 6; ++m)
        put(kMixType, m, P_kMixType::kMixTypeFix, 1);
    set(kSceneSurroundMode, 0, P_kSceneSurroundMode::kSurroundMode, 1);
    for (std::uint32_t m = 0; m < 4; ++m)
        EXPECT_EQ(get(kMixType, m, P_kMixType::kMixTypeFix), 1) << m;
    for (std::uint32_t m = 4; m < 8; ++m)
        EXPECT_EQ(get(kMixType, m, P_kMixType::kMixTypeFix), 0) << m;
    EXPECT_EQ(get(kInputToMix, 10, ToMix::kMix1On + 3 * 4), 1); // variable sends are on
    EXPECT_EQ(get(kSetupSurrMonitor, 0, P_kSetupSurrMonitor::kMonitorMatrix), 1);
    for (std::uint32_t b = 0; b < 8; ++b)
        EXPECT_EQ(get(kSetupSurrMoniBus, b, P_kSetupSurrMoniBus::kMonitorBusOn), 1) << b;
}

// One rule per surround mode: its buses (3.1: 4, 5.1: 6, 6.1: 7) start at mix 0 or, with the bus
// group on, mix 8; a mix pair has one type, so the mode fixes whole pairs (6.1: 8 mixes). The mode
// change fixes them and the exception keeps them fixed, the partner of 6.1's seventh bus included.
struct SurroundBusCase
{
    std::int32_t mode, group;
    std::uint32_t first, count; // count: the mixes whose type is fixed
};

class SurroundBusRule : public RelatedFixture, public ::testing::WithParamInterface<SurroundBusCase>
{
};

// For {3, 1, 8, 8}, the test checks that mixes 8 to 15 are fixed, that unfixing mix 15 is refused,
// and that fixing mix 16 is accepted.
TEST_P(SurroundBusRule, ModeFixesItsBusesAndTheExceptionKeepsThem)
{
    const SurroundBusCase c = GetParam();
    put(kSetupSurrBusGroup, 0, P_kSetupSurrBusGroup::kSurrBusGroup, c.group);
    set(kSceneSurroundMode, 0, P_kSceneSurroundMode::kSurroundMode, c.mode);
    for (std::uint32_t m = 0; m < 8; ++m)
        EXPECT_EQ(get(kMixType, c.first + m, P_kMixType::kMixTypeFix), m < c.count ? 1 : 0) << c.first + m;
    EXPECT_NE(set(kMixType, c.first + c.count - 1, P_kMixType::kMixTypeFix, 0), 0) << "a bus stays fixed";
    EXPECT_EQ(set(kMixType, c.first + c.count, P_kMixType::kMixTypeFix, 1), 0) << "the next mix is free";
}

INSTANTIATE_TEST_SUITE_P(Related, SurroundBusRule,
                         ::testing::Values(SurroundBusCase{1, 0, 0, 4}, SurroundBusCase{2, 0, 0, 6},
                                           SurroundBusCase{3, 0, 0, 8}, SurroundBusCase{3, 1, 8, 8},
                                           SurroundBusCase{2, 1, 8, 6}));

TEST_F(RelatedFixture, SixOneAssignsSevenBuses)
{
    namespace A = P_kSetupSurrBusAssign;
    // Pins the 6.1 column to parameter 2, the value the bus-count check below relies on.
    static_assert(A::kSurr61BusAssign == 2);
    // 6.1 slot 6 is the seventh bus and accepts an assignment, while slot 7 is refused.
    EXPECT_EQ(set(kSetupSurrBusAssign, 6, A::kSurr61BusAssign, 5), 0);
    EXPECT_NE(set(kSetupSurrBusAssign, 7, A::kSurr61BusAssign, 5), 0) << "6.1 has no eighth bus";
}

// The slots start as the identity, so assigning bus 4 to slot 1 finds bus 4 in slot 4 and swaps
// the two. Input 7's on-switches for mixes 1 and 4 are swapped with them.
TEST_F(RelatedFixture, BusAssignmentSwapsSlotsAndTheirSends)
{
    namespace A = P_kSetupSurrBusAssign;
    for (std::uint32_t s = 0; s < 6; ++s)
        put(kSetupSurrBusAssign, s, A::kSurr51BusAssign, int(s));
    put(kInputToMix, 7, ToMix::kMix1On + 3 * 1, 1);
    put(kInputToMix, 7, ToMix::kMix1On + 3 * 4, 0);
    set(kSetupSurrBusAssign, 1, A::kSurr51BusAssign, 4);
    EXPECT_EQ(get(kSetupSurrBusAssign, 1, A::kSurr51BusAssign), 4);
    EXPECT_EQ(get(kSetupSurrBusAssign, 4, A::kSurr51BusAssign), 1);
    EXPECT_EQ(get(kInputToMix, 7, ToMix::kMix1On + 3 * 1), 0);
    EXPECT_EQ(get(kInputToMix, 7, ToMix::kMix1On + 3 * 4), 1);
}

} // namespace
} // namespace relatedtest
