// Related procedures of effects, GEQs and patching: effect type clamp, GEQ links and limits, usage counts, effect destinations, GEQ inserts, plug-in target and external head-amp gangs.
#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/libraryitemlists.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/procs_initial.h"
#include "console/procs/relatedjobs_p.h"
#include "console/procs/relatedprocs.h"

#include <algorithm>
#include <initializer_list>

namespace NS_Procs {

using namespace NS_LibMap;

namespace {

namespace Fx = P_kEffect;
namespace G = P_kGEQ;

// Effect outputs take source numbers 121 to 136, two per unit, so there are 8 units; GEQ outputs
// take 137 to 148. For example, unit 3 output 1 is 128 and GEQ 4 is 141.
constexpr std::int32_t kFirstEffectOut = 121; // 121 + 2e + o
constexpr std::int32_t kFirstGEQOut = 137;    // 137 + g
constexpr std::int32_t kEffectOuts = 16;
constexpr std::int32_t kGEQs = 12;
// The scan order of firstPointUsing and BackupEffectDstProc; it is also the order of rising codes
// from codeOf.
constexpr std::uint32_t kPatchPoints[] = {kPatchInInput, kPatchInInsertInput, kPatchOutInsertInput,
                                          kPatchMonitorInsertInput};

// Raised while a patch or GEQ-source procedure runs; the GEQ usage counts are settled once, by the
// outermost procedure. Only touched under the console memory API's lock.
int g_geqGuard = 0;

bool isEffectOut(std::int32_t s) { return s >= kFirstEffectOut && s < kFirstEffectOut + kEffectOuts; }
bool isGEQOut(std::int32_t s) { return s >= kFirstGEQOut && s < kFirstGEQOut + kGEQs; }

// True when library 1 or 2 reports a recall, which suppresses insert switching and the direct
// store in PatchAssignInProc.
bool patchLibraryRecalling(CElement **elements)
{
    for (std::uint32_t lib : {1u, 2u})
        if (CLibraryBase *l = elements[0]->GetLibrary(lib); l && l->GetLibRecalling(nullptr))
            return true;
    return false;
}

// Moves the usage count kept in parameter 0 of the channel numbered by the source. Sources of 0 or
// less, or past the channel count, are ignored. A count never drops below 0, so 0 with a delta of
// -1 stays 0.
void addCount(CElement **elements, std::uint32_t countElement, std::int32_t source, std::int32_t delta, std::uint32_t mask)
{
    if (source <= 0 || std::uint32_t(source) >= channelsOf(elements, countElement))
        return;
    const std::int32_t v = readParam(elements, countElement, std::uint32_t(source), 0);
    writeParam(elements, countElement, std::uint32_t(source), 0, std::max(0, v + delta), mask);
}

// The destination code of a patch point, and back; 0 / false outside the table.
std::int32_t codeOf(std::uint32_t e, std::uint32_t ch)
{
    // Input gives ch+1, in-insert ch+65, out-insert ch+121 and monitor insert ch+157; for example,
    // out-insert channel 3 gives 124.
    switch (e) {
    case kPatchInInput: return std::int32_t(ch) + 1;
    case kPatchInInsertInput: return std::int32_t(ch) + 65;
    case kPatchOutInsertInput: return std::int32_t(ch) + 121;
    case kPatchMonitorInsertInput: return std::int32_t(ch) + 157;
    default: return 0;
    }
}

bool GetChElemFromEffectDstData(CElement **elements, std::int32_t code, std::uint32_t *ch, std::uint32_t *e)
{
    // Inverts codeOf by range, so code 70 is in-insert channel 5. It fails for codes of 0 or less,
    // and for a channel past the element's count, though in that case the outputs are already
    // written.
    if (code <= 0)
        return false;
    if (code <= 64) {
        *e = kPatchInInput;
        *ch = std::uint32_t(code - 1);
    } else if (code <= 120) {
        *e = kPatchInInsertInput;
        *ch = std::uint32_t(code - 65);
    } else if (code <= 156) {
        *e = kPatchOutInsertInput;
        *ch = std::uint32_t(code - 121);
    } else {
        *e = kPatchMonitorInsertInput;
        *ch = std::uint32_t(code - 157);
    }
    return *ch < channelsOf(elements, *e);
}

// The insert a patch point feeds and the GEQ source number it is for.
struct InsRec
{
    // insert and insertCh name the insert switch to toggle; feeding is the GEQ-source side that
    // holds source, and opposite is the other side.
    std::uint32_t insert, insertCh, feeding, opposite;
    std::int32_t source;
};

bool GetInsGEQRec(std::uint32_t e, std::uint32_t ch, InsRec *r)
{
    // In-insert channel c gives the input insert with source c+1, valid below 64. Out-insert
    // channels 0-23 go to mix inserts, 24-31 to matrix inserts and 32-35 to stereo inserts, each
    // with source ch+57; for example, channel 30 is matrix insert 6 with source 87. Monitor insert
    // channels 0-2 take source ch+93. The record may be filled even when false is returned.
    switch (e) {
    case kPatchInInsertInput:
        *r = {kInputInsert, ch, kPatchInGEQSrc, kPatchOutGEQSrc, std::int32_t(ch) + 1};
        return ch < 64;
    case kPatchOutInsertInput:
        if (ch < 24)
            *r = {kMixInsert, ch, kPatchOutGEQSrc, kPatchInGEQSrc, std::int32_t(ch) + 57};
        else if (ch < 32)
            *r = {kMatrixInsert, ch - 24, kPatchOutGEQSrc, kPatchInGEQSrc, std::int32_t(ch) + 57};
        else if (ch < 36)
            *r = {kStereoInsert, ch - 32, kPatchOutGEQSrc, kPatchInGEQSrc, std::int32_t(ch) + 57};
        else
            return false;
        return true;
    case kPatchMonitorInsertInput:
        *r = {kSetupMonitorInsert, ch, kPatchOutGEQSrc, kPatchInGEQSrc, std::int32_t(ch) + 93};
        return ch < 3;
    default:
        return false;
    }
}

// The patch point of a GEQ source number.
bool patchPointOfSource(std::int32_t s, std::uint32_t *e, std::uint32_t *ch)
{
    // 1-56 give in-insert s-1, 57-92 give out-insert s-57 and 93-95 give monitor insert s-93; for
    // example, 60 is out-insert channel 3. Any other value returns false with the outputs
    // untouched.
    if (s < 1)
        return false;
    if (s < 57) {
        *e = kPatchInInsertInput;
        *ch = std::uint32_t(s - 1);
    } else if (s < 93) {
        *e = kPatchOutInsertInput;
        *ch = std::uint32_t(s - 57);
    } else if (s < 96) {
        *e = kPatchMonitorInsertInput;
        *ch = std::uint32_t(s - 93);
    } else {
        return false;
    }
    return true;
}

// A write through the target's procedure (run first), then the raw store.
void setWithProc(CElement **elements, std::uint32_t e, std::uint32_t ch, std::uint32_t p, std::int32_t v,
                 std::uint32_t mask)
{
    // Running the target's procedure before the store lets it read the value still stored, as the
    // procedures here read the old value. An absent element or an out-of-range channel writes
    // nothing.
    CElement *el = elementOf(elements, e);
    if (!el || ch >= el->GetNumChannels())
        return;
    el->DoRelatedProc(e, ch, p, v, mask);
    writeParam(elements, e, ch, p, v, mask);
}

// Insert switches go through their own procedure and are left alone during a patch library recall.
void switchInsert(CElement **elements, std::uint32_t e, std::uint32_t ch, std::int32_t on, std::uint32_t mask)
{
    if (!patchLibraryRecalling(elements))
        setWithProc(elements, e, ch, P_kInputInsert::kInsertOn, on, mask);
}

// out must hold kGEQs entries. Snapshots taken before and after a change show which GEQs changed.
void copyGEQSources(CElement **elements, std::int32_t *out)
{
    for (std::int32_t g = 0; g < kGEQs; ++g)
        out[g] = readParam(elements, kBackupGEQSrc, std::uint32_t(g), 0);
}

// Clears this source from every GEQ on both sides before it is assigned anew.
void ResetSameGEQSource(CElement **elements, std::int32_t source, std::uint32_t mask)
{
    for (std::uint32_t e : {std::uint32_t(kPatchInGEQSrc), std::uint32_t(kPatchOutGEQSrc)})
        for (std::uint32_t g = 0; g < std::uint32_t(kGEQs); ++g)
            if (readParam(elements, e, g, 0) == source)
                writeParam(elements, e, g, 0, 0, mask);
}

void SetPatchAssignOutIfGEQChange(CElement **elements, const std::int32_t *before, const std::int32_t *after,
                                  std::uint32_t mask)
{
    // Inside a guard scope this returns at once, so only the outermost caller, after its scope
    // closes, moves the counts.
    if (g_geqGuard != 0)
        return;
    // For each GEQ whose source changed, the old source's output count drops by one and the new
    // source's rises by one, both after ConvertTBL18ToTBL17. Both source elements are then marked
    // dirty for that GEQ with flag 0x2.
    for (std::uint32_t g = 0; g < std::uint32_t(kGEQs); ++g) {
        if (before[g] == after[g])
            continue;
        addCount(elements, kBackupPatchAssignOut, ConvertTBL18ToTBL17(before[g]), -1, mask);
        addCount(elements, kBackupPatchAssignOut, ConvertTBL18ToTBL17(after[g]), 1, mask);
        for (std::uint32_t e : {std::uint32_t(kPatchInGEQSrc), std::uint32_t(kPatchOutGEQSrc)})
            if (CElement *el = elementOf(elements, e))
                el->SetIndParamDirty(g, 0, 0x2);
    }
}

// Raises the guard for one block and lowers it on every exit from that block; nested scopes stack
// because the guard is a count.
struct GuardScope
{
    GuardScope() { ++g_geqGuard; }
    ~GuardScope() { --g_geqGuard; }
};

// The first patch point using source s, as a destination code; 0 when none.
std::int32_t firstPointUsing(CElement **elements, std::int32_t s)
{
    // Scans in kPatchPoints order for the first point whose parameter 0 equals s.
    for (std::uint32_t e : kPatchPoints)
        for (std::uint32_t ch = 0; ch < channelsOf(elements, e); ++ch)
            if (readParam(elements, e, ch, 0) == s)
                return codeOf(e, ch);
    return 0;
}

// Acts for type 2 only. It rounds each of one unit's eight gains to a multiple of 6, rounding up
// when the remainder is 3 or more, then clamps to the gain's range. For example, 10 becomes 12 and
// 8 becomes 6, while -4 has a remainder of -4 and becomes 0. Any other type, a missing element or
// a unit past the count changes nothing.
void XR412TypeProc(CElement **elements, std::uint32_t unit, std::int32_t type, std::uint32_t mask)
{
    namespace X = P_kXR412;
    CElement *xr = elementOf(elements, kXR412);
    if (!xr || type != 2 || unit >= xr->GetNumChannels())
        return;
    for (std::uint32_t p = X::kXR412Gain1; p <= X::kXR412Gain8; ++p) {
        const std::int32_t g = readParam(elements, kXR412, unit, p);
        if (g % 6 == 0)
            continue;
        const std::int32_t r = g % 6;
        const std::int32_t v = std::clamp(g / 6 * 6 + (r >= 3 ? 6 : 0), xr->GetIndParamMin(p, unit),
                                          xr->GetIndParamMax(p, unit));
        writeParam(elements, kXR412, unit, p, v, mask);
    }
}

} // namespace

std::int32_t EffectProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    CElement *fx = elementOf(elements, kEffect);
    if (!fx)
        return 1;
    const std::uint32_t p = rec->param;
    // Every parameter numbered up to kTitle4 counts as a title word; the other three words are
    // marked dirty with the caller's mask.
    if (p <= Fx::kTitle4) {
        for (std::uint32_t w = Fx::kTitle1; w <= Fx::kTitle4; ++w)
            if (w != p)
                fx->SetIndParamDirty(rec->channel, w, mask);
        return 1;
    }
    if (p == Fx::kEffectType) {
        // The limits come from the type in memory: the new type is stored first, so that the
        // parameters are clamped to its maxima rather than the old type's.
        writeParam(elements, kEffect, rec->channel, p, rec->value, mask);
        for (std::uint32_t q = Fx::kEffectParam1; q <= Fx::kEffectParam32; ++q) {
            const std::int32_t max = fx->GetIndParamMax(q, rec->channel);
            if (readParam(elements, kEffect, rec->channel, q) > max)
                writeParam(elements, kEffect, rec->channel, q, max, mask);
        }
        return 1;
    }
    // The remaining parameters mark neighbours dirty according to the stored type. For example,
    // type 10 pairs 13 with 14 and 15 with 16, and type 21 pairs 12 with 13.
    const std::int32_t t = readParam(elements, kEffect, rec->channel, Fx::kEffectType);
    auto is = [t](std::initializer_list<std::int32_t> types) { return std::find(types.begin(), types.end(), t) != types.end(); };
    std::uint32_t n1 = 0, n2 = 0; // neighbours to mark, as parameter numbers 11-42 (0: none)
    switch (p) {
    case 11: n1 = is({7, 9, 10}) ? 12 : 0; break;
    case 12: n1 = is({7, 9, 10}) ? 11 : 0; n2 = t == 21 ? 13 : 0; break;
    case 13: n1 = t == 10 ? 14 : 0; n2 = t == 21 ? 12 : 0; break;
    case 14: n1 = t == 10 ? 13 : 0; break;
    case 15: n1 = t == 10 ? 16 : 0; break;
    case 16: n1 = t == 10 ? 15 : 0; n2 = is({39, 41}) ? 17 : 0; break;
    case 17: n1 = t == 10 ? 18 : 0; n2 = is({39, 41}) ? 16 : 0; break;
    case 18: n1 = t == 10 ? 17 : 0; n2 = t == 41 ? 19 : 0; break;
    case 19: n1 = t == 41 ? 18 : 0; break;
    case 20: n1 = t == 41 ? 21 : 0; break;
    case 21: n1 = t == 41 ? 20 : 0; break;
    default: break;
    }
    // The case numbers are parameter numbers, valid only while the first effect parameter is 11.
    static_assert(Fx::kEffectParam1 == 11);
    for (std::uint32_t n : {n1, n2})
        if (n)
            fx->SetIndParamDirty(rec->channel, n, mask);
    return 1;
}

std::int32_t GEQProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    const LinkInfoRec &info = linkInfo(kLinkGEQ);
    switch (rec->param) {
    // Switching a link off dissolves the whole group: every other GEQ whose stored link equals
    // this GEQ's old nonzero link is set to 0. For example, with GEQs 2, 5 and 7 on link 3,
    // writing 0 to GEQ 5 sets GEQs 2 and 7 to 0.
    case G::kGEQLink: {
        if (rec->value != 0) {
            LinkOnJob(elements, rec, mask, info);
            return 1;
        }
        const std::int32_t old = readParam(elements, kGEQ, rec->channel, G::kGEQLink);
        if (old != 0)
            for (std::uint32_t g = 0; g < std::uint32_t(kGEQs); ++g)
                if (g != rec->channel && readParam(elements, kGEQ, g, G::kGEQLink) == old)
                    writeParam(elements, kGEQ, g, G::kGEQLink, 0, mask);
        return 1;
    }
    // Writes 0 to all 31 gains and passes each to LinkJob with a record carrying 0. The recall
    // flag is held off meanwhile and then restored. Returns 0.
    case G::kGEQFlat: {
        const std::int32_t value = rec->value;
        CElement *door = elements[0];
        const bool recalling = door->GetRecalling();
        door->SetRecalling(false);
        for (std::uint32_t p = G::kGEQGain1; p <= G::kGEQGain31; ++p) {
            const ElemParamRec r{kGEQ, rec->channel, p, 0};
            writeParam(elements, kGEQ, rec->channel, p, 0, mask);
            LinkJob(elements, &r, mask, info);
        }
        door->SetRecalling(recalling);
        rec->value = value;
        return 0;
    }
    case G::kGEQLimitType: {
        LinkJob(elements, rec, mask, info);
        // Each limit type 0-3 has its own gain range, and any other type uses ±150. Gains outside
        // the range are clamped and passed to LinkJob; for example, type 2 with a gain of 90
        // stores 60.
        static constexpr std::int32_t kLimits[4][2] = {{-150, 150}, {-120, 120}, {-60, 60}, {-240, 0}};
        const std::int32_t lo = rec->value >= 0 && rec->value < 4 ? kLimits[rec->value][0] : -150;
        const std::int32_t hi = rec->value >= 0 && rec->value < 4 ? kLimits[rec->value][1] : 150;
        for (std::uint32_t p = G::kGEQGain1; p <= G::kGEQGain31; ++p) {
            const std::int32_t v = readParam(elements, kGEQ, rec->channel, p);
            const std::int32_t c = std::clamp(v, lo, hi);
            if (c == v)
                continue;
            const ElemParamRec r{kGEQ, rec->channel, p, c};
            writeParam(elements, kGEQ, rec->channel, p, c, mask);
            LinkJob(elements, &r, mask, info);
        }
        return 1;
    }
    default:
        LinkJob(elements, rec, mask, info);
        return 1;
    }
}

// Moves a patch point from source a to source s. It moves the input usage counts first. Then,
// under a guard, it undoes what a implied and sets up what s implies. Last, it settles the GEQ
// output counts from the two snapshots.
std::int32_t PatchAssignInProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    const std::uint32_t e = rec->element;
    const std::uint32_t c = rec->channel;
    const std::int32_t a = readParam(elements, e, c, 0);
    const std::int32_t s = rec->value;
    const std::int32_t code = codeOf(e, c);
    std::int32_t before[kGEQs], after[kGEQs];
    addCount(elements, kBackupPatchAssignIn, a, -1, mask);
    addCount(elements, kBackupPatchAssignIn, s, 1, mask);
    copyGEQSources(elements, before);
    InsRec ins{};
    const bool hasInsert = GetInsGEQRec(e, c, &ins);
    {
        GuardScope guard;
        // Leaving a GEQ output switches the insert off and clears both the feeding side and the
        // backup source for that GEQ.
        if (isGEQOut(a)) {
            const std::uint32_t g = std::uint32_t(a - kFirstGEQOut);
            if (hasInsert) {
                switchInsert(elements, ins.insert, ins.insertCh, 0, mask);
                writeParam(elements, ins.feeding, g, 0, 0, mask);
            }
            writeParam(elements, kBackupGEQSrc, g, 0, 0, mask);
        }
        if (isEffectOut(a)) {
            // s is stored before the scan so this point no longer counts as using a. The record
            // becomes the next point using a, or 0 when none is left.
            writeParam(elements, e, c, 0, s, mask);
            const std::uint32_t fxUnit = std::uint32_t(a - kFirstEffectOut) / 2, out = std::uint32_t(a - kFirstEffectOut) % 2;
            writeParam(elements, kBackupEffectDst, fxUnit, out, firstPointUsing(elements, a), mask);
        }
        if (isEffectOut(s)) {
            const std::uint32_t fxUnit = std::uint32_t(s - kFirstEffectOut) / 2, out = std::uint32_t(s - kFirstEffectOut) % 2;
            const std::int32_t recorded = readParam(elements, kBackupEffectDst, fxUnit, out);
            // Keeps the lowest code: a record of 130 with this code at 70 becomes 70, while a
            // record of 40 stays.
            if (recorded == 0 || recorded > code)
                writeParam(elements, kBackupEffectDst, fxUnit, out, code, mask);
        }
        // A GEQ output feeds one insert. The backup entry holding this insert's source is freed,
        // the insert goes on, the source is cleared elsewhere, and GEQ g is fed from the feeding
        // side only.
        if (isGEQOut(s) && hasInsert) {
            const std::uint32_t g = std::uint32_t(s - kFirstGEQOut);
            for (std::uint32_t k = 0; k < std::uint32_t(kGEQs); ++k)
                if (before[k] == ins.source) {
                    writeParam(elements, kBackupGEQSrc, k, 0, 0, mask);
                    break;
                }
            switchInsert(elements, ins.insert, ins.insertCh, 1, mask);
            ResetSameGEQSource(elements, ins.source, mask);
            writeParam(elements, ins.opposite, g, 0, 0, mask);
            writeParam(elements, ins.feeding, g, 0, ins.source, mask);
            writeParam(elements, kBackupGEQSrc, g, 0, ins.source, mask);
            for (std::uint32_t pe : {std::uint32_t(kPatchInInsertInput), std::uint32_t(kPatchOutInsertInput),
                                     std::uint32_t(kPatchMonitorInsertInput)})
                for (std::uint32_t ch = 0; ch < channelsOf(elements, pe); ++ch) {
                    // Every other patch point holding the same GEQ output is unpatched; its count
                    // drops by one and its insert goes off.
                    if ((pe == e && ch == c) || readParam(elements, pe, ch, 0) != s)
                        continue;
                    writeParam(elements, pe, ch, 0, 0, mask);
                    addCount(elements, kBackupPatchAssignIn, s, -1, mask);
                    InsRec other{};
                    if (GetInsGEQRec(pe, ch, &other))
                        switchInsert(elements, other.insert, other.insertCh, 0, mask);
                }
        }
    }
    copyGEQSources(elements, after);
    SetPatchAssignOutIfGEQChange(elements, before, after, mask);
    CLibraryBase *inPatch = elements[0]->GetLibrary(NS_LibraryStore::kLibInPatch);
    // During a patch library recall, or while the in-patch library sets its current data, the
    // value is not stored here and the initial procedure is not run.
    if (!patchLibraryRecalling(elements) && !(inPatch && inPatch->SettingCurrentData())) {
        writeParam(elements, e, c, 0, s, mask);
        PatchAssignInInitialProc(elements);
    }
    return 1;
}

// Assigns source s to GEQ g from one side. The old source's patch point is unpatched through its
// procedure and its insert switched off. A nonzero s first frees any GEQ already holding it and
// clears the opposite side. It then patches the source's point to output 137+g and switches its
// insert on. For example, GEQ 4 given source 60 sets out-insert channel 3 to 141.
std::int32_t GEQSrcProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    const std::uint32_t g = rec->channel;
    const std::uint32_t side = rec->element;
    const std::uint32_t opposite = side == kPatchInGEQSrc ? kPatchOutGEQSrc : kPatchInGEQSrc;
    const std::int32_t a = readParam(elements, side, g, 0);
    const std::int32_t s = rec->value;
    std::int32_t before[kGEQs], after[kGEQs];
    copyGEQSources(elements, before);
    {
        // Procedures reached through setWithProc inside this scope see the guard raised, so only
        // this call settles the output counts.
        GuardScope guard;
        std::uint32_t pe = 0, pch = 0;
        InsRec ins{};
        if (a != 0 && patchPointOfSource(a, &pe, &pch)) {
            setWithProc(elements, pe, pch, 0, 0, mask);
            if (GetInsGEQRec(pe, pch, &ins))
                switchInsert(elements, ins.insert, ins.insertCh, 0, mask);
        }
        // An opposite side that is already 0 is only marked dirty with the caller's mask, not
        // written.
        auto clearOpposite = [&] {
            if (readParam(elements, opposite, g, 0) == 0) {
                if (CElement *o = elementOf(elements, opposite))
                    o->SetIndParamDirty(g, 0, mask);
            } else {
                writeParam(elements, opposite, g, 0, 0, mask);
            }
        };
        if (s != 0) {
            for (std::uint32_t k = 0; k < std::uint32_t(kGEQs); ++k)
                if (before[k] == s) {
                    writeParam(elements, kBackupGEQSrc, k, 0, 0, mask);
                    break;
                }
            clearOpposite();
            if (patchPointOfSource(s, &pe, &pch)) {
                setWithProc(elements, pe, pch, 0, kFirstGEQOut + std::int32_t(g), mask);
                if (GetInsGEQRec(pe, pch, &ins))
                    switchInsert(elements, ins.insert, ins.insertCh, 1, mask);
            }
        } else {
            clearOpposite();
        }
        writeParam(elements, kBackupGEQSrc, g, 0, s, mask);
    }
    copyGEQSources(elements, after);
    SetPatchAssignOutIfGEQChange(elements, before, after, mask);
    return 1;
}

namespace {

// Handles a source that may be set from either an In or an Out element. A nonzero value clears the
// same channel and parameter on the opposite element, and when that write returns 0 the count of
// the value it held drops. The count of this side's old value then drops and the new value's
// rises; effect inputs are converted with ConvertTBL16ToTBL17 first.
std::int32_t eitherSideSource(CElement **elements, ElemParamRec *rec, std::uint32_t mask, std::uint32_t opposite,
                              bool effectInput)
{
    auto conv = [effectInput](std::int32_t n) { return effectInput ? ConvertTBL16ToTBL17(n) : n; };
    if (rec->value != 0) {
        const std::int32_t old = readParam(elements, opposite, rec->channel, rec->param);
        if (writeParam(elements, opposite, rec->channel, rec->param, 0, mask) == 0)
            addCount(elements, kBackupPatchAssignOut, conv(old), -1, mask);
    }
    addCount(elements, kBackupPatchAssignOut, conv(readParam(elements, rec->element, rec->channel, rec->param)), -1, mask);
    addCount(elements, kBackupPatchAssignOut, conv(rec->value), 1, mask);
    return 1;
}

} // namespace

std::int32_t EffectSrcProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // The value is also copied into the effect-source backup.
    eitherSideSource(elements, rec, mask, rec->element == kPatchInEffectSrc ? kPatchOutEffectSrc : kPatchInEffectSrc, true);
    writeParam(elements, kBackupEffectSrc, rec->channel, rec->param, rec->value, mask);
    return 1;
}

std::int32_t D2trSrcProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    return eitherSideSource(elements, rec, mask, rec->element == kPatchInD2trSrc ? kPatchOutD2trSrc : kPatchInD2trSrc,
                            false);
}

std::int32_t SlotOutSrcProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    return eitherSideSource(elements, rec, mask,
                            rec->element == kPatchInSlotOutSrc ? kPatchOutSlotOutSrc : kPatchInSlotOutSrc, false);
}

// Moves output rec->param of effect unit rec->channel to destination code n. Every patch point
// holding the old destination's source is unpatched, and any output already recording n loses it.
// The point for n is then patched to 121 + 2·unit + output. For example, unit 2 output 1 sent to
// code 70 patches in-insert channel 5 with 126.
std::int32_t BackupEffectDstProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    const std::int32_t d = readParam(elements, kBackupEffectDst, rec->channel, rec->param);
    const std::int32_t n = rec->value;
    std::uint32_t e = 0, ch = 0;
    if (d != 0 && GetChElemFromEffectDstData(elements, d, &ch, &e)) {
        const std::int32_t p = readParam(elements, e, ch, 0);
        if (p != 0)
            for (std::uint32_t pe : kPatchPoints)
                for (std::uint32_t c = 0; c < channelsOf(elements, pe); ++c)
                    if (readParam(elements, pe, c, 0) == p)
                        setWithProc(elements, pe, c, 0, 0, mask);
    }
    if (n != 0) {
        for (std::uint32_t u = 0; u < channelsOf(elements, kBackupEffectDst); ++u)
            for (std::uint32_t o : {0u, 1u})
                if (readParam(elements, kBackupEffectDst, u, o) == n)
                    writeParam(elements, kBackupEffectDst, u, o, 0, mask);
        if (GetChElemFromEffectDstData(elements, n, &ch, &e))
            setWithProc(elements, e, ch, 0, kFirstEffectOut + 2 * std::int32_t(rec->channel) + std::int32_t(rec->param),
                        mask);
    }
    PatchAssignInInitialProc(elements);
    return 1;
}

// Card ID 9 in the slot forces the target to 1. Otherwise a request of 1 returns 0 and any other
// value passes.
std::int32_t PluginProc(CElement **elements, ElemParamRec *rec, std::uint32_t)
{
    constexpr std::int32_t kPluginCardId = 9;
    if (rec->param != P_kPlugin::kPluginTarget)
        return 1;
    if (readParam(elements, kBackupDIOSlot, rec->channel, P_kBackupDIOSlot::kSlotCardID) == kPluginCardId) {
        rec->value = 1;
        return 1;
    }
    return rec->value == 1 ? 0 : 1;
}

std::int32_t XR412Proc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    namespace X = P_kXR412;
    // A recall, and a whole current-data record set from a buffer, deliver every unit's values as
    // one state: a gang must not move a partner that the same delivery sets.
    if (CLibraryBase *ha = elements[0]->GetLibrary(NS_LibraryStore::kLibHA);
        ha && (ha->GetLibRecalling(nullptr) || ha->SettingCurrentData()))
        return 1;
    if (rec->param == X::kXR412Type) {
        // The gains are rounded for the new type before it is stored; they do not depend on it.
        XR412TypeProc(elements, rec->channel, rec->value, mask);
        return 1;
    }
    if (rec->param < X::kXR412Gain1 || rec->param > X::kXR412Gain8)
        return 1;
    // Gains pair as 1-2, 3-4, 5-6 and 7-8, each pair with its gang switch at kXR412GainGang12 +
    // k/2.
    const std::uint32_t k = rec->param - X::kXR412Gain1;
    if (readParam(elements, kXR412, rec->channel, X::kXR412GainGang12 + k / 2) == 0)
        return 1;
    CElement *xr = elementOf(elements, kXR412);
    const std::uint32_t partner = X::kXR412Gain1 + (k ^ 1u);
    const std::int32_t stored = readParam(elements, kXR412, rec->channel, rec->param);
    const std::int32_t p = readParam(elements, kXR412, rec->channel, partner);
    // Both gains move by the same step, cut to what the partner's range allows. For example, take
    // a stored 10 and a partner at 50 with maximum 60, and a request of 30. The partner goes to
    // 60, the step is 10, and the request becomes 20. This gain itself is not clamped here.
    const std::int32_t delta =
        std::clamp(p + (rec->value - stored), xr->GetIndParamMin(partner, rec->channel), xr->GetIndParamMax(partner, rec->channel))
        - p;
    rec->value = stored + delta;
    writeParam(elements, kXR412, rec->channel, partner, p + delta, mask);
    return 1;
}

std::int32_t SetupXR412Proc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // Mirrors the value into the same channel and parameter of kXR412Setup.
    writeParam(elements, kXR412Setup, rec->channel, rec->param, rec->value, mask);
    return 1;
}

std::int32_t SetupXR412TypeProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // Unlike XR412Proc, this stores the type first, with the caller's mask, and then rounds the
    // gains.
    writeParam(elements, kXR412, rec->channel, P_kXR412::kXR412Type, rec->value, mask);
    XR412TypeProc(elements, rec->channel, rec->value, mask);
    return 1;
}

} // namespace NS_Procs
