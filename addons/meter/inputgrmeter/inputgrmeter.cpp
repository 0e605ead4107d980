// The input gain-reduction meter page: its form, the generated meter frames and pair strips, the compressor/gate switch and the bindings.
#include "inputgrmeter.h"

#include "meter/common/nsmetercommon.h"

#include "memapi/csimplenotifier.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/statedisplaywidget.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>

namespace NSInputGRMeter {

namespace {
// A toggle maps to state 2 when checked and 0 when not; only 2 counts as switching on.
constexpr int kSwitchedOn = 2;
// These are the values of m_mode; the gain-reduction key index runs the other way (compressor 0,
// gate 1).
constexpr int kCompMode = 1;
constexpr int kGateMode = 0;
} // namespace

QWidget *meterLayout3::createWidget(QWidget *group, QPoint &position, int k, int)
{
    // Channels 1-24, 25-48 and 49-56 each restart the column count, so their frames share x
    // positions: k = 30 gives d = 5, x = 125; k = 20 gives d = 19, x = 475 + 16 = 491, with 8 more
    // after each eighth frame.
    const int d = (k >= 25 && k <= 48) ? k - 25 : k <= 48 ? k - 1 : k - 49;
    const int x = 25 * d + 8 * (d / 8);
    QFrame *frame = NSMeterCommon::createGainReductionFrame(group, x, position.y(), QStringLiteral("ingr"), k);
    position.setX(x);
    // Emitted before the group goes on, so inputGRMeter stores the frame while init's connection
    // still exists.
    emit ingrCreated(frame);
    return frame;
}

QWidget *ingrStatLayout::createWidget(QWidget *group, QPoint &position, int n, int value)
{
    // Frame names count n from 1 and indicator names from 0: n = 1 gives "ingr_stateFrame1" and
    // "ingr_state0".
    QWidget *strip = NSMeterCommon::createPairStrip(group, position, value, QStringLiteral("ingr_stateFrame%1").arg(n),
                                                    QStringLiteral("ingr_state%1").arg(n - 1));
    emit ingrstateCreated(strip);
    return strip;
}

inputGRMeter::inputGRMeter(QWidget *parent, const char *name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("inputGRMeter"));
    ingr_base = NSMeterCommon::buildPageBase(this, "inputGRMeterLayout", "input_gr", "ingr_base",
                                             "kalo_metr_bak_ingr.png");
    // buildPageBase places the base frame on the child widget, so its parent is that child.
    input_gr = ingr_base->parentWidget();
    inputGRMeterLayout = static_cast<QGridLayout *>(layout());

    onoff_comp = new COnOffButton(ingr_base, "onoff_comp");
    onoff_comp->setGeometry(151, 30, 51, 11);
    onoff_comp->setFocusPolicy(Qt::NoFocus);
    // Compressor starts checked to match m_mode = 1; the toggled connections are made later, so
    // this fires no mode switch.
    onoff_comp->setChecked(true);
    onoff_comp->setDefault(false);
    onoff_comp->setInvertedLogic(true);
    onoff_comp->setBoolClipValue(0);
    onoff_comp->setnSubImages(3);
    onoff_comp->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("kalo_metr_nsw_comp.png")));

    onoff_gate = new COnOffButton(ingr_base, "onoff_gate");
    onoff_gate->setGeometry(208, 30, 51, 11);
    onoff_gate->setFocusPolicy(Qt::NoFocus);
    onoff_gate->setInvertedLogic(false);
    onoff_gate->setnSubImages(3);
    onoff_gate->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("kalo_metr_nsw_gate.png")));

    label_CompGr = new StateDisplayWidget(ingr_base);
    label_CompGr->setObjectName(QStringLiteral("label_CompGr"));
    label_CompGr->setGeometry(32, 30, 94, 10);
    label_CompGr->setLineWidth(0);
    label_CompGr->setnSubImages(2);
    label_CompGr->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("kalo_metr_txt_comp_gate_gr.png")));

    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(704, 577)));
    // Both toggles go through switchMode, which re-checks the current mode's button when it is
    // unchecked, so the pair acts like radio buttons.
    connect(onoff_comp, &QAbstractButton::toggled, this,
            [this](bool on) { habdle_meterModeCompChange(on ? kSwitchedOn : 0); });
    connect(onoff_gate, &QAbstractButton::toggled, this,
            [this](bool on) { habdle_meterModeGateChange(on ? kSwitchedOn : 0); });
    init();
}

inputGRMeter::~inputGRMeter() = default;

void inputGRMeter::init()
{
    m_mode = kCompMode;
    // Stack objects: the connection must exist before createGroup, because frames reach
    // m_meterFrames only through the signal while the group is built, and it ends with init.
    meterLayout3 meters(ingr_base);
    connect(&meters, &meterLayout3::ingrCreated, this, &inputGRMeter::ingrWidgetCreated);
    m_meterGroup = meters.createGroup(ingr_base, QPoint(59, 81), 0, 56, 24, 5, 43, true, QPoint(0, 0));
    ingrStatLayout pairs(ingr_base);
    connect(&pairs, &ingrStatLayout::ingrstateCreated, this, &inputGRMeter::ingrstateWidgetCreated);
    // Variant 0 at y 204 and variant 1 at y 368 give the pair strips of channels 1-24 and 25-48.
    m_pairGroup = pairs.createGroup(ingr_base, QPoint(59, 204), 0, 1, 1, 0, 0, true, QPoint(0, 0));
    m_pairGroup = pairs.createGroup(ingr_base, QPoint(59, 368), 1, 1, 1, 0, 0, true, QPoint(0, 0));
}

void inputGRMeter::ingrWidgetCreated(QWidget *frame)
{
    if (frame)
        m_meterFrames.append(frame);
}

void inputGRMeter::ingrstateWidgetCreated(QWidget *strip)
{
    if (strip)
        m_pairStrips.append(strip);
}

// The mode flag changes before the buttons do, so the calls their toggles make fall into the
// cases that do nothing.
void inputGRMeter::habdle_meterModeCompChange(int state) { switchMode(kCompMode, state); }

void inputGRMeter::habdle_meterModeGateChange(int state) { switchMode(kGateMode, state); }

// From compressor mode, gate on gives switchMode(0, 2): m_mode becomes 0, compressor is unchecked
// (its switchMode(1, 0) returns at once), label frame 1 shows and the gate key is bound. Gate off
// then gives switchMode(0, 0), which re-checks gate; that re-check's switchMode(0, 2) changes
// nothing.
void inputGRMeter::switchMode(int mode, int state)
{
    COnOffButton *own = mode == kCompMode ? onoff_comp : onoff_gate;
    COnOffButton *other = mode == kCompMode ? onoff_gate : onoff_comp;
    if (m_mode == mode) {
        if (state != kSwitchedOn)
            own->setChecked(true);
        return;
    }
    // Switching off a button that is not current changes nothing.
    if (state != kSwitchedOn)
        return;
    // The label's frame and the gain-reduction key: 0 compressor, 1 gate.
    const int source = mode == kCompMode ? 0 : 1;
    m_mode = mode;
    other->setChecked(false);
    own->setChecked(true);
    label_CompGr->setValue(source);
    // Rebinding stops each meter's old data and starts the new source on every frame.
    rebind(NSMeterCommon::s_gainReductionKeys.at(source));
}

void inputGRMeter::rebind(const QString &key)
{
    // Frame i is bound with channel i: frame 10 (meter 11) reads "0a" plus the key.
    NSMeterCommon::bindGainReductionMeters(memapi(), m_meterFrames, int(m_meterFrames.size()),
                                           [&key](int i) { return NSMeterCommon::meterAddress(i, key); });
}

void inputGRMeter::languageChange()
{
    setWindowTitle(tr("METER"));
    onoff_comp->setText(QString());
    onoff_gate->setText(QString());
}

inputGRMeterIEditorExtensions::inputGRMeterIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent,
                                                             const char *name)
    : inputGRMeter(parent, name), MeterPageExtensions(addOn, E_FAIL)
{
}

void inputGRMeterIEditorExtensions::bindPage(IMemAPI &api)
{
    api.MAPI_assignServer(this, 0);
    // Fader labels are bound before the mode switch; frame i's label shows input fader i.
    NSMeterCommon::bindFaderLabels(&api, this, m_meterFrames, NSMeterCommon::s_inputFaderKey);
    // m_mode is still compressor here, so this switch takes effect: the page starts in gate mode
    // with every meter on the gate key.
    habdle_meterModeGateChange(kSwitchedOn);
    postInitialize();
}

void inputGRMeterIEditorExtensions::handle_faderValueChange(int value, CSimpleNotifier *notifier)
{
    NSMeterCommon::showFaderLevel(m_api, value, notifier);
}

} // namespace NSInputGRMeter
