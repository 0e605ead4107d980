// Meters and time code through the console memory API: requests on the wire, received levels, peak hold,
// resets, the threshold tables and the sampling-frequency notifier.
#include "apifixture.h"

#include "console/engine/librarymapnames_p.h"
#include "console/memapi/tmeterobserverproxy.h"
#include "memapi/csimplenotifier.h"
#include "memapi/tmemproxy.h"
#include "utilities/utilities.h"

#include <QtCore/QBuffer>
#include <QtTest/QSignalSpy>

#include <thread>
#include <vector>

using namespace apitest;
namespace Lib = NS_LibMap;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A meter control as the API sees it: records every delivery (level, peak) and its thread.
class MeterWatcher : public QObject, public TMemProxyBasic
{
public:
    struct Delivery
    {
        int level;
        int peak;
        bool onGuiThread;
    };
    void process(const quint8 *data, int, quint32) override
    {
        deliveries.push_back({data[0] * 128 + data[1], data[2] * 128 + data[3], NS_Utilities::mainThreadRunning()});
    }
    const Delivery &last() const { return deliveries.back(); }
    std::vector<Delivery> deliveries;
};

// A time-code display: keeps the bytes it is handed, as many as the flags word says.
class TimeCodeWatcher : public QObject, public TMemProxyBasic
{
public:
    void process(const quint8 *data, int, quint32 flags) override
    {
        received.push_back(QByteArray(reinterpret_cast<const char *>(data), int(flags)));
    }
    std::vector<QByteArray> received;
};

// A binding that is no QObject.
class PlainProxy : public TMemProxyBasic
{
public:
    void process(const quint8 *, int, quint32) override {}
};

class Meters : public ApiFixture
{
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        m_port.api = m_api;
        associate();
    }
    void TearDown() override
    {
        // The watchers go after the API: they are connected to its meter elements until then.
        ApiFixture::TearDown();
    }
    HRes watch(MeterWatcher &w, int element, int point, int channel, bool on = true)
    {
        return api().MAPI_reqMeterData(on, &w, short(element), short(point), short(channel));
    }
    // Watches and waits for the first delivery, the meter's rest level: levels received after it
    // come in later deliveries, whenever the update cycle runs.
    HRes watchFromRest(MeterWatcher &w, int element, int point, int channel)
    {
        const std::size_t before = w.deliveries.size();
        const HRes result = watch(w, element, point, channel);
        if (result == S_OK && !delivered(w, before))
            return E_FAIL;
        return result;
    }
    TMeterObserverProxy *proxy() { return console().meterObserverProxy(); }
    QByteArray sent(int i) { return m_port.written.value(i); }
    // Meter data as the console sends them (F0 .. F7): level pairs from `first`.
    static Bytes meterData(int kind, int point, int first, const std::vector<int> &levels)
    {
        Bytes m{0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x21, std::uint8_t(kind), std::uint8_t(point), std::uint8_t(first)};
        for (int level : levels) {
            m.push_back(std::uint8_t((level >> 7) & 0x7F));
            m.push_back(std::uint8_t(level & 0x7F));
        }
        m.push_back(0xF7);
        return m;
    }
    // A full group with `level` at `index` and silence elsewhere.
    static Bytes groupWith(int kind, int point, int first, int count, int index, int level)
    {
        std::vector<int> levels(std::size_t(count), 0);
        levels[std::size_t(index)] = level;
        return meterData(kind, point, first, levels);
    }
    // Through the shell's port object: without the leading F0; `cut` bytes fewer than the message.
    void receive(const Bytes &m, int cut = 0) { m_port.read(int(m.size()) - 1 - cut, m.data() + 1, true, false); }
    // Waits for one more delivery than `before`.
    bool delivered(const MeterWatcher &w, std::size_t before)
    {
        return waitFor([&] { return w.deliveries.size() > before; });
    }

    MeterWatcher m_watcher;
    MeterWatcher m_second;
};

// --- requests on the wire --------------------------------------------------------------------------

struct RequestCase
{
    const char *what;
    int element;
    int point;
    int channel;
    int device;
    const char *request; // as the port gets it, without F0
};

class MeterRequests : public Meters, public ::testing::WithParamInterface<RequestCase>
{
};

TEST_P(MeterRequests, TheFirstWatchAsksForItsGroupByteExact)
{
    const RequestCase &c = GetParam();
    m_prefs.properties.insert(0, c.device);
    associate();
    ASSERT_EQ(watch(m_watcher, c.element, c.point, c.channel), S_OK);
    ASSERT_EQ(m_port.written.size(), 1);
    EXPECT_EQ(sent(0), QByteArray::fromHex(c.request));
}

INSTANTIATE_TEST_SUITE_P(
    Groups, MeterRequests,
    ::testing::Values(RequestCase{"InputFirstGroup", Lib::kMeterInputRaw, 0, 0, 0, "43303e0f210000000018f7"},
                      RequestCase{"InputChannel50", Lib::kMeterInputRaw, 2, 50, 0, "43303e0f210002300018f7"},
                      RequestCase{"InputLastPoint", Lib::kMeterInputRaw, 15, 55, 0, "43303e0f21000f300018f7"},
                      RequestCase{"MixGainReduction", Lib::kMeterMixRaw, 10, 23, 0, "43303e0f21010a000018f7"},
                      RequestCase{"SpectrumAnalyser", Lib::kMeterGEQSpeAnaRaw, 0, 30, 0, "43303e0f210c0000001ff7"},
                      RequestCase{"EffectLastPoint", Lib::kMeterEffectRaw, 19, 7, 0, "43303e0f210d13000008f7"},
                      RequestCase{"Clip", Lib::kMeterSigmaClip, 4, 23, 0, "43303e0f210e04000001f7"},
                      RequestCase{"DeviceThree", Lib::kMeterStereoRaw, 1, 0, 3, "43333e0f210301000004f7"}),
    [](const ::testing::TestParamInfo<RequestCase> &info) { return std::string(info.param.what); });

TEST_F(Meters, OnlyANewGroupIsAskedForAgain)
{
    ASSERT_EQ(watch(m_watcher, Lib::kMeterInputRaw, 2, 50), S_OK);
    ASSERT_EQ(m_port.written.size(), 1);
    // Another channel of the same group, by another observer: nothing new to ask.
    ASSERT_EQ(watch(m_second, Lib::kMeterInputRaw, 2, 49), S_OK);
    EXPECT_EQ(m_port.written.size(), 1);
    // The group below it is new and asked for at once.
    ASSERT_EQ(watch(m_second, Lib::kMeterInputRaw, 2, 3), S_OK);
    ASSERT_EQ(m_port.written.size(), 2);
    EXPECT_EQ(sent(1), QByteArray::fromHex("43303e0f210002000018f7"));
    EXPECT_EQ(console().meterRequestCount(), 3);
}

TEST_F(Meters, AddressesOutsideTheMetersAndPlainBindingsAreRefused)
{
    PlainProxy plain;
    EXPECT_EQ(api().MAPI_reqMeterData(true, &plain, Lib::kMeterInputRaw, 0, 0), E_FAIL);
    EXPECT_EQ(watch(m_watcher, Lib::kMeterInputRaw - 1, 0, 0), E_FAIL);
    EXPECT_EQ(watch(m_watcher, Lib::kMeterSigmaClip + 1, 0, 0), E_FAIL);
    // A point or channel beyond the meter would land on another meter's slot.
    EXPECT_EQ(watch(m_watcher, Lib::kMeterInputRaw, 16, 0), E_FAIL);
    EXPECT_EQ(watch(m_watcher, Lib::kMeterInputRaw, 0, 64), E_FAIL);
    EXPECT_EQ(watch(m_watcher, Lib::kMeterCueRaw, 0, -1), E_FAIL);
    EXPECT_EQ(console().meterRequestCount(), 0);
    EXPECT_TRUE(m_port.written.isEmpty());
}

TEST_F(Meters, AnEndedWatchThatNeverStartedTakesNothingAway)
{
    EXPECT_EQ(watch(m_watcher, Lib::kMeterMixRaw, 0, 0, false), S_OK);
    EXPECT_EQ(console().meterRequestCount(), 0);
    // So the next watch is still the first one and asks the console.
    ASSERT_EQ(watch(m_watcher, Lib::kMeterMixRaw, 0, 0), S_OK);
    EXPECT_EQ(console().meterRequestCount(), 1);
    EXPECT_EQ(m_port.written.size(), 1);
}

TEST_F(Meters, RequestsAreRenewedWhileWatchedAndEndWithoutAStopMessage)
{
    ASSERT_EQ(watch(m_watcher, Lib::kMeterMatrixRaw, 3, 1), S_OK);
    ASSERT_NE(proxy(), nullptr);
    ASSERT_NE(proxy()->requestTimer(), nullptr);
    EXPECT_TRUE(proxy()->requestTimer()->isActive());
    EXPECT_TRUE(proxy()->requestTimer()->isSingleShot());
    EXPECT_EQ(proxy()->requestTimer()->interval(), TMeterObserverProxy::kRenewalMs);
    EXPECT_EQ(TMeterObserverProxy::kRenewalMs, 8000);
    EXPECT_EQ(proxy()->updateInterval(), 100);

    proxy()->setIntervals(20, TMeterObserverProxy::kUpdateMs, TMeterObserverProxy::kMeterPointDelayMs);
    ASSERT_TRUE(waitFor([&] { return m_port.written.size() >= 3; }));
    for (const QByteArray &m : m_port.written)
        EXPECT_EQ(m, QByteArray::fromHex("43303e0f210203000008f7"));

    ASSERT_EQ(watch(m_watcher, Lib::kMeterMatrixRaw, 3, 1, false), S_OK);
    EXPECT_EQ(console().meterRequestCount(), 0);
    ASSERT_TRUE(waitFor([&] { return !proxy()->requestTimer()->isActive(); }));
    const qsizetype after = m_port.written.size();
    // Nothing restarts it: the last message was a request, no stop was sent, none follows.
    EXPECT_EQ(m_port.written.back(), QByteArray::fromHex("43303e0f210203000008f7"));
    ASSERT_TRUE(waitFor([&] { return !proxy()->updateTimer()->isActive(); }));
    EXPECT_EQ(m_port.written.size(), after);
}

TEST_F(Meters, ARecallSuspendsTheMetersAndAsksAgainWhenItEnds)
{
    ASSERT_EQ(watchFromRest(m_watcher, Lib::kMeterCueRaw, 1, 1), S_OK);
    proxy()->suspend();
    proxy()->suspend();
    ASSERT_EQ(m_port.written.size(), 2);
    EXPECT_EQ(sent(1), QByteArray::fromHex("43303e0f217f00000000f7"));
    const std::size_t before = m_watcher.deliveries.size();
    receive(meterData(4, 1, 0, {0, 3000}));
    proxy()->resume();
    EXPECT_EQ(m_port.written.size(), 2);
    proxy()->resume();
    ASSERT_EQ(m_port.written.size(), 3);
    EXPECT_EQ(sent(2), QByteArray::fromHex("43303e0f210401000002f7"));
    // What came while suspended was not taken.
    receive(meterData(4, 1, 0, {0, 1234}));
    ASSERT_TRUE(delivered(m_watcher, before));
    EXPECT_EQ(m_watcher.last().level, 1234);
}

TEST_F(Meters, TheLastReleaseStopsTheMeters)
{
    ASSERT_EQ(watch(m_watcher, Lib::kMeterOscRaw, 0, 0), S_OK);
    m_api->Release();
    m_api = nullptr;
    ASSERT_EQ(m_port.written.size(), 2);
    EXPECT_EQ(m_port.written.back(), QByteArray::fromHex("43303e0f217f00000000f7"));
}

// --- received levels ---------------------------------------------------------------------------------

TEST_F(Meters, LevelsOfAnIntervalAreMergedAndDeliveredOnTheGUIThread)
{
    ASSERT_EQ(watch(m_watcher, Lib::kMeterInputRaw, Lib::P_kMeterInputRaw::kMeterInPreFader, 50), S_OK);
    ASSERT_EQ(watch(m_second, Lib::kMeterInputRaw, Lib::P_kMeterInputRaw::kMeterInCompGR, 50), S_OK);
    // Each starts with its rest level at the next delivery.
    ASSERT_TRUE(delivered(m_watcher, 0));
    ASSERT_TRUE(delivered(m_second, 0));
    EXPECT_EQ(m_watcher.last().level, 0);
    EXPECT_EQ(m_second.last().level, 8191);
    const std::size_t level = m_watcher.deliveries.size();
    const std::size_t reduction = m_second.deliveries.size();
    // From the MIDI thread: channel 50 is the third value of the group from 48, which carries 16.
    std::thread reader([&] {
        for (int v : {2000, 3000}) {
            receive(groupWith(0, Lib::P_kMeterInputRaw::kMeterInPreFader, 48, 16, 2, v));
            receive(groupWith(0, Lib::P_kMeterInputRaw::kMeterInCompGR, 48, 8, 2, v));
        }
    });
    reader.join();
    ASSERT_TRUE(delivered(m_watcher, level));
    ASSERT_TRUE(delivered(m_second, reduction));
    EXPECT_EQ(m_watcher.last().level, 3000);
    EXPECT_EQ(m_second.last().level, 2000);
    EXPECT_EQ(m_watcher.last().peak, 0); // peak hold is off
    for (const auto &d : m_watcher.deliveries)
        EXPECT_TRUE(d.onGuiThread);
}

TEST_F(Meters, PeakHoldKeepsTheHighestLevelUntilItIsSwitchedOff)
{
    api().MAPI_setIndParam(Lib::kSetupMeterSetup, Lib::P_kSetupMeterSetup::kMeterSetupPeakHold, 0, 1, 0x1FFF,
                           IMemAPI::kPostNone);
    ASSERT_EQ(watchFromRest(m_watcher, Lib::kMeterMixRaw, 0, 5), S_OK);
    std::size_t n = m_watcher.deliveries.size();
    receive(groupWith(1, 0, 0, 24, 5, 3000));
    ASSERT_TRUE(delivered(m_watcher, n));
    EXPECT_EQ(m_watcher.last().level, 3000);
    EXPECT_EQ(m_watcher.last().peak, 3000);
    n = m_watcher.deliveries.size();
    receive(groupWith(1, 0, 0, 24, 5, 1000));
    ASSERT_TRUE(delivered(m_watcher, n));
    EXPECT_EQ(m_watcher.last().level, 1000);
    EXPECT_EQ(m_watcher.last().peak, 3000);
    // Switched off in the model: the peak goes at the next delivery.
    api().MAPI_setIndParam(Lib::kSetupMeterSetup, Lib::P_kSetupMeterSetup::kMeterSetupPeakHold, 0, 0, 0x1FFF,
                           IMemAPI::kPostNone);
    ASSERT_TRUE(waitFor([&] { return m_watcher.last().peak == 0; }));
    EXPECT_EQ(m_watcher.last().level, 0);
}

TEST_F(Meters, ClipBitsLightTheirChannels)
{
    ASSERT_EQ(watchFromRest(m_watcher, Lib::kMeterSigmaClip, 1, 0), S_OK);
    ASSERT_EQ(watchFromRest(m_second, Lib::kMeterSigmaClip, 1, 23), S_OK);
    MeterWatcher third;
    ASSERT_EQ(watchFromRest(third, Lib::kMeterSigmaClip, 1, 5), S_OK);
    const std::size_t a = m_watcher.deliveries.size();
    const std::size_t b = m_second.deliveries.size();
    const std::size_t c = third.deliveries.size();
    // Bits 0 and 23: 1 | 1 << 23 in four 7-bit bytes, high first.
    receive({0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x21, 0x0E, 0x01, 0x00, 0x04, 0x00, 0x00, 0x01, 0xF7});
    ASSERT_TRUE(delivered(m_watcher, a));
    ASSERT_TRUE(delivered(m_second, b));
    ASSERT_TRUE(delivered(third, c));
    EXPECT_EQ(m_watcher.last().level, 4095);
    EXPECT_EQ(m_second.last().level, 4095);
    EXPECT_EQ(third.last().level, 0);
    // Released before the API: end the watch so nothing is connected to it any more.
    watch(third, Lib::kMeterSigmaClip, 1, 5, false);
}

struct BadData
{
    const char *what;
    Bytes message;
    int cut; // bytes of the message not handed over
};

class MalformedMeterData : public Meters, public ::testing::WithParamInterface<BadData>
{
};

// Input point 2 channel 50 watched; every bad message carries 4000 for it, then a good one 1234.
TEST_P(MalformedMeterData, IsDroppedWhole)
{
    ASSERT_EQ(watchFromRest(m_watcher, Lib::kMeterInputRaw, 2, 50), S_OK);
    const std::size_t n = m_watcher.deliveries.size();
    receive(GetParam().message, GetParam().cut);
    receive(groupWith(0, 2, 48, 16, 2, 1234));
    ASSERT_TRUE(waitFor([&] { return m_watcher.deliveries.size() > n && m_watcher.last().level == 1234; }));
    for (std::size_t i = n; i < m_watcher.deliveries.size(); ++i)
        EXPECT_EQ(m_watcher.deliveries[i].level, 1234) << "delivery " << i;
}

Bytes withByte(Bytes m, std::size_t at, std::uint8_t value)
{
    m[at] = value;
    return m;
}

Bytes group16(int level = 4000)
{
    std::vector<int> levels(16, 0);
    levels[2] = level;
    Bytes m{0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x21, 0x00, 0x02, 0x30};
    for (int v : levels) {
        m.push_back(std::uint8_t((v >> 7) & 0x7F));
        m.push_back(std::uint8_t(v & 0x7F));
    }
    m.push_back(0xF7);
    return m;
}

// The F7 comes `pairs` value pairs early.
Bytes withoutPairs(Bytes m, int pairs)
{
    m.erase(m.end() - 1 - 2 * pairs, m.end() - 1);
    return m;
}

Bytes group24AtLast()
{
    Bytes m = group16();
    m.pop_back();
    for (int i = 0; i < 8; ++i) {
        m.push_back(0x1F);
        m.push_back(0x7F);
    }
    m.push_back(0xF7);
    return m;
}

INSTANTIATE_TEST_SUITE_P(
    Meters, MalformedMeterData,
    ::testing::Values(BadData{"CutBeforeItsEnd", group16(), 3}, BadData{"CutToTheHeader", group16(), 26},
                      BadData{"MoreValuesThanTheGroupHolds", group24AtLast(), 0},
                      BadData{"FewerValues", withoutPairs(group16(), 2), 0},
                      BadData{"FirstNotAGroupStart", withByte(group16(), 8, 0x31), 0},
                      BadData{"PointOutsideTheKind", withByte(group16(), 7, 0x10), 0},
                      BadData{"KindBeyondClip", withByte(group16(), 6, 0x0F), 0},
                      BadData{"EightBitValue", withByte(group16(), 13, 0x9F), 0},
                      BadData{"EndInsideTheValues", withByte(group16(), 9, 0xF7), 0}),
    [](const ::testing::TestParamInfo<BadData> &info) { return std::string(info.param.what); });

// --- resets ------------------------------------------------------------------------------------------

TEST_F(Meters, AChangeOfTheOnlineStateResetsEveryMeterOnce)
{
    MirelIMemAPIQObject &side = *console().qobject();
    side.incomingMidiData(); // the state the meters start from: online
    api().MAPI_setIndParam(Lib::kSetupMeterSetup, Lib::P_kSetupMeterSetup::kMeterSetupPeakHold, 0, 1, 0x1FFF,
                           IMemAPI::kPostNone);
    ASSERT_EQ(watch(m_watcher, Lib::kMeterStereoRaw, 2, 3), S_OK);
    ASSERT_EQ(watch(m_second, Lib::kMeterStereoRaw, 10, 3), S_OK);
    QSignalSpy resets(proxy(), &TMeterObserverProxy::meterReset);
    side.incomingMidiData();
    EXPECT_EQ(resets.count(), 0);

    std::size_t n = m_watcher.deliveries.size();
    receive(meterData(3, 2, 0, {0, 0, 0, 3000}));
    ASSERT_TRUE(delivered(m_watcher, n));
    ASSERT_EQ(m_watcher.last().peak, 3000);

    n = m_watcher.deliveries.size();
    const std::size_t r = m_second.deliveries.size();
    side.consoleNotResponding();
    EXPECT_EQ(resets.count(), 1);
    ASSERT_TRUE(delivered(m_watcher, n));
    ASSERT_TRUE(delivered(m_second, r));
    EXPECT_EQ(m_watcher.last().level, 0);
    EXPECT_EQ(m_watcher.last().peak, 0);
    EXPECT_EQ(m_second.last().level, 8191);
    side.consoleNotResponding();
    EXPECT_EQ(resets.count(), 1);
    side.incomingMidiData();
    EXPECT_EQ(resets.count(), 2);
}

TEST_F(Meters, AnotherMeterPointStartsTheMetersThatFollowItAfresh)
{
    api().MAPI_setIndParam(Lib::kSetupMeterSetup, Lib::P_kSetupMeterSetup::kMeterSetupPeakHold, 0, 1, 0x1FFF,
                           IMemAPI::kPostNone);
    ASSERT_EQ(watch(m_watcher, Lib::kMeterInputRaw, 0, 0), S_OK);
    ASSERT_EQ(watch(m_second, Lib::kMeterCueRaw, 0, 0), S_OK);
    std::size_t a = m_watcher.deliveries.size();
    std::size_t b = m_second.deliveries.size();
    receive(groupWith(0, 0, 0, 24, 0, 3000));
    receive(meterData(4, 0, 0, {3000, 0}));
    ASSERT_TRUE(delivered(m_watcher, a));
    ASSERT_TRUE(delivered(m_second, b));
    QSignalSpy points(proxy(), &TMeterObserverProxy::inpPointChanged);
    a = m_watcher.deliveries.size();
    b = m_second.deliveries.size();
    api().MAPI_setIndParam(Lib::kSetupMeterSetup, Lib::P_kSetupMeterSetup::kMeterSetupInpPoint, 0, 2, 0x1FFF,
                           IMemAPI::kPostNone);
    ASSERT_TRUE(waitFor([&] { return points.count() >= 1; }));
    EXPECT_EQ(points.at(0).at(0).toInt(), 2);
    // The input meter lost its peak; the cue meter follows no meter point and keeps its own.
    ASSERT_TRUE(delivered(m_watcher, a));
    EXPECT_EQ(m_watcher.last().peak, 0);
    EXPECT_EQ(m_second.deliveries.size(), b);
}

// --- the update cycle at rest ----------------------------------------------------------------------------

class RestingCycle;

// What changes a meter while the console is offline and the update cycle rests.
struct WakeCase
{
    const char *what;
    // Makes the change; `gr` watches compressor gain reduction of input 50, `level` its pre-fader level.
    void (*change)(RestingCycle &test);
    bool grDelivered;    // the gain-reduction watcher receives a delivery
    int grLevel;         // ... showing this level
    bool levelDelivered; // the level watcher receives a delivery
    int level;           // ... showing this level
};

class RestingCycle : public Meters, public ::testing::WithParamInterface<WakeCase>
{
public:
    using Meters::console;
    using Meters::watch;
    static constexpr int kPreFader = Lib::P_kMeterInputRaw::kMeterInPreFader;
    static constexpr int kCompGR = Lib::P_kMeterInputRaw::kMeterInCompGR;

    // The cycle rests: no delivery timer runs and no round is waiting to run.
    bool rests()
    {
        return waitFor([&] {
            QCoreApplication::sendPostedEvents();
            return !proxy()->updateTimer()->isActive();
        });
    }
    // Input levels of the group from 48 as the console sends them, from the MIDI input thread.
    void receiveFromMidiThread(const std::vector<std::pair<int, int>> &pointAndLevel)
    {
        std::thread reader([&] {
            for (const auto &[point, level] : pointAndLevel)
                receive(groupWith(0, point, 48, point == kCompGR ? 8 : 16, 2, level));
        });
        reader.join();
    }
    void setSetup(int param, int value)
    {
        api().MAPI_setIndParam(Lib::kSetupMeterSetup, param, 0, value, 0x1FFF, IMemAPI::kPostNone);
    }
    MeterWatcher m_gr;
    MeterWatcher m_level;
    MeterWatcher m_third;
};

// Offline no level comes and the cycle rests; every change of a meter wakes it, is delivered at
// once (merged with what else comes in the same interval), and the cycle rests again.
TEST_P(RestingCycle, AChangeWakesTheRestingCycleAndIsDeliveredWhole)
{
    const WakeCase &c = GetParam();
    MirelIMemAPIQObject &side = *console().qobject();
    side.incomingMidiData();
    ASSERT_EQ(watchFromRest(m_gr, Lib::kMeterInputRaw, kCompGR, 50), S_OK);
    ASSERT_EQ(watchFromRest(m_level, Lib::kMeterInputRaw, kPreFader, 50), S_OK);
    receiveFromMidiThread({{kPreFader, 3000}, {kCompGR, 2000}});
    ASSERT_TRUE(waitFor([&] { return m_level.last().level == 3000 && m_gr.last().level == 2000; }));
    side.consoleNotResponding();
    ASSERT_TRUE(waitFor([&] { return m_level.last().level == 0 && m_gr.last().level == 8191; }));
    ASSERT_TRUE(rests());

    const std::size_t gr = m_gr.deliveries.size();
    const std::size_t level = m_level.deliveries.size();
    c.change(*this);
    if (c.grDelivered) {
        ASSERT_TRUE(delivered(m_gr, gr));
        EXPECT_EQ(m_gr.last().level, c.grLevel);
    }
    if (c.levelDelivered) {
        ASSERT_TRUE(delivered(m_level, level));
        EXPECT_EQ(m_level.last().level, c.level);
    }
    EXPECT_TRUE(rests());
    // Nothing more came while resting, and nothing was delivered twice.
    EXPECT_EQ(m_gr.deliveries.size(), gr + (c.grDelivered ? 1 : 0));
    EXPECT_EQ(m_level.deliveries.size(), level + (c.levelDelivered ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Meters, RestingCycle,
    ::testing::Values(
        // Gain reduction keeps the strongest reduction of the interval, the level the highest level.
        WakeCase{"LevelsFromTheMidiThread",
                 [](RestingCycle &t) {
                     t.receiveFromMidiThread({{RestingCycle::kCompGR, 2500},
                                              {RestingCycle::kCompGR, 1500},
                                              {RestingCycle::kCompGR, 3500}});
                 },
                 true, 1500, false, 0},
        WakeCase{"ALevelAlone",
                 [](RestingCycle &t) { t.receiveFromMidiThread({{RestingCycle::kPreFader, 2222}}); }, false, 0,
                 true, 2222},
        // Another control of the same channel: the channel's current level goes to every observer.
        WakeCase{"ANewObserverOfTheChannel",
                 [](RestingCycle &t) {
                     ASSERT_EQ(t.watch(t.m_third, Lib::kMeterInputRaw, RestingCycle::kCompGR, 50), S_OK);
                 },
                 true, 8191, false, 0},
        WakeCase{"PeakHoldSwitchedOn",
                 [](RestingCycle &t) { t.setSetup(Lib::P_kSetupMeterSetup::kMeterSetupPeakHold, 1); }, true, 8191,
                 true, 0},
        WakeCase{"AnotherInputMeterPoint",
                 [](RestingCycle &t) { t.setSetup(Lib::P_kSetupMeterSetup::kMeterSetupInpPoint, 2); }, true, 8191,
                 true, 0}),
    [](const ::testing::TestParamInfo<WakeCase> &info) { return std::string(info.param.what); });

// --- time code -----------------------------------------------------------------------------------------

TEST_F(Meters, TimeCodeIsSwitchedOnAndOffAndHandedOnWithItsLength)
{
    TimeCodeWatcher display;
    EXPECT_EQ(api().MAPI_reqTimeCodeCounter(true, &display), S_OK);
    EXPECT_EQ(api().MAPI_reqTimeCodeCounter(true, &display), S_OK);
    ASSERT_EQ(m_port.written.size(), 2);
    EXPECT_EQ(sent(0), QByteArray::fromHex("43303e0f2b00f7"));
    EXPECT_EQ(sent(1), sent(0));
    const Bytes timeCode{0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x2B, 0x01, 0x02, 0x03, 0x04, 0xF7};
    receive(timeCode);
    // Registered once: one delivery, the bytes after 2B up to the F7.
    ASSERT_EQ(display.received.size(), 1u);
    EXPECT_EQ(display.received[0], QByteArray::fromHex("01020304f7"));

    EXPECT_EQ(api().MAPI_reqTimeCodeCounter(false, &display), S_OK);
    EXPECT_EQ(m_port.written.back(), QByteArray::fromHex("43303e0f2b7ff7"));
    receive(timeCode);
    EXPECT_EQ(display.received.size(), 1u);
    // Without a port the write's failure is the answer.
    api().MAPI_associate(nullptr, &m_prefs, 0, &m_services);
    EXPECT_EQ(api().MAPI_reqTimeCodeCounter(true, &display), E_FAIL);
    api().MAPI_reqTimeCodeCounter(false, &display);
}

// --- threshold tables ----------------------------------------------------------------------------------

struct TableCase
{
    int id;
    int count;
    int first;
};

class MeterTables : public Meters, public ::testing::WithParamInterface<TableCase>
{
};

TEST_P(MeterTables, RiseToFullScaleAndEndWithTheSentinel)
{
    const TableCase &c = GetParam();
    int maxIndex = -1;
    HRes err = E_FAIL;
    const auto *table = static_cast<const std::uint16_t *>(api().MAPI_meterTable(c.id, maxIndex, &err));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(err, S_OK);
    ASSERT_EQ(maxIndex, c.count - 1);
    EXPECT_EQ(table[0], c.first);
    EXPECT_EQ(table[maxIndex], 65535);
    bool fullScale = false;
    for (int i = 0; i <= maxIndex; ++i) {
        fullScale = fullScale || table[i] == 4095;
        if (i > 0) {
            EXPECT_LE(table[i - 1], table[i]) << "entry " << i;
        }
    }
    EXPECT_TRUE(fullScale);
}

INSTANTIATE_TEST_SUITE_P(Ids, MeterTables,
                         ::testing::Values(TableCase{1, 99, 132}, TableCase{2, 99, 132}, TableCase{6, 8, 0},
                                           TableCase{11, 13, 3331}, TableCase{12, 13, 2052},
                                           TableCase{32, 33, 1031}, TableCase{1100, 41, 2595},
                                           TableCase{1101, 52, 2339}, TableCase{1110, 20, 1797},
                                           TableCase{1120, 18, 2715}, TableCase{1121, 60, 959},
                                           TableCase{1130, 12, 2818}, TableCase{1140, 51, 2001}),
                         [](const ::testing::TestParamInfo<TableCase> &info) {
                             return "Id" + std::to_string(info.param.id);
                         });

TEST_F(Meters, TableContentsWhereTheyDiffer)
{
    int max = 0;
    const auto *one = static_cast<const std::uint16_t *>(api().MAPI_meterTable(1, max));
    const auto *two = static_cast<const std::uint16_t *>(api().MAPI_meterTable(2, max));
    ASSERT_TRUE(one && two);
    // Alike up to 3275, then the second rises in finer steps.
    EXPECT_TRUE(std::equal(one, one + 78, two));
    EXPECT_EQ(two[77], 3275);
    EXPECT_EQ(two[78], 3331);
    EXPECT_EQ(one[78], 3329);
    const auto *six = static_cast<const std::uint16_t *>(api().MAPI_meterTable(6, max));
    const std::uint16_t expected[] = {0, 2819, 3225, 3651, 3840, 3946, 4095, 65535};
    ASSERT_EQ(max, 7);
    EXPECT_TRUE(std::equal(expected, expected + 8, six));
}

TEST_F(Meters, UnknownTablesAreRefused)
{
    for (int id : {5, 0, -1, 1102}) {
        int maxIndex = 42;
        HRes err = S_OK;
        EXPECT_EQ(api().MAPI_meterTable(id, maxIndex, &err), nullptr) << id;
        EXPECT_EQ(maxIndex, 0);
        EXPECT_EQ(err, E_FAIL);
        maxIndex = 42;
        EXPECT_EQ(api().MAPI_meterTable(id, maxIndex), nullptr);
        EXPECT_EQ(maxIndex, 0);
    }
}

// --- sampling frequency ----------------------------------------------------------------------------------

// One step in the undo history.
void addUndoStep(MirelIMemAPI &api)
{
    auto *step = new QBuffer;
    step->setData(QByteArray(10, '\0'));
    ASSERT_EQ(api.MAPI_pushUndoObject(step), S_OK);
    ASSERT_FALSE(api.undoData().isEmpty());
}

TEST_F(Meters, TheFrequencyNotifierIsBoundAndAChangeEmptiesTheUndoHistory)
{
    HRes err = E_FAIL;
    CSimpleNotifier *fs = api().MAPI_fsNotifier(&err);
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(err, S_OK);
    EXPECT_EQ(api().MAPI_fsNotifier(), fs);
    EXPECT_EQ(fs->element, Lib::kBackupCurrentFs);
    EXPECT_EQ(fs->param, Lib::P_kBackupCurrentFs::kCurrentFs);
    EXPECT_EQ(fs->channel, 0);
    EXPECT_EQ(fs->namedAddress(), QStringLiteral("00kBackupCurrentFs/kCurrentFs"));
    EXPECT_EQ(fs->thread(), QCoreApplication::instance()->thread());

    QSignalSpy changes(fs, &CSimpleNotifier::valueChanged);
    addUndoStep(console());
    ASSERT_EQ(api().MAPI_setIndParam(Lib::kBackupCurrentFs, Lib::P_kBackupCurrentFs::kCurrentFs, 0, 3, 0x1FFF,
                                     IMemAPI::kPostNone),
              S_OK);
    ASSERT_TRUE(waitFor([&] { return changes.count() >= 1; }));
    EXPECT_EQ(changes.at(0).at(0).toInt(), 3);
    EXPECT_TRUE(console().undoData().isEmpty());

    // Every window is refreshed too.
    EXPECT_TRUE(QObject::disconnect(fs, &CSimpleNotifier::valueChanged, console().qobject(),
                                    &MirelIMemAPIQObject::doFrequencyChangedNotifications));
}

TEST_F(Meters, AModelResetMakesANewNotifierBoundInTheSameWay)
{
    // Reset before any change wakes the worker (a reset while the worker starts up is not this test's matter).
    const CSimpleNotifier *before = api().MAPI_fsNotifier();
    ASSERT_NE(before, nullptr);
    QSignalSpy gone(before, &QObject::destroyed);
    console().reset2defaults(true);
    EXPECT_EQ(gone.count(), 1);
    CSimpleNotifier *fs = api().MAPI_fsNotifier();
    ASSERT_NE(fs, nullptr);
    QSignalSpy changes(fs, &CSimpleNotifier::valueChanged);
    addUndoStep(console());
    ASSERT_EQ(api().MAPI_setIndParam(Lib::kBackupCurrentFs, Lib::P_kBackupCurrentFs::kCurrentFs, 0, 2, 0x1FFF,
                                     IMemAPI::kPostNone),
              S_OK);
    ASSERT_TRUE(waitFor([&] { return changes.count() >= 1; }));
    EXPECT_TRUE(console().undoData().isEmpty());
}

TEST_F(Meters, ARefreshAtTheSameRateKeepsTheUndoHistory)
{
    CSimpleNotifier *fs = api().MAPI_fsNotifier();
    ASSERT_NE(fs, nullptr);
    QSignalSpy changes(fs, &CSimpleNotifier::valueChanged);
    addUndoStep(console());
    // A refresh as the worker delivers it, while the rate is what it was when the notifier was made.
    fs->process(nullptr, TMemProxyBasic::kRefresh, 0);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(console().undoData().isEmpty());
}

} // namespace
