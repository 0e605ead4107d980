// The output meter window's form, its generated strips and pair indicators, and its editor widget.
#include "meter/outputmeter/outputmeter.h"

#include "meter/common/nsmetercommon.h"
#include "meter/common/outputstrips.h"
#include "memapi/csimplenotifier.h"
#include "memapi/imemapi.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpopup.h"
#include "widgets/formhelpers.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this file-scope function holds it.
static void initOutputMeterImages() { Q_INIT_RESOURCE(kalo_outputmeter_images); }

namespace NSOutputMeter {

using namespace NSFormHelpers;

void registerImages()
{
    // The static's initialiser runs once, so the image collection is registered on the first form
    // only.
    static const bool registered = (initOutputMeterImages(), true);
    Q_UNUSED(registered);
}

namespace {

// The text and background colours are shared by the cue point and meter point pop-ups.
const QColor kPopupText(165, 207, 211);
const QColor kPopupBack(30, 20, 49);

// The pop-up is built with one column of 66 by 16 labels. Its labels are not set here; init sets
// them from the common label lists.
CPopup *makePointPopup(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *popup = new CPopup(parent, name);
    popup->setGeometry(geometry);
    setColours(popup, kPopupText, kPopupBack);
    setBackgroundPixmap(popup, image("kalo_metr_bak_inpop.png"));
    QFont font = popup->font();
    font.setPointSize(8);
    popup->setFont(font);
    popup->setColumnsCount(1);
    popup->setLabelSize(QSize(66, 16));
    popup->setTableId(-1);
    return popup;
}

} // namespace

meterLayout2::meterLayout2(QObject *parent) : CGridLayout(parent)
{
    m_position = QPoint(59, 71);
    m_userValue = 0;
    // There are 41 strips with 24 per line, so mix strips 1-24 fill the first line and the rest
    // follow on the next; createWidget picks each x itself.
    m_count = 41;
    m_perLine = 24;
    m_hSpacing = 5;
    m_vSpacing = 28;
    m_rowMajor = true;
    m_start = QPoint(0, 0);
}

QWidget *meterLayout2::createWidget(QWidget *group, QPoint &position, int index, int)
{
    int x = 0;
    if (index <= 32) {
        // Mix and matrix strips share one formula, and the matrix strips restart f at 0, with an
        // 8-pixel gap after every 8. Index 20 gives f = 19 and x = 475 + 16 = 491; index 25 gives
        // x = 0.
        const int f = index - 1 - (index > 24 ? 24 : 0);
        x = 25 * f + 8 * (f / 8);
    } else if (index <= 36) {
        // Stereo strips 33-36 start at x 282, 25 pixels apart.
        x = 282 + 25 * (index - 33);
    } else if (index <= 39) {
        // Monitor strips 37-39 start at x 466.
        x = 466 + 25 * (index - 37);
    } else {
        // The cue strips continue the 25-pixel step: index 40 gives x 566 and index 41 gives x
        // 591.
        x = 25 * index - 434;
    }
    // Monitor and cue strips have no sigma/clip meter.
    QFrame *strip = NSMeterCommon::createLevelStrip(group, x, position.y(),
                                                    index - 1 < NSMeterCommon::kFirstMonitorStrip);
    // The signal reaches outWidgetCreated, so m_meterList holds the strips in index order.
    emit outputCreated(strip);
    position.setX(x);
    return strip;
}

outStatLayout::outStatLayout(QObject *parent, const QPoint &position, int variant, int count) : CGridLayout(parent)
{
    m_position = position;
    m_userValue = variant;
    m_count = count;
    m_perLine = 12;
    // The layout runs 12 per line with 42 pixels between them; init makes one line of 12 mix
    // indicators and one of 4 matrix indicators.
    m_hSpacing = 42;
    m_vSpacing = 158;
    m_rowMajor = true;
    m_start = QPoint(0, 0);
}

QWidget *outStatLayout::createWidget(QWidget *group, QPoint &position, int index, int variant)
{
    // Unlike the gain-reduction page, these indicators get empty object names.
    QFrame *frame = NSOutputStrips::createPairIndicator(group, position, index - 1, variant, QString(), QString());
    emit outstateCreated(frame);
    return frame;
}

outputMeter::outputMeter(QWidget *parent, const char *name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    registerImages();
    setObjectName(QString::fromLatin1(name ? name : "outputMeter"));
    output_base = NSMeterCommon::buildPageBase(this, "outputMeterLayout", "output_meter", "output_base",
                                               "kalo_metr_bak_output.png");
    output_meter = output_base->parentWidget();
    outputMeterLayout = static_cast<QGridLayout *>(layout());

    // The peak-hold switch and both pop-ups must exist before languageChange and init, which set
    // their addresses and labels.
    onoff_peakhold2 = new COnOffButton(output_base, "onoff_peakhold2");
    onoff_peakhold2->setGeometry(472, 30, 51, 11);
    onoff_peakhold2->setFocusPolicy(Qt::NoFocus);
    // The combined picture is cut into three sub-images for the switch's states.
    onoff_peakhold2->setnSubImages(3);
    onoff_peakhold2->setCombinedImage(image("kalo_metr_nsw_peakhold.png"));

    popup_cuepoint = makePointPopup(output_base, "popup_cuepoint", QRect(218, 31, 71, 9));
    popup_meterpoint = makePointPopup(output_base, "popup_meterpoint", QRect(385, 31, 71, 9));

    languageChange();
    // The window is resized to at least 704 by 577.
    resize(minimumSizeHint().expandedTo(QSize(704, 577)));
    init();
}

void outputMeter::init()
{
    {
        meterLayout2 meters(output_base);
        connect(&meters, &meterLayout2::outputCreated, this, &outputMeter::outWidgetCreated);
        m_meterGroup = meters.createGroup(output_base);
    }
    // The first pass makes 12 indicators at y 211 (variant 0) and the second 4 at y 376 (variant
    // 1), 16 in total. m_pairGroup keeps the second group.
    for (const auto &[position, variant, count] : {std::tuple{QPoint(78, 211), 0, 12}, {QPoint(78, 376), 1, 4}}) {
        outStatLayout pairs(output_base, position, variant, count);
        connect(&pairs, &outStatLayout::outstateCreated, this, &outputMeter::outstateWidgetCreated);
        m_pairGroup = pairs.createGroup(output_base);
    }
    // This must run after the constructor has created both pop-ups.
    popup_meterpoint->setLabels(NSMeterCommon::s_outputPointLabels);
    popup_cuepoint->setLabels(NSMeterCommon::s_cuePointLabels);
}

void outputMeter::outWidgetCreated(QWidget *strip)
{
    if (strip)
        m_meterList.append(strip);
}

void outputMeter::outstateWidgetCreated(QWidget *indicator)
{
    if (indicator)
        m_pairList.append(indicator);
}

void outputMeter::handle_meterModeOutputChange(int point)
{
    // On the plain form memapi() returns null. The editor subclass passes its m_api.
    NSMeterCommon::meterModeChange(memapi(), m_meterList, point, NSMeterCommon::kOutputMeters);
}

void outputMeter::handle_meterModeCueChange(int point)
{
    NSMeterCommon::meterModeChange(memapi(), m_meterList, point, NSMeterCommon::kCueMonitorMeters);
}

void outputMeter::languageChange()
{
    setWindowTitle(tr("METER"));
    onoff_peakhold2->setText(QString());
    // The cue point and output point addresses are the same ones bindPage watches with notifiers,
    // so a pick in a pop-up reaches the handle_meterMode slots.
    onoff_peakhold2->setNamedAddress(tr("00kSetupMeterSetup/kMeterSetupPeakHold"));
    popup_cuepoint->setText(QString());
    popup_cuepoint->setNamedAddress(tr("00kSetupMeterSetup/kMeterSetupCuePoint"));
    popup_meterpoint->setText(QString());
    popup_meterpoint->setNamedAddress(tr("00kSetupMeterSetup/kMeterSetupOutPoint"));
}

outputMeterIEditorExtensions::outputMeterIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent,
                                                           const char *name)
    : outputMeter(parent, name), MeterPageExtensions(addOn, E_FAIL)
{
}

void outputMeterIEditorExtensions::bindPage(IMemAPI &api)
{
    api.MAPI_assignServer(this, 0);
    // Each change of the output point calls handle_meterModeOutputChange, which rebinds the mix,
    // matrix and stereo meters; the next notifier does the same for the monitor and cue meters.
    CSimpleNotifier::Create(api, this, QStringLiteral("00kSetupMeterSetup/kMeterSetupOutPoint"), 0,
                            SLOT(handle_meterModeOutputChange(int)));
    CSimpleNotifier::Create(api, this, QStringLiteral("00kSetupMeterSetup/kMeterSetupCuePoint"), 0,
                            SLOT(handle_meterModeCueChange(int)));
    // The mix, matrix and stereo strips show their fader level; monitor and cue labels stay empty.
    NSOutputStrips::bindFaderLabels(api, this, m_meterList);
    postInitialize();
}

void outputMeterIEditorExtensions::handle_faderValueChange(int value, CSimpleNotifier *notifier)
{
    // The notifier carries the label to update; m_api is passed through with it.
    NSMeterCommon::showFaderLevel(m_api, value, notifier);
}

} // namespace NSOutputMeter
