// End-to-end scene recalls through the scene library with the console's procedures: recall safe keeps what it
// protects and the rest is recalled, and a linked input-patch entry is recalled with its notice.
#include "test_relatedfixture.h"

#include "console/engine/clibrarybase.h"

#include <string>
#include <vector>

namespace relatedtest {
namespace {

// Notices gathered by record while a recall runs. The vector lives for the whole process, so a
// test that reads it clears it first.
std::vector<CallbackParams> g_notices;
// Installed through SetCallbackProc; each notice is copied into g_notices, so the test can search
// every notice after the recall has returned.
void record(CallbackParams p) { g_notices.push_back(p); }

class SceneRecall : public RelatedFixture
{
protected:
    CLibraryBase *lib(std::uint32_t n) { return m_mixer->GetLibrary(n); }
    // Stores the current data as entry n of the given library and fails the test on any nonzero
    // result. The failure message names n. It passes the same 0x1FFF argument that recall uses.
    void store(std::uint32_t library, std::uint16_t n) { ASSERT_EQ(lib(library)->Store(0, 0, n, 0x1FFF), 0) << n; }
    // Recalls scene n, always from library 0. The result is returned, so each test can assert that
    // it is 0 before checking values.
    std::int32_t recall(std::uint16_t n) { return lib(0)->Recall(0, 0, n, 0x1FFF, false); }
};

TEST_F(SceneRecall, SetupSafeEQIsKeptAndTheFaderRecalled)
{
    // The stored scene has fader 400 and EQ2G 30. The current data then changes to 700 and -90.
    // Input 5's setup recall safe, with mode 0x04, must keep the current EQ gain while the fader
    // returns to 400.
    put(kInputFader, 5, 0, 400);
    put(kInputEQ, 5, P_kInputEQ::kEQ2G, 30);
    store(0, 1);
    put(kInputFader, 5, 0, 700);
    put(kInputEQ, 5, P_kInputEQ::kEQ2G, -90);
    put(kSetupRecallSafeIn, 5, P_kSetupRecallSafeIn::kRecallSafeOn, 1);
    put(kSetupRecallSafeIn, 5, P_kSetupRecallSafeIn::kRecallSafeMode, 0x04);
    ASSERT_EQ(recall(1), 0);
    EXPECT_EQ(get(kInputFader, 5, 0), 400);
    EXPECT_EQ(get(kInputEQ, 5, P_kInputEQ::kEQ2G), -90);
    // After the recall the group/pair enable is on again, and the EQ parameter's individual
    // deliver mask is back at 0, so the protection does not outlast the recall.
    EXPECT_TRUE(el(0)->GetGroupPairEnable());
    EXPECT_EQ(el(kInputEQ)->GetIndDeliverMask(5, P_kInputEQ::kEQ2G), 0);
}

TEST_F(SceneRecall, TheScenesOwnRecallSafeIsInForceForItsRecall)
{
    namespace M = P_kSceneRecallSafeMaster;
    // Stored: input 5's fader is safe by the scene's own list. Memory: no scene recall safe at all.
    put(kInputFader, 5, 0, 400);
    put(kInputFader, 6, 0, 400);
    // The scene recall safe is switched on only while scene 6 is stored: the master is on with
    // mode 0, and input 5 is on with mode 0x20. The lines after the store clear it in memory, so
    // only the stored list can keep input 5's fader at 700.
    put(kSceneRecallSafeMaster, 0, M::kRecallSafeOn, 1);
    put(kSceneRecallSafeMaster, 0, M::kRecallSafeMode, 0);
    put(kSceneRecallSafeIn, 5, P_kSceneRecallSafeIn::kRecallSafeOn, 1);
    put(kSceneRecallSafeIn, 5, P_kSceneRecallSafeIn::kRecallSafeMode, 0x20);
    store(0, 6);
    put(kSceneRecallSafeMaster, 0, M::kRecallSafeOn, 0);
    put(kSceneRecallSafeIn, 5, P_kSceneRecallSafeIn::kRecallSafeOn, 0);
    put(kSceneRecallSafeIn, 5, P_kSceneRecallSafeIn::kRecallSafeMode, 0);
    put(kInputFader, 5, 0, 700);
    put(kInputFader, 6, 0, 700);
    ASSERT_EQ(recall(6), 0);
    EXPECT_EQ(get(kInputFader, 5, 0), 700) << "kept by the recalled scene's recall safe";
    EXPECT_EQ(get(kInputFader, 6, 0), 400);
    // The master switch itself is recalled from the scene, not kept.
    EXPECT_EQ(get(kSceneRecallSafeMaster, 0, M::kRecallSafeOn), 1);
}

TEST_F(SceneRecall, TrackingLeavesAFaderKeptByRecallSafe)
{
    namespace T = P_kSetupTrackingRecallIn;
    put(kInputFader, 4, 0, 600);
    put(kInputFader, 5, 0, 600);
    store(0, 2);
    put(kInputFader, 4, 0, 700);
    put(kInputFader, 5, 0, 700);
    // Input 5 is safe with mode 0x20, and tracking is on for inputs 4 and 5 with the same offset.
    // Only input 4, which is not protected, is recalled and moved.
    put(kSetupRecallSafeIn, 5, P_kSetupRecallSafeIn::kRecallSafeOn, 1);
    put(kSetupRecallSafeIn, 5, P_kSetupRecallSafeIn::kRecallSafeMode, 0x20);
    put(kSetupTrackingRecallMaster, 0, P_kSetupTrackingRecallMaster::kTrackingOn, 1);
    for (std::uint32_t ch : {4u, 5u}) {
        put(kSetupTrackingRecallIn, ch, T::kTrackingOn, 1);
        put(kSetupTrackingRecallIn, ch, T::kTrackingOffset, 30); // +3.0 dB
    }
    ASSERT_EQ(recall(2), 0);
    EXPECT_GT(get(kInputFader, 4, 0), 600) << "the recalled fader moves by its offset";
    EXPECT_EQ(get(kInputFader, 5, 0), 700) << "the fader recall safe keeps stays where it is";
}

TEST_F(SceneRecall, LinkedInputPatchIsRecalledWithItsNotice)
{
    namespace L = P_kSceneInPatchLink;
    // Library 1 entry 5 holds patch 17. The current patch is then 3, and the link is on with link
    // number 6 when scene 4 is stored. Recalling scene 4 must bring back 17 and post a notice.
    put(kPatchInInput, 2, 0, 17);
    store(1, 5);
    put(kPatchInInput, 2, 0, 3);
    put(kSceneInPatchLink, 0, L::kLinkOn, 1);
    put(kSceneInPatchLink, 0, L::kLinkNo, 6);
    store(0, 4);
    g_notices.clear();
    // The procedure is installed before callbacks are enabled, so no notice from the recall can be
    // missed.
    ASSERT_TRUE(el(0)->SetCallbackProc(NS_Engine::kAllConsumers, &record));
    el(0)->SetCallbackEnable(true);
    ASSERT_EQ(recall(4), 0);
    EXPECT_EQ(get(kPatchInInput, 2, 0), 17);
    bool notice = false;
    for (const CallbackParams &p : g_notices)
        notice |= p.event == 42 && p.word2 == 1 && p.element == 5 && p.channel == 4;
    EXPECT_TRUE(notice);
}

// A cascade-linked DCA fader on a cascaded console keeps its level whatever recall safe says; the
// other DCAs follow recall safe.
struct CascadeCase
{
    // Also used as the instance's test name by the generator lambda below.
    const char *name;
    bool setupSafe; // recall safe on the linked DCA
    bool linked;
    // The DCA fader level expected after the recall: 200 is the current level, 500 the stored one.
    std::int32_t expected;
};

class CascadeRecall : public SceneRecall, public ::testing::WithParamInterface<CascadeCase>
{
};

TEST_P(CascadeRecall, DCAFader)
{
    const CascadeCase &c = GetParam();
    constexpr std::uint32_t kDCA = 2;
    put(kDCAFader, kDCA, 0, 500);
    store(0, 3);
    put(kDCAFader, kDCA, 0, 200);
    put(kSetupDIOCascade, 0, P_kSetupDIOCascade::kDIOCascadeOn, 1);
    // The cascade link switch for a DCA is parameter 12 + DCA number, here 12 + 2 = 14.
    put(kSetupDIOCascadeLink, 0, 12 + kDCA, c.linked ? 1 : 0);
    put(kSetupRecallSafeDCA, kDCA, 0, c.setupSafe ? 1 : 0);
    ASSERT_EQ(recall(3), 0);
    EXPECT_EQ(get(kDCAFader, kDCA, 0), c.expected);
}

// Only "Free" (not linked, not safe) gets the stored 500. A cascade link, recall safe, or both
// keep the current 200.
INSTANTIATE_TEST_SUITE_P(Scene, CascadeRecall,
                         ::testing::Values(CascadeCase{"LinkedWithoutRecallSafe", false, true, 200},
                                           CascadeCase{"LinkedAndSafe", true, true, 200},
                                           CascadeCase{"SafeOnly", true, false, 200},
                                           CascadeCase{"Free", false, false, 500}),
                         [](const ::testing::TestParamInfo<CascadeCase> &i) { return std::string(i.param.name); });

} // namespace
} // namespace relatedtest
