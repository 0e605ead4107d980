// Helpers of the memory API tests: waiting on conditions and proxies that count their notifications.
#pragma once

#include "memapi/imemapi.h"
#include "memapi/memapitask.h"
#include "memapi/tmemproxy.h"

#include "utilities/utilities.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>
#include <QtWidgets/QWidget>

#include <atomic>
#include <functional>

// Waits for `condition` without serving the GUI thread's events (the GUI thread stays "busy").
inline bool waitWithoutEvents(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

// Waits for `condition` while serving the GUI thread's events.
inline bool waitWithEvents(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::yieldCurrentThread();
    }
    return true;
}

// A non-widget proxy: counts process calls on the worker and on the GUI thread, and re-posts
// worker refreshes to the GUI thread like a control does.
class CountingProxy : public QObject, public TMemProxy
{
    Q_OBJECT

public:
    explicit CountingProxy(IMemAPI *api, short e = 0, short p = 0, short c = 0, bool repost = true)
        : m_repost(repost)
    {
        setMemAPI(api);
        setMemAPIaddress(e, p, c);
    }
    ~CountingProxy() override
    {
        if (memAPIReady() && m_memAPI)
            m_memAPI->MAPI_unregisterObserver(this, IMemAPI::observerKey(element, param, channel));
    }
    void connectMemAPI() override
    {
        if (memAPIReady() && m_memAPI)
            m_memAPI->MAPI_registerObserver(this, IMemAPI::observerKey(element, param, channel));
    }
    void process(const quint8 *data, int kind, quint32 flags) override
    {
        lastData = data ? *reinterpret_cast<const quint16 *>(data) : -1;
        lastKind = kind;
        lastFlags = flags;
        if (!NS_Utilities::mainThreadRunning()) {
            ++workerCalls;
            if (onWorker)
                onWorker();
            if (m_repost)
                MAPI_postObserverEvent(m_memAPI, this);
            return;
        }
        ++guiCalls;
        guiValue = m_memAPI ? m_memAPI->MAPI_getIndParam(element, param, channel, false) : 0;
    }

    std::atomic<int> workerCalls{0};
    std::atomic<int> guiCalls{0};
    std::atomic<int> lastData{-1};
    std::atomic<int> lastKind{-1};
    std::atomic<quint32> lastFlags{0};
    int guiValue = 0;
    std::function<void()> onWorker;

private:
    bool m_repost;
};

// A widget proxy for the connection and show-state paths.
class WidgetProxy : public QWidget, public TMemProxy
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    void connectMemAPI() override { ++connects; }
    void process(const quint8 *, int, quint32) override {}
    int connects = 0;
};
