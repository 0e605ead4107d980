// Tests of the setup and system related procedures: the calendar clip, MIDI port ownership, the external engine's
// port, time-code frames, the cascade switch, paste filters, output trims, remotes and the model name.
#include "test_relatedfixture.h"

namespace relatedtest {
namespace {

namespace DT = P_kSceneDateTime;

struct DayCase
{
    const char *name;
    // The year counts from 2000, so 0 is 2000, 4 is a leap year and 100 is a century year. Months
    // and days start at 0, so month 1 is February and day 27 is its 28th.
    int year, month, day;
    int expect;
};

class DateClip : public RelatedFixture, public ::testing::WithParamInterface<DayCase>
{
};

TEST_P(DateClip, DayIsClippedToTheMonth)
{
    const DayCase &c = GetParam();
    put(kSceneDateTime, 0, DT::kDateTime, c.year);
    put(kSceneDateTime, 2, DT::kDateTime, c.day);
    set(kSceneDateTime, 1, DT::kDateTime, c.month);
    EXPECT_EQ(get(kSceneDateTime, 1, DT::kDateTime), c.month);
    EXPECT_EQ(get(kSceneDateTime, 2, DT::kDateTime), c.expect);
}

// Day 30 in February becomes 27 in a common year and 28 in a leap year. Year 100 is a century year
// and not a leap year, while year 0 is a leap year. In April, month 3, the day becomes 29. Day 10
// fits every month and stays.
INSTANTIATE_TEST_SUITE_P(Related, DateClip,
                         ::testing::Values(DayCase{"February", 5, 1, 30, 27}, DayCase{"LeapFebruary", 4, 1, 30, 28},
                                           DayCase{"CenturyFebruary", 100, 1, 30, 27},
                                           DayCase{"Year2000February", 0, 1, 30, 28}, DayCase{"April", 5, 3, 30, 29},
                                           DayCase{"EarlyDayStays", 5, 1, 10, 10}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RelatedFixture, YearChangeClipsTheLeapDay)
{
    put(kSceneDateTime, 0, DT::kDateTime, 4);
    put(kSceneDateTime, 1, DT::kDateTime, 1);
    put(kSceneDateTime, 2, DT::kDateTime, 28);
    set(kSceneDateTime, 0, DT::kDateTime, 5);
    EXPECT_EQ(get(kSceneDateTime, 2, DT::kDateTime), 27);
}

TEST_F(RelatedFixture, HostPortOnTerminalOneTakesItFromReceiveAndTransmit)
{
    put(kSetupMIDIRx, 0, P_kSetupMIDIRx::kMIDIRxTerminal, 1);
    put(kSetupMIDIRx, 0, P_kSetupMIDIRx::kMIDIRxPortNum, 3);
    put(kSetupMIDITx, 0, P_kSetupMIDITx::kMIDITxTerminal, 1);
    put(kSetupMIDITx, 0, P_kSetupMIDITx::kMIDITxPortNum, 7);
    put(kSetupMIDIThruPort, 1, P_kSetupMIDIThruPort::kMIDIThruTerminal, 2);
    set(kSetupOrvantaPort, 0, P_kSetupOrvantaPort::kMIDIOrvantaTerminal, 1);
    EXPECT_EQ(get(kSetupMIDIRx, 0, P_kSetupMIDIRx::kMIDIRxTerminal), 0);
    EXPECT_EQ(get(kSetupMIDIRx, 0, P_kSetupMIDIRx::kMIDIRxPortNum), 0);
    EXPECT_EQ(get(kSetupMIDITx, 0, P_kSetupMIDITx::kMIDITxTerminal), 0);
    EXPECT_EQ(get(kSetupMIDIThruPort, 1, P_kSetupMIDIThruPort::kMIDIThruTerminal), 2);
}

TEST_F(RelatedFixture, EnginePortFollowsTheCardInTheInputSlot)
{
    namespace R = P_kRKXSetup;
    // A card with ID 19 in slot 1 lets input port 2 become the engine port. Input port 1 points at
    // slot 0, which holds no such card, so the engine port is cleared to 0.
    put(kBackupDIOSlot, 1, P_kBackupDIOSlot::kSlotCardID, 19);
    set(kRKXSetup, 0, R::kRKXInPort, 2);
    EXPECT_EQ(get(kRKXSetup, 0, R::kRKXPort), 2);
    set(kRKXSetup, 0, R::kRKXInPort, 1); // slot 0 holds no engine card
    EXPECT_EQ(get(kRKXSetup, 0, R::kRKXPort), 0);
}

TEST_F(RelatedFixture, FrameRateClipsStoredFrames)
{
    namespace T = P_kSetupTCEventParams;
    // Only the low byte, the frame count, is clipped by the rate change. Here 27 becomes 23, the
    // upper bytes stay, and the offset of 24 becomes 23 too.
    put(kSetupTCEventParams, 0, T::kTCEventStartTime, 0x01020300 | 27);
    put(kSetupTCEventParams, 0, T::kTCEventOffsetTime, 24);
    set(kSetupTCEventParams, 0, T::kTCEventFrameRate, 5);
    EXPECT_EQ(get(kSetupTCEventParams, 0, T::kTCEventStartTime), 0x01020300 | 23);
    EXPECT_EQ(get(kSetupTCEventParams, 0, T::kTCEventOffsetTime), 23);
    put(kSetupTCEventParams, 0, T::kTCEventStartTime, 23);
    set(kSetupTCEventParams, 0, T::kTCEventFrameRate, 4);
    set(kSetupTCEventParams, 0, T::kTCEventFrameRate, 5);
    // A frame count already within both rates, 23, survives a change of rate and a change back.
    EXPECT_EQ(get(kSetupTCEventParams, 0, T::kTCEventStartTime), 23);
}

TEST_F(RelatedFixture, CascadeModeChangeSwitchesTheCascadeOff)
{
    namespace C = P_kSetupDIOCascade;
    put(kSetupDIOCascade, 0, C::kDIOCascadeOn, 1);
    set(kSetupDIOCascade, 0, C::kDIOCascadeMode, 1);
    // Changing the cascade mode stores the new mode and switches the cascade off.
    EXPECT_EQ(get(kSetupDIOCascade, 0, C::kDIOCascadeOn), 0);
    EXPECT_EQ(get(kSetupDIOCascade, 0, C::kDIOCascadeMode), 1);
}

TEST_F(RelatedFixture, CascadeInputSourceClearsTheConflictingChannels)
{
    namespace C = P_kSetupDIOCascadeIO;
    for (std::uint32_t ch : {3u, 15u, 20u, 26u, 24u})
        put(kSetupDIOCascadeIO, ch, C::kDIOCascadeInSource, 1);
    set(kSetupDIOCascadeIO, 8, C::kDIOCascadeInSource, 1);
    // Setting channel 8's source clears channels 20 and 26 but leaves 24. Setting channel 3's
    // source afterwards clears channel 15.
    EXPECT_EQ(get(kSetupDIOCascadeIO, 20, C::kDIOCascadeInSource), 0);
    EXPECT_EQ(get(kSetupDIOCascadeIO, 26, C::kDIOCascadeInSource), 0);
    EXPECT_EQ(get(kSetupDIOCascadeIO, 24, C::kDIOCascadeInSource), 1);
    set(kSetupDIOCascadeIO, 3, C::kDIOCascadeInSource, 0);
    set(kSetupDIOCascadeIO, 3, C::kDIOCascadeInSource, 1);
    EXPECT_EQ(get(kSetupDIOCascadeIO, 15, C::kDIOCascadeInSource), 0);
}

TEST_F(RelatedFixture, PasteFilterAllAndSingleCategoriesExcludeEachOther)
{
    namespace F = P_kSetupPasteFilterIn;
    put(kSetupPasteFilterIn, 4, F::kPasteFilter, 1);
    put(kSetupPasteFilterIn, 13, F::kPasteFilter, 1);
    set(kSetupPasteFilterIn, 0, F::kPasteFilter, 1);
    // Turning on category 0, the all category, clears the single categories 4 and 13. Turning on
    // single category 5 then clears category 0.
    EXPECT_EQ(get(kSetupPasteFilterIn, 4, F::kPasteFilter), 0);
    EXPECT_EQ(get(kSetupPasteFilterIn, 13, F::kPasteFilter), 0);
    set(kSetupPasteFilterIn, 5, F::kPasteFilter, 1);
    EXPECT_EQ(get(kSetupPasteFilterIn, 0, F::kPasteFilter), 0);
    put(kMixPair, 2, P_kMixPair::kPair, 1);
    set(kSetupPasteFilterIn, 26, F::kPasteFilter, 1); // mix 2 is paired
    // Because mix 2 is paired, setting category 26 also sets category 27.
    EXPECT_EQ(get(kSetupPasteFilterIn, 27, F::kPasteFilter), 1);
}

TEST_F(RelatedFixture, OutputTrimInitialiseIsATrigger)
{
    namespace T = P_kBackupOutTrimParam;
    put(kBackupOutTrimLevel, 0, P_kBackupOutTrimLevel::kOutPortLevel, 5);
    put(kBackupOutTrimLevel, 110, P_kBackupOutTrimLevel::kOutPortLevel, 5);
    // The initialise switch acts as a trigger. It reports kUnchanged and stays 0, yet it resets
    // the output levels of ports 0 and 110.
    EXPECT_EQ(set(kBackupOutTrimParam, 0, T::kOutPortTrimInit, 1), NS_Engine::kUnchanged);
    EXPECT_EQ(get(kBackupOutTrimParam, 0, T::kOutPortTrimInit), 0);
    EXPECT_EQ(get(kBackupOutTrimLevel, 0, P_kBackupOutTrimLevel::kOutPortLevel), 0);
    EXPECT_EQ(get(kBackupOutTrimLevel, 110, P_kBackupOutTrimLevel::kOutPortLevel), 0);
}

TEST_F(RelatedFixture, OneLearnModeAtATime)
{
    namespace R = P_kSetupRemote;
    put(kSetupRemote, 2, R::kSetupRemoteFdLearn, 1);
    set(kSetupRemote, 0, R::kSetupRemoteOnLearn, 1);
    // Switching on one learn mode clears the fader learn mode on channel 2, so only one stays
    // active.
    EXPECT_EQ(get(kSetupRemote, 2, R::kSetupRemoteFdLearn), 0);
    EXPECT_EQ(get(kSetupRemote, 0, R::kSetupRemoteOnLearn), 1);
}

TEST_F(RelatedFixture, ModelNameSetsTheHostId)
{
    namespace M = P_kBackupModelName;
    put(kBackupModelName, 0, M::kModelName1, 0x4B414C4F);
    set(kBackupModelName, 0, M::kModelName2, 0x2D5A5420);
    // The second name word is set after the first is stored. This pair of words gives host ID 1,
    // and changing the second word drops it to 0.
    EXPECT_EQ(get(kXR412Host, 0, P_kXR412Host::kXR412HostID), 1);
    set(kBackupModelName, 0, M::kModelName2, 0x2D5A5421);
    EXPECT_EQ(get(kXR412Host, 0, P_kXR412Host::kXR412HostID), 0);
}

TEST_F(RelatedFixture, EditedLibraryTitleSetsTheTitleFlag)
{
    set(kBackupLibraryTitle, 6, P_kBackupLibraryTitle::kTitle2, 0x41424344);
    // Editing one title word sets the edit flag and also marks the fourth title word dirty.
    EXPECT_EQ(get(kBackupLibrary, 6, P_kBackupLibrary::kLibEditTitleFlag), 1);
    EXPECT_NE(el(kBackupLibraryTitle)->GetIndParamDirty(6, P_kBackupLibraryTitle::kTitle4, NS_Engine::kAllConsumers, false),
              0);
}

} // namespace
} // namespace relatedtest
