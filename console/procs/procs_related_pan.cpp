// Related procedures of an input's pan: gangs of the pair, the backup copy and the to-mix pans that follow it.
#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/relatedjobs_p.h"
#include "console/procs/relatedprocs.h"

namespace NS_Procs {

using namespace NS_LibMap;

namespace {

namespace Pan = P_kInputPan;
namespace BPan = P_kBackupInputPan;
// The live and backup pans share these parameter numbers, checked at compile time.
static_assert(int(Pan::kPanMode) == int(BPan::kPanMode) && int(Pan::kChannelPan) == int(BPan::kChannelPan));

constexpr std::int32_t kPanTied = 3; // both channels of the pair carry one pan
// Pair q's fixed-type flag is read from mix 2q.
constexpr std::uint32_t kMixPairs = 12;

// The switch that makes input x's send pan to mix pair q follow its channel pan.
bool follows(CElement **elements, std::uint32_t x, std::uint32_t q)
{
    // The fixed flag picks which switch counts, and only a value of exactly 1 means follow.
    const bool fixed = readParam(elements, kMixType, 2 * q, P_kMixType::kMixTypeFix) != 0;
    return readParam(elements, kInputToMix, x, fixed ? P_kInputToMix::kFixedMixPan : P_kInputToMix::kFollowPan) == 1;
}

} // namespace

// Keeps a channel pair's pan, its backup copy and its to-mix pans together. p is the partner, c ^
// 1, so 4 pairs with 5. Any other parameter returns 0.
std::int32_t InputPanProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    CElement *pan = elementOf(elements, kInputPan);
    if (!pan)
        return 1;
    const std::uint32_t c = rec->channel;
    const std::uint32_t p = c ^ 1u;
    std::int32_t mode = readParam(elements, kInputPan, c, Pan::kPanMode);
    if (rec->param == Pan::kChannelPan) {
        // With a nonzero mode the gang job runs first, and afterwards the partner's backup is
        // refreshed from its live pan.
        if (mode != 0)
            GangJob(elements, rec, mask, Pan::kPanMode);
        writeParam(elements, kInputPan, c, Pan::kChannelPan, rec->value, mask);
        writeParam(elements, kBackupInputPan, c, BPan::kChannelPan, rec->value, mask);
        if (mode != 0)
            writeParam(elements, kBackupInputPan, p, BPan::kChannelPan,
                       readParam(elements, kInputPan, p, Pan::kChannelPan), mask);
    } else if (rec->param == Pan::kPanMode) {
        const std::int32_t lo = pan->GetIndParamMin(Pan::kChannelPan, c);
        const std::int32_t hi = pan->GetIndParamMax(Pan::kChannelPan, c);
        const bool tie = rec->value == kPanTied;
        // Entering or leaving tied mode resets both pans, both backups and all twelve to-mix pans.
        // Entering sets them to 0. Leaving gives the odd channel the maximum and the even channel
        // the minimum, both taken from channel c's range.
        if (tie || mode == kPanTied) {
            for (std::uint32_t x : {c, p}) {
                const std::int32_t v = tie ? 0 : (x & 1u) ? hi : lo;
                writeParam(elements, kInputPan, x, Pan::kChannelPan, v, mask);
                writeParam(elements, kBackupInputPan, x, BPan::kChannelPan, v, mask);
                for (std::uint32_t q = 0; q < kMixPairs; ++q)
                    writeParam(elements, kInputToMixPan, x, q, v, mask);
            }
        }
        for (std::uint32_t x : {c, p}) {
            writeParam(elements, kInputPan, x, Pan::kPanMode, rec->value, mask);
            writeParam(elements, kBackupInputPan, x, BPan::kPanMode, rec->value, mask);
        }
        mode = rec->value;
    } else {
        return 0;
    }
    // A to-mix pan is refreshed when its channel follows that pair or, in tied mode, when its
    // partner does.
    for (std::uint32_t q = 0; q < kMixPairs; ++q) {
        const bool fc = follows(elements, c, q);
        const bool fp = follows(elements, p, q);
        if (fc || (mode == kPanTied && fp))
            writeParam(elements, kInputToMixPan, c, q, readParam(elements, kInputPan, c, Pan::kChannelPan), mask);
        if (fp || (mode == kPanTied && fc))
            writeParam(elements, kInputToMixPan, p, q, readParam(elements, kInputPan, p, Pan::kChannelPan), mask);
    }
    return 1;
}

} // namespace NS_Procs
