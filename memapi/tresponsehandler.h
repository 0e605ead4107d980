// TResponseHandler: one wait for the console's reply to one request.
#pragma once

#include "memapi/memapi_global.h"
#include "utilities/hresult.h"

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QWaitCondition>

class IMemAPI;
class TResponseHandlerList;

// Create with new on the thread that will wait, then call wait exactly once. The handler joins the
// memory API's list of reply waiters inside wait, before the request is written (so a subclass is
// complete before any message is offered to it), and leaves it, by its own pointer, when its wait
// ends; it deletes itself afterwards, so the caller must not use it after wait returns. Any number
// of handlers may wait at the same time; each incoming message is offered to all.
//
// match is called on the thread that delivers console input (the thread that reads MIDI, or the
// memory API's own input thread for input that waited for MAPI_lock), without MAPI_lock held: a
// subclass that must change the model takes MAPI_lock itself. It reports its reply with
// msgReceived, which never blocks for long, so a reply reaches a waiter even while the waiting
// thread holds MAPI_lock.
class KALO_MEMAPI_EXPORT TResponseHandler : public QObject
{
    Q_OBJECT

public:
    static constexpr HRes kTimeout = ERROR_TIMEOUT; // 1460: no reply in time, or the send failed
    // How long the end of a wait waits for a thread still inside this handler's match, so that the
    // handler is deleted on its own thread (see releaseUse).
    static constexpr int kMatchDrainMs = 100;

    explicit TResponseHandler(IMemAPI &api);

    // The thread that created the handler: joins the reply waiters, sends `request` with
    // MAPI_writeMIDI when `length` is 1 or more (0 or less: the caller sent it or only listens),
    // then waits at most `timeoutMs` of the installed NS_Utilities::IClock for a reply. Answers 0
    // when the reply reported 0, the reported value when it was not 0 (E_ABORT when the wait was
    // cancelled or the API is being destroyed), kTimeout when no reply came in time or the send
    // failed. A reply that arrives between the write and the wait is kept. Leaves the waiters and
    // deletes the handler.
    virtual HRes wait(const void *request, int length, int timeoutMs);
    // Offered every incoming console message body while the handler waits; the base does nothing.
    virtual void match(const unsigned char *data, int length);
    // Offered the address of every incoming parameter change while the handler waits; the base
    // does nothing.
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
    // Both are changed under m_useMutex.
    void retain();
    // Drops an offering thread's use; deletes the handler when it was the last one.
    void releaseUse();
    // The waiting side's end (own thread): waits up to kMatchDrainMs for offering threads to drop
    // their uses and deletes the handler on its own thread. A thread still inside match after that
    // (one blocked on a lock the waiting thread holds) drops the last use: the handler is first
    // detached from its thread (moveToThread(nullptr), which only its own thread may do), so that
    // the deletion there breaks none of QObject's thread rules.
    void releaseWaitingUse();

    mutable QMutex m_mutex;
    QWaitCondition m_condition;
    HRes m_result = kTimeout;
    bool m_replied = false;
    QMutex m_useMutex;
    QWaitCondition m_useCondition;
    int m_uses = 1;
};
