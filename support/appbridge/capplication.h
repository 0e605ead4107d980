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
    // arrives while Qt is already running its timers, Qt's due timers; then carries out a quit
    // the bridge asked for (deleting this application). Hosts without a THostEventLoop call it
    // themselves about every millisecond.
    static void TimerAction();

private:
    Q_DISABLE_COPY(CApplication)

    THostEventLoop *m_hostLoop = nullptr;
    quintptr m_timer = 0;
};
