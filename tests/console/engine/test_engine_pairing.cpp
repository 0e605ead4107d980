// Tests of channel pairing: copy and reset by pair kind, mix and matrix sends, break, events.
#include "test_engine_testmap.h"

#include <gtest/gtest.h>

using namespace testmap;

namespace {

// Exercises the engine's channel pairing through PairCopy and PairBreak, which are called on
// element 0 with a pair element and two channels. The fixture adds several things: on/off pair
// elements for inputs, mixes, matrices and stereo channels; parameters tagged through pk with a
// copy kind and a reset kind; input-to-mix sends; mix and stereo matrix levels; paste filter
// elements; and cue and tracking settings. Each test arranges values with put, runs one pair
// operation, then checks values with v and the events logged under codes 26 (copy and reset) and
// 36 (break).
constexpr std::uint32_t kMixPair = 27, kMixType = 28, kInputPair = 29, kInputParams = 30, kMixParams = 31;
constexpr std::uint32_t kInputPan = 37, kInputToMix = 53, kInputToMixPan = 54, kMixToMatrixLevel = 70;
constexpr std::uint32_t kMatrixPair = 75, kStereoPair = 89, kStereoToMatrixLevel = 103, kStereoToMatrixPan = 104;
constexpr std::uint32_t kPasteFilterIn = 144, kGlobalPasteFilterIn = 146, kGlobalPasteChSelOut = 149;
constexpr std::uint32_t kSetupCue = 197, kCueInput = 198, kTrackingIn = 250;

// Builds a descriptor with param and tags it with the kind a pair copy applies and the kind a pair
// reset applies. The reset kind defaults to 0, so copy-only parameters pass just the four range
// numbers and a copy kind.
ParamDesc pk(std::uint8_t kind, std::int32_t min, std::int32_t max, std::int32_t def, std::uint8_t copy,
             std::uint8_t reset = 0)
{
    ParamDesc d = param(kind, min, max, def);
    d.pairCopyKind = copy;
    d.pairResetKind = reset;
    return d;
}

class PairTest : public EngineTest
{
protected:
    // Scene elements use the word with the top bits clear, and setup elements use the one with
    // 0x40000000 set. There are 8 input, mix and matrix pair channels and 4 stereo ones.
    void customise(MapBuilder &m) override
    {
        using P = MapBuilder::Param;
        constexpr std::uint32_t scene = 0x00000000u | 0x1FFF, setup = 0x40000000u | 0x1FFF;
        m.set(kInputPair, scene, 8, 1, {P{param(0x00, 0, 1, 0)}});
        m.set(kMixPair, scene, 8, 1, {P{param(0x00, 0, 1, 0)}});
        m.set(kMatrixPair, scene, 8, 1, {P{param(0x00, 0, 1, 0)}});
        m.set(kStereoPair, scene, 4, 1, {P{param(0x00, 0, 1, 0)}});
        m.set(kMixType, scene, 8, 1, {P{param(0x01, 0, 2, 0)}});
        // The tests below rely on these kinds. Copy kind 1 copies the source value, kind 5 sets
        // both channels to 1, and kind 6 sets both to 1 and marks them dirty. Reset kind 1 gives
        // the minimum (10 here), 2 the maximum (90) and 3 the default (50). Reset kind 4 gives the
        // minimum on the even channel and the maximum on the odd one (-63 and 63), and reset kinds
        // 5 and 6 give 1.
        m.set(kInputParams, scene, 8, 1,
              {P{pk(0x01, 0, 100, 50, 1)}, P{pk(0x00, 0, 1, 0, 5)}, P{pk(0x00, 0, 1, 0, 6)},
               P{pk(0x81, -63, 63, 0, 0, 4)}, P{pk(0x01, 0, 100, 50, 0, 3)}, P{pk(0x01, 10, 100, 50, 0, 1)},
               P{pk(0x01, 0, 90, 50, 0, 2)}, P{pk(0x00, 0, 1, 0, 0, 5)}, P{pk(0x00, 0, 1, 0, 0, 6)},
               P{pk(0x01, 0, 100, 50, 0, 9)}});
        // Parameters 1 and 2 carry copy kinds 7 and 8. A mix pair copy switches both on for the
        // two mixes, and a break switches them off again.
        m.set(kMixParams, scene, 8, 1,
              {P{pk(0x01, 0, 100, 50, 2)}, P{pk(0x00, 0, 1, 0, 7)}, P{pk(0x00, 0, 1, 0, 8)}});
        // Parameter 0 is a pan mode from 0 to 3 and parameter 1 is the signed pan; the mix pair
        // test puts input 6 in mode 3.
        m.set(kInputPan, scene, 8, 2, {P{param(0x01, 0, 3, 0), 0}, P{param(0x81, -63, 63, 0), 1}});
        // There are three leading parameters, where parameter 2 makes the input follow its pan.
        // Then come three per mix: an on flag (default 1), a 0/1 setting and a level from 0 to
        // 1023 (default 823). So mix m's entries sit at 3 + 3 * m; for mix 2 that is 9, 10 and 11.
        std::vector<P> sends{P{param(0x01, 0, 9, 0)}, P{param(0x01, 0, 9, 0)}, P{param(0x00, 0, 1, 0)}};
        for (int mix = 0; mix < 8; ++mix) {
            sends.push_back(P{param(0x00, 0, 1, 1)});
            sends.push_back(P{param(0x01, 0, 1, 0)});
            sends.push_back(P{param(0x02, 0, 1023, 823)});
        }
        m.set(kInputToMix, scene, 8, 1, sends);
        // Four pans per input; after pairing mixes 2 and 3 the tests read index 1.
        m.set(kInputToMixPan, scene, 8, 1, std::vector<P>(4, P{param(0x81, -63, 63, 0)}));
        m.set(kMixToMatrixLevel, scene, 8, 1, std::vector<P>(8, P{param(0x02, 0, 1023, 0)}));
        // The stereo defaults of 5 for level and 7 for pan make a reset show up as a change.
        m.set(kStereoToMatrixLevel, scene, 4, 1, std::vector<P>(8, P{param(0x02, 0, 1023, 5)}));
        m.set(kStereoToMatrixPan, scene, 4, 1, std::vector<P>(4, P{param(0x81, -63, 63, 7)}));
        // Elements 144 to 149 each hold 48 setup channels. The tests reach mix m and matrix m
        // through channel 24 + m, so mix 2 is channel 26 and matrix 4 is channel 28.
        for (std::uint32_t f = 144; f <= 149; ++f)
            m.set(f, setup, 48, 1, {P{param(0x01, 0, 255, 0)}});
        // CueCopyWhileCueLast raises parameter 2 of this single setup channel before copying cue
        // flags.
        m.set(kSetupCue, setup, 1, 1, std::vector<P>(3, P{param(0x00, 0, 1, 0)}));
        m.set(kCueInput, setup, 8, 1, {P{pk(0x00, 0, 1, 0, 1)}});
        m.set(kTrackingIn, setup, 8, 1, {P{pk(0x00, 0, 1, 0, 1, 3)}});
    }
    // These helpers read and write one stored value through the core accessors; the tests arrange
    // state with put and check results with v.
    std::int32_t v(std::uint32_t el, std::uint32_t ch, std::uint32_t p) { return e(el)->GetIndParamCore(ch, p, kPreviewAutomatic); }
    void put(std::uint32_t el, std::uint32_t ch, std::uint32_t p, std::int32_t x) { e(el)->SetIndParamCore(ch, p, x, kPreviewAutomatic); }
};

// Giving the same channel twice answers 0 and does nothing. Each of these answers -1: channels two
// apart, a channel equal to the count of 8, an element that is not a pair element, and an unknown
// element number. Break follows the same rules, and 4 is past the four stereo channels. The
// unchanged snapshot and the empty event log show that a failing call leaves no trace.
TEST_F(PairTest, ArgumentChecks)
{
    const auto before = snapshot();
    EXPECT_EQ(e(0)->PairCopy(kInputPair, 4, 4, false, 0x1FFF), 0);
    EXPECT_EQ(e(0)->PairCopy(kInputPair, 4, 6, false, 0x1FFF), -1);
    EXPECT_EQ(e(0)->PairCopy(kInputPair, 7, 8, false, 0x1FFF), -1);
    EXPECT_EQ(e(0)->PairCopy(kInputParams, 2, 3, false, 0x1FFF), -1);
    EXPECT_EQ(e(0)->PairCopy(400, 2, 3, false, 0x1FFF), -1);
    EXPECT_EQ(e(0)->PairBreak(kMixPair, 6, 6, 0x1FFF), 0);
    EXPECT_EQ(e(0)->PairBreak(kMixPair, 5, 7, 0x1FFF), -1);
    EXPECT_EQ(e(0)->PairBreak(kStereoPair, 3, 4, 0x1FFF), -1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(EventLog::of(26).empty());
}

// GetIndPairElement answers the pair element that drives a parameter. Copy kind 1 leads to
// kInputPair and copy kind 2 to kMixPair. Parameter 1, with copy kind 5, answers -3 and writes 0
// to the output.
TEST_F(PairTest, PairElementOfAParameter)
{
    std::uint32_t pe = 99;
    EXPECT_EQ(e(kInputParams)->GetIndPairElement(0, &pe), 0);
    EXPECT_EQ(pe, kInputPair);
    EXPECT_EQ(e(kMixParams)->GetIndPairElement(0, &pe), 0);
    EXPECT_EQ(pe, kMixPair);
    EXPECT_EQ(e(kInputParams)->GetIndPairElement(1, &pe), -3);
    EXPECT_EQ(pe, 0u);
    EXPECT_TRUE(e(kInputParams)->GetHasPairParam());
    EXPECT_FALSE(e(kInputPan)->GetHasPairParam());
    // These give the lowest and highest element numbers using copy kind 1: 30 and 250, with
    // kCueInput at 198 between them. They give -1 when no element uses the kind.
    EXPECT_EQ(engine.mixer->GetPairKindFirst(1), std::int32_t(kInputParams));
    EXPECT_EQ(engine.mixer->GetPairKindLast(1), std::int32_t(kTrackingIn));
    EXPECT_EQ(engine.mixer->GetPairKindFirst(11), -1);
}

class ResetParityTest : public PairTest, public ::testing::WithParamInterface<std::pair<int, int>>
{
};

// The test runs once with channel 2 as source and once with channel 3, and expects the same values
// both times. So the reset depends on channel parity, not on which channel is the source.
TEST_P(ResetParityTest, ResetSetsEachKindWhicheverChannelIsTheSource)
{
    const auto [src, dst] = GetParam();
    // These values lie away from every reset target, so the reset visibly changes both channels.
    put(kInputParams, 2, 3, 20);
    put(kInputParams, 3, 3, -20);
    EXPECT_EQ(e(0)->PairCopy(kInputPair, src, dst, true, 0x22), 0);
    EXPECT_EQ(v(kInputParams, 2, 3), -63); // parity: even channel minimum
    EXPECT_EQ(v(kInputParams, 3, 3), 63);  // odd channel maximum
    for (int ch : {2, 3}) {
        EXPECT_EQ(v(kInputParams, ch, 4), 50);
        EXPECT_EQ(v(kInputParams, ch, 5), 10);
        EXPECT_EQ(v(kInputParams, ch, 6), 90);
        EXPECT_EQ(v(kInputParams, ch, 7), 1);
        EXPECT_EQ(v(kInputParams, ch, 8), 1);
        EXPECT_EQ(v(kInputParams, ch, 9), 50); // a mix reset kind is not touched
    }
    // Channel 1 is outside the pair and keeps its value.
    EXPECT_EQ(v(kInputParams, 1, 3), 0);
    // A reset also raises the pair flag of the source channel.
    EXPECT_EQ(v(kInputPair, src, 0), 1);
    EXPECT_EQ(e(kInputParams)->GetIndParamDirty(3, 3, 0x20, false), 1);
    const auto ev = EventLog::of(26);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].word2, std::int32_t(kInputPair));
    EXPECT_EQ(ev[0].element, std::uint32_t(src));
    EXPECT_EQ(ev[0].param, std::uint32_t(dst));
    // The event carries the pair element in word2 and the two channels in element and param. Its
    // channel field is 1 for a reset, while a plain copy logs 0.
    EXPECT_EQ(ev[0].channel, 1u);
}

INSTANTIATE_TEST_SUITE_P(Sources, ResetParityTest, ::testing::Values(std::pair{2, 3}, std::pair{3, 2}));

TEST_F(PairTest, CopyCopiesAndRetriggers)
{
    put(kInputParams, 4, 0, 77);
    put(kInputParams, 4, 2, 1);
    put(kInputPair, 4, 0, 1);
    put(kTrackingIn, 4, 0, 1);
    // Marks and events from the arrangement are cleared, so the checks see only what the copy did.
    clearAllDirty();
    EventLog::events().clear();
    EXPECT_EQ(e(0)->PairCopy(kInputPair, 4, 5, false, 0x22), 0);
    EXPECT_EQ(v(kInputParams, 5, 0), 77);
    for (int ch : {4, 5}) {
        EXPECT_EQ(v(kInputParams, ch, 1), 1) << ch; // set-on
        EXPECT_EQ(v(kInputParams, ch, 2), 1) << ch; // re-trigger
        // Channel 4 already held 1, so copy kind 6 has to mark it dirty even though its value does
        // not change.
        EXPECT_EQ(e(kInputParams)->GetIndParamDirty(ch, 2, 0x20, false), 1) << ch;
    }
    EXPECT_EQ(v(kInputParams, 5, 3), 0); // reset kinds untouched by a copy
    // Copy kind 1 reaches setup elements too: tracking on channel 4 is copied to channel 5.
    EXPECT_EQ(v(kTrackingIn, 5, 0), 1);
    EXPECT_EQ(v(kInputPair, 4, 0), 1);
    EXPECT_EQ(EventLog::of(26).size(), 1u);
    EXPECT_EQ(EventLog::of(26)[0].channel, 0u);
}

// With parameter 2 of the setup cue raised, a copy carries the source cue flag in both cases. It
// copies a 1 from channel 0 to channel 1, and a 0 from channel 2 over the 1 on channel 3.
TEST_F(PairTest, CueCopyWhileCueLast)
{
    put(kSetupCue, 0, 2, 1);
    put(kCueInput, 0, 0, 1);
    EXPECT_EQ(e(0)->PairCopy(kInputPair, 0, 1, false, 0x22), 0);
    EXPECT_EQ(v(kCueInput, 1, 0), 1);
    put(kCueInput, 2, 0, 0);
    put(kCueInput, 3, 0, 1);
    EXPECT_EQ(e(0)->PairCopy(kInputPair, 2, 3, false, 0x22), 0);
    EXPECT_EQ(v(kCueInput, 3, 0), 0);
}

// The copy switches on the linked mix settings, and then only channel 7's flag is set. The break
// still clears both flags and both settings on both channels, and logs one event 36 with the
// channels in element and param.
TEST_F(PairTest, BreakSwitchesLinkedSettingsOff)
{
    ASSERT_EQ(e(0)->PairCopy(kMixPair, 6, 7, false, 0x22), 0);
    EXPECT_EQ(v(kMixParams, 6, 1), 1);
    EXPECT_EQ(v(kMixParams, 7, 2), 1);
    put(kMixPair, 7, 0, 1);
    EXPECT_EQ(e(0)->PairBreak(kMixPair, 6, 7, 0x22), 0);
    for (int ch : {6, 7}) {
        EXPECT_EQ(v(kMixPair, ch, 0), 0);
        EXPECT_EQ(v(kMixParams, ch, 1), 0);
        EXPECT_EQ(v(kMixParams, ch, 2), 0);
    }
    const auto ev = EventLog::of(36);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].word2, std::int32_t(kMixPair));
    EXPECT_EQ(ev[0].element, 6u);
    EXPECT_EQ(ev[0].param, 7u);
    EXPECT_EQ(ev[0].channel, 0u);
}

// Copying mix 2 to mix 3 moves each input's entries from indices 10 and 11 (3 + 3 * 2 + 1 and + 2)
// to 13 and 14.
TEST_F(PairTest, MixPairCopiesSendsPansMatrixLevelsAndFilters)
{
    // Input 0 sends to mix 2; input 1 follows pan; input 4 is paired; input 6 in pan mode 3.
    put(kInputToMix, 0, 3 + 3 * 2 + 1, 1);
    put(kInputToMix, 0, 3 + 3 * 2 + 2, 600);
    put(kInputToMix, 1, 2, 1);
    put(kInputPan, 1, 1, -30);
    put(kInputPair, 4, 0, 1);
    put(kInputPair, 5, 0, 1);
    put(kInputPan, 6, 0, 3);
    put(kInputPan, 6, 1, 12);
    put(kInputToMix, 7, 2, 1);
    // Flagging matrix 2 pairs matrices 2 and 3, so only those two of mix 2's levels are copied.
    // Level 0 is set to 111 to show that an unpaired matrix is left alone.
    put(kMatrixPair, 2, 0, 1);
    put(kMixToMatrixLevel, 2, 2, 300);
    put(kMixToMatrixLevel, 2, 3, 400);
    put(kMixToMatrixLevel, 2, 0, 111);
    // Channel 26 stands for mix 2 in the paste filter elements, so the copy lands on channel 27.
    put(kPasteFilterIn, 26, 0, 9);
    put(kGlobalPasteFilterIn, 26, 0, 8);
    EXPECT_EQ(e(0)->PairCopy(kMixPair, 2, 3, false, 0x22), 0);
    EXPECT_EQ(v(kInputToMix, 0, 3 + 3 * 3 + 1), 1);
    EXPECT_EQ(v(kInputToMix, 0, 3 + 3 * 3 + 2), 600);
    EXPECT_EQ(v(kInputToMixPan, 1, 1), -30); // follows pan
    EXPECT_EQ(v(kInputToMixPan, 4, 1), -63); // paired, even: minimum
    EXPECT_EQ(v(kInputToMixPan, 5, 1), 63);  // paired, odd: maximum
    EXPECT_EQ(v(kInputToMixPan, 6, 1), 12);  // mode 3 and its partner follows pan
    EXPECT_EQ(v(kInputToMixPan, 0, 1), 0);
    EXPECT_EQ(v(kMixToMatrixLevel, 3, 2), 300);
    EXPECT_EQ(v(kMixToMatrixLevel, 3, 3), 400);
    EXPECT_EQ(v(kMixToMatrixLevel, 3, 0), 0); // matrix 0/1 not paired
    EXPECT_EQ(v(kPasteFilterIn, 27, 0), 9);
    EXPECT_EQ(v(kGlobalPasteFilterIn, 27, 0), 8);
}

// Mix 4's sends sit at 15 to 17 and mix 5's at 18 to 20. The levels are moved off the 823 default,
// and mix 4 gets a non-zero type, so the reset's effect on the on flags shows.
TEST_F(PairTest, MixPairResetClearsSendsOfBothMixes)
{
    put(kInputToMix, 3, 3 + 3 * 4 + 2, 100);
    put(kInputToMix, 3, 3 + 3 * 5 + 2, 200);
    put(kMixType, 4, 0, 1);
    put(kPasteFilterIn, 28, 0, 9);
    EXPECT_EQ(e(0)->PairCopy(kMixPair, 4, 5, true, 0x22), 0);
    // Both mixes' levels go back to the default, not only the target's.
    EXPECT_EQ(v(kInputToMix, 3, 3 + 3 * 4 + 2), 823);
    EXPECT_EQ(v(kInputToMix, 3, 3 + 3 * 5 + 2), 823);
    for (std::uint32_t ch = 0; ch < 8; ++ch) {
        EXPECT_EQ(v(kInputToMix, ch, 3 + 3 * 4), 0) << ch; // mix type set: sends switched off
        EXPECT_EQ(v(kInputToMix, ch, 3 + 3 * 5), 0) << ch;
    }
    EXPECT_EQ(v(kPasteFilterIn, 28, 0), 0);
}

// Mix 1 has type 2 and mix 2 keeps type 0. Resetting input pair 0/1 switches off only their sends
// to mix 1, while the sends to mix 2 and those of input 2, which is outside the pair, stay on.
TEST_F(PairTest, InputPairResetSwitchesOffSendsToFixedMixes)
{
    put(kMixType, 1, 0, 2);
    EXPECT_EQ(e(0)->PairCopy(kInputPair, 0, 1, true, 0x22), 0);
    EXPECT_EQ(v(kInputToMix, 0, 3 + 3 * 1), 0);
    EXPECT_EQ(v(kInputToMix, 1, 3 + 3 * 1), 0);
    EXPECT_EQ(v(kInputToMix, 0, 3 + 3 * 2), 1);
    EXPECT_EQ(v(kInputToMix, 2, 3 + 3 * 1), 1);
}

// Stereo channels 0 and 1 are paired and send 100 and 300 to matrix 4. Copying matrix 4 to matrix
// 5 sets both to the higher 300 on both matrices. Unpaired stereo channel 3 keeps 10 and receives
// 10 on matrix 5 as well.
TEST_F(PairTest, MatrixPairRaisesTheLowerStereoLevel)
{
    put(kStereoPair, 0, 0, 1);
    put(kStereoToMatrixLevel, 0, 4, 100);
    put(kStereoToMatrixLevel, 1, 4, 300);
    put(kStereoToMatrixLevel, 2, 4, 50);
    put(kStereoToMatrixLevel, 3, 4, 10);
    put(kGlobalPasteChSelOut, 28, 0, 1);
    EXPECT_EQ(e(0)->PairCopy(kMatrixPair, 4, 5, false, 0x22), 0);
    EXPECT_EQ(v(kStereoToMatrixLevel, 0, 4), 300);
    EXPECT_EQ(v(kStereoToMatrixLevel, 0, 5), 300);
    EXPECT_EQ(v(kStereoToMatrixLevel, 1, 5), 300);
    EXPECT_EQ(v(kStereoToMatrixLevel, 3, 4), 10); // channels 2/3 not paired
    EXPECT_EQ(v(kStereoToMatrixLevel, 3, 5), 10);
    // Pan index 2 belongs to matrix pair 4/5; the copy sets it to 0 on paired stereo channel 0,
    // down from its default of 7.
    EXPECT_EQ(v(kStereoToMatrixPan, 0, 2), 0);
    EXPECT_EQ(v(kGlobalPasteChSelOut, 29, 0), 1);
    // A reset of the same pair returns the levels and pans to their defaults of 5 and 7 and clears
    // channel select on both 28 and 29.
    EXPECT_EQ(e(0)->PairCopy(kMatrixPair, 4, 5, true, 0x22), 0);
    EXPECT_EQ(v(kStereoToMatrixLevel, 0, 4), 5);
    EXPECT_EQ(v(kStereoToMatrixLevel, 1, 5), 5);
    EXPECT_EQ(v(kStereoToMatrixPan, 2, 2), 7);
    EXPECT_EQ(v(kGlobalPasteChSelOut, 28, 0), 0);
    EXPECT_EQ(v(kGlobalPasteChSelOut, 29, 0), 0);
}

} // namespace
