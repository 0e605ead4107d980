// TMarshallEvent and CMarshallDispatcher: marshalled calls from any thread to the GUI thread.
#include "appbridge/tmarshallevent.h"

#include "appbridge/cappserver.h"
#include "appbridge/cmarshalldispatcher.h"
#include "utilities/tsanannotations.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>
#include <QtCore/QRecursiveMutex>

// Posting hands the event, and everything its poster wrote before, to the GUI thread: Qt orders
// the two with the posted-event list's mutex, which ThreadSanitizer cannot see inside Debian's
// uninstrumented Qt.
using NS_TsanLocks::handOver;
using NS_TsanLocks::takeOver;

IWithoutProtection::~IWithoutProtection() = default;

TMarshallEvent::TMarshallEvent(int type, QObject *target) : QEvent(QEvent::Type(type))
{
    if (dynamic_cast<IWithoutProtection *>(target))
        m_rawTarget = target;
    else
        m_guardedTarget = target;
}

TMarshallEvent::TMarshallEvent(QObject *target, Call callback) : TMarshallEvent(kMarshallCall, target)
{
    m_callback = reinterpret_cast<void (*)()>(callback);
}

TMarshallEvent::TMarshallEvent(QObject *target, CallInt callback, int value)
    : TMarshallEvent(kMarshallCallInt, target)
{
    m_callback = reinterpret_cast<void (*)()>(callback);
    m_intArg = value;
}

TMarshallEvent::TMarshallEvent(QObject *target, CallUInt callback, unsigned int value)
    : TMarshallEvent(kMarshallCallUInt, target)
{
    m_callback = reinterpret_cast<void (*)()>(callback);
    m_uintArg = value;
}

TMarshallEvent::TMarshallEvent(QObject *target, CallObject callback, QObject *second)
    : TMarshallEvent(kMarshallCallObject, target)
{
    m_callback = reinterpret_cast<void (*)()>(callback);
    m_second = second;
}

TMarshallEvent::TMarshallEvent(QObject *target, CallInt3 callback, int a, int b, int c)
    : TMarshallEvent(kMarshallCallInt3, target)
{
    m_callback = reinterpret_cast<void (*)()>(callback);
    m_intArg = a;
    m_arg2 = b;
    m_arg3 = c;
}

TMarshallEvent::TMarshallEvent(QObject *target, CallString callback, QString *text)
    : TMarshallEvent(kMarshallCallString, target)
{
    m_callback = reinterpret_cast<void (*)()>(callback);
    m_text.reset(text);
}

TMarshallEvent::~TMarshallEvent()
{
    takeOver(this); // also deleted unrun, with its dispatcher
}

void TMarshallEvent::process()
{
    QObject *target = m_rawTarget ? m_rawTarget : m_guardedTarget.data();
    if (!m_callback)
        return;
    switch (int(type())) {
    case kMarshallCall:
        reinterpret_cast<Call>(m_callback)(target);
        break;
    case kMarshallCallInt:
        reinterpret_cast<CallInt>(m_callback)(target, m_intArg);
        break;
    case kMarshallCallUInt:
        reinterpret_cast<CallUInt>(m_callback)(target, m_uintArg);
        break;
    case kMarshallCallObject:
        reinterpret_cast<CallObject>(m_callback)(target, m_second.data());
        break;
    case kMarshallCallInt3:
        reinterpret_cast<CallInt3>(m_callback)(target, m_intArg, m_arg2, m_arg3);
        break;
    case kMarshallCallString:
        reinterpret_cast<CallString>(m_callback)(target, m_text.get());
        break;
    default:
        break;
    }
}

bool TMarshallEvent::post(TMarshallEvent *event)
{
    // The lock keeps the dispatcher alive between the test and the post: the post routine
    // that deletes it takes the same lock.
    QRecursiveMutex *lock = CAppServer::s_lock;
    QMutexLocker locker(lock);
    if (!lock || !CAppServer::s_marshallDispatcher) {
        delete event;
        return false;
    }
    handOver(event);
    QCoreApplication::postEvent(CAppServer::s_marshallDispatcher, event);
    return true;
}

CMarshallDispatcher::CMarshallDispatcher(QObject *parent) : QObject(parent) {}

bool CMarshallDispatcher::event(QEvent *e)
{
    if (!e)
        return false;
    takeOver(e);
    if (auto *call = dynamic_cast<TMarshallEvent *>(e)) {
        call->process();
        return false;
    }
    return true;
}
