// MemAPITask: the worker thread that finds dirty parameters, alerts their observers and sends the send-marked ones.
#pragma once

#include "memapi/memapi_global.h"

#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>

#include <atomic>
#include <cstdint>

class IMemAPI;
class TMemProxyBasic;

// Made and started by the console API on first use; stopped with requestTermination followed by
// QThread::wait, then deleted by its owner. Any thread may call alert after marking parameters dirty.
class KALO_MEMAPI_EXPORT MemAPITask : public QThread
{
    Q_OBJECT

public:
    // Without an alert the worker scans every kIdleWaitMs on its own.
    static constexpr int kIdleWaitMs = 750;

    explicit MemAPITask(IMemAPI *api);
    // Stops and joins the worker when it still runs.
    ~MemAPITask() override;

    // Any thread: counts one wake request and wakes the worker. A request made just before the
    // worker goes to sleep is still seen at once (the wait tests the counter under the mutex).
    void alert() const;
    // True while wake requests are pending.
    bool wakeRequest() const;
    // Sets the stop flag and wakes the worker; the owner then waits for the thread to end.
    virtual void requestTermination();
    // Takes MAPI_lock (recursively) and activates the observer of (element, param, channel) unless
    // notifications are suspended. True when an observer was activated.
    bool alertProxy(int element, int param, int channel);

    // Counters for tests and benchmarks: wake-ups that took requests, wake-ups by time-out, and
    // complete scans over all elements.
    std::int64_t requestedWakeUps() const { return m_requestedWakeUps.load(); }
    std::int64_t idleWakeUps() const { return m_idleWakeUps.load(); }
    std::int64_t scans() const { return m_scans.load(); }

    // Worker thread (or a benchmark driving a scan by hand): examines one element's parameters;
    // takes MAPI_lock per parameter with tryLock and 1 ms pauses, so other threads wait at most
    // for one parameter's work.
    virtual void processSingleElement(int element);
    // One pass over elements 0 .. count - 1, stopping early when asked to stop.
    void scanOnce(int count);

protected:
    void run() override;

private:
    Q_DISABLE_COPY(MemAPITask)
    bool stopping() const { return m_stop.load(); }
    // The body of run: waits and scans until asked to stop.
    void runScans();

    IMemAPI *m_api;
    mutable QMutex m_wakeMutex;
    mutable QWaitCondition m_wakeCondition;
    mutable std::int32_t m_wakeCounter = 0; // changed only with InterlockedExchangeAdd
    std::atomic<bool> m_stop{false};
    std::atomic<std::int64_t> m_requestedWakeUps{0};
    std::atomic<std::int64_t> m_idleWakeUps{0};
    std::atomic<std::int64_t> m_scans{0};
};

// Any thread: marshals one refresh of `proxy` to the GUI thread, where its process(null, 0, 0)
// runs under MAPI_lock. At most one refresh per proxy is in flight; further requests before it
// runs are absorbed (the one that runs reads the current value). A proxy destroyed before the call
// runs is skipped, whether it is a QObject or not. Nothing is posted while the API closes down.
// Always 0.
KALO_MEMAPI_EXPORT int MAPI_postObserverEvent(IMemAPI *api, TMemProxyBasic *proxy);
// GUI thread: the callback of that marshalled call; `target` is the H_Guard that carries it.
KALO_MEMAPI_EXPORT void postedObserverEvent_bridge(QObject *target);
