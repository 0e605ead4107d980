// TResponseHandlerList: the memory API's installed reply waiters, under a small lock of their own.
#pragma once

#include "memapi/memapi_global.h"
#include "utilities/hresult.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QWaitCondition>

class QThread;
class TResponseHandler;

// Safe from any thread at once. The list's lock is held only to change or copy the list, never
// while a handler's match runs, so matchers may take MAPI_lock and a thread that holds MAPI_lock
// may add or remove handlers without a deadlock. Callers offer incoming messages before they take
// MAPI_lock, so that a thread waiting while it holds MAPI_lock still gets its reply.
//
// Every handler added must be removed again (TResponseHandler::wait does both): shutdown waits
// for that.
class KALO_MEMAPI_EXPORT TResponseHandlerList
{
public:
    TResponseHandlerList() = default;

    // Adds `handler` (null and one already listed are ignored). Once shut down, the handler is not
    // listed but its wait is ended at once with the shutdown's code (it must still be removed).
    void add(TResponseHandler *handler);
    // Removes exactly `handler`; false when it was not listed (an aborted handler no longer is).
    bool remove(TResponseHandler *handler);
    int count() const;

    // Offers the message to every listed handler (match); answers how many were offered it.
    int offer(const unsigned char *data, int length);
    int offer(short element, short param, short channel);
    // Ends the wait of every listed handler with `code` and unlists it; with `waitingThread`, only
    // of those waiting on that thread (made there). Answers how many.
    int abortAll(HRes code = E_ABORT, const QThread *waitingThread = nullptr);
    // For the owner's destructor: refuses later handlers, ends every listed wait with `code`, then
    // waits until every handler that was added has been removed, so that no waiter calls into the
    // owner after it is gone. Not on a thread that waits for a reply itself.
    void shutdown(HRes code = E_ABORT);

private:
    Q_DISABLE_COPY(TResponseHandlerList)
    // A listed handler with the number of its listing, so that a handler that left and another
    // listed at the same address are told apart.
    struct Entry
    {
        TResponseHandler *handler;
        quint64 serial;
    };
    // Calls `call` for each handler listed now that is still listed when its turn comes; the
    // handler holds a use (taken under the lock) only while its own call runs, so a matcher that
    // blocks keeps no other handler from ending its wait.
    template <class Call>
    int offerEach(Call call);
    QList<TResponseHandler *> takeAll(const QThread *waitingThread);

    mutable QMutex m_mutex;
    QWaitCondition m_allRemoved;
    QList<Entry> m_handlers;              // offered messages
    quint64 m_nextSerial = 0;
    QList<TResponseHandler *> m_added;    // added and not yet removed, aborted ones among them
    bool m_shutDown = false;
    HRes m_shutDownCode = E_ABORT;
};
