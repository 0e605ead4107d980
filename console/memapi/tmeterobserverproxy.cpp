// The meter observer and its per-channel elements: requests, received levels, peak hold and delivery.
#include "console/memapi/tmeterobserverproxy.h"

#include "appbridge/tmarshallevent.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/mirelimemapi.h"
#include "console/memapi/mirelimemapiqobject.h"
#include "memapi/csimplenotifier.h"
#include "utilities/utilities.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>
#include <QtCore/QThread>

#include <climits>
#include <utility>

namespace Sync = NS_SyncUtil;
namespace Lib = NS_LibMap;

namespace {

// Moves an object made off the GUI thread to it; called on the object's own thread.
void moveToGuiThread(QObject *object)
{
    // Without an application object nothing moves. Qt's moveToThread must be called from the
    // object's current thread, which is why the callers run this where the object was made.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && object->thread() != app->thread())
        object->moveToThread(app->thread());
}

} // namespace

// --- CMeterObserverElement ------------------------------------------------------------------------

CMeterObserverElement::CMeterObserverElement(MirelIMemAPI *api, bool gainReduction, TMeterObserverProxy *owner,
                                             QObject *parent)
    : TObserverProxy(parent), m_value(gainReduction ? Sync::kMeterGainReductionRest : 0), m_gainReduction(gainReduction),
      m_api(api), m_owner(owner)
{
}

CMeterObserverElement::~CMeterObserverElement() = default;

void CMeterObserverElement::activate(const quint8 *data)
{
    // Two 7-bit bytes make one 14-bit level, the reverse of the split in updateMeter: bytes 5 and
    // 16 give 5 * 128 + 16 = 656.
    updateParam(int(data[0]) * 128 + int(data[1]));
}

void CMeterObserverElement::updateParam(int level)
{
    // The lock guards the level, the peak and the flags that updateMeter reads and resets on the
    // GUI thread.
    QMutexLocker locker(&m_api->apiLock());
    // m_hasValue is false after each delivery, so the first level of an interval always replaces
    // the rest level. After that the lowest level wins: 900 then 700 leaves 700.
    if (m_gainReduction) {
        // The interval keeps its strongest reduction.
        if (!m_hasValue || level < m_value) {
            m_value = level;
            setChanged();
        }
    } else {
        // The highest level of the interval wins: 300, 500 and then 400 leave 500 for the next
        // delivery.
        if (!m_hasValue || level > m_value) {
            m_value = level;
            setChanged();
        }
        // The held peak only rises. A delivery leaves it as it is; only peakHoldChange(0) or
        // initMeter clears it.
        if (m_peakHold && level > m_peak) {
            m_peak = level;
            setChanged();
        }
    }
    // Set even when the level changed nothing, so that later levels of the interval are compared
    // with the kept one and not with the rest level.
    m_hasValue = true;
}

void CMeterObserverElement::markChanged()
{
    QMutexLocker locker(&m_api->apiLock());
    setChanged();
}

void CMeterObserverElement::setChanged()
{
    // This flag is what updateMeter tests. Without the owner's note, a resting cycle would never
    // deliver it.
    m_changed = true;
    if (m_owner)
        m_owner->noteChanged();
}

void CMeterObserverElement::initMeter()
{
    // Its callers hold the lock. The level goes back to rest and the held peak to zero, and the
    // next delivery shows the reset.
    m_value = restLevel();
    m_peak = 0;
    setChanged();
}

void CMeterObserverElement::peakHoldChange(int on)
{
    QMutexLocker locker(&m_api->apiLock());
    // Any nonzero setting switches hold on. Switching it off drops the held peak at once.
    m_peakHold = on != 0;
    if (!m_peakHold)
        m_peak = 0;
    setChanged();
}

void CMeterObserverElement::positionChange(int position)
{
    QMutexLocker locker(&m_api->apiLock());
    // m_position starts at -1, so the first setting, given in createElement, starts the meter
    // afresh. The same position again keeps the levels and only marks the element changed.
    if (position != m_position)
        initMeter();
    m_position = position;
    setChanged();
}

void CMeterObserverElement::resetMeter()
{
    QMutexLocker locker(&m_api->apiLock());
    initMeter();
}

void CMeterObserverElement::updateMeter()
{
    // The four bytes are filled under the lock, so that the emission after it hands on one
    // consistent snapshot.
    quint8 bytes[4];
    {
        QMutexLocker locker(&m_api->apiLock());
        if (!m_changed)
            return;
        // The 14 bits go out as two 7-bit bytes, high first: 656 gives 5 and 16. Bits above the
        // fourteenth are dropped.
        bytes[0] = quint8((m_value >> 7) & 0x7F);
        bytes[1] = quint8(m_value & 0x7F);
        bytes[2] = quint8((m_peak >> 7) & 0x7F);
        bytes[3] = quint8(m_peak & 0x7F);
        // The next interval starts from rest with no value. The held peak stays.
        m_value = restLevel();
        m_changed = false;
        m_hasValue = false;
    }
    // Observers run without the lock: a control may call into the API from its process.
    emit trigger(bytes, 0, 0);
}

// --- TMeterObserverProxy ----------------------------------------------------------------------------

TMeterObserverProxy::TMeterObserverProxy(MirelIMemAPI *api) : m_api(api)
{
    setMemAPI(api);
    m_updateTimer = new QTimer(this);
    // Single-shot: updateMeter starts it again only while changes keep coming, so an idle proxy
    // runs no timer.
    m_updateTimer->setSingleShot(true);
    connect(m_updateTimer, &QTimer::timeout, this, qOverload<>(&TMeterObserverProxy::updateMeter));
    m_meterPointTimer = new QTimer(this);
    m_meterPointTimer->setSingleShot(true);
    // Each meter-point change restarts this timer, and the setting is read only when it fires.
    m_meterPointTimer->setInterval(kMeterPointDelayMs);
    connect(m_meterPointTimer, &QTimer::timeout, this, &TMeterObserverProxy::changeMeterPoint);

    // Each notifier reports a change of one meter-setup parameter. The handlers read the value
    // again from the model and ignore the signal's argument.
    m_peakHoldNotifier = makeNotifier(Lib::P_kSetupMeterSetup::kMeterSetupPeakHold,
                                      "00kSetupMeterSetup/kMeterSetupPeakHold");
    connect(m_peakHoldNotifier, &CSimpleNotifier::valueChanged, this, &TMeterObserverProxy::handlePeakHoldChanged);
    m_inpPointNotifier = makeNotifier(Lib::P_kSetupMeterSetup::kMeterSetupInpPoint,
                                      "00kSetupMeterSetup/kMeterSetupInpPoint");
    connect(m_inpPointNotifier, &CSimpleNotifier::valueChanged, this, &TMeterObserverProxy::handleMeterPointChanged);
    m_outPointNotifier = makeNotifier(Lib::P_kSetupMeterSetup::kMeterSetupOutPoint,
                                      "00kSetupMeterSetup/kMeterSetupOutPoint");
    connect(m_outPointNotifier, &CSimpleNotifier::valueChanged, this, &TMeterObserverProxy::handleMeterPointChanged);
    // Without the QObject side, online changes never reset the meters.
    if (MirelIMemAPIQObject *side = api->qobject())
        connect(side, &MirelIMemAPIQObject::onlineChanged, this, &TMeterObserverProxy::handleResetMeter);
    // The timers and notifiers are children: they move along.
    moveToGuiThread(this);
}

TMeterObserverProxy::~TMeterObserverProxy()
{
    // The stop message goes out only while the meters run. suspended() is tested before the count
    // below is changed.
    QMutexLocker locker(&m_api->apiLock());
    if (!suspended())
        postMeterStopRequest();
    // A count this large keeps suspended() true for good: resume takes off one at a time and never
    // brings it to zero.
    m_suspendCount.store(INT_MAX / 2);
    m_api->meterObserverGone(this);
    // Deleted and nulled under the lock, because startMeterRequestTimer and setIntervals test the
    // pointer.
    delete m_requestTimer;
    m_requestTimer = nullptr;
    // The notifiers unregister their keys here, while the API and its lock are still there.
    delete m_peakHoldNotifier;
    delete m_inpPointNotifier;
    delete m_outPointNotifier;
    m_peakHoldNotifier = m_inpPointNotifier = m_outPointNotifier = nullptr;
    // The elements are not children of the proxy (see createElement), so they are deleted here,
    // and each slot is left null.
    for (CMeterObserverElement *&element : m_elements)
        delete std::exchange(element, nullptr);
}

CSimpleNotifier *TMeterObserverProxy::makeNotifier(int param, const char *namedAddress)
{
    auto *notifier = new CSimpleNotifier(this);
    // The text is kept for what it says; the binding is made by number here.
    notifier->setNamedAddress(QString::fromLatin1(namedAddress));
    notifier->setMemAPI(m_api);
    notifier->setMemAPIaddress(short(Lib::kSetupMeterSetup), short(param), 0);
    notifier->connectMemAPI();
    notifier->setConnected(true);
    // Its first notification is compared with the value of now, not with "no value".
    notifier->getValue();
    return notifier;
}

int TMeterObserverProxy::setupValue(int param) const
{
    return m_api->MAPI_getIndParam(short(Lib::kSetupMeterSetup), short(param), 0, false);
}

CMeterObserverElement *TMeterObserverProxy::channelProxy(int element, int point, int channel)
{
    // A negative slot means that the element, point and channel name no meter.
    const int slot = Sync::meterSlot(element, point, channel);
    if (slot < 0)
        return nullptr;
    CMeterObserverElement *&e = m_elements[std::size_t(slot)];
    // An existing element is marked changed, so that a new observer gets the current level at the
    // next delivery.
    if (e)
        e->markChanged();
    else
        e = createElement(element, point);
    return e;
}

CMeterObserverElement *TMeterObserverProxy::createElement(int element, int point)
{
    // Owned through m_elements, not as a child: it may be made on a thread other than the proxy's.
    auto *e = new CMeterObserverElement(m_api, Sync::meterIsGainReduction(element, point), this);
    connect(this, &TMeterObserverProxy::meterUpdate, e, &CMeterObserverElement::updateMeter);
    connect(this, &TMeterObserverProxy::meterReset, e, &CMeterObserverElement::resetMeter);
    connect(this, &TMeterObserverProxy::peakHoldChanged, e, &CMeterObserverElement::peakHoldChange);
    // Peak hold is set first. The position below then starts the meter afresh, since a new
    // element's position is -1.
    e->peakHoldChange(setupValue(Lib::P_kSetupMeterSetup::kMeterSetupPeakHold));
    // Input meters follow the input meter point; mix, matrix, stereo and monitor meters follow the
    // output point. Other elements follow no point and keep position -1.
    switch (element) {
    case Lib::kMeterInputRaw:
        connect(this, &TMeterObserverProxy::inpPointChanged, e, &CMeterObserverElement::positionChange);
        e->positionChange(setupValue(Lib::P_kSetupMeterSetup::kMeterSetupInpPoint));
        break;
    case Lib::kMeterMixRaw:
    case Lib::kMeterMatrixRaw:
    case Lib::kMeterStereoRaw:
    case Lib::kMeterMonitorRaw:
        connect(this, &TMeterObserverProxy::outPointChanged, e, &CMeterObserverElement::positionChange);
        e->positionChange(setupValue(Lib::P_kSetupMeterSetup::kMeterSetupOutPoint));
        break;
    default:
        break;
    }
    // Moved to the proxy's thread, so that its slots run there when the signals connected above
    // arrive.
    if (e->thread() != thread())
        e->moveToThread(thread());
    return e;
}

int TMeterObserverProxy::setGroupUsage(std::uint32_t group, bool on)
{
    // Two uses of a group answer 1 and then 2. Taking them back answers 1 and then 0, and the 0
    // removes the entry. One more take answers -1.
    auto it = m_groupUsage.find(group);
    if (on) {
        if (it == m_groupUsage.end())
            it = m_groupUsage.insert(group, 0);
        return ++it.value();
    }
    if (it == m_groupUsage.end() || it.value() < 1)
        return -1;
    const int uses = --it.value();
    if (uses == 0)
        m_groupUsage.erase(it);
    return uses;
}

void TMeterObserverProxy::sendRequest(std::uint32_t group)
{
    std::uint8_t message[Sync::kMeterRequestLength];
    const int length = Sync::buildMeterRequest(message, m_api->deviceNumber(), group);
    m_api->MAPI_writeMIDI(message, length);
}

void TMeterObserverProxy::postMeterRequest()
{
    QMutexLocker locker(&m_api->apiLock());
    // While suspended, or while no meter request is counted, nothing is sent and no renewal is
    // armed. resume calls this again at its last step.
    if (suspended() || m_api->meterRequestCount() <= 0)
        return;
    // setGroupUsage removes groups that reach zero; the test still skips any entry below one.
    for (auto it = m_groupUsage.cbegin(); it != m_groupUsage.cend(); ++it) {
        if (it.value() >= 1)
            sendRequest(it.key());
    }
    // The timer's timeout calls this same function again, so requests are renewed every
    // m_renewalMs for as long as anything is watched.
    startMeterRequestTimer();
}

void TMeterObserverProxy::postMeterRequest(std::uint32_t group)
{
    QMutexLocker locker(&m_api->apiLock());
    if (suspended() || m_api->meterRequestCount() <= 0)
        return;
    // value() answers 0 for an unknown group, so only groups in use are sent.
    if (m_groupUsage.value(group) >= 1)
        sendRequest(group);
}

void TMeterObserverProxy::postMeterStopRequest()
{
    std::uint8_t message[Sync::kMeterRequestLength];
    const int length = Sync::buildMeterStop(message, m_api->deviceNumber());
    m_api->MAPI_writeMIDI(message, length);
}

void TMeterObserverProxy::startMeterRequestTimer()
{
    QMutexLocker locker(&m_api->apiLock());
    if (m_api->meterRequestCount() <= 0)
        return;
    // Off the GUI thread the call is marshalled there, where it runs again and tests the count
    // afresh.
    if (!NS_Utilities::mainThreadRunning()) {
        TMarshallEvent::post(new TMarshallEvent(this, &TMeterObserverProxy::startMeterRequestTimer_bridge));
        return;
    }
    if (!m_requestTimer) {
        m_requestTimer = new QTimer(this);
        m_requestTimer->setSingleShot(true);
        connect(m_requestTimer, &QTimer::timeout, this, qOverload<>(&TMeterObserverProxy::postMeterRequest));
    }
    // A running timer is not restarted, so repeated calls do not push the renewal back.
    if (!m_requestTimer->isActive())
        m_requestTimer->start(m_renewalMs);
}

void TMeterObserverProxy::startMeterRequestTimer_bridge(QObject *target)
{
    // Null once the proxy is gone.
    if (auto *proxy = qobject_cast<TMeterObserverProxy *>(target))
        proxy->startMeterRequestTimer();
}

void TMeterObserverProxy::updateMeter()
{
    // Read before the lock is taken, since it decides which branch may touch the timer.
    const bool onGuiThread = NS_Utilities::mainThreadRunning();
    {
        QMutexLocker locker(&m_api->apiLock());
        // Only the GUI thread may stop the timer and end the cycle. Off it, the round just returns
        // and leaves the flags as they are.
        if (m_api->meterRequestCount() <= 0) {
            // Nothing watched: the cycle ends; the next change wakes it.
            if (onGuiThread) {
                m_updatePosted.store(false);
                m_updateTimer->stop();
                m_cycleRunning.store(false);
            }
            return;
        }
        // Off the GUI thread the round is posted rather than run here.
        if (!onGuiThread) {
            m_cycleRunning.store(true);
            postRound();
            return;
        }
    }
    // Cleared before delivering, so that a change noted elsewhere during this round can post
    // another one.
    m_updatePosted.store(false);
    m_cycleRunning.store(true);
    // Changes noted during this round set the flag again and keep the cycle going for one more
    // interval.
    const bool changed = m_changedSinceUpdate.exchange(false);
    // Each connected element delivers only if it changed.
    emit meterUpdate();
    // One timer: a cycle started again while one runs does not run twice as often.
    if (changed) {
        // With m_updateMs at 100 and levels arriving steadily, a round runs every 100 ms. The
        // first round after a quiet interval lets the cycle stop.
        m_updateTimer->start(m_updateMs);
        return;
    }
    // A whole interval without a change: rest. A change noted between the test above and the
    // store below found the cycle running and did not wake it: look once more.
    m_updateTimer->stop();
    m_cycleRunning.store(false);
    if (m_changedSinceUpdate.load() && !m_cycleRunning.exchange(true))
        m_updateTimer->start(m_updateMs);
}

void TMeterObserverProxy::noteChanged()
{
    m_changedSinceUpdate.store(true);
    // Only the caller that finds the cycle resting posts a round; the others leave the work to the
    // cycle that is already running.
    if (!m_cycleRunning.exchange(true))
        postRound();
}

void TMeterObserverProxy::postRound()
{
    // On the GUI thread, a zero timeout queues the round for the event loop.
    if (NS_Utilities::mainThreadRunning()) {
        // The round runs from the event loop, not inside the caller (which may hold the lock).
        m_updateTimer->start(0);
        return;
    }
    // Only one posted round at a time: a second caller returns while one is already on its way.
    if (m_updatePosted.exchange(true))
        return;
    if (!TMarshallEvent::post(new TMarshallEvent(this, &TMeterObserverProxy::updateMeter_bridge))) {
        // No GUI thread to run it (shutting down): the next change tries again.
        m_updatePosted.store(false);
        m_cycleRunning.store(false);
    }
}

void TMeterObserverProxy::updateMeter_bridge(QObject *target)
{
    if (auto *proxy = qobject_cast<TMeterObserverProxy *>(target))
        proxy->updateMeter();
}

void TMeterObserverProxy::activate(const quint8 *) {}

void TMeterObserverProxy::process(const quint8 *, int, quint32) {}

void TMeterObserverProxy::receive(const quint8 *msg, int length)
{
    QMutexLocker locker(&m_api->apiLock());
    // Data that come while suspended or with no request counted are dropped before parsing.
    if (suspended() || m_api->meterRequestCount() <= 0)
        return;
    Sync::MeterData data;
    if (!Sync::parseMeterData(msg, length, &data))
        return;
    for (int i = 0; i < data.count; ++i) {
        // Consecutive channels take consecutive slots from data.slot. A channel without an element
        // is not watched and is skipped.
        CMeterObserverElement *e = m_elements[std::size_t(data.slot + i)];
        if (!e)
            continue;
        // Clip data carry one bit per channel. With clipBits 0b101 and count 3, channels 0 and 2
        // get full scale and channel 1 gets 0.
        if (data.kind == Sync::kMeterKindClip)
            e->updateParam((data.clipBits >> i) & 1u ? Sync::kMeterFullScale : 0);
        else
            e->updateParam(int(data.values[2 * i]) * 128 + int(data.values[2 * i + 1]));
    }
}

void TMeterObserverProxy::suspend()
{
    QMutexLocker locker(&m_api->apiLock());
    // Only the first of nested suspends sends the stop message.
    if (!suspended())
        postMeterStopRequest();
    m_suspendCount.fetch_add(1);
}

void TMeterObserverProxy::resume()
{
    QMutexLocker locker(&m_api->apiLock());
    // A resume without a suspend changes nothing. After two suspends, two resumes take the count
    // from 2 to 1 and then to 0, and only the last one requests again.
    if (m_suspendCount.load() < 1)
        return;
    if (m_suspendCount.fetch_sub(1) == 1)
        postMeterRequest();
}

void TMeterObserverProxy::setIntervals(int renewalMs, int updateMs, int meterPointDelayMs)
{
    m_renewalMs = renewalMs;
    // The new update interval takes effect the next time the delivery timer starts.
    m_updateMs = updateMs;
    m_meterPointTimer->setInterval(meterPointDelayMs);
    if (m_requestTimer && m_requestTimer->isActive())
        m_requestTimer->start(m_renewalMs);
}

void TMeterObserverProxy::handlePeakHoldChanged(int)
{
    // The signal's argument is ignored; the value is read from the model.
    emit peakHoldChanged(setupValue(Lib::P_kSetupMeterSetup::kMeterSetupPeakHold));
}

void TMeterObserverProxy::handleMeterPointChanged(int)
{
    // Changes in quick succession are taken together.
    m_meterPointTimer->start();
}

void TMeterObserverProxy::changeMeterPoint()
{
    // Both points are sent; each element starts afresh only if its own position differs.
    emit inpPointChanged(setupValue(Lib::P_kSetupMeterSetup::kMeterSetupInpPoint));
    emit outPointChanged(setupValue(Lib::P_kSetupMeterSetup::kMeterSetupOutPoint));
}

void TMeterObserverProxy::handleResetMeter(bool online)
{
    // m_lastOnline starts true, so a first report of online resets nothing.
    if (online == m_lastOnline)
        return;
    m_lastOnline = online;
    emit meterReset();
}
