// Related procedures of surround: an input's surround position and its linked partner, the input-to-mix sends and pans, the surround mode and bus assignment.
#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/faderlaw.h"
#include "console/procs/relatedjobs_p.h"
#include "console/procs/relatedprocs.h"

#include <utility>

namespace NS_Procs {

using namespace NS_LibMap;

namespace {

namespace Sur = P_kInputSurround;
namespace ToMix = P_kInputToMix;
namespace Key = P_kBackupKeySelect;

// The bus-assign swap walks this many input channels and exchanges their sends for each of them.
constexpr std::uint32_t kInputs = 64;
// Each mix owns three consecutive send parameters starting at kMix1On, so the send range checked
// in InputToMixProc spans 3 × 24 = 72 parameters.
constexpr std::uint32_t kMixes = 24;
// The to-mix pan is stored once per mix pair: index q covers mixes 2q and 2q+1, and the fixed
// state is read from mix 2q.
constexpr std::uint32_t kMixPairs = 12;
// Surround bus slots per group: SurrModeProc turns on this many monitor buses, and
// SetupSurrBusGroupProc fixes or frees eight mixes per group.
constexpr std::uint32_t kBusSlots = 8;
using NS_FaderLaw::kUnityLevel;
// Pan mode value in which a channel's partner follows it: to-mix pans are mirrored to the partner,
// and InputToMixProc also pans the partner.
constexpr std::int32_t kPanTied = 3;
// Width and depth magnitude written when an input's direction changes; direction 5 writes the
// width as its negative.
constexpr std::int32_t kEdge = 63;

// Partner direction by pattern (row) and source direction (column).
constexpr std::int8_t kDirection[8][7] = {
    {0, 1, 2, 3, 4, 5, 6}, {0, 1, 3, 2, 4, 5, 6}, {0, 1, 3, 2, 4, 5, 6}, {1, 0, 2, 3, 5, 4, 6},
    {1, 0, 2, 3, 5, 4, 6}, {0, 1, 2, 3, 4, 5, 6}, {1, 0, 3, 2, 5, 4, 6}, {1, 0, 3, 2, 5, 4, 6},
};

// The scene surround mode (channel 0); 0 is treated as off, so pan linking stops and SurrModeProc
// clears the pan-link key.
std::int32_t mode(CElement **elements)
{
    return readParam(elements, kSceneSurroundMode, 0, P_kSceneSurroundMode::kSurroundMode);
}

// True when parameter 0 of the channel's kInputPair entry is nonzero.
bool paired(CElement **elements, std::uint32_t ch) { return readParam(elements, kInputPair, ch, 0) != 0; }

// (x, y) through the pattern's transform; c is the source channel (even or odd member).
std::pair<int, int> transform(std::uint32_t c, int pattern, int x, int y, std::pair<int, int> unchanged)
{
    // Only patterns 6 and 7 care which member is the source: the even and odd members turn
    // opposite ways. Pattern 6 maps even channel 4 at (10, 20) to (20, -10), and odd channel 5 at
    // (20, -10) maps back to (10, 20).
    const bool even = (c & 1u) == 0;
    // Patterns 0 to 5 are mirrors or swaps, each its own inverse, so either member may be the
    // source. A pattern outside 0 to 7 returns `unchanged`, which callers fill with the partner's
    // current values.
    switch (pattern) {
    case 0: return {x, y};
    case 1: return {x, -y};
    case 2: return {-x, y};
    case 3: return {y, x};
    case 4: return {-y, -x};
    case 5: return {-x, -y};
    case 6: return even ? std::pair{y, -x} : std::pair{-y, x};
    case 7: return even ? std::pair{-y, x} : std::pair{y, -x};
    default: return unchanged;
    }
}

} // namespace

// Looks up the partner's direction, e.g. pattern 1 with source direction 2 gives 3. An index
// outside the table leaves out->direction as it was.
void SurroudDirectionSet(const SurrParams &source, SurrParams *out)
{
    // Both indices come from memory.
    if (source.pattern >= 0 && source.pattern < 8 && source.direction >= 0 && source.direction < 7)
        out->direction = kDirection[source.pattern][source.direction];
}

// Passes out's own x and y as the unchanged values, so a pattern outside 0 to 7 leaves the
// partner's position alone.
void SurroudXYSet(std::uint32_t c, const SurrParams &source, SurrParams *out)
{
    const auto [x, y] = transform(c, source.pattern, source.x, source.y, {out->x, out->y});
    out->x = x;
    out->y = y;
}

// Offsets move like x and y. Width and depth are swapped and sign-turned per pattern, and a sign
// flips only when the source direction is 4 (depth) or 5 (width). Example: pattern 4, direction 4,
// width 63, depth 63 gives width -63, depth 63.
void SurroudWDOffsetXYSet(std::uint32_t c, const SurrParams &source, SurrParams *out)
{
    const auto [ox, oy] = transform(c, source.pattern, source.offsetX, source.offsetY, {out->offsetX, out->offsetY});
    out->offsetX = ox;
    out->offsetY = oy;
    const int w = source.width, h = source.depth, d = source.direction;
    const bool even = (c & 1u) == 0;
    const int hd4 = d == 4 ? -h : h; // depth, turned for direction 4
    const int wd5 = d == 5 ? -w : w; // width, turned for direction 5
    switch (source.pattern) {
    case 0: out->width = w; out->depth = h; break;
    case 1: out->width = w; out->depth = hd4; break;
    case 2: out->width = wd5; out->depth = h; break;
    case 3: out->width = h; out->depth = w; break;
    case 4: out->width = hd4; out->depth = wd5; break;
    case 5: out->width = wd5; out->depth = hd4; break;
    case 6: out->width = even ? h : hd4; out->depth = even ? wd5 : w; break;
    case 7: out->width = even ? hd4 : h; out->depth = even ? w : wd5; break;
    // An unknown pattern keeps the width and depth that out already holds, which were read from
    // memory.
    default: break;
    }
}

namespace {

// Reads the eight surround parameters of channel ch from memory into one record.
SurrParams readSurr(CElement **elements, std::uint32_t ch)
{
    auto r = [&](std::uint32_t p) { return readParam(elements, kInputSurround, ch, p); };
    return {r(Sur::kSurroundDirection), r(Sur::kSurroundPattLink), r(Sur::kSurroundX), r(Sur::kSurroundY),
            r(Sur::kSurroundWidth), r(Sur::kSurroundDepth), r(Sur::kSurroundOffsetX), r(Sur::kSurroundOffsetY)};
}

// Overlays the incoming value on the record read from memory, so the transforms see the new value
// before it is stored. A parameter outside the eight leaves the record unchanged.
void put(SurrParams *s, std::uint32_t param, std::int32_t v)
{
    switch (param) {
    case Sur::kSurroundDirection: s->direction = v; break;
    case Sur::kSurroundPattLink: s->pattern = v; break;
    case Sur::kSurroundX: s->x = v; break;
    case Sur::kSurroundY: s->y = v; break;
    case Sur::kSurroundWidth: s->width = v; break;
    case Sur::kSurroundDepth: s->depth = v; break;
    case Sur::kSurroundOffsetX: s->offsetX = v; break;
    case Sur::kSurroundOffsetY: s->offsetY = v; break;
    default: break;
    }
}

// The three flags pick which groups are written. The pattern and link parameters are never written
// here; InputSurroundProc mirrors them separately.
void writeSurr(CElement **elements, std::uint32_t ch, const SurrParams &s, bool direction, bool xy, bool wdo,
               std::uint32_t mask)
{
    auto w = [&](std::uint32_t p, std::int32_t v) { writeParam(elements, kInputSurround, ch, p, v, mask); };
    if (direction)
        w(Sur::kSurroundDirection, s.direction);
    if (xy) {
        w(Sur::kSurroundX, s.x);
        w(Sur::kSurroundY, s.y);
    }
    if (wdo) {
        w(Sur::kSurroundWidth, s.width);
        w(Sur::kSurroundDepth, s.depth);
        w(Sur::kSurroundOffsetX, s.offsetX);
        w(Sur::kSurroundOffsetY, s.offsetY);
    }
}

// The partner's full surround setting from the source's.
SurrParams partnerOf(CElement **elements, std::uint32_t c, const SurrParams &src)
{
    // Starts from the partner's stored values, so any field a step leaves alone keeps the
    // partner's value. c ^ 1 flips the low bit, e.g. 6 and 7.
    SurrParams out = readSurr(elements, c ^ 1u);
    SurroudDirectionSet(src, &out);
    SurroudXYSet(c, src, &out);
    SurroudWDOffsetXYSet(c, src, &out);
    return out;
}

bool selectionAllows(CElement **elements, std::uint32_t c, bool wasLinked)
{
    // Linking acts only when the selected channel is the source, or, once linked, its partner.
    const std::uint32_t sel = std::uint32_t(readParam(elements, kBackupKeySelect, 0, Key::kKeySelectSelCh));
    return sel == c || (wasLinked && sel == (c ^ 1u));
}

// A pan set through the full path (the pan's own procedure runs), then marked with the caller's mask.
void setPan(CElement **elements, std::uint32_t ch, std::int32_t x, std::uint32_t mask)
{
    CElement *pan = elementOf(elements, kInputPan);
    // The dirty mark is applied only when the element exists and SetIndParam returns 0.
    if (pan && pan->SetIndParam(ch, P_kInputPan::kChannelPan, x, NS_Engine::kAllConsumers, kPreviewAutomatic) == 0)
        pan->SetIndParamDirty(ch, P_kInputPan::kChannelPan, mask);
}

void panLink(CElement **elements, std::uint32_t c, bool wasLinked, const SurrParams &partner, std::uint32_t mask)
{
    // Copies the partner's transformed x into the partner's pan. This needs an allowing selection,
    // a nonzero surround mode and a pan-link key of 1.
    if (!selectionAllows(elements, c, wasLinked) || mode(elements) == 0
        || readParam(elements, kBackupKeySelect, 0, Key::kKeySelectPanLink) != 1)
        return;
    setPan(elements, c ^ 1u, partner.x, mask);
}

void panLinkXY(CElement **elements, const ElemParamRec *rec, bool linked, const SurrParams &partner, std::uint32_t mask)
{
    const std::uint32_t c = rec->channel;
    // Besides the panLink conditions, this also needs the effect-link key to be 0.
    if (!selectionAllows(elements, c, linked) || mode(elements) == 0
        || readParam(elements, kBackupKeySelect, 0, Key::kKeySelectEffLink) != 0
        || readParam(elements, kBackupKeySelect, 0, Key::kKeySelectPanLink) != 1)
        return;
    CElement *pan = elementOf(elements, kInputPan);
    if (!pan)
        return;
    // An X change moves the source's own pan to the new x, and a Y change moves the partner's pan.
    // With swap patterns (3, 4, 6, 7) the partner's x comes from the source's y. A channel whose
    // pan edit flag is set is left alone.
    if (rec->param == Sur::kSurroundX) {
        if (!pan->GetIndEditFlag(c, P_kInputPan::kChannelPan))
            setPan(elements, c, rec->value, mask);
    } else if (linked && !pan->GetIndEditFlag(c ^ 1u, P_kInputPan::kChannelPan)) {
        setPan(elements, c ^ 1u, partner.x, mask);
    }
}

bool mixFixed(CElement **elements, std::uint32_t mix)
{
    // A mix counts as fixed when its kMixTypeFix parameter is nonzero.
    return readParam(elements, kMixType, mix, P_kMixType::kMixTypeFix) != 0;
}

void setMixType(CElement **elements, std::uint32_t mix, std::int32_t fixed, std::uint32_t mask)
{
    // Routes the change through MixTypeProc, so the mix type's own related steps run instead of a
    // bare write.
    ElemParamRec r{kMixType, mix, P_kMixType::kMixTypeFix, fixed};
    MixTypeProc(elements, &r, mask);
}

} // namespace

std::int32_t InputSurroundProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    const std::uint32_t c = rec->channel;
    const std::uint32_t p = c ^ 1u;
    // The link state is read from memory before anything is written. For a kSurroundLink change,
    // the new state is in rec->value instead.
    const bool wasLinked = readParam(elements, kInputSurround, c, Sur::kSurroundLink) == 1;
    SurrParams src = readSurr(elements, c);
    put(&src, rec->param, rec->value);
    switch (rec->param) {
    case Sur::kSurroundDirection: {
        // A new direction resets the edges to ±63 and the offsets to 0 for channel c. A linked
        // partner gets the mapped direction and the same reset, while its x and y are kept.
        src.width = rec->value == 5 ? -kEdge : kEdge;
        src.depth = kEdge;
        src.offsetX = src.offsetY = 0;
        writeSurr(elements, c, src, false, false, true, mask);
        if (wasLinked) {
            SurrParams out = readSurr(elements, p);
            SurroudDirectionSet(src, &out);
            SurroudWDOffsetXYSet(c, src, &out);
            writeSurr(elements, p, out, true, false, true, mask);
        }
        return 1;
    }
    case Sur::kSurroundLink:
    case Sur::kSurroundPattLink: {
        // Turning the link on, or changing the pattern while already linked, recomputes the
        // partner's whole setting. The parameter is then mirrored so both members carry the same
        // link and pattern.
        const bool apply = rec->param == Sur::kSurroundLink ? rec->value == 1 : wasLinked;
        if (apply) {
            const SurrParams out = partnerOf(elements, c, src);
            writeSurr(elements, p, out, true, true, true, mask);
            panLink(elements, c, wasLinked, out, mask);
        }
        writeParam(elements, kInputSurround, p, rec->param, rec->value, mask);
        return 1;
    }
    case Sur::kSurroundLFE:
        // LFE is refused (returns 0) when the surround mode is below 2.
        if (mode(elements) < 2)
            return 0;
        PairJob(elements, rec, mask, kInputPair, 0);
        return 1;
    case Sur::kSurroundDiv:
    case Sur::kSurroundDivRear:
        // While divergence link is on, front and rear divergence take the same value on this
        // channel and, when paired, on the partner.
        if (readParam(elements, kInputSurround, c, Sur::kSurroundDivLink) == 1) {
            const std::uint32_t other = rec->param == Sur::kSurroundDiv ? Sur::kSurroundDivRear : Sur::kSurroundDiv;
            writeParam(elements, kInputSurround, c, other, rec->value, mask);
            if (paired(elements, c))
                writeParam(elements, kInputSurround, p, other, rec->value, mask);
        }
        PairJob(elements, rec, mask, kInputPair, 0);
        return 1;
    case Sur::kSurroundX:
    case Sur::kSurroundY: {
        // The partner is read even when unlinked, because panLinkXY needs its current x.
        SurrParams out = readSurr(elements, p);
        if (wasLinked) {
            SurroudXYSet(c, src, &out);
            writeSurr(elements, p, out, false, true, false, mask);
        }
        panLinkXY(elements, rec, wasLinked, out, mask);
        return 1;
    }
    case Sur::kSurroundWidth:
    case Sur::kSurroundDepth:
    case Sur::kSurroundOffsetX:
    case Sur::kSurroundOffsetY:
        // Width, depth and offsets reach the partner only while linked; the partner's position is
        // not touched.
        if (wasLinked) {
            SurrParams out = readSurr(elements, p);
            SurroudWDOffsetXYSet(c, src, &out);
            writeSurr(elements, p, out, false, false, true, mask);
        }
        return 1;
    case Sur::kSurroundDivLink:
        // Turning the divergence link on copies Div into DivRear for the channel and a paired
        // partner; turning it off copies nothing.
        if (rec->value == 1) {
            writeParam(elements, kInputSurround, c, Sur::kSurroundDivRear,
                       readParam(elements, kInputSurround, c, Sur::kSurroundDiv), mask);
            if (paired(elements, c))
                writeParam(elements, kInputSurround, p, Sur::kSurroundDivRear,
                           readParam(elements, kInputSurround, p, Sur::kSurroundDiv), mask);
        }
        PairJob(elements, rec, mask, kInputPair, 0);
        return 1;
    default:
        return 1;
    }
}

std::int32_t InputToMixPanProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // In tied pan mode, each to-mix pan value is copied to the partner channel.
    if (readParam(elements, kInputPan, rec->channel, P_kInputPan::kPanMode) == kPanTied)
        writeParam(elements, rec->element, rec->channel ^ 1u, rec->param, rec->value, mask);
    return 1;
}

std::int32_t InputToMixProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    const std::uint32_t c = rec->channel;
    const std::uint32_t p = c ^ 1u;
    // The partner is updated too when the pair flag is set or the pan mode is tied.
    const bool partnerFollows = paired(elements, c) || readParam(elements, kInputPan, c, P_kInputPan::kPanMode) == kPanTied;
    // FixedMixPan acts on pairs whose first mix is fixed; FollowPan acts on the others. Both write
    // the channel pan when the value is nonzero. FixedMixPan writes 0 when cleared, and FollowPan
    // does nothing when cleared.
    if (rec->param == ToMix::kFixedMixPan || rec->param == ToMix::kFollowPan) {
        const bool fixedPairs = rec->param == ToMix::kFixedMixPan;
        if (fixedPairs || rec->value != 0) {
            for (std::uint32_t q = 0; q < kMixPairs; ++q) {
                if (mixFixed(elements, 2 * q) != fixedPairs)
                    continue;
                auto pan = [&](std::uint32_t x) {
                    return rec->value != 0 ? readParam(elements, kInputPan, x, P_kInputPan::kChannelPan) : 0;
                };
                writeParam(elements, kInputToMixPan, c, q, pan(c), mask);
                if (partnerFollows)
                    writeParam(elements, kInputToMixPan, p, q, pan(p), mask);
            }
        }
    } else if (rec->param >= ToMix::kMix1On && rec->param < ToMix::kMix1On + 3 * kMixes) {
        // The send parameter is kMix1On + 3m + kind; e.g. kMix1On + 7 gives mix 2, kind 1.
        const std::uint32_t m = (rec->param - ToMix::kMix1On) / 3;
        const std::uint32_t kind = (rec->param - ToMix::kMix1On) % 3;
        // A fixed mix forces kind 1 to 0 and kind 2 to unity by rewriting rec->value, so the
        // mirrored writes below carry the forced value.
        if (mixFixed(elements, m)) {
            if (kind == 1)
                rec->value = 0;
            else if (kind == 2)
                rec->value = kUnityLevel;
        }
        if (readParam(elements, kMixPair, m, P_kMixPair::kPair) != 0) {
            // The paired mix is m - 1 for odd m and m + 1 for even m, three parameters away; e.g.
            // mix 4's kMix1On + 12 pairs with kMix1On + 15.
            const std::uint32_t other = (m & 1u) ? rec->param - 3 : rec->param + 3;
            writeParam(elements, kInputToMix, c, other, rec->value, mask);
            if (paired(elements, c))
                writeParam(elements, kInputToMix, p, other, rec->value, mask);
        }
    }
    PairJob(elements, rec, mask, kInputPair, 0);
    return 1;
}

std::int32_t SurrModeProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    const std::int32_t newMode = rec->value;
    // The old mode is read from memory and later sets how many previously fixed buses must be
    // released.
    const std::int32_t oldMode = mode(elements);
    // The monitor matrix is chosen per mode: 0 → 2, 1 → 1, 2 → 0, 3 → 3. Modes outside 0 to 3 skip
    // this write.
    static constexpr std::int32_t kMatrixByMode[4] = {2, 1, 0, 3};
    if (newMode >= 0 && newMode < 4)
        writeParam(elements, kSetupSurrMonitor, 0, P_kSetupSurrMonitor::kMonitorMatrix, kMatrixByMode[newMode], mask);
    if (newMode == 0)
        writeParam(elements, kBackupKeySelect, 0, Key::kKeySelectPanLink, 0, mask);
    // Clears kPairFS from firstFS up to mix 7: mode 1 from mix 4, mode 0 from mix 0, mode 2 from
    // mix 6; other modes clear none.
    const std::uint32_t firstFS = newMode == 1 ? 4 : newMode == 0 ? 0 : newMode == 2 ? 6 : 8;
    for (std::uint32_t m = firstFS; m < 8; ++m)
        writeParam(elements, kMixPair, m, P_kMixPair::kPairFS, 0, mask);
    writeParam(elements, kSetupSurrMonitor, 0, P_kSetupSurrMonitor::kMonitorBusSolo, 0, mask);
    for (std::uint32_t b = 0; b < kBusSlots; ++b)
        writeParam(elements, kSetupSurrMoniBus, b, P_kSetupSurrMoniBus::kMonitorBusOn, 1, mask);
    const SurroundBuses buses = surroundBuses(elements, newMode);
    // The new mode's buses are fixed. Then the slots between the new count and the old count,
    // counted from the new first bus, are unfixed; e.g. going from 6 fixed to 4 unfixes first + 4
    // and first + 5.
    for (std::uint32_t i = 0; i < buses.fixedTypes(); ++i)
        setMixType(elements, buses.first + i, 1, mask);
    for (std::uint32_t i = buses.fixedTypes(); i < surroundBuses(elements, oldMode).fixedTypes(); ++i)
        setMixType(elements, buses.first + i, 0, mask);
    return 1;
}

std::int32_t SetupSurrBusGroupProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    const std::int32_t m = mode(elements);
    // Acts only for surround modes 1 to 3.
    if (m < 1 || m > 3)
        return 1;
    // The chosen group's first n mixes are fixed and the rest of its eight unfixed; the other
    // group is all unfixed. Example: a nonzero value with n = 6 fixes mixes 8 to 13 and unfixes
    // 14, 15 and 0 to 7.
    const std::uint32_t base = rec->value != 0 ? 8 : 0;
    const std::uint32_t n = surroundBuses(elements, m).fixedTypes();
    for (std::uint32_t i = 0; i < kBusSlots; ++i)
        setMixType(elements, base + i, i < n ? 1 : 0, mask);
    for (std::uint32_t i = 0; i < kBusSlots; ++i)
        setMixType(elements, (8 - base) + i, 0, mask);
    return 1;
}

std::int32_t SetupSurrBusAssignProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    CElement *assign = elementOf(elements, kSetupSurrBusAssign);
    if (!assign)
        return 1;
    const std::uint32_t s = rec->channel;
    // Slot s's stored bus is read before any write, so it can be handed to the slot that already
    // holds the new bus.
    const std::int32_t previous = readParam(elements, kSetupSurrBusAssign, s, rec->param);
    // The search is capped by both the parameter maximum and the last bus slot.
    const std::int32_t last = std::min<std::int32_t>(assign->GetIndParamMax(rec->param, s), kBusSlots - 1);
    std::int32_t t = -1;
    for (std::int32_t slot = 0; slot <= last; ++slot)
        if (std::uint32_t(slot) != s && readParam(elements, kSetupSurrBusAssign, slot, rec->param) == rec->value) {
            t = slot;
            break;
        }
    // No slot carries the bus: nothing to swap with.
    if (t < 0)
        return 1;
    // Swapping keeps each bus on one slot only. Example: slot 1 asks for the bus held by slot 3,
    // and slot 3 gets slot 1's old bus.
    writeParam(elements, kSetupSurrBusAssign, std::uint32_t(t), rec->param, previous, mask);
    const std::uint32_t base = surroundBuses(elements, mode(elements)).first;
    // Only the first parameter of each mix's send triple is exchanged between mix s + base and mix
    // t + base, for every input.
    const std::uint32_t ms = ToMix::kMix1On + 3 * (s + base);
    const std::uint32_t mt = ToMix::kMix1On + 3 * (std::uint32_t(t) + base);
    for (std::uint32_t i = 0; i < kInputs; ++i) {
        const std::int32_t a = readParam(elements, kInputToMix, i, ms);
        const std::int32_t b = readParam(elements, kInputToMix, i, mt);
        writeParam(elements, kInputToMix, i, ms, b, mask);
        writeParam(elements, kInputToMix, i, mt, a, mask);
    }
    return 1;
}

} // namespace NS_Procs
