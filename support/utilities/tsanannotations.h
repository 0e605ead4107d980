// Thread-sanitizer annotations for lock operations and hand-overs that run inside Debian's uninstrumented Qt.
#pragma once

#include <QtCore/QDeadlineTimer>
#include <QtCore/QMutex>
#include <QtCore/QWaitCondition>

#include "utilities/sanitizers.h"

#if KALO_TSAN
#include <sanitizer/tsan_interface.h>
#endif

// The sanitizer sees QMutex::lock and unlock (Qt's inline code, compiled with ours) but not what
// Qt's library does: QRecursiveMutex's lock, tryLock and unlock, and the unlock and relock inside
// QWaitCondition::wait. These functions announce those operations; outside such builds they are
// empty. They change no locking.
namespace NS_TsanLocks {

#if KALO_TSAN
inline constexpr unsigned kRecursive = __tsan_mutex_write_reentrant;
inline constexpr unsigned kTry = __tsan_mutex_try_lock;
inline constexpr unsigned kTryFailed = __tsan_mutex_try_lock_failed;
inline void beforeLock(void *mutex, unsigned flags) { __tsan_mutex_pre_lock(mutex, flags); }
inline void afterLock(void *mutex, unsigned flags) { __tsan_mutex_post_lock(mutex, flags, 0); }
inline void beforeUnlock(void *mutex) { __tsan_mutex_pre_unlock(mutex, 0); }
inline void afterUnlock(void *mutex) { __tsan_mutex_post_unlock(mutex, 0); }
inline void handOver(void *token) { __tsan_release(token); }
inline void takeOver(void *token) { __tsan_acquire(token); }
#else
inline constexpr unsigned kRecursive = 0;
inline constexpr unsigned kTry = 0;
inline constexpr unsigned kTryFailed = 0;
inline void beforeLock(void *, unsigned) {}
inline void afterLock(void *, unsigned) {}
inline void beforeUnlock(void *) {}
inline void afterUnlock(void *) {}
inline void handOver(void *) {}
inline void takeOver(void *) {}
#endif

// A thread's last act before it ends (handOver) and the joining thread's first act after
// QThread::wait (takeOver), both with the same token: the join inside Qt is not seen otherwise.

// QWaitCondition::wait(mutex, deadline) with its unlock and relock of `mutex` announced. The
// caller holds `mutex`, as for the wait itself.
inline bool wait(QWaitCondition &condition, QMutex &mutex, QDeadlineTimer deadline = QDeadlineTimer::Forever)
{
    beforeUnlock(&mutex);
    afterUnlock(&mutex);
    const bool woken = condition.wait(&mutex, deadline);
    beforeLock(&mutex, 0);
    afterLock(&mutex, 0);
    return woken;
}

} // namespace NS_TsanLocks
