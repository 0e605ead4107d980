// The Comp530 forms `ZUZ` and `VOZO`: their controls and parameters, the knee selector and the link.
#include "effects/comp530/comp530.h"

#include "effects/processor/processorcontrols.h"
#include "widgets/controls/cdial.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/statedisplaywidget.h"
#include "widgets/formhelpers.h"
#include "widgets/graphs/cpixmapmeter.h"

#include <QtWidgets/QLabel>

// Kept at global scope because Q_INIT_RESOURCE must not be expanded inside a namespace.
// registerComp530Images() forwards to it.
static void initComp530Images() { Q_INIT_RESOURCE(kalo_comp530_images); }

namespace NSAddOnComp530 {

using namespace NSAddOnEffect;
using NSFormHelpers::image;

void registerComp530Images() { initComp530Images(); }

namespace {

// Table id given to every gain-reduction and level meter of both forms.
constexpr int kMeterTable = 1110;
// Number of knee settings. nextKnee wraps modulo this, and the knee display has this many frames.
constexpr int kKnees = 3;
const QColor kLabelBack(44, 43, 40);
// Two-frame picture strip shared by every push button, both knee and link.
const char *const kKneeButtonStrip = "klo_zuz_ZUZ160SWKneeOn.png";

// For example, named("zuz_thresholdDial", "_2") gives "zuz_thresholdDial_2".
QByteArray named(const char *base, const char *ending) { return QByteArray(base) + ending; }

// A push button (not a toggle) with its two frames swapped.
COnOffButton *pushButton(QWidget *form, const QByteArray &name, const QRect &r)
{
    COnOffButton *b = formButton(form, name, r, kKneeButtonStrip, 2);
    // The swapped frames give the push button the inverse look of a toggle.
    b->setimagesSwapped(true);
    b->setCheckable(false);
    return b;
}

// The display shows the frame of the combined strip that its value selects, out of frames
// sub-pictures.
StateDisplayWidget *display(QWidget *form, const QByteArray &name, const QRect &r, const char *strip, int frames)
{
    auto *d = new StateDisplayWidget(form);
    d->setObjectName(QString::fromLatin1(name));
    d->setGeometry(r);
    d->setCombinedImage(image(strip));
    d->setnSubImages(frames);
    return d;
}

// Table ids in the order threshold, output, attack, release, ratio.
Comp530Strip buildStrip(QWidget *form, const char *ending, int dy, const char *backgroundStrip,
                        const std::array<int, 5> &tables)
{
    // dy shifts the strip down: 0 for the first channel, 60 for the second. ending is appended to
    // each control's object name. Tables are indexed by role, not by creation order, so output
    // uses tables[1] although its dial is made last.
    Comp530Strip s;
    s.background = new QLabel(form);
    // Only the strip at the top is named "background"; any other is "background_2".
    s.background->setObjectName(QString::fromLatin1(dy == 0 ? "background" : "background_2"));
    s.background->setGeometry(0, dy, 530, 60);
    s.background->setPixmap(image(backgroundStrip));
    const auto dial = [&](const char *base, int x, const char *strip, int table) {
        // Every dial is 39×32 with 51 frames, on the row 15 pixels below the strip's top.
        return formDial(form, named(base, ending), {x, 15 + dy, 39, 32}, strip, 51, table);
    };
    s.thresholdDial = dial("zuz_thresholdDial", 53, "klo_zuz_ZUZ160Vo_Threshold.png", tables[0]);
    s.attackDial = dial("zuz_attackDial", 176, "klo_zuz_ZUZ160Vo_Attack.png", tables[2]);
    s.releaseDial = dial("zuz_releaseDial", 227, "klo_zuz_ZUZ160Vo_Release.png", tables[3]);
    s.ratioDial = dial("zuz_ratioDial", 279, "klo_zuz_ZUZ160Vo_Ratio.png", tables[4]);
    s.outputDial = dial("zuz_outputDial", 327, "klo_zuz_ZUZ160Vo_OutPut.png", tables[1]);
    const auto label = [&](const char *base, int x, int width) {
        return formLabel(form, named(base, ending), {x, 47 + dy, width, 8}, Qt::white, kLabelBack);
    };
    s.thresholdLabel = label("zuz_thresholdLabel", 58, 30);
    s.attackLabel = label("zuz_attackLabel", 183, 25);
    s.releaseLabel = label("zuz_releaseLabel", 232, 30);
    s.ratioLabel = label("zuz_ratioLabel", 287, 25);
    s.outputLabel = label("zuz_outputLabel", 332, 30);
    // The leading underscore of ending is skipped: "_2" gives "stateDisplayWidget2", and an empty
    // ending gives "stateDisplayWidget".
    s.kneeDisplay = display(form, *ending ? "stateDisplayWidget" + QByteArray(ending + 1) : "stateDisplayWidget",
                            {141, 18 + dy, 11, 21}, "klo_zuz_zuz_kneeyellow.png", kKnees);
    s.kneeDisplay->setLineWidth(0);
    s.kneeButton = pushButton(form, named("zuz_swKneeButton", ending), {144, 41 + dy, 27, 16});
    s.kneeButton->setFixedSize(27, 16);
    s.kneeButton->setAttribute(Qt::WA_NoSystemBackground);
    s.grMeter = formMeter(form, named("zuzGRMeter", ending), {391, 16 + dy, 117, 7}, "klo_zuz_zuzMeter_GR.png", 20,
                          kMeterTable);
    // Each dial's text follows it into its label. Ratio alone uses setText, which keeps the unit;
    // the others drop it.
    QObject::connect(s.thresholdDial, &CDial::textualValueChange, s.thresholdLabel, &CLabelDisplay::setTextNoUnit);
    QObject::connect(s.attackDial, &CDial::textualValueChange, s.attackLabel, &CLabelDisplay::setTextNoUnit);
    QObject::connect(s.releaseDial, &CDial::textualValueChange, s.releaseLabel, &CLabelDisplay::setTextNoUnit);
    QObject::connect(s.ratioDial, &CDial::textualValueChange, s.ratioLabel, &CLabelDisplay::setText);
    QObject::connect(s.outputDial, &CDial::textualValueChange, s.outputLabel, &CLabelDisplay::setTextNoUnit);
    return s;
}

// Named addresses of one strip's controls; `first` is the parameter number of its threshold.
void addressStrip(const Comp530Strip &s, int first)
{
    // Parameters run first … first + 5 in the order threshold, knee, attack, release, ratio,
    // output. With first = 7 the output is parameter 12.
    const auto address = [first](int offset) {
        return QString::fromLatin1("FEkEffect/kEffectParam%1").arg(first + offset);
    };
    s.thresholdDial->setNamedAddress(address(0));
    s.kneeDisplay->setNamedAddress(address(1));
    s.attackDial->setNamedAddress(address(2));
    s.releaseDial->setNamedAddress(address(3));
    s.ratioDial->setNamedAddress(address(4));
    s.outputDial->setNamedAddress(address(5));
}

} // namespace

// Display value 2 gives 0, so the knee cycles 0 → 1 → 2 → 0.
int Comp530Strip::nextKnee() const { return (kneeDisplay->value() + 1) % kKnees; }

ZUZ::ZUZ(QWidget *parent, const char *name, Qt::WindowFlags flags) : ProcessorForm(parent, name, flags)
{
    setFormFont(this);
    // Channel 1 uses tables −101 … −105 and channel 2 uses −109 … −113. Both share the same
    // background picture and sit 60 pixels apart.
    strips[0] = buildStrip(this, "_1", 0, "klo_zuz_ZUZ160Back.png", {-101, -102, -103, -104, -105});
    strips[1] = buildStrip(this, "_2", 60, "klo_zuz_ZUZ160Back.png", {-109, -110, -111, -112, -113});
    for (int c = 0; c < 2; ++c) {
        const char *ending = c == 0 ? "" : "_2";
        const int dy = 60 * c;
        // LED names are "linkLED" and "linkLED_2", while the buttons and meters use "_1" and "_2".
        linkLEDs[c] = display(this, named("linkLED", ending), {106, 24 + dy, 9, 9}, "klo_zuz_ZUZ160LinkBlackLED.png", 2);
        linkLEDs[c]->setFixedSize(9, 9);
        linkButtons[c] = pushButton(this, named("zuz_swLinkButton", c == 0 ? "_1" : "_2"), {108, 41 + dy, 27, 16});
        levelMeters[c] = formMeter(this, named("zuzLvlMeter", c == 0 ? "_1" : "_2"), {391, 24 + dy, 117, 7},
                                   "klo_zuz_zuzMeter_Lvl.png", 20, kMeterTable);
    }
    // Addresses are bound before the signals are connected and init() runs.
    languageChange();
    resize(QSize(530, 120).expandedTo(minimumSizeHint()));
    connect(strips[0].kneeButton, &QAbstractButton::clicked, this, &ZUZ::kneeButtonPushed);
    connect(strips[1].kneeButton, &QAbstractButton::clicked, this, &ZUZ::kneeButton2Pushed);
    for (COnOffButton *b : linkButtons)
        connect(b, &QAbstractButton::clicked, this, &ZUZ::linkButtonPushed);
    init();
}

void ZUZ::init()
{
    setUnit(0);
    // The size reached by the resize above is frozen.
    setFixedSize(size());
    for (const Comp530Strip &s : strips)
        s.kneeDisplay->setValue(0);
    updateKneeDisplay(0);
    updateLinkDisplay(false);
}

void ZUZ::kneeButtonPushed() { updateKneeDisplay(strips[0].nextKnee()); }
void ZUZ::kneeButton2Pushed() { updateKneeDisplay2(strips[1].nextKnee()); }
void ZUZ::updateKneeDisplay(int knee) { strips[0].kneeDisplay->setValueFromData(knee); }
void ZUZ::updateKneeDisplay2(int knee) { strips[1].kneeDisplay->setValueFromData(knee); }

// The first LED decides the toggle: when it shows 0, link is written as 1.
void ZUZ::linkButtonPushed() { updateLinkDisplay(linkLEDs[0]->value() == 0); }

void ZUZ::updateLinkDisplay(bool linked)
{
    // Both LEDs are bound to parameter 13, so they always show the same state.
    for (StateDisplayWidget *led : linkLEDs)
        led->setValueFromData(linked ? 1 : 0);
}

void ZUZ::languageChange()
{
    setWindowTitle(QStringLiteral("Comp530"));
    // Channel 1 takes parameters 1 … 6, channel 2 takes 7 … 12, and 13 is the link shared by both
    // channels' LED and button.
    addressStrip(strips[0], 1);
    addressStrip(strips[1], 7);
    const QString link = QStringLiteral("FEkEffect/kEffectParam13");
    for (int c = 0; c < 2; ++c) {
        linkLEDs[c]->setNamedAddress(link);
        linkButtons[c]->setNamedAddress(link);
        levelMeters[c]->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU%1").arg(c + 1));
        // Channel c + 1 has meters VU<c+1> and GR<c+1>.
        strips[c].grMeter->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterGR%1").arg(c + 1));
    }
}

VOZO::VOZO(QWidget *parent, const char *name, Qt::WindowFlags flags) : ProcessorForm(parent, name, flags)
{
    setFormFont(this);
    // A single strip whose control names have no suffix, using the same tables as ZUZ's channel 1.
    strip = buildStrip(this, "", 0, "klo_zuz_ZUZ_background2.png", {-101, -102, -103, -104, -105});
    for (int c = 0; c < 2; ++c)
        levelMeters[c] = formMeter(this, c == 0 ? "zuzLvlMeter_L" : "zuzLvlMeter_R", {391, 24 + 8 * c, 117, 7},
                                   "klo_zuz_zuzMeter_Lvl.png", 20, kMeterTable);
    languageChange();
    resize(QSize(530, 60).expandedTo(minimumSizeHint()));
    connect(strip.kneeButton, &QAbstractButton::clicked, this, &VOZO::kneeButtonPushed);
    init();
}

// Unlike ZUZ::init, only the display is reset; no knee value is written.
void VOZO::init()
{
    setUnit(0);
    setFixedSize(size());
    strip.kneeDisplay->setValue(0);
}

void VOZO::kneeButtonPushed() { updateKneeDisplay(strip.nextKnee()); }
void VOZO::updateKneeDisplay(int knee) { strip.kneeDisplay->setValueFromData(knee); }

void VOZO::languageChange()
{
    setWindowTitle(QStringLiteral("Comp530s"));
    // The single strip takes parameters 1 … 6, with one gain-reduction meter and two VU meters.
    addressStrip(strip, 1);
    strip.grMeter->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterGR1"));
    levelMeters[0]->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU1"));
    levelMeters[1]->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU2"));
}

} // namespace NSAddOnComp530
