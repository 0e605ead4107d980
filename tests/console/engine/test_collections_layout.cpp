// Record layout of the nineteen collections on the console's map: sizes, checksum positions and every item offset.
#include "test_collections_fixture.h"

using namespace coltest;
using NS_Utilities::getItem16;
using NS_Utilities::getItem32;

namespace {

// One row of the per-collection table: the collection index, the expected record size in bytes,
// the number of banks, and the slot channel that the collection's descriptor names for its header
// elements.
struct SizeCase
{
    std::uint32_t collection;
    // Full record length including the header and the trailing checksum word, so the checksum sits
    // at size - 4 (1416 gives 1412 for the setup record).
    std::uint32_t size;
    std::uint32_t banks;
    // Channel of kBackupLibraryTitle and kBackupLibraryExtra that fills this collection's header;
    // in every row of the table it equals collection + 12 (collection 0 uses 12, collection 18
    // uses 30).
    std::uint32_t slot;
};

class CollectionSizes : public CollectionFixture, public ::testing::WithParamInterface<SizeCase>
{
};

// For each collection, checks the sizes and descriptor fields, then builds record 0 and checks its
// header words and its checksum against the same bytes.
TEST_P(CollectionSizes, RecordSizeChecksumAndHeader)
{
    const SizeCase c = GetParam();
    CCollectionBase &k = col(c.collection);
    EXPECT_EQ(k.GetDataSize(), c.size);
    EXPECT_EQ(k.GetNumBanks(), c.banks);
    EXPECT_EQ(NS_CollectionDesc::slotChannel(k.GetDescriptor()), c.slot);
    // Version rows follow the library rows in gVersionTable, so collection n uses row 19 + n (rows
    // 19 to 37); the descriptor test checks that each of these rows is set.
    EXPECT_EQ(NS_CollectionDesc::versionRow(k.GetDescriptor()), 19 + c.collection);
    // Collection 0 (setup) is the one at memory version 1; every other collection reports version
    // 0.
    EXPECT_EQ(k.GetMemVersion(), c.collection == 0 ? 1 : 0);
    // The title and extra byte come from the record-header elements at the slot channel.
    el("kBackupLibraryTitle")->SetIndParam(c.slot, 0, 0x41424344, 0, kPreviewCurrent);
    el("kBackupLibraryExtra")->SetIndParam(c.slot, 0, 0, 0, kPreviewCurrent);
    // collect(collection, 0) lays out record 0 from the current element values; for banked
    // collections that is bank 0.
    const std::vector<std::uint8_t> r = collect(c.collection, 0);
    EXPECT_EQ(getItem32(r.data()), 0x41424344u);
    // Bytes 16-17 of the header carry the memory version, so a setup record reads 1 there and the
    // others read 0.
    EXPECT_EQ(getItem16(r.data() + 16), k.GetMemVersion());
    // The stored checksum must equal mem_CalcCheckSumLong over the whole record, including the
    // checksum word itself, for the record length given.
    EXPECT_EQ(getItem32(r.data() + c.size - 4), mem_CalcCheckSumLong(r.data(), c.size)) << "checksum in the last word";
    EXPECT_TRUE(CCollectionBase::CheckSumValid(r.data(), c.size));
    // The work buffer holds the largest version (setup: version 1 is the larger).
    EXPECT_EQ(k.GetWorkSize(), c.size);
}

// One case per collection 0 to 18. Collections 1, 2 and 3 have several banks (4, 4 and 6); the
// rest have one.
INSTANTIATE_TEST_SUITE_P(AllCollections, CollectionSizes,
                         ::testing::Values(SizeCase{0, 1416, 1, 12}, SizeCase{1, 176, 4, 13}, SizeCase{2, 3736, 4, 14},
                                           SizeCase{3, 32, 6, 15}, SizeCase{4, 4120, 1, 16}, SizeCase{5, 5784, 1, 17},
                                           SizeCase{6, 12320, 1, 18}, SizeCase{7, 56, 1, 19}, SizeCase{8, 84, 1, 20},
                                           SizeCase{9, 56, 1, 21}, SizeCase{10, 84, 1, 22}, SizeCase{11, 32, 1, 23},
                                           SizeCase{12, 32, 1, 24}, SizeCase{13, 32, 1, 25}, SizeCase{14, 32, 1, 26},
                                           SizeCase{15, 32, 1, 27}, SizeCase{16, 88, 1, 28}, SizeCase{17, 108, 1, 29},
                                           SizeCase{18, 40, 1, 30}));

// One item to locate: a collection and an element/parameter pair given by name, with the byte
// offset where the item must land in the record.
struct OffsetCase
{
    std::uint32_t collection;
    const char *element;
    const char *param;
    std::uint32_t offset;
    std::uint32_t channel = 0; // channel within the record's item
    // Bit within the byte at offset, for one-bit items. Only the kPreference row with channel 39
    // sets it: byte 20 + 39 / 8 = 24, bit 39 & 7 = 7.
    std::uint32_t bit = 0;
};

// GoogleTest calls this overload to name a failing parameter case, so output shows collection,
// element/param and channel rather than raw struct bytes; the offset is not printed.
void PrintTo(const OffsetCase &c, std::ostream *os)
{
    *os << c.collection << " " << c.element << "/" << c.param << " ch " << c.channel;
}

class CollectionOffsets : public CollectionFixture, public ::testing::WithParamInterface<OffsetCase>
{
};

// Every item sits where the record layout puts it, and a value set in the element shows up there.
TEST_P(CollectionOffsets, ItemAtItsOffset)
{
    const OffsetCase c = GetParam();
    // Names are resolved to indices at run time; a negative result means the map has no such name,
    // so the ASSERTs stop the case before -1 would be used as an index.
    const int e = elementNumber(c.element);
    ASSERT_GE(e, 0) << c.element;
    const int p = paramNumber(e, c.param);
    ASSERT_GE(p, 0) << c.param;
    CCollectionBase &k = col(c.collection);
    std::uint32_t offset = 0, bit = 0, count = 0;
    // The lookup uses the item list of the collection's current memory version, so setup cases are
    // checked against version 1. A return of 0 means the item was found.
    ASSERT_EQ(k.GetIndParamOffset(k.GetItemList(k.GetMemVersion()), std::uint32_t(e), std::uint32_t(p), c.channel,
                                  &offset, &bit, &count), 0);
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(bit, c.bit);

    // Round trip through the record: the element's value lands at the offset.
    CElement *x = m_engine.el(std::uint32_t(e));
    // The kind picks both the test value and which raw-byte comparison below applies.
    const std::uint32_t kind = x->GetIndParamKind(std::uint32_t(p));
    std::int32_t lo = 0, hi = 0;
    x->GetIndParamMinMaxCore(&lo, &hi, std::uint32_t(p));
    const std::int32_t old = x->GetIndParam(c.channel, std::uint32_t(p), true, kPreviewCurrent);
    // The value must differ from the current one so the round trip proves the write. One-bit items
    // (kind 0) flip the low bit; other kinds take hi, or lo when the value is already hi. Example:
    // old 0 with range 0..127 gives 127.
    const std::int32_t value = kind == 0 ? (old ^ 1) : (old != hi ? hi : lo);
    // Record (or bank) 0 holds element channel c.channel in every case of the table.
    x->SetCheckPass(true);
    ASSERT_EQ(x->SetIndParam(c.channel, std::uint32_t(p), value, 0, kPreviewCurrent), 0);
    x->SetCheckPass(false);
    const std::vector<std::uint8_t> r = collect(c.collection, 0);
    std::int32_t got = 0;
    // Decodes the value back out of the raw record bytes using the layout, independently of the
    // direct byte checks below.
    ASSERT_EQ(k.ExtractIndParamCore(std::uint32_t(e), std::uint32_t(p), c.channel, &got, r.data()), 0);
    EXPECT_EQ(got, value);
    // Kind 0x82 is a two-byte signed item (the element tests store -5 in one as FF FB), so the
    // bytes are read as int16. One-byte kinds compare the low 8 bits, and kind 0 compares the
    // single bit at c.bit. Other kinds are checked only through ExtractIndParamCore.
    if (kind == 0x82) {
        EXPECT_EQ(std::int16_t(getItem16(r.data() + c.offset)), value);
    } else if (kind == 0x01 || kind == 0x81) {
        EXPECT_EQ(r[c.offset], std::uint8_t(value));
    } else if (kind == 0) {
        EXPECT_EQ((r[c.offset] >> c.bit) & 1, value & 1);
    }
}

// Items of the setup record (collection 0), from the first byte after the header (20) up to 1408,
// then channels inside multi-channel items. Example: kXR412Port channel 0 at 256 and channel 15 at
// 271 gives one byte per channel over 256-271, and kRemoteFunction follows at 272. The kRKXSetup
// items fill 1404-1408, ahead of the checksum at 1412.
const OffsetCase kSetupCases[] = {
    {0, "kSetupPreference", "kPreference", 20},
    {0, "kSetupPreferenceByte", "kPreference", 25},
    {0, "kSetupPairMode", "kPairMode", 33},
    {0, "kSetupPanNominal", "kPanNominal", 34},
    {0, "kSetupDelayFunc", "kDelayFuncUnit", 36},
    {0, "kSetupGPIInput", "kGPITrigger", 40},
    {0, "kSetupGPIOutput", "kGPIPolarity", 49},
    {0, "kSetupGPIOutput", "kGPIFaderMode", 51},
    {0, "kSetupGPIOutput", "kGPIEtcMode", 75},
    {0, "kSetupFaderStart", "kFaderStartType", 87},
    {0, "kSetupUserDefineBank", "kUserDefineBank", 255},
    {0, "kSetupXR412", "kXR412Port", 256},
    {0, "kSetupRemoteFunc", "kRemoteFunction", 272},
    {0, "kSetupTalkback", "kTalkbackADOn", 273},
    {0, "kSetupTBAssign", "kTBAssign", 278},
    {0, "kSetupOscAssign", "kOscAssign", 283},
    {0, "kSetupMeterSetup", "kMeterSetupInpPoint", 288},
    {0, "kSetupLocTimeMMC", "kMachineLocTimeHour", 295},
    {0, "kSetupLocTime422", "kMachineLocTimeHour", 375},
    {0, "kSetupMachineConfig", "kMachineConfigType", 455},
    {0, "kSetupRemote", "kSetupRemoteSwLatch", 463},
    {0, "kSetupRemote", "kSetupRemoteTerminal", 466},
    {0, "kSetupDIOParam", "kDIOWcMaster", 474},
    {0, "kSetupSlotParam", "kSlotHighFsFormIn", 484},
    {0, "kSetupDIODitherSlot", "kDitherBit0102", 532},
    {0, "kSetupDIODitherD2Tr", "kDither2Tr1", 564},
    {0, "kSetupDIOCascadeLink", "kCascadeLinkRecall", 567},
    {0, "kSetupDIOCascade", "kDIOCascadeMode", 595},
    {0, "kSetupDIOCascadeIO", "kDIOCascadeInOn", 602},
    {0, "kSetupDIOAltFormat", "kDIOAltFormat", 614},
    {0, "kSetupSoloSafeInput", "kSoloSafe", 618},
    {0, "kSetupSoloSafeMix", "kSoloSafe", 626},
    {0, "kSetupSoloSafeMatrix", "kSoloSafe", 629},
    {0, "kSetupSoloSafeStereo", "kSoloSafe", 630},
    {0, "kSetupCue", "kCueLast", 631},
    {0, "kSetupCue", "kCueLocInput", 633},
    {0, "kSetupSurrMonitor", "kMonitorMatrix", 642},
    {0, "kSetupSurrMoniAssign", "kMonitorAssign1", 692},
    {0, "kSetupSurrMoniBus", "kSurrMonitorAtt", 694},
    {0, "kSetupSurrMonitorPatch", "kSurrMonitorPatchCh1", 730},
    {0, "kMuteSafeInput", "kMuteSafeOn", 766},
    {0, "kMuteSafeMix", "kMuteSafeOn", 774},
    {0, "kMuteSafeMatrix", "kMuteSafeOn", 777},
    {0, "kMuteSafeStereo", "kMuteSafeOn", 778},
    {0, "kSetupNameAutoCopy", "kNameInputAutoCopy", 779},
    {0, "kSetupMIDIRx", "kMIDIRxTerminal", 783},
    {0, "kSetupMIDITx", "kMIDITxTerminal", 786},
    {0, "kSetupMIDIThruPort", "kMIDIThruTerminal", 789},
    {0, "kSetupOrvantaPort", "kMIDIOrvantaTerminal", 793},
    {0, "kSetupMIDITxEnable", "kTxEnablePgmChange", 796},
    {0, "kSetupMIDIRxEnable", "kRxEnablePgmChange", 803},
    {0, "kSetupMIDIOmniEnable", "kOmniEnablePgmChange", 809},
    {0, "kSetupMIDIEchoEnable", "kEchoEnablePgmChange", 815},
    {0, "kSetupMIDIProgram", "kMIDIPGMMulti", 821},
    {0, "kSetupMIDIControl", "kMIDIControlMode", 824},
    {0, "kSetupSurrBusGroup", "kSurrBusGroup", 825},
    {0, "kSetupSurrBusAssign", "kSurr31BusAssign", 826},
    {0, "kSetupOutPortAttLevel", "kOutPortLevel", 850},
    {0, "kSetupRecallSafeHA", "kRecallSafeOn", 961},
    {0, "kSetupRecallSafeIn", "kRecallSafeOn", 977},
    {0, "kSetupRecallSafeMix", "kRecallSafeOn", 1049},
    {0, "kSetupRecallSafeMatrix", "kRecallSafeOn", 1076},
    {0, "kSetupRecallSafeStereo", "kRecallSafeOn", 1085},
    {0, "kSetupRecallSafeEffect", "kRecallSafeOn", 1090},
    {0, "kSetupRecallSafeGEQ", "kRecallSafeOn", 1091},
    {0, "kSetupRecallSafeDCA", "kRecallSafeOn", 1093},
    {0, "kSetupRecallSafeMuteMaster", "kRecallSafeOn", 1094},
    {0, "kSetupRecallSafeMIDIRemote", "kRecallSafeOn", 1095},
    {0, "kSetupTrackingRecallIn", "kTrackingOn", 1096},
    {0, "kSetupTrackingRecallMix", "kTrackingOn", 1232},
    {0, "kSetupTrackingRecallMatrix", "kTrackingOn", 1284},
    {0, "kSetupTrackingRecallStereo", "kTrackingOn", 1302},
    {0, "kSetupTrackingRecallDCA", "kTrackingOn", 1312},
    {0, "kSetupTrackingRecallMaster", "kTrackingOn", 1330},
    {0, "kSetupOscSetting", "kOscSettingForm", 1332},
    {0, "kSetupMonitor", "kMonitorDefineAssignL", 1343},
    {0, "kSetupMonitor", "kMonitorCueInterruption", 1345},
    {0, "kSetupMonitor", "kMonitorDimLevel", 1346},
    {0, "kSetupMonitorDelay", "kDelayOn", 1349},
    {0, "kSetupMonitorInsert", "kInsertOn", 1364},
    {0, "kSetupCueDelay", "kDelayOn", 1368},
    {0, "kBackupKeySelect", "kKeySelectPeakHold", 1381},
    {0, "kBackupKeySelect", "kKeySelectDCA", 1384},
    {0, "kBackupKeySelect", "kKeySelectBlankSkip", 1385},
    {0, "kBackupRecallMute", "kRecallMute", 1386},
    {0, "kRKXSetup", "kRKXInPort", 1404},
    {0, "kRKXSetup", "kRKXOutPort", 1406},
    {0, "kRKXSetup", "kRKXPort", 1408},
    // Inside items.
    {0, "kSetupXR412", "kXR412Port", 256},
    {0, "kSetupXR412", "kXR412Port", 271, 15},
    {0, "kRKXSetup", "kRKXPgmChgEnable", 1405},
    {0, "kRKXSetup", "kRKXMonitorPort", 1407},
    {0, "kSetupPreference", "kPreference", 24, 39, 7},
    {0, "kSetupGPIInput", "kGPIParam", 46, 1},
    {0, "kSetupSurrMoniBus", "kSurrMonitorAtt", 694, 0},
    {0, "kSetupMonitorDelay", "kDelayTime", 1352},
};

// Items of collections 1 to 18, each starting at offset 20. Channel steps follow from the offsets.
// kNameShort channel 27 at 144 = 36 + 27 × 4, which gives 28 four-byte names per bank. kUdefParam2
// channel 24 at 168 = 72 + 24 × 4. kTCEventSceneNumber of event 1999 at 12314 ends just before the
// checksum at 12316 of the 12320-byte record.
const OffsetCase kOtherCases[] = {
    {1, "kSetupUserDefine", "kUdefFunc", 20},
    {1, "kSetupUserDefine", "kUdefParam1", 45},
    {1, "kSetupUserDefine", "kUdefParam2", 72},
    {1, "kSetupUserDefine", "kUdefParam2", 168, 24},
    {2, "kSetupRemoteTitle", "kTitle1", 20},
    {2, "kSetupRemoteTitle", "kTitle4", 32},
    {2, "kSetupRemoteChannelName", "kNameShort", 36},
    {2, "kSetupRemoteChannelName", "kNameShort", 144, 27},
    {2, "kSetupRemoteFormatOn", "kRemoteFormat1", 148},
    {2, "kSetupRemoteFormatFader", "kRemoteFormat1", 1044},
    {2, "kSetupRemoteFormatEncoderOn", "kRemoteFormat1", 1940},
    {2, "kSetupRemoteFormatEncoder", "kRemoteFormat1", 2836},
    {2, "kSetupRemoteFormatEncoder", "kRemoteFormat16", 3676},
    {3, "kSetupDCAAssign", "kDCAAssign1", 20},
    {3, "kSetupDCAAssign", "kDCAAssign8", 27},
    {4, "kSetupPGMChangeTable", "kPGMChangeTable0", 20},
    {4, "kSetupPGMChangeTable", "kPGMChangeTableF", 3860, 0},
    {5, "kSetupCntrlChangeTable", "kCntrlChangeTable0_1", 20},
    {5, "kSetupCntrlChangeTable", "kCntrlChangeTableF_3", 5660, 0},
    {6, "kSetupTCEventParams", "kTCEventListEnable", 20},
    {6, "kSetupTCEventSetting", "kTCEventNow", 38},
    {6, "kSetupTCEventValid", "kTCEventValid", 64},
    {6, "kSetupTCEvent", "kTCEventTime", 316},
    {6, "kSetupTCEvent", "kTCEventSceneNumber", 12314, 1999},
    {7, "kInputHPF", "kEQHPFOn", 20},
    {7, "kInputHPF", "kEQHPFFreq", 21},
    {7, "kInputEQ", "kEQFlat", 22},
    {7, "kInputEQ", "kEQ1F", 31},
    {7, "kInputEQ", "kEQ1G", 32},
    {7, "kInputEQ", "kEQ2Bypass", 34},
    {7, "kInputEQ", "kEQ2G", 38},
    {7, "kInputEQ", "kEQ4G", 50},
    {8, "kMixEQ", "kEQFlat", 20},
    {8, "kMixEQ", "kEQ8G", 76},
    {9, "kMatrixEQ", "kEQFlat", 20},
    {9, "kMatrixEQ", "kEQ4G", 48},
    {10, "kStereoEQ", "kEQFlat", 20},
    {10, "kStereoEQ", "kEQ8G", 76},
    {11, "kInputGate", "kGateType", 20},
    {11, "kInputGate", "kGateThreshold", 26},
    {12, "kInputComp", "kCompType", 20},
    {12, "kInputComp", "kCompThreshold", 26},
    {13, "kMixComp", "kCompType", 20},
    {14, "kMatrixComp", "kCompType", 20},
    {15, "kStereoComp", "kCompThreshold", 26},
    {16, "kGEQ", "kGEQLimitType", 20},
    {16, "kGEQ", "kGEQGain1", 22},
    {16, "kGEQ", "kGEQGain31", 82},
    {17, "kEffect", "kTitle1", 20},
    {17, "kEffect", "kEffectMix", 36},
    {17, "kEffect", "kEffectType", 37},
    {17, "kEffect", "kEffectParam1", 38},
    {17, "kEffect", "kEffectParam32", 100},
    {18, "kInputSurround", "kSurroundDirection", 20},
    {18, "kInputSurround", "kSurroundDivLink", 34},
};

// Each table row becomes one test instance; the suites are named Setup and Others after the two
// tables.
INSTANTIATE_TEST_SUITE_P(Setup, CollectionOffsets, ::testing::ValuesIn(kSetupCases));
INSTANTIATE_TEST_SUITE_P(Others, CollectionOffsets, ::testing::ValuesIn(kOtherCases));

using CollectionRecords = CollectionFixture;

// The input EQ record of channel 5: kEQ1G as signed 16 bits at 32-33, a zero byte at 37, kEQ2G at 38-39.
TEST_F(CollectionRecords, InputEQOfChannel5)
{
    CElement *eq = el("kInputEQ");
    ASSERT_EQ(eq->SetIndParam(5, par("kInputEQ", "kEQ1G"), -123, 0, kPreviewCurrent), 0);
    ASSERT_EQ(eq->SetIndParam(5, par("kInputEQ", "kEQ2G"), 77, 0, kPreviewCurrent), 0);
    // Channel 4 is written as well, to show that record 5 does not pick up its neighbour's value.
    ASSERT_EQ(eq->SetIndParam(4, par("kInputEQ", "kEQ1G"), 99, 0, kPreviewCurrent), 0);
    // Collection 7 also carries kInputHPF, so its frequency appears in the same record at 21.
    el("kInputHPF")->SetIndParam(5, par("kInputHPF", "kEQHPFFreq"), 40, 0, kPreviewCurrent);
    // For this collection the record index is the input channel, so record 5 holds channel 5.
    const std::vector<std::uint8_t> r = collect(NS_CollectionDesc::kInEQ, 5);
    // 56 bytes, the size listed for collection 7 in the size table.
    ASSERT_EQ(r.size(), 56u);
    EXPECT_EQ(r[21], 40);
    EXPECT_EQ(std::int16_t(getItem16(r.data() + 32)), -123);
    // Byte 37 lies between kEQ2Bypass (34) and kEQ2G (38) and was not written, so it stays 0.
    EXPECT_EQ(r[37], 0);
    EXPECT_EQ(getItem16(r.data() + 38), 77);
    EXPECT_TRUE(CCollectionBase::CheckSumValid(r.data(), 56));
}

// A MIDI remote record of bank 3 holds the names of remote channels 84-111 at 36-147.
TEST_F(CollectionRecords, MIDIRemoteBank3HoldsChannels84To111)
{
    CElement *names = el("kSetupRemoteChannelName");
    // Each channel gets a distinct value (base + channel number), so every word found in the
    // record shows which channel it came from.
    for (std::uint32_t ch = 0; ch < 112; ++ch)
        names->SetIndParam(ch, 0, std::int32_t(0x4E000000u + ch), 0, kPreviewCurrent);
    // Title channel 3 belongs to bank 3 and lands at offset 20, where kTitle1 sits.
    el("kSetupRemoteTitle")->SetIndParam(3, 0, 0x54335433, 0, kPreviewCurrent);
    const std::vector<std::uint8_t> r = collect(NS_CollectionDesc::kMIDIRemote, 3);
    EXPECT_EQ(getItem32(r.data() + 20), 0x54335433u);
    // With 28 names per bank, bank 3 starts at channel 3 × 28 = 84. Name k is at 36 + 4k, so the
    // last one (k = 27, channel 111) occupies 144-147, just before kRemoteFormat1 at 148.
    for (std::uint32_t k = 0; k < 28; ++k)
        EXPECT_EQ(getItem32(r.data() + 36 + 4 * k), 0x4E000000u + 84 + k) << k;
}

// An event-list record: event 0's time at 316-319, event 1999's scene number at 12314-12315.
TEST_F(CollectionRecords, EventListEnds)
{
    CElement *ev = el("kSetupTCEvent");
    // Parameter 0 is the 32-bit event time; event 0 puts it at the start of the event area, 316.
    ASSERT_EQ(ev->SetIndParam(0, 0, 0x01020304, 0, kPreviewCurrent), 0);
    // Parameter 1 of the last event (1999) is its scene number. The offsets fit a 6-byte stride:
    // 316 + 1999 × 6 + 4 = 12314.
    ASSERT_EQ(ev->SetIndParam(1999, 1, 300, 0, kPreviewCurrent), 0);
    const std::vector<std::uint8_t> r = collect(NS_CollectionDesc::kTCEvent, 0);
    EXPECT_EQ(getItem32(r.data() + 316), 0x01020304u);
    EXPECT_EQ(getItem16(r.data() + 12314), 300);
    EXPECT_TRUE(CCollectionBase::CheckSumValid(r.data(), 12320));
}

// A setup record of a fresh memory: 1416 bytes, head-amp port of unit 0 at 256, external port at 1408.
TEST_F(CollectionRecords, SetupRecordOfFreshMemory)
{
    el("kSetupXR412")->SetIndParam(0, par("kSetupXR412", "kXR412Port"), 3, 0, kPreviewCurrent);
    el("kRKXSetup")->SetIndParam(0, par("kRKXSetup", "kRKXPort"), 9, 0, kPreviewCurrent);
    const std::vector<std::uint8_t> r = collect(NS_CollectionDesc::kSetup, 0);
    ASSERT_EQ(r.size(), 1416u);
    EXPECT_EQ(r[256], 3);
    EXPECT_EQ(r[1408], 9);
    // A fresh setup record carries memory version 1 in its header.
    EXPECT_EQ(getItem16(r.data() + 16), 1);
    // Checksum at 1416 - 4 = 1412.
    EXPECT_EQ(getItem32(r.data() + 1412), mem_CalcCheckSumLong(r.data(), 1416));
}

// The version-0 setup list lays out 1414 bytes; its first 1404 bytes match version 1.
TEST_F(CollectionRecords, SetupVersion0Layout)
{
    CCollectionBase &s = col(NS_CollectionDesc::kSetup);
    const ItemList *v0 = s.GetItemList(0);
    const ItemList *v1 = s.GetItemList(1);
    ASSERT_NE(v0, nullptr);
    ASSERT_NE(v1, nullptr);
    // Only versions 0 and 1 have item lists; asking for version 2 yields nullptr.
    EXPECT_EQ(s.GetItemList(2), nullptr);
    // Both lists hold the same number of items, so the versions differ in where items sit, not in
    // how many there are.
    EXPECT_EQ(v0->count, v1->count);
    const std::uint32_t rkx = std::uint32_t(elementNumber("kRKXSetup"));
    const std::uint32_t port = std::uint32_t(paramNumber(int(rkx), "kRKXPort"));
    std::uint32_t o0 = 0, o1 = 0, bit = 0, count = 0;
    ASSERT_EQ(s.GetIndParamOffset(v0, rkx, port, 0, &o0, &bit, &count), 0);
    ASSERT_EQ(s.GetIndParamOffset(v1, rkx, port, 0, &o1, &bit, &count), 0);
    // kRKXPort moves from 1412 in version 0 to 1408 in version 1.
    EXPECT_EQ(o0, 1412u);
    EXPECT_EQ(o1, 1408u);
    const std::uint32_t sum = std::uint32_t(elementNumber("kBackupLibraryCheckSum"));
    ASSERT_EQ(s.GetIndParamOffset(v0, sum, 0, 0, &o0, &bit, &count), 0);
    EXPECT_EQ(o0, 1404u) << "the version-0 list names its checksum item at 1404";
    ASSERT_EQ(s.GetIndParamOffset(v1, sum, 0, 0, &o1, &bit, &count), 0);
    EXPECT_EQ(o1, 1412u);
    // A value that is not in the record is not found.
    EXPECT_EQ(s.GetIndParamOffset(v1, rkx, 0, 0, &o1, &bit, &count), -1);
    EXPECT_EQ(count, 0u);
}

TEST(CollectionDescriptors, ParserAndTable)
{
    // Parses the built-in collection descriptor table without copying it; the descriptor pointers
    // point into gCollectionDesc.
    CCollectionDescParser parser(gCollectionDesc);
    ASSERT_EQ(parser.GetNumCollectionDesc(), 19u);
    // Layout of the table: one leading word, then seven words per descriptor, so descriptor 18
    // starts at word 1 + 7 × 18 = 127.
    EXPECT_EQ(parser.GetIndCollectionDescPtr(18), gCollectionDesc + 1 + 7 * 18);
    // An index past the last descriptor (19) gives descriptor 0, not nullptr; only a parser built
    // on nullptr gives nullptr.
    EXPECT_EQ(parser.GetIndCollectionDescPtr(19), gCollectionDesc + 1) << "out of range gives descriptor 0";
    EXPECT_EQ(CCollectionDescParser(nullptr).GetIndCollectionDescPtr(0), nullptr);
    const std::uint32_t *midi = parser.GetIndCollectionDescPtr(2);
    EXPECT_EQ(NS_CollectionDesc::factoryRecord(midi), 20);
    EXPECT_EQ(NS_CollectionDesc::preStore(midi), 7);
    EXPECT_EQ(NS_CollectionDesc::preRecall(parser.GetIndCollectionDescPtr(0)), 5);
    EXPECT_EQ(NS_CollectionDesc::postRecall(parser.GetIndCollectionDescPtr(6)), 9);
    EXPECT_EQ(NS_CollectionDesc::postRecall(parser.GetIndCollectionDescPtr(17)), 14);
    EXPECT_EQ(NS_CollectionDesc::factoryRecord(parser.GetIndCollectionDescPtr(4)), 21);
    EXPECT_EQ(NS_CollectionDesc::factoryRecord(parser.GetIndCollectionDescPtr(5)), 22);
    // For each of the 19 descriptors the remaining fields are zero, and both its library row i and
    // its version row 19 + i in gVersionTable are set.
    for (std::uint32_t i = 0; i < 19; ++i) {
        const std::uint32_t *d = parser.GetIndCollectionDescPtr(i);
        EXPECT_EQ(NS_CollectionDesc::deliverFilter(d), 0) << i;
        EXPECT_EQ(NS_CollectionDesc::options(d), 0) << i;
        EXPECT_EQ(NS_CollectionDesc::extraSize(d), 0u) << i;
        EXPECT_EQ(NS_CollectionDesc::postStore(d), 0) << i;
        EXPECT_NE(gVersionTable[19 + i], nullptr) << i;
        EXPECT_NE(gVersionTable[i], nullptr) << "library row " << i;
    }
}

} // namespace
