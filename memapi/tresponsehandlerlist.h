// TResponseHandlerList: the memory API's installed reply waiters, under a small lock of their own.
#pragma once

#include "memapi/memapi_global.h"
#include "utilities/hresult.h"

#include <QtCore/QList>
#include <QtCore/QMutex>

class TResponseHandler;

// Safe from any thread at once. The list's lock is held only to change or copy the list, never
// while a handler's match runs, so matchers may take MAPI_lock and a thread that holds MAPI_lock
// may add or remove handlers without a deadlock. Callers offer incoming messages before they take
// MAPI_lock, so that a thread waiting while it holds MAPI_lock still gets its reply.
class KALO_MEMAPI_EXPORT TResponseHandlerList
{
public:
    TResponseHandlerList() = default;

    // Adds `handler` (null and one already listed are ignored).
    void add(TResponseHandler *handler);
    // Removes exactly `handler`; false when it was not listed.
    bool remove(TResponseHandler *handler);
    int count() const;

    // Offers the message to every listed handler (match); answers how many were offered it.
    int offer(const unsigned char *data, int length);
    int offer(short element, short param, short channel);
    // Ends every listed handler's wait with `code` and empties the list; answers how many.
    int abortAll(HRes code = E_ABORT);

private:
    Q_DISABLE_COPY(TResponseHandlerList)
    QList<TResponseHandler *> takeSnapshot(bool clear);

    mutable QMutex m_mutex;
    QList<TResponseHandler *> m_handlers;
};
