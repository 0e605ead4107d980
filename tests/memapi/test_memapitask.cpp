// Tests of the worker thread: what it sends, how it wakes and scans, and coalesced refreshes.
#include "testhelpers.h"
#include "testmemapi.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Starts the worker after the proxies are registered; stops it before the API goes.
class Worker : public ::testing::Test
{
protected:
    // Stops the worker before draining posted events, so no new refresh can be posted while the
    // queue empties and none is left for the next test.
    void TearDown() override
    {
        api.stopTask();
        QCoreApplication::sendPostedEvents();
    }
    TestMemAPI api{4, 8, 8};
};

// The idle wait bounds how late a change made without an alert is found.
// WakesByItselfWithoutAnAlert allows 10000 ms for that.
TEST_F(Worker, IdleWaitIs750Ms) { EXPECT_EQ(MemAPITask::kIdleWaitMs, 750); }

// One row: the flags given with the write, the post action, and whether the worker is expected to
// send the value.
struct MarkCase
{
    unsigned int flags;
    IMemAPI::EPostAction post;
    bool sent;
};

class WorkerMarks : public ::testing::TestWithParam<MarkCase>
{
protected:
    void TearDown() override { api.stopTask(); }
    TestMemAPI api{2, 4, 4};
};

// Each case writes 55 to element 1, param 2, channel 3, then waits for the proxy's worker call and
// for the dirty mark to clear. The worker is stopped before api.sent() is read, so nothing more
// can be appended. With kLcdFlag and kPostNone nothing is sent. With all flags or no flags plus
// kPostSend, exactly one record with that address and value is sent. The proxy is called exactly
// once in every case.
TEST_P(WorkerMarks, OnlySendMarkedParametersAreSentButEveryMarkedOneIsShown)
{
    const MarkCase c = GetParam();
    CountingProxy proxy(&api, 1, 2, 3, false);
    proxy.connectMemAPI();
    api.startTask();
    api.MAPI_setIndParam(1, 2, 3, 55, c.flags, c.post);
    ASSERT_TRUE(waitWithoutEvents([&] { return proxy.workerCalls >= 1; }));
    // Waiting for the dirty mark, and not only for the proxy call, keeps the send checks below
    // from racing the worker's scan.
    ASSERT_TRUE(waitWithoutEvents([&] { return !IMemAPI::MAPI_isTrue(api.MAPI_getElementDirty(1, 0x22)); }));
    api.stopTask();
    const auto sent = api.sent();
    if (c.sent) {
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].element, 1);
        EXPECT_EQ(sent[0].param, 2);
        EXPECT_EQ(sent[0].channel, 3);
        EXPECT_EQ(sent[0].value, 55);
    } else {
        EXPECT_TRUE(sent.empty());
    }
    EXPECT_EQ(proxy.workerCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(Marks, WorkerMarks,
                         ::testing::Values(MarkCase{TestMemAPI::kLcdFlag, IMemAPI::kPostNone, false},
                                           MarkCase{TestMemAPI::kAllFlags, IMemAPI::kPostSend, true},
                                           MarkCase{0, IMemAPI::kPostSend, true}));

// With notifications suspended before the worker starts, the worker still sends the value and
// clears the dirty mark, but it activates no observer. Resuming afterwards does not replay the
// refresh that was skipped.
TEST_F(Worker, SuspendedNotificationsConsumeAndSendWithoutActivating)
{
    CountingProxy proxy(&api, 0, 0, 0, false);
    proxy.connectMemAPI();
    api.MAPI_suspendNotifications(true);
    api.startTask();
    api.MAPI_setIndParam(0, 0, 0, 9, TestMemAPI::kAllFlags, IMemAPI::kPostSend);
    ASSERT_TRUE(waitWithoutEvents([&] { return api.sent().size() == 1; }));
    EXPECT_FALSE(IMemAPI::MAPI_isTrue(api.MAPI_getElementDirty(0, 0x22)));
    api.MAPI_suspendNotifications(false);
    api.stopTask();
    EXPECT_EQ(proxy.workerCalls, 0); // not replayed after the suspension
}

// The first worker call dirties the parameter again while alertOnWrite is off, so no new wake-up
// is requested. The second call must therefore come from the second scan of the same wake. Both
// calls record the same sum of requested and idle wake-ups, for example 1 and 1.
TEST_F(Worker, ScansTwicePerWakeSoAChangeMadeDuringTheFirstScanIsFound)
{
    CountingProxy proxy(&api, 2, 1, 1, false);
    proxy.connectMemAPI();
    MemAPITask *task = api.startTask();
    // The callback runs on the worker thread. The mutex orders its pushes before the test reads
    // the vector at the end.
    std::mutex m;
    std::vector<std::int64_t> wakesAtCall;
    proxy.onWorker = [&] {
        std::lock_guard<std::mutex> lock(m);
        wakesAtCall.push_back(task->requestedWakeUps() + task->idleWakeUps());
        if (wakesAtCall.size() == 1) // dirty again, without waking the worker
            api.MAPI_setIndParamAndDirty(2, 1, 1, 8, TestMemAPI::kLcdFlag);
    };
    // With alertOnWrite off, writes no longer alert the worker, so the explicit alert below is the
    // only requested wake-up.
    api.alertOnWrite = false;
    api.MAPI_setIndParamAndDirty(2, 1, 1, 7, TestMemAPI::kLcdFlag);
    task->alert();
    ASSERT_TRUE(waitWithoutEvents([&] { return proxy.workerCalls >= 2; }));
    api.stopTask();
    std::lock_guard<std::mutex> lock(m);
    ASSERT_EQ(wakesAtCall.size(), 2u);
    EXPECT_EQ(wakesAtCall[0], wakesAtCall[1]); // both in the scans of one wake-up
}

TEST_F(Worker, WakesByItselfWithoutAnAlert)
{
    CountingProxy proxy(&api, 3, 7, 7, false);
    proxy.connectMemAPI();
    api.alertOnWrite = false;
    MemAPITask *task = api.startTask();
    api.MAPI_setIndParamAndDirty(3, 7, 7, 1, TestMemAPI::kLcdFlag);
    // The wait is far longer than the 750 ms idle wait, because only the idle time-out can wake
    // the worker here.
    ASSERT_TRUE(waitWithoutEvents([&] { return proxy.workerCalls >= 1; }, 10000));
    EXPECT_GE(task->idleWakeUps(), 1);
    EXPECT_EQ(task->requestedWakeUps(), 0);
}

TEST_F(Worker, AlertsMadeWhileTheWorkerIsBusyGiveOneWakeUp)
{
    MemAPITask *task = api.startTask();
    // While this thread holds the lock, the first requested wake-up stalls in its scan. The ten
    // alerts made meanwhile only set the pending wake request. After unlocking, they give exactly
    // one more wake-up, so requested wake-ups end at 2. Four scans means two wake-ups of two scans
    // each.
    api.MAPI_lock(true); // the worker's first scan will wait for this lock
    task->alert();
    ASSERT_TRUE(waitWithoutEvents([&] { return task->requestedWakeUps() == 1; }));
    for (int i = 0; i < 10; ++i)
        task->alert();
    // All ten alerts collapse into this single pending flag.
    EXPECT_TRUE(task->wakeRequest());
    api.MAPI_lock(false);
    ASSERT_TRUE(waitWithoutEvents([&] { return task->scans() >= 4; }));
    EXPECT_EQ(task->requestedWakeUps(), 2);
    EXPECT_FALSE(task->wakeRequest());
}

// Each round writes a new value with the alert on, waits for the proxy call, and counts the rounds
// in which an idle wake-up also occurred. A lost wake would leave its change to the 750 ms
// time-out, so many such rounds would break the bound below.
TEST_F(Worker, AWakeJustBeforeTheWorkerSleepsIsSeenAtOnce)
{
    CountingProxy proxy(&api, 0, 3, 3, false);
    proxy.connectMemAPI();
    MemAPITask *task = api.startTask();
    int idleDriven = 0;
    for (int round = 1; round <= 50; ++round) {
        const auto idleBefore = task->idleWakeUps();
        api.MAPI_setIndParam(0, 3, 3, round, TestMemAPI::kLcdFlag, IMemAPI::kPostNone);
        ASSERT_TRUE(waitWithoutEvents([&] { return proxy.workerCalls >= round; }));
        if (task->idleWakeUps() != idleBefore)
            ++idleDriven;
    }
    // Each change is found by the wake-up it requested, not by the idle time-out (a lost wake).
    EXPECT_LT(idleDriven, 5);
    EXPECT_EQ(proxy.workerCalls, 50);
}

// The 1000 writes come from this thread, which processes no events while waiting. The worker's
// refreshes therefore coalesce into one pending event. After the drain there is one GUI call that
// sees 1000, so the refresh reads the value current when it runs, not the value at the time it was
// posted.
TEST_F(Worker, ABurstOfChangesWhileTheGuiThreadIsBusyPostsOneRefresh)
{
    CountingProxy proxy(&api, 1, 0, 0);
    proxy.connectMemAPI();
    api.startTask();
    for (int i = 1; i <= 1000; ++i)
        api.MAPI_setIndParam(1, 0, 0, i, TestMemAPI::kAllFlags, IMemAPI::kPostSend);
    ASSERT_TRUE(waitWithoutEvents([&] { return !IMemAPI::MAPI_isTrue(api.MAPI_getElementDirty(1, 0x22)); }));
    EXPECT_GE(proxy.workerCalls, 1);
    // No GUI call can happen yet, because waitWithoutEvents does not deliver posted events.
    EXPECT_EQ(proxy.guiCalls, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(proxy.guiCalls, 1);
    EXPECT_EQ(proxy.guiValue, 1000);
    EXPECT_EQ(*proxy.pendingEvents(), 0);
}

TEST_F(Worker, AlertProxyNeedsAnObserverAndNoSuspension)
{
    // alertProxy returns false without a registered observer, true once the proxy is connected,
    // false while notifications are suspended, and false for a task without an API. The single
    // true call is counted in guiCalls before any queue drain.
    MemAPITask task(&api); // never started: alertProxy is callable from any thread
    EXPECT_FALSE(task.alertProxy(0, 0, 0));
    CountingProxy proxy(&api, 0, 0, 0, false);
    proxy.connectMemAPI();
    EXPECT_TRUE(task.alertProxy(0, 0, 0));
    api.MAPI_suspendNotifications(true);
    EXPECT_FALSE(task.alertProxy(0, 0, 0));
    api.MAPI_suspendNotifications(false);
    EXPECT_EQ(proxy.guiCalls, 1);
    MemAPITask orphan(nullptr);
    EXPECT_FALSE(orphan.alertProxy(0, 0, 0));
}

// A proxy that is not a QObject: re-posts worker refreshes and counts those run on the GUI thread.
class PlainProxy : public TMemProxy
{
public:
    // Holds a reference to the caller's counter, which must outlive the proxy.
    PlainProxy(IMemAPI *api, std::atomic<int> &guiCalls) : m_guiCalls(guiCalls) { setMemAPI(api); }
    void connectMemAPI() override {}
    // Off the main thread, the proxy posts a refresh of itself through the API. On the main
    // thread, where that posted event is delivered, it counts a GUI call.
    void process(const quint8 *, int, quint32) override
    {
        if (!NS_Utilities::mainThreadRunning())
            MAPI_postObserverEvent(m_memAPI, this);
        else
            ++m_guiCalls;
    }

private:
    std::atomic<int> &m_guiCalls;
};

// In each round, one thread posts twice. The second post is absorbed by the one still pending, so
// one drain adds exactly one GUI call and resets the pending count to 0. Three rounds show that
// the count does not stay stuck and block later refreshes.
TEST(PlainProxyRefresh, EveryLaterRefreshOfAProxyThatIsNotAQObjectReachesIt)
{
    TestMemAPI api;
    std::atomic<int> guiCalls{0};
    PlainProxy proxy(&api, guiCalls);
    for (int round = 1; round <= 3; ++round) {
        std::thread([&] {
            proxy.process(nullptr, TMemProxyBasic::kRefresh, 0);
            proxy.process(nullptr, TMemProxyBasic::kRefresh, 0); // absorbed by the one in flight
        }).join();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(guiCalls, round);
        EXPECT_EQ(*proxy.pendingEvents(), 0);
    }
}

// The proxy is destroyed while its refresh is still queued, and a new one may take the same
// address. The drain must deliver nothing to either one, so the event is not matched to the new
// object by its address.
TEST(PlainProxyRefresh, ARefreshOfAProxyDestroyedMeanwhileIsSkipped)
{
    TestMemAPI api;
    std::atomic<int> guiCalls{0};
    auto proxy = std::make_unique<PlainProxy>(&api, guiCalls);
    std::thread([&] { proxy->process(nullptr, TMemProxyBasic::kRefresh, 0); }).join();
    proxy.reset();
    auto next = std::make_unique<PlainProxy>(&api, guiCalls); // may take the same address
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(guiCalls, 0);
    EXPECT_EQ(*next->pendingEvents(), 0);
}

// Deleting a started, just-alerted worker must stop and join its thread. The test passes simply by
// the process not terminating.
TEST(WorkerLifetime, DeletingARunningWorkerStopsItCooperatively)
{
    TestMemAPI api;
    auto *task = new MemAPITask(&api);
    task->start();
    task->alert();
    delete task; // joins instead of aborting the process
    SUCCEED();
}

} // namespace
