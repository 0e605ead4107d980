// The effect display object: reading, writing and dirty marks of effect parameters by display position.
#include "console/procs/cfxdisplay.h"

#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/libraryitemlists.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/fxparamtypes.h"
#include "console/procs/fxpositions.h"
#include "console/procs/fxtempo.h"
#include "console/procs/fxtypes.h"
#include "console/procs/fxunits.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace NS_Effect {

namespace {

namespace Fx = NS_LibMap::P_kEffect;
namespace Base = NS_LibMap::P_kBackupEffect;
// Every element read and write in this file passes this preview mode.
constexpr std::uint32_t kFollow = kPreviewAutomatic;
// The flags of the raw word writes in UpdateMemory and of the tempo-base writes, which do not use
// the caller's flags.
constexpr std::uint32_t kAll = 0x1FFF;
// The element parameter of effect word 0; word i of a unit lives at kParam1 + i.
constexpr std::uint32_t kParam1 = Fx::kEffectParam1;

// No bounds check here: every caller tests type < kTypeCount first.
const FX_TYPE &typeOf(int type)
{
    return fx_type()[type];
}

std::uint16_t slotType(int type, int offset)
{
    // The parameter type of word `offset` in the parameter set the effect type uses.
    return fx_prmTypeNum()[typeOf(type).set][offset];
}

// Both kinds mark the second half of a two-word value whose high word sits at offset - 1.
bool lowHalf(std::uint16_t t)
{
    return t == kLowWord || t == kSampleLowWord;
}

// The parameter type that names and bounds an offset: a plain low word takes the one before it.
std::uint16_t namingType(int type, int offset)
{
    // A kSampleLowWord keeps its own type here, unlike in GetDispPrmMax, which steps back for both
    // low kinds.
    std::uint16_t t = slotType(type, offset);
    if (t == kLowWord && offset > 0)
        t = slotType(type, offset - 1);
    return t;
}

std::int32_t typeMax(std::uint16_t t)
{
    // A type beyond the control table has maximum 0, so a write to it clamps to 0.
    return t < kParamTypeCount ? fx_prmCtl()[t].max : 0;
}

// The high word counts 16384 per step and the low word adds its 14 bits. Example: high 3 and low
// 100 give 3 * 16384 + 100 = 49252.
std::int32_t twoWords(const FX_PRM &buf, int high)
{
    return std::int32_t(buf.prm[high]) * 16384 + (buf.prm[high + 1] & 0x3FFF);
}

void storeTwoWords(FX_PRM &buf, int high, std::int32_t v)
{
    // The inverse for non-negative values: 49252 stores high 49252 / 16384 = 3 and low 49252 &
    // 0x3FFF = 100.
    buf.prm[high] = std::uint16_t((v / 16384) & 0x3FFF);
    buf.prm[high + 1] = std::uint16_t(v & 0x3FFF);
}

// Stores a value at an offset: as two words when asked and the low word still lies in the set,
// else as one 14-bit word.
void storeValue(FX_PRM &buf, int offset, std::int32_t v, bool two)
{
    // At the last word of the array the second word would fall outside it, so the value is cut to
    // 14 bits.
    if (two && offset + 1 < kMaxParams)
        storeTwoWords(buf, offset, v);
    else
        buf.prm[offset] = std::uint16_t(v & 0x3FFF);
}

bool fine(std::int32_t r)
{
    // An unchanged value and a set edit flag count as success, just like 0.
    return r == 0 || r == NS_Engine::kUnchanged || r == NS_Engine::kEditFlagSet;
}

} // namespace

// A sub position's control: the address it reads and writes, its texts and kind.
struct SubControl
{
    bool serves;        // the unit's type has this control
    bool addressed;     // it has an address
    // element indexes the element array and param the parameter in that element. ctlKind is what
    // kReqCtlKind reports.
    std::uint32_t element;
    std::uint32_t param;
    bool channelZero;   // the address lies on channel 0 rather than the unit
    const char *name;
    std::int32_t ctlKind;
    bool fixedMaxOne;   // maximum 1 rather than the element's
    bool presetDefault; // default from the type's preset
};

namespace {

// Describes sub position pos (64-91) for an effect type. `serves` decides whether the type shows
// it at all, and `addressed` whether a parameter backs it. Tap, pan, reset, meter, flat and curve
// controls have no address. Any other position serves nothing.
SubControl subControl(int type, int pos)
{
    // Only types whose row names a tempo row get BPM (66), MIDI CLK (67) and tap tempo (68).
    const bool tempo = typeOf(type).tempoRow != kNoTempoRow;
    // Types 49, 50, 51 and 61 get the three solo bands and the GR meter. Only 50 and 51 also get
    // the GR select at 85.
    const bool solo = type == 49 || type == 50 || type == 51 || type == 61;
    const std::uint32_t E = NS_LibMap::kEffect;
    const std::uint32_t B = NS_LibMap::kBackupEffect;
    static const char *const freezeNames[3] = {"PLAY", "REC", "PROGRESS"};
    static const char *const panNames[6] = {"POS", "POS", "ER", "ER", "REV", "REV"};
    static const char *const soloNames[3] = {"LOW", "MID", "HIGH"};
    switch (pos) {
    case 64: return {true, true, E, Fx::kEffectMix, false, "MIX BAL.", kCtlValue, false, false};
    case 65: return {true, true, E, Fx::kEffectBypass, false, "BYPASS", kCtlValue, false, false};
    case 66: return {tempo, true, E, Fx::kEffectBPM, false, "BPM", kCtlValue, false, false};
    case 67: return {tempo, true, B, Base::kEffectMidiClkFlag, false, "MIDI CLK", kCtlValue, false, false};
    case 68: return {tempo, false, 0, 0, false, "TAPTEMPO", kCtlTap, false, false};
    case 69:
    case 70:
    case 71:
        // Positions 69-71 address three consecutive backup flags from kEffectPlayFlag and serve
        // only type 41. 69 plays, 70 records, and 71 is a plain value.
        return {type == 41, true, B, std::uint32_t(Base::kEffectPlayFlag + (pos - 69)), false, freezeNames[pos - 69],
                pos == 69 ? kCtlPlay : (pos == 70 ? kCtlRecord : kCtlValue), false, false};
    case 72:
        // The only control with channelZero: it is read and written on channel 0 of the key-select
        // backup element, whatever the unit.
        return {type == 43, true, NS_LibMap::kBackupKeySelect, NS_LibMap::P_kBackupKeySelect::kKeySelectEffLink, true,
                "JOY CTRL", kCtlValue, false, false};
    case 73:
    case 74:
    case 75:
    case 76:
    case 77:
    case 78:
        // The pan positions 73-78 have no address of their own. GetSubParam maps them to main
        // positions.
        return {type == 43, false, 0, 0, false, panNames[pos - 73], pos < 75 ? kCtlPanPos : (pos < 77 ? kCtlPanEr : kCtlPanRev),
                false, false};
    case 79: return {type == 45, true, B, Base::kEffectPanTrig, false, "TRIGGER", kCtlValue, false, false};
    case 80: return {type == 45, false, 0, 0, false, "RESET", kCtlPanReset, false, false};
    case 81:
    case 82:
    case 83:
        // Solo bands 81-83 address Param30 to Param32. Their maximum is fixed at 1 and their
        // default comes from the type's preset.
        return {solo, true, E, std::uint32_t(Fx::kEffectParam30 + (pos - 81)), false, soloNames[pos - 81], kCtlValue,
                true, true};
    case 84: return {solo, false, 0, 0, false, "GR METER", kCtlGrMeter, false, false};
    case 85: return {type == 50 || type == 51, true, B, Base::kEffectGRSelect, false, "GR SEL", kCtlValue, false, false};
    case 86: return {type == 56, false, 0, 0, false, "FLAT", kCtlEqFlat, false, false};
    case 87:
    case 88:
        // Positions 87 and 88 share one word, Param27, and differ only in name.
        return {type == 56, true, E, Fx::kEffectParam27, false, pos == 87 ? "CLEAN" : "DRIVE", kCtlValue, true, true};
    case 89: return {type == 56, false, 0, 0, false, "", kCtlEqCurve, false, false};
    case 90: return {type == 53 || type == 55, false, 0, 0, false, "GR METER", kCtlStereoGrMeter, false, false};
    case 91: return {type == 52 || type == 54, false, 0, 0, false, "GR METER", kCtlDualGrMeter, false, false};
    default: return {false, false, 0, 0, false, "", kCtlValue, false, false};
    }
}

} // namespace

// Allocates with new and hands ownership to the caller. *out is set before Initialize runs.
void fx_displibInit(CEffectDisp **out, CElement **elements)
{
    auto *disp = new CEffectDisp;
    *out = disp;
    disp->Initialize(elements);
}

// The sampling-frequency index, read from channel 0 of the backup element. It picks the label
// lists and the EQ band caps below.
int CEffectDisp::currentFs() const
{
    return m_elements[NS_LibMap::kBackupCurrentFs]->GetIndParam(0, NS_LibMap::P_kBackupCurrentFs::kCurrentFs, false,
                                                                kFollow);
}

// ---- Reading

std::int32_t CEffectDisp::GetParam(int unit, int pos, FX_PRMINFO *info, std::uint32_t flags)
{
    // Positions up to 63 are main positions and anything above is a sub position. A negative
    // position goes to the main path and is found empty there.
    const std::int32_t r = pos > 63 ? GetSubParam(unit, pos, info, flags) : GetMainParam(unit, pos, info, flags);
    // The result reaches info only when kReqResult asks for it.
    if (flags & kReqResult)
        info->result = r;
    return r;
}

void CEffectDisp::SetPrmBuf(int unit, FX_PRM *buf)
{
    CElement *e = m_elements[NS_LibMap::kEffect];
    const auto ch = std::uint32_t(unit);
    // Takes a snapshot of the unit's effect words into a working buffer. Edits are made in the
    // buffer and written back by UpdateMemory.
    buf->type = std::uint8_t(e->GetIndParamCore(ch, Fx::kEffectType, kFollow));
    buf->bypass = std::uint8_t(e->GetIndParamCore(ch, Fx::kEffectBypass, kFollow));
    buf->bpm = std::uint16_t(e->GetIndParamCore(ch, Fx::kEffectBPM, kFollow));
    buf->mix = std::uint8_t(e->GetIndParamCore(ch, Fx::kEffectMix, kFollow));
    buf->utility = std::uint8_t(e->GetIndParamCore(ch, Fx::kEffectUtility, kFollow));
    // Reads all kMaxParams words, even those beyond the type's params.
    for (int i = 0; i < kMaxParams; ++i)
        buf->prm[i] = std::uint16_t(e->GetIndParamCore(ch, kParam1 + std::uint32_t(i), kFollow));
}

std::int32_t CEffectDisp::GetDispPrmName(int type, int offset, char *name)
{
    // kDispBadType for a type outside the table, kDispEmpty for an offset the type does not use.
    if (type < 0 || type >= kTypeCount)
        return kDispBadType;
    if (offset < 0 || offset >= typeOf(type).params)
        return kDispEmpty;
    // Copies exactly 8 characters and adds a terminator, so `name` must hold 9 bytes.
    std::memcpy(name, fx_prmCtl()[namingType(type, offset)].name, 8);
    name[8] = 0;
    return kDispOk;
}

std::int32_t CEffectDisp::GetDispPrmMax(int type, int offset, std::int32_t *max)
{
    if (type < 0 || type >= kTypeCount)
        return kDispBadType;
    if (offset < 0 || offset >= typeOf(type).params)
        return kDispEmpty;
    // Either kind of low word takes the type of the word before it, so both halves report the full
    // two-word maximum.
    std::uint16_t t = slotType(type, offset);
    if (lowHalf(t) && offset > 0)
        t = slotType(type, offset - 1);
    *max = typeMax(t);
    return kDispOk;
}

std::int32_t CEffectDisp::GetDispPrmValue(int offset, const FX_PRM *buf, std::int32_t *value)
{
    if (buf->type >= kTypeCount)
        return kDispBadType;
    if (offset < 0 || offset >= typeOf(buf->type).params)
        return kDispEmpty;
    // There are three cases. A low half reports the value it forms with the word before it. A type
    // whose maximum reaches kTwoWordMax reads itself and the next word. Anything else is one
    // 14-bit word. Example: a low half at offset 6 reads twoWords at offset 5.
    const std::uint16_t t = slotType(buf->type, offset);
    if (lowHalf(t) && offset > 0)
        *value = twoWords(*buf, offset - 1);
    else if (typeMax(t) >= kTwoWordMax && offset + 1 < kMaxParams)
        *value = twoWords(*buf, offset);
    else
        *value = buf->prm[offset] & 0x3FFF;
    return kDispOk;
}

std::int32_t CEffectDisp::GetDispPrmData(int offset, FX_PRM *buf, char *text)
{
    std::int32_t value = 0;
    std::int32_t r = GetDispPrmValue(offset, buf, &value);
    // Result codes with bit 0 set count as success throughout this file; any other code is passed
    // back unchanged.
    if (!(r & 1))
        return r;
    std::uint16_t t = slotType(buf->type, offset);
    // Only a plain kLowWord formats with the type before it. A kSampleLowWord formats with its own
    // type.
    if (t == kLowWord)
        t = slotType(buf->type, offset - 1);
    // Passes the current fs index and word 5 of the buffer. Word 5 is also the list index the
    // labels use for type 206.
    return fx_formatValue(t, value, text, currentFs(), buf->type, buf->prm[5] & 0x3FFF);
}

std::int32_t CEffectDisp::GetMainParamDefault(std::uint8_t type, std::int32_t param, std::int32_t *out)
{
    if (type >= kTypeCount)
        return NS_Engine::kOutOfRange;
    // The preset comes from the effect library of element 0. Without that library the call returns
    // kNotAvailable, and callers fall back to the element's own default.
    CLibraryBase *lib = m_elements[0]->GetLibrary(NS_LibraryStore::kLibEffect);
    if (!lib)
        return NS_Engine::kNotAvailable;
    return lib->ExtractIndParam(fx_presetEntry(type), NS_LibMap::kEffect, std::uint32_t(param), 0, out);
}

std::int32_t CEffectDisp::GetMainParam(int unit, int pos, FX_PRMINFO *info, std::uint32_t flags)
{
    CElement *e = m_elements[NS_LibMap::kEffect];
    // Only the low 8 bits of the type word count.
    const int type = e->GetIndParamCore(std::uint32_t(unit), Fx::kEffectType, kFollow) & 0xFF;
    if (flags & kReqType)
        info->type = std::uint8_t(type);
    if (type >= kTypeCount)
        return kDispBadType;
    // Positions 32-63 are never produced by the conversions: they count as empty.
    const int offset = pos >= 0 && pos < kMainPositions ? fx_DispToAdrOfs(std::uint8_t(type), std::uint8_t(pos)) : kNoOffset;
    // With kReqExists, a position that maps to no offset answers exists = 0 as a success. Without
    // it, the params check below decides.
    if (offset == kNoOffset && (flags & kReqExists)) {
        info->exists = 0;
        return kDispOk;
    }
    if (offset >= typeOf(type).params)
        return kDispEmpty;

    FX_PRM buf;
    SetPrmBuf(unit, &buf);
    std::int32_t result = kDispOk;
    // Accepts an odd result and ORs it into the combined result. An even result stops the whole
    // request, and the caller returns that code.
    auto step = [&result](std::int32_t r) {
        if (!(r & 1))
            return false;
        result |= r;
        return true;
    };
    // After a failed read the value is read again only to return its code.
    if ((flags & kReqValue) && !step(GetDispPrmValue(offset, &buf, &info->value)))
        return GetDispPrmValue(offset, &buf, &info->value);
    if ((flags & kReqMax) && !step(GetDispPrmMax(type, offset, &info->max)))
        return kDispEmpty;
    // The minimum of every main position is 0.
    if (flags & kReqMin)
        info->min = 0;
    if (flags & kReqName) {
        // The buffer is zeroed first so the bytes after the name are 0.
        std::memset(info->name, 0, sizeof info->name);
        const std::int32_t r = GetDispPrmName(type, offset, info->name);
        if (!step(r))
            return r;
    }
    if (flags & kReqData) {
        std::memset(info->data, 0, sizeof info->data);
        const std::int32_t r = GetDispPrmData(offset, &buf, info->data);
        if (!step(r))
            return r;
    }
    if (flags & kReqElement)
        info->element = NS_LibMap::kEffect;
    if (flags & kReqChannel)
        info->channel = unit;
    if (flags & kReqParam)
        info->param = offset + std::int32_t(kParam1);
    if (flags & kReqExists)
        info->exists = 1;
    if (flags & kReqCtlKind)
        info->ctlKind = kCtlValue;
    // The category is looked up by display position, not by word offset.
    if (flags & kReqCategory)
        info->category = fx_DispCategory(std::uint8_t(type), std::uint8_t(pos));
    if (flags & (kReqMaxLabel | kReqMinLabel)) {
        const std::uint16_t t = namingType(type, offset);
        const FX_PRMCTL &ctl = fx_prmCtl()[t];
        // For type 206 the label list is chosen by word 5; every other type uses the current
        // sampling-frequency index.
        const int index = t == 206 ? (buf.prm[5] & 0x3FFF) : currentFs();
        if (flags & kReqMaxLabel) {
            info->maxLabel = ctl.maxLabel;
            // Only the listed types get their labels from fx_GetPrmMaxMinStr. The minimum list
            // below has no 139-141.
            if (t == 12 || t == 13 || (t >= 139 && t <= 141) || (t >= 173 && t <= 175) || t == 206 || t == 296)
                fx_GetPrmMaxMinStr(t, type, index, &info->maxLabel, true);
        }
        if (flags & kReqMinLabel) {
            info->minLabel = ctl.minLabel;
            if (t == 12 || t == 13 || (t >= 173 && t <= 175) || t == 206 || t == 296)
                fx_GetPrmMaxMinStr(t, type, index, &info->minLabel, false);
        }
        // A sampling rate or room size out of range in memory finds no list: an empty text, never null.
        if ((flags & kReqMaxLabel) && !info->maxLabel)
            info->maxLabel = "";
        if ((flags & kReqMinLabel) && !info->minLabel)
            info->minLabel = "";
    }
    if (flags & kReqDefault) {
        // The type's defaults enter the buffer; a type without a preset takes the element's own.
        const bool low = lowHalf(slotType(type, offset));
        // The default loads both words, from the high word on, into the buffer. Example: a low
        // half at offset 8 loads words 7 and 8, and GetDispPrmValue then combines them. The buffer
        // is the unit's snapshot, so nothing is written back.
        const int high = low ? offset - 1 : offset;
        for (int i = high; i <= high + 1 && i < kMaxParams; ++i) {
            const auto param = std::int32_t(kParam1) + i;
            std::int32_t v = 0;
            // A nonzero result from the preset lookup falls back to the element's default for that
            // word.
            if (GetMainParamDefault(std::uint8_t(type), param, &v) != 0)
                v = e->GetIndParamDefault(std::uint32_t(param));
            buf.prm[i] = std::uint16_t(v);
        }
        GetDispPrmValue(offset, &buf, &info->defaultValue);
    }
    return result;
}

std::int32_t CEffectDisp::GetSubParam(int unit, int pos, FX_PRMINFO *info, std::uint32_t flags)
{
    // The type check and exists handling mirror GetMainParam, but only positions kFirstSubPosition
    // to kLastSubPosition count.
    const int type = m_elements[NS_LibMap::kEffect]->GetIndParamCore(std::uint32_t(unit), Fx::kEffectType, kFollow) & 0xFF;
    if (flags & kReqType)
        info->type = std::uint8_t(type);
    if (type >= kTypeCount)
        return kDispBadType;
    if (pos < kFirstSubPosition || pos > kLastSubPosition)
        return kDispEmpty;
    const SubControl c = subControl(type, pos);
    // For a position the type does not serve, kReqExists gives exists = 0 as a success; without it
    // the call returns kDispBadType.
    if (!c.serves) {
        if (flags & kReqExists) {
            info->exists = 0;
            return kDispOk;
        }
        return kDispBadType;
    }
    if (flags & kReqName) {
        std::memset(info->name, 0, sizeof info->name);
        // Copies at most 8 characters; the memset above supplies the terminator.
        std::strncpy(info->name, c.name, 8);
    }
    if (flags & kReqExists)
        info->exists = 1;
    if (flags & kReqCtlKind)
        info->ctlKind = c.ctlKind;

    // The pan positions show the effect parameter of a main position.
    if (pos >= 73 && pos <= 78) {
        // Maps pan positions 73-78 in order to main positions 9, 10, 12, 13, 16 and 17. Example:
        // 75 (ER) shows the word of main position 12.
        static const int mainPos[6] = {9, 10, 12, 13, 16, 17};
        const int offset = fx_DispToAdrOfs(std::uint8_t(type), std::uint8_t(mainPos[pos - 73]));
        if (offset >= typeOf(type).params)
            return kDispEmpty;
        FX_PRM buf;
        SetPrmBuf(unit, &buf);
        std::int32_t result = kDispOk;
        if (flags & kReqValue)
            result |= GetDispPrmValue(offset, &buf, &info->value);
        if (flags & kReqMax)
            result |= GetDispPrmMax(type, offset, &info->max);
        if (flags & kReqMin)
            info->min = 0;
        if (flags & kReqData) {
            std::memset(info->data, 0, sizeof info->data);
            result |= GetDispPrmData(offset, &buf, info->data);
        }
        return result;
    }
    // An unaddressed control (tap, reset, meters, flat, curve) reports only its name, exists flag
    // and kind.
    if (!c.addressed)
        return kDispOk;

    // JOY CTRL reads channel 0; every other control reads the unit's own channel.
    const std::uint32_t ch = c.channelZero ? 0 : std::uint32_t(unit);
    CElement *target = m_elements[c.element];
    const std::int32_t value = target->GetIndParam(ch, c.param, false, kFollow);
    if (flags & kReqValue)
        info->value = value;
    if (flags & kReqMax)
        info->max = c.fixedMaxOne ? 1 : target->GetIndParamMax(c.param, ch);
    if (flags & kReqMin)
        info->min = pos == 66 ? kMinBpm : 0;
    if (flags & kReqElement)
        info->element = std::int32_t(c.element);
    if (flags & kReqChannel)
        info->channel = std::int32_t(ch);
    if (flags & kReqParam)
        info->param = std::int32_t(c.param);
    if (flags & kReqData) {
        std::memset(info->data, 0, sizeof info->data);
        char text[16] = {};
        switch (pos) {
        // Mix shows a padded percent: value 50 gives " 50%".
        case 64: std::snprintf(text, sizeof text, "%3d%%", int(value)); break;
        case 66: std::snprintf(text, sizeof text, "%3d", int(value)); break;
        case 71: break; // progress: no text
        // GR select reads a four-entry list; a value outside 0-3 returns kDispEmpty after value,
        // max, min and the address fields are already filled.
        case 85: {
            static const char *const sel[4] = {"L + R", "LS+RS", "  C  ", " LFE "};
            if (value < 0 || value > 3)
                return kDispEmpty;
            std::strcpy(text, sel[value]);
            break;
        }
        case 87:
        case 88: break;
        // Every other addressed control shows ON for 1 and OFF for any other value.
        default: std::strcpy(text, value == 1 ? "ON" : "OFF"); break;
        }
        // At most 8 characters are copied, with no terminator of their own; the memset above
        // zeroes the rest of the buffer.
        std::memcpy(info->data, text, std::min<std::size_t>(std::strlen(text), 8));
    }
    if (flags & kReqDefault) {
        // Controls whose default comes from the preset try the type's preset first, then fall back
        // to the element default.
        if (c.presetDefault) {
            std::int32_t v = 0;
            if (GetMainParamDefault(std::uint8_t(type), std::int32_t(c.param), &v) != 0)
                v = target->GetIndParamDefault(c.param);
            info->defaultValue = v;
        } else {
            info->defaultValue = target->GetIndParamDefault(c.param);
        }
    }
    return kDispOk;
}

// ---- Writing

std::int32_t CEffectDisp::SetParam(int unit, int pos, int value, std::uint32_t flags)
{
    // Dispatches the same way as GetParam: above 63 is a sub position.
    return pos > 63 ? SetSubParam(unit, pos, value, flags) : SetMainParam(unit, pos, value, flags);
}

std::int32_t CEffectDisp::SetMainParam(int unit, int pos, int value, std::uint32_t flags)
{
    const int type = m_elements[NS_LibMap::kEffect]->GetIndParamCore(std::uint32_t(unit), Fx::kEffectType, kFollow) & 0xFF;
    if (type >= kTypeCount)
        return kDispBadType;
    // Takes the unit's words, edits them in a copy, then writes the copy back.
    const int offset = pos >= 0 && pos < kMainPositions ? fx_DispToAdrOfs(std::uint8_t(type), std::uint8_t(pos)) : kNoOffset;
    if (offset >= typeOf(type).params)
        return kDispEmpty;
    FX_PRM buf;
    SetPrmBuf(unit, &buf);
    const std::int32_t r = UpdateDispPrmData(unit, offset, value, &buf);
    // Nothing is written when the edit fails.
    if (!(r & 1))
        return r;
    return UpdateMemory(unit, &buf, flags);
}

std::int32_t CEffectDisp::SetSubParam(int unit, int pos, int value, std::uint32_t flags)
{
    int type = 0;
    // The type must be valid and the position served (exists = 1); otherwise that code is
    // returned.
    if (const std::int32_t r = subPositionServed(unit, pos, &type); r != kDispOk)
        return r;
    // The BPM rescales the tempo words, and solo and EQ algorithm values are clamped to at most 1.
    // The six plain controls below are written directly. Any other served position, such as 69-71
    // or the unaddressed ones, cannot be set and gives kDispEmpty.
    switch (pos) {
    case 66: return SetBPMData(unit, pos, value, flags);
    case 81:
    case 82:
    case 83: return SetDynSoloData(unit, pos - 81, value, flags);
    case 87:
    case 88: return SetSwtEQAlgoTypeData(unit, pos, value, flags);
    case 64:
    case 65:
    case 67:
    case 72:
    case 79:
    case 85: {
        const SubControl c = subControl(type, pos);
        const std::uint32_t ch = c.channelZero ? 0 : std::uint32_t(unit);
        // Written with the caller's flags and marked dirty. A result other than 0, unchanged or
        // edit-flag-set becomes kDispWriteRefused.
        return fine(m_elements[c.element]->SetIndParamAndDirty(ch, c.param, value, flags, kFollow)) ? kDispOk
                                                                                                   : kDispWriteRefused;
    }
    default: return kDispEmpty;
    }
}

// Steps relative to the current value: it reads the value and sets current + step. For main
// positions, UpdateDispPrmData then clamps to 0 and the type's maximum.
std::int32_t CEffectDisp::SetParam2(int unit, int pos, int step, std::uint32_t flags)
{
    std::int32_t current = 0;
    if (pos <= 63) {
        const int type = m_elements[NS_LibMap::kEffect]->GetIndParamCore(std::uint32_t(unit), Fx::kEffectType, kFollow) & 0xFF;
        if (type >= kTypeCount)
            return kDispBadType;
        // The offset is not checked against params here; GetDispPrmValue rejects it.
        const int offset = pos >= 0 && pos < kMainPositions ? fx_DispToAdrOfs(std::uint8_t(type), std::uint8_t(pos)) : kNoOffset;
        FX_PRM buf;
        SetPrmBuf(unit, &buf);
        const std::int32_t r = GetDispPrmValue(offset, &buf, &current);
        if (!(r & 1))
            return r;
        return SetMainParam(unit, pos, current + step, flags);
    }
    const int type = m_elements[NS_LibMap::kEffect]->GetIndParamCore(std::uint32_t(unit), Fx::kEffectType, kFollow) & 0xFF;
    if (type >= kTypeCount)
        return kDispBadType;
    switch (pos) {
    // Only these sub positions can be stepped; freeze, pan and EQ algorithm positions give
    // kDispEmpty.
    case 64: case 65: case 66: case 67: case 72: case 79: case 81: case 82: case 83: case 85: {
        const SubControl c = subControl(type, pos);
        current = m_elements[c.element]->GetIndParam(c.channelZero ? 0 : std::uint32_t(unit), c.param, false, kFollow);
        return SetSubParam(unit, pos, current + step, flags);
    }
    default: return kDispEmpty;
    }
}

// Toggles a 0/1 value. The new value is written only when it is the opposite of the current one;
// otherwise the current value is written back. Example: current 0 and value 1 write 1, while
// current 5 and value 1 write 5 again.
std::int32_t CEffectDisp::SetParam3(int unit, int pos, int value, std::uint32_t flags)
{
    std::int32_t current = 0;
    const int type = m_elements[NS_LibMap::kEffect]->GetIndParamCore(std::uint32_t(unit), Fx::kEffectType, kFollow) & 0xFF;
    if (type >= kTypeCount)
        return kDispBadType;
    if (pos <= 63) {
        const int offset = pos >= 0 && pos < kMainPositions ? fx_DispToAdrOfs(std::uint8_t(type), std::uint8_t(pos)) : kNoOffset;
        FX_PRM buf;
        SetPrmBuf(unit, &buf);
        const std::int32_t r = GetDispPrmValue(offset, &buf, &current);
        if (!(r & 1))
            return r;
    } else {
        switch (pos) {
        // Unlike SetParam2, mix (64) and BPM (66) cannot be toggled.
        case 65: case 67: case 72: case 79: case 81: case 82: case 83: case 85: {
            const SubControl c = subControl(type, pos);
            current = m_elements[c.element]->GetIndParam(c.channelZero ? 0 : std::uint32_t(unit), c.param, false, kFollow);
            break;
        }
        default: return kDispEmpty;
        }
    }
    const bool toggles = (current == 0 && value == 1) || (current == 1 && value == 0);
    const int v = toggles ? value : current;
    return pos <= 63 ? SetMainParam(unit, pos, v, flags) : SetSubParam(unit, pos, v, flags);
}

// The order is fixed. First the buffer is rescaled against the tempo base, then the parameter
// words are written, and the BPM word goes last. A failure at any step leaves the later steps
// undone.
std::int32_t CEffectDisp::SetBPMData(int unit, int, int bpm, std::uint32_t flags)
{
    FX_PRM buf;
    SetPrmBuf(unit, &buf);
    std::int32_t r = UpdateTempoData(unit, bpm, &buf);
    if (!(r & 1))
        return r;
    r = UpdateMemory(unit, &buf, flags);
    if (!(r & 1))
        return r;
    const std::int32_t w = m_elements[NS_LibMap::kEffect]->SetIndParamAndDirty(std::uint32_t(unit), Fx::kEffectBPM,
                                                                              buf.bpm, flags, kFollow);
    return fine(w) ? r : kDispWriteRefused;
}

std::int32_t CEffectDisp::SetDynSoloData(int unit, int index, int value, std::uint32_t flags)
{
    // Values above 1 are clamped to 1; smaller values pass unchanged.
    const std::int32_t w = m_elements[NS_LibMap::kEffect]->SetIndParamAndDirty(
        std::uint32_t(unit), Fx::kEffectParam30 + std::uint32_t(index), value > 1 ? 1 : value, flags, kFollow);
    return fine(w) ? kDispOk : kDispWriteRefused;
}

std::int32_t CEffectDisp::SetSwtEQAlgoTypeData(int unit, int pos, int value, std::uint32_t flags)
{
    // Only positions 87 and 88 reach this setter.
    if (pos != 87 && pos != 88)
        return kDispBadSetter;
    const std::int32_t w = m_elements[NS_LibMap::kEffect]->SetIndParamAndDirty(
        std::uint32_t(unit), Fx::kEffectParam27, value > 1 ? 1 : value, flags, kFollow);
    return fine(w) ? kDispOk : kDispWriteRefused;
}

std::int32_t CEffectDisp::UpdateDispPrmData(int unit, int offset, int value, FX_PRM *buf)
{
    const int type = buf->type;
    if (type >= kTypeCount)
        return kDispBadType;
    if (offset < 0 || offset >= typeOf(type).params)
        return kDispEmpty;
    bool two = false;
    // A low half moves the edit to its high word and writes both words. Example: a low half at
    // offset 6 writes words 5 and 6 as one value.
    if (lowHalf(slotType(type, offset)) && offset > 0) {
        --offset;
        two = true;
    } else if (typeMax(slotType(type, offset)) >= kTwoWordMax) {
        two = true;
    }
    const std::uint16_t pt = slotType(type, offset);
    std::int32_t current = 0;
    GetDispPrmValue(offset, buf, &current);
    // The value is clamped to 0 up to the maximum of the high word's type; an equal value returns
    // before any tempo handling or linking.
    value = std::clamp(value, 0, typeMax(pt));
    if (value == current)
        return kDispOk;

    // On a tempo type, editing the sync parameter (type 39) first recomputes the note words from
    // the current times. Every other edit goes through CheckTempoPrm, which may change the value
    // and store related words.
    if (typeOf(type).tempoRow != kNoTempoRow) {
        if (pt == 39)
            SyncStart(unit, buf);
        else
            value = CheckTempoPrm(unit, offset, value, buf);
    }
    // Type 41 keeps start, end and loop as two-word values at words 5, 7 and 9, with the loop held
    // between start and end. Example: start 1000, end 500 and loop 2000 give loop 1000.
    if (type == 41 && pt >= 139 && pt <= 141) {
        std::int32_t start = twoWords(*buf, 5);
        std::int32_t end = twoWords(*buf, 7);
        std::int32_t loop = twoWords(*buf, 9);
        (pt == 139 ? start : (pt == 140 ? end : loop)) = value;
        loop = std::clamp(loop, std::min(start, end), std::max(start, end));
        storeTwoWords(*buf, 5, start);
        storeTwoWords(*buf, 7, end);
        storeTwoWords(*buf, 9, loop);
        value = pt == 139 ? start : (pt == 140 ? end : loop);
    }
    // Types 49 and 61 keep a lower word (20 or 11) and the word after it in order. Raising the
    // lower above the upper pushes the upper up, and lowering the upper below the lower pushes the
    // lower down. Example: type 61 with pt 185 set to 300 and word 12 at 200 sets word 12 to 300.
    if (type == 49 || type == 61) {
        const int lower = type == 49 ? 20 : 11;
        if (pt == 185 && (buf->prm[lower + 1] & 0x3FFF) < value)
            buf->prm[lower + 1] = std::uint16_t(value);
        if (pt == 186 && (buf->prm[lower] & 0x3FFF) > value)
            buf->prm[lower] = std::uint16_t(value);
    }
    if (type == 49) {
        // Type 49 keeps words 8 and 14 at least 120 apart. Example: pt 169 set to 500 with word 14
        // at 400 (500 >= 520 fails) leaves word 14; with word 14 at 300, 500 >= 420 holds and word
        // 14 becomes 380.
        if (pt == 169 && value >= (buf->prm[14] & 0x3FFF) + 120)
            buf->prm[14] = std::uint16_t(value - 120);
        if (pt == 170 && value + 120 <= (buf->prm[8] & 0x3FFF))
            buf->prm[8] = std::uint16_t(value + 120);
    }
    storeValue(*buf, offset, value, two);

    // On types 58-60, an edit of word 5 also marks word 0 dirty with flag 2.
    if (type >= 58 && type <= 60 && offset == 5)
        m_elements[NS_LibMap::kEffect]->SetIndParamDirty(std::uint32_t(unit), kParam1, 2);
    // On type 54, word 12 at 1 links words 0-4 with words 6-10. Setting word 12 copies 0-4 onto
    // 6-10, and an edit on either side is copied to the other.
    if (type == 54 && buf->prm[12] == 1) {
        if (offset == 12)
            for (int i = 0; i <= 4; ++i)
                buf->prm[i + 6] = buf->prm[i];
        else if (offset <= 4)
            buf->prm[offset + 6] = buf->prm[offset];
        else if (offset >= 6 && offset <= 10)
            buf->prm[offset - 6] = buf->prm[offset];
    }
    // Type 57 ties word 1 (r), 5 (p), 10 (m), 12 (s) and 11, which holds the previous r. With m
    // not 1, s = r + p. With m at 1, p follows s - r, clamped to 0-1140, unless r is unchanged and
    // p was edited; then m drops to 0 and s = r + p. Example: m 1, s 800, r changed from 300 to
    // 400 gives p 400.
    if (type == 57 && (offset == 1 || offset == 5 || offset == 10)) {
        const int r = buf->prm[1];
        int p = buf->prm[5];
        int m = buf->prm[10];
        int s = buf->prm[12];
        const int c = buf->prm[11];
        if (m != 1) {
            s = r + p;
        } else {
            const int e = std::clamp(s - r, 0, 1140);
            if (r == c && p != e) {
                m = 0;
                s = r + p;
            } else {
                p = e;
            }
        }
        buf->prm[5] = std::uint16_t(p);
        buf->prm[10] = std::uint16_t(m);
        buf->prm[12] = std::uint16_t(s);
        buf->prm[11] = std::uint16_t(r);
    }
    if (type == 56) {
        // On type 56, word 20 at 2 or 3 raises word 21 to at least 72.
        if ((offset == 20 || offset == 21) && (buf->prm[20] == 2 || buf->prm[20] == 3) && buf->prm[21] < 72)
            buf->prm[21] = 72;
        // The band words 1, 5, 9, 13, 17 and 21 are capped at 124 for fs index 0-1 and at 136 for
        // 2-3; from index 4 on they are not capped.
        if (offset == 1 || offset == 5 || offset == 9 || offset == 13 || offset == 17 || offset == 21) {
            const int fs = currentFs();
            const std::uint16_t limit = fs < 2 ? 124 : 136;
            if ((fs < 4) && buf->prm[offset] > limit)
                buf->prm[offset] = limit;
        }
    }
    return kDispOk;
}

// Writes every word of the type's set with kAll. A word the element reports as changed (result 0)
// is marked dirty with the caller's flags; a two-word value, judged by the high word's maximum,
// marks both of its words, including for another.
std::int32_t CEffectDisp::UpdateMemory(int unit, FX_PRM *buf, std::uint32_t flags)
{
    const int type = buf->type;
    if (type >= kTypeCount)
        return kDispBadType;
    CElement *e = m_elements[NS_LibMap::kEffect];
    const auto ch = std::uint32_t(unit);
    std::int32_t result = kDispOk;
    for (int off = 0; off < typeOf(type).params; ++off) {
        const std::uint32_t param = kParam1 + std::uint32_t(off);
        const std::int32_t r = e->SetIndParam(ch, param, buf->prm[off], kAll, kFollow);
        if (r == 0) {
            const int slot = lowHalf(slotType(type, off)) && off > 0 ? off - 1 : off;
            if (typeMax(slotType(type, slot)) > 16383) {
                const std::uint32_t p0 = kParam1 + std::uint32_t(slot);
                e->SetIndParamDirty(ch, p0, flags);
                e->SetIndParamDirty(ch, p0 + 1, flags);
                e->SetIndParamDirtyForAnother(ch, p0, flags);
                e->SetIndParamDirtyForAnother(ch, p0 + 1, flags);
            } else {
                e->SetIndParamDirty(ch, param, flags);
            }
        } else if (!fine(r)) {
            // An unchanged word is neither marked nor counted as an error; only a refused write
            // turns the result into kDispWriteRefused.
            result = kDispWriteRefused;
        }
    }
    auto write = [&](int word) {
        if (!fine(e->SetIndParamAndDirty(ch, kParam1 + std::uint32_t(word), buf->prm[word], flags, kFollow)))
            result = kDispWriteRefused;
    };
    // Type 57 also writes words 11 and 12, and types 49 and 61 words 29-31, each with the caller's
    // flags.
    if (type == 57) {
        write(11);
        write(12);
    }
    if (type == 49 || type == 61)
        for (int w = 29; w <= 31; ++w)
            write(w);
    return result;
}

void CEffectDisp::InitTempoPrmBase(int unit)
{
    fx_InitTempoPrmBase(m_elements, unit);
}

// ---- Tempo

void CEffectDisp::writeTempoBase(int unit, const FX_PRM &buf)
{
    // Records all of the type's words and the BPM in the backup element. This is the tempo base
    // that UpdateTempoData rescales from.
    CElement *base = m_elements[NS_LibMap::kBackupEffect];
    const auto ch = std::uint32_t(unit);
    for (int i = 0; i < typeOf(buf.type).params; ++i)
        base->SetIndParamAndDirty(ch, Base::kEffectTempoBasePrm1 + std::uint32_t(i), buf.prm[i], kAll, kFollow);
    base->SetIndParamAndDirty(ch, Base::kEffectTempoBaseBPM, buf.bpm, kAll, kFollow);
}

// fx_prmAdrTempo packs the relation kind in the high byte and the related word in the low byte.
// Example: 0x0207 is kind 2 with related word 7, and 0x00FF means no relation. Note kinds 4/5 and
// 9/10 convert the edited note into a time for the related word. Time kinds 1/2 and 6/7 convert
// the edited time into a note. Only with sync on is the related word written.
int CEffectDisp::CheckTempoPrm(int unit, int offset, int value, FX_PRM *buf)
{
    const int type = buf->type;
    const auto set = fx_prmTypeNum()[typeOf(type).set];
    // The last word of type 39 in the set is the sync switch.
    std::uint16_t sync = 0;
    for (int i = 0; i < typeOf(type).params; ++i)
        if (set[i] == 39)
            sync = buf->prm[i];
    const std::uint16_t rel = fx_prmAdrTempo(type, offset);
    const int kind = rel >> 8;
    const int related = rel & 0xFF;
    if (rel == 0x00FF || kind < 1 || kind > 10 || related >= kMaxParams)
        return value;
    const int bpm = buf->bpm;
    switch (kind) {
    case 4:
    case 5: {
        int baseBpm = m_elements[NS_LibMap::kBackupEffect]->GetIndParam(std::uint32_t(unit), Base::kEffectTempoBaseBPM,
                                                                       false, kFollow);
        // A base BPM of 0 means no base has been recorded, so the current BPM stands in.
        if (baseBpm == 0)
            baseBpm = bpm;
        // checkTempoRange takes 1 here and 0 in UpdateTempoData.
        value = checkTempoRange(1, *buf, value, baseBpm);
        const std::uint32_t d = noteToDelay(value, bpm);
        if (sync)
            storeValue(*buf, related, std::int32_t(d), kind == 5);
        break;
    }
    case 9:
    case 10: {
        const std::uint32_t m = noteToMod(value, bpm);
        if (sync)
            storeValue(*buf, related, std::int32_t(m), kind == 10);
        break;
    }
    case 1:
    case 2:
        if (sync)
            buf->prm[related] = std::uint16_t(dlyToNote(std::uint32_t(value), bpm));
        // The time is stored now, so the base written below holds the new time with its note;
        // UpdateDispPrmData stores it again afterwards.
        storeValue(*buf, offset, value, kind == 2);
        break;
    case 6:
    case 7:
        if (sync)
            buf->prm[related] = std::uint16_t(modToNote(std::uint32_t(value), bpm));
        storeValue(*buf, offset, value, kind == 7);
        break;
    default: // 3 and 8: nothing of their own
        break;
    }
    // Each related edit rewrites the whole base, so later BPM changes scale from the state just
    // set.
    writeTempoBase(unit, *buf);
    return value;
}

// Turning sync on recomputes each note word from its time word and the buffer's BPM, for kinds 1/2
// and 6/7. It then records those time words and the BPM as the tempo base.
void CEffectDisp::SyncStart(int unit, FX_PRM *buf)
{
    const int type = buf->type;
    if (type >= kTypeCount)
        return;
    CElement *base = m_elements[NS_LibMap::kBackupEffect];
    const auto ch = std::uint32_t(unit);
    auto baseWord = [&](int i) {
        base->SetIndParamAndDirty(ch, Base::kEffectTempoBasePrm1 + std::uint32_t(i), buf->prm[i], kAll, kFollow);
    };
    for (int off = 0; off < typeOf(type).params; ++off) {
        const std::uint16_t rel = fx_prmAdrTempo(type, off);
        const int kind = rel >> 8;
        const int related = rel & 0xFF;
        if (related >= kMaxParams)
            continue;
        // Kinds 2 and 7 read a two-word time value, unless it would run past the last word.
        const bool two = (kind == 2 || kind == 7) && off + 1 < kMaxParams;
        const std::uint32_t v = two ? std::uint32_t(twoWords(*buf, off)) : buf->prm[off] & 0x3FFFu;
        if (kind == 1 || kind == 2)
            buf->prm[related] = std::uint16_t(dlyToNote(v, buf->bpm));
        else if (kind == 6 || kind == 7)
            buf->prm[related] = std::uint16_t(modToNote(v, buf->bpm));
        else
            continue;
        baseWord(off);
        if (two)
            baseWord(off + 1);
    }
    base->SetIndParamAndDirty(ch, Base::kEffectTempoBaseBPM, buf->bpm, kAll, kFollow);
}

// Clamps the BPM and reads the tempo base. With sync off, only the BPM changes. With sync on, each
// time word of kinds 1/2 and 6/7 is rescaled from its base value to the new BPM. The base itself
// is not rewritten, so repeated BPM changes all scale from the same stored base.
std::int32_t CEffectDisp::UpdateTempoData(int unit, int bpm, FX_PRM *buf)
{
    const int type = buf->type;
    if (type >= kTypeCount || typeOf(type).tempoRow == kNoTempoRow)
        return kDispBadType;
    bpm = fx_clampBpm(bpm);
    CElement *baseEl = m_elements[NS_LibMap::kBackupEffect];
    const auto ch = std::uint32_t(unit);
    FX_PRM base{};
    base.type = buf->type;
    const int params = typeOf(type).params;
    for (int i = 0; i < params; ++i)
        base.prm[i] = std::uint16_t(baseEl->GetIndParamCore(ch, Base::kEffectTempoBasePrm1 + std::uint32_t(i), kFollow));
    // A tempo base never set (after a type change) counts as set at the current BPM.
    int baseBpm = baseEl->GetIndParamCore(ch, Base::kEffectTempoBaseBPM, kFollow);
    if (baseBpm == 0)
        baseBpm = buf->bpm;
    baseBpm = fx_clampBpm(baseBpm);
    base.bpm = std::uint16_t(baseBpm);
    // The new BPM passes the range check against the base and is clamped again.
    const int b = fx_clampBpm(checkTempoRange(0, base, bpm, baseBpm));

    const auto set = fx_prmTypeNum()[typeOf(type).set];
    for (int i = 0; i < params; ++i)
        if (set[i] == 39) {
            // Only the first word of type 39 decides: any value other than 1 changes just the BPM.
            if (buf->prm[i] != 1) {
                buf->bpm = std::uint16_t(b);
                return kDispOk;
            }
            break;
        }
    const FX_PRMCTL *ctl = fx_prmCtl();
    for (int off = 0; off < params; ++off) {
        const int kind = fx_prmAdrTempo(type, off) >> 8;
        const std::int32_t max = set[off] < kParamTypeCount ? ctl[set[off]].max : 0;
        const bool two = (kind == 2 || kind == 7) && off + 1 < kMaxParams;
        const std::uint32_t v = two ? std::uint32_t(twoWords(base, off)) : base.prm[off] & 0x3FFFu;
        std::uint32_t scaled;
        if (kind == 1 || kind == 2)
            scaled = bpmToDelay(b, baseBpm, v);
        else if (kind == 6 || kind == 7)
            scaled = bpmToMod(b, baseBpm, v);
        else
            continue;
        // Each rescaled value is capped at its type's maximum before it is stored.
        scaled = std::min<std::uint32_t>(scaled, std::uint32_t(max));
        storeValue(*buf, off, std::int32_t(scaled), two);
    }
    buf->bpm = std::uint16_t(b);
    return kDispOk;
}

// ---- Dirty marks

std::int32_t CEffectDisp::GetParamDirty(int unit, int pos, std::uint32_t flags, bool clear)
{
    // Dispatches the dirty operations to main or sub positions, the same way as GetParam.
    return pos > 63 ? GetSubParamDirty(unit, pos, flags, clear) : GetMainParamDirty(unit, pos, flags, clear);
}

std::int32_t CEffectDisp::SetParamDirty(int unit, int pos, std::uint32_t flags)
{
    return pos > 63 ? SetSubParamDirty(unit, pos, flags) : SetMainParamDirty(unit, pos, flags);
}

std::int32_t CEffectDisp::ResetParamDirty(int unit, int pos, std::uint32_t flags)
{
    return pos > 63 ? ResetSubParamDirty(unit, pos, flags) : ResetMainParamDirty(unit, pos, flags);
}

namespace {

// The words of a main position: one, or both words of a two-word value; 0 words for a bad
// position (result in `result`).
struct Words
{
    std::int32_t result;
    int count;
    std::uint32_t param[2];
};

// Lists the words whose dirty marks stand for a position. A low half lists itself and then the
// word before it. A two-word value lists itself and then the next word. When reading, types
// 139-141 also list the word before.
Words mainWords(CElement **elements, int unit, int pos, bool forRead)
{
    const int type = elements[NS_LibMap::kEffect]->GetIndParamCore(std::uint32_t(unit), Fx::kEffectType, kFollow) & 0xFF;
    if (type >= kTypeCount)
        return {kDispBadType, 0, {}};
    const int offset = pos >= 0 && pos < kMainPositions ? fx_DispToAdrOfs(std::uint8_t(type), std::uint8_t(pos)) : kNoOffset;
    if (offset >= typeOf(type).params)
        return {kDispEmpty, 0, {}};
    const std::uint16_t t = slotType(type, offset);
    const std::uint32_t p = kParam1 + std::uint32_t(offset);
    if ((lowHalf(t) || (t >= 139 && t <= 141 && forRead)) && offset > 0)
        return {kDispOk, 2, {p, p - 1}};
    if (typeMax(t) >= kTwoWordMax && offset + 1 < kMaxParams)
        return {kDispOk, 2, {p, p + 1}};
    return {kDispOk, 1, {p, 0}};
}

// The address of a sub position for the dirty operations (positions 69-71 and 89 aside).
bool subDirtyAddress(int type, int pos, bool withFreeze, SubControl &c)
{
    switch (pos) {
    case 64: case 65: case 66: case 67: case 72: case 81: case 82: case 83: case 85: case 87: case 88:
        c = subControl(type, pos);
        return true;
    case 69: case 70: case 71:
        c = subControl(type, pos);
        return withFreeze;
    default:
        return false;
    }
}

} // namespace

std::int32_t CEffectDisp::GetMainParamDirty(int unit, int pos, std::uint32_t flags, bool clear)
{
    const Words w = mainWords(m_elements, unit, pos, true);
    if (!(w.result & 1))
        return w.result;
    CElement *e = m_elements[NS_LibMap::kEffect];
    const int type = e->GetIndParamCore(std::uint32_t(unit), Fx::kEffectType, kFollow) & 0xFF;
    const int offset = fx_DispToAdrOfs(std::uint8_t(type), std::uint8_t(pos));
    const std::uint16_t t = slotType(type, offset);
    // For types 139-141 nothing is cleared. The loop returns at the first dirty word, so clearing
    // stops there too.
    const bool b = (t >= 139 && t <= 141) ? false : clear;
    for (int i = 0; i < w.count; ++i)
        if (e->GetIndParamDirty(std::uint32_t(unit), w.param[i], flags, b))
            return 1;
    return 0;
}

std::int32_t CEffectDisp::SetMainParamDirty(int unit, int pos, std::uint32_t flags)
{
    const Words w = mainWords(m_elements, unit, pos, false);
    if (!(w.result & 1))
        return w.result;
    // While element 0 redirects, setting is a silent success and marks nothing.
    if (m_elements[0]->GetRedirect())
        return kDispOk;
    std::int32_t result = kDispOk;
    for (int i = 0; i < w.count; ++i)
        if (m_elements[NS_LibMap::kEffect]->SetIndParamDirty(std::uint32_t(unit), w.param[i], flags) != 0)
            result = kDispWriteRefused;
    return result;
}

std::int32_t CEffectDisp::ResetMainParamDirty(int unit, int pos, std::uint32_t flags)
{
    const Words w = mainWords(m_elements, unit, pos, false);
    if (!(w.result & 1))
        return w.result;
    std::int32_t result = kDispOk;
    for (int i = 0; i < w.count; ++i)
        if (m_elements[NS_LibMap::kEffect]->ResetIndParamDirty(std::uint32_t(unit), w.param[i], flags) != 0)
            result = kDispWriteRefused;
    return result;
}

std::int32_t CEffectDisp::subPositionServed(int unit, int pos, int *typeOut)
{
    const int type = m_elements[NS_LibMap::kEffect]->GetIndParamCore(std::uint32_t(unit), Fx::kEffectType, kFollow) & 0xFF;
    if (type >= kTypeCount)
        return kDispBadType;
    FX_PRMINFO info;
    const std::int32_t r = GetSubParam(unit, pos, &info, kReqExists);
    if (!(r & 1))
        return r;
    if (!info.exists)
        return kDispEmpty;
    if (typeOut)
        *typeOut = type;
    return kDispOk;
}

// Checks that the position is served, then finds its address. `reading` lets freeze positions
// 69-71 through, so they can be read and reset but not set.
std::int32_t CEffectDisp::subDirtyTarget(int unit, int pos, bool reading, SubControl &c)
{
    int type = 0;
    if (const std::int32_t r = subPositionServed(unit, pos, &type); r != kDispOk)
        return r;
    return subDirtyAddress(type, pos, reading, c) ? kDispOk : kDispEmpty;
}

std::int32_t CEffectDisp::GetSubParamDirty(int unit, int pos, std::uint32_t flags, bool clear)
{
    // The EQ curve (89) has no single address and goes to GetSwtEQParamDirty.
    if (pos == 89) {
        const std::int32_t r = subPositionServed(unit, pos);
        return r == kDispOk ? GetSwtEQParamDirty(unit, pos, flags, clear) : r;
    }
    SubControl c{};
    if (const std::int32_t r = subDirtyTarget(unit, pos, true, c); r != kDispOk)
        return r;
    return m_elements[c.element]->GetIndParamDirty(c.channelZero ? 0 : std::uint32_t(unit), c.param, flags, clear) ? 1 : 0;
}

std::int32_t CEffectDisp::SetSubParamDirty(int unit, int pos, std::uint32_t flags)
{
    SubControl c{};
    if (const std::int32_t r = subDirtyTarget(unit, pos, false, c); r != kDispOk)
        return r;
    // The same redirect rule as SetMainParamDirty.
    if (m_elements[0]->GetRedirect())
        return kDispOk;
    return m_elements[c.element]->SetIndParamDirty(c.channelZero ? 0 : std::uint32_t(unit), c.param, flags) == 0
        ? kDispOk
        : kDispWriteRefused;
}

std::int32_t CEffectDisp::ResetSubParamDirty(int unit, int pos, std::uint32_t flags)
{
    SubControl c{};
    if (const std::int32_t r = subDirtyTarget(unit, pos, true, c); r != kDispOk)
        return r;
    return m_elements[c.element]->ResetIndParamDirty(c.channelZero ? 0 : std::uint32_t(unit), c.param, flags) == 0
        ? kDispOk
        : kDispWriteRefused;
}

std::int32_t CEffectDisp::GetSwtEQParamDirty(int unit, int pos, std::uint32_t flags, bool clear)
{
    const int type = m_elements[NS_LibMap::kEffect]->GetIndParamCore(std::uint32_t(unit), Fx::kEffectType, kFollow) & 0xFF;
    if (type != 56 || pos != 89)
        return kDispBadType;
    // Scans the 24 words kParam1 to kParam1 + 23 and answers 1 at the first dirty one. With clear
    // set, only the words up to that one are cleared.
    for (std::uint32_t p = kParam1; p <= kParam1 + 23; ++p)
        if (m_elements[NS_LibMap::kEffect]->GetIndParamDirty(std::uint32_t(unit), p, flags, clear))
            return 1;
    return 0;
}

} // namespace NS_Effect
