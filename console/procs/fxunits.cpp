// Effect units: allocation of processing, the tempo base, the recall hook and type services.
#include "console/procs/fxunits.h"

#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/libraryitemlists.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/fxparamtypes.h"
#include "console/procs/fxpositions.h"
#include "console/procs/fxtypes.h"

#include <cstdio>
#include <cstring>

namespace NS_Effect {

namespace {

namespace Fx = NS_LibMap::P_kEffect;
namespace Base = NS_LibMap::P_kBackupEffect;
// Every read and write below passes this preview argument.
constexpr std::uint32_t kFollow = kPreviewAutomatic;
constexpr std::uint32_t kAll = 0x1FFF;
// Differs from kAll only in bit 0x20, which is clear here.
constexpr std::uint32_t kAllButEditor = 0x1FDF;

// Processor slots of each allocation case (255: the unit cannot run), and the pair of allocation
// kinds of units 0 and 1 that selects the case.
constexpr std::uint8_t kDspAsgn[9][8] = {
    {3, 7, 0, 1, 2, 4, 5, 6},          {3, 6, 0, 1, 2, 4, 5, 255},        {3, 4, 0, 1, 2, 255, 255, 255},
    {2, 7, 0, 1, 4, 5, 6, 255},        {2, 6, 0, 1, 4, 5, 255, 255},      {2, 4, 0, 1, 255, 255, 255, 255},
    {0, 7, 4, 5, 6, 255, 255, 255},    {0, 6, 4, 5, 255, 255, 255, 255},  {0, 4, 255, 255, 255, 255, 255, 255}};
// Row i is the pair of allocation kinds (unit 0, unit 1) that selects row i of kDspAsgn. For
// example, kinds 2 and 4 select case 5, whose slots {2, 4, 0, 1, 255, 255, 255, 255} leave units
// 4-7 unable to run.
constexpr std::uint8_t kAllocPairs[9][2] = {{1, 1}, {1, 2}, {1, 4}, {2, 1}, {2, 2}, {2, 4}, {4, 1}, {4, 2}, {4, 4}};

CElement *fx(CElement **e)
{
    return e[NS_LibMap::kEffect];
}

// Only the low byte of kEffectType is kept, so the result is 0-255 and never negative; callers
// compare it against kTypeCount themselves.
int unitType(CElement **e, int unit)
{
    return fx(e)->GetIndParam(std::uint32_t(unit), Fx::kEffectType, false, kFollow) & 0xFF;
}

// Holds the engine's recalling mode (and optionally the edit-flag mask) and restores them.
class RecallingScope
{
public:
    // Snapshots e[0]'s recalling flag and edit-flag mask before forcing recalling on. editMask
    // only chooses whether the destructor also puts the mask back.
    explicit RecallingScope(CElement **e, bool editMask)
        : m_e(e[0]), m_recalling(m_e->GetRecalling()), m_editMask(m_e->GetEditFlagMask()), m_restoreMask(editMask)
    {
        m_e->SetRecalling(true);
    }
    // Runs on every return path of the enclosing function, so no early return can leave the engine
    // in recalling mode.
    ~RecallingScope()
    {
        m_e->SetRecalling(m_recalling);
        if (m_restoreMask)
            m_e->SetEditFlagMask(m_editMask);
    }

private:
    CElement *m_e;
    bool m_recalling;
    bool m_editMask;
    bool m_restoreMask;
};

// The same set of types has no factory preset and is refused by EffectTypeExceptionProc.
bool largeType(int type)
{
    return (type >= 43 && type <= 48) || type == 50 || type == 51;
}

bool validInput(int unit, int type)
{
    return unit >= 0 && unit < kUnitCount && type >= 0 && type < kTypeCount;
}

void refreshUnit(CElement **e, int unit)
{
    fx_InitTempoPrmBase(e, unit);
}

} // namespace

// Maps each type to its allocation kind and searches the nine pairs in order. Out-of-range types
// or an unlisted pair give case 0, whose row {3, 7, 0, 1, 2, 4, 5, 6} gives every unit a slot.
int fx_getAllocType(std::uint8_t a, std::uint8_t b)
{
    if (a >= kTypeCount || b >= kTypeCount)
        return 0;
    const FX_TYPE *t = fx_type();
    for (int i = 0; i < 9; ++i)
        if (kAllocPairs[i][0] == t[a].alloc && kAllocPairs[i][1] == t[b].alloc)
            return i;
    return 0;
}

// Only units 0 and 1 decide the case. Each unit's kEffectUtility becomes 1 when its slot in that
// case's row is below 255, and 0 when it is 255.
void fx_setAllocAndUtility(CElement **e)
{
    const int c = fx_getAllocType(std::uint8_t(unitType(e, 0)), std::uint8_t(unitType(e, 1)));
    const bool mask = e[0]->GetEditFlagMask();
    for (int unit = 0; unit < kUnitCount; ++unit)
        fx(e)->SetIndParamAndDirty(std::uint32_t(unit), Fx::kEffectUtility, kDspAsgn[c][unit] < 255 ? 1 : 0, kAll,
                                   kFollow);
    // Put back after all eight writes, so the utility writes leave the edit-flag mask of e[0] as
    // it was found.
    e[0]->SetEditFlagMask(mask);
}

void fx_InitTempoPrmBase(CElement **e, int unit)
{
    const int type = unitType(e, unit);
    // Types beyond the table and types without a tempo row are left untouched, and the engine's
    // recalling state is not entered for them.
    if (type >= kTypeCount || fx_type()[type].tempoRow == kNoTempoRow)
        return;
    RecallingScope scope(e, false);
    CElement *base = e[NS_LibMap::kBackupEffect];
    const auto ch = std::uint32_t(unit);
    // Only the type's own parameter count is copied; each value keeps its low 16 bits, written
    // with kAllButEditor.
    for (int i = 0; i < fx_type()[type].params; ++i) {
        const std::int32_t v = fx(e)->GetIndParamCore(ch, Fx::kEffectParam1 + std::uint32_t(i), kFollow);
        base->SetIndParamAndDirty(ch, Base::kEffectTempoBasePrm1 + std::uint32_t(i), v & 0xFFFF, kAllButEditor,
                                  kFollow);
    }
    const std::int32_t bpm = fx(e)->GetIndParamCore(ch, Fx::kEffectBPM, kFollow);
    base->SetIndParamAndDirty(ch, Base::kEffectTempoBaseBPM, bpm & 0xFFFF, kAllButEditor, kFollow);
}

void fx_comnReset(CElement **e)
{
    // Allocation comes before the tempo bases, matching the order used at start-up.
    fx_setAllocAndUtility(e);
    for (int unit = 0; unit < kUnitCount; ++unit)
        refreshUnit(e, unit);
}

void fx_comnInit(CElement **e, CLibraryBase **libraries)
{
    fx_comnReset(e);
    // A null library array or a missing scene library is tolerated: the reset still runs, and only
    // the hook is not installed.
    if (libraries && libraries[NS_LibraryStore::kLibScene])
        libraries[NS_LibraryStore::kLibScene]->SetCallbackProc(2, &fx_ScnRecallCallBack);
}

void fx_ScnRecallCallBack(CallbackParams p)
{
    // Only events 1 and 39 are handled. Within them, word2 0 refreshes every unit and word2 10
    // refreshes the unit named by channel; any other word2, or a channel of 8 or more, does
    // nothing.
    if ((p.event != 1 && p.event != 39) || !p.mixer)
        return;
    CElement **e = p.mixer->GetElements();
    if (!e)
        return;
    // Each fix-up checks the unit's type itself, so it may be called for any unit.
    auto fixUps = [e](int unit) {
        fx_fixMakeUpSum(e, unit);
        fx_limitEqFreq(e, unit);
    };
    // The tempo bases are seeded before the allocation is rewritten, and the fix-ups run last on
    // the recalled values.
    if (p.word2 == 0) {
        for (int unit = 0; unit < kUnitCount; ++unit)
            fx_InitTempoPrmBase(e, unit);
        fx_setAllocAndUtility(e);
        for (int unit = 0; unit < kUnitCount; ++unit)
            fixUps(unit);
    } else if (p.word2 == 10 && p.channel < std::uint32_t(kUnitCount)) {
        const int unit = int(p.channel);
        fx_InitTempoPrmBase(e, unit);
        fx_setAllocAndUtility(e);
        fixUps(unit);
    }
}

void fx_fixMakeUpSum(CElement **e, int unit)
{
    // Only type 57. Parameter 13 becomes the 16-bit sum of parameters 2 and 6 (3 and 5 give 8),
    // and parameter 12 copies parameter 2.
    if (unitType(e, unit) != 57)
        return;
    RecallingScope scope(e, true);
    const auto ch = std::uint32_t(unit);
    const std::int32_t record = fx(e)->GetIndParam(ch, Fx::kEffectParam2, false, kFollow);
    const std::int32_t reproduce = fx(e)->GetIndParam(ch, Fx::kEffectParam6, false, kFollow);
    fx(e)->SetIndParamAndDirty(ch, Fx::kEffectParam13, (record + reproduce) & 0xFFFF, kAll, kFollow);
    fx(e)->SetIndParamAndDirty(ch, Fx::kEffectParam12, record, kAll, kFollow);
}

void fx_limitEqFreq(CElement **e, int unit)
{
    if (unitType(e, unit) != 56)
        return;
    // The sampling rate is read before the recalling scope starts. Values below 2 clamp to 124,
    // values 2-3 clamp to 136, and higher rates clamp nothing; for example, 130 becomes 124 at
    // rate 1 but stays 130 at rate 3.
    const std::int32_t fs = e[NS_LibMap::kBackupCurrentFs]->GetIndParam(0, NS_LibMap::P_kBackupCurrentFs::kCurrentFs,
                                                                        false, kFollow);
    RecallingScope scope(e, true);
    const auto ch = std::uint32_t(unit);
    // Six parameters, every fourth from parameter 2. Each one is written back even when it was not
    // clamped.
    for (std::uint32_t p : {Fx::kEffectParam2, Fx::kEffectParam6, Fx::kEffectParam10, Fx::kEffectParam14,
                            Fx::kEffectParam18, Fx::kEffectParam22}) {
        std::int32_t v = fx(e)->GetIndParam(ch, p, false, kFollow);
        if (fs < 2) {
            if (v > 124)
                v = 124;
        } else if (fs < 4) {
            if (v > 136)
                v = 136;
        }
        fx(e)->SetIndParamAndDirty(ch, p, v, kAll, kFollow);
    }
}

// The two byte arguments and the element array are not read; the answer depends on unit and type
// alone.
std::int32_t fx_chkRclValidity(int unit, int type, std::uint8_t, std::uint8_t, CElement **)
{
    return validInput(unit, type) && !largeType(type) ? 0 : NS_Engine::kProcEffectType;
}

std::int32_t fx_chkUsableFxType(int unit, int type, CElement **)
{
    return validInput(unit, type) && !largeType(type) ? 0 : 1;
}

// The complement of fx_chkUsableFxType for the same inputs.
std::int32_t fx_chkHugeFxType(int unit, int type, CElement **)
{
    return !validInput(unit, type) || largeType(type) ? 1 : 0;
}

std::int32_t fx_typeName2Index(const char *name, int *index, int *set)
{
    if (name) {
        if (!index)
            return 2;
        *index = -1;
        char buf[17];
        for (int t = 0; t < kTypeCount; ++t) {
            fx_getTypeName(t, buf);
            // Exactly 16 bytes are compared against the space-padded names, so a caller's name
            // must be padded the same way and have 16 readable bytes.
            if (std::memcmp(name, buf, 16) == 0) {
                *index = t;
                if (set)
                    *set = fx_type()[t].set;
                return 1;
            }
        }
        return 2;
    }
    // The name-less mode needs both pointers and an index of 0-61.
    if (!index || !set || *index < 0 || *index >= kTypeCount)
        return 2;
    *set = fx_type()[*index].set;
    return 1;
}

std::int32_t fx_getTypeName(int type, char *buf)
{
    if (type < 0 || type >= kTypeCount)
        return 2;
    // Copies all 17 bytes, NUL included, so buf must hold at least 17.
    std::memcpy(buf, fx_type()[type].name, 17);
    return 1;
}

std::int32_t fx_getTypeName2(CElement **e, int unit, char *buf)
{
    const int type = unitType(e, unit);
    // Only the upper bound is tested, because unitType cannot return a negative value.
    if (type >= kTypeCount)
        return 2;
    if (fx(e)->GetIndParam(std::uint32_t(unit), Fx::kEffectUtility, false, kFollow) != 0) {
        std::memcpy(buf, fx_type()[type].name, 12);
        buf[12] = 0;
    } else {
        // Copies the 12 characters and the terminating NUL, matching the 13 bytes of the other
        // branch.
        std::memcpy(buf, "Not Work !! ", 13);
    }
    return 1;
}

std::int32_t fx_getIOType(int type, char *buf)
{
    if (type < 0 || type >= kTypeCount)
        return 2;
    char text[32];
    // Only the low nibble of each kind is printed; kinds 1 and 2 give "1IN/2OUT", which is exactly
    // 8 characters. The 32-byte scratch buffer lets snprintf write in full before the copy cuts
    // the text to 8.
    std::snprintf(text, sizeof text, "%dIN/%dOUT", fx_type()[type].inKind & 15, fx_type()[type].outKind & 15);
    std::memcpy(buf, text, 8);
    buf[8] = 0;
    return 1;
}

std::int32_t fx_getFxChInfo(CElement **e, int unit, FX_CHN *chn)
{
    const int type = unitType(e, unit);
    if (type >= kTypeCount)
        return 2;
    for (int i = 0; i < 8; ++i) {
        // Channel numbers are always the identity 0-7. The maps start all unconnected, which is
        // what a unit with utility 0 reports.
        chn->inCh[i] = chn->outCh[i] = std::uint8_t(i);
        chn->inMap[i] = chn->outMap[i] = 255;
    }
    if (fx(e)->GetIndParam(std::uint32_t(unit), Fx::kEffectUtility, false, kFollow) == 0)
        return 1;
    const std::uint8_t kinds[2] = {fx_type()[type].inKind, fx_type()[type].outKind};
    std::uint8_t *maps[2] = {chn->inMap, chn->outMap};
    for (int side = 0; side < 2; ++side) {
        const std::uint8_t kind = kinds[side];
        // When the output kind is rejected, the input map has already been filled.
        if (kind == 4 || kind == 6 || kind == 7)
            return 2;
        for (int i = 0; i < 8; ++i)
            maps[side][i] = i >= (kind & 15) ? 255 : (kind > 15 ? std::uint8_t(i) : std::uint8_t(i + 8));
    }
    return 1;
}

bool fx_positionOfAddress(CElement **e, int unit, std::int32_t element, std::int32_t param, int *pos)
{
    if (unit < 0 || unit >= kUnitCount)
        return false;
    const auto type = std::uint8_t(unitType(e, unit));
    const FX_MEMAPI_ADR asked{element, param};
    FX_ADR2POS found{};
    // Converting the found position back to an address shows which address the first position
    // actually displays.
    if (fx_cnvAdrToDispPos(type, &asked, &found) != kCnvFound)
        return false;
    FX_MEMAPI_ADR shown = asked;
    fx_cnvDispToAdrOfs(type, found.pos, &shown);
    *pos = found.second >= 0 && shown.param != asked.param ? found.second : found.pos;
    return true;
}

std::int32_t EffParamMinMaxProc(CElement **e, ElemParamRec *rec, std::uint32_t isMax)
{
    // Any request for the minimum answers 0.
    if (!isMax)
        return 0;
    const int type = unitType(e, int(rec->channel));
    // The parameter's offset from kEffectParam1 selects the column of the unit's type in the
    // maximum table.
    return fx_effectParamMax(type, int(rec->param) - int(Fx::kEffectParam1));
}

} // namespace NS_Effect
