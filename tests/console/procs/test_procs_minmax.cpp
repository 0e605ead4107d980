// Tests of the min/max procedures over the real map: ranges that follow other parameters, and the
// clamping of the set path inside those ranges.
#include "test_procfixture.h"

#include "console/procs/procs_minmax.h"
#include "console/procs/proctables.h"

#include <algorithm>

using namespace NS_LibMap;

namespace {

// Fixture that reads the range of one parameter as it stands in the current memory. Each test
// first writes the parameters that range depends on, then reads it.
class MinMaxProcs : public proctest::ProcFixture
{
protected:
    // The element call takes the parameter before the channel, while these helpers take the
    // channel first.
    std::int32_t minOf(std::uint32_t e, std::uint32_t ch, std::uint32_t p) { return el(e)->GetIndParamMin(p, ch); }
    std::int32_t maxOf(std::uint32_t e, std::uint32_t ch, std::uint32_t p) { return el(e)->GetIndParamMax(p, ch); }
};

// One month of one year, and the last day index that the DateTime day field should allow for it.
struct DayCase
{
    std::int32_t year; // from 2000
    std::int32_t month; // from 0
    std::int32_t lastDay; // from 0
};

class DayRanges : public MinMaxProcs, public ::testing::WithParamInterface<DayCase>
{
};

// The day maximum on channel 2 is read after the year (channel 0) and month (channel 1) are
// written. Then a set of day index 30 must succeed and be cut down to that maximum. With
// DayCase{100, 1, 27}, 2100 is not a leap year, so February ends at index 27 and the stored day is
// 27, not 30.
TEST_P(DayRanges, LastDayFollowsMonthAndLeapYear)
{
    const DayCase c = GetParam();
    put(kSceneDateTime, 0, 0, c.year);
    put(kSceneDateTime, 1, 0, c.month);
    EXPECT_EQ(maxOf(kSceneDateTime, 2, 0), c.lastDay);
    // Starting the day at 0 means the following get shows only what the set stored, not a value
    // left from an earlier case.
    put(kSceneDateTime, 2, 0, 0);
    // A return of 0 shows the set is accepted although 30 may lie above the range: the value is
    // clamped, not refused.
    EXPECT_EQ(set(kSceneDateTime, 2, 0, 30), 0);
    EXPECT_EQ(get(kSceneDateTime, 2, 0), c.lastDay) << "clamped to the month";
}

// The cases cover the century rule (2100 is not a leap year, 2000 is), the ordinary leap year 2004
// and the common year 2001. They also cover 31-day and 30-day months; for January and December,
// index 30 needs no clamping.
INSTANTIATE_TEST_SUITE_P(Months, DayRanges,
                         ::testing::Values(DayCase{100, 1, 27}, DayCase{0, 1, 28}, DayCase{4, 1, 28}, DayCase{1, 1, 27},
                                           DayCase{6, 0, 30}, DayCase{6, 3, 29}, DayCase{6, 11, 30}));

// From the fixture's starting memory, the year channel reaches 255, the month 11, channel 3
// reaches 23 and channel 5 reaches 59.
TEST_F(MinMaxProcs, DateTimeFieldRanges)
{
    EXPECT_EQ(maxOf(kSceneDateTime, 0, 0), 255);
    EXPECT_EQ(maxOf(kSceneDateTime, 1, 0), 11);
    EXPECT_EQ(maxOf(kSceneDateTime, 3, 0), 23);
    EXPECT_EQ(maxOf(kSceneDateTime, 5, 0), 59);
}

// Compressor ranges follow the type on the same channel. Type 2 allows a ratio up to 14 and a knee
// up to 89; type 0 allows a ratio up to 15 but a knee only up to 5. A mix compressor of type 3
// also caps its ratio at 14.
TEST_F(MinMaxProcs, CompressorRatioAndKneeFollowTheType)
{
    put(kInputComp, 3, P_kInputComp::kCompType, 2);
    EXPECT_EQ(maxOf(kInputComp, 3, P_kInputComp::kCompRatio), 14);
    EXPECT_EQ(maxOf(kInputComp, 3, P_kInputComp::kCompKnee), 89);
    put(kInputComp, 3, P_kInputComp::kCompType, 0);
    EXPECT_EQ(maxOf(kInputComp, 3, P_kInputComp::kCompRatio), 15);
    EXPECT_EQ(maxOf(kInputComp, 3, P_kInputComp::kCompKnee), 5);
    put(kMixComp, 1, P_kMixComp::kCompType, 3);
    EXPECT_EQ(maxOf(kMixComp, 1, P_kMixComp::kCompRatio), 14);
}

// The knee of a compressor of type 0 or 1 goes up to 5 on every compressor element; other types keep
// the element's own range.
struct KneeCase
{
    // Element and channel to test, the compressor type to write, and the knee maximum expected for
    // that type.
    std::uint32_t element, channel;
    std::int32_t type, kneeMax;
};

class KneeLimits : public MinMaxProcs, public ::testing::WithParamInterface<KneeCase>
{
};

TEST_P(KneeLimits, KneeFollowsTheType)
{
    const KneeCase c = GetParam();
    // The test uses the input compressor's indices on all four compressor elements. That is only
    // valid while the knee index is the same in every map, and this check stops the build if one
    // map differs.
    static_assert(int(P_kInputComp::kCompKnee) == int(P_kMixComp::kCompKnee)
                  && int(P_kMixComp::kCompKnee) == int(P_kMatrixComp::kCompKnee)
                  && int(P_kMatrixComp::kCompKnee) == int(P_kStereoComp::kCompKnee));
    // The same holds for the type index, which the test writes through the input compressor's
    // name.
    static_assert(int(P_kInputComp::kCompType) == int(P_kMixComp::kCompType)
                  && int(P_kMixComp::kCompType) == int(P_kMatrixComp::kCompType)
                  && int(P_kMatrixComp::kCompType) == int(P_kStereoComp::kCompType));
    put(c.element, c.channel, P_kInputComp::kCompType, c.type);
    EXPECT_EQ(maxOf(c.element, c.channel, P_kInputComp::kCompKnee), c.kneeMax);
    // Resetting the knee to 0 keeps the following get from seeing a value left by another case.
    put(c.element, c.channel, P_kInputComp::kCompKnee, 0);
    EXPECT_EQ(set(c.element, c.channel, P_kInputComp::kCompKnee, 80), 0);
    // Asking for 80 stores 80 when the limit is 89, and 5 when the type caps the knee at 5.
    EXPECT_EQ(get(c.element, c.channel, P_kInputComp::kCompKnee), std::min(80, c.kneeMax)) << "clamped to the knee limit";
}

// Types 0 and 1 on each of the four compressor elements give a knee limit of 5; type 2 or 3 keeps
// the limit at 89.
INSTANTIATE_TEST_SUITE_P(
    Compressors, KneeLimits,
    ::testing::Values(KneeCase{kInputComp, 3, 0, 5}, KneeCase{kInputComp, 3, 1, 5}, KneeCase{kInputComp, 3, 2, 89},
                      KneeCase{kMixComp, 1, 0, 5}, KneeCase{kMixComp, 1, 1, 5}, KneeCase{kMixComp, 1, 3, 89},
                      KneeCase{kMatrixComp, 6, 0, 5}, KneeCase{kMatrixComp, 6, 1, 5}, KneeCase{kMatrixComp, 6, 2, 89},
                      KneeCase{kStereoComp, 2, 0, 5}, KneeCase{kStereoComp, 2, 1, 5}, KneeCase{kStereoComp, 2, 3, 89}));

// With effect type 45 on unit 1, the first effect parameter reaches 8 and the next one 60, so each
// parameter slot gets its own maximum from the type.
TEST_F(MinMaxProcs, EffectParameterMaximumFollowsTheType)
{
    put(kEffect, 1, P_kEffect::kEffectType, 45);
    EXPECT_EQ(maxOf(kEffect, 1, P_kEffect::kEffectParam1), 8);
    EXPECT_EQ(maxOf(kEffect, 1, P_kEffect::kEffectParam1 + 1), 60);
}

// Library number ranges depend on the library channel: channel 0 runs from 0 to 500, channel 5
// starts at 1 and its last number reaches 199, and channel 1 stops at 99.
TEST_F(MinMaxProcs, LibraryNumbersByLibrary)
{
    EXPECT_EQ(minOf(kBackupLibrary, 0, P_kBackupLibrary::kLibNow), 0);
    EXPECT_EQ(maxOf(kBackupLibrary, 0, P_kBackupLibrary::kLibNow), 500);
    EXPECT_EQ(minOf(kBackupLibrary, 5, P_kBackupLibrary::kLibNow), 1);
    EXPECT_EQ(maxOf(kBackupLibrary, 5, P_kBackupLibrary::kLibLast), 199);
    EXPECT_EQ(maxOf(kBackupLibrary, 1, P_kBackupLibrary::kLibNow), 99);
}

// For each of the 12 libraries, the undo store number keeps the library's own minimum. Its maximum
// is the library's maximum only when the library reports undo-store support; otherwise the maximum
// equals the minimum, leaving a single choosable number.
TEST_F(MinMaxProcs, UndoNumbersArePinnedWithoutSupport)
{
    for (std::uint32_t l = 0; l < 12; ++l) {
        CLibraryBase &library = lib(l);
        const std::int32_t lo = minOf(kBackupLibrary, l, P_kBackupLibrary::kLibStoreUndoNum);
        const std::int32_t hi = maxOf(kBackupLibrary, l, P_kBackupLibrary::kLibStoreUndoNum);
        EXPECT_EQ(lo, library.GetLibNumMin()) << l;
        // A bit test, so other undo support bits do not open the range.
        if (library.GetUndoSupport() & NS_LibraryStore::kUndoStore)
            EXPECT_EQ(hi, library.GetLibNumMax()) << l;
        else
            EXPECT_EQ(hi, library.GetLibNumMin()) << l;
    }
}

// The graphic EQ gain range follows the limit type: type 3 gives -240 to 0, and type 0 gives -150
// to 150.
TEST_F(MinMaxProcs, GEQGainRangeFollowsTheLimitType)
{
    put(kGEQ, 4, P_kGEQ::kGEQLimitType, 3);
    EXPECT_EQ(minOf(kGEQ, 4, P_kGEQ::kGEQGain1), -240);
    EXPECT_EQ(maxOf(kGEQ, 4, P_kGEQ::kGEQGain1), 0);
    put(kGEQ, 4, P_kGEQ::kGEQLimitType, 0);
    EXPECT_EQ(minOf(kGEQ, 4, P_kGEQ::kGEQGain1), -150);
    EXPECT_EQ(maxOf(kGEQ, 4, P_kGEQ::kGEQGain1), 150);
}

TEST_F(MinMaxProcs, TimeCodeMaximumIsTheLastFrameOfTheDay)
{
    put(kSetupTCEventParams, 0, P_kSetupTCEventParams::kTCEventFrameRate, 4);
    // With frame rate 4 written, the start time maximum is expected to be the constant plus 25.
    EXPECT_EQ(maxOf(kSetupTCEventParams, 0, P_kSetupTCEventParams::kTCEventStartTime), 0x173B3AFF + 25);
}

// On user key 4, function 28 with first parameter 9 limits parameter 1 to 17 and parameter 2 to
// 10. Function 21 with first parameter 2 opens parameter 2 up to 0x7A7A7A7A.
TEST_F(MinMaxProcs, UserDefineRangesFollowFunctionAndFirstParameter)
{
    put(kSetupUserDefine, 4, P_kSetupUserDefine::kUdefFunc, 28);
    put(kSetupUserDefine, 4, P_kSetupUserDefine::kUdefParam1, 9);
    EXPECT_EQ(maxOf(kSetupUserDefine, 4, P_kSetupUserDefine::kUdefParam1), 17);
    EXPECT_EQ(maxOf(kSetupUserDefine, 4, P_kSetupUserDefine::kUdefParam2), 10);
    put(kSetupUserDefine, 4, P_kSetupUserDefine::kUdefFunc, 21);
    put(kSetupUserDefine, 4, P_kSetupUserDefine::kUdefParam1, 2);
    EXPECT_EQ(maxOf(kSetupUserDefine, 4, P_kSetupUserDefine::kUdefParam2), 0x7A7A7A7A);
}

// Function 7 with a first parameter other than 0: minimum 1, maximum 0.
TEST_F(MinMaxProcs, AMaximumBelowTheMinimumClampsToTheMinimum)
{
    // With first parameter 0, function 7 gives parameter 2 a range that holds 150, so the set
    // stores 150 unchanged.
    put(kSetupUserDefine, 4, P_kSetupUserDefine::kUdefFunc, 7);
    put(kSetupUserDefine, 4, P_kSetupUserDefine::kUdefParam1, 0);
    EXPECT_EQ(set(kSetupUserDefine, 4, P_kSetupUserDefine::kUdefParam2, 150), 0);
    EXPECT_EQ(get(kSetupUserDefine, 4, P_kSetupUserDefine::kUdefParam2), 150);
    put(kSetupUserDefine, 4, P_kSetupUserDefine::kUdefParam2, 0);
    // Changing the first parameter to 3 inverts the range of parameter 2, with a minimum of 1
    // above a maximum of 0.
    put(kSetupUserDefine, 4, P_kSetupUserDefine::kUdefParam1, 3);
    // ASSERT ends the test if the range is not inverted, because the last two checks only mean
    // something for a minimum of 1 and a maximum of 0.
    ASSERT_EQ(minOf(kSetupUserDefine, 4, P_kSetupUserDefine::kUdefParam2), 1);
    ASSERT_EQ(maxOf(kSetupUserDefine, 4, P_kSetupUserDefine::kUdefParam2), 0);
    // The set still returns 0 and stores 1: when the bounds cross, the minimum wins.
    EXPECT_EQ(set(kSetupUserDefine, 4, P_kSetupUserDefine::kUdefParam2, 5), 0);
    EXPECT_EQ(get(kSetupUserDefine, 4, P_kSetupUserDefine::kUdefParam2), 1);
}

// The slot format range depends on both the card in slot 1 and the DIO selection. Card 16 with
// selection 0 gives the high-Fs input format a minimum of 1; with slot 1 selected, the range is 0
// to 2. Card 11 gives the high-Fs output format a maximum of 0.
TEST_F(MinMaxProcs, SlotFormatRangesByCard)
{
    put(kBackupDIOSlot, 1, P_kBackupDIOSlot::kSlotCardID, 16);
    put(kSetupDIOParam, 0, 0, 0);
    EXPECT_EQ(minOf(kSetupSlotParam, 1, P_kSetupSlotParam::kSlotHighFsFormIn), 1);
    put(kSetupDIOParam, 0, 0, 9 + 8); // slot 1 selected
    EXPECT_EQ(minOf(kSetupSlotParam, 1, P_kSetupSlotParam::kSlotHighFsFormIn), 0);
    EXPECT_EQ(maxOf(kSetupSlotParam, 1, P_kSetupSlotParam::kSlotHighFsFormIn), 2);
    put(kBackupDIOSlot, 1, P_kBackupDIOSlot::kSlotCardID, 11);
    EXPECT_EQ(maxOf(kSetupSlotParam, 1, P_kSetupSlotParam::kSlotHighFsFormOut), 0);
}

// Indexes 5, 15 and 35 are bound to the compressor, date-time and user-define procedures. Every
// index from 1 to 35 has a procedure, and index 36 is the null terminator checked in the size
// test.
TEST(MinMaxTable, EveryIndexHasItsProcedure)
{
    EXPECT_EQ(NS_Procs::gMinMaxProcTable[5], &NS_Procs::CompMinMaxProc);
    EXPECT_EQ(NS_Procs::gMinMaxProcTable[15], &NS_Procs::DateTimeMinMaxProc);
    EXPECT_EQ(NS_Procs::gMinMaxProcTable[35], &NS_Procs::UserDefineMinMaxProc);
    for (int i = 1; i <= 35; ++i)
        EXPECT_NE(NS_Procs::gMinMaxProcTable[i], nullptr) << i;
}

} // namespace
