// IClock: the default monotonic clock and the installed one.
#include "utilities/iclock.h"

#include "utilities/tsanannotations.h"
#include "utilities/utilities.h"

#include <QtCore/QDeadlineTimer>

#include <atomic>
#include <chrono>

namespace NS_Utilities {

IClock::~IClock() = default;

namespace {

class SteadyClock final : public IClock
{
public:
    std::int64_t nowMs() override
    {
        // Milliseconds of std::chrono::steady_clock, which never goes backwards; only differences
        // between values are meaningful.
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void pauseMs(int ms) override { milisecondDelay(ms); }
    bool waitUntil(QWaitCondition &condition, QMutex &mutex, std::int64_t deadlineMs) override
    {
        // A deadline already reached returns false without waiting; otherwise the milliseconds
        // left form a precise QDeadlineTimer.
        const std::int64_t left = deadlineMs - nowMs();
        if (left <= 0)
            return false;
        return NS_TsanLocks::wait(condition, mutex, QDeadlineTimer(left, Qt::PreciseTimer));
    }
};

SteadyClock g_steadyClock;
// Null means no clock is installed; being atomic, it can be read and swapped from different
// threads.
std::atomic<IClock *> g_installedClock{nullptr};

} // namespace

IClock *currentClock()
{
    IClock *installed = g_installedClock.load();
    return installed ? installed : &g_steadyClock;
}

IClock *setClock(IClock *clock)
{
    IClock *previous = g_installedClock.exchange(clock);
    // The answer is never null; setClock(nullptr) brings back the steady clock.
    return previous ? previous : &g_steadyClock;
}

} // namespace NS_Utilities
