// Tests of the simple notifiers: cache, write-back rules, ranges, channel runs and Create.
#include "testhelpers.h"
#include "testmemapi.h"

#include "memapi/csimplenotifier.h"
#include "memapi/tobserverproxy.h"
#include "memapi/tparaminfo.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Records the keys registered, in order.
class RecordingAPI : public TestMemAPI
{
public:
    // Appends before forwarding, so the list keeps the order in which the proxy registers its
    // keys.
    HRes MAPI_registerObserver(TMemProxyBasic *proxy, std::uint32_t key, TObserverProxy *observer = nullptr) override
    {
        registered.append(key);
        return TestMemAPI::MAPI_registerObserver(proxy, key, observer);
    }
    HRes MAPI_unregisterObserver(TMemProxyBasic *proxy, std::uint32_t key) override
    {
        unregistered.append(key);
        return TestMemAPI::MAPI_unregisterObserver(proxy, key);
    }
    QList<std::uint32_t> registered;
    QList<std::uint32_t> unregistered;
};

// Counts which of the two slots a notifier calls, and keeps the notifier passed to the slot that
// takes one.
class Receiver : public QObject
{
    Q_OBJECT

public:
    int plain = 0;
    int withObject = 0;
    CSimpleNotifier *sender = nullptr;

public slots:
    void onValue(int) { ++plain; }
    void onValueObj(int, CSimpleNotifier *n)
    {
        ++withObject;
        sender = n;
    }
};

// A notifier bound to (1, 2, 3).
class Notifier : public ::testing::Test
{
protected:
    // The address is given with channel -1; the channel assignment then binds the notifier to
    // channel 3.
    void bind(CSimpleNotifier &n)
    {
        n.setMemAPIaddress(1, 2, -1);
        api.MAPI_assignServer(&n, 3);
    }
    TestMemAPI api{4, 8, 16};
};

TEST_F(Notifier, FreshValueIsNoValueSoTheFirstSetWritesAndEmits)
{
    CSimpleNotifier n;
    // A new notifier caches the no-value mark, so any first value, 0 included, counts as a change.
    EXPECT_EQ(n.cachedValue(), std::int32_t(0xDEADBEEFu));
    bind(n);
    QSignalSpy spy(&n, &CSimpleNotifier::valueChanged);
    QSignalSpy spyObj(&n, &CSimpleNotifier::valueChangedObj);
    n.setValue(0);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(spyObj.count(), 1);
    EXPECT_EQ(api.setCalls(), 1);
    n.setValue(0); // unchanged: nothing
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(api.setCalls(), 1);
    // With always-update set, an unchanged value is emitted again but still not written.
    n.setAlwaysUpdate(true);
    n.setValue(0);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(api.setCalls(), 1);
    n.setValue(5);
    EXPECT_EQ(api.MAPI_getIndParam(1, 2, 3, false), 5);
}

TEST_F(Notifier, ChangedEditStateEmitsAnUnchangedValue)
{
    CSimpleNotifier n;
    bind(n);
    n.setValue(4);
    QSignalSpy spy(&n, &CSimpleNotifier::valueChanged);
    // A change of the API's edit state makes the next unchanged setValue emit once. The call after
    // that, with no further change, emits nothing.
    api.editStateKnown = true;
    api.editEnabled = false;
    n.setValue(4);
    EXPECT_EQ(spy.count(), 1);
    n.setValue(4);
    EXPECT_EQ(spy.count(), 1);
}

struct KindCase
{
    int kind;
    int valueAfter;
    bool writes;
};

class NotifierKinds : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(NotifierKinds, RefreshAndCopyAreSilentAndDefaultsWriteBack)
{
    TestMemAPI api{4, 8, 16};
    CSimpleNotifier n;
    n.setMemAPIaddress(1, 2, 3);
    api.MAPI_assignServer(&n, 3);
    // Memory is then changed to 33 behind the notifier. A refresh or a copy loads 33 without
    // writing. The two default kinds write their own values back, 1 and 2 here. Every kind emits
    // once.
    n.setValue(10);
    api.MAPI_setIndParam(1, 2, 3, 33, 0, IMemAPI::kPostNone); // changed elsewhere
    const int before = api.setCalls();
    QSignalSpy spy(&n, &CSimpleNotifier::valueChanged);
    n.process(nullptr, GetParam().kind, 0);
    EXPECT_EQ(n.cachedValue(), GetParam().valueAfter);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(api.setCalls() - before, GetParam().writes ? 1 : 0);
    EXPECT_EQ(api.MAPI_getIndParam(1, 2, 3, false), GetParam().valueAfter);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotifierKinds,
                         ::testing::Values(KindCase{TMemProxyBasic::kRefresh, 33, false},
                                           KindCase{TMemProxyBasic::kDefault, 1, true},
                                           KindCase{TMemProxyBasic::kAltDefault, 2, true},
                                           KindCase{TMemProxyBasic::kCopy, 33, false}));

TEST_F(Notifier, CopyOfAValueOutsideTheRangeLeavesMemoryAsItIs)
{
    CValueRangeProxy r;
    r.setRange(0, 10);
    // The range 0 to 10 is exclusive at the top, so 9 is the highest value shown.
    bind(r);
    api.MAPI_setIndParam(1, 2, 3, 12, 0, IMemAPI::kPostNone);
    const int before = api.setCalls();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        r.copyParameters(out, 0);
    }
    // The record carries the 12 read from memory, not the clipped 9. The copy does not write, so
    // memory keeps the out-of-range value.
    EXPECT_EQ(bytes, QByteArray::fromHex("0003000100020000000C")); // the value in memory
    EXPECT_EQ(api.MAPI_getIndParam(1, 2, 3, false), 12);
    EXPECT_EQ(api.setCalls(), before);
    EXPECT_EQ(r.cachedValue(), 9); // shown clipped, as a refresh shows it
}

TEST_F(Notifier, PasteAppliesAFittingRecordAndCopyWritesOne)
{
    CSimpleNotifier n;
    bind(n);
    api.MAPI_setIndParam(1, 2, 3, 8, 0, IMemAPI::kPostNone);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        n.copyParameters(out, 0);
    }
    ASSERT_EQ(bytes.size(), TParamInfo::kStreamSize);
    // The record holds channel 3, element 1, param 2 and value 8.
    EXPECT_EQ(bytes, QByteArray::fromHex("00030001000200000008"));

    QByteArray paste;
    {
        QDataStream out(&paste, QIODevice::WriteOnly);
        // The element 5 and channel 0 differ from the notifier's address, yet the record applies
        // because its param, 2, matches.
        TParamInfoWriter({5, 0, 2, 77}, &out);  // same param: applies
        TParamInfoWriter({5, 0, 6, 99}, &out);  // another param: ignored
    }
    QDataStream in(paste);
    // Each paste takes one record from the stream. A record whose param differs is consumed
    // without effect.
    n.pasteParameters(in, 0);
    EXPECT_EQ(api.MAPI_getIndParam(1, 2, 3, false), 77);
    n.pasteParameters(in, 0);
    EXPECT_EQ(api.MAPI_getIndParam(1, 2, 3, false), 77);
    n.pasteParameters(in, 0); // exhausted stream: keeps the value
    EXPECT_EQ(api.MAPI_getIndParam(1, 2, 3, false), 77);
}

TEST_F(Notifier, OffThreadRefreshIsPostedAndOffThreadSetValueIgnored)
{
    CSimpleNotifier n;
    bind(n);
    n.setValue(1);
    api.MAPI_setIndParam(1, 2, 3, 21, 0, IMemAPI::kPostNone);
    QSignalSpy spy(&n, &CSimpleNotifier::valueChanged);
    // From another thread, the ten refreshes only post work, and the setValue of 99 is dropped.
    std::thread([&] {
        for (int i = 0; i < 10; ++i)
            n.process(nullptr, TMemProxyBasic::kRefresh, 0);
        n.setValue(99);
    }).join();
    EXPECT_EQ(spy.count(), 0);
    QCoreApplication::sendPostedEvents();
    // The posted refreshes give a single emission, with the value read from memory.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(n.cachedValue(), 21);
}

class RangeClip : public ::testing::TestWithParam<std::pair<int, int>>
{
};

TEST_P(RangeClip, SetRangeIsExclusiveAtTheTop)
{
    CValueRangeProxy r;
    r.setRange(0, 10);
    // Values above the top give 9 and values below the bottom give 0. The exclusive top makes 10
    // itself clip to 9.
    EXPECT_EQ(r.clipWithinRange(GetParam().first), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Values, RangeClip,
                         ::testing::Values(std::pair{12, 9}, std::pair{-3, 0}, std::pair{10, 9}, std::pair{9, 9},
                                           std::pair{0, 0}, std::pair{5, 5}));

TEST_F(Notifier, RangeStepsStopAtTheEndsAndAFixedRangeSurvivesConnecting)
{
    CValueRangeProxy r;
    r.setRange(0, 10);
    bind(r);
    EXPECT_EQ(r.minimum(), 0);
    EXPECT_EQ(r.maximum(), 9);
    r.setValue(9);
    const int writes = api.setCalls();
    // Stepping up at the maximum keeps 9 and writes nothing. Stepping down writes 8.
    r.incValue();
    EXPECT_EQ(r.cachedValue(), 9);
    EXPECT_EQ(api.setCalls(), writes);
    r.decValue();
    EXPECT_EQ(api.MAPI_getIndParam(1, 2, 3, false), 8);
    r.setValue(0);
    r.decValue();
    EXPECT_EQ(r.cachedValue(), 0);

    // Without a fixed range, connecting reads the limits from memory.
    CValueRangeProxy unfixed;
    bind(unfixed);
    EXPECT_EQ(unfixed.minimum(), -100); // read on channel 0
    EXPECT_EQ(unfixed.maximum(), 100);
}

TEST_F(Notifier, StepsOfANeverReadRangeStartFromMemoryNotFromTheNoValueMark)
{
    CValueRangeProxy r;
    bind(r);
    api.MAPI_setIndParam(1, 2, 3, 40, 0, IMemAPI::kPostNone);
    // The cache still holds the no-value mark, so the step starts from the 40 read from memory and
    // writes 41.
    r.incValue();
    EXPECT_EQ(api.MAPI_getIndParam(1, 2, 3, false), 41);

    CValueRangeProxy idle;
    // With no API and no known value, a step leaves the no-value mark in place.
    idle.disableActiveMode();
    idle.incValue(); // nothing known, nothing to step
    EXPECT_EQ(idle.cachedValue(), CSimpleNotifier::kNoValue);
}

TEST_F(Notifier, InactiveRangeCachesAndEmitsButNeitherReadsNorWrites)
{
    CValueRangeProxy r;
    bind(r);
    // Inactive, the proxy caches and emits but never touches memory. A refresh keeps 7 although
    // memory holds 50.
    r.disableActiveMode();
    QSignalSpy spy(&r, &CSimpleNotifier::valueChanged);
    r.setValue(7);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(api.setCalls(), 0);
    api.MAPI_setIndParam(1, 2, 3, 50, 0, IMemAPI::kPostNone);
    EXPECT_EQ(r.getValue(), 7);
    r.process(nullptr, TMemProxyBasic::kRefresh, 0);
    EXPECT_EQ(r.cachedValue(), 7);
    r.enableActiveMode();
    // Becoming active again reads memory, so the cached 7 gives way to 50.
    EXPECT_EQ(r.getValue(), 50);
}

TEST(NotifierRange, RegistersAndUnregistersItsChannelsFromTheTop)
{
    RecordingAPI api;
    CSimpleNotifierRange range(nullptr, "range", 4);
    range.setMemAPIaddress(1, 2, -1);
    api.MAPI_assignServer(&range, 8);
    // A run of four channels assigned at 8 covers 8 to 11, and registers them from the highest
    // channel down.
    EXPECT_EQ(api.registered,
              (QList<std::uint32_t>{IMemAPI::observerKey(1, 2, 11), IMemAPI::observerKey(1, 2, 10),
                                    IMemAPI::observerKey(1, 2, 9), IMemAPI::observerKey(1, 2, 8)}));
    EXPECT_EQ(range.silentCount(), 0);
    range.disconnectMemAPI();
    EXPECT_EQ(api.unregistered, api.registered);
    EXPECT_FALSE(range.isConnected());
    // Unconnected, a new channel count takes effect at once.
    range.setChannelCount(2);
    EXPECT_EQ(range.channelCount(), 2);

    CProxyNotifier proxyNotifier(nullptr, "proxy", 3);
    EXPECT_STREQ(proxyNotifier.metaObject()->className(), "CProxyNotifier");
    EXPECT_EQ(proxyNotifier.channelCount(), 3);
}

TEST(NotifierRange, ACountChangedWhileConnectedStillUnregistersEveryRegisteredChannel)
{
    RecordingAPI api;
    CSimpleNotifierRange range(nullptr, "range", 4);
    range.setMemAPIaddress(1, 2, -1);
    api.MAPI_assignServer(&range, 8);
    // The new count applies only at the next connection, so the disconnect still unregisters all
    // four channels.
    range.setChannelCount(2); // takes effect at the next connection
    range.disconnectMemAPI();
    EXPECT_EQ(api.unregistered, api.registered);
    QSignalSpy spy(&range, &CSimpleNotifier::valueChanged);
    api.MAPI_setIndParam(1, 2, 11, 5, 0, IMemAPI::kPostNone);
    // Channel 11's observer fires after the disconnect, but it no longer reaches the range, so
    // nothing is emitted.
    api.MAPI_findObserver(IMemAPI::observerKey(1, 2, 11))->activate(nullptr);
    EXPECT_EQ(spy.count(), 0);

    api.registered.clear();
    api.unregistered.clear();
    api.MAPI_assignServer(&range, 8);
    // Connecting again uses the count of 2, registering channels 9 and 8.
    EXPECT_EQ(api.registered,
              (QList<std::uint32_t>{IMemAPI::observerKey(1, 2, 9), IMemAPI::observerKey(1, 2, 8)}));
    range.disconnectMemAPI();
    EXPECT_EQ(api.unregistered, api.registered);
}

class CreateMember : public ::testing::TestWithParam<std::pair<const char *, bool>>
{
};

TEST_P(CreateMember, MemberNamingTheNotifierGetsValueChangedObj)
{
    TestMemAPI api{4, 8, 16};
    Receiver receiver;
    int userData = 0;
    // The named address "1/2" gives element 1 and param 2, and the channel comes from the
    // argument. The receiver becomes the parent and the user data is kept.
    CSimpleNotifier *n =
        CSimpleNotifier::Create(api, &receiver, QStringLiteral("1/2"), 3, GetParam().first, nullptr, &userData);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->parent(), &receiver);
    EXPECT_EQ(n->userData(), &userData);
    EXPECT_TRUE(n->isConnected());
    EXPECT_EQ(n->element, 1);
    EXPECT_EQ(n->param, 2);
    EXPECT_EQ(n->channel, 3);
    EXPECT_NE(api.MAPI_findObserver(IMemAPI::observerKey(1, 2, 3)), nullptr);
    n->setValue(6);
    // A slot whose signature takes the notifier is connected to valueChangedObj, and the plain
    // slot to valueChanged. Only one of them fires.
    EXPECT_EQ(receiver.withObject, GetParam().second ? 1 : 0);
    EXPECT_EQ(receiver.plain, GetParam().second ? 0 : 1);
    if (GetParam().second) {
        EXPECT_EQ(receiver.sender, n);
    }
}

// The two cases are a slot that also takes the notifier and a slot that takes only the value.
INSTANTIATE_TEST_SUITE_P(Members, CreateMember,
                         ::testing::Values(std::pair{SLOT(onValueObj(int,CSimpleNotifier*)), true},
                                           std::pair{SLOT(onValue(int)), false}));

TEST(NotifierCreate, WithoutReceiverTheNotifierStaysUnconnected)
{
    TestMemAPI api;
    // Without a receiver the notifier is created but not connected, and even the named address is
    // not kept.
    CSimpleNotifier *orphan = CSimpleNotifier::Create(api, nullptr, QStringLiteral("1/2"), 0, SLOT(onValue(int)));
    ASSERT_NE(orphan, nullptr);
    EXPECT_FALSE(orphan->isConnected());
    EXPECT_EQ(orphan->namedAddress(), QString());
    delete orphan;

    IMemAPI::TSingleAddress address;
    address.element = 2;
    address.param = 3;
    address.channel = 1;
    CSimpleNotifier *byAddress = CSimpleNotifier::Create(api, nullptr, &address, 0, SLOT(onValue(int)));
    // The numeric address is copied into the notifier even though it stays unconnected.
    EXPECT_EQ(byAddress->element, 2); // the address is taken even without a receiver
    EXPECT_EQ(byAddress->param, 3);
    EXPECT_FALSE(byAddress->isConnected());
    delete byAddress;

    Receiver receiver;
    // With a receiver the same address connects, and the channel comes from the argument, not from
    // the address.
    CSimpleNotifier *bound = CSimpleNotifier::Create(api, &receiver, &address, 1, SLOT(onValue(int)));
    EXPECT_TRUE(bound->isConnected());
    EXPECT_EQ(bound->channel, 1);
}

TEST(NotifierProperties, DesignerPropertiesReachTheProxy)
{
    CSimpleNotifier n;
    // Each property is set by name through the meta-object, the way a form would set it, and is
    // read back through its accessor.
    EXPECT_TRUE(n.setProperty("namedAddress", QStringLiteral("3/4")));
    EXPECT_TRUE(n.setProperty("undoEnable", false));
    EXPECT_TRUE(n.setProperty("numDefaultKind", 4));
    EXPECT_TRUE(n.setProperty("alwaysUpdate", true));
    EXPECT_EQ(n.namedAddress(), QStringLiteral("3/4"));
    EXPECT_FALSE(n.isUndoEnable());
    EXPECT_EQ(n.numDefaultKind(), 4);
    EXPECT_TRUE(n.alwaysUpdate());
}

} // namespace

#include "test_simplenotifier.moc"
