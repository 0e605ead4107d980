// NSMeterCommon: the shared meter keys and the re-binding of meter strips on a meter-point change.
#include "meter/common/nsmetercommon.h"

#include "memapi/csimplenotifier.h"
#include "memapi/imemapi.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/statedisplaywidget.h"
#include "widgets/formhelpers.h"
#include "widgets/graphs/cmeter.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>

namespace NSMeterCommon {

const QString s_inputFaderKey = QStringLiteral("kInputFader/kFader");
const QString s_mixFaderKey = QStringLiteral("kMixFader/kFader");
const QString s_matrixFaderKey = QStringLiteral("kMatrixFader/kFader");
const QString s_stereoFaderKey = QStringLiteral("kStereoFader/kFader");
// The labels are semicolon-terminated: five for input, five for output and two for cue. They are
// in the same order as the point keys below, so a label's position is the point index that
// meterModeChange takes.
const QString s_inputPointLabels = QStringLiteral("PRE ATT;PRE GATE;PRE FADER;POST FADER;POST ON;");
const QString s_outputPointLabels = QStringLiteral("PRE EQ;PRE FADER;POST FADER;POST ON;POST DELAY;");
const QString s_cuePointLabels = QStringLiteral("PRE DELAY;POST DELAY;");

namespace {
// Builds the five keys of one output element in point order; "kMeterMixRaw" gives
// "kMeterMixRaw/kMeterOutPreEQ" first and "kMeterMixRaw/kMeterOutPostDelay" last.
QStringList outputPointKeys(const char *element)
{
    QStringList keys;
    for (const char *point : {"kMeterOutPreEQ", "kMeterOutPreFader", "kMeterOutPostFader", "kMeterOutPostOn",
                              "kMeterOutPostDelay"})
        keys << QStringLiteral("%1/%2").arg(QLatin1String(element), QLatin1String(point));
    return keys;
}

// The input channels that have an input meter, and the cue meters (the last output strips).
constexpr int kInputChannels = 64;
constexpr int kCueMeters = 2;

// The fader-level label of a strip or frame at `y`.
void addFaderLabel(QWidget *strip, int y, const QString &name = QString())
{
    // Makes a 20 by 7 label at (0, y). bindFaderLabels later finds it by class, not by name, so
    // level strips leave the name empty.
    auto *label = new CLabelDisplay(strip);
    label->setObjectName(name);
    label->setGeometry(0, y, 20, 7);
    NSFormHelpers::setColours(label, QColor(74, 94, 166), QColor(31, 32, 42));
}
} // namespace

const QStringList s_inputPointKeys = {
    QStringLiteral("kMeterInputRaw/kMeterInPreAtt"), QStringLiteral("kMeterInputRaw/kMeterInPreGate"),
    QStringLiteral("kMeterInputRaw/kMeterInPreFader"), QStringLiteral("kMeterInputRaw/kMeterInPostFader"),
    QStringLiteral("kMeterInputRaw/kMeterInPostOn")};
// reconnectInputMeter indexes these keys by bank i / 24, which covers strips 0-23, 24-47 and 48
// on.
const QStringList s_inputSigmaKeys = {QStringLiteral("kMeterSigmaClip/kMeterInput1_24"),
                                      QStringLiteral("kMeterSigmaClip/kMeterInput25_48"),
                                      QStringLiteral("kMeterSigmaClip/kMeterStIn_FxRtn")};
const QStringList s_mixPointKeys = outputPointKeys("kMeterMixRaw");
const QStringList s_matrixPointKeys = outputPointKeys("kMeterMatrixRaw");
const QStringList s_stereoPointKeys = outputPointKeys("kMeterStereoRaw");
// Index 0 serves strips 0-23, and index 1 serves every later output strip.
const QStringList s_outputSigmaKeys = {QStringLiteral("kMeterSigmaClip/kMeterMix"),
                                       QStringLiteral("kMeterSigmaClip/kMeterMatrix_Stereo")};
const QStringList s_monitorPointKeys = {QStringLiteral("kMeterMonitorRaw/kMeterMonPreDelay"),
                                        QStringLiteral("kMeterMonitorRaw/kMeterMonPostDelay")};
const QStringList s_cuePointKeys = {QStringLiteral("kMeterCueRaw/kMeterCuePreDelay"),
                                    QStringLiteral("kMeterCueRaw/kMeterCuePostDelay")};
const QStringList s_gainReductionKeys = {
    QStringLiteral("kMeterInputRaw/kMeterInCompGR"), QStringLiteral("kMeterInputRaw/kMeterInGateGR"),
    QStringLiteral("kMeterMixRaw/kMeterOutCompGR"), QStringLiteral("kMeterMatrixRaw/kMeterOutCompGR"),
    QStringLiteral("kMeterStereoRaw/kMeterOutCompGR")};

// Puts two lowercase, zero-padded hex digits of the channel before the key: channel 10 with
// s_inputFaderKey gives "0akInputFader/kFader", and channel 31 gives "1f…". Width 2 is only a
// minimum, so 256 would give three digits.
QString meterAddress(int channel, const QString &key)
{
    return QStringLiteral("%1").arg(channel, 2, 16, QLatin1Char('0')) + key;
}

// Answers empty for a null widget or one that is not a QFrame. Otherwise it returns every CMeter
// below the strip, so a level strip's level meter, made before its sigma meter, comes first.
QList<CMeter *> stripMeters(QWidget *strip)
{
    if (!qobject_cast<QFrame *>(strip))
        return {};
    return strip->findChildren<CMeter *>();
}

void bindMeter(IMemAPI *api, CMeter *meter, const QString &address, int channel)
{
    if (!api || !meter)
        return;
    meter->setNamedAddress(address);
    api->MAPI_assignServer(meter, channel);
}

// Clamps count to the frames given. Frame i's first meter gets the gain-reduction selector and
// address(i) with server channel i; a frame without a meter, or one that is not a QFrame, is
// skipped without shifting later indices.
void bindGainReductionMeters(IMemAPI *api, const QList<QWidget *> &frames, int count,
                             const std::function<QString(int)> &address)
{
    if (!api)
        return;
    count = std::min<int>(count, int(frames.size()));
    for (int i = 0; i < count; ++i) {
        CMeter *meter = stripMeters(frames.at(i)).value(0);
        if (!meter)
            continue;
        meter->setMeterSelector(CMeter::eMtr_GR);
        bindMeter(api, meter, address(i), i);
    }
}

// Cuts the value text for the narrow label. Four characters keep the first two ("-6.5" gives
// "-6"), three give an empty text, fewer stay as they are, and five or more lose the last three
// ("-12.50" gives "-12").
QString faderLabelText(const QString &displayText)
{
    const qsizetype length = displayText.size();
    if (length == 4)
        return displayText.left(2);
    if (length == 3)
        return QString();
    if (length < 3)
        return displayText;
    return displayText.left(length - 3);
}

// Strip i gets a notifier on channel i's fader key that calls the receiver's
// handle_faderValueChange slot, and it carries the strip's first CLabelDisplay as user data.
// Strips that are not frames, or that have no label, are skipped.
void bindFaderLabels(IMemAPI *api, QObject *receiver, const QList<QWidget *> &strips, const QString &faderKey)
{
    if (!api)
        return;
    for (int i = 0; i < strips.size(); ++i) {
        auto *label = qobject_cast<QFrame *>(strips.at(i)) ? strips.at(i)->findChild<CLabelDisplay *>() : nullptr;
        if (!label)
            continue;
        CSimpleNotifier::Create(*api, receiver, meterAddress(i, faderKey), 0,
                                SLOT(handle_faderValueChange(int, CSimpleNotifier *)), nullptr, label);
    }
}

void showFaderLevel(IMemAPI *api, int value, CSimpleNotifier *notifier)
{
    // The user data is the label that bindFaderLabels stored; the cast presumes every notifier
    // reaching here was made there.
    auto *label = notifier ? static_cast<CLabelDisplay *>(notifier->userData()) : nullptr;
    if (!api || !label)
        return;
    QString text;
    // Formats the raw value through the API, then shortens it with faderLabelText.
    api->MAPI_getDisplayStringForValue(0, 3, &text, nullptr, value, 0, 0, 0);
    label->setText(faderLabelText(text));
}

// Makes a 612 by 7 two-image strip on the pair-mode address, with twelve heart indicators all
// named indicatorName. Indicator k sits at x = 50k + 8(k/4) + 19, so k 0 is at 19 and k 4 at 227.
// It watches channel 2(k + 12·variant): variant 0 covers even channels 0-22, and variant 1 covers
// 24-46 (k 0 gives "18kInputPair/kPair").
QWidget *createPairStrip(QWidget *parent, const QPoint &position, int variant, const QString &name,
                         const QString &indicatorName)
{
    auto *strip = new StateDisplayWidget(parent);
    strip->setObjectName(name);
    strip->move(position);
    strip->setFixedSize(612, 7);
    strip->setLineWidth(0);
    strip->setnSubImages(2);
    strip->setCombinedImage(NS_Utilities::loadPixmap(
        variant == 0 ? QStringLiteral("kalo_metr_bak_ch_pair1.png") : QStringLiteral("kalo_metr_bak_ch_pair2.png")));
    strip->setNamedAddress(QStringLiteral("00kSetupPairMode/kPairMode"));
    const QPixmap heart = NS_Utilities::loadPixmap(QStringLiteral("kalo_metr_bak_pairheart.png"));
    for (int k = 0; k < 12; ++k) {
        auto *indicator = new StateDisplayWidget(strip);
        indicator->setObjectName(indicatorName);
        indicator->move(50 * k + 8 * (k / 4) + 19, 0);
        indicator->setFixedSize(8, 7);
        indicator->setLineWidth(0);
        indicator->setnSubImages(2);
        indicator->setCombinedImage(heart);
        indicator->setNamedAddress(meterAddress(2 * (k + 12 * variant), QStringLiteral("kInputPair/kPair")));
    }
    return strip;
}

// Makes a 20 by 137 frame holding an 11 by 121 level meter at (5, 6), an optional 3-pixel sigma
// meter above it at y 0, and an unnamed fader label at y 130.
QFrame *createLevelStrip(QWidget *group, int x, int y, bool sigma)
{
    using NSFormHelpers::image;
    auto *strip = new QFrame(group);
    strip->setGeometry(x, y, 20, 137);
    auto *level = new CMeter(strip);
    level->setGeometry(5, 6, 11, 121);
    level->setMeterImage(image("kalo_metr_lmt_levelmeter.png"));
    level->setMeterBgndImage(image("kalo_metr_bak_meter.png"));
    if (sigma) {
        auto *sigmaMeter = new CMeter(strip);
        sigmaMeter->setGeometry(5, 0, 11, 3);
        sigmaMeter->setMeterImage(image("kalo_metr_lmt_sigmameter.png"));
        sigmaMeter->setMeterBgndImage(image("kalo_metr_bak_sigma.png"));
        sigmaMeter->setMeterSelector(CMeter::eMtr_Sigma);
    }
    addFaderLabel(strip, 130);
    return strip;
}

QFrame *createGainReductionFrame(QWidget *group, int x, int y, const QString &prefix, int k)
{
    using NSFormHelpers::image;
    auto *frame = new QFrame(group);
    // With prefix "x" and k 3, the names are "x_meterFrame3", "x_meter3" and "x_level3".
    frame->setObjectName(prefix + QStringLiteral("_meterFrame%1").arg(k));
    frame->setGeometry(x, y, 20, 121);
    auto *meter = new CMeter(frame);
    meter->setObjectName(prefix + QStringLiteral("_meter%1").arg(k));
    meter->setGeometry(5, 0, 11, 111);
    meter->setMeterImage(image("kalo_metr_lmt_gr.png"));
    meter->setMeterSelector(CMeter::eMtr_GR);
    meter->setMeterBgndImage(image("kalo_metr_lmt_comp_gr.png"));
    addFaderLabel(frame, 114, prefix + QStringLiteral("_level%1").arg(k));
    return frame;
}

// Sets the form's font family and puts one child widget into a zero-margin, zero-spacing grid. It
// returns a 703 by 576 frame inside that child, painted with `background`.
QFrame *buildPageBase(QWidget *form, const char *layoutName, const char *childName, const char *baseName,
                      const char *background)
{
    QFont f = form->font();
    f.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    form->setFont(f);
    auto *layout = new QGridLayout(form);
    layout->setObjectName(QLatin1String(layoutName));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *child = new QWidget(form);
    child->setObjectName(QLatin1String(childName));
    layout->addWidget(child, 0, 0);
    auto *base = new QFrame(child);
    base->setObjectName(QLatin1String(baseName));
    base->setGeometry(0, 0, 703, 576);
    QPalette palette = base->palette();
    palette.setBrush(QPalette::Window, QBrush(NS_Utilities::loadPixmap(QLatin1String(background))));
    base->setPalette(palette);
    // Without auto-fill, the palette's window brush, and so the background image, is not painted.
    base->setAutoFillBackground(true);
    base->setFrameShape(QFrame::StyledPanel);
    base->setFrameShadow(QFrame::Raised);
    base->setLineWidth(0);
    return base;
}

void meterModeChange(IMemAPI *api, const QList<QWidget *> &strips, int point, int kind)
{
    if (!api)
        return;
    // A point without a key (the console's parameter range is wider than the pop-ups') keeps
    // the meters where they are rather than binding them to bare channel digits.
    switch (kind) {
    case kInputMeters:
        if (point >= 0 && point < s_inputPointKeys.size())
            reconnectInputMeter(api, strips, s_inputPointKeys.at(point));
        break;
    case kOutputMeters:
        // The matrix and stereo lists come from outputPointKeys like the mix list, so the mix
        // bound covers all three.
        if (point >= 0 && point < s_mixPointKeys.size())
            reconnectOutputMeter(api, strips, s_mixPointKeys.at(point), s_matrixPointKeys.at(point),
                                 s_stereoPointKeys.at(point));
        break;
    case kCueMonitorMeters:
        // The monitor list has two keys like the cue list, so this bound covers both.
        if (point >= 0 && point < s_cuePointKeys.size())
            reconnectCueMonMeter(api, strips, s_monitorPointKeys.at(point), s_cuePointKeys.at(point));
        break;
    default:
        break;
    }
}

void reconnectInputMeter(IMemAPI *api, const QList<QWidget *> &strips, const QString &pointKey)
{
    if (!api)
        return;
    // Only the first 64 strips carry input meters; any extra strips are left alone.
    const int count = std::min<int>(int(strips.size()), kInputChannels);
    for (int i = 0; i < count; ++i) {
        const QList<CMeter *> meters = stripMeters(strips.at(i));
        if (meters.isEmpty())
            continue;
        bindMeter(api, meters.at(0), meterAddress(i, pointKey), i);
        if (meters.size() > 1) {
            const int bank = i / 24; // 0, 1, 2 (the stereo inputs and effect returns from 48)
            // The level meter uses server channel i, but the sigma meter uses the channel within
            // its bank: i 50 gives bank 2, channel 2 and address
            // "02kMeterSigmaClip/kMeterStIn_FxRtn".
            const int channel = i - 24 * bank;
            bindMeter(api, meters.at(1), meterAddress(channel, s_inputSigmaKeys.at(bank)), channel);
        }
    }
}

void reconnectOutputMeter(IMemAPI *api, const QList<QWidget *> &strips, const QString &mixKey,
                          const QString &matrixKey, const QString &stereoKey)
{
    if (!api)
        return;
    const int count = std::min<int>(int(strips.size()), kOutputLevelStrips);
    for (int i = 0; i < count; ++i) {
        const QList<CMeter *> meters = stripMeters(strips.at(i));
        if (meters.isEmpty())
            continue;
        // Strips 0-23 are mix channels, 24-31 are matrix channels 0-7, and 32 on are stereo from
        // 0. So i 33 gives "01" plus stereoKey, still bound under server channel 33.
        const QString address = i <= 23   ? meterAddress(i, mixKey)
                                : i <= 31 ? meterAddress(i - 24, matrixKey)
                                          : meterAddress(i - 32, stereoKey);
        bindMeter(api, meters.at(0), address, i);
        if (meters.size() > 1) {
            // Matrix and stereo strips share the second sigma key, counted from 24: i 33 gives
            // "09kMeterSigmaClip/kMeterMatrix_Stereo".
            const int channel = i <= 23 ? i : i - 24;
            bindMeter(api, meters.at(1), meterAddress(channel, s_outputSigmaKeys.at(i <= 23 ? 0 : 1)), channel);
        }
    }
}

void reconnectCueMonMeter(IMemAPI *api, const QList<QWidget *> &strips, const QString &monitorKey,
                          const QString &cueKey)
{
    if (!api)
        return;
    // Walks only the monitor and cue strips, stopping early if fewer strips are given. Strips
    // before kFirstCueStrip take monitor keys counted from kFirstMonitorStrip, and the rest take
    // cue keys counted from kFirstCueStrip. Each is bound under its strip index as server channel.
    const int count = std::min<int>(int(strips.size()), kFirstCueStrip + kCueMeters);
    for (int i = kFirstMonitorStrip; i < count; ++i) {
        const QList<CMeter *> meters = stripMeters(strips.at(i));
        if (meters.isEmpty())
            continue;
        const QString address = i < kFirstCueStrip ? meterAddress(i - kFirstMonitorStrip, monitorKey)
                                                   : meterAddress(i - kFirstCueStrip, cueKey);
        bindMeter(api, meters.at(0), address, i);
    }
}

} // namespace NSMeterCommon
