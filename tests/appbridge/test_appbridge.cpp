// Tests of the bridge inside a host that brought its own QApplication, and of marshalled calls.
#include "appbridge/cappserver.h"
#include "appbridge/tmarshallevent.h"
#include "utilities/utilities.h"

#include <QtCore/QThread>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace {

// Everything the callbacks saw, written on the GUI thread only.
struct Record
{
    QObject *target = nullptr;
    QObject *second = nullptr;
    int a = 0;
    int b = 0;
    int c = 0;
    unsigned int u = 0;
    QString text{};
    bool onGuiThread = false;
};
std::vector<Record> g_records;

void remember(Record r)
{
    // Every caller leaves this field unset; it is filled in here on the GUI thread so that each
    // test can check where the callback actually ran.
    r.onGuiThread = NS_Utilities::mainThreadRunning();
    g_records.push_back(r);
}

void onCall(QObject *t) { remember({.target = t}); }
void onInt(QObject *t, int a) { remember({.target = t, .a = a}); }
void onUInt(QObject *t, unsigned int u) { remember({.target = t, .u = u}); }
void onObject(QObject *t, QObject *s) { remember({.target = t, .second = s}); }
void onInt3(QObject *t, int a, int b, int c) { remember({.target = t, .a = a, .b = b, .c = c}); }
// A null string pointer is recorded as an empty QString rather than dereferenced.
void onString(QObject *t, QString *s) { remember({.target = t, .text = s ? *s : QString()}); }

// Mixes QObject with IWithoutProtection; UnprotectedTargetIsPassedAsItWas expects such a target to
// reach the callback as the very same pointer.
class Unprotected : public QObject, public IWithoutProtection
{
};

class AppBridge : public ::testing::Test
{
protected:
    // Clearing first lets each test index g_records from zero in posting order; the Instance taken
    // here is balanced by the release in TearDown.
    void SetUp() override
    {
        g_records.clear();
        server = CAppServer::Instance();
    }
    void TearDown() override
    {
        // After the release, sendPostedEvents delivers whatever the test left posted, so nothing
        // carries over into the next test's records.
        server->release();
        QCoreApplication::sendPostedEvents();
    }
    bool deliverUntil(std::size_t count)
    {
        // qWaitFor keeps processing events on this, the GUI, thread while it waits, which is what
        // delivers the posted calls; it gives false after 5000 ms.
        return QTest::qWaitFor([count] { return g_records.size() >= count; }, 5000);
    }
    CAppServer *server = nullptr;
};

// First in this program: the first use, and with it the dispatcher, comes from a host thread.
TEST(AppBridgeUse, DispatcherLivesOnTheGuiThreadWhoeverCreatesIt)
{
    CAppServer *server = nullptr;
    // The first Instance comes from a non-GUI thread, yet the check below expects the dispatcher
    // to belong to qApp's thread.
    std::thread([&server] { server = CAppServer::Instance(); }).join();
    ASSERT_NE(CAppServer::s_marshallDispatcher, nullptr);
    EXPECT_EQ(CAppServer::s_marshallDispatcher->thread(), qApp->thread());

    g_records.clear();
    QObject target;
    // Posted from another thread; the callback runs only when this thread processes events inside
    // qWaitFor.
    std::thread([&target] { TMarshallEvent::post(new TMarshallEvent(&target, onCall)); }).join();
    EXPECT_TRUE(QTest::qWaitFor([] { return !g_records.empty(); }, 5000));
    ASSERT_EQ(g_records.size(), 1u);
    EXPECT_TRUE(g_records[0].onGuiThread);
    g_records.clear();
    server->release();
}

TEST(AppBridgeUse, HostApplicationIsKeptWhileUsesComeAndGo)
{
    QApplication *host = qApp;
    CAppServer *first = CAppServer::Instance();
    EXPECT_EQ(first->usageCount(), 1);
    // A null s_application means the bridge did not create the application, because the test
    // program's own QApplication was already there.
    EXPECT_EQ(CAppServer::s_application, nullptr); // the host brought its own
    EXPECT_EQ(first->app(), host);
    ASSERT_NE(CAppServer::s_marshallDispatcher, nullptr);

    EXPECT_EQ(CAppServer::Instance(), first);
    EXPECT_EQ(first->usageCount(), 2);
    // The usage count goes from 2 to 1 and the singleton stays; the second release brings it to 0
    // and clears s_singleton.
    first->release();
    EXPECT_EQ(CAppServer::s_singleton, first);
    first->release();
    EXPECT_EQ(CAppServer::s_singleton, nullptr);

    // Even after the events left behind by the last release are processed, the host's application
    // stays and is not closing down, and the dispatcher survives.
    QCoreApplication::processEvents();
    EXPECT_EQ(qApp, host);
    EXPECT_FALSE(QCoreApplication::closingDown());
    EXPECT_NE(CAppServer::s_marshallDispatcher, nullptr);
}

TEST(AppBridgeUse, LastReleaseOffTheGuiThreadKeepsTheObject)
{
    CAppServer *server = CAppServer::Instance();
    // A release from a non-GUI thread drops the count to 0 but keeps the object, so the next
    // Instance hands back the same pointer with count 1.
    std::thread([server] { server->release(); }).join();
    EXPECT_EQ(server->usageCount(), 0);
    EXPECT_EQ(CAppServer::s_singleton, server);

    EXPECT_EQ(CAppServer::Instance(), server);
    EXPECT_EQ(server->usageCount(), 1);
    server->release();
    EXPECT_EQ(CAppServer::s_singleton, nullptr);
}

TEST_F(AppBridge, CallsFromSeveralThreadsRunOnTheGuiThreadInPostingOrder)
{
    QObject target;
    // 4 threads × 2000 posts = 8000 calls, each carrying (thread index, sequence number, negated
    // sequence number).
    constexpr int threads = 4, perThread = 2000;
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&target, t] {
            for (int i = 0; i < perThread; ++i)
                ASSERT_TRUE(TMarshallEvent::post(new TMarshallEvent(&target, onInt3, t, i, -i)));
        });
    for (auto &p : posters)
        p.join();

    ASSERT_TRUE(deliverUntil(threads * perThread));
    // Maps each thread index to the sequence number expected next, so order is checked per poster
    // only; calls from different threads may interleave freely. For example, thread 2's records
    // must carry b = 0, 1, 2, … with no gaps.
    std::map<int, int> next;
    for (const Record &r : g_records) {
        EXPECT_TRUE(r.onGuiThread);
        EXPECT_EQ(r.target, &target);
        EXPECT_EQ(r.b, next[r.a]++) << "thread " << r.a;
        EXPECT_EQ(r.c, -r.b);
    }
    EXPECT_EQ(g_records.size(), std::size_t(threads * perThread));
}

// Written by a poster before it posts, read by its calls on the GUI thread.
std::vector<int> g_payload;
void onPayload(QObject *t, int index) { remember({.target = t, .a = index, .b = g_payload[std::size_t(index)]}); }

// The call sees what its poster wrote before posting, also while the poster runs on (no join
// orders the two threads; under ThreadSanitizer this shows that the hand-over is visible to it).
TEST_F(AppBridge, ACallSeesWhatItsPosterWroteBeforePosting)
{
    constexpr int count = 2000;
    g_payload.assign(count, 0);
    // Keeps the poster running until every call has been seen, so the only ordering between its
    // writes and the reads is the post itself.
    std::atomic<bool> delivered = false;
    std::thread poster([&delivered] {
        for (int i = 0; i < count; ++i) {
            // For example, i = 3 stores 22; an entry still at its initial 0 would fail the check
            // below.
            g_payload[std::size_t(i)] = 7 * i + 1;
            TMarshallEvent::post(new TMarshallEvent(nullptr, onPayload, i));
        }
        while (!delivered.load())
            std::this_thread::yield();
    });
    // The flag is set and the thread joined before the assertion, so an early return cannot leave
    // a joinable std::thread behind.
    const bool all = deliverUntil(count);
    delivered = true;
    poster.join();
    ASSERT_TRUE(all);
    for (const Record &r : g_records)
        EXPECT_EQ(r.b, 7 * r.a + 1);
}

TEST_F(AppBridge, EveryShapeDeliversItsArguments)
{
    QObject target, second;
    TMarshallEvent::post(new TMarshallEvent(&target, onCall));
    TMarshallEvent::post(new TMarshallEvent(&target, onInt, -7));
    // An unsigned value above INT_MAX checks that the argument arrives without sign conversion.
    TMarshallEvent::post(new TMarshallEvent(&target, onUInt, 0xFFFFFFF0u));
    TMarshallEvent::post(new TMarshallEvent(&target, onObject, &second));
    // The heap string is handed to the event; StringIsDeletedWithTheEventAfterTheCallback shows
    // that the event deletes it after the call.
    TMarshallEvent::post(new TMarshallEvent(&target, onString, new QString(QStringLiteral("ST IN 1"))));
    TMarshallEvent::post(new TMarshallEvent(nullptr, onCall));
    ASSERT_TRUE(deliverUntil(6));

    EXPECT_EQ(g_records[0].target, &target);
    EXPECT_EQ(g_records[1].a, -7);
    EXPECT_EQ(g_records[2].u, 0xFFFFFFF0u);
    EXPECT_EQ(g_records[3].second, &second);
    EXPECT_EQ(g_records[4].text, QStringLiteral("ST IN 1"));
    EXPECT_EQ(g_records[5].target, nullptr); // a null target is allowed and still called
}

TEST_F(AppBridge, DeletedObjectsArriveAsNull)
{
    auto *target = new QObject;
    auto *second = new QObject;
    QObject keeper;
    // Both objects are deleted before any event processing happens, so at delivery the target and
    // the object argument arrive as null, while keeper is passed unchanged.
    TMarshallEvent::post(new TMarshallEvent(target, onCall));
    TMarshallEvent::post(new TMarshallEvent(&keeper, onObject, second));
    delete target;
    delete second;
    ASSERT_TRUE(deliverUntil(2));
    EXPECT_EQ(g_records[0].target, nullptr);
    EXPECT_EQ(g_records[1].target, &keeper);
    EXPECT_EQ(g_records[1].second, nullptr);
}

TEST_F(AppBridge, UnprotectedTargetIsPassedAsItWas)
{
    Unprotected target;
    TMarshallEvent::post(new TMarshallEvent(&target, onCall));
    ASSERT_TRUE(deliverUntil(1));
    EXPECT_EQ(g_records[0].target, &target);
}

TEST_F(AppBridge, StringIsDeletedWithTheEventAfterTheCallback)
{
    QObject target;
    QString keeper = QString::fromLatin1("Narrator"); // heap data, shared by copies
    auto *text = new QString(keeper); // shares keeper's data until it is deleted
    // keeper and *text share one data block, so keeper is not detached while the posted string
    // still lives.
    EXPECT_FALSE(keeper.isDetached());
    TMarshallEvent::post(new TMarshallEvent(&target, onString, text));
    ASSERT_TRUE(deliverUntil(1));
    EXPECT_EQ(g_records[0].text, keeper);
    // The Record's copy also shares keeper's data, so it must go before the check; keeper is then
    // detached only if the event has deleted its string.
    g_records.clear();
    EXPECT_TRUE(keeper.isDetached());
}

TEST_F(AppBridge, DispatcherSwallowsOtherEvents)
{
    QObject *dispatcher = CAppServer::s_marshallDispatcher;
    QEvent user(QEvent::Type(QEvent::User + 5));
    // A true result means the dispatcher reports the event as handled; the empty g_records below
    // shows that no callback ran.
    EXPECT_TRUE(QCoreApplication::sendEvent(dispatcher, &user));
    // A plain QEvent with the call's type carries no callback; the dispatcher must take it without
    // calling anything.
    QEvent impostor{QEvent::Type(kMarshallCall)}; // the type of a call, but no call inside
    EXPECT_TRUE(QCoreApplication::sendEvent(dispatcher, &impostor));
    EXPECT_TRUE(g_records.empty());
}

TEST_F(AppBridge, BusyCursorLastsUntilPostedEventsAreServed)
{
    // Called off the GUI thread, it sets no override cursor.
    std::thread([] { CAppServer::PrepareForBusyAction(); }).join();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    CAppServer::PrepareForBusyAction();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The wait cursor is gone once the posted events have been sent, so its removal depends on a
    // posted event being served.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
