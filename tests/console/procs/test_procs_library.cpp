// Tests of the store and recall procedures of the channel, patch and head-amp libraries, over the
// real map and the real library store.
#include "test_procfixture.h"

#include "console/engine/ccollectionbase.h"
#include "console/procs/procs_library.h"
#include "console/procs/proctables.h"

#include <set>

using namespace NS_LibMap;

namespace {

// These are library numbers for lib(): input channel 3, output channel 4, output patch 2 and head
// amp 11. The scene library is lib(0).
constexpr std::uint32_t kInCh = 3, kOutCh = 4, kOutPatch = 2, kHeadAmp = 11;

class LibraryProcs : public proctest::ProcFixture
{
protected:
    std::int32_t store(std::uint32_t l, std::uint16_t variant, std::uint16_t ch, std::uint16_t n)
    {
        // Both wrappers pass mask 0x1FFF, and a recall always passes false as the last argument.
        return lib(l).Store(variant, ch, n, 0x1FFF);
    }
    std::int32_t recall(std::uint32_t l, std::uint16_t variant, std::uint16_t ch, std::uint16_t n)
    {
        return lib(l).Recall(variant, ch, n, 0x1FFF, false);
    }
};

TEST_F(LibraryProcs, InputChannelRecallKeepsPanModeAttenuatorAndDelay)
{
    put(kInputPan, 3, P_kInputPan::kPanMode, 1);
    put(kInputAttenuator, 3, 0, 1);
    put(kInputDelay, 3, 1, 1);
    put(kInputFader, 3, 0, 500);
    ASSERT_EQ(store(kInCh, 0, 3, 50), 0);
    put(kInputPan, 3, P_kInputPan::kPanMode, 2);
    put(kInputAttenuator, 3, 0, 0);
    put(kInputDelay, 3, 1, 0);
    put(kInputFader, 3, 0, 100);
    // The recall brings back the stored fader of 500, while pan mode, attenuator and delay
    // parameter 1 keep the values changed after the store.
    ASSERT_EQ(recall(kInCh, 0, 3, 50), 0);
    EXPECT_EQ(get(kInputFader, 3, 0), 500) << "the entry was recalled";
    EXPECT_EQ(get(kInputPan, 3, P_kInputPan::kPanMode), 2);
    EXPECT_EQ(get(kInputAttenuator, 3, 0), 0);
    EXPECT_EQ(get(kInputDelay, 3, 1), 0);
}

TEST_F(LibraryProcs, InputChannelEntryZeroPansAPairedOddChannelRight)
{
    put(kInputPair, 5, 0, 1);
    put(kInputPan, 5, P_kInputPan::kChannelPan, 0);
    // Entry 0 is recalled onto channel 5 after pairing it. The pan ends at the channel's maximum,
    // and the backup pan follows.
    ASSERT_EQ(recall(kInCh, 0, 5, 0), 0);
    // The maximum is read per channel rather than written as a number, so the expectation follows
    // the descriptor.
    const std::int32_t right = el(kInputPan)->GetIndParamMax(P_kInputPan::kChannelPan, 5);
    EXPECT_EQ(get(kInputPan, 5, P_kInputPan::kChannelPan), right);
    EXPECT_EQ(get(kBackupInputPan, 5, P_kBackupInputPan::kChannelPan), right) << "the pan's related procedure ran";
}

// The channel leaves its comp and EQ groups while the entry is delivered and joins the stored groups
// afterwards through their related procedures: the comp group's settings come from its first member.
TEST_F(LibraryProcs, InputChannelRecallRejoinsTheStoredLinkGroups)
{
    namespace Comp = P_kInputComp;
    // Bit 2 enables comp linking for group 3. Channel 2 joins comp group 3 first, and channel 6
    // joins comp group 3 and EQ group 2.
    put(kSceneInputLink, 0, P_kSceneInputLink::kLinkEnableComp, 1 << 2); // group 3
    put(kInputCompLink, 2, P_kInputCompLink::kLink, 3);
    put(kInputComp, 2, Comp::kCompGain, 77);
    put(kInputCompLink, 6, P_kInputCompLink::kLink, 3);
    put(kInputEQLink, 6, P_kInputEQLink::kLink, 2);
    put(kInputComp, 6, Comp::kCompGain, 77);
    ASSERT_EQ(store(kInCh, 0, 6, 20), 0);
    put(kInputCompLink, 6, P_kInputCompLink::kLink, 0);
    put(kInputEQLink, 6, P_kInputEQLink::kLink, 0);
    put(kInputComp, 6, Comp::kCompGain, 40);
    // Since the group moved to 90 after the store, a recall that took the entry's 77 would be
    // caught by the checks below.
    put(kInputComp, 2, Comp::kCompGain, 90); // the group moved on meanwhile

    ASSERT_EQ(recall(kInCh, 0, 6, 20), 0);
    EXPECT_EQ(get(kInputCompLink, 6, P_kInputCompLink::kLink), 3);
    EXPECT_EQ(get(kInputEQLink, 6, P_kInputEQLink::kLink), 2);
    EXPECT_EQ(get(kInputComp, 6, Comp::kCompGain), 90) << "joined with the group's settings";
    EXPECT_EQ(get(kInputComp, 2, Comp::kCompGain), 90);

    // The entry still holds its groups: a second recall from outside the groups rejoins them again.
    put(kInputCompLink, 6, P_kInputCompLink::kLink, 0);
    // Clearing both links again makes this second recall start outside the groups, just as the
    // first did.
    put(kInputEQLink, 6, P_kInputEQLink::kLink, 0);
    ASSERT_EQ(recall(kInCh, 0, 6, 20), 0);
    EXPECT_EQ(get(kInputCompLink, 6, P_kInputCompLink::kLink), 3);
    EXPECT_EQ(get(kInputEQLink, 6, P_kInputEQLink::kLink), 2);
}

TEST_F(LibraryProcs, MixChannelRecallRejoinsTheStoredLinkGroups)
{
    put(kMixCompLink, 5, P_kMixCompLink::kLink, 4);
    put(kMixEQLink, 5, P_kMixEQLink::kLink, 1);
    ASSERT_EQ(store(kOutCh, 0, 5, 12), 0);
    put(kMixCompLink, 5, P_kMixCompLink::kLink, 0);
    put(kMixEQLink, 5, P_kMixEQLink::kLink, 3);
    // The mix channel's comp link 4 and EQ link 1 are restored by the recall, over the 0 and 3 set
    // after the store.
    ASSERT_EQ(recall(kOutCh, 0, 5, 12), 0);
    EXPECT_EQ(get(kMixCompLink, 5, P_kMixCompLink::kLink), 4);
    EXPECT_EQ(get(kMixEQLink, 5, P_kMixEQLink::kLink), 1);
}

TEST_F(LibraryProcs, OutputPatchRecallLinksTheScene)
{
    ASSERT_EQ(store(kOutPatch, 0, 0, 7), 0);
    ASSERT_EQ(recall(kOutPatch, 0, 0, 7), 0);
    // Recalling patch entry 7 leaves 8 in the scene link number. The head-amp test shows the same
    // offset of one, from 5 to 6.
    EXPECT_EQ(get(kSceneOutPatchLink, 0, P_kSceneOutPatchLink::kLinkNo), 8);
}

TEST_F(LibraryProcs, EffectDestinationKeepsTheFirstInputOfAnOutput)
{
    // Input code 125 is unit 2's first output (odd codes are side 0).
    put(kPatchInInput, 4, 0, 125);
    put(kPatchInInput, 9, 0, 125);
    put(kBackupEffectDst, 2, 0, 0);
    NS_Procs::SetEffectDst(elements());
    // Inputs 4 and 9 both take the code. The stored 1 + 4 shows that the lower channel, 4, is kept
    // and is stored one-based.
    EXPECT_EQ(get(kBackupEffectDst, 2, 0), 1 + 4);
}

class HeadAmpGain : public LibraryProcs, public ::testing::WithParamInterface<std::pair<std::int32_t, std::int32_t>>
{
};

TEST_P(HeadAmpGain, TypeTwoUnitsRoundUpToSixOnRecall)
{
    // On a type 2 unit the recalled gain rounds up to a multiple of six: 40 becomes 42, 42 stays
    // 42, 1 becomes 6 and 71 becomes 72.
    const auto [stored, recalled] = GetParam();
    put(kSetupXR412Type, 2, P_kSetupXR412Type::kXR412Type, 2);
    // Channel 2 of the head-amp element is the unit whose type was set to 2 on the line above.
    put(kXR412, 2, P_kXR412::kXR412Gain1, stored);
    ASSERT_EQ(store(kHeadAmp, 0, 0, 5), 0);
    put(kXR412, 2, P_kXR412::kXR412Gain1, 0);
    ASSERT_EQ(recall(kHeadAmp, 0, 0, 5), 0);
    EXPECT_EQ(get(kXR412, 2, P_kXR412::kXR412Gain1), recalled);
    // Recalling head-amp entry 5 leaves 6 in the scene's head-amp link number.
    EXPECT_EQ(get(kSceneHALink, 0, P_kSceneHALink::kLinkNo), 6);
}

INSTANTIATE_TEST_SUITE_P(Gains, HeadAmpGain,
                         ::testing::Values(std::pair{40, 42}, std::pair{42, 42}, std::pair{1, 6}, std::pair{71, 72}));

// A gain above the range (a value the descriptor refuses) rounds to the top of the range, never beyond.
TEST_F(LibraryProcs, HeadAmpRoundingStaysInsideTheGainRange)
{
    put(kSetupXR412Type, 2, P_kSetupXR412Type::kXR412Type, 2);
    ASSERT_EQ(el(kXR412)->GetIndParamMax(P_kXR412::kXR412Gain1, 2), 72);
    // The raw store keeps 73 although it passes the maximum of 72. The post-recall procedure is
    // then called directly on that value, and the next multiple of six, 78, would lie above the
    // range.
    put(kXR412, 2, P_kXR412::kXR412Gain1, 73);
    LibParamRec rec{0, 0, 5, 0, nullptr};
    NS_Procs::HAPostRecallProc(elements(), &rec, 0x1FFF, false, true);
    EXPECT_EQ(get(kXR412, 2, P_kXR412::kXR412Gain1), 72);
}

// ---- Deliver filters of the output-channel variants

std::set<std::uint32_t> &filtersRun()
{
    // A function-local set that collects the numbers of the filters that ran. Each test clears it
    // right before its recall.
    static std::set<std::uint32_t> s;
    return s;
}
// Each instantiation records its own N and returns true.
template <std::uint32_t N>
bool recordingFilter(CElement **, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t)
{
    filtersRun().insert(N);
    return true;
}

// Slots 0 to 6 record their index, and slot 7 is null. The variants under test expect slots 3 to
// 5.
const DeliverFilter kTestFilters[8] = {&recordingFilter<0>, &recordingFilter<1>, &recordingFilter<2>,
                                       &recordingFilter<3>, &recordingFilter<4>, &recordingFilter<5>,
                                       &recordingFilter<6>, nullptr};

class VariantFilters : public LibraryProcs, public ::testing::WithParamInterface<std::pair<std::uint16_t, std::uint32_t>>
{
protected:
    // Replaces ProcFixture's SetUp entirely. The member mixer is initialized only once, with the
    // console tables and the recording filters, and only group-and-pair is turned on; no event
    // callback is installed.
    void SetUp() override
    {
        TableGlobal t = NS_Procs::ConsoleTables();
        t.deliverFilters = kTestFilters;
        m_tables = t;
        ASSERT_EQ(m_mixer->Initialize(m_tables,
                                      MemoryGlobal{m_scene.data(), m_library.data(), m_work.data(), m_overflow.data()},
                                      1, nullptr),
                  0);
        el(0)->SetGroupPairEnable(true);
    }
    TableGlobal m_tables;
};

TEST_P(VariantFilters, RecallDeliversThroughTheRecalledVariantsFilter)
{
    const auto [variant, filter] = GetParam();
    // Make the entry differ from current memory so that something is delivered.
    const std::uint32_t fader = variant == 0 ? kMixFader : variant == 1 ? kMatrixFader : kStereoFader;
    put(fader, 1, 0, 600);
    ASSERT_EQ(store(kOutCh, variant, 1, 20), 0);
    put(fader, 1, 0, 100);
    filtersRun().clear();
    ASSERT_EQ(recall(kOutCh, variant, 1, 20), 0);
    // Exactly one filter runs: variant 0 uses slot 3, variant 1 slot 4 and variant 2 slot 5. The
    // fader is then back at its stored 600.
    EXPECT_EQ(filtersRun(), std::set<std::uint32_t>{filter});
    EXPECT_EQ(get(fader, 1, 0), 600);
}

INSTANTIATE_TEST_SUITE_P(Variants, VariantFilters,
                         ::testing::Values(std::pair<std::uint16_t, std::uint32_t>{0, 3},
                                           std::pair<std::uint16_t, std::uint32_t>{1, 4},
                                           std::pair<std::uint16_t, std::uint32_t>{2, 5}));

} // namespace

namespace {

// Current data applied from a buffer bypasses the scene's post-recall procedure; the audible states
// still follow what was applied.
TEST_F(LibraryProcs, SceneDataAppliedFromABufferRecomputesTheAudibleStates)
{
    put(kInputOn, 4, P_kInputOn::kChannelOn, 1);
    ASSERT_EQ(store(0, 0, 0, 1), 0);
    // The buffer is sized to the library's data size, so GetData receives exactly one record for
    // entry 1.
    std::vector<std::uint8_t> record(lib(0).GetDataSize());
    ASSERT_EQ(lib(0).GetData(1, record.data(), std::uint32_t(record.size())), 0);
    put(kInputOn, 4, P_kInputOn::kChannelOn, 0);
    // Both the channel on switch and its active backup are cleared, so each must be restored
    // separately from the applied record.
    put(kBackupActiveInputOn, 4, 0, 0);
    ASSERT_EQ(lib(0).SetCurrentData(0, 0, 0x1FFF, record.data(), std::uint32_t(record.size()), false), 0);
    EXPECT_EQ(get(kInputOn, 4, P_kInputOn::kChannelOn), 1);
    // The active backup reads 1 again, although the scene's post-recall procedure did not run.
    EXPECT_EQ(get(kBackupActiveInputOn, 4, 0), 1);
}

} // namespace
