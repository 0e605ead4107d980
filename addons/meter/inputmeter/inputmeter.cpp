// The input meter page: its form, the generated meter and pair strips, and the bindings made once the shell initialises it.
#include "inputmeter.h"

#include "meter/common/nsmetercommon.h"

#include "memapi/csimplenotifier.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpopup.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>

namespace NSInputMeter {

namespace {
// Font family of the fader-level labels, applied in bindPage.
const QString kDotFont = QStringLiteral("Orvanta Dot Font 1");

// Sets both text roles and both background roles, so the colours hold whether the widget paints as
// a window or as a button.
void setColours(QWidget *w, const QColor &text, const QColor &back)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Window, back);
    palette.setColor(QPalette::Button, back);
    w->setPalette(palette);
}
} // namespace

QWidget *meterLayout1::createWidget(QWidget *group, QPoint &position, int index, int)
{
    int x = 0;
    // Channels 1-24 and 25-48 share x positions: index 30 gives f = 5, x = 125; index 48 gives f =
    // 23, x = 575 + 16 = 591.
    if (index <= 48) {
        const int f = (index - 1) % 24;
        x = 25 * f + 8 * (f / 8);
    } else {
        // Strips 49-64 come in pairs 10 apart, with 71 more after the eighth: index 58 gives h =
        // 9, x = 270 + 40 + 71 = 381.
        const int h = index - 49;
        x = 30 * h + 10 * (h / 2) + (h > 7 ? 71 : 0);
    }
    // True adds the sigma/clip meter, so each strip holds the level meter first, then the
    // sigma/clip meter.
    QFrame *strip = NSMeterCommon::createLevelStrip(group, x, position.y(), true);
    emit inputCreated(strip);
    position.setX(x);
    return strip;
}

QWidget *inStatLayout::createWidget(QWidget *group, QPoint &position, int, int variant)
{
    // Unlike on the gain-reduction page, the strip and its indicators stay unnamed.
    QWidget *strip = NSMeterCommon::createPairStrip(group, position, variant);
    emit instateCreated(strip);
    return strip;
}

inputMeter::inputMeter(QWidget *parent, const char *name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("inputMeter"));
    input_base = NSMeterCommon::buildPageBase(this, "inputMeterLayout", "input_meter", "input_base",
                                              "kalo_metr_bak_input.png");
    // buildPageBase puts the base frame on the child widget, which becomes input_meter.
    input_meter = input_base->parentWidget();
    inputMeterLayout = static_cast<QGridLayout *>(layout());

    onoff_peakhold = new COnOffButton(input_base, "onoff_peakhold");
    onoff_peakhold->setGeometry(286, 30, 51, 11);
    onoff_peakhold->setFocusPolicy(Qt::NoFocus);
    onoff_peakhold->setnSubImages(3);
    onoff_peakhold->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("kalo_metr_nsw_peakhold.png")));

    popup_inpoint = new CPopup(input_base, "popup_inpoint");
    popup_inpoint->setGeometry(199, 31, 71, 9);
    setColours(popup_inpoint, QColor(165, 207, 211), QColor(30, 20, 49));
    popup_inpoint->setButtonTextColor(QColor(165, 207, 211));
    // Without autofill, the Window colour set above is not painted behind the pop-up.
    popup_inpoint->setAutoFillBackground(true);
    QFont popupFont = popup_inpoint->font();
    popupFont.setPointSize(8);
    popup_inpoint->setFont(popupFont);
    popup_inpoint->setColumnsCount(1);
    popup_inpoint->setLabelSize(QSize(66, 16));
    popup_inpoint->setTableId(-1);

    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(705, 578)));
    // init uses input_base and the pop-up, so it must come after both exist.
    init();
}

inputMeter::~inputMeter() = default;

void inputMeter::init()
{
    // Stack objects: connecting before createGroup is what fills m_meterStrips and m_pairStrips,
    // since strips are reported only by signal while the group is built.
    meterLayout1 meters(input_base);
    connect(&meters, &meterLayout1::inputCreated, this, &inputMeter::inWidgetCreated);
    m_meterGroup = meters.createGroup(input_base, QPoint(59, 71), 0, 64, 24, 5, 28, true, QPoint(0, 0));
    inStatLayout pairs(input_base);
    connect(&pairs, &inStatLayout::instateCreated, this, &inputMeter::instateWidgetCreated);
    // Variant 0 at y 211 and variant 1 at y 375 give the pair strips of channels 1-24 and 25-48.
    m_pairGroup = pairs.createGroup(input_base, QPoint(59, 211), 0, 1, 1, 0, 0, true, QPoint(0, 0));
    m_pairGroup = pairs.createGroup(input_base, QPoint(59, 375), 1, 1, 1, 0, 0, true, QPoint(0, 0));
    popup_inpoint->setLabels(NSMeterCommon::s_inputPointLabels);
}

void inputMeter::inWidgetCreated(QWidget *strip)
{
    if (strip)
        m_meterStrips.append(strip);
}

void inputMeter::instateWidgetCreated(QWidget *strip)
{
    if (strip)
        m_pairStrips.append(strip);
}

void inputMeter::handle_meterModeInputChange(int point)
{
    // The bare form's memapi() is null, so only the editor widget binds anything.
    NSMeterCommon::meterModeChange(memapi(), m_meterStrips, point, NSMeterCommon::kInputMeters);
}

void inputMeter::languageChange()
{
    setWindowTitle(tr("METER"));
    onoff_peakhold->setText(QString());
    // languageChange runs in the constructor, so both controls have their setup addresses before
    // bindPage.
    onoff_peakhold->setNamedAddress(tr("00kSetupMeterSetup/kMeterSetupPeakHold"));
    popup_inpoint->setText(QString());
    popup_inpoint->setNamedAddress(tr("00kSetupMeterSetup/kMeterSetupInpPoint"));
}

inputMeterIEditorExtensions::inputMeterIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent,
                                                         const char *name)
    : inputMeter(parent, name), MeterPageExtensions(addOn, E_NOTIMPL)
{
}

void inputMeterIEditorExtensions::bindPage(IMemAPI &api)
{
    api.MAPI_assignServer(this, 0);
    // The meter point is the only path by which the level meters get addresses: each reported
    // point reaches handle_meterModeInputChange.
    CSimpleNotifier::Create(api, this, QStringLiteral("00kSetupMeterSetup/kMeterSetupInpPoint"), 0,
                            SLOT(handle_meterModeInputChange(int)));
    QFont labelFont = font();
    labelFont.setFamily(kDotFont);
    labelFont.setPointSize(8);
    // Strips without a label are skipped; the font is set before the fader notifiers, so the first
    // levels shown already use the dot font.
    for (QWidget *strip : std::as_const(m_meterStrips))
        if (auto *label = strip->findChild<CLabelDisplay *>())
            label->setFont(labelFont);
    // Strip i's label shows input fader i, at "%02x"(i) plus the input fader key.
    NSMeterCommon::bindFaderLabels(&api, this, m_meterStrips, NSMeterCommon::s_inputFaderKey);
    // Runs after every binding is made.
    postInitialize();
}

void inputMeterIEditorExtensions::handle_faderValueChange(int value, CSimpleNotifier *notifier)
{
    NSMeterCommon::showFaderLevel(m_api, value, notifier);
}

} // namespace NSInputMeter
