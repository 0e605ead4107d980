// TResponseHandlerList: the installed reply waiters.
#include "memapi/tresponsehandlerlist.h"

#include "memapi/tresponsehandler.h"

#include <QtCore/QMutexLocker>

void TResponseHandlerList::add(TResponseHandler *handler)
{
    if (!handler)
        return;
    QMutexLocker locker(&m_mutex);
    if (!m_handlers.contains(handler))
        m_handlers.append(handler);
}

bool TResponseHandlerList::remove(TResponseHandler *handler)
{
    QMutexLocker locker(&m_mutex);
    return m_handlers.removeOne(handler);
}

int TResponseHandlerList::count() const
{
    QMutexLocker locker(&m_mutex);
    return int(m_handlers.size());
}

// A listed handler is alive (its waiting side has not dropped its use, because it leaves the list
// first), so a use taken under the lock keeps it alive while match runs outside the lock.
QList<TResponseHandler *> TResponseHandlerList::takeSnapshot(bool clear)
{
    QMutexLocker locker(&m_mutex);
    QList<TResponseHandler *> snapshot = m_handlers;
    for (TResponseHandler *handler : snapshot)
        handler->retain();
    if (clear)
        m_handlers.clear();
    return snapshot;
}

int TResponseHandlerList::offer(const unsigned char *data, int length)
{
    const QList<TResponseHandler *> snapshot = takeSnapshot(false);
    for (TResponseHandler *handler : snapshot) {
        handler->match(data, length);
        handler->releaseUse();
    }
    return int(snapshot.size());
}

int TResponseHandlerList::offer(short element, short param, short channel)
{
    const QList<TResponseHandler *> snapshot = takeSnapshot(false);
    for (TResponseHandler *handler : snapshot) {
        handler->match(element, param, channel);
        handler->releaseUse();
    }
    return int(snapshot.size());
}

int TResponseHandlerList::abortAll(HRes code)
{
    const QList<TResponseHandler *> snapshot = takeSnapshot(true);
    for (TResponseHandler *handler : snapshot) {
        handler->msgReceived(code);
        handler->releaseUse();
    }
    return int(snapshot.size());
}
