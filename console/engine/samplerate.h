// The console's sampling rates by frequency index, and the sample-count series of its hold and decay times.
#pragma once

namespace NS_SampleRate {

// Hz of the frequency indices 0-3 (44.1, 48, 88.2 and 96 kHz); any other index is 48 kHz.
inline constexpr int kRates[4] = {44100, 48000, 88200, 96000};
constexpr int rateOf(int index)
{
    return index >= 0 && index < 4 ? kRates[index] : 48000;
}

// Sample counts of the hold and decay series: 1, 2, ... 33, then steps of 2 that double every 16 entries.
constexpr long long seriesCount(int i)
{
    if (i < 33)
        return i + 1;
    long long s = 33;
    for (int j = 33; j <= i; ++j)
        s += 2LL << ((j - 33) / 16);
    return s;
}

} // namespace NS_SampleRate
