// MyVuMater: smoothed level, block mean and decaying peak.
#include "widgets/graphs/myvumater.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
std::int32_t toCount(long n)
{
    // Counts are saturated, not wrapped: n = 3000000000 becomes 2147483647.
    return static_cast<std::int32_t>(std::clamp<long>(n, std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max()));
}
} // namespace

MyVuMater::MyVuMater()
    : MyVuMater(2.0, 44100.0)
{
}

MyVuMater::MyVuMater(double fs)
    : MyVuMater(2.0, fs)
{
}

MyVuMater::MyVuMater(double f, double fs)
    : m_fs(fs)
{
    // Both smoothers get the same one-pole low-pass; accumulate runs them in series on x², so the
    // level is smoothed twice before the square root.
    m_smootherA.setDcfLPF(f, fs);
    m_smootherB.setDcfLPF(f, fs);
}

MyVuMater::~MyVuMater() = default;

void MyVuMater::setSampleRate(double fs)
{
    if (!(std::isfinite(fs) && fs > 0.0))
        return;
    m_fs = fs;
    m_smootherA.setCoefLPF(1, 2.0, fs);
    m_smootherB.setCoefLPF(1, 2.0, fs);
}

void MyVuMater::setSampleframes(long n)
{
    // A new counted block drops the previous block's sum and peak; countdown and length start
    // equal.
    m_peakHold = 0.0;
    m_countdown = toCount(n);
    m_blockLength = toCount(n);
    m_sum = 0.0;
}

void MyVuMater::accumulate(double x)
{
    const double smoothed = m_smootherA.cal(m_smootherB.cal(x * x));
    // Filtering can leave a slightly negative value, which is clamped to 0 so the square root
    // stays defined.
    m_sum += std::sqrt(std::max(0.0, smoothed));
    // The peak follows the magnitude: a negative sample counts as much as a positive one.
    m_peakHold = std::max(m_peakHold, std::fabs(x));
}

void MyVuMater::setValue(double x)
{
    accumulate(x);
    // The results are taken once, at the sample where the countdown reaches 0; later samples still
    // add to the sum until setSampleframes starts another block.
    --m_countdown;
    if (m_countdown == 0 && m_blockLength > 0) {
        // Example: 480 samples whose smoothed levels sum to 240 give a mean of 0.5.
        m_mean = m_sum / m_blockLength;
        m_peak = peakDCF(m_peakHold);
    }
}

void MyVuMater::setValue(double x, long n)
{
    // A count of 0 means no block is open, so the first sample after a close opens one with its
    // own n.
    if (m_blockCount == 0) {
        m_peakHold = 0.0;
        m_blockCount = toCount(n);
        m_sum = 0.0;
    }
    accumulate(x);
    if (n == 0) {
        // A block opened without a length has no mean: the last results stay.
        if (m_blockCount > 0) {
            m_mean = m_sum / m_blockCount;
            m_peak = peakDCF(m_peakHold);
        }
        m_blockCount = 0;
    }
}

void MyVuMater::clearVu()
{
    m_smootherA.clearDelay();
    m_smootherB.clearDelay();
    m_peakState = 0.0;
}

void MyVuMater::setVuDelay()
{
    m_smootherA.setDelay(1.0);
    m_smootherB.setDelay(1.0);
}

double MyVuMater::peakDCF(double p)
{
    // Attack and release are set again on every call, so the fields always act as 1.0 and 0.08: a
    // state of 1.0 with p = 0 goes to 0.92, then 0.8464.
    m_attack = 1.0;
    m_release = 0.08;
    if (m_peakState < p)
        m_peakState += (p - m_peakState) * m_attack;
    else
        m_peakState += (p - m_peakState) * m_release;
    return m_peakState;
}
