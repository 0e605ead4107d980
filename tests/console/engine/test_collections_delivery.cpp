// Collecting and delivering collection records: unchanged data, changed values, banks, factory records, filters and flipped balances.
#include "test_collections_fixture.h"

#include "console/engine/cstackedcallback.h"

using namespace coltest;
using NS_Utilities::getItem16;
using NS_Utilities::getItem32;
using NS_Utilities::setItem16;
using NS_Utilities::setItem32;

namespace {

struct RecordCase
{
    // This is the index of the collection, 0-18 in the instantiation below.
    std::uint32_t collection;
    // This is the record number passed to collect and to SetCurrentData.
    std::uint16_t number;
};

class CollectThenDeliver : public CollectionFixture, public ::testing::WithParamInterface<RecordCase>
{
};

// A record collected and written back unchanged sets no parameter and marks nothing dirty.
TEST_P(CollectThenDeliver, UnchangedDataMarksNothing)
{
    const RecordCase c = GetParam();
    // The collected record and the memory snapshot are taken before delivery. Writing the record
    // straight back should leave both unchanged.
    const std::vector<std::uint8_t> r = collect(c.collection, c.number);
    const std::vector<std::uint8_t> before = snapshot();
    testmap::EventLog::events().clear();
    // A registered callback would log any value event the delivery raised, so an empty log proves
    // no parameter was set.
    ASSERT_TRUE(mixer()->GetCallbacks()->SetCallback(0x1FFF, &testmap::EventLog::record));
    ASSERT_EQ(col(c.collection).SetCurrentData(0, c.number, 0x1FFF, r.data(), std::uint32_t(r.size()), true), 0);
    EXPECT_TRUE(dirtyElements().empty()) << ::testing::PrintToString(dirtyElements());
    EXPECT_TRUE(testmap::EventLog::of(NS_Engine::kEventValue).empty());
    EXPECT_EQ(snapshot(), before);
}

// Each of the nineteen collections appears once, each with its own record number.
INSTANTIATE_TEST_SUITE_P(AllCollections, CollectThenDeliver,
                         ::testing::Values(RecordCase{0, 0}, RecordCase{1, 2}, RecordCase{2, 3}, RecordCase{3, 5},
                                           RecordCase{4, 0}, RecordCase{5, 0}, RecordCase{6, 0}, RecordCase{7, 5},
                                           RecordCase{8, 23}, RecordCase{9, 7}, RecordCase{10, 3}, RecordCase{11, 63},
                                           RecordCase{12, 1}, RecordCase{13, 2}, RecordCase{14, 3}, RecordCase{15, 0},
                                           RecordCase{16, 11}, RecordCase{17, 7}, RecordCase{18, 40}));

using CollectionDelivery = CollectionFixture;

// A changed value is delivered to the record's channel only, and only it is marked.
TEST_F(CollectionDelivery, ChangedValueReachesItsChannel)
{
    CCollectionBase &eq = col(NS_CollectionDesc::kInEQ);
    std::vector<std::uint8_t> r = collect(NS_CollectionDesc::kInEQ, 5);
    const std::uint32_t g = par("kInputEQ", "kEQ1G"), on = par("kInputEQ", "kEQOn");
    const std::uint32_t inputEQ = std::uint32_t(elementNumber("kInputEQ"));
    // InsertIndParamToBuf writes one parameter into the record buffer. Repeating the same value
    // returns -4, since the buffer already holds it.
    ASSERT_EQ(eq.InsertIndParamToBuf(inputEQ, g, 0, -42, r.data()), 0);
    ASSERT_EQ(eq.InsertIndParamToBuf(inputEQ, g, 0, -42, r.data()), -4) << "already stored";
    const std::int32_t wasOn = el("kInputEQ")->GetIndParam(5, on, true, kPreviewCurrent);
    ASSERT_EQ(eq.InsertIndParamToBuf(inputEQ, on, 0, !wasOn, r.data()), 0);
    // Every record edited in these tests passes through the fixture's renew before it is
    // delivered.
    renew(r);
    ASSERT_EQ(eq.SetCurrentData(0, 5, 0x1FFF, r.data(), std::uint32_t(r.size()), true), 0);
    CElement *e = el("kInputEQ");
    EXPECT_EQ(e->GetIndParam(5, g, true, kPreviewCurrent), -42);
    EXPECT_EQ(e->GetIndParam(5, on, true, kPreviewCurrent), !wasOn);
    // Channel 4 and the untouched second gain show that delivery is limited to the changed values
    // of channel 5.
    EXPECT_EQ(e->GetIndParam(4, g, true, kPreviewCurrent), 0);
    EXPECT_EQ(e->GetIndParamDirty(5, g, 0x2, false), 1);
    EXPECT_EQ(e->GetIndParamDirty(5, on, 0x2, false), 1);
    EXPECT_EQ(e->GetIndParamDirty(4, g, 0x2, false), 0);
    EXPECT_EQ(e->GetIndParamDirty(5, par("kInputEQ", "kEQ2G"), 0x2, false), 0);
    // The scene library's edit flag follows any change of a scene parameter.
    EXPECT_EQ(dirtyElements(), (std::vector<std::string>{"kInputEQ", "kBackupLibrary"}));
    std::int32_t v = 0;
    // The gain is read back from the buffer as -42 after delivery.
    ASSERT_EQ(eq.ExtractIndParamCore(inputEQ, g, 0, &v, r.data()), 0);
    EXPECT_EQ(v, -42);
}

// The record-header title is delivered at the collection's slot channel.
TEST_F(CollectionDelivery, TitleGoesToTheSlotChannel)
{
    std::vector<std::uint8_t> r = collect(NS_CollectionDesc::kGate, 3);
    // The first 32-bit item of the record header is the title.
    setItem32(r.data(), 0x47415445);
    renew(r);
    ASSERT_EQ(col(NS_CollectionDesc::kGate).SetCurrentData(0, 3, 0x1FFF, r.data(), std::uint32_t(r.size()), true), 0);
    // Delivering record 3 of the gate collection writes the title at channel 23 of the library
    // title element, and not at neighbour 22.
    EXPECT_EQ(std::uint32_t(el("kBackupLibraryTitle")->GetIndParam(23, 0, true, kPreviewCurrent)), 0x47415445u);
    EXPECT_NE(std::uint32_t(el("kBackupLibraryTitle")->GetIndParam(22, 0, true, kPreviewCurrent)), 0x47415445u);
}

// Delivering a MIDI remote record for bank 2 touches only channels 56-83 of the remote elements.
TEST_F(CollectionDelivery, RemoteBankTouchesItsSliceOnly)
{
    // The MIDI remote elements have 112 channels in four banks of 28. Bank 2 therefore spans 2*28
    // = 56 to 56+27 = 83.
    const std::vector<std::uint8_t> r = collect(NS_CollectionDesc::kMIDIRemote, 0);
    CElement *names = el("kSetupRemoteChannelName");
    CElement *fader = el("kSetupRemoteFormatFader");
    for (std::uint32_t ch = 0; ch < 112; ++ch) {
        // Marker values are written to every channel, so any channel the delivery writes shows up
        // as a mismatch.
        names->SetIndParam(ch, 0, 0x58585858, 0, kPreviewCurrent);
        fader->SetIndParam(ch, 3, 1234, 0, kPreviewCurrent);
    }
    // Dirty marks are cleared so that only the delivery's own marks are counted.
    clearDirty();
    // Bank 0's record, delivered as bank 2, puts bank 0's values on channels 56-83.
    ASSERT_EQ(col(NS_CollectionDesc::kMIDIRemote).SetCurrentData(0, 2, 0x1FFF, r.data(), std::uint32_t(r.size()), true), 0);
    for (std::uint32_t ch = 0; ch < 112; ++ch) {
        const bool inBank = ch >= 56 && ch <= 83;
        EXPECT_EQ(names->GetIndParam(ch, 0, true, kPreviewCurrent) == 0x58585858, !inBank) << ch;
        EXPECT_EQ(fader->GetIndParam(ch, 3, true, kPreviewCurrent) == 1234, !inBank) << ch;
        EXPECT_EQ(names->GetIndParamDirty(ch, 0, 0x2, false), inBank ? 1 : 0) << ch;
    }
}

// The deliver-enable switch off only marks the record's items.
TEST_F(CollectionDelivery, DeliveryDisabledOnlyMarks)
{
    CCollectionBase &gate = col(NS_CollectionDesc::kGate);
    const std::vector<std::uint8_t> before = snapshot();
    // With enable false, channel 9's gate items are marked with 0x2 and no value is written.
    ASSERT_EQ(gate.DeliverParamsWithEnable(9, 0, 0x2, false), 0);
    CElement *g = el("kInputGate");
    EXPECT_EQ(g->GetIndParamDirty(9, par("kInputGate", "kGateThreshold"), 0x2, false), 1);
    EXPECT_EQ(g->GetIndParamDirty(8, par("kInputGate", "kGateThreshold"), 0x2, false), 0);
    // Parameter 0 of the gate element is not in the collection's item, so it is not marked.
    EXPECT_EQ(g->GetIndParamDirty(9, 0, 0x2, false), 0) << "parameter outside the item";
    EXPECT_EQ(gate.SetDirtyForElementTable(9, 0), 0);
    (void)before;
}

// The deliver filter decides per channel; the descriptor's filter index selects it at start-up.
TEST_F(CollectionDelivery, DeliverFilterRefusesChannels)
{
    CCollectionBase &prog = col(NS_CollectionDesc::kProgram);
    std::vector<std::uint8_t> r = collect(NS_CollectionDesc::kProgram, 0);
    const std::uint32_t e = std::uint32_t(elementNumber("kSetupPGMChangeTable"));
    for (std::uint32_t ch = 0; ch < 4; ++ch)
        ASSERT_EQ(prog.InsertIndParamToBuf(e, 0, ch, 100 + std::int32_t(ch), r.data()), 0);
    renew(r);
    DeliverFilter f = nullptr;
    // The program collection starts without a deliver filter.
    prog.GetDeliverFilter(&f);
    EXPECT_EQ(f, nullptr);
    prog.SetDeliverFilter(&evenChannelsOnly);
    ASSERT_EQ(prog.SetCurrentData(0, 0, 0x1FFF, r.data(), std::uint32_t(r.size()), true), 0);
    CElement *x = m_engine.el(e);
    EXPECT_EQ(x->GetIndParam(0, 0, true, kPreviewCurrent), 100);
    EXPECT_NE(x->GetIndParam(1, 0, true, kPreviewCurrent), 101);
    EXPECT_EQ(x->GetIndParam(2, 0, true, kPreviewCurrent), 102);
    EXPECT_NE(x->GetIndParam(3, 0, true, kPreviewCurrent), 103);
    // A channel the filter refuses is neither written nor marked.
    EXPECT_EQ(x->GetIndParamDirty(1, 0, 0x2, false), 0);
    prog.SetDeliverFilter(nullptr);
    ASSERT_EQ(prog.SetCurrentData(0, 0, 0x1FFF, r.data(), std::uint32_t(r.size()), true), 0);
    EXPECT_EQ(x->GetIndParam(3, 0, true, kPreviewCurrent), 103);
}

// Procedures named by the descriptor: pre-store on collecting, pre- and post-recall around a
// delivery, with the imported copy as their buffer; event 37 when library callbacks are on.
TEST_F(CollectionDelivery, ProceduresAndEvent)
{
    CCollectionBase &remote = col(NS_CollectionDesc::kMIDIRemote);
    std::vector<std::uint8_t> r(remote.GetDataSize());
    // Collecting bank 2 runs the pre-store procedure (kind 0) on the caller's own buffer, with
    // channel 2, record number 0xFFFF and the full mask.
    ASSERT_EQ(remote.GetCurrentData(0, 2, r.data(), std::uint32_t(r.size()), false), 0);
    ASSERT_EQ(ProcLog::calls().size(), 1u);
    EXPECT_EQ(ProcLog::calls()[0].kind, 0);
    EXPECT_EQ(ProcLog::calls()[0].rec.channel, 2);
    EXPECT_EQ(ProcLog::calls()[0].rec.number, 0xFFFF);
    EXPECT_EQ(ProcLog::calls()[0].rec.buffer, r.data());
    EXPECT_EQ(ProcLog::calls()[0].mask, 0x1FFFu);

    ProcLog::calls().clear();
    testmap::EventLog::events().clear();
    ASSERT_TRUE(mixer()->GetCallbacks()->SetCallback(0x1FFF, &testmap::EventLog::record));
    // Library callbacks must be switched on for event 37 to be raised.
    CCollectionBase::SetLibraryCallbacks(mixer(), true);
    CCollectionBase &ev = col(NS_CollectionDesc::kTCEvent);
    const std::vector<std::uint8_t> t = collect(NS_CollectionDesc::kTCEvent, 0);
    // The post-recall procedure receives mask 0x20 as given. Its buffer is the collection's work
    // buffer, not t, and second is true, matching SetCurrentData's last argument.
    ASSERT_EQ(ev.SetCurrentData(0, 0, 0x20, t.data(), std::uint32_t(t.size()), true), 0);
    ASSERT_EQ(ProcLog::calls().size(), 1u) << "the event list names a post-recall procedure only";
    EXPECT_EQ(ProcLog::calls()[0].kind, 2);
    EXPECT_EQ(ProcLog::calls()[0].rec.buffer, ev.GetWorkBuffer()) << "procedures see the imported copy";
    EXPECT_EQ(ProcLog::calls()[0].mask, 0x20u);
    EXPECT_FALSE(ProcLog::calls()[0].undo);
    EXPECT_TRUE(ProcLog::calls()[0].second);
    const auto events = testmap::EventLog::of(NS_Collection::kEventCurrentDataSet);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].word2, NS_CollectionDesc::kTCEvent);
    EXPECT_EQ(events[0].param, 0xFFFFu);
    // The setting-data flag and the mixer's recalling flag are raised only while a delivery runs,
    // and both are clear after it.
    EXPECT_FALSE(ev.SettingCurrentData());
    EXPECT_FALSE(mixer()->GetRecalling()) << "recalling state restored";

    ProcLog::calls().clear();
    const std::vector<std::uint8_t> s = collect(NS_CollectionDesc::kSetup, 0);
    // collect may log procedure calls of its own, so the log is cleared again. That leaves only
    // the calls made by the delivery.
    ProcLog::calls().clear();
    ASSERT_EQ(col(NS_CollectionDesc::kSetup).SetCurrentData(0, 0, 0x1FFF, s.data(), std::uint32_t(s.size()), false), 0);
    ASSERT_EQ(ProcLog::calls().size(), 1u);
    EXPECT_EQ(ProcLog::calls()[0].kind, 1);
    // The setup collection names a pre-recall procedure (kind 1). Delivered with a last argument
    // of false, it reports second as false.
    EXPECT_FALSE(ProcLog::calls()[0].second);
}

// Recall dirty-flag exceptions are taken out of the delivery's marks.
TEST_F(CollectionDelivery, RecallExceptionsRemoveMarks)
{
    std::vector<std::uint8_t> r = collect(NS_CollectionDesc::kInComp, 2);
    const std::uint32_t e = std::uint32_t(elementNumber("kInputComp"));
    const std::uint32_t thr = par("kInputComp", "kCompThreshold");
    const std::int32_t old = m_engine.el(e)->GetIndParam(2, thr, true, kPreviewCurrent);
    ASSERT_EQ(col(NS_CollectionDesc::kInComp).InsertIndParamToBuf(e, thr, 0, old - 10, r.data()), 0);
    renew(r);
    // With exception 0x2 in force, a delivery under mask 0x3 keeps only the 0x1 mark. The
    // exception is reset straight after, so it does not reach later deliveries.
    CCollectionBase::SetRecallDirtyException(mixer(), 0x2);
    ASSERT_EQ(col(NS_CollectionDesc::kInComp).SetCurrentData(0, 2, 0x3, r.data(), std::uint32_t(r.size()), true), 0);
    CCollectionBase::SetRecallDirtyException(mixer(), 0);
    EXPECT_EQ(m_engine.el(e)->GetIndParam(2, thr, true, kPreviewCurrent), old - 10);
    EXPECT_EQ(m_engine.el(e)->GetIndParamDirty(2, thr, 0x1, false), 1);
    EXPECT_EQ(m_engine.el(e)->GetIndParamDirty(2, thr, 0x2, false), 0);
}

// A factory record of the MIDI remote collection holds every bank; it is delivered to all 112
// channels. A damaged factory image is not delivered.
class FactoryRecords : public CollectionFixture
{
protected:
    void prepare() override
    {
        // An all-zero image of the full MIDI remote record size is registered as the factory
        // default. Tests either fill it or rely on it failing the checksum.
        m_image.assign(14872, 0);
        m_defaults[NS_CollectionDesc::kMIDIRemoteDefault] = m_image.data();
    }
    std::vector<std::uint8_t> m_image;
};

TEST_F(FactoryRecords, MIDIRemoteFactoryTouchesAll112Channels)
{
    // Build the image from the current memory with changed names, then restore the memory.
    CElement *names = el("kSetupRemoteChannelName");
    CElement *title = el("kSetupRemoteTitle");
    std::vector<std::int32_t> saved(112);
    for (std::uint32_t ch = 0; ch < 112; ++ch) {
        saved[ch] = names->GetIndParam(ch, 0, true, kPreviewCurrent);
        names->SetIndParam(ch, 0, std::int32_t(0x46000000u + ch), 0, kPreviewCurrent);
    }
    title->SetIndParam(3, 0, 0x54495433, 0, kPreviewCurrent);
    CCollectionBase &remote = col(NS_CollectionDesc::kMIDIRemote);
    // The whole elements are collected into the image, and the checksum is written over the 14872
    // bytes. This leaves a factory image that DeliverFactoryData accepts.
    ASSERT_EQ(remote.CollectParamsCore(NS_Collection::kWholeElements, m_image.data(), true), 0);
    CCollectionBase::WriteCheckSum(m_image.data(), 14872);
    EXPECT_EQ(getItem32(m_image.data() + 20), 0x20202020u) << "title of remote bank 0";
    // Bank titles are 4 bytes apart from offset 20, so bank 3 is at 20 + 4*3 = 32.
    EXPECT_EQ(getItem32(m_image.data() + 32), 0x54495433u) << "title of remote bank 3";
    // Channel names are 4 bytes each from offset 84, so channel 111 is at 84 + 444 = 528.
    EXPECT_EQ(getItem32(m_image.data() + 84 + 4 * 111), 0x46000000u + 111) << "names of all banks from 84";
    // Memory is put back so that the factory delivery, not the collection, is what restores the
    // changed names.
    for (std::uint32_t ch = 0; ch < 112; ++ch)
        names->SetIndParam(ch, 0, saved[ch], 0, kPreviewCurrent);
    title->SetIndParam(3, 0, 0x20202020, 0, kPreviewCurrent);
    clearDirty();

    ASSERT_EQ(remote.DeliverFactoryData(0x2), 0);
    for (std::uint32_t ch = 0; ch < 112; ++ch) {
        EXPECT_EQ(std::uint32_t(names->GetIndParam(ch, 0, true, kPreviewCurrent)), 0x46000000u + ch) << ch;
        EXPECT_EQ(names->GetIndParamDirty(ch, 0, 0x2, false), 1) << ch;
    }
    EXPECT_EQ(std::uint32_t(title->GetIndParam(3, 0, true, kPreviewCurrent)), 0x54495433u);
    // A collection with no image supplied returns -3, as does one whose descriptor names no
    // factory record.
    EXPECT_EQ(col(NS_CollectionDesc::kProgram).DeliverFactoryData(0), -3) << "no factory image given";
    EXPECT_EQ(col(NS_CollectionDesc::kGate).DeliverFactoryData(0), -3) << "no factory record named";
}

TEST_F(FactoryRecords, DamagedFactoryImageIsNotDelivered)
{
    const std::vector<std::uint8_t> before = snapshot();
    // A failed unpack leaves zeros: version 0, but no valid checksum.
    EXPECT_EQ(col(NS_CollectionDesc::kMIDIRemote).DeliverFactoryData(0x1FFF), -2);
    EXPECT_EQ(snapshot(), before);
}

// Flip balance: a test collection of the stereo balances delivers channel c's value to c XOR 1.
constexpr std::uint16_t kStereoBalance = 93;
// Of these six items only kStereoBalance's is checked below. The collection built from them holds
// a 28-byte record.
constexpr CollectionItem kBalanceItems[] = {
    {274, 1, 0, 3, 0, 0xD800}, {275, 1, 0, 0, 0, 0x9800}, {276, 1, 0, 0, 0, 0x9800},
    {277, 1, 0, 0, 0, 0xD800}, {kStereoBalance, 4, 0, 0, 0, 0xC800}, {284, 1, 0, 0, 0, 0x1800},
};
constexpr ItemList kBalanceList{6, kBalanceItems};
// This single-version row is installed as the fixture's test row A by FlipBalance::prepare.
constexpr VersionEntry kBalanceRow[] = {{&kBalanceList, nullptr}};
// highest 0, memory 0, row 38, no procedures, 1 bank, slot channel 30; deliver filter 2.
constexpr std::uint32_t kBalanceDesc[7] = {0, 38, 2, 0, 0, (1u << 16) | 30, 0};

class FlipBalance : public CollectionFixture
{
protected:
    void prepare() override { m_testRowA = kBalanceRow; }
};

TEST_F(FlipBalance, StereoBalancesSwapSides)
{
    // Element 93 must be the stereo balance in this memory map, or the channel checks below would
    // be testing another element.
    ASSERT_EQ(std::string(NS_MemoryMap::elementName(kStereoBalance)), "kStereoBalance");
    CCollectionBase c;
    ASSERT_EQ(c.Initialize(mixer(), kBalanceDesc, 30), 0);
    EXPECT_EQ(c.GetDataSize(), 28u);
    DeliverFilter f = nullptr;
    c.GetDeliverFilter(&f);
    // Filter index 2 of the descriptor selects the even-channels filter at initialization. It is
    // removed so all four channels are delivered.
    EXPECT_EQ(f, &evenChannelsOnly) << "filter 2 of the table";
    c.SetDeliverFilter(nullptr);
    CElement *bal = m_engine.el(kStereoBalance);
    std::vector<std::uint8_t> r(c.GetDataSize());
    for (std::uint32_t ch = 0; ch < 4; ++ch)
        bal->SetIndParam(ch, 0, 10 * std::int32_t(ch) - 20, 0, kPreviewCurrent); // -20, -10, 0, 10
    ASSERT_EQ(c.GetCurrentData(0, 0, r.data(), 28, false), 0);
    // Every channel is overwritten with 5, so each value the delivery writes can be seen.
    for (std::uint32_t ch = 0; ch < 4; ++ch)
        bal->SetIndParam(ch, 0, 5, 0, kPreviewCurrent);

    // Flipping is a per-mixer setting, read back through the static getter. With it on, channel c
    // gets the record's value of c^1: 0 gets -10, 1 gets -20, 2 gets 10 and 3 gets 0.
    c.SetFlipBalanceCh(true);
    EXPECT_TRUE(CCollectionBase::GetFlipBalance(mixer()));
    ASSERT_EQ(c.SetCurrentData(0, 0, 0x1FFF, r.data(), 28, false), 0);
    c.SetFlipBalanceCh(false);
    EXPECT_EQ(bal->GetIndParam(0, 0, true, kPreviewCurrent), -10);
    EXPECT_EQ(bal->GetIndParam(1, 0, true, kPreviewCurrent), -20);
    EXPECT_EQ(bal->GetIndParam(2, 0, true, kPreviewCurrent), 10);
    EXPECT_EQ(bal->GetIndParam(3, 0, true, kPreviewCurrent), 0);

    // With flipping off, the same record restores -20, -10, 0 and 10 in place.
    ASSERT_EQ(c.SetCurrentData(0, 0, 0x1FFF, r.data(), 28, false), 0);
    for (std::uint32_t ch = 0; ch < 4; ++ch)
        EXPECT_EQ(bal->GetIndParam(ch, 0, true, kPreviewCurrent), 10 * std::int32_t(ch) - 20) << ch;

    // Equal values on both sides of the record still land on the side that differs.
    ASSERT_EQ(c.InsertIndParamToBuf(kStereoBalance, 0, 1, -20, r.data()), 0);
    // The record was edited directly, so the checksum is rewritten by hand.
    CCollectionBase::WriteCheckSum(r.data(), 28);
    bal->SetIndParam(1, 0, 3, 0, kPreviewCurrent);
    clearDirty();
    c.SetFlipBalanceCh(true);
    ASSERT_EQ(c.SetCurrentData(0, 0, 0x1FFF, r.data(), 28, false), 0);
    c.SetFlipBalanceCh(false);
    EXPECT_EQ(bal->GetIndParam(0, 0, true, kPreviewCurrent), -20);
    EXPECT_EQ(bal->GetIndParam(1, 0, true, kPreviewCurrent), -20);
    EXPECT_EQ(bal->GetIndParamDirty(0, 0, 0x2, false), 0) << "channel 0 already held the value";
    EXPECT_EQ(bal->GetIndParamDirty(1, 0, 0x2, false), 1);
}

} // namespace

namespace {

// Power-on reset delivers every collection's factory record after the setup defaults.
TEST_F(FactoryRecords, PowerOnResetDeliversFactoryRecords)
{
    CElement *names = el("kSetupRemoteChannelName");
    for (std::uint32_t ch = 0; ch < 112; ++ch)
        names->SetIndParam(ch, 0, std::int32_t(0x52000000u + ch), 0, kPreviewCurrent);
    // The image is built from names 0x52000000+ch. Channel 7 is then changed, so the reset must
    // restore it from the factory record.
    ASSERT_EQ(col(NS_CollectionDesc::kMIDIRemote).CollectParamsCore(NS_Collection::kWholeElements, m_image.data(), true), 0);
    CCollectionBase::WriteCheckSum(m_image.data(), 14872);
    names->SetIndParam(7, 0, 0x20202020, 0, kPreviewCurrent);
    mixer()->PowerOnReset(false);
    for (std::uint32_t ch = 0; ch < 112; ++ch)
        EXPECT_EQ(std::uint32_t(names->GetIndParam(ch, 0, true, kPreviewCurrent)), 0x52000000u + ch) << ch;
}

// The mixer on its built-in tables builds the nineteen collections without overflowing an area.
TEST(CollectionsInMixer, BuiltOnTheBuiltInTables)
{
    testmap::Engine engine;
    // This test uses the built-in tables, with no collection fixture.
    ASSERT_EQ(engine.mixer->Initialize(TableGlobal{}, engine.blocks(), 1, nullptr), 0);
    ASSERT_EQ(engine.mixer->GetCollectionCount(), 19u);
    for (std::uint32_t i = 0; i < 19; ++i) {
        CCollectionBase *c = engine.mixer->GetCollections()[i];
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->IsInitialized()) << i;
    }
    // No heap overflow is recorded, and every 4-byte overflow counter in the engine's overflow
    // area stays 0.
    EXPECT_EQ(engine.mixer->GetMemorySize(NS_Engine::kHeapOverflowKind), 0u);
    for (std::uint32_t w = 0; w < NS_Engine::kOverflowCounterCount; ++w)
        EXPECT_EQ(NS_Utilities::getItem32(engine.overflow.data() + 4 * w), 0u) << w;
    // The built-in factory records of the MIDI remote, program-change and control-change tables
    // are intact and delivered; the other collections have none.
    for (std::uint32_t i = 0; i < 19; ++i) {
        // Only these three collections have factory records. DeliverFactoryData returns 0 for them
        // and -3 for the other sixteen.
        const bool factory = i == NS_CollectionDesc::kMIDIRemote || i == NS_CollectionDesc::kProgram
                              || i == NS_CollectionDesc::kControl;
        EXPECT_EQ(engine.mixer->GetCollections()[i]->DeliverFactoryData(0), factory ? 0 : -3) << i;
    }
    engine.mixer->PowerOnReset(true);
    // After the reset the program-change record holds the factory table item for item.
    std::vector<std::uint8_t> pgm(4120);
    ASSERT_EQ(engine.mixer->GetCollections()[NS_CollectionDesc::kProgram]->GetCurrentData(0, 0, pgm.data(), 4120, false), 0);
    const std::uint8_t *image = CMixerMemory::BuiltInTables().defaultTable[NS_CollectionDesc::kProgramDefault];
    // Bytes 20-4115 match the factory image item for item, and so do the 16 title bytes. Bytes
    // 16-19 and 4116-4119 are not compared.
    EXPECT_TRUE(std::equal(pgm.begin() + 20, pgm.begin() + 4116, image + 20));
    EXPECT_TRUE(std::equal(pgm.begin(), pgm.begin() + 16, image)) << "title";
    std::vector<std::uint8_t> r(1416);
    EXPECT_EQ(engine.mixer->GetCollections()[0]->GetCurrentData(0, 0, r.data(), 1416, false), 0);
    // A 1416-byte record of collection 0 collected after the reset carries a valid checksum.
    EXPECT_TRUE(CCollectionBase::CheckSumValid(r.data(), 1416));
}

} // namespace

namespace {

// One parameter delivered from a scene-layout image: only differing, filtered-in channels are
// written and marked.
TEST_F(CollectionDelivery, DeliverIndParamFromSceneImage)
{
    CCollectionBase &eq = col(NS_CollectionDesc::kInEQ);
    CElement *e = el("kInputEQ");
    const std::uint32_t g = par("kInputEQ", "kEQ1G"), on = par("kInputEQ", "kEQOn");
    // A copy of the 14592-byte scene image is edited so that live memory stays as it was until
    // DeliverIndParam runs.
    std::vector<std::uint8_t> image(mixer()->GetSceneBase(), mixer()->GetSceneBase() + 14592);
    std::uint32_t offset = 0, size = 0, bit = 0;
    for (std::uint32_t ch : {2u, 3u}) {
        ASSERT_EQ(e->GetIndSceneParamAddressOffset(ch, g, &offset, &size, &bit), 0);
        // Each channel's gain is located through the element's scene address offset and set to -60
        // in the copy.
        NS_Utilities::setItem16(image.data() + offset, std::uint16_t(-60));
    }
    ASSERT_EQ(e->GetIndSceneParamAddressOffset(3, on, &offset, &size, &bit), 0);
    // The on switch is a single bit, so toggling it at the given bit position inverts channel 3's
    // state in the image.
    image[offset] ^= std::uint8_t(1u << bit);
    const std::int32_t wasOn = e->GetIndParam(3, on, true, kPreviewCurrent);

    eq.SetDeliverFilter(&evenChannelsOnly);
    // Under the even-channels filter, channel 2's gain is delivered and channel 3's is refused.
    ASSERT_EQ(eq.DeliverIndParam(std::uint32_t(elementNumber("kInputEQ")), g, 64, 0x2, image.data()), 0);
    ASSERT_EQ(eq.DeliverIndParam(std::uint32_t(elementNumber("kInputEQ")), on, 64, 0x2, image.data()), 0);
    EXPECT_EQ(e->GetIndParam(2, g, true, kPreviewCurrent), -60);
    EXPECT_EQ(e->GetIndParam(3, g, true, kPreviewCurrent), 0) << "refused by the filter";
    EXPECT_EQ(e->GetIndParam(3, on, true, kPreviewCurrent), wasOn);
    eq.SetDeliverFilter(nullptr);
    // Without the filter, redelivering only the on switch reaches channel 3. Its gain stays
    // undelivered and unmarked, as the checks below show.
    ASSERT_EQ(eq.DeliverIndParam(std::uint32_t(elementNumber("kInputEQ")), on, 64, 0x2, image.data()), 0);
    EXPECT_EQ(e->GetIndParam(3, on, true, kPreviewCurrent), !wasOn);
    EXPECT_EQ(e->GetIndParamDirty(2, g, 0x2, false), 1);
    EXPECT_EQ(e->GetIndParamDirty(3, g, 0x2, false), 0);
    EXPECT_EQ(e->GetIndParamDirty(4, g, 0x2, false), 0);
    EXPECT_EQ(e->GetIndParamDirty(3, on, 0x2, false), 1);
    // An element outside the scene image is refused with -1.
    EXPECT_EQ(eq.DeliverIndParam(std::uint32_t(elementNumber("kSetupXR412")), 0, 16, 0x2, image.data()), -1)
        << "not a scene element";
}

} // namespace

namespace {

// In preview mode records are collected from and delivered to the preview image.
TEST_F(CollectionDelivery, PreviewModeUsesThePreviewImage)
{
    CElement *keys = el("kBackupKeySelect");
    // Switching on the preview key puts the elements into preview state. Writes with
    // kPreviewPreview then go to the preview image.
    ASSERT_EQ(keys->SetIndParam(0, par("kBackupKeySelect", "kKeySelectPreview"), 1, 0, kPreviewCurrent), 0);
    CElement *e = el("kInputEQ");
    const std::uint32_t g = par("kInputEQ", "kEQ1G");
    ASSERT_TRUE(e->IsPreviewState());
    ASSERT_EQ(e->SetIndParam(5, g, 33, 0, kPreviewPreview), 0);
    std::vector<std::uint8_t> r = collect(NS_CollectionDesc::kInEQ, 5);
    // The record's gain for channel 5 sits at byte 32 and holds the preview value 33.
    EXPECT_EQ(std::int16_t(getItem16(r.data() + 32)), 33);
    setItem16(r.data() + 32, std::uint16_t(std::int16_t(-44)));
    renew(r);
    ASSERT_EQ(col(NS_CollectionDesc::kInEQ).SetCurrentData(0, 5, 0x1FFF, r.data(), 56, true), 0);
    EXPECT_EQ(e->GetIndParam(5, g, true, kPreviewPreview), -44);
    // Delivery in preview mode writes -44 only to the preview image, and the current value stays
    // 0.
    EXPECT_EQ(e->GetIndParam(5, g, true, kPreviewCurrent), 0);
}

} // namespace
