// Store, recall, clear and their undo; outside records; the store's events.
#include "test_library_fixture.h"

#include <algorithm>

using namespace libtest;
using namespace NS_LibraryStore;

namespace {

using Store = LibraryFixture;

// Codes the store raises (element events are left out).
std::vector<std::uint32_t> storeEvents()
{
    // Keeps the remaining events in the order they were raised, so whole sequences can be
    // compared.
    std::vector<std::uint32_t> out;
    for (const CallbackParams &p : testmap::EventLog::events())
        if (p.event != 26 && p.event != 27 && p.event != 28 && p.event != 30 && p.event != 32 && p.event != 36
            && p.event != 44)
            out.push_back(p.event);
    return out;
}

TEST_F(Store, StoreThenRecallBringsTheSettingsBack)
{
    // Storing scene 5 makes it both the now and the last scene; recalling it then brings fader 100
    // back over 200.
    storeScene(5, 100);
    EXPECT_TRUE(scenes().HasValidData(5, true));
    EXPECT_EQ(status(0, Lib::kLibNow), 5);
    EXPECT_EQ(status(0, Lib::kLibLast), 5);
    EXPECT_EQ(storedFader(5), 100);
    setFader(0, 200);
    ASSERT_EQ(scenes().Recall(0, 0, 5, 0x1FFF, false), 0);
    EXPECT_EQ(fader(0), 100);
    // An empty scene gives -2, and a number beyond 500 gives -1.
    EXPECT_EQ(scenes().Recall(0, 0, 6, 0x1FFF, false), -2) << "no data";
    EXPECT_EQ(scenes().Recall(0, 0, 501, 0x1FFF, false), -1);
}

TEST_F(Store, StoreRefusals)
{
    // Entry 3 of library 5 is a preset and gives -5. Entry 200 is out of range there and gives -1.
    // Scene 0 gives -5.
    EXPECT_EQ(lib(5).Store(0, 0, 3, 0x1FFF), -5) << "EQ preset";
    EXPECT_EQ(lib(5).Store(0, 0, 200, 0x1FFF), -1);
    EXPECT_EQ(scenes().Store(0, 0, 0, 0x1FFF), -5);
    storeScene(7, 10);
    ASSERT_EQ(scenes().SetProtect(7, true, 0x1FFF), 0);
    setFader(0, 20);
    // A protected entry gives -11 and keeps its stored fader of 10.
    EXPECT_EQ(scenes().Store(0, 0, 7, 0x1FFF), -11);
    EXPECT_EQ(storedFader(7), 10);
    // The flag bits 0x8000 and 0x1000 are refused on the scene store with -1.
    EXPECT_EQ(scenes().Store(0, 0, 0x8000 | 5, 0x1FFF), -1) << "scenes are not linked targets";
    EXPECT_EQ(scenes().Store(0, 0, 0x1000 | 5, 0x1FFF), -1);
    EXPECT_EQ(lib(4).Store(3, 0, 5, 0x1FFF), -1) << "variant out of range";
}

TEST_F(Store, LinkedStoreOfAnInputPatchReportsTheWordUnchanged)
{
    recordEvents();
    // In library 1, 0x8000 | 5 stores entry 5, and the store event's element keeps the whole word
    // 0x8005, flag included. word2 is 1 and word7 carries the mask.
    ASSERT_EQ(lib(1).Store(0, 0, 0x8000 | 5, 0x1FFF), 0);
    EXPECT_TRUE(lib(1).HasValidData(5, true));
    const std::vector<CallbackParams> stores = testmap::EventLog::of(kEvStore);
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(stores[0].element, 0x8005u);
    EXPECT_EQ(stores[0].word2, 1);
    EXPECT_EQ(stores[0].word7, 0x1FFFu);
}

TEST_F(Store, EventSequences)
{
    recordEvents();
    // The first store into an empty scene raises only the store event. Storing over the filled
    // scene raises undo-available first, with element 5, param 0 and channel 1.
    storeScene(5, 1);
    EXPECT_EQ(storeEvents(), (std::vector<std::uint32_t>{kEvStore}));
    testmap::EventLog::events().clear();
    storeScene(5, 2);
    EXPECT_EQ(storeEvents(), (std::vector<std::uint32_t>{kEvUndoAvail, kEvStore}));
    const CallbackParams undo = testmap::EventLog::of(kEvUndoAvail)[0];
    EXPECT_EQ(undo.element, 5u);
    EXPECT_EQ(undo.param, 0u);
    EXPECT_EQ(undo.channel, 1u);
    testmap::EventLog::events().clear();
    // A recall raises recall-start and then recall.
    ASSERT_EQ(scenes().Recall(0, 0, 5, 0x1FFF, false), 0);
    EXPECT_EQ(storeEvents(), (std::vector<std::uint32_t>{kEvRecallStart, kEvRecall}));
    testmap::EventLog::events().clear();
    // A store undo raises undo-start and then undo-available.
    ASSERT_EQ(scenes().StoreUndo(0x1FFF), 0);
    EXPECT_EQ(storeEvents(), (std::vector<std::uint32_t>{kEvUndoStart, kEvUndoAvail}));
    // With the event switch off nothing is raised.
    testmap::EventLog::events().clear();
    // The event switch stays off for the rest of this test.
    scenes().SetCallbackEnable(false);
    storeScene(6, 3);
    EXPECT_TRUE(storeEvents().empty());
}

TEST_F(Store, StoreWithTitleTitlesOnlyAfterASuccessfulStore)
{
    char out[17];
    setFader(0, 5);
    // The title is padded with spaces to 16 characters, and both the entry and the current scene
    // get it.
    ASSERT_EQ(scenes().StoreWithTitle(0, 0, 9, "Opening", 0x1FFF), 0);
    ASSERT_EQ(scenes().GetTitle(9, out), 0);
    EXPECT_STREQ(out, "Opening         ");
    ASSERT_EQ(scenes().GetTitle(0xFFFF, out), 0);
    EXPECT_STREQ(out, "Opening         ");
    ASSERT_EQ(scenes().SetProtect(9, true, 0x1FFF), 0);
    // A store refused by protection changes neither title.
    EXPECT_EQ(scenes().StoreWithTitle(0, 0, 9, "Refused", 0x1FFF), -11);
    ASSERT_EQ(scenes().GetTitle(0xFFFF, out), 0);
    EXPECT_STREQ(out, "Opening         ");
    ASSERT_EQ(scenes().GetTitle(9, out), 0);
    EXPECT_STREQ(out, "Opening         ");
}

TEST_F(Store, StoreUndoAlternatesBetweenTheTwoContents)
{
    // A second store into scene 3 sets bit 0 of the undo status. Each StoreUndo then swaps the
    // stored content between 11 and 22.
    storeScene(3, 11);
    storeScene(3, 22);
    EXPECT_EQ(scenes().GetUndoStatus() & 1, 1u);
    ASSERT_EQ(scenes().StoreUndo(0x1FFF), 0);
    EXPECT_EQ(storedFader(3), 11);
    ASSERT_EQ(scenes().StoreUndo(0x1FFF), 0);
    EXPECT_EQ(storedFader(3), 22);
    // A store into an empty entry drops the store undo.
    storeScene(4, 33);
    EXPECT_EQ(scenes().GetUndoStatus() & 1, 0u);
    EXPECT_EQ(scenes().StoreUndo(0x1FFF), -3);
}

TEST_F(Store, RecallUndoTwiceReturnsToTheRecalledState)
{
    storeScene(2, 50);
    setFader(0, 60);
    // A recall sets bit 1 of the undo status. The first RecallUndo restores the pre-recall fader
    // of 60, and the second brings the recalled 50 back.
    ASSERT_EQ(scenes().Recall(0, 0, 2, 0x1FFF, false), 0);
    EXPECT_EQ(fader(0), 50);
    EXPECT_EQ(scenes().GetUndoStatus() & 2, 2u);
    ASSERT_EQ(scenes().RecallUndo(0x1FFF, false), 0);
    EXPECT_EQ(fader(0), 60);
    ASSERT_EQ(scenes().RecallUndo(0x1FFF, false), 0);
    EXPECT_EQ(fader(0), 50);
}

TEST_F(Store, RecallDeliversWithoutTheExceptionBits)
{
    storeScene(2, 70);
    setFader(0, 80);
    CElement *f = el(NS_LibMap::kInputFader);
    // All dirty flags are cleared first, so any flag seen afterwards was set by the recall.
    f->ResetAllParamDirty(0x1FFF);
    ASSERT_EQ(scenes().Recall(0, 0, 2, 0x1FFF, false), 0);
    namespace P = NS_LibMap::P_kInputFader;
    // 0x1FFF without 0x268 and 0x4 is 0x1D93: of the element's consumers 0x33, 0x20 stays clear.
    EXPECT_EQ(f->GetIndParamDirty(0, P::kFader, 0x01, false), 1);
    EXPECT_EQ(f->GetIndParamDirty(0, P::kFader, 0x02, false), 1);
    EXPECT_EQ(f->GetIndParamDirty(0, P::kFader, 0x10, false), 1);
    EXPECT_EQ(f->GetIndParamDirty(0, P::kFader, 0x20, false), 0);
    EXPECT_EQ(f->GetIndParamDirty(1, P::kFader, 0x01, false), 0) << "unchanged channel";
    // The library reports 0x268 as the mask it strips from recalls.
    EXPECT_EQ(scenes().GetRecallDirtyFlagException(), 0x268u);
}

TEST_F(Store, InPreviewModeARecallKeepsNoUndo)
{
    storeScene(2, 50);
    CElement *keys = el(NS_LibMap::kBackupKeySelect);
    // Turning on the preview key puts the mixer in preview. A recall there keeps no recall undo,
    // raises the preview forms of both events, and a later RecallUndo gives -3.
    ASSERT_EQ(keys->SetIndParamAndDirty(0, NS_LibMap::P_kBackupKeySelect::kKeySelectPreview, 1, 0x1FFF, kPreviewCurrent), 0);
    ASSERT_TRUE(mixer()->PreviewSwitchOn());
    recordEvents();
    ASSERT_EQ(scenes().Recall(0, 0, 2, 0x1FFF, false), 0);
    EXPECT_EQ(scenes().GetUndoStatus() & 2, 0u);
    EXPECT_EQ(storeEvents(), (std::vector<std::uint32_t>{kEvRecallStartPreview, kEvRecallPreview}));
    EXPECT_EQ(scenes().RecallUndo(0x1FFF, false), -3);
}

TEST_F(Store, NextAndPreviousStepOverEmptyScenes)
{
    // With scenes 12, 15 and 20 stored, 0x1000 steps to the next stored scene after the last one
    // and 0x2000 to the previous one. Empty numbers are skipped, so from 12 the next is 15, and
    // from 15 the previous is 12.
    storeScene(12, 12);
    storeScene(15, 15);
    storeScene(20, 20);
    ASSERT_EQ(scenes().Recall(0, 0, 12, 0x1FFF, false), 0);
    ASSERT_EQ(scenes().Recall(0, 0, 0x1000, 0x1FFF, false), 0);
    EXPECT_EQ(status(0, Lib::kLibLast), 15);
    EXPECT_EQ(fader(0), 15);
    ASSERT_EQ(scenes().Recall(0, 0, 0x2000, 0x1FFF, false), 0);
    EXPECT_EQ(status(0, Lib::kLibLast), 12);
    ASSERT_EQ(scenes().Recall(0, 0, 20, 0x1FFF, false), 0);
    setFader(0, 99);
    // From 20 there is no next scene: the call gives -1 and delivers nothing.
    EXPECT_EQ(scenes().Recall(0, 0, 0x1000, 0x1FFF, false), -1) << "nothing after 20";
    EXPECT_EQ(fader(0), 99);
    storeScene(1, 1);
    ASSERT_EQ(scenes().Recall(0, 0, 1, 0x1FFF, false), 0);
    // From scene 1, a previous step would reach scene 0 and gives -3.
    EXPECT_EQ(scenes().Recall(0, 0, 0x2000, 0x1FFF, false), -3) << "never back to scene 0";
    EXPECT_EQ(lib(5).Recall(0, 0, 0x1000 | 41, 0x1FFF, false), -1) << "only scenes and effects step";
}

TEST_F(Store, RecallAcrossVariants)
{
    // A library 4 entry stored from variant 1 gives -7 when recalled or set as current data into
    // variant 0, and succeeds in variant 1.
    ASSERT_EQ(lib(4).Store(1, 2, 10, 0x1FFF), 0);
    EXPECT_EQ(lib(4).Recall(0, 2, 10, 0x1FFF, false), -7) << "matrix entry into a mix";
    EXPECT_EQ(lib(4).Recall(1, 2, 10, 0x1FFF, false), 0);
    // 92 bytes is the size of a matrix record in this library.
    const std::vector<std::uint8_t> matrix(lib(4).GetAddress(10), lib(4).GetAddress(10) + 92);
    EXPECT_EQ(lib(4).SetCurrentData(0, 2, 0x1FFF, matrix.data(), 92, true), -7);
    EXPECT_EQ(lib(4).SetCurrentData(1, 2, 0x1FFF, matrix.data(), 92, true), 0);
    // A library 6 variant 1 entry recalls into variant 2, and variant 3 gives -1. Library 8
    // entries recall into a variant other than the one they were stored from.
    ASSERT_EQ(lib(6).Store(1, 3, 10, 0x1FFF), 0);
    EXPECT_EQ(lib(6).Recall(2, 1, 10, 0x1FFF, false), 0) << "matrix EQ into a stereo EQ";
    EXPECT_EQ(lib(6).Recall(3, 1, 10, 0x1FFF, false), -1);
    ASSERT_EQ(lib(8).Store(2, 1, 40, 0x1FFF), 0);
    EXPECT_EQ(lib(8).Recall(0, 4, 40, 0x1FFF, false), 0) << "comp entries recall into any variant";
}

TEST_F(Store, RecallOfADamagedRecordStillCompletesItsBookkeeping)
{
    storeScene(8, 8);
    setFader(0, 9);
    // Flipping a checksum bit damages the record while the store's cache still holds it as filled.
    scenes().GetAddress(8)[14475] ^= 1; // the cache still says "data"
    recordEvents();
    // The recall gives -2 and delivers nothing, yet it still sets the last scene to 8, raises both
    // recall events and ends the recalling state.
    EXPECT_EQ(scenes().Recall(0, 0, 8, 0x1FFF, false), -2);
    EXPECT_EQ(fader(0), 9) << "nothing delivered";
    EXPECT_EQ(status(0, Lib::kLibLast), 8);
    EXPECT_EQ(storeEvents(), (std::vector<std::uint32_t>{kEvRecallStart, kEvRecall}));
    std::uint16_t word = 0;
    EXPECT_FALSE(scenes().GetLibRecalling(&word));
}

TEST_F(Store, FlippedBalanceLandsOnThePartner)
{
    CElement *bal = el(NS_LibMap::kStereoBalance);
    // Balance 20 is set on channel 0, stored in a variant 2 entry, and then zeroed. A flipped
    // recall puts it on channel 1; the unflipped recall that follows puts it back on channel 0.
    bal->SetIndParamAndDirty(0, 0, 20, 0x1FFF, kPreviewCurrent);
    ASSERT_EQ(lib(4).Store(2, 0, 30, 0x1FFF), 0);
    bal->SetIndParamAndDirty(0, 0, 0, 0x1FFF, kPreviewCurrent);
    lib(4).SetFlipBalanceCh(true);
    ASSERT_EQ(lib(4).Recall(2, 0, 30, 0x1FFF, false), 0);
    lib(4).SetFlipBalanceCh(false);
    EXPECT_EQ(bal->GetIndParam(1, 0, true, kPreviewCurrent), 20);
    EXPECT_EQ(bal->GetIndParam(0, 0, true, kPreviewCurrent), 0);
    ASSERT_EQ(lib(4).Recall(2, 0, 30, 0x1FFF, false), 0);
    EXPECT_EQ(bal->GetIndParam(0, 0, true, kPreviewCurrent), 20);

    // The stored balance equals the current one of its own channel: a flipped recall still lands
    // it on the partner, since it is compared with the value it replaces there.
    bal->SetIndParamCore(1, 0, -7, kPreviewCurrent);
    lib(4).SetFlipBalanceCh(true);
    ASSERT_EQ(lib(4).Recall(2, 0, 30, 0x1FFF, false), 0);
    lib(4).SetFlipBalanceCh(false);
    EXPECT_EQ(bal->GetIndParam(1, 0, true, kPreviewCurrent), 20);
    EXPECT_EQ(bal->GetIndParam(0, 0, true, kPreviewCurrent), 20);
}

// Each of the eight effect units keeps its own last entry, and "next" steps from that unit's.
TEST_F(Store, EffectUnitsKeepTheirOwnLastEntry)
{
    CElement *fxLast = el(NS_LibMap::kBackupEffectLibrary);
    // The element has one channel per effect unit, and each channel holds that unit's last entry.
    ASSERT_EQ(fxLast->GetNumChannels(), 8u);
    ASSERT_EQ(lib(kLibEffect).Store(0, 0, 60, 0x1FFF), 0);
    ASSERT_EQ(lib(kLibEffect).Store(0, 7, 70, 0x1FFF), 0);
    ASSERT_EQ(lib(kLibEffect).Store(0, 5, 80, 0x1FFF), 0);
    EXPECT_EQ(fxLast->GetIndParam(0, 0, true, kPreviewCurrent), 60);
    EXPECT_EQ(fxLast->GetIndParam(7, 0, true, kPreviewCurrent), 70);
    EXPECT_EQ(fxLast->GetIndParam(5, 0, true, kPreviewCurrent), 80);
    // Units 0, 7 and 5 stored 60, 70 and 80. A next step for unit 7 goes from its own 70 to 80,
    // and one for unit 0 goes from 60 to 70. Unit 5 stays at 80.
    ASSERT_EQ(lib(kLibEffect).Recall(0, 7, 0x1000, 0x1FFF, false), 0);
    EXPECT_EQ(fxLast->GetIndParam(7, 0, true, kPreviewCurrent), 80) << "unit 7 stepped from its own 70";
    ASSERT_EQ(lib(kLibEffect).Recall(0, 0, 0x1000, 0x1FFF, false), 0);
    EXPECT_EQ(fxLast->GetIndParam(0, 0, true, kPreviewCurrent), 70) << "unit 0 stepped from its own 60";
    EXPECT_EQ(fxLast->GetIndParam(5, 0, true, kPreviewCurrent), 80);
}

// Library records are validated by the collection rules, each by the size of its own variant.
TEST_F(Store, ValidationJudgesARecordByItsVariant)
{
    CLibraryBase &out = lib(kLibOutChannel);
    std::vector<std::uint8_t> r(out.GetDataSize());
    // The output channel record is collected from variant 1, channel 2. Byte 19 holds the variant,
    // and the checksum covers the 92-byte variant-1 size.
    ASSERT_EQ(out.CollectParamsToBuffer(1, 2, r.data(), true), 0);
    ASSERT_EQ(r[19], 1);
    ASSERT_TRUE(CCollectionBase::CheckSumValid(r.data(), 92));
    const std::vector<std::uint8_t> before = r;
    // With the current variant set to 0, a valid variant-1 record switches the library to variant
    // 1 and leaves a valid copy in the work buffer.
    ASSERT_EQ(out.SetVariant(0), 0);
    EXPECT_EQ(out.CheckSetDataValidity(r.data(), 92), 0);
    EXPECT_EQ(out.GetVariant(), 1);
    EXPECT_TRUE(CCollectionBase::CheckSumValid(out.GetWorkBuffer(), 92));
    EXPECT_EQ(r, before) << "the caller's record is never written";

    ASSERT_EQ(out.SetVariant(0), 0);
    // Byte 19 set to 3 gives -7. Set to 0, the checksum is judged over the variant-0 size and
    // fails with -2. Neither refusal changes the current variant.
    r[19] = 3;
    EXPECT_EQ(out.CheckSetDataValidity(r.data(), 92), -7) << "no variant 3";
    r[19] = 0;
    EXPECT_EQ(out.CheckSetDataValidity(r.data(), 92), -2) << "checksum of a variant-1 record";
    EXPECT_EQ(out.GetVariant(), 0) << "a refused record keeps the current variant";
}

TEST_F(Store, ClearWithoutEditSupport)
{
    ASSERT_EQ(lib(5).Store(0, 1, 41, 0x1FFF), 0);
    recordEvents();
    // Entry 3 of library 5 is a preset and gives -5.
    EXPECT_EQ(lib(5).Clear(3, 0x1FFF), -5);
    // A clear raises only the clear event. Clearing the now-empty entry again gives -2.
    ASSERT_EQ(lib(5).Clear(41, 0x1FFF), 0);
    EXPECT_FALSE(lib(5).HasValidData(41, false));
    EXPECT_EQ(storeEvents(), (std::vector<std::uint32_t>{kEvClear}));
    EXPECT_EQ(lib(5).Clear(41, 0x1FFF), -2);
    // The scene store refuses Clear with -3. Library 5 has no undo support (0), so ClearUndo gives
    // -3; the scene store reports the bits 1, 2 and 8.
    EXPECT_EQ(scenes().Clear(5, 0x1FFF), -3) << "scenes clear by editing";
    EXPECT_EQ(lib(5).ClearUndo(0x1FFF), -3);
    EXPECT_EQ(lib(5).GetUndoSupport(), 0u);
    EXPECT_EQ(scenes().GetUndoSupport(), 1u | 2u | 8u);
}

TEST_F(Store, CurrentDataCarriesTheSceneNumbersInItsTitle)
{
    storeScene(5, 55);
    storeScene(6, 66);
    ASSERT_EQ(scenes().Recall(0, 0, 5, 0x1FFF, false), 0);
    std::vector<std::uint8_t> cur(14476);
    // One byte short of the record size gives -16.
    ASSERT_EQ(scenes().GetCurrentData(0, 0, cur.data(), 14475, true), -16);
    ASSERT_EQ(scenes().GetCurrentData(0, 0, cur.data(), 14476, true), 0);
    // The captured record holds the now and last scene numbers as 32-bit words at offsets 8 and
    // 12. Both are 5 after recalling scene 5, and the checksum is renewed.
    EXPECT_EQ(NS_Utilities::getItem32(cur.data() + 8), 5u);
    EXPECT_EQ(NS_Utilities::getItem32(cur.data() + 12), 5u);
    EXPECT_EQ(NS_Utilities::getItem32(cur.data() + 14472), mem_CalcCheckSumLong(cur.data(), 14476));
    char title[17];
    ASSERT_EQ(scenes().GetTitle(0xFFFF, title), 0);
    EXPECT_NE(std::string(title).substr(8, 4), std::string("\0\0\0\5", 4)) << "the live title is restored";

    ASSERT_EQ(scenes().Recall(0, 0, 6, 0x1FFF, false), 0);
    EXPECT_EQ(fader(0), 66);
    recordEvents();
    // Setting this record as current data brings fader 55 back, sets now and last to 5, blanks the
    // last 8 title characters and raises one current-data event.
    ASSERT_EQ(scenes().SetCurrentData(0, 0, 0x1FFF, cur.data(), 14476, false), 0);
    EXPECT_EQ(fader(0), 55);
    EXPECT_EQ(status(0, Lib::kLibNow), 5);
    EXPECT_EQ(status(0, Lib::kLibLast), 5);
    ASSERT_EQ(scenes().GetTitle(0xFFFF, title), 0);
    EXPECT_EQ(std::string(title).substr(8), "        ");
    EXPECT_EQ(testmap::EventLog::of(kEvCurrentData).size(), 1u);
    // Any changed byte breaks the checksum and gives -2.
    cur[100] ^= 1;
    EXPECT_EQ(scenes().SetCurrentData(0, 0, 0x1FFF, cur.data(), 14476, false), -2);
}

// The channel that safeCheck reports as recall-safe; -1 matches none.
std::int32_t s_safeChannel = -1;
// Returns 0 for the safe channel and 1 for all others; in DcaRecallRespectsRecallSafe the channel
// that gets 0 is left unrecalled.
std::int32_t safeCheck(CElement **, std::uint32_t channel, std::uint32_t, std::uint32_t, bool, std::uint32_t)
{
    return std::int32_t(channel) == s_safeChannel ? 0 : 1;
}

TEST_F(Store, DcaRecallRespectsRecallSafe)
{
    CElement *f = el(NS_LibMap::kDCAFader);
    // DCA channels 2 and 3 are stored at 300 and 310 and then zeroed. With channel 3 marked safe,
    // only channel 2 is restored.
    f->SetIndParamAndDirty(2, 0, 300, 0x1FFF, kPreviewCurrent);
    f->SetIndParamAndDirty(3, 0, 310, 0x1FFF, kPreviewCurrent);
    storeScene(5, 1);
    f->SetIndParamAndDirty(2, 0, 0, 0x1FFF, kPreviewCurrent);
    f->SetIndParamAndDirty(3, 0, 0, 0x1FFF, kPreviewCurrent);
    s_safeChannel = 3;
    CLibraryBase::SetRecallSafeCheck(&safeCheck);
    EXPECT_EQ(scenes().RecallDCAParams(5, 2, 0x1FFF), 0);
    EXPECT_EQ(scenes().RecallDCAParams(5, 3, 0x1FFF), 0);
    // The check is set through a static, so it is reset before the test ends and does not carry
    // into other tests.
    CLibraryBase::SetRecallSafeCheck(nullptr);
    EXPECT_EQ(f->GetIndParam(2, 0, true, kPreviewCurrent), 300);
    EXPECT_EQ(f->GetIndParam(3, 0, true, kPreviewCurrent), 0) << "recall-safe";
    // Channel 8 gives -1, an empty scene gives -2, and a library other than the scene store gives
    // -3. The mute master refuses channel 8 and accepts channel 1.
    EXPECT_EQ(scenes().RecallDCAParams(5, 8, 0x1FFF), -1);
    EXPECT_EQ(scenes().RecallDCAParams(6, 2, 0x1FFF), -2);
    EXPECT_EQ(lib(5).RecallDCAParams(41, 2, 0x1FFF), -3);
    EXPECT_EQ(scenes().RecallMuteMasterParam(5, 8, 0x1FFF), -1);
    EXPECT_EQ(scenes().RecallMuteMasterParam(5, 1, 0x1FFF), 0);
}

TEST_F(Store, UndoDataFromOutsideMustBeARecordOfThisLibrary)
{
    std::vector<std::uint8_t> buf(14476, 0);
    // A zeroed buffer of the full size is accepted, and a wrong size gives -16.
    EXPECT_EQ(scenes().SetUndoData(1, buf.data(), 14476), 0) << "an empty buffer";
    EXPECT_EQ(scenes().SetUndoData(1, buf.data(), 14000), -16);
    storeScene(5, 5);
    std::copy(scenes().GetAddress(5), scenes().GetAddress(5) + 14476, buf.begin());
    // A copy of a stored scene is accepted, and the same copy with one byte flipped gives -2.
    EXPECT_EQ(scenes().SetUndoData(1, buf.data(), 14476), 0);
    buf[300] ^= 1;
    EXPECT_EQ(scenes().SetUndoData(1, buf.data(), 14476), -2);
    // A library without store undo gives -3, and an undo type of 3 gives -1.
    EXPECT_EQ(lib(5).SetUndoData(1, buf.data(), 56), -3) << "no store undo";
    EXPECT_EQ(scenes().SetUndoData(3, buf.data(), 14476), -1);
}

// --- Outside records -------------------------------------------------------------------------------

struct BadRecord
{
    const char *name;
    std::int32_t expected;
    // Damages a copy of a valid 144-byte mix record in place.
    void (*spoil)(std::vector<std::uint8_t> &r);
};

class OutsideRecords : public LibraryFixture, public ::testing::WithParamInterface<BadRecord>
{
};

TEST_P(OutsideRecords, AreRefusedBeforeAnythingChanges)
{
    // A failed SetData must give the expected code and leave slot 11 empty by both the cached and
    // the full check.
    ASSERT_EQ(lib(4).Store(0, 1, 10, 0x1FFF), 0);
    std::vector<std::uint8_t> r(lib(4).GetAddress(10), lib(4).GetAddress(10) + 144);
    const std::vector<std::uint8_t> before = r;
    GetParam().spoil(r);
    EXPECT_EQ(lib(4).SetData(11, r.data(), std::uint32_t(r.size()), 0x1FFF, false), GetParam().expected);
    EXPECT_FALSE(lib(4).HasValidData(11, false));
    EXPECT_FALSE(lib(4).HasValidData(11, true));
}

void renew(std::vector<std::uint8_t> &r)
{
    // Writes the checksum into the last whole 4-byte word: at offset 140 for 144 bytes, and at 136
    // after the record is cut to 140.
    NS_Utilities::setItem32(r.data() + (r.size() & ~3u) - 4, mem_CalcCheckSumLong(r.data(), std::uint32_t(r.size())));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, OutsideRecords,
    ::testing::Values(BadRecord{"checksum", -2, [](std::vector<std::uint8_t> &r) { r[143] ^= 1; }},
                      BadRecord{"short", -6, [](std::vector<std::uint8_t> &r) { r.resize(140); renew(r); }},
                      BadRecord{"variantSize", -6, [](std::vector<std::uint8_t> &r) { r[19] = 1; renew(r); }},
                      BadRecord{"kind", -7, [](std::vector<std::uint8_t> &r) { r[19] = 3; renew(r); }},
                      BadRecord{"version", -9, [](std::vector<std::uint8_t> &r) { r[17] = 1; renew(r); }},
                      BadRecord{"tiny", -6, [](std::vector<std::uint8_t> &r) { r.resize(8); }}),
    [](const ::testing::TestParamInfo<BadRecord> &i) { return std::string(i.param.name); });

TEST_F(Store, OutsideRecordReplacesTheWholeSlot)
{
    // A mix entry (144 bytes) in slot 11, then a matrix record (92 bytes) over it: nothing stays behind.
    ASSERT_EQ(lib(4).Store(0, 1, 11, 0x1FFF), 0);
    std::uint8_t *slot = lib(4).GetAddress(11);
    // The fill marks bytes 92 to 139 of the mix entry. Writing the 92-byte matrix record over it
    // must zero everything from 92 up to the full 144-byte slot.
    std::fill(slot + 92, slot + 140, std::uint8_t(0xAA));
    ASSERT_EQ(lib(4).Store(1, 2, 12, 0x1FFF), 0);
    const std::vector<std::uint8_t> matrix(lib(4).GetAddress(12), lib(4).GetAddress(12) + 92);
    ASSERT_EQ(lib(4).SetData(11, matrix.data(), 92, 0x1FFF, false), 0);
    EXPECT_TRUE(std::all_of(slot + 92, slot + 144, [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(lib(4).HasValidData(11, true));
    // A store of the smaller kind after a larger collection leaves nothing of it behind either.
    ASSERT_EQ(lib(4).Store(0, 1, 13, 0x1FFF), 0);
    // The work buffer is filled first, so leftover bytes from a larger collection would show up in
    // the smaller stored record.
    std::fill(lib(4).GetWorkBuffer(), lib(4).GetWorkBuffer() + 144, std::uint8_t(0xAA)); // an earlier use
    ASSERT_EQ(lib(4).Store(1, 2, 14, 0x1FFF), 0);
    const std::uint8_t *stored = lib(4).GetAddress(14);
    EXPECT_TRUE(std::all_of(stored + 92, stored + 144, [](std::uint8_t b) { return b == 0; }));
    // Entry 3 is writable in library 4 but is a preset in library 5 (-5). A protected entry gives
    // -11 unless the last argument is true.
    EXPECT_EQ(lib(4).SetData(3, matrix.data(), 92, 0x1FFF, false), 0);
    EXPECT_EQ(lib(5).SetData(3, matrix.data(), 92, 0x1FFF, false), -5) << "preset";
    ASSERT_EQ(lib(4).SetProtect(11, true, 0x1FFF), 0);
    EXPECT_EQ(lib(4).SetData(11, matrix.data(), 92, 0x1FFF, false), -11);
    EXPECT_EQ(lib(4).SetData(11, matrix.data(), 92, 0x1FFF, true), 0);
}

// A scene from outside whose module count lies above its maximum is stored and delivered with the
// maximum, as validation corrects it; the caller's record keeps its bytes.
TEST_F(Store, OutsideSceneIsStoredAndDeliveredCorrected)
{
    storeScene(5, 55);
    std::vector<std::uint8_t> r(lib(0).GetAddress(5), lib(0).GetAddress(5) + 14476);
    // The 16-bit word at offset 20 is set 6 above the element's maximum and the checksum is
    // renewed. The stored copy holds the maximum, and the caller's bytes stay as sent.
    const std::int32_t most = el(0)->GetIndParamMax(0, 0);
    NS_Utilities::setItem16(r.data() + 20, std::uint16_t(most + 6));
    renew(r);
    const std::vector<std::uint8_t> sent = r;
    ASSERT_EQ(scenes().SetData(7, r.data(), 14476, 0x1FFF, false), 0);
    EXPECT_EQ(r, sent) << "the caller's record is not written";
    EXPECT_EQ(NS_Utilities::getItem16(lib(0).GetAddress(7) + 20), most);
    EXPECT_TRUE(scenes().HasValidData(7, true));

    // Setting the same record as current data also delivers the maximum and leaves the caller's
    // record unchanged.
    ASSERT_EQ(scenes().SetCurrentData(0, 0, 0x1FFF, r.data(), 14476, false), 0);
    EXPECT_EQ(r, sent);
    EXPECT_EQ(el(0)->GetIndParam(0, 0, true, kPreviewCurrent), most);
}

// Header accessors renew the checksum where the record's own kind keeps it, whatever the current variant.
TEST_F(Store, HeaderWritesKeepARecordOfAnotherKindValid)
{
    CLibraryBase &out = lib(kLibOutChannel);
    // Switching the library to variant 0 afterwards means the header writes happen while the
    // current variant differs from the record's kind.
    ASSERT_EQ(out.Store(1, 2, 11, 0x1FFF), 0); // a matrix record, 92 bytes in a 144-byte slot
    ASSERT_EQ(out.SetVariant(0), 0);
    const std::uint16_t index = out.GetRawLibIndex(11);
    // Attribute 1 makes the entry protected, and the record stays valid after both this write and
    // the version write.
    ASSERT_EQ(out.SetLibAttribute(index, 1), 0);
    EXPECT_TRUE(out.HasValidData(11, true));
    EXPECT_TRUE(out.GetProtect(11));
    ASSERT_EQ(out.SetVersion(index, 0), 0);
    EXPECT_TRUE(out.HasValidData(11, true));
    const std::uint8_t *slot = out.GetAddress(11);
    EXPECT_TRUE(std::all_of(slot + 92, slot + 144, [](std::uint8_t b) { return b == 0; }))
        << "nothing is written behind the record";
}

// A variant the library does not have is refused before any procedure, delivery or event.
TEST_F(Store, CurrentDataForAMissingVariantChangesNothing)
{
    std::vector<std::uint8_t> r(lib(6).GetDataSize());
    // The record is collected from variant 0 on channel 1. Asking for variant 3 gives -1, raises
    // no current-data event and leaves the current variant at 0.
    ASSERT_EQ(lib(6).CollectParamsToBuffer(0, 1, r.data(), true), 0);
    recordEvents();
    EXPECT_EQ(lib(6).SetCurrentData(3, 1, 0x1FFF, r.data(), 84, true), -1);
    EXPECT_TRUE(testmap::EventLog::of(kEvCurrentData).empty());
    EXPECT_EQ(lib(6).GetVariant(), 0);
}

} // namespace
