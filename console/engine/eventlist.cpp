// The time-code event list: reading, editing, recalling and undoing events held in the setup elements.
#include "console/engine/eventlist.h"

#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/elementaccess_p.h"
#include "console/engine/librarymapnames_p.h"

#include <algorithm>
#include <new>
#include <vector>

using namespace NS_EventList;

namespace {

using namespace NS_LibMap;

// The four setup elements the list lives in. Channel 0 of the setting element and the first
// kMaxEvents channels of the valid and event elements hold the live list; channel 1 and the
// channels from kCopy on hold the single undo copy.
constexpr std::uint32_t kParamsElement = kSetupTCEventParams;
constexpr std::uint32_t kSettingElement = kSetupTCEventSetting;
constexpr std::uint32_t kValidElement = kSetupTCEventValid;
constexpr std::uint32_t kEventElement = kSetupTCEvent;
constexpr std::uint32_t kListEnable = P_kSetupTCEventParams::kTCEventListEnable;
constexpr std::uint32_t kValidParam = P_kSetupTCEventValid::kTCEventValid;
constexpr std::uint32_t kTimeParam = P_kSetupTCEvent::kTCEventTime;
constexpr std::uint32_t kSceneParam = P_kSetupTCEvent::kTCEventSceneNumber;
// The valid and event elements are therefore required to have at least 2 * kMaxEvents channels,
// which the List constructor checks.
constexpr std::uint32_t kCopy = kMaxEvents; // first channel of the undo copy

// Parameters of kSetupTCEventSetting.
namespace PS = P_kSetupTCEventSetting;
// Parameter indices of the setting element, copied as a whole between channel 0 and channel 1.
// kSettingCount assumes kWaiting is the highest of them, and the constructor requires that many
// parameters.
enum Setting : std::uint32_t {
    kNow = PS::kTCEventNow,
    kLast = PS::kTCEventLast,
    kNext = PS::kTCEventNext,
    kNextForTC = PS::kTCEventNextForTC,
    kNumValid = PS::kTCEventNumValid,
    kCanUndo = PS::kTCEventCanUndo,
    kWaiting = PS::kTCEventWaiting,
    kSettingCount = kWaiting + 1
};

constexpr std::uint32_t kAll = NS_Engine::kAllConsumers;
// Every consumer bit of kAll except 0x4; recall writes its settings and the library recall with
// this mask.
constexpr std::uint32_t kRecallMask = 0x1FFB;

// One list entry as stored. The word holds the kind in its top two bits and the time code or wait
// below them; scene is a stored scene number + 1, with 0 meaning no scene to recall.
struct Event
{
    std::uint32_t word;
    std::int32_t scene;
};

// The top two bits pick the kind, e.g. 0x80000005 gives 2, a wait. The form 1 answers -1 and reads
// as an empty record in mem_EventGet.
std::int32_t kindOf(std::uint32_t word)
{
    switch (word >> 30) {
    case 0: return kTimeCode;
    case 2: return kWait;
    case 3: return kSceneEvent;
    default: return -1;
    }
}

// The four elements of the list; every access is bounded by their real channel counts.
class List
{
public:
    // Leaves m_ok false when the mixer, any of the four elements or enough channels and parameters
    // is missing; every entry point checks ok() before touching the other members. Library 0 may
    // be null without making the list unusable.
    explicit List(CElement **elements)
    {
        CMixerMemory *m = NS_EngineAccess::mixerOf(elements);
        if (!m)
            return;
        m_params = m->GetElement(kParamsElement);
        m_setting = m->GetElement(kSettingElement);
        m_valid = m->GetElement(kValidElement);
        m_events = m->GetElement(kEventElement);
        m_scenes = m->GetLibrary(0);
        m_ok = m_params && m_setting && m_valid && m_events && m_setting->GetNumChannels() >= 2
               && m_setting->GetNumParams() >= kSettingCount && m_valid->GetNumChannels() >= 2 * kMaxEvents
               && m_events->GetNumChannels() >= 2 * kMaxEvents && m_events->GetNumParams() >= 2;
    }

    bool ok() const { return m_ok; }
    // 0 disables recalling; mem_EventRecall treats 2 and 1 differently.
    std::int32_t enable() const { return m_params->GetIndParamCore(0, kListEnable, kPreviewAutomatic); }
    std::uint32_t setting(Setting s, std::uint32_t ch = 0) const
    {
        return std::uint32_t(m_setting->GetIndParamCore(ch, s, kPreviewAutomatic));
    }
    // Writes only the live channel 0; undo channel 1 is written by saveUndo alone.
    void put(Setting s, std::uint32_t v, std::uint32_t mask = kAll)
    {
        m_setting->SetIndParamAndDirty(0, s, std::int32_t(v), mask, kPreviewAutomatic);
    }
    // Counts come from memory that documents and the console load: never more than the list holds.
    std::uint32_t count(std::uint32_t ch = 0) const { return std::min(setting(kNumValid, ch), kMaxEvents); }
    // Reads channel `i` directly, so callers keep `i` below count() or inside the undo copy.
    Event event(std::uint32_t i) const
    {
        return {std::uint32_t(m_events->GetIndParamCore(i, kTimeParam, kPreviewAutomatic)),
                m_events->GetIndParamCore(i, kSceneParam, kPreviewAutomatic)};
    }
    // The capacity of n + 1 covers the one event appendEvent inserts.
    std::vector<Event> events() const
    {
        std::vector<Event> l;
        const std::uint32_t n = count();
        l.reserve(n + 1);
        for (std::uint32_t i = 0; i < n; ++i)
            l.push_back(event(i));
        return l;
    }
    bool valid(std::uint32_t i) const { return m_valid->GetIndParamCore(i, kValidParam, kPreviewAutomatic) != 0; }
    void writeEvent(std::uint32_t i, const Event &e)
    {
        // Positions at or beyond kMaxEvents belong to the undo copy and are never written as live
        // events.
        if (i >= kMaxEvents)
            return; // the undo copy starts at channel 1000
        m_events->SetIndParamAndForceDirty(i, kTimeParam, std::int32_t(e.word), kAll);
        m_events->SetIndParamAndForceDirty(i, kSceneParam, e.scene, kAll);
    }
    // `force` selects SetIndParamAndForceDirty, which commit uses for positions the old list did
    // not have.
    void setValid(std::uint32_t i, bool on, bool force)
    {
        if (i >= kMaxEvents)
            return;
        if (force)
            m_valid->SetIndParamAndForceDirty(i, kValidParam, on ? 1 : 0, kAll);
        else
            m_valid->SetIndParamAndDirty(i, kValidParam, on ? 1 : 0, kAll, kPreviewAutomatic);
    }
    // Writes `list` from position `from` on as the new live list; the valid flags of positions the
    // old list did not have take the forced form, those beyond the new end are cleared.
    void commit(const std::vector<Event> &list, std::uint32_t from, std::uint32_t oldCount)
    {
        // The deferred undo copy is taken here, before the first write, so it still holds the old
        // list.
        flushUndo();
        const std::uint32_t n = std::min<std::uint32_t>(std::uint32_t(list.size()), kMaxEvents);
        // Positions below `from` are left alone, since the edit did not change them.
        for (std::uint32_t i = from; i < n; ++i) {
            writeEvent(i, list[i]);
            setValid(i, true, i >= oldCount);
        }
        // Example: old count 5, new list of 3 from 1 writes positions 1 and 2, clears the flags of
        // 3 and 4 and stores count 3.
        for (std::uint32_t i = n; i < oldCount; ++i)
            setValid(i, false, false);
        put(kNumValid, n);
    }

    // An edit that builds its new list on the heap saves the undo copy only just before its first
    // write, so that an edit that could not get that memory has changed nothing at all.
    void deferUndo() { m_undoPending = true; }
    // Saves at most once per deferUndo, however many commits follow.
    void flushUndo()
    {
        if (m_undoPending) {
            m_undoPending = false;
            saveUndo();
        }
    }

    void saveUndo()
    {
        // oldCopy must be read before the settings loop overwrites channel 1's kNumValid, or stale
        // copy flags beyond n would not be cleared.
        const std::uint32_t n = count();
        const std::uint32_t oldCopy = count(1);
        for (std::uint32_t s = 0; s < kSettingCount; ++s)
            m_setting->SetIndParam(1, s, std::int32_t(setting(Setting(s))), kAll, kPreviewAutomatic);
        for (std::uint32_t i = 0; i < n; ++i)
            m_valid->SetIndParamAndDirty(kCopy + i, kValidParam, 1, kAll, kPreviewAutomatic);
        for (std::uint32_t i = n; i < oldCopy; ++i)
            m_valid->SetIndParamAndDirty(kCopy + i, kValidParam, 0, kAll, kPreviewAutomatic);
        for (std::uint32_t i = 0; i < n; ++i) {
            const Event e = event(i);
            m_events->SetIndParam(kCopy + i, kTimeParam, std::int32_t(e.word), kAll, kPreviewAutomatic);
            m_events->SetIndParam(kCopy + i, kSceneParam, e.scene, kAll, kPreviewAutomatic);
        }
        // Live CanUndo becomes 1 and the copy's 0. Restoring therefore also copies 0 into the live
        // channel, giving one level of undo: a second mem_EventUndo answers -3.
        m_setting->SetIndParamAndDirty(0, kCanUndo, 1, kAll, kPreviewAutomatic);
        m_setting->SetIndParamAndDirty(1, kCanUndo, 0, kAll, kPreviewAutomatic);
    }

    void restoreUndo()
    {
        // Read before the settings loop overwrites the live kNumValid, so the flags of the extra
        // live positions can be cleared. Their event data stays but is no longer counted.
        const std::uint32_t live = count();
        const std::uint32_t n = count(1);
        for (std::uint32_t s = 0; s < kSettingCount; ++s)
            m_setting->SetIndParamAndDirty(0, s, std::int32_t(setting(Setting(s), 1)), kAll, kPreviewAutomatic);
        for (std::uint32_t i = 0; i < n; ++i)
            m_valid->SetIndParamAndDirty(i, kValidParam, 1, kAll, kPreviewAutomatic);
        for (std::uint32_t i = n; i < live; ++i)
            m_valid->SetIndParamAndDirty(i, kValidParam, 0, kAll, kPreviewAutomatic);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::int32_t w = m_events->GetIndParamCore(kCopy + i, kTimeParam, kPreviewAutomatic);
            const std::int32_t s = m_events->GetIndParamCore(kCopy + i, kSceneParam, kPreviewAutomatic);
            m_events->SetIndParamAndDirty(i, kTimeParam, w, kAll, kPreviewAutomatic);
            m_events->SetIndParamAndDirty(i, kSceneParam, s, kAll, kPreviewAutomatic);
        }
    }

    CLibraryBase *scenes() const { return m_scenes; }
    // The highest scene number + 1 an event may carry: bounded by the scene store and by what the
    // element can hold.
    std::int32_t maxSceneNumber() const
    {
        // Falls back to 501 when library 0 is missing. Example: library maximum 299 gives 300, and
        // an element maximum of 400 leaves 300.
        const std::int32_t store = scenes() ? std::int32_t(scenes()->GetLibNumMax()) + 1 : 501;
        return std::min(store, m_events->GetIndParamMaxCore(kSceneParam));
    }
    // Stored scenes of first .. last whose number + 1 fits an event.
    std::vector<std::uint16_t> storedScenes(std::uint16_t first, std::uint16_t last) const
    {
        std::vector<std::uint16_t> out;
        const CLibraryBase *lib = scenes();
        if (!lib || first > last)
            return out;
        // Capping at maxSceneNumber() - 1 keeps each stored scene s within range once it becomes
        // event scene s + 1.
        const std::int32_t top = std::min<std::int32_t>(last, maxSceneNumber() - 1);
        for (std::int32_t s = first; s <= top; ++s)
            if (lib->HasValidData(std::uint16_t(s), false))
                out.push_back(std::uint16_t(s));
        return out;
    }

private:
    CElement *m_params = nullptr;
    CElement *m_setting = nullptr;
    CElement *m_valid = nullptr;
    CElement *m_events = nullptr;
    CLibraryBase *m_scenes = nullptr;
    bool m_ok = false;
    // Set by deferUndo and cleared by flushUndo; a List lives only for one entry point call.
    bool m_undoPending = false;
};

// Runs an edit of `l` that builds its new list on the heap. When that memory cannot be had the edit
// answers -1 (as for a bad argument) and neither the list nor its undo copy has changed; nothing is
// thrown out of the engine. A deferred undo copy is saved in every other case, written or not.
template <typename Edit>
std::int32_t guarded(List &l, Edit edit)
{
    // The flush after the edit saves the copy even when the edit returned without committing, such
    // as a full list or an empty scene range.
    try {
        const std::int32_t res = edit();
        l.flushUndo();
        return res;
    } catch (const std::bad_alloc &) {
        // The catch skips flushUndo, so a pending copy is dropped together with the List.
        return -1;
    }
}


// A time code packs hours, minutes, seconds and frames into one byte each, e.g. 01:02:03:04 gives
// 0x01020304. Hours up to 23 leave the two kind bits 0.
std::uint32_t wordOf(const EventListRecord &r)
{
    switch (r.kind) {
    case kTimeCode:
        return (std::uint32_t(r.hours) << 24) | (std::uint32_t(r.minutes) << 16) | (std::uint32_t(r.seconds) << 8)
               | r.frames;
    case kWait: return kWaitBit | r.wait;
    default: return kSceneWord;
    }
}

// The record's kind, wait and time are within range.
bool recordValid(const EventListRecord &r)
{
    switch (r.kind) {
    case kTimeCode: return CheckTimeCodeRange(&r) == 0;
    // A wait counts tenths of a second, from 1 to 9999.
    case kWait: return r.wait >= 1 && r.wait <= 9999;
    case kSceneEvent: return true;
    default: return false;
    }
}

// Non-time-code events do not take part in the order; the candidate runs past them so that,
// without a later time code, the new one lands after trailing waits and scene events. Example: [30
// frames, wait, 90 frames] with 60 frames checks 30 and the wait, then returns 2 at 90.
std::uint32_t insertPosition(const std::vector<Event> &list, std::uint32_t word, bool *exists)
{
    *exists = false;
    if (list.empty())
        return 0;
    // Without any time code the time is appended at the end; an empty list gives 0.
    if (std::none_of(list.begin(), list.end(), [](const Event &e) { return kindOf(e.word) == kTimeCode; }))
        return std::uint32_t(list.size());
    const std::int32_t t = CalcTimeFrames(word);
    std::uint32_t candidate = 0;
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        if (kindOf(list[i].word) == kTimeCode) {
            const std::int32_t f = CalcTimeFrames(list[i].word);
            // Equal times report the existing event's position so the caller replaces it instead
            // of inserting.
            if (f == t) {
                *exists = true;
                return i;
            }
            if (f > t)
                return i;
        }
        candidate = i + 1;
    }
    return candidate;
}

// Fits of the wait at `index` (not event 0): the waits back to the preceding time-code event,
// three frames per tenth of a second, must be shorter than the gap to the following one.
std::uint8_t waitFits(const List &l, std::uint32_t index)
{
    const std::uint32_t n = l.count();
    // The low 16 bits carry the wait; scene events met on the way back add nothing.
    std::uint32_t sum = l.event(index).word & 0xFFFF;
    std::int32_t before = -1;
    // Counts j from index - 1 down to 0.
    for (std::uint32_t j = index; j-- > 0;) {
        const Event e = l.event(j);
        if (kindOf(e.word) == kTimeCode) {
            before = std::int32_t(j);
            break;
        }
        if (kindOf(e.word) == kWait)
            sum += e.word & 0xFFFF;
    }
    std::int32_t after = -1;
    for (std::uint32_t j = index + 1; j < n; ++j) {
        if (kindOf(l.event(j).word) == kTimeCode) {
            after = std::int32_t(j);
            break;
        }
    }
    // Without a time code on either side there is no gap to check, so the wait counts as fitting.
    if (before < 0 || after < 0)
        return 1;
    // Example: waits of 10 and 20 tenths make 90 frames; between 00:00:01:00 and 00:00:05:00 the
    // gap is 120 frames, so they fit. Time codes out of order give a negative gap and 0.
    const std::int32_t gap = CalcTimeDiff(l.event(std::uint32_t(before)).word, l.event(std::uint32_t(after)).word);
    return std::int32_t(3 * sum) < gap ? 1 : 0;
}

// The common part of the ranged edits: -1 without a list; otherwise the undo copy is saved, and
// when scenes firstScene..lastScene hold any data, `edit` gets them and the events to change and
// gives the result.
template <typename Edit>
std::int32_t rangedEdit(CElement **elements, std::uint16_t firstScene, std::uint16_t lastScene, Edit edit)
{
    List l(elements);
    if (!l.ok())
        return -1;
    // Deferred so that a failed allocation while gathering scenes or events changes nothing.
    l.deferUndo();
    return guarded(l, [&]() -> std::int32_t {
        const std::vector<std::uint16_t> scenes = l.storedScenes(firstScene, lastScene);
        if (scenes.empty())
            return 0;
        std::vector<Event> list = l.events();
        return edit(l, scenes, list);
    });
}

// The edits of an event (the checks are the callers').
std::int32_t appendEvent(List &l, std::uint16_t index, const EventListRecord *record)
{
    // A time-code event ignores `index` and takes its place by time; other kinds go to `index`,
    // capped at the end of the list.
    std::vector<Event> list = l.events();
    const std::uint32_t count = std::uint32_t(list.size());
    const Event ev{wordOf(*record), record->scene};
    std::uint32_t at = index;
    std::int32_t res = 0;
    if (record->kind == kTimeCode) {
        bool exists = false;
        at = insertPosition(list, ev.word, &exists);
        if (exists) {
            // The count stays the same, so nothing is dropped even in a full list.
            list[at] = ev;
            l.commit(list, at, count);
            l.put(kNow, at);
            return kTimeExisted;
        }
    } else {
        at = std::min(at, count);
    }
    // count() never exceeds kMaxEvents, so `at` here is at most kMaxEvents; only an event that
    // belongs after the last one is refused unchanged.
    if (count >= kMaxEvents) {
        // A full list drops its last event; an event that belongs after it does not fit at all.
        if (at >= kMaxEvents)
            return kListFull;
        res = kListFull;
    }
    list.insert(list.begin() + at, ev);
    // Inserting into a full list leaves one too many, and the last event is the one dropped.
    if (list.size() > kMaxEvents)
        list.pop_back();
    l.commit(list, at, count);
    l.put(kNow, at);
    return res;
}

// Callers guarantee index < count(); wait and scene events are replaced where they are.
std::int32_t modifyEvent(List &l, std::uint16_t index, const EventListRecord *record)
{
    std::vector<Event> list = l.events();
    const std::uint32_t count = std::uint32_t(list.size());
    const Event ev{wordOf(*record), record->scene};
    if (record->kind == kWait || record->kind == kSceneEvent) {
        list[index] = ev;
        l.commit(list, index, count);
        l.put(kNow, index);
        return 0;
    }
    if (record->kind != kTimeCode)
        return -1;

    // The event moves as a block with the waits that directly follow it.
    std::uint32_t n = 1;
    // Stops at the first non-wait event or the end, so n counts the event itself plus its trailing
    // waits.
    while (index + n < count && kindOf(list[index + n].word) == kWait)
        ++n;
    bool exists = false;
    const std::uint32_t p = insertPosition(list, ev.word, &exists);
    // The new time still sorts at the old place, so only the event itself is rewritten.
    if (p == index) {
        list[index] = ev;
        l.commit(list, index, count);
        l.put(kNow, index);
        return 0;
    }
    std::vector<Event> block(list.begin() + index, list.begin() + index + n);
    block[0] = ev;
    std::int32_t res = 0;
    std::uint32_t now;
    std::uint32_t from;
    // insertPosition returns only time-code positions or the list's end, so a p above index is at
    // least index + n.
    if (p > index) {
        // p lies beyond the block: the events between move down by n.
        std::vector<Event> out(list.begin(), list.begin() + index);
        out.insert(out.end(), list.begin() + index + n, list.begin() + p);
        out.insert(out.end(), block.begin(), block.end());
        // With an equal time, the event at p is skipped: the moved block replaces it.
        out.insert(out.end(), list.begin() + p + (exists ? 1 : 0), list.end());
        res = exists ? kTimeExisted : 0;
        // Example: index 2, n 2, p 6. Events 4 and 5 move to 2 and 3, the block lands at 4 and 5,
        // and 6 - 2 gives 4.
        now = p - n; // the moved time-code event itself
        from = index;
        list.swap(out);
    } else if (exists) {
        // The event of that time takes the new time and scene; the old one goes.
        list[p] = ev;
        // Only the time-code event is erased here; its waits keep their positions and now follow
        // the event before them.
        list.erase(list.begin() + index);
        res = kTimeExisted;
        now = p;
        from = p;
    } else {
        // The block is inserted before p; the events from p up to index move up by n, and the rest
        // after the old block keep their places.
        std::vector<Event> out(list.begin(), list.begin() + p);
        out.insert(out.end(), block.begin(), block.end());
        out.insert(out.end(), list.begin() + p, list.begin() + index);
        out.insert(out.end(), list.begin() + index + n, list.end());
        now = p;
        from = p;
        list.swap(out);
    }
    l.commit(list, from, count);
    l.put(kNow, now);
    return res;
}

std::int32_t deleteEvent(List &l, std::uint16_t index)
{
    std::vector<Event> list = l.events();
    const std::uint32_t count = std::uint32_t(list.size());
    // Only the event at index goes; the waits after it stay.
    list.erase(list.begin() + index);
    l.commit(list, index, count);
    return 0;
}

} // namespace

// Thirty frames per second, e.g. 01:00:00:00 gives 108000. The kind bits are not masked, so
// callers pass time-code words.
std::int32_t CalcTimeFrames(std::uint32_t w)
{
    const std::int32_t h = std::int32_t(w >> 24), m = std::int32_t((w >> 16) & 0xFF);
    const std::int32_t s = std::int32_t((w >> 8) & 0xFF), f = std::int32_t(w & 0xFF);
    return ((h * 60 + m) * 60 + s) * 30 + f;
}

// Positive when `b` is the later time.
std::int32_t CalcTimeDiff(std::uint32_t a, std::uint32_t b)
{
    return CalcTimeFrames(b) - CalcTimeFrames(a);
}

std::int32_t CheckTimeCodeRange(const EventListRecord *r)
{
    if (!r || r->hours > 23 || r->minutes > 59 || r->seconds > 59 || r->frames > 29)
        return -1;
    return 0;
}

// `exists` may be null. The record's time is used whatever its kind, and it is not range checked.
// Answers 0 without a list, record or memory.
std::uint32_t GetTCInsertPosition(CElement **elements, const EventListRecord *record, bool *exists)
{
    bool dummy = false;
    bool &ex = exists ? *exists : dummy;
    ex = false;
    List l(elements);
    if (!l.ok() || !record)
        return 0;
    EventListRecord r = *record;
    r.kind = kTimeCode;
    try {
        return insertPosition(l.events(), wordOf(r), &ex);
    } catch (const std::bad_alloc &) {
        return 0; // as without a list
    }
}

std::int32_t mem_EventGet(CElement **elements, std::uint16_t index, EventListRecord *record, bool checkFits)
{
    if (!record)
        return -1;
    *record = EventListRecord{};
    List l(elements);
    if (!l.ok() || index >= kMaxEvents)
        return -1;
    // -1 for bad arguments, -3 for a position past the live count.
    if (index >= l.count())
        return -3;
    const Event e = l.event(index);
    switch (kindOf(e.word)) {
    case kTimeCode:
        // The mask drops the two kind bits; the other fields take one byte each by truncation.
        record->hours = std::uint8_t((e.word >> 24) & 0x3F);
        record->minutes = std::uint8_t(e.word >> 16);
        record->seconds = std::uint8_t(e.word >> 8);
        record->frames = std::uint8_t(e.word);
        record->time = e.word;
        record->kind = kTimeCode;
        record->fits = 1;
        record->scene = std::uint16_t(e.scene);
        break;
    case kWait:
        record->wait = std::uint16_t(e.word);
        record->kind = kWait;
        record->scene = std::uint16_t(e.scene);
        // The fit check needs a preceding event, so event 0 and calls without checkFits report 1.
        record->fits = checkFits && index != 0 ? waitFits(l, index) : 1;
        break;
    case kSceneEvent:
        record->kind = kSceneEvent;
        record->fits = 1;
        record->scene = std::uint16_t(e.scene);
        break;
    default:
        break; // the unused form reads as an empty record
    }
    return 0;
}

std::int32_t mem_EventGetType(CElement **elements, std::uint16_t index, std::uint8_t *kind)
{
    List l(elements);
    if (!l.ok() || !kind || index >= kMaxEvents)
        return -1;
    if (index >= l.count())
        return -3;
    const std::int32_t k = kindOf(l.event(index).word);
    // The unused form leaves *kind untouched but still answers 0.
    if (k >= 0)
        *kind = std::uint8_t(k);
    return 0;
}

// Unlike the Core form, this checks the index, record and scene, and it defers an undo copy.
std::int32_t mem_EventAppend(CElement **elements, std::uint16_t index, const EventListRecord *record)
{
    List l(elements);
    if (!l.ok() || !record || index >= kMaxEvents || !recordValid(*record)
        || std::int32_t(record->scene) > l.maxSceneNumber())
        return -1;
    l.deferUndo();
    return guarded(l, [&] { return appendEvent(l, index, record); });
}

std::int32_t mem_EventAppendCore(CElement **elements, std::uint16_t index, const EventListRecord *record)
{
    // Neither the record nor the index is checked and no undo copy is taken; appendEvent caps the
    // index at the list's end.
    List l(elements);
    if (!l.ok() || !record)
        return -1;
    return guarded(l, [&] { return appendEvent(l, index, record); });
}

std::int32_t mem_EventModify(CElement **elements, std::uint16_t index, const EventListRecord *record)
{
    List l(elements);
    if (!l.ok() || !record || index >= kMaxEvents || index >= l.count() || !recordValid(*record)
        || std::int32_t(record->scene) > l.maxSceneNumber())
        return -1;
    l.deferUndo();
    return guarded(l, [&] { return modifyEvent(l, index, record); });
}

std::int32_t mem_EventModifyCore(CElement **elements, std::uint16_t index, const EventListRecord *record)
{
    // No undo copy and no record check; modifyEvent answers -1 for an unknown kind.
    List l(elements);
    if (!l.ok() || !record || index >= l.count())
        return -1;
    return guarded(l, [&] { return modifyEvent(l, index, record); });
}

std::int32_t mem_EventDelete(CElement **elements, std::uint16_t index)
{
    List l(elements);
    if (!l.ok() || index >= kMaxEvents || index >= l.count())
        return -1;
    l.deferUndo();
    return guarded(l, [&] { return deleteEvent(l, index); });
}

std::int32_t mem_EventDeleteCore(CElement **elements, std::uint16_t index)
{
    List l(elements);
    // The Core form takes no undo copy.
    if (!l.ok() || index >= l.count())
        return -1;
    return guarded(l, [&] { return deleteEvent(l, index); });
}

std::int32_t mem_EventMove(CElement **elements, std::uint16_t index, bool up)
{
    List l(elements);
    const std::uint32_t count = l.ok() ? l.count() : 0;
    // index == count passes this check and answers -3 below instead of -1.
    if (!l.ok() || index >= kMaxEvents || index > count)
        return -1;
    if (up && index == 0)
        return -3;
    if (index == count)
        return -3;
    const std::int32_t k = kindOf(l.event(index).word);
    // Time-code events keep their order by time and cannot be moved by hand.
    if (k != kWait && k != kSceneEvent)
        return -3;
    if (!up && index + 1u >= count)
        return -3; // the last event has nothing below it within the list
    const std::uint32_t other = up ? index - 1u : index + 1u;
    // Swapping needs no heap memory, so the copy is saved directly instead of deferred.
    l.saveUndo();
    const Event a = l.event(index), b = l.event(other);
    l.writeEvent(index, b);
    l.writeEvent(other, a);
    l.put(kNow, other);
    return 0;
}

std::int32_t mem_EventAllDelete(CElement **elements)
{
    List l(elements);
    // An empty or missing list answers -3, not -1.
    if (!l.ok() || l.count() == 0)
        return -3;
    l.saveUndo();
    l.put(kNow, 0);
    l.put(kLast, kNone);
    l.put(kNumValid, 0);
    // Only the flags and the count are cleared; event data stays in the channels.
    for (std::uint32_t i = 0; i < kMaxEvents; ++i)
        l.setValid(i, false, false);
    return 0;
}

std::int32_t mem_EventRangedInsert(CElement **elements, std::uint16_t index, std::uint16_t firstScene,
                                   std::uint16_t lastScene)
{
    const auto edit = [index](List &l, const std::vector<std::uint16_t> &scenes, std::vector<Event> &list) {
        const std::uint32_t count = std::uint32_t(list.size());
        const std::uint32_t n = std::uint32_t(scenes.size());
        const std::uint32_t at = std::min<std::uint32_t>(index, count);
        std::vector<Event> added;
        for (std::uint16_t s : scenes)
            added.push_back(Event{kSceneWord, std::int32_t(s) + 1});
        list.insert(list.begin() + at, added.begin(), added.end());
        if (list.size() > kMaxEvents)
            list.resize(kMaxEvents); // what lands beyond event 999 is dropped
        l.commit(list, at, count);
        // Selects the last inserted event. Example: kMaxEvents - 2 events and five scenes inserted
        // at the end keep two, answer kListFull and select kMaxEvents - 1.
        l.put(kNow, std::min(at + n - 1, kMaxEvents - 1));
        return count + n > kMaxEvents ? kListFull : 0;
    };
    return rangedEdit(elements, firstScene, lastScene, edit);
}

std::int32_t mem_EventRangedOverwrite(CElement **elements, std::uint16_t index, std::uint16_t firstScene,
                                      std::uint16_t lastScene)
{
    const auto edit = [index](List &l, const std::vector<std::uint16_t> &scenes, std::vector<Event> &list) {
        const std::uint32_t count = std::uint32_t(list.size());
        // An index past the end appends at the end, not at `index`.
        std::uint32_t q = index;
        std::int32_t res = 0;
        for (std::uint16_t s : scenes) {
            if (q < list.size()) {
                // Existing events of any kind take the scene.
                list[q].scene = std::int32_t(s) + 1; // kind and time stay
            } else if (list.size() < kMaxEvents) {
                list.push_back(Event{kSceneWord, std::int32_t(s) + 1});
            } else {
                res = kListFull;
                break;
            }
            ++q;
        }
        // Positions below min(index, count) are unchanged, so commit starts there.
        l.commit(list, std::min<std::uint32_t>(index, count), count);
        return res;
    };
    return rangedEdit(elements, firstScene, lastScene, edit);
}

std::int32_t mem_EventRecall(CElement **elements, std::uint16_t index, bool selectOnly)
{
    List l(elements);
    if (!l.ok())
        return -1;
    const std::int32_t enable = l.enable();
    if (enable == 0)
        return -3;
    const std::uint32_t count = l.count();
    const std::uint32_t next = l.setting(kNext);
    std::uint32_t ev;
    // kNext is one past the last recalled event, so previous is kNext - 2. Example: last 5, next 6
    // gives 4. After the final event kNext is none, and kLast - 1 is used.
    if (index == kIndexPrevious) {
        if (count == 0)
            return -1;
        if (next != kNone) {
            if (next <= 1)
                return -1;
            ev = next - 2;
        } else {
            const std::uint32_t last = l.setting(kLast);
            if (last == kNone || last == 0)
                return -1;
            ev = last - 1;
        }
    } else if (index == kIndexNext) {
        if (count == 0 || next == kNone)
            return -1;
        ev = next;
    } else if (index == kIndexNow) {
        ev = l.setting(kNow);
        // Now must still be a valid position; positions past the count are refused below.
        if (ev >= kMaxEvents || !l.valid(ev))
            return -3;
    } else {
        if (index >= kMaxEvents)
            return -1;
        ev = index;
    }
    // Settings left behind by deletions may point past the list: nothing there is recalled.
    if (ev >= count)
        return -1;

    std::int32_t res = 0;
    // Enable 2 always recalls, 1 only when not selectOnly; otherwise only kNow moves.
    if (enable == 2 || (enable == 1 && !selectOnly)) {
        // A scene number beyond the store (from a damaged record) is never passed on: as an
        // entry word it would carry the store's next and previous flags.
        const std::int32_t scene = l.event(ev).scene;
        if (scene > l.maxSceneNumber()) {
            res = NS_Engine::kOutOfRange;
        } else if (scene != 0) {
            CLibraryBase *lib = l.scenes();
            res = lib ? lib->Recall(0, 0, std::uint16_t(scene - 1), kRecallMask, true) : NS_Engine::kNotAvailable;
        }
        l.put(kLast, ev, kRecallMask);
        // After the final event kNext becomes none, so a following next answers -1.
        l.put(kNext, ev + 1 >= count ? kNone : ev + 1, kRecallMask);
    }
    l.put(kNow, ev, kRecallMask);
    return res;
}

std::int32_t mem_EventUndo(CElement **elements)
{
    List l(elements);
    if (!l.ok())
        return -1;
    if (l.setting(kCanUndo) == 0)
        return -3;
    // Restores the settings too, including kCanUndo 0 from the copy.
    l.restoreUndo();
    return 0;
}
