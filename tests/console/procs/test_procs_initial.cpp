// Tests of the factory and initial procedures: the state after a power-on reset, port names, patch
// counters, recall-safe counters and the backups derived from the live controls.
#include "test_procfixture.h"

#include "console/procs/procs_initial.h"
#include "console/procs/proctables.h"

#include <string>

using namespace NS_LibMap;

namespace {

class InitialProcs : public proctest::ProcFixture
{
protected:
    // A port name is packed four characters to a 32-bit value, high byte first, so the top byte
    // becomes the first character.
    std::string portName(std::uint32_t e, std::uint32_t ch)
    {
        const std::uint32_t v = std::uint32_t(get(e, ch, 0));
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    }
    // Runs the initial procedure over every element without a power-on reset, so the values stored
    // before it are the inputs it derives from.
    void initial() { NS_Procs::mem_InitialProc(elements()); }
};

TEST_F(InitialProcs, PowerOnResetSetsTheFactoryState)
{
    put(kBackupOperationLock, 0, P_kBackupOperationLock::kParameterLock, 1);
    put(kBackupOperationLock, 0, P_kBackupOperationLock::kLockInChOn, 1);
    put(kBackupOperationLock, 0, P_kBackupOperationLock::kConsolePassword1, 1234);
    put(kSetupPreference, 20, 0, 1);
    // The reset clears the lock and preference 20 that were set just before, and it writes the
    // factory values checked below.
    m_mixer->PowerOnReset(false);
    EXPECT_EQ(get(kBackupOperationLock, 0, P_kBackupOperationLock::kParameterLock), 0);
    EXPECT_EQ(get(kBackupOperationLock, 0, P_kBackupOperationLock::kLockInChOn), 0);
    EXPECT_EQ(get(kSetupPreference, 20, 0), 0);
    EXPECT_EQ(get(kSetupPreference, 0, 0), 1);
    EXPECT_EQ(get(kSetupPreference, 37, 0), 1);
    // All four paste filters, input and output, global and not, read 1 on channel 0 after the
    // reset.
    for (std::uint32_t e : {kSetupPasteFilterIn, kSetupPasteFilterOut, kSetupGlobalPasteFilterIn, kSetupGlobalPasteFilterOut})
        EXPECT_EQ(get(e, 0, 0), 1) << e;
    EXPECT_EQ(get(kSetupPreferenceByte, 2, 0), 5);
    EXPECT_EQ(get(kSetupDCAAssign, 3, P_kSetupDCAAssign::kDCAAssign1 + 2), 67);
    EXPECT_EQ(get(kSetupSurrBusAssign, 5, P_kSetupSurrBusAssign::kSurr51BusAssign), 5);
    EXPECT_EQ(get(kSetupDIOCascadeIO, 25, P_kSetupDIOCascadeIO::kDIOCascadeInSource), 1);
    EXPECT_EQ(get(kXR412Host, 0, 0), 1);
    EXPECT_EQ(get(kBackupLibraryVersion, 12, 0), 1);
}

struct PortNameCase
{
    std::uint32_t element, channel;
    const char *name;
};

class PortNames : public InitialProcs, public ::testing::WithParamInterface<PortNameCase>
{
};

TEST_P(PortNames, FactoryNames)
{
    // Writes every factory port name before the single channel under test is read.
    NS_Procs::PortNameFactoryProc(elements());
    EXPECT_EQ(portName(GetParam().element, GetParam().channel), GetParam().name);
}

// One-digit numbers are space-padded ("AD 1") and two-digit ones fill the field ("AD10"). From
// channel 48 the AD names switch to stereo names. Slot inputs count sixteen to a slot, so channel
// 9 is "S110" and channel 16 is "S2 1".
INSTANTIATE_TEST_SUITE_P(
    Names, PortNames,
    ::testing::Values(PortNameCase{kSetupPortNameAD, 0, "AD 1"}, PortNameCase{kSetupPortNameAD, 8, "AD 9"},
                      PortNameCase{kSetupPortNameAD, 9, "AD10"}, PortNameCase{kSetupPortNameAD, 19, "AD20"},
                      PortNameCase{kSetupPortNameAD, 47, "AD48"}, PortNameCase{kSetupPortNameAD, 48, "ST1L"},
                      PortNameCase{kSetupPortNameAD, 55, "ST4R"}, PortNameCase{kSetupPortNameSlotIn, 9, "S110"},
                      PortNameCase{kSetupPortNameSlotIn, 15, "S116"}, PortNameCase{kSetupPortNameSlotIn, 16, "S2 1"},
                      PortNameCase{kSetupPortNameSlotOut, 63, "S416"}, PortNameCase{kSetupPortNameD2TrIn, 3, "2D2R"},
                      PortNameCase{kSetupPortNameD2TrOut, 0, "2D1L"}, PortNameCase{kSetupPortNameA2Tr, 2, "2A2L"}));

TEST_F(InitialProcs, InputPortCountsHowManyInputsTakeIt)
{
    put(kPatchInInput, 0, 0, 7);
    put(kPatchInInput, 5, 0, 7);
    put(kPatchInInput, 6, 0, 8);
    // Two inputs take port 7 and one takes port 8, so the counts are 2 and 1.
    initial();
    EXPECT_EQ(get(kBackupPatchAssignIn, 7, 0), 2);
    EXPECT_EQ(get(kBackupPatchAssignIn, 8, 0), 1);
    put(kPatchInInput, 5, 0, 9);
    // After channel 5 moves to port 9, port 7 reads 1 rather than 2 or 3, so each run recounts
    // from zero instead of adding to the old count.
    initial();
    EXPECT_EQ(get(kBackupPatchAssignIn, 7, 0), 1) << "no stale count";
}

TEST_F(InitialProcs, OutputSourcesCountInTheCommonNumbering)
{
    put(kPatchInEffectSrc, 0, 0, 30);
    put(kPatchOutGEQSrc, 2, 0, 3);
    initial();
    // Effect source code 30 is counted at 98 and GEQ code 3 at 95, matching what the converters
    // below return.
    EXPECT_EQ(get(kBackupPatchAssignOut, 98, 0), 1);
    EXPECT_EQ(get(kBackupPatchAssignOut, 95, 0), 1);
    put(kPatchInEffectSrc, 0, 0, 0);
    put(kPatchOutGEQSrc, 2, 0, 0);
    initial();
    EXPECT_EQ(get(kBackupPatchAssignOut, 98, 0), 0) << "no stale count";
    EXPECT_EQ(get(kBackupPatchAssignOut, 95, 0), 0);
}

TEST(PatchConverters, EffectAndGEQNumberings)
{
    // Code 24 keeps its value in the common numbering, while effect code 30 becomes 98. GEQ code 0
    // stays 0 and code 3 becomes 95.
    EXPECT_EQ(NS_Procs::ConvertTBL16ToTBL17(24), 24);
    EXPECT_EQ(NS_Procs::ConvertTBL16ToTBL17(30), 98);
    EXPECT_EQ(NS_Procs::ConvertTBL18ToTBL17(0), 0);
    EXPECT_EQ(NS_Procs::ConvertTBL18ToTBL17(3), 95);
}

TEST_F(InitialProcs, BackupsFollowTheLiveControls)
{
    put(kInputFader, 12, 0, 812);
    put(kDCAFader, 3, 0, 400);
    put(kInputPan, 12, P_kInputPan::kChannelPan, -20);
    // The backup fader, backup DCA fader and backup pan are copied from the live controls.
    initial();
    EXPECT_EQ(get(kBackupInputFader, 12, 0), 812);
    EXPECT_EQ(get(kBackupDCAFader, 3, 0), 400);
    EXPECT_EQ(get(kBackupInputPan, 12, P_kBackupInputPan::kChannelPan), -20);
}

TEST_F(InitialProcs, RecallSafeCountersCountOnSwitchesAndModeBits)
{
    // Every mode starts at "all" (0x01): clear them so that the counts below stand alone.
    for (std::uint32_t e : {kSetupRecallSafeIn, kSetupRecallSafeMix, kSetupRecallSafeMatrix, kSetupRecallSafeStereo})
        for (std::uint32_t ch = 0; ch < el(e)->GetNumChannels(); ++ch)
            put(e, ch, P_kSetupRecallSafeIn::kRecallSafeMode, 0);
    // Apart from the cleared modes, the only inputs are the on switches of channels 1 and 2,
    // channel 2's mode 0x81, mix 4's mode 0x02 and head-amp safe 70. The expected counts below
    // come from these alone.
    put(kSetupRecallSafeIn, 1, P_kSetupRecallSafeIn::kRecallSafeOn, 1);
    put(kSetupRecallSafeIn, 2, P_kSetupRecallSafeIn::kRecallSafeOn, 1);
    put(kSetupRecallSafeIn, 2, P_kSetupRecallSafeIn::kRecallSafeMode, 0x80 | 0x01);
    put(kSetupRecallSafeMix, 4, P_kSetupRecallSafeMix::kRecallSafeMode, 0x02);
    put(kSetupRecallSafeHA, 70, 0, 1);
    initial();
    // Input counter 0 counts the two on switches. Input counters 1, 9 and 10 each count one,
    // output counter 3 counts one (from the mix's mode), and output counter 0 stays empty.
    EXPECT_EQ(get(kBackupNumRecallSafe, 0, P_kBackupNumRecallSafe::kActiveNumInput), 2);
    EXPECT_EQ(get(kBackupNumRecallSafe, 1, P_kBackupNumRecallSafe::kActiveNumInput), 1);
    EXPECT_EQ(get(kBackupNumRecallSafe, 9, P_kBackupNumRecallSafe::kActiveNumInput), 1);
    EXPECT_EQ(get(kBackupNumRecallSafe, 10, P_kBackupNumRecallSafe::kActiveNumInput), 1);
    EXPECT_EQ(get(kBackupNumRecallSafe, 3, P_kBackupNumRecallSafe::kActiveNumOutput), 1) << "EQ of an output";
    EXPECT_EQ(get(kBackupNumRecallSafe, 0, P_kBackupNumRecallSafe::kActiveNumOutput), 0);
}

TEST_F(InitialProcs, UserDefineBankIsResetOnItsOnlyChannel)
{
    // The reset below is checked on channel 0, which is the only channel the element has.
    ASSERT_EQ(el(kSetupUserDefineBank)->GetNumChannels(), 1u);
    put(kSetupUserDefineBank, 0, 0, 2);
    initial();
    EXPECT_EQ(get(kSetupUserDefineBank, 0, 0), 0);
}

TEST_F(InitialProcs, LibraryNowFollowsLast)
{
    // The initial procedure copies last to now, so 17 in row 4's last appears in its now.
    put(kBackupLibrary, 4, P_kBackupLibrary::kLibLast, 17);
    initial();
    EXPECT_EQ(get(kBackupLibrary, 4, P_kBackupLibrary::kLibNow), 17);
}

} // namespace
