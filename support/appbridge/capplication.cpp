// CApplication: the bridge's own Qt application and the pump that the host's timer drives.
#include "appbridge/capplication.h"

#include "appbridge/cappserver.h"
#include "appbridge/cappserver_p.h"
#include "appbridge/thosteventloop.h"
#include "utilities/utilities.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QRecursiveMutex>

using namespace NS_AppBridge;

namespace {

// The number of ticks under way (GUI thread): a tick that arrives inside another (an event or a
// timer slot that pumps) delivers posted events only, runs no timers and never quits.
std::int32_t s_timerActivated = 0;

void timerProc(void *)
{
    CApplication::TimerAction();
}

} // namespace

CApplication::CApplication(int &argc, char **argv, THostEventLoop *hostLoop)
    : QApplication(argc, argv), m_hostLoop(hostLoop)
{
    if (m_hostLoop)
        m_timer = m_hostLoop->installTimer(1, timerProc, nullptr);
}

CApplication::~CApplication()
{
    if (m_hostLoop && m_timer)
        m_hostLoop->removeTimer(m_timer);
    m_timer = 0;
}

void CApplication::TimerAction()
{
    // The nesting level of this tick: 0 for a tick of the host's loop, more for a tick that an
    // event or a timer slot runs from inside the delivery of an outer tick.
    const std::int32_t level = InterlockedExchangeAdd(&s_timerActivated, 1);
    if (QCoreApplication::instance()) {
        if (level == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        else
            QCoreApplication::sendPostedEvents();
    }
    InterlockedExchangeAdd(&s_timerActivated, -1);

    // Only the outermost tick quits: a nested one runs inside Qt's delivery of an event, which
    // goes on using the application (and the receiver) after the nested tick returns.
    if (level != 0)
        return;
    std::int32_t requested = 1;
    if (!g_quitCounter.compare_exchange_strong(requested, 2))
        return;
    QApplication *application = nullptr;
    {
        QMutexLocker locker(CAppServer::s_lock);
        application = CAppServer::s_application;
        CAppServer::s_application = nullptr;
    }
    // Deleted outside s_lock: what goes with the application (windows, add-ons) may take the
    // memory API's lock, and the worker takes that lock first and s_lock second when it posts.
    // Deleting the application removes this timer and runs the post routines, which delete the
    // marshalling dispatcher.
    delete application;
}
