// CApplication: the Qt application the bridge creates when the host has none, pumped by the host's timer.
#pragma once

#include "appbridge/qtzpxserver_global.h"

#include <QtWidgets/QApplication>

class THostEventLoop;

class KALO_QTZPXSERVER_EXPORT CApplication : public QApplication
{
    Q_OBJECT

public:
    // Installs a 1 ms timer on `hostLoop` (when given) that calls TimerAction.
    CApplication(int &argc, char **argv, THostEventLoop *hostLoop);
    ~CApplication() override;

    // One tick of the pump, on the GUI thread: delivers Qt's posted events and, unless the tick
    // is nested in another (called from an event or timer slot of an outer tick), Qt's due
    // timers. The outermost tick then carries out a quit the bridge asked for: it deletes this
    // application, outside CAppServer::s_lock. Hosts without a THostEventLoop call it
    // themselves about every millisecond.
    static void TimerAction();

private:
    Q_DISABLE_COPY(CApplication)

    THostEventLoop *m_hostLoop = nullptr;
    quintptr m_timer = 0;
};
