// Channel copy and paste on the console's own map: mono onto pairs, pairs onto mono, the paste filter and the extras.
#include "test_engine_testmap.h"

#include "console/engine/cchcopy.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/librarymapnames_p.h"

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <vector>

using namespace testmap;
using namespace NS_LibMap;

namespace {

// Each of these elements is addressed at parameter 0 in the tests below. The four names only say
// which element a given 0 belongs to.
constexpr std::uint32_t kFader = 0, kOn = 0, kBalance = 0, kPair = 0;
// The first EQ gain is the one EQ parameter whose copy and paste the tests follow.
constexpr std::uint32_t kEQ1G = P_kInputEQ::kEQ1G;

class ChCopyTest : public ::testing::Test
{
protected:
    // Every test starts from a freshly initialized mixer. If libraries 3 and 4 are absent, or
    // library 3 is not initialized, the test is skipped rather than failed, because channel copy
    // has nothing to work on.
    void SetUp() override
    {
        ASSERT_EQ(m_engine.mixer->Initialize(TableGlobal{}, m_engine.blocks(), 1, nullptr), 0);
        CLibraryBase **libs = m_engine.mixer->GetLibraries();
        if (!libs || !libs[3] || !libs[4] || !libs[3]->IsInitialized())
            GTEST_SKIP() << "the channel libraries are not built";
        // The mixer owns this object, and the fixture only borrows the pointer. The test
        // AnObjectBuiltBesideTheMixerWorksAlike compares it with a separately built one.
        m_copy = m_engine.mixer->GetChCopy();
        ASSERT_NE(m_copy, nullptr);
        // Factory paste filters: everything.
        setFilter(kSetupPasteFilterIn, {0});
        // Both filters are reset to group 0 alone, because a test may leave other groups switched
        // on for the mixer it shares with nothing else.
        setFilter(kSetupPasteFilterOut, {0});
        // The event list is static and outlives each test, so it is emptied here. Otherwise
        // CopyAndPasteAreReported would count events left by earlier tests.
        s_events.clear();
    }
    // Reads go through the core getter with automatic preview selection, the same path Paste is
    // expected to write through.
    std::int32_t get(std::uint32_t e, std::uint32_t ch, std::uint32_t p)
    {
        return m_engine.el(e)->GetIndParamCore(ch, p, kPreviewAutomatic);
    }
    void put(std::uint32_t e, std::uint32_t ch, std::uint32_t p, std::int32_t v)
    {
        // Both 0 and -4 are accepted as results. The read-back assertion that follows is what
        // proves the value is actually held.
        const std::int32_t res = m_engine.el(e)->SetIndParamAndDirty(ch, p, v, 0x1FFF, kPreviewAutomatic);
        ASSERT_TRUE(res == 0 || res == -4) << e << "/" << ch << "/" << p << " = " << res;
        ASSERT_EQ(get(e, ch, p), v) << e << "/" << ch << "/" << p;
    }
    // A paste filter element holds one on/off switch per group as channel g, parameter 0, for
    // groups 0-47. All 48 are first cleared without the put checks, and then only the listed
    // groups are switched on and verified.
    void setFilter(std::uint32_t filter, const std::vector<std::uint32_t> &on)
    {
        for (std::uint32_t g = 0; g < 48; ++g)
            m_engine.el(filter)->SetIndParam(g, 0, 0, 0x1FFF, kPreviewAutomatic);
        for (std::uint32_t g : on)
            put(filter, g, 0, 1);
    }
    // A pair is marked by setting the pair flag on both the even channel and the odd channel that
    // follows it. Setting only one would not make the channels paired for Copy and Paste.
    void pair(std::uint32_t pairElement, std::uint32_t even)
    {
        put(pairElement, even, kPair, 1);
        put(pairElement, even + 1, kPair, 1);
    }
    // The callback must be a plain function pointer, so it is static and appends into the static
    // event list.
    static void record(CallbackParams p) { s_events.push_back(p); }

    Engine m_engine;
    CChCopy *m_copy = nullptr; // the mixer's own
    static inline std::vector<CallbackParams> s_events;
};

TEST_F(ChCopyTest, MonoInputOntoAPairSetsBothChannels)
{
    put(kInputFader, 5, kFader, 700);
    put(kInputEQ, 5, kEQ1G, 30);
    put(kInputOn, 5, kOn, 0);
    pair(kInputPair, 8);
    // Kind 0 selects input channels; the assertions below show HasValidData reporting that kind
    // back. Copying unpaired channel 5 gives paired 0 and firstChannel 5.
    ASSERT_EQ(m_copy->Copy(0, 5), 0);
    ChCopyInfo info{};
    ASSERT_TRUE(m_copy->HasValidData(&info));
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.paired, 0u);
    EXPECT_EQ(info.firstChannel, 5);
    // Channel 8 is the even half of the pair set up above, so a single Paste writes both 8 and 9.
    ASSERT_EQ(m_copy->Paste(0, 8, 0x1FFF), 0);
    for (std::uint32_t ch : {8u, 9u}) {
        EXPECT_EQ(get(kInputFader, ch, kFader), 700) << ch;
        EXPECT_EQ(get(kInputEQ, ch, kEQ1G), 30) << ch;
        EXPECT_EQ(get(kInputOn, ch, kOn), 0) << ch;
        EXPECT_EQ(get(kInputPair, ch, kPair), 1) << "pair links are never pasted";
    }
    // Channels 10 and 11 lie outside the target pair. They still hold equal faders, which a stray
    // write of 700 to only one of them would break.
    EXPECT_EQ(get(kInputFader, 10, kFader), get(kInputFader, 11, kFader));
}

TEST_F(ChCopyTest, MonoMixOntoAPairMirrorsTheBalance)
{
    put(kMixFader, 3, kFader, 600);
    put(kMixBalance, 3, kBalance, 20);
    // Sends to a bus sit at parameter 3*bus+3 (on) and 3*bus+5 (level) of the input channel. For
    // bus 3 that gives parameters 12 and 14, and for the pasted buses 10 and 11 it gives 33/35 and
    // 36/38.
    put(kInputToMix, 7, 3 * 3 + 3, 1);  // input 7 sends to bus 3: on
    put(kInputToMix, 7, 3 * 3 + 5, 400); // level
    pair(kMixPair, 10);
    // Group 15 of the output filter carries the input sends of a bus, as the "bus sends group 15"
    // filter case confirms. Without it the send checks below would fail.
    setFilter(kSetupPasteFilterOut, {0, 15});
    ASSERT_EQ(m_copy->Copy(1, 3), 0);
    ASSERT_EQ(m_copy->Paste(1, 10, 0x1FFF), 0);
    EXPECT_EQ(get(kMixFader, 10, kFader), 600);
    EXPECT_EQ(get(kMixFader, 11, kFader), 600);
    EXPECT_EQ(get(kMixBalance, 10, kBalance), 20);
    // Pasting a mono bus onto a pair mirrors the balance on the odd partner: 20 on bus 10 becomes
    // -20 on bus 11.
    EXPECT_EQ(get(kMixBalance, 11, kBalance), -20);
    for (std::uint32_t bus : {10u, 11u}) {
        EXPECT_EQ(get(kInputToMix, 7, 3 * bus + 3), 1) << bus;
        EXPECT_EQ(get(kInputToMix, 7, 3 * bus + 5), 400) << bus;
    }
    EXPECT_EQ(get(kMixBalance, 3, kBalance), 20) << "the source is untouched";
    // Naming the odd channel of the pair as the target gives the same result as naming the even
    // one.
    EXPECT_EQ(m_copy->Paste(1, 11, 0x1FFF), 0);
    EXPECT_EQ(get(kMixBalance, 11, kBalance), -20) << "whichever channel of the pair is the target";

    // Onto a mono bus of the other parity the balance is the source's own.
    ASSERT_EQ(m_copy->Paste(1, 4, 0x1FFF), 0);
    EXPECT_EQ(get(kMixBalance, 4, kBalance), 20);
    EXPECT_EQ(get(kMixFader, 4, kFader), 600);
    // Bus 4's send level is at parameter 3*4+5 = 17 of input 7.
    EXPECT_EQ(get(kInputToMix, 7, 3 * 4 + 5), 400);
}

TEST_F(ChCopyTest, APairOntoMonoTakesTheChannelOfTheSameParity)
{
    pair(kInputPair, 2);
    put(kInputFader, 2, kFader, 111);
    put(kInputFader, 3, kFader, 333);
    // Copying by the odd channel still captures the whole pair, so the info reports channels 2 and
    // 3.
    ASSERT_EQ(m_copy->Copy(0, 3), 0);
    ChCopyInfo info{};
    ASSERT_TRUE(m_copy->HasValidData(&info));
    EXPECT_EQ(info.paired, 1u);
    EXPECT_EQ(info.firstChannel, 2);
    EXPECT_EQ(info.secondChannel, 3);
    // Channel 6 is even, so it takes the value of channel 2 (111), the pair's even half.
    ASSERT_EQ(m_copy->Paste(0, 6, 0x1FFF), 0);
    EXPECT_EQ(get(kInputFader, 6, kFader), 111);
    EXPECT_EQ(get(kInputFader, 7, kFader), 0) << "the unpaired neighbour stays";
    // Pasting a pair does not pair the mono target.
    EXPECT_EQ(get(kInputPair, 6, kPair), 0);

    // Onto another pair: parity for parity.
    pair(kInputPair, 12);
    // The target is named by its odd channel, yet each half still gets its own parity: 12 gets 111
    // and 13 gets 333.
    ASSERT_EQ(m_copy->Paste(0, 13, 0x1FFF), 0);
    EXPECT_EQ(get(kInputFader, 12, kFader), 111);
    EXPECT_EQ(get(kInputFader, 13, kFader), 333);
}

TEST_F(ChCopyTest, OnlyTheGroupsSwitchedOnArePasted)
{
    put(kXR412Host, 0, 0, 1);
    put(kInputFader, 5, kFader, 700);
    put(kInputOn, 5, kOn, 0);
    put(kPatchInInput, 5, 0, 3);
    put(kNameInputChannel, 5, 0, 0x4B69636B); // "Kick"
    put(kXR412, 9, P_kXR412::kXR412Gain3, 40);
    ASSERT_EQ(m_copy->Copy(0, 5), 0);
    // The filter is read at paste time, not copy time. After the copy, only group 7 is left on,
    // and this paste carries the on switch but not the fader.
    setFilter(kSetupPasteFilterIn, {7});
    // The target's patch and name are recorded before the paste, so the test can show groups 17
    // and 14 being off leaves them untouched.
    const std::int32_t patch = get(kPatchInInput, 20, 0), name = get(kNameInputChannel, 20, 0);
    ASSERT_EQ(m_copy->Paste(0, 20, 0x1FFF), 0);
    EXPECT_EQ(get(kInputOn, 20, kOn), 0);
    EXPECT_NE(get(kInputFader, 20, kFader), 700);
    EXPECT_EQ(get(kPatchInInput, 20, 0), patch);
    EXPECT_EQ(get(kNameInputChannel, 20, 0), name);

    // Groups 6, 14 and 17 let through the fader, the name and the patch respectively, as the
    // filter cases below also show.
    setFilter(kSetupPasteFilterIn, {6, 14, 17});
    ASSERT_EQ(m_copy->Paste(0, 20, 0x1FFF), 0);
    EXPECT_EQ(get(kInputFader, 20, kFader), 700);
    EXPECT_EQ(get(kPatchInInput, 20, 0), 3);
    EXPECT_EQ(get(kNameInputChannel, 20, 0), 0x4B69636B);
}

TEST_F(ChCopyTest, HeadAmpSettingsFollowTheSourceUnitToTheTargetUnit)
{
    put(kXR412Host, 0, 0, 1);
    put(kPatchInInput, 5, 0, 3);   // unit 9, input 2
    put(kPatchInInput, 20, 0, 12); // unit 10, input 3
    put(kPatchInInput, 21, 0, 0);  // no unit
    // Gain3 belongs to the source's head-amp input. The paste must land it on the input-4
    // parameters of the unit patched to the target.
    put(kXR412, 9, P_kXR412::kXR412Gain3, 40);
    put(kXR412, 9, P_kXR412::kXR412HPF3, 1);
    put(kXR412, 9, P_kXR412::kXR412Phantom3, 1);
    // The target's gang is set before the paste. The check after the paste shows it is left
    // standing once the gain has been written.
    put(kXR412, 10, P_kXR412::kXR412GainGang34, 1);
    ASSERT_EQ(m_copy->Copy(0, 5), 0);
    // Only group 16, the head-amp group, is on. The check below confirms that the patch itself is
    // not pasted.
    setFilter(kSetupPasteFilterIn, {16});
    ASSERT_EQ(m_copy->Paste(0, 20, 0x1FFF), 0);
    EXPECT_EQ(get(kXR412, 10, P_kXR412::kXR412Gain4), 40);
    EXPECT_EQ(get(kXR412, 10, P_kXR412::kXR412HPF4), 1);
    EXPECT_EQ(get(kXR412, 10, P_kXR412::kXR412Phantom4), 1);
    EXPECT_EQ(get(kXR412, 10, P_kXR412::kXR412GainGang34), 1) << "the gang is restored";
    EXPECT_EQ(get(kPatchInInput, 20, 0), 12) << "group 17 is off";

    // A source without a unit leaves the target's head amp alone.
    ASSERT_EQ(m_copy->Copy(0, 21), 0);
    put(kXR412, 10, P_kXR412::kXR412Gain4, 10);
    ASSERT_EQ(m_copy->Paste(0, 20, 0x1FFF), 0);
    EXPECT_EQ(get(kXR412, 10, P_kXR412::kXR412Gain4), 10);
}

TEST_F(ChCopyTest, RefusalsChangeNothing)
{
    // Paste before any Copy returns -3. HasValidData accepts a null info pointer.
    EXPECT_EQ(m_copy->Paste(1, 0, 0x1FFF), -3) << "nothing copied";
    EXPECT_FALSE(m_copy->HasValidData(nullptr));
    // A kind of 4 is refused, and so is channel 8 for kind 2. In both cases Copy returns -1 and
    // leaves no data.
    EXPECT_EQ(m_copy->Copy(4, 0), -1);
    EXPECT_EQ(m_copy->Copy(2, 8), -1);
    put(kMixFader, 1, kFader, 900);
    ASSERT_EQ(m_copy->Copy(1, 1), 0);
    const std::int32_t matrix = get(kMatrixFader, 0, kFader);
    // The copied data is of kind 1, so pasting it as kind 2 returns -7 and leaves the matrix fader
    // as it was.
    EXPECT_EQ(m_copy->Paste(2, 0, 0x1FFF), -7);
    EXPECT_EQ(get(kMatrixFader, 0, kFader), matrix);
    // Channel 24 is refused for kind 1 with -1. A failed paste does not discard the copied data.
    EXPECT_EQ(m_copy->Paste(1, 24, 0x1FFF), -1);
    EXPECT_TRUE(m_copy->HasValidData(nullptr));
}

TEST_F(ChCopyTest, CopyAndPasteAreReported)
{
    // Paste reports through this procedure, registered for mask 0x1FFF. The mixer's callbacks must
    // also be enabled for anything to arrive.
    ASSERT_TRUE(m_copy->SetPasteCallbackProc(0x1FFF, &ChCopyTest::record));
    m_engine.mixer->SetCallbackEnable(true);
    ASSERT_EQ(m_copy->Copy(3, 2), 0);
    ASSERT_EQ(m_copy->Paste(3, 1, 0x22), 0);
    std::vector<CallbackParams> mine;
    // Other mixer events can also reach the procedure, so only events 24 (copy) and 25 (paste) are
    // counted.
    for (const CallbackParams &p : s_events)
        if (p.event == 24 || p.event == 25)
            mine.push_back(p);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].event, 24u);
    // For the copy event, word2 carries the kind (3) and element carries the channel (2). The
    // paste event carries target channel 1 and the reporting mixer.
    EXPECT_EQ(mine[0].word2, 3);
    EXPECT_EQ(mine[0].element, 2u);
    EXPECT_EQ(mine[1].event, 25u);
    EXPECT_EQ(mine[1].element, 1u);
    EXPECT_EQ(mine[1].mixer, m_engine.mixer.get());
}

struct FilterCase
{
    // The description is shown by PrintTo in failure output.
    const char *what;
    std::vector<std::uint32_t> groups;
    // This is the element, parameter and channel whose pasting is being asked about.
    std::uint32_t element, param, channel;
    bool in; // the input filter, else the output filter
    // This is the answer expected from the filter.
    bool pasted;
};

// gtest calls this to name a parameter case, instead of dumping the struct's bytes.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.what;
}

class PasteFilter : public ChCopyTest, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(PasteFilter, Answers)
{
    const FilterCase c = GetParam();
    setFilter(c.in ? kSetupPasteFilterIn : kSetupPasteFilterOut, c.groups);
    CElement **el = m_engine.mixer->GetElements();
    // The filter functions are called directly, outside any paste. This shows each answer depends
    // only on the groups switched on and the addressed parameter.
    const bool res = c.in ? mem_PasteFilterIn(el, c.element, c.param, c.channel, 0)
                          : mem_PasteFilterOut(el, c.element, c.param, c.channel, 0);
    EXPECT_EQ(res, c.pasted) << c.what;
}

// Input sends need group 10 plus the bus's own group 24+bus. Parameter 3 (bus 0 on) fails with
// either group alone, parameter 6 (bus 1 on) passes with 10 and 25, and parameters 0-2 fail even
// with both groups on.
INSTANTIATE_TEST_SUITE_P(
    Groups, PasteFilter,
    ::testing::Values(FilterCase{"group 0 passes", {0}, kInputFader, 0, 0, true, true},
                      FilterCase{"pair never", {0}, kInputPair, 0, 0, true, false},
                      FilterCase{"EQ link never", {0}, kMixEQLink, 0, 0, false, false},
                      FilterCase{"fader group", {6}, kMatrixFader, 0, 0, false, true},
                      FilterCase{"other group", {6}, kMatrixOn, 0, 0, false, false},
                      FilterCase{"mute param 0", {12}, kInputMute, 0, 0, true, true},
                      FilterCase{"phase only with group 0", {1, 2, 3}, kInputPhase, 0, 0, true, false},
                      FilterCase{"send needs group 10", {24}, kInputToMix, 3, 0, true, false},
                      FilterCase{"send needs its bus", {10}, kInputToMix, 3, 0, true, false},
                      FilterCase{"send to bus 0", {10, 24}, kInputToMix, 5, 0, true, true},
                      FilterCase{"send to bus 1", {10, 25}, kInputToMix, 6, 0, true, true},
                      FilterCase{"send parameters 0-2", {10, 24}, kInputToMix, 2, 0, true, false},
                      FilterCase{"matrix send", {10, 27}, kMixToMatrixLevel, 3, 0, false, true},
                      FilterCase{"pan either bus", {10, 31}, kMixToMatrixPan, 3, 0, false, true},
                      FilterCase{"patch group 17", {17}, kPatchInInput, 0, 0, true, true},
                      FilterCase{"patch not by group 0", {0}, kPatchInInput, 0, 0, true, false},
                      FilterCase{"name group 14", {14}, kNameInputChannel, 0, 0, true, true},
                      FilterCase{"head amp group 16", {16}, kXR412, 5, 0, true, true},
                      FilterCase{"bus sends group 15", {15}, kInputToMix, 4, 0, false, true},
                      FilterCase{"bus sends not by 0", {0}, kInputToMixPan, 0, 0, false, false}));

TEST_F(ChCopyTest, SendPanFollowingTheChannelPanIsNotPasted)
{
    setFilter(kSetupPasteFilterIn, {10, 24});
    CElement **el = m_engine.mixer->GetElements();
    // Channel 4's send pan passes with groups 10 and 24 until channel 4's sends follow the channel
    // pan.
    EXPECT_TRUE(mem_PasteFilterIn(el, kInputToMixPan, 0, 4, 0));
    put(kInputToMix, 4, P_kInputToMix::kFollowPan, 1);
    EXPECT_FALSE(mem_PasteFilterIn(el, kInputToMixPan, 0, 4, 0));
    // Channel 8 of the filter element is group 8.
    put(kSetupPasteFilterIn, 8, 0, 1); // with the pan group the rule does not apply
    EXPECT_TRUE(mem_PasteFilterIn(el, kInputToMixPan, 0, 4, 0));
}

TEST_F(ChCopyTest, APairOntoAPairCarriesItsLinksThroughTheFilter)
{
    pair(kInputPair, 2);
    put(kInputGatePair, 2, kPair, 1);
    put(kInputGatePair, 3, kPair, 1);
    put(kInputMS, 2, P_kInputMS::kMSDecodeOn, 1);
    put(kInputMS, 3, P_kInputMS::kMSDecodeOn, 1);
    pair(kInputPair, 12);
    ASSERT_EQ(m_copy->Copy(0, 2), 0);
    // Group 3 alone carries the gate pair links but not the M/S decode switch.
    setFilter(kSetupPasteFilterIn, {3});
    ASSERT_EQ(m_copy->Paste(0, 12, 0x1FFF), 0);
    for (std::uint32_t ch : {12u, 13u}) {
        EXPECT_EQ(get(kInputGatePair, ch, kPair), 1) << ch;
        EXPECT_EQ(get(kInputMS, ch, P_kInputMS::kMSDecodeOn), 0) << "M/S decode passes with group 0 only";
    }
    setFilter(kSetupPasteFilterIn, {0});
    ASSERT_EQ(m_copy->Paste(0, 12, 0x1FFF), 0);
    // Switching on group 0 lets the decode switch through on the second paste.
    EXPECT_EQ(get(kInputMS, 13, P_kInputMS::kMSDecodeOn), 1);
}

TEST_F(ChCopyTest, AMonoPasteOntoAPairLeavesThePartnersGangedValues)
{
    pair(kInputPair, 8);
    put(kInputAttenuator, 8, P_kInputAttenuator::kAttGang, 1);
    put(kInputAttenuator, 9, P_kInputAttenuator::kAttGang, 1);
    put(kInputAttenuator, 9, P_kInputAttenuator::kAtt, -100);
    put(kInputAttenuator, 5, P_kInputAttenuator::kAtt, -300);
    ASSERT_EQ(m_copy->Copy(0, 5), 0);
    // Channels 8 and 9 are ganged. Channel 8 takes -300, while channel 9 keeps -100 and both gang
    // flags stay on.
    ASSERT_EQ(m_copy->Paste(0, 8, 0x1FFF), 0);
    EXPECT_EQ(get(kInputAttenuator, 8, P_kInputAttenuator::kAtt), -300);
    EXPECT_EQ(get(kInputAttenuator, 9, P_kInputAttenuator::kAtt), -100) << "restored after the suspended gang";
    EXPECT_EQ(get(kInputAttenuator, 8, P_kInputAttenuator::kAttGang), 1);
    EXPECT_EQ(get(kInputAttenuator, 9, P_kInputAttenuator::kAttGang), 1);
}

TEST_F(ChCopyTest, StereoOutputsCopyToo)
{
    CChCopy *owned = m_copy;
    put(kStereoFader, 0, kFader, 321);
    // Kind 3 covers the stereo outputs.
    ASSERT_EQ(owned->Copy(3, 0), 0);
    ASSERT_EQ(owned->Paste(3, 2, 0x1FFF), 0);
    EXPECT_EQ(get(kStereoFader, 2, kFader), 321);
    // A memory size of 0 for kind 1 is what the message reads as the copy buffers fitting the
    // areas.
    EXPECT_EQ(m_engine.mixer->GetMemorySize(1), 0u) << "the copy buffers fit the areas";
}

TEST_F(ChCopyTest, AnObjectBuiltBesideTheMixerWorksAlike)
{
    CChCopy other;
    // A second object initialized on the same mixer copies and pastes just as the mixer's own
    // does.
    ASSERT_EQ(other.Initialize(m_engine.mixer.get()), 0);
    put(kInputFader, 1, kFader, 444);
    ASSERT_EQ(other.Copy(0, 1), 0);
    ASSERT_EQ(other.Paste(0, 30, 0x1FFF), 0);
    EXPECT_EQ(get(kInputFader, 30, kFader), 444);
    // The copy made by the other object is not visible to the mixer's own object.
    EXPECT_FALSE(m_copy->HasValidData(nullptr)) << "copies are per object";
    CChCopy uninitialised;
    // An object that was never initialized refuses Copy with -3.
    EXPECT_EQ(uninitialised.Copy(0, 1), -3);
}

} // namespace
