// TResponseHandler: one wait for the console's reply to one request.
#pragma once

#include "memapi/memapi_global.h"
#include "utilities/hresult.h"

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QWaitCondition>

#include <atomic>

class IMemAPI;
class TResponseHandlerList;

// Create with new on the thread that will wait, then call wait exactly once: the handler joins
// the memory API's list of reply waiters at construction and leaves it, by its own pointer, when
// its wait ends; it deletes itself afterwards, so the caller must not use it after wait returns.
// Any number of handlers may wait at the same time; each incoming message is offered to all.
//
// match is called on the thread that reads MIDI input, without MAPI_lock held: a subclass that
// must change the model takes MAPI_lock itself. It reports its reply with msgReceived, which
// never blocks for long, so a reply reaches a waiter even while the waiting thread holds MAPI_lock.
class KALO_MEMAPI_EXPORT TResponseHandler : public QObject
{
    Q_OBJECT

public:
    static constexpr HRes kTimeout = ERROR_TIMEOUT; // 1460: no reply in time, or the send failed

    explicit TResponseHandler(IMemAPI &api);

    // Sends `request` with MAPI_writeMIDI when `length` is 1 or more (0 or less: the caller sent it
    // or only listens), then waits at most `timeoutMs` for a reply. Answers 0 when the reply
    // reported 0, the reported value when it was not 0 (E_ABORT when the wait was cancelled),
    // kTimeout when no reply came in time or the send failed. A reply that arrived before the
    // wait began is kept. Deletes the handler.
    virtual HRes wait(const void *request, int length, int timeoutMs);
    // Offered every incoming console message body; the base does nothing.
    virtual void match(const unsigned char *data, int length);
    // Offered the address of every incoming parameter change; the base does nothing.
    virtual void match(short element, short param, short channel);

    // Any thread: ends the wait with `value`. The first report wins; later ones are ignored.
    void msgReceived(HRes value);
    // True once a reply (or a cancel) was reported.
    bool replied() const;

protected:
    ~TResponseHandler() override;

    IMemAPI *m_api;

private:
    Q_DISABLE_COPY(TResponseHandler)
    friend class TResponseHandlerList;
    // The waiting side holds one use; a thread offering a message holds one while it calls match.
    void retain();
    void releaseUse();

    mutable QMutex m_mutex;
    QWaitCondition m_condition;
    HRes m_result = kTimeout;
    bool m_replied = false;
    std::atomic<int> m_uses{1};
};
