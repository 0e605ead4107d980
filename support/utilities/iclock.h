// IClock: the one seam through which the console link reads the time, pauses and waits with a time-out.
#pragma once

#include "utilities/utilities_global.h"

#include <QtCore/QMutex>
#include <QtCore/QWaitCondition>

#include <cstdint>

namespace NS_Utilities {

// The send pacing and the reply waits of the console link take their time from the installed
// IClock. The default is the monotonic clock with real pauses and waits; tests install their own
// to drive time-outs and pauses without waiting for them. Any thread.
class KALO_UTILITIES_EXPORT IClock
{
public:
    virtual ~IClock();

    // Milliseconds of a monotonic clock (the origin is the clock's own).
    virtual std::int64_t nowMs() = 0;
    // Blocks the calling thread for `ms` milliseconds (nothing for 0 or less).
    virtual void pauseMs(int ms) = 0;
    // The caller holds `mutex`: waits on `condition` until it is woken or nowMs() reaches
    // `deadlineMs`; false when the deadline passed. May wake early: callers test their predicate.
    virtual bool waitUntil(QWaitCondition &condition, QMutex &mutex, std::int64_t deadlineMs) = 0;
};

// The installed clock; never null (the default when none was installed).
KALO_UTILITIES_EXPORT IClock *currentClock();
// Installs `clock` (not owned; null restores the default) and returns the one it replaces.
KALO_UTILITIES_EXPORT IClock *setClock(IClock *clock);

} // namespace NS_Utilities
