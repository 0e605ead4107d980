// Related procedures of cues: which cues may be on together, the cue stack, pairs, selection follow, indicators, solo and use-cue switches.
#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/relatedjobs_p.h"
#include "console/procs/relatedprocs.h"

#include <initializer_list>

namespace NS_Procs {

using namespace NS_LibMap;

namespace {

namespace Cue = P_kSetupCue;
// Parameter 0 of each cue element and of each cue-stack element is read and written as the on flag
// of one channel.
constexpr std::uint32_t kCueOn = 0;
// Slots 0 to 3 of kSetupCueStack, with slot 0 as the top; PushCueStack shifts toward slot 3, and
// the value in slot 3 is lost.
constexpr std::uint32_t kStackDepth = 4;
// CopyCueOn and ClearCueOn clear bit 0x40 from the change's mask before writing; CueStackProc
// passes 0x40 itself to SetIndParamDirty.
constexpr std::uint32_t kNoFlag40 = ~0x40u;

// One row per cue element, linking it to its pair element, the stack element that holds saved on
// flags, the group number compared with kCueActive, and its fader element.
struct CueRow
{
    std::uint32_t cue;
    std::uint32_t pair;  // 0: none
    std::uint32_t stack; // 0: none
    // Groups 2 and 3 have one row each (input, DCA); groups 1 and 4 have three rows each, so code
    // matching a group may touch several elements.
    std::uint32_t group;
    std::uint32_t fader; // 0: none
};

// rowOf returns the first match, and each cue element appears once, so the order of the rows does
// not change any lookup.
constexpr CueRow kRows[] = {
    {kSetupCueInput, kInputPair, kSetupCueStackInput, 2, kInputFader},
    {kSetupCueDCA, 0, kSetupCueStackDCA, 3, kDCAFader},
    {kSetupCueMix, kMixPair, kSetupCueStackMix, 4, kMixFader},
    {kSetupCueMatrix, kMatrixPair, kSetupCueStackMatrix, 4, kMatrixFader},
    {kSetupCueStereo, kStereoPair, kSetupCueStackStereo, 4, kStereoFader},
    {kSetupCueKeyIn, kInputGatePair, 0, 1, 0},
    {kSetupCueEffect, 0, 0, 1, 0},
    {kSetupCueExternal, 0, 0, 1, 0},
};

// Returns nullptr for any element not in kRows; SetupCueOnProc then returns 1 without acting, and
// CueStackProc returns 0.
const CueRow *rowOf(std::uint32_t cueElement)
{
    for (const CueRow &r : kRows)
        if (r.cue == cueElement)
            return &r;
    return nullptr;
}

// Channels of a row that are strip channels (the pair element's channels); the rest take no part
// in pairing or selection.
std::uint32_t stripChannels(CElement **elements, const CueRow &row)
{
    // Preference is pair, then fader, then the cue itself: DCA has no pair and uses its fader's
    // count, key-in uses kInputGatePair, and effect and external use their own channel counts.
    if (row.pair)
        return channelsOf(elements, row.pair);
    if (row.fader)
        return channelsOf(elements, row.fader);
    return channelsOf(elements, row.cue);
}

bool pairedIn(CElement **elements, const CueRow &row, std::uint32_t ch)
{
    // Returns false for rows without a pair and for channels past the pair element's count, so
    // callers can pass ch ^ 1 without checking bounds first; the pair state is parameter 0 of the
    // pair element.
    return row.pair && ch < channelsOf(elements, row.pair) && readParam(elements, row.pair, ch, 0) != 0;
}

std::int32_t setup(CElement **elements, std::uint32_t param) { return readParam(elements, kSetupCue, 0, param); }

// Does nothing when the element is missing; unlike writeParam, this goes through
// SetIndParamAndDirty with kPreviewAutomatic.
void setFull(CElement **elements, std::uint32_t e, std::uint32_t ch, std::uint32_t param, std::int32_t v,
             std::uint32_t mask)
{
    if (CElement *el = elementOf(elements, e))
        el->SetIndParamAndDirty(ch, param, v, mask, kPreviewAutomatic);
}

std::int32_t stackSlot(CElement **elements, std::uint32_t slot)
{
    return readParam(elements, kSetupCueStack, slot, P_kSetupCueStack::kCueStack);
}
void setStackSlot(CElement **elements, std::uint32_t slot, std::int32_t v)
{
    // Stack slots are written with mask 0, not with the change's mask.
    writeParam(elements, kSetupCueStack, slot, P_kSetupCueStack::kCueStack, v, 0);
}

// Copies from the bottom up (2→3, 1→2, 0→1) so no slot is overwritten before it is copied, then
// puts the current active group on top; stack {3,0,0,0} with active 2 becomes {2,3,0,0}.
void PushCueStack(CElement **elements)
{
    for (std::uint32_t s = kStackDepth - 1; s > 0; --s)
        setStackSlot(elements, s, stackSlot(elements, s - 1));
    setStackSlot(elements, 0, setup(elements, Cue::kCueActive));
}

// Returns the top and shifts the rest up, but slot 3 is not cleared: {1,2,3,4} gives 1 and leaves
// {2,3,4,4}, and {2,3,0,0} gives 2 and leaves {3,0,0,0}.
std::int32_t PopCueStack(CElement **elements)
{
    const std::int32_t top = stackSlot(elements, 0);
    for (std::uint32_t s = 0; s + 1 < kStackDepth; ++s)
        setStackSlot(elements, s, stackSlot(elements, s + 1));
    return top;
}

void ClearCueStack(CElement **elements)
{
    for (std::uint32_t s = 0; s < kStackDepth; ++s)
        setStackSlot(elements, s, 0);
}

// Runs `body` for every row of `group` with the recalling mode on.
template <typename Body>
void forGroup(CElement **elements, std::int32_t group, Body body)
{
    // elements[0] must be non-null. Its recalling flag is saved, forced on for the body, and then
    // restored, so a caller that was already recalling keeps that state.
    CElement *door = elements[0];
    const bool recalling = door->GetRecalling();
    door->SetRecalling(true);
    for (const CueRow &r : kRows)
        if (std::int32_t(r.group) == group)
            body(r);
    door->SetRecalling(recalling);
}

void CopyCueOn(CElement **elements, std::int32_t group, bool restore, std::uint32_t mask)
{
    const std::uint32_t m = mask & kNoFlag40;
    forGroup(elements, group, [&](const CueRow &r) {
        // Rows without a stack element (key-in, effect, external) are skipped, so group 1 copies
        // nothing.
        if (!r.stack)
            return;
        // When restore is false, on flags are saved from the cue into the stack; when it is true,
        // they go back from the stack into the cue. The source is zeroed after each copy, so flags
        // are moved, not duplicated.
        const std::uint32_t from = restore ? r.stack : r.cue;
        const std::uint32_t to = restore ? r.cue : r.stack;
        for (std::uint32_t ch = 0; ch < channelsOf(elements, r.cue); ++ch) {
            writeParam(elements, to, ch, kCueOn, readParam(elements, from, ch, kCueOn), m);
            writeParam(elements, from, ch, kCueOn, 0, m);
        }
    });
}

// Zeroes both the cue and its stack element for every row of the group, so a cleared group cannot
// be restored later.
void ClearCueOn(CElement **elements, std::int32_t group, std::uint32_t mask)
{
    const std::uint32_t m = mask & kNoFlag40;
    forGroup(elements, group, [&](const CueRow &r) {
        for (std::uint32_t ch = 0; ch < channelsOf(elements, r.cue); ++ch) {
            writeParam(elements, r.cue, ch, kCueOn, 0, m);
            if (r.stack)
                writeParam(elements, r.stack, ch, kCueOn, 0, m);
        }
    });
}

// 1 when the active group was saved and pushed, -1 when a stacked group came back, else 0.
std::int32_t CheckActiveCueChange(CElement **elements, const ElemParamRec *rec, std::int32_t g, std::uint32_t mask)
{
    // a is the current active group; in last-cue mode (any nonzero kCueLast), the stack is neither
    // pushed nor popped.
    const std::int32_t a = setup(elements, Cue::kCueActive);
    const bool last = setup(elements, Cue::kCueLast) != 0;
    if (rec->value != 0) {
        std::int32_t result = 0;
        if (!last) {
            // A lower group takes over: the current group's flags are saved and it is pushed; for
            // example, with active 4, an input cue (group 2) stores the mix, matrix and stereo
            // flags and pushes 4.
            if (g < a) {
                CopyCueOn(elements, a, false, mask);
                PushCueStack(elements);
                result = 1;
            } else if (g > a) {
                // A higher group takes over: the current group is cleared, then stack entries are
                // popped while the top is below g, and a top equal to g is popped once too; with
                // stack {4,…} and g 3, nothing is popped.
                ClearCueOn(elements, a, mask);
                for (std::uint32_t i = 0; i + 1 < kStackDepth; ++i) {
                    const std::int32_t top = stackSlot(elements, 0);
                    if (g >= top)
                        PopCueStack(elements);
                    if (!(g > top))
                        break;
                }
            }
        }
        // In every turn-on case, including last mode, the active group becomes g.
        writeParam(elements, kSetupCue, 0, Cue::kCueActive, g, mask);
        return result;
    }
    // A cue is turning off. SetupCueOnProc writes the changed channel only after this runs, so
    // that channel is still counted here, and on > 1 means another cue of the group stays on.
    std::uint32_t on = 0;
    for (const CueRow &r : kRows) {
        if (std::int32_t(r.group) != g)
            continue;
        for (std::uint32_t ch = 0; ch < channelsOf(elements, r.cue); ++ch) {
            if (readParam(elements, r.cue, ch, kCueOn) == 0)
                continue;
            // A pair counts once: its even member is left out while the pair is on.
            if ((ch & 1u) == 0 && pairedIn(elements, r, ch))
                continue;
            ++on;
        }
    }
    if (on > 1)
        return 0;
    // In last mode, switching off the final cue resets the active group to 0 without touching the
    // stack.
    if (last) {
        writeParam(elements, kSetupCue, 0, Cue::kCueActive, 0, mask);
        return 0;
    }
    // The previous group comes back from the stack. Its flags are restored only when it is above
    // the current one; for example, active 2 over stack {4,…} restores mix, matrix and stereo and
    // makes 4 active. An empty slot gives 0.
    const std::int32_t t = PopCueStack(elements);
    if (a < t)
        CopyCueOn(elements, t, true, mask);
    writeParam(elements, kSetupCue, 0, Cue::kCueActive, t, mask);
    return -1;
}

void LastCueProc(CElement **elements, const ElemParamRec *rec, std::uint32_t mask)
{
    // Only kCueLast equal to 1 applies here, although CheckActiveCueChange treats any nonzero
    // value as last mode.
    if (setup(elements, Cue::kCueLast) != 1)
        return;
    const CueRow *changed = rowOf(rec->element);
    // Partner of a pair channel: 4↔5, 7↔6.
    const std::uint32_t partner = rec->channel ^ 1u;
    const bool partnerFollows = changed && changed->pair && partner < stripChannels(elements, *changed)
                                && pairedIn(elements, *changed, partner);
    // Every other channel of every cue row is written, to 0 or, for a following partner, to the
    // new value. The changed channel is skipped because SetupCueOnProc writes it afterward.
    for (const CueRow &r : kRows)
        for (std::uint32_t ch = 0; ch < channelsOf(elements, r.cue); ++ch) {
            if (r.cue == rec->element && ch == rec->channel)
                continue;
            const bool isPartner = r.cue == rec->element && ch == partner && partnerFollows;
            writeParam(elements, r.cue, ch, kCueOn, isPartner ? rec->value : 0, mask);
        }
}

std::int32_t CueStackProc(CElement **elements, const ElemParamRec *rec, std::uint32_t mask)
{
    // Elements outside kRows return 0 before any stack handling.
    const CueRow *row = rowOf(rec->element);
    if (!row)
        return 0;
    const std::int32_t result = CheckActiveCueChange(elements, rec, std::int32_t(row->group), mask);
    // The follow-up steps below run only when a stacked group has just come back (-1).
    if (result != -1)
        return result;
    CElement *dca = elementOf(elements, kDCAFader);
    // If the DCA fader element is in preview state, both follow-up steps are skipped.
    const bool dcaPreview = dca && dca->IsPreviewState();
    const bool last = setup(elements, Cue::kCueLast) != 0;
    const std::int32_t active = setup(elements, Cue::kCueActive);
    // With fader cue release set, each restored cue whose fader parameter 0 is nonzero is switched
    // off through DoRelatedProc; n takes the smaller channel count so that both elements stay in
    // range.
    if (setup(elements, Cue::kFaderCueRelease) != 0 && !dcaPreview && !last && active <= 4) {
        for (const CueRow &r : kRows) {
            if (std::int32_t(r.group) != active || !r.fader)
                continue;
            CElement *cue = elementOf(elements, r.cue);
            const std::uint32_t n = std::min(channelsOf(elements, r.fader), channelsOf(elements, r.cue));
            for (std::uint32_t ch = 0; cue && ch < n; ++ch) {
                if (readParam(elements, r.fader, ch, 0) == 0 || readParam(elements, r.cue, ch, kCueOn) == 0)
                    continue;
                cue->DoRelatedProc(r.cue, ch, kCueOn, 0, mask);
                cue->SetIndParamDirty(ch, kCueOn, 0x40);
            }
        }
    }
    // Groups 2 and 4 are the groups whose rows all have pairs. A restored cue that is paired, on,
    // and has its partner off turns the partner on; for example, ch 6 on and ch 7 off gives ch 7 =
    // 1.
    if (!dcaPreview && !last && (active == 2 || active == 4)) {
        for (const CueRow &r : kRows) {
            if (std::int32_t(r.group) != active || !r.pair)
                continue;
            CElement *cue = elementOf(elements, r.cue);
            const std::uint32_t n = stripChannels(elements, r);
            for (std::uint32_t ch = 0; cue && ch < n; ++ch) {
                const std::uint32_t p = ch ^ 1u;
                if (p >= n || !pairedIn(elements, r, ch) || readParam(elements, r.cue, ch, kCueOn) == 0
                    || readParam(elements, r.cue, p, kCueOn) != 0)
                    continue;
                cue->DoRelatedProc(r.cue, p, kCueOn, 1, mask);
                writeParam(elements, r.cue, p, kCueOn, 1, mask);
            }
        }
    }
    return result;
}

// offset maps a strip channel to the key-select channel: input +0, mix +64, matrix +88, stereo
// +96, so mix ch 3 selects 67. Channels past the strip count return before the pair job as well.
void CueSelLinkProc(CElement **elements, const ElemParamRec *rec, const CueRow &row, std::uint32_t offset,
                    std::uint32_t mask)
{
    const std::uint32_t n = stripChannels(elements, row);
    if (rec->channel >= n)
        return;
    if (rec->value != 0 && setup(elements, Cue::kCueSelLink) != 0) {
        setFull(elements, kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectSelCh, std::int32_t(rec->channel + offset),
                mask);
        // Turning on an input cue also turns off the key-in cue of the same channel.
        if (row.cue == kSetupCueInput && readParam(elements, kSetupCueKeyIn, rec->channel, kCueOn) != 0)
            writeParam(elements, kSetupCueKeyIn, rec->channel, kCueOn, 0, mask);
    }
    // Runs whether the cue is turning on or off, with the row's pair element.
    PairJobCurrent(elements, rec, mask, row.pair, 0);
}

void CueIndicatorProc(CElement **elements, const ElemParamRec *rec, std::uint32_t mask)
{
    namespace I = P_kBackupIndicator;
    // Indicator channels 2 to 9 are cleared first, so only the active group's indicators end up
    // lit.
    for (std::uint32_t ch = 2; ch <= 9; ++ch)
        setFull(elements, kBackupIndicator, ch, I::kIndicator, 0, mask);
    auto anyOn = [&](std::uint32_t e) {
        for (std::uint32_t ch = 0; ch < channelsOf(elements, e); ++ch)
            if (readParam(elements, e, ch, kCueOn) != 0)
                return true;
        return false;
    };
    // Indicator channels by cue element, for the groups of several rows.
    auto mark = [&](std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> rows) {
        // When a cue turns on, only the changed element's indicator is lit; when one turns off,
        // every element of the group that still has a channel on is lit. SetupCueOnProc has
        // already written the change, so anyOn sees it.
        for (const auto &[cue, indicator] : rows)
            if (rec->value != 0 ? rec->element == cue : anyOn(cue))
                setFull(elements, kBackupIndicator, indicator, I::kIndicator, 1, mask);
    };
    switch (setup(elements, Cue::kCueActive)) {
    case 2:
        setFull(elements, kBackupIndicator, 2, I::kIndicator, 1, mask);
        break;
    case 3:
        setFull(elements, kBackupIndicator, 6, I::kIndicator, 1, mask);
        break;
    case 1:
        mark({{kSetupCueKeyIn, 7}, {kSetupCueEffect, 8}, {kSetupCueExternal, 9}});
        break;
    case 4:
        mark({{kSetupCueMix, 3}, {kSetupCueMatrix, 4}, {kSetupCueStereo, 5}});
        break;
    default:
        break;
    }
}

// Every cue of `e` but `keep` (and the channels `keepAlso` allows) written off.
template <typename Keep>
void clearCues(CElement **elements, std::uint32_t e, Keep keep, std::uint32_t mask)
{
    for (std::uint32_t ch = 0; ch < channelsOf(elements, e); ++ch)
        if (!keep(ch))
            writeParam(elements, e, ch, kCueOn, 0, mask);
}

void releaseStillOn(CElement **elements, std::uint32_t e, std::uint32_t mask)
{
    for (std::uint32_t ch = 0; ch < channelsOf(elements, e); ++ch)
        if (readParam(elements, e, ch, kCueOn) != 0)
            setFull(elements, e, ch, kCueOn, 0, mask);
}

constexpr auto kNone = [](std::uint32_t) { return false; };

} // namespace

// Order matters. LastCueProc clears the other cues, and CueStackProc then counts on flags before
// the changed channel is written. SetActiveOnAll and CueIndicatorProc run after the write so that
// they see the new value. The procedure returns 1 even for elements outside kRows.
std::int32_t SetupCueOnProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    const CueRow *row = rowOf(rec->element);
    if (!row)
        return 1;
    LastCueProc(elements, rec, mask);
    CueStackProc(elements, rec, mask);
    switch (rec->element) {
    case kSetupCueInput: CueSelLinkProc(elements, rec, *row, 0, mask); break;
    case kSetupCueMix: CueSelLinkProc(elements, rec, *row, 64, mask); break;
    case kSetupCueMatrix: CueSelLinkProc(elements, rec, *row, 88, mask); break;
    case kSetupCueStereo: CueSelLinkProc(elements, rec, *row, 96, mask); break;
    // Key-in has no select link; only the gate pair job runs, and only within the gate pair's
    // channel count.
    case kSetupCueKeyIn:
        if (rec->channel < stripChannels(elements, *row))
            PairJobCurrent(elements, rec, mask, kInputGatePair, 0);
        break;
    default: break;
    }
    writeParam(elements, rec->element, rec->channel, rec->param, rec->value, mask);
    SetActiveOnAll(elements, mask);
    CueIndicatorProc(elements, rec, mask);
    return 1;
}

// Group 1 cues are exclusive. Turning key-in c on clears every other key-in channel (keeping c ^ 1
// when the gate pair is on at c) and all effect and external cues; turning one off releases any
// key-in channels still on.
std::int32_t SetupCueKeyInProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    SetupCueOnProc(elements, rec, mask);
    if (rec->value != 0) {
        const std::uint32_t c = rec->channel;
        const bool keepPartner = c < channelsOf(elements, kInputGatePair) && readParam(elements, kInputGatePair, c, 0) != 0;
        clearCues(elements, kSetupCueKeyIn, [&](std::uint32_t ch) { return ch == c || (keepPartner && ch == (c ^ 1u)); },
                  mask);
        clearCues(elements, kSetupCueEffect, kNone, mask);
        clearCues(elements, kSetupCueExternal, kNone, mask);
    } else {
        // releaseStillOn writes through setFull, not writeParam, so channels that are still on go
        // through SetIndParamAndDirty.
        releaseStillOn(elements, kSetupCueKeyIn, mask);
    }
    return 1;
}

std::int32_t SetupCueEffectProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    SetupCueOnProc(elements, rec, mask);
    if (rec->value != 0) {
        // Same exclusivity as key-in, but effect cues have no pair, so only the changed channel is
        // kept.
        clearCues(elements, kSetupCueEffect, [&](std::uint32_t ch) { return ch == rec->channel; }, mask);
        clearCues(elements, kSetupCueKeyIn, kNone, mask);
        clearCues(elements, kSetupCueExternal, kNone, mask);
    } else {
        releaseStillOn(elements, kSetupCueEffect, mask);
    }
    return 1;
}

std::int32_t SetupCueExternalProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    SetupCueOnProc(elements, rec, mask);
    if (rec->value != 0) {
        // Cue 0 is left alone; the changed cue is stored after this procedure.
        clearCues(elements, kSetupCueExternal, [](std::uint32_t ch) { return ch == 0; }, mask);
        clearCues(elements, kSetupCueKeyIn, kNone, mask);
        clearCues(elements, kSetupCueEffect, kNone, mask);
    } else {
        releaseStillOn(elements, kSetupCueExternal, mask);
    }
    return 1;
}

// Changing solo on, last-cue mode or fader cue release resets every cue, the stack, the active
// group and indicators 2 to 8; any other parameter returns without action, and the changed value
// is not written here.
std::int32_t SetupCueProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    if (rec->param != Cue::kSoloOn && rec->param != Cue::kCueLast && rec->param != Cue::kFaderCueRelease)
        return 1;
    for (const CueRow &r : kRows)
        clearCues(elements, r.cue, kNone, mask);
    ClearCueStack(elements);
    writeParam(elements, kSetupCue, 0, Cue::kCueActive, 0, mask);
    SetActiveOnAll(elements, mask);
    for (std::uint32_t ch = 2; ch <= 8; ++ch)
        setFull(elements, kBackupIndicator, ch, P_kBackupIndicator::kIndicator, 0, mask);
    return 1;
}

std::int32_t SetupSoloSafeProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    struct Kind
    {
        std::uint32_t soloSafe, pair, on, active;
    };
    static constexpr Kind kKinds[] = {{kSetupSoloSafeInput, kInputPair, kInputOn, kBackupActiveInputOn},
                                      {kSetupSoloSafeMix, kMixPair, kMixOn, kBackupActiveMixOn},
                                      {kSetupSoloSafeMatrix, kMatrixPair, kMatrixOn, kBackupActiveMatrixOn},
                                      {kSetupSoloSafeStereo, kStereoPair, kStereoOn, kBackupActiveStereoOn}};
    for (const Kind &k : kKinds) {
        // Elements other than the four solo-safe elements match no kind, and nothing is written.
        if (k.soloSafe != rec->element)
            continue;
        CElement *pair = elementOf(elements, k.pair);
        // When the pair is on at this channel, the partner ch ^ 1 takes the same solo-safe value
        // and is refreshed first, then the channel itself.
        if (pair && rec->channel < pair->GetNumChannels() && pair->GetIndCurrentParam(rec->channel, 0, false) != 0) {
            writeParam(elements, rec->element, rec->channel ^ 1u, rec->param, rec->value, mask);
            SetActiveOn(elements, k.on, k.active, rec->channel ^ 1u, mask);
        }
        writeParam(elements, rec->element, rec->channel, rec->param, rec->value, mask);
        SetActiveOn(elements, k.on, k.active, rec->channel, mask);
    }
    return 1;
}

std::int32_t BackupSoloProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    writeParam(elements, rec->element, rec->channel, rec->param, rec->value, mask);
    // All active-on states are recomputed after the write so that they reflect the new solo state.
    SetActiveOnAll(elements, mask);
    return 1;
}

std::int32_t UseCueProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    namespace U = P_kBackupUseCue;
    // DCA use gives key-select group 2 and mute use gives group 1; switching either off, or any
    // other parameter, gives 0.
    std::int32_t group = 0;
    if (rec->value != 0 && rec->param == U::kUseCueDCA)
        group = 2;
    else if (rec->value != 0 && rec->param == U::kUseCueMute)
        group = 1;
    writeParam(elements, kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectMuteDCAGroup, group, mask);
    // Turning one use-cue parameter on writes 0 to every other parameter of kBackupUseCue channel
    // 0; the changed parameter itself is not written here.
    if (rec->value != 0) {
        CElement *use = elementOf(elements, kBackupUseCue);
        for (std::uint32_t p = 0; use && p < use->GetNumParams(); ++p)
            if (p != rec->param)
                writeParam(elements, kBackupUseCue, 0, p, 0, mask);
    }
    return 1;
}

} // namespace NS_Procs
