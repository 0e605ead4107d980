// Tests of the generic memory API base: results, observer registry, locks, suspension, associations, blinking.
#include "shelldoubles.h"
#include "testhelpers.h"
#include "testmemapi.h"

#include "memapi/tobserverproxy.h"

#include <QtCore/QTimer>
#include <QtWidgets/QMdiArea>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Predicate calls answer through their result code: E_FAIL stands for false and S_OK for true. So
// closingDown(false), suspended() and ignoreIntermediateChanges() report state rather than fail.
// Translation prints the code as lower-case unsigned hex without leading zeros, and a null text
// pointer makes it fail.
TEST(StdIMemAPIResults, CodesArePredicatesAndTexts)
{
    TestMemAPI api;
    // -2147483640 is the signed 32-bit reading of 0x80000008, the same value the translated text
    // prints below.
    EXPECT_EQ(E_FAIL, HRes(-2147483640));
    EXPECT_EQ(api.MAPI_closingDown(false), E_FAIL); // false
    EXPECT_EQ(api.MAPI_suspended(), E_FAIL);
    EXPECT_EQ(api.MAPI_ignoreIntermediateChanges(), E_FAIL);
    EXPECT_EQ(api.MAPI_setIgnoreIntermediateChanges(true), S_OK);
    EXPECT_EQ(api.MAPI_ignoreIntermediateChanges(), S_OK); // true

    QString text;
    EXPECT_EQ(api.MAPI_translateErrorCode(E_FAIL, &text), S_OK);
    EXPECT_EQ(text, QStringLiteral("error code:0x80000008"));
    EXPECT_EQ(api.MAPI_translateErrorCode(0x1F, &text), S_OK);
    EXPECT_EQ(text, QStringLiteral("error code:0x1f"));
    EXPECT_EQ(api.MAPI_translateErrorCode(E_FAIL, nullptr), E_FAIL);
}

// The base leaves console-specific calls unimplemented or failing, and value-returning ones report
// this through their err out-parameter with a null or zero result. getIndParamEditState is called
// through StdIMemAPI explicitly to bypass TestMemAPI's override. The base fails but still sets
// both flags to true, so a caller that ignores the result treats the parameter as shown and
// enabled.
TEST(StdIMemAPIResults, BaseDefaultsOfConsoleSlots)
{
    TestMemAPI api;
    QStringList list;
    EXPECT_EQ(api.MAPI_stringList(0, &list), E_NOTIMPL);
    EXPECT_EQ(api.MAPI_performUndoRedo(true), E_NOTIMPL);
    EXPECT_EQ(api.MAPI_totalRecall(nullptr, false, 0, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(api.MAPI_saveIStream(nullptr), E_NOTIMPL);
    EXPECT_EQ(api.MAPI_loadIStream(nullptr), E_NOTIMPL);
    // The base answers 1 proxy needed, and reports online as 1u further down.
    EXPECT_EQ(api.MAPI_proxiesNeeded(), 1);
    HRes err = S_OK;
    int size = 0;
    EXPECT_EQ(api.MAPI_meterTable(0, size, &err), nullptr);
    EXPECT_EQ(err, E_NOTIMPL);
    EXPECT_EQ(api.MAPI_getXR412FromInpatch(0, 0, 0, nullptr, nullptr, &err), 0);
    EXPECT_EQ(err, E_NOTIMPL);
    bool shown = false;
    bool enabled = false;
    EXPECT_EQ(api.StdIMemAPI::MAPI_getIndParamEditState(1, 2, 3, shown, enabled), E_FAIL);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(api.MAPI_online(), 1u);
}

// One expected packing of an element, param and channel triple into an observer key.
struct KeyCase
{
    int element, param, channel;
    std::uint32_t key;
};

class ObserverKeys : public ::testing::TestWithParam<KeyCase>
{
};

// The cases pin the layout: channel in the low 11 bits, param in the next 11, element from bit 22
// up. For example (47, 1, 3) gives 47<<22 = 0x0BC00000, plus 1<<11 = 0x800, plus 3 = 0x0BC00803.
TEST_P(ObserverKeys, PackElementParamChannel)
{
    const KeyCase c = GetParam();
    EXPECT_EQ(IMemAPI::observerKey(c.element, c.param, c.channel), c.key);
    EXPECT_NE(c.key, IMemAPI::kMeterObserverKey);
    EXPECT_NE(c.key, IMemAPI::kTimeCodeObserverKey);
}

// The last case is the largest key: 378<<22 = 0x5E800000 with both 11-bit fields full, 0x3FF800 +
// 0x7FF.
INSTANTIATE_TEST_SUITE_P(Keys, ObserverKeys,
                         ::testing::Values(KeyCase{0, 0, 0, 0u}, KeyCase{1, 0, 0, 0x00400000u},
                                           KeyCase{0, 1, 0, 0x00000800u}, KeyCase{0, 0, 1, 0x00000001u},
                                           KeyCase{47, 1, 3, 0x0BC00803u},
                                           KeyCase{378, 2047, 2047, 0x5EBFFFFFu}));

TEST(ObserverRegistry, ReservedKeysAreApartFromEveryParameterKey)
{
    // The highest element is 378: every parameter key lies below both reserved keys.
    EXPECT_LT(IMemAPI::observerKey(378, 2047, 2047), IMemAPI::kMeterObserverKey);
    EXPECT_LT(IMemAPI::observerKey(378, 2047, 2047), IMemAPI::kTimeCodeObserverKey);
    // The two reserved keys must also differ from each other, or meter and time-code observers
    // would share one entry.
    EXPECT_NE(IMemAPI::kMeterObserverKey, IMemAPI::kTimeCodeObserverKey);
}

// Unregistering an ordinary key disconnects the proxy but keeps the observer object under its key.
// Later lookups return the same pointer, and activating it reaches nobody. A meter observer
// supplied by the caller leaves the registry on unregister but is not deleted.
TEST(ObserverRegistry, UnregisteredOrdinaryObserverStaysButMeterObserverLeaves)
{
    TestMemAPI api;
    CountingProxy proxy(&api, 1, 2, 3, false);
    const std::uint32_t key = IMemAPI::observerKey(1, 2, 3);
    EXPECT_EQ(api.MAPI_registerObserver(&proxy, key), S_OK);
    TObserverProxy *observer = api.MAPI_findObserver(key);
    ASSERT_NE(observer, nullptr);
    EXPECT_EQ(api.MAPI_unregisterObserver(&proxy, key), S_OK);
    EXPECT_EQ(api.MAPI_findObserver(key), observer); // still there, unconnected
    observer->activate(nullptr);
    EXPECT_EQ(proxy.workerCalls + proxy.guiCalls, 0);

    auto *meter = new TObserverProxy;
    // The QPointer would read null had the API deleted the observer on unregistering.
    QPointer<TObserverProxy> meterGuard(meter);
    api.MAPI_registerObserver(&proxy, IMemAPI::kMeterObserverKey, meter);
    EXPECT_EQ(api.MAPI_findObserver(IMemAPI::kMeterObserverKey), meter);
    api.MAPI_unregisterObserver(&proxy, IMemAPI::kMeterObserverKey);
    EXPECT_EQ(api.MAPI_findObserver(IMemAPI::kMeterObserverKey), nullptr);
    EXPECT_FALSE(meterGuard.isNull()); // its owner deletes it
    delete meter;

    // The time-code key is an ordinary key: it stays registered.
    api.MAPI_registerObserver(&proxy, IMemAPI::kTimeCodeObserverKey);
    api.MAPI_unregisterObserver(&proxy, IMemAPI::kTimeCodeObserverKey);
    EXPECT_NE(api.MAPI_findObserver(IMemAPI::kTimeCodeObserverKey), nullptr);
}

// Destroying the API deletes the observers it made for ordinary keys, even after they were
// unregistered. An observer handed in for the meter key survives, since the unique_ptr still owns
// it.
TEST(ObserverRegistry, TheApiDeletesItsOwnObserversButNotARegisteredMeterObserver)
{
    auto meter = std::make_unique<TObserverProxy>(); // the meter code's
    QPointer<TObserverProxy> meterGuard(meter.get());
    QPointer<TObserverProxy> ordinary;
    {
        TestMemAPI api;
        CountingProxy proxy(&api, 1, 2, 3, false);
        api.MAPI_registerObserver(&proxy, IMemAPI::kMeterObserverKey, meter.get());
        // connectMemAPI registers the proxy under its own key (1, 2, 3), which creates the
        // ordinary observer looked up next.
        proxy.connectMemAPI();
        ordinary = api.MAPI_findObserver(IMemAPI::observerKey(1, 2, 3));
        ASSERT_FALSE(ordinary.isNull());
        api.MAPI_unregisterObserver(&proxy, IMemAPI::observerKey(1, 2, 3));
    } // the API goes while the meter observer is still registered
    EXPECT_TRUE(ordinary.isNull());
    EXPECT_FALSE(meterGuard.isNull());
}

// A second registration of the same proxy on an occupied key keeps the first observer and ignores
// the supplied one. It adds a second connection, so one activation calls process twice. A single
// unregister then removes both connections.
TEST(ObserverRegistry, EachRegistrationIsOneConnectionAndAGivenObserverOnlyServesAFreeKey)
{
    TestMemAPI api;
    CountingProxy proxy(&api, 0, 0, 0, false);
    const std::uint32_t key = IMemAPI::observerKey(0, 1, 2);
    api.MAPI_registerObserver(&proxy, key);
    TObserverProxy *first = api.MAPI_findObserver(key);
    TObserverProxy other;
    api.MAPI_registerObserver(&proxy, key, &other);
    EXPECT_EQ(api.MAPI_findObserver(key), first);
    first->activate(nullptr);
    EXPECT_EQ(proxy.guiCalls, 2);
    api.MAPI_unregisterObserver(&proxy, key);
    first->activate(nullptr);
    EXPECT_EQ(proxy.guiCalls, 2);
}

// closingDown(true) sets a latch that nothing here clears. After it, registration still answers
// S_OK but stores nothing.
TEST(ObserverRegistry, ClosingLatchStopsRegistrationForGood)
{
    TestMemAPI api;
    CountingProxy proxy(&api);
    EXPECT_EQ(api.MAPI_closingDown(true), S_OK);
    EXPECT_EQ(api.MAPI_registerObserver(&proxy, 77u), S_OK);
    EXPECT_EQ(api.MAPI_findObserver(77u), nullptr);
    EXPECT_EQ(api.MAPI_closingDown(false), S_OK); // still closing
}

// The proxy has no API, so its destructor skips unregistering. Activation afterwards depends on
// the connection ending when the proxy's QObject is destroyed.
TEST(ObserverRegistry, DestroyedProxyLeavesNoConnection)
{
    TestMemAPI api;
    const std::uint32_t key = IMemAPI::observerKey(0, 0, 1);
    {
        CountingProxy proxy(nullptr, 0, 0, 1, false); // unbound: it does not unregister itself
        api.MAPI_registerObserver(&proxy, key);
    }
    api.MAPI_findObserver(key)->activate(nullptr); // must not reach the deleted proxy
    SUCCEED();
}

// Each thread works on keys of its own element and pairs every suspend with a resume, so after
// joining the count must be back at zero. Keys stay findable because unregistering an ordinary key
// keeps its observer; param 15 is the highest that i % 16 reaches.
TEST(ObserverRegistry, RegistryOnlineWordAndSuspensionFromThreeThreadsAtOnce)
{
    TestMemAPI api;
    std::vector<std::unique_ptr<CountingProxy>> proxies;
    for (int i = 0; i < 3; ++i)
        proxies.push_back(std::make_unique<CountingProxy>(&api, 0, 0, 0, false));
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&api, &proxies, t] {
            for (int i = 0; i < 2000; ++i) {
                const std::uint32_t key = IMemAPI::observerKey(t, i % 16, 0);
                api.MAPI_registerObserver(proxies[std::size_t(t)].get(), key);
                api.MAPI_findObserver(key);
                api.MAPI_unregisterObserver(proxies[std::size_t(t)].get(), key);
                api.MAPI_suspendNotifications(true);
                api.MAPI_setOnline(unsigned(i));
                api.MAPI_suspendNotifications(false);
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(api.suspendCount(), 0);
    EXPECT_EQ(api.MAPI_suspended(), E_FAIL);
    for (int t = 0; t < 3; ++t)
        EXPECT_NE(api.MAPI_findObserver(IMemAPI::observerKey(t, 15, 0)), nullptr);
}

// Suspension is a plain counter. Two suspends and one resume leave it at 1, so the API is still
// suspended and blocked. A resume at zero takes it to -1, and the next suspend only brings it back
// to 0, hence not suspended.
TEST(Suspension, NestsAndHasNoLowerBound)
{
    TestMemAPI api;
    api.MAPI_suspendNotifications(true);
    api.MAPI_suspendNotifications(true);
    api.MAPI_suspendNotifications(false);
    EXPECT_EQ(api.MAPI_suspended(), S_OK);
    EXPECT_EQ(api.MAPI_blocked(), S_OK);
    api.MAPI_suspendNotifications(false);
    EXPECT_EQ(api.MAPI_suspended(), E_FAIL);
    api.MAPI_suspendNotifications(false); // below zero
    api.MAPI_suspendNotifications(true);
    EXPECT_EQ(api.MAPI_suspended(), E_FAIL);
}

// KeyProbe only lifts the protected static editorAssociationKey into public reach.
struct KeyProbe : TestMemAPI
{
    using StdIMemAPI::editorAssociationKey;
};

// The key joins element, param, channel and the fourth number with semicolons, and negative values
// keep their sign. An unknown key still answers S_OK but resets the editor to a null id and the
// sub-id to 0. A second association on the same key replaces the first.
TEST(EditorAssociation, KeyFormStoreReplaceAndNullDefault)
{
    EXPECT_EQ(KeyProbe::editorAssociationKey(1, 23, 4, 5), QStringLiteral("1;23;4;5"));
    EXPECT_EQ(KeyProbe::editorAssociationKey(-1, 0, 12, -3), QStringLiteral("-1;0;12;-3"));

    TestMemAPI api;
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    EXPECT_EQ(api.MAPI_associateEditor(1, 23, 4, 5, a, 9), S_OK);
    QUuid editor = b;
    int subId = -1;
    EXPECT_EQ(api.MAPI_getAssociatedEditor(12, 3, 4, 5, editor, subId), S_OK); // another key
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(subId, 0);
    api.MAPI_getAssociatedEditor(1, 23, 4, 5, editor, subId);
    EXPECT_EQ(editor, a);
    EXPECT_EQ(subId, 9);
    api.MAPI_associateEditor(1, 23, 4, 5, b, 2);
    api.MAPI_getAssociatedEditor(1, 23, 4, 5, editor, subId);
    EXPECT_EQ(editor, b);
    EXPECT_EQ(subId, 2);
}

// Value stored under preference 0 and the device number it must yield.
struct DeviceCase
{
    QVariant preference;
    int device;
};

class AssociateDevice : public ::testing::TestWithParam<DeviceCase>
{
};

// Only values 0 to 7 become the device number. Out-of-range, negative, empty and non-numeric
// preferences all give 0.
TEST_P(AssociateDevice, DeviceNumberComesFromPreferenceZero)
{
    TestMemAPI api;
    FakePort port(&api);
    FakePrefs prefs;
    FakeServices services;
    prefs.properties.insert(0, GetParam().preference);
    EXPECT_EQ(api.MAPI_associate(&port, &prefs, 0, &services), S_OK);
    EXPECT_EQ(api.deviceNumber(), GetParam().device);
    EXPECT_EQ(api.MAPI_ioProxy(0), &port);
    EXPECT_EQ(api.MAPI_ioProxy(1), nullptr);
    EXPECT_EQ(api.MAPI_prefs(), &prefs);
    EXPECT_EQ(api.MAPI_cs(), &services);
}

INSTANTIATE_TEST_SUITE_P(Devices, AssociateDevice,
                         ::testing::Values(DeviceCase{QVariant(0), 0}, DeviceCase{QVariant(3), 3},
                                           DeviceCase{QVariant(7), 7}, DeviceCase{QVariant(8), 0},
                                           DeviceCase{QVariant(255), 0}, DeviceCase{QVariant(264), 0},
                                           DeviceCase{QVariant(-1), 0}, DeviceCase{QVariant(), 0},
                                           DeviceCase{QVariant(QStringLiteral("x")), 0}));

// Only index 0 is accepted; any other is refused with E_INVALIDARG and leaves port and device
// number unchanged. Associating a null port on index 0 detaches the port and resets the device
// number to 0.
TEST(Associate, OtherIndexIsRefusedAndChangesNothing)
{
    TestMemAPI api;
    FakePort port(&api);
    FakePrefs prefs;
    prefs.properties.insert(0, 5);
    api.MAPI_associate(&port, &prefs, 0, nullptr);
    FakePort other(&api);
    EXPECT_EQ(api.MAPI_associate(&other, nullptr, 1, nullptr), E_INVALIDARG);
    EXPECT_EQ(api.MAPI_ioProxy(0), &port);
    EXPECT_EQ(api.deviceNumber(), 5);
    EXPECT_EQ(api.MAPI_associate(nullptr, nullptr, 0, nullptr), S_OK); // detaches
    EXPECT_EQ(api.MAPI_ioProxy(0), nullptr);
    EXPECT_EQ(api.deviceNumber(), 0);
}

// The bytes follow TestMemAPI's parameter-change form {0x01, element, param, channel, value}.
// Reading them through the port therefore sets element 2, param 3, channel 4 to 0x7B. The direct
// call passes ignore = true, which MAPI_readMIDI accepts without applying, so only one message is
// counted.
TEST(Associate, PortHandsIncomingMessagesToTheApiWhateverThePortNumber)
{
    TestMemAPI api;
    FakePort port(&api);
    const unsigned char change[] = {0x01, 2, 3, 4, 0x7B};
    port.read(5, change, true, false);
    EXPECT_EQ(api.MAPI_getIndParam(2, 3, 4, false), 0x7B);
    EXPECT_EQ(api.MAPI_readMIDIFromPort(9, change, 5, true, true), S_OK); // ignored
    EXPECT_EQ(api.appliedMessages, 1);
}

// The lock counts recursion. After lock, tryLock and one release it is still held once, so another
// thread's tryLock fails. The second release frees it, and the other thread can then take it, but
// must release it itself.
TEST(Locks, TryLockFromASecondThread)
{
    TestMemAPI api;
    EXPECT_EQ(api.MAPI_lock(true), S_OK);
    EXPECT_EQ(api.MAPI_tryLock(), S_OK); // recursive on the holding thread
    api.MAPI_lock(false);
    HRes whileHeld = S_OK;
    std::thread([&] { whileHeld = api.MAPI_tryLock(); }).join();
    EXPECT_EQ(whileHeld, E_FAIL);
    api.MAPI_lock(false);
    HRes whenFree = E_FAIL;
    std::thread([&] {
        whenFree = api.MAPI_tryLock();
        if (whenFree == S_OK)
            api.MAPI_lock(false);
    }).join();
    EXPECT_EQ(whenFree, S_OK);
}

// The workspace is held by a guarded pointer. Once the widget is deleted, the getter returns null
// with E_FAIL again, as it did before any workspace was set.
TEST(Workspace, GuardedPointerReadsNullOnceDeleted)
{
    TestMemAPI api;
    HRes err = S_OK;
    EXPECT_EQ(api.MAPI_workspace(&err), nullptr);
    EXPECT_EQ(err, E_FAIL);
    auto *area = new QMdiArea;
    api.MAPI_setWorkspace(area);
    EXPECT_EQ(api.MAPI_workspace(&err), area);
    EXPECT_EQ(err, S_OK);
    delete area;
    EXPECT_EQ(api.MAPI_workspace(&err), nullptr);
    EXPECT_EQ(err, E_FAIL);
}

// The first call creates the timer as a child of the QObject side, starts it and reports the blink
// state, which is 0 here, so false. Later calls return the same timer and refresh the state from
// blinkState(). terminate() removes the QObject side and the timer with it.
TEST(BlinkingTimer, Runs512MsRepeatingOnTheQObjectSideAndTogglesTheState)
{
    TestMemAPI api;
    bool state = true;
    HRes err = E_FAIL;
    auto *timer = qobject_cast<QTimer *>(api.MAPI_blinkingTimer(&state, &err));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(err, S_OK);
    EXPECT_FALSE(state);
    EXPECT_EQ(timer->interval(), 512);
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->parent(), api.MAPI_qself());
    EXPECT_EQ(api.MAPI_blinkingTimer(), timer);
    // toggles rises only when a timeout reaches TestQself's slot, so events must be served for the
    // timer to fire.
    ASSERT_TRUE(waitWithEvents([&] { return api.qselfObject()->toggles >= 1; }, 5000));
    api.MAPI_blinkingTimer(&state);
    EXPECT_EQ(state, api.blinkState() != 0);
    QPointer<QTimer> guard(timer);
    api.terminate();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(api.MAPI_qself(), nullptr);
}

// signalSlot ties a signal of the API's QObject side to the receiver's slot; true connects and
// false disconnects. slotSignal ties a sender's signal to a slot of that QObject side. An unknown
// signal or a null sender makes the call fail.
TEST(SignalPlumbing, ConnectsAndReportsRefusal)
{
    TestMemAPI api;
    QTimer receiver;
    EXPECT_EQ(api.MAPI_signalSlot(SIGNAL(objectNameChanged(QString)), &receiver, SLOT(start()), true), S_OK);
    api.MAPI_qself()->setObjectName(QStringLiteral("a"));
    EXPECT_TRUE(receiver.isActive());
    receiver.stop();
    EXPECT_EQ(api.MAPI_signalSlot(SIGNAL(objectNameChanged(QString)), &receiver, SLOT(start()), false), S_OK);
    api.MAPI_qself()->setObjectName(QStringLiteral("b"));
    EXPECT_FALSE(receiver.isActive());
    EXPECT_EQ(api.MAPI_signalSlot(SIGNAL(noSuchSignal()), &receiver, SLOT(start()), true), E_FAIL);

    QObject sender;
    EXPECT_EQ(api.MAPI_slotSignal(SLOT(toggleBlinkOnOffState()), &sender, SIGNAL(objectNameChanged(QString)), true),
              S_OK);
    sender.setObjectName(QStringLiteral("c"));
    EXPECT_EQ(api.qselfObject()->toggles, 1);
    EXPECT_EQ(api.MAPI_slotSignal(SLOT(toggleBlinkOnOffState()), &sender, SIGNAL(objectNameChanged(QString)), false),
              S_OK);
    sender.setObjectName(QStringLiteral("d"));
    EXPECT_EQ(api.qselfObject()->toggles, 1);
    EXPECT_EQ(api.MAPI_slotSignal(SLOT(toggleBlinkOnOffState()), nullptr, SIGNAL(objectNameChanged(QString)), true),
              E_FAIL);
}

} // namespace
