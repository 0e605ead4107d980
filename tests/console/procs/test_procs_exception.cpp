// Tests of the exception procedures over the real map: stepping, the operation lock, redirections,
// refusals and corrections made before a value is stored.
#include "test_procfixture.h"

#include "console/procs/procs_exception.h"
#include "console/procs/proctables.h"

#include <algorithm>
#include <iterator>

using namespace NS_LibMap;
using proctest::Events;

namespace {

namespace Lock = P_kBackupOperationLock;

class ExceptionProcs : public proctest::ProcFixture
{
protected:
    // Turns on the master parameter lock together with one specific lock parameter. Every refusal
    // test sets both.
    void lock(std::uint32_t which)
    {
        put(kBackupOperationLock, 0, Lock::kParameterLock, 1);
        put(kBackupOperationLock, 0, which, 1);
    }
};

// StepFrom(from, request, step) moves from the stored value in whole steps until it reaches or
// passes the request. For example, 0 toward 7 by 5 gives 5, which is short, then 10. From 20
// toward 11 by 10 it lands on 10. A request equal to the start leaves it at 3.
TEST(StepFrom, MovesInWholeStepsReachingOrPassingTheRequest)
{
    EXPECT_EQ(NS_Procs::StepFrom(0, 7, 5), 10);
    EXPECT_EQ(NS_Procs::StepFrom(0, -1, 5), -5);
    EXPECT_EQ(NS_Procs::StepFrom(3, 4, 5), 8);
    EXPECT_EQ(NS_Procs::StepFrom(3, 3, 5), 3);
    EXPECT_EQ(NS_Procs::StepFrom(-540, -531, 10), -530);
    EXPECT_EQ(NS_Procs::StepFrom(20, 11, 10), 10);
}

TEST_F(ExceptionProcs, EqGainStepsByFiveFromTheStoredValue)
{
    // From the stored 0, a request of 7 becomes 10, and the second set's request of -1 becomes -5.
    EXPECT_EQ(set(kInputEQ, 3, P_kInputEQ::kEQ1G, 7), 0);
    EXPECT_EQ(get(kInputEQ, 3, P_kInputEQ::kEQ1G), 10);
    // The raw reset makes the second set step from 0 rather than from 10.
    put(kInputEQ, 3, P_kInputEQ::kEQ1G, 0);
    EXPECT_EQ(set(kInputEQ, 3, P_kInputEQ::kEQ1G, -1), 0);
    EXPECT_EQ(get(kInputEQ, 3, P_kInputEQ::kEQ1G), -5);
}

TEST_F(ExceptionProcs, RelativeEditsOfSteppedParametersMoveOneStepPerUnit)
{
    // A delta of 2 moves two steps of five, so the gain reads 10 rather than 2.
    EXPECT_EQ(el(kInputEQ)->SetIndParamRelativeAndDirty(3, P_kInputEQ::kEQ1G, 2, 0x1FFF), 0);
    EXPECT_EQ(get(kInputEQ, 3, P_kInputEQ::kEQ1G), 10);
}

TEST_F(ExceptionProcs, OperationLockRefusesWithEvent44)
{
    put(kInputOn, 3, 0, 0);
    lock(Lock::kLockInChOn);
    // The lock refuses the change with -18, leaves the stored 0 in place and posts exactly one
    // refused event through the callback that ProcFixture installs.
    EXPECT_EQ(set(kInputOn, 3, 0, 1), -18);
    EXPECT_EQ(get(kInputOn, 3, 0), 0);
    EXPECT_EQ(Events::count(NS_Engine::kEventRefused), 1);
    // Another lock parameter does not refuse this change.
    put(kBackupOperationLock, 0, Lock::kLockInChOn, 0);
    put(kBackupOperationLock, 0, Lock::kLockOutChOn, 1);
    EXPECT_EQ(set(kInputOn, 3, 0, 1), 0);
}

// Scene entry 5 is stored with the channel on; the recall then restores it through the lock,
// without any refusal event.
TEST_F(ExceptionProcs, OperationLockLetsASceneRecallPass)
{
    put(kInputOn, 3, 0, 1);
    ASSERT_EQ(lib(0).Store(0, 0, 5, 0x1FFF), 0);
    put(kInputOn, 3, 0, 0);
    lock(Lock::kLockInChOn);
    ASSERT_EQ(lib(0).Recall(0, 0, 5, 0x1FFF, false), 0);
    EXPECT_EQ(get(kInputOn, 3, 0), 1);
    EXPECT_EQ(Events::count(NS_Engine::kEventRefused), 0);
}

// The lock procedure itself, asked while the scene library recalls: a post-recall hook of the scene
// library runs it with the lock in force.
std::int32_t s_lockDuringRecall = 1;
// Has the signature of a RecallProc. It runs the same request the test makes on the recalled
// elements and keeps the result for the test to check.
void askLockDuringRecall(CElement **e, LibParamRec *, std::uint32_t, bool, bool)
{
    ElemParamRec r{kInputOn, 3, 0, 1};
    s_lockDuringRecall = NS_Procs::InChOnExceptionProc(e, &r, 0x1FFF);
}

TEST_F(ExceptionProcs, OperationLockIsSkippedWhileTheSceneLibraryRecalls)
{
    // Copies the console's post-recall table and replaces slot 1 with the hook. The test expects
    // that slot to run when library 0 recalls.
    RecallProc post[NS_Procs::kPostRecallProcCount];
    std::copy(std::begin(NS_Procs::gPostRecallProcTable), std::end(NS_Procs::gPostRecallProcTable), post);
    post[1] = &askLockDuringRecall;
    TableGlobal t = NS_Procs::ConsoleTables();
    t.postRecallProcs = post;
    // SetUp already initialized the fixture's mixer with the default tables, so a fresh mixer is
    // built on the same memory blocks with the altered tables.
    m_mixer = std::make_unique<CConsoleMixerMemory>();
    ASSERT_EQ(m_mixer->Initialize(t, MemoryGlobal{m_scene.data(), m_library.data(), m_work.data(), m_overflow.data()},
                                  1, nullptr),
              0);
    ASSERT_EQ(lib(0).Store(0, 0, 5, 0x1FFF), 0);
    lock(Lock::kLockInChOn);
    ElemParamRec r{kInputOn, 3, 0, 1};
    EXPECT_EQ(NS_Procs::InChOnExceptionProc(elements(), &r, 0x1FFF), -18) << "outside a recall";
    // The sentinel is reset to 1, so a 0 afterwards can only have come from the hook running
    // during the recall.
    s_lockDuringRecall = 1;
    ASSERT_EQ(lib(0).Recall(0, 0, 5, 0x1FFF, false), 0);
    EXPECT_EQ(s_lockDuringRecall, 0);
}

struct EffectTypeCase
{
    std::int32_t type;
    std::int32_t result;
};

class EffectTypes : public proctest::ProcFixture, public ::testing::WithParamInterface<EffectTypeCase>
{
};

TEST_P(EffectTypes, UnknownTypesAnswerMinus12)
{
    const EffectTypeCase c = GetParam();
    // Pre-stores a different type (1 when the case is 0, otherwise 0), so each set is a real
    // change.
    put(kEffect, 2, P_kEffect::kEffectType, c.type == 0 ? 1 : 0);
    EXPECT_EQ(set(kEffect, 2, P_kEffect::kEffectType, c.type), c.result);
}

INSTANTIATE_TEST_SUITE_P(Types, EffectTypes,
                         ::testing::Values(EffectTypeCase{43, -12}, EffectTypeCase{48, -12}, EffectTypeCase{50, -12},
                                           EffectTypeCase{51, -12}, EffectTypeCase{62, -12},
                                           EffectTypeCase{42, 0}, EffectTypeCase{49, 0}, EffectTypeCase{52, 0},
                                           EffectTypeCase{61, 0}, EffectTypeCase{0, 0}));

TEST_F(ExceptionProcs, FixedMixSendLevelIsOnly823)
{
    // Mix 2 (send parameters 9-11: on, position, level) is fixed.
    put(kMixType, 2, P_kMixType::kMixTypeFix, 1);
    // Each mix has three send parameters, so mix 2's level sits six past mix 1's level.
    const std::uint32_t level = P_kInputToMix::kMix1Level + 3 * 2;
    put(kInputToMix, 0, level, 100);
    EXPECT_EQ(set(kInputToMix, 0, level, 500), -1);
    EXPECT_EQ(set(kInputToMix, 0, level, 823), 0);
    // Once it is 823 any other request leaves it unchanged.
    EXPECT_EQ(set(kInputToMix, 0, level, 823), -4);
    EXPECT_EQ(set(kInputToMix, 0, level, 500), -4);
    EXPECT_EQ(get(kInputToMix, 0, level), 823);
    // A variable mix takes any level.
    EXPECT_EQ(set(kInputToMix, 0, P_kInputToMix::kMix1Level, 500), 0);
}

TEST_F(ExceptionProcs, OutputSideEffectSourceMovesToTheOutputElement)
{
    // Starting with 30 gives the input side a previous value, so the move to 0 below is
    // observable.
    put(kPatchInEffectSrc, 1, 0, 30); // input side holds an input-range code
    // Code 90 set on the input side is moved: the input side reads 0 and the output element holds
    // 90.
    EXPECT_EQ(set(kPatchInEffectSrc, 1, 0, 90), 0);
    EXPECT_EQ(get(kPatchInEffectSrc, 1, 0), 0);
    EXPECT_EQ(get(kPatchOutEffectSrc, 1, 0), 90);
    // An input-side code stays where it is set.
    EXPECT_EQ(set(kPatchInEffectSrc, 2, 0, 40), 0);
    EXPECT_EQ(get(kPatchInEffectSrc, 2, 0), 40);
    EXPECT_EQ(get(kPatchOutEffectSrc, 2, 0), 0);
}

TEST_F(ExceptionProcs, HeadAmpPortUsedByAnotherUnitIsRefused)
{
    // Port 3 is taken by unit 2, so unit 5 is refused with -3 for it, while the free port 4 is
    // accepted.
    put(kSetupXR412, 2, P_kSetupXR412::kXR412Port, 3);
    EXPECT_EQ(set(kSetupXR412, 5, P_kSetupXR412::kXR412Port, 3), -3);
    EXPECT_EQ(set(kSetupXR412, 5, P_kSetupXR412::kXR412Port, 4), 0);
}

TEST_F(ExceptionProcs, StereoMonoOfTheFirstPairCannotChange)
{
    const std::int32_t v0 = get(kStereoMono, 0, 0);
    // Each set flips the current value, so it is always a real change. Channel 0's flip is refused
    // with -3, and channel 2's is accepted.
    EXPECT_EQ(set(kStereoMono, 0, 0, v0 ? 0 : 1), -3);
    const std::int32_t v2 = get(kStereoMono, 2, 0);
    EXPECT_EQ(set(kStereoMono, 2, 0, v2 ? 0 : 1), 0);
}

TEST_F(ExceptionProcs, StereoInputsCannotBeUnpaired)
{
    put(kInputPair, 50, 0, 1);
    // Unpairing channel 50 is refused with -1, while channel 10 may be unpaired.
    EXPECT_EQ(set(kInputPair, 50, 0, 0), -1);
    put(kInputPair, 10, 0, 1);
    EXPECT_EQ(set(kInputPair, 10, 0, 0), 0);
}

struct TimeCodeCase
{
    std::int32_t rateEntry;
    std::int32_t frames;
    std::int32_t stored;
};

class TimeCodes : public proctest::ProcFixture, public ::testing::WithParamInterface<TimeCodeCase>
{
};

// Hours, minutes, seconds and frames from the high byte down.
TEST_P(TimeCodes, FramesAtOrAboveTheRateAreClipped)
{
    const TimeCodeCase c = GetParam();
    put(kSetupTCEventParams, 0, P_kSetupTCEventParams::kTCEventFrameRate, c.rateEntry);
    // Ten hours sit in the top byte, with minutes and seconds at zero. The frames are OR'd into
    // the low byte, so only the frame byte differs between the request and the stored value.
    const std::int32_t tc = 10 << 24;
    EXPECT_EQ(set(kSetupTCEventParams, 0, P_kSetupTCEventParams::kTCEventStartTime, tc | c.frames), 0);
    EXPECT_EQ(get(kSetupTCEventParams, 0, P_kSetupTCEventParams::kTCEventStartTime), tc | c.stored);
}

// Rate entry 0 clips to 29, entry 2 to 28, entry 4 to 24 (a request of 24 is kept as is), and
// entry 5 to 23.
INSTANTIATE_TEST_SUITE_P(Rates, TimeCodes,
                         ::testing::Values(TimeCodeCase{0, 31, 29}, TimeCodeCase{0, 30, 29}, TimeCodeCase{0, 29, 29},
                                           TimeCodeCase{2, 29, 28}, TimeCodeCase{4, 25, 24}, TimeCodeCase{4, 24, 24},
                                           TimeCodeCase{5, 24, 23}));

TEST_F(ExceptionProcs, BackupFaderIsStoredInTheRealFader)
{
    // A set of the backup input fader on channel 4 writes the live fader, and so does a set of DCA
    // backup 1.
    EXPECT_EQ(set(kBackupInputFader, 4, 0, 600), 0);
    EXPECT_EQ(get(kInputFader, 4, 0), 600);
    EXPECT_EQ(set(kBackupDCAFader, 1, 0, 500), 0);
    EXPECT_EQ(get(kDCAFader, 1, 0), 500);
}

TEST_F(ExceptionProcs, InhibitedAndPreviewSwitchesAlwaysRefuse)
{
    // The flip is refused with -3 whichever way it goes, as is the DCA assign number's flip.
    EXPECT_EQ(set(kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectPreview,
                  get(kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectPreview) ? 0 : 1),
              -3);
    EXPECT_EQ(set(kDCAAssignNum, 0, 0, get(kDCAAssignNum, 0, 0) ? 0 : 1), -3);
}

TEST_F(ExceptionProcs, EffectReturnsTakeOnlyTheDefault)
{
    const std::int32_t def = el(kInputDelay)->GetIndParamDefault(0);
    // Channel 60 accepts only the default and refuses anything else with -1, while channel 10
    // takes a non-default value.
    EXPECT_EQ(set(kInputDelay, 60, 0, def ? 0 : 1), -1);
    EXPECT_EQ(set(kInputDelay, 10, 0, def ? 0 : 1), 0);
}

TEST_F(ExceptionProcs, IndexNineteenIsEmpty)
{
    // Pins table positions: slot 19 holds no procedure, slot 26 holds the gain procedure and slot
    // 67 the WC procedure.
    EXPECT_EQ(NS_Procs::gExceptionProcTable[19], nullptr);
    EXPECT_EQ(NS_Procs::gExceptionProcTable[26], &NS_Procs::GainExceptionProc);
    EXPECT_EQ(NS_Procs::gExceptionProcTable[67], &NS_Procs::WCExceptionProc);
}

} // namespace
