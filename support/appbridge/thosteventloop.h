// THostEventLoop: the repeating timer a host that owns its event loop lends the Qt application bridge.
#pragma once

#include <QtCore/QtGlobal>

// A host that runs its own main loop (rather than Qt's) registers one of these with
// CAppServer::setHostEventLoop before the first CAppServer::Instance. When the bridge has to
// create the Qt application itself, it installs a 1 ms timer here whose every tick serves Qt's
// posted events and due timers. Both calls come on the host's main thread, which becomes
// Qt's GUI thread; removeTimer may be called from inside that timer's own callback.
class THostEventLoop
{
public:
    using TimerProc = void (*)(void *userData);

    virtual ~THostEventLoop() = default;
    // Returns a non-zero handle, or 0 when no timer could be installed.
    virtual quintptr installTimer(int intervalMs, TimerProc proc, void *userData) = 0;
    virtual void removeTimer(quintptr timer) = 0;
};
