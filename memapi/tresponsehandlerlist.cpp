// TResponseHandlerList: the installed reply waiters.
#include "memapi/tresponsehandlerlist.h"

#include "memapi/tresponsehandler.h"
#include "utilities/tsanannotations.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QThread>

#include <utility>

namespace {

template <class Entries>
qsizetype indexOf(const Entries &entries, const TResponseHandler *handler)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).handler == handler)
            return i;
    }
    return -1;
}

} // namespace

void TResponseHandlerList::add(TResponseHandler *handler)
{
    if (!handler)
        return;
    bool refused = false;
    HRes code = E_ABORT;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_added.contains(handler))
            m_added.append(handler);
        refused = m_shutDown;
        code = m_shutDownCode;
        if (!refused && indexOf(m_handlers, handler) < 0)
            m_handlers.append({handler, ++m_nextSerial});
    }
    if (refused)
        handler->msgReceived(code);
}

bool TResponseHandlerList::remove(TResponseHandler *handler)
{
    QMutexLocker locker(&m_mutex);
    if (m_added.removeOne(handler) && m_added.isEmpty())
        m_allRemoved.wakeAll();
    const qsizetype i = indexOf(m_handlers, handler);
    if (i < 0)
        return false;
    m_handlers.removeAt(i);
    return true;
}

int TResponseHandlerList::count() const
{
    QMutexLocker locker(&m_mutex);
    return int(m_handlers.size());
}

// A listed handler is alive (its waiting side has not dropped its use, because it leaves the list
// first), so a use taken under the lock keeps it alive while match runs outside the lock.
template <class Call>
int TResponseHandlerList::offerEach(Call call)
{
    QList<Entry> snapshot;
    {
        QMutexLocker locker(&m_mutex);
        snapshot = m_handlers;
    }
    int offered = 0;
    for (const Entry &entry : std::as_const(snapshot)) {
        {
            QMutexLocker locker(&m_mutex);
            const qsizetype i = indexOf(m_handlers, entry.handler);
            if (i < 0 || m_handlers.at(i).serial != entry.serial)
                continue; // its wait has ended meanwhile
            entry.handler->retain();
        }
        call(entry.handler);
        entry.handler->releaseUse();
        ++offered;
    }
    return offered;
}

int TResponseHandlerList::offer(const unsigned char *data, int length)
{
    return offerEach([&](TResponseHandler *handler) { handler->match(data, length); });
}

int TResponseHandlerList::offer(short element, short param, short channel)
{
    return offerEach([&](TResponseHandler *handler) { handler->match(element, param, channel); });
}

// Unlists the handlers (of `waitingThread` when one is given) and takes a use of each. A listed
// handler still belongs to its waiting thread: it leaves the list before it may move.
QList<TResponseHandler *> TResponseHandlerList::takeAll(const QThread *waitingThread)
{
    QMutexLocker locker(&m_mutex);
    QList<TResponseHandler *> handlers;
    QList<Entry> kept;
    for (const Entry &entry : std::as_const(m_handlers)) {
        if (waitingThread && entry.handler->thread() != waitingThread) {
            kept.append(entry);
            continue;
        }
        entry.handler->retain();
        handlers.append(entry.handler);
    }
    m_handlers = kept;
    return handlers;
}

int TResponseHandlerList::abortAll(HRes code, const QThread *waitingThread)
{
    const QList<TResponseHandler *> handlers = takeAll(waitingThread);
    for (TResponseHandler *handler : handlers) {
        handler->msgReceived(code);
        handler->releaseUse();
    }
    return int(handlers.size());
}

void TResponseHandlerList::shutdown(HRes code)
{
    {
        QMutexLocker locker(&m_mutex);
        m_shutDown = true;
        m_shutDownCode = code;
    }
    abortAll(code);
    QMutexLocker locker(&m_mutex);
    while (!m_added.isEmpty())
        NS_TsanLocks::wait(m_allRemoved, m_mutex);
}
