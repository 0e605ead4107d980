// CAppServer: use counting, creation and quit sequencing of the Qt application bridge.
#include "appbridge/cappserver.h"

#include "appbridge/capplication.h"
#include "appbridge/cappserver_p.h"
#include "appbridge/cmarshalldispatcher.h"
#include "appbridge/tmarshallevent.h"
#include "utilities/utilities.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QMutexLocker>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QThread>
#include <QtGui/QCursor>

// The lock is recursive because Instance holds it while constructing CAppServer, and the
// constructor locks it again.
QRecursiveMutex *CAppServer::s_lock = nullptr;
CAppServer *CAppServer::s_singleton = nullptr;
QApplication *CAppServer::s_application = nullptr;
QObject *CAppServer::s_marshallDispatcher = nullptr;

namespace NS_AppBridge {

// Quit steps: 0 means running; the destructor raises it to 1 for a bridge-created application; the
// outermost TimerAction moves 1 to 2 and deletes the application.
std::atomic<std::int32_t> g_quitCounter = 0;
THostEventLoop *g_hostLoop = nullptr;

void createPluginApplication()
{
    // static, because QApplication keeps a reference to argc for its whole life.
    static int argc = 0;
    QApplication::setDesktopSettingsAware(false);
    // The application registers itself as qApp, which is how the constructor picks it up.
    new CApplication(argc, nullptr, g_hostLoop);
}

void release_marshalling_object()
{
    QObject *dispatcher = nullptr;
    {
        QMutexLocker locker(CAppServer::s_lock);
        dispatcher = CAppServer::s_marshallDispatcher;
        CAppServer::s_marshallDispatcher = nullptr;
    }
    // Outside s_lock, like the application itself: a post that took the lock first has
    // finished, a later one finds no dispatcher; the calls still queued go unrun.
    delete dispatcher;
}

} // namespace NS_AppBridge

using namespace NS_AppBridge;

static void restoreBusyCursor(QObject *)
{
    QApplication::restoreOverrideCursor();
}

CAppServer::CAppServer()
{
    // Resetting both here lets a new CAppServer start fresh after an earlier one has quit.
    g_quitCounter = 0;
    s_application = nullptr;
    if (!s_lock)
        s_lock = new QRecursiveMutex;
    QMutexLocker locker(s_lock);
    if (!QCoreApplication::instance()) {
        createPluginApplication();
        s_application = qApp;
    }
    if (!s_marshallDispatcher) {
        s_marshallDispatcher = new CMarshallDispatcher;
        // Marshalled calls run on the dispatcher's thread: the GUI thread, also when the first
        // user arrives on another thread.
        if (QCoreApplication *app = QCoreApplication::instance())
            s_marshallDispatcher->moveToThread(app->thread());
        // The post routine runs while the application is destroyed, so the dispatcher lives
        // exactly as long as the application.
        qAddPostRoutine(release_marshalling_object);
    }
}

CAppServer::~CAppServer()
{
    QMutexLocker locker(s_lock);
    // Only an application the bridge created, and that is still current, is asked to quit. wakeUp
    // makes the loop tick so the quit is carried out promptly.
    if (s_application && s_application == QCoreApplication::instance()) {
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(s_application->thread()))
            dispatcher->wakeUp();
        ++g_quitCounter;
    }
}

CAppServer *CAppServer::Instance()
{
    if (!s_lock)
        s_lock = new QRecursiveMutex;
    QMutexLocker locker(s_lock);
    if (!s_singleton)
        s_singleton = new CAppServer;
    else
        s_singleton->use();
    return s_singleton;
}

void CAppServer::use()
{
    InterlockedExchangeAdd(&m_useCount, 1);
}

void CAppServer::release()
{
    QMutexLocker locker(s_lock);
    // The object is deleted only when the count falls from 1 to 0 and the main thread is running;
    // otherwise it stays.
    if (InterlockedExchangeAdd(&m_useCount, -1) == 1 && NS_Utilities::mainThreadRunning()) {
        if (s_singleton == this)
            s_singleton = nullptr;
        delete this;
    }
}

std::int32_t CAppServer::usageCount() const
{
    return InterlockedExchangeAdd(&m_useCount, 0);
}

QApplication *CAppServer::app() const
{
    return qApp;
}

void CAppServer::PrepareForBusyAction()
{
    if (!NS_Utilities::mainThreadRunning() || QCoreApplication::closingDown() || !s_marshallDispatcher)
        return;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // The restore is queued behind the work already posted, so the wait cursor stays until the GUI
    // thread reaches it.
    TMarshallEvent::post(new TMarshallEvent(nullptr, restoreBusyCursor));
}

void CAppServer::setHostEventLoop(THostEventLoop *loop)
{
    g_hostLoop = loop;
}

void milisecondDelay(long ms)
{
    NS_Utilities::milisecondDelay(ms);
}
