// Tests of reply waiting: time-out, early replies, cancel, overlapping waits and waits under the API lock.
#include "testhelpers.h"
#include "testmemapi.h"

#include "memapi/tresponsehandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Waits for the parameter-change reply of one address (as the console's parameter request does).
class ParamMatcher : public TResponseHandler
{
public:
    // Matches only parameter changes at its own element, param and channel, and reports 0 as the
    // result of the wait.
    ParamMatcher(IMemAPI &api, short e, short p, short c) : TResponseHandler(api), m_e(e), m_p(p), m_c(c) {}
    void match(short element, short param, short channel) override
    {
        if (element == m_e && param == m_p && channel == m_c)
            msgReceived(0);
    }

private:
    short m_e, m_p, m_c;
};

// Waits for a byte message beginning with its tag and reports the second byte.
class BytesMatcher : public TResponseHandler
{
public:
    // When deleted is given, the flag is set once the handler is destroyed, which lets a test see
    // that a wait that has ended deletes its own handler.
    BytesMatcher(IMemAPI &api, unsigned char tag, std::atomic<bool> *deleted = nullptr)
        : TResponseHandler(api), m_tag(tag)
    {
        if (deleted)
            QObject::connect(this, &QObject::destroyed, [deleted] { *deleted = true; });
    }
    void match(const unsigned char *data, int length) override
    {
        // Messages shorter than two bytes are ignored, so data[1] is never read past the end.
        if (length >= 2 && data[0] == m_tag)
            msgReceived(data[1]);
    }

private:
    unsigned char m_tag;
};

// Feeds bytes to the API as input arriving on port 0, on whatever thread calls it.
void sendBytes(IMemAPI &api, std::initializer_list<unsigned char> bytes)
{
    const std::vector<unsigned char> v(bytes);
    api.MAPI_readMIDIFromPort(0, v.data(), int(v.size()), true, false);
}

TEST(ResponseHandler, NoReplyTimesOutWith1460AndTheHandlerGoes)
{
    TestMemAPI api;
    std::atomic<bool> deleted{false};
    auto *handler = new BytesMatcher(api, 0x10, &deleted);
    const unsigned char request[] = {0xF0, 0x43, 0xF7};
    // The request is written once, no reply comes before the time-out, and the wait gives 1460 and
    // then deletes the handler.
    EXPECT_EQ(handler->wait(request, 3, 20), 1460);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(api.written().size(), 1);
    EXPECT_EQ(api.offerIncomingMessage(request, 3), 0); // no longer installed
}

class ReportedValue : public ::testing::TestWithParam<int>
{
};

TEST_P(ReportedValue, WaitAnswersWhatTheReplyReported)
{
    TestMemAPI api;
    auto *handler = new BytesMatcher(api, 0x20);
    const int value = GetParam();
    // The reply is sent only after the request has been written, as a device would answer.
    std::thread input([&] {
        waitWithoutEvents([&] { return !api.written().isEmpty(); });
        sendBytes(api, {0x20, static_cast<unsigned char>(value)});
    });
    const unsigned char request[] = {0xF0, 0x01, 0xF7};
    EXPECT_EQ(handler->wait(request, 3, 30000), value);
    input.join();
}

INSTANTIATE_TEST_SUITE_P(Values, ReportedValue, ::testing::Values(0, 5, 0x7F));

TEST(ResponseHandler, AWaiterIsListedOnlyWhileItWaits)
{
    TestMemAPI api;
    auto *handler = new BytesMatcher(api, 0x30);
    EXPECT_EQ(api.waiterCount(), 0); // a subclass is offered nothing while it may be incomplete
    sendBytes(api, {0x30, 4});        // before its wait: not the reply to its request
    EXPECT_FALSE(handler->replied());
    int listedAtWrite = -1;
    // The hook records how many waiters are listed at the moment the request goes out. One is
    // expected, so a reply that arrives right after the write already finds the handler.
    api.onWrite = [&](const QByteArray &) { listedAtWrite = api.waiterCount(); };
    const unsigned char request[] = {0xF0, 0xF7};
    // A time-out of 0 still sends the request, then ends with 1460.
    EXPECT_EQ(handler->wait(request, 2, 0), 1460);
    EXPECT_EQ(listedAtWrite, 1);
    EXPECT_EQ(api.waiterCount(), 0);
}

TEST(ResponseHandler, AReplyBetweenTheWriteAndTheWaitIsKept)
{
    TestMemAPI api;
    // The reply arrives from inside the write, before wait starts to block, and it must not be
    // lost.
    api.onWrite = [&](const QByteArray &) { sendBytes(api, {0x30, 6}); }; // the console answers at once
    auto *handler = new BytesMatcher(api, 0x30);
    const unsigned char request[] = {0xF0, 0x02, 0xF7};
    EXPECT_EQ(handler->wait(request, 3, 30000), 6);
}

TEST(ResponseHandler, AFailedSendDoesNotWaitAndGives1460)
{
    TestMemAPI api;
    // With the send failing, wait must return 1460 at once rather than sit out the long time-out.
    api.writeResult = E_FAIL;
    auto *handler = new BytesMatcher(api, 0x40);
    const unsigned char request[] = {0xF0, 0xF7};
    EXPECT_EQ(handler->wait(request, 2, 300000), 1460);
}

TEST(ResponseHandler, LengthZeroSendsNothingAndListens)
{
    TestMemAPI api;
    auto *handler = new ParamMatcher(api, 1, 2, 3);
    std::thread input([&] {
        // Polls until the probe reaches one listener, so the reply is sent only once the wait is
        // installed. In TestMemAPI's input, 0x01 followed by element, param, channel and value is
        // a parameter change, so this message matches (1, 2, 3).
        waitWithoutEvents([&] { return api.offerIncomingParamChange(0, 0, 0) == 1; });
        sendBytes(api, {0x01, 1, 2, 3, 9});
    });
    EXPECT_EQ(handler->wait(nullptr, 0, 30000), 0);
    input.join();
    EXPECT_TRUE(api.written().isEmpty());
}

TEST(ResponseHandler, CancelEndsEveryInstalledWaiter)
{
    TestMemAPI api;
    std::atomic<int> results[2] = {0, 0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([&, i] {
            auto *handler = new BytesMatcher(api, 0x50);
            results[i] = handler->wait(nullptr, 0, 30000);
        });
    }
    ASSERT_TRUE(waitWithoutEvents([&] { return api.waiterCount() == 2; }));
    // Cancel returns the number of waiters it ended. Both are ended, so a second cancel finds
    // none.
    EXPECT_EQ(api.abortResponseHandler(), 2);
    for (auto &t : waiters)
        t.join();
    EXPECT_EQ(results[0], E_ABORT);
    EXPECT_EQ(results[1], E_ABORT);
    // E_ABORT has the value 0x80000007.
    EXPECT_EQ(results[0], HRes(0x80000007u));
    EXPECT_EQ(api.abortResponseHandler(), 0);
}

TEST(ResponseHandler, TwoOverlappingWaitsEachGetTheirOwnReply)
{
    TestMemAPI api;
    HRes first = -1;
    HRes second = -1;
    std::thread a([&] {
        auto *handler = new ParamMatcher(api, 0, 1, 1);
        first = handler->wait(nullptr, 0, 30000);
    });
    std::thread b([&] {
        auto *handler = new ParamMatcher(api, 0, 2, 2);
        second = handler->wait(nullptr, 0, 30000);
    });
    ASSERT_TRUE(waitWithoutEvents([&] { return api.waiterCount() == 2; }));
    // The replies come in the reverse order of the threads. Each matcher accepts only its own
    // address, so b ends first and a keeps waiting.
    sendBytes(api, {0x01, 0, 2, 2, 1}); // the second's reply first
    b.join();
    EXPECT_EQ(second, 0);
    sendBytes(api, {0x01, 0, 1, 1, 1});
    a.join();
    EXPECT_EQ(first, 0);
}

TEST(ResponseHandler, AnEndingWaitRemovesOnlyItself)
{
    TestMemAPI api;
    HRes longResult = -1;
    std::thread longWaiter([&] { longResult = (new BytesMatcher(api, 0x61))->wait(nullptr, 0, 30000); });
    ASSERT_TRUE(waitWithoutEvents([&] { return api.waiterCount() == 1; }));
    auto *shortWait = new BytesMatcher(api, 0x62);
    // The short wait times out and removes itself, so removing it again fails. The long waiter
    // stays listed and still gets its own reply.
    EXPECT_EQ(shortWait->wait(nullptr, 0, 10), 1460);
    EXPECT_EQ(api.MAPI_removeIncomingMidiMsgParamChangeHandle(shortWait), E_FAIL); // already gone
    EXPECT_EQ(api.waiterCount(), 1);
    sendBytes(api, {0x61, 3});
    longWaiter.join();
    EXPECT_EQ(longResult, 3);
}

TEST(ResponseHandler, AThreadHoldingTheApiLockGetsItsReplyFromTheInputThread)
{
    TestMemAPI api;
    HRes result = -1;
    std::thread waiter([&] {
        // The waiter holds the API lock for the whole wait. The reply has to come through another
        // thread, and must reach the waiter without that thread blocking for good.
        api.MAPI_lock(true); // as inside an engine callback
        auto *handler = new ParamMatcher(api, 3, 4, 5);
        result = handler->wait(nullptr, 0, 30000);
        api.MAPI_lock(false);
    });
    ASSERT_TRUE(waitWithoutEvents([&] { return api.waiterCount() == 1; }));
    std::thread input([&] { sendBytes(api, {0x01, 3, 4, 5, 6}); });
    waiter.join();
    input.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(api.MAPI_getIndParam(3, 4, 5, false), 6); // applied once the lock was free
}

TEST(ResponseHandler, AMatcherMayTakeTheApiLockWhileAnotherThreadInstallsUnderIt)
{
    // A matcher that changes the model takes the API lock; a thread that holds the API lock
    // meanwhile installs and removes waiters. Neither blocks the other for good.
    TestMemAPI api;
    // Takes the API lock inside match. Meanwhile the churn thread holds that lock while it
    // installs and removes waiters.
    class LockingMatcher : public TResponseHandler
    {
    public:
        using TResponseHandler::TResponseHandler;
        void match(const unsigned char *data, int length) override
        {
            m_api->MAPI_lock(true);
            if (length >= 1 && data[0] == 0x70)
                msgReceived(0);
            m_api->MAPI_lock(false);
        }
    };
    std::atomic<bool> done{false};
    HRes result = -1;
    std::thread waiter([&] {
        result = (new LockingMatcher(api))->wait(nullptr, 0, 30000);
        done = true;
    });
    std::atomic<bool> stop{false};
    // Holds the API lock while it installs a waiter and removes it again with a zero time-out, in
    // a loop, so installs overlap the matcher's locking.
    std::thread churn([&] {
        while (!stop) {
            api.MAPI_lock(true);
            auto *h = new BytesMatcher(api, 0x7F);
            h->wait(nullptr, 0, 0);
            api.MAPI_lock(false);
        }
    });
    // Messages that no matcher accepts keep the matcher taking the lock while the churn thread
    // runs.
    for (int i = 0; i < 200; ++i)
        sendBytes(api, {0x71, 0});
    EXPECT_TRUE(waitWithoutEvents([&] {
        sendBytes(api, {0x70, 0}); // until the matcher, once it waits, has taken it
        return done.load();
    }));
    waiter.join();
    EXPECT_EQ(result, 0);
    stop = true;
    churn.join();
}

// Reports its reply, then stays inside match until released: an input thread still holding the
// handler when its wait ends.
class LingeringMatcher : public TResponseHandler
{
public:
    LingeringMatcher(IMemAPI &api, std::atomic<bool> &release) : TResponseHandler(api), m_release(release) {}
    void match(const unsigned char *, int) override
    {
        msgReceived(0);
        // Stays inside match after reporting, so the wait ends while the input thread still uses
        // the handler.
        waitWithoutEvents([this] { return m_release.load(); });
    }

private:
    std::atomic<bool> &m_release;
};

TEST(ResponseHandlerLifetime, AHandlerIsNeverDeletedOnAThreadItDoesNotBelongTo)
{
    TestMemAPI api;
    std::atomic<bool> release{false};
    std::atomic<bool> destroyed{false};
    std::atomic<bool> foreignThread{false};
    auto *handler = new LingeringMatcher(api, release);
    // Records whether the handler was destroyed on a thread other than the one it belongs to.
    QObject::connect(handler, &QObject::destroyed, [&](QObject *object) {
        QThread *owner = object->thread();
        foreignThread = owner && owner != QThread::currentThread();
        destroyed = true;
    });
    std::thread input([&] {
        waitWithoutEvents([&] { return api.waiterCount() == 1; });
        sendBytes(api, {0x55, 0});
    });
    // The handler must not be deleted by the input thread, which is still inside match when the
    // wait returns.
    EXPECT_EQ(handler->wait(nullptr, 0, 30000), 0); // ends while the input thread is inside match
    release = true;
    input.join();
    EXPECT_TRUE(destroyed);
    // The destroyed flag shows the handler did go. It went on its own thread, after the input
    // thread let go of it.
    EXPECT_FALSE(foreignThread);
}

TEST(ResponseHandlerLifetime, DestroyingTheApiEndsPendingWaitsWithACancel)
{
    auto api = std::make_unique<TestMemAPI>();
    TestMemAPI *raw = api.get();
    HRes results[2] = {-1, -1};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([raw, &results, i] { results[i] = (new BytesMatcher(*raw, 0x7A))->wait(nullptr, 0, 30000); });
    ASSERT_TRUE(waitWithoutEvents([&] { return api->waiterCount() == 2; }));
    // Both pending waits end with 0x80000007, the same result a cancel gives.
    api.reset(); // returns once both waiters are done with it
    for (auto &t : waiters)
        t.join();
    EXPECT_EQ(results[0], HRes(0x80000007u));
    EXPECT_EQ(results[1], HRes(0x80000007u));
}

} // namespace
