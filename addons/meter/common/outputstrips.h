// NSOutputStrips: what the output level and gain-reduction pages share about their strips: bank and channel of strips 0-35, pair indicators, fader labels.
#pragma once

#include "meter/common/nsmetercommon.h"

#include <QtCore/QList>
#include <QtCore/QPoint>

class IMemAPI;
class QFrame;
class QObject;
class QWidget;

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

// Pair indicator k (0-11 mix, 0-3 matrix) of a row of pair indicators: a frame (8 x 7) at x
// 50k + 8(k div 4) and `y` of `group`, holding the indicator of the pair flag of channel 2k of the
// mix (variant 0) or matrix (variant 1) bank; its x is written to `position`. Empty names leave the
// widgets unnamed.
QFrame *createPairIndicator(QWidget *group, QPoint &position, int k, int variant, const QString &frameName,
                            const QString &indicatorName);

// For each of output strips 0-35 that `strips` holds as a QFrame: a notifier (child of `receiver`) on
// the fader of its bank and channel, calling the receiver's handle_faderValueChange(int,
// CSimpleNotifier*) with the strip's first CLabelDisplay (or null) as user data. Binding reports the
// current fader level at once. GUI thread.
void bindFaderLabels(IMemAPI &api, QObject *receiver, const QList<QWidget *> &strips);

} // namespace NSOutputStrips
