// One named block of console memory: construction, storage, read and write paths, dirty marks and masks.
#include "console/engine/celement.h"

#include "console/engine/clibrarybase.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/cstackedcallback.h"
#include "console/engine/paramkind_p.h"
#include "utilities/bigendian.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

using namespace NS_Engine;
using NS_Utilities::getItem16;
using NS_Utilities::getItem32;
using NS_Utilities::setItem16;
using NS_Utilities::setItem32;

using namespace NS_ParamKind;

namespace {
// Memory kind of an element with no storage; the constructor makes no buffers or bit arrays for
// it.
constexpr std::uint32_t kNoStorageKind = 0xF8000000u;
// Area tags passed to AllocateMemory for play buffers, preview buffers and the bit arrays (dirty
// arrays, deliver mask and edit flags).
constexpr std::uint32_t kPlayBufferArea = 0xC0000000u;
constexpr std::uint32_t kPreviewArea = 0xB0000000u;
constexpr std::uint32_t kBitArrayArea = 0x18000000u;

// Only these seven kinds get buffers and count toward m_dataSize; any other kind leaves its
// parameter's buffer pointers null.
bool knownKind(std::uint32_t kind)
{
    switch (kind) {
    case kKindBit: case kKindU8: case kKindU16: case kKindU32: case kKindS8: case kKindS16: case kKindS32:
        return true;
    default:
        return false;
    }
}

// Bytes of one parameter buffer of `channels` items of `kind`; 0 for an unknown kind.
std::uint32_t bufferBytes(std::uint32_t kind, std::uint32_t channels)
{
    // Bit parameters pack eight channels per byte, rounded up, so 10 channels take 2 bytes; other
    // kinds take their width per channel, so 10 channels of a 2-byte kind take 20.
    return kind == kKindBit ? (channels + 7) / 8 : widthOf(kind) * channels;
}

// Moves buf from the base block to the same offset in the alternative block: with base 0x1000, buf
// 0x1040 and alternative 0x5000 the result is 0x5040. A null alternative or one equal to the base
// leaves buf as it is.
std::uint8_t *relocate(std::uint8_t *buf, const std::uint8_t *alternative, const std::uint8_t *base)
{
    if (!alternative || alternative == base)
        return buf;
    return reinterpret_cast<std::uint8_t *>(reinterpret_cast<std::uintptr_t>(buf)
                                            + (reinterpret_cast<std::uintptr_t>(alternative)
                                               - reinterpret_cast<std::uintptr_t>(base)));
}

// Bit n lives in byte n/8 at bit n%8, lowest bit first: bit 10 is bit 2 of byte 1.
inline bool testBit(const std::uint8_t *a, std::uint32_t bit) { return (a[bit >> 3] >> (bit & 7)) & 1; }
inline void setBit(std::uint8_t *a, std::uint32_t bit) { a[bit >> 3] |= std::uint8_t(1u << (bit & 7)); }
inline void clearBit(std::uint8_t *a, std::uint32_t bit) { a[bit >> 3] &= std::uint8_t(~(1u << (bit & 7))); }

// `v` moved by `delta`, held inside the values of `kind` so that a relative change stops at the
// ends instead of wrapping round (a 32-bit unsigned value at 0 stepped down stays at 0).
std::int32_t steppedValue(std::int32_t v, std::int64_t delta, std::uint32_t kind)
{
    // A U32 value is taken as unsigned before adding, and the 64-bit sum cannot overflow, so
    // 0xFFFFFFFF (read back as -1) plus 1 stays at UINT32_MAX.
    if (kind == kKindU32)
        return std::int32_t(std::uint32_t(std::clamp<std::int64_t>(std::int64_t(std::uint32_t(v)) + delta, 0,
                                                                    std::int64_t(UINT32_MAX))));
    // Other kinds are held only to the signed 32-bit range here; the parameter's own minimum and
    // maximum are applied later by SetIndParam.
    return std::int32_t(std::clamp<std::int64_t>(std::int64_t(v) + delta, INT32_MIN, INT32_MAX));
}

void fillBits(std::uint8_t *buf, std::uint32_t channels, bool on, bool clearUnused)
{
    const std::uint32_t bytes = (channels + 7) / 8;
    std::memset(buf, on ? 0xFF : 0x00, bytes);
    // With clearUnused, bits past the last channel stay zero: 10 channels fill two bytes and the
    // second becomes 0x03.
    if (on && clearUnused && (channels & 7))
        buf[bytes - 1] &= std::uint8_t((1u << (channels & 7)) - 1);
}
} // namespace

// --- Construction --------------------------------------------------------------------------------

CElement::CElement(const std::uint32_t *desc, CMixerMemory *mixer, std::uint32_t number)
    : m_number(number)
    , m_desc(desc)
    , m_mixer(mixer)
    , m_flags(desc[0])
    , m_channels(desc[1] & 0xFFFF)
    , m_params(desc[2] & 0xFFFF)
    , m_groups(desc[2] >> 16)
    , m_paramTable(mixer->GetTables().paramDesc)
{
    // The descriptor holds flags in word 0, channels in the low half of word 1, parameter and
    // group counts in the two halves of word 2, and from word 3 on one word per parameter with its
    // descriptor index low and its group high.
    const std::uint32_t memKind = GetMemoryKind();
    if (memKind != kNoStorageKind) {
        // Buffer pointer arrays are native (pointer-sized) and live beside the areas, whose
        // capacities hold the values, dirty arrays and masks only.
        // Nothing throws: an element whose arrays cannot be made behaves as one without storage.
        const std::uint32_t n = m_params ? m_params : 1;
        // At least one slot is made even with no parameters, so m_current is non-null and the
        // element counts as having storage.
        m_current.reset(new (std::nothrow) std::uint8_t *[n]());
        if (m_current && (m_flags & NS_ElementDesc::kPlayBuffer))
            m_play.reset(new (std::nothrow) std::uint8_t *[n]());
        if (m_current && (m_flags & NS_ElementDesc::kPreview))
            m_preview.reset(new (std::nothrow) std::uint8_t *[n]());
        // If a flagged play or preview array could not be made, all three are dropped, so the
        // element has no partial set; a null m_current then turns off every buffer path below.
        if ((m_flags & NS_ElementDesc::kPlayBuffer && !m_play) || (m_flags & NS_ElementDesc::kPreview && !m_preview)) {
            m_current.reset();
            m_play.reset();
            m_preview.reset();
        }
    }
    if (m_current) {

        for (std::uint32_t p = 0; p < m_params; ++p) {
            // The low half of the parameter's word selects its ParamDesc from the mixer's shared
            // table.
            const ParamDesc &pd = m_paramTable[m_desc[3 + p] & 0xFFFF];
            const std::uint32_t kind = pd.kind;
            std::uint32_t count = 0, code = 0;
            switch (kind) {
            // count and code go to AllocateMemory: bit kinds ask for whole bytes with code 0;
            // other kinds ask for one item per channel with code 0, 1 or 2 as the item width
            // grows.
            case kKindBit: count = (m_channels + 7) / 8; code = 0; break;
            case kKindU8: case kKindS8: count = m_channels; code = 0; break;
            case kKindU16: case kKindS16: count = m_channels; code = 1; break;
            case kKindU32: case kKindS32: count = m_channels; code = 2; break;
            default: break;
            }
            if (knownKind(kind)) {
                // Current memory comes from the element's own memory kind, play and preview copies
                // from their areas; a failed allocation leaves a null pointer, which the read and
                // write paths check.
                m_current[p] = static_cast<std::uint8_t *>(mixer->AllocateMemory(count, code, memKind));
                if (m_play)
                    m_play[p] = static_cast<std::uint8_t *>(mixer->AllocateMemory(count, code, kPlayBufferArea));
                if (m_preview)
                    m_preview[p] = static_cast<std::uint8_t *>(mixer->AllocateMemory(count, code, kPreviewArea));
                // m_dataSize sums one buffer per known parameter: a bit parameter and a 16-bit
                // parameter over 10 channels give 2 + 20 = 22 bytes.
                m_dataSize += bufferBytes(kind, m_channels);
            }

            // A parameter with a pair-copy kind marks the element and reports this element number
            // to the mixer for that kind.
            if (pd.pairCopyKind != 0) {
                m_hasPair = true;
                mixer->WidenPairKindRange(pd.pairCopyKind, number);
            }
            std::uint8_t *buf = m_current[p];
            // initialFill chooses the start value: 1 the minimum, 2 the maximum, 3 the default; 0
            // or anything above 3 leaves the buffer as allocated.
            if (!buf || pd.initialFill == 0 || pd.initialFill > 3)
                continue;
            if (kind == kKindBit) {
                if (pd.initialFill == 1)
                    fillBits(buf, m_channels, false, false);
                else if (pd.initialFill == 2)
                    fillBits(buf, m_channels, true, true);
                else
                    fillBits(buf, m_channels, pd.defaultValue != 0, false);
            } else {
                // For non-bit kinds the descriptor minimum, maximum or default is written to every
                // channel.
                const std::int32_t v = pd.initialFill == 1 ? pd.minimum
                                       : pd.initialFill == 2 ? pd.maximum : pd.defaultValue;
                for (std::uint32_t ch = 0; ch < m_channels; ++ch)
                    WriteItem(buf, kind, ch, v);
            }
            // With fill 3, channel-range defaults from the tables then overwrite the channels they
            // cover, after the whole buffer took the descriptor default.
            if (pd.initialFill == 3) {
                std::int32_t v;
                for (std::uint32_t ch = 0; ch < m_channels; ++ch)
                    if (ChannelRangeDefault(ch, p, &v))
                        WriteItem(buf, kind, ch, v);
            }
        }

        // Group arrays hold one bit per channel and group, parameter arrays one per channel and
        // parameter, rounded up to bytes: 10 channels and 3 groups need 30 bits, so 4 bytes.
        m_groupDirtySize = (m_channels * m_groups + 7) / 8;
        m_paramDirtySize = (m_channels * m_params + 7) / 8;
        auto zeroed = [mixer](std::uint32_t bytes) {
            auto *a = static_cast<std::uint8_t *>(mixer->AllocateMemory(bytes, 0, kBitArrayArea));
            if (a)
                std::memset(a, 0, bytes);
            return a;
        };
        // Each of the low 13 flag bits enables one consumer: bit k gets m_dirty[k], and
        // m_previewDirty[k] when preview buffers exist, both zeroed and sized by DirtySize(k).
        for (std::uint32_t k = 0; k < 13; ++k) {
            if (!(m_flags & (1u << k)))
                continue;
            m_dirty[k] = zeroed(DirtySize(k));
            if (m_preview)
                m_previewDirty[k] = zeroed(DirtySize(k));
        }
        // Only memory kind 0 gets a deliver mask, and edit flags need the kEditFlags descriptor
        // flag; both use the channel × parameter bit layout.
        if (memKind == 0)
            m_deliverMask = zeroed(m_paramDirtySize);
        if (m_flags & NS_ElementDesc::kEditFlags)
            m_editFlags = zeroed(m_paramDirtySize);
    }

    // Construction resets the mixer-wide context: both consumer masks back to all consumers,
    // redirect and sent-event flags cleared, and the fad dB table set to null, so making an
    // element undoes these settings for all elements.
    ContextRecord &c = m_mixer->Context();
    c.relatedDirtyFlag = kAllConsumers;
    c.previewDirtyFlag = kAllConsumers;
    c.flags &= ~(kCtxRedirect | kCtxSentEvent);
    m_mixer->SetFadDBTable(nullptr);
}

// Area memory lives as long as the mixer's blocks and is never handed back one buffer at a time;
// the native pointer arrays are owned here.
CElement::~CElement() = default;

// --- Descriptor ----------------------------------------------------------------------------------

const ParamDesc *CElement::GetParamDesc(std::uint32_t param) const
{
    // Null past the last parameter, which GetIndParamSize, HasDefaultProc and the min, max and
    // default getters turn into 0 or false.
    return param < m_params ? &m_paramTable[m_desc[3 + param] & 0xFFFF] : nullptr;
}

std::uint32_t CElement::GetIndParamSize(std::uint32_t param) const
{
    const ParamDesc *pd = GetParamDesc(param);
    // The low seven bits of the kind give the item size in bytes; the address functions take a
    // size of 0 as bit addressing (byte ch >> 3, bit ch & 7).
    return pd ? (pd->kind & 0x7F) : 0;
}

std::uint32_t CElement::GetIndParamKind(std::uint32_t param) const
{
    return DescField(param, &ParamDesc::kind);
}

std::uint32_t CElement::GetIndParamGroup(std::uint32_t param) const
{
    // The parameter's group is the high half of its descriptor word.
    return param < m_params ? (m_desc[3 + param] >> 16) : 0;
}

std::uint32_t CElement::GetIndParamDescIndex(std::uint32_t param) const
{
    return param < m_params ? (m_desc[3 + param] & 0xFFFF) : 0;
}

std::uint32_t CElement::GetIndPairCopyParamKind(std::uint32_t param) const
{
    return DescField(param, &ParamDesc::pairCopyKind);
}

std::uint32_t CElement::GetIndPairResetParamKind(std::uint32_t param) const
{
    return DescField(param, &ParamDesc::pairResetKind);
}

bool CElement::HasDefaultProc(std::uint32_t param) const
{
    const ParamDesc *pd = GetParamDesc(param);
    return pd && pd->defaultProc != 0;
}

// Scans every parameter once per group, m_groups × m_params steps, and gives 0 with no groups;
// GetParamsInGroup sizes its zero fill with this plus one.
std::uint32_t CElement::GetMaxParamsInGroup() const
{
    std::uint32_t best = 0;
    for (std::uint32_t g = 0; g < m_groups; ++g) {
        std::uint32_t n = 0;
        for (std::uint32_t p = 0; p < m_params; ++p)
            n += GetIndParamGroup(p) == g;
        if (n > best)
            best = n;
    }
    return best;
}

std::uint32_t CElement::GetIndDataSize(std::uint32_t param) const
{
    const ParamDesc *pd = GetParamDesc(param);
    if (!pd)
        return 0;
    const std::uint32_t bytes = bufferBytes(pd->kind, m_channels);
    // Where bufferBytes gives 0 for a non-bit kind, the size falls back to one byte per channel,
    // so copies of such parameters still move m_channels bytes.
    return bytes || pd->kind == kKindBit ? bytes : m_channels;
}

// --- Items ---------------------------------------------------------------------------------------

std::int32_t CElement::ReadItem(const std::uint8_t *buf, std::uint32_t kind, std::uint32_t ch) const
{
    // Bit kinds read as 0 or 1; other kinds read the item at width × channel.
    if (kind == kKindBit)
        return testBit(buf, ch);
    return readValue(buf + widthOf(kind) * ch, kind);
}

// For bit kinds any nonzero value sets the bit.
void CElement::WriteItem(std::uint8_t *buf, std::uint32_t kind, std::uint32_t ch, std::int32_t value)
{
    if (kind != kKindBit)
        writeValue(buf + widthOf(kind) * ch, kind, value);
    else if (value)
        setBit(buf, ch);
    else
        clearBit(buf, ch);
}

// Compares only the bytes the kind stores, so the value is truncated first: 0x1FF equals a stored
// 8-bit 0xFF. An unknown kind compares equal, so SetIndParamCoreComp reports no change for it.
bool CElement::ItemEquals(const std::uint8_t *buf, std::uint32_t kind, std::uint32_t ch, std::int32_t value)
{
    switch (kind) {
    case kKindBit: return testBit(buf, ch) == (value != 0);
    case kKindU8: case kKindS8: return buf[ch] == std::uint8_t(value);
    case kKindU16: case kKindS16: return getItem16(buf + 2 * ch) == std::uint16_t(value);
    case kKindU32: case kKindS32: return getItem32(buf + 4 * ch) == std::uint32_t(value);
    default: return true;
    }
}

// Writes value to every channel; bit parameters go through fillBits, where clearUnused keeps bits
// past the last channel zero.
void CElement::FillParam(std::uint8_t *buf, std::uint32_t param, std::int32_t value, bool clearUnused)
{
    const std::uint32_t kind = GetIndParamKind(param);
    if (kind == kKindBit) {
        fillBits(buf, m_channels, value != 0, clearUnused);
        return;
    }
    for (std::uint32_t ch = 0; ch < m_channels; ++ch)
        WriteItem(buf, kind, ch, value);
}

// --- Storage -------------------------------------------------------------------------------------

bool CElement::ResolvePreview(std::uint32_t state) const
{
    // Without preview buffers every state is the current one: an explicit preview state reads,
    // writes and marks current memory, for every consumer asked for.
    if (!m_preview)
        return false;
    // kPreviewAutomatic follows the live preview state, except during initialization when it means
    // current; any other state picks preview when its low bit is set.
    if (state == kPreviewAutomatic)
        return !m_mixer->GetInitializing() && IsPreviewState();
    return state & 1;
}

bool CElement::IsPreviewState() const
{
    // Preview is live only with preview buffers, the force-current context flag clear and the
    // mixer's preview switch on.
    return m_preview && !(m_mixer->Context().flags & kCtxForceCurrent) && m_mixer->PreviewSwitchOn();
}

std::uint8_t *CElement::GetCurrentParamPtr(std::uint32_t param, std::uint32_t state) const
{
    if (!m_current || param >= m_params)
        return nullptr;
    const ContextRecord &c = m_mixer->Context();
    // The preview switch lives in current memory only: it is read and written there in every state,
    // so that preview mode can also be left while it is on.
    const bool isSwitch = m_number == kPreviewSwitchElement && param == kPreviewSwitchParam;
    // Scene parameters are moved into the alternative block by offset, so a stored scene is read
    // and written in place; elements that are not scene parameters keep their own buffers.
    if (m_preview && !isSwitch && ResolvePreview(state)) {
        std::uint8_t *buf = m_preview[param];
        if (buf && IsSceneParam())
            buf = relocate(buf, c.previewAlternative, m_mixer->GetPreviewBase());
        return buf;
    }
    std::uint8_t *buf = m_current[param];
    if (buf && IsSceneParam())
        buf = relocate(buf, c.sceneAlternative, m_mixer->GetSceneBase());
    return buf;
}

std::uint8_t *const *CElement::GetCurrentDirtyPtr(std::uint32_t state) const
{
    return m_preview && ResolvePreview(state) ? m_previewDirty : m_dirty;
}

// True when the alternative pointer for the resolved memory equals its base; dirty marks and the
// kind-0 library edit flag are only set for the edit buffer.
bool CElement::IsEditBuffer(std::uint32_t state) const
{
    const ContextRecord &c = m_mixer->Context();
    if (ResolvePreview(state))
        return c.previewAlternative == m_mixer->GetPreviewBase();
    return c.sceneAlternative == m_mixer->GetSceneBase();
}

// On any failure all three outputs are zeroed and kOutOfRange returned.
std::int32_t CElement::GetIndParamAddess(std::uint32_t ch, std::uint32_t param, std::uint8_t **address,
                                         std::uint32_t *size, std::uint32_t *bit) const
{
    std::uint8_t *buf = InRange(ch, param) ? GetCurrentParamPtr(param, kPreviewAutomatic) : nullptr;
    if (!buf) {
        if (address) *address = nullptr;
        if (size) *size = 0;
        if (bit) *bit = 0;
        return kOutOfRange;
    }
    const std::uint32_t sz = GetIndParamSize(param);
    // A 2-byte parameter at channel 10 gives address + 20 and bit 0; a bit parameter at channel 10
    // gives byte 1, bit 2 and size 0.
    if (address) *address = buf + (sz ? ch * sz : ch >> 3);
    if (size) *size = sz;
    if (bit) *bit = sz ? 0 : (ch & 7);
    return kDone;
}

std::int32_t CElement::GetIndSceneParamAddressOffset(std::uint32_t ch, std::uint32_t param, std::uint32_t *offset,
                                                     std::uint32_t *size, std::uint32_t *bit) const
{
    return BufferOffset(m_current.get(), m_mixer->GetSceneBase(), ch, param, offset, size, bit);
}

std::int32_t CElement::GetIndPlayBufferAddressOffset(std::uint32_t ch, std::uint32_t param, std::uint32_t *offset,
                                                     std::uint32_t *size, std::uint32_t *bit) const
{
    return BufferOffset(m_play.get(), m_mixer->GetPlayBufferBase(), ch, param, offset, size, bit);
}

// The offset is the distance from base to the parameter buffer plus the item position, cut to 32
// bits: a buffer 0x100 past base, channel 3 of a 4-byte kind, gives 0x10C. Outputs are cleared
// first, so a failure leaves zeros.
std::int32_t CElement::BufferOffset(std::uint8_t *const *buffers, const std::uint8_t *base, std::uint32_t ch,
                                    std::uint32_t param, std::uint32_t *offset, std::uint32_t *size,
                                    std::uint32_t *bit) const
{
    if (offset) *offset = 0;
    if (size) *size = 0;
    if (bit) *bit = 0;
    if (!IsSceneParam() || !buffers || !InRange(ch, param) || !buffers[param])
        return kOutOfRange;
    const std::uint32_t sz = GetIndParamSize(param);
    if (offset)
        *offset = std::uint32_t(buffers[param] - base) + (sz ? ch * sz : ch >> 3);
    if (size) *size = sz;
    if (bit) *bit = sz ? 0 : (ch & 7);
    return kDone;
}

// Writes the descriptor default into current memory only, without channel-range defaults or
// default procedures; the loop stops at the first parameter of unknown kind, leaving later ones
// untouched.
void CElement::SetAllParamDefault()
{
    if (!m_current)
        return;
    for (std::uint32_t p = 0; p < m_params; ++p) {
        const ParamDesc *pd = GetParamDesc(p);
        if (!knownKind(pd->kind))
            break;
        if (m_current[p])
            FillParam(m_current[p], p, pd->defaultValue, true);
    }
}

// Copies each whole current buffer into preview, GetIndDataSize bytes each; it marks nothing dirty
// and posts no event.
std::int32_t CElement::CopyParamsToPreview()
{
    if (!m_preview)
        return kNotAvailable;
    for (std::uint32_t p = 0; p < m_params; ++p) {
        if (m_current[p] && m_preview[p])
            std::memcpy(m_preview[p], m_current[p], GetIndDataSize(p));
    }
    return kDone;
}

// --- Read paths ----------------------------------------------------------------------------------

std::int32_t CElement::GetIndParamCore(std::uint32_t ch, std::uint32_t param, std::uint32_t state) const
{
    // Raw read with no clamping, procedures or defaults; bad indices or a missing buffer read as
    // 0.
    if (!InRange(ch, param))
        return 0;
    const std::uint8_t *buf = GetCurrentParamPtr(param, state);
    return buf ? ReadItem(buf, m_paramTable[m_desc[3 + param] & 0xFFFF].kind, ch) : 0;
}

// Settles reads that need no buffer: no storage gives 0, a parameter past the end 0, a channel
// past the end the descriptor default. In the check pass only the no-storage case is settled here,
// and the range test below returns 0 instead.
bool CElement::AnsweredWithoutBuffer(std::uint32_t ch, std::uint32_t param, std::int32_t *value) const
{
    *value = 0;
    if (!m_current)
        return true;
    if (!m_checkPass) {
        if (param >= m_params)
            return true;
        if (ch >= m_channels) {
            *value = GetIndParamDefault(param);
            return true;
        }
    }
    return false;
}

std::int32_t CElement::GetIndParam(std::uint32_t ch, std::uint32_t param, bool raw, std::uint32_t state) const
{
    std::int32_t early;
    if (AnsweredWithoutBuffer(ch, param, &early))
        return early;
    // With preview buffers, the preview switch is read raw from current memory, and force-current
    // reads go through GetIndCurrentParam.
    if (m_preview) {
        if (m_number == kPreviewSwitchElement && param == kPreviewSwitchParam)
            return GetIndCurrentParam(ch, param, true);
        if (m_mixer->Context().flags & kCtxForceCurrent)
            return GetIndCurrentParam(ch, param, raw);
    }
    if (!InRange(ch, param))
        return 0;
    const ParamDesc &pd = Desc(param);
    const std::uint8_t *buf = GetCurrentParamPtr(param, state);
    const std::int32_t v = buf ? ReadItem(buf, pd.kind, ch) : 0;
    if (raw)
        return v;
    const TableGlobal &t = m_mixer->GetTables();
    // A get procedure replaces the value when it returns 0; any other return keeps the stored
    // value. Indices past kLastGetProc or without a table entry are ignored.
    if (pd.getProc && pd.getProc <= kLastGetProc && t.getProcs && t.getProcs[pd.getProc]) {
        ElemParamRec r{m_number, ch, param, v};
        return t.getProcs[pd.getProc](m_mixer->GetElements(), &r) == 0 ? r.value : v;
    }
    // During initialization the stored value is returned without the range test.
    if (m_mixer->GetInitializing())
        return v;
    std::int32_t lo, hi;
    MinMax(pd, param, ch, &lo, &hi);
    // A value outside the limits is replaced by the channel default rather than clamped; U32
    // compares unsigned, so 0xFFFFFFFF with maximum 0xFFFFFFFF passes.
    const bool outside = pd.kind == kKindU32
                             ? (std::uint32_t(v) < std::uint32_t(lo) || std::uint32_t(v) > std::uint32_t(hi))
                             : (v < lo || v > hi);
    return outside ? GetIndParamDefault(ch, param) : v;
}

// The descriptor bound stands unless a valid min/max procedure exists; that procedure gets the
// bound in the record and upper as 1 or 0, and its return value becomes the limit.
std::int32_t CElement::Limit(const ParamDesc &pd, std::uint32_t param, std::uint32_t ch, bool upper) const
{
    const std::int32_t fixed = upper ? pd.maximum : pd.minimum;
    const TableGlobal &t = m_mixer->GetTables();
    if (pd.minMaxProc && pd.minMaxProc <= kLastMinMaxProc && t.minMaxProcs && t.minMaxProcs[pd.minMaxProc]) {
        ElemParamRec r{m_number, ch, param, fixed};
        return t.minMaxProcs[pd.minMaxProc](m_mixer->GetElements(), &r, upper ? 1 : 0);
    }
    return fixed;
}

void CElement::MinMax(const ParamDesc &pd, std::uint32_t param, std::uint32_t ch, std::int32_t *lo,
                      std::int32_t *hi) const
{
    *lo = Limit(pd, param, ch, false);
    *hi = Limit(pd, param, ch, true);
}

// Same test as GetIndParam, but it always reads current memory and uses no get procedure.
std::int32_t CElement::GetIndCurrentParam(std::uint32_t ch, std::uint32_t param, bool raw) const
{
    std::int32_t early;
    if (AnsweredWithoutBuffer(ch, param, &early))
        return early;
    const std::int32_t v = GetIndParamCore(ch, param, kPreviewCurrent);
    if (raw || m_mixer->GetInitializing())
        return v;
    const std::int32_t lo = GetIndParamMin(param, ch);
    const std::int32_t hi = GetIndParamMax(param, ch);
    // Unsigned test for 32-bit unsigned parameters, as in GetIndParam: a signed test would replace
    // every value of a full-range parameter (names) by its default.
    const bool outside = GetIndParamKind(param) == kKindU32
                             ? (std::uint32_t(v) < std::uint32_t(lo) || std::uint32_t(v) > std::uint32_t(hi))
                             : (v < lo || v > hi);
    return outside ? GetIndParamDefault(ch, param) : v;
}

std::int32_t CElement::GetIndParamMin(std::uint32_t param, std::uint32_t ch) const
{
    const ParamDesc *pd = GetParamDesc(param);
    return pd ? Limit(*pd, param, ch, false) : 0;
}

std::int32_t CElement::GetIndParamMax(std::uint32_t param, std::uint32_t ch) const
{
    const ParamDesc *pd = GetParamDesc(param);
    return pd ? Limit(*pd, param, ch, true) : 0;
}

void CElement::GetIndParamMinMax(std::int32_t *min, std::int32_t *max, std::uint32_t param, std::uint32_t ch) const
{
    if (min) *min = GetIndParamMin(param, ch);
    if (max) *max = GetIndParamMax(param, ch);
}

// The Core variants give the descriptor bounds without min/max procedures.
std::int32_t CElement::GetIndParamMinCore(std::uint32_t param) const
{
    return DescField(param, &ParamDesc::minimum);
}

std::int32_t CElement::GetIndParamMaxCore(std::uint32_t param) const
{
    return DescField(param, &ParamDesc::maximum);
}

void CElement::GetIndParamMinMaxCore(std::int32_t *min, std::int32_t *max, std::uint32_t param) const
{
    if (min) *min = GetIndParamMinCore(param);
    if (max) *max = GetIndParamMaxCore(param);
}

std::int32_t CElement::GetIndParamDefault(std::uint32_t param) const
{
    return DescField(param, &ParamDesc::defaultValue);
}

// Order of sources: default procedure, then a channel-range default from the tables, then the
// descriptor default.
std::int32_t CElement::GetIndParamDefault(std::uint32_t ch, std::uint32_t param) const
{
    const ParamDesc *pd = GetParamDesc(param);
    if (!pd)
        return 0;
    const TableGlobal &t = m_mixer->GetTables();
    if (pd->defaultProc && pd->defaultProc <= kLastDefaultProc && t.defaultProcs && t.defaultProcs[pd->defaultProc])
        return t.defaultProcs[pd->defaultProc](m_mixer->GetElements(), m_mixer->GetLibraries(), m_number, param, ch);
    std::int32_t v;
    return ChannelRangeDefault(ch, param, &v) ? v : pd->defaultValue;
}

bool CElement::ChannelRangeDefault(std::uint32_t ch, std::uint32_t param, std::int32_t *value) const
{
    const TableGlobal &t = m_mixer->GetTables();
    for (std::uint32_t i = 0; t.channelDefaults && i < t.channelDefaultCount; ++i) {
        const ChannelDefault &d = t.channelDefaults[i];
        // The first matching entry wins, and ranges include both ends: first 0 and last 7 cover
        // eight channels.
        if (d.element == m_number && d.param == param && ch >= d.firstChannel && ch <= d.lastChannel) {
            *value = d.value;
            return true;
        }
    }
    return false;
}

// out[0] receives the count and out[1..n] the raw values in parameter order, so out needs
// GetMaxParamsInGroup() + 1 slots; firstParam gets the group's lowest parameter and stays
// untouched for an empty group. Parameters 2 and 5 in group 1 give out = {2, v2, v5} and
// firstParam 2.
std::int32_t CElement::GetParamsInGroup(std::uint32_t group, std::uint32_t ch, std::uint32_t *firstParam,
                                        std::int32_t *out) const
{
    if (group >= m_groups) {
        if (out)
            std::memset(out, 0, sizeof(std::int32_t) * (GetMaxParamsInGroup() + 1));
        return kOutOfRange;
    }
    std::uint32_t n = 0;
    for (std::uint32_t p = 0; p < m_params; ++p) {
        if (GetIndParamGroup(p) != group)
            continue;
        if (n == 0 && firstParam)
            *firstParam = p;
        ++n;
        if (out)
            out[n] = GetIndParamCore(ch, p, kPreviewAutomatic);
    }
    if (out)
        out[0] = std::int32_t(n);
    return kDone;
}

// Checks run in order: index, caller buffer size, then source; the source lambda runs only after
// the size check, and exactly GetIndDataSize bytes are copied.
template <typename Source>
std::int32_t CElement::CopyParamData(std::uint32_t param, void *buf, std::uint32_t bufSize, Source source) const
{
    if (param >= m_params)
        return kOutOfRange;
    const std::uint32_t size = GetIndDataSize(param);
    if (bufSize < size)
        return kBufferTooSmall;
    const std::uint8_t *src = source();
    if (!src)
        return kNotAvailable;
    std::memcpy(buf, src, size);
    return kDone;
}

// Preview memory is chosen only when preview is live outside initialization; the read goes through
// GetCurrentParamPtr, so scene parameters come from the alternative block.
std::int32_t CElement::GetIndParamBlock(std::uint32_t param, std::uint32_t bufSize, void *buf) const
{
    return CopyParamData(param, buf, bufSize, [this, param] {
        const bool preview = !m_mixer->GetInitializing() && IsPreviewState();
        return GetCurrentParamPtr(param, preview ? kPreviewPreview : kPreviewCurrent);
    });
}

// Reads the element's own current or preview buffer directly, without scene relocation.
std::int32_t CElement::GetIndData(std::uint32_t param, void *buf, std::uint32_t bufSize, std::uint32_t state) const
{
    return CopyParamData(param, buf, bufSize, [this, param, state]() -> const std::uint8_t * {
        if (!m_current)
            return nullptr;
        return m_preview && ResolvePreview(state) ? m_preview[param] : m_current[param];
    });
}

// Concatenates channel ch's item of parameters first..last, skipping bit parameters and missing
// buffers, then a zero byte; buf must hold the sum of those sizes plus one.
std::int32_t CElement::GetString(std::uint32_t ch, std::uint32_t first, std::uint32_t last, char *buf) const
{
    if (ch >= m_channels || first >= m_params || last >= m_params || first > last || !buf)
        return kOutOfRange;
    if (!m_current)
        return kNotAvailable;
    char *out = buf;
    for (std::uint32_t p = first; p <= last; ++p) {
        const std::uint32_t sz = GetIndParamSize(p);
        const std::uint8_t *src = GetCurrentParamPtr(p, kPreviewAutomatic);
        if (src && sz) {
            std::memcpy(out, src + ch * sz, sz);
            out += sz;
        }
    }
    *out = 0;
    return kDone;
}

// --- Write paths ---------------------------------------------------------------------------------

bool CElement::Recalling() const
{
    return m_mixer->Context().flags & kCtxRecalling;
}

CElement *CElement::ElementAt(std::uint32_t i) const
{
    return m_mixer->GetElement(i);
}

// Null when the parameter has no procedure index, the index is past kLastExceptionProc or the
// table is missing; an empty table slot is returned as null too.
ExceptionProc CElement::ExceptionProcOf(std::uint32_t param) const
{
    const ParamDesc *pd = GetParamDesc(param);
    const TableGlobal &t = m_mixer->GetTables();
    if (!pd || !pd->exceptionProc || pd->exceptionProc > kLastExceptionProc || !t.exceptionProcs)
        return nullptr;
    return t.exceptionProcs[pd->exceptionProc];
}

// Events are dropped while callbacks are off or a recall is in progress.
void CElement::PostWhenListening(std::uint32_t mask, const CallbackParams &params) const
{
    if (m_mixer->GetCallbackEnable() && !Recalling())
        m_mixer->PostEvent(mask, params);
}

void CElement::PostValueEvent(std::uint32_t ch, std::uint32_t param, std::int32_t value)
{
    PostWhenListening(kAllConsumers,
                      {.event = kEventValue, .word2 = value, .element = m_number, .param = param, .channel = ch});
}

// Full write path: range and edit-flag checks, clamping, exception procedure, optional
// redirection, related procedure, write, then a dirty mark when the context dirty flag is on.
std::int32_t CElement::SetIndParam(std::uint32_t ch, std::uint32_t param, std::int32_t value, std::uint32_t mask,
                                   std::uint32_t state)
{
    if (!m_current)
        return kNotAvailable;
    // Out of range is refused even with the check pass: nothing is ever written outside a buffer.
    if (!InRange(ch, param))
        return kOutOfRange;
    // The state is resolved once to preview or current, so the compare and the write below use the
    // same memory.
    const std::uint32_t p = ResolvePreview(state) ? kPreviewPreview : kPreviewCurrent;
    const ParamDesc &pd = Desc(param);
    const std::uint8_t *cur = GetCurrentParamPtr(param, p);
    const std::int32_t old = cur ? ReadItem(cur, pd.kind, ch) : 0;
    // Outside the check pass a set edit flag refuses the write unless recalling, and the value is
    // clamped to the parameter's limits; in the check pass the value is written as given.
    if (!m_checkPass) {
        if (!Recalling() && m_editFlags && testBit(m_editFlags, ch * m_params + param))
            return kEditFlagSet;
        std::int32_t lo, hi;
        MinMax(pd, param, ch, &lo, &hi);
        // A range whose maximum lies below its minimum admits only the minimum.
        if (pd.kind == kKindU32 ? std::uint32_t(hi) < std::uint32_t(lo) : hi < lo)
            hi = lo;
        // U32 clamps compare unsigned: with limits 0..0xFFFFFFFF every value passes, where a
        // signed compare would treat values with the top bit set as below the minimum.
        if (pd.kind == kKindU32) {
            if (std::uint32_t(value) < std::uint32_t(lo))
                value = lo;
            else if (std::uint32_t(value) > std::uint32_t(hi))
                value = hi;
        } else {
            if (value < lo)
                value = lo;
            else if (value > hi)
                value = hi;
        }
    }
    // An equal value ends here without procedures, events or marks; SetIndParamAndForceDirty uses
    // this kUnchanged to add the mark itself.
    if (value == old)
        return kUnchanged;

    ElemParamRec r{m_number, ch, param, value};
    ContextRecord &c = m_mixer->Context();
    const bool groupPair = c.flags & kCtxGroupPairEnable;
    // With group pairing on, the exception procedure may change the record to redirect the write;
    // a nonzero result stops it, and kProcWritten reports that the procedure handled it.
    if (groupPair && pd.exceptionProc) {
        if (ExceptionProc proc = ExceptionProcOf(param)) {
            const std::int32_t e = proc(m_mixer->GetElements(), &r, mask);
            if (e != 0) {
                // Posted even while recalling: the refusal must reach the user.
                if (e == kProcRefusedEvent && m_mixer->GetCallbackEnable())
                    m_mixer->PostEvent(kAllConsumers, {.event = kEventRefused, .word2 = value, .element = m_number,
                                                       .param = param, .channel = ch});
                return e == kProcWritten ? kDone : e;
            }
        }
    }

    // The procedure may have redirected the write; a redirection out of range changes nothing.
    CElement *t = ElementAt(r.element);
    if (!t || !t->InRange(r.channel, r.param))
        return kOutOfRange;

    // relatedDirtyFlag carries this write's consumer mask to the related procedure and is set back
    // to all consumers at the end.
    c.relatedDirtyFlag = mask;
    std::int32_t res;
    const TableGlobal &tables = m_mixer->GetTables();
    const std::uint32_t rel = t->GetRelatedProcIndex();
    // The related procedure is chosen by the target element after any redirection; a return of 0
    // vetoes the write, otherwise the possibly changed record is written and marked with
    // kPreviewAutomatic rather than the resolved state.
    RelatedProc rp = (groupPair && rel && rel <= kLastRelatedProc && tables.relatedProcs)
                         ? tables.relatedProcs[rel] : nullptr;
    if (rp) {
        if (rp(m_mixer->GetElements(), &r, mask) == 0) {
            res = kUnchanged;
        } else {
            res = t->SetIndParamCore(r.channel, r.param, r.value, p);
            if (res == 0 && (c.flags & kCtxDirty))
                t->SetIndParamDirtyCore(r.channel, r.param, mask, kPreviewAutomatic);
        }
    } else {
        res = t->SetIndParamCore(r.channel, r.param, r.value, p);
        // The element written is the one marked, also after a redirection.
        if (res == 0 && (c.flags & kCtxDirty))
            t->SetIndParamDirtyCore(r.channel, r.param, mask, p);
    }
    c.relatedDirtyFlag = kAllConsumers;
    return res;
}

// Turns kCtxDirty on for one SetIndParam call and then restores only that bit, so other context
// flags changed during the call survive.
std::int32_t CElement::SetIndParamAndDirty(std::uint32_t ch, std::uint32_t param, std::int32_t value,
                                           std::uint32_t mask, std::uint32_t state)
{
    if (!InRange(ch, param))
        return kOutOfRange;
    ContextRecord &c = m_mixer->Context();
    const std::uint32_t saved = c.flags & kCtxDirty;
    c.flags |= kCtxDirty;
    const std::int32_t res = SetIndParam(ch, param, value, mask, state);
    m_mixer->Context().flags = (m_mixer->Context().flags & ~kCtxDirty) | saved;
    return res;
}

// kUnchanged still gets a dirty mark, so consumers learn of the parameter even when the value was
// already there.
std::int32_t CElement::SetIndParamAndForceDirty(std::uint32_t ch, std::uint32_t param, std::int32_t value,
                                                std::uint32_t mask)
{
    const std::int32_t res = SetIndParamAndDirty(ch, param, value, mask, kPreviewAutomatic);
    if (res == kUnchanged)
        SetIndParamDirtyCore(ch, param, mask, kPreviewAutomatic);
    return res;
}

// With a step exception procedure, |delta| single steps run through the full write path, each
// reading the value and moving it by one, stopping at the first nonzero result; delta -3 makes
// three writes of v-1. Otherwise one write of v+delta is made.
std::int32_t CElement::SetIndParamRelativeAndDirty(std::uint32_t ch, std::uint32_t param, std::int32_t delta,
                                                   std::uint32_t mask)
{
    if (delta == 0)
        return kUnchanged;
    if (!InRange(ch, param))
        return kOutOfRange;
    const std::uint32_t kind = GetIndParamKind(param);
    if (m_mixer->IsStepExceptionProc(ExceptionProcOf(param))) {
        const std::int32_t step = delta > 0 ? 1 : -1;
        // 0u minus the value gives the magnitude without signed overflow: INT32_MIN yields
        // 2147483648.
        const std::uint32_t n = delta > 0 ? std::uint32_t(delta) : 0u - std::uint32_t(delta);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::int32_t v = GetIndParam(ch, param, false, kPreviewAutomatic);
            const std::int32_t res =
                SetIndParamAndDirty(ch, param, steppedValue(v, step, kind), mask, kPreviewAutomatic);
            if (res != 0)
                return res;
        }
        return kDone;
    }
    const std::int32_t v = GetIndParam(ch, param, false, kPreviewAutomatic);
    return SetIndParamAndDirty(ch, param, steppedValue(v, delta, kind), mask, kPreviewAutomatic);
}

// The result is kNotAvailable without storage and kOutOfRange for bad indices; an in-range
// parameter with a null buffer keeps kNotAvailable.
std::uint8_t *CElement::WritableParamPtr(std::uint32_t ch, std::uint32_t param, std::uint32_t state,
                                        std::int32_t *res) const
{
    *res = kNotAvailable;
    if (!m_current)
        return nullptr;
    if (!InRange(ch, param)) {
        *res = kOutOfRange;
        return nullptr;
    }
    return GetCurrentParamPtr(param, state);
}

// Writes without clamping, comparing or dirty marks; outside initialization it raises the library
// edit flag, and it posts a value event when callbacks are on and no recall runs.
std::int32_t CElement::SetIndParamCore(std::uint32_t ch, std::uint32_t param, std::int32_t value, std::uint32_t state)
{
    std::int32_t res;
    std::uint8_t *buf = WritableParamPtr(ch, param, state, &res);
    if (!buf)
        return res;
    WriteItem(buf, Desc(param).kind, ch, value);
    if (!m_mixer->GetInitializing())
        SetLibEditFlag(ch, param);
    PostValueEvent(ch, param, value);
    return kDone;
}

// Compares first, so an equal value neither raises the library edit flag nor posts an event.
std::int32_t CElement::SetIndParamCoreComp(std::uint32_t ch, std::uint32_t param, std::int32_t value)
{
    std::int32_t res;
    const std::uint8_t *buf = WritableParamPtr(ch, param, kPreviewAutomatic, &res);
    if (!buf)
        return res;
    if (ItemEquals(buf, GetIndParamKind(param), ch, value))
        return kUnchanged;
    return SetIndParamCore(ch, param, value, kPreviewAutomatic);
}

// Writes only a differing value, then marks the target dirty under mask; the target's result code
// is passed back as it is.
std::int32_t CElement::SetRelatedParam(std::uint32_t element, std::uint32_t ch, std::uint32_t param,
                                       std::int32_t value, std::uint32_t mask)
{
    CElement *t = ElementAt(element);
    if (!t || !t->InRange(ch, param))
        return kOutOfRange;
    const std::int32_t res = t->SetIndParamCoreComp(ch, param, value);
    if (res != 0)
        return res;
    return t->SetIndParamDirtyCore(ch, param, mask, kPreviewAutomatic);
}

// Runs this element's related procedure on the record and returns the value left there, ignoring
// the procedure's own return; without a valid procedure the value comes back as given.
std::int32_t CElement::DoRelatedProc(std::uint32_t element, std::uint32_t ch, std::uint32_t param,
                                     std::int32_t value, std::uint32_t mask)
{
    const std::uint32_t rel = GetRelatedProcIndex();
    const TableGlobal &t = m_mixer->GetTables();
    if (!rel || rel > kLastRelatedProc || !t.relatedProcs || !t.relatedProcs[rel])
        return value;
    ElemParamRec r{element, ch, param, value};
    t.relatedProcs[rel](m_mixer->GetElements(), &r, mask);
    return r.value;
}

// A zero count with null entries is accepted and returns kDone.
std::int32_t CElement::SetBlockParamAndDirty(const BlockParamRec *block, std::uint32_t mask)
{
    if (!block || (block->count && !block->entries))
        return kOutOfRange;
    std::int32_t res = kDone;
    for (std::uint32_t i = 0; i < block->count; ++i) {
        const ElemParamRec &e = block->entries[i];
        res = SetRelatedParam(e.element, e.channel, e.param, e.value, mask);
        if (res != 0)
            break;
    }
    // The related procedures run for every entry, also for entries after a failed write.
    for (std::uint32_t i = 0; i < block->count; ++i) {
        const ElemParamRec &e = block->entries[i];
        if (CElement *t = ElementAt(e.element))
            t->DoRelatedProc(e.element, e.channel, e.param, e.value, mask);
    }
    return res;
}

// Every exception procedure in the range is asked before any byte changes, so a refusal leaves the
// string whole.
std::int32_t CElement::SetString(std::uint32_t ch, std::uint32_t first, std::uint32_t last, const char *buf,
                                 std::uint32_t mask)
{
    if (ch >= m_channels || first >= m_params || last >= m_params || first > last || !buf)
        return kOutOfRange;
    if (!m_current)
        return kNotAvailable;
    if (m_mixer->Context().flags & kCtxGroupPairEnable) {
        for (std::uint32_t p = first; p <= last; ++p) {
            if (ExceptionProc proc = ExceptionProcOf(p)) {
                ElemParamRec r{m_number, ch, p, 0};
                const std::int32_t e = proc(m_mixer->GetElements(), &r, mask);
                if (e != 0)
                    return e;
            }
        }
    }
    // Each parameter with a buffer and a nonzero size takes its size in bytes from buf; only
    // changed items are written, posted, marked dirty and flagged.
    const char *in = buf;
    for (std::uint32_t p = first; p <= last; ++p) {
        const std::uint32_t sz = GetIndParamSize(p);
        std::uint8_t *dst = GetCurrentParamPtr(p, kPreviewAutomatic);
        if (!dst || !sz)
            continue;
        dst += ch * sz;
        if (std::memcmp(dst, in, sz) != 0) {
            std::memcpy(dst, in, sz);
            PostValueEvent(ch, p, GetIndParamCore(ch, p, kPreviewAutomatic));
            SetIndParamDirtyCore(ch, p, mask, kPreviewAutomatic);
            SetLibEditFlag(ch, p);
        }
        in += sz;
    }
    return kDone;
}

// memmove allows source and destination to be the same buffer; equal nonzero channel counts and
// equal kinds are required, and there are no events, marks or scene relocation.
std::int32_t CElement::CopyIndParamBlock(std::uint32_t srcElement, std::uint32_t srcParam, std::uint32_t dstElement,
                                         std::uint32_t dstParam)
{
    CElement *s = ElementAt(srcElement);
    CElement *d = ElementAt(dstElement);
    if (!s || !d || !s->m_current || !d->m_current || s->m_channels == 0 || s->m_channels != d->m_channels
        || srcParam >= s->m_params || dstParam >= d->m_params
        || s->GetIndParamKind(srcParam) != d->GetIndParamKind(dstParam)
        || !s->m_current[srcParam] || !d->m_current[dstParam])
        return kNotAvailable;
    std::memmove(d->m_current[dstParam], s->m_current[srcParam], s->GetIndDataSize(srcParam));
    return kDone;
}

// Non-U32 values are clamped and an equal value returns kUnchanged; U32 values are written as
// given without a compare.
std::int32_t CElement::SetIndPlayBuffer(std::uint32_t ch, std::uint32_t param, std::int32_t value)
{
    if (!m_play || !InRange(ch, param) || !m_play[param])
        return kOutOfRange;
    const std::uint32_t kind = GetIndParamKind(param);
    if (kind != kKindU32) {
        std::int32_t lo, hi;
        GetIndParamMinMax(&lo, &hi, param, ch);
        value = value < lo ? lo : value > hi ? hi : value;
        if (ReadItem(m_play[param], kind, ch) == value)
            return kUnchanged;
    }
    WriteItem(m_play[param], kind, ch, value);
    return kDone;
}

std::int32_t CElement::GetIndPlayBuffer(std::uint32_t ch, std::uint32_t param) const
{
    if (!m_play || !InRange(ch, param) || !m_play[param])
        return 0;
    return ReadItem(m_play[param], GetIndParamKind(param), ch);
}

// Only scene elements with channels qualify; every parameter's current buffer is copied into its
// play buffer.
std::int32_t CElement::SyncPlayBufferWithScene()
{
    if (!IsSceneParam() || !m_play || m_channels == 0)
        return kOutOfRange;
    for (std::uint32_t p = 0; p < m_params; ++p) {
        if (m_play[p] && m_current[p])
            std::memcpy(m_play[p], m_current[p], GetIndDataSize(p));
    }
    return kDone;
}

// --- Dirty marks ---------------------------------------------------------------------------------

bool CElement::ArrayIsZero(const std::uint8_t *arr, std::uint32_t consumer) const
{
    const std::uint32_t n = DirtySize(consumer);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (arr[i])
            return false;
    }
    return true;
}

// The mask is cut by the context input mask, and in preview also by the preview mask; marks are
// set only when the target memory is the edit buffer.
std::int32_t CElement::SetIndParamDirtyCore(std::uint32_t ch, std::uint32_t param, std::uint32_t mask,
                                            std::uint32_t state)
{
    const bool preview = ResolvePreview(state);
    const ContextRecord &c = m_mixer->Context();
    mask &= c.inputDirtyFlag;
    if (preview)
        mask &= c.previewDirtyFlag;
    if (!DirtyArraysPresent())
        return kDone;
    if (preview ? c.previewAlternative != m_mixer->GetPreviewBase() : c.sceneAlternative != m_mixer->GetSceneBase())
        return kDone;
    // A mark never lands outside its bit array, whatever channel or parameter a caller names.
    if (!InRange(ch, param))
        return kDone;
    std::uint8_t *const *arrays = (preview && m_preview) ? m_previewDirty : m_dirty;
    // Consumer 0 marks the group bit: channel 2 of a parameter in group 1 with 3 groups sets bit
    // 7.
    if ((mask & 1) && arrays[0]) {
        const std::uint32_t bit = ch * m_groups + GetIndParamGroup(param);
        if (bit < m_channels * m_groups) {
            setBit(arrays[0], bit);
            m_elementDirty |= 1;
        }
    }
    // Consumers 1 to 12 mark the parameter bit: channel 2, parameter 5 of 8 sets bit 21.
    const std::uint32_t pbit = ch * m_params + param;
    for (std::uint32_t k = 1; k < 13; ++k) {
        if ((mask & (1u << k)) && arrays[k]) {
            setBit(arrays[k], pbit);
            m_elementDirty |= 1u << k;
        }
    }
    // The event is posted even when no array took a mark; word2 holds the mask limited to
    // consumers this element enables in its low 24 flag bits.
    PostWhenListening(mask, {.event = kEventDirty, .word2 = std::int32_t(mask & m_flags & 0xFFFFFF),
                             .element = m_number, .param = param, .channel = ch});
    return kDone;
}

// True means stop and return *res: no dirty arrays gives kDone, a zero mask or bad index
// kOutOfRange, and a mask naming no consumer this element enables kDone.
bool CElement::DirtyRequestEnds(std::uint32_t mask, bool inRange, std::int32_t *res) const
{
    *res = kDone;
    if (!DirtyArraysPresent())
        return true;
    if (mask == 0 || !inRange) {
        *res = kOutOfRange;
        return true;
    }
    return !(mask & m_flags & NS_ElementDesc::kDirtyConsumerMask);
}

std::int32_t CElement::SetIndParamDirty(std::uint32_t ch, std::uint32_t param, std::uint32_t mask)
{
    if (!DirtyArraysPresent())
        return kDone;
    if (!m_checkPass) {
        if (mask == 0 || !InRange(ch, param))
            return kOutOfRange;
        if (!(mask & m_flags & NS_ElementDesc::kDirtyConsumerMask))
            return kDone;
    }
    // An edit-flagged parameter loses consumer bit 2 unless recalling.
    if (!Recalling() && m_editFlags && InRange(ch, param) && testBit(m_editFlags, ch * m_params + param))
        mask &= ~0x4u;
    return SetIndParamDirtyCore(ch, param, mask, kPreviewAutomatic);
}

std::int32_t CElement::SetAllParamDirty(std::uint32_t mask)
{
    if (std::int32_t res; DirtyRequestEnds(mask, true, &res))
        return res;
    SetElementDirty(mask);
    return kDone;
}

// Unlike SetIndParamDirtyCore, this applies neither the preview mask nor the edit-buffer test.
void CElement::SetElementDirty(std::uint32_t mask)
{
    mask &= m_mixer->Context().inputDirtyFlag;
    std::uint8_t *const *arrays = GetCurrentDirtyPtr(kPreviewAutomatic);
    for (std::uint32_t k = 0; k < 13; ++k) {
        if (!(mask & (1u << k)) || !arrays[k])
            continue;
        const std::uint32_t size = DirtySize(k);
        if (size) {
            std::memset(arrays[k], 0xFF, size);
            // Padding bits in the last byte are cleared, so ArrayIsZero sees an empty array once
            // every real bit is reset: 30 bits fill four bytes and the last becomes 0x3F.
            const std::uint32_t rem = DirtyBits(k) & 7;
            if (rem)
                arrays[k][size - 1] &= std::uint8_t((1u << rem) - 1);
        }
        m_elementDirty |= 1u << k;
    }
}

// Tests one consumer only: consumer 0 when requested and present, otherwise the lowest requested
// consumer with an array; clear removes the bit and drops the element-level flag when the array
// becomes empty.
std::int32_t CElement::GetIndParamDirty(std::uint32_t ch, std::uint32_t param, std::uint32_t mask, bool clear)
{
    if (!DirtyArraysPresent() || mask == 0 || !InRange(ch, param) || !(mask & m_flags & 0xFFFFFF))
        return 0;
    std::uint8_t *const *arrays = GetCurrentDirtyPtr(kPreviewAutomatic);
    std::uint32_t k = 13, bit = 0;
    if ((mask & 1) && arrays[0]) {
        k = 0;
        bit = ch * m_groups + GetIndParamGroup(param);
        if (bit >= m_channels * m_groups)
            return 0;
    } else {
        for (std::uint32_t i = 1; i < 13; ++i) {
            if ((mask & (1u << i)) && arrays[i]) {
                k = i;
                bit = ch * m_params + param;
                break;
            }
        }
        if (k == 13)
            return 0;
    }
    if (!testBit(arrays[k], bit))
        return 0;
    if (clear) {
        clearBit(arrays[k], bit);
        if (ArrayIsZero(arrays[k], k))
            m_elementDirty &= ~(1u << k);
    }
    return 1;
}

// Unlike the get path, this clears the bit in every requested consumer array.
std::int32_t CElement::ResetIndParamDirty(std::uint32_t ch, std::uint32_t param, std::uint32_t mask)
{
    if (std::int32_t res; DirtyRequestEnds(mask, InRange(ch, param), &res))
        return res;
    std::uint8_t *const *arrays = GetCurrentDirtyPtr(kPreviewAutomatic);
    for (std::uint32_t k = 0; k < 13; ++k) {
        if (!(mask & (1u << k)) || !arrays[k])
            continue;
        const std::uint32_t bit = k == 0 ? ch * m_groups + GetIndParamGroup(param) : ch * m_params + param;
        if (bit < DirtyBits(k))
            clearBit(arrays[k], bit);
        if (ArrayIsZero(arrays[k], k))
            m_elementDirty &= ~(1u << k);
    }
    return kDone;
}

std::int32_t CElement::ResetAllParamDirty(std::uint32_t mask)
{
    if (std::int32_t res; DirtyRequestEnds(mask, true, &res))
        return res;
    std::uint8_t *const *arrays = GetCurrentDirtyPtr(kPreviewAutomatic);
    for (std::uint32_t k = 0; k < 13; ++k) {
        if (!(mask & (1u << k)) || !arrays[k])
            continue;
        std::memset(arrays[k], 0, DirtySize(k));
        m_elementDirty &= ~(1u << k);
    }
    return kDone;
}

// Answers for the lowest requested consumer with an array, from the cached m_elementDirty bit
// rather than a scan.
std::int32_t CElement::GetElementDirty(std::uint32_t mask) const
{
    std::uint8_t *const *arrays = GetCurrentDirtyPtr(kPreviewAutomatic);
    for (std::uint32_t k = 0; k < 13; ++k) {
        if ((mask & (1u << k)) && arrays[k])
            return (m_elementDirty >> k) & 1;
    }
    return 0;
}

// Marks nothing here; it only posts an event, and only when this element has dirty arrays and
// works on the edit buffer.
std::int32_t CElement::SetIndParamDirtyForAnother(std::uint32_t ch, std::uint32_t param, std::uint32_t mask)
{
    if (DirtyArraysPresent() && IsEditBuffer(kPreviewAutomatic))
        PostWhenListening(mask, {.event = kEventDirtyForAnother, .word2 = std::int32_t(mask & m_flags & 0xFFFFFF),
                                 .element = m_number, .param = param, .channel = ch});
    return kDone;
}

// Marks every channel whose current and preview values differ, under the preview mask; the recall
// flag is raised meanwhile so the marks post no events, then put back to its earlier state.
std::int32_t CElement::SetDirtyFromPreview(std::uint32_t mask)
{
    if (!m_preview)
        return kNotAvailable;
    ContextRecord &c = m_mixer->Context();
    const std::uint32_t saved = c.flags & kCtxRecalling;
    c.flags |= kCtxRecalling;
    const std::uint32_t m = mask & c.previewDirtyFlag;
    for (std::uint32_t p = 0; p < m_params; ++p) {
        const std::uint8_t *cur = m_current[p];
        const std::uint8_t *pre = m_preview[p];
        if (!cur || !pre)
            continue;
        const std::uint32_t kind = GetIndParamKind(p);
        for (std::uint32_t ch = 0; ch < m_channels; ++ch) {
            if (ReadItem(cur, kind, ch) != ReadItem(pre, kind, ch))
                SetIndParamDirtyCore(ch, p, m, kPreviewAutomatic);
        }
    }
    m_mixer->Context().flags = (m_mixer->Context().flags & ~kCtxRecalling) | saved;
    return kDone;
}

// --- Edit flags, library edit flag, deliver mask -------------------------------------------------

std::int32_t CElement::SetIndEditFlag(std::uint32_t ch, std::uint32_t param, bool on)
{
    // Without an edit-flag array this does nothing and reports kDone.
    if (!m_editFlags)
        return kDone;
    if (!InRange(ch, param))
        return kOutOfRange;
    if (on)
        setBit(m_editFlags, ch * m_params + param);
    else
        clearBit(m_editFlags, ch * m_params + param);
    return kDone;
}

std::int32_t CElement::GetIndEditFlag(std::uint32_t ch, std::uint32_t param) const
{
    if (!m_editFlags)
        return 0;
    // Out-of-range indices read as 1 when the array exists; without the array every query reads 0.
    if (!InRange(ch, param))
        return 1;
    return testBit(m_editFlags, ch * m_params + param);
}

// The listed element and parameter numbers never raise the library edit flag for memory kind 0.
bool CElement::IgnoreEditFlag(std::uint32_t element, std::uint32_t param)
{
    return (element == 114 && param <= 3) || (element == 113 && param == 2) || element == 120;
}

// Suppressed while the edit-flag mask is on; the flag is set through SetIndParamCoreComp, so the
// dirty mark follows only a real change.
void CElement::SetLibEditFlag(std::uint32_t ch, std::uint32_t param)
{
    if (m_mixer->Context().flags & kCtxEditFlagMask)
        return;
    std::uint32_t lib;
    // The memory kind picks the library element's channel: kind 0 uses channel 0 and only for the
    // edit buffer, three other kinds use channels 1, 2 and 11 with their own exclusions, and any
    // other kind raises nothing.
    switch (GetMemoryKind()) {
    case 0x00000000u:
        if (!IsEditBuffer(kPreviewAutomatic) || IgnoreEditFlag(m_number, param))
            return;
        lib = 0;
        break;
    case 0x10000000u:
        lib = 1;
        break;
    case 0x20000000u:
        lib = 2;
        break;
    case 0x30000000u:
        if (m_number == 137 && param == 0)
            return;
        if (ch > 7 && ((m_number == 139 && param == 0) || (m_number == 138 && param == 1)))
            return;
        lib = 11;
        break;
    default:
        return;
    }
    CElement *e = ElementAt(kLibraryElement);
    if (!e)
        return;
    if (e->SetIndParamCoreComp(lib, kLibEditFlagParam, 1) != 0)
        return;
    e->SetIndParamDirtyCore(lib, kLibEditFlagParam, kAllConsumers, kPreviewAutomatic);
}

std::int32_t CElement::GetIndDeliverMask(std::uint32_t ch, std::uint32_t param) const
{
    if (!m_deliverMask || !InRange(ch, param))
        return 0;
    return testBit(m_deliverMask, ch * m_params + param);
}

void CElement::SetIndDeliverMask(std::uint32_t ch, std::uint32_t param, bool on)
{
    if (!m_deliverMask || !InRange(ch, param))
        return;
    if (on)
        setBit(m_deliverMask, ch * m_params + param);
    else
        clearBit(m_deliverMask, ch * m_params + param);
}

void CElement::ClearDeliverMask()
{
    if (m_deliverMask)
        std::memset(m_deliverMask, 0, m_paramDirtySize);
}

// --- Shared state --------------------------------------------------------------------------------

void CElement::SetGroupPairEnable(bool on)
{
    // The flag lives in the mixer context, so it changes it for all elements; the event carries
    // only the new state in word2.
    m_mixer->Context().SetFlag(kCtxGroupPairEnable, on);
    PostWhenListening(kAllConsumers, {.event = kEventGroupPairEnable, .word2 = on ? 1 : 0});
}

// These accessors act on mixer-wide state, not on this element.
bool CElement::GetGroupPairEnable() const { return m_mixer->Context().flags & kCtxGroupPairEnable; }
void CElement::SetRecalling(bool on) { m_mixer->Context().SetFlag(kCtxRecalling, on); }
bool CElement::GetRecalling() const { return Recalling(); }
void CElement::SetEditFlagMask(bool on) { m_mixer->Context().SetFlag(kCtxEditFlagMask, on); }
bool CElement::GetEditFlagMask() const { return m_mixer->Context().flags & kCtxEditFlagMask; }
void CElement::SetDirty(bool on) { m_mixer->Context().SetFlag(kCtxDirty, on); }
bool CElement::GetDirty() const { return m_mixer->Context().flags & kCtxDirty; }
void CElement::SetRedirect(bool on) { m_mixer->Context().SetFlag(kCtxRedirect, on); }
bool CElement::GetRedirect() const { return m_mixer->Context().flags & kCtxRedirect; }
void CElement::SetForceCurrent(bool on) { m_mixer->Context().SetFlag(kCtxForceCurrent, on); }
bool CElement::GetForceCurrent() const { return m_mixer->Context().flags & kCtxForceCurrent; }
void CElement::SetSentEvent(bool on) { m_mixer->Context().SetFlag(kCtxSentEvent, on); }
bool CElement::GetSentEvent() const { return m_mixer->Context().flags & kCtxSentEvent; }
void CElement::SetInitializing(bool on) { m_mixer->SetInitializing(on); }
bool CElement::GetInitializing() const { return m_mixer->GetInitializing(); }
void CElement::SetCallbackEnable(bool on) { m_mixer->SetCallbackEnable(on); }
bool CElement::GetCallbackEnable() const { return m_mixer->GetCallbackEnable(); }

// False when the mixer has no callback stack or SetCallback refuses.
bool CElement::SetCallbackProc(std::uint32_t mask, CallbackProc proc)
{
    CStackedCallback *cb = m_mixer->GetCallbacks();
    return cb && cb->SetCallback(mask, proc);
}

void CElement::SetSceneBaseAddress(void *p) { m_mixer->SetSceneBase(static_cast<std::uint8_t *>(p)); }
void *CElement::GetSceneBaseAddress() const { return m_mixer->GetSceneBase(); }
void CElement::SetSceneAlternativeAddress(void *p) { m_mixer->Context().sceneAlternative = static_cast<std::uint8_t *>(p); }
void *CElement::GetSceneAlternativeAddress() const { return m_mixer->Context().sceneAlternative; }
namespace {

// Address of the contents of stored scene `scene` (its record in the scene store, library 0, past
// the record header of the four library-header elements), through the sort table; presets lie in
// their image. 0 with `*out` set; -1 for a scene out of range, -3 without a scene store or record,
// and `*out` unchanged.
std::int32_t storedSceneContents(const CMixerMemory *mixer, std::uint32_t scene, std::uint8_t **out)
{
    CLibraryBase **libs = mixer->GetLibraries();
    CLibraryBase *scenes = libs && mixer->GetLibraryCount() ? libs[0] : nullptr;
    if (!scenes || !scenes->IsInitialized())
        return kNotAvailable;
    if (scene > scenes->GetLibNumMax())
        return kOutOfRange;
    // The library maps the scene number to an address; a nonzero result is passed on and a zero
    // address counts as not available.
    std::uintptr_t address = 0;
    if (const std::int32_t res = scenes->GetIndLibAddress(std::uint16_t(scene), &address))
        return res;
    if (!address)
        return kNotAvailable;
    // The header is the per-channel data size of the four elements from kTitleElement, summed:
    // data sizes 64, 8, 8 and 16 over 2 channels each give 32+4+4+8 = 48 bytes.
    std::uint32_t header = 0;
    for (std::uint32_t n = NS_Collection::kTitleElement; n < NS_Collection::kTitleElement + 4; ++n) {
        const CElement *e = mixer->GetElement(n);
        if (!e || !e->GetNumChannels())
            return kNotAvailable;
        header += e->GetDataSize() / e->GetNumChannels();
    }
    *out = reinterpret_cast<std::uint8_t *>(address) + header;
    return kDone;
}

} // namespace

// Points scene reads and writes at the stored scene in place; while the alternative differs from
// the base, dirty marks and the kind-0 library edit flag are skipped.
std::int32_t CElement::SetSceneAlternativeAddressForScene(std::uint32_t scene)
{
    return storedSceneContents(m_mixer, scene, &m_mixer->Context().sceneAlternative);
}

std::int32_t CElement::SetPreviewAlternativeAddressForScene(std::uint32_t scene)
{
    return storedSceneContents(m_mixer, scene, &m_mixer->Context().previewAlternative);
}

void CElement::SetPreviewBaseAddress(void *p) { m_mixer->SetPreviewBase(static_cast<std::uint8_t *>(p)); }
void *CElement::GetPreviewBaseAddress() const { return m_mixer->GetPreviewBase(); }
void CElement::SetPreviewAlternativeAddress(void *p) { m_mixer->Context().previewAlternative = static_cast<std::uint8_t *>(p); }
void *CElement::GetPreviewAlternativeAddress() const { return m_mixer->Context().previewAlternative; }
void CElement::SetPlayBuffereBaseAddress(void *p) { m_mixer->SetPlayBufferBase(static_cast<std::uint8_t *>(p)); }
void *CElement::GetPlayBufferBaseAddress() const { return m_mixer->GetPlayBufferBase(); }
void CElement::SetFadDBTable(const std::int16_t *table) { m_mixer->SetFadDBTable(table); }
const std::int16_t *CElement::GetFadDBTable() const { return m_mixer->GetFadDBTable(); }
void CElement::SetRelatedDirtyFlag(std::uint32_t mask) { m_mixer->Context().relatedDirtyFlag = mask; }
std::uint32_t CElement::GetRelatedDirtyFlag() const { return m_mixer->Context().relatedDirtyFlag; }
void CElement::SetPreviewDirtyFlag(std::uint32_t mask) { m_mixer->Context().previewDirtyFlag = mask; }
std::uint32_t CElement::GetPreviewDirtyFlag() const { return m_mixer->Context().previewDirtyFlag; }

// Null for a missing array or an index at or past kMaxLibraries.
CLibraryBase *CElement::GetLibrary(std::uint32_t index) const
{
    CLibraryBase **libs = m_mixer->GetLibraries();
    return libs && index < kMaxLibraries ? libs[index] : nullptr;
}

CCollectionBase *CElement::GetCollection(std::uint32_t index) const
{
    CCollectionBase **cols = m_mixer->GetCollections();
    return cols && index < kMaxCollections ? cols[index] : nullptr;
}
