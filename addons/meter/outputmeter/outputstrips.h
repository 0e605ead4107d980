// The output strips shared by the output level and gain-reduction pages: strip index 0-35 to bank and channel.
#pragma once

#include "meter/common/nsmetercommon.h"

namespace NSOutputStrips {

// Banks of output strips 0-35: mix 1-24, matrix 1-8, stereo 1-4.
enum Bank : int { kMix = 0, kMatrix = 1, kStereo = 2 };

struct OutputChannel
{
    Bank bank;
    int channel; // within the bank
};

// The bank and channel of output strip `index`; indices past 35 count as stereo channels.
constexpr OutputChannel outputChannel(int index)
{
    if (index < 24)
        return {kMix, index};
    if (index < 32)
        return {kMatrix, index - 24};
    return {kStereo, index - 32};
}

// The fader key of a bank.
inline const QString &faderKey(Bank bank)
{
    return bank == kMix ? NSMeterCommon::s_mixFaderKey
                        : bank == kMatrix ? NSMeterCommon::s_matrixFaderKey : NSMeterCommon::s_stereoFaderKey;
}

// The compressor gain-reduction key of a bank.
inline const QString &gainReductionKey(Bank bank) { return NSMeterCommon::s_gainReductionKeys.at(2 + bank); }

} // namespace NSOutputStrips
