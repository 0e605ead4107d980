// TResponseHandler: one wait for the console's reply.
#include "memapi/tresponsehandler.h"

#include "memapi/imemapi.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QMutexLocker>

TResponseHandler::TResponseHandler(IMemAPI &api) : m_api(&api)
{
    m_api->MAPI_setIncomingMidiMsgParamChangeHandle(this);
}

TResponseHandler::~TResponseHandler() = default;

HRes TResponseHandler::wait(const void *request, int length, int timeoutMs)
{
    HRes status = S_OK;
    if (length >= 1)
        status = m_api->MAPI_writeMIDI(request, length);
    {
        QMutexLocker locker(&m_mutex);
        if (status == S_OK) {
            const QDeadlineTimer deadline(qMax(0, timeoutMs));
            while (!m_replied) {
                if (!m_condition.wait(&m_mutex, deadline))
                    break;
            }
            if (!m_replied)
                status = kTimeout;
        }
        if (m_result != S_OK)
            status = m_result;
    }
    m_api->MAPI_removeIncomingMidiMsgParamChangeHandle(this);
    releaseUse();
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

void TResponseHandler::retain() { m_uses.fetch_add(1); }

void TResponseHandler::releaseUse()
{
    if (m_uses.fetch_sub(1) == 1)
        delete this;
}
