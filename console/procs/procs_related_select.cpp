// Related procedures of the console surface: channel selection and section keys, layers, preview, short cuts, display pages, indicators and library status.
#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/cstackedcallback.h"
#include "console/engine/librarymapnames_p.h"
#include "console/engine/memutilities.h"
#include "console/procs/relatedjobs_p.h"
#include "console/procs/relatedprocs.h"

#include <initializer_list>

namespace NS_Procs {

using namespace NS_LibMap;

namespace {

namespace Key = P_kBackupKeySelect;
namespace Lib = P_kBackupLibrary;

// Selection numbering used by the key-select parameters: inputs are 0-63 (stereo input pairs from
// 48, effect return pairs from 56), and outputs follow from 64. Since kFirstMix + kFirstStereoOut
// = 96, the outputs fill 64-99 and the stereo outputs are 96-99.
constexpr std::uint32_t kEventPreview = 41;
constexpr std::uint32_t kFirstStereoInput = 48;
constexpr std::uint32_t kFirstFxReturn = 56;
constexpr std::uint32_t kFirstMix = 64;
// Output indices run 0-35: 0-23 are mixes, 24-31 are matrices and 32-35 are stereo. For example,
// output 28 is matrix 4.
constexpr std::uint32_t kFirstMatrixOut = 24; // output numbering: mixes, matrices, stereo
constexpr std::uint32_t kFirstStereoOut = 32;
constexpr std::uint32_t kOutputs = 36;
constexpr std::uint32_t kInputs = 64;
constexpr std::uint32_t kFirstStereo = 96;
constexpr std::uint32_t kIndicatorKeyInFollow = 7;

// Packs four characters into one word with the first character in the top byte. The array size of
// 5 allows for the string terminator, which is ignored.
constexpr std::uint32_t fourcc(const char (&c)[5])
{
    return std::uint32_t(std::uint8_t(c[0])) << 24 | std::uint32_t(std::uint8_t(c[1])) << 16
           | std::uint32_t(std::uint8_t(c[2])) << 8 | std::uint32_t(std::uint8_t(c[3]));
}

// Every key-select value lives on channel 0 of the key-select backup element.
std::int32_t key(CElement **elements, std::uint32_t param) { return readParam(elements, kBackupKeySelect, 0, param); }
void setKey(CElement **elements, std::uint32_t param, std::int32_t value, std::uint32_t mask)
{
    writeParam(elements, kBackupKeySelect, 0, param, value, mask);
}

bool previewOn(CElement **elements) { return elements[0]->GetMixer()->PreviewSwitchOn(); }

// Switches a cue through its full set path, so that its own procedure runs.
void setCue(CElement **elements, std::uint32_t element, std::uint32_t ch, std::int32_t on, std::uint32_t mask)
{
    // A missing element is skipped silently.
    if (CElement *e = elementOf(elements, element))
        e->SetIndParamAndDirty(ch, 0, on, mask, kPreviewAutomatic);
}

// Every cue of `element` that is on is announced and switched off.
void releaseCues(CElement **elements, std::uint32_t element, std::uint32_t mask)
{
    // Each channel's cue is parameter 0. The change record is announced before the cue is switched
    // off, so listeners see the channel that is going off.
    CElement *e = elementOf(elements, element);
    if (!e)
        return;
    for (std::uint32_t ch = 0; ch < e->GetNumChannels(); ++ch) {
        if (readParam(elements, element, ch, 0) == 0)
            continue;
        const ElemParamRec r{element, ch, 0, 0};
        RelatedChangeCallback(elements, &r, mask);
        setCue(elements, element, ch, 0, mask);
    }
}

// All four learn modes of one remote channel are cleared together.
void clearLearnModes(CElement **elements, std::uint32_t remote, std::uint32_t mask)
{
    namespace R = P_kSetupRemote;
    for (std::uint32_t p : {R::kSetupRemoteOnLearn, R::kSetupRemoteFdLearn, R::kSetupRemoteEncOnLearn,
                            R::kSetupRemoteEncLearn})
        writeParam(elements, kSetupRemote, remote, p, 0, mask);
}

// The side keys of a stereo input or effect return and the key-in cue that follows the selection.
void inputKeys(CElement **elements, std::uint32_t i, std::uint32_t mask)
{
    // Each side key covers a pair of channels, and the low bit picks the side. For example, input
    // 51 gives StereoIn1 + (51-48)/2 = StereoIn2 with value 1. This works only because both ranges
    // start on an even number.
    if (i >= kFirstStereoInput && i < kFirstFxReturn)
        setKey(elements, Key::kKeySelectStereoIn1 + (i - kFirstStereoInput) / 2, std::int32_t(i & 1u), mask);
    else if (i >= kFirstFxReturn && i < kInputs)
        setKey(elements, Key::kKeySelectFxRtn1 + (i - kFirstFxReturn) / 2, std::int32_t(i & 1u), mask);
    // Key-in cue following is active only while indicator channel 7 reads 1. Otherwise only the
    // side keys change.
    if (readParam(elements, kBackupIndicator, kIndicatorKeyInFollow, P_kBackupIndicator::kIndicator) != 1)
        return;
    // Any input below 56, including the stereo inputs, turns on its own key-in cue. Selecting an
    // effect return turns off every key-in cue that is on.
    if (i < kFirstFxReturn) {
        setCue(elements, kSetupCueKeyIn, i, 1, mask);
    } else if (i < kInputs) {
        CElement *e = elementOf(elements, kSetupCueKeyIn);
        for (std::uint32_t ch = 0; e && ch < e->GetNumChannels(); ++ch)
            if (readParam(elements, kSetupCueKeyIn, ch, 0) != 0)
                setCue(elements, kSetupCueKeyIn, ch, 0, mask);
    }
}

void stereoKey(CElement **elements, std::uint32_t n, std::uint32_t mask)
{
    // Stereo outputs pair up the same way: n=3 gives StereoB with value 1.
    setKey(elements, Key::kKeySelectStereoA + n / 2, std::int32_t(n & 1u), mask);
}

// Ends any active short cut and restores the layer it changed. Matrix short cuts had raised the
// mix layer to 1, so they restore 0. Mix short cuts had lowered it to 0, so they restore 1. Each
// flag is written only when it is set, which avoids needless writes.
void shortCutRelease(CElement **elements, std::uint32_t mask)
{
    namespace M = P_kBackupToMatrix;
    namespace X = P_kBackupToMix;
    if (readParam(elements, kBackupToMatrix, 0, M::kToMatrixShortCut) != 0)
        writeParam(elements, kBackupToMatrix, 0, M::kToMatrixShortCut, 0, mask);
    if (readParam(elements, kBackupToMatrix, 0, M::kToMatrixLayerChanged) != 0) {
        setKey(elements, Key::kKeySelectMixLayer, 0, mask);
        writeParam(elements, kBackupToMatrix, 0, M::kToMatrixLayerChanged, 0, mask);
    }
    if (readParam(elements, kBackupToMix, 0, X::kToMixShortCut) != 0)
        writeParam(elements, kBackupToMix, 0, X::kToMixShortCut, 0, mask);
    if (readParam(elements, kBackupToMix, 0, X::kToMixLayerChanged) != 0) {
        setKey(elements, Key::kKeySelectMixLayer, 1, mask);
        writeParam(elements, kBackupToMix, 0, X::kToMixLayerChanged, 0, mask);
    }
}

// The cast makes a negative selection large, so it counts as neither an input nor an output.
bool selectedIsInput(CElement **elements) { return std::uint32_t(key(elements, Key::kKeySelectSelCh)) < kFirstMix; }
bool selectedIsOutput(CElement **elements)
{
    const std::uint32_t s = std::uint32_t(key(elements, Key::kKeySelectSelCh));
    // Both bounds are needed: 64 + 36 = 100 marks the end of the outputs.
    return s >= kFirstMix && s < kFirstMix + kOutputs;
}

// A selected strip channel: its section key and index.
std::int32_t selectChannel(CElement **elements, std::uint32_t s, std::uint32_t mask)
{
    // mem_GetModuleCh maps the selected strip to a section kind and an index within that section.
    // A nonzero result is treated as failure: short cuts are still released, and 0 is returned.
    std::uint16_t kind = 0, index = 0;
    if (mem_GetModuleCh(s, &kind, &index) != 0) {
        shortCutRelease(elements, mask);
        return 0;
    }
    switch (kind) {
    // For inputs, the mix-minus input channel follows the selection, and so do the side keys.
    case 0:
        setKey(elements, Key::kKeySelectIn, index, mask);
        writeParam(elements, kBackupMixMinus, 0, P_kBackupMixMinus::kInputChannel, index, mask);
        inputKeys(elements, index, mask);
        break;
    case 1:
        setKey(elements, Key::kKeySelectMix, index, mask);
        writeParam(elements, kBackupMixMinus, 0, P_kBackupMixMinus::kMixChannel, index, mask);
        break;
    case 2:
        setKey(elements, Key::kKeySelectMatrix, index, mask);
        break;
    case 3:
        setKey(elements, Key::kKeySelectStereo, index, mask);
        stereoKey(elements, index, mask);
        break;
    // An unknown kind returns 0 and leaves short cuts untouched.
    default:
        return 0;
    }
    // Any output kind also updates the output key, using the strip number minus 64. For example,
    // strip 90 gives output 26, which is matrix 2.
    if (kind != 0)
        setKey(elements, Key::kKeySelectOut, std::int32_t(s - kFirstMix), mask);
    shortCutRelease(elements, mask);
    return 1;
}

// Output o (0-35) selected in its section; writeOut when the output key itself is not the change.
std::int32_t selectOutput(CElement **elements, std::uint32_t o, bool writeOut, std::uint32_t mask)
{
    // Out-of-range outputs return 0 before any key is written.
    if (o >= kOutputs)
        return 0;
    // Callers that arrive from the output key itself pass false, so that key is not written again.
    if (writeOut)
        setKey(elements, Key::kKeySelectOut, std::int32_t(o), mask);
    if (o < kFirstMatrixOut) {
        setKey(elements, Key::kKeySelectMix, o, mask);
    } else if (o < kFirstStereoOut) {
        setKey(elements, Key::kKeySelectMatrix, o - kFirstMatrixOut, mask);
    } else {
        setKey(elements, Key::kKeySelectStereo, o - kFirstStereoOut, mask);
        stereoKey(elements, o - kFirstStereoOut, mask);
    }
    // The strip selection moves only if an output is already selected. An input selection stays
    // where it is.
    if (selectedIsOutput(elements))
        setKey(elements, Key::kKeySelectSelCh, o + kFirstMix, mask);
    shortCutRelease(elements, mask);
    return 1;
}

// Turning preview on copies every element from index 1 up into preview memory and clears its dirty
// flags. It then mirrors the current faders and input pan into their backup elements. Turning
// preview off marks each element dirty from preview and restores each library channel's current
// value from its last value.
void previewSwitch(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    CMixerMemory *mixer = elements[0]->GetMixer();
    setKey(elements, Key::kKeySelectPreview, rec->value, mask);
    const std::uint32_t count = mixer->GetElementCount();
    if (rec->value != 0) {
        for (std::uint32_t e = 1; e < count; ++e)
            if (CElement *el = mixer->GetElement(e)) {
                el->CopyParamsToPreview();
                el->ResetAllParamDirty(NS_Engine::kAllConsumers);
            }
        struct Backup
        {
            std::uint32_t from, to, param;
        };
        static constexpr Backup kBackups[] = {
            {kInputFader, kBackupInputFader, 0}, {kInputPan, kBackupInputPan, P_kInputPan::kChannelPan},
            {kMixFader, kBackupMixFader, 0},     {kMatrixFader, kBackupMatrixFader, 0},
            {kStereoFader, kBackupStereoFader, 0}, {kDCAFader, kBackupDCAFader, 0}};
        // The table uses one parameter index for both source and backup, so the two pan indices
        // must agree.
        static_assert(int(P_kInputPan::kChannelPan) == int(P_kBackupInputPan::kChannelPan));
        for (const Backup &b : kBackups) {
            CElement *from = mixer->GetElement(b.from);
            for (std::uint32_t ch = 0; from && ch < from->GetNumChannels(); ++ch)
                writeParam(elements, b.to, ch, b.param, readParam(elements, b.from, ch, b.param), mask);
        }
    } else {
        for (std::uint32_t e = 1; e < count; ++e)
            if (CElement *el = mixer->GetElement(e))
                el->SetDirtyFromPreview(NS_Engine::kAllConsumers);
        CElement *lib = mixer->GetElement(kBackupLibrary);
        for (std::uint32_t ch = 0; lib && ch < lib->GetNumChannels(); ++ch)
            writeParam(elements, kBackupLibrary, ch, Lib::kLibNow, readParam(elements, kBackupLibrary, ch, Lib::kLibLast),
                       mask);
    }
    // In both directions, each library channel's undo status is marked dirty.
    if (CElement *lib = mixer->GetElement(kBackupLibrary))
        for (std::uint32_t ch = 0; ch < lib->GetNumChannels(); ++ch)
            lib->SetIndParamDirty(ch, Lib::kLibUndoStatus, mask);
    // The preview event is sent only when callbacks are enabled, a callback list exists and no
    // recall is in progress. word2 carries the new preview state.
    if (mixer->GetCallbackEnable() && !elements[0]->GetRecalling() && mixer->GetCallbacks()) {
        CallbackParams p;
        p.event = kEventPreview;
        p.mixer = mixer;
        p.word2 = rec->value;
        p.element = kBackupKeySelect;
        p.param = Key::kKeySelectPreview;
        mixer->GetCallbacks()->CallCallbacks(NS_Engine::kAllConsumers, p);
    }
}

// The mix layer flipped by a short cut, with the key-select procedure reacting as to a key.
void setMixLayer(CElement **elements, std::int32_t layer, std::uint32_t mask)
{
    setKey(elements, Key::kKeySelectMixLayer, layer, mask);
    if (CElement *k = elementOf(elements, kBackupKeySelect))
        k->DoRelatedProc(kBackupKeySelect, 0, Key::kKeySelectMixLayer, layer, mask);
}

// A write that reaches current memory also while preview is on.
void writeCurrent(CElement **elements, const ElemParamRec *rec, std::int32_t value, std::uint32_t mask)
{
    // The previous force-current flag is saved and restored, so nested callers keep their own
    // setting. Leaving it set would send later preview-time writes to current memory.
    CElement *door = elements[0];
    const bool force = door->GetForceCurrent();
    door->SetForceCurrent(true);
    writeParam(elements, rec->element, rec->channel, rec->param, value, mask);
    door->SetForceCurrent(force);
}

} // namespace

// Reacts to one key-select change by updating the dependent keys and parameters. The return is 0
// when an index is out of range or the selected strip cannot be resolved, and 1 otherwise.
std::int32_t KeySelectProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    const std::int32_t v = rec->value;
    const std::uint32_t uv = std::uint32_t(v);
    const std::int32_t prefByte = readParam(elements, kSetupPreferenceByte, 0, P_kSetupPreferenceByte::kPreference);
    switch (rec->param) {
    case Key::kKeySelectInLayer:
    case Key::kKeySelectStLayer: {
        const std::uint32_t meter =
            rec->param == Key::kKeySelectInLayer ? Key::kKeySelectLeftMeterLayer : Key::kKeySelectRightMeterLayer;
        // Preference 1 makes the meter layer copy the layer key. Preference 2 gives it the
        // opposite value: v=0 writes 1. Any other preference leaves it alone.
        if (prefByte == 1)
            setKey(elements, meter, v, mask);
        else if (prefByte == 2)
            setKey(elements, meter, v ^ 1, mask);
        return 1;
    }
    case Key::kKeySelectMixLayer:
        // Setup preference channel 21 set to 1 makes the meter layer follow the mix layer.
        if (readParam(elements, kSetupPreference, 21, P_kSetupPreference::kPreference) == 1)
            setKey(elements, Key::kKeySelectMeterLayer, v, mask);
        // A layer change made by hand cancels whichever short cut had set the other layer. Without
        // this, releasing the short cut would flip the layer back.
        if (v != 1 && readParam(elements, kBackupToMatrix, 0, P_kBackupToMatrix::kToMatrixShortCut) != 0) {
            writeParam(elements, kBackupToMatrix, 0, P_kBackupToMatrix::kToMatrixShortCut, 0, mask);
            writeParam(elements, kBackupToMatrix, 0, P_kBackupToMatrix::kToMatrixLayerChanged, 0, mask);
        }
        if (v == 1 && readParam(elements, kBackupToMix, 0, P_kBackupToMix::kToMixShortCut) != 0) {
            writeParam(elements, kBackupToMix, 0, P_kBackupToMix::kToMixShortCut, 0, mask);
            writeParam(elements, kBackupToMix, 0, P_kBackupToMix::kToMixLayerChanged, 0, mask);
        }
        return 1;
    case Key::kKeySelectLeftMeterLayer:
    case Key::kKeySelectRightMeterLayer:
        // Without preference 1 or 2, the two meter layers are kept equal by copying each change to
        // the other side.
        if (prefByte != 1 && prefByte != 2)
            setKey(elements,
                   rec->param == Key::kKeySelectLeftMeterLayer ? Key::kKeySelectRightMeterLayer
                                                               : Key::kKeySelectLeftMeterLayer,
                   v, mask);
        return 1;
    case Key::kKeySelectPeakHold:
        writeParam(elements, kSetupMeterSetup, 0, P_kSetupMeterSetup::kMeterSetupPeakHold, v, mask);
        return 1;
    case Key::kKeySelectSelCh:
        // Every strip selection goes through selectChannel, which also updates the section keys.
        return selectChannel(elements, uv, mask);
    case Key::kKeySelectIn:
        if (uv >= kInputs)
            return 0;
        // The strip selection follows the input key only while an input is selected.
        if (selectedIsInput(elements))
            setKey(elements, Key::kKeySelectSelCh, v, mask);
        inputKeys(elements, uv, mask);
        shortCutRelease(elements, mask);
        return 1;
    case Key::kKeySelectOut:
        return selectOutput(elements, uv, false, mask);
    case Key::kKeySelectMix:
        // Section indices are bounded by their section size (24 mixes, 8 matrices, 4 stereo) and
        // then turned into output numbers.
        return uv < kFirstMatrixOut ? selectOutput(elements, uv, true, mask) : 0;
    case Key::kKeySelectMatrix:
        return uv < kFirstStereoOut - kFirstMatrixOut ? selectOutput(elements, uv + kFirstMatrixOut, true, mask) : 0;
    case Key::kKeySelectStereo:
        return uv < kOutputs - kFirstStereoOut ? selectOutput(elements, uv + kFirstStereoOut, true, mask) : 0;
    case Key::kKeySelectStereoIn1:
    case Key::kKeySelectStereoIn2:
    case Key::kKeySelectStereoIn3:
    case Key::kKeySelectStereoIn4:
    case Key::kKeySelectFxRtn1:
    case Key::kKeySelectFxRtn2:
    case Key::kKeySelectFxRtn3:
    case Key::kKeySelectFxRtn4: {
        // This relies on the FxRtn keys being numbered after the StereoIn keys. Side value 1 picks
        // the odd channel. For example, StereoIn2 with v=1 gives 48 + 2 + 1 = 51.
        const bool fx = rec->param >= Key::kKeySelectFxRtn1;
        const std::uint32_t n = rec->param - (fx ? Key::kKeySelectFxRtn1 : Key::kKeySelectStereoIn1);
        const std::int32_t s = std::int32_t((fx ? kFirstFxReturn : kFirstStereoInput) + 2 * n + (v == 1 ? 1 : 0));
        setKey(elements, Key::kKeySelectSelCh, s, mask);
        setKey(elements, Key::kKeySelectIn, s, mask);
        writeParam(elements, kBackupMixMinus, 0, P_kBackupMixMinus::kInputChannel, s, mask);
        return 1;
    }
    case Key::kKeySelectStereoA:
    case Key::kKeySelectStereoB: {
        // StereoB with v=0 gives strip 98, which is stereo output 2.
        const std::uint32_t s = kFirstStereo + (rec->param == Key::kKeySelectStereoB ? 2 : 0) + (v == 1 ? 1 : 0);
        setKey(elements, Key::kKeySelectSelCh, std::int32_t(s), mask);
        setKey(elements, Key::kKeySelectStereo, std::int32_t(s - kFirstStereo), mask);
        return 1;
    }
    case Key::kKeySelectSelRmt1:
    case Key::kKeySelectSelRmt2:
    case Key::kKeySelectSelRmt3:
    case Key::kKeySelectSelRmt4:
        // The remote channel is the key's offset from SelRmt1.
        clearLearnModes(elements, rec->param - Key::kKeySelectSelRmt1, mask);
        return 1;
    case Key::kKeySelectMuteDCAGroup: {
        // Changing the group clears the assign number and every use-cue flag on channel 0.
        writeParam(elements, kBackupMuteDCAAssignNum, 0, P_kBackupMuteDCAAssignNum::kAssignNum, 0, mask);
        CElement *use = elementOf(elements, kBackupUseCue);
        for (std::uint32_t p = 0; use && p < use->GetNumParams(); ++p)
            writeParam(elements, kBackupUseCue, 0, p, 0, mask);
        return 1;
    }
    case Key::kKeySelectPreview:
        previewSwitch(elements, rec, mask);
        return 1;
    default:
        return 1;
    }
}

// Turning the mix short cut on drops the mix layer from 1 to 0 and records the change. Turning it
// off restores layer 1 only if this short cut was the one that changed it.
std::int32_t BackupToMixProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    namespace X = P_kBackupToMix;
    if (rec->param != X::kToMixShortCut)
        return 1;
    if (rec->value == 1) {
        if (key(elements, Key::kKeySelectMixLayer) == 1) {
            setMixLayer(elements, 0, mask);
            writeParam(elements, kBackupToMix, 0, X::kToMixLayerChanged, 1, mask);
        }
    } else if (readParam(elements, kBackupToMix, 0, X::kToMixLayerChanged) != 0) {
        setMixLayer(elements, 1, mask);
        writeParam(elements, kBackupToMix, 0, X::kToMixLayerChanged, 0, mask);
    }
    return 1;
}

std::int32_t BackupToMatrixProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    namespace M = P_kBackupToMatrix;
    if (rec->param != M::kToMatrixShortCut)
        return 1;
    if (rec->value == 1) {
        // The layer is raised only when the selection is below 96, which excludes the stereo
        // outputs, and the mix layer is 0.
        if (std::uint32_t(key(elements, Key::kKeySelectSelCh)) < kFirstStereo && key(elements, Key::kKeySelectMixLayer) == 0) {
            setMixLayer(elements, 1, mask);
            writeParam(elements, kBackupToMatrix, 0, M::kToMatrixLayerChanged, 1, mask);
        }
    } else if (readParam(elements, kBackupToMatrix, 0, M::kToMatrixLayerChanged) != 0) {
        setMixLayer(elements, 0, mask);
        writeParam(elements, kBackupToMatrix, 0, M::kToMatrixLayerChanged, 0, mask);
    }
    return 1;
}

// Handles page changes of the display. The stored page is treated as the page being left, and the
// incoming value as the page being entered. Leaving certain pages clears the cue, calibration or
// learn state that those pages hold.
std::int32_t BackupLCDProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    if (rec->param != P_kBackupLCD::kLCDCurrentPage)
        return 1;
    const std::uint32_t left = std::uint32_t(readParam(elements, kBackupLCD, 0, P_kBackupLCD::kLCDCurrentPage));
    const std::uint32_t next = std::uint32_t(rec->value);
    namespace U = P_kBackupUseCue;
    struct UseCuePage
    {
        std::uint32_t page, param;
    };
    static constexpr UseCuePage kUseCue[] = {{fourcc("IGRE"), U::kUseCueInEQ},
                                             {fourcc("IGRC"), U::kUseCueInComp},
                                             {fourcc("OGRE"), U::kUseCueOutEQ},
                                             {fourcc("OGRC"), U::kUseCueOutComp}};
    // Leaving one of these pages clears its matching use-cue flag.
    for (const UseCuePage &u : kUseCue)
        if (left == u.page)
            writeParam(elements, kBackupUseCue, 0, u.param, 0, mask);
    // Leaving the GEQP page without auto restore clears the fader assignment. Entering or leaving
    // it always marks the assignment dirty.
    if (left == fourcc("GEQP") || next == fourcc("GEQP")) {
        if (left == fourcc("GEQP") && key(elements, Key::kKeySelectGEQAutoRestore) == 0)
            setKey(elements, Key::kKeySelectGEQFaderAssign, 0, mask);
        if (CElement *k = elementOf(elements, kBackupKeySelect))
            k->SetIndParamDirty(0, Key::kKeySelectGEQFaderAssign, mask);
    }
    if (left == fourcc("MDME"))
        releaseCues(elements, kSetupCueExternal, mask);
    if (left == fourcc("IGTP"))
        releaseCues(elements, kSetupCueKeyIn, mask);
    if (left == fourcc("MDGP")) {
        CElement *g = elementOf(elements, kSetupGPICalibration);
        for (std::uint32_t ch = 0; g && ch < g->GetNumChannels(); ++ch)
            writeParam(elements, kSetupGPICalibration, ch, P_kSetupGPICalibration::kGPICalibOn, 0, mask);
    }
    if (left == fourcc("MDRM")) {
        CElement *r = elementOf(elements, kSetupRemote);
        for (std::uint32_t ch = 0; r && ch < r->GetNumChannels(); ++ch)
            clearLearnModes(elements, ch, mask);
    }
    // Cues are released only when moving from an effect page to a non-effect page. Moving between
    // the three effect pages keeps them.
    auto effectPage = [](std::uint32_t page) {
        return page == fourcc("EFFA") || page == fourcc("EFFL") || page == fourcc("EFFP");
    };
    if (effectPage(left) && !effectPage(next))
        releaseCues(elements, kSetupCueEffect, mask);
    return 1;
}

std::int32_t BackupIndicatorProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // While preview is on, indicator channels 2-9 are also written to current memory. All other
    // channels, and all writes outside preview, need no extra action.
    if (previewOn(elements) && rec->channel >= 2 && rec->channel <= 9)
        writeCurrent(elements, rec, rec->value, mask);
    return 1;
}

// Outside preview this does nothing. During preview, the listed undo and edit values are also
// written to current memory.
std::int32_t BackupLibraryProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    if (!previewOn(elements))
        return 1;
    switch (rec->param) {
    case Lib::kLibUndoStatus: {
        CElement *lib = elementOf(elements, kBackupLibrary);
        // Undo status combines bits: the new value is ORed with the value already in current
        // memory, and a missing library element counts as 0.
        const std::int32_t stored = lib ? lib->GetIndCurrentParam(rec->channel, rec->param, true) : 0;
        writeCurrent(elements, rec, stored | rec->value, mask);
        return 1;
    }
    case Lib::kLibStoreUndoNum:
    case Lib::kLibClearUndoNum:
    case Lib::kLibEditCopyStatus:
    case Lib::kLibEditUndoStatus:
    case Lib::kLibEditUndoNum:
        writeCurrent(elements, rec, rec->value, mask);
        return 1;
    default:
        return 1;
    }
}

} // namespace NS_Procs
