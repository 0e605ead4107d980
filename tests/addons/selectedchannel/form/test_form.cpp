// The selected-channel window's form: every widget's name, class, parent, geometry and named address, its images, the send grid and the bindings.
#include "common/testpaths.h"
#include "formfixture.h"

#include "addons/common/formtable.h"

#include "addons/common/manifestcheck.h"
#include "imagemanifest.h"
#include "selectedchannel/form/matrixlayout.h"
#include "selectedchannel/form/selectedchannel.h"
#include "utilities/widgethelpers.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtTest/QTest>

using namespace selchtest;
using NSSelectedChannel::selectedChannel;

namespace {

using addontest::FormRow;

// Builds the expected form table: a fixed list of hand-placed widgets, then generated rows for the
// four EQ bands and for six eight-button families. Rows hold raw char pointers, so the generated
// names and addresses are kept in static vectors that outlive the returned table.
std::vector<FormRow> formRows()
{
    // Each row gives the object name, class name, parent's object name, geometry as x, y, width
    // and height within the parent, and the named address string, or nullptr where the row gives
    // none.
    std::vector<FormRow> rows = {
    {"ChannelPrev", "COnOffButton", "selectedChannel", {16, 36, 17, 29}, nullptr},
    {"ChannelNext", "COnOffButton", "selectedChannel", {140, 36, 17, 29}, nullptr},
    {"channelSelectPopup", "CPopup", "selectedChannel", {34, 35, 105, 13}, ""},
    {"inputChNames", "QFrame", "selectedChannel", {33, 48, 105, 20}, nullptr},
    {"ch_label", "QLabel", "inputChNames", {0, 0, 52, 16}, nullptr},
    {"customname_display", "CNameEditor", "inputChNames", {51, 0, 51, 16}, nullptr},
    {"pair_button", "COnOffButton", "selectedChannel", {170, 30, 25, 37}, nullptr},
    {"csLibraryButton", "COnOffButton", "selectedChannel", {228, 54, 41, 11}, nullptr},
    {"io_patchLabel", "StateDisplayWidget", "selectedChannel", {218, 25, 60, 9}, nullptr},
    {"csInPatchPopup", "CPopup", "selectedChannel", {220, 36, 57, 9}, "FEkPatchInInput/kPatchIn;"},
    {"csOutPatchPopup", "CPopup", "selectedChannel", {220, 36, 57, 9}, nullptr},
    {"csOutPatch2Popup", "CPopup", "selectedChannel", {220, 36, 57, 9}, nullptr},
    {"haGainLabel", "QLabel", "selectedChannel", {11, 85, 82, 12}, nullptr},
    {"HAGroup", "QFrame", "selectedChannel", {9, 101, 91, 60}, nullptr},
    {"onof48v", "C48V", "HAGroup", {43, 5, 41, 11}, "FEkPatchInInput"},
    {"HADialBG", "QFrame", "HAGroup", {3, 5, 39, 51}, nullptr},
    {"HADisplay", "CLabelDisplay", "HADialBG", {1, 1, 37, 9}, nullptr},
    {"HADial", "C48VDial", "HADialBG", {3, 14, 33, 31}, "FEkPatchInInput"},
    {"phaseLabel", "QLabel", "selectedChannel", {109, 85, 82, 12}, nullptr},
    {"phaseOnOff", "COnOffButton", "selectedChannel", {130, 106, 41, 11}, "FEkInputPhase/kPhase"},
    {"hpfLabel", "QLabel", "selectedChannel", {205, 85, 82, 12}, nullptr},
    {"hpfGroup", "QFrame", "selectedChannel", {200, 100, 91, 60}, nullptr},
    {"HPFOnOff", "COnOffButton", "hpfGroup", {46, 6, 41, 11}, "FEkInputHPF/kEQHPFOn"},
    {"HPFDialBG", "QFrame", "hpfGroup", {5, 6, 39, 51}, nullptr},
    {"HPFDisplay", "CLabelDisplay", "HPFDialBG", {1, 1, 37, 9}, nullptr},
    {"HPFDial", "CDial", "HPFDialBG", {3, 14, 33, 31}, "FEkInputHPF/kEQHPFFreq"},
    {"gateGroup", "QFrame", "selectedChannel", {1, 166, 290, 196}, nullptr},
    {"gateTypeDisplay", "StateDisplayWidget", "gateGroup", {217, 4, 90, 9}, "FEkInputGate/kGateType"},
    {"gateBG", "StateDisplayWidget", "gateGroup", {11, 25, 146, 113}, nullptr},
    {"gateCurve", "CGateCurve", "gateBG", {14, 7, 90, 90}, "FEkInputGate/kGateThreshold"},
    {"gateGRMeter", "CMeter", "gateBG", {120, 27, 3, 69}, "FEkMeterInputRaw/kMeterInGateGR"},
    {"gateThresholdDial", "CDial", "gateGroup", {165, 40, 33, 31}, "FEkInputGate/kGateThreshold"},
    {"gateThresholdDisplay", "CLabelDisplay", "gateGroup", {163, 27, 37, 9}, nullptr},
    {"gateRangeDial", "CDial", "gateGroup", {207, 40, 33, 31}, "FEkInputGate/kGateRange"},
    {"gateRangeDisplay", "CLabelDisplay", "gateGroup", {205, 27, 37, 9}, nullptr},
    {"gateDecayDial", "CDial", "gateGroup", {249, 40, 33, 31}, "FEkInputGate/kGateDecay"},
    {"gateDecayDisplay", "CLabelDisplay", "gateGroup", {247, 27, 37, 9}, nullptr},
    {"gateAttackDial", "CDial", "gateGroup", {165, 102, 33, 31}, "FEkInputGate/kGateAttack"},
    {"gateAttackDisplay", "CLabelDisplay", "gateGroup", {163, 89, 37, 9}, nullptr},
    {"gateHoldDial", "CDial", "gateGroup", {207, 102, 33, 31}, "FEkInputGate/kGateHold"},
    {"gateHoldDisplay", "CLabelDisplay", "gateGroup", {205, 89, 37, 9}, nullptr},
    {"gateOn", "COnOffButton", "gateGroup", {12, 142, 41, 11}, "FEkInputGate/kGateOn"},
    {"gateLibraryButton", "COnOffButton", "gateGroup", {53, 142, 41, 11}, nullptr},
    {"gateLink", "COnOffButton", "gateGroup", {94, 142, 41, 11}, "FEkInputGatePair/kPair"},
    {"gateSourcePopup", "CPopup", "gateGroup", {47, 168, 76, 9}, "FEkInputGate/kGateKeyIn"},
    {"gateCue", "COnOffButton", "gateGroup", {72, 181, 41, 11}, "FEkSetupCueKeyIn/kCueOn"},
    {"gateFilterTypePopup", "CPopup", "gateGroup", {163, 168, 37, 9}, "FEkInputGate/kInputFilterType"},
    {"gateFilterOn", "COnOffButton", "gateGroup", {161, 181, 41, 11}, "FEkInputGate/kInputFilterOn"},
    {"gateFIlterFreq", "CDial", "gateGroup", {211, 167, 23, 21}, "FEkInputGate/kInputFilterFreq"},
    {"gateFilterFreqDisplay", "CLabelDisplay", "gateGroup", {205, 155, 37, 9}, nullptr},
    {"gateFIlterQ", "CDial", "gateGroup", {254, 167, 23, 21}, "FEkInputGate/kInputFilterQ"},
    {"gateFilterQDisplay", "CLabelDisplay", "gateGroup", {247, 155, 37, 9}, nullptr},
    {"compGroup", "QFrame", "selectedChannel", {1, 369, 290, 196}, nullptr},
    {"compTypeDisplay", "StateDisplayWidget", "compGroup", {198, 4, 90, 9}, "FEkInputComp/kCompType;18FEkMixComp/kCompType;08FEkMatrixComp/kCompType;04FEkStereoComp/kCompType"},
    {"kneeWidthDisplay", "StateDisplayWidget", "compGroup", {245, 16, 41, 9}, nullptr},
    {"compBG", "StateDisplayWidget", "compGroup", {11, 25, 146, 113}, nullptr},
    {"CompCurve", "CCompCurve", "compBG", {14, 7, 90, 90}, "FEkInputComp/kCompThreshold;18FEkMixComp/kCompThreshold;08FEkMatrixComp/kCompThreshold;04FEkStereoComp/kCompThreshold"},
    {"compGRMeter", "CMeter", "compBG", {120, 27, 3, 69}, "FEkMeterInputRaw/kMeterInCompGR;18FEkMeterMixRaw/kMeterOutCompGR;08FEkMeterMatrixRaw/kMeterOutCompGR;04FEkMeterStereoRaw/kMeterOutCompGR"},
    {"compOutputMeter", "CMeter", "compBG", {128, 14, 3, 82}, "FEkMeterInputRaw/kMeterInCompOut;18FEkMeterMixRaw/kMeterOutCompOut;08FEkMeterMatrixRaw/kMeterOutCompOut;04FEkMeterStereoRaw/kMeterOutCompOut"},
    {"compThreshold", "CDial", "compGroup", {165, 40, 33, 31}, "FEkInputComp/kCompThreshold;18FEkMixComp/kCompThreshold;08FEkMatrixComp/kCompThreshold;04FEkStereoComp/kCompThreshold"},
    {"compThresholdDisplay", "CLabelDisplay", "compGroup", {163, 27, 37, 9}, nullptr},
    {"compRatio", "CDial", "compGroup", {207, 40, 33, 31}, "FEkInputComp/kCompRatio;18FEkMixComp/kCompRatio;08FEkMatrixComp/kCompRatio;04FEkStereoComp/kCompRatio"},
    {"compRatioDisplay", "CLabelDisplay", "compGroup", {205, 27, 37, 9}, nullptr},
    {"compKnee", "CDial", "compGroup", {249, 40, 33, 31}, "FEkInputComp/kCompKnee;18FEkMixComp/kCompKnee;08FEkMatrixComp/kCompKnee;04FEkStereoComp/kCompKnee"},
    {"compKneeDisplay", "CLabelDisplay", "compGroup", {247, 27, 37, 9}, nullptr},
    {"compAttack", "CDial", "compGroup", {165, 102, 33, 31}, "FEkInputComp/kCompAttack;18FEkMixComp/kCompAttack;08FEkMatrixComp/kCompAttack;04FEkStereoComp/kCompAttack"},
    {"compAttackDisplay", "CLabelDisplay", "compGroup", {163, 89, 37, 9}, nullptr},
    {"compRelease", "CDial", "compGroup", {207, 102, 33, 31}, "FEkInputComp/kCompRelease;18FEkMixComp/kCompRelease;08FEkMatrixComp/kCompRelease;04FEkStereoComp/kCompRelease"},
    {"compReleaseDisplay", "CLabelDisplay", "compGroup", {205, 89, 37, 9}, nullptr},
    {"compGain", "CDial", "compGroup", {249, 102, 33, 31}, "FEkInputComp/kCompGain;18FEkMixComp/kCompGain;08FEkMatrixComp/kCompGain;04FEkStereoComp/kCompGain"},
    {"compGainDisplay", "CLabelDisplay", "compGroup", {247, 89, 37, 9}, nullptr},
    {"compOn", "COnOffButton", "compGroup", {12, 141, 41, 11}, "FEkInputComp/kCompOn;18FEkMixComp/kCompOn;08FEkMatrixComp/kCompOn;04FEkStereoComp/kCompOn"},
    {"compLibraryButton", "COnOffButton", "compGroup", {53, 141, 41, 11}, nullptr},
    {"compLink", "COnOffButton", "compGroup", {95, 141, 41, 11}, "FEkInputCompPair/kPair;18FEkMixCompPair/kPair;08FEkMatrixCompPair/kPair;04FEkStereoCompPair/kPair"},
    {"compKeyInPopup", "CPopup", "compGroup", {116, 170, 76, 9}, "FEkInputComp/kCompKeyIn;18FEkMixComp/kCompKeyIn;08FEkMatrixComp/kCompKeyIn;04FEkStereoComp/kCompKeyIn"},
    {"compLinkGroup", "QFrame", "compGroup", {11, 168, 95, 16}, nullptr},
    {"compLinkGroupOut", "QFrame", "compGroup", {11, 168, 95, 16}, nullptr},
    {"insertGroup", "QFrame", "selectedChannel", {291, 0, 250, 51}, nullptr},
    {"insertText", "QFrame", "insertGroup", {7, 9, 238, 24}, nullptr},
    {"insertOn", "COnOffButton", "insertGroup", {8, 35, 41, 11}, "FEkInputInsert/kInsertOn;18FEkMixInsert/kInsertOn;08FEkMatrixInsert/kInsertOn;04FEkStereoInsert/kInsertOn"},
    {"insertOutInPopup", "CPopup", "insertGroup", {60, 36, 57, 9}, ""},
    {"insertOutOutPopup", "CPopup", "insertGroup", {60, 36, 57, 9}, ""},
    {"insertInPopup", "CPopup", "insertGroup", {124, 36, 57, 9}, "FEkPatchInInsertInput/kPatchIn;24FEkPatchOutInsertInput/kPatchIn"},
    {"insertPosPopup", "CPopup", "insertGroup", {188, 36, 57, 9}, "FEkInputInsert/kInsertLocation;18FEkMixInsert/kInsertLocation;08FEkMatrixInsert/kInsertLocation;04FEkStereoInsert/kInsertLocation"},
    {"Equalizer", "CEqCurve", "selectedChannel", {326, 81, 191, 89}, "FEkInputEQ;18FEkMixEQ;08FEkMatrixEQ;04FEkStereoEQ"},
    {"eqFlat", "COnOffButton", "selectedChannel", {489, 64, 41, 11}, nullptr},
    {"eqBandHigh", "StateDisplayWidget", "selectedChannel", {327, 192, 183, 9}, nullptr},
    {"eqHPF", "COnOffButton", "selectedChannel", {311, 193, 15, 14}, "FEkInputEQ;18FEkMixEQ/kEQ5Type;08FEkMatrixEQ;04FEkStereoEQ/kEQ5Type"},
    {"eqShelfLow", "COnOffButton", "selectedChannel", {310, 210, 15, 14}, "FEkInputEQ/kEQ1Type;18FEkMixEQ/kEQ1Type;08FEkMatrixEQ/kEQ1Type;04FEkStereoEQ/kEQ1Type"},
    {"eqLPF", "COnOffButton", "selectedChannel", {511, 193, 15, 14}, "FEkInputEQ;18FEkMixEQ/kEQ4Type;08FEkMatrixEQ/kEQ4Type;04FEkStereoEQ/kEQ4Type"},
    {"eqShelfHigh", "COnOffButton", "selectedChannel", {511, 210, 15, 14}, "FEkInputEQ/kEQ4Type;18FEkMixEQ/kEQ4Type;08FEkMatrixEQ/kEQ4Type;04FEkStereoEQ/kEQ4Type"},
    {"eqOn", "COnOffButton", "selectedChannel", {306, 372, 41, 11}, "FEkInputEQ/kEQOn;18FEkMixEQ/kEQOn;08FEkMatrixEQ/kEQOn;04FEkStereoEQ/kEQOn"},
    {"eqLibraryButton", "COnOffButton", "selectedChannel", {349, 372, 41, 11}, nullptr},
    {"eqType1", "COnOffButton", "selectedChannel", {306, 386, 41, 11}, "FEkInputEQ/kEQType;18FEkMixEQ/kEQType;08FEkMatrixEQ/kEQType;04FEkStereoEQ/kEQType"},
    {"eqType2", "COnOffButton", "selectedChannel", {349, 386, 41, 11}, "FEkInputEQ/kEQType;18FEkMixEQ/kEQType;08FEkMatrixEQ/kEQType;04FEkStereoEQ/kEQType"},
    {"eqUpper", "COnOffButton", "selectedChannel", {405, 372, 41, 11}, "00kBackupKeySelect/kKeySelectEQUpper"},
    {"eqLower", "COnOffButton", "selectedChannel", {405, 386, 41, 11}, "00kBackupKeySelect/kKeySelectEQUpper"},
    {"eqLinkGroup", "QFrame", "selectedChannel", {300, 413, 95, 16}, nullptr},
    {"eqLinkGroupOut", "QFrame", "selectedChannel", {300, 413, 95, 16}, nullptr},
    {"attGroup", "QFrame", "selectedChannel", {495, 367, 41, 59}, nullptr},
    {"eqAttDisplay", "CLabelDisplay", "attGroup", {2, 9, 37, 9}, nullptr},
    {"eqAtt", "CDial", "attGroup", {4, 23, 33, 31}, "FEkInputAttenuator/kAtt"},
    {"delayGroup", "QFrame", "selectedChannel", {300, 442, 99, 67}, nullptr},
    {"delayDial", "CDial", "delayGroup", {5, 25, 33, 31}, "FEkInputDelay/kDelayTime;18FEkMixDelay/kDelayTime;08FEkMatrixDelay/kDelayTime;04FEkStereoDelay/kDelayTime"},
    {"delayDialDisplay", "CLabelDisplay", "delayGroup", {45, 27, 47, 9}, nullptr},
    {"delayOn", "COnOffButton", "delayGroup", {52, 46, 41, 11}, "FEkInputDelay/kDelayOn;18FEkMixDelay/kDelayOn;08FEkMatrixDelay/kDelayOn;04FEkStereoDelay/kDelayOn"},
    {"msdecodeGroup", "QFrame", "selectedChannel", {405, 442, 133, 67}, nullptr},
    {"delaySGain", "CDial", "msdecodeGroup", {17, 25, 33, 31}, "FEkInputMS/kSGain"},
    {"delaySGainDisplay", "CLabelDisplay", "msdecodeGroup", {94, 27, 37, 9}, nullptr},
    {"msdecodeOn", "COnOffButton", "msdecodeGroup", {92, 46, 41, 11}, "FEkInputMS/kMSDecodeOn"},
    {"delayRecall", "COnOffButton", "selectedChannel", {497, 529, 41, 11}, "FEkSetupRecallSafeIn/kRecallSafeOn;18FEkSetupRecallSafeMix/kRecallSafeOn;08FEkSetupRecallSafeMatrix/kRecallSafeOn;04FEkSetupRecallSafeStereo/kRecallSafeOn"},
    {"delayMute", "COnOffButton", "selectedChannel", {497, 541, 41, 11}, "FEkMuteSafeInput/kMuteSafeOn;18FEkMuteSafeMix/kMuteSafeOn;08FEkMuteSafeMatrix/kMuteSafeOn;04FEkMuteSafeStereo/kMuteSafeOn"},
    {"faderDirect", "COnOffButton", "selectedChannel", {559, 13, 41, 11}, "FEkInputDirectOut/kDirectOutOn"},
    {"faderDirectPopup", "CPopup", "selectedChannel", {555, 26, 48, 9}, nullptr},
    {"followPanText", "QFrame", "selectedChannel", {553, 39, 50, 9}, nullptr},
    {"faderVari", "COnOffButton", "selectedChannel", {554, 50, 25, 11}, "FEkInputToMix/kFollowPan"},
    {"faderFixed", "COnOffButton", "selectedChannel", {578, 50, 25, 11}, "FEkInputToMix/kFixedMixPan"},
    {"toStereoText", "QFrame", "selectedChannel", {554, 63, 51, 10}, nullptr},
    {"faderToStereo", "COnOffButton", "selectedChannel", {559, 75, 41, 11}, "FEkInputToStereo/kToStereoOn;18FEkMixToStereo/kMixToStereoOn"},
    {"faderPre", "COnOffButton", "selectedChannel", {559, 87, 41, 11}, "FEkInputFader;18FEkMixToStereo/kMixToStereoPre"},
    {"stereoGroup", "QFrame", "selectedChannel", {557, 104, 42, 60}, nullptr},
    {"faderStereoPanDisplay", "CLabelDisplay", "stereoGroup", {3, 1, 37, 9}, nullptr},
    {"faderStereoPan", "CDial", "stereoGroup", {0, 14, 42, 40}, "FEkInputPan/kChannelPan;18FEkMixToStereo/kMixToStereoPan"},
    {"faderLCR", "COnOffButton", "selectedChannel", {559, 169, 41, 11}, "FEkInputLCR/kLCROn;18FEkMixLCR/kLCROn"},
    {"csrText", "QFrame", "selectedChannel", {559, 180, 41, 9}, nullptr},
    {"csrEdit", "CTextSlider", "selectedChannel", {561, 190, 37, 9}, "FEkInputLCR/kLCRControl;18FEkMixLCR/kLCRControl;"},
    {"balanceText", "QFrame", "selectedChannel", {559, 206, 39, 9}, nullptr},
    {"balanceGroup", "QFrame", "selectedChannel", {558, 218, 42, 60}, nullptr},
    {"faderBalanceDisplay", "CLabelDisplay", "balanceGroup", {3, 1, 37, 9}, nullptr},
    {"faderBalance", "CDial", "balanceGroup", {0, 14, 42, 40}, ""},
    {"faderOn", "COnOffButton", "selectedChannel", {559, 282, 41, 11}, "FEkInputOn/kChannelOn;18FEkMixOn/kChannelOn;08FEkMatrixOn/kChannelOn;04FEkStereoOn/kChannelOn"},
    {"stereoFader", "CFader", "selectedChannel", {570, 299, 20, 222}, "FEkInputFader/kFader;18FEkMixFader/kFader;08FEkMatrixFader/kFader;04FEkStereoFader/kFader"},
    {"faderMeter", "CMeter", "selectedChannel", {593, 309, 4, 202}, "FEkMeterInputRaw/kMeterInPreAtt;18FEkMeterMixRaw/kMeterOutPostOn;08FEkMeterMatrixRaw/kMeterOutPostOn;04FEkMeterStereoRaw/kMeterOutPostOn"},
    {"faderFaderDisplay", "CLabelDisplay", "selectedChannel", {561, 530, 37, 9}, nullptr},
    {"faderCue", "COnOffButton", "selectedChannel", {559, 541, 41, 11}, "FEkSetupCueInput/kCueOn;18FEkSetupCueMix/kCueOn;08FEkSetupCueMatrix/kCueOn;04FEkSetupCueStereo/kCueOn"},
    {"matrixLabel", "StateDisplayWidget", "selectedChannel", {610, 4, 209, 11}, nullptr},
    {"mixPointGroup", "StateDisplayWidget", "selectedChannel", {613, 196, 209, 11}, nullptr},
    {"preFader", "COnOffButton", "mixPointGroup", {47, 0, 50, 11}, "FEkInputFader;18FEkMixToMatrixPre/kToMatrixPre;08FEkMatrixFader;04FEkStereoToMatrixPre/kToMatrixPre"},
    {"postFader", "COnOffButton", "mixPointGroup", {104, 0, 50, 11}, "FEkInputFader;18FEkMixToMatrixPre/kToMatrixPre;08FEkMatrixFader;04FEkStereoToMatrixPre/kToMatrixPre"},
    {"postOn", "COnOffButton", "mixPointGroup", {159, 0, 50, 11}, "FEkInputFader;18FEkMixToMatrixPre/kToMatrixPre;08FEkMatrixFader;04FEkStereoToMatrixPre/kToMatrixPre"},
    {"mixPrePostPoint", "StateDisplayWidget", "selectedChannel", {613, 554, 209, 11}, nullptr},
    {"pointPreFader", "COnOffButton", "mixPrePostPoint", {159, 0, 50, 11}, "FEkInputToMix/kInputToMixLoc"},
    {"postPoint", "COnOffButton", "mixPrePostPoint", {159, 0, 50, 11}, "FEkInputFader;18FEkMixPostToStereo/kPostToStereo"},
    {"preEq", "COnOffButton", "mixPrePostPoint", {103, 0, 50, 11}, "FEkInputToMix/kInputToMixLoc"},
    {"prePostOn", "COnOffButton", "mixPrePostPoint", {103, 0, 50, 11}, "FEkInputFader;18FEkMixPostToStereo/kPostToStereo"},    };
    // The four equaliser bands: Q, frequency and gain dials with their editable displays.
    static std::vector<QByteArray> names;
    // Static, so the strings the rows point into outlive this call; allRows calls this function
    // once and keeps its result.
    static std::vector<QByteArray> addresses;
    // Reserved above what one call pushes (24 EQ names plus 48 family names, and 12 addresses), so
    // the vectors never reallocate while rows point into their elements.
    names.reserve(200);
    addresses.reserve(40);
    // For each EQ band kind: its letter, the y of its display and the y of its dial. Each display
    // sits 13 pixels above its dial, for example 202 and 215 for Q.
    const struct
    {
        char kind;
        int displayY;
        int dialY;
    } bands[] = {{'Q', 202, 215}, {'F', 254, 267}, {'G', 306, 319}};
    // Four bands × three kinds give 12 dials and 12 displays.
    for (int n = 1; n <= 4; ++n)
        for (const auto &band : bands) {
            // For example, band 2 of kind F is named eqF_2.
            names.push_back(QByteArray("eq") + band.kind + '_' + QByteArray::number(n));
            // QByteArray::replace replaces every occurrence, so the band number and kind letter
            // fill all four address parts; band 2, kind F gives kEQ2F in each part.
            addresses.push_back(QByteArray("FEkInputEQ/kEQ%1%2;18FEkMixEQ/kEQ%1%2;08FEkMatrixEQ/kEQ%1%2;04FEkStereoEQ/kEQ%1%2")
                                    .replace("%1", QByteArray::number(n))
                                    .replace("%2", QByteArray(1, band.kind)));
            // Dials step 48 pixels per band, from x 330 for band 1 to 474 for band 4. This row
            // reads names.back() before the display name is pushed, so it gets the dial's name.
            rows.push_back({names.back().constData(), "CDial", "selectedChannel",
                            {330 + 48 * (n - 1), band.dialY, 33, 31}, addresses.back().constData()});
            // The display's name extends the dial's, as in eqF_2Display. It sits two pixels left
            // of its dial and is four pixels wider.
            names.push_back(names.back() + "Display");
            rows.push_back({names.back().constData(), "CLabelDisplay", "selectedChannel",
                            {328 + 48 * (n - 1), band.displayY, 37, 9}, nullptr});
        }
    // The link and group-membership families: eight 11 × 16 buttons side by side.
    const struct
    {
        // Object name of the frame that parents the family's buttons.
        const char *group;
        // A button's name is prefix, number, then suffix. The suffix keeps elink_3 and elink_3Out
        // apart, although both EQ link families share a prefix.
        const char *prefix;
        const char *suffix;
        // The address string every button in the family carries; nullptr for the dca and mute
        // families.
        const char *address;
    } families[] = {
        {"eqLinkGroup", "elink_", "", "FEkInputEQLink/kLink"},
        {"eqLinkGroupOut", "elink_", "Out", "FEkInputEQLink;18FEkMixEQLink/kLink;08FEkMatrixEQLink/kLink;04FEkStereoEQLink/kLink"},
        {"compLinkGroup", "link_", "", "FEkInputCompLink/kLink"},
        {"compLinkGroupOut", "link_", "Out", "FEkInputCompLink;18FEkMixCompLink/kLink;08FEkMatrixCompLink/kLink;04FEkStereoCompLink/kLink"},
        {"dcaGroup", "dca_", "", nullptr},
        {"muteGroup", "mute_", "", nullptr},
    };
    // These two frames appear only here; the four link frames are already in the fixed list.
    rows.push_back({"dcaGroup", "QFrame", "selectedChannel", {299, 532, 95, 16}, nullptr});
    rows.push_back({"muteGroup", "QFrame", "selectedChannel", {398, 532, 95, 16}, nullptr});
    // Six families × eight buttons add 48 rows.
    for (const auto &family : families)
        for (int n = 1; n <= 8; ++n) {
            names.push_back(QByteArray(family.prefix) + QByteArray::number(n) + family.suffix);
            // Buttons step 12 pixels. Button 8 starts at 84 and, being 11 wide, ends at 95, which
            // is the width of each family's frame.
            rows.push_back({names.back().constData(), "COnOffButton", family.group, {12 * (n - 1), 0, 11, 16}, family.address});
        }
    // The generated rows are 24 EQ rows, 2 frames and 48 buttons, 74 in all.
    return rows;
}

const std::vector<FormRow> &allRows()
{
    // Built once, on first use, and then shared by every test. A second formRows call would append
    // to its static name vectors again.
    static const std::vector<FormRow> rows = formRows();
    return rows;
}

using addontest::StripRow;

// The image strip of each widget: widget name, image file and frame count. Every dial strip here
// holds 62 frames.
const StripRow kStrips[] = {
    {"ChannelPrev", "kalo_slch_nsw_select_arrow_left.png", 3},
    {"ChannelNext", "kalo_slch_nsw_select_arrow_right.png", 3},
    {"channelSelectPopup", "kalo_slch_nsw_select.png", 2},
    {"pair_button", "kalo_slch_nsw_pair_l.png", 2},
    {"csLibraryButton", "kalo_slch_nsw_library.png", 4},
    {"io_patchLabel", "kalo_slc_txt_patch_io.png", 2},
    {"onof48v", "kalo_slch_nsw_+48v.png", 4},
    {"HADial", "kalo_slch_knb_type_left.png", 62},
    {"phaseOnOff", "kalo_slch_nsw_phase.png", 4},
    {"HPFOnOff", "kalo_slch_nsw_hpf_l.png", 4},
    {"HPFDial", "kalo_slch_knb_type_left.png", 62},
    {"gateTypeDisplay", "kalo_slch_txt_gateducking.png", 2},
    {"gateBG", "kalo_slch_bak_gategraph.png", 2},
    {"gateThresholdDial", "kalo_slch_knb_type_left.png", 62},
    {"gateRangeDial", "kalo_slch_knb_type_left.png", 62},
    {"gateDecayDial", "kalo_slch_knb_type_left.png", 62},
    {"gateAttackDial", "kalo_slch_knb_type_left.png", 62},
    {"gateHoldDial", "kalo_slch_knb_type_left.png", 62},
    {"gateOn", "kalo_slch_nsw_on_beige.png", 4},
    {"gateLibraryButton", "kalo_slch_nsw_library.png", 4},
    {"gateLink", "kalo_slch_nsw_link.png", 4},
    {"gateCue", "kalo_slch_nsw_cue.png", 4},
    {"gateFilterOn", "kalo_slch_nsw_on_green.png", 4},
    {"gateFIlterFreq", "kalo_slch_knb_ss_long.png", 62},
    {"gateFIlterQ", "kalo_slch_knb_ss_long.png", 62},
    {"compTypeDisplay", "kalo_slch_txt_compexpand.png", 4},
    {"kneeWidthDisplay", "kalo_slch_txt_width.png", 2},
    {"compBG", "kalo_slch_bak_compgraph.png", 2},
    {"compThreshold", "kalo_slch_knb_type_left.png", 62},
    {"compRatio", "kalo_slch_knb_type_left.png", 62},
    {"compKnee", "kalo_slch_knb_type_left.png", 62},
    {"compAttack", "kalo_slch_knb_type_left.png", 62},
    {"compRelease", "kalo_slch_knb_type_left.png", 62},
    {"compGain", "kalo_slch_knb_type_left.png", 62},
    {"compOn", "kalo_slch_nsw_on_beige.png", 4},
    {"compLibraryButton", "kalo_slch_nsw_library.png", 4},
    {"compLink", "kalo_slch_nsw_link.png", 4},
    {"insertOn", "kalo_slch_nsw_on_purple.png", 4},
    {"eqFlat", "kalo_slch_nsw_flat.png", 3},
    {"eqBandHigh", "kalo_slch_txt_eq_upper.png", 1},
    {"eqHPF", "kalo_slch_nsw_hpf_s.png", 3},
    {"eqShelfLow", "kalo_slch_nsw_shelfhigh.png", 3},
    {"eqLPF", "kalo_slch_nsw_lph.png", 3},
    {"eqShelfHigh", "kalo_slch_nsw_shelfow.png", 3},
    {"eqOn", "kalo_slch_nsw_on_green.png", 4},
    {"eqLibraryButton", "kalo_slch_nsw_library.png", 4},
    {"eqType1", "kalo_slch_nsw_type_1.png", 3},
    {"eqType2", "kalo_slch_nsw_type_2.png", 3},
    {"eqUpper", "kalo_slch_nsw_upper.png", 4},
    {"eqLower", "kalo_slch_nsw_lower.png", 4},
    {"eqAtt", "kalo_slch_knb_right_45.png", 62},
    {"delayDial", "kalo_slch_knb_type_left.png", 62},
    {"delayOn", "kalo_slch_nsw_on_blue.png", 4},
    {"delaySGain", "kalo_slch_knb_right_45.png", 62},
    {"msdecodeOn", "kalo_slch_nsw_on_purple.png", 4},
    {"delayRecall", "kalo_slch_nsw_recall.png", 3},
    {"delayMute", "kalo_slch_nsw_mute.png", 3},
    {"faderDirect", "kalo_slch_nsw_direct.png", 4},
    {"faderVari", "kalo_slch_nsw_vari.png", 4},
    {"faderFixed", "kalo_slch_nsw_fixed.png", 4},
    {"faderToStereo", "kalo_slch_nsw_tost.png", 4},
    {"faderPre", "kalo_slch_nsw_pre.png", 4},
    {"faderStereoPan", "kalo_slch_knb_lsize_center.png", 62},
    {"faderLCR", "kalo_slch_nsw_lcr.png", 4},
    {"faderBalance", "kalo_slch_knb_lsize_center.png", 62},
    {"faderOn", "kalo_slch_nsw_on_orange.png", 4},
    {"faderCue", "kalo_slch_nsw_cue.png", 4},
    {"matrixLabel", "kalo_slch_txt_matrix_labels.png", 3},
    {"mixPointGroup", "kalo_slch_bak_mix_point.png", 1},
    {"preFader", "kalo_slch_nsw_prefader_yellow.png", 3},
    {"postFader", "kalo_slch_nsw_postfader_orange.png", 3},
    {"postOn", "kalo_slch_nsw_poston.png", 3},
    {"mixPrePostPoint", "kalo_slch_bak_prepoint.png", 2},
    {"pointPreFader", "kalo_slch_nsw_prefader_green.png", 3},
    {"postPoint", "kalo_slch_nsw_posttoset.png", 3},
    {"preEq", "kalo_slch_nsw_preeq.png", 3},
    {"prePostOn", "kalo_slch_nsw_poston.png", 3},};

using Form = FormFixture;

TEST_F(Form, IsFixedAt825By570AndNamedSelectedChannel)
{
    // Current, minimum and maximum size are all 825 × 570, with a fixed horizontal policy.
    EXPECT_EQ(form->size(), QSize(825, 570));
    EXPECT_EQ(form->minimumSize(), QSize(825, 570));
    EXPECT_EQ(form->maximumSize(), QSize(825, 570));
    EXPECT_EQ(form->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(form->objectName(), "selectedChannel");
    EXPECT_EQ(form->windowTitle(), "Selected Channel");
    // A form built with a name takes that object name instead of selectedChannel.
    selectedChannel named(nullptr, "mine");
    EXPECT_EQ(named.objectName(), "mine");
}

TEST_F(Form, HoldsEveryRowOnceAndNoOtherNamedWidgetOutsideTheSendGrid)
{
    // 219 rows in all. The set built below has 219 members only if no two rows share a name.
    EXPECT_EQ(allRows().size(), 219u);
    QSet<QString> expected;
    for (const FormRow &row : allRows())
        expected.insert(QString::fromLatin1(row.name));
    EXPECT_EQ(expected.size(), 219);
    // The reverse check: every named child must be a row, so a widget added to the form without a
    // row fails here.
    for (QWidget *w : form->findChildren<QWidget *>()) {
        // Unnamed widgets and Qt's internal qt_ children are not part of the layout table.
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // The parent test catches a send group's direct children; isAncestorOf also catches
        // anything nested deeper in either group.
        if (w->parentWidget() == form->firstSendGroup() || w->parentWidget() == form->secondSendGroup()
            || form->firstSendGroup()->isAncestorOf(w) || form->secondSendGroup()->isAncestorOf(w))
            continue;
        EXPECT_TRUE(expected.contains(w->objectName())) << w->objectName().toStdString();
    }
}

// The parameter is a row index into allRows.
class FormTable : public FormFixture, public ::testing::WithParamInterface<std::size_t>
{
};

TEST_P(FormTable, WidgetIsAsTheLayoutGivesIt)
{
    const FormRow &row = allRows().at(GetParam());
    // The helper returns null when the widget is missing, and the assertion then stops before the
    // address check.
    QWidget *w = addontest::expectFormWidget(form.get(), row);
    ASSERT_NE(w, nullptr) << row.name;
    addontest::expectNamedAddress(w, row);
}

// The range must match allRows().size(), which the test above fixes at 219; a row added to the
// table needs both numbers raised.
INSTANTIATE_TEST_SUITE_P(Rows, FormTable, ::testing::Range<std::size_t>(0, 219),
                         [](const ::testing::TestParamInfo<std::size_t> &info) {
                             // Each case is named after its widget. GoogleTest needs these names
                             // to be unique and made only of letters, digits and underscores; the
                             // unique-name check above and the row names meet both rules.
                             return std::string(allRows().at(info.param).name);
                         });

// The parameter is one entry of kStrips.
class FormStrip : public FormFixture, public ::testing::WithParamInterface<StripRow>
{
};

// Each strip exists with its frame grid, and one frame is the control's size.
TEST_P(FormStrip, ImageExistsWithItsFrames)
{
    // Checks the widget named by the strip against its image file and frame count.
    addontest::expectStrip(form.get(), GetParam());
}

// Cases are named after their widgets, as with the form rows.
INSTANTIATE_TEST_SUITE_P(Strips, FormStrip, ::testing::ValuesIn(kStrips),
                         [](const ::testing::TestParamInfo<StripRow> &info) { return std::string(info.param.name); });

// Disabled, every dial draws the last frame of its strip (row 61), except the six gate dials,
// whose disabled row (62) lies past the strip, so that they draw nothing.
TEST_F(Form, OnlyTheSixGateDialsHaveTheirDisabledRowPastTheStrip)
{
    // The gate dials other than the threshold dial. Their disabled index is one past the end of
    // the 62-frame strip.
    const QSet<QString> gateDials{"gateRangeDial", "gateDecayDial", "gateAttackDial", "gateHoldDial", "gateFIlterFreq",
                                  "gateFIlterQ"};
    int dials = 0;
    // Every CDial under the form, including those in the send grid.
    for (CDial *dial : form->findChildren<CDial *>()) {
        EXPECT_EQ(dial->nSubImages(), 62) << dial->objectName().toStdString();
        // With 62 frames the rows run from 0 to 61, so 61 is the last frame and 62 lies past the
        // strip.
        EXPECT_EQ(dial->disabledImageIndex(), gateDials.contains(dial->objectName()) ? 62 : 61)
            << dial->objectName().toStdString();
        // Dials take focus by click only.
        EXPECT_EQ(dial->focusPolicy(), Qt::ClickFocus);
        ++dials;
    }
    // The 32 are HADial, HPFDial, seven gate dials, six compressor dials, 12 EQ band dials, eqAtt,
    // delayDial, delaySGain, faderStereoPan and faderBalance.
    EXPECT_EQ(dials, 32 + 24); // the form's dials (with the head-amp gain) and the send grid's
}

// The image collection: 145 images, each drawn with the frame grid its manifest line gives.
TEST(FormImages, CollectionHoldsEveryImageWithItsFrameGrid)
{
    // The image collection is registered before the manifest's entries are drawn.
    NSSelectedChannel::registerImages();
    QList<NS_Images::ImageEntry> entries;
    // The manifest's path comes from the KALO_SELCH_MANIFEST test path. ASSERT_NO_FATAL_FAILURE
    // ends the test if the reader hits a fatal failure, so nothing below runs on a partial list.
    ASSERT_NO_FATAL_FAILURE(addontest::readManifest(kalotest::qpath("KALO_SELCH_MANIFEST"), entries));
    EXPECT_EQ(entries.size(), 145);
    // Every entry must draw at its own size.
    ASSERT_NO_FATAL_FAILURE(addontest::expectDrawnAtTheirSize(entries));
    // Entries are indexed by image name for the lookups below.
    const auto names = addontest::byName(entries);
    // Every image named in the strip table must be in the collection.
    for (const StripRow &strip : kStrips)
        EXPECT_TRUE(names.contains(QString::fromLatin1(strip.image))) << strip.image;
    // Extra pictures checked by name: backgrounds, a disabled dial back and other images that no
    // strip row names, plus the +48v strip again.
    for (const char *picture : {"kalo_slch_bak.png", "kalo_slch_hagain_dial_bak_disabled.png", "kalo_slch_skb_red.png",
                                "kalo_slch_nsw_+48v.png", "kalo_slch_mix_num24.png", "kalo_slch_nsw_h_green.png"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(picture))) << picture;
}

// Every word on a button picture is whole: it fits its frame, less a pixel each side, at the
// generator's smallest lettering (5-pixel bold condensed sans), so no toggle shows a cut word.
TEST(FormImages, ButtonWordsFitTheirFrames)
{
    QList<NS_Images::ImageEntry> entries;
    ASSERT_NO_FATAL_FAILURE(addontest::readManifest(kalotest::qpath("KALO_SELCH_MANIFEST"), entries));
    // If this family is not installed, Qt picks a fallback font and the measured widths follow
    // that font instead.
    QFont smallest(QStringLiteral("DejaVu Sans Condensed"));
    smallest.setPixelSize(5);
    smallest.setBold(true);
    // Without hinting, advances are not snapped to whole pixels, so the widths stay fractional.
    smallest.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(smallest);
    // Every manifest entry is read, but only the words of button images are measured.
    for (const NS_Images::ImageEntry &e : entries) {
        // Images that are not buttons, and buttons whose shape is an arrow, are skipped.
        if (e.kind != NS_Images::ImageKind::Button || e.option(QStringLiteral("shape")).startsWith(QLatin1String("arrow-")))
            continue;
        // For example, a 41-pixel frame leaves 39 pixels for each word in the entry's text.
        for (const QString &word : e.words(QStringLiteral("text")))
            EXPECT_LE(metrics.horizontalAdvance(word), e.frameSize().width() - 2)
                << e.name.toStdString() << ": " << word.toStdString();
    }
}

} // namespace
