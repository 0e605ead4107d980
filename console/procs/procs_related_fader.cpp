// Related procedures of the faders: backup copy, partner, fader cue release and tracking-recall offset.
#include "console/engine/librarymapnames_p.h"
#include "console/procs/relatedjobs_p.h"
#include "console/procs/relatedprocs.h"

namespace NS_Procs {

using namespace NS_LibMap;

namespace {

// The element numbers one fader kind passes to the shared fader and tracking jobs.
struct FaderBinding
{
    std::uint32_t pairElement; // 0: the kind has no pairs
    std::uint32_t cueElement;
    std::uint32_t backupElement;
    std::uint32_t trackingElement;
    std::uint32_t referenceElement;
};

// The backup, partner and cue-release job runs before the tracking job; the result is 1 in all
// cases.
std::int32_t faderProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask, const FaderBinding &b)
{
    FaderProcCommon(elements, rec, mask, b.pairElement, b.cueElement, b.backupElement);
    TrackingProcCommon(elements, rec, mask, b.pairElement, b.trackingElement, b.referenceElement);
    return 1;
}

} // namespace

std::int32_t InputFaderProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    return faderProc(elements, rec, mask,
                     {kInputPair, kSetupCueInput, kBackupInputFader, kSetupTrackingRecallIn, kBackupTrackingInputFader});
}

std::int32_t MixFaderProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    return faderProc(elements, rec, mask,
                     {kMixPair, kSetupCueMix, kBackupMixFader, kSetupTrackingRecallMix, kBackupTrackingMixFader});
}

std::int32_t MatrixFaderProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    return faderProc(elements, rec, mask,
                     {kMatrixPair, kSetupCueMatrix, kBackupMatrixFader, kSetupTrackingRecallMatrix,
                      kBackupTrackingMatrixFader});
}

std::int32_t StereoFaderProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    return faderProc(elements, rec, mask,
                     {kStereoPair, kSetupCueStereo, kBackupStereoFader, kSetupTrackingRecallStereo,
                      kBackupTrackingStereoFader});
}

std::int32_t DCAFaderProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // DCA faders have no pair element, so 0 is passed for pairElement.
    return faderProc(elements, rec, mask,
                     {0, kSetupCueDCA, kBackupDCAFader, kSetupTrackingRecallDCA, kBackupTrackingDCAFader});
}

} // namespace NS_Procs
