// The nineteen collections: descriptor table, item lists of every record version and the version table.
#include "console/engine/collectiondesc.h"

#include "console/engine/collectionitems_p.h"
#include "console/engine/libraryitemlists.h"
#include "console/engine/memutilities.h"
#include "utilities/bigendian.h"

#include <cstring>
#include <iterator>

namespace {

// ITEM takes the element, the channel count, the first and last parameter of the item, and the
// flag word; everything below builds on it.
#define ITEM COLLECTION_ITEM

// Flags: current value, delivered, and the channel mode.
constexpr std::uint16_t kAll = 0xC800;     // channels from 0
// kNumberEQ is kNumber with one more bit set. The equaliser lists use it, so the two modes pick
// the channel the same way and differ only in that bit.
constexpr std::uint16_t kNumberEQ = 0xD400; // record number selects the channel (equaliser)
constexpr std::uint16_t kNumber = 0xD000;  // record number selects the channel
// With kBank an item covers one bank's slice of its element, and the descriptor's bank count says
// how many slices there are. The user-define list has 100 channels per slice and four banks.
constexpr std::uint16_t kBank = 0xE000;    // the bank's slice of the element

// Every list starts with the shared header items and ends with the checksum item, except version 0
// of setup, whose checksum comes before its last three items.
#define HEADER_ITEMS COLLECTION_HEADER_ITEMS
#define CHECKSUM_ITEM COLLECTION_CHECKSUM_ITEM

// S fixes the flags to kAll, so every setup item is collected and delivered from channel 0 of its
// element.
#define S(e, ch, first, last) ITEM(e, ch, first, last, kAll)
// The setup items common to both record versions, up to the recall-mute settings; three bit
// items have fewer channels in version 0 (the bytes they take are the same).
#define SETUP_ITEMS(PREF, MUTEMASTER, REMOTE) \
    S(kSetupPreference, PREF, kPreference, kPreference), \
    S(kSetupPreferenceByte, 8, kPreference, kPreference), \
    S(kSetupPairMode, 1, kPairMode, kPairMode), \
    S(kSetupPanNominal, 1, kPanNominal, kPanNominalForSt), \
    S(kSetupDelayFunc, 1, kDelayFuncUnit, kDelayFuncTempo), \
    S(kSetupGPIInput, 4, kGPITrigger, kGPIParam), \
    S(kSetupGPIOutput, 12, kGPIPolarity, kGPIPolarity), \
    S(kSetupGPIOutput, 12, kGPIFaderMode, kGPIFaderCh), \
    S(kSetupGPIOutput, 12, kGPIEtcMode, kGPIEtcMode), \
    S(kSetupFaderStart, 56, kFaderStartType, kFaderStartParam2), \
    S(kSetupUserDefineBank, 1, kUserDefineBank, kUserDefineBank), \
    S(kSetupXR412, 16, kXR412Port, kXR412Port), \
    S(kSetupRemoteFunc, 1, kRemoteFunction, kRemoteFunction), \
    S(kSetupTalkback, 1, kTalkbackADOn, kTalkbackPhantom), \
    S(kSetupTBAssign, 36, kTBAssign, kTBAssign), \
    S(kSetupOscAssign, 36, kOscAssign, kOscAssign), \
    S(kSetupMeterSetup, 1, kMeterSetupInpPoint, kMeterSetupChPreAtt), \
    S(kSetupLocTimeMMC, 20, kMachineLocTimeHour, kMachineLocTimeFrame), \
    S(kSetupLocTime422, 20, kMachineLocTimeHour, kMachineLocTimeFrame), \
    S(kSetupMachineConfig, 1, kMachineConfigType, kMachineConfigMTR), \
    S(kSetupRemote, 4, kSetupRemoteSwLatch, kSetupRemoteEnable), \
    S(kSetupRemote, 4, kSetupRemoteTerminal, kSetupRemotePortNum), \
    S(kSetupDIOParam, 1, kDIOWcMaster, kDIOFs2TrD3Out), \
    S(kSetupSlotParam, 4, kSlotHighFsFormIn, kSlotSRC1516Fs), \
    S(kSetupDIODitherSlot, 4, kDitherBit0102, kDitherBit1516), \
    S(kSetupDIODitherD2Tr, 1, kDither2Tr1, kDither2Tr3), \
    S(kSetupDIOCascadeLink, 1, kCascadeLinkRecall, kCascadeLinkMute8), \
    S(kSetupDIOCascade, 1, kDIOCascadeMode, kDIOCascadeOn), \
    S(kSetupDIOCascadeIO, 32, kDIOCascadeInOn, kDIOCascadeInSource), \
    S(kSetupDIOAltFormat, 4, kDIOAltFormat, kDIOAltFormat), \
    S(kSetupSoloSafeInput, 64, kSoloSafe, kSoloSafe), \
    S(kSetupSoloSafeMix, 24, kSoloSafe, kSoloSafe), \
    S(kSetupSoloSafeMatrix, 8, kSoloSafe, kSoloSafe), \
    S(kSetupSoloSafeStereo, 4, kSoloSafe, kSoloSafe), \
    S(kSetupCue, 1, kCueLast, kCueDCAUnity), \
    S(kSetupCue, 1, kCueLocInput, kFaderCueRelease), \
    S(kSetupSurrMonitor, 1, kMonitorMatrix, kSpeakerOscSel), \
    S(kSetupSurrMoniAssign, 4, kMonitorAssign1, kMonitorAssign2), \
    S(kSetupSurrMoniBus, 8, kSurrMonitorAtt, kSpeakerOscBusBK), \
    S(kSetupSurrMonitorPatch, 4, kSurrMonitorPatchCh1, kSurrMonitorAttInput), \
    S(kMuteSafeInput, 64, kMuteSafeOn, kMuteSafeOn), \
    S(kMuteSafeMix, 24, kMuteSafeOn, kMuteSafeOn), \
    S(kMuteSafeMatrix, 8, kMuteSafeOn, kMuteSafeOn), \
    S(kMuteSafeStereo, 4, kMuteSafeOn, kMuteSafeOn), \
    S(kSetupNameAutoCopy, 1, kNameInputAutoCopy, kChNameOutputAutoCopy), \
    S(kSetupMIDIRx, 1, kMIDIRxTerminal, kMIDIRxMidiCh), \
    S(kSetupMIDITx, 1, kMIDITxTerminal, kMIDITxMidiCh), \
    S(kSetupMIDIThruPort, 2, kMIDIThruTerminal, kMIDIThruPortNum), \
    S(kSetupOrvantaPort, 1, kMIDIOrvantaTerminal, kMIDIOrvantaID), \
    S(kSetupMIDITxEnable, 1, kTxEnablePgmChange, kTxBulkInterval), \
    S(kSetupMIDIRxEnable, 1, kRxEnablePgmChange, kRxEnableOthers), \
    S(kSetupMIDIOmniEnable, 1, kOmniEnablePgmChange, kOmniEnableOthers), \
    S(kSetupMIDIEchoEnable, 1, kEchoEnablePgmChange, kEchoEnableOthers), \
    S(kSetupMIDIProgram, 1, kMIDIPGMMulti, kMIDIPGMBankOff), \
    S(kSetupMIDIControl, 1, kMIDIControlMode, kMIDIControlMode), \
    S(kSetupSurrBusGroup, 1, kSurrBusGroup, kSurrBusGroup), \
    S(kSetupSurrBusAssign, 8, kSurr31BusAssign, kSurr61BusAssign), \
    S(kSetupOutPortAttLevel, 111, kOutPortLevel, kOutPortLevel), \
    S(kSetupRecallSafeHA, 128, kRecallSafeOn, kRecallSafeOn), \
    S(kSetupRecallSafeIn, 64, kRecallSafeOn, kRecallSafeMode), \
    S(kSetupRecallSafeMix, 24, kRecallSafeOn, kRecallSafeMode), \
    S(kSetupRecallSafeMatrix, 8, kRecallSafeOn, kRecallSafeMode), \
    S(kSetupRecallSafeStereo, 4, kRecallSafeOn, kRecallSafeMode), \
    S(kSetupRecallSafeEffect, 8, kRecallSafeOn, kRecallSafeOn), \
    S(kSetupRecallSafeGEQ, 12, kRecallSafeOn, kRecallSafeOn), \
    S(kSetupRecallSafeDCA, 8, kRecallSafeOn, kRecallSafeOn), \
    S(kSetupRecallSafeMuteMaster, MUTEMASTER, kRecallSafeOn, kRecallSafeOn), \
    S(kSetupRecallSafeMIDIRemote, REMOTE, kRecallSafeOn, kRecallSafeOn), \
    S(kSetupTrackingRecallIn, 64, kTrackingOn, kTrackingOffset), \
    S(kSetupTrackingRecallMix, 24, kTrackingOn, kTrackingOffset), \
    S(kSetupTrackingRecallMatrix, 8, kTrackingOn, kTrackingOffset), \
    S(kSetupTrackingRecallStereo, 4, kTrackingOn, kTrackingOffset), \
    S(kSetupTrackingRecallDCA, 8, kTrackingOn, kTrackingOffset), \
    S(kSetupTrackingRecallMaster, 1, kTrackingOn, kTrackingOffsetLock), \
    S(kSetupOscSetting, 1, kOscSettingForm, kOscSettingInterval), \
    S(kSetupMonitor, 1, kMonitorDefineAssignL, kMonitorDefineAssignR), \
    S(kSetupMonitor, 1, kMonitorCueInterruption, kMonitorCueInterruption), \
    S(kSetupMonitor, 1, kMonitorDimLevel, kMonitorSurrLevel), \
    S(kSetupMonitorDelay, 3, kDelayOn, kDelayTime), \
    S(kSetupMonitorInsert, 3, kInsertOn, kInsertLocation), \
    S(kSetupCueDelay, 2, kDelayOn, kDelayBypass), \
    S(kBackupKeySelect, 1, kKeySelectPeakHold, kKeySelectFallTimeGEQ), \
    S(kBackupKeySelect, 1, kKeySelectDCA, kKeySelectDCA), \
    S(kBackupKeySelect, 1, kKeySelectBlankSkip, kKeySelectBlankSkip), \
    S(kBackupRecallMute, 1, kRecallMute, kRecallAssign8)

// Version 1 is the current setup layout: 40 preference channels, 2 mute-master channels and 8 MIDI
// remote channels. The three external converter items come before the checksum with kAll flags, so
// they are collected and delivered too.
constexpr CollectionItem kSetup1[] = {
    HEADER_ITEMS,
    SETUP_ITEMS(40, 2, 8),
    S(kRKXSetup, 1, kRKXInPort, kRKXPgmChgEnable),
    S(kRKXSetup, 1, kRKXOutPort, kRKXMonitorPort),
    S(kRKXSetup, 1, kRKXPort, kRKXPort),
    CHECKSUM_ITEM,
};
// Version 0: the checksum item comes before the external converter items, which are neither
// collected nor delivered.
constexpr CollectionItem kSetup0[] = {
    HEADER_ITEMS,
    SETUP_ITEMS(39, 1, 4),
    CHECKSUM_ITEM,
    ITEM(kRKXSetup, 1, kRKXInPort, kRKXPgmChgEnable, 0),
    ITEM(kRKXSetup, 1, kRKXOutPort, kRKXMonitorPort, 0),
    ITEM(kRKXSetup, 1, kRKXPort, kRKXPort, 0),
};
#undef S

// User-define assignments: 100 channels per bank, each from the function up to the second
// parameter. The descriptor asks for four banks.
constexpr CollectionItem kUserDefine[] = {
    HEADER_ITEMS,
    ITEM(kSetupUserDefine, 100, kUdefFunc, kUdefParam2, kBank),
    CHECKSUM_ITEM,
};
// The title, the short channel names and the four remote format tables, each as one bank's slice.
// All but the title cover 112 channels.
constexpr CollectionItem kMIDIRemote[] = {
    HEADER_ITEMS,
    ITEM(kSetupRemoteTitle, 4, kTitle1, kTitle4, kBank),
    ITEM(kSetupRemoteChannelName, 112, kNameShort, kNameShort, kBank),
    ITEM(kSetupRemoteFormatOn, 112, kRemoteFormat1, kRemoteFormat16, kBank),
    ITEM(kSetupRemoteFormatFader, 112, kRemoteFormat1, kRemoteFormat16, kBank),
    ITEM(kSetupRemoteFormatEncoderOn, 112, kRemoteFormat1, kRemoteFormat16, kBank),
    ITEM(kSetupRemoteFormatEncoder, 112, kRemoteFormat1, kRemoteFormat16, kBank),
    CHECKSUM_ITEM,
};
// DCA assignments, 6 channels per bank; the descriptor gives this collection 6 banks, not 4.
constexpr CollectionItem kFaderMode[] = {
    HEADER_ITEMS,
    ITEM(kSetupDCAAssign, 6, kDCAAssign1, kDCAAssign8, kBank),
    CHECKSUM_ITEM,
};
// Program change table over 128 channels, collected from channel 0 rather than by bank.
constexpr CollectionItem kProgram[] = {
    HEADER_ITEMS,
    ITEM(kSetupPGMChangeTable, 128, kPGMChangeTable0, kPGMChangeTableF, kAll),
    CHECKSUM_ITEM,
};
// Control change table over 120 channels, from channel 0.
constexpr CollectionItem kControl[] = {
    HEADER_ITEMS,
    ITEM(kSetupCntrlChangeTable, 120, kCntrlChangeTable0_1, kCntrlChangeTableF_3, kAll),
    CHECKSUM_ITEM,
};
// The event list's switches and state come first. Then come the 2000 valid marks as one item,
// separate from the 2000 events' time and scene data, so the marks take their own contiguous
// block.
constexpr CollectionItem kTCEvent[] = {
    HEADER_ITEMS,
    ITEM(kSetupTCEventParams, 1, kTCEventListEnable, kTCEventOffsetSign, kAll),
    ITEM(kSetupTCEventSetting, 2, kTCEventNow, kTCEventWaiting, kAll),
    ITEM(kSetupTCEventValid, 2000, kTCEventValid, kTCEventValid, kAll),
    ITEM(kSetupTCEvent, 2000, kTCEventTime, kTCEventSceneNumber, kAll),
    CHECKSUM_ITEM,
};
// The input equaliser record holds the high-pass filter settings ahead of the EQ bands. Its record
// number picks the channel.
constexpr CollectionItem kInEQ[] = {
    HEADER_ITEMS,
    ITEM(kInputHPF, 1, kEQHPFOn, kEQHPFFreq, kNumberEQ),
    ITEM(kInputEQ, 1, kEQFlat, kEQ4G, kNumberEQ),
    CHECKSUM_ITEM,
};
// The mix and stereo equalisers run to band 8, the matrix and input equalisers to band 4.
constexpr CollectionItem kMixEQ[] = {HEADER_ITEMS, ITEM(kMixEQ, 1, kEQFlat, kEQ8G, kNumberEQ), CHECKSUM_ITEM};
constexpr CollectionItem kMatrixEQ[] = {HEADER_ITEMS, ITEM(kMatrixEQ, 1, kEQFlat, kEQ4G, kNumberEQ), CHECKSUM_ITEM};
constexpr CollectionItem kStereoEQ[] = {HEADER_ITEMS, ITEM(kStereoEQ, 1, kEQFlat, kEQ8G, kNumberEQ), CHECKSUM_ITEM};
// The dynamics, GEQ, effect and surround lists use kNumber: one channel, picked by the record
// number.
constexpr CollectionItem kGate[] = {HEADER_ITEMS, ITEM(kInputGate, 1, kGateType, kGateThreshold, kNumber), CHECKSUM_ITEM};
constexpr CollectionItem kInComp[] = {HEADER_ITEMS, ITEM(kInputComp, 1, kCompType, kCompThreshold, kNumber), CHECKSUM_ITEM};
constexpr CollectionItem kMixComp[] = {HEADER_ITEMS, ITEM(kMixComp, 1, kCompType, kCompThreshold, kNumber), CHECKSUM_ITEM};
constexpr CollectionItem kMatrixComp[] = {HEADER_ITEMS, ITEM(kMatrixComp, 1, kCompType, kCompThreshold, kNumber),
                                          CHECKSUM_ITEM};
constexpr CollectionItem kStereoComp[] = {HEADER_ITEMS, ITEM(kStereoComp, 1, kCompType, kCompThreshold, kNumber),
                                          CHECKSUM_ITEM};
constexpr CollectionItem kGEQCol[] = {HEADER_ITEMS, ITEM(kGEQ, 1, kGEQLimitType, kGEQGain31, kNumber), CHECKSUM_ITEM};
// The effect's title and its mix and parameter block are two items over the same element, so a
// record holds the title before the parameters.
constexpr CollectionItem kEffectCol[] = {
    HEADER_ITEMS,
    ITEM(kEffect, 1, kTitle1, kTitle4, kNumber),
    ITEM(kEffect, 1, kEffectMix, kEffectParam32, kNumber),
    CHECKSUM_ITEM,
};
constexpr CollectionItem kSurround[] = {
    HEADER_ITEMS,
    ITEM(kInputSurround, 1, kSurroundDirection, kSurroundDivLink, kNumber),
    CHECKSUM_ITEM,
};

// The item count comes from std::size of the array, so adding or removing an item never needs a
// count edited by hand.
#define LIST(name) ItemList{std::uint32_t(std::size(name)), name}
// Setup keeps its two lists outside kLists because it is the only collection with two record
// versions.
constexpr ItemList kSetupList0 = LIST(kSetup0);
constexpr ItemList kSetupList1 = LIST(kSetup1);
// The position in kLists is what the version tables below index: kLists[0] is user-define through
// kLists[17] surround. Reordering this array without them points collections at the wrong items.
constexpr ItemList kLists[] = {
    LIST(kUserDefine), LIST(kMIDIRemote), LIST(kFaderMode), LIST(kProgram),   LIST(kControl),    LIST(kTCEvent),
    LIST(kInEQ),       LIST(kMixEQ),      LIST(kMatrixEQ),  LIST(kStereoEQ),  LIST(kGate),       LIST(kInComp),
    LIST(kMixComp),    LIST(kMatrixComp), LIST(kStereoComp), LIST(kGEQCol),   LIST(kEffectCol),  LIST(kSurround),
};
#undef LIST

// Version tables of the collections (rows 19-37).
constexpr VersionEntry SetupVerTable[] = {{&kSetupList0, &SetupElements0Converter}, {&kSetupList1, nullptr}};
// Every other collection has a single version, entry 0, with no converter.
constexpr VersionEntry UserDefineVerTable[] = {{&kLists[0], nullptr}};
constexpr VersionEntry MIDIRemoteVerTable[] = {{&kLists[1], nullptr}};
constexpr VersionEntry FaderModeVerTable[] = {{&kLists[2], nullptr}};
constexpr VersionEntry ProgramVerTable[] = {{&kLists[3], nullptr}};
constexpr VersionEntry ControlVerTable[] = {{&kLists[4], nullptr}};
constexpr VersionEntry TCEventVerTable[] = {{&kLists[5], nullptr}};
constexpr VersionEntry InEQVerTable[] = {{&kLists[6], nullptr}};
constexpr VersionEntry MixEQVerTable[] = {{&kLists[7], nullptr}};
constexpr VersionEntry MatrixEQVerTable[] = {{&kLists[8], nullptr}};
constexpr VersionEntry StereoEQVerTable[] = {{&kLists[9], nullptr}};
constexpr VersionEntry GateColVerTable[] = {{&kLists[10], nullptr}};
constexpr VersionEntry InCompVerTable[] = {{&kLists[11], nullptr}};
constexpr VersionEntry MixCompVerTable[] = {{&kLists[12], nullptr}};
constexpr VersionEntry MatrixCompVerTable[] = {{&kLists[13], nullptr}};
constexpr VersionEntry StereoCompVerTable[] = {{&kLists[14], nullptr}};
constexpr VersionEntry GEQColVerTable[] = {{&kLists[15], nullptr}};
constexpr VersionEntry EffectColVerTable[] = {{&kLists[16], nullptr}};
constexpr VersionEntry SurroundVerTable[] = {{&kLists[17], nullptr}};

// Procedure indices of the descriptors.
constexpr std::uint16_t kMIDIRemotePreStore = 7;
// These indices go into the pre-store, pre-recall and post-recall halves of the descriptor words.
// Zero in a slot means no procedure.
constexpr std::uint16_t kSetupPreRecall = 5;
constexpr std::uint16_t kTCEventPostRecall = 9;
constexpr std::uint16_t kInEQColPostRecall = 10;
constexpr std::uint16_t kMixEQColPostRecall = 11;
constexpr std::uint16_t kMatrixEQColPostRecall = 12;
constexpr std::uint16_t kStereoEQColPostRecall = 13;
constexpr std::uint16_t kEffectColPostRecall = 14;

// highest/memory version, factory record, pre-store, pre-recall, post-recall, banks; the version
// row is 19 + number and the slot channel 12 + number.
#define DESC(number, highest, memVersion, factory, preStore, preRecall, postRecall, banks)          \
    0u | (highest), (std::uint32_t(memVersion) << 16) | (19u + (number)), std::uint32_t(factory) << 16, \
        std::uint32_t(preStore) << 16, (std::uint32_t(preRecall) << 16) | (postRecall),               \
        (std::uint32_t(banks) << 16) | (12u + (number)), 0u

} // namespace

using namespace NS_CollectionDesc;

// The first word is the collection count, followed by one DESC group per collection. Each
// collection's number fixes its version row and its slot channel, so its row in gVersionTable must
// hold its own table. A collection numbered 7, for example, uses version row 26 and slot channel
// 19. Setup alone has highest and memory version 1, matching its two version entries.
const std::uint32_t gCollectionDesc[1 + kWords * kCollectionCount] = {
    kCollectionCount,
    DESC(NS_CollectionDesc::kSetup, 1, 1, 0, 0, kSetupPreRecall, 0, 1),
    DESC(NS_CollectionDesc::kUserDefine, 0, 0, 0, 0, 0, 0, 4),
    DESC(NS_CollectionDesc::kMIDIRemote, 0, 0, kMIDIRemoteDefault, kMIDIRemotePreStore, 0, 0, 4),
    DESC(NS_CollectionDesc::kFaderMode, 0, 0, 0, 0, 0, 0, 6),
    DESC(NS_CollectionDesc::kProgram, 0, 0, kProgramDefault, 0, 0, 0, 1),
    DESC(NS_CollectionDesc::kControl, 0, 0, kControlDefault, 0, 0, 0, 1),
    DESC(NS_CollectionDesc::kTCEvent, 0, 0, 0, 0, 0, kTCEventPostRecall, 1),
    DESC(NS_CollectionDesc::kInEQ, 0, 0, 0, 0, 0, kInEQColPostRecall, 1),
    DESC(NS_CollectionDesc::kMixEQ, 0, 0, 0, 0, 0, kMixEQColPostRecall, 1),
    DESC(NS_CollectionDesc::kMatrixEQ, 0, 0, 0, 0, 0, kMatrixEQColPostRecall, 1),
    DESC(NS_CollectionDesc::kStereoEQ, 0, 0, 0, 0, 0, kStereoEQColPostRecall, 1),
    DESC(NS_CollectionDesc::kGate, 0, 0, 0, 0, 0, 0, 1),
    DESC(NS_CollectionDesc::kInComp, 0, 0, 0, 0, 0, 0, 1),
    DESC(NS_CollectionDesc::kMixComp, 0, 0, 0, 0, 0, 0, 1),
    DESC(NS_CollectionDesc::kMatrixComp, 0, 0, 0, 0, 0, 0, 1),
    DESC(NS_CollectionDesc::kStereoComp, 0, 0, 0, 0, 0, 0, 1),
    DESC(NS_CollectionDesc::kGEQCol, 0, 0, 0, 0, 0, 0, 1),
    DESC(NS_CollectionDesc::kEffectCol, 0, 0, 0, 0, 0, kEffectColPostRecall, 1),
    DESC(NS_CollectionDesc::kSurround, 0, 0, 0, 0, 0, 0, 1),
};

// Rows are reached by the row number packed into the descriptors. Libraries take rows 0-18, so the
// collections start at 19, the offset DESC adds. Each row points to that kind's entries, one per
// record version, as the setup row with versions 0 and 1 shows.
const VersionEntry *const gVersionTable[kVersionRows] = {
    // 0-18: the library kinds.
    SceneVerTable, InPatchVerTable, OutPatchVerTable, ChChVerTable, ChMixVerTable, ChMatrixVerTable,
    ChStereoVerTable, EQChVerTable, EQMixVerTable, EQMatrixVerTable, EQStereoVerTable, GateVerTable,
    CompChVerTable, CompMixVerTable, CompMatrixVerTable, CompStereoVerTable, GEQVerTable, EffectVerTable,
    HAVerTable,
    // 19-37: the collections.
    SetupVerTable, UserDefineVerTable, MIDIRemoteVerTable, FaderModeVerTable, ProgramVerTable,
    ControlVerTable, TCEventVerTable, InEQVerTable, MixEQVerTable, MatrixEQVerTable, StereoEQVerTable,
    GateColVerTable, InCompVerTable, MixCompVerTable, MatrixCompVerTable, StereoCompVerTable,
    GEQColVerTable, EffectColVerTable, SurroundVerTable,
};

// Lifts a version-0 setup record to the version-1 layout. It keeps everything but the last 10
// bytes, leaves the rest zero, writes version 1 into the header and writes a new checksum. It
// returns 0, kNoData for a null buffer, or kWrongSize.
std::int32_t SetupElements0Converter(const void *source, std::uint32_t sourceSize, void *target,
                                     std::uint32_t targetSize)
{
    // Version 0 has the same bytes as version 1 up to the recall-mute items; its tail is the
    // checksum followed by the external converter items. Those 10 bytes are never copied, so the
    // version-1 converter items start out zero.
    constexpr std::uint32_t kDropped = 10; // the checksum word and the external converter items
    if (!source || !target)
        return NS_Engine::kNoData;
    // The first test keeps sourceSize - kDropped from wrapping and ensures the header is copied.
    // The second makes the kept bytes fit the target. The third leaves room for the checksum word
    // behind at least one word. For example, a 1000-byte source into a 1012-byte target keeps 990
    // bytes.
    if (sourceSize < NS_Collection::kHeaderSize + kDropped || sourceSize - kDropped > targetSize || targetSize < 8)
        return NS_Collection::kWrongSize;
    // Zeroing before the copy leaves every byte the source does not supply at zero, including the
    // old checksum position and the new items.
    std::memset(target, 0, targetSize);
    std::memcpy(target, source, sourceSize - kDropped);
    // The version is written before the checksum is computed, so the checksum covers the new
    // version number.
    NS_Utilities::setItem16(static_cast<std::uint8_t *>(target) + NS_Collection::kVersionAt, 1);
    // The checksum goes into the last whole 4-byte word, found by rounding targetSize down to a
    // multiple of 4. For 1012 bytes that is offset 1008, and for 1010 bytes offset 1004. It is
    // computed over the whole target while that word is still zero.
    NS_Utilities::setItem32(static_cast<std::uint8_t *>(target) + (targetSize & ~3u) - 4,
                            mem_CalcCheckSumLong(target, targetSize));
    return 0;
}
