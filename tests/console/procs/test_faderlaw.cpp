// Tests of the fader law: positions, screen positions, drags, fades, the dB table and the conversions.
#include "console/procs/faderlaw.h"

#include <gtest/gtest.h>

using namespace NS_FaderLaw;

namespace {

struct LevelPosition
{
    std::uint16_t level;
    std::uint32_t position;
};

class FaderLawPosition : public ::testing::TestWithParam<LevelPosition>
{
};

TEST_P(FaderLawPosition, LevelToPositionAndBack)
{
    const auto c = GetParam();
    EXPECT_EQ(FadIntDatToPointCalc(c.level), c.position);
    EXPECT_EQ(FadPointToIntDatCalc(c.position * 16384), c.level);
}

// The ends of the four pieces of the law.
INSTANTIATE_TEST_SUITE_P(PieceEnds, FaderLawPosition,
                         ::testing::Values(LevelPosition{0, 0}, LevelPosition{123, 246}, LevelPosition{124, 252},
                                           LevelPosition{423, 2046}, LevelPosition{424, 2049},
                                           LevelPosition{623, 2646}, LevelPosition{624, 2652},
                                           LevelPosition{1023, 5046}));

TEST(FaderLaw, EveryLevelRoundTrips)
{
    for (int level = 0; level < kLevelCount; ++level)
        ASSERT_EQ(FadPointToIntDatCalc(FadIntDatToPointCalc(std::uint16_t(level)) * 16384), level) << level;
}

TEST(FaderLaw, InverseRoundsHalfUpWithinThePiece)
{
    // Half way between levels 1 (2) and 2 (4) rounds up; just below stays.
    EXPECT_EQ(FadPointToIntDatCalc(3 * 16384), 2);
    EXPECT_EQ(FadPointToIntDatCalc(3 * 16384 - 1), 1);
    // Beyond the travel: the top level.
    EXPECT_EQ(FadPointToIntDatCalc(6000u * 16384), 1023);
}

// The inverse rounds half up within each piece: exactly half way between two levels' positions
// gives the upper level, one fraction step below it the lower.
struct HalfWay
{
    std::uint32_t position14; // position x 16384
    std::uint16_t level;
};

class FaderLawHalfWay : public ::testing::TestWithParam<HalfWay>
{
};

TEST_P(FaderLawHalfWay, RoundsHalfUp)
{
    const HalfWay c = GetParam();
    EXPECT_EQ(FadPointToIntDatCalc(c.position14), c.level);
    EXPECT_EQ(FadPointToIntDatCalc(c.position14 - 1), c.level - 1);
}

INSTANTIATE_TEST_SUITE_P(EveryPiece, FaderLawHalfWay,
                         ::testing::Values(HalfWay{3 * 16384, 2},              // levels 1, 2 at 2, 4
                                           HalfWay{711 * 16384, 201},          // levels 200, 201 at 708, 714
                                           HalfWay{2278 * 16384 + 8192, 501},  // levels 500, 501 at 2277, 2280
                                           HalfWay{2047 * 16384 + 8192, 424},  // levels 423, 424 at 2046, 2049
                                           HalfWay{3711 * 16384, 801}));       // levels 800, 801 at 3708, 3714

struct ScreenCase
{
    std::uint16_t level;
    std::uint8_t screen;
};

class FaderLawView : public ::testing::TestWithParam<ScreenCase>
{
};

TEST_P(FaderLawView, LevelShowsAtScreenPosition)
{
    EXPECT_EQ(ViewFadPointCalc(GetParam().level, 255), GetParam().screen);
}

INSTANTIATE_TEST_SUITE_P(Height255, FaderLawView,
                         ::testing::Values(ScreenCase{0, 0}, ScreenCase{123, 12}, ScreenCase{424, 103},
                                           ScreenCase{800, 188}, ScreenCase{1023, 255}));

class FaderLawDrag : public ::testing::TestWithParam<ScreenCase>
{
};

TEST_P(FaderLawDrag, ScreenPositionGivesLevel)
{
    EXPECT_EQ(DragFadIntDatCalc(GetParam().screen, 255), GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(Height255, FaderLawDrag,
                         ::testing::Values(ScreenCase{10, 1}, ScreenCase{247, 50}, ScreenCase{585, 128},
                                           ScreenCase{1023, 255}, ScreenCase{0, 0}));

TEST(FaderLaw, DragOnZeroHeightDoesNotDivide)
{
    EXPECT_EQ(DragFadIntDatCalc(10, 0), 0);
}

struct FadeCase
{
    std::uint16_t target;
    std::uint16_t start;
    std::int32_t fadeTime;
    std::int32_t now; // the fade starts at 100
    std::uint16_t level;
};

class FaderLawFade : public ::testing::TestWithParam<FadeCase>
{
};

TEST_P(FaderLawFade, LevelDuringFade)
{
    const auto c = GetParam();
    EXPECT_EQ(NextFadPointCalc(c.target, c.start, 100, c.fadeTime, c.now), c.level);
}

INSTANTIATE_TEST_SUITE_P(
    Fades, FaderLawFade,
    ::testing::Values(FadeCase{1023, 0, 1000, 600, 582},   // half way along the travel (position 2523)
                      FadeCase{1023, 0, 1000, 1100, 1023}, // at the end
                      FadeCase{1023, 0, 1000, 5000, 1023}, // beyond the end
                      FadeCase{0, 1023, 1000, 600, 582},   // downwards, the same middle
                      FadeCase{1023, 0, 0, 100, 1023},     // no fade time
                      FadeCase{1023, 0, 1000, 50, 0},      // before the start
                      FadeCase{1023, 0, 200000, 100100, 582})); // long fade: the single-precision path

TEST(FaderLaw, DbTableFollowsLevelScaleA)
{
    const std::int16_t *t = fad_p10dB();
    EXPECT_EQ(t[0], -32768);
    EXPECT_EQ(t[1], -13800);
    EXPECT_EQ(t[2], -13500);
    EXPECT_EQ(t[15], -9600);
    EXPECT_EQ(t[16], -9500);
    EXPECT_EQ(t[34], -7780);
    EXPECT_EQ(t[224], -3990);
    EXPECT_EQ(t[423], -2000);
    EXPECT_EQ(t[424], -1995);
    EXPECT_EQ(t[823], 0);
    EXPECT_EQ(t[1023], 1000);
    for (int i = 2; i < kLevelCount; ++i)
        ASSERT_GT(t[i], t[i - 1]) << i;
}

TEST(FaderLaw, ConversionsServeOnlyFaderElements)
{
    for (short element : {38, 61, 80, 94, 110}) {
        int span = 255;
        EXPECT_EQ(faderConvertNonLinearToLinear(span, element, 0, 800), S_OK);
        EXPECT_EQ(span, 188);
        span = 0x1FF; // only the low 8 bits are the height
        EXPECT_EQ(faderConvertLinearToNonLinear(span, element, 7, 0x132), S_OK);
        EXPECT_EQ(span, 247);
    }
    int span = 255;
    EXPECT_EQ(faderConvertNonLinearToLinear(span, 39, 0, 800), E_FAIL);
    EXPECT_EQ(span, 255);
    EXPECT_EQ(faderConvertLinearToNonLinear(span, 39, 0, 50), E_FAIL);
    EXPECT_EQ(span, 255);
}

} // namespace
