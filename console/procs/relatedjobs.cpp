// Shared jobs of the related-parameter procedures and the fader family that binds them per channel kind.
#include "console/procs/relatedjobs_p.h"

#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/cstackedcallback.h"
#include "console/engine/librarymapnames_p.h"

#include <algorithm>

namespace NS_Procs {

using namespace NS_LibMap;

namespace {

// Parameter 0 is read as the pair flag of pair elements, the cue state of cue elements and the
// reference position of the tracking reference element.
constexpr std::uint32_t kParam0 = 0;
// A fader position indexes GetFadDBTable, so TrackingProcCommon drops any position outside 0 to
// 1023.
constexpr std::uint32_t kFaderPositions = 1024;
// The clamp keeps offsets within plus or minus 1500 hundredths. After division by 10, the written
// offset stays within plus or minus 150.
constexpr std::int32_t kTrackingLimit = 1500; // hundredths of a dB

// The link families; slots of absent kinds repeat the first.
constexpr LinkInfoRec kLinkInfos[kLinkFamilyCount] = {
    {kSceneInputLink, P_kSceneInputLink::kLinkEnableComp, 1, {kInputCompLink, kInputCompLink, kInputCompLink}, 0,
     {kInputComp, kInputComp, kInputComp}, {kInputCompPair, kInputCompPair, kInputCompPair}},
    {kSceneInputLink, P_kSceneInputLink::kLinkEnableEQ, 1, {kInputEQLink, kInputEQLink, kInputEQLink}, 0,
     {kInputHPF, kInputHPF, kInputHPF}, {kInputPair, kInputPair, kInputPair}},
    {kSceneInputLink, P_kSceneInputLink::kLinkEnableEQ, 1, {kInputEQLink, kInputEQLink, kInputEQLink}, 0,
     {kInputEQ, kInputEQ, kInputEQ}, {kInputPair, kInputPair, kInputPair}},
    {kSceneOutputLink, P_kSceneOutputLink::kLinkEnableComp, 3, {kMixCompLink, kMatrixCompLink, kStereoCompLink}, 0,
     {kMixComp, kMatrixComp, kStereoComp}, {kMixCompPair, kMatrixCompPair, kStereoCompPair}},
    {kSceneOutputLink, P_kSceneOutputLink::kLinkEnableEQ, 3, {kMixEQLink, kMatrixEQLink, kStereoEQLink}, 0,
     {kMixEQ, kMatrixEQ, kStereoEQ}, {kMixPair, kMatrixPair, kStereoPair}},
    {kSceneOutputLink, P_kSceneOutputLink::kLinkEnableComp, 3, {kMatrixCompLink, kMixCompLink, kStereoCompLink}, 0,
     {kMatrixComp, kMixComp, kStereoComp}, {kMatrixCompPair, kMixCompPair, kStereoCompPair}},
    {kSceneOutputLink, P_kSceneOutputLink::kLinkEnableEQ, 3, {kMatrixEQLink, kMixEQLink, kStereoEQLink}, 0,
     {kMatrixEQ, kMixEQ, kStereoEQ}, {kMatrixPair, kMixPair, kStereoPair}},
    {kSceneOutputLink, P_kSceneOutputLink::kLinkEnableComp, 3, {kStereoCompLink, kMixCompLink, kMatrixCompLink}, 0,
     {kStereoComp, kMixComp, kMatrixComp}, {kStereoCompPair, kMixCompPair, kMatrixCompPair}},
    {kSceneOutputLink, P_kSceneOutputLink::kLinkEnableEQ, 3, {kStereoEQLink, kMixEQLink, kMatrixEQLink}, 0,
     {kStereoEQ, kMixEQ, kMatrixEQ}, {kStereoPair, kMixPair, kMatrixPair}},
    {kSceneOutputLink, P_kSceneOutputLink::kLinkEnableGEQ, 1, {kGEQ, kGEQ, kGEQ}, P_kGEQ::kGEQLink,
     {kGEQ, kGEQ, kGEQ}, {kGEQ, kGEQ, kGEQ}},
};

// The link group of channel ch in the family's kind; 0 when not linked.
std::uint32_t linkGroup(CElement **elements, const LinkInfoRec &info, std::uint32_t kind, std::uint32_t ch)
{
    // The stored value is cast to unsigned, so a negative reading becomes a large group number
    // that linkEnabled rejects.
    return std::uint32_t(readParam(elements, info.linkElement[kind], ch, info.linkParam));
}

bool linkEnabled(CElement **elements, const LinkInfoRec &info, std::uint32_t group)
{
    // Group numbers run from 1 to 32, and 0 means the channel is unlinked.
    if (group == 0 || group > 32 || info.kinds == 0)
        return false;
    // The enable mask is read from channel 0 of the enable element. Group g is enabled by bit g-1,
    // so group 3 needs bit 2 (value 4).
    const std::uint32_t mask = std::uint32_t(readParam(elements, info.enableElement, 0, info.enableParam));
    return (mask >> (group - 1)) & 1u;
}

// The walk visits every channel of one kind in group, writes the value to each channel's target,
// and pulls in the pair partner of each paired channel. When the partner belongs to another group
// not yet visited, it recurses into that group. The recursion ends because each group is entered
// only while its bit is clear. For example, channel 4 in group 2 paired with channel 5 in group 7
// first writes group 2, then recurses to write group 7.
void LinkPairJobSub(CElement **elements, const ElemParamRec *rec, std::uint32_t mask, const LinkInfoRec &info,
                    std::uint32_t group, std::uint32_t kind, std::uint32_t *visited)
{
    const std::uint32_t channels = channelsOf(elements, info.linkElement[kind]);
    for (std::uint32_t c = 0; c < channels; ++c) {
        if (linkGroup(elements, info, kind, c) != group)
            continue;
        if (group < 32)
            *visited |= 1u << group;
        writeParam(elements, info.targetElement[kind], c, rec->param, rec->value, mask);
        if (readParam(elements, info.pairElement[kind], c, kParam0) == 0)
            continue;
        // The partner is the other channel of the even/odd pair: 4 pairs with 5, and 5 pairs with
        // 4.
        const std::uint32_t m = linkGroup(elements, info, kind, c ^ 1u);
        // A paired partner in no group follows as a pair: "group 0" is every unlinked channel.
        if (m == 0) {
            writeParam(elements, info.targetElement[kind], c ^ 1u, rec->param, rec->value, mask);
            continue;
        }
        const bool seen = m < 32 ? (*visited >> m) & 1u : true;
        // A partner in the same group is left to the loop itself, which reaches it anyway.
        if (!seen && m != group)
            LinkPairJobSub(elements, rec, mask, info, m, kind, visited);
    }
}

} // namespace

// There is no range check, so family must be below kLinkFamilyCount.
const LinkInfoRec &linkInfo(ELinkFamily family) { return kLinkInfos[family]; }

// Every element ID is resolved through the mixer of elements[0], which must be non-null. Callers
// treat a null result as an absent element.
CElement *elementOf(CElement **elements, std::uint32_t element)
{
    return elements[0]->GetMixer()->GetElement(element);
}

std::uint32_t channelsOf(CElement **elements, std::uint32_t element)
{
    CElement *e = elementOf(elements, element);
    // An absent element counts as zero channels, so loops over it do nothing.
    return e ? e->GetNumChannels() : 0;
}

std::uint32_t surroundBusCount(std::int32_t mode)
{
    static constexpr std::uint32_t kBuses[4] = {0, 4, 6, 7};
    // Modes 0 to 3 give 0, 4, 6 and 7 buses, so mode 2 gives 6. Any other mode gives 0.
    return mode >= 0 && mode < 4 ? kBuses[mode] : 0;
}

SurroundBuses surroundBuses(CElement **elements, std::int32_t mode)
{
    const bool upper = readParam(elements, kSetupSurrBusGroup, 0, P_kSetupSurrBusGroup::kSurrBusGroup) != 0;
    // The first bus is 8 when kSurrBusGroup is nonzero and 0 otherwise. For example, a set group
    // with mode 1 gives {8, 4}.
    return {upper ? 8u : 0u, surroundBusCount(mode)};
}

std::int32_t timeCodeFrames(std::int32_t rate)
{
    static constexpr std::int32_t kFrames[6] = {30, 30, 29, 29, 25, 24};
    // Rates 0 to 5 map to 30, 30, 29, 29, 25 and 24 frames. An out-of-range rate falls back to
    // index 0, giving 30.
    return kFrames[rate >= 0 && rate < 6 ? rate : 0];
}

std::int32_t readParam(CElement **elements, std::uint32_t element, std::uint32_t ch, std::uint32_t param)
{
    CElement *e = elementOf(elements, element);
    // An absent element reads as 0, so callers cannot tell it apart from a stored zero.
    return e ? e->GetIndParamCore(ch, param, kPreviewAutomatic) : 0;
}

std::int32_t writeParam(CElement **elements, std::uint32_t element, std::uint32_t ch, std::uint32_t param,
                        std::int32_t value, std::uint32_t mask)
{
    // Every related write goes through elements[0]->SetRelatedParam with the element ID, and its
    // status is returned as is.
    return elements[0]->SetRelatedParam(element, ch, param, value, mask);
}

// The value is copied to the partner channel only when the parameter has a nonzero pair-copy kind
// and the channel's pair flag is set. The result is true only when that write returns
// NS_Engine::kDone.
bool PairJob(CElement **elements, const ElemParamRec *rec, std::uint32_t mask, std::uint32_t pairElement,
             std::uint32_t pairParam)
{
    CElement *e = elementOf(elements, rec->element);
    if (!e || e->GetIndPairCopyParamKind(rec->param) == 0)
        return false;
    if (readParam(elements, pairElement, rec->channel, pairParam) == 0)
        return false;
    return writeParam(elements, rec->element, rec->channel ^ 1u, rec->param, rec->value, mask) == NS_Engine::kDone;
}

std::int32_t PairJobCurrent(CElement **elements, const ElemParamRec *rec, std::uint32_t mask,
                            std::uint32_t pairElement, std::uint32_t pairParam)
{
    CElement *pair = elementOf(elements, pairElement);
    // Unlike PairJob, this checks the channel against the pair element's channel count and reads
    // the current parameter rather than the stored one.
    if (!pair || rec->channel >= pair->GetNumChannels() || pair->GetIndCurrentParam(rec->channel, pairParam, false) == 0)
        return 0;
    return writeParam(elements, rec->element, rec->channel ^ 1u, rec->param, rec->value, mask);
}

// Gang mode 3 writes the same value to both channels. Mode 1 moves the partner by the same amount,
// clamped to the partner's range. Mode 2 moves the partner the opposite way and cancels the move
// if the partner would leave its range. Any other mode does nothing.
void GangJob(CElement **elements, ElemParamRec *rec, std::uint32_t mask, std::uint32_t gangParam)
{
    CElement *e = elementOf(elements, rec->element);
    if (!e)
        return;
    const std::int32_t mode = readParam(elements, rec->element, rec->channel, gangParam);
    const std::uint32_t partner = rec->channel ^ 1u;
    if (mode == 3) {
        writeParam(elements, rec->element, rec->channel, rec->param, rec->value, mask);
        writeParam(elements, rec->element, partner, rec->param, rec->value, mask);
        return;
    }
    if (mode != 1 && mode != 2)
        return;
    // The stored value is read before either write, so delta is measured against the channel's old
    // value.
    const std::int32_t stored = readParam(elements, rec->element, rec->channel, rec->param);
    std::int32_t delta = rec->value - stored;
    if (delta == 0)
        return;
    const std::int32_t lo = e->GetIndParamMin(rec->param, partner);
    const std::int32_t hi = e->GetIndParamMax(rec->param, partner);
    const std::int32_t p = readParam(elements, rec->element, partner, rec->param);
    if (mode == 1) {
        // Example: stored 10, new 16 and partner 95 with a maximum of 100. The sum clamps to 100,
        // so delta becomes 5, the channel gets 15 and the partner gets 100.
        delta = std::clamp(p + delta, lo, hi) - p;
    } else if (p - delta < lo || p - delta > hi) {
        // Example: stored 10, new 16 and partner 3 with a minimum of 0. Since 3 - 6 < 0, delta
        // becomes 0 and both channels are rewritten unchanged.
        delta = 0;
    }
    // rec->value is updated so the caller sees the value actually applied.
    rec->value = stored + delta;
    writeParam(elements, rec->element, rec->channel, rec->param, rec->value, mask);
    writeParam(elements, rec->element, partner, rec->param, mode == 1 ? p + delta : p - delta, mask);
}

// The partner moves opposite to the channel. Unlike gang mode 2, delta is clipped to the partner's
// range rather than cancelled. Only the partner is written here, and the adjusted value is handed
// back through rec->value.
void BalanceJob(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    CElement *e = elementOf(elements, rec->element);
    if (!e)
        return;
    const std::int32_t stored = readParam(elements, rec->element, rec->channel, rec->param);
    std::int32_t delta = rec->value - stored;
    if (delta == 0)
        return;
    const std::uint32_t partner = rec->channel ^ 1u;
    const std::int32_t lo = e->GetIndParamMin(rec->param, partner);
    const std::int32_t hi = e->GetIndParamMax(rec->param, partner);
    const std::int32_t p = readParam(elements, rec->element, partner, rec->param);
    // Example: stored 0, new 10 and partner 5 with a minimum of 0. Delta is clipped to 5, so
    // rec->value becomes 5 and the partner becomes 0.
    if (p - delta < lo)
        delta = p - lo;
    else if (p - delta > hi)
        delta = p - hi;
    rec->value = stored + delta;
    writeParam(elements, rec->element, partner, rec->param, p - delta, mask);
}

void ToMatrixJob(CElement **elements, const ElemParamRec *rec, std::uint32_t mask, std::uint32_t sourcePairElement)
{
    // The parameter number is the destination matrix; it must name a matrix channel.
    if (rec->param >= channelsOf(elements, kMatrixPair) || readParam(elements, kMatrixPair, rec->param, kParam0) == 0)
        return;
    // The paired matrix is param ^ 1. A send to matrix 2 is also written to matrix 3 on the same
    // channel.
    writeParam(elements, rec->element, rec->channel, rec->param ^ 1u, rec->value, mask);
    // For a paired source, such as channel 6, channel 7 gets both matrix sends as well.
    if (readParam(elements, sourcePairElement, rec->channel, kParam0) != 0) {
        writeParam(elements, rec->element, rec->channel ^ 1u, rec->param, rec->value, mask);
        writeParam(elements, rec->element, rec->channel ^ 1u, rec->param ^ 1u, rec->value, mask);
    }
}

void LinkOnJob(CElement **elements, const ElemParamRec *rec, std::uint32_t mask, const LinkInfoRec &info)
{
    // A value of 0 joins no group, so nothing is copied.
    if (rec->value == 0)
        return;
    // The search stops at the first channel, over all kinds, whose link parameter equals the new
    // group. All of that channel's target parameters are then copied onto the switched channel in
    // the kind-0 target element.
    for (std::uint32_t kind = 0; kind < info.kinds && kind < 3; ++kind) {
        const std::uint32_t channels = channelsOf(elements, info.linkElement[kind]);
        for (std::uint32_t c = 0; c < channels; ++c) {
            if (readParam(elements, info.linkElement[kind], c, rec->param) != rec->value)
                continue;
            CElement *to = elementOf(elements, info.targetElement[0]);
            const std::uint32_t params = to ? to->GetNumParams() : 0;
            for (std::uint32_t p = 0; p < params; ++p)
                writeParam(elements, info.targetElement[0], rec->channel, p,
                           readParam(elements, info.targetElement[kind], c, p), mask);
            return;
        }
    }
}

void LinkJob(CElement **elements, const ElemParamRec *rec, std::uint32_t mask, const LinkInfoRec &info)
{
    // The group is looked up in kind 0. The value is then written to every channel of every kind
    // in that group, including the changed channel itself.
    const std::uint32_t group = linkGroup(elements, info, 0, rec->channel);
    if (!linkEnabled(elements, info, group))
        return;
    for (std::uint32_t kind = 0; kind < info.kinds && kind < 3; ++kind) {
        const std::uint32_t channels = channelsOf(elements, info.linkElement[kind]);
        for (std::uint32_t c = 0; c < channels; ++c)
            if (linkGroup(elements, info, kind, c) == group)
                writeParam(elements, info.targetElement[kind], c, rec->param, rec->value, mask);
    }
}

void LinkPairJob(CElement **elements, const ElemParamRec *rec, std::uint32_t mask, const LinkInfoRec &info,
                 std::uint32_t pairElement, std::uint32_t pairParam)
{
    const std::uint32_t group = linkGroup(elements, info, 0, rec->channel);
    // When the channel is unlinked, or its group is disabled, the job falls back to plain pair
    // copying.
    if (!linkEnabled(elements, info, group)) {
        PairJob(elements, rec, mask, pairElement, pairParam);
        return;
    }
    // One visited mask is shared across all kinds, so a group walked in one kind counts as seen in
    // the later ones.
    std::uint32_t visited = 0;
    for (std::uint32_t kind = 0; kind < info.kinds && kind < 3; ++kind)
        LinkPairJobSub(elements, rec, mask, info, group, kind, &visited);
}

void CopyElementParams(CElement **elements, std::uint32_t element, std::uint32_t from, std::uint32_t to,
                       std::uint32_t mask)
{
    CElement *e = elementOf(elements, element);
    if (!e || from >= e->GetNumChannels() || to >= e->GetNumChannels())
        return;
    // Values are set directly on the element with SetIndParamAndDirty rather than through
    // SetRelatedParam.
    for (std::uint32_t p = 0; p < e->GetNumParams(); ++p)
        e->SetIndParamAndDirty(to, p, e->GetIndParamCore(from, p, kPreviewAutomatic), mask, kPreviewAutomatic);
}

void FaderProcCommon(CElement **elements, const ElemParamRec *rec, std::uint32_t mask, std::uint32_t pairElement,
                     std::uint32_t cueElement, std::uint32_t backupElement)
{
    // The backup element mirrors every fader move. A pairElement of 0 means the kind has no
    // pairing.
    writeParam(elements, backupElement, rec->channel, rec->param, rec->value, mask);
    if (pairElement != 0 && readParam(elements, pairElement, rec->channel, kParam0) != 0) {
        writeParam(elements, rec->element, rec->channel ^ 1u, rec->param, rec->value, mask);
        writeParam(elements, backupElement, rec->channel ^ 1u, rec->param, rec->value, mask);
    }
    CElement *fader = elementOf(elements, rec->element);
    CElement *cue = elementOf(elements, cueElement);
    // The cue is released only when the setup's kFaderCueRelease is on, the fader is not in
    // preview, the new value is nonzero and the channel's cue is on.
    if (!fader || !cue || readParam(elements, kSetupCue, 0, P_kSetupCue::kFaderCueRelease) == 0
        || fader->IsPreviewState() || rec->value == 0 || readParam(elements, cueElement, rec->channel, kParam0) == 0)
        return;
    // The cue's related procedure runs with value 0 before the cue parameter itself is written as
    // 0.
    cue->DoRelatedProc(cueElement, rec->channel, kParam0, 0, mask);
    writeParam(elements, cueElement, rec->channel, kParam0, 0, mask);
}

void TrackingProcCommon(CElement **elements, const ElemParamRec *rec, std::uint32_t mask, std::uint32_t pairElement,
                        std::uint32_t trackingElement, std::uint32_t referenceElement)
{
    const std::int16_t *table = elements[0]->GetFadDBTable();
    // Nothing is written while the offset lock is on, while tracking is off for the channel, or
    // when there is no dB table.
    if (readParam(elements, kSetupTrackingRecallMaster, 0, P_kSetupTrackingRecallMaster::kTrackingOffsetLock) != 0
        || readParam(elements, trackingElement, rec->channel, P_kSetupTrackingRecallIn::kTrackingOn) == 0 || !table)
        return;
    const std::int32_t reference = readParam(elements, referenceElement, rec->channel, kParam0);
    // Positions come from memory; one outside the table gives no offset rather than a wild read.
    if (rec->value < 0 || std::uint32_t(rec->value) >= kFaderPositions || reference < 0
        || std::uint32_t(reference) >= kFaderPositions)
        return;
    std::int32_t offset;
    // A fader at position 0 gives the full -1500 offset, unless the reference is also 0.
    if (rec->value == 0)
        offset = reference != 0 ? -kTrackingLimit : 0;
    else
        offset = std::clamp(std::int32_t(table[rec->value]) - std::int32_t(table[reference]), -kTrackingLimit,
                            kTrackingLimit);
    // Example: table values of -500 and -1200 give an offset of 700 and 70 tenths. An offset of
    // -125 gives -12.
    const std::int32_t tenths = offset / 10; // truncates toward zero
    writeParam(elements, trackingElement, rec->channel, P_kSetupTrackingRecallIn::kTrackingOffset, tenths, mask);
    // A paired channel's partner gets the same offset.
    if (pairElement != 0 && readParam(elements, pairElement, rec->channel, kParam0) != 0)
        writeParam(elements, trackingElement, rec->channel ^ 1u, P_kSetupTrackingRecallIn::kTrackingOffset, tenths,
                   mask);
}

void RelatedChangeCallback(CElement **elements, const ElemParamRec *rec, std::uint32_t mask)
{
    CMixerMemory *mixer = elements[0]->GetMixer();
    // Nothing is sent unless the element's callbacks are enabled and the mixer has a callback
    // list.
    if (!elements[0]->GetCallbackEnable() || !mixer->GetCallbacks())
        return;
    CallbackParams p;
    p.event = 45;
    p.mixer = mixer;
    p.word2 = rec->value;
    p.element = rec->element;
    p.param = rec->param;
    p.channel = rec->channel;
    // word6 is the value stored when the callback runs, read back through readParam, while word2
    // carries the requested value.
    p.word6 = std::uint32_t(readParam(elements, rec->element, rec->channel, rec->param));
    mixer->GetCallbacks()->CallCallbacks(mask, p);
}

} // namespace NS_Procs
