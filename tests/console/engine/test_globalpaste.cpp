// Global paste on the console's own map: refusals, half-selected pairs, linked library entries and their protection.
#include "test_engine_testmap.h"

#include "console/engine/cglobalpaste.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/librarymapnames_p.h"

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <vector>

using namespace testmap;
using namespace NS_LibMap;

namespace {

// Parameter 0 serves as the pair link on the pair elements and as the level on the fader elements.
constexpr std::uint32_t kPair = 0, kFader = 0;
constexpr std::uint32_t kThreshold = P_kInputComp::kCompThreshold;

// Fixture that pastes copied live settings into stored library entries. Each check reads the
// library entry back, not the live mix.
class GlobalPasteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_engine.mixer->Initialize(TableGlobal{}, m_engine.blocks(), 1, nullptr), 0);
        CLibraryBase **libs = m_engine.mixer->GetLibraries();
        // Libraries 0 (scenes), 1 and 11 must exist; otherwise the test is skipped rather than
        // failed.
        if (!libs || !libs[0] || !libs[0]->IsInitialized() || !libs[1] || !libs[11])
            GTEST_SKIP() << "the scene store is not built";
        m_paste = m_engine.mixer->GetGlobalPaste();
        ASSERT_NE(m_paste, nullptr);
        // Channel 0 of both filter elements is filter group 0. The pair link needs group 0, as
        // InputFilterPairAndPanRules shows.
        for (std::uint32_t f : {kSetupGlobalPasteFilterIn, kSetupGlobalPasteFilterOut})
            put(f, 0, 0, 1);
    }
    // Indexes the mixer's libraries without a null check; SetUp has already skipped any test where
    // libraries 0, 1 or 11 are missing.
    CLibraryBase *lib(std::uint32_t i) { return m_engine.mixer->GetLibraries()[i]; }
    std::int32_t get(std::uint32_t e, std::uint32_t ch, std::uint32_t p)
    {
        return m_engine.el(e)->GetIndParamCore(ch, p, kPreviewAutomatic);
    }
    void put(std::uint32_t e, std::uint32_t ch, std::uint32_t p, std::int32_t v)
    {
        const std::int32_t res = m_engine.el(e)->SetIndParamAndDirty(ch, p, v, 0x1FFF, kPreviewAutomatic);
        // As well as accepting 0 or -4, this helper reads the value back, so a write the engine
        // stored differently fails here.
        ASSERT_TRUE(res == 0 || res == -4) << e << "/" << ch << "/" << p << " = " << res;
        ASSERT_EQ(get(e, ch, p), v) << e << "/" << ch << "/" << p;
    }
    // A value of a stored entry.
    std::int32_t stored(std::uint32_t library, std::uint16_t entry, std::uint32_t e, std::uint32_t ch, std::uint32_t p)
    {
        // A sentinel that shows whether ExtractIndParam wrote anything; its arguments run entry,
        // element, parameter, channel.
        std::int32_t v = -12345;
        EXPECT_EQ(lib(library)->ExtractIndParam(entry, e, p, ch, &v), 0) << library << "/" << entry;
        return v;
    }
    void store(std::uint32_t library, std::uint16_t entry)
    {
        // Stores the whole live state as the entry, which gives Paste a valid target.
        ASSERT_EQ(lib(library)->Store(0, 0, entry, 0x1FFF), 0) << library << "/" << entry;
    }

    Engine m_engine;
    CGlobalPaste *m_paste = nullptr; // the mixer's own
};

TEST_F(GlobalPasteTest, RefusalsComeFirst)
{
    EXPECT_FALSE(m_paste->HasValidData());
    // Before the first Copy, Paste returns -3 without looking at its target.
    EXPECT_EQ(m_paste->Paste(0, 5, 0x1FFF), -3) << "nothing copied";
    ASSERT_EQ(m_paste->Copy(), 0);
    EXPECT_TRUE(m_paste->HasValidData());
    // The checks run in order: entry 0 (-5), an unknown first argument (4 before anything is
    // stored, 3 afterwards, both -1), entry 501 (-1), then an entry with nothing stored (-3).
    EXPECT_EQ(m_paste->Paste(0, 0, 0x1FFF), -5) << "scene 0 is read only";
    EXPECT_EQ(m_paste->Paste(4, 5, 0x1FFF), -1);
    EXPECT_EQ(m_paste->Paste(0, 501, 0x1FFF), -1);
    EXPECT_EQ(m_paste->Paste(0, 5, 0x1FFF), -3) << "an empty scene";
    store(0, 5);
    EXPECT_EQ(m_paste->Paste(3, 5, 0x1FFF), -1);
    ASSERT_EQ(lib(0)->SetProtect(5, true, 0x1FFF), 0);
    put(kSetupPreference, 14, 0, 1);
    // The protected entry is refused with -11 only once preference 14 is on.
    EXPECT_EQ(m_paste->Paste(0, 5, 0x1FFF), -11);
}

TEST_F(GlobalPasteTest, PastesSelectedInputsIntoTheStoredScene)
{
    store(0, 5);
    put(kInputFader, 3, kFader, 800);
    put(kInputFader, 4, kFader, 801);
    put(kSetupGlobalPasteChSelIn, 3, 0, 1);
    ASSERT_EQ(m_paste->Copy(), 0);
    const std::int32_t live = get(kInputFader, 3, kFader);
    // The first argument picks the channel set; these tests pair 0 with ChSelIn, 1 with ChSelOut
    // and 2 with ChSelOthers, and every target lies in library 0.
    ASSERT_EQ(m_paste->Paste(0, 5, 0x1FFF), 0);
    EXPECT_EQ(stored(0, 5, kInputFader, 3, kFader), 800);
    EXPECT_NE(stored(0, 5, kInputFader, 4, kFader), 801) << "channel 4 is not selected";
    EXPECT_EQ(get(kInputFader, 3, kFader), live) << "the live mix is untouched";
    EXPECT_TRUE(lib(0)->HasValidData(5, true)) << "the checksum is renewed";
}

TEST_F(GlobalPasteTest, AHalfSelectedPairBreaksTheCompPairInTheTarget)
{
    // The stored scene is made with inputs 0 and 1 paired and comp-paired; afterwards the live mix
    // unpairs them.
    put(kInputPair, 0, kPair, 1);
    put(kInputPair, 1, kPair, 1);
    put(kInputCompPair, 0, kPair, 1);
    put(kInputCompPair, 1, kPair, 1);
    store(0, 5);
    put(kInputPair, 0, kPair, 0);
    put(kInputPair, 1, kPair, 0);
    // Picks a threshold that differs from the current one, so that finding it in the stored scene
    // proves it was pasted.
    const std::int32_t threshold = get(kInputComp, 1, kThreshold) == -10 ? -20 : -10;
    put(kInputComp, 1, kThreshold, threshold);
    put(kSetupGlobalPasteChSelIn, 1, 0, 1);
    ASSERT_EQ(m_paste->Copy(), 0);
    ASSERT_EQ(m_paste->Paste(0, 5, 0x1FFF), 0);
    // With only channel 1 selected, the stored pair link is kept, the threshold is pasted and the
    // stored comp pair is cleared on both channels.
    EXPECT_EQ(stored(0, 5, kInputPair, 1, kPair), 1) << "a pair link needs both channels selected";
    EXPECT_EQ(stored(0, 5, kInputComp, 1, kThreshold), threshold);
    EXPECT_EQ(stored(0, 5, kInputCompPair, 0, kPair), 0);
    EXPECT_EQ(stored(0, 5, kInputCompPair, 1, kPair), 0);
    EXPECT_EQ(get(kInputCompPair, 0, kPair), 1) << "the live mix keeps its comp pair";
}

TEST_F(GlobalPasteTest, AMatrixBalancePastesWithOnlyItsPartnerSelected)
{
    store(0, 6);
    put(kMatrixBalance, 2, 0, 30);
    put(kMatrixFader, 2, kFader, 500);
    // Output selection 24 + n is matrix n here.
    put(kSetupGlobalPasteChSelOut, 24 + 3, 0, 1); // matrix 3 only
    ASSERT_EQ(m_paste->Copy(), 0);
    ASSERT_EQ(m_paste->Paste(1, 6, 0x1FFF), 0);
    // The balance of matrix 2 is pasted because matrix 3 is selected, while its fader is not.
    EXPECT_EQ(stored(0, 6, kMatrixBalance, 2, 0), 30);
    EXPECT_NE(stored(0, 6, kMatrixFader, 2, kFader), 500);
}

TEST_F(GlobalPasteTest, LinkedInputPatchAndHeadAmpEntriesAreUpdated)
{
    store(1, 3);
    store(11, 4);
    store(0, 5);
    // Scene 5 links input-patch library 1 and head-amp library 11; the stored link numbers refer
    // to entries one lower.
    ASSERT_EQ(lib(0)->SetInPatch(5, 4, true, 0x1FFF), 0);  // link 4: entry 3
    ASSERT_EQ(lib(0)->SetHALink(5, 5, true, 0x1FFF), 0);   // link 5: entry 4
    put(kXR412Host, 0, 0, 1);
    put(kPatchInInput, 1, 0, 3); // unit 9, input 2
    put(kXR412, 9, P_kXR412::kXR412Gain3, 44);
    put(kNameInputChannel, 1, 0, 0x4B69636B);
    put(kSetupGlobalPasteChSelIn, 1, 0, 1);
    // Filter groups 14, 16 and 17 allow the patch, name and head-amp data that the linked entries
    // hold.
    put(kSetupGlobalPasteFilterIn, 14, 0, 1);
    put(kSetupGlobalPasteFilterIn, 16, 0, 1);
    put(kSetupGlobalPasteFilterIn, 17, 0, 1);
    ASSERT_EQ(m_paste->Copy(), 0);
    ASSERT_EQ(m_paste->Paste(0, 5, 0x1FFF), 0);
    // The paste reaches the linked entries of libraries 1 and 11 as well as the scene itself.
    EXPECT_EQ(stored(1, 3, kPatchInInput, 1, 0), 3);
    EXPECT_EQ(stored(1, 3, kNameInputChannel, 1, 0), 0x4B69636B);
    EXPECT_EQ(stored(11, 4, kXR412, 9, P_kXR412::kXR412Gain3), 44);
    EXPECT_NE(stored(1, 3, kPatchInInput, 0, 0), 3) << "channel 0 is not selected";
}

TEST_F(GlobalPasteTest, ProtectionReachesLinkedEntriesThroughPreference14)
{
    store(1, 3);
    store(0, 5);
    // Scenes 5 and 7 both link patch entry 3, and scene 7 is protected.
    store(0, 7);
    ASSERT_EQ(lib(0)->SetInPatch(5, 4, true, 0x1FFF), 0);
    ASSERT_EQ(lib(0)->SetInPatch(7, 4, true, 0x1FFF), 0);
    ASSERT_EQ(lib(0)->SetProtect(7, true, 0x1FFF), 0);
    put(kPatchInInput, 1, 0, 9);
    put(kSetupGlobalPasteChSelIn, 1, 0, 1);
    put(kSetupGlobalPasteFilterIn, 17, 0, 1);
    ASSERT_EQ(m_paste->Copy(), 0);
    const std::int32_t before = stored(1, 3, kPatchInInput, 1, 0);
    ASSERT_NE(before, 9);

    put(kSetupPreference, 14, 0, 1);
    // With preference 14 on, the protected scene 7 that shares link 4 makes the check report
    // false. The paste into scene 5 still returns 0 but leaves the linked entry alone.
    EXPECT_FALSE(CheckLinkedLibraryProtection(m_engine.mixer->GetElements(), 1, 4));
    ASSERT_EQ(m_paste->Paste(0, 5, 0x1FFF), 0);
    EXPECT_EQ(stored(1, 3, kPatchInInput, 1, 0), before) << "a protected scene links to the entry";

    put(kSetupPreference, 14, 0, 0);
    EXPECT_TRUE(CheckLinkedLibraryProtection(m_engine.mixer->GetElements(), 1, 4));
    ASSERT_EQ(m_paste->Paste(0, 5, 0x1FFF), 0);
    EXPECT_EQ(stored(1, 3, kPatchInInput, 1, 0), 9);

    // A protected target with the preference off: the scene stays, its linked entry is pasted.
    put(kPatchInInput, 1, 0, 10);
    put(kInputFader, 1, kFader, 900);
    ASSERT_EQ(m_paste->Copy(), 0);
    // With the preference off, paste into protected scene 7 returns 0 and updates the linked
    // entry, while the scene keeps its own fader.
    ASSERT_EQ(m_paste->Paste(0, 7, 0x1FFF), 0);
    EXPECT_EQ(stored(1, 3, kPatchInInput, 1, 0), 10);
    EXPECT_NE(stored(0, 7, kInputFader, 1, kFader), 900);
}

struct OthersCase
{
    const char *what;
    std::vector<std::uint32_t> selected;
    std::uint32_t element, param, channel;
    // The answer expected from the Others filter for this element, parameter and channel.
    bool pasted;
};

void PrintTo(const OthersCase &c, std::ostream *os)
{
    *os << c.what;
}

class OthersFilter : public GlobalPasteTest, public ::testing::WithParamInterface<OthersCase>
{
};

TEST_P(OthersFilter, Answers)
{
    const OthersCase c = GetParam();
    // Marks each listed index in the Others channel selection.
    for (std::uint32_t s : c.selected)
        put(kSetupGlobalPasteChSelOthers, s, 0, 1);
    EXPECT_EQ(mem_GlobalPasteFilterOthers(m_engine.mixer->GetElements(), c.element, c.param, c.channel, 0), c.pasted)
        << c.what;
}

// Other-units selection indexes: DCA n is n, effect 0 is 20, and GEQ 0 and 1 are 8 and 9. The GEQ
// link needs both selected, and effect mode and utility never pass.
INSTANTIATE_TEST_SUITE_P(
    Selection, OthersFilter,
    ::testing::Values(OthersCase{"DCA selected", {3}, kDCAFader, 0, 3, true},
                      OthersCase{"DCA not selected", {2}, kDCAFader, 0, 3, false},
                      OthersCase{"effect selected", {20}, kEffect, P_kEffect::kEffectMix, 0, true},
                      OthersCase{"effect mode never", {20}, kEffect, P_kEffect::kEffectMode, 0, false},
                      OthersCase{"effect utility never", {20}, kEffect, P_kEffect::kEffectUtility, 0, false},
                      OthersCase{"GEQ link needs both", {8}, kGEQ, P_kGEQ::kGEQLink, 0, false},
                      OthersCase{"GEQ link both", {8, 9}, kGEQ, P_kGEQ::kGEQLink, 0, true},
                      OthersCase{"GEQ band", {9}, kGEQ, P_kGEQ::kGEQOn, 1, true},
                      OthersCase{"other element", {0, 1, 2}, kInputFader, 0, 0, false}));

TEST_F(GlobalPasteTest, InputFilterPairAndPanRules)
{
    CElement **el = m_engine.mixer->GetElements();
    put(kSetupGlobalPasteChSelIn, 4, 0, 1);
    // With only channel 4 selected, a pair-bound element on its own half is refused, and so is the
    // pan mode.
    EXPECT_FALSE(mem_GlobalPasteFilterIn(el, kInputMS, 0, 4, 0)) << "pair-bound with one channel";
    EXPECT_FALSE(mem_GlobalPasteFilterIn(el, kInputPan, P_kInputPan::kPanMode, 4, 0));
    EXPECT_TRUE(mem_GlobalPasteFilterIn(el, kInputFader, 0, 4, 0));
    EXPECT_FALSE(mem_GlobalPasteFilterIn(el, kInputFader, 0, 5, 0)) << "not selected";
    EXPECT_FALSE(mem_GlobalPasteFilterIn(el, kMixFader, 0, 4, 0)) << "not an input element";
    put(kSetupGlobalPasteChSelIn, 5, 0, 1);
    // Once its partner 5 is selected, the pair-bound element and the pair link pass.
    EXPECT_TRUE(mem_GlobalPasteFilterIn(el, kInputMS, 0, 4, 0));
    EXPECT_TRUE(mem_GlobalPasteFilterIn(el, kInputPair, 0, 4, 0));
    put(kSetupGlobalPasteFilterIn, 0, 0, 0);
    EXPECT_FALSE(mem_GlobalPasteFilterIn(el, kInputPair, 0, 4, 0)) << "the pair link needs group 0";
    EXPECT_FALSE(mem_GlobalPasteFilterIn(el, kPatchInInput, 0, 40, 0));
    put(kSetupGlobalPasteFilterIn, 17, 0, 1);
    // The input patch ignores channel selection entirely and depends only on filter group 17.
    EXPECT_TRUE(mem_GlobalPasteFilterIn(el, kPatchInInput, 0, 40, 0)) << "no channel selection for the patch";
}

TEST_F(GlobalPasteTest, PastesTheOtherUnits)
{
    CGlobalPaste *owned = m_paste;
    EXPECT_FALSE(owned->HasValidData());
    store(0, 9);
    put(kDCAFader, 2, kFader, 600);
    // Selects DCA 2 in the Others set; the paste below reads the selection it finds.
    put(kSetupGlobalPasteChSelOthers, 2, 0, 1);
    ASSERT_EQ(owned->Copy(), 0);
    ASSERT_EQ(owned->Paste(2, 9, 0x1FFF), 0);
    EXPECT_EQ(stored(0, 9, kDCAFader, 2, kFader), 600);
    EXPECT_EQ(m_engine.mixer->GetMemorySize(1), 0u) << "the paste buffer fits the areas";
}

} // namespace
