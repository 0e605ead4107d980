// Tests of the console-surface related procedures: channel selection and section keys, key-in cue follow, short
// cuts, display pages and the preview switch.
#include "test_relatedfixture.h"

#include "console/engine/cstackedcallback.h"

namespace relatedtest {
namespace {

namespace Key = P_kBackupKeySelect;

// setKey goes through the normal set path, including the exception procedure. consoleKey stands in
// for the console's own key and skips that procedure.
class Select : public RelatedFixture
{
protected:
    std::int32_t setKey(std::uint32_t p, std::int32_t v) { return set(kBackupKeySelect, 0, p, v); }
    std::int32_t key(std::uint32_t p) { return get(kBackupKeySelect, 0, p); }
    // Stores a key and runs its related procedure without the exception procedure.
    void consoleKey(std::uint32_t p, std::int32_t v)
    {
        // The value is stored first so the related procedure, run next, sees the new key.
        ASSERT_EQ(el(kBackupKeySelect)->SetRelatedParam(kBackupKeySelect, 0, p, v, NS_Engine::kAllConsumers), 0);
        el(kBackupKeySelect)->DoRelatedProc(kBackupKeySelect, 0, p, v, NS_Engine::kAllConsumers);
    }
};

TEST_F(Select, StereoChannel97SelectsStereoOneOnTheRight)
{
    setKey(Key::kKeySelectSelCh, 97);
    EXPECT_EQ(key(Key::kKeySelectSelCh), 97);
    // Channel 97 selects stereo with key 1 and the A side, and maps to output 33.
    EXPECT_EQ(key(Key::kKeySelectStereo), 1);
    EXPECT_EQ(key(Key::kKeySelectStereoA), 1);
    EXPECT_EQ(key(Key::kKeySelectOut), 33);
}

TEST_F(Select, StereoBRightSelectsChannel99)
{
    setKey(Key::kKeySelectStereoB, 1);
    // Choosing the B side of stereo selects channel 99 and sets the stereo key to 3.
    EXPECT_EQ(key(Key::kKeySelectSelCh), 99);
    EXPECT_EQ(key(Key::kKeySelectStereo), 3);
}

TEST_F(Select, MixChannelSetsTheMixKeyAndTheMixMinusMix)
{
    setKey(Key::kKeySelectSelCh, 70);
    // Channel 70 selects mix 6 for the mix key and the output key, and the mix-minus mix follows
    // it.
    EXPECT_EQ(key(Key::kKeySelectMix), 6);
    EXPECT_EQ(key(Key::kKeySelectOut), 6);
    EXPECT_EQ(get(kBackupMixMinus, 0, P_kBackupMixMinus::kMixChannel), 6);
    // While an output is selected, choosing matrix 3 moves the selection to channel 91 and output
    // 27.
    setKey(Key::kKeySelectMatrix, 3); // an output is selected: it follows
    EXPECT_EQ(key(Key::kKeySelectOut), 27);
    EXPECT_EQ(key(Key::kKeySelectSelCh), 91);
}

TEST_F(Select, KeyInCueFollowsTheSelection)
{
    // With indicator 7 stored as on, the key-in cue follows the selected channel.
    put(kBackupIndicator, 7, P_kBackupIndicator::kIndicator, 1);
    setKey(Key::kKeySelectSelCh, 12);
    EXPECT_EQ(get(kSetupCueKeyIn, 12, P_kSetupCueKeyIn::kCueOn), 1);
    EXPECT_EQ(key(Key::kKeySelectIn), 12);
    put(kSetupCueKeyIn, 30, P_kSetupCueKeyIn::kCueOn, 1);
    setKey(Key::kKeySelectSelCh, 60); // an effect return
    // Selecting an effect return clears every key-in cue, including channel 30's, which was stored
    // directly.
    EXPECT_EQ(key(Key::kKeySelectFxRtn3), 0);
    for (std::uint32_t ch : {12u, 30u})
        EXPECT_EQ(get(kSetupCueKeyIn, ch, P_kSetupCueKeyIn::kCueOn), 0) << ch;
}

TEST_F(Select, ChannelAbove99ChangesNothingButTheShortCutRelease)
{
    setKey(Key::kKeySelectSelCh, 20);
    put(kBackupToMatrix, 0, P_kBackupToMatrix::kToMatrixShortCut, 1);
    // A channel above 99 is refused with kUnchanged and the selection stays on 20, yet the matrix
    // short cut is still released.
    EXPECT_EQ(setKey(Key::kKeySelectSelCh, 120), NS_Engine::kUnchanged);
    EXPECT_EQ(key(Key::kKeySelectSelCh), 20);
    EXPECT_EQ(key(Key::kKeySelectIn), 20);
    EXPECT_EQ(get(kBackupToMatrix, 0, P_kBackupToMatrix::kToMatrixShortCut), 0);
}

TEST_F(Select, ToMixShortCutFlipsTheMixLayerAndBack)
{
    namespace X = P_kBackupToMix;
    put(kBackupKeySelect, 0, Key::kKeySelectMixLayer, 0);
    set(kBackupToMix, 0, X::kToMixShortCut, 1);
    // The layer is already 0, so it is left alone and no change is remembered.
    EXPECT_EQ(key(Key::kKeySelectMixLayer), 0);
    EXPECT_EQ(get(kBackupToMix, 0, X::kToMixLayerChanged), 0);
    set(kBackupToMix, 0, X::kToMixShortCut, 0);

    put(kBackupKeySelect, 0, Key::kKeySelectMixLayer, 1);
    set(kBackupToMix, 0, X::kToMixShortCut, 1);
    EXPECT_EQ(key(Key::kKeySelectMixLayer), 0);
    // From layer 1 the short cut switches to layer 0 and records the change. Releasing it restores
    // layer 1 and clears the record.
    EXPECT_EQ(get(kBackupToMix, 0, X::kToMixLayerChanged), 1);
    set(kBackupToMix, 0, X::kToMixShortCut, 0);
    EXPECT_EQ(key(Key::kKeySelectMixLayer), 1);
    EXPECT_EQ(get(kBackupToMix, 0, X::kToMixLayerChanged), 0);
}

// Packs four characters into one word with the first character in the top byte. The uint8_t casts
// stop characters above 0x7F from sign-extending.
constexpr std::int32_t page(const char (&c)[5])
{
    return std::int32_t(std::uint32_t(std::uint8_t(c[0])) << 24 | std::uint32_t(std::uint8_t(c[1])) << 16
                        | std::uint32_t(std::uint8_t(c[2])) << 8 | std::uint32_t(std::uint8_t(c[3])));
}

TEST_F(Select, LeavingTheEffectPagesReleasesTheEffectCues)
{
    namespace L = P_kBackupLCD;
    put(kBackupLCD, 0, L::kLCDCurrentPage, page("EFFA"));
    put(kSetupCueEffect, 2, P_kSetupCueEffect::kCueOn, 1);
    set(kBackupLCD, 0, L::kLCDCurrentPage, page("EFFP"));
    // Moving between the two effect pages keeps the effect cue. Leaving for a page of another kind
    // releases it.
    EXPECT_EQ(get(kSetupCueEffect, 2, P_kSetupCueEffect::kCueOn), 1);
    set(kBackupLCD, 0, L::kLCDCurrentPage, page("IGRE"));
    EXPECT_EQ(get(kSetupCueEffect, 2, P_kSetupCueEffect::kCueOn), 0);
}

TEST_F(Select, LeavingAGroupPageClearsItsUseCue)
{
    namespace L = P_kBackupLCD;
    put(kBackupUseCue, 0, P_kBackupUseCue::kUseCueOutComp, 1);
    // The use-cue flag is cleared when the current page is left for another page.
    put(kBackupLCD, 0, L::kLCDCurrentPage, page("OGRC"));
    set(kBackupLCD, 0, L::kLCDCurrentPage, page("MDME"));
    EXPECT_EQ(get(kBackupUseCue, 0, P_kBackupUseCue::kUseCueOutComp), 0);
}

// Collects every callback event so a test can look for a particular announcement.
std::vector<CallbackParams> g_events;
void record(CallbackParams p) { g_events.push_back(p); }

TEST_F(Select, PreviewSwitchCopiesToPreviewAndAnnouncesIt)
{
    g_events.clear();
    // Installs the recorder for all consumers and enables callbacks, so events raised by the
    // procedures are captured.
    ASSERT_TRUE(el(0)->SetCallbackProc(NS_Engine::kAllConsumers, &record));
    el(0)->SetCallbackEnable(true);
    put(kInputFader, 5, P_kInputFader::kFader, 700);
    // An edit from outside never switches preview; the console's own switch runs its procedure.
    EXPECT_EQ(setKey(Key::kKeySelectPreview, 1), NS_Engine::kNotAvailable);
    EXPECT_FALSE(el(kInputFader)->IsPreviewState());
    consoleKey(Key::kKeySelectPreview, 1);
    EXPECT_TRUE(el(kInputFader)->IsPreviewState());
    // Entering preview copies the current fader value, 700, into the preview layer and the backup
    // fader.
    EXPECT_EQ(el(kInputFader)->GetIndParamCore(5, 0, kPreviewPreview), 700);
    EXPECT_EQ(get(kBackupInputFader, 5, P_kBackupInputFader::kFader), 700);
    bool announced = false;
    for (const CallbackParams &p : g_events)
        announced |= p.event == 41 && p.element == kBackupKeySelect && p.param == Key::kKeySelectPreview && p.word2 == 1;
    EXPECT_TRUE(announced);
    consoleKey(Key::kKeySelectPreview, 0);
    EXPECT_FALSE(el(kInputFader)->IsPreviewState());
}

} // namespace
} // namespace relatedtest
