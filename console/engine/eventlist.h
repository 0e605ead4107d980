// The time-code event list: up to 1000 events that recall scenes at given times, with editing, recall and one level of undo.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

#include <cstdint>

// The list lives in four setup elements: kSetupTCEventParams (the enable), kSetupTCEventSetting
// (channel 0 the live list's settings, channel 1 the undo copy's), kSetupTCEventValid and
// kSetupTCEvent (channels 0-999 the live events, 1000-1999 the undo copy). An event word holds by
// its two top bits a time-code event (00: hours in bits 29-24, minutes, seconds, frames), a wait
// (10: tenths of a second, 1-9999) or a scene event (11); the form 01 reads as an empty record.
//
// No lock is taken: callers hold the console memory API's lock. `elements` is the mixer's element
// array. Every edit checks its arguments before anything changes, then saves the live list into
// the undo copy. Edits never write past event 999. Never throws: an edit that cannot get the memory
// for its working copy of the list answers -1 and changes nothing, its undo copy included.
//
// Results: 0 done, -1 bad argument (or no memory), -3 nothing there, -20 a time-code event of the same time
// existed and was replaced, -21 the list was full (what did not fit was dropped). -20 and -21
// report a completed edit.

namespace NS_EventList {
inline constexpr std::uint32_t kMaxEvents = 1000;
inline constexpr std::uint32_t kNone = 1000;         // kTCEventLast / kTCEventNext: no event
inline constexpr std::uint16_t kIndexNow = 65535;   // recall: the selected event
inline constexpr std::uint16_t kIndexNext = 0x1000; // recall: the next event
inline constexpr std::uint16_t kIndexPrevious = 0x2000;
inline constexpr std::int32_t kTimeExisted = -20;
inline constexpr std::int32_t kListFull = -21;

enum EventKind : std::uint8_t { kTimeCode = 0, kWait = 1, kSceneEvent = 2 };

inline constexpr std::uint32_t kWaitBit = 0x80000000u;
inline constexpr std::uint32_t kSceneWord = 0xC0000000u;
} // namespace NS_EventList

// The caller's view of one event.
struct EventListRecord
{
    std::uint8_t hours;
    std::uint8_t minutes;
    std::uint8_t seconds;
    std::uint8_t frames;
    std::uint32_t time;   // the raw word of a time-code event
    std::uint16_t wait;   // tenths of a second
    std::uint8_t kind;    // NS_EventList::EventKind
    std::uint8_t fits;    // a wait: 0 when the waits since the last time-code event outlast the gap to the next
    std::uint16_t scene;  // scene number + 1; 0 = no scene
};

// Frames of a time-code word at 30 frames per second (hours = the whole top byte).
KALO_CONSOLE_EXPORT std::int32_t CalcTimeFrames(std::uint32_t word);
// frames(b) - frames(a).
KALO_CONSOLE_EXPORT std::int32_t CalcTimeDiff(std::uint32_t a, std::uint32_t b);
// -1 unless hours <= 23, minutes <= 59, seconds <= 59, frames <= 29; else 0.
KALO_CONSOLE_EXPORT std::int32_t CheckTimeCodeRange(const EventListRecord *record);
// The position a time-code event of the record's time takes; `exists` tells whether one of that
// time is already there (the position is then its index).
KALO_CONSOLE_EXPORT std::uint32_t GetTCInsertPosition(CElement **elements, const EventListRecord *record,
                                                      bool *exists);

// `checkFits`: compute a wait's fits (else a wait reports 1).
KALO_CONSOLE_EXPORT std::int32_t mem_EventGet(CElement **elements, std::uint16_t index, EventListRecord *record,
                                              bool checkFits);
// Only the kind; an event of the unused form leaves `kind` untouched.
KALO_CONSOLE_EXPORT std::int32_t mem_EventGetType(CElement **elements, std::uint16_t index, std::uint8_t *kind);
KALO_CONSOLE_EXPORT std::int32_t mem_EventAppend(CElement **elements, std::uint16_t index,
                                                 const EventListRecord *record);
KALO_CONSOLE_EXPORT std::int32_t mem_EventModify(CElement **elements, std::uint16_t index,
                                                 const EventListRecord *record);
KALO_CONSOLE_EXPORT std::int32_t mem_EventDelete(CElement **elements, std::uint16_t index);
// Moves a wait or scene event one place up (towards 0) or down. Event 0 up, the last event down,
// a time-code event and an index at the count: -3.
KALO_CONSOLE_EXPORT std::int32_t mem_EventMove(CElement **elements, std::uint16_t index, bool up);
KALO_CONSOLE_EXPORT std::int32_t mem_EventAllDelete(CElement **elements);
// Scene events for every stored scene of first .. last, inserted at `index` (at the end when the
// index is above the count) or written over the events from `index` on.
KALO_CONSOLE_EXPORT std::int32_t mem_EventRangedInsert(CElement **elements, std::uint16_t index,
                                                       std::uint16_t firstScene, std::uint16_t lastScene);
KALO_CONSOLE_EXPORT std::int32_t mem_EventRangedOverwrite(CElement **elements, std::uint16_t index,
                                                          std::uint16_t firstScene, std::uint16_t lastScene);
// Selects (and, as the list's enable says, plays) an event: an index, kIndexNext, kIndexPrevious
// or kIndexNow. The result is the scene recall's (0 when none ran).
KALO_CONSOLE_EXPORT std::int32_t mem_EventRecall(CElement **elements, std::uint16_t index, bool selectOnly);
KALO_CONSOLE_EXPORT std::int32_t mem_EventUndo(CElement **elements);

// The edits without checks and without saving the undo copy.
KALO_CONSOLE_EXPORT std::int32_t mem_EventAppendCore(CElement **elements, std::uint16_t index,
                                                     const EventListRecord *record);
KALO_CONSOLE_EXPORT std::int32_t mem_EventModifyCore(CElement **elements, std::uint16_t index,
                                                     const EventListRecord *record);
KALO_CONSOLE_EXPORT std::int32_t mem_EventDeleteCore(CElement **elements, std::uint16_t index);
