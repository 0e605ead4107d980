// The strip forms as tables of rows against the created trees, the controls' resolved addresses for two strips of each window, the image collection and the screenshots.
#include "common/testpaths.h"
#include "stripsession.h"

#include "addons/common/formtable.h"
#include "addons/common/manifestcheck.h"
#include "imagemanifest.h"
#include "utilities/missingimages.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/ccompositeaux.h"
#include "widgets/controls/cfader.h"
#include "widgets/controls/cselectbutton.h"

#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QMdiSubWindow>

using namespace stripstest;

namespace {

using addontest::FormRow;

// Parent name shared by the rows of the input, stereo and effect-return forms.
const char *const O = "frmMainOutline";

// Each row gives a widget's object name, its class name, its parent's object name, four layout
// numbers checked by expectFormWidget, and its named address, or null when it has none. An address
// is a two-character channel code followed by a symbolic "kElement/kParam" name, or by an element
// alone when it has no '/'. In a send composite's address, "%1" stands for the send number.
const std::vector<FormRow> kInputRows = {
    {"frmMainOutline", "QFrame", "ChannelStrip1", {0, 0, 38, 809}, nullptr},
    {"Patch_Input", "QFrame", O, {0, 0, 38, 17}, nullptr},
    {"patchinput_popup", "CPopup", "Patch_Input", {1, 1, 35, 15}, "FEkPatchInInput/kPatchIn"},
    {"switch_48v", "QFrame", O, {0, 17, 38, 13}, nullptr},
    {"onof48v", "C48V", "switch_48v", {2, 1, 35, 11}, "FEkPatchInInput"},
    {"HA_Gain", "QFrame", O, {0, 30, 38, 66}, nullptr},
    {"lblHaGain", "CLabelDisplay", "HA_Gain", {1, 12, 36, 11}, nullptr},
    {"dialHaGain", "C48VDial", "HA_Gain", {2, 27, 33, 31}, "FEkPatchInInput"},
    {"High_Pass_Filter", "QFrame", O, {0, 96, 38, 26}, nullptr},
    {"onofHpf", "COnOffButton", "High_Pass_Filter", {2, 1, 35, 11}, "FEkInputHPF/kEQHPFOn"},
    {"txstSlideDelay_2", "CTextSlider", "High_Pass_Filter", {1, 14, 36, 11}, "FEkInputHPF/kEQHPFFreq"},
    {"Phase", "QFrame", O, {0, 122, 38, 13}, nullptr},
    {"OnOffPhase", "COnOffButton", "Phase", {2, 1, 35, 11}, "FEkInputPhase/kPhase"},
    {"Insert", "QFrame", O, {0, 135, 38, 13}, nullptr},
    {"OnOffInsert", "COnOffButton", "Insert", {2, 1, 35, 11}, "FEkInputInsert/kInsertOn"},
    {"Direct_Out", "QFrame", O, {0, 148, 38, 13}, nullptr},
    {"OnOffDirect_Out", "COnOffButton", "Direct_Out", {2, 1, 35, 11}, "FEkInputDirectOut/kDirectOutOn"},
    {"Gate", "QFrame", O, {0, 161, 38, 21}, nullptr}, // laid out right under Direct Out
    {"onofGate", "COnOffButton", "Gate", {2, 0, 35, 11}, "FEkInputGate/kGateOn"},
    {"gate_meter", "CThresholdMeter", "Gate", {3, 11, 35, 10}, "FEkMeterInputRaw/kMeterInGateGR"},
    {"Compressor", "QFrame", O, {0, 182, 38, 24}, nullptr},
    {"comp_meter_gr", "CThresholdMeter", "Compressor", {5, 14, 30, 8}, "FEkMeterInputRaw/kMeterInCompGR"},
    {"onofComp", "COnOffButton", "Compressor", {2, 1, 35, 11}, "FEkInputComp/kCompOn"},
    {"Equalizer", "QFrame", O, {0, 206, 38, 44}, nullptr},
    {"onofEQ", "COnOffButton", "Equalizer", {2, 1, 35, 11}, "FEkInputEQ/kEQOn"},
    {"cEqCurve1", "CEqCurve", "Equalizer", {1, 13, 36, 31}, "FEkInputEQ"},
    {"Delay", "QFrame", O, {0, 250, 38, 23}, nullptr},
    {"onofDelay", "COnOffButton", "Delay", {2, 1, 35, 11}, "FEkInputDelay/kDelayOn"},
    {"txstSlideDelay", "CTextSlider", "Delay", {1, 14, 36, 9}, "FEkInputDelay/kDelayTime"},
    {"Channel_No", "QFrame", O, {0, 273, 38, 15}, nullptr},
    {"hotChannel", "CHotspotLabel", "Channel_No", {1, 1, 37, 14}, nullptr},
    {"CompositeAux", "CCompositeAux", O, {0, 288, 38, 214}, "FEkInputToMix/kMix%1Level"},
    {"Pan", "QFrame", O, {0, 502, 38, 54}, nullptr},
    {"dialPan", "CDial", "Pan", {2, 16, 33, 31}, "FEkInputPan/kChannelPan"},
    {"lblPan", "CLabelDisplay", "Pan", {1, 1, 36, 11}, nullptr},
    {"Fader", "QFrame", O, {0, 556, 38, 259}, nullptr},
    {"onoffSelect", "CSelectButton", "Fader", {2, 1, 35, 11}, "FEkBackupKeySelect/kKeySelectSelCh"},
    {"onofOn", "COnOffButton", "Fader", {2, 13, 35, 11}, "FEkInputOn/kChannelOn"},
    {"nameEdName", "CNameEditor", "Fader", {5, 25, 30, 11}, nullptr},
    {"cStateDisplayMulti1", "CStateDisplayMulti", "Fader", {32, 38, 6, 178}, "FEkInputDCA/kDCAAssign"},
    {"fadFader", "CFader", "Fader", {10, 40, 15, 169}, "FEkInputFader/kFader"},
    {"metFader", "CMeter", "Fader", {28, 45, 3, 160}, "FEkMeterInputRaw"},
    {"labelSliderValue", "CLabelDisplay", "Fader", {1, 218, 36, 9}, nullptr},
    {"onofCue", "COnOffButton", "Fader", {2, 229, 35, 11}, "FEkSetupCueInput/kCueOn"},
};

// Left controls use code FC and right controls use FB, which channelOf maps to bound + 48 and
// bound + 49. For strip 4 (bound 3 * 2 = 6), that is channels 54 and 55. The select buttons use FE
// and FD instead, which map to the bound channel and the one after it.
const std::vector<FormRow> kStereoRows = {
    {"frmMainOutline", "QFrame", "ChannelStrip1", {0, 0, 77, 813}, nullptr},
    {"Source", "QFrame", O, {0, 0, 78, 17}, nullptr},
    {"popSourceL", "CPopup", "Source", {2, 0, 35, 15}, "FCkPatchInInput/kPatchIn"},
    {"popSourceR", "CPopup", "Source", {41, 0, 35, 15}, "FBkPatchInInput/kPatchIn"},
    {"switch_48v", "QFrame", O, {0, 17, 78, 13}, nullptr},
    {"onof48vL", "C48V", "switch_48v", {2, 1, 35, 11}, "FCkPatchInInput"},
    {"onof48vR", "C48V", "switch_48v", {41, 1, 35, 11}, "FBkPatchInInput"},
    {"HA_Gain", "QFrame", O, {0, 30, 77, 66}, nullptr},
    {"dialHAGainL", "C48VDial", "HA_Gain", {2, 26, 33, 31}, "FCkPatchInInput"},
    {"dialHaGainR", "C48VDial", "HA_Gain", {41, 26, 33, 31}, "FBkPatchInInput"},
    {"labHaGainL", "CLabelDisplay", "HA_Gain", {1, 11, 36, 12}, nullptr},
    {"labHaGainR", "CLabelDisplay", "HA_Gain", {40, 11, 36, 12}, nullptr},
    {"High_Pass_Filter", "QFrame", O, {0, 96, 78, 26}, nullptr},
    {"onoffHpfL", "COnOffButton", "High_Pass_Filter", {2, 1, 35, 11}, "FCkInputHPF/kEQHPFOn"},
    {"onoffHpfR", "COnOffButton", "High_Pass_Filter", {41, 1, 35, 11}, "FBkInputHPF/kEQHPFOn"},
    {"labHpfL", "CTextSlider", "High_Pass_Filter", {1, 14, 36, 11}, "FCkInputHPF/kEQHPFFreq"},
    {"labHpfR", "CTextSlider", "High_Pass_Filter", {40, 14, 36, 11}, "FBkInputHPF/kEQHPFFreq"},
    {"Phase", "QFrame", O, {0, 122, 78, 13}, nullptr},
    {"onofPhaseL", "COnOffButton", "Phase", {2, 1, 35, 11}, "FCkInputPhase/kPhase"},
    {"onofPhaseR", "COnOffButton", "Phase", {41, 1, 35, 11}, "FBkInputPhase/kPhase"},
    {"Insert", "QFrame", O, {0, 135, 78, 13}, nullptr},
    {"onofInsertRL", "COnOffButton", "Insert", {21, 1, 35, 11}, "FCkInputInsert/kInsertOn"},
    {"Direct_Out", "QFrame", O, {0, 148, 78, 13}, nullptr},
    {"onofDirectRL", "COnOffButton", "Direct_Out", {21, 1, 35, 11}, "FCkInputDirectOut/kDirectOutOn"},
    {"Gate", "QFrame", O, {0, 161, 78, 21}, nullptr},
    {"onofGateL", "COnOffButton", "Gate", {2, 1, 35, 11}, "FCkInputGate/kGateOn"},
    {"onofGateR", "COnOffButton", "Gate", {41, 1, 35, 11}, "FBkInputGate/kGateOn"},
    {"threshGateL", "CThresholdMeter", "Gate", {2, 12, 35, 10}, "FCkMeterInputRaw/kMeterInGateGR"},
    {"threshGateR", "CThresholdMeter", "Gate", {41, 12, 35, 10}, "FBkMeterInputRaw/kMeterInGateGR"},
    {"Compressor", "QFrame", O, {-1, 182, 78, 24}, nullptr},
    {"onofCompressL", "COnOffButton", "Compressor", {3, 1, 35, 11}, "FCkInputComp/kCompOn"},
    {"onofCompressR", "COnOffButton", "Compressor", {42, 1, 35, 11}, "FBkInputComp/kCompOn"},
    {"metCompressL", "CThresholdMeter", "Compressor", {6, 14, 30, 8}, "FCkMeterInputRaw/kMeterInCompGR"},
    {"metCompressR", "CThresholdMeter", "Compressor", {45, 14, 30, 8}, "FBkMeterInputRaw/kMeterInCompGR"},
    {"Equalizer", "QFrame", O, {0, 206, 78, 44}, nullptr},
    {"onofEq", "COnOffButton", "Equalizer", {21, 1, 35, 11}, "FCkInputEQ/kEQOn"},
    {"eqEqualiser", "CEqCurve", "Equalizer", {20, 13, 36, 31}, "FCkInputEQ"},
    {"Delay", "QFrame", O, {0, 250, 78, 23}, nullptr},
    {"onofDelayL", "COnOffButton", "Delay", {2, 1, 35, 11}, "FCkInputDelay/kDelayOn"},
    {"onofDelayR", "COnOffButton", "Delay", {41, 1, 35, 11}, "FBkInputDelay/kDelayOn"},
    {"slidDelayL", "CTextSlider", "Delay", {1, 14, 36, 9}, "FCkInputDelay/kDelayTime"},
    {"slidDelayR", "CTextSlider", "Delay", {40, 14, 36, 9}, "FBkInputDelay/kDelayTime"},
    {"Channel_No", "QFrame", O, {0, 273, 78, 15}, nullptr},
    {"hotChan", "CHotspotLabel", "Channel_No", {1, 1, 78, 14}, nullptr},
    {"CompositeAux", "CCompositeAux", O, {0, 288, 78, 214}, "FCkInputToMix/kMix%1Level"},
    {"Pan", "QFrame", O, {0, 502, 78, 54}, nullptr},
    {"dialPanL", "CDial", "Pan", {2, 16, 33, 31}, "FCkInputPan/kChannelPan"},
    {"dialPanR", "CDial", "Pan", {40, 16, 33, 31}, "FBkInputPan/kChannelPan"},
    {"labPanL", "CLabelDisplay", "Pan", {2, 1, 36, 11}, nullptr},
    {"labPanR", "CLabelDisplay", "Pan", {41, 1, 36, 11}, nullptr},
    {"Fader", "QFrame", O, {0, 556, 78, 259}, nullptr},
    {"onofSelectL", "CSelectButton", "Fader", {2, 1, 35, 11}, "FEkBackupKeySelect/kKeySelectSelCh"},
    {"onofSelectR", "CSelectButton", "Fader", {41, 1, 35, 11}, "FDkBackupKeySelect/kKeySelectSelCh"},
    {"onofIn", "COnOffButton", "Fader", {21, 13, 35, 11}, "FCkInputOn/kChannelOn"},
    {"edNameL", "CNameEditor", "Fader", {1, 25, 36, 11}, nullptr},
    {"edNameR", "CNameEditor", "Fader", {40, 25, 36, 11}, nullptr},
    {"cStateDisplayMulti1", "CStateDisplayMulti", "Fader", {69, 39, 6, 178}, "FCkInputDCA/kDCAAssign"},
    {"fadFader", "CFader", "Fader", {31, 40, 19, 171}, "FCkInputFader/kFader"},
    {"metL", "CMeter", "Fader", {53, 46, 3, 160}, "FCkMeterInputRaw"},
    {"metR", "CMeter", "Fader", {61, 46, 3, 160}, "FBkMeterInputRaw"},
    {"labVol", "CLabelDisplay", "Fader", {22, 218, 36, 9}, nullptr},
    {"onofCue", "COnOffButton", "Fader", {22, 229, 35, 11}, "FCkSetupCueInput/kCueOn"},
};

// Every addressed control uses code FE, so each DCA control sits on its strip's bound channel.
// This form has no send composite.
const std::vector<FormRow> kDcaRows = {
    {"frame190", "QFrame", "ChannelStrip1", {0, 0, 38, 263}, nullptr},
    {"frmMain", "QFrame", "frame190", {0, 0, 38, 263}, nullptr},
    {"hotTitle", "CHotspotLabel", "frmMain", {0, 0, 37, 13}, nullptr},
    {"onofMute", "COnOffButton", "frmMain", {2, 18, 35, 11}, "FEkDCAMute/kDCAMuteOn"},
    {"edName", "CNameEditor", "frmMain", {1, 30, 36, 12}, nullptr},
    {"NominalDisplay", "StateDisplayWidget", "frmMain", {28, 88, 6, 9}, "FEkDCAFader/kFader"},
    {"fadFader", "CFader", "frmMain", {10, 45, 16, 170}, "FEkDCAFader/kFader"},
    {"RecallSafePixmap", "StateDisplayWidget", "frmMain", {28, 203, 6, 9}, "FEkSceneRecallSafeDCA/kRecallSafeOn"},
    {"lblFader", "CLabelDisplay", "frmMain", {1, 223, 35, 9}, nullptr},
    {"cOnOffButton14", "COnOffButton", "frmMain", {2, 234, 35, 11}, "FEkSetupCueDCA/kCueOn"},
};

const char *const M = "wholeStrip";

// The EQ curve's address has no '/', so the tests treat it as naming a whole element. The address
// is also compared literally, trailing character included, when the window is not yet bound.
const std::vector<FormRow> kMixRows = {
    {"wholeStrip", "QFrame", "ChannelStrip1", {0, 0, 38, 527}, nullptr},
    {"EQ", "QFrame", M, {0, 0, 38, 45}, nullptr},
    {"eqButton", "COnOffButton", "EQ", {2, 2, 35, 11}, "FEkMixEQ/kEQOn"},
    {"eqCurve", "CEqCurve", "EQ", {1, 13, 36, 31}, "FEkMixEQ;"},
    {"Comp", "QFrame", M, {0, 45, 38, 24}, nullptr},
    {"compButton", "COnOffButton", "Comp", {2, 1, 35, 11}, "FEkMixComp/kCompOn"},
    {"cMeter", "CThresholdMeter", "Comp", {5, 14, 30, 8}, "FEkMeterMixRaw/kMeterOutCompGR"},
    {"Insert", "QFrame", M, {0, 69, 38, 13}, nullptr},
    {"insertButton", "COnOffButton", "Insert", {2, 1, 35, 11}, "FEkMixInsert/kInsertOn"},
    {"Delay", "QFrame", M, {0, 82, 38, 24}, nullptr},
    {"delayButton", "COnOffButton", "Delay", {2, 1, 35, 11}, "FEkMixDelay/kDelayOn"},
    {"delayTextSlider", "CTextSlider", "Delay", {1, 14, 36, 9}, "FEkMixDelay/kDelayTime"},
    {"ChannelNumber", "QFrame", M, {0, 106, 38, 14}, nullptr},
    {"hotChannel", "CHotspotLabel", "ChannelNumber", {0, 0, 38, 14}, nullptr},
    {"CompositeAux", "CCompositeAux", M, {0, 120, 38, 77}, "FEkMixToMatrixLevel/kToMatrix%1Level"},
    {"ToSt", "QFrame", M, {0, 197, 38, 14}, nullptr},
    {"toStButton", "COnOffButton", "ToSt", {2, 2, 35, 11}, "FEkMixToStereo/kMixToStereoOn"},
    {"MixPan", "QFrame", M, {0, 211, 38, 52}, nullptr},
    {"mix_status", "CLabelDisplay", "MixPan", {1, 1, 36, 12}, nullptr},
    {"Pan", "CDial", "MixPan", {2, 16, 33, 31}, "FEkMixToStereo/kMixToStereoPan"},
    {"VariFix", "CLabelDisplay", M, {0, 263, 38, 14}, nullptr},
    {"MixFader", "QFrame", M, {0, 277, 38, 248}, nullptr},
    {"onButton", "COnOffButton", "MixFader", {2, 13, 35, 11}, "FEkMixOn/kChannelOn"},
    {"cueButton", "COnOffButton", "MixFader", {2, 229, 35, 11}, "FEkSetupCueMix/kCueOn"},
    {"cStateDisplayMulti1", "CStateDisplayMulti", "MixFader", {31, 91, 6, 124}, "FEkMixDCA/kDCAAssign"},
    {"fader", "CFader", "MixFader", {9, 40, 16, 170}, "FEkMixFader/kFader"},
    {"selectButton", "CSelectButton", "MixFader", {2, 1, 35, 11}, "FEkBackupKeySelect/kKeySelectSelCh"},
    {"nameEdName", "CNameEditor", "MixFader", {1, 25, 36, 11}, nullptr},
    {"fader_display", "CLabelDisplay", "MixFader", {1, 218, 36, 9}, nullptr},
    {"mixMeter", "CMeter", "MixFader", {27, 46, 3, 160}, "FEkMeterMixRaw/kMeterOutPostOn"},
};

// Left controls use code FA and right controls use F9, which channelOf maps to bound + 56 and
// bound + 57. For strip 1 (bound 0), that is channels 56 and 57.
const std::vector<FormRow> kFxRtnRows = {
    {"frmMainOutline", "QFrame", "ChannelStrip1", {0, 0, 77, 815}, nullptr},
    {"Source", "QFrame", O, {0, 0, 78, 17}, nullptr},
    {"popSourceL", "CPopup", "Source", {2, 1, 35, 15}, "FAkPatchInInput/kPatchIn"},
    {"popSourceR", "CPopup", "Source", {41, 1, 35, 15}, "F9kPatchInInput/kPatchIn"},
    {"switch_48v", "QFrame", O, {0, 17, 78, 13}, nullptr},
    {"onof48vL", "C48V", "switch_48v", {2, 1, 35, 11}, "FAkPatchInInput"},
    {"onof48vR", "C48V", "switch_48v", {41, 1, 35, 11}, "F9kPatchInInput"},
    {"HA_Gain", "QFrame", O, {0, 30, 77, 66}, nullptr},
    {"lblHaGainL", "CLabelDisplay", "HA_Gain", {1, 11, 36, 12}, nullptr},
    {"lblHaGainR", "CLabelDisplay", "HA_Gain", {40, 11, 36, 12}, nullptr},
    {"dialHaGainL", "C48VDial", "HA_Gain", {2, 26, 33, 31}, "FAkPatchInInput"},
    {"dialHaGainR", "C48VDial", "HA_Gain", {41, 26, 33, 31}, "F9kPatchInInput"},
    {"High_Pass_Filter", "QFrame", O, {0, 96, 78, 26}, nullptr},
    {"onofHpfL", "COnOffButton", "High_Pass_Filter", {2, 1, 35, 11}, "FAkInputHPF/kEQHPFOn"},
    {"onofHpfR", "COnOffButton", "High_Pass_Filter", {41, 1, 35, 11}, "F9kInputHPF/kEQHPFOn"},
    {"lblHpfL", "CTextSlider", "High_Pass_Filter", {2, 14, 36, 11}, "FAkInputHPF/kEQHPFFreq"},
    {"lblHpfR", "CTextSlider", "High_Pass_Filter", {40, 14, 36, 11}, "F9kInputHPF/kEQHPFFreq"},
    {"Phase", "QFrame", O, {0, 122, 78, 13}, nullptr},
    {"cOnOffButton126", "COnOffButton", "Phase", {2, 1, 35, 11}, "FAkInputPhase/kPhase"},
    {"cOnOffButton127", "COnOffButton", "Phase", {41, 1, 35, 11}, "F9kInputPhase/kPhase"},
    {"Equalizer", "QFrame", O, {0, 135, 78, 138}, nullptr},
    {"onofEq", "COnOffButton", "Equalizer", {21, 72, 35, 11}, "FAkInputEQ/kEQOn"},
    {"eqEq", "CEqCurve", "Equalizer", {20, 85, 36, 31}, "FAkInputEQ"},
    {"Channel_No", "QFrame", O, {0, 273, 78, 15}, nullptr},
    {"hotChannel", "CHotspotLabel", "Channel_No", {0, 1, 78, 15}, nullptr},
    {"CompositeAux", "CCompositeAux", O, {0, 288, 78, 214}, "FAkInputToMix/kMix%1Level"},
    {"Pan", "QFrame", O, {0, 502, 78, 54}, nullptr},
    {"lblPanL", "CLabelDisplay", "Pan", {1, 0, 36, 11}, nullptr},
    {"lblPanR", "CLabelDisplay", "Pan", {40, 0, 36, 11}, nullptr},
    {"dialPanL", "CDial", "Pan", {2, 15, 33, 31}, "FAkInputPan/kChannelPan"},
    {"dialPanR", "CDial", "Pan", {41, 15, 33, 31}, "F9kInputPan/kChannelPan"},
    {"Fader", "QFrame", O, {0, 556, 78, 259}, nullptr},
    {"onofIn", "COnOffButton", "Fader", {21, 13, 35, 11}, "FAkInputOn/kChannelOn"},
    {"onofSelectL", "CSelectButton", "Fader", {2, 1, 35, 11}, "FEkBackupKeySelect/kKeySelectSelCh"},
    {"onofSelectR", "CSelectButton", "Fader", {41, 1, 35, 11}, "FDkBackupKeySelect/kKeySelectSelCh"},
    {"edNameL", "CNameEditor", "Fader", {5, 24, 30, 12}, nullptr},
    {"edNameR", "CNameEditor", "Fader", {45, 24, 30, 12}, nullptr},
    {"metL", "CMeter", "Fader", {53, 45, 3, 160}, "FAkMeterInputRaw"},
    {"metR", "CMeter", "Fader", {61, 45, 3, 160}, "F9kMeterInputRaw"},
    {"fadFader", "CFader", "Fader", {30, 41, 19, 169}, "FAkInputFader/kFader"},
    {"labVol", "CLabelDisplay", "Fader", {23, 218, 36, 9}, nullptr},
    {"onofCue", "COnOffButton", "Fader", {22, 229, 35, 11}, "FAkSetupCueInput/kCueOn"},
    {"cStateDisplayMulti1", "CStateDisplayMulti", "Fader", {68, 38, 6, 178}, "FAkInputDCA/kDCAAssign"},
};

const char *const X = "wholeStrip";

// The two composite addresses start with '%', so the unbound check replaces "%1" with "00". The
// bound check skips both rows because they are composites, and this form lists no sends.
const std::vector<FormRow> kMatrixRows = {
    {"wholeStrip", "QFrame", "ChannelStrip1", {0, 0, 38, 636}, nullptr},
    {"CompositeAux", "CCompositeAux", X, {0, 0, 38, 216}, "%1kMixToMatrixLevel/@kToMatrix1Level"},
    {"Stereo", "CCompositeAux", X, {0, 216, 38, 40}, "%1kStereoToMatrixLevel/#kToMatrix1Level"},
    {"chIndex_Display", "CHotspotLabel", X, {0, 256, 38, 15}, nullptr},
    {"EQ", "QFrame", X, {0, 271, 38, 45}, nullptr},
    {"eqButton", "COnOffButton", "EQ", {2, 2, 35, 11}, "FEkMatrixEQ/kEQOn"},
    {"eqCurve", "CEqCurve", "EQ", {1, 13, 36, 31}, "FEkMatrixEQ"},
    {"Comp", "QFrame", X, {0, 316, 38, 24}, nullptr},
    {"compButton", "COnOffButton", "Comp", {2, 1, 35, 11}, "FEkMatrixComp/kCompOn"},
    {"compGRMeter", "CThresholdMeter", "Comp", {5, 14, 30, 8}, "FEkMeterMatrixRaw/kMeterOutCompGR"},
    {"Insert", "QFrame", X, {0, 340, 38, 13}, nullptr},
    {"insertButton", "COnOffButton", "Insert", {2, 1, 35, 11}, "FEkMatrixInsert/kInsertOn"},
    {"Delay", "QFrame", X, {0, 353, 38, 24}, nullptr},
    {"delayButton", "COnOffButton", "Delay", {2, 1, 35, 11}, "FEkMatrixDelay/kDelayOn"},
    {"cTextSlider", "CTextSlider", "Delay", {1, 14, 36, 9}, "FEkMatrixDelay/kDelayTime"},
    {"MatrixFader", "QFrame", X, {0, 377, 38, 270}, nullptr},
    {"onButton", "COnOffButton", "MatrixFader", {2, 25, 35, 11}, "FEkMatrixOn/kChannelOn"},
    {"cueButton", "COnOffButton", "MatrixFader", {2, 229, 35, 11}, "FEkSetupCueMatrix/kCueOn"},
    {"cStateDisplayMulti1", "CStateDisplayMulti", "MatrixFader", {32, 103, 6, 124}, "FEkMatrixDCA/kDCAAssign"},
    {"faderDisplay", "CLabelDisplay", "MatrixFader", {1, 229, 36, 9}, nullptr}, // over the cue key, created after it
    {"selectButton", "CSelectButton", "MatrixFader", {2, 13, 35, 11}, "FEkBackupKeySelect/kKeySelectSelCh"},
    {"nameEdName", "CNameEditor", "MatrixFader", {5, 36, 30, 11}, nullptr},
    {"matrixMeter", "CMeter", "MatrixFader", {27, 57, 3, 160}, "FEkMeterMatrixRaw/kMeterOutPostOn"},
    {"fader", "CFader", "MatrixFader", {9, 51, 16, 170}, "FEkMatrixFader/kFader"},
};

const char *const S = "frame3";

// Two strips with a channel step of 2. Strip 2 has bound 2, so its FD-coded controls resolve to
// channel 3 and its right select button to value 3 + 96 = 99.
const std::vector<FormRow> kMainStereoRows = {
    {"frame3", "QFrame", "ChannelStrip1", {0, 0, 78, 494}, nullptr},
    {"Equalizer", "QFrame", S, {0, 0, 78, 46}, nullptr},
    {"onofEq", "COnOffButton", "Equalizer", {21, 2, 35, 11}, "FEkStereoEQ/kEQOn"},
    {"eqEq", "CEqCurve", "Equalizer", {20, 15, 36, 31}, "FEkStereoEQ;"},
    {"Compressor", "QFrame", S, {0, 46, 78, 24}, nullptr},
    {"onofComp", "COnOffButton", "Compressor", {21, 1, 35, 11}, "FEkStereoComp/kCompOn"},
    {"metComp", "CThresholdMeter", "Compressor", {24, 14, 30, 8}, "FEkMeterStereoRaw/kMeterOutCompGR"},
    {"Insert", "QFrame", S, {0, 70, 78, 13}, nullptr},
    {"onofInsert", "COnOffButton", "Insert", {21, 1, 35, 11}, "FEkStereoInsert/kInsertOn"},
    {"Delay", "QFrame", S, {0, 83, 78, 26}, nullptr},
    {"onofDelayL", "COnOffButton", "Delay", {2, 1, 35, 11}, "FEkStereoDelay/kDelayOn"},
    {"onofDelayR", "COnOffButton", "Delay", {41, 1, 35, 11}, "FDkStereoDelay/kDelayOn"},
    {"txtsldDelayL", "CTextSlider", "Delay", {1, 14, 36, 9}, "FEkStereoDelay/kDelayTime"},
    {"txtsldR", "CTextSlider", "Delay", {40, 14, 36, 9}, "FDkStereoDelay/kDelayTime"},
    {"Channel_No", "QFrame", S, {0, 109, 78, 14}, nullptr},
    {"hotChannel", "CHotspotLabel", "Channel_No", {0, 0, 79, 14}, nullptr},
    {"CompositeAuxL", "CCompositeAux", S, {0, 123, 39, 77}, "FEkStereoToMatrixLevel/kToMatrix%1Level"},
    {"CompositeAuxR", "CCompositeAux", S, {39, 123, 39, 77}, "FDkStereoToMatrixLevel/kToMatrix%1Level"},
    {"Pan", "QFrame", S, {0, 200, 78, 52}, nullptr},
    {"lblPan", "CLabelDisplay", "Pan", {21, 0, 36, 12}, nullptr},
    {"dialPan", "CDial", "Pan", {22, 15, 33, 31}, "FDkStereoBalance/kBalance"},
    {"Fader", "QFrame", S, {0, 252, 78, 248}, nullptr},
    {"fadMainFader", "CFader", "Fader", {30, 40, 16, 169}, "FEkStereoFader/kFader"},
    {"lblFader", "CLabelDisplay", "Fader", {20, 217, 36, 9}, nullptr},
    {"cOnOffButton63", "COnOffButton", "Fader", {21, 228, 35, 11}, "FEkSetupCueStereo/kCueOn"},
    {"cStateDisplayMulti1", "CStateDisplayMulti", "Fader", {69, 80, 6, 125}, "FEkStereoDCA/kDCAAssign"},
    {"onofIn", "COnOffButton", "Fader", {21, 13, 35, 11}, "FEkStereoOn/kChannelOn"},
    {"onofSelectL", "CSelectButton", "Fader", {2, 1, 35, 11}, "FEkBackupKeySelect/kKeySelectSelCh"},
    {"onofSelectR", "CSelectButton", "Fader", {41, 1, 35, 11}, "FDkBackupKeySelect/kKeySelectSelCh"},
    {"edNameL", "CNameEditor", "Fader", {2, 26, 36, 11}, nullptr},
    {"edNameR", "CNameEditor", "Fader", {40, 26, 36, 11}, nullptr},
    {"cMeter14", "CMeter", "Fader", {52, 45, 3, 160}, "FEkMeterStereoRaw/kMeterOutPostOn"},
    {"cMeter15", "CMeter", "Fader", {60, 45, 3, 160}, "FDkMeterStereoRaw/kMeterOutPostOn"},
};

// One window kind under test. `strips` is the strip count the opened window must have. Strip k
// (from 0) is bound to channel k * channelStep. `sendCount` is the number of send children each
// composite must hold.
struct Form
{
    // Used as the test-name suffix and as the screenshots' name.
    const char *label;
    const QUuid *id;
    const std::vector<FormRow> *rows;
    int strips;
    int channelStep;
    const char *fader;       // the faders' parameter, for the screenshots
    const char *sends;       // the send composite's parameters ("%1" from 1); null: none
    int sendCount;
    int sendChannelOffset;   // the sends' channel from the strip's bound channel
    int selectOffset;        // the select buttons' value from their channel
};

// For Mix, the last strip (k = 23) has bound 23, so its select button must read 23 + 64 = 87. For
// Stereo, strip 1's sends sit on channel 0 + 48 = 48.
const Form kForms[] = {
    {"Input", &kLayer, &kInputRows, 24, 1, "kInputFader/kFader", "kInputToMix/kMix%1Level", 24, 0, 0},
    {"Stereo", &kStereo, &kStereoRows, 4, 2, "kInputFader/kFader", "kInputToMix/kMix%1Level", 24, 48, 48},
    {"DCA", &kDCA, &kDcaRows, 8, 1, "kDCAFader/kFader", nullptr, 0, 0, 0},
    {"Mix", &kMix, &kMixRows, 24, 1, "kMixFader/kFader", "kMixToMatrixLevel/kToMatrix%1Level", 8, 0, 64},
    {"Matrix", &kMatrix, &kMatrixRows, 8, 1, "kMatrixFader/kFader", nullptr, 0, 0, 88},
    {"MainStereo", &kMainStereo, &kMainStereoRows, 2, 2, "kStereoFader/kFader", nullptr, 0, 0, 96},
    {"FxRtn", &kFxRtn, &kFxRtnRows, 4, 2, "kInputFader/kFader", "kInputToMix/kMix%1Level", 24, 56, 56},
};

// Parameterised by one Form per window kind. Each test opens the kind's window itself through the
// session.
class StripForm : public StripSession, public ::testing::WithParamInterface<Form>
{
protected:
    // The channel a code addresses from a strip bound to `bound`.
    static int channelOf(const QString &address, int bound)
    {
        // The first two characters pick the offset from the bound channel. FE, '%'-prefixed codes
        // and any code not listed fall back to the bound channel itself: with FC and bound 2, the
        // result is 50.
        const QString code = address.left(2);
        return code == QLatin1String("FC") ? bound + 48 : code == QLatin1String("FB") ? bound + 49
               : code == QLatin1String("FA") ? bound + 56 : code == QLatin1String("F9") ? bound + 57
               : code == QLatin1String("FD") ? bound + 1 : bound;
    }
};

// On a window not yet bound, so that the named addresses are the form's.
TEST_P(StripForm, EveryWidgetIsAsTheFormGivesIt)
{
    HRes status = -1;
    // Creates editor 1 straight from the add-on, not through the server, so no strip is bound and
    // named addresses are still those the form gives. The unique_ptr owns and deletes the widget.
    std::unique_ptr<QWidget> w(addOn(*GetParam().id)->GP_create(1, &status));
    ASSERT_NE(w, nullptr);
    // value(0) yields null when the window has no strip, which the next assertion reports.
    QWidget *strip = stripsOf(w.get()).value(0);
    ASSERT_NE(strip, nullptr);
    QSet<QString> named;
    for (const FormRow &row : *GetParam().rows) {
        named.insert(QLatin1String(row.name));
        QWidget *c = addontest::expectFormWidget(strip, row);
        ASSERT_NE(c, nullptr) << row.name;
        // Null for widgets that are not memory proxies, such as plain frames.
        auto *proxy = dynamic_cast<TMemProxy *>(c);
        if (row.address) {
            ASSERT_NE(proxy, nullptr) << row.name;
            // A send composite names its first send: send 1, or in a matrix the first source channel.
            const QString first = QLatin1String(row.address[0] == '%' ? "00" : "1");
            EXPECT_EQ(proxy->namedAddress(), QString::fromLatin1(row.address).replace(QLatin1String("%1"), first))
                << row.name;
        } else if (proxy && !qobject_cast<QFrame *>(c)) {
            EXPECT_TRUE(proxy->namedAddress().isEmpty()) << row.name;
        }
    }
    // The reverse check: every named descendant of the strip must have a row. The exceptions are
    // Qt's "qt_" internals, send children, line edits and children of a name editor. A named
    // widget added to a form therefore needs a row here.
    for (QWidget *c : strip->findChildren<QWidget *>())
        if (!c->objectName().isEmpty() && !c->objectName().startsWith(QLatin1String("qt_"))
            && !qobject_cast<CAuxChild *>(c) && !c->inherits("QLineEdit")) {
            EXPECT_TRUE(named.contains(c->objectName()) || c->parentWidget()->inherits("CNameEditor"))
                << c->objectName().toStdString();
        }
}

// The first and last strip: every bound control resolves to its element and parameter on the
// strip's own channel (or its left and right input channels).
TEST_P(StripForm, ControlsOfTwoStripsResolveToTheirChannels)
{
    // Opening through the server binds each strip to its channel, unlike the unbound creation
    // above.
    QWidget *w = open(*GetParam().id, 1);
    const QList<QWidget *> all = stripsOf(w);
    ASSERT_EQ(all.size(), GetParam().strips);
    // Checks only the first and last strip. For Stereo these are k = 0 and k = 3, with bound
    // channels 0 and 6.
    for (int k : {0, GetParam().strips - 1}) {
        const int bound = k * GetParam().channelStep;
        for (const FormRow &row : *GetParam().rows) {
            // Composites are checked through their send children after this loop.
            if (!row.address || QByteArray(row.cls) == "CCompositeAux")
                continue;
            auto *proxy = dynamic_cast<TMemProxy *>(all[k]->findChild<QWidget *>(QLatin1String(row.name)));
            ASSERT_NE(proxy, nullptr) << row.name;
            const QString address = QLatin1String(row.address);
            // Drops the two-character channel code and translates the rest to an element and
            // parameter.
            const IMemAPI::TSymbolQuery s = symbol(address.mid(2).toLatin1().constData());
            // An address with no '/' names only an element, so no parameter is compared for it.
            const bool wholeElement = !address.contains(QLatin1Char('/'));
            EXPECT_EQ(proxy->element, wholeElement ? proxy->element : s.element) << row.name;
            if (!wholeElement) {
                EXPECT_EQ(proxy->param, s.param) << row.name;
            }
            // A select button must sit on channel 0, and its value must be its coded channel plus
            // the form's offset. For Matrix strip 8 (bound 7), the value is 7 + 88 = 95.
            if (auto *select = dynamic_cast<CSelectButton *>(proxy)) {
                // One global parameter; the button selects its channel by value.
                EXPECT_EQ(proxy->channel, 0) << row.name;
                EXPECT_EQ(select->selectValue(), channelOf(address, bound) + GetParam().selectOffset)
                    << row.name << " strip " << k + 1;
                continue;
            }
            EXPECT_EQ(proxy->channel, channelOf(address, bound)) << row.name << " strip " << k + 1;
        }
        // The sends: one parameter each of the strip's (left) channel.
        if (!GetParam().sends)
            continue;
        // Forms that give sends must have a composite named "CompositeAux" in each strip. Main
        // stereo names its composites differently, but it gives no sends.
        auto *sends = all[k]->findChild<CCompositeAux *>(QStringLiteral("CompositeAux"));
        const QList<CAuxChild *> children = sends->auxChildren();
        ASSERT_EQ(children.size(), GetParam().sendCount);
        const QString pattern = QLatin1String(GetParam().sends);
        for (int n = 0; n < GetParam().sendCount; ++n) {
            // Send n + 1 fills the pattern: for Mix, n = 0 gives
            // "kMixToMatrixLevel/kToMatrix1Level".
            const IMemAPI::TSymbolQuery s = symbol(pattern.arg(n + 1).toLatin1().constData());
            EXPECT_EQ(children[n]->param, s.param) << n;
            EXPECT_EQ(children[n]->element, s.element) << n;
            // All sends of a strip share one channel. For FxRtn strip 4 (bound 6), that is 6 + 56
            // = 62.
            EXPECT_EQ(children[n]->channel, bound + GetParam().sendChannelOffset) << n;
        }
    }
}

TEST_P(StripForm, ScreenshotsAtRatioOneAndTwo)
{
    QWidget *w = open(*GetParam().id, 1);
    // Drawing and grabbing need the session window on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Sends and faders at levels a reader can tell apart.
    const Form &form = GetParam();
    const IMemAPI::TSymbolQuery fader = symbol(form.fader);
    // Covers every channel the strips and their sends reach. Input covers 24 * 1 + 0 = 24
    // channels; FxRtn covers 4 * 2 + 56 = 64, that is channels 0 to 63.
    const int channels = form.strips * form.channelStep + form.sendChannelOffset;
    for (int c = 0; c < channels; ++c) {
        // Faders step through eighths of their maximum every 8 channels: channel 3 gets 3/8 of the
        // maximum, and channel 8 returns to 0.
        setParam(form.fader, c, api->MAPI_getIndParamMax(fader.element, fader.param, short(c)) * (c % 8) / 8);
        for (int n = 1; form.sends && n <= form.sendCount; ++n) {
            const QByteArray name = QString::fromLatin1(form.sends).arg(n).toLatin1();
            const IMemAPI::TSymbolQuery send = symbol(name.constData());
            // Spreads send levels over 24 steps. Send 1 on channel 0 gets 7/24 of its maximum, and
            // send 2 on channel 1 gets 19/24.
            setParam(name.constData(), c,
                     api->MAPI_getIndParamMax(send.element, send.param, short(c)) * ((n * 7 + c * 5) % 24) / 24);
        }
    }
    // The faders show their levels once the console's changes reach them.
    for (CFader *f : w->findChildren<CFader *>())
        ASSERT_TRUE(pumpUntil([&] {
            auto *proxy = dynamic_cast<TMemProxy *>(f);
            // A fader with a negative channel is not bound and is not waited for. Every other
            // fader must come to show the console's current value before the timeout.
            return proxy->channel < 0 || f->value() == api->MAPI_getIndParam(fader.element, fader.param, proxy->channel, false);
        }));
    // The send composites lay their sends out after a pause.
    for (CCompositeAux *sends : w->findChildren<CCompositeAux *>()) {
        ASSERT_TRUE(pumpUntil([&] {
            // Waits until the composite holds sends and the last one sits below half its height,
            // taken here as the sign that layout has happened.
            return !sends->auxChildren().isEmpty() && sends->auxChildren().last()->geometry().y() > sends->height() / 2;
        }));
        sends->forceAnUpdate(); // the picture of the laid-out sends, now
    }
    // Writes the window's pictures under the form's label into the directory the build configures.
    addontest::saveScreenshots(w, kalotest::qpath("KALO_STRIPS_SCREENSHOT_DIR"), QLatin1String(GetParam().label));
}

// At the console's default levels every send rests at its lowest level and draws no bar: the send
// areas still show their heading, each send's name and the thumb that tells pre- from post-fader.
TEST_P(StripForm, SendAreasReadAtTheLowestLevels)
{
    QWidget *w = open(*GetParam().id, 1);
    const QList<CCompositeAux *> areas = w->findChildren<CCompositeAux *>();
    // DCA windows must have no send areas, and every other kind at least one.
    if (GetParam().id == &kDCA)
        ASSERT_TRUE(areas.isEmpty());
    else
        ASSERT_FALSE(areas.isEmpty());
    for (CCompositeAux *sends : areas) {
        const std::string name = sends->objectName().toStdString();
        ASSERT_TRUE(pumpUntil([&] {
            return !sends->auxChildren().isEmpty() && sends->auxChildren().last()->geometry().y() > sends->height() / 2;
        })) << name;
        sends->forceAnUpdate();
        const QImage shot = sends->grab().toImage();
        // Neither the whole area nor its heading strip, the top headerHeight() rows, may be a
        // single flat colour.
        EXPECT_FALSE(addontest::isSingleColour(shot)) << name;
        EXPECT_FALSE(addontest::isSingleColour(shot.copy(0, 0, shot.width(), sends->headerHeight()))) << name;
        const CAuxChild *first = sends->auxChildren().first();
        // The first send's value must map to a position at or below 0, that is, no bar.
        ASSERT_LE(first->PositionFromValue(first->value()), 0) << name;
        const QRect bar = first->geometry();
        // The margin column beside the first send, one pixel beyond its top and bottom, must hold
        // its name, so it cannot be blank.
        EXPECT_FALSE(addontest::isSingleColour(shot.copy(0, bar.top() - 1, sends->margin(), bar.height() + 2)))
            << name << ": the first send's name";
        const QPixmap thumb = sends->thumbNail(first->getSelectorState());
        ASSERT_FALSE(thumb.isNull()) << name;
        // With no bar drawn, the send's top-left pixel must match the top-left pixel of the
        // thumbnail for its selector state.
        EXPECT_EQ(shot.pixelColor(bar.topLeft()), thumb.toImage().pixelColor(0, 0)) << name << ": the resting thumb";
    }
}

// Every picture the strip forms ask for is in an image collection.
TEST_F(StripSession, EveryPictureTheFormsNameIsInACollection)
{
    // Opens window 1 of each of the seven kinds in turn, so every form's pictures are requested in
    // one session.
    for (const QUuid *id : {&kLayer, &kStereo, &kDCA, &kMix, &kMatrix, &kMainStereo, &kFxRtn}) {
        QWidget *w = open(*id, 1);
        ASSERT_NE(w, nullptr);
        // Pictures a control takes only once it is bound are asked for by now.
        for (CCompositeAux *sends : w->findChildren<CCompositeAux *>())
            sends->forceAnUpdate();
    }
    // The collected names of pictures that were asked for and not found; the list is printed on
    // failure.
    const QStringList missing = NS_Utilities::missingImageNames();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

// Test names end in the form's label, for example
// "Windows/StripForm.EveryWidgetIsAsTheFormGivesIt/Mix".
INSTANTIATE_TEST_SUITE_P(Windows, StripForm, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<Form> &info) { return std::string(info.param.label); });

// Every image of the collection is drawn at its manifest size.
TEST_F(StripSession, TheImageCollectionHoldsEveryStripImage)
{
    QList<NS_Images::ImageEntry> entries;
    // A fatal failure while reading the manifest stops the test before anything is drawn.
    ASSERT_NO_FATAL_FAILURE(addontest::readManifest(kalotest::qpath("KALO_STRIPS_MANIFEST"), entries));
    // The collection must be registered before expectDrawnAtTheirSize draws its images.
    open(kLayer, 1); // registers the collection
    addontest::expectDrawnAtTheirSize(entries);
}

// Pictures drawn at the sizes their strips give them, also where that is not their frame's size.
TEST_F(StripSession, PicturesHaveTheSizesTheStripsGive)
{
    open(kLayer, 1); // registers the collection
    // Some sizes differ from the frames that show the pictures. The main stereo EQ picture is 77
    // by 45, while its Equalizer frame is 78 by 46.
    const std::pair<const char *, QSize> pictures[] = {
        {"kalo_mste_mstr_bak_stereo_eq.png", {77, 45}},      {"kalo_mste_mstr_bak_stereo_comp.png", {78, 24}},
        {"kalo_mste_mstr_bak_stereo_insert.png", {77, 13}},  {"kalo_mste_mstr_bak_stereo_delay.png", {77, 26}},
        {"kalo_mste_mstr_bak_stereo_number.png", {77, 14}},  {"kalo_mste_mstr_bak_stereo_matrix_all.png", {39, 77}},
        {"kalo_mste_mstr_bak_stereo_balance.png", {77, 52}}, {"kalo_mste_mstr_bak_stereo_rest.png", {77, 259}},
        {"kalo_fxrtn_layr_bak_fxrtn_hagain.png", {77, 66}},  {"kalo_fxrtn_layr_bak_fxrtn_hagain_disabled.png", {77, 64}},
        {"kalo_fxrtn_layr_bak_fxrtn_hagain_L.png", {77, 66}}, {"kalo_fxrtn_layr_bak_fxrtn_hagain_R.png", {77, 66}},
    };
    // Compares device-independent sizes, so the expectations hold at any device pixel ratio.
    for (const auto &[name, size] : pictures)
        EXPECT_EQ(NS_Utilities::loadPixmap(QString::fromLatin1(name)).deviceIndependentSize().toSize(), size) << name;
}

} // namespace
