// The store and recall procedures of the libraries other than the scene library.
#include "console/procs/procs_library.h"

#include "console/engine/ccollectionbase.h"
#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/libraryitemlists.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/faderlaw.h"
#include "console/procs/relatedjobs_p.h"
#include "utilities/bigendian.h"

namespace NS_Procs {

using namespace NS_LibMap;

namespace {

// Record number that marks the entry's data as coming from rec->buffer rather than from a stored
// entry; Guarded, EntryValue and PutEntryValue all branch on it.
constexpr std::uint16_t kFromBuffer = 0xFFFF;
using NS_LibraryStore::kLibChannel;
using NS_LibraryStore::kLibHA;
using NS_LibraryStore::kLibOutChannel;
// Event code that HAPostRecallProc posts when head-amp ports differ after a recall.
constexpr std::uint32_t kEventHeadAmpPorts = 43;

// Store-side write through the element's full set path with preview kPreviewAutomatic, unlike
// writeParam, which stores raw.
void SetStore(CElement **e, std::uint32_t el, std::uint32_t ch, std::uint32_t p, std::int32_t v, std::uint32_t flags)
{
    e[el]->SetIndParam(ch, p, v, flags, kPreviewAutomatic);
}

// Recall-side write: the same set path as SetStore, but through SetIndParamAndDirty, so the value
// is also marked dirty.
void SetRecall(CElement **e, std::uint32_t el, std::uint32_t ch, std::uint32_t p, std::int32_t v, std::uint32_t flags)
{
    e[el]->SetIndParamAndDirty(ch, p, v, flags, kPreviewAutomatic);
}

CLibraryBase *Library(CElement **e, std::uint32_t n) { return e[0]->GetLibrary(n); }

// True for a buffer record outside a recall; procedures that open with this test then do nothing
// at all.
bool Guarded(const LibParamRec *r, bool fromRecall) { return r->number == kFromBuffer && !fromRecall; }

// One value of the entry being recalled: the stored entry, or the applied buffer.
std::int32_t EntryValue(CLibraryBase *lib, const LibParamRec *r, std::uint32_t el, std::uint32_t p, std::uint32_t ch)
{
    std::int32_t v = 0;
    if (!lib)
        return 0;
    // A null library, or a buffer record without a buffer, leaves the result at 0; a numbered
    // record reads the stored entry.
    if (r->number == kFromBuffer) {
        if (r->buffer)
            lib->ExtractIndParamCore(el, p, ch, &v, r->buffer);
    } else {
        lib->ExtractIndParam(r->number, el, p, ch, &v);
    }
    return v;
}

void PutEntryValue(CLibraryBase *lib, const LibParamRec *r, std::uint32_t el, std::uint32_t p, std::uint32_t ch,
                   std::int32_t v)
{
    if (!lib)
        return;
    // Mirrors EntryValue: buffer records write into rec->buffer, numbered records replace the
    // stored entry's value, and a missing library or buffer drops the write.
    if (r->number == kFromBuffer) {
        if (r->buffer)
            lib->InsertIndParamToBuf(el, p, ch, v, r->buffer);
    } else {
        lib->ReplaceIndParam(r->number, el, p, ch, v);
    }
}

// Extra-buffer words of a library; reads 0 and ignores writes beyond the buffer.
std::int32_t ExtraWord(CLibraryBase *lib, std::uint32_t i)
{
    // Word i occupies bytes 4i to 4i+3, read big-endian, and exists only when 4(i+1) fits the
    // buffer size; e.g. a 20-byte buffer holds words 0 to 4, and word 5 reads 0.
    return lib && lib->GetExtraBufferAddr() && 4 * (i + 1) <= lib->GetExtraBufferSize()
               ? std::int32_t(NS_Utilities::getItem32(lib->GetExtraBufferAddr() + 4 * i))
               : 0;
}

void PutExtraWord(CLibraryBase *lib, std::uint32_t i, std::int32_t v)
{
    if (lib && lib->GetExtraBufferAddr() && 4 * (i + 1) <= lib->GetExtraBufferSize())
        NS_Utilities::setItem32(lib->GetExtraBufferAddr() + 4 * i, std::uint32_t(v));
}

void CopyEvery(CElement **e, std::uint32_t from, std::uint32_t to, std::uint32_t flags, bool set)
{
    // Only the overlap of both elements' params and channels is copied, so elements of different
    // shapes are never indexed past either size; set picks SetStore over a raw writeParam.
    for (std::uint32_t p = 0; p < e[to]->GetNumParams() && p < e[from]->GetNumParams(); ++p)
        for (std::uint32_t c = 0; c < e[to]->GetNumChannels() && c < e[from]->GetNumChannels(); ++c) {
            const std::int32_t v = readParam(e, from, c, p);
            if (set)
                SetStore(e, to, c, p, v, flags);
            else
                writeParam(e, to, c, p, v, flags);
        }
}

// A channel library's entry holds the one channel it was stored from as its channel 0.
constexpr std::uint32_t kEntryChannel = 0;

// The link step before a channel recall: a channel leaves its group unless the entry holds the
// same group; the entry's group is kept in the extra buffer for the post-recall.
void LeaveLink(CElement **e, CLibraryBase *lib, const LibParamRec *r, std::uint32_t linkElement, std::uint32_t word,
               std::uint32_t flags)
{
    const std::uint32_t ch = r->channel;
    const std::int32_t l = readParam(e, linkElement, ch, 0);
    const std::int32_t s = EntryValue(lib, r, linkElement, 0, kEntryChannel);
    // A channel with no group (0), or a group other than the entry's, is cut loose: both the live
    // channel and the entry get group 0. Matching nonzero groups are left as they are.
    if (l == 0 || l != s) {
        writeParam(e, linkElement, ch, 0, 0, flags);
        PutEntryValue(lib, r, linkElement, 0, kEntryChannel, 0);
    }
    // The entry's original group is saved even when it was cleared, so that JoinLink can restore
    // it.
    PutExtraWord(lib, word, s);
}

void JoinLink(CElement **e, CLibraryBase *lib, const LibParamRec *r, std::uint32_t linkElement, std::uint32_t word,
              std::uint32_t flags)
{
    // Reads the group that LeaveLink saved under the same word, restores it into the entry and
    // sets it on the channel dirty; LeaveLink must have run first with this word, or the word
    // holds whatever was written last.
    const std::int32_t s = ExtraWord(lib, word);
    PutEntryValue(lib, r, linkElement, 0, kEntryChannel, s);
    SetRecall(e, linkElement, r->channel, 0, s, flags);
}

struct OutVariant
{
    std::uint32_t delay, compLink, eqLink;
};

bool OutElements(std::uint16_t variant, OutVariant *v)
{
    // One row per variant: 0 mix, 1 matrix, 2 stereo; a larger variant returns false and the
    // out-channel procedures then do nothing.
    static constexpr OutVariant kRows[3] = {{kMixDelay, kMixCompLink, kMixEQLink},
                                            {kMatrixDelay, kMatrixCompLink, kMatrixEQLink},
                                            {kStereoDelay, kStereoCompLink, kStereoEQLink}};
    if (variant > 2)
        return false;
    *v = kRows[variant];
    return true;
}

// The flags of a link write after a patch or head-amp recall.
std::uint32_t LinkFlags(CElement **e, std::uint32_t flags)
{
    // While initializing, the caller's flags pass through; otherwise the flag set depends on the
    // backup key-select preview switch.
    if (e[0]->GetInitializing())
        return flags;
    return readParam(e, kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectPreview) ? 0x1D97 : 0x1FFF;
}

void PatchPostRecall(CElement **e, LibParamRec *r, std::uint32_t flags, bool fromRecall, bool input)
{
    if (Guarded(r, fromRecall))
        return;
    // SetEffectDst runs first; then the backup sources are taken from the recalled side's patch,
    // falling back to the other side wherever the recalled side holds 0.
    SetEffectDst(e);
    if (input) {
        SetBackupSrc(e, kPatchInEffectSrc, kPatchOutEffectSrc, kBackupEffectSrc, flags);
        SetBackupSrc(e, kPatchInGEQSrc, kPatchOutGEQSrc, kBackupGEQSrc, flags);
    } else {
        SetBackupSrc(e, kPatchOutEffectSrc, kPatchInEffectSrc, kBackupEffectSrc, flags);
        SetBackupSrc(e, kPatchOutGEQSrc, kPatchInGEQSrc, kBackupGEQSrc, flags);
    }
    // The link number is stored one-based, e.g. entry 5 writes 6; entries 100 and up, buffer
    // records (0xFFFF) among them, write no link.
    if (r->number < 100)
        writeParam(e, input ? kSceneInPatchLink : kSceneOutPatchLink, 0, P_kSceneInPatchLink::kLinkNo, r->number + 1,
              LinkFlags(e, flags));
}

void MarkDirty(CElement **e, std::uint32_t el, std::uint32_t ch, std::uint32_t p)
{
    // Sets dirty flag 0x20 on the parameter without changing its value.
    e[el]->SetIndParamDirty(ch, p, 0x20);
}

} // namespace

// ---- Pre-store

void InChPreStoreProc(CElement **e, LibParamRec *, std::uint32_t flags)
{
    // The surround mode, mix pairing and type, and surround-bus setup are copied into their backup
    // elements through the full set path before the store.
    CopyEvery(e, kSceneSurroundMode, kBackupSurroundMode, flags, true);
    CopyEvery(e, kMixPair, kBackupMixPair, flags, true);
    CopyEvery(e, kMixType, kBackupMixType, flags, true);
    CopyEvery(e, kSetupSurrBusGroup, kBackupSurrBusGroup, flags, true);
    CopyEvery(e, kSetupSurrBusAssign, kBackupSurrBusAssign, flags, true);
}

void OutChPreStoreProc(CElement **e, LibParamRec *r, std::uint32_t flags)
{
    // The variant goes into channel 4 of kBackupLibraryExtra (channel 6 for EQ, 8 for dynamics);
    // LibExtraMinMaxProc limits channels 4 and 6 to 0..2 and channel 8 to 0..3.
    SetStore(e, kBackupLibraryExtra, 4, 0, r->variant, flags);
    CopyEvery(e, kMatrixPair, kBackupMatrixPair, flags, true);
}

void OutEQPreStoreProc(CElement **e, LibParamRec *r, std::uint32_t flags)
{
    SetStore(e, kBackupLibraryExtra, 6, 0, r->variant, flags);
}

void CompPreStoreProc(CElement **e, LibParamRec *r, std::uint32_t flags)
{
    SetStore(e, kBackupLibraryExtra, 8, 0, r->variant, flags);
}

void EffectPreStoreProc(CElement **e, LibParamRec *r, std::uint32_t flags)
{
    // Buffer records are skipped; otherwise the four effect parameters of the record's channel
    // take the values held in channel 10 of kBackupLibraryTitle.
    if (r->number == kFromBuffer)
        return;
    for (std::uint32_t p = 0; p < 4; ++p)
        SetStore(e, kEffect, r->channel, p, readParam(e, kBackupLibraryTitle, 10, p), flags);
}

void HAPreStoreProc(CElement **e, LibParamRec *, std::uint32_t flags)
{
    CopyEvery(e, kSetupXR412, kXR412Setup, flags, true);
}

void MIDIRemotePreStoreProc(CElement **e, LibParamRec *r, std::uint32_t flags)
{
    // Copies the remote title of the record's channel into channel 14 of kBackupLibraryTitle, over
    // as many params as the title element has.
    for (std::uint32_t p = 0; p < e[kBackupLibraryTitle]->GetNumParams(); ++p)
        SetStore(e, kBackupLibraryTitle, 14, p, readParam(e, kSetupRemoteTitle, r->channel, p), flags);
}

// ---- Pre-recall

void InChPreRecallProc(CElement **e, LibParamRec *r, std::uint32_t flags, bool, bool)
{
    CLibraryBase *lib = Library(e, kLibChannel);
    const std::uint32_t ch = r->channel;
    // Pan mode, attenuator and delay param 1 are saved in extra words 0 to 2 and then zeroed;
    // InChPostRecallProc writes the saved words back, so the channel keeps its own values across
    // the recall.
    PutExtraWord(lib, 0, readParam(e, kInputPan, ch, P_kInputPan::kPanMode));
    PutExtraWord(lib, 1, readParam(e, kInputAttenuator, ch, 0));
    PutExtraWord(lib, 2, readParam(e, kInputDelay, ch, 1));
    writeParam(e, kInputPan, ch, P_kInputPan::kPanMode, 0, flags);
    writeParam(e, kInputAttenuator, ch, 0, 0, flags);
    writeParam(e, kInputDelay, ch, 1, 0, flags);
    // Words 3 and 4 hold the entry's dynamics and EQ groups; InChPostRecallProc reads the same
    // words.
    LeaveLink(e, lib, r, kInputCompLink, 3, flags);
    LeaveLink(e, lib, r, kInputEQLink, 4, flags);
}

void OutChPreRecallProc(CElement **e, LibParamRec *r, std::uint32_t flags, bool, bool)
{
    OutVariant v;
    if (!OutElements(r->variant, &v))
        return;
    CLibraryBase *lib = Library(e, kLibOutChannel);
    // Output channels use word 0 for the delay and words 1 and 2 for the groups, matched in
    // OutChPostRecallProc.
    PutExtraWord(lib, 0, readParam(e, v.delay, r->channel, 1));
    writeParam(e, v.delay, r->channel, 1, 0, flags);
    LeaveLink(e, lib, r, v.compLink, 1, flags);
    LeaveLink(e, lib, r, v.eqLink, 2, flags);
}

void HAPreRecallProc(CElement **e, LibParamRec *r, std::uint32_t, bool, bool fromRecall)
{
    if (Guarded(r, fromRecall))
        return;
    CLibraryBase *lib = Library(e, kLibHA);
    std::uint8_t *extra = lib ? lib->GetExtraBufferAddr() : nullptr;
    if (!extra)
        return;
    // Saves each unit's type, one byte per unit, bounded by both the unit count and the
    // extra-buffer size; HAPostRecallProc writes these back after the recall.
    for (std::uint32_t u = 0; u < e[kXR412]->GetNumChannels() && u < lib->GetExtraBufferSize(); ++u)
        extra[u] = std::uint8_t(readParam(e, kXR412, u, P_kXR412::kXR412Type));
}

void SetupPreRecallProc(CElement **e, LibParamRec *, std::uint32_t, bool, bool)
{
    // Clears the offset lock and every unit's port with flags 0x1FFF, whatever flags the caller
    // passed.
    writeParam(e, kSetupTrackingRecallMaster, 0, P_kSetupTrackingRecallMaster::kTrackingOffsetLock, 0, 0x1FFF);
    for (std::uint32_t u = 0; u < e[kSetupXR412]->GetNumChannels(); ++u)
        e[kSetupXR412]->SetIndParam(u, P_kSetupXR412::kXR412Port, 0, 0x1FFF, kPreviewAutomatic);
}

// ---- Post-recall

void SetEffectDst(CElement **e)
{
    struct Row
    {
        std::uint32_t element;
        std::int32_t base;
    };
    static constexpr Row kRows[4] = {
        {kPatchInInput, 1}, {kPatchInInsertInput, 65}, {kPatchOutInsertInput, 121}, {kPatchMonitorInsertInput, 157}};
    std::uint8_t found[2] = {0, 0};
    for (const Row &row : kRows)
        for (std::uint32_t c = 0; c < e[row.element]->GetNumChannels(); ++c) {
            // Stops early once all 8 units have both sides recorded.
            if (found[0] == 0xFF && found[1] == 0xFF)
                return;
            const std::int32_t v = readParam(e, row.element, c, 0);
            // Only values 121 to 136 count: u = (v-121)/2 picks one of 8 units, and odd values are
            // side 0, even values side 1; e.g. 124 gives unit 1, side 1.
            if (v < 121 || v > 136)
                continue;
            const std::uint32_t u = std::uint32_t(v - 121) / 2;
            const std::uint32_t side = (v & 1) ? 0 : 1;
            // Only the first channel found per unit and side is written, scanning the rows in
            // table order.
            if (found[side] & (1u << u))
                continue;
            found[side] |= std::uint8_t(1u << u);
            // The recorded input is the row's base plus the channel, e.g. channel 3 of
            // kPatchInInsertInput records 68.
            writeParam(e, kBackupEffectDst, u, side, row.base + std::int32_t(c), 0x1FFF);
        }
}

void SetBackupSrc(CElement **e, std::uint32_t source, std::uint32_t alternative, std::uint32_t destination,
                  std::uint32_t flags)
{
    for (std::uint32_t p = 0; p < e[source]->GetNumParams(); ++p)
        for (std::uint32_t c = 0; c < e[source]->GetNumChannels(); ++c) {
            std::int32_t v = readParam(e, source, c, p);
            if (v == 0)
                v = readParam(e, alternative, c, p);
            writeParam(e, destination, c, p, v, flags);
        }
}

void InPatchPostRecallProc(CElement **e, LibParamRec *r, std::uint32_t flags, bool, bool fromRecall)
{
    PatchPostRecall(e, r, flags, fromRecall, true);
}

void OutPatchPostRecallProc(CElement **e, LibParamRec *r, std::uint32_t flags, bool, bool fromRecall)
{
    PatchPostRecall(e, r, flags, fromRecall, false);
}

void InChPostRecallProc(CElement **e, LibParamRec *r, std::uint32_t flags, bool, bool)
{
    CLibraryBase *lib = Library(e, kLibChannel);
    const std::uint32_t ch = r->channel;
    writeParam(e, kInputPan, ch, P_kInputPan::kPanMode, ExtraWord(lib, 0), flags);
    writeParam(e, kInputAttenuator, ch, 0, ExtraWord(lib, 1), flags);
    writeParam(e, kInputDelay, ch, 1, ExtraWord(lib, 2), flags);
    // Only entry 0 gets this extra handling.
    if (r->number == 0) {
        // Preference 20 set to 1 puts the fader at unity.
        if (readParam(e, kSetupPreference, 20, P_kSetupPreference::kPreference) == 1)
            SetRecall(e, kInputFader, ch, 0, NS_FaderLaw::kUnityLevel, flags);
        // A paired channel is panned to the pan minimum when even and to the maximum when odd,
        // e.g. channel 5 gets the maximum.
        if (readParam(e, kInputPair, ch, 0) == 1) {
            CElement *pan = e[kInputPan];
            const std::int32_t v = (ch & 1) ? pan->GetIndParamMax(P_kInputPan::kChannelPan, ch)
                                            : pan->GetIndParamMin(P_kInputPan::kChannelPan, ch);
            SetRecall(e, kInputPan, ch, P_kInputPan::kChannelPan, v, flags);
        }
        for (std::uint32_t m = 0; m < e[kMixType]->GetNumChannels(); ++m)
            if (readParam(e, kMixType, m, 0) == 1)
                SetRecall(e, kInputToMix, ch, P_kInputToMix::kMix1On + 3 * m, 0, flags);
    }
    // The groups are rejoined last, after extra words 0 to 2 have been read.
    JoinLink(e, lib, r, kInputCompLink, 3, flags);
    JoinLink(e, lib, r, kInputEQLink, 4, flags);
}

void OutChPostRecallProc(CElement **e, LibParamRec *r, std::uint32_t flags, bool, bool)
{
    OutVariant v;
    if (!OutElements(r->variant, &v))
        return;
    CLibraryBase *lib = Library(e, kLibOutChannel);
    writeParam(e, v.delay, r->channel, 1, ExtraWord(lib, 0), flags);
    JoinLink(e, lib, r, v.compLink, 1, flags);
    JoinLink(e, lib, r, v.eqLink, 2, flags);
}

void OutEQPostRecallProc(CElement **e, LibParamRec *r, std::uint32_t flags, bool undo, bool fromRecall)
{
    // Runs only on a non-undo recall into a non-matrix variant of an entry stored from a matrix
    // (1); variant 0 uses kMixEQ and any other kStereoEQ, and params 23 to 42 go back to their
    // defaults.
    if (Guarded(r, fromRecall) || undo || r->variant == 1 || r->storedVariant != 1)
        return;
    const std::uint32_t eq = r->variant == 0 ? kMixEQ : kStereoEQ;
    for (std::uint32_t p = 23; p <= 42 && p < e[eq]->GetNumParams(); ++p)
        SetRecall(e, eq, r->channel, p, e[eq]->GetIndParamDefault(p), flags);
}

void EffectPostRecallProc(CElement **e, LibParamRec *r, std::uint32_t flags, bool, bool fromRecall)
{
    if (Guarded(r, fromRecall))
        return;
    // Copies from channel 10 of kBackupLibraryTitle into the effect, the same direction that
    // EffectPreStoreProc uses.
    for (std::uint32_t p = 0; p < 4; ++p)
        SetRecall(e, kEffect, r->channel, p, readParam(e, kBackupLibraryTitle, 10, p), flags);
}

void HAPostRecallProc(CElement **e, LibParamRec *r, std::uint32_t flags, bool, bool fromRecall)
{
    if (Guarded(r, fromRecall))
        return;
    const std::uint32_t units = e[kXR412Setup]->GetNumChannels();
    // Entry 0 never posts the port event.
    if (r->number != 0) {
        std::uint32_t moved = 0;
        // Bit u is set for each unit whose port saved in kXR412Setup differs from the live setup;
        // only units 0 to 31 fit the mask.
        for (std::uint32_t u = 0; u < units && u < 32; ++u)
            if (readParam(e, kXR412Setup, u, P_kXR412Setup::kXR412Port) !=
                readParam(e, kSetupXR412, u, P_kSetupXR412::kXR412Port))
                moved |= 1u << u;
        CMixerMemory *mixer = e[0]->GetMixer();
        // Posted only when some unit moved and callbacks are enabled; element carries the entry
        // number and param the mask.
        if (moved && e[0]->GetCallbackEnable())
            mixer->PostEvent(flags, {.event = kEventHeadAmpPorts, .mixer = mixer, .word2 = std::int32_t(kLibHA),
                                     .element = r->number, .param = moved});
    }
    // After this copy, kXR412Setup matches kSetupXR412, the same copy HAPreStoreProc makes.
    CopyEvery(e, kSetupXR412, kXR412Setup, flags, true);
    CElement *ha = e[kXR412];
    for (std::uint32_t u = 0; u < ha->GetNumChannels(); ++u) {
        // Only units whose setup type is 2 get their gains snapped.
        if (readParam(e, kSetupXR412Type, u, P_kSetupXR412Type::kXR412Type) != 2)
            continue;
        for (std::uint32_t p = P_kXR412::kXR412Gain1; p <= P_kXR412::kXR412Gain8; ++p) {
            const std::int32_t g = readParam(e, kXR412, u, p);
            // Gains already on a multiple of 6 stay; e.g. 10 becomes 12 and 13 becomes 18 before
            // the clamp.
            if (g % 6 == 0)
                continue;
            // Rounded up to the unit's 6 dB steps, and kept inside the gain range.
            std::int32_t v = (g / 6) * 6 + 6;
            std::int32_t lo, hi;
            ha->GetIndParamMinMax(&lo, &hi, p, u);
            if (v > hi)
                v = hi;
            if (v < lo)
                v = lo;
            writeParam(e, kXR412, u, p, v, flags);
        }
    }
    CLibraryBase *lib = Library(e, kLibHA);
    if (const std::uint8_t *extra = lib ? lib->GetExtraBufferAddr() : nullptr)
        for (std::uint32_t u = 0; u < ha->GetNumChannels() && u < lib->GetExtraBufferSize(); ++u)
            writeParam(e, kXR412, u, P_kXR412::kXR412Type, extra[u], flags);
    // One-based link as with patches; entries 200 and up write no link.
    if (r->number < 200)
        writeParam(e, kSceneHALink, 0, P_kSceneHALink::kLinkNo, r->number + 1, LinkFlags(e, flags));
}

void TCEventPostRecallProc(CElement **e, LibParamRec *, std::uint32_t flags, bool, bool)
{
    // Clears the can-undo flag on TC event channels 0 and 1.
    for (std::uint32_t c = 0; c < 2; ++c)
        SetRecall(e, kSetupTCEventSetting, c, P_kSetupTCEventSetting::kTCEventCanUndo, 0, flags);
}

// These column procedures only mark EQ on dirty, without changing any value.
void InEQColPostRecallProc(CElement **e, LibParamRec *r, std::uint32_t, bool, bool) { MarkDirty(e, kInputEQ, r->channel, P_kInputEQ::kEQOn); }
void MixEQColPostRecallProc(CElement **e, LibParamRec *r, std::uint32_t, bool, bool) { MarkDirty(e, kMixEQ, r->channel, P_kMixEQ::kEQOn); }
void MatrixEQColPostRecallProc(CElement **e, LibParamRec *r, std::uint32_t, bool, bool) { MarkDirty(e, kMatrixEQ, r->channel, P_kMatrixEQ::kEQOn); }
void StereoEQColPostRecallProc(CElement **e, LibParamRec *r, std::uint32_t, bool, bool) { MarkDirty(e, kStereoEQ, r->channel, P_kStereoEQ::kEQOn); }

void EffectColPostRecallProc(CElement **e, LibParamRec *r, std::uint32_t, bool, bool)
{
    // Marks the effect's four params dirty without changing them.
    for (std::uint32_t p = 0; p < 4; ++p)
        MarkDirty(e, kEffect, r->channel, p);
}

} // namespace NS_Procs
