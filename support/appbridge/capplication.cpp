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

// Non-zero while a tick runs Qt's timers: a tick that arrives inside timer processing (a timer
// slot that pumps) delivers posted events only.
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
    if (QCoreApplication::instance()) {
        if (InterlockedExchangeAdd(&s_timerActivated, 1) == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        else
            QCoreApplication::sendPostedEvents();
        InterlockedExchangeAdd(&s_timerActivated, -1);
    }

    std::int32_t requested = 1;
    if (g_quitCounter.compare_exchange_strong(requested, 2)) {
        QMutexLocker locker(CAppServer::s_lock);
        // Deleting the application removes this timer and runs the post routines, which
        // delete the marshalling dispatcher.
        delete CAppServer::s_application;
        CAppServer::s_application = nullptr;
    }
}
