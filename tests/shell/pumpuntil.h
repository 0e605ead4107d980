// pumpUntil: runs the GUI thread's events until a condition holds.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace shelltest {

// Runs the GUI thread's events until `done` or the deadline (a guard against a hang, not a
// timing check).
template <typename Pred>
bool pumpUntil(Pred done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace shelltest
