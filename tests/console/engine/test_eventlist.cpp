// The time-code event list on the console's own map: ordering, edits, fits, recall, undo and the list's upper end.
#include "test_engine_testmap.h"

#include "console/engine/clibrarybase.h"
#include "console/engine/eventlist.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>
#include <string>
#include <vector>

using namespace testmap;
using namespace NS_EventList;

namespace {

// Element numbers on the test map, passed as the e argument of get and put: kEvents holds each
// event's packed word in parameter 0 and its scene in parameter 1, one channel per event, kValid
// holds the per-event valid flag in parameter 0, kSetting holds the list state and kParams the
// mode read by recall.
constexpr std::uint32_t kParams = 233, kSetting = 234, kValid = 235, kEvents = 236;
// Parameters of kSetting. Channel 0 describes the live list and channel 1 the undo copy. kNow is
// the selected event, kLast the last played one and kNext the one after it; "none" reads back as
// 1000 in these tests.
constexpr std::uint32_t kNow = 0, kLast = 1, kNext = 2, kNumValid = 4, kCanUndo = 5;
// A fader whose value is stored with a scene and then changed live, so a later recall shows
// whether that scene was actually played.
constexpr std::uint32_t kInputFaderForRecall = 38; // kInputFader

// Value-initialising the record leaves every field that is not set here at zero. Validation
// refuses hours 24, minutes 60, seconds 60 and frames 30.
EventListRecord tc(std::uint8_t h, std::uint8_t m, std::uint8_t s, std::uint8_t f, std::uint16_t scene = 0)
{
    EventListRecord r{};
    r.hours = h;
    r.minutes = m;
    r.seconds = s;
    r.frames = f;
    r.kind = kTimeCode;
    r.scene = scene;
    return r;
}

// A wait in tenths of a second. The fits cases count each tenth as 3 frames against 30 frames a
// second. A wait of 0 or 10000 is refused.
EventListRecord wait(std::uint16_t tenths, std::uint16_t scene = 0)
{
    EventListRecord r{};
    r.wait = tenths;
    r.kind = kWait;
    r.scene = scene;
    return r;
}

// A scene event carries no time and no wait, only the scene number.
EventListRecord sceneEvent(std::uint16_t scene)
{
    EventListRecord r{};
    r.kind = kSceneEvent;
    r.scene = scene;
    return r;
}

// Fixture on the console map with the list enabled and empty. Helpers read and write element
// parameters directly, which bypasses the list functions.
class EventListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test depends on the initialised mixer, so a failure here aborts the test before
        // any list call is made.
        ASSERT_EQ(m_engine.mixer->Initialize(TableGlobal{}, m_engine.blocks(), 1, nullptr), 0);
        // The console's state with an enabled, empty list and nothing recalled.
        for (std::uint32_t ch : {0u, 1u}) {
            put(kSetting, ch, kLast, kNone);
            put(kSetting, ch, kNext, kNone);
        }
        // Mode 1 lets recall work. The recall test shows that mode 0 refuses with -3 and mode 2
        // plays even when recall is asked to select only.
        put(kParams, 0, 0, 1);
    }
    // The element array that every mem_ function and GetTCInsertPosition take as their first
    // argument.
    CElement **el() { return m_engine.mixer->GetElements(); }
    std::int32_t get(std::uint32_t e, std::uint32_t ch, std::uint32_t p)
    {
        return m_engine.el(e)->GetIndParamCore(ch, p, kPreviewAutomatic);
    }
    void put(std::uint32_t e, std::uint32_t ch, std::uint32_t p, std::int32_t v)
    {
        // The write counts as done on 0 or -4. Because ASSERT_TRUE sits in a void helper, a
        // failure only returns from put; the calling test goes on running.
        const std::int32_t res = m_engine.el(e)->SetIndParamAndDirty(ch, p, v, 0x1FFF, kPreviewAutomatic);
        ASSERT_TRUE(res == 0 || res == -4);
    }
    // Count and selection are both read from channel 0, which holds the live list.
    std::int32_t count() { return get(kSetting, 0, kNumValid); }
    std::int32_t now() { return get(kSetting, 0, kNow); }

    // The live list (or the undo copy) as text: "00:00:10:00/3", "w15/0", "s/2".
    std::vector<std::string> list(bool copy = false)
    {
        std::vector<std::string> out;
        // The undo copy lives in the same elements, starting at channel 1000, directly behind the
        // 1000 live events. So a write to event 1000 or above would overwrite the copy.
        const std::uint32_t base = copy ? 1000 : 0;
        const std::int32_t n = get(kSetting, copy ? 1 : 0, kNumValid);
        for (std::int32_t i = 0; i < n; ++i) {
            // The word's top two bits select the form. For example, tc(1,2,3,4) is 0x01020304
            // (form 0); wait(15) has form 2 with 15 in the low 16 bits; fill writes 0xC0000000
            // (form 3).
            const std::uint32_t w = std::uint32_t(get(kEvents, base + i, 0));
            const std::int32_t s = get(kEvents, base + i, 1);
            char text[32];
            // In form 0, hours take the 6 bits above bit 24, and minutes, seconds and frames take
            // one byte each.
            if ((w >> 30) == 0)
                std::snprintf(text, sizeof(text), "%02u:%02u:%02u:%02u/%d", (w >> 24) & 0x3F, (w >> 16) & 0xFF,
                              (w >> 8) & 0xFF, w & 0xFF, s);
            else if ((w >> 30) == 2)
                std::snprintf(text, sizeof(text), "w%u/%d", w & 0xFFFF, s);
            else
                std::snprintf(text, sizeof(text), "s/%d", s);
            out.push_back(text);
            // Every event up to the count must carry its valid flag, so any edit that shifts
            // events must keep kValid in step with kEvents.
            EXPECT_EQ(get(kValid, base + i, 0), 1) << "valid flag of " << base + i;
        }
        return out;
    }
    void append(std::uint16_t index, const EventListRecord &r, std::int32_t expect = 0)
    {
        // Any index above the count, up to 999, appends at the end. Time-code records are
        // re-placed by their time whatever index is given. 0 is success, -20 means an event with
        // the same time was replaced, and -21 means the full list dropped an event.
        ASSERT_EQ(mem_EventAppend(el(), index, &r), expect);
    }
    // Writes a list of n scene events (scene i % 500 + 1) straight into the elements.
    void fill(std::uint32_t n)
    {
        // Writing the elements directly skips validation and undo, so no undo copy is saved. Scene
        // numbers run 1 to 500 and then repeat.
        for (std::uint32_t i = 0; i < n; ++i) {
            put(kEvents, i, 0, std::int32_t(0xC0000000u));
            put(kEvents, i, 1, std::int32_t(i % 500 + 1));
            put(kValid, i, 0, 1);
        }
        // The count is written last. Until then, list() and every mem_ function still see the old
        // length.
        put(kSetting, 0, kNumValid, std::int32_t(n));
    }

    Engine m_engine;
};

using V = std::vector<std::string>;

TEST_F(EventListTest, TimeCodeEventsStandInTimeOrderBehindWaits)
{
    // The second event is given index 0 as well, but it still lands first because time-code events
    // stand in time order.
    append(0, tc(0, 0, 10, 0, 1));
    append(0, tc(0, 0, 5, 0, 2));
    EXPECT_EQ(list(), (V{"00:00:05:00/2", "00:00:10:00/1"}));
    EXPECT_EQ(now(), 0);
    // The wait goes behind the 5 s event. In the next step, the 7 s event is placed after that
    // wait rather than directly after the 5 s event.
    append(1, wait(20, 3));
    append(0, tc(0, 0, 7, 0, 4));
    EXPECT_EQ(list(), (V{"00:00:05:00/2", "w20/3", "00:00:07:00/4", "00:00:10:00/1"}));
    // The selection follows each appended event: the 7 s event sits at index 2.
    EXPECT_EQ(now(), 2);
    append(900, sceneEvent(5)); // an index above the count appends at the end
    EXPECT_EQ(list().back(), "s/5");
    // The scene event appended at the end is the fifth event, index 4, and the selection moves
    // there.
    EXPECT_EQ(now(), 4);

    // The same time again replaces that event: -20, count unchanged.
    append(0, tc(0, 0, 7, 0, 9), -20);
    // The replaced event keeps its place at index 2, takes scene 9, and no valid flag changes.
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(list()[2], "00:00:07:00/9");

    // Starts as true so the test proves the call writes false. The 8 s event belongs at 3, between
    // 7 s (index 2) and 10 s (index 3).
    bool exists = true;
    const EventListRecord t = tc(0, 0, 8, 0);
    EXPECT_EQ(GetTCInsertPosition(el(), &t, &exists), 3u);
    EXPECT_FALSE(exists);
}

TEST_F(EventListTest, ArgumentsAreCheckedBeforeAnythingChanges)
{
    append(0, tc(0, 0, 1, 0));
    // Undo of the only append empties the list and uses up the copy, so each refusal below is
    // checked against an empty list with no undo pending.
    ASSERT_EQ(mem_EventUndo(el()), 0);
    ASSERT_EQ(get(kSetting, 0, kCanUndo), 0);
    // Each record breaks exactly one limit: an hour of 24, a minute or second of 60, frame 30, a
    // wait of 0 or 10000, and scene 502.
    const EventListRecord bad[] = {tc(24, 0, 0, 0), tc(0, 60, 0, 0), tc(0, 0, 60, 0), tc(0, 0, 0, 30), wait(0),
                                   wait(10000), tc(0, 0, 1, 0, 502)};
    for (const EventListRecord &r : bad)
        EXPECT_EQ(mem_EventAppend(el(), 0, &r), -1);
    EventListRecord unknown = sceneEvent(1);
    // A kind value that matches none of the three constructors is refused like a range error.
    unknown.kind = 3;
    EXPECT_EQ(mem_EventAppend(el(), 0, &unknown), -1);
    const EventListRecord ok = wait(5);
    // 1000 is beyond the last possible event, so it is refused (-1), whereas 900 on a short list
    // means "at the end".
    EXPECT_EQ(mem_EventAppend(el(), 1000, &ok), -1);
    EXPECT_EQ(mem_EventModify(el(), 0, &ok), -1) << "an empty list has no event 0";
    EXPECT_EQ(mem_EventDelete(el(), 0), -1);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(get(kSetting, 0, kCanUndo), 0) << "a refusal saves no undo copy";
    // On an empty list, AllDelete returns -3 rather than 0. Undo also returns -3 because none of
    // the refusals saved a copy.
    EXPECT_EQ(mem_EventAllDelete(el()), -3);
    EXPECT_EQ(mem_EventUndo(el()), -3);
}

TEST_F(EventListTest, GetReadsEachKind)
{
    append(0, tc(1, 2, 3, 4, 7));
    append(1, wait(15, 2));
    append(2, sceneEvent(3));
    EventListRecord r;
    // The last argument asks for the fits check; a time-code event reports fits 1.
    ASSERT_EQ(mem_EventGet(el(), 0, &r, true), 0);
    EXPECT_EQ(r.hours, 1);
    EXPECT_EQ(r.minutes, 2);
    EXPECT_EQ(r.seconds, 3);
    EXPECT_EQ(r.frames, 4);
    // The time field packs hours, minutes, seconds and frames one byte each, high to low.
    EXPECT_EQ(r.time, 0x01020304u);
    EXPECT_EQ(r.kind, kTimeCode);
    EXPECT_EQ(r.fits, 1);
    EXPECT_EQ(r.scene, 7);
    ASSERT_EQ(mem_EventGet(el(), 1, &r, true), 0);
    EXPECT_EQ(r.kind, kWait);
    EXPECT_EQ(r.wait, 15);
    EXPECT_EQ(r.scene, 2);
    // A wait reports no time.
    EXPECT_EQ(r.time, 0u);
    ASSERT_EQ(mem_EventGet(el(), 2, &r, false), 0);
    EXPECT_EQ(r.kind, kSceneEvent);
    EXPECT_EQ(r.scene, 3);
    // Index 3 equals the count, so it gives -3 (no such event); index 1000 is outside the list's
    // range and gives -1.
    EXPECT_EQ(mem_EventGet(el(), 3, &r, false), -3);
    EXPECT_EQ(mem_EventGet(el(), 1000, &r, false), -1);
    std::uint8_t kind = 9;
    EXPECT_EQ(mem_EventGetType(el(), 1, &kind), 0);
    EXPECT_EQ(kind, kWait);
    // The word is overwritten while the scene parameter keeps 3, so the zero scene below comes
    // from the form, not from the element.
    put(kEvents, 2, 0, 0x40000000); // the unused form
    kind = 9;
    // On the unused form, GetType returns success without writing kind, which keeps the 9 it
    // started with.
    EXPECT_EQ(mem_EventGetType(el(), 2, &kind), 0);
    EXPECT_EQ(kind, 9);
    ASSERT_EQ(mem_EventGet(el(), 2, &r, true), 0);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.scene, 0);
}

struct FitsCase
{
    std::uint16_t waitBefore; // 0: none
    std::uint16_t wait;
    std::uint8_t nextSeconds; // 0: no following time-code event
    // Passed as the check argument of mem_EventGet; when false, fits reads 1 whatever the times
    // are.
    bool check;
    // The expected fits value for the wait that is read back.
    std::uint8_t fits;
};

// Lets gtest print a readable name for each parameter set in failure messages.
void PrintTo(const FitsCase &c, std::ostream *os)
{
    *os << "wait " << c.wait << " after " << c.waitBefore << ", next at " << int(c.nextSeconds) << " s";
}

class EventFits : public EventListTest, public ::testing::WithParamInterface<FitsCase>
{
};

// Builds: a 0 s event; optionally a wait before the tested one; the tested wait; a scene event;
// and optionally a time-code event at nextSeconds. That last event is appended with index 0 but
// sorts to the end by its time.
TEST_P(EventFits, WaitsAgainstTheGapToTheNextTimeCodeEvent)
{
    const FitsCase c = GetParam();
    append(0, tc(0, 0, 0, 0));
    if (c.waitBefore)
        append(1, wait(c.waitBefore));
    append(900, wait(c.wait));
    append(900, sceneEvent(1));
    if (c.nextSeconds)
        append(0, tc(0, 0, c.nextSeconds, 0));
    EventListRecord r;
    // The tested wait sits at index 1, or at 2 when a wait precedes it.
    ASSERT_EQ(mem_EventGet(el(), c.waitBefore ? 2 : 1, &r, c.check), 0);
    ASSERT_EQ(r.kind, kWait);
    EXPECT_EQ(r.fits, c.fits);
}

// All waits since the last time-code event, in frames (tenths × 3), must be shorter than the gap
// to the next one. For example, waits of 4 and 5 give 27 frames against 30 and fit; 5 and 5 give
// 30 and do not.
INSTANTIATE_TEST_SUITE_P(Cases, EventFits,
                         ::testing::Values(FitsCase{0, 15, 1, true, 0},   // 45 frames against 30
                                           FitsCase{0, 9, 1, true, 1},    // 27 against 30
                                           FitsCase{0, 10, 1, true, 0},   // 30 against 30
                                           FitsCase{5, 5, 1, true, 0},    // the waits before it count
                                           FitsCase{4, 5, 1, true, 1},
                                           FitsCase{0, 15, 1, false, 1},  // not asked
                                           FitsCase{0, 15, 0, true, 1})); // no following event

TEST_F(EventListTest, ModifyMovesATimeCodeEventWithItsWaits)
{
    append(0, tc(0, 0, 1, 0, 1));
    append(1, wait(10, 2));
    append(2, wait(20, 3));
    append(0, tc(0, 0, 5, 0, 4));
    append(0, tc(0, 0, 10, 0, 5));
    ASSERT_EQ(list(), (V{"00:00:01:00/1", "w10/2", "w20/3", "00:00:05:00/4", "00:00:10:00/5"}));

    // The 1 s event moves behind 5 s and takes its two waits with it. The selection follows it to
    // index 1.
    const EventListRecord later = tc(0, 0, 7, 0, 6);
    ASSERT_EQ(mem_EventModify(el(), 0, &later), 0);
    EXPECT_EQ(list(), (V{"00:00:05:00/4", "00:00:07:00/6", "w10/2", "w20/3", "00:00:10:00/5"}));
    EXPECT_EQ(now(), 1);
    // The undo copy holds the list as it stood before this modify.
    EXPECT_EQ(list(true), (V{"00:00:01:00/1", "w10/2", "w20/3", "00:00:05:00/4", "00:00:10:00/5"}));

    const EventListRecord earlier = tc(0, 0, 3, 0, 7);
    // Moving index 1 earlier brings the event and its waits back to the front.
    ASSERT_EQ(mem_EventModify(el(), 1, &earlier), 0);
    EXPECT_EQ(list(), (V{"00:00:03:00/7", "w10/2", "w20/3", "00:00:05:00/4", "00:00:10:00/5"}));
    EXPECT_EQ(now(), 0);

    // In place: same neighbours, new time and scene.
    const EventListRecord inPlace = tc(0, 0, 4, 0, 8);
    ASSERT_EQ(mem_EventModify(el(), 0, &inPlace), 0);
    EXPECT_EQ(list()[0], "00:00:04:00/8");

    // Onto an existing later time: that event goes, -20.
    const EventListRecord onto = tc(0, 0, 10, 0, 9);
    // The 10 s event is removed and the moved event takes its place. With one event fewer, the old
    // event 4 loses its valid flag.
    ASSERT_EQ(mem_EventModify(el(), 0, &onto), -20);
    EXPECT_EQ(list(), (V{"00:00:05:00/4", "00:00:10:00/9", "w10/2", "w20/3"}));
    EXPECT_EQ(now(), 1);
    EXPECT_EQ(get(kValid, 4, 0), 0);

    // Onto an existing earlier time: the earlier event takes the scene, the old one goes.
    const EventListRecord back = tc(0, 0, 5, 0, 3);
    // The event already at 5 s takes scene 3 and the edited event is removed. Its waits stay in
    // place, behind the 5 s event.
    ASSERT_EQ(mem_EventModify(el(), 1, &back), -20);
    EXPECT_EQ(list(), (V{"00:00:05:00/3", "w10/2", "w20/3"}));
    EXPECT_EQ(now(), 0);

    // Waits and scene events change in place.
    const EventListRecord w = wait(99, 4);
    // Waits and scene events are changed in place, and the selection moves to the edited event.
    ASSERT_EQ(mem_EventModify(el(), 2, &w), 0);
    EXPECT_EQ(list()[2], "w99/4");
    EXPECT_EQ(now(), 2);
}

TEST_F(EventListTest, DeleteMoveAndAllDelete)
{
    append(0, tc(0, 0, 1, 0, 1));
    append(1, wait(10, 2));
    append(2, sceneEvent(3));
    append(0, tc(0, 0, 9, 0, 4));
    ASSERT_EQ(list(), (V{"00:00:01:00/1", "w10/2", "s/3", "00:00:09:00/4"}));

    // Time-code events are placed by time, so Move refuses them in either direction with -3.
    EXPECT_EQ(mem_EventMove(el(), 0, true), -3);
    EXPECT_EQ(mem_EventMove(el(), 0, false), -3) << "a time-code event does not move";
    EXPECT_EQ(mem_EventMove(el(), 4, true), -3);
    // Index 4 equals the count and gives -3; index 5 gives -1.
    EXPECT_EQ(mem_EventMove(el(), 5, true), -1);
    // true moves the event one place up, towards index 0, and the selection follows it.
    ASSERT_EQ(mem_EventMove(el(), 2, true), 0);
    EXPECT_EQ(list(), (V{"00:00:01:00/1", "s/3", "w10/2", "00:00:09:00/4"}));
    EXPECT_EQ(now(), 1);
    // Moving it back down with false restores the order, and the selection follows to index 2.
    ASSERT_EQ(mem_EventMove(el(), 1, false), 0);
    EXPECT_EQ(now(), 2);
    ASSERT_EQ(mem_EventDelete(el(), 3), 0);
    // After the delete, index 2 is the last event, so a move down is refused.
    EXPECT_EQ(mem_EventMove(el(), 2, false), -3) << "the last event has nothing below it";
    EXPECT_EQ(list(), (V{"00:00:01:00/1", "w10/2", "s/3"}));
    EXPECT_EQ(get(kValid, 3, 0), 0);

    ASSERT_EQ(mem_EventDelete(el(), 0), 0);
    EXPECT_EQ(list(), (V{"w10/2", "s/3"}));
    // The selection stays at 2 even though only indexes 0 and 1 now exist.
    EXPECT_EQ(now(), 2) << "delete leaves the selection";
    // AllDelete clears the count, the selection, the last-played mark and every valid flag, yet it
    // still saves an undo copy.
    ASSERT_EQ(mem_EventAllDelete(el()), 0);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(now(), 0);
    EXPECT_EQ(get(kSetting, 0, kLast), 1000);
    EXPECT_EQ(get(kValid, 0, 0), 0);
    ASSERT_EQ(mem_EventUndo(el()), 0);
    EXPECT_EQ(list(), (V{"w10/2", "s/3"}));
}

TEST_F(EventListTest, UndoRestoresTheListBeforeTheLastEditOnce)
{
    append(0, tc(0, 0, 1, 0, 1));
    append(0, tc(0, 0, 2, 0, 2));
    append(0, tc(0, 0, 3, 0, 3));
    ASSERT_EQ(mem_EventDelete(el(), 0), 0);
    // The live channel reports a pending undo; the copy's own channel does not.
    EXPECT_EQ(get(kSetting, 0, kCanUndo), 1);
    EXPECT_EQ(get(kSetting, 1, kCanUndo), 0);
    // Undo brings back the event that was deleted, then uses up the copy, so a second undo gives
    // -3.
    ASSERT_EQ(mem_EventUndo(el()), 0);
    EXPECT_EQ(list(), (V{"00:00:01:00/1", "00:00:02:00/2", "00:00:03:00/3"}));
    EXPECT_EQ(get(kSetting, 0, kCanUndo), 0);
    EXPECT_EQ(mem_EventUndo(el()), -3);

    // Undo of an append clears the valid flag of the event it removes.
    append(0, tc(0, 0, 4, 0, 4));
    ASSERT_EQ(mem_EventUndo(el()), 0);
    EXPECT_EQ(count(), 3);
    // The event undone from index 3 loses its valid flag, so no stale event is left past the
    // count.
    EXPECT_EQ(get(kValid, 3, 0), 0);
}

TEST_F(EventListTest, RecallSelectsAndPlaysEvents)
{
    append(0, tc(0, 0, 1, 0));
    append(1, wait(5));
    append(2, sceneEvent(0));
    // With mode 0, recall is refused with -3 before the index is looked at.
    put(kParams, 0, 0, 0);
    EXPECT_EQ(mem_EventRecall(el(), 0, false), -3);
    put(kParams, 0, 0, 1);
    // true only selects: kNow moves and kLast stays at none.
    ASSERT_EQ(mem_EventRecall(el(), 1, true), 0);
    EXPECT_EQ(now(), 1);
    EXPECT_EQ(get(kSetting, 0, kLast), 1000) << "select only";
    // Playing sets last to the played event and next to the one after it.
    ASSERT_EQ(mem_EventRecall(el(), 0, false), 0);
    EXPECT_EQ(get(kSetting, 0, kLast), 0);
    EXPECT_EQ(get(kSetting, 0, kNext), 1);
    // kIndexPrevious and kIndexNext step from the selection; stepping past either end gives -1.
    EXPECT_EQ(mem_EventRecall(el(), kIndexPrevious, false), -1) << "nothing before the first event";
    ASSERT_EQ(mem_EventRecall(el(), kIndexNext, false), 0);
    ASSERT_EQ(mem_EventRecall(el(), kIndexNext, false), 0);
    EXPECT_EQ(now(), 2);
    EXPECT_EQ(get(kSetting, 0, kNext), 1000) << "the last event has no next";
    EXPECT_EQ(mem_EventRecall(el(), kIndexNext, false), -1);
    ASSERT_EQ(mem_EventRecall(el(), kIndexPrevious, false), 0);
    EXPECT_EQ(now(), 1);
    // In mode 2, the select-only flag is ignored and the selected event is played.
    put(kParams, 0, 0, 2); // plays even when asked to select only
    ASSERT_EQ(mem_EventRecall(el(), kIndexNow, true), 0);
    EXPECT_EQ(get(kSetting, 0, kLast), 1);
    // Here index 3, which equals the count, gives -1 rather than the -3 that Get returns.
    EXPECT_EQ(mem_EventRecall(el(), 3, false), -1);
    EXPECT_EQ(mem_EventRecall(el(), 1000, false), -1);
    // A selection beyond the count makes kIndexNow fail with -3.
    put(kSetting, 0, kNow, 5);
    EXPECT_EQ(mem_EventRecall(el(), kIndexNow, false), -3);
}

TEST_F(EventListTest, AFullListNeverWritesPastEvent999)
{
    // The list is filled through the elements, so there is no undo copy yet and the first edit
    // below makes one.
    fill(1000);
    const std::vector<std::string> before = list();
    const EventListRecord w = wait(7);
    // The wait is still inserted at 5. The event that would be pushed to 1000 is dropped, so the
    // count stays 1000 and the result is -21.
    ASSERT_EQ(mem_EventAppend(el(), 5, &w), -21);
    EXPECT_EQ(count(), 1000);
    std::vector<std::string> after = list();
    EXPECT_EQ(after[5], "w7/0");
    EXPECT_EQ(after[999], before[998]) << "the last event is dropped";
    EXPECT_EQ(list(true), before) << "the undo copy behind event 999 is intact";

    // Undo restores the full list, so the next append again meets a full list.
    ASSERT_EQ(mem_EventUndo(el()), 0);
    // A time-code event that belongs after the last event does not fit at all.
    ASSERT_EQ(mem_EventAppend(el(), 0, &w), -21);
    EXPECT_EQ(list()[0], "w7/0");
    // Index 999 is the last possible event, so it has nothing below it to move into.
    EXPECT_EQ(mem_EventMove(el(), 999, false), -3);
    const EventListRecord t = tc(0, 0, 1, 0, 3);
    // The list holds no time-code event at this point, so the new one goes to the end and is
    // dropped: event 999 keeps what the previous step put there.
    ASSERT_EQ(mem_EventAppend(el(), 0, &t), -21);
    EXPECT_EQ(list()[999], before[998]) << "no time-code event: the new one goes to the end and is dropped";
    EXPECT_EQ(list(true)[999], before[998]);
    EXPECT_EQ(count(), 1000);
}

TEST_F(EventListTest, RangedEditsWithoutStoredScenesDoNothing)
{
    append(0, tc(0, 0, 1, 0));
    // Without a scene store, a ranged edit finds no stored entry in any range, reversed or not,
    // and returns 0 with the list untouched.
    EXPECT_EQ(mem_EventRangedInsert(el(), 0, 5, 1), 0);
    EXPECT_EQ(mem_EventRangedInsert(el(), 0, 1, 5), 0);
    EXPECT_EQ(mem_EventRangedOverwrite(el(), 0, 1, 5), 0);
    EXPECT_EQ(list(), (V{"00:00:01:00/0"}));
}

class EventListScenesTest : public EventListTest
{
protected:
    // Tests in this fixture are skipped, not failed, when the mixer builds no initialised scene
    // library.
    void SetUp() override
    {
        EventListTest::SetUp();
        CLibraryBase **libs = m_engine.mixer->GetLibraries();
        m_scenes = libs ? libs[0] : nullptr;
        if (!m_scenes || !m_scenes->IsInitialized())
            GTEST_SKIP() << "the scene store is not built";
    }
    // Stores the current live state as entry n of library 0.
    void storeScene(std::uint16_t n) { ASSERT_EQ(m_scenes->Store(0, 0, n, 0x1FFF), 0) << n; }
    CLibraryBase *m_scenes = nullptr;
};

TEST_F(EventListScenesTest, RangedInsertTakesTheStoredScenesOfTheRange)
{
    for (std::uint16_t n : {2, 4, 5})
        storeScene(n);
    append(0, tc(0, 0, 1, 0));
    append(0, tc(0, 0, 2, 0));
    // Entries 2, 4 and 5 are stored and lie in the range 1 to 6. Their events carry scene numbers
    // one higher (3, 5, 6) and go in before index 1, so the selection ends on the last one
    // inserted, index 3.
    ASSERT_EQ(mem_EventRangedInsert(el(), 1, 1, 6), 0);
    EXPECT_EQ(list(), (V{"00:00:01:00/0", "s/3", "s/5", "s/6", "00:00:02:00/0"}));
    EXPECT_EQ(now(), 3);
    ASSERT_EQ(mem_EventRangedInsert(el(), 900, 4, 4), 0) << "above the count: at the end";
    EXPECT_EQ(list().back(), "s/5");
    // Undo removes only the second insert, which leaves the five events from the first.
    ASSERT_EQ(mem_EventUndo(el()), 0);
    EXPECT_EQ(count(), 5);
}

TEST_F(EventListScenesTest, RangedOverwriteKeepsKindsAndTimes)
{
    for (std::uint16_t n : {2, 4, 5})
        storeScene(n);
    append(0, tc(0, 0, 1, 0, 9));
    append(1, wait(5, 9));
    // The existing events keep their kind, time and wait and take scenes 3 and 5. The third stored
    // entry has no event left to overwrite, so it is appended as a scene event.
    ASSERT_EQ(mem_EventRangedOverwrite(el(), 0, 1, 10), 0);
    EXPECT_EQ(list(), (V{"00:00:01:00/3", "w5/5", "s/6"}));
    // Entry 3 is not stored, so a range of only 3 changes nothing.
    EXPECT_EQ(mem_EventRangedOverwrite(el(), 0, 3, 3), 0) << "no stored scene: nothing";
    EXPECT_EQ(list(), (V{"00:00:01:00/3", "w5/5", "s/6"}));
}

TEST_F(EventListScenesTest, RangedEditsStopAtEvent999)
{
    storeScene(1);
    storeScene(2);
    fill(999);
    const std::vector<std::string> before = list();
    // The two stored entries go in at 998 and 999. The events that would pass 999 are dropped,
    // which gives -21, and the selection ends at 999.
    ASSERT_EQ(mem_EventRangedInsert(el(), 998, 1, 2), -21);
    std::vector<std::string> after = list();
    ASSERT_EQ(after.size(), 1000u);
    EXPECT_EQ(after[998], "s/2");
    EXPECT_EQ(after[999], "s/3");
    EXPECT_EQ(now(), 999);
    EXPECT_EQ(list(true), before) << "the undo copy behind event 999 is intact";

    // The first entry overwrites event 999; the second would need event 1000 and is refused with
    // -21.
    ASSERT_EQ(mem_EventRangedOverwrite(el(), 999, 1, 2), -21);
    EXPECT_EQ(list()[999], "s/2");
    EXPECT_EQ(count(), 1000);
}

TEST_F(EventListScenesTest, RecallPlaysTheEventsScene)
{
    // The fader is 700 when entry 2 is stored and 100 afterwards, so reading 700 again proves that
    // the recall played entry 2, which the event refers to by scene number 3.
    put(kInputFaderForRecall, 0, 0, 700);
    storeScene(2);
    put(kInputFaderForRecall, 0, 0, 100);
    append(0, tc(0, 0, 1, 0, 3));
    ASSERT_EQ(mem_EventRecall(el(), 0, true), 0);
    EXPECT_EQ(get(kInputFaderForRecall, 0, 0), 100) << "select only";
    ASSERT_EQ(mem_EventRecall(el(), 0, false), 0);
    EXPECT_EQ(get(kInputFaderForRecall, 0, 0), 700);
    EXPECT_EQ(get(kSetting, 0, kLast), 0);
    // A single event has no next, so next stays at none.
    EXPECT_EQ(get(kSetting, 0, kNext), 1000);
}

TEST_F(EventListScenesTest, RecallRefusesASceneNumberBeyondTheStore)
{
    put(kInputFaderForRecall, 0, 0, 700);
    storeScene(1);
    put(kInputFaderForRecall, 0, 0, 100);
    append(0, tc(0, 0, 1, 0, 1));
    // A damaged record can hold any 16-bit value; 4098 - 1 would read as "the entry after 1".
    ASSERT_EQ(m_engine.el(kEvents)->SetIndParamCore(0, 1, 4098, kPreviewCurrent), 0);
    EXPECT_EQ(mem_EventRecall(el(), 0, false), -1);
    EXPECT_EQ(get(kInputFaderForRecall, 0, 0), 100) << "nothing recalled";
    EXPECT_EQ(get(kSetting, 0, kLast), 0);
}

} // namespace
