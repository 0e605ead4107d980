// Display layouts of the effect types, expanded from fxtypes.def, and the address conversions.
#include "console/procs/fxpositions.h"

#include "console/engine/librarymapnames_p.h"
#include "console/procs/fxparamtypes.h"
#include "console/procs/fxtypes.h"

#include <array>

namespace NS_Effect {

namespace {

// Marks an empty position in fxtypes.def; it is stored as 255, which equals kNoOffset, so the
// position shows no parameter and is skipped when the reverse table is built.
constexpr int _ = 255; // an empty position of fxtypes.def

// Three 32-entry tables per effect type: the parameter offset and the category shown at each main
// position, and for each offset the position that shows it (kNoPosition when none does).
struct Layout
{
    std::array<std::uint8_t, kMainPositions> offsets;
    std::array<std::uint8_t, kMainPositions> categories;
    std::array<std::uint8_t, kMainPositions> positionOfOffset;
};

// A forced entry of the reverse table; an offset of -1 is ignored, which lets every layout start
// with a dummy entry so its exception list is never empty.
struct Override
{
    int offset;
    int position;
};

template<std::size_t NO, std::size_t NC, std::size_t NX>
constexpr Layout makeLayout(const int (&offsets)[NO], const int (&categories)[NC], const Override (&overrides)[NX])
{
    static_assert(NO == NC, "a layout lists as many categories as offsets");
    static_assert(NO <= kMainPositions, "a layout has 32 positions");
    Layout l{};
    for (int p = 0; p < kMainPositions; ++p) {
        l.offsets[p] = p < int(NO) ? std::uint8_t(offsets[p]) : kNoOffset;
        l.categories[p] = p < int(NC) ? std::uint8_t(categories[p]) : 255;
        l.positionOfOffset[p] = kNoPosition;
    }
    // Walking down from position 31 means the lowest position wins when several show one offset:
    // offsets {3, _, 3} leave positionOfOffset[3] at 0. Offsets of 32 or more, empty ones
    // included, are skipped.
    for (int p = kMainPositions - 1; p >= 0; --p)
        if (l.offsets[p] < kMainPositions)
            l.positionOfOffset[l.offsets[p]] = std::uint8_t(p);
    // Applied after the scan, so an override beats the position the scan found.
    for (std::size_t i = 0; i < NX; ++i)
        if (overrides[i].offset >= 0)
            l.positionOfOffset[overrides[i].offset] = std::uint8_t(overrides[i].position);
    return l;
}

#define X(o, p) Override{o, p}
#define FX_LAYOUT_ARRAY(...) {__VA_ARGS__}
// Each row of fxtypes.def becomes an immediately invoked lambda; the leading Override{-1, 0} keeps
// the exception array valid when the row lists no exceptions.
#define FX_LAYOUT(type, offsets, categories, exceptions)                                    \
    [] {                                                                                 \
        constexpr int o[] = FX_LAYOUT_ARRAY offsets;                                     \
        constexpr int c[] = FX_LAYOUT_ARRAY categories;                                  \
        constexpr Override x[] = {Override{-1, 0}, FX_LAYOUT_LIST exceptions};           \
        return makeLayout(o, c, x);                                                      \
    }(),
#define FX_LAYOUT_LIST(...) __VA_ARGS__
// Indexed by effect type number, in the order fxtypes.def lists its rows.
const Layout kLayouts[] = {
#include "console/procs/fxtypes.def"
};
#undef FX_LAYOUT_LIST
#undef FX_LAYOUT_ARRAY
#undef X
static_assert(sizeof(kLayouts) / sizeof(kLayouts[0]) == kTypeCount, "fxtypes.def must lay out 62 types");

namespace Fx = NS_LibMap::P_kEffect;
namespace Base = NS_LibMap::P_kBackupEffect;

bool tempoType(std::uint8_t type)
{
    return fx_type()[type].tempoRow != kNoTempoRow;
}

bool soloType(std::uint8_t type)
{
    return type == 49 || type == 50 || type == 51 || type == 61;
}

// The sub-position table: result and address of a position for a type.
std::int32_t subAddress(std::uint8_t type, int pos, FX_MEMAPI_ADR *adr)
{
    // Writes both address fields and yields kCnvFound, so each case stays one expression.
    auto set = [adr](std::int32_t element, std::int32_t param) {
        adr->element = element;
        adr->param = param;
        return kCnvFound;
    };
    // kCnvNoAddress marks a control this type has but that has no parameter address; kCnvNone
    // means the type has no control at this position.
    switch (pos) {
    case 64: return set(NS_LibMap::kEffect, Fx::kEffectMix);
    case 65: return set(NS_LibMap::kEffect, Fx::kEffectBypass);
    case 66: return tempoType(type) ? set(NS_LibMap::kEffect, Fx::kEffectBPM) : kCnvNone;
    case 67: return tempoType(type) ? set(NS_LibMap::kBackupEffect, Base::kEffectMidiClkFlag) : kCnvNone;
    case 68: return tempoType(type) ? kCnvNoAddress : kCnvNone;
    case 69:
    case 70:
    case 71: return type == 41 ? kCnvNoAddress : kCnvNone;
    case 72: return type == 43 ? set(NS_LibMap::kBackupKeySelect, NS_LibMap::P_kBackupKeySelect::kKeySelectEffLink)
                               : kCnvNone;
    case 73:
    case 74:
    case 75:
    case 76:
    case 77:
    case 78: return type == 43 ? kCnvNoAddress : kCnvNone;
    case 79: return type == 45 ? set(NS_LibMap::kBackupEffect, Base::kEffectPanTrig) : kCnvNone;
    case 80: return type == 45 ? kCnvNoAddress : kCnvNone;
    case 81:
    case 82:
    // Position 81 gives kEffectParam30 and 83 gives kEffectParam30 + 2.
    case 83: return soloType(type) ? set(NS_LibMap::kEffect, Fx::kEffectParam30 + (pos - 81)) : kCnvNone;
    case 84: return soloType(type) ? kCnvNoAddress : kCnvNone;
    case 85: return type == 50 || type == 51 ? set(NS_LibMap::kBackupEffect, Base::kEffectGRSelect) : kCnvNone;
    case 86: return type == 56 ? kCnvNoAddress : kCnvNone;
    case 87:
    // Both positions give the same parameter.
    case 88: return type == 56 ? set(NS_LibMap::kEffect, Fx::kEffectParam27) : kCnvNone;
    case 89: return type == 56 ? kCnvNoAddress : kCnvNone;
    case 90: return type == 53 || type == 55 ? kCnvNoAddress : kCnvNone;
    case 91: return type == 52 || type == 54 ? kCnvNoAddress : kCnvNone;
    default: return kCnvNone;
    }
}

} // namespace

std::uint8_t fx_DispToAdrOfs(std::uint8_t type, std::uint8_t pos)
{
    if (pos >= kMainPositions || type >= kTypeCount)
        return kNoOffset;
    return kLayouts[type].offsets[pos];
}

std::uint8_t fx_DispCategory(std::uint8_t type, std::uint8_t pos)
{
    if (pos >= kMainPositions || type >= kTypeCount)
        return 255;
    return kLayouts[type].categories[pos];
}

FX_ADR2POS fx_AdrToDispPos(std::uint8_t type, std::uint8_t offset)
{
    if (offset >= kMainPositions || type >= kTypeCount)
        return {kNoPosition, -1};
    // 255 when no position shows the offset.
    const std::uint8_t pos = kLayouts[type].positionOfOffset[offset];
    // The freeze type shows the low halves of its three sample times at positions 13-15.
    if (type == 41 && pos >= 5 && pos <= 7)
        return {pos, std::int8_t(pos + 8)};
    return {pos, -1};
}

// A main position showing offset 4 gives kEffectParam1 + 4.
std::int32_t fx_cnvDispToAdrOfs(std::uint8_t type, int pos, FX_MEMAPI_ADR *adr)
{
    if (type >= kTypeCount)
        return kCnvBadType;
    // Stays kCnvNone for an empty main position, a position from 32 to 63 or above 91, and a sub
    // position the type lacks.
    std::int32_t result = kCnvNone;
    if (pos >= 0 && pos < kMainPositions) {
        const std::uint8_t offset = kLayouts[type].offsets[pos];
        if (offset < kNoOffset) {
            adr->element = NS_LibMap::kEffect;
            adr->param = std::int32_t(Fx::kEffectParam1) + offset;
            return kCnvFound;
        }
    } else if (pos >= kFirstSubPosition && pos <= kLastSubPosition) {
        result = subAddress(type, pos, adr);
        if (result == kCnvFound)
            return result;
    }
    // Every outcome but kCnvFound, kCnvNoAddress included, leaves the reserved parameter in the
    // address.
    adr->element = NS_LibMap::kEffect;
    adr->param = Fx::kEffectReserved;
    return result;
}

std::int32_t fx_cnvAdrToDispPos(std::uint8_t type, const FX_MEMAPI_ADR *adr, FX_ADR2POS *pos)
{
    if (type >= kTypeCount)
        return kCnvBadType;
    const std::int32_t first = Fx::kEffectParam1;
    // Only the 32 parameter words go through the layout tables; any other address is looked up
    // among sub positions.
    if (adr->element == NS_LibMap::kEffect && adr->param >= first && adr->param < first + kMaxParams) {
        *pos = fx_AdrToDispPos(type, std::uint8_t(adr->param - first));
        return pos->pos < kNoPosition || pos->second >= 0 ? kCnvFound : kCnvNone;
    }
    // Back through the sub-position table, for the addresses it gives.
    for (int p : {64, 65, 66, 67, 79, 85, 72}) {
        // A scratch address, so the lookup never writes into the caller's. Positions are tried in
        // the listed order and the first match wins; positions that give kCnvNoAddress can never
        // be found this way.
        FX_MEMAPI_ADR a{};
        if (subAddress(type, p, &a) == kCnvFound && a.element == adr->element && a.param == adr->param) {
            *pos = {std::uint8_t(p), -1};
            return kCnvFound;
        }
    }
    *pos = {kNoPosition, -1};
    return kCnvNone;
}

} // namespace NS_Effect
