// NSMeterCommon: the meter windows' shared meter keys and the operations that bind their meter strips to the console's meter points.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class CMeter;
class CSimpleNotifier;
class IMemAPI;
class QFrame;
class QObject;
class QPoint;
class QWidget;

namespace NSMeterCommon {

// Keys ("element/parameter") of the named addresses; a meter's address is its channel as two
// lower-case hexadecimal digits followed by a key.
extern const QString s_inputFaderKey;
extern const QString s_mixFaderKey;
extern const QString s_matrixFaderKey;
extern const QString s_stereoFaderKey;
// ";"-terminated label lists of the meter-point pop-ups (CPopup::setLabels).
extern const QString s_inputPointLabels;
extern const QString s_outputPointLabels;
extern const QString s_cuePointLabels;
// Key tables, indexed by meter point (point keys), bank (sigma keys) or gain-reduction source.
extern const QStringList s_inputPointKeys;    // 5 input meter points
extern const QStringList s_inputSigmaKeys;    // inputs 1-24, 25-48, stereo inputs and effect returns
extern const QStringList s_mixPointKeys;      // 5 output meter points
extern const QStringList s_matrixPointKeys;   // 5 output meter points
extern const QStringList s_stereoPointKeys;   // 5 output meter points
extern const QStringList s_outputSigmaKeys;   // mix, matrix and stereo
extern const QStringList s_monitorPointKeys;  // 2 cue/monitor meter points
extern const QStringList s_cuePointKeys;      // 2 cue/monitor meter points
extern const QStringList s_gainReductionKeys; // input comp, input gate, mix, matrix, stereo comp

// Meter kinds of meterModeChange.
enum MeterKind : int { kInputMeters = 0, kOutputMeters = 1, kCueMonitorMeters = 2 };

// The strip list ranges of the output windows.
constexpr int kOutputLevelStrips = 36; // mix 1-24, matrix 1-8, stereo 1-4
constexpr int kFirstMonitorStrip = 36;
constexpr int kFirstCueStrip = 39;

// "%02x" of `channel` followed by `key`.
QString meterAddress(int channel, const QString &key);
// The CMeter children of a strip, in pre-order (creation order): the level meter, then the
// sigma/clip meter when there is one. Empty for a null strip or one that is not a QFrame.
QList<CMeter *> stripMeters(QWidget *strip);
// Gives `meter` the named address (stopping its current meter data) and binds it through `api`
// with `channel` (starting meter data for the address). Nothing for a null api or meter.
void bindMeter(IMemAPI *api, CMeter *meter, const QString &address, int channel);
// Turns the first meter of each of the first `count` frames of `frames` to gain reduction and binds
// it to `address`(i) with channel i, i the frame's index. Nothing for a null api.
void bindGainReductionMeters(IMemAPI *api, const QList<QWidget *> &frames, int count,
                             const std::function<QString(int)> &address);
// The fader-level label text of a display text of the 1024-step fader-level table: a text of 4
// characters ("-" and the infinity sign plus the unit) keeps its first 2, one of 3 shows nothing,
// a shorter one shows whole, any other loses its last 3 ("-12.50dB" shows "-12.5").
QString faderLabelText(const QString &displayText);

// For each strip i of `strips` that holds a CLabelDisplay: a notifier (child of `receiver`) on
// "%02x"(i) + `faderKey`, channel 0, calling the receiver's slot
// handle_faderValueChange(int, CSimpleNotifier*) with the label as user data; binding reports the
// current fader level at once. Nothing for a null api. GUI thread.
void bindFaderLabels(IMemAPI *api, QObject *receiver, const QList<QWidget *> &strips, const QString &faderKey);
// Shows fader level `value` (display table 3) in the label that is `notifier`'s user data, as
// faderLabelText gives it. Nothing without api, notifier or label. GUI thread.
void showFaderLevel(IMemAPI *api, int value, CSimpleNotifier *notifier);
// A pair strip of the input meter pages at `position` of `parent`: the pair-mode picture (612 × 7)
// of the channels 1-24 (variant 0) or 25-48 (variant 1) with 12 pair indicators (8 × 7), indicator
// k over the gap between the strips of channels 2k+1 and 2k+2 of its bank, bound by name to the
// pair flag of the bank's channel 2k. `name` and `indicatorName` (empty: unnamed) name the strip
// and its indicators.
QWidget *createPairStrip(QWidget *parent, const QPoint &position, int variant, const QString &name = QString(),
                         const QString &indicatorName = QString());

// A level strip (20 × 137) of `group` at (`x`, `y`): the level meter (11 × 121 at (5, 6)), with
// `sigma` the sigma/clip meter (11 × 3 at (5, 0)), and the fader-level label (20 × 7 at (0, 130)),
// created in that order.
QFrame *createLevelStrip(QWidget *group, int x, int y, bool sigma);
// Gain-reduction frame `k` (20 × 121) of `group` at (`x`, `y`), named `prefix` + "_meterFrame" + k:
// the gain-reduction meter `prefix` + "_meter" + k (11 × 111 at (5, 0)) and the fader-level label
// `prefix` + "_level" + k (20 × 7 at (0, 114)).
QFrame *createGainReductionFrame(QWidget *group, int x, int y, const QString &prefix, int k);

// The meter pages' skeleton on `form`: the font family "Orvanta Dot Font 1", a margin-less grid
// layout `layoutName` holding the child widget `childName`, and on it the base frame `baseName`
// at (0, 0), 703 × 576, showing the picture `background` (styled panel, raised, line width 0).
// Returns the base frame; the layout and the child are its ancestors.
QFrame *buildPageBase(QWidget *form, const char *layoutName, const char *childName, const char *baseName,
                      const char *background);

// Binds the meters of a window's strip list to meter point `point` of meter kind `kind`. A point
// that has no key in its table (a value from the console outside the pop-up's range) and any
// other kind leave every meter as it is. GUI thread; nothing for a null api.
void meterModeChange(IMemAPI *api, const QList<QWidget *> &strips, int point, int kind);
// Input list (64 strips): level meter i at "%02x"(i) + pointKey, channel i; sigma/clip meter at
// its bank's key and channel within the bank.
void reconnectInputMeter(IMemAPI *api, const QList<QWidget *> &strips, const QString &pointKey);
// Output strips 0-35 (those that exist): mix, matrix and stereo level meters bound with the strip
// index as channel; sigma/clip meters at the mix or matrix/stereo bank.
void reconnectOutputMeter(IMemAPI *api, const QList<QWidget *> &strips, const QString &mixKey,
                          const QString &matrixKey, const QString &stereoKey);
// Output strips 36 and on: monitor 1-3, then cue 1-2; level meters only.
void reconnectCueMonMeter(IMemAPI *api, const QList<QWidget *> &strips, const QString &monitorKey,
                          const QString &cueKey);

} // namespace NSMeterCommon
