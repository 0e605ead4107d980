// Tests of the bridge inside a host that owns its event loop and has no Qt application of its own.
#include "appbridge/capplication.h"
#include "appbridge/cappserver.h"
#include "appbridge/thosteventloop.h"
#include "appbridge/tmarshallevent.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

namespace {

// A host main loop of its own: fires its timers when they are due, nothing else.
class TestHostLoop : public THostEventLoop
{
public:
    quintptr installTimer(int intervalMs, TimerProc proc, void *userData) override
    {
        timers[++lastId] = {std::chrono::milliseconds(intervalMs), proc, userData, Clock::now()};
        ++installed;
        return lastId;
    }
    void removeTimer(quintptr timer) override { timers.erase(timer); }

    // Serves due timers until `done` holds or five seconds pass; answers `done`().
    bool runUntil(const std::function<bool()> &done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 5000) {
            serveDueTimers();
            std::this_thread::yield();
        }
        return done();
    }
    // One pass over every timer, due or not.
    void tick()
    {
        for (quintptr id : ids())
            if (auto it = timers.find(id); it != timers.end())
                it->second.proc(it->second.userData);
    }

    std::size_t timerCount() const { return timers.size(); }
    int installed = 0;

private:
    using Clock = std::chrono::steady_clock;
    struct Timer
    {
        Clock::duration interval;
        TimerProc proc;
        void *userData;
        Clock::time_point due;
    };
    std::vector<quintptr> ids() const
    {
        std::vector<quintptr> v;
        for (const auto &entry : timers)
            v.push_back(entry.first);
        return v;
    }
    void serveDueTimers()
    {
        for (quintptr id : ids()) {
            auto it = timers.find(id); // a callback may have removed it
            if (it == timers.end() || Clock::now() < it->second.due)
                continue;
            it->second.due = Clock::now() + it->second.interval;
            it->second.proc(it->second.userData);
        }
    }
    std::map<quintptr, Timer> timers;
    quintptr lastId = 0;
};

int g_calls = 0;
void countCall(QObject *) { ++g_calls; }

// Whether another thread could take the bridge's lock at this moment (it cannot while this
// thread holds it).
bool bridgeLockIsFree()
{
    bool free = false;
    std::thread([&free] {
        free = CAppServer::s_lock->tryLock();
        if (free)
            CAppServer::s_lock->unlock();
    }).join();
    return free;
}

// Goes with the object it is given to, and notes whether the bridge's lock was held then.
class LockProbe : public QObject
{
public:
    LockProbe(QObject *owner, bool *freeWhenDeleted)
        : QObject(owner), m_free(freeWhenDeleted)
    {
    }
    ~LockProbe() override { *m_free = bridgeLockIsFree(); }

private:
    bool *m_free;
};

// A marshalled call that gives back the last use and pumps from inside its own delivery.
CAppServer *g_lastUser = nullptr;
bool g_nestedTickRan = false;
bool g_appAliveAfterNestedTick = false;
void releaseAndPump(QObject *)
{
    g_lastUser->release();
    CApplication::TimerAction();
    g_nestedTickRan = true;
    g_appAliveAfterNestedTick = QCoreApplication::instance() != nullptr;
}

TEST(HostLoopBridge, CreatesPumpsAndQuitsItsOwnApplication)
{
    TestHostLoop host;
    CAppServer::setHostEventLoop(&host);
    ASSERT_EQ(QCoreApplication::instance(), nullptr);

    CAppServer *server = CAppServer::Instance();
    ASSERT_NE(qApp, nullptr);
    EXPECT_EQ(CAppServer::s_application, qApp);
    EXPECT_NE(qobject_cast<CApplication *>(qApp), nullptr);
    EXPECT_EQ(host.timerCount(), 1u);

    // Posted events and Qt timers are served by the host's timer alone.
    bool fired = false;
    QTimer::singleShot(2, [&fired] { fired = true; });
    std::thread([] { TMarshallEvent::post(new TMarshallEvent(nullptr, countCall)); }).join();
    EXPECT_TRUE(host.runUntil([&] { return fired && g_calls == 1; }));

    // A tick inside Qt's timer processing delivers posted events but runs no timers.
    // (QTimer objects: a zero single shot would be a posted event in Qt 6, not a timer.)
    bool inner = false, innerCallSeen = false;
    QTimer outerTimer, innerTimer;
    outerTimer.setSingleShot(true);
    innerTimer.setSingleShot(true);
    QObject::connect(&innerTimer, &QTimer::timeout, [&inner] { inner = true; });
    QObject::connect(&outerTimer, &QTimer::timeout, [&] {
        TMarshallEvent::post(new TMarshallEvent(nullptr, countCall));
        innerTimer.start(0);
        CApplication::TimerAction();
        innerCallSeen = g_calls == 2 && !inner;
    });
    outerTimer.start(0);
    EXPECT_TRUE(host.runUntil([&] { return inner; }));
    EXPECT_TRUE(innerCallSeen);

    // A last release off the GUI thread neither destroys nor quits.
    std::thread([server] { server->release(); }).join();
    EXPECT_EQ(server->usageCount(), 0);
    host.tick();
    EXPECT_NE(qApp, nullptr);
    EXPECT_EQ(CAppServer::Instance(), server);
    EXPECT_EQ(server->usageCount(), 1);

    // The last release on the GUI thread asks for the quit, the next tick carries it out.
    EXPECT_EQ(CAppServer::Instance(), server);
    server->release();
    server->release();
    EXPECT_EQ(CAppServer::s_singleton, nullptr);
    EXPECT_NE(qApp, nullptr);
    host.tick();
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(CAppServer::s_application, nullptr);
    EXPECT_EQ(CAppServer::s_marshallDispatcher, nullptr);
    EXPECT_EQ(host.timerCount(), 0u);
    EXPECT_FALSE(TMarshallEvent::post(new TMarshallEvent(nullptr, countCall)));

    // An Instance between the last release and the next tick cancels the pending quit; the
    // bridge then no longer owns that application.
    server = CAppServer::Instance();
    ASSERT_NE(qApp, nullptr);
    EXPECT_EQ(host.installed, 2);
    server->release();
    CAppServer *again = CAppServer::Instance();
    EXPECT_EQ(CAppServer::s_application, nullptr);
    host.tick();
    EXPECT_NE(QCoreApplication::instance(), nullptr);
    again->release();
    host.tick();
    EXPECT_NE(QCoreApplication::instance(), nullptr);
    delete qApp; // the host's to clean up now
}

TEST(HostLoopBridge, OnlyTheOutermostTickQuits)
{
    TestHostLoop host;
    CAppServer::setHostEventLoop(&host);
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    g_lastUser = CAppServer::Instance();
    ASSERT_NE(qApp, nullptr);

    // The call's tick is nested in the delivery of the call: the application must survive it.
    ASSERT_TRUE(TMarshallEvent::post(new TMarshallEvent(nullptr, releaseAndPump)));
    host.tick();
    EXPECT_TRUE(g_nestedTickRan);
    EXPECT_TRUE(g_appAliveAfterNestedTick);
    // The outer tick carries the quit out once the delivery is over.
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(CAppServer::s_application, nullptr);
    EXPECT_EQ(CAppServer::s_marshallDispatcher, nullptr);
    EXPECT_EQ(host.timerCount(), 0u);
}

TEST(HostLoopBridge, TheApplicationAndDispatcherGoOutsideTheBridgeLock)
{
    TestHostLoop host;
    CAppServer::setHostEventLoop(&host);
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    CAppServer *server = CAppServer::Instance();
    ASSERT_NE(qApp, nullptr);
    ASSERT_NE(CAppServer::s_marshallDispatcher, nullptr);

    // What the application and the dispatcher take with them (windows, add-ons) may take the
    // memory API's lock, which its worker holds while it posts under the bridge's lock.
    bool freeWithApplication = false, freeWithDispatcher = false;
    new LockProbe(qApp, &freeWithApplication);
    new LockProbe(CAppServer::s_marshallDispatcher, &freeWithDispatcher);
    server->release();
    host.tick();
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_TRUE(freeWithApplication);
    EXPECT_TRUE(freeWithDispatcher);
}

} // namespace
