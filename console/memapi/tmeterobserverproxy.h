// TMeterObserverProxy and CMeterObserverElement: the console's meter levels, requested, collected and delivered.
#pragma once

#include "console/console_global.h"
#include "console/memapi/syncutil_meters.h"
#include "memapi/tmemproxy.h"
#include "memapi/tobserverproxy.h"

#include <QtCore/QMap>
#include <QtCore/QTimer>

#include <array>
#include <atomic>
#include <cstdint>

class CSimpleNotifier;
class MirelIMemAPI;
class TMeterObserverProxy;

// One channel of one meter point. Collects the levels received between two deliveries (the
// highest, or the lowest for gain reduction) and a held peak, and hands them to its observers
// (trigger with 4 bytes: level high, level low, peak high, peak low; 7 bits each).
//
// Every change that the next delivery must show wakes the owner's update cycle (see
// TMeterObserverProxy::noteChanged), so a resting cycle never leaves a change behind.
//
// Threads: updateParam runs on the MIDI input thread, the slots on the GUI thread; both touch the
// values only under the memory API's lock. trigger is emitted on the GUI thread with no lock held.
class KALO_CONSOLE_EXPORT CMeterObserverElement : public TObserverProxy
{
    Q_OBJECT

public:
    // `owner` (may be null) delivers the element and outlives it.
    CMeterObserverElement(MirelIMemAPI *api, bool gainReduction, TMeterObserverProxy *owner,
                          QObject *parent = nullptr);
    ~CMeterObserverElement() override;

    // `data` points at one value pair (high, low), both 7-bit: the meter code checked them.
    void activate(const quint8 *data) override;
    // Under the API lock (taken here): merges one received level.
    void updateParam(int level);
    // The level at rest: full reduction for gain-reduction meters, silence for the others.
    int restLevel() const { return m_gainReduction ? NS_SyncUtil::kMeterGainReductionRest : 0; }
    bool isGainReduction() const { return m_gainReduction; }
    // Marks the element changed, so that its observers receive the current level at the next delivery.
    void markChanged();

public slots:
    void peakHoldChange(int on);
    // The meter point setting: a different one starts the element afresh.
    void positionChange(int position);
    void resetMeter();
    // Delivers to the observers when something changed since the last delivery.
    void updateMeter();

private:
    Q_DISABLE_COPY(CMeterObserverElement)
    // Under the API lock.
    void initMeter();
    // Under the API lock: the next delivery hands the element on; wakes the owner's cycle.
    void setChanged();

    int m_value;
    int m_peak = 0;
    bool m_peakHold = false;
    int m_position = -1;
    const bool m_gainReduction;
    bool m_changed = true;
    bool m_hasValue = false;
    MirelIMemAPI *m_api;
    TMeterObserverProxy *m_owner;
};

// The meter observer of one memory API (created on the first meter request, deleted with the API).
// Keeps the register of watched request groups, asks the console for them and renews the requests
// every kRenewalMs, decodes received meter data into the elements of the watched channels, and
// delivers them on the GUI thread. Peak hold and the meter points follow the console's meter
// setup; a change of the online state resets every meter.
//
// The update cycle runs only while something changes: a change of any element (a level received, a
// reset, peak hold, a meter point, a new observer) wakes a resting cycle, which delivers at once
// and then every kUpdateMs, so that the levels of one interval are merged; the first round that
// finds nothing changed lets the cycle rest again (no timer runs while no level comes).
//
// It lives on the GUI thread: its timers and slots run there; the MIDI input thread and other
// callers hand timer work over with marshalled calls. The register and the elements are guarded
// by the memory API's lock. The API holds it through its TMemProxyBasic base and deletes it there;
// it watches no parameter through that base.
class KALO_CONSOLE_EXPORT TMeterObserverProxy : public TObserverProxy, public TMemProxyBasic
{
    Q_OBJECT

public:
    static constexpr int kRenewalMs = 8000;
    static constexpr int kUpdateMs = 100;
    static constexpr int kMeterPointDelayMs = 200;
    // One row per meter kind (element - 357): channels per point, points, first slot, request count.
    static constexpr const NS_SyncUtil::MeterKindInfo (&s_info)[NS_SyncUtil::kMeterKindCount] =
        NS_SyncUtil::kMeterKinds;

    // Under the API lock. Made on any thread, it moves itself to the GUI thread.
    explicit TMeterObserverProxy(MirelIMemAPI *api);
    // Under the API lock: sends the stop message unless suspended, then stays suspended for good.
    ~TMeterObserverProxy() override;

    static std::uint32_t groupIdentifier(int element, int point, int channel)
    {
        return NS_SyncUtil::meterGroupIdentifier(element, point, channel);
    }
    static int getRequestGroupCount(int kind, int point, int first)
    {
        return NS_SyncUtil::meterGroupValueCount(kind, point, first);
    }

    // Under the API lock: the element of one channel of one meter point, made on first use (an
    // existing one is marked changed); null outside the meters.
    CMeterObserverElement *channelProxy(int element, int point, int channel);
    // Under the API lock: one use more or less of a group; the group's new use count. Taking a use
    // from a group that has none changes nothing and answers -1.
    int setGroupUsage(std::uint32_t group, bool on);
    int groupUsage(std::uint32_t group) const { return m_groupUsage.value(group); }
    // Sends the request of one group in use (no timer is touched).
    void postMeterRequest(std::uint32_t group);

    // Meter data come with their length through receive; without one they are dropped.
    void activate(const quint8 *data) override;
    // The MIDI input thread, under the API lock: `msg` is a meter message without its F0,
    // `length` bytes. Malformed data and data while suspended are dropped.
    void receive(const quint8 *msg, int length);
    // Nothing: the proxy is bound to no parameter through TMemProxyBasic.
    void process(const quint8 *data, int kind, quint32 flags) override;

    // A total recall: stop the meters (sends the stop message when not yet suspended) and resume
    // them (at the last resume every group in use is requested again). Any thread.
    void suspend();
    void resume();
    bool suspended() const { return m_suspendCount.load() > 0; }

    // The intervals (a running re-request timer starts again with the new one); tests shorten them.
    // GUI thread.
    void setIntervals(int renewalMs, int updateMs, int meterPointDelayMs);
    int renewalInterval() const { return m_renewalMs; }
    int updateInterval() const { return m_updateMs; }
    // The re-request timer (null until first used) and the delivery timer (inactive while the
    // cycle rests). GUI thread.
    const QTimer *requestTimer() const { return m_requestTimer; }
    const QTimer *updateTimer() const { return m_updateTimer; }

signals:
    void peakHoldChanged(int on);
    void inpPointChanged(int point);
    void outPointChanged(int point);
    void meterReset();
    void meterUpdate();

public slots:
    // Under the API lock: while not suspended and anything is watched, requests every group in use
    // and starts the re-request timer.
    void postMeterRequest();
    void handlePeakHoldChanged(int);
    void handleMeterPointChanged(int);
    void handleResetMeter(bool online);
    void changeMeterPoint();
    // One round of delivery; any thread (off the GUI thread it is posted once).
    void updateMeter();
    // Any thread, lock or not: an element changed since the last delivery; wakes a resting cycle
    // (the round is posted to the GUI thread, never run inside the caller).
    void noteChanged();
    void postMeterStopRequest();

private:
    Q_DISABLE_COPY(TMeterObserverProxy)
    CMeterObserverElement *createElement(int element, int point);
    void startMeterRequestTimer();
    void sendRequest(std::uint32_t group);
    // A notifier on one parameter of the meter setup, child of the proxy.
    CSimpleNotifier *makeNotifier(int param, const char *namedAddress);
    // The meter setup's parameter as the model holds it now; any thread.
    int setupValue(int param) const;
    // Has one round run soon: from the event loop on the GUI thread, posted (once) from elsewhere.
    void postRound();
    static void updateMeter_bridge(QObject *target);
    static void startMeterRequestTimer_bridge(QObject *target);

    MirelIMemAPI *m_api;
    CSimpleNotifier *m_peakHoldNotifier = nullptr;
    CSimpleNotifier *m_inpPointNotifier = nullptr;
    CSimpleNotifier *m_outPointNotifier = nullptr;
    std::atomic<int> m_suspendCount{0};
    bool m_lastOnline = true;
    std::array<CMeterObserverElement *, NS_SyncUtil::kMeterSlotCount> m_elements{};
    QMap<std::uint32_t, int> m_groupUsage;
    QTimer *m_requestTimer = nullptr;
    QTimer *m_updateTimer = nullptr;
    QTimer *m_meterPointTimer = nullptr;
    std::atomic<bool> m_updatePosted{false};
    std::atomic<bool> m_changedSinceUpdate{false}; // an element changed since the last round began
    std::atomic<bool> m_cycleRunning{false};       // a round is due: timer running or round posted
    int m_renewalMs = kRenewalMs;
    int m_updateMs = kUpdateMs;
};
