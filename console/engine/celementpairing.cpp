// Channel pairing of CElement: making and breaking stereo pairs by the pair kinds of the parameters.
#include "console/engine/celement.h"

#include <algorithm>
#include <utility>

#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"

using namespace NS_Engine;
using namespace NS_LibMap;

namespace {

// Kinds of one pair element: copy kind, set-on and re-trigger copy kinds, and the reset kinds.
struct PairKinds
{
    std::uint32_t element;
    // The four values are compared with GetIndPairCopyParamKind of each parameter. Making a pair
    // copies copy-kind values from src to dst, forces setOn to 1 on both channels, and drops
    // retrigger to 0 before the copy and raises it to 1 after. Breaking a pair zeroes setOn and
    // retrigger.
    std::uint32_t copy, setOn, retrigger;
    // These are compared with GetIndPairResetParamKind when a pair is made with reset. Matching
    // parameters get the default, the minimum, the maximum, max on the odd channel and min on the
    // even one, or 1. The resetSetOnLast kind is set to 1 in a separate, final pass.
    std::uint32_t resetDefault, resetMin, resetMax, resetParity, resetSetOn, resetSetOnLast;
};

// One row per pair element, searched linearly by pairKinds. Within each column every value appears
// in one row only.
constexpr PairKinds kPairKinds[] = {
    {kInputPair, 1, 5, 6, 3, 1, 2, 4, 5, 6},
    {kMixPair, 2, 7, 8, 9, 7, 8, 10, 11, 12},
    {kMatrixPair, 3, 9, 10, 15, 13, 14, 16, 17, 18},
    {kStereoPair, 4, 11, 12, 21, 19, 20, 22, 23, 24},
};

// The pair switch is parameter 0 of every pair element.
constexpr std::uint32_t kPairSwitch = P_kInputPair::kPair;
// Lets one switch index serve all four pair elements. The build stops if any of them puts its
// switch elsewhere.
static_assert(P_kMixPair::kPair == kPairSwitch && P_kMatrixPair::kPair == kPairSwitch
              && P_kStereoPair::kPair == kPairSwitch);
// The first of the three send parameters (on, position, level) of mix 1; mix m's follow 3 * m on.
constexpr std::uint32_t kFirstMixSend = P_kInputToMix::kMix1On;
// Guards the stride of 3 used as kFirstMixSend + 3 * mix throughout this file.
static_assert(P_kInputToMix::kMix2On == kFirstMixSend + 3);
// The first output channel (mix 1) of the output paste filters and the global-paste selection.
constexpr std::uint32_t kOutputPasteOffset = 24;

// Null means the element is not a pair element, which makes PairCopy and PairBreak return
// kOutOfRange.
const PairKinds *pairKinds(std::uint32_t element)
{
    for (const PairKinds &k : kPairKinds)
        if (k.element == element)
            return &k;
    return nullptr;
}

// The elements holding a parameter of the pair's copy, set-on or re-trigger kind: first and
// last element number, both -1 when there is none.
std::pair<std::int32_t, std::int32_t> pairElementRange(const CMixerMemory *mixer, const PairKinds &k)
{
    // A value of -1 means nothing found yet, and a negative first from the mixer means that kind
    // has no holder.
    std::int32_t first = -1, last = -1;
    // The range takes the lowest first and the highest last over the three kinds, so it can span
    // elements holding none of them. Callers filter by m_hasPair and by each parameter's kind.
    for (std::uint32_t kind : {k.copy, k.setOn, k.retrigger}) {
        const std::int32_t f = mixer->GetPairKindFirst(kind);
        if (f < 0)
            continue;
        if (first < 0 || f < first)
            first = f;
        last = std::max(last, mixer->GetPairKindLast(kind));
    }
    return {first, last};
}

// Writes of the compound operations: results are ignored, a refused write leaves that parameter.
class Writer
{
public:
    // The mask is the default dirty mask, used by the overloads that take none.
    Writer(CMixerMemory *mixer, std::uint32_t mask) : m_mixer(mixer), m_mask(mask) {}

    CElement *el(std::uint32_t i) const { return m_mixer->GetElement(i); }
    std::int32_t get(std::uint32_t e, std::uint32_t ch, std::uint32_t p) const
    {
        CElement *x = el(e);
        // A missing element reads as 0.
        return x ? x->GetIndParamCore(ch, p, kPreviewAutomatic) : 0;
    }
    // With procedures and dirty marks.
    void set(std::uint32_t e, std::uint32_t ch, std::uint32_t p, std::int32_t v, std::uint32_t mask) const
    {
        // A missing element is skipped, so the write is lost without notice.
        if (CElement *x = el(e))
            x->SetIndParamAndDirty(ch, p, v, mask, kPreviewAutomatic);
    }
    void set(std::uint32_t e, std::uint32_t ch, std::uint32_t p, std::int32_t v) const { set(e, ch, p, v, m_mask); }
    // Quietly: no procedures.
    void quiet(std::uint32_t e, std::uint32_t ch, std::uint32_t p, std::int32_t v, std::uint32_t mask) const
    {
        if (CElement *x = el(e))
            x->SetRelatedParam(e, ch, p, v, mask);
    }
    void quiet(std::uint32_t e, std::uint32_t ch, std::uint32_t p, std::int32_t v) const { quiet(e, ch, p, v, m_mask); }

private:
    CMixerMemory *m_mixer;
    std::uint32_t m_mask;
};

} // namespace

std::int32_t CElement::GetIndPairElement(std::uint32_t param, std::uint32_t *element) const
{
    // The index is the copy kind: kinds 1 to 4 give the four pair elements in the order of
    // kPairKinds' copy column. Any other kind gives 0 and kNotAvailable.
    static constexpr std::uint32_t kByKind[] = {0, kInputPair, kMixPair, kMatrixPair,
                                                kStereoPair};
    const std::uint32_t kind = GetIndPairCopyParamKind(param);
    const std::uint32_t e = kind >= 1 && kind <= 4 ? kByKind[kind] : 0;
    // Written even on failure, as 0.
    if (element)
        *element = e;
    return e ? kDone : kNotAvailable;
}

bool CElement::PairElementKinds(std::uint32_t pairElement, std::uint32_t *copyKind) const
{
    const PairKinds *k = pairKinds(pairElement);
    if (copyKind)
        *copyKind = k ? k->copy : 0;
    return k != nullptr;
}

std::int32_t CElement::PairCopy(std::uint32_t E, std::uint32_t src, std::uint32_t dst, bool reset, std::uint32_t mask)
{
    // Pairing a channel with itself changes nothing and still reports kDone.
    if (src == dst)
        return kDone;
    CElement *pairEl = ElementAt(E);
    const PairKinds *k = pairKinds(E);
    // Only neighbouring channels can pair, such as 4 and 5 in either order. Both must be channels
    // of E, and E must have parameters.
    if ((src > dst ? src - dst : dst - src) != 1 || !pairEl || !k || src >= pairEl->m_channels
        || dst >= pairEl->m_channels || pairEl->m_params == 0)
        return kOutOfRange;
    const Writer w(m_mixer, mask);

    // A source switch that is on is cleared quietly with a zero mask before any copying. It is set
    // again near the end.
    if (w.get(E, src, kPairSwitch) != 0)
        w.quiet(E, src, kPairSwitch, 0, 0);

    if (E == kMixPair) {
        // Mix sends and their pans are copied or reset before anything else.
        PairCopyChMix(src, dst, reset, mask);
        if (!reset) {
            // Visits matrix channels 0, 2, 4 and 6. For each matrix pair whose switch is 1, the
            // mix-to-matrix levels of both its channels are copied from src to dst.
            for (std::uint32_t m = 0; m < 8; m += 2) {
                if (w.get(kMatrixPair, m, kPairSwitch) == 1) {
                    w.quiet(kMixToMatrixLevel, dst, m, w.get(kMixToMatrixLevel, src, m));
                    w.quiet(kMixToMatrixLevel, dst, m + 1, w.get(kMixToMatrixLevel, src, m + 1));
                }
            }
        }
    } else if (E == kMatrixPair) {
        // In the global-paste selection, output channel n sits at kOutputPasteOffset + n, so
        // matrix 3 is channel 27. A reset turns off both channels, while a plain copy gives dst
        // the on state of src.
        constexpr std::uint32_t kChSelOn = P_kSetupGlobalPasteChSelOut::kGlobalPasteChOn;
        PairCopyToMatrix(src, dst, reset, mask);
        if (reset) {
            w.quiet(kSetupGlobalPasteChSelOut, kOutputPasteOffset + src, kChSelOn, 0);
            w.quiet(kSetupGlobalPasteChSelOut, kOutputPasteOffset + dst, kChSelOn, 0);
        } else {
            w.quiet(kSetupGlobalPasteChSelOut, kOutputPasteOffset + dst, kChSelOn,
                    w.get(kSetupGlobalPasteChSelOut, kOutputPasteOffset + src, kChSelOn));
        }
    }

    // The walk covers every element holding a parameter of the copy, set-on or re-trigger kind.
    const auto range = pairElementRange(m_mixer, *k);
    const std::int32_t first = range.first, last = range.second;
    // Visits every parameter of every element in the range that has m_hasPair, passing that
    // parameter's copy kind. When first is -1 nothing is visited.
    auto forPairParams = [&](auto fn) {
        for (std::int32_t i = first; first >= 0 && i <= last; ++i) {
            CElement *x = ElementAt(std::uint32_t(i));
            if (!x || !x->m_hasPair)
                continue;
            for (std::uint32_t p = 0; p < x->m_params; ++p)
                fn(x, std::uint32_t(i), p, x->GetIndPairCopyParamKind(p));
        }
    };

    if (!reset) {
        // The order is fixed by three passes. First, retrigger parameters drop to 0 on both
        // channels with a zero mask. Then copy and setOn are written. Last, retrigger rises to 1
        // with the default mask, so each retrigger goes from 0 to 1 only after the copied values
        // are in place.
        forPairParams([&](CElement *, std::uint32_t i, std::uint32_t p, std::uint32_t kind) {
            if (kind == k->retrigger) {
                w.set(i, src, p, 0, 0);
                w.set(i, dst, p, 0, 0);
            }
        });
        // Read once before the copy pass. When cue-last is 1, a copied cue value of 1 is written
        // quietly, and any other value goes through set with procedures.
        const bool cueLast = w.get(kSetupCue, 0, P_kSetupCue::kCueLast) == 1;
        forPairParams([&](CElement *, std::uint32_t i, std::uint32_t p, std::uint32_t kind) {
            if (kind == k->copy) {
                const std::int32_t v = w.get(i, src, p);
                // The cue elements are handled this way only while cue-last is on. The
                // tracking-recall elements are always written quietly, and every other element
                // goes through set.
                if (i >= kSetupCueInput && i <= kSetupCueStereo && cueLast) {
                    if (v == 1)
                        w.quiet(i, dst, p, 1);
                    else
                        w.set(i, dst, p, 0);
                } else if (i >= kSetupTrackingRecallIn && i <= kSetupTrackingRecallStereo) {
                    w.quiet(i, dst, p, v);
                } else {
                    w.set(i, dst, p, v);
                }
            } else if (kind == k->setOn) {
                w.set(i, src, p, 1);
                w.set(i, dst, p, 1);
            }
        });
        forPairParams([&](CElement *, std::uint32_t i, std::uint32_t p, std::uint32_t kind) {
            if (kind == k->retrigger) {
                w.set(i, src, p, 1);
                w.set(i, dst, p, 1);
            }
        });
    } else {
        // Reset walks every element of the mixer, not just the pair range, and matches on reset
        // kinds instead of copy kinds.
        const std::uint32_t count = m_mixer->GetElementCount();
        for (std::uint32_t i = 0; i < count; ++i) {
            CElement *x = ElementAt(i);
            // Elements whose m_current is false are skipped.
            for (std::uint32_t p = 0; x->m_current && p < x->m_params; ++p) {
                const std::uint32_t r = x->GetIndPairResetParamKind(p);
                if (r == 0)
                    continue;
                if (r == k->resetDefault) {
                    const std::int32_t def = x->GetIndParamDefault(p);
                    if (i >= kSetupTrackingRecallIn && i <= kSetupTrackingRecallStereo) {
                        w.quiet(i, src, p, def);
                        w.quiet(i, dst, p, def);
                    } else {
                        w.set(i, src, p, def);
                        w.set(i, dst, p, def);
                    }
                } else if (r == k->resetMin || r == k->resetMax) {
                    const std::int32_t v = r == k->resetMin ? x->GetIndParamMin(p, 0) : x->GetIndParamMax(p, 0);
                    w.set(i, src, p, v);
                    w.set(i, dst, p, v);
                } else if (r == k->resetParity) {
                    // Odd channels get the maximum and even channels the minimum. For the pair 2
                    // and 3, channel 2 gets min and channel 3 gets max.
                    for (std::uint32_t ch : {src, dst})
                        w.set(i, ch, p, (ch & 1) ? x->GetIndParamMax(p, 0) : x->GetIndParamMin(p, 0));
                } else if (r == k->resetSetOn) {
                    w.set(i, src, p, 1);
                    w.set(i, dst, p, 1);
                }
            }
        }
        // A second full walk, so resetSetOnLast parameters are set to 1 only after every other
        // reset write.
        for (std::uint32_t i = 0; i < count; ++i) {
            CElement *x = ElementAt(i);
            for (std::uint32_t p = 0; x->m_current && p < x->m_params; ++p) {
                if (x->GetIndPairResetParamKind(p) == k->resetSetOnLast) {
                    w.set(i, src, p, 1);
                    w.set(i, dst, p, 1);
                }
            }
        }
        // When an input pair is reset, the send-on of each mix whose kMixTypeFix is non-zero is
        // cleared on both inputs. For example, mix channel 2 clears parameter kFirstMixSend + 6.
        if (E == kInputPair) {
            const CElement *mixType = ElementAt(kMixType);
            for (std::uint32_t mix = 0; mixType && mix < mixType->m_channels; ++mix) {
                if (w.get(kMixType, mix, P_kMixType::kMixTypeFix) != 0) {
                    w.set(kInputToMix, src, kFirstMixSend + 3 * mix, 0);
                    w.set(kInputToMix, dst, kFirstMixSend + 3 * mix, 0);
                }
            }
        } else if (E == kMixPair && w.get(kMixType, src, P_kMixType::kMixTypeFix) != 0) {
            // The source mix is fixed here, so every input's send-on to both mixes of the pair is
            // cleared.
            const CElement *toMix = ElementAt(kInputToMix);
            for (std::uint32_t ch = 0; toMix && ch < toMix->m_channels; ++ch) {
                w.set(kInputToMix, ch, kFirstMixSend + 3 * src, 0);
                w.set(kInputToMix, ch, kFirstMixSend + 3 * dst, 0);
            }
        }
    }

    // Only the src channel's switch is set, and it is written with procedures and the default
    // mask.
    w.set(E, src, kPairSwitch, 1);

    // Mix pairs use the input paste filters and matrix pairs use the output ones. Both address
    // channel n as kOutputPasteOffset + n. Reset clears both channels, while a copy gives dst the
    // filter of src.
    if (E == kMixPair || E == kMatrixPair) {
        const std::uint32_t filters[2] = {E == kMixPair ? kSetupPasteFilterIn : kSetupPasteFilterOut,
                                          E == kMixPair ? kSetupGlobalPasteFilterIn : kSetupGlobalPasteFilterOut};
        // The four filter elements hold their one parameter at the same index.
        constexpr std::uint32_t kFilter = P_kSetupPasteFilterIn::kPasteFilter;
        for (std::uint32_t f : filters) {
            if (reset) {
                w.set(f, kOutputPasteOffset + src, kFilter, 0);
                w.set(f, kOutputPasteOffset + dst, kFilter, 0);
            } else {
                w.set(f, kOutputPasteOffset + dst, kFilter, w.get(f, kOutputPasteOffset + src, kFilter));
            }
        }
    }

    // The event carries src in element and dst in param, with channel set to 1 when the pair was
    // made with reset.
    PostWhenListening(mask, {.event = kEventPairMade, .word2 = std::int32_t(E), .element = src, .param = dst,
                             .channel = reset ? 1u : 0u});
    return kDone;
}

std::int32_t CElement::PairBreak(std::uint32_t E, std::uint32_t a, std::uint32_t b, std::uint32_t mask)
{
    if (a == b)
        return kDone;
    CElement *pairEl = ElementAt(E);
    const PairKinds *k = pairKinds(E);
    // Same checks as PairCopy, except that an element without parameters is accepted.
    if ((a > b ? a - b : b - a) != 1 || !pairEl || !k || a >= pairEl->m_channels || b >= pairEl->m_channels)
        return kOutOfRange;
    const Writer w(m_mixer, mask);
    // Both switches are cleared quietly with the default mask. Then every setOn and retrigger
    // parameter in the pair range is zeroed on both channels, while values copied while paired are
    // left as they are.
    w.quiet(E, a, kPairSwitch, 0);
    w.quiet(E, b, kPairSwitch, 0);
    const auto [first, last] = pairElementRange(m_mixer, *k);
    for (std::int32_t i = first; first >= 0 && i <= last; ++i) {
        CElement *x = ElementAt(std::uint32_t(i));
        if (!x || !x->m_hasPair)
            continue;
        for (std::uint32_t p = 0; p < x->m_params; ++p) {
            const std::uint32_t kind = x->GetIndPairCopyParamKind(p);
            if (kind == k->setOn || kind == k->retrigger) {
                w.set(std::uint32_t(i), a, p, 0);
                w.set(std::uint32_t(i), b, p, 0);
            }
        }
    }
    PostWhenListening(mask, {.event = kEventPairBroken, .word2 = std::int32_t(E), .element = a, .param = b});
    return kDone;
}

void CElement::PairCopyChMix(std::uint32_t src, std::uint32_t dst, bool reset, std::uint32_t mask)
{
    const Writer w(m_mixer, mask);
    CElement *toMix = ElementAt(kInputToMix);
    if (!toMix)
        return;
    for (std::uint32_t ch = 0; ch < toMix->m_channels; ++ch) {
        // Each mix has three send parameters at kFirstMixSend + 3 * mix + i. For mix 5 and i = 1
        // that is kFirstMixSend + 16.
        for (std::uint32_t i = 0; i < 3; ++i) {
            if (reset) {
                // On reset, both mixes take mix 1's default for send parameter i.
                const std::int32_t def = toMix->GetIndParamDefault(kFirstMixSend + i);
                w.quiet(kInputToMix, ch, kFirstMixSend + 3 * src + i, def);
                w.quiet(kInputToMix, ch, kFirstMixSend + 3 * dst + i, def);
            } else {
                w.quiet(kInputToMix, ch, kFirstMixSend + 3 * dst + i,
                        w.get(kInputToMix, ch, kFirstMixSend + 3 * src + i));
            }
        }
    }
    CElement *pan = ElementAt(kInputToMixPan);
    if (!pan)
        return;
    // Index of the pan parameter for this mix pair. Channels 4 and 5 give (4 + 5) / 4 = 2.
    const std::uint32_t k = (src + dst) / 4;
    // Bounded by both the send and the pan elements' channel counts.
    for (std::uint32_t ch = 0; ch < toMix->m_channels && ch < pan->m_channels; ++ch) {
        const std::int32_t mode = w.get(kInputPan, ch, P_kInputPan::kPanMode);
        std::int32_t v = 0;
        // The channel pan is used when the channel follows pan, or when it is in mode 3 and its
        // neighbour ch ^ 1 follows pan. Otherwise mode 3 gives 0, and a paired input gives max on
        // odd and min on even channels. Anything else stays 0.
        if (w.get(kInputToMix, ch, P_kInputToMix::kFollowPan) == 1
            || (mode == 3 && w.get(kInputToMix, ch ^ 1, P_kInputToMix::kFollowPan) == 1))
            v = w.get(kInputPan, ch, P_kInputPan::kChannelPan);
        else if (mode == 3)
            v = 0;
        else if (w.get(kInputPair, ch, kPairSwitch) == 1)
            v = (ch & 1) ? pan->GetIndParamMax(k, ch) : pan->GetIndParamMin(k, ch);
        w.quiet(kInputToMixPan, ch, k, v);
    }
}

void CElement::PairCopyToMatrix(std::uint32_t src, std::uint32_t dst, bool reset, std::uint32_t mask)
{
    // Matrix pairs apply the stereo-to-matrix elements, with the stereo pair element deciding the
    // level balancing below.
    PairCopyToMatrixSub(kStereoToMatrixLevel, kStereoToMatrixPan, kStereoPair, src, dst, reset, mask);
}

void CElement::PairCopyToMatrixSub(std::uint32_t L, std::uint32_t P, std::uint32_t S, std::uint32_t src,
                                   std::uint32_t dst, bool reset, std::uint32_t mask)
{
    const Writer w(m_mixer, mask);
    CElement *level = ElementAt(L);
    CElement *pan = ElementAt(P);
    if (!level || !pan)
        return;
    // Each channel holds one level per matrix at parameter src or dst, and one pan per matrix pair
    // at dst / 2. For example, dst 7 uses pan 3.
    for (std::uint32_t ch = 0; ch < level->m_channels; ++ch) {
        if (reset) {
            // Reset uses the default of parameter 0 for every level and pan written.
            w.quiet(L, ch, src, level->GetIndParamDefault(0));
            w.quiet(L, ch, dst, level->GetIndParamDefault(0));
            w.quiet(P, ch, dst / 2, pan->GetIndParamDefault(0));
        } else {
            w.quiet(L, ch, dst, w.get(L, ch, src));
            w.quiet(P, ch, dst / 2, 0);
        }
    }
    if (reset)
        return;
    // For each stereo pair that is on (channels ch and ch + 1), the lower source level is raised
    // to the higher one at both src and dst. Levels 10 and 20 make channel ch 20 at both.
    for (std::uint32_t ch = 0; ch + 1 < level->m_channels; ch += 2) {
        if (w.get(S, ch, kPairSwitch) == 0)
            continue;
        const std::int32_t a = w.get(L, ch, src);
        const std::int32_t b = w.get(L, ch + 1, src);
        if (a == b)
            continue;
        const std::uint32_t lower = a < b ? ch : ch + 1;
        const std::int32_t high = a < b ? b : a;
        w.quiet(L, lower, src, high);
        w.quiet(L, lower, dst, high);
    }
}
