// quitOnTerminateSignals: SIGINT and SIGTERM end the host's event loop, so that it closes the editor and its ports in order.
#pragma once

#include <functional>

class QCoreApplication;

// From the call on, SIGINT and SIGTERM make `app`'s event loop return (QCoreApplication::quit
// on the GUI thread); main then takes the editor down and closes the MIDI ports as after Quit,
// without asking anything. SIGUSR1 calls `answer` (when given) on the GUI thread: whoever sends it
// learns that the event loop runs. Call once, on the GUI thread, before the loop runs. False when
// the signals could not be taken (they then end the process as before).
bool quitOnTerminateSignals(QCoreApplication *app, std::function<void()> answer = {});
