// TResponseHandler: one wait for the console's reply.
#include "memapi/tresponsehandler.h"

#include "memapi/imemapi.h"
#include "utilities/iclock.h"
#include "utilities/tsanannotations.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QMutexLocker>
#include <QtCore/QThread>

TResponseHandler::TResponseHandler(IMemAPI &api) : m_api(&api) {}

TResponseHandler::~TResponseHandler() = default;

HRes TResponseHandler::wait(const void *request, int length, int timeoutMs)
{
    // Joining before the write: a reply that comes before the condition wait below finds the
    // handler listed and is kept in m_replied.
    m_api->MAPI_setIncomingMidiMsgParamChangeHandle(this);
    HRes status = S_OK;
    if (length >= 1)
        status = m_api->MAPI_writeMIDI(request, length);
    {
        QMutexLocker locker(&m_mutex);
        if (status == S_OK) {
            NS_Utilities::IClock *clock = NS_Utilities::currentClock();
            const std::int64_t deadline = clock->nowMs() + qMax(0, timeoutMs);
            while (!m_replied) {
                if (!clock->waitUntil(m_condition, m_mutex, deadline))
                    break;
            }
            if (!m_replied)
                status = kTimeout;
        }
        if (m_result != S_OK)
            status = m_result;
    }
    // The last call through the API: an API being destroyed waits for it (see TResponseHandlerList).
    m_api->MAPI_removeIncomingMidiMsgParamChangeHandle(this);
    releaseWaitingUse();
    return status;
}

void TResponseHandler::match(const unsigned char *, int) {}

void TResponseHandler::match(short, short, short) {}

void TResponseHandler::msgReceived(HRes value)
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_replied)
            return;
        m_result = value;
        m_replied = true;
    }
    m_condition.wakeAll();
}

bool TResponseHandler::replied() const
{
    QMutexLocker locker(&m_mutex);
    return m_replied;
}

void TResponseHandler::retain()
{
    QMutexLocker locker(&m_useMutex);
    ++m_uses;
}

void TResponseHandler::releaseUse()
{
    bool last = false;
    {
        QMutexLocker locker(&m_useMutex);
        last = --m_uses == 0;
        if (!last)
            m_useCondition.wakeAll();
    }
    if (last)
        delete this;
}

void TResponseHandler::releaseWaitingUse()
{
    bool last = false;
    {
        QMutexLocker locker(&m_useMutex);
        const QDeadlineTimer deadline(kMatchDrainMs);
        while (m_uses > 1) {
            if (!NS_TsanLocks::wait(m_useCondition, m_useMutex, deadline))
                break;
        }
        if (m_uses > 1 && thread() == QThread::currentThread())
            moveToThread(nullptr); // the offering thread that drops the last use deletes it
        last = --m_uses == 0;
    }
    if (last)
        delete this;
}
