// The console memory API's meters, time-code requests, meter threshold tables and sampling-frequency notifier.
#include "console/memapi/mirelimemapi.h"

#include "console/engine/librarymapnames_p.h"
#include "console/memapi/metertables.h"
#include "console/memapi/mirelimemapiqobject.h"
#include "console/memapi/syncutil_meters.h"
#include "console/memapi/tmeterobserverproxy.h"
#include "memapi/csimplenotifier.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>

namespace Sync = NS_SyncUtil;
namespace Lib = NS_LibMap;

// Links each table that m_meterTables announces to the static data found under the same id. When
// the data is missing or its entry count differs, the table pointer stays unset, so
// MAPI_meterTable answers E_FAIL for that id.
void MirelIMemAPI::attachMeterTables()
{
    for (auto it = m_meterTables.begin(); it != m_meterTables.end(); ++it) {
        const NS_MeterTables::Table *table = NS_MeterTables::find(it.key());
        // A table is served only when it holds exactly the entries the map announces.
        if (table && table->count == it.value().count)
            it.value().table = table->values;
        else
            qWarning("memory API: meter table %d has no data of %d entries", it.key(), it.value().count);
    }
}

// Null until the first MAPI_reqMeterData creates the proxy; read under the API lock because that
// call sets it.
TMeterObserverProxy *MirelIMemAPI::meterObserverProxy() const
{
    QMutexLocker locker(&m_apiLock);
    return static_cast<TMeterObserverProxy *>(m_meterObserverProxy);
}

int MirelIMemAPI::meterRequestCount() const
{
    QMutexLocker locker(&m_apiLock);
    return m_meterRequestCount;
}

// The meter key is unregistered only while this very proxy is the one registered, so a proxy
// registered in its place keeps its registration.
void MirelIMemAPI::meterObserverGone(TMeterObserverProxy *proxy)
{
    QMutexLocker locker(&m_apiLock);
    if (m_meterObserverCache == proxy)
        m_meterObserverCache = nullptr;
    if (MAPI_findObserver(kMeterObserverKey) == proxy)
        MAPI_unregisterObserver(nullptr, kMeterObserverKey);
}

// m_meterRequestCount counts started watches over all groups. The first start registers the proxy
// and posts requests for every group. Each later start posts a request only for its own group, and
// only when setGroupUsage answers 1. Example: start group A (count 1, all posted), then start
// group B (count 2, B posted).
HRes MirelIMemAPI::MAPI_reqMeterData(bool on, TMemProxyBasic *observer, short element, short point,
                                     short channel) const
{
    auto *self = const_cast<MirelIMemAPI *>(this);
    QMutexLocker locker(&m_apiLock);
    if (!m_meterObserverProxy)
        self->m_meterObserverProxy = new TMeterObserverProxy(self);
    auto *proxy = static_cast<TMeterObserverProxy *>(m_meterObserverProxy);
    // The observer must also be a QObject, because delivery is a signal connection; otherwise the
    // call fails before any count changes.
    QObject *receiver = dynamic_cast<QObject *>(observer);
    CMeterObserverElement *meter = receiver ? proxy->channelProxy(element, point, channel) : nullptr;
    if (!meter)
        return E_FAIL;
    // Removes any earlier connection first, so a repeated start delivers once and a stop leaves
    // the observer disconnected.
    QObject::disconnect(meter, &TObserverProxy::trigger, receiver, nullptr);
    const std::uint32_t group = TMeterObserverProxy::groupIdentifier(element, point, channel);
    // A negative answer leaves the request count as it is when stopping; the count is decremented
    // only when the answer is 0 or more.
    const int uses = proxy->setGroupUsage(group, on);
    if (on) {
        if (++self->m_meterRequestCount == 1) {
            self->MAPI_registerObserver(nullptr, kMeterObserverKey, proxy);
            proxy->postMeterRequest();
            proxy->updateMeter();
        } else if (uses == 1) {
            proxy->postMeterRequest(group);
        }
        // Delivered on the GUI thread by the update cycle, straight to the observer.
        QObject::connect(
            meter, &TObserverProxy::trigger, receiver,
            [observer](const quint8 *data, int kind, quint32 flags) { observer->process(data, kind, flags); },
            Qt::DirectConnection);
        // The observer connected now receives the current level at the next delivery.
        meter->markChanged();
    } else if (uses >= 0 && --self->m_meterRequestCount == 0) {
        // A watch that was never started takes nothing away. No stop message: the console's
        // requests run out by themselves.
        self->MAPI_unregisterObserver(nullptr, kMeterObserverKey);
    }
    return S_OK;
}

// maxIndex is the highest valid index: a table of 128 entries gives 127. An unattached table or an
// empty one gives null, maxIndex 0 and E_FAIL.
const void *MirelIMemAPI::MAPI_meterTable(int id, int &maxIndex, HRes *err) const
{
    QMutexLocker locker(&m_apiLock);
    const auto it = m_meterTables.constFind(id);
    if (it != m_meterTables.cend() && it->table && it->count > 0) {
        maxIndex = it->count - 1;
        if (err)
            *err = S_OK;
        return it->table;
    }
    maxIndex = 0;
    if (err)
        *err = E_FAIL;
    return nullptr;
}

// The observer is unregistered before each registration, so repeated starts leave a single
// registration. The lock is released before the MIDI message is written.
HRes MirelIMemAPI::MAPI_reqTimeCodeCounter(bool on, TMemProxyBasic *observer) const
{
    auto *self = const_cast<MirelIMemAPI *>(this);
    {
        QMutexLocker locker(&m_apiLock);
        self->MAPI_unregisterObserver(observer, kTimeCodeObserverKey);
        if (on)
            self->MAPI_registerObserver(observer, kTimeCodeObserverKey, nullptr);
    }
    std::uint8_t message[Sync::kTimeCodeRequestLength];
    const int length = Sync::buildTimeCodeRequest(message, deviceNumber(), on);
    return MAPI_writeMIDI(message, length);
}

// The notifier is created on the first call and reused afterwards; err is always S_OK.
CSimpleNotifier *MirelIMemAPI::MAPI_fsNotifier(HRes *err) const
{
    QMutexLocker locker(&m_apiLock);
    if (err)
        *err = S_OK;
    if (m_fsNotifier)
        return static_cast<CSimpleNotifier *>(m_fsNotifier);
    auto *self = const_cast<MirelIMemAPI *>(this);
    auto *notifier = new CSimpleNotifier;
    notifier->setNamedAddress(QStringLiteral("00kBackupCurrentFs/kCurrentFs"));
    notifier->setMemAPI(self);
    notifier->setMemAPIaddress(short(Lib::kBackupCurrentFs), short(Lib::P_kBackupCurrentFs::kCurrentFs), 0);
    notifier->connectMemAPI();
    notifier->setConnected(true);
    // Compared with the rate of now: only a real change empties the undo history.
    notifier->getValue();
    if (MirelIMemAPIQObject *side = qobject()) {
        QObject::connect(notifier, &CSimpleNotifier::valueChanged, side, &MirelIMemAPIQObject::doKillUndo);
        QObject::connect(notifier, &CSimpleNotifier::valueChanged, side,
                         &MirelIMemAPIQObject::doFrequencyChangedNotifications);
    }
    // It emits and is deleted on the GUI thread, like the QObject side it drives.
    if (QCoreApplication *app = QCoreApplication::instance(); app && notifier->thread() != app->thread())
        notifier->moveToThread(app->thread());
    // Stored so that every later call returns this same notifier instead of connecting a second
    // one.
    self->m_fsNotifier = notifier;
    return notifier;
}
