// Global paste and its filters: the current scene pasted in parts into stored scenes and their linked library entries.
#include "console/engine/cglobalpaste.h"

#include "console/engine/cchcopy.h"
#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/cstackedcallback.h"
#include "console/engine/elementaccess_p.h"
#include "console/engine/librarymapnames_p.h"
#include "console/engine/paramkind_p.h"

#include <cstring>
#include <memory>
#include <new>

using namespace NS_LibMap;
using namespace NS_EngineAccess;

namespace {

constexpr std::uint32_t kLinkedProtection = 14; // channel of kSetupPreference
// Parameter 0 of the compressor and gate pair elements; the filters write 0 to it on both channels
// when only one channel of a pair is selected.
constexpr std::uint32_t kPair = 0;

// The value in the current scene memory, whatever image the scene elements point at. core() gives
// the value as the target sees it: during a paste the scene elements point at the target scene.
std::int32_t live(CElement **elements, std::uint32_t element, std::uint32_t channel, std::uint32_t param)
{
    // An out-of-range element, channel or parameter, or an element without its own buffer, reads
    // as 0, so callers cannot tell it from a stored 0.
    CElement *e = elementAt(elements, element);
    if (!e || channel >= e->GetNumChannels() || param >= e->GetNumParams())
        return 0;
    const std::uint8_t *buf = e->GetOwnBuffer(param);
    if (!buf)
        return 0;
    const std::uint32_t kind = e->GetIndParamKind(param);
    // Bit parameters pack eight channels per byte, lowest channel in the lowest bit: channel 10 is
    // bit 2 of byte 1.
    if (kind == NS_ParamKind::kKindBit)
        return (buf[channel >> 3] >> (channel & 7)) & 1;
    // Other kinds hold one value of the kind's width per channel: with a width of 2, channel 5
    // starts at byte 10.
    return NS_ParamKind::readValue(buf + NS_ParamKind::widthOf(kind) * channel, kind);
}

void set(CElement **elements, std::uint32_t element, std::uint32_t channel, std::uint32_t param, std::int32_t value)
{
    // Writes go through the element, so during a paste they reach whatever image the element
    // points at, which is the target scene's record. They are marked dirty for every consumer.
    if (CElement *e = elementAt(elements, element))
        e->SetIndParamAndDirty(channel, param, value, NS_Engine::kAllConsumers, kPreviewAutomatic);
}

bool on(CElement **elements, std::uint32_t element, std::uint32_t channel)
{
    // Reads parameter 0 as the target sees it. Any non-zero value counts as on.
    return core(elements, element, channel, 0) != 0;
}

bool inRange(std::uint32_t element, std::uint32_t first, std::uint32_t last)
{
    // Inclusive at both ends: an element equal to last is in range.
    return element >= first && element <= last;
}

constexpr std::uint32_t kPanMode = P_kInputPan::kPanMode, kChannelPan = P_kInputPan::kChannelPan;
constexpr std::uint32_t kFollowPan = P_kInputToMix::kFollowPan;

// The selection channel of an output element's channel: mixes 0-23, matrices 24-31, stereo 32-35.
std::int32_t outputSelection(std::uint32_t element, std::uint32_t channel)
{
    // The center bus control gives selection 34 whatever the channel, so the output filter makes
    // it its own partner.
    if (element == kSceneCenterBusControl)
        return 34;
    if (element == kMixPair || element == kMixType || inRange(element, kMixPostToStereo, kMixDCA))
        return std::int32_t(channel);
    if (inRange(element, kMatrixPair, kMatrixDCA))
        return std::int32_t(channel) + 24;
    if (inRange(element, kStereoPair, kStereoDCA))
        return std::int32_t(channel) + 32;
    // -1 marks an element with no output selection, and the output filter refuses it.
    return -1;
}

} // namespace

// --- Filters -------------------------------------------------------------------------------------

void ForceGroupPairEnableOnForSend(CElement **elements, std::uint32_t element, std::uint32_t param, bool input)
{
    if (input ? on(elements, kSetupGlobalPasteFilterIn, 0) : !on(elements, kSetupGlobalPasteFilterOut, 15))
        return;
    CElement *e = elementAt(elements, element);
    if (!e || param >= e->GetNumParams())
        return;
    // A send element counts as a send when the parameter has the same core maximum as parameter 5,
    // which needs at least six parameters. An input pan counts when its minimum and maximum both
    // match those of the channel pan.
    bool send = false;
    if (element == kInputToMix || element == kInputToMixPan || element == kMixToMatrixLevel
        || element == kStereoToMatrixLevel)
        send = e->GetNumParams() > 5 && e->GetIndParamMaxCore(param) == e->GetIndParamMaxCore(5);
    else if (element == kInputPan)
        send = e->GetIndParamMaxCore(param) == e->GetIndParamMaxCore(kChannelPan)
               && e->GetIndParamMinCore(param) == e->GetIndParamMinCore(kChannelPan);
    // The switch is mixer-wide; this function only switches it on and never back off.
    if (send)
        e->GetMixer()->SetGroupPairEnableAll(true);
}

bool mem_GlobalPasteFilterIn(CElement **elements, std::uint32_t element, std::uint32_t param,
                             std::uint32_t channel, std::uint32_t)
{
    constexpr std::uint32_t F = kSetupGlobalPasteFilterIn, S = kSetupGlobalPasteChSelIn;
    switch (element) {
    // These three elements are decided by their filter channel alone, without looking at the
    // channel selection.
    case kNameInputChannel: return on(elements, F, 14);
    case kPatchInInput: return on(elements, F, 17);
    case kXR412: return on(elements, F, 16);
    default: break;
    }
    // Every other element must lie in the input element block, and its channel must be selected.
    if (!inRange(element, kInputPair, kInputToMixPan) || !on(elements, S, channel))
        return false;
    // Pairs are adjacent channels: 6 pairs with 7, and 7 with 6.
    const std::uint32_t partner = channel ^ 1u;
    const bool both = on(elements, S, partner);
    const bool pairBound = element == kInputPair || element == kInputMS || element == kInputGatePair
                           || element == kInputCompPair || (element == kInputPan && param == kPanMode)
                           || (element == kInputAttenuator && param == P_kInputAttenuator::kAttGang)
                           || (element == kInputDelay && param == P_kInputDelay::kDelayGang)
                           || (element == kInputSurround && (param == P_kInputSurround::kSurroundLink
                                                             || param == P_kInputSurround::kSurroundPattLink));
    // Parameters that bind a pair are pasted only when both channels are selected, so one half of
    // a pair is never written alone.
    if (pairBound && !both)
        return false;
    // The pair element follows filter channel 0 and does not go through the common filter.
    if (element == kInputPair)
        return on(elements, F, 0);
    if (!both) {
        // A mono selection: what binds the channel to its partner in the target gives way.
        if (element == kInputComp && (on(elements, F, 0) || on(elements, F, 4))) {
            set(elements, kInputCompPair, channel, kPair, 0);
            set(elements, kInputCompPair, partner, kPair, 0);
        } else if (element == kInputGate && (on(elements, F, 0) || on(elements, F, 3))) {
            set(elements, kInputGatePair, channel, kPair, 0);
            set(elements, kInputGatePair, partner, kPair, 0);
        }
        // A channel pan qualifies. So does a send pan, while either channel of the pair follows
        // pan in the target.
        const bool pan = element == kInputPan && param == kChannelPan;
        const bool sendPan = element == kInputToMixPan
                             && (core(elements, kInputToMix, channel, kFollowPan)
                                 || core(elements, kInputToMix, partner, kFollowPan));
        if (pan || sendPan) {
            // Pan mode 3 is compared between the current scene and the target. When the two
            // differ, nothing is pasted and the target keeps its own pan.
            const bool liveLinked = live(elements, kInputPan, channel, kPanMode) == 3;
            const bool targetLinked = core(elements, kInputPan, channel, kPanMode) == 3;
            if (liveLinked != targetLinked)
                return false;
            const bool common = mem_PasteFilterCommon(elements, element, param, F, channel);
            // When both are in mode 3 and the common filter passes, the partner receives the
            // current scene's channel pan. For a send pan it goes to the send pan parameter being
            // pasted.
            if (liveLinked && common) {
                const std::int32_t value = live(elements, kInputPan, channel, kChannelPan);
                if (pan)
                    set(elements, kInputPan, partner, kChannelPan, value);
                else
                    set(elements, kInputToMixPan, partner, param, value);
            }
            // A channel pan ends here. A send pan goes on to the group/pair switch and the common
            // filter below.
            if (pan)
                return common;
        }
    }
    ForceGroupPairEnableOnForSend(elements, element, param, true);
    return mem_PasteFilterCommon(elements, element, param, F, channel);
}

bool mem_GlobalPasteFilterOut(CElement **elements, std::uint32_t element, std::uint32_t param,
                              std::uint32_t channel, std::uint32_t)
{
    constexpr std::uint32_t F = kSetupGlobalPasteFilterOut, S = kSetupGlobalPasteChSelOut;
    if (element == kInputToMix) {
        // The send level parameters come in threes from 3: parameters 3 to 5 belong to selection
        // 0, and 9 to 11 to selection 2. Parameters below 3 are never pasted.
        if (!on(elements, F, 15) || param < 3 || !on(elements, S, (param - 3) / 3))
            return false;
        ForceGroupPairEnableOnForSend(elements, element, param, false);
        // Send levels skip the common filter once channel 15 of the output filter and the mix
        // selection allow them.
        return true;
    }
    if (element == kInputToMixPan) {
        // Send pan parameter p needs both selections 2p and 2p+1; for example, parameter 3 needs 6
        // and 7. It is refused while the source channel follows pan in the target.
        return !core(elements, kInputToMix, channel, kFollowPan) && on(elements, F, 15)
               && on(elements, S, 2 * param) && on(elements, S, 2 * param + 1);
    }
    const std::int32_t sel = outputSelection(element, channel);
    if (sel < 0)
        return false;
    // The center bus is its own partner, so the pair checks below see it selected on both sides or
    // on neither.
    const std::int32_t partnerSel = element == kSceneCenterBusControl ? sel : outputSelection(element, channel ^ 1u);
    const bool selected = on(elements, S, std::uint32_t(sel));
    const bool partnerSelected = on(elements, S, std::uint32_t(partnerSel));
    const bool balance = element == kMixBalance || element == kMatrixBalance || element == kStereoBalance;
    // Mix pair, mix type, matrix pair and the balance elements get past an unselected channel
    // here. The pair elements are still refused below unless both channels are selected, while
    // balance passes when only its partner is selected.
    if (!selected && !(element == kMixPair || element == kMixType || element == kMatrixPair || balance))
        return false;
    const bool pairBound = element == kMixPair || element == kMixType || element == kMixCompPair
                           || element == kMatrixPair || element == kMatrixCompPair || element == kStereoPair
                           || element == kStereoCompPair
                           || ((element == kMixDelay || element == kMatrixDelay || element == kStereoDelay)
                               && param == P_kMixDelay::kDelayGang);
    if (pairBound && !(selected && partnerSelected))
        return false;
    // The pair elements follow filter channel 0 and mix type follows channel 15. Neither goes
    // through the common filter.
    if (element == kMixPair || element == kMatrixPair || element == kStereoPair)
        return on(elements, F, 0);
    if (element == kMixType)
        return on(elements, F, 15);
    if (balance && !selected && !partnerSelected)
        return false;
    // A channel selected without its partner loses its compressor pairing in the target when
    // filter channel 0 or 4 is on. Other elements map to 0, and then no pair element is written.
    if (selected && !partnerSelected && (on(elements, F, 0) || on(elements, F, 4))) {
        const std::uint32_t compPair = element == kMixComp ? kMixCompPair
                                       : element == kMatrixComp ? kMatrixCompPair
                                       : element == kStereoComp ? kStereoCompPair : 0;
        if (compPair) {
            set(elements, compPair, channel, kPair, 0);
            set(elements, compPair, channel ^ 1u, kPair, 0);
        }
    }
    ForceGroupPairEnableOnForSend(elements, element, param, false);
    return mem_PasteFilterCommon(elements, element, param, F, channel);
}

bool mem_GlobalPasteFilterOthers(CElement **elements, std::uint32_t element, std::uint32_t param,
                                 std::uint32_t channel, std::uint32_t)
{
    constexpr std::uint32_t S = kSetupGlobalPasteChSelOthers;
    switch (element) {
    case kDCAMute: case kDCAFadeTime: case kDCAFader: case kDCAAssignNum: case kDCAName:
        // Each DCA uses the selection channel of the same number.
        return on(elements, S, channel);
    case kGEQ: {
        // Graphic equalisers start at selection 8 and pair adjacent units: unit 3 is selection 11,
        // and its partner, unit 2, is selection 10.
        const bool selected = on(elements, S, 8 + channel), partner = on(elements, S, 8 + (channel ^ 1u));
        if (param == P_kGEQ::kGEQLink)
            return selected && partner;
        if (!selected)
            return false;
        // A unit pasted without its partner has its link cleared on both units in the target.
        if (!partner) {
            set(elements, kGEQ, channel, P_kGEQ::kGEQLink, 0);
            set(elements, kGEQ, channel ^ 1u, P_kGEQ::kGEQLink, 0);
        }
        return true;
    }
    case kEffect:
        // Effect mode, utility and reserved parameters are never pasted.
        if (param == P_kEffect::kEffectMode || param == P_kEffect::kEffectUtility || param == P_kEffect::kEffectReserved)
            return false;
        // Effects start at selection 20.
        return on(elements, S, 20 + channel);
    default:
        // Any other element is left as the target has it.
        return false;
    }
}

bool CheckLinkedLibraryProtection(CElement **elements, std::uint32_t library, std::uint16_t link)
{
    // Only a preference value of exactly 1 enables the check. Any other value allows the paste.
    if (core(elements, kSetupPreference, kLinkedProtection, 0) != 1)
        return true;
    CMixerMemory *m = mixerOf(elements);
    CLibraryBase *scenes = m ? m->GetLibrary(0) : nullptr;
    if (!scenes)
        return true;
    // Scenes 1 to the maximum are checked, both ends included. Only protected scenes with valid
    // data can refuse.
    for (std::uint32_t s = 1; s <= scenes->GetLibNumMax(); ++s) {
        const std::uint16_t n = std::uint16_t(s);
        if (!scenes->HasValidData(n, false) || !scenes->GetProtect(n))
            continue;
        std::uint16_t number = 0;
        bool linked = false;
        // A library other than 1 or 11 gives -1, so no scene matches and the result is true.
        const std::int32_t res = library == 1 ? scenes->GetInPatch(n, &number, &linked)
                                 : library == 11 ? scenes->GetHALink(n, &number, &linked) : -1;
        // The comparison uses the link as the scene stores it, which is one more than the library
        // entry it names.
        if (res == 0 && linked && number == link)
            return false;
    }
    return true;
}

// --- CGlobalPaste ----------------------------------------------------------------------------------

CGlobalPaste::~CGlobalPaste()
{
    // The record came from the mixer's allocator, so it goes back there. Without a mixer no record
    // was allocated.
    if (m_mixer)
        m_mixer->DeallocateMemory(m_record);
}

CLibraryBase *CGlobalPaste::Library(std::uint32_t index) const
{
    return m_mixer ? m_mixer->GetLibrary(index) : nullptr;
}

std::int32_t CGlobalPaste::Initialize(void *mixer)
{
    m_mixer = static_cast<CMixerMemory *>(mixer);
    m_valid = false;
    m_record = nullptr;
    // The rows are reset before any check, so even a failed Initialize leaves empty rows and no
    // valid copy.
    for (InputRow &r : m_inputs)
        r = InputRow{XR412Params{}, false, 0x20202020u, 0};
    CLibraryBase *scenes = Library(0);
    if (!m_mixer || !scenes)
        return NS_Engine::kNotAvailable;
    m_recordSize = scenes->GetDataSize();
    // The size is passed rounded up to whole 4-byte units: a 10-byte record gives 3.
    m_record = static_cast<std::uint8_t *>(m_mixer->AllocateMemory((m_recordSize + 3) / 4, 2, kAreaBuffers));
    return m_record ? NS_Engine::kDone : NS_Engine::kNotAvailable;
}

std::int32_t CGlobalPaste::Copy()
{
    CLibraryBase *scenes = Library(0);
    if (!scenes || !m_record)
        return NS_Engine::kNotAvailable;
    // Collect beside the held copy, so that a failed collection leaves a valid copy intact.
    std::unique_ptr<std::uint8_t[]> fresh(new (std::nothrow) std::uint8_t[m_recordSize]);
    if (!fresh)
        return NS_Engine::kNotAvailable;
    // On failure the held copy and m_valid are untouched, so an earlier copy can still be pasted.
    const std::int32_t res = scenes->GetCurrentData(0, 0, fresh.get(), m_recordSize, false);
    if (res != 0)
        return res;
    std::memcpy(m_record, fresh.get(), m_recordSize);
    CElement **el = m_mixer->GetElements();
    // For each input, the patch, name and head-amp settings come from the current scene. found
    // records whether a head amp was found for the patch.
    for (std::uint32_t ch = 0; ch < kInputs; ++ch) {
        InputRow &r = m_inputs[ch];
        r.patch = std::uint16_t(core(el, kPatchInInput, ch, 0));
        r.name = std::uint32_t(core(el, kNameInputChannel, ch, 0));
        r.found = false;
        mem_FindXR412FromInpatch(el, r.patch, &r.headAmp, &r.found);
    }
    m_valid = true;
    // Consumers are told a copy was made, but only after the copy is valid.
    callCallbacks(m_mixer, NS_Engine::kAllConsumers, {.event = kEventCopy, .param = 1});
    return 0;
}

void CGlobalPaste::PasteLinkedLibraries(std::uint16_t scene, std::int32_t *patchEntry, std::int32_t *headAmpEntry)
{
    *patchEntry = *headAmpEntry = -1;
    CElement **el = m_mixer->GetElements();
    CLibraryBase *scenes = Library(0);
    // Finds the entry a scene links to. Links are 1-based and link 0 means none, so link 5 is
    // entry 4. The entry is refused when protection blocks it or when it is empty or read-only.
    auto linkedEntry = [&](std::uint32_t library, CLibraryBase *lib) -> std::int32_t {
        std::uint16_t link = 0;
        bool linked = false;
        const std::int32_t res = library == 1 ? scenes->GetInPatch(scene, &link, &linked)
                                              : scenes->GetHALink(scene, &link, &linked);
        if (res != 0 || !linked || link == 0 || !lib || !CheckLinkedLibraryProtection(el, library, link))
            return -1;
        const std::uint16_t entry = std::uint16_t(link - 1);
        if (entry > lib->GetLibNumMax() || !lib->HasValidData(entry, false) || lib->IsReadOnly(entry))
            return -1;
        return entry;
    };

    CLibraryBase *patches = Library(1);
    if (const std::int32_t entry = linkedEntry(1, patches); entry >= 0) {
        bool changed = false;
        for (std::uint32_t ch = 0; ch < kInputs; ++ch) {
            // Only selected channels are written, and only the parts the input filter allows.
            // changed records whether any write reported success.
            if (!on(el, kSetupGlobalPasteChSelIn, ch))
                continue;
            if (mem_GlobalPasteFilterIn(el, kPatchInInput, 0, ch, 0))
                changed |= patches->ReplaceIndParam(std::uint16_t(entry), kPatchInInput, 0, ch, m_inputs[ch].patch) == 0;
            if (mem_GlobalPasteFilterIn(el, kNameInputChannel, 0, ch, 0))
                changed |= patches->ReplaceIndParam(std::uint16_t(entry), kNameInputChannel, 0, ch,
                                                    std::int32_t(m_inputs[ch].name)) == 0;
        }
        if (changed)
            *patchEntry = entry;
    }
    CLibraryBase *headAmps = Library(11);
    if (const std::int32_t entry = linkedEntry(11, headAmps); entry >= 0) {
        bool changed = false;
        for (std::uint32_t ch = 0; ch < kInputs; ++ch) {
            const InputRow &r = m_inputs[ch];
            // Only channels whose head amp was found at copy time, with an input of 0 to 7, are
            // written. The filter is asked once, with the first phantom parameter, and that answer
            // covers all four settings.
            if (!on(el, kSetupGlobalPasteChSelIn, ch) || !r.found || r.headAmp.input > 7
                || !mem_GlobalPasteFilterIn(el, kXR412, P_kXR412::kXR412Phantom1, ch, 0))
                continue;
            const std::uint16_t e = std::uint16_t(entry);
            const std::uint32_t u = r.headAmp.unit, i = r.headAmp.input;
            // Each head-amp setting has one parameter per input: input i's gain is kXR412Gain1 +
            // i. The unit goes in the channel argument.
            changed |= headAmps->ReplaceIndParam(e, kXR412, P_kXR412::kXR412Gain1 + i, u, r.headAmp.gain) == 0;
            changed |= headAmps->ReplaceIndParam(e, kXR412, P_kXR412::kXR412HPF1 + i, u,
                                                 std::int32_t(r.headAmp.hpfOn)) == 0;
            changed |= headAmps->ReplaceIndParam(e, kXR412, P_kXR412::kXR412HPFFreq1 + i, u, r.headAmp.hpfFreq) == 0;
            changed |= headAmps->ReplaceIndParam(e, kXR412, P_kXR412::kXR412Phantom1 + i, u,
                                                 std::int32_t(r.headAmp.phantom)) == 0;
        }
        if (changed)
            *headAmpEntry = entry;
    }
}

std::int32_t CGlobalPaste::Paste(std::uint16_t kind, std::uint16_t scene, std::uint32_t flags)
{
    if (!m_valid)
        return NS_Engine::kNotAvailable;
    if (kind > 3)
        return NS_Engine::kOutOfRange;
    CLibraryBase *scenes = Library(0);
    if (!scenes)
        return NS_Engine::kNotAvailable;
    // Scenes up to GetReadOnlyMax are refused first, with the read-only result.
    if (scene <= scenes->GetReadOnlyMax())
        return NS_LibraryStore::kReadOnly;
    if (scene > scenes->GetLibNumMax())
        return NS_Engine::kOutOfRange;
    CElement **el = m_mixer->GetElements();

    std::int32_t res = 0;
    if (scenes->GetProtect(scene)) {
        // A protected scene is refused whenever the preference is non-zero. At 0 its record is
        // skipped.
        if (core(el, kSetupPreference, kLinkedProtection, 0) != 0)
            return NS_LibraryStore::kProtected;
        // The scene itself stays; the libraries it links to are still pasted.
    } else {
        if (!scenes->HasValidData(scene, false))
            return NS_Engine::kNotAvailable;
        if (scenes->IsReadOnly(scene))
            return NS_LibraryStore::kReadOnly;
        // Kind 3 passes the range check but has no filter, so an unprotected scene gives
        // out-of-range. A protected scene goes on to the callbacks.
        DeliverFilter filter = kind == 0 ? mem_GlobalPasteFilterIn
                               : kind == 1 ? mem_GlobalPasteFilterOut
                               : kind == 2 ? mem_GlobalPasteFilterOthers : nullptr;
        if (!filter)
            return NS_Engine::kOutOfRange;
        // Point the scene elements (the preview image while the mixer previews) at the contents of
        // the stored record, past its header.
        std::uint8_t *record = scenes->GetAddress(scene);
        if (!record)
            return NS_Engine::kNotAvailable;
        // The alternative address goes to the preview image or the scene image, whichever the
        // mixer is showing. The same image is reset below.
        const bool preview = m_mixer->PreviewSwitchOn();
        if (preview)
            m_mixer->SetPreviewAlternativeAddress(record + NS_LibraryStore::kHeaderSize);
        else
            m_mixer->SetSceneAlternativeAddress(record + NS_LibraryStore::kHeaderSize);
        // The previous filter is restored right after delivery, before the result is checked, so
        // no paste filter stays installed after a failure.
        const DeliverFilter previous = scenes->GetDeliverFilter();
        scenes->SetDeliverFilter(filter);
        res = scenes->DeliverParamsFromBuffer(0, 0, flags, m_record, false);
        scenes->SetDeliverFilter(previous);
        // Undo state and checksum are refreshed whatever the delivery result, before the elements
        // point back at the live images.
        scenes->ValidateStoreUndo(scene);
        scenes->ValidateEditUndo(scene);
        scenes->SetCheckSum(scene);
        if (preview)
            m_mixer->SetPreviewAlternativeAddress(m_mixer->GetPreviewBase());
        else
            m_mixer->SetSceneAlternativeAddress(m_mixer->GetSceneBase());
        // A failed delivery returns before the linked libraries and callbacks.
        if (res != 0)
            return res;
    }

    std::int32_t patchEntry = -1, headAmpEntry = -1;
    // Only an input paste touches the linked libraries, including for a protected scene whose own
    // record was left alone.
    if (kind == 0)
        PasteLinkedLibraries(scene, &patchEntry, &headAmpEntry);

    // One event is sent for the scene (param 1), then one for each linked entry that changed:
    // param 2 for the patch entry and 3 for the head-amp entry. channel carries the scene or entry
    // number.
    if (m_mixer->GetCallbackEnable() && m_mixer->GetCallbacks()) {
        CallbackParams p;
        p.event = kEventPaste;
        p.mixer = m_mixer;
        p.word2 = kind;
        p.param = 1;
        p.channel = scene;
        m_mixer->GetCallbacks()->CallCallbacks(flags, p);
        if (patchEntry >= 0) {
            p.param = 2;
            p.channel = std::uint32_t(patchEntry);
            m_mixer->GetCallbacks()->CallCallbacks(flags, p);
        }
        if (headAmpEntry >= 0) {
            p.param = 3;
            p.channel = std::uint32_t(headAmpEntry);
            m_mixer->GetCallbacks()->CallCallbacks(flags, p);
        }
    }
    return res;
}

bool CGlobalPaste::SetPasteCallbackProc(std::uint32_t mask, CallbackProc proc)
{
    // Returns false when there is no mixer or no callback list.
    return m_mixer && m_mixer->GetCallbacks() && m_mixer->GetCallbacks()->SetCallback(mask, proc);
}
