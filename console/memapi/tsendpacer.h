// TSendPacer: the pause that keeps bursts of messages to the console within what it takes in.
#pragma once

#include <cstdint>

// Not thread-safe: the sender serialises its calls. Times are milliseconds of one monotonic clock.
class TSendPacer
{
public:
    // A send less than this after the previous one counts as quick.
    static constexpr std::int64_t kQuickMs = 30;
    // After this many quick sends since the last pause, the next quick send pauses first.
    static constexpr int kQuickLimit = 48;
    static constexpr int kPauseMs = 30;

    // Called just before a send at `nowMs`: the pause to take first (0 or kPauseMs). The first send
    // starts the count; a slow send leaves it as it is.
    int beforeSend(std::int64_t nowMs)
    {
        int pause = 0;
        if (!m_started) {
            m_started = true;
            m_quickSends = 0;
        } else if (nowMs - m_lastSend < kQuickMs && ++m_quickSends > kQuickLimit) {
            m_quickSends = 0;
            pause = kPauseMs;
        }
        m_lastSend = nowMs + pause;
        return pause;
    }
    int quickSends() const { return m_quickSends; }

private:
    bool m_started = false;
    std::int64_t m_lastSend = 0;
    int m_quickSends = 0;
};
