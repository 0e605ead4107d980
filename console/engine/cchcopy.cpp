// Channel copy and paste and the channel paste filters.
#include "console/engine/cchcopy.h"

#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/cstackedcallback.h"
#include "console/engine/elementaccess_p.h"
#include "console/engine/librarymapnames_p.h"
#include "utilities/bigendian.h"

#include <cstring>

using namespace NS_LibMap;
using namespace NS_EngineAccess;

namespace {

// Reads the filter element with the group number in the channel position and parameter 0. Any
// nonzero value counts as on.
bool groupOn(CElement **elements, std::uint32_t filterElement, std::uint32_t group)
{
    return core(elements, filterElement, group, 0) != 0;
}

// The group that lets an element through, or -1 when only group 0 does.
std::int32_t groupOf(std::uint32_t element, std::uint32_t param)
{
    // Mute and the group assignments pass only for parameter 0. For example, kInputMute with param
    // 1 gives -1, so that value is pasted only when group 0 is on.
    switch (element) {
    case kInputAttenuator: return 1;
    case kInputHPF: case kInputEQ: case kMixEQ: case kMatrixEQ: case kStereoEQ: return 2;
    case kInputGatePair: case kInputGate: return 3;
    case kInputCompPair: case kInputComp: case kMixCompPair: case kMixComp: case kMatrixCompPair:
    case kMatrixComp: case kStereoCompPair: case kStereoComp: return 4;
    case kInputDelay: case kMixDelay: case kMatrixDelay: case kStereoDelay: return 5;
    case kInputFader: case kMixFader: case kMatrixFader: case kStereoFader: return 6;
    case kInputOn: case kMixOn: case kMatrixOn: case kStereoOn: return 7;
    case kInputPan: case kMixBalance: case kMatrixBalance: case kStereoBalance: return 8;
    case kInputInsert: case kMixInsert: case kMatrixInsert: case kStereoInsert: return 9;
    case kMixToMatrixOn: case kMixToMatrixPre: case kStereoToMatrixOn: case kStereoToMatrixPre: return 10;
    case kInputDCA: case kMixDCA: case kMatrixDCA: case kStereoDCA: return 11;
    case kInputMute: case kMixGroup: case kMatrixGroup: case kStereoGroup: return param == 0 ? 12 : -1;
    case kInputLCR: case kMixLCR: return 13;
    default: return -1;
    }
}

// The filters refuse these pair and link elements before testing group 0, so delivering a record
// never changes how channels are paired or linked. Paste sets those links itself in its steps 1
// and 3.
bool neverPasted(std::uint32_t element)
{
    switch (element) {
    case kMixPair: case kInputPair: case kInputCompLink: case kInputEQLink: case kMixCompLink: case kMixEQLink:
    case kMatrixPair: case kMatrixCompLink: case kMatrixEQLink: case kStereoPair: case kStereoCompLink:
    case kStereoEQLink:
        return true;
    default:
        return false;
    }
}

// GetKindRow returns rows by position, and the per-kind arrays below are indexed by row->kind, so
// each row must sit at the index of its kind. The input row uses the input paste filter; the three
// output kinds share the output filter.
const CChCopy::KindRow kKinds[CChCopy::kKindCount] = {
    {0, 64, 3, 0, kInputPair, kNameInputChannel, 1, mem_PasteFilterIn},
    {1, 24, 4, 0, kMixPair, kNameMixModule, 0, mem_PasteFilterOut},
    {2, 8, 4, 1, kMatrixPair, kNameMatrixModule, 0, mem_PasteFilterOut},
    {3, 4, 4, 2, kStereoPair, kNameStereoOutModule, 0, mem_PasteFilterOut},
};

// Parallel tables indexed by kind. kBalance has 0 for inputs because Copy mirrors a balance only
// for kinds other than 0.
constexpr std::uint32_t kCompPair[CChCopy::kKindCount] = {kInputCompPair, kMixCompPair, kMatrixCompPair,
                                                           kStereoCompPair};
constexpr std::uint32_t kDelay[CChCopy::kKindCount] = {kInputDelay, kMixDelay, kMatrixDelay, kStereoDelay};
constexpr std::uint32_t kBalance[CChCopy::kKindCount] = {0, kMixBalance, kMatrixBalance, kStereoBalance};
constexpr std::uint32_t kOn[CChCopy::kKindCount] = {kInputOn, kMixOn, kMatrixOn, kStereoOn};
constexpr std::uint32_t kActiveOn[CChCopy::kKindCount] = {kBackupActiveInputOn, kBackupActiveMixOn,
                                                           kBackupActiveMatrixOn, kBackupActiveStereoOn};

constexpr std::uint32_t kPair = 0;     // kPair of every pair element
constexpr std::uint32_t kPanMode = P_kInputPan::kPanMode, kChannelPan = P_kInputPan::kChannelPan;
constexpr std::uint32_t kAttGang = P_kInputAttenuator::kAttGang, kAtt = P_kInputAttenuator::kAtt;
constexpr std::uint32_t kDelayGang = P_kInputDelay::kDelayGang, kDelayTime = P_kInputDelay::kDelayTime;
constexpr std::uint32_t kFixedMixPan = P_kInputToMix::kFixedMixPan, kFollowPan = P_kInputToMix::kFollowPan;

// Writes one value into a channel record of the library's current variant (the record holds one
// channel: `channel` counts within its item) and renews the record's checksum.
void insertIntoRecord(CLibraryBase *lib, std::uint32_t element, std::uint32_t param, std::uint32_t channel,
                      std::int32_t value, std::uint8_t *record)
{
    // A nonzero return from the offset lookup, or a value outside the record, leaves the record
    // and its checksum untouched.
    std::uint32_t offset = 0, bit = 0, kind = 0;
    if (lib->GetIndParamOffset(element, param, channel, &offset, &bit, &kind) != 0)
        return;
    // The low seven bits of kind give the width in bytes, with 0 meaning a single bit. A bit field
    // is counted as one byte so the bounds check still holds. For example, offset = size - 1 with
    // width 2 is rejected.
    const std::uint32_t width = (kind & 0x7F) == 0 ? 1 : (kind & 0x7F);
    if (offset + width > lib->GetDataSize())
        return;
    switch (kind & 0x7F) {
    case 0:
        // A bit field is set or cleared by the truth of value, keeping the other bits of that
        // byte.
        record[offset] = std::uint8_t(value ? record[offset] | (1u << bit) : record[offset] & ~(1u << bit));
        break;
    case 1: record[offset] = std::uint8_t(value); break;
    // Multi-byte values go through the big-endian helpers, matching how the record is laid out.
    case 2: NS_Utilities::setItem16(record + offset, std::uint16_t(value)); break;
    case 4: NS_Utilities::setItem32(record + offset, std::uint32_t(value)); break;
    // Any other width is skipped without touching the checksum.
    default: return;
    }
    // The checksum is renewed only after a write has happened, so the record stays consistent for
    // DeliverParamsFromBuffer.
    lib->SetBufferCheckSum(record);
}

} // namespace

// --- Paste filters ------------------------------------------------------------------------------

bool mem_PasteFilterCommon(CElement **elements, std::uint32_t element, std::uint32_t param,
                           std::uint32_t filterElement, std::uint32_t channel)
{
    // Order matters here: the pair and link elements are refused even when group 0 is on.
    if (neverPasted(element))
        return false;
    // Group 0 lets every remaining element through.
    if (groupOn(elements, filterElement, 0))
        return true;
    // Group 10 gates every send-related element below, together with a per-bus group starting at
    // 24.
    const bool sends = groupOn(elements, filterElement, 10);
    switch (element) {
    case kInputToMix:
        // Parameters below 3 are never pasted. The send to bus b occupies params 3b+3 to 3b+5, as
        // CaptureExtras reads them. So (param - 3) / 3 is the bus, e.g. param 8 gives bus 1 and
        // group 25.
        if (param < 3)
            return false;
        return sends && groupOn(elements, filterElement, 24 + (param - 3) / 3);
    // param is the pan index of a bus pair (PasteMixSends writes it as bus / 2). Its buses are
    // 2*param and 2*param+1, e.g. param 1 gives groups 26 and 27.
    case kInputToMixPan: {
        // Unless the pan group is on, a send pan that follows the channel pan on a non-fixed bus,
        // or is fixed on a fixed bus, stays with the input and is refused.
        if (!groupOn(elements, filterElement, 8)) {
            const bool fix = core(elements, kMixType, 2 * param, 0) != 0;
            if ((core(elements, kInputToMix, channel, kFollowPan) && !fix)
                || (core(elements, kInputToMix, channel, kFixedMixPan) && fix))
                return false;
        }
        return sends && (groupOn(elements, filterElement, 24 + 2 * param)
                         || groupOn(elements, filterElement, 24 + 2 * param + 1));
    }
    // For matrix sends the parameter is the matrix number, so matrix m uses group 24+m.
    case kMixToMatrixLevel:
    case kStereoToMatrixLevel:
        return sends && groupOn(elements, filterElement, 24 + param);
    case kMixToMatrixPan:
    case kStereoToMatrixPan:
        return sends && (groupOn(elements, filterElement, 24 + 2 * param)
                         || groupOn(elements, filterElement, 24 + 2 * param + 1));
    default:
        break;
    }
    // Every other element goes through the group table. -1 never passes, and group 0 was already
    // handled above.
    const std::int32_t g = groupOf(element, param);
    return g > 0 && groupOn(elements, filterElement, std::uint32_t(g));
}

// Patch, name and head-amp settings return from their own groups directly. Group 0 therefore does
// not paste them.
bool mem_PasteFilterIn(CElement **elements, std::uint32_t element, std::uint32_t param, std::uint32_t channel,
                       std::uint32_t)
{
    switch (element) {
    case kPatchInInput: return groupOn(elements, kSetupPasteFilterIn, 17);
    case kNameInputChannel: return groupOn(elements, kSetupPasteFilterIn, 14);
    case kXR412: return groupOn(elements, kSetupPasteFilterIn, 16);
    default: return mem_PasteFilterCommon(elements, element, param, kSetupPasteFilterIn, channel);
    }
}

// On output kinds, input-to-mix sends and pans depend only on group 15, never on the per-bus
// groups.
bool mem_PasteFilterOut(CElement **elements, std::uint32_t element, std::uint32_t param, std::uint32_t channel,
                        std::uint32_t)
{
    if (element == kInputToMix || element == kInputToMixPan)
        return groupOn(elements, kSetupPasteFilterOut, 15);
    return mem_PasteFilterCommon(elements, element, param, kSetupPasteFilterOut, channel);
}

// --- CChCopy ------------------------------------------------------------------------------------

const CChCopy::KindRow *CChCopy::GetKindRow(std::uint32_t kind)
{
    // Returns null for an unknown kind; Copy and Paste turn that into kOutOfRange.
    return kind < kKindCount ? &kKinds[kind] : nullptr;
}

CChCopy::~CChCopy()
{
    // Only a mixer set by Initialize can have allocated the two records.
    if (m_mixer) {
        m_mixer->DeallocateMemory(m_record[0]);
        m_mixer->DeallocateMemory(m_record[1]);
    }
}

// Every state field is reset before any check, so a failed Initialize leaves no copy marked valid.
// Copy then returns kNotAvailable because a record stays null.
std::int32_t CChCopy::Initialize(void *mixer)
{
    m_mixer = static_cast<CMixerMemory *>(mixer);
    m_valid = false;
    m_record[0] = m_record[1] = nullptr;
    m_recordSize = 0;
    for (std::uint32_t h = 0; h < 2; ++h) {
        m_name[h] = 0x20202020u;
        std::memset(m_sends[h], 0, sizeof(m_sends[h]));
        std::memset(m_pans[h], 0, sizeof(m_pans[h]));
    }
    CLibraryBase *in = Library(3), *out = Library(4);
    if (!m_mixer || !in || !out)
        return NS_Engine::kNotAvailable;
    // One record size serves both libraries, so a record of either kind fits in either half.
    m_recordSize = std::max(in->GetDataSize(), out->GetDataSize());
    // Rounds up to whole 4-byte words, e.g. 10 bytes gives 3 words.
    const std::uint32_t words = (m_recordSize + 3) / 4;
    for (std::uint32_t h = 0; h < 2; ++h) {
        // If the second allocation fails, the first stays allocated until the destructor frees it.
        m_record[h] = static_cast<std::uint8_t *>(m_mixer->AllocateMemory(words, 2, kAreaBuffers));
        if (!m_record[h])
            return NS_Engine::kNotAvailable;
    }
    return NS_Engine::kDone;
}

CElement **CChCopy::Elements() const
{
    return m_mixer ? m_mixer->GetElements() : nullptr;
}

std::int32_t CChCopy::Get(std::uint32_t element, std::uint32_t channel, std::uint32_t param) const
{
    return core(Elements(), element, channel, param);
}

CLibraryBase *CChCopy::Library(std::uint32_t index) const
{
    return m_mixer ? m_mixer->GetLibrary(index) : nullptr;
}

// Saves what the library record does not hold, into the given half. For a mix bus these are every
// input's send to that bus (params 3*channel+3 to +5) and the pan at channel / 2; bus 5 reads
// params 18 to 20 and pan 2. For an input they are patch, head amp and name.
void CChCopy::CaptureExtras(const KindRow &row, std::uint32_t half, std::uint32_t channel)
{
    if (row.kind == 1) {
        for (std::uint32_t i = 0; i < kInputs; ++i) {
            m_sends[half][i].on = Get(kInputToMix, i, 3 * channel + 3) ? 1 : 0;
            m_sends[half][i].position = Get(kInputToMix, i, 3 * channel + 4) ? 1 : 0;
            m_sends[half][i].level = std::uint16_t(Get(kInputToMix, i, 3 * channel + 5));
            m_pans[half][i] = std::int16_t(Get(kInputToMixPan, i, channel / 2));
        }
    } else if (row.kind == 0) {
        m_patch[half] = std::uint16_t(Get(kPatchInInput, channel, 0));
        m_headAmpFound[half] = false;
        // The head amp is looked up from the patch just read, and m_headAmpFound records whether
        // one exists.
        mem_FindXR412FromInpatch(Elements(), m_patch[half], &m_headAmp[half], &m_headAmpFound[half]);
        m_name[half] = std::uint32_t(Get(row.nameElement, channel, 0));
    }
}

// Copies one channel, or its whole pair, into the two halves: library record, extras and pair
// links. It marks the copy valid only when collecting succeeded.
std::int32_t CChCopy::Copy(std::uint16_t kind, std::uint16_t channel)
{
    const KindRow *row = GetKindRow(kind);
    if (!row || channel >= row->channels)
        return NS_Engine::kOutOfRange;
    CLibraryBase *lib = Library(row->library);
    if (!lib || !m_record[0] || !m_record[1])
        return NS_Engine::kNotAvailable;
    // Pairing is read from the copied channel only.
    const bool paired = Get(row->pairElement, channel, kPair) != 0;
    // A pair is held parity for parity; a mono channel in half 0, with half 1 its mirror image for
    // the odd channel of a target pair.
    const std::uint32_t h = paired ? (channel & 1u) : 0u, other = h ^ 1u, partner = channel ^ 1u;
    // The copy is invalidated first so a failing collect never leaves stale data marked valid.
    m_valid = false;
    std::memset(m_record[0], 0, m_recordSize);
    std::memset(m_record[1], 0, m_recordSize);

    // Collecting switches the library to the row's variant, so the current variant is saved here
    // and restored after both collects.
    const std::uint16_t variant = lib->GetVariant();
    std::int32_t res = lib->CollectParamsToBuffer(std::uint16_t(row->variant), channel, m_record[h], false);
    if (res == 0) {
        if (!paired) {
            // A mono copy fills both halves alike. For output kinds the mirror's balance is
            // negated, e.g. 20 becomes -20, so an odd target channel of a pair gets the opposite
            // side. Channel 0 is passed because the record holds one channel.
            std::memcpy(m_record[other], m_record[h], m_recordSize);
            if (row->kind != 0)
                insertIntoRecord(lib, kBalance[row->kind], 0, 0, -Get(kBalance[row->kind], channel, 0),
                                 m_record[other]);
        } else {
            // res is overwritten, so a failing partner collect alone makes the copy invalid.
            res = lib->CollectParamsToBuffer(std::uint16_t(row->variant), std::uint16_t(partner), m_record[other],
                                             false);
        }
    }
    lib->SetVariant(variant);

    // Extras are captured even when collecting failed, but the copy stays invalid in that case.
    CaptureExtras(*row, h, channel);
    if (!paired) {
        std::memcpy(m_sends[other], m_sends[h], sizeof(m_sends[h]));
        std::memcpy(m_pans[other], m_pans[h], sizeof(m_pans[h]));
        m_patch[other] = m_patch[h];
        m_headAmp[other] = m_headAmp[h];
        m_headAmpFound[other] = m_headAmpFound[h];
        m_name[other] = m_name[h];
    } else {
        CaptureExtras(*row, other, partner);
    }

    // Link settings are read from the copied channel, not its partner. They stay at defaults for a
    // mono copy.
    m_pair = PairSettings{};
    if (paired) {
        m_pair.paired = true;
        m_pair.compPair = Get(kCompPair[row->kind], channel, kPair);
        m_pair.delayGang = Get(kDelay[row->kind], channel, kDelayGang);
        if (row->kind == 0) {
            m_pair.panMode = Get(kInputPan, channel, kPanMode);
            m_pair.attGang = Get(kInputAttenuator, channel, kAttGang);
            m_pair.gatePair = Get(kInputGatePair, channel, kPair);
            m_pair.surroundLink = Get(kInputSurround, channel, P_kInputSurround::kSurroundLink);
            m_pair.msDecode = Get(kInputMS, channel, P_kInputMS::kMSDecodeOn);
            m_pair.sGain = Get(kInputMS, channel, P_kInputMS::kSGain);
            m_pair.surroundPattLink = Get(kInputSurround, channel, P_kInputSurround::kSurroundPattLink);
        } else if (row->kind == 1) {
            m_pair.mixTypeFix = Get(kMixType, channel, P_kMixType::kMixTypeFix);
        }
    }
    // m_pair and the extras have already been overwritten at this point, but m_valid is false, so
    // Paste refuses them.
    if (res != 0)
        return res; // the copy stays invalid

    m_source[h] = channel;
    // For a mono copy both halves record the same source channel.
    m_source[other] = paired ? std::uint16_t(partner) : channel;
    m_kind = kind;
    m_channel = channel;
    m_valid = true;
    // Consumers are told of the copy with the kind and channel.
    callCallbacks(m_mixer, NS_Engine::kAllConsumers, {.event = kEventCopy, .word2 = kind, .element = channel});
    return 0;
}

// Writes one value to a channel and its parity partner (channel ^ 1, e.g. 6 and 7), and only when
// the row's filter passes that element for the channel.
void CChCopy::SetPairDataWithFilter(const KindRow &row, CElement **elements, std::uint32_t element,
                                    std::uint32_t param, std::uint32_t channel, std::int32_t value,
                                    std::uint32_t flags)
{
    if (!elements || !elements[0] || !row.filter(elements, element, param, channel, 0))
        return;
    elements[0]->SetRelatedParam(element, channel, param, value, flags);
    elements[0]->SetRelatedParam(element, channel ^ 1u, param, value, flags);
}

// halves[t] is the copied half for target t: c takes halfC and p the other. Only c's channel is
// offered to the filters, and the decision applies to both targets.
void CChCopy::PasteInputExtras(const KindRow &row, std::uint32_t c, std::uint32_t p, std::uint32_t halfC,
                               bool targetPaired, std::uint32_t flags)
{
    CElement **el = Elements();
    const std::uint32_t targets[2] = {c, p};
    const std::uint32_t halves[2] = {halfC, halfC ^ 1u};
    const std::uint32_t n = targetPaired ? 2 : 1;
    // The patch is written before the head amp below, so the head-amp lookup finds the unit
    // patched to the target after the paste.
    if (row.filter(el, kPatchInInput, 0, c, 0)) {
        for (std::uint32_t t = 0; t < n; ++t)
            if (CElement *e = elementAt(el, kPatchInInput))
                e->SetIndParamAndDirty(targets[t], 0, m_patch[halves[t]], flags, kPreviewAutomatic);
    }
    if (row.filter(el, kXR412, P_kXR412::kXR412Gain1, c, 0)) {
        CElement *ha = elementAt(el, kXR412);
        for (std::uint32_t t = 0; ha && t < n; ++t) {
            const std::uint32_t half = halves[t];
            // Targets whose source had no head amp keep their own settings.
            if (!m_headAmpFound[half])
                continue;
            XR412Params unit{};
            bool found = false;
            mem_FindXR412FromInpatch(el, Get(kPatchInInput, targets[t], 0), &unit, &found);
            // Only inputs 0 to 7 of a unit are handled. Input i shares a gain gang with its
            // neighbour via gang param i / 2, e.g. input 5 uses kXR412GainGang12 + 2.
            if (!found || unit.input > 7)
                continue;
            const XR412Params &src = m_headAmp[half];
            const std::uint32_t u = unit.unit, i = unit.input;
            const std::uint32_t gang = P_kXR412::kXR412GainGang12 + i / 2;
            // The gang is cleared around the gain write so the copied gain lands on this input
            // alone, then the old gang value is put back.
            const std::int32_t gangWas = ha->GetIndParamCore(u, gang, kPreviewAutomatic);
            ha->SetIndParamAndDirty(u, gang, 0, flags, kPreviewAutomatic);
            ha->SetIndParamAndDirty(u, P_kXR412::kXR412Gain1 + i, src.gain, flags, kPreviewAutomatic);
            ha->SetIndParamAndDirty(u, gang, gangWas, flags, kPreviewAutomatic);
            ha->SetIndParamAndDirty(u, P_kXR412::kXR412HPF1 + i, std::int32_t(src.hpfOn), flags, kPreviewAutomatic);
            ha->SetIndParamAndDirty(u, P_kXR412::kXR412HPFFreq1 + i, src.hpfFreq, flags, kPreviewAutomatic);
            ha->SetIndParamAndDirty(u, P_kXR412::kXR412Phantom1 + i, std::int32_t(src.phantom), flags,
                                    kPreviewAutomatic);
        }
    }
    if (row.filter(el, row.nameElement, 0, c, 0)) {
        for (std::uint32_t t = 0; t < n; ++t)
            if (CElement *e = elementAt(el, row.nameElement))
                e->SetIndParamAndDirty(targets[t], 0, std::int32_t(m_name[halves[t]]), flags, kPreviewAutomatic);
    }
}

// Writes the saved sends of the given half onto every input's send to one bus, and the pans under
// the same rule as the paste filter.
void CChCopy::PasteMixSends(std::uint32_t bus, std::uint32_t half, std::uint32_t flags)
{
    CElement **el = Elements();
    CElement *sends = elementAt(el, kInputToMix), *pans = elementAt(el, kInputToMixPan);
    if (!sends || !pans)
        return;
    const bool fix = Get(kMixType, bus, P_kMixType::kMixTypeFix) != 0;
    // A pan that follows the channel pan, or is fixed, belongs to the input, not to the bus.
    auto panFree = [&](std::uint32_t i) {
        // On a fixed bus, a pan marked fixed is left alone; on other buses, a pan that follows the
        // channel pan is left alone.
        return (!Get(kInputToMix, i, kFollowPan) || fix) && (!Get(kInputToMix, i, kFixedMixPan) || !fix);
    };
    for (std::uint32_t i = 0; i < kInputs; ++i) {
        const Send &s = m_sends[half][i];
        sends->SetIndParamAndDirty(i, 3 * bus + 3, std::int32_t(s.on), flags, kPreviewAutomatic);
        sends->SetIndParamAndDirty(i, 3 * bus + 4, s.position, flags, kPreviewAutomatic);
        sends->SetIndParamAndDirty(i, 3 * bus + 5, s.level, flags, kPreviewAutomatic);
        // With pan mode 3 (tied), the pan is written only when it is free on both the input and
        // its neighbour, e.g. input 4 checks 4 and 5.
        const bool allowed = Get(kInputPan, i, kPanMode) == 3 ? panFree(i) && panFree(i ^ 1u) : panFree(i);
        if (allowed)
            pans->SetIndParamAndDirty(i, bus / 2, m_pans[half][i], flags, kPreviewAutomatic);
    }
}

// Pastes the held copy onto a target channel, and its partner when the target is paired. The
// numbered steps run in an order: links are changed first, then the record is delivered, then
// links are restored, then the extras are written.
std::int32_t CChCopy::Paste(std::uint16_t kind, std::uint16_t channel, std::uint32_t flags)
{
    if (!m_valid)
        return NS_Engine::kNotAvailable;
    // -7 means the copy holds a different kind from the one asked.
    if (kind != m_kind)
        return -7;
    const KindRow *row = GetKindRow(kind);
    if (!row || channel >= row->channels)
        return NS_Engine::kOutOfRange;
    CLibraryBase *lib = Library(row->library);
    CElement **el = Elements();
    if (!lib || !el)
        return NS_Engine::kNotAvailable;
    CElement *e0 = el[0];
    const std::uint32_t c = channel, p = channel ^ 1u;
    const bool targetPaired = Get(row->pairElement, c, kPair) != 0;
    // Pair links are transferred only when both source and target are pairs. Otherwise they are
    // suspended and restored around the delivery.
    const bool bothPaired = m_pair.paired && targetPaired;
    // The half each target channel takes: by parity, except that a mono copy pasted onto a mono
    // channel takes the record as collected (never the mirrored balance).
    const std::uint32_t halfC = (m_pair.paired || targetPaired) ? (c & 1u) : 0u, halfP = halfC ^ 1u;
    const bool input = row->kind == 0;
    const std::uint32_t delay = kDelay[row->kind];
    const std::uint16_t variant = lib->GetVariant();
    lib->SetVariant(std::uint16_t(row->variant));

    // 1. Suspend the links between c and p, or apply the copied pair's links. Each channel gets its
    // own link values back: a session file or bulk data can leave the two different.
    std::int32_t panMode = 0, attGang = 0, delayGang = 0, attP = 0, delayTimeP = 0;
    std::int32_t panModeP = 0, attGangP = 0, delayGangP = 0;
    // Pan modes other than tied, and both gangs, are zeroed for the delivery, and each channel's
    // own values are saved. p's attenuation and delay time are saved so step 3 can put them back
    // whatever delivery to c did to them.
    if (!bothPaired) {
        if (input) {
            panMode = Get(kInputPan, c, kPanMode);
            panModeP = Get(kInputPan, p, kPanMode);
            if (panMode != 3)
                e0->SetRelatedParam(kInputPan, c, kPanMode, 0, flags);
            if (panModeP != 3)
                e0->SetRelatedParam(kInputPan, p, kPanMode, 0, flags);
            attGang = Get(kInputAttenuator, c, kAttGang);
            attGangP = Get(kInputAttenuator, p, kAttGang);
            e0->SetRelatedParam(kInputAttenuator, c, kAttGang, 0, flags);
            e0->SetRelatedParam(kInputAttenuator, p, kAttGang, 0, flags);
            attP = Get(kInputAttenuator, p, kAtt);
        }
        delayGang = Get(delay, c, kDelayGang);
        delayGangP = Get(delay, p, kDelayGang);
        e0->SetRelatedParam(delay, c, kDelayGang, 0, flags);
        e0->SetRelatedParam(delay, p, kDelayGang, 0, flags);
        delayTimeP = Get(delay, p, kDelayTime);
    } else {
        if (input) {
            SetPairDataWithFilter(*row, el, kInputPan, kPanMode, c, 0, flags);
            e0->SetRelatedParam(kBackupInputPan, c, kPanMode, Get(kInputPan, c, kPanMode), flags);
            e0->SetRelatedParam(kBackupInputPan, p, kPanMode, Get(kInputPan, p, kPanMode), flags);
            SetPairDataWithFilter(*row, el, kInputAttenuator, kAttGang, c, 0, flags);
        }
        SetPairDataWithFilter(*row, el, delay, kDelayGang, c, 0, flags);
        if (input) {
            SetPairDataWithFilter(*row, el, kInputSurround, P_kInputSurround::kSurroundLink, c, m_pair.surroundLink,
                                  flags);
            SetPairDataWithFilter(*row, el, kInputGatePair, kPair, c, m_pair.gatePair, flags);
        }
        SetPairDataWithFilter(*row, el, kCompPair[row->kind], kPair, c, m_pair.compPair, flags);
        if (input) {
            SetPairDataWithFilter(*row, el, kInputMS, P_kInputMS::kMSDecodeOn, c, m_pair.msDecode, flags);
            SetPairDataWithFilter(*row, el, kInputMS, P_kInputMS::kSGain, c, m_pair.sGain, flags);
            SetPairDataWithFilter(*row, el, kInputSurround, P_kInputSurround::kSurroundPattLink, c,
                                  m_pair.surroundPattLink, flags);
        }
        if (row->kind == 1)
            SetPairDataWithFilter(*row, el, kMixType, P_kMixType::kMixTypeFix, c, m_pair.mixTypeFix, flags);
    }

    // 2. Deliver the halves through the paste filter, parity for parity.
    const DeliverFilter previous = lib->GetDeliverFilter();
    // The row's filter decides each value delivered. The previous filter is put back right after.
    lib->SetDeliverFilter(row->filter);
    // When the target is paired, res ends up as the result for p alone.
    std::int32_t res = lib->DeliverParamsFromBuffer(std::uint16_t(row->variant), std::uint16_t(c), flags,
                                                    m_record[halfC], false);
    if (targetPaired)
        res = lib->DeliverParamsFromBuffer(std::uint16_t(row->variant), std::uint16_t(p), flags, m_record[halfP],
                                           false);
    lib->SetDeliverFilter(previous);
    lib->SetVariant(variant);

    // 3. Restore what was suspended, or finish the copied pair's links.
    if (!bothPaired) {
        if (input) {
            // A tied pan carries one pan on both channels; a neighbour whose own pan is not tied
            // keeps its pan.
            if (panMode == 3 && panModeP == 3)
                e0->SetRelatedParam(kInputPan, p, kChannelPan, Get(kInputPan, c, kChannelPan), flags);
            e0->SetRelatedParam(kInputPan, c, kPanMode, panMode, flags);
            e0->SetRelatedParam(kInputPan, p, kPanMode, panModeP, flags);
            // p's attenuation and delay time go back before the gangs are restored, so the
            // restored gangs find p's own values.
            e0->SetRelatedParam(kInputAttenuator, p, kAtt, attP, flags);
            e0->SetRelatedParam(kInputAttenuator, c, kAttGang, attGang, flags);
            e0->SetRelatedParam(kInputAttenuator, p, kAttGang, attGangP, flags);
        }
        e0->SetRelatedParam(delay, p, kDelayTime, delayTimeP, flags);
        e0->SetRelatedParam(delay, c, kDelayGang, delayGang, flags);
        e0->SetRelatedParam(delay, p, kDelayGang, delayGangP, flags);
    } else {
        // The copied pan mode, attenuator gang and delay gang go on only after delivery, so they
        // do not spread values during it.
        if (input) {
            SetPairDataWithFilter(*row, el, kInputPan, kPanMode, c, m_pair.panMode, flags);
            e0->SetRelatedParam(kBackupInputPan, c, kPanMode, Get(kInputPan, c, kPanMode), flags);
            e0->SetRelatedParam(kBackupInputPan, p, kPanMode, Get(kInputPan, p, kPanMode), flags);
            SetPairDataWithFilter(*row, el, kInputAttenuator, kAttGang, c, m_pair.attGang, flags);
        }
        SetPairDataWithFilter(*row, el, delay, kDelayGang, c, m_pair.delayGang, flags);
    }

    // 4. and 5. What the record does not hold.
    if (input)
        PasteInputExtras(*row, c, p, halfC, targetPaired, flags);
    // Sends pasted from a bus use the filter's decision for kInputToMix param 3 on c; on the
    // output filter that is group 15.
    if (row->kind == 1 && row->filter(el, kInputToMix, 3, c, 0)) {
        PasteMixSends(c, halfC, flags);
        if (targetPaired)
            PasteMixSends(p, halfP, flags);
    }

    // 6. The heard state of the on switches.
    if (!m_mixer->PreviewSwitchOn()) {
        if (CElement *active = elementAt(el, kActiveOn[row->kind])) {
            active->SetIndParamAndDirty(c, 0, mem_GetActiveOn(el, kOn[row->kind], c), flags, kPreviewAutomatic);
            if (targetPaired)
                active->SetIndParamAndDirty(p, 0, mem_GetActiveOn(el, kOn[row->kind], p), flags, kPreviewAutomatic);
        }
    }

    // Consumers are notified with the caller's flags, even when delivery reported an error in res.
    callCallbacks(m_mixer, flags, {.event = kEventPaste, .word2 = kind, .element = channel});
    return res;
}

// info is filled even when the copy is invalid. A pair is reported as its even and odd channels,
// e.g. channel 5 gives 4 and 5.
bool CChCopy::HasValidData(ChCopyInfo *info) const
{
    if (info) {
        info->kind = m_kind;
        info->paired = m_pair.paired ? 1 : 0;
        info->firstChannel = m_pair.paired ? std::uint16_t(m_channel & ~1u) : m_channel;
        info->secondChannel = m_pair.paired ? std::uint16_t(m_channel | 1u) : m_channel;
    }
    return m_valid;
}

// Fails without a mixer or callback list; otherwise returns what SetCallback reports.
bool CChCopy::SetPasteCallbackProc(std::uint32_t mask, CallbackProc proc)
{
    return m_mixer && m_mixer->GetCallbacks() && m_mixer->GetCallbacks()->SetCallback(mask, proc);
}
