// CAppServer: the process-wide, use-counted handle on the Qt application and the marshalling dispatcher.
#pragma once

#include "appbridge/qtzpxserver_global.h"

#include <QtCore/QtGlobal>

#include <cstdint>

class QApplication;
class QObject;
class QRecursiveMutex;
class THostEventLoop;

// Every user (the shell's component object, the console library) takes one use with Instance
// and gives it back with release. The first Instance creates a Qt application only when the
// host has none, and always the dispatcher of marshalled calls. The last release on the GUI
// thread asks for the bridge's own application to be deleted on the next pump tick; a host's
// own application is never touched.
class KALO_QTZPXSERVER_EXPORT CAppServer
{
public:
    // Under s_lock: creates the singleton (use count 1) or adds one use to it. The first call
    // of the process must not race with another.
    static CAppServer *Instance();
    void use();
    // Under s_lock: gives back one use; the last one destroys the object, but only on the GUI
    // thread (elsewhere the object stays with a count of 0 and the next Instance takes it up).
    void release();
    std::int32_t usageCount() const;
    QApplication *app() const;

    // GUI thread only: shows the wait cursor until the GUI thread next serves its posted
    // events. Elsewhere, without an application, while it closes down or without a
    // dispatcher, it does nothing.
    static void PrepareForBusyAction();

    // The host's own main loop, for a host that does not run Qt's loop. Call before the first
    // Instance; used only when the bridge has to create the Qt application.
    static void setHostEventLoop(THostEventLoop *loop);

    // Guards the singleton and the statics below; created by the first construction, never deleted.
    static QRecursiveMutex *s_lock;
    static CAppServer *s_singleton;
    // The Qt application this bridge created; null when the host brought its own.
    static QApplication *s_application;
    // The CMarshallDispatcher; deleted by a Qt post routine when the application goes.
    static QObject *s_marshallDispatcher;

private:
    CAppServer();
    ~CAppServer();
    Q_DISABLE_COPY(CAppServer)

    mutable std::int32_t m_useCount = 1;
};

// Puts the calling thread to sleep for `ms` milliseconds.
KALO_QTZPXSERVER_EXPORT void milisecondDelay(long ms);
