// Scene post-recall and post-store: audible states, tracking-recall faders, cue release and copy, linked libraries, indicators.
#include "console/engine/ccollectionbase.h"
#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/cstackedcallback.h"
#include "console/engine/libraryitemlists.h"
#include "console/engine/librarymapnames_p.h"
#include "console/engine/memutilities.h"
#include "console/procs/faderlaw.h"
#include "console/procs/procs_initial.h"
#include "console/procs/relatedjobs_p.h"
#include "console/procs/sceneprocs.h"

#include <initializer_list>

namespace NS_Procs {

using namespace NS_LibMap;

namespace {

// Runs the follow-up work after a scene is recalled or stored, all through the shared element
// array. ScenePostRecallProc works through a fixed sequence. It copies on states into active
// backups, shifts tracked faders by their offsets and then may clear those offsets, and releases
// fader cues. It then recalls linked libraries, refreshes selective-recall counts and LCR
// indicators, copies cue-on to paired channels, and marks remote elements dirty. The kKinds table
// lets one loop serve inputs, mixes, matrices, stereo and DCAs. ScenePostStoreProc only resets an
// undo status after a store to scene kLastScene.
constexpr std::uint16_t kFromBuffer = 0xFFFF;
// Event code passed to callbacks after each linked library recall that returns zero.
constexpr std::uint32_t kEventLinkedRecall = 42;
constexpr std::uint32_t kLastScene = 500;

// Element ids for one channel category; a zero in on or active marks a category without that
// element, as in the DCA row, and SetActiveOnRecalled skips it.
struct Kind
{
    std::uint32_t tracking, pair, fader, reference, cue, fadeTime, on, active;
};
constexpr Kind kKinds[] = {
    {kSetupTrackingRecallIn, kInputPair, kInputFader, kBackupTrackingInputFader, kSetupCueInput, kInputFadeTime, kInputOn,
     kBackupActiveInputOn},
    {kSetupTrackingRecallMix, kMixPair, kMixFader, kBackupTrackingMixFader, kSetupCueMix, kMixFadeTime, kMixOn,
     kBackupActiveMixOn},
    {kSetupTrackingRecallMatrix, kMatrixPair, kMatrixFader, kBackupTrackingMatrixFader, kSetupCueMatrix, kMatrixFadeTime,
     kMatrixOn, kBackupActiveMatrixOn},
    {kSetupTrackingRecallStereo, kStereoPair, kStereoFader, kBackupTrackingStereoFader, kSetupCueStereo, kStereoFadeTime,
     kStereoOn, kBackupActiveStereoOn},
    {kSetupTrackingRecallDCA, 0, kDCAFader, kBackupTrackingDCAFader, kSetupCueDCA, kDCAFadeTime, 0, 0},
};

// Writes one parameter and marks it dirty with automatic preview; does nothing when the element is
// absent.
void setFull(CElement **elements, std::uint32_t e, std::uint32_t ch, std::uint32_t p, std::int32_t v, std::uint32_t mask)
{
    if (CElement *el = elementOf(elements, e))
        el->SetIndParamAndDirty(ch, p, v, mask, kPreviewAutomatic);
}

// For each channel whose tracking parameter 0 equals 1, shifts the recalled fader by the tracking
// offset and then records the unshifted position as the reference. For example, with table[v] =
// -200 and offset 3, the target level is -170, and the fader moves to the highest index whose
// level does not exceed it.
void TrackingFaderJob(CElement **elements, const Kind &k, std::uint32_t mask)
{
    const std::int16_t *table = elements[0]->GetFadDBTable();
    // Without a dB table no channel is touched, not even its reference.
    if (!table)
        return;
    const bool globalOn = readParam(elements, kSetupTrackingRecallMaster, 0, 0) != 0;
    CElement *fader = elementOf(elements, k.fader);
    // Clamping to the shorter element keeps every channel index valid in both.
    const std::uint32_t n = std::min(channelsOf(elements, k.tracking), channelsOf(elements, k.fader));
    for (std::uint32_t ch = 0; fader && ch < n; ++ch) {
        if (readParam(elements, k.tracking, ch, 0) != 1)
            continue;
        const std::int32_t v = readParam(elements, k.fader, ch, 0);
        const std::int32_t o = readParam(elements, k.tracking, ch, 1);
        // The position comes from memory; one outside the table is left alone.
        if (globalOn && v > 0 && v < 1024 && o != 0 && SceneDeliverFilter(elements, k.fader, 0, ch, 0)) {
            // Each offset unit is ten table units; the search snaps the shifted level back to a
            // fader index.
            const std::int32_t p = SerachFromFaderTable(table, table[v] + 10 * o);
            if (p != v) {
                writeParam(elements, k.fader, ch, 0, p, mask);
                if (p == readParam(elements, k.reference, ch, 0))
                    fader->ResetIndParamDirty(ch, 0, 1);
            }
        }
        // Runs for every tracking-enabled channel, even when no offset was applied.
        writeParam(elements, k.reference, ch, 0, v, mask);
    }
}

// For channels with cue on and a nonzero fader, runs the cue element's related proc with value 0
// when any of fade level-on, fade time or start offset is zero.
void FaderCueReleaseJob(CElement **elements, const Kind &k, std::uint32_t mask)
{
    CElement *cue = elementOf(elements, k.cue);
    const std::uint32_t n = std::min(channelsOf(elements, k.cue), channelsOf(elements, k.fader));
    for (std::uint32_t ch = 0; cue && ch < n; ++ch) {
        if (readParam(elements, k.cue, ch, 0) == 0 || readParam(elements, k.fader, ch, 0) == 0)
            continue;
        namespace F = P_kInputFadeTime;
        if (readParam(elements, k.fadeTime, ch, F::kFadeLevelOn) == 0 || readParam(elements, k.fadeTime, ch, F::kFadeTime) == 0
            || readParam(elements, k.fadeTime, ch, F::kFadeStartOffset) == 0)
            cue->DoRelatedProc(k.cue, ch, 0, 0, mask);
    }
}

// Paired channels differ only in bit 0, so cue-on on paired channel 4 turns on 5, and 5 turns on
// 4. Cues are only turned on, never off.
void CopyCueOnToAnother(CElement **elements, std::uint32_t cue, std::uint32_t pair, std::uint32_t mask)
{
    const std::uint32_t n = std::min(channelsOf(elements, cue), channelsOf(elements, pair));
    for (std::uint32_t c = 0; c < n; ++c)
        if (readParam(elements, cue, c, 0) != 0 && readParam(elements, pair, c, 0) != 0)
            setFull(elements, cue, c ^ 1u, 0, 1, mask);
}

// For each link, recalls or undoes the linked library entry. A link that is off or has number zero
// only copies the recall undo buffer for the record's variant and channel.
void linkedLibraries(CElement **elements, const LibParamRec *rec, std::uint32_t mask, bool undo)
{
    struct Link
    {
        std::uint32_t element, library;
    };
    static constexpr Link kLinks[] = {{kSceneInPatchLink, 1}, {kSceneOutPatchLink, 2}, {kSceneHALink, 11}};
    namespace L = P_kSceneInPatchLink;
    CMixerMemory *mixer = elements[0]->GetMixer();
    CLibraryBase *scenes = elements[0]->GetLibrary(NS_LibraryStore::kLibScene);
    // The previous enable state is saved so it is restored afterwards rather than forced on.
    const bool callbacks = scenes ? scenes->GetCallbackEnable() : false;
    if (scenes)
        scenes->SetCallbackEnable(false);
    for (const Link &l : kLinks) {
        CLibraryBase *lib = elements[0]->GetLibrary(l.library);
        if (!lib)
            continue;
        const std::int32_t on = readParam(elements, l.element, 0, L::kLinkOn);
        const std::int32_t no = readParam(elements, l.element, 0, L::kLinkNo);
        if (on == 0 || no == 0) {
            lib->CopyRecallUndoBuffer(rec->variant, rec->channel, undo, mask);
            continue;
        }
        std::int32_t res;
        if (!undo) {
            // Link numbers are 1-based: kLinkNo 3 recalls entry 2. Bit 15 is set when the element
            // reports GetForceCurrent.
            std::uint16_t word = std::uint16_t(no - 1);
            if (elements[0]->GetForceCurrent())
                word |= 0x8000;
            res = lib->Recall(0, 0, word, mask, false);
        } else {
            res = lib->RecallUndo(mask, false);
        }
        // Only a recall returning zero notifies callbacks, with the library id, the 0-based entry
        // and the scene number.
        if (res == 0 && mixer->GetCallbacks()) {
            CallbackParams p;
            p.event = kEventLinkedRecall;
            p.mixer = mixer;
            p.word2 = std::int32_t(l.library);
            p.element = std::uint32_t(no - 1);
            p.param = 0;
            p.channel = rec->number;
            mixer->GetCallbacks()->CallCallbacks(mask, p);
        }
    }
    // After a forward recall, every library whose link is on gets its edit flag cleared. This
    // checks kLinkOn only, so it applies even when kLinkNo was zero.
    if (!undo)
        for (const Link &l : kLinks)
            if (readParam(elements, l.element, 0, L::kLinkOn) != 0)
                setFull(elements, kBackupLibrary, l.library, P_kBackupLibrary::kLibEditFlag, 0, mask);
    if (scenes)
        scenes->SetCallbackEnable(callbacks);
}

} // namespace

// Binary search over a 1024-entry table assumed ascending. It returns the exact index, else the
// highest index below the level. A level above table[1023] gives 1023 and one below table[0] gives
// 0. For example, table[5] = -100 and table[6] = -90 with level -95 gives 5.
std::int32_t SerachFromFaderTable(const std::int16_t *table, std::int32_t level)
{
    if (level > table[1023])
        return 1023;
    std::int32_t lo = 0, hi = 1023, best = 0;
    while (lo <= hi) {
        const std::int32_t mid = (lo + hi) / 2;
        if (table[mid] == level)
            return mid;
        if (table[mid] < level) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

void SetActiveOnRecalled(CElement **elements, std::uint32_t mask)
{
    const bool preview = elements[0]->IsPreviewState();
    for (const Kind &k : kKinds) {
        if (!k.on)
            continue;
        for (std::uint32_t ch = 0; ch < channelsOf(elements, k.on); ++ch) {
            // In preview the on parameter is copied as is; otherwise mem_GetActiveOn is reduced to
            // 0 or 1.
            const std::int32_t v = preview ? readParam(elements, k.on, ch, 0) : (mem_GetActiveOn(elements, k.on, ch) != 0 ? 1 : 0);
            writeParam(elements, k.active, ch, 0, v, mask);
        }
    }
}

void ScenePostRecallProc(CElement **elements, LibParamRec *rec, std::uint32_t mask, bool undo, bool fromRecall)
{
    // A null record does nothing; the kFromBuffer record is handled only when reached from a
    // recall.
    if (!rec || (rec->number == kFromBuffer && !fromRecall))
        return;
    SetActiveOnRecalled(elements, mask);
    elements[0]->SetGroupPairEnable(true);
    // Recalling scene 0 while preference channel 20 is 1 puts every input fader at unity.
    if (rec->number == 0 && readParam(elements, kSetupPreference, 20, P_kSetupPreference::kPreference) == 1)
        for (std::uint32_t ch = 0; ch < channelsOf(elements, kInputFader); ++ch)
            setFull(elements, kInputFader, ch, P_kInputFader::kFader, NS_FaderLaw::kUnityLevel, mask);
    if (!undo)
        for (const Kind &k : kKinds)
            TrackingFaderJob(elements, k, mask);
    if (readParam(elements, kSetupTrackingRecallMaster, 0, 0) == 0 && readParam(elements, kSetupTrackingRecallMaster, 0, 1) == 0)
        for (const Kind &k : kKinds)
            for (std::uint32_t ch = 0; ch < channelsOf(elements, k.tracking); ++ch)
                writeParam(elements, k.tracking, ch, P_kSetupTrackingRecallIn::kTrackingOffset, 0, mask);
    if (readParam(elements, kSetupCue, 0, P_kSetupCue::kFaderCueRelease) != 0)
        for (const Kind &k : kKinds)
            FaderCueReleaseJob(elements, k, mask);
    linkedLibraries(elements, rec, mask, undo);
    SelectiveRecallInitialProc(elements);
    // Both parameters of every selective-recall count channel are marked dirty without changing
    // their values.
    if (CElement *counts = elementOf(elements, kBackupNumSelectiveRecall))
        for (std::uint32_t ch = 0; ch < counts->GetNumChannels(); ++ch)
            for (std::uint32_t p : {0u, 1u})
                counts->SetIndParamDirty(ch, p, mask);
    // Indicator channel 0 covers inputs and 1 covers mixes; each becomes 1 if any LCR channel is
    // nonzero, else 0.
    for (const auto &[lcr, channel] : {std::pair<std::uint32_t, std::uint32_t>{kInputLCR, 0}, {kMixLCR, 1}}) {
        setFull(elements, kBackupIndicator, channel, 0, 0, mask);
        for (std::uint32_t ch = 0; ch < channelsOf(elements, lcr); ++ch)
            if (readParam(elements, lcr, ch, 0) != 0) {
                setFull(elements, kBackupIndicator, channel, 0, 1, mask);
                break;
            }
    }
    // Cue-on copying runs only when kCueLast is zero. A kCueActive of 4 covers mix, matrix and
    // stereo, and values other than 1, 2 and 4 copy nothing.
    if (readParam(elements, kSetupCue, 0, P_kSetupCue::kCueLast) == 0) {
        switch (readParam(elements, kSetupCue, 0, P_kSetupCue::kCueActive)) {
        case 1: CopyCueOnToAnother(elements, kSetupCueKeyIn, kInputGatePair, mask); break;
        case 2: CopyCueOnToAnother(elements, kSetupCueInput, kInputPair, mask); break;
        case 4:
            CopyCueOnToAnother(elements, kSetupCueMix, kMixPair, mask);
            CopyCueOnToAnother(elements, kSetupCueMatrix, kMatrixPair, mask);
            CopyCueOnToAnother(elements, kSetupCueStereo, kStereoPair, mask);
            break;
        default: break;
        }
    }
    CLibraryBase *scenes = elements[0]->GetLibrary(NS_LibraryStore::kLibScene);
    // The scene library's recall exception bits are removed from the mask; with no scene library
    // the full mask is used.
    const std::uint32_t remoteMask = mask & ~(scenes ? scenes->GetRecallDirtyFlagException() : 0u);
    for (std::uint32_t e : {std::uint32_t(kRemoteOn), std::uint32_t(kRemoteFader), std::uint32_t(kRemoteEncoderOn),
                            std::uint32_t(kRemoteEncoder)})
        if (CElement *el = elementOf(elements, e))
            el->SetElementDirty(remoteMask);
    // Cleared last, after TrackingFaderJob has consulted SceneDeliverFilter.
    ClearDeliverMaskAll(elements);
}

void ScenePostStoreProc(CElement **elements, LibParamRec *rec, std::uint32_t mask)
{
    namespace L = P_kBackupLibrary;
    // Only a store to scene kLastScene proceeds; a status of 1 is reset to 0, and other values
    // stay.
    if (!rec || rec->number != kLastScene)
        return;
    if (readParam(elements, kBackupLibrary, 0, L::kLibEditUndoStatus) == 1)
        setFull(elements, kBackupLibrary, 0, L::kLibEditUndoStatus, 0, mask);
}

} // namespace NS_Procs
