// FakeClock: a clock whose time moves only by pauses, by waits that run out, or when a test moves it.
#pragma once

#include "utilities/iclock.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// Installed for its lifetime (NS_Utilities::setClock). Nothing blocks: a pause moves the time on by
// its length, a wait moves it to the deadline and reports the time-out at once, so a wait ends
// only by a reply that came before it. Any thread.
class FakeClock : public NS_Utilities::IClock
{
public:
    FakeClock() : m_previous(NS_Utilities::setClock(this)) {}
    ~FakeClock() override { NS_Utilities::setClock(m_previous); }
    FakeClock(const FakeClock &) = delete;
    FakeClock &operator=(const FakeClock &) = delete;

    std::int64_t nowMs() override { return m_now.load(); }
    void pauseMs(int ms) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_pauses.push_back(ms);
        }
        if (onPause)
            onPause(ms);
        m_now += ms;
    }
    bool waitUntil(QWaitCondition &, QMutex &, std::int64_t deadlineMs) override
    {
        std::int64_t now = m_now.load();
        while (now < deadlineMs && !m_now.compare_exchange_weak(now, deadlineMs)) {
        }
        ++m_waitsRunOut;
        return false;
    }

    void advance(std::int64_t ms) { m_now += ms; }
    std::vector<int> pauses() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_pauses;
    }
    int waitsRunOut() const { return m_waitsRunOut.load(); }

    // Called on the pausing thread before the time moves on (null: nothing).
    std::function<void(int ms)> onPause;

private:
    NS_Utilities::IClock *m_previous;
    std::atomic<std::int64_t> m_now{0};
    std::atomic<int> m_waitsRunOut{0};
    mutable std::mutex m_lock;
    std::vector<int> m_pauses;
};
