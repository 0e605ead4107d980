// MemAPITask and the marshalled observer refresh.
#include "memapi/memapitask.h"

#include "memapi/h_guard_p.h"
#include "memapi/imemapi.h"
#include "memapi/tmemproxy.h"
#include "memapi/tobserverproxy.h"
#include "utilities/tsanannotations.h"

#include "appbridge/cappserver.h"
#include "appbridge/tmarshallevent.h"
#include "utilities/utilities.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QHash>
#include <QtCore/QMutexLocker>

MemAPITask::MemAPITask(IMemAPI *api) : m_api(api) {}

// A worker still running is stopped first: destroying a running QThread would abort the process.
MemAPITask::~MemAPITask()
{
    if (isRunning()) {
        requestTermination();
        wait();
    }
    NS_TsanLocks::takeOver(this); // the worker has ended
}

void MemAPITask::alert() const
{
    InterlockedExchangeAdd(&m_wakeCounter, 1);
    // Taking the mutex orders this wake after the worker's test of the counter.
    QMutexLocker locker(&m_wakeMutex);
    m_wakeCondition.wakeAll();
}

bool MemAPITask::wakeRequest() const { return InterlockedExchangeAdd(&m_wakeCounter, 0) > 0; }

void MemAPITask::requestTermination()
{
    m_stop.store(true);
    alert();
}

void MemAPITask::run()
{
    runScans();
    NS_TsanLocks::handOver(this); // to the destructor, which runs after the join
}

void MemAPITask::runScans()
{
    if (!m_api)
        return;
    const int count = m_api->MAPI_getNumElements();
    while (!stopping()) {
        bool timedOut = false;
        {
            QMutexLocker locker(&m_wakeMutex);
            while (!stopping() && !wakeRequest()) {
                if (!NS_TsanLocks::wait(m_wakeCondition, m_wakeMutex, QDeadlineTimer(kIdleWaitMs))) {
                    timedOut = true;
                    break;
                }
            }
        }
        // Take the pending requests; requests arriving meanwhile stay counted.
        const std::int32_t taken = InterlockedExchangeAdd(&m_wakeCounter, 0);
        InterlockedExchangeAdd(&m_wakeCounter, -taken);
        if (taken > 0)
            ++m_requestedWakeUps;
        else if (timedOut)
            ++m_idleWakeUps;
        if (stopping())
            break;
        // A change made during the first scan is found by the second.
        scanOnce(count);
        scanOnce(count);
    }
}

void MemAPITask::scanOnce(int count)
{
    for (int element = 0; element < count && !stopping(); ++element)
        processSingleElement(element);
    if (!stopping())
        ++m_scans;
}

void MemAPITask::processSingleElement(int element)
{
    if (!m_api || stopping())
        return;
    const unsigned int displayFlag = m_api->MAPI_lcdFlags();
    const unsigned int sendFlag = m_api->MAPI_vqFlags();

    while (FAILED(m_api->MAPI_tryLock())) {
        if (stopping())
            return;
        NS_Utilities::milisecondDelay(1);
    }
    const bool dirty = IMemAPI::MAPI_isTrue(m_api->MAPI_getElementDirty(short(element), displayFlag | sendFlag));
    m_api->MAPI_lock(false);
    if (!dirty)
        return;

    const int params = m_api->MAPI_getNumParams(short(element));
    const int channels = m_api->MAPI_getNumChannels(short(element));
    for (int param = 0; param < params; ++param) {
        for (int channel = 0; channel < channels; ++channel) {
            if (stopping())
                return;
            while (FAILED(m_api->MAPI_tryLock())) {
                if (stopping())
                    return;
                NS_Utilities::milisecondDelay(1);
            }
            const bool sendDirty = IMemAPI::MAPI_isTrue(
                m_api->MAPI_getIndParamDirty(short(element), short(param), short(channel), sendFlag, true));
            const bool displayDirty = IMemAPI::MAPI_isTrue(
                m_api->MAPI_getIndParamDirty(short(element), short(param), short(channel), displayFlag, true));
            if (sendDirty || displayDirty) {
                alertProxy(element, param, channel);
                if (!stopping() && sendDirty) {
                    int value = 0;
                    m_api->MAPI_getIndParamDirectMemAPI(value, short(element), short(param), short(channel));
                    m_api->MAPI_postParamChangeMIDImsg(short(element), short(param), short(channel), value);
                }
            }
            m_api->MAPI_lock(false);
        }
    }
}

bool MemAPITask::alertProxy(int element, int param, int channel)
{
    if (!m_api)
        return false;
    bool activated = false;
    m_api->MAPI_lock(true);
    TObserverProxy *observer = m_api->MAPI_findObserver(IMemAPI::observerKey(element, param, channel));
    if (observer && !IMemAPI::MAPI_isTrue(m_api->MAPI_blocked())) {
        observer->activate(nullptr);
        activated = true;
    }
    m_api->MAPI_lock(false);
    return activated;
}

namespace {

// Proxies that are not QObjects and have a refresh in flight, each with the ticket of its post: a
// QPointer cannot guard them, so their destructor takes them out (forgetPostedPlainProxy) and the
// callback runs only for an entry whose ticket is still its own.
struct PlainProxyTable
{
    QMutex lock;
    QHash<TMemProxyBasic *, std::uint64_t> tickets;
    std::uint64_t nextTicket = 0;
};

PlainProxyTable &plainProxies()
{
    static PlainProxyTable table;
    return table;
}

// Takes the proxy out of the table when its entry carries `ticket`; true when it did.
bool takePlainProxy(TMemProxyBasic *proxy, std::uint64_t ticket)
{
    PlainProxyTable &table = plainProxies();
    QMutexLocker locker(&table.lock);
    const auto it = table.tickets.constFind(proxy);
    if (it == table.tickets.cend() || it.value() != ticket)
        return false;
    table.tickets.erase(it);
    return true;
}

} // namespace

void forgetPostedPlainProxy(TMemProxyBasic *proxy)
{
    PlainProxyTable &table = plainProxies();
    QMutexLocker locker(&table.lock);
    table.tickets.remove(proxy);
}

int MAPI_postObserverEvent(IMemAPI *api, TMemProxyBasic *proxy)
{
    if (!api || !proxy)
        return 0;
    api->MAPI_lock(true);
    if (!IMemAPI::MAPI_isTrue(api->MAPI_closingDown(false))
        && InterlockedExchangeAdd(proxy->pendingEvents(), 0) <= 0) {
        InterlockedExchangeAdd(proxy->pendingEvents(), 1);
        QObject *object = dynamic_cast<QObject *>(proxy);
        auto *guard = new H_Guard(object, proxy->memAPI() ? proxy->memAPI() : api);
        if (!object) {
            PlainProxyTable &table = plainProxies();
            QMutexLocker locker(&table.lock);
            guard->m_plain = proxy;
            guard->m_ticket = ++table.nextTicket;
            table.tickets.insert(proxy, guard->m_ticket);
        }
        if (QCoreApplication *app = QCoreApplication::instance())
            guard->moveToThread(app->thread()); // it is deleted by the GUI-thread callback
        if (!TMarshallEvent::post(new TMarshallEvent(guard, postedObserverEvent_bridge))) {
            // No dispatcher: nothing will run, so nothing is in flight.
            if (guard->m_plain)
                takePlainProxy(proxy, guard->m_ticket);
            InterlockedExchangeAdd(proxy->pendingEvents(), -1);
            delete guard;
        }
    }
    api->MAPI_lock(false);
    return 0;
}

void postedObserverEvent_bridge(QObject *target)
{
    auto *guard = qobject_cast<H_Guard *>(target);
    if (!guard)
        return;
    IMemAPI *api = guard->m_api;
    if (api)
        api->MAPI_lock(true);
    TMemProxyBasic *proxy = nullptr;
    if (guard->m_plain)
        proxy = takePlainProxy(guard->m_plain, guard->m_ticket) ? guard->m_plain : nullptr;
    else
        proxy = dynamic_cast<TMemProxyBasic *>(guard->m_proxy.data());
    if (proxy) {
        proxy->process(nullptr, TMemProxyBasic::kRefresh, 0);
        InterlockedExchangeAdd(proxy->pendingEvents(), -1);
    }
    if (api) {
        api->MAPI_lock(false);
        api->MAPI_serviceFrequentTasks();
    }
    delete guard;
}
