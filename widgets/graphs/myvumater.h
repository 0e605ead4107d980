// MyVuMater: block mean level and decaying peak of a signal, for the vintage-equaliser model's output meters.
#pragma once

#include "widgets/widgets_global.h"
#include "widgets/graphs/filter.h"

#include <cstdint>

// Blocks are either counted down (setSampleframes, then setValue(x) per sample) or opened and
// closed by the caller (setValue(x, n): n > 0 opens, n = 0 closes). The results of a block are
// its mean smoothed level and the decaying peak of its largest magnitude; a block that closes
// without a length leaves the previous results as they were.
// Not thread-safe; setValue allocates nothing.
class KALO_WIDGETS_EXPORT MyVuMater
{
public:
    MyVuMater();                     // 44100 Hz, smoothers one-pole low-pass at 2 Hz
    explicit MyVuMater(double fs);   // the same at fs
    MyVuMater(double f, double fs);  // smoothers one-pole low-pass at f
    ~MyVuMater();

    // Stores fs and makes both smoothers first-order Butterworth low-passes at 2 Hz. A rate that
    // is not positive and finite is ignored.
    void setSampleRate(double fs);
    // Starts a counted block of n samples.
    void setSampleframes(long n);
    void setValue(double x);
    void setValue(double x, long n);
    void clearVu();     // smoother delays and peak decay to 0
    void setVuDelay();  // smoother delays to 1.0
    // Instant attack, release by 8 % of the difference per call; returns the new peak.
    double peakDCF(double p);

    double sampleRate() const { return m_fs; }
    double meanLevel() const { return m_mean; }  // of the last closed block
    double peakValue() const { return m_peak; }  // of the last closed block

private:
    MyVuMater(const MyVuMater &) = delete;
    MyVuMater &operator=(const MyVuMater &) = delete;

    void accumulate(double x);

    double m_fs;
    double m_mean = 0.0;
    double m_sum = 0.0;
    std::int32_t m_blockCount = 0;
    std::int32_t m_countdown = 0;
    std::int32_t m_blockLength = 0;
    FILTER m_smootherA;
    FILTER m_smootherB;
    double m_peak = 0.0;
    double m_peakHold = 0.0;
    double m_peakState = 0.0;
    double m_attack = 1.0;
    double m_release = 0.08;
};
