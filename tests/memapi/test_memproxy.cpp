// Tests of the binding proxies, the observer event 1000 and the marshalled observer refresh.
#include "testhelpers.h"
#include "testmemapi.h"

#include "memapi/tobserverproxy.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>

#include "appbridge/cappserver.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Takes its own use of the application server for each test. It releases that use only after
// draining posted events, so marshalled refreshes queued by the test are delivered while the
// server is still held.
class Bridge : public ::testing::Test
{
protected:
    void SetUp() override { server = CAppServer::Instance(); }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents();
        server->release();
    }
    CAppServer *server = nullptr;
};

// A channel of -1 keeps the previous channel. 3/4/-1 leaves the address incomplete, so the proxy
// is not ready. After 3/4/5, setting 6/7/-1 gives element 6, param 7, channel 5. The checks at the
// end cover the default state: one default kind, undo enabled and the UI not disabled.
TEST(MemProxy, AddressKeepsChannelOnMinusOneAndIsReadyOnlyWhenComplete)
{
    WidgetProxy proxy;
    EXPECT_FALSE(proxy.memAPIReady());
    proxy.setMemAPIaddress(3, 4, -1);
    EXPECT_FALSE(proxy.memAPIReady());
    proxy.setMemAPIaddress(3, 4, 5);
    EXPECT_TRUE(proxy.memAPIReady());
    proxy.setMemAPIaddress(6, 7, -1);
    EXPECT_EQ(proxy.element, 6);
    EXPECT_EQ(proxy.param, 7);
    EXPECT_EQ(proxy.channel, 5);
    EXPECT_EQ(proxy.numDefaultKind(), 1);
    EXPECT_TRUE(proxy.isUndoEnable());
    EXPECT_FALSE(proxy.disabledUI());
}

// Without a channel, getInformation returns false and leaves all four outputs as they were (11,
// 12, 13, false), and setInformation writes nothing. Once the address is complete, the stored 42
// is read together with the range -100 to 100 from the test API.
TEST(MemProxy, InformationOfAProxyThatIsNotReadyIsUntouched)
{
    TestMemAPI api;
    WidgetProxy proxy;
    proxy.setMemAPI(&api);
    proxy.setMemAPIaddress(1, 2, -1);
    double value = 11, min = 12, max = 13;
    bool ok = false;
    EXPECT_FALSE(proxy.getInformation(value, min, max, ok));
    EXPECT_EQ(value, 11);
    EXPECT_EQ(min, 12);
    EXPECT_EQ(max, 13);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(proxy.setInformation(5.0));
    EXPECT_EQ(api.setCalls(), 0);

    proxy.setMemAPIaddress(1, 2, 3);
    api.MAPI_setIndParam(1, 2, 3, 42, 0, IMemAPI::kPostNone);
    EXPECT_TRUE(proxy.getInformation(value, min, max, ok));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(min, -100);
    EXPECT_EQ(max, 100);
    EXPECT_TRUE(ok);
}

class SetInformation : public ::testing::TestWithParam<std::pair<double, int>>
{
};

// The stored 99 is replaced by the double truncated toward zero and clamped to the int32 range.
// For example, 2.9 gives 2, -0.5 gives 0 and 1e12 gives INT32_MAX.
TEST_P(SetInformation, TruncatesTowardZero)
{
    TestMemAPI api;
    WidgetProxy proxy;
    proxy.setMemAPI(&api);
    proxy.setMemAPIaddress(0, 1, 2);
    api.MAPI_setIndParam(0, 1, 2, 99, 0, IMemAPI::kPostNone);
    EXPECT_TRUE(proxy.setInformation(GetParam().first));
    EXPECT_EQ(api.MAPI_getIndParam(0, 1, 2, false), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Values, SetInformation,
                         ::testing::Values(std::pair{2.9, 2}, std::pair{-2.9, -2}, std::pair{0.5, 0},
                                           std::pair{-0.5, 0}, std::pair{7.0, 7}, std::pair{1e12, INT32_MAX},
                                           std::pair{-1e12, INT32_MIN}));

// Starting connected state, the named-address text, the expected visibility after applyConnection,
// and the expected number of connects.
struct ConnectionCase
{
    bool connected;
    const char *namedAddress;
    bool visibleAfter;
    int connects;
};

class ApplyConnection : public ::testing::TestWithParam<ConnectionCase>
{
};

// A connected widget starts hidden. It is shown and connected once, whatever its address. An
// unconnected widget stays visible with an empty address and is hidden with a non-empty one,
// connecting nothing. applyConnection leaves the connected flag as it was.
TEST_P(ApplyConnection, ShowsConnectsOrHidesTheWidget)
{
    const ConnectionCase c = GetParam();
    WidgetProxy proxy;
    proxy.setNamedAddress(QString::fromLatin1(c.namedAddress));
    proxy.setVisible(!c.connected); // a connected widget starts hidden, the others visible
    proxy.setConnected(c.connected);
    proxy.applyConnection(0);
    EXPECT_EQ(proxy.isVisible(), c.visibleAfter);
    EXPECT_EQ(proxy.connects, c.connects);
    EXPECT_EQ(proxy.isConnected(), c.connected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplyConnection,
                         ::testing::Values(ConnectionCase{true, "1/2", true, 1}, ConnectionCase{true, "", true, 1},
                                           ConnectionCase{false, "", true, 0},
                                           ConnectionCase{false, "1/2", false, 0}));

// Disconnecting a proxy that was never marked connected leaves its observer wired, so activating
// the observer still reaches the proxy. Once the proxy is marked connected, disconnecting cuts
// that path, and guiCalls stays at 1.
TEST(MemProxy, DisconnectOfAnUnconnectedProxyUnregistersNothing)
{
    TestMemAPI api;
    CountingProxy proxy(&api, 0, 1, 2, false);
    proxy.connectMemAPI();
    proxy.disconnectMemAPI(); // never marked connected
    EXPECT_FALSE(proxy.isConnected());
    // Activating from this thread reaches the proxy without a queue drain.
    api.MAPI_findObserver(IMemAPI::observerKey(0, 1, 2))->activate(nullptr);
    EXPECT_EQ(proxy.guiCalls, 1);

    proxy.setConnected(true);
    proxy.disconnectMemAPI();
    EXPECT_FALSE(proxy.isConnected());
    api.MAPI_findObserver(IMemAPI::observerKey(0, 1, 2))->activate(nullptr);
    EXPECT_EQ(proxy.guiCalls, 1);
}

// An unbound proxy stores the text without parsing it. Once the proxy is bound and connected,
// setting the text disconnects first and parses "2/5" into one entry with param 5. Unparsable text
// leaves a count of 0 and a null entries pointer.
TEST(MemProxy, NamedAddressIsParsedWhenBoundAndDisconnectsFirst)
{
    TestMemAPI api;
    WidgetProxy proxy;
    proxy.setNamedAddress(QStringLiteral("2/5"));
    EXPECT_EQ(proxy.parsedAddress().count, 0); // unbound: not parsed yet
    proxy.setMemAPI(&api);
    proxy.setConnected(true);
    proxy.setNamedAddress(QStringLiteral("2/5"));
    EXPECT_FALSE(proxy.isConnected());
    ASSERT_EQ(proxy.parsedAddress().count, 1);
    EXPECT_EQ(proxy.parsedAddress().entries[0].param, 5);
    proxy.setNamedAddress(QStringLiteral("nonsense"));
    EXPECT_EQ(proxy.parsedAddress().count, 0);
    EXPECT_EQ(proxy.parsedAddress().entries, nullptr);
}

// The proxy keeps the very entries pointer and the text passed in, and it stays connected. Its
// earlier parsed "2/5" is replaced rather than merged.
TEST(MemProxy, AnAdoptedParsedAddressReplacesTheEntriesAndTheTextOnly)
{
    TestMemAPI api;
    WidgetProxy proxy;
    proxy.setMemAPI(&api);
    proxy.setNamedAddress(QStringLiteral("2/5"));
    proxy.setConnected(true);
    IMemAPI::TCompleteAddress parsed;
    parsed.entries = new IMemAPI::TSingleAddress[2];
    parsed.entries[1].param = 9;
    parsed.count = 2;
    proxy.adoptParsedAddress(parsed, QStringLiteral("VOID"));
    EXPECT_EQ(proxy.parsedAddress().entries, parsed.entries);
    EXPECT_EQ(proxy.parsedAddress().count, 2);
    EXPECT_EQ(proxy.parsedAddress().entries[1].param, 9);
    EXPECT_EQ(proxy.namedAddress(), QStringLiteral("VOID"));
    EXPECT_TRUE(proxy.isConnected());
}

// Each helper with kind 0 raises the counter while it lives, so two nested helpers give 2, then 1,
// then 0 as they close. A helper with kPaste leaves the counter unchanged.
TEST(MemProxy, SilentHelperNestsOnlyForRefresh)
{
    std::uint8_t counter = 0;
    {
        TMemSilentHelper outer(counter, 0);
        {
            TMemSilentHelper inner(counter, 0);
            EXPECT_EQ(counter, 2);
            TMemSilentHelper paste(counter, TMemProxyBasic::kPaste);
            EXPECT_EQ(counter, 2);
        }
        EXPECT_EQ(counter, 1);
    }
    EXPECT_EQ(counter, 0);
}

// The widget changes only when the API marks the edit state as known. Before that, the hidden and
// disabled answers are ignored, and the widget stays visible and enabled.
TEST(MemProxy, ShowStateChangesTheWidgetOnlyWhenTheApiKnowsIt)
{
    TestMemAPI api;
    WidgetProxy proxy;
    proxy.setMemAPI(&api);
    proxy.setMemAPIaddress(0, 0, 0);
    QWidget widget;
    widget.show();
    api.editShown = false;
    api.editEnabled = false;
    proxy.setWidgetShowState(&widget); // generic answer: failure
    EXPECT_TRUE(widget.isVisible());
    EXPECT_TRUE(widget.isEnabled());
    api.editStateKnown = true;
    proxy.setWidgetShowState(&widget);
    EXPECT_FALSE(widget.isVisible());
    EXPECT_FALSE(widget.isEnabled());
}

// Each operation reaches process with its own kind, and copy also passes its flags, 7 here.
TEST(MemProxy, CopyPasteAndDefaultsArriveAsKinds)
{
    TestMemAPI api;
    CountingProxy proxy(&api, 0, 0, 0, false);
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    proxy.copyParameters(stream, 7);
    EXPECT_EQ(proxy.lastKind, TMemProxyBasic::kCopy);
    EXPECT_EQ(proxy.lastFlags, 7u);
    proxy.pasteParameters(stream, 0);
    EXPECT_EQ(proxy.lastKind, TMemProxyBasic::kPaste);
    proxy.reset2defaults(0);
    EXPECT_EQ(proxy.lastKind, TMemProxyBasic::kDefault);
    proxy.reset2AltDefaults(0);
    EXPECT_EQ(proxy.lastKind, TMemProxyBasic::kAltDefault);
}

// The proxy receives the low 16 bits of the event's data word, always as kind 0. 0x00012345 gives
// 0x2345, and the posted 0xFFFF0001 gives 0x0001. Sent and posted events both count, which makes
// 2.
TEST(ObserverEvent, Event1000CarriesItsPayloadAsA16BitValue)
{
    TestMemAPI api;
    CountingProxy proxy(&api, 0, 0, 0, false);
    proxy.connectMemAPI();
    TObserverProxy *observer = api.MAPI_findObserver(IMemAPI::observerKey(0, 0, 0));
    ASSERT_NE(observer, nullptr);
    EXPECT_EQ(int(TObserverEvent::kType), 1000);
    TObserverEvent event(0x00012345u);
    EXPECT_TRUE(QCoreApplication::sendEvent(observer, &event));
    EXPECT_EQ(proxy.lastData, 0x2345);
    EXPECT_EQ(proxy.lastKind, 0);

    QCoreApplication::postEvent(observer, new TObserverEvent(0xFFFF0001u));
    QCoreApplication::sendPostedEvents(observer);
    EXPECT_EQ(proxy.lastData, 0x0001);
    EXPECT_EQ(proxy.guiCalls, 2);

    // An event of the same number without a data word is not read as one.
    QEvent plain(TObserverEvent::kType);
    QCoreApplication::sendEvent(observer, &plain);
    EXPECT_EQ(proxy.guiCalls, 2);
}

// A hundred posts from another thread leave one pending event. The drain makes one GUI call that
// reads 17 and resets the count, so a later post is queued again and gives a second call.
TEST_F(Bridge, RefreshesFromAnotherThreadCoalesceIntoOneGuiCall)
{
    TestMemAPI api;
    CountingProxy proxy(&api, 1, 1, 1);
    api.MAPI_setIndParam(1, 1, 1, 17, 0, IMemAPI::kPostNone);
    std::thread([&] {
        for (int i = 0; i < 100; ++i)
            MAPI_postObserverEvent(&api, &proxy);
    }).join();
    EXPECT_EQ(*proxy.pendingEvents(), 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(proxy.guiCalls, 1);
    EXPECT_EQ(proxy.guiValue, 17);
    EXPECT_EQ(*proxy.pendingEvents(), 0);
    MAPI_postObserverEvent(&api, &proxy); // the next one posts again
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(proxy.guiCalls, 2);
}

// A deleted proxy's queued refresh is skipped at delivery. Posting with a null proxy or a null API
// returns 0. After closingDown(true), posting returns 0, queues nothing and leaves the pending
// count at 0.
TEST_F(Bridge, DeletedProxyIsSkippedAndClosingDownPostsNothing)
{
    TestMemAPI api;
    auto *proxy = new CountingProxy(&api);
    MAPI_postObserverEvent(&api, proxy);
    delete proxy;
    QCoreApplication::sendPostedEvents(); // the guard finds nothing and goes
    EXPECT_EQ(MAPI_postObserverEvent(&api, nullptr), 0);
    EXPECT_EQ(MAPI_postObserverEvent(nullptr, nullptr), 0);

    CountingProxy survivor(&api);
    api.MAPI_closingDown(true);
    EXPECT_EQ(MAPI_postObserverEvent(&api, &survivor), 0);
    EXPECT_EQ(*survivor.pendingEvents(), 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(survivor.guiCalls, 0);
}

} // namespace
