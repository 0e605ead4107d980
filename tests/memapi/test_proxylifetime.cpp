// Tests of notifiers and name observers being destroyed while the worker delivers: each leaves the observers it registered before its derived parts go.
#include "testhelpers.h"
#include "testmemapi.h"

#include "memapi/csimplenotifier.h"
#include "memapi/tnameobserver.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// Records the keys registered and, for every key unregistered, the class the proxy still was then.
class LifetimeAPI : public TestMemAPI
{
public:
    LifetimeAPI() : TestMemAPI(4, 16, 16) {}
    HRes MAPI_registerObserver(TMemProxyBasic *proxy, std::uint32_t key, TObserverProxy *observer = nullptr) override
    {
        registered.append(key);
        return TestMemAPI::MAPI_registerObserver(proxy, key, observer);
    }
    HRes MAPI_unregisterObserver(TMemProxyBasic *proxy, std::uint32_t key) override
    {
        unregistered.append(key);
        if (auto *object = dynamic_cast<QObject *>(proxy))
            unregisteredAs.append(QByteArray(object->metaObject()->className()));
        return TestMemAPI::MAPI_unregisterObserver(proxy, key);
    }
    QList<std::uint32_t> registered;
    QList<std::uint32_t> unregistered;
    QList<QByteArray> unregisteredAs;
};

// Binds `proxy` to (1, 2, channel 4) either through the channel assignment, which sets the
// connected flag, or by a direct connectMemAPI, which does not.
template <class Proxy>
Proxy *bound(Proxy *proxy, IMemAPI &api, bool assigned)
{
    proxy->setMemAPIaddress(1, 2, 4);
    if (assigned) {
        api.MAPI_assignServer(proxy, 4);
    } else {
        proxy->setMemAPI(&api);
        proxy->connectMemAPI();
    }
    return proxy;
}

struct LifetimeCase
{
    const char *name;
    std::function<QObject *(LifetimeAPI &)> make;
    const char *className;
};

class ProxyDestruction : public ::testing::TestWithParam<LifetimeCase>
{
};

TEST_P(ProxyDestruction, EveryRegisteredKeyLeavesBeforeTheDerivedPartsGo)
{
    LifetimeAPI api;
    QObject *proxy = GetParam().make(api);
    ASSERT_FALSE(api.registered.isEmpty());
    api.unregistered.clear();
    api.unregisteredAs.clear();
    delete proxy;
    EXPECT_EQ(api.unregistered, api.registered);
    for (const QByteArray &className : api.unregisteredAs)
        EXPECT_EQ(className, QByteArray(GetParam().className));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ProxyDestruction,
    ::testing::Values(
        LifetimeCase{"NotifierConnectedDirectly",
                     [](LifetimeAPI &api) -> QObject * { return bound(new CSimpleNotifier, api, false); },
                     "CSimpleNotifier"},
        LifetimeCase{"RangeProxyAssigned",
                     [](LifetimeAPI &api) -> QObject * { return bound(new CValueRangeProxy, api, true); },
                     "CValueRangeProxy"},
        LifetimeCase{"RangeProxyConnectedDirectly",
                     [](LifetimeAPI &api) -> QObject * { return bound(new CValueRangeProxy, api, false); },
                     "CValueRangeProxy"},
        LifetimeCase{"ChannelRunAssigned",
                     [](LifetimeAPI &api) -> QObject * {
                         return bound(new CSimpleNotifierRange(nullptr, "run", 3), api, true);
                     },
                     "CSimpleNotifierRange"},
        LifetimeCase{"ProxyNotifierConnectedDirectly",
                     [](LifetimeAPI &api) -> QObject * {
                         return bound(new CProxyNotifier(nullptr, "proxy", 2), api, false);
                     },
                     "CProxyNotifier"},
        LifetimeCase{"NameObserverAssigned",
                     [](LifetimeAPI &api) -> QObject * {
                         auto *observer = new TNameObserver(nullptr, QStringLiteral("1/2"), 0,
                                                            TNameObserver::kLongNameChars);
                         api.MAPI_assignServer(observer, 4);
                         return observer;
                     },
                     "TNameObserver"},
        LifetimeCase{"NameObserverWhoseFlagWasClearedMeanwhile",
                     [](LifetimeAPI &api) -> QObject * {
                         auto *observer = new TNameObserver(nullptr, QStringLiteral("1/2"), 0,
                                                            TNameObserver::kShortNameChars);
                         api.MAPI_assignServer(observer, 4);
                         observer->setConnected(false);
                         return observer;
                     },
                     "TNameObserver"}),
    [](const ::testing::TestParamInfo<LifetimeCase> &info) { return std::string(info.param.name); });

TEST(ProxyDestruction, AReassignedNotifierLeavesTheChannelsItRegistered)
{
    LifetimeAPI api;
    auto *notifier = bound(new CSimpleNotifier, api, true);
    api.MAPI_assignServer(notifier, 7); // a new channel without a disconnection first
    api.unregistered.clear();
    delete notifier;
    EXPECT_EQ(api.unregistered, api.registered);
}

// The worker fires the observers of every key the proxies below use, without pause, while the GUI
// thread makes, connects and destroys them. Nothing may reach a proxy that is being destroyed
// (the sanitizer builds see what a plain build may not).
TEST(ProxyDestruction, AWorkerFiringWhileProxiesAreDestroyedNeverReachesOne)
{
    TestMemAPI api{4, 16, 16};
    MemAPITask task(&api); // never started: its alertProxy runs on the firing thread below
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread worker([&] {
        while (!stop) {
            for (int p = 2; p < 6; ++p) {
                for (int c = 4; c < 7; ++c)
                    task.alertProxy(1, p, c);
            }
            ++rounds;
        }
    });
    for (int round = 0; round < 200; ++round) {
        QObject *proxies[] = {
            bound(new CSimpleNotifier, api, false),
            bound(new CValueRangeProxy, api, round % 2 == 0),
            bound(new CSimpleNotifierRange(nullptr, "run", 3), api, round % 2 == 1),
            bound(new CProxyNotifier(nullptr, "proxy", 2), api, false),
            new TNameObserver(nullptr, QStringLiteral("1/2"), 0, TNameObserver::kLongNameChars),
        };
        api.MAPI_assignServer(proxies[4], 4);
        for (QObject *proxy : proxies)
            delete proxy;
    }
    EXPECT_TRUE(waitWithoutEvents([&] { return rounds.load() >= 2; })); // the worker did fire
    stop = true;
    worker.join();
    QCoreApplication::sendPostedEvents(); // refreshes posted for proxies that are gone are skipped
}

} // namespace
