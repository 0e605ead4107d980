// Scene entry attributes: links, comment, MIDI message, date and time, GPI, remote transport and recall-safe master.
#include "console/engine/clibrarybase.h"

#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"

#include <cstring>
#include <optional>

using namespace NS_Engine;
using namespace NS_LibraryStore;
using namespace NS_LibMap;

namespace {

// Restores the scene elements' address and the switches an attribute call changed.
class SceneRedirect
{
public:
    // Saves the mixer's recalling switch and whether kCtxForceCurrent was already set, then points
    // the scene elements at data and turns both switches on, so element reads and writes made
    // while this object lives go to that record instead of the live scene.
    SceneRedirect(CMixerMemory *mixer, std::uint8_t *data) : m_mixer(mixer)
    {
        m_recalling = mixer->GetRecalling();
        m_force = mixer->Context().flags & kCtxForceCurrent;
        mixer->SetSceneAlternativeAddress(data);
        mixer->SetRecalling(true);
        mixer->Context().flags |= kCtxForceCurrent;
    }
    // The address is put back to GetSceneBase(), not to whatever address was set before
    // construction, so nesting two redirects leaves the inner one's exit pointing at the base. The
    // force flag is cleared only if this object set it.
    ~SceneRedirect()
    {
        m_mixer->SetSceneAlternativeAddress(m_mixer->GetSceneBase());
        m_mixer->SetRecalling(m_recalling);
        if (!m_force)
            m_mixer->Context().flags &= ~kCtxForceCurrent;
    }
    // A copy would run the destructor twice and restore the switches twice, the second time after
    // the first owner had already restored them.
    Q_DISABLE_COPY(SceneRedirect)

private:
    CMixerMemory *m_mixer;
    // Recalling switch as found on entry, put back on exit.
    bool m_recalling;
    // True when kCtxForceCurrent was already set on entry; the destructor then leaves it set.
    bool m_force;
};

} // namespace

// Writes count element parameters into one library entry. The current scene is written live, with
// no checksum and no event. A stored entry that is not a preset is written through a redirect into
// its slot, then its checksum is refreshed. A preset entry is written live, as the current scene.
// Every entry other than the current one posts event with mask, entry, w4 and w5.
std::int32_t CLibraryBase::SetAttribute(std::uint16_t entry, const AttrWrite *writes, std::uint32_t count,
                                        std::uint32_t mask, std::uint32_t event, std::uint32_t w4, std::uint32_t w5,
                                        bool readOnlyTest)
{
    if (!IsSceneStore() || !m_initialized)
        return kNotAvailable;
    const bool current = entry == kCurrentData;
    // With readOnlyTest set, the first m_roMax - m_min + 1 entry numbers are refused. For example,
    // m_min 0 and m_roMax 1 refuse entries 0 and 1. The current scene passes this test.
    if (readOnlyTest && !current && entry < std::uint32_t(m_roMax - m_min + 1))
        return kOutOfRange;
    if (!current) {
        if (entry > m_max)
            return kOutOfRange;
        if (!HasValidData(entry, false))
            return kNotAvailable;
    }
    // The read-only scene is never written: its attributes that may change live in the current scene.
    const bool stored = !current && !IsPreset(entry);
    {
        // The redirect is built only for stored entries, and its destructor runs at the end of
        // this block, before SetCheckSum. The checksum is therefore taken with the scene address
        // and the switches already restored.
        std::optional<SceneRedirect> redirect; // on the stack: the attribute write allocates nothing
        if (stored)
            redirect.emplace(m_mixer, StorageSlot(entry) + kHeaderSize);
        for (std::uint32_t i = 0; i < count; ++i) {
            // An element number with no element is skipped silently, so a partly unknown write
            // list still returns kDone.
            if (CElement *e = ElementAt(writes[i].element))
                e->SetIndParamAndDirty(writes[i].channel, writes[i].param, writes[i].value, mask, kPreviewAutomatic);
        }
    }
    // Preset and current writes change no slot, so no checksum is recomputed for them.
    if (stored)
        SetCheckSum(entry);
    // Events are posted for preset entries as well as stored ones.
    if (!current)
        PostEvent(event, mask, entry, w4, w5);
    return kDone;
}

// Fills reads[i].value for each request from the current scene, a preset record or a stored slot.
// Every value is zeroed first, so any early error, and any element number with no element, reads
// as 0.
std::int32_t CLibraryBase::GetAttribute(std::uint16_t entry, AttrWrite *reads, std::uint32_t count,
                                        bool presetFromRecord)
{
    for (std::uint32_t i = 0; i < count; ++i)
        reads[i].value = 0;
    if (!IsSceneStore() || !m_initialized)
        return kNotAvailable;
    // The current scene is read straight from the live elements, with no range or validity check.
    if (entry == kCurrentData) {
        for (std::uint32_t i = 0; i < count; ++i)
            if (const CElement *e = ElementAt(reads[i].element))
                reads[i].value = e->GetIndParamCore(reads[i].channel, reads[i].param, kPreviewAutomatic);
        return kDone;
    }
    if (entry > m_max)
        return kOutOfRange;
    if (!HasValidData(entry, false))
        return kNotAvailable;
    // For a preset with presetFromRecord set, each value is pulled from the entry's own record by
    // ExtractIndParam. A preset without that flag falls through and is read from its storage slot
    // like any stored entry.
    if (IsPreset(entry) && presetFromRecord) {
        for (std::uint32_t i = 0; i < count; ++i)
            ExtractIndParam(entry, reads[i].element, reads[i].param, reads[i].channel, &reads[i].value);
        return kDone;
    }
    std::uint8_t *r = StorageSlot(entry);
    if (!r)
        return kNotAvailable;
    // The redirect lives until the function returns, so every read below sees the slot's data, and
    // the switches are restored only after the last read.
    SceneRedirect redirect(m_mixer, r + kHeaderSize);
    for (std::uint32_t i = 0; i < count; ++i)
        if (const CElement *e = ElementAt(reads[i].element))
            reads[i].value = e->GetIndParamCore(reads[i].channel, reads[i].param, kPreviewAutomatic);
    return kDone;
}

// Writes parameters into a caller-owned scene record rather than a library slot. No event is
// posted and no read-only test is made. The record must be at least m_variants[0].size bytes,
// because the elements address the whole layout through the redirect.
std::int32_t CLibraryBase::SetBufferAttribute(void *record, std::uint32_t size, const AttrWrite *writes,
                                              std::uint32_t count, std::uint32_t mask)
{
    if (!IsSceneStore() || !m_initialized)
        return kNotAvailable;
    if (!record)
        return kOutOfRange;
    // The scene elements address the whole record through the redirect, and the checksum ends it.
    if (size < m_variants[0].size)
        return kWrongSize;
    {
        // The inner block ends the redirect before WriteCheckSum, so the checksum is written over
        // the finished record with the mixer already pointing back at its scene base.
        SceneRedirect redirect(m_mixer, static_cast<std::uint8_t *>(record) + kHeaderSize);
        for (std::uint32_t i = 0; i < count; ++i)
            if (CElement *e = ElementAt(writes[i].element))
                e->SetIndParamAndDirty(writes[i].channel, writes[i].param, writes[i].value, mask, kPreviewAutomatic);
    }
    // Only the first m_variants[0].size bytes are covered, even when the caller passes a larger
    // size.
    WriteCheckSum(static_cast<std::uint8_t *>(record), m_variants[0].size);
    return kDone;
}

// Reads parameters from a caller-owned scene record. As in GetAttribute, values are zeroed before
// any check, so a null record or a short size leaves them 0.
std::int32_t CLibraryBase::GetBufferAttribute(void *record, std::uint32_t size, AttrWrite *reads, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
        reads[i].value = 0;
    if (!IsSceneStore() || !m_initialized)
        return kNotAvailable;
    if (!record)
        return kOutOfRange;
    if (size < m_variants[0].size)
        return kWrongSize;
    SceneRedirect redirect(m_mixer, static_cast<std::uint8_t *>(record) + kHeaderSize);
    for (std::uint32_t i = 0; i < count; ++i)
        if (const CElement *e = ElementAt(reads[i].element))
            reads[i].value = e->GetIndParamCore(reads[i].channel, reads[i].param, kPreviewAutomatic);
    return kDone;
}

// Sends a write to a caller buffer or to a library entry. For buffers, event, w4, w5 and
// readOnlyTest are dropped, because SetBufferAttribute neither posts events nor tests read-only
// entries.
std::int32_t CLibraryBase::PutAttribute(AttrPlace at, const AttrWrite *writes, std::uint32_t count,
                                       std::uint32_t mask, std::uint32_t event, std::uint32_t w4, std::uint32_t w5,
                                       bool readOnlyTest)
{
    if (at.buffer)
        return SetBufferAttribute(at.record, at.size, writes, count, mask);
    return SetAttribute(at.entry, writes, count, mask, event, w4, w5, readOnlyTest);
}

// Read counterpart of PutAttribute. presetFromRecord only matters for library entries.
std::int32_t CLibraryBase::FetchAttribute(AttrPlace at, AttrWrite *reads, std::uint32_t count, bool presetFromRecord)
{
    if (at.buffer)
        return GetBufferAttribute(at.record, at.size, reads, count);
    return GetAttribute(at.entry, reads, count, presetFromRecord);
}

// --- Links ---------------------------------------------------------------------------------------

std::int32_t CLibraryBase::PutLink(AttrPlace at, std::uint32_t element, std::uint16_t lib, std::uint16_t number,
                                   bool on, std::uint32_t mask, std::uint32_t event)
{
    if (!IsSceneStore())
        return kNotAvailable;
    // With no library table the limit is 0, so only number 0 is accepted. Otherwise numbers up to
    // one past the target library's maximum pass. For example, a maximum of 99 accepts 0 to 100.
    const CLibraryBase *target = m_mixer->GetLibraries() ? m_mixer->GetLibraries()[lib] : nullptr;
    const std::uint32_t limit = target ? std::uint32_t(target->GetLibNumMax()) + 1 : 0;
    if (number > limit)
        return kOutOfRange;
    // Link state is two parameters of one element: the on switch and the linked entry number, both
    // on channel 0. The event carries them as w4 and w5.
    const AttrWrite w[2] = {{element, P_kSceneInPatchLink::kLinkOn, 0, on ? 1 : 0},
                            {element, P_kSceneInPatchLink::kLinkNo, 0, number}};
    return PutAttribute(at, w, 2, mask, event, on ? 1 : 0, number);
}

std::int32_t CLibraryBase::FetchLink(AttrPlace at, std::uint32_t element, std::uint16_t *number, bool *on)
{
    // presetFromRecord is true, so a preset entry reports the link stored in its own record rather
    // than in its slot.
    AttrWrite r[2] = {{element, P_kSceneInPatchLink::kLinkOn, 0, 0}, {element, P_kSceneInPatchLink::kLinkNo, 0, 0}};
    const std::int32_t res = FetchAttribute(at, r, 2, true);
    // The outputs are written even on failure, and then hold the zeros the fetch started with.
    if (number) *number = std::uint16_t(r[1].value);
    if (on) *on = r[0].value != 0;
    return res;
}

// Each link wrapper binds one scene element, the library its number refers to and its event. The
// buffer forms pass mask and event 0, which PutAttribute ignores for buffers anyway.
std::int32_t CLibraryBase::SetInPatch(std::uint16_t e, std::uint16_t n, bool on, std::uint32_t m)
{ return PutLink(AttrPlace::Entry(e), kSceneInPatchLink, kLibInPatch, n, on, m, kEvInPatch); }
std::int32_t CLibraryBase::GetInPatch(std::uint16_t e, std::uint16_t *n, bool *on) { return FetchLink(AttrPlace::Entry(e), kSceneInPatchLink, n, on); }
std::int32_t CLibraryBase::SetOutPatch(std::uint16_t e, std::uint16_t n, bool on, std::uint32_t m)
{ return PutLink(AttrPlace::Entry(e), kSceneOutPatchLink, kLibOutPatch, n, on, m, kEvOutPatch); }
std::int32_t CLibraryBase::GetOutPatch(std::uint16_t e, std::uint16_t *n, bool *on) { return FetchLink(AttrPlace::Entry(e), kSceneOutPatchLink, n, on); }
std::int32_t CLibraryBase::SetHALink(std::uint16_t e, std::uint16_t n, bool on, std::uint32_t m)
{ return PutLink(AttrPlace::Entry(e), kSceneHALink, kLibHA, n, on, m, kEvHALink); }
std::int32_t CLibraryBase::GetHALink(std::uint16_t e, std::uint16_t *n, bool *on) { return FetchLink(AttrPlace::Entry(e), kSceneHALink, n, on); }
std::int32_t CLibraryBase::SetBufferInPatch(void *r, std::uint16_t n, bool on) { return PutLink(AttrPlace::Buffer(r), kSceneInPatchLink, kLibInPatch, n, on, 0, 0); }
std::int32_t CLibraryBase::GetBufferInPatch(void *r, std::uint16_t *n, bool *on) { return FetchLink(AttrPlace::Buffer(r), kSceneInPatchLink, n, on); }
std::int32_t CLibraryBase::SetBufferOutPatch(void *r, std::uint16_t n, bool on) { return PutLink(AttrPlace::Buffer(r), kSceneOutPatchLink, kLibOutPatch, n, on, 0, 0); }
std::int32_t CLibraryBase::GetBufferOutPatch(void *r, std::uint16_t *n, bool *on) { return FetchLink(AttrPlace::Buffer(r), kSceneOutPatchLink, n, on); }
std::int32_t CLibraryBase::SetBufferHALink(void *r, std::uint16_t n, bool on) { return PutLink(AttrPlace::Buffer(r), kSceneHALink, kLibHA, n, on, 0, 0); }
std::int32_t CLibraryBase::GetBufferHALink(void *r, std::uint16_t *n, bool *on) { return FetchLink(AttrPlace::Buffer(r), kSceneHALink, n, on); }
std::int32_t CLibraryBase::SetBufferInPatch(void *r, std::uint32_t s, std::uint16_t n, bool on) { return PutLink(AttrPlace::Buffer(r, s), kSceneInPatchLink, kLibInPatch, n, on, 0, 0); }
std::int32_t CLibraryBase::GetBufferInPatch(void *r, std::uint32_t s, std::uint16_t *n, bool *on) { return FetchLink(AttrPlace::Buffer(r, s), kSceneInPatchLink, n, on); }
std::int32_t CLibraryBase::SetBufferOutPatch(void *r, std::uint32_t s, std::uint16_t n, bool on) { return PutLink(AttrPlace::Buffer(r, s), kSceneOutPatchLink, kLibOutPatch, n, on, 0, 0); }
std::int32_t CLibraryBase::GetBufferOutPatch(void *r, std::uint32_t s, std::uint16_t *n, bool *on) { return FetchLink(AttrPlace::Buffer(r, s), kSceneOutPatchLink, n, on); }
std::int32_t CLibraryBase::SetBufferHALink(void *r, std::uint32_t s, std::uint16_t n, bool on) { return PutLink(AttrPlace::Buffer(r, s), kSceneHALink, kLibHA, n, on, 0, 0); }
std::int32_t CLibraryBase::GetBufferHALink(void *r, std::uint32_t s, std::uint16_t *n, bool *on) { return FetchLink(AttrPlace::Buffer(r, s), kSceneHALink, n, on); }

// --- Comment -------------------------------------------------------------------------------------

namespace {
// The comment as eight words of four characters, blank-padded to 32.
void commentWords(const char *text, std::uint32_t length, std::int32_t *words)
{
    // The 32 characters are built in a local array first, so text is never read at or beyond
    // length.
    char c[32];
    for (std::uint32_t i = 0; i < 32; ++i)
        c[i] = i < length && text[i] ? text[i] : ' ';
    // Characters after a terminator are blanks as well.
    for (std::uint32_t i = 0; i < 32 && i < length; ++i)
        if (!text[i]) {
            // This catches a NUL inside length that is followed by more non-NUL characters. The
            // first loop would have copied those characters, and here they become blanks.
            for (std::uint32_t j = i; j < 32; ++j)
                c[j] = ' ';
            break;
        }
    // Big-endian packing: the first character of each group of four is the top byte. For example,
    // "AB" with length 2 gives words[0] = 'A'<<24 | 'B'<<16 | ' '<<8 | ' ', and words[1] to
    // words[7] are all blanks.
    for (std::uint32_t w = 0; w < 8; ++w)
        words[w] = std::int32_t(std::uint32_t(std::uint8_t(c[4 * w])) << 24 | std::uint32_t(std::uint8_t(c[4 * w + 1])) << 16
                                | std::uint32_t(std::uint8_t(c[4 * w + 2])) << 8 | std::uint8_t(c[4 * w + 3]));
}

// Unpacks eight words back into 32 characters, top byte first. out needs 33 bytes. Blank padding
// is kept, and a zero byte inside a word ends the C string early.
void commentText(const std::int32_t *words, char *out)
{
    for (std::uint32_t w = 0; w < 8; ++w) {
        const std::uint32_t v = std::uint32_t(words[w]);
        out[4 * w] = char(v >> 24);
        out[4 * w + 1] = char(v >> 16);
        out[4 * w + 2] = char(v >> 8);
        out[4 * w + 3] = char(v);
    }
    // Terminates the text after the 32 unpacked characters.
    out[32] = 0;
}
} // namespace

std::int32_t CLibraryBase::PutComment(AttrPlace at, const char *text, std::uint32_t length, std::uint32_t mask)
{
    if (!IsSceneStore())
        return kNotAvailable;
    // Texts longer than 32 are refused rather than cut. Length 0 is accepted and stores 32 blanks.
    if (!text || length > 32)
        return kOutOfRange;
    std::int32_t words[8];
    commentWords(text, length, words);
    AttrWrite w[8];
    for (std::uint32_t i = 0; i < 8; ++i)
        w[i] = {kSceneComment, i, 0, words[i]};
    return PutAttribute(at, w, 8, mask, kEvComment, 0, 0);
}

std::int32_t CLibraryBase::FetchComment(AttrPlace at, char *out)
{
    AttrWrite r[8];
    for (std::uint32_t i = 0; i < 8; ++i)
        r[i] = {kSceneComment, i, 0, 0};
    // On failure the words are still zero, so out becomes 32 NULs, an empty string.
    const std::int32_t res = FetchAttribute(at, r, 8, true);
    std::int32_t words[8];
    for (std::uint32_t i = 0; i < 8; ++i)
        words[i] = r[i].value;
    if (out)
        commentText(words, out);
    return res;
}

std::int32_t CLibraryBase::SetComment(std::uint16_t entry, const char *text, std::uint32_t length, std::uint32_t mask)
{
    return PutComment(AttrPlace::Entry(entry), text, length, mask);
}

std::int32_t CLibraryBase::GetComment(std::uint16_t entry, char *out)
{
    return FetchComment(AttrPlace::Entry(entry), out);
}

std::int32_t CLibraryBase::SetBufferComment(void *record, const char *text, std::uint32_t length)
{
    return PutComment(AttrPlace::Buffer(record), text, length, 0);
}

std::int32_t CLibraryBase::GetBufferComment(void *record, char *out)
{
    return FetchComment(AttrPlace::Buffer(record), out);
}

std::int32_t CLibraryBase::SetBufferComment(void *record, std::uint32_t size, const char *text, std::uint32_t length)
{
    return PutComment(AttrPlace::Buffer(record, size), text, length, 0);
}

std::int32_t CLibraryBase::GetBufferComment(void *record, std::uint32_t size, char *out)
{
    return FetchComment(AttrPlace::Buffer(record, size), out);
}

// --- MIDI message --------------------------------------------------------------------------------

std::int32_t CLibraryBase::PutMIDIMessage(AttrPlace at, const std::uint16_t *words, bool transmitOn, std::uint32_t mask)
{
    if (!IsSceneStore())
        return kNotAvailable;
    if (!words)
        return kOutOfRange;
    // Twenty message words go in as channels 0 to 19 of a single parameter, and the transmit
    // switch is a separate element. words must hold at least 20 values.
    AttrWrite w[21];
    for (std::uint32_t i = 0; i < 20; ++i)
        w[i] = {kSceneMIDIMessage, P_kSceneMIDIMessage::kMIDIMessage, i, words[i]};
    w[20] = {kSceneMIDITx, P_kSceneMIDITx::kMIDITxOn, 0, transmitOn ? 1 : 0};
    // The event carries 40 as w4 and the transmit switch as w5.
    return PutAttribute(at, w, 21, mask, kEvMIDIMessage, 40, transmitOn ? 1 : 0);
}

std::int32_t CLibraryBase::FetchMIDIMessage(AttrPlace at, std::uint16_t *words, bool *transmitOn)
{
    AttrWrite r[21];
    for (std::uint32_t i = 0; i < 20; ++i)
        r[i] = {kSceneMIDIMessage, P_kSceneMIDIMessage::kMIDIMessage, i, 0};
    r[20] = {kSceneMIDITx, P_kSceneMIDITx::kMIDITxOn, 0, 0};
    const std::int32_t res = FetchAttribute(at, r, 21, true);
    // A null words pointer skips the copy but still lets transmitOn be filled.
    for (std::uint32_t i = 0; words && i < 20; ++i)
        words[i] = std::uint16_t(r[i].value);
    if (transmitOn)
        *transmitOn = r[20].value != 0;
    return res;
}

std::int32_t CLibraryBase::SetMIDIMessage(std::uint16_t entry, const std::uint16_t *words, bool transmitOn,
                                          std::uint32_t mask)
{
    return PutMIDIMessage(AttrPlace::Entry(entry), words, transmitOn, mask);
}

std::int32_t CLibraryBase::GetMIDIMessage(std::uint16_t entry, std::uint16_t *words, bool *transmitOn)
{
    return FetchMIDIMessage(AttrPlace::Entry(entry), words, transmitOn);
}

std::int32_t CLibraryBase::SetBufferMIDIMessage(void *record, const std::uint16_t *words, bool transmitOn,
                                                std::uint32_t mask)
{
    return PutMIDIMessage(AttrPlace::Buffer(record), words, transmitOn, mask);
}

std::int32_t CLibraryBase::GetBufferMIDIMessage(void *record, std::uint16_t *words, bool *transmitOn)
{
    return FetchMIDIMessage(AttrPlace::Buffer(record), words, transmitOn);
}

std::int32_t CLibraryBase::SetBufferMIDIMessage(void *record, std::uint32_t size, const std::uint16_t *words,
                                                bool transmitOn, std::uint32_t mask)
{
    return PutMIDIMessage(AttrPlace::Buffer(record, size), words, transmitOn, mask);
}

std::int32_t CLibraryBase::GetBufferMIDIMessage(void *record, std::uint32_t size, std::uint16_t *words,
                                                bool *transmitOn)
{
    return FetchMIDIMessage(AttrPlace::Buffer(record, size), words, transmitOn);
}

// --- Date and time -------------------------------------------------------------------------------

std::int32_t CLibraryBase::PutDateTime(AttrPlace at, const DateTimeRecord &dt, std::uint32_t mask)
{
    // Each of the six date-time bytes is channel i of one parameter.
    AttrWrite w[6];
    for (std::uint32_t i = 0; i < 6; ++i)
        w[i] = {kSceneDateTime, P_kSceneDateTime::kDateTime, i, dt.b[i]};
    // The event packs bytes 0 to 2 into w4 and bytes 3 to 5 into w5, first byte highest. For
    // example, b = {1,2,3,4,5,6} gives w4 0x010203 and w5 0x040506. readOnlyTest is passed
    // explicitly as false.
    return PutAttribute(at, w, 6, mask, kEvDateTime, std::uint32_t(dt.b[0]) << 16 | std::uint32_t(dt.b[1]) << 8 | dt.b[2],
                        std::uint32_t(dt.b[3]) << 16 | std::uint32_t(dt.b[4]) << 8 | dt.b[5], false);
}

std::int32_t CLibraryBase::FetchDateTime(AttrPlace at, DateTimeRecord *dt)
{
    AttrWrite r[6];
    for (std::uint32_t i = 0; i < 6; ++i)
        r[i] = {kSceneDateTime, P_kSceneDateTime::kDateTime, i, 0};
    // presetFromRecord is false here, unlike links and comments. Preset entries reached through
    // GetDateTime are redirected to the current scene before this point.
    const std::int32_t res = FetchAttribute(at, r, 6, false);
    for (std::uint32_t i = 0; dt && i < 6; ++i)
        dt->b[i] = std::uint8_t(r[i].value);
    return res;
}

std::int32_t CLibraryBase::SetDateTime(std::uint16_t entry, const DateTimeRecord &dt, std::uint32_t mask)
{
    return PutDateTime(AttrPlace::Entry(entry), dt, mask);
}

// Only a preset within range is mapped to kCurrentData. An entry above m_max keeps its number, so
// FetchDateTime still returns kOutOfRange for it.
std::int32_t CLibraryBase::GetDateTime(std::uint16_t entry, DateTimeRecord *dt)
{
    // The read-only scene's date is the current scene's.
    return FetchDateTime(AttrPlace::Entry(IsPreset(entry) && entry <= m_max ? kCurrentData : entry), dt);
}

std::int32_t CLibraryBase::SetBufferDateTime(void *record, const DateTimeRecord &dt)
{
    return PutDateTime(AttrPlace::Buffer(record), dt, 0);
}

std::int32_t CLibraryBase::GetBufferDateTime(void *record, DateTimeRecord *dt)
{
    return FetchDateTime(AttrPlace::Buffer(record), dt);
}

std::int32_t CLibraryBase::SetBufferDateTime(void *record, std::uint32_t size, const DateTimeRecord &dt)
{
    return PutDateTime(AttrPlace::Buffer(record, size), dt, 0);
}

std::int32_t CLibraryBase::GetBufferDateTime(void *record, std::uint32_t size, DateTimeRecord *dt)
{
    return FetchDateTime(AttrPlace::Buffer(record, size), dt);
}

// --- GPI out, remote transport, recall-safe master -------------------------------------------------

namespace {
// Upper limit of one element parameter. A missing element gives 0, so only value 0 then passes the
// callers' range checks.
std::int32_t paramMax(CMixerMemory *mixer, std::uint32_t element, std::uint32_t param)
{
    const CElement *e = mixer->GetElement(element);
    return e ? e->GetIndParamMaxCore(param) : 0;
}
} // namespace

std::int32_t CLibraryBase::PutGPIOut(AttrPlace at, std::uint16_t port, std::uint16_t value, std::uint32_t mask)
{
    if (!IsSceneStore())
        return kNotAvailable;
    // Ports 0 to 11 are accepted. The port doubles as the channel of the single GPI parameter and
    // as w4 of the event.
    if (port >= 12 || value > paramMax(m_mixer, kSceneGPIOut, P_kSceneGPIOut::kGPIOut))
        return kOutOfRange;
    const AttrWrite w{kSceneGPIOut, P_kSceneGPIOut::kGPIOut, port, value};
    return PutAttribute(at, &w, 1, mask, kEvGPIOut, port, value);
}

std::int32_t CLibraryBase::FetchGPIOut(AttrPlace at, std::uint16_t port, std::uint16_t *value)
{
    // The output is cleared before the port check, so a refused port also reads as 0.
    if (value)
        *value = 0;
    if (port >= 12)
        return kOutOfRange;
    AttrWrite r{kSceneGPIOut, P_kSceneGPIOut::kGPIOut, port, 0};
    const std::int32_t res = FetchAttribute(at, &r, 1, false);
    if (value)
        *value = std::uint16_t(r.value);
    return res;
}

std::int32_t CLibraryBase::SetGPIOutControl(std::uint16_t entry, std::uint16_t port, std::uint16_t value, std::uint32_t mask)
{
    return PutGPIOut(AttrPlace::Entry(entry), port, value, mask);
}

std::int32_t CLibraryBase::GetGPIOutControl(std::uint16_t entry, std::uint16_t port, std::uint16_t *value)
{
    return FetchGPIOut(AttrPlace::Entry(entry), port, value);
}

std::int32_t CLibraryBase::SetBufferGPIOutControl(void *record, std::uint16_t port, std::uint16_t value)
{
    return PutGPIOut(AttrPlace::Buffer(record), port, value, 0);
}

std::int32_t CLibraryBase::GetBufferGPIOutControl(void *record, std::uint16_t port, std::uint16_t *value)
{
    return FetchGPIOut(AttrPlace::Buffer(record), port, value);
}

std::int32_t CLibraryBase::SetBufferGPIOutControl(void *record, std::uint32_t size, std::uint16_t port,
                                                  std::uint16_t value)
{
    return PutGPIOut(AttrPlace::Buffer(record, size), port, value, 0);
}

std::int32_t CLibraryBase::GetBufferGPIOutControl(void *record, std::uint32_t size, std::uint16_t port,
                                                  std::uint16_t *value)
{
    return FetchGPIOut(AttrPlace::Buffer(record, size), port, value);
}

std::int32_t CLibraryBase::PutRemoteTransport(AttrPlace at, std::uint16_t assign, std::uint16_t transport,
                                              std::uint32_t mask)
{
    if (!IsSceneStore())
        return kNotAvailable;
    // Both values are checked against their own parameter limits before anything is written. If
    // either is over its limit, neither is written.
    if (assign > paramMax(m_mixer, kSceneRemoteTransport, P_kSceneRemoteTransport::kRemoteAssign)
        || transport > paramMax(m_mixer, kSceneRemoteTransport, P_kSceneRemoteTransport::kRemoteTransport))
        return kOutOfRange;
    const AttrWrite w[2] = {{kSceneRemoteTransport, P_kSceneRemoteTransport::kRemoteAssign, 0, assign},
                            {kSceneRemoteTransport, P_kSceneRemoteTransport::kRemoteTransport, 0, transport}};
    return PutAttribute(at, w, 2, mask, kEvRemoteTransport, assign, transport);
}

std::int32_t CLibraryBase::FetchRemoteTransport(AttrPlace at, std::uint16_t *assign, std::uint16_t *transport)
{
    AttrWrite r[2] = {{kSceneRemoteTransport, P_kSceneRemoteTransport::kRemoteAssign, 0, 0},
                      {kSceneRemoteTransport, P_kSceneRemoteTransport::kRemoteTransport, 0, 0}};
    const std::int32_t res = FetchAttribute(at, r, 2, false);
    if (assign) *assign = std::uint16_t(r[0].value);
    if (transport) *transport = std::uint16_t(r[1].value);
    return res;
}

std::int32_t CLibraryBase::SetRemoteTransport(std::uint16_t entry, std::uint16_t assign, std::uint16_t transport,
                                              std::uint32_t mask)
{
    return PutRemoteTransport(AttrPlace::Entry(entry), assign, transport, mask);
}

std::int32_t CLibraryBase::GetRemoteTransport(std::uint16_t entry, std::uint16_t *assign, std::uint16_t *transport)
{
    return FetchRemoteTransport(AttrPlace::Entry(entry), assign, transport);
}

std::int32_t CLibraryBase::SetBufferRemoteTransport(void *record, std::uint16_t assign, std::uint16_t transport)
{
    return PutRemoteTransport(AttrPlace::Buffer(record), assign, transport, 0);
}

std::int32_t CLibraryBase::GetBufferRemoteTransport(void *record, std::uint16_t *assign, std::uint16_t *transport)
{
    return FetchRemoteTransport(AttrPlace::Buffer(record), assign, transport);
}

std::int32_t CLibraryBase::SetBufferRemoteTransport(void *record, std::uint32_t size, std::uint16_t assign,
                                                    std::uint16_t transport)
{
    return PutRemoteTransport(AttrPlace::Buffer(record, size), assign, transport, 0);
}

std::int32_t CLibraryBase::GetBufferRemoteTransport(void *record, std::uint32_t size, std::uint16_t *assign,
                                                    std::uint16_t *transport)
{
    return FetchRemoteTransport(AttrPlace::Buffer(record, size), assign, transport);
}

// Writes only the on switch. The mode parameter, which the fetch also reads, is left as it is. No
// IsSceneStore check is made here, because SetAttribute and SetBufferAttribute make it.
std::int32_t CLibraryBase::PutRecallSafeMaster(AttrPlace at, bool on, std::uint32_t mask)
{
    const AttrWrite w{kSceneRecallSafeMaster, P_kSceneRecallSafeMaster::kRecallSafeOn, 0, on ? 1 : 0};
    return PutAttribute(at, &w, 1, mask, kEvRecallSafeMaster, on ? 1 : 0, 0);
}

std::int32_t CLibraryBase::FetchRecallSafeMaster(AttrPlace at, bool *on, bool *mode)
{
    AttrWrite r[2] = {{kSceneRecallSafeMaster, P_kSceneRecallSafeMaster::kRecallSafeOn, 0, 0},
                      {kSceneRecallSafeMaster, P_kSceneRecallSafeMaster::kRecallSafeMode, 0, 0}};
    const std::int32_t res = FetchAttribute(at, r, 2, false);
    if (on) *on = r[0].value != 0;
    if (mode) *mode = r[1].value != 0;
    return res;
}

std::int32_t CLibraryBase::SetRecallSafeMaster(std::uint16_t entry, bool on, std::uint32_t mask)
{
    return PutRecallSafeMaster(AttrPlace::Entry(entry), on, mask);
}

// Discards the mode through a local, so callers that only want the switch pass one pointer.
std::int32_t CLibraryBase::GetRecallSafeMaster(std::uint16_t entry, bool *on)
{
    bool mode = false;
    return GetRecallSafeMaster(entry, on, &mode);
}

std::int32_t CLibraryBase::GetRecallSafeMaster(std::uint16_t entry, bool *on, bool *mode)
{
    // Both outputs start false, so every failure path below returns them false.
    if (on) *on = false;
    if (mode) *mode = false;
    // A preset entry within range answers with the element's default values and kDone, without
    // touching any record. Every other case, including errors, goes through the fetch and returns
    // its result.
    if (IsSceneStore() && m_initialized && entry != kCurrentData && entry <= m_max && IsPreset(entry)) {
        // The read-only scene answers the parameters' defaults.
        const CElement *e = ElementAt(kSceneRecallSafeMaster);
        // A missing element makes both answers false while still returning kDone.
        if (on) *on = e && e->GetIndParamDefault(P_kSceneRecallSafeMaster::kRecallSafeOn) != 0;
        if (mode) *mode = e && e->GetIndParamDefault(P_kSceneRecallSafeMaster::kRecallSafeMode) != 0;
        return kDone;
    }
    return FetchRecallSafeMaster(AttrPlace::Entry(entry), on, mode);
}

std::int32_t CLibraryBase::SetBufferRecallSafeMaster(void *record, bool on)
{
    return PutRecallSafeMaster(AttrPlace::Buffer(record), on, 0);
}

// Like GetRecallSafeMaster(entry, on), the mode is read into a local and dropped.
std::int32_t CLibraryBase::GetBufferRecallSafeMaster(void *record, bool *on)
{
    bool mode = false;
    return GetBufferRecallSafeMaster(record, on, &mode);
}

std::int32_t CLibraryBase::GetBufferRecallSafeMaster(void *record, bool *on, bool *mode)
{
    return FetchRecallSafeMaster(AttrPlace::Buffer(record), on, mode);
}

std::int32_t CLibraryBase::SetBufferRecallSafeMaster(void *record, std::uint32_t size, bool on)
{
    return PutRecallSafeMaster(AttrPlace::Buffer(record, size), on, 0);
}

std::int32_t CLibraryBase::GetBufferRecallSafeMaster(void *record, std::uint32_t size, bool *on, bool *mode)
{
    return FetchRecallSafeMaster(AttrPlace::Buffer(record, size), on, mode);
}
