// Item lists of the library entry records (version 0 of every kind) and the library descriptor table.
#include "console/engine/libraryitemlists.h"

#include "console/engine/collectionitems_p.h"

#include <array>
#include <cstddef>

using namespace NS_LibraryStore;

namespace {

// Every record starts with the title, version, attribute and variant byte of the library's
// channel and ends with its checksum.
#define HEADER_ITEMS COLLECTION_HEADER_ITEMS
#define CHECKSUM_ITEM COLLECTION_CHECKSUM_ITEM
// Content items: current values, delivered; channels 0 .. count - 1 (All) or the one the store or
// recall names (Number).
#define ITEM(el, ch, a, b, mode) \
    COLLECTION_ITEM(el, ch, a, b, NS_CollectionItem::kCurrent | NS_CollectionItem::kDeliver | NS_CollectionItem::kMode##mode)

// Scene record: every item uses mode All, so each element's channels 0 .. count - 1 are stored (64
// for input elements, 24 for mixes, 8 for matrices, DCAs and effects, 4 for stereo outputs, 12 for
// GEQs). The two parameter names of an item bound the span it carries, so kSceneComment, for
// example, keeps kComment1 through kComment8 of its single channel. The list's entry count, header
// and checksum items included, comes from std::size in LIST below, so items can be added or
// removed here without a separate count.
constexpr CollectionItem kSceneSpec[] = {
    HEADER_ITEMS,
    ITEM(kNumModules, 1, kInputModuleNum, kDCAModuleNum, All),
    ITEM(kSceneComment, 1, kComment1, kComment8, All),
    ITEM(kSceneDateTime, 6, kDateTime, kDateTime, All),
    ITEM(kSceneFadeTimeEnable, 1, kFadeLevelOn, kFadePanMode, All),
    ITEM(kSceneRecallSafeMaster, 1, kRecallSafeOn, kRecallSafeMode, All),
    ITEM(kSceneRecallSafeIn, 64, kRecallSafeOn, kRecallSafeMode, All),
    ITEM(kSceneRecallSafeMix, 24, kRecallSafeOn, kRecallSafeMode, All),
    ITEM(kSceneRecallSafeMatrix, 8, kRecallSafeOn, kRecallSafeMode, All),
    ITEM(kSceneRecallSafeStereo, 4, kRecallSafeOn, kRecallSafeMode, All),
    ITEM(kSceneRecallSafeEffect, 8, kRecallSafeOn, kRecallSafeOn, All),
    ITEM(kSceneRecallSafeGEQ, 12, kRecallSafeOn, kRecallSafeOn, All),
    ITEM(kSceneRecallSafeDCA, 8, kRecallSafeOn, kRecallSafeOn, All),
    ITEM(kSceneRecallSafeMuteMaster, 2, kRecallSafeOn, kRecallSafeOn, All),
    ITEM(kSceneRecallSafeMIDIRemote, 8, kRecallSafeOn, kRecallSafeOn, All),
    ITEM(kSceneInPatchLink, 1, kLinkOn, kLinkNo, All),
    ITEM(kSceneOutPatchLink, 1, kLinkOn, kLinkNo, All),
    ITEM(kSceneHALink, 1, kLinkOn, kLinkNo, All),
    ITEM(kScenePluginLink, 4, kLinkOn, kLinkNo, All),
    ITEM(kSceneMIDITx, 1, kMIDITxOn, kMIDITxOn, All),
    ITEM(kSceneMIDIMessage, 20, kMIDIMessage, kMIDIMessage, All),
    ITEM(kSceneGPIOut, 12, kGPIOut, kGPIOut, All),
    ITEM(kSceneRemoteTransport, 1, kRemoteAssign, kRemoteTransport, All),
    ITEM(kSceneSurroundMode, 1, kSurroundMode, kSurroundMode, All),
    ITEM(kSceneCenterBusControl, 1, kCenterBusControl, kCenterBusControl, All),
    ITEM(kSceneInputLink, 1, kLinkEnableComp, kLinkEnableEQ, All),
    ITEM(kSceneOutputLink, 1, kLinkEnableComp, kLinkEnableFader, All),
    ITEM(kSceneMuteMaster, 8, kMuteMaster, kMuteMaster, All),
    ITEM(kMixPair, 24, kPair, kPairFS, All),
    ITEM(kMixType, 24, kMixTypeFix, kMixTypeFix, All),
    ITEM(kInputPair, 64, kPair, kPair, All),
    ITEM(kInputMS, 64, kMSDecodeOn, kSGain, All),
    ITEM(kInputLCR, 64, kLCROn, kLCRControl, All),
    ITEM(kInputFadeTime, 64, kFadeLevelOn, kFadeTime, All),
    ITEM(kInputInsert, 64, kInsertOn, kInsertLocation, All),
    ITEM(kInputDirectOut, 64, kDirectOutOn, kDirectOutLocation, All),
    ITEM(kInputPhase, 64, kPhase, kPhase, All),
    ITEM(kInputOn, 64, kChannelOn, kChannelOn, All),
    ITEM(kInputPan, 64, kPanMode, kChannelPan, All),
    ITEM(kInputFader, 64, kFader, kFader, All),
    ITEM(kInputAttenuator, 64, kAttGang, kAtt, All),
    ITEM(kInputGatePair, 64, kPair, kPair, All),
    ITEM(kInputGate, 64, kGateOn, kGateThreshold, All),
    ITEM(kInputCompPair, 64, kPair, kPair, All),
    ITEM(kInputCompLink, 64, kLink, kLink, All),
    ITEM(kInputComp, 64, kCompOn, kCompThreshold, All),
    ITEM(kInputEQLink, 64, kLink, kLink, All),
    ITEM(kInputHPF, 64, kEQHPFOn, kEQHPFFreq, All),
    ITEM(kInputEQ, 64, kEQFlat, kEQ4G, All),
    ITEM(kInputDelay, 64, kDelayOn, kDelayTime, All),
    ITEM(kInputSurround, 64, kSurroundDirection, kSurroundDivLink, All),
    ITEM(kInputMute, 64, kMuteAssign, kMuteAssign, All),
    ITEM(kInputDCA, 64, kDCAAssign, kDCAAssign, All),
    ITEM(kInputToStereo, 64, kToStereoOn, kToStereoOn, All),
    ITEM(kInputToMix, 64, kInputToMixLoc, kMix24Level, All),
    ITEM(kInputToMixPan, 64, kMix0102Pan, kMix2324Pan, All),
    ITEM(kMixPostToStereo, 24, kPostToStereo, kPostToStereo, All),
    ITEM(kMixLCR, 24, kLCROn, kLCRControl, All),
    ITEM(kMixFadeTime, 24, kFadeLevelOn, kFadeTime, All),
    ITEM(kMixInsert, 24, kInsertOn, kInsertLocation, All),
    ITEM(kMixOn, 24, kChannelOn, kChannelOn, All),
    ITEM(kMixBalance, 24, kBalance, kBalance, All),
    ITEM(kMixFader, 24, kFader, kFader, All),
    ITEM(kMixCompPair, 24, kPair, kPair, All),
    ITEM(kMixCompLink, 24, kLink, kLink, All),
    ITEM(kMixComp, 24, kCompOn, kCompThreshold, All),
    ITEM(kMixEQLink, 24, kLink, kLink, All),
    ITEM(kMixEQ, 24, kEQFlat, kEQ8G, All),
    ITEM(kMixDelay, 24, kDelayOn, kDelayTime, All),
    ITEM(kMixToMatrixOn, 24, kToMatrixOn, kToMatrixOn, All),
    ITEM(kMixToMatrixPre, 24, kToMatrixPre, kToMatrixPre, All),
    ITEM(kMixToMatrixLevel, 24, kToMatrix1Level, kToMatrix8Level, All),
    ITEM(kMixToMatrixPan, 24, kToMatrixPan0102, kToMatrixPan0708, All),
    ITEM(kMixToStereo, 24, kMixToStereoOn, kMixToStereoPan, All),
    ITEM(kMixGroup, 24, kMuteAssign, kMuteAssign, All),
    ITEM(kMixDCA, 24, kDCAAssign, kDCAAssign, All),
    ITEM(kMatrixPair, 8, kPair, kPair, All),
    ITEM(kMatrixFadeTime, 8, kFadeLevelOn, kFadeTime, All),
    ITEM(kMatrixInsert, 8, kInsertOn, kInsertLocation, All),
    ITEM(kMatrixOn, 8, kChannelOn, kChannelOn, All),
    ITEM(kMatrixBalance, 8, kBalance, kBalance, All),
    ITEM(kMatrixFader, 8, kFader, kFader, All),
    ITEM(kMatrixCompPair, 8, kPair, kPair, All),
    ITEM(kMatrixCompLink, 8, kLink, kLink, All),
    ITEM(kMatrixComp, 8, kCompOn, kCompThreshold, All),
    ITEM(kMatrixEQLink, 8, kLink, kLink, All),
    ITEM(kMatrixEQ, 8, kEQFlat, kEQ4G, All),
    ITEM(kMatrixDelay, 8, kDelayOn, kDelayTime, All),
    ITEM(kMatrixGroup, 8, kMuteAssign, kMuteAssign, All),
    ITEM(kMatrixDCA, 8, kDCAAssign, kDCAAssign, All),
    ITEM(kStereoPair, 4, kPair, kPair, All),
    ITEM(kStereoFadeTime, 4, kFadeLevelOn, kFadeTime, All),
    ITEM(kStereoInsert, 4, kInsertOn, kInsertLocation, All),
    ITEM(kStereoOn, 4, kChannelOn, kChannelOn, All),
    ITEM(kStereoBalance, 4, kBalance, kBalance, All),
    ITEM(kStereoFader, 4, kFader, kFader, All),
    ITEM(kStereoCompPair, 4, kPair, kPair, All),
    ITEM(kStereoCompLink, 4, kLink, kLink, All),
    ITEM(kStereoComp, 4, kCompOn, kCompThreshold, All),
    ITEM(kStereoEQLink, 4, kLink, kLink, All),
    ITEM(kStereoEQ, 4, kEQFlat, kEQ8G, All),
    ITEM(kStereoDelay, 4, kDelayOn, kDelayTime, All),
    ITEM(kStereoToMatrixOn, 4, kToMatrixOn, kToMatrixOn, All),
    ITEM(kStereoToMatrixPre, 4, kToMatrixPre, kToMatrixPre, All),
    ITEM(kStereoToMatrixLevel, 4, kToMatrix1Level, kToMatrix8Level, All),
    ITEM(kStereoToMatrixPan, 4, kToMatrixPan0102, kToMatrixPan0708, All),
    ITEM(kStereoMono, 4, kMonoOn, kMonoOn, All),
    ITEM(kStereoGroup, 4, kMuteAssign, kMuteAssign, All),
    ITEM(kStereoDCA, 4, kDCAAssign, kDCAAssign, All),
    ITEM(kDCAMute, 8, kDCAMuteOn, kDCAMuteOn, All),
    ITEM(kDCAFadeTime, 8, kFadeLevelOn, kFadeTime, All),
    ITEM(kDCAFader, 8, kFader, kFader, All),
    ITEM(kDCAAssignNum, 8, kDCAAssignIn, kDCAAssignOut, All),
    ITEM(kDCAName, 8, kNameShort, kNameShort, All),
    ITEM(kGEQ, 12, kGEQLink, kGEQGain31, All),
    ITEM(kEffect, 8, kTitle1, kEffectParam32, All),
    ITEM(kPlugin, 4, kPluginMakerID, kPluginReserved, All),
    ITEM(kRemoteOn, 4, kRemoteChannel1, kRemoteChannel28, All),
    ITEM(kRemoteFader, 4, kRemoteChannel1, kRemoteChannel28, All),
    ITEM(kRemoteEncoderOn, 4, kRemoteChannel1, kRemoteChannel28, All),
    ITEM(kRemoteEncoder, 4, kRemoteChannel1, kRemoteChannel28, All),
    ITEM(kSceneReserved, 33, kSceneReservedData, kSceneReservedData, All),
    CHECKSUM_ITEM,
};
// Input-patch record, all in mode All: the 64 input and 64 insert-input patches, the sources of 4
// slots, 8 effects, 12 GEQs and 6 D2tr outputs, and the 64 input channel names.
constexpr CollectionItem kInPatchSpec[] = {
    HEADER_ITEMS,
    ITEM(kPatchInInput, 64, kPatchIn, kPatchIn, All),
    ITEM(kPatchInInsertInput, 64, kPatchIn, kPatchIn, All),
    ITEM(kPatchInSlotOutSrc, 4, kSlotOut1, kSlotOut16, All),
    ITEM(kPatchInEffectSrc, 8, kEffectIn1, kEffectIn2, All),
    ITEM(kPatchInGEQSrc, 12, kGEQIn, kGEQIn, All),
    ITEM(kPatchInD2trSrc, 6, kD2trOut, kD2trOut, All),
    ITEM(kNameInputChannel, 64, kNameShort, kNameShort, All),
    CHECKSUM_ITEM,
};
// Output-patch record: 36 insert-input patches, 3 monitor insert inputs, the same source groups as
// the input patch, and the short names of 24 mixes, 8 matrices and 4 stereo outputs.
constexpr CollectionItem kOutPatchSpec[] = {
    HEADER_ITEMS,
    ITEM(kPatchOutInsertInput, 36, kPatchIn, kPatchIn, All),
    ITEM(kPatchMonitorInsertInput, 3, kPatchIn, kPatchIn, All),
    ITEM(kPatchOutSlotOutSrc, 4, kSlotOut1, kSlotOut16, All),
    ITEM(kPatchOutEffectSrc, 8, kEffectIn1, kEffectIn2, All),
    ITEM(kPatchOutGEQSrc, 12, kGEQIn, kGEQIn, All),
    ITEM(kPatchOutD2trSrc, 6, kD2trOut, kD2trOut, All),
    ITEM(kNameMixModule, 24, kNameShort, kNameShort, All),
    ITEM(kNameMatrixModule, 8, kNameShort, kNameShort, All),
    ITEM(kNameStereoOutModule, 4, kNameShort, kNameShort, All),
    CHECKSUM_ITEM,
};
// One input channel: the Number items take only the channel that the store or recall names,
// whatever its number. Where an element appears twice, each item carries only its own span.
// kInputPan here keeps only kChannelPan, while the scene keeps kPanMode .. kChannelPan. The
// trailing Backup items use All, so the surround mode, all 24 mix pairs and types and the surround
// bus settings travel with every single-channel record.
constexpr CollectionItem kChChSpec[] = {
    HEADER_ITEMS,
    ITEM(kInputLCR, 1, kLCROn, kLCRControl, Number),
    ITEM(kInputFadeTime, 1, kFadeLevelOn, kFadeTime, Number),
    ITEM(kInputInsert, 1, kInsertOn, kInsertLocation, Number),
    ITEM(kInputDirectOut, 1, kDirectOutOn, kDirectOutLocation, Number),
    ITEM(kInputPhase, 1, kPhase, kPhase, Number),
    ITEM(kInputOn, 1, kChannelOn, kChannelOn, Number),
    ITEM(kInputPan, 1, kChannelPan, kChannelPan, Number),
    ITEM(kInputFader, 1, kFader, kFader, Number),
    ITEM(kInputAttenuator, 1, kAtt, kAtt, Number),
    ITEM(kInputGate, 1, kGateOn, kGateLink, Number),
    ITEM(kInputGate, 1, kInputFilterOn, kGateThreshold, Number),
    ITEM(kInputCompLink, 1, kLink, kLink, Number),
    ITEM(kInputComp, 1, kCompOn, kCompLink, Number),
    ITEM(kInputComp, 1, kCompType, kCompThreshold, Number),
    ITEM(kInputEQLink, 1, kLink, kLink, Number),
    ITEM(kInputHPF, 1, kEQHPFOn, kEQHPFFreq, Number),
    ITEM(kInputEQ, 1, kEQFlat, kEQ4G, Number),
    ITEM(kInputDelay, 1, kDelayOn, kDelayOn, Number),
    ITEM(kInputDelay, 1, kDelayTime, kDelayTime, Number),
    ITEM(kInputSurround, 1, kSurroundDirection, kSurroundDirection, Number),
    ITEM(kInputSurround, 1, kSurroundLFE, kSurroundDivLink, Number),
    ITEM(kInputMute, 1, kMuteAssign, kMuteAssign, Number),
    ITEM(kInputDCA, 1, kDCAAssign, kDCAAssign, Number),
    ITEM(kInputToStereo, 1, kToStereoOn, kToStereoOn, Number),
    ITEM(kInputToMix, 1, kInputToMixLoc, kMix24Level, Number),
    ITEM(kInputToMixPan, 1, kMix0102Pan, kMix2324Pan, Number),
    ITEM(kBackupSurroundMode, 1, kSurroundMode, kSurroundMode, All),
    ITEM(kBackupMixPair, 24, kPair, kPairFS, All),
    ITEM(kBackupMixType, 24, kMixTypeFix, kMixTypeFix, All),
    ITEM(kBackupSurrBusGroup, 1, kSurrBusGroup, kSurrBusGroup, All),
    ITEM(kBackupSurrBusAssign, 8, kSurr31BusAssign, kSurr61BusAssign, All),
    CHECKSUM_ITEM,
};
// One mix channel. As in the input-channel record, kMixComp and kMixDelay are given as two spans
// each. Unlike the scene, there is no kMixPair or kMixType item; only the 8 backup matrix pairs go
// in whole, in mode All.
constexpr CollectionItem kChMixSpec[] = {
    HEADER_ITEMS,
    ITEM(kMixPostToStereo, 1, kPostToStereo, kPostToStereo, Number),
    ITEM(kMixLCR, 1, kLCROn, kLCRControl, Number),
    ITEM(kMixFadeTime, 1, kFadeLevelOn, kFadeTime, Number),
    ITEM(kMixInsert, 1, kInsertOn, kInsertLocation, Number),
    ITEM(kMixOn, 1, kChannelOn, kChannelOn, Number),
    ITEM(kMixBalance, 1, kBalance, kBalance, Number),
    ITEM(kMixFader, 1, kFader, kFader, Number),
    ITEM(kMixCompLink, 1, kLink, kLink, Number),
    ITEM(kMixComp, 1, kCompOn, kCompLink, Number),
    ITEM(kMixComp, 1, kCompType, kCompThreshold, Number),
    ITEM(kMixEQLink, 1, kLink, kLink, Number),
    ITEM(kMixEQ, 1, kEQFlat, kEQ8G, Number),
    ITEM(kMixDelay, 1, kDelayOn, kDelayOn, Number),
    ITEM(kMixDelay, 1, kDelayTime, kDelayTime, Number),
    ITEM(kMixToMatrixOn, 1, kToMatrixOn, kToMatrixOn, Number),
    ITEM(kMixToMatrixPre, 1, kToMatrixPre, kToMatrixPre, Number),
    ITEM(kMixToMatrixLevel, 1, kToMatrix1Level, kToMatrix8Level, Number),
    ITEM(kMixToMatrixPan, 1, kToMatrixPan0102, kToMatrixPan0708, Number),
    ITEM(kMixToStereo, 1, kMixToStereoOn, kMixToStereoPan, Number),
    ITEM(kMixGroup, 1, kMuteAssign, kMuteAssign, Number),
    ITEM(kMixDCA, 1, kDCAAssign, kDCAAssign, Number),
    ITEM(kBackupMatrixPair, 8, kPair, kPair, All),
    CHECKSUM_ITEM,
};
// One matrix channel. It has the same split comp and delay spans as the mix record, but no Backup
// item at all.
constexpr CollectionItem kChMatrixSpec[] = {
    HEADER_ITEMS,
    ITEM(kMatrixFadeTime, 1, kFadeLevelOn, kFadeTime, Number),
    ITEM(kMatrixInsert, 1, kInsertOn, kInsertLocation, Number),
    ITEM(kMatrixOn, 1, kChannelOn, kChannelOn, Number),
    ITEM(kMatrixBalance, 1, kBalance, kBalance, Number),
    ITEM(kMatrixFader, 1, kFader, kFader, Number),
    ITEM(kMatrixCompLink, 1, kLink, kLink, Number),
    ITEM(kMatrixComp, 1, kCompOn, kCompLink, Number),
    ITEM(kMatrixComp, 1, kCompType, kCompThreshold, Number),
    ITEM(kMatrixEQLink, 1, kLink, kLink, Number),
    ITEM(kMatrixEQ, 1, kEQFlat, kEQ4G, Number),
    ITEM(kMatrixDelay, 1, kDelayOn, kDelayOn, Number),
    ITEM(kMatrixDelay, 1, kDelayTime, kDelayTime, Number),
    ITEM(kMatrixGroup, 1, kMuteAssign, kMuteAssign, Number),
    ITEM(kMatrixDCA, 1, kDCAAssign, kDCAAssign, Number),
    CHECKSUM_ITEM,
};
// One stereo output channel. It ends with the same 8 backup matrix pairs as the mix record, while
// its kStereoPair and kStereoMono from the scene are left out.
constexpr CollectionItem kChStereoSpec[] = {
    HEADER_ITEMS,
    ITEM(kStereoFadeTime, 1, kFadeLevelOn, kFadeTime, Number),
    ITEM(kStereoInsert, 1, kInsertOn, kInsertLocation, Number),
    ITEM(kStereoOn, 1, kChannelOn, kChannelOn, Number),
    ITEM(kStereoBalance, 1, kBalance, kBalance, Number),
    ITEM(kStereoFader, 1, kFader, kFader, Number),
    ITEM(kStereoCompLink, 1, kLink, kLink, Number),
    ITEM(kStereoComp, 1, kCompOn, kCompLink, Number),
    ITEM(kStereoComp, 1, kCompType, kCompThreshold, Number),
    ITEM(kStereoEQLink, 1, kLink, kLink, Number),
    ITEM(kStereoEQ, 1, kEQFlat, kEQ8G, Number),
    ITEM(kStereoDelay, 1, kDelayOn, kDelayOn, Number),
    ITEM(kStereoDelay, 1, kDelayTime, kDelayTime, Number),
    ITEM(kStereoToMatrixOn, 1, kToMatrixOn, kToMatrixOn, Number),
    ITEM(kStereoToMatrixPre, 1, kToMatrixPre, kToMatrixPre, Number),
    ITEM(kStereoToMatrixLevel, 1, kToMatrix1Level, kToMatrix8Level, Number),
    ITEM(kStereoToMatrixPan, 1, kToMatrixPan0102, kToMatrixPan0708, Number),
    ITEM(kStereoGroup, 1, kMuteAssign, kMuteAssign, Number),
    ITEM(kStereoDCA, 1, kDCAAssign, kDCAAssign, Number),
    ITEM(kBackupMatrixPair, 8, kPair, kPair, All),
    CHECKSUM_ITEM,
};
// Input EQ: the HPF span plus the EQ given as two spans, kEQFlat .. kEQType and kEQ1Type .. kEQ4G,
// on the named channel.
constexpr CollectionItem kEQChSpec[] = {
    HEADER_ITEMS,
    ITEM(kInputHPF, 1, kEQHPFOn, kEQHPFFreq, Number),
    ITEM(kInputEQ, 1, kEQFlat, kEQType, Number),
    ITEM(kInputEQ, 1, kEQ1Type, kEQ4G, Number),
    CHECKSUM_ITEM,
};
// Mix EQ runs to kEQ8G, as the scene's mix EQ item does, where input and matrix EQ stop at kEQ4G.
constexpr CollectionItem kEQMixSpec[] = {
    HEADER_ITEMS,
    ITEM(kMixEQ, 1, kEQFlat, kEQType, Number),
    ITEM(kMixEQ, 1, kEQ1Type, kEQ8G, Number),
    CHECKSUM_ITEM,
};
// Matrix EQ: same two spans as the input EQ without the HPF, ending at kEQ4G.
constexpr CollectionItem kEQMatrixSpec[] = {
    HEADER_ITEMS,
    ITEM(kMatrixEQ, 1, kEQFlat, kEQType, Number),
    ITEM(kMatrixEQ, 1, kEQ1Type, kEQ4G, Number),
    CHECKSUM_ITEM,
};
// Stereo EQ: same spans as the mix EQ, ending at kEQ8G.
constexpr CollectionItem kEQStereoSpec[] = {
    HEADER_ITEMS,
    ITEM(kStereoEQ, 1, kEQFlat, kEQType, Number),
    ITEM(kStereoEQ, 1, kEQ1Type, kEQ8G, Number),
    CHECKSUM_ITEM,
};
// Gate: the input gate from kGateType on. The input-channel record starts its gate items at
// kGateOn and kInputFilterOn instead.
constexpr CollectionItem kGateSpec[] = {
    HEADER_ITEMS,
    ITEM(kInputGate, 1, kGateType, kGateThreshold, Number),
    CHECKSUM_ITEM,
};
// Compressor records of the four channel kinds: each keeps kCompType .. kCompThreshold of the
// named channel, the second span the channel records use.
constexpr CollectionItem kCompChSpec[] = {
    HEADER_ITEMS,
    ITEM(kInputComp, 1, kCompType, kCompThreshold, Number),
    CHECKSUM_ITEM,
};
constexpr CollectionItem kCompMixSpec[] = {
    HEADER_ITEMS,
    ITEM(kMixComp, 1, kCompType, kCompThreshold, Number),
    CHECKSUM_ITEM,
};
constexpr CollectionItem kCompMatrixSpec[] = {
    HEADER_ITEMS,
    ITEM(kMatrixComp, 1, kCompType, kCompThreshold, Number),
    CHECKSUM_ITEM,
};
constexpr CollectionItem kCompStereoSpec[] = {
    HEADER_ITEMS,
    ITEM(kStereoComp, 1, kCompType, kCompThreshold, Number),
    CHECKSUM_ITEM,
};
// One GEQ from kGEQLimitType on, where the scene's GEQ item starts at kGEQLink.
constexpr CollectionItem kGEQSpec[] = {
    HEADER_ITEMS,
    ITEM(kGEQ, 1, kGEQLimitType, kGEQGain31, Number),
    CHECKSUM_ITEM,
};
// One effect from kEffectMix on, where the scene's effect item starts at kTitle1.
constexpr CollectionItem kEffectSpec[] = {
    HEADER_ITEMS,
    ITEM(kEffect, 1, kEffectMix, kEffectParam32, Number),
    CHECKSUM_ITEM,
};
// HA record, all in mode All: the host ID of the single host channel plus 16 channels each of
// setup and unit data.
constexpr CollectionItem kHASpec[] = {
    HEADER_ITEMS,
    ITEM(kXR412Host, 1, kXR412HostID, kXR412HostID, All),
    ITEM(kXR412Setup, 16, kXR412Port, kXR412PortValidity, All),
    ITEM(kXR412, 16, kXR412Type, kXR412Phantom8, All),
    CHECKSUM_ITEM,
};

#undef ITEM
#undef CHECKSUM_ITEM
#undef HEADER_ITEMS

// Builds a named ItemList from a spec's element count and address. The k##name##List names are
// what the version tables below refer to, so a new spec needs both its LIST line and a table.
#define LIST(name) constexpr ItemList k##name##List = {std::size(k##name##Spec), k##name##Spec};
// kSceneList's count covers every entry of kSceneSpec, the header items and the checksum item
// included.
LIST(Scene)
LIST(InPatch)
LIST(OutPatch)
LIST(ChCh)
LIST(ChMix)
LIST(ChMatrix)
LIST(ChStereo)
LIST(EQCh)
LIST(EQMix)
LIST(EQMatrix)
LIST(EQStereo)
LIST(Gate)
LIST(CompCh)
LIST(CompMix)
LIST(CompMatrix)
LIST(CompStereo)
LIST(GEQ)
LIST(Effect)
LIST(HA)
#undef LIST

// Procedure indexes of the procedure tables and deliver filters.
enum : std::uint32_t {
    // Each group below numbers its own table from 1, so equal values in different groups do not
    // clash. The descriptor writes 0 where a variant names none of a group's entries. kFilter* go
    // into a variant's filter field.
    kFilterScene = 1, kFilterInChannel = 2, kFilterMix = 3, kFilterMatrix = 4, kFilterStereo = 5, kFilterHA = 6,
    // kPre* fill the pre field of VARIANT.
    kPreInCh = 1, kPreOutCh = 2, kPreOutEQ = 3, kPreComp = 4, kPreEffect = 5, kPreHA = 6,
    // kPostScene fills the post field; only the scene variant sets it.
    kPostScene = 1,
    // kPreRec* fill the prerec field.
    kPreRecScene = 1, kPreRecInCh = 2, kPreRecOutCh = 3, kPreRecHA = 4,
    // kPostRec* fill the postrec field.
    kPostRecScene = 1, kPostRecInPatch = 2, kPostRecOutPatch = 3, kPostRecInCh = 4, kPostRecOutCh = 5,
    kPostRecOutEQ = 6, kPostRecEffect = 7, kPostRecHA = 8,
};

// Packs two 16-bit values into one word, min in the upper half and max in the lower: head(1, 199)
// gives 0x000100C7, head(0, 500) gives 0x000001F4. A min above 65535 loses its top bits to the
// shift.
constexpr std::uint32_t head(std::uint32_t min, std::uint32_t max) { return (min << 16) | max; }
// Expands to seven words: 0, row, factory|filter, pre|post, prerec|postrec, then option in the top
// byte, a fixed 1 in bit 16 and lib in the low half, then extra. For example, VARIANT(3, 4,
// kFilterInChannel, kPreInCh, 0, kPreRecInCh, kPostRecInCh, 0x02, 3, 20) yields 0, 3, 0x00040002,
// 0x00010000, 0x00020004, 0x02010003, 20. The option must fit 8 bits and the other packed fields
// 16.
#define VARIANT(row, factory, filter, pre, post, prerec, postrec, option, lib, extra)                   \
    0u, row, (std::uint32_t(factory) << 16) | (filter), (std::uint32_t(pre) << 16) | (post),         \
        (std::uint32_t(prerec) << 16) | (postrec), (std::uint32_t(option) << 24) | (1u << 16) | (lib), extra

} // namespace

// kLibraryCount comes first, then twelve groups with lib 0 to 11. Each group holds two head words
// and then its variants, and the low half of the second head word equals that group's variant
// count: head(0, 3) is followed by three variants, head(36, 4) by four. Across the groups, rows
// run 0 to 18 without gaps, and factory is row + 1 in every variant. Rows 4-6 share lib 4 and the
// out-channel procedures, rows 8-10 share lib 6, and rows 12-15 share lib 8 with kPreComp.
const std::uint32_t gLibraryDesc[] = {
    kLibraryCount,
    head(0, 500), head(0, 1), VARIANT(0, 1, kFilterScene, 0, kPostScene, kPreRecScene, kPostRecScene, 0x5D, 0, 0),
    head(0, 99), head(0, 1), VARIANT(1, 2, 0, 0, 0, 0, kPostRecInPatch, 0x11, 1, 0),
    head(0, 99), head(0, 1), VARIANT(2, 3, 0, 0, 0, 0, kPostRecOutPatch, 0x11, 2, 0),
    head(0, 199), head(0, 1),
    VARIANT(3, 4, kFilterInChannel, kPreInCh, 0, kPreRecInCh, kPostRecInCh, 0x02, 3, 20),
    head(0, 199), head(0, 3),
    VARIANT(4, 5, kFilterMix, kPreOutCh, 0, kPreRecOutCh, kPostRecOutCh, 0x02, 4, 12),
    VARIANT(5, 6, kFilterMatrix, kPreOutCh, 0, kPreRecOutCh, kPostRecOutCh, 0x02, 4, 12),
    VARIANT(6, 7, kFilterStereo, kPreOutCh, 0, kPreRecOutCh, kPostRecOutCh, 0x02, 4, 12),
    head(1, 199), head(40, 1), VARIANT(7, 8, 0, 0, 0, 0, 0, 0x00, 5, 0),
    head(1, 199), head(3, 3),
    VARIANT(8, 9, 0, kPreOutEQ, 0, 0, kPostRecOutEQ, 0x00, 6, 0),
    VARIANT(9, 10, 0, kPreOutEQ, 0, 0, 0, 0x00, 6, 0),
    VARIANT(10, 11, 0, kPreOutEQ, 0, 0, kPostRecOutEQ, 0x00, 6, 0),
    head(1, 199), head(4, 1), VARIANT(11, 12, 0, 0, 0, 0, 0, 0x00, 7, 0),
    head(1, 199), head(36, 4),
    VARIANT(12, 13, 0, kPreComp, 0, 0, 0, 0x00, 8, 0),
    VARIANT(13, 14, 0, kPreComp, 0, 0, 0, 0x00, 8, 0),
    VARIANT(14, 15, 0, kPreComp, 0, 0, 0, 0x00, 8, 0),
    VARIANT(15, 16, 0, kPreComp, 0, 0, 0, 0x00, 8, 0),
    head(0, 199), head(0, 1), VARIANT(16, 17, 0, 0, 0, 0, 0, 0x00, 9, 0),
    head(1, 199), head(54, 1), VARIANT(17, 18, 0, kPreEffect, 0, 0, kPostRecEffect, 0x00, 10, 0),
    head(0, 199), head(0, 1), VARIANT(18, 19, kFilterHA, kPreHA, 0, kPreRecHA, kPostRecHA, 0x10, 11, 16),
};

// Each version table has one entry, at index 0, whose first member is that kind's item list and
// whose second member is nullptr.
const VersionEntry SceneVerTable[] = {{&kSceneList, nullptr}};
const VersionEntry InPatchVerTable[] = {{&kInPatchList, nullptr}};
const VersionEntry OutPatchVerTable[] = {{&kOutPatchList, nullptr}};
const VersionEntry ChChVerTable[] = {{&kChChList, nullptr}};
const VersionEntry ChMixVerTable[] = {{&kChMixList, nullptr}};
const VersionEntry ChMatrixVerTable[] = {{&kChMatrixList, nullptr}};
const VersionEntry ChStereoVerTable[] = {{&kChStereoList, nullptr}};
const VersionEntry EQChVerTable[] = {{&kEQChList, nullptr}};
const VersionEntry EQMixVerTable[] = {{&kEQMixList, nullptr}};
const VersionEntry EQMatrixVerTable[] = {{&kEQMatrixList, nullptr}};
const VersionEntry EQStereoVerTable[] = {{&kEQStereoList, nullptr}};
const VersionEntry GateVerTable[] = {{&kGateList, nullptr}};
const VersionEntry CompChVerTable[] = {{&kCompChList, nullptr}};
const VersionEntry CompMixVerTable[] = {{&kCompMixList, nullptr}};
const VersionEntry CompMatrixVerTable[] = {{&kCompMatrixList, nullptr}};
const VersionEntry CompStereoVerTable[] = {{&kCompStereoList, nullptr}};
const VersionEntry GEQVerTable[] = {{&kGEQList, nullptr}};
const VersionEntry EffectVerTable[] = {{&kEffectList, nullptr}};
const VersionEntry HAVerTable[] = {{&kHAList, nullptr}};

// The position of each table here matches the row field of its variant in gLibraryDesc: Scene is
// row 0, EQCh row 7, the four compressor tables rows 12-15, HA row 18. Reordering one side without
// the other pairs a variant with another kind's items.
const VersionEntry *const gLibraryVersionRows[] = {
    SceneVerTable,
    InPatchVerTable,
    OutPatchVerTable,
    ChChVerTable,
    ChMixVerTable,
    ChMatrixVerTable,
    ChStereoVerTable,
    EQChVerTable,
    EQMixVerTable,
    EQMatrixVerTable,
    EQStereoVerTable,
    GateVerTable,
    CompChVerTable,
    CompMixVerTable,
    CompMatrixVerTable,
    CompStereoVerTable,
    GEQVerTable,
    EffectVerTable,
    HAVerTable,
};
// Fails the build when the number of tables differs from kLibraryVersionRows, so adding a table
// needs that constant updated too.
static_assert(sizeof(gLibraryVersionRows) / sizeof(gLibraryVersionRows[0]) == kLibraryVersionRows);
