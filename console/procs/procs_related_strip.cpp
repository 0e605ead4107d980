// Related procedures of the channel strip: pairs, comp and EQ pairing and links, gate, gangs, balance, on, mutes, DCAs, sends to matrices.
#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"
#include "console/engine/memutilities.h"
#include "console/procs/faderlaw.h"
#include "console/procs/relatedjobs_p.h"
#include "console/procs/relatedprocs.h"

namespace NS_Procs {

using namespace NS_LibMap;

namespace {

// Index 0 holds the pair flag, the DCA assignment word, the balance value, the group parameter
// handled as an on switch and the active-on state.
constexpr std::uint32_t kParam0 = 0;
// DCA assignments are an eight-bit mask, with bit d meaning DCA d.
constexpr std::uint32_t kDCACount = 8;

// Indexes kKinds; kKindCount also sizes it.
enum EKind { kKindInput, kKindMix, kKindMatrix, kKindStereo, kKindCount };

// The strip elements of one channel kind.
struct StripKind
{
    // Pair element: parameter 0 is nonzero when the channel is paired with ch ^ 1.
    std::uint32_t pair;
    std::uint32_t compPair;
    std::uint32_t compLink;
    std::uint32_t comp;
    std::uint32_t eqLink;
    std::uint32_t eq;
    std::uint32_t on;
    // Element that receives the audible state SetActiveOn computes from the on element.
    std::uint32_t activeOn;
    std::uint32_t dca;
    // Link families passed to linkInfo for the comp and EQ link jobs.
    ELinkFamily compFamily;
    ELinkFamily eqFamily;
};

// The order must match EKind, because kinds are looked up as kKinds[kind].
constexpr StripKind kKinds[kKindCount] = {
    {kInputPair, kInputCompPair, kInputCompLink, kInputComp, kInputEQLink, kInputEQ, kInputOn, kBackupActiveInputOn,
     kInputDCA, kLinkInputComp, kLinkInputEQ},
    {kMixPair, kMixCompPair, kMixCompLink, kMixComp, kMixEQLink, kMixEQ, kMixOn, kBackupActiveMixOn, kMixDCA,
     kLinkMixComp, kLinkMixEQ},
    {kMatrixPair, kMatrixCompPair, kMatrixCompLink, kMatrixComp, kMatrixEQLink, kMatrixEQ, kMatrixOn,
     kBackupActiveMatrixOn, kMatrixDCA, kLinkMatrixComp, kLinkMatrixEQ},
    {kStereoPair, kStereoCompPair, kStereoCompLink, kStereoComp, kStereoEQLink, kStereoEQ, kStereoOn,
     kBackupActiveStereoOn, kStereoDCA, kLinkStereoComp, kLinkStereoEQ},
};

bool paired(CElement **elements, std::uint32_t pairElement, std::uint32_t ch)
{
    // No element or channel bound is checked here. A nonzero parameter 0 means ch and ch ^ 1 are
    // paired.
    return readParam(elements, pairElement, ch, kParam0) != 0;
}

void writePartner(CElement **elements, const ElemParamRec *rec, std::uint32_t mask)
{
    writeParam(elements, rec->element, rec->channel ^ 1u, rec->param, rec->value, mask);
}

// The same change on another channel.
ElemParamRec onChannel(const ElemParamRec *rec, std::uint32_t ch) { return {rec->element, ch, rec->param, rec->value}; }

std::int32_t compPairProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask, const StripKind &k)
{
    // Turning pairing on copies this channel's comp link and comp settings onto the partner, so
    // pairing channel 6 copies 6 into 7. The pair flag is mirrored in either state.
    if (rec->value == 1) {
        CopyElementParams(elements, k.compLink, rec->channel, rec->channel ^ 1u, mask);
        CopyElementParams(elements, k.comp, rec->channel, rec->channel ^ 1u, mask);
    }
    writePartner(elements, rec, mask);
    return 1;
}

std::int32_t compLinkProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask, const StripKind &k)
{
    // The link job runs for this channel and, when comp-paired, for the partner with the same
    // value. PairJob for the comp pair runs last.
    const LinkInfoRec &info = linkInfo(k.compFamily);
    LinkOnJob(elements, rec, mask, info);
    if (paired(elements, k.compPair, rec->channel)) {
        const ElemParamRec partner = onChannel(rec, rec->channel ^ 1u);
        LinkOnJob(elements, &partner, mask, info);
    }
    PairJob(elements, rec, mask, k.compPair, kParam0);
    return 1;
}

std::int32_t compProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask, const StripKind &k)
{
    // kCompLink mirrors to the partner unconditionally, before the general link and pair
    // propagation.
    if (rec->param == P_kInputComp::kCompLink)
        writePartner(elements, rec, mask);
    LinkPairJob(elements, rec, mask, linkInfo(k.compFamily), k.compPair, kParam0);
    return 1;
}

std::int32_t eqLinkProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask, const StripKind &k, bool input)
{
    // Input EQ links also join the HPF link family, and that job runs before the EQ family's.
    auto joinOn = [&](const ElemParamRec *r) {
        if (input)
            LinkOnJob(elements, r, mask, linkInfo(kLinkInputHPF));
        LinkOnJob(elements, r, mask, linkInfo(k.eqFamily));
    };
    joinOn(rec);
    // Pairing is checked on the channel pair element here, not on a comp pair.
    if (paired(elements, k.pair, rec->channel)) {
        const ElemParamRec partner = onChannel(rec, rec->channel ^ 1u);
        joinOn(&partner);
    }
    PairJob(elements, rec, mask, k.pair, kParam0);
    return 1;
}

// Parameters kEQFlat clears, in order, for input and matrix EQs (23 parameters) and for mix and
// stereo EQs (43 parameters).
constexpr std::uint32_t kFlatShort[] = {P_kInputEQ::kEQ1HPFOn, P_kInputEQ::kEQ4LPFOn, P_kInputEQ::kEQ1G,
                                        P_kInputEQ::kEQ2G, P_kInputEQ::kEQ3G, P_kInputEQ::kEQ4G};
// The long list walks every fourth parameter from the first gain, which passes kEQ8LPFOn again.
constexpr std::uint32_t kFlatLong[] = {P_kMixEQ::kEQ1HPFOn, P_kMixEQ::kEQ4LPFOn, P_kMixEQ::kEQ5HPFOn,
                                       P_kMixEQ::kEQ8LPFOn, P_kMixEQ::kEQ1G,     P_kMixEQ::kEQ2G,
                                       P_kMixEQ::kEQ3G,     P_kMixEQ::kEQ4G,     P_kMixEQ::kEQ8LPFOn,
                                       P_kMixEQ::kEQ5G,     P_kMixEQ::kEQ6G,     P_kMixEQ::kEQ7G,
                                       P_kMixEQ::kEQ8G};

std::int32_t eqProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask, const StripKind &k, EKind kind)
{
    const LinkInfoRec &info = linkInfo(k.eqFamily);
    // Every parameter except kEQFlat goes through link and pair propagation only.
    if (rec->param != P_kInputEQ::kEQFlat) {
        LinkPairJob(elements, rec, mask, info, k.pair, kParam0);
        return 1;
    }
    // kEQFlat is a command: the gains and filters are cleared, the switch itself is never stored.
    const std::int32_t value = rec->value;
    CElement *door = elements[0];
    const bool recalling = door->GetRecalling();
    // The recalling flag of elements[0] is cleared while the clears run, and restored after them.
    door->SetRecalling(false);
    // Each cleared parameter is written 0 on this channel and then propagated through linked and
    // paired channels like an ordinary change.
    auto clear = [&](std::uint32_t element, std::uint32_t param, const LinkInfoRec &family) {
        const ElemParamRec r{element, rec->channel, param, 0};
        writeParam(elements, element, rec->channel, param, 0, mask);
        LinkPairJob(elements, &r, mask, family, k.pair, kParam0);
    };
    // Input EQs also switch the separate HPF element off, through the HPF link family.
    if (kind == kKindInput)
        clear(kInputHPF, P_kInputHPF::kEQHPFOn, linkInfo(kLinkInputHPF));
    // Input and matrix EQs use the short list, and mix and stereo EQs use the long one.
    if (kind == kKindInput || kind == kKindMatrix) {
        for (std::uint32_t p : kFlatShort)
            clear(rec->element, p, info);
    } else {
        for (std::uint32_t p : kFlatLong)
            clear(rec->element, p, info);
    }
    door->SetRecalling(recalling);
    // The record's value and parameter are set back to the command before 0 is returned.
    rec->value = value;
    rec->param = P_kInputEQ::kEQFlat;
    return 0;
}

std::int32_t lcrProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask, std::uint32_t pairElement,
                     std::uint32_t indicatorChannel)
{
    // Pair propagation always runs first. Only the LCR on switch then touches the indicator.
    PairJob(elements, rec, mask, pairElement, kParam0);
    if (rec->param != P_kInputLCR::kLCROn)
        return 1;
    // Turning LCR on sets the indicator channel to 1.
    if (rec->value != 0) {
        writeParam(elements, kBackupIndicator, indicatorChannel, P_kBackupIndicator::kIndicator, 1, mask);
        return 1;
    }
    // Turning it off clears the indicator only when no other channel still has LCR on. For
    // example, if channels 3 and 9 are on and 3 turns off, 9 keeps the indicator at 1.
    const std::uint32_t channels = channelsOf(elements, rec->element);
    for (std::uint32_t c = 0; c < channels; ++c)
        if (c != rec->channel && readParam(elements, rec->element, c, P_kInputLCR::kLCROn) != 0)
            return 1;
    writeParam(elements, kBackupIndicator, indicatorChannel, P_kBackupIndicator::kIndicator, 0, mask);
    return 1;
}

// On switches, mute safes, mute assignments and group parameter 0: partner first, then the channel,
// each followed by its audible state.
std::int32_t onProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask, const StripKind &k)
{
    // The partner is written and refreshed first. This channel's value is then written here too,
    // so SetActiveOn reads the new value from memory.
    if (paired(elements, k.pair, rec->channel)) {
        writePartner(elements, rec, mask);
        SetActiveOn(elements, k.on, k.activeOn, rec->channel ^ 1u, mask);
    }
    writeParam(elements, rec->element, rec->channel, rec->param, rec->value, mask);
    SetActiveOn(elements, k.on, k.activeOn, rec->channel, mask);
    return 1;
}

std::int32_t groupProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask, const StripKind &k)
{
    // Only group parameter 0 is handled as an on switch; other group parameters return 1 with no
    // writes.
    return rec->param == 0 ? onProc(elements, rec, mask, k) : 1;
}

// Adds the DCA assignments of `element` (every channel but `skip`) to counts.
void countDCA(CElement **elements, std::uint32_t element, std::uint32_t skip, std::uint32_t *counts)
{
    const std::uint32_t channels = channelsOf(elements, element);
    for (std::uint32_t c = 0; c < channels; ++c) {
        // Passing ~0u as skip counts every channel.
        if (c == skip)
            continue;
        // Bit d counts toward DCA d. For example, an assignment of 0b101 adds one each to DCAs 0
        // and 2.
        const std::uint32_t assign = std::uint32_t(readParam(elements, element, c, kParam0));
        for (std::uint32_t d = 0; d < kDCACount; ++d)
            counts[d] += (assign >> d) & 1u;
    }
}

std::int32_t dcaProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask, EKind kind)
{
    const StripKind &k = kKinds[kind];
    // The partner is written before counting, so its new assignment is included.
    if (paired(elements, k.pair, rec->channel))
        writePartner(elements, rec, mask);
    std::uint32_t counts[kDCACount] = {};
    // This channel is skipped and its new value added from the record, because its own write only
    // happens after the counts.
    countDCA(elements, k.dca, rec->channel, counts);
    for (std::uint32_t d = 0; d < kDCACount; ++d)
        counts[d] += (std::uint32_t(rec->value) >> d) & 1u;
    // Mix, matrix and stereo assignments share one output count, while inputs are counted on their
    // own. The kind already counted is skipped.
    if (kind != kKindInput)
        for (int other = kKindMix; other < kKindCount; ++other)
            if (other != kind)
                countDCA(elements, kKinds[other].dca, ~0u, counts);
    // Inputs write kDCAAssignIn and output kinds write kDCAAssignOut, one count per DCA channel.
    const std::uint32_t param = kind == kKindInput ? P_kDCAAssignNum::kDCAAssignIn : P_kDCAAssignNum::kDCAAssignOut;
    for (std::uint32_t d = 0; d < kDCACount; ++d)
        writeParam(elements, kDCAAssignNum, d, param, std::int32_t(counts[d]), mask);
    writeParam(elements, rec->element, rec->channel, rec->param, rec->value, mask);
    // Runs after the write, so every recomputed audible state sees the new assignment.
    SetActiveOnAll(elements, mask);
    return 1;
}


using NS_FaderLaw::kUnityLevel;
constexpr std::uint32_t kMixes = 24;
constexpr std::uint32_t kInputs = 64;

// Send parameters of mix m in kInputToMix: on, position, level.
constexpr std::uint32_t sendOn(std::uint32_t m) { return P_kInputToMix::kMix1On + 3 * m; }
constexpr std::uint32_t sendPos(std::uint32_t m) { return P_kInputToMix::kMix1Pos + 3 * m; }
constexpr std::uint32_t sendLevel(std::uint32_t m) { return P_kInputToMix::kMix1Level + 3 * m; }
// The asserts pin the three-per-mix stride that the helpers rely on. For example, mix 2's on
// parameter is kMix1On + 6.
static_assert(P_kInputToMix::kMix1Pos == P_kInputToMix::kMix1On + 1
              && P_kInputToMix::kMix1Level == P_kInputToMix::kMix1On + 2
              && P_kInputToMix::kMix2On == P_kInputToMix::kMix1On + 3);

// The sends of every input to one mix when the mix becomes fixed (1) or variable (0).
void applyMixType(CElement **elements, std::uint32_t mix, std::int32_t fixed, std::uint32_t mask)
{
    CElement *pans = elementOf(elements, kInputToMixPan);
    // Pan indices in kInputToMixPan are per mix pair, so mixes 4 and 5 both use index 2.
    const std::uint32_t q = mix / 2;
    for (std::uint32_t i = 0; i < kInputs; ++i) {
        // p is the input's partner channel, consulted for follow-pan and fixed-mix pan.
        const std::uint32_t p = i ^ 1u;
        const std::int32_t mode = readParam(elements, kInputPan, i, P_kInputPan::kPanMode);
        const std::int32_t channelPan = readParam(elements, kInputPan, i, P_kInputPan::kChannelPan);
        // Position is always reset. A variable mix gets level 0 with the send on, and a fixed mix
        // gets the send off at unity.
        writeParam(elements, kInputToMix, i, sendPos(mix), 0, mask);
        std::int32_t pan = 0;
        if (fixed == 0) {
            writeParam(elements, kInputToMix, i, sendLevel(mix), 0, mask);
            writeParam(elements, kInputToMix, i, sendOn(mix), 1, mask);
            // The channel pan is used when this input follows pan, or when its partner follows and
            // the mode is 3. Otherwise a paired input not in mode 3 is panned to a limit, odd
            // inputs to the maximum and even inputs to the minimum. All other inputs get 0.
            if (readParam(elements, kInputToMix, i, P_kInputToMix::kFollowPan) == 1
                || (readParam(elements, kInputToMix, p, P_kInputToMix::kFollowPan) == 1 && mode == 3))
                pan = channelPan;
            else if (mode != 3 && paired(elements, kInputPair, i) && pans)
                pan = (i & 1u) ? pans->GetIndParamMax(q, i) : pans->GetIndParamMin(q, i);
        } else {
            writeParam(elements, kInputToMix, i, sendOn(mix), 0, mask);
            writeParam(elements, kInputToMix, i, sendLevel(mix), kUnityLevel, mask);
            // For a fixed mix, the channel pan carries over only when both partners set fixed-mix
            // pan and the mode is 3; otherwise the pan is 0.
            if (readParam(elements, kInputToMix, i, P_kInputToMix::kFixedMixPan) == 1
                && readParam(elements, kInputToMix, p, P_kInputToMix::kFixedMixPan) == 1 && mode == 3)
                pan = channelPan;
        }
        writeParam(elements, kInputToMixPan, i, q, pan, mask);
    }
}

} // namespace

void SetActiveOn(CElement **elements, std::uint32_t onElement, std::uint32_t activeElement, std::uint32_t ch,
                 std::uint32_t mask)
{
    CElement *door = elements[0];
    // The force-current flag of elements[0] is set for this write and its earlier state restored
    // afterward.
    const bool force = door->GetForceCurrent();
    door->SetForceCurrent(true);
    // mem_GetActiveOn is reduced to 1 or 0 before being stored in parameter 0 of the active
    // element.
    writeParam(elements, activeElement, ch, kParam0, mem_GetActiveOn(elements, onElement, ch) != 0 ? 1 : 0, mask);
    door->SetForceCurrent(force);
}

void SetActiveOnAll(CElement **elements, std::uint32_t mask)
{
    // Refreshes every channel of all four kinds, with channel counts taken from each on element.
    for (const StripKind &k : kKinds) {
        const std::uint32_t channels = channelsOf(elements, k.on);
        for (std::uint32_t c = 0; c < channels; ++c)
            SetActiveOn(elements, k.on, k.activeOn, c, mask);
    }
}

std::int32_t PairProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    const std::uint32_t e = rec->element;
    const std::uint32_t partner = rec->channel ^ 1u;
    // Unpairing parameter 0 zeroes the shared pan index of every input for a mix pair, and both
    // channels' balance for mix, matrix or stereo pairs. Input pairs have no balance here.
    if (rec->param == 0 && rec->value == 0) {
        if (e == kMixPair) {
            const std::uint32_t inputs = channelsOf(elements, kInputToMixPan);
            for (std::uint32_t i = 0; i < inputs; ++i)
                writeParam(elements, kInputToMixPan, i, rec->channel / 2, 0, mask);
        }
        const std::uint32_t balance = e == kMixPair ? kMixBalance : e == kMatrixPair ? kMatrixBalance
                                                                 : e == kStereoPair ? kStereoBalance : 0;
        if (balance) {
            writeParam(elements, balance, rec->channel, kParam0, 0, mask);
            writeParam(elements, balance, partner, kParam0, 0, mask);
        }
    }
    // The pair flag is mirrored in every case.
    writePartner(elements, rec, mask);
    // Any value of 0 also clears both channels' comp-pair flags, plus the gate-pair flags for
    // inputs.
    if (rec->value == 0) {
        auto clearBoth = [&](std::uint32_t element) {
            writeParam(elements, element, rec->channel, kParam0, 0, mask);
            writeParam(elements, element, partner, kParam0, 0, mask);
        };
        if (e == kInputPair) {
            clearBoth(kInputGatePair);
            clearBoth(kInputCompPair);
        } else if (e == kMixPair) {
            clearBoth(kMixCompPair);
        } else if (e == kMatrixPair) {
            clearBoth(kMatrixCompPair);
        } else if (e == kStereoPair) {
            clearBoth(kStereoCompPair);
        }
    }
    return 1;
}

std::int32_t InputPairProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // Each pair element's own changes propagate to the paired channel through PairJob.
    PairJob(elements, rec, mask, kInputPair, kParam0);
    return 1;
}

std::int32_t MixPairProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    PairJob(elements, rec, mask, kMixPair, kParam0);
    return 1;
}

std::int32_t MatrixPairProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    PairJob(elements, rec, mask, kMatrixPair, kParam0);
    return 1;
}

std::int32_t StereoPairProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    PairJob(elements, rec, mask, kStereoPair, kParam0);
    return 1;
}

std::int32_t InputCompPairProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return compPairProc(e, r, m, kKinds[kKindInput]); }
std::int32_t MixCompPairProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return compPairProc(e, r, m, kKinds[kKindMix]); }
std::int32_t MatrixCompPairProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return compPairProc(e, r, m, kKinds[kKindMatrix]); }
std::int32_t StereoCompPairProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return compPairProc(e, r, m, kKinds[kKindStereo]); }

std::int32_t InputCompLinkProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return compLinkProc(e, r, m, kKinds[kKindInput]); }
std::int32_t MixCompLinkProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return compLinkProc(e, r, m, kKinds[kKindMix]); }
std::int32_t MatrixCompLinkProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return compLinkProc(e, r, m, kKinds[kKindMatrix]); }
std::int32_t StereoCompLinkProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return compLinkProc(e, r, m, kKinds[kKindStereo]); }

std::int32_t InputCompProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return compProc(e, r, m, kKinds[kKindInput]); }
std::int32_t MixCompProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return compProc(e, r, m, kKinds[kKindMix]); }
std::int32_t MatrixCompProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return compProc(e, r, m, kKinds[kKindMatrix]); }
std::int32_t StereoCompProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return compProc(e, r, m, kKinds[kKindStereo]); }

std::int32_t InputEQLinkProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return eqLinkProc(e, r, m, kKinds[kKindInput], true); }
std::int32_t MixEQLinkProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return eqLinkProc(e, r, m, kKinds[kKindMix], false); }
std::int32_t MatrixEQLinkProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return eqLinkProc(e, r, m, kKinds[kKindMatrix], false); }
std::int32_t StereoEQLinkProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return eqLinkProc(e, r, m, kKinds[kKindStereo], false); }

std::int32_t InputHPFProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    LinkPairJob(elements, rec, mask, linkInfo(kLinkInputHPF), kInputPair, kParam0);
    return 1;
}

std::int32_t InputEQProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return eqProc(e, r, m, kKinds[kKindInput], kKindInput); }
std::int32_t MixEQProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return eqProc(e, r, m, kKinds[kKindMix], kKindMix); }
std::int32_t MatrixEQProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return eqProc(e, r, m, kKinds[kKindMatrix], kKindMatrix); }
std::int32_t StereoEQProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return eqProc(e, r, m, kKinds[kKindStereo], kKindStereo); }

std::int32_t InputGatePairProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    const std::uint32_t ch = rec->channel;
    const std::int32_t keyIn = readParam(elements, kSetupCueKeyIn, ch, P_kSetupCueKeyIn::kCueOn);
    // Pairing copies the gate settings and the cue key-in switch to the partner.
    if (rec->value == 1) {
        CopyElementParams(elements, kInputGate, ch, ch ^ 1u, mask);
        writeParam(elements, kSetupCueKeyIn, ch ^ 1u, P_kSetupCueKeyIn::kCueOn, keyIn, mask);
        // While cue is active, the selected channel's cue key-in is run again through its related
        // proc with its stored value.
        if (readParam(elements, kSetupCue, 0, P_kSetupCue::kCueActive) == 1) {
            const std::uint32_t sel =
                std::uint32_t(readParam(elements, kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectSelCh));
            // The selected channel comes from memory and is bound-checked against the cue element
            // before use.
            if (CElement *cue = elementOf(elements, kSetupCueKeyIn); cue && sel < cue->GetNumChannels())
                cue->DoRelatedProc(kSetupCueKeyIn, sel, P_kSetupCueKeyIn::kCueOn,
                                   readParam(elements, kSetupCueKeyIn, sel, P_kSetupCueKeyIn::kCueOn), mask);
        }
    } else if (keyIn != 0) {
        writeParam(elements, kSetupCueKeyIn, ch ^ 1u, P_kSetupCueKeyIn::kCueOn, 0, mask);
    }
    writePartner(elements, rec, mask);
    return 1;
}

std::int32_t InputGateProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // Propagated twice: once keyed on the gate-link parameter of kInputGate and once on the
    // gate-pair element.
    PairJob(elements, rec, mask, kInputGate, P_kInputGate::kGateLink);
    PairJob(elements, rec, mask, kInputGatePair, kParam0);
    return 1;
}

std::int32_t InputAttProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // The gang switch mirrors to the partner, and attenuator values go through GangJob keyed on
    // it. Any other parameter returns 0.
    if (rec->param == P_kInputAttenuator::kAttGang) {
        writePartner(elements, rec, mask);
        return 1;
    }
    if (rec->param == P_kInputAttenuator::kAtt) {
        GangJob(elements, rec, mask, P_kInputAttenuator::kAttGang);
        return 1;
    }
    return 0;
}

std::int32_t DelayProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    switch (rec->param) {
    // Delay follows the same gang scheme as the attenuator. Unhandled parameters return 0.
    case P_kInputDelay::kDelayGang:
        writePartner(elements, rec, mask);
        return 1;
    case P_kInputDelay::kDelayTime:
        GangJob(elements, rec, mask, P_kInputDelay::kDelayGang);
        return 1;
    case P_kInputDelay::kDelayOn: {
        std::uint32_t pairElement = 0;
        CElement *e = elementOf(elements, rec->element);
        // The on switch uses the pair element the delay element reports for it, and falls back to
        // a plain partner write when none is reported.
        if (e && e->GetIndPairElement(P_kInputDelay::kDelayOn, &pairElement) == NS_Engine::kDone)
            PairJob(elements, rec, mask, pairElement, kParam0);
        else
            writePartner(elements, rec, mask);
        return 1;
    }
    default:
        return 0;
    }
}

std::int32_t BalanceProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    BalanceJob(elements, rec, mask);
    return 1;
}

// Input LCR drives indicator channel 0, and mix LCR drives channel 1.
std::int32_t InputLCRProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return lcrProc(e, r, m, kInputPair, 0); }
std::int32_t MixLCRProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return lcrProc(e, r, m, kMixPair, 1); }

std::int32_t InputOnProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return onProc(e, r, m, kKinds[kKindInput]); }
std::int32_t MixOnProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return onProc(e, r, m, kKinds[kKindMix]); }
std::int32_t MatrixOnProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return onProc(e, r, m, kKinds[kKindMatrix]); }
std::int32_t StereoOnProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return onProc(e, r, m, kKinds[kKindStereo]); }
// Input mutes reuse the on-switch path, including the partner and the active-state refresh.
std::int32_t InputMuteProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return onProc(e, r, m, kKinds[kKindInput]); }
std::int32_t MixGroupProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return groupProc(e, r, m, kKinds[kKindMix]); }
std::int32_t MatrixGroupProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return groupProc(e, r, m, kKinds[kKindMatrix]); }
std::int32_t StereoGroupProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return groupProc(e, r, m, kKinds[kKindStereo]); }

std::int32_t MuteMasterProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // Written before the refresh of every strip, so each recomputed state sees the new master
    // value.
    writeParam(elements, rec->element, rec->channel, rec->param, rec->value, mask);
    SetActiveOnAll(elements, mask);
    return 1;
}

std::int32_t InputDCAProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return dcaProc(e, r, m, kKindInput); }
std::int32_t MixDCAProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return dcaProc(e, r, m, kKindMix); }
std::int32_t MatrixDCAProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return dcaProc(e, r, m, kKindMatrix); }
std::int32_t StereoDCAProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return dcaProc(e, r, m, kKindStereo); }

std::int32_t MixToMatrixProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    ToMatrixJob(elements, rec, mask, kMixPair);
    return 1;
}

std::int32_t MixTypeProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // Only mixes below 24 act.
    if (rec->channel >= kMixes)
        return 1;
    // A fixed type is stored here, but a variable type is written only to the partner.
    if (rec->value == 1)
        writeParam(elements, rec->element, rec->channel, rec->param, rec->value, mask);
    // The sends of both mixes of the pair are reset for the new type before the partner's type is
    // written.
    applyMixType(elements, rec->channel, rec->value, mask);
    applyMixType(elements, rec->channel ^ 1u, rec->value, mask);
    writePartner(elements, rec, mask);
    return 1;
}

std::int32_t MixMinusProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    namespace MM = P_kBackupMixMinus;
    if (rec->param != MM::kDoMixMinus || rec->value != 1)
        return 1;
    rec->value = 0; // a trigger: it stays 0
    const std::uint32_t m = std::uint32_t(readParam(elements, kBackupMixMinus, 0, MM::kMixChannel));
    const std::uint32_t in = std::uint32_t(readParam(elements, kBackupMixMinus, 0, MM::kInputChannel));
    // Both come from memory: a channel the console does not have sets nothing up.
    if (m >= kMixes || in >= kInputs)
        return 0;
    // Pairing of the mix and the input is read once, before any write.
    const bool mixPaired = paired(elements, kMixPair, m);
    const bool inputPaired = paired(elements, kInputPair, in);
    // The mix, and its partner when paired, is set to post to stereo.
    writeParam(elements, kMixPostToStereo, m, P_kMixPostToStereo::kPostToStereo, 1, mask);
    if (mixPaired)
        writeParam(elements, kMixPostToStereo, m ^ 1u, P_kMixPostToStereo::kPostToStereo, 1, mask);

    CElement *door = elements[0];
    const bool recalling = door->GetRecalling();
    // The recalling flag is set, not cleared, during the send writes and restored afterward.
    door->SetRecalling(true);
    for (std::uint32_t c = 0; c < kInputs; ++c) {
        // The chosen input, and its partner when the input is paired, is silenced. Every other
        // input is sent at unity with the send on.
        const bool silenced = c == in || (inputPaired && c == (in ^ 1u));
        for (std::uint32_t mix : {m, m ^ 1u}) {
            if (mix != m && !mixPaired)
                continue;
            const bool fixed = readParam(elements, kMixType, mix, P_kMixType::kMixTypeFix) != 0;
            std::int32_t level = kUnityLevel, on = 1;
            // For a silenced input, a fixed mix turns the send off at unity level, while a
            // variable mix keeps it on at level 0.
            if (silenced) {
                level = fixed ? kUnityLevel : 0;
                on = fixed ? 0 : 1;
            }
            writeParam(elements, kInputToMix, c, sendLevel(mix), level, mask);
            writeParam(elements, kInputToMix, c, sendOn(mix), on, mask);
        }
        // For a paired mix, the input's pan to it is zeroed unless the input follows pan, or pans
        // in mode 3 with a partner that follows.
        if (mixPaired && readParam(elements, kInputToMix, c, P_kInputToMix::kFollowPan) == 0
            && !(readParam(elements, kInputPan, c, P_kInputPan::kPanMode) == 3
                 && readParam(elements, kInputToMix, c ^ 1u, P_kInputToMix::kFollowPan) == 1))
            writeParam(elements, kInputToMixPan, c, m / 2, 0, mask);
    }
    door->SetRecalling(recalling);
    // Returns 0 after the trigger has been put back to 0 in the record.
    return 0;
}

std::int32_t StereoToMatrixProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    ToMatrixJob(elements, rec, mask, kStereoPair);
    return 1;
}

} // namespace NS_Procs
