/*
 * Builds the Comp418 editor's two forms: SSComp with two channel panels stacked at y 0 and 200,
 * and SSCompSingle with one stereo panel; each form has two meter columns. buildPanel creates one
 * panel's dials, labels, toggles and an exclusive four-button meter selector. addressPanel binds
 * the panel's controls to consecutive kEffectParam numbers. connectSelectors routes each selector
 * button to a form slot that shows one of the three meters stacked on each column's rectangle. The
 * constructors run build, languageChange, resize, connectSelectors, then init, which checks the GR
 * button and shows the GR meters.
 */
#include "effects/sscs/sscs.h"

#include "effects/processor/processorcontrols.h"

#include "widgets/controls/cdial.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cradiobutton.h"
#include "widgets/formhelpers.h"
#include "widgets/graphs/cpixmapmeter.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLabel>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it runs from this file-scope function,
// reached through registerSSCompImages().
static void initSSCompImages() { Q_INIT_RESOURCE(kalo_sscs_images); }

namespace NSAddOnSSComp {

using NSFormHelpers::image;
using namespace NSAddOnEffect;

void registerSSCompImages() { initSSCompImages(); }

namespace {

// Display table ids of the gain-reduction, VU and off meters; kOffTable goes with the one-frame
// off picture.
constexpr int kVUTable = 1101;
constexpr int kGRTable = 1100;
constexpr int kOffTable = 0;

// Names of one panel's objects: `base` plus the panel's ending ("_1", "_2" or none).
QByteArray named(const char *base, const char *ending) { return QByteArray(base) + ending; }

// Three-frame picture toggle; noBackground, true for both SSComp panels and false for the stereo
// one, stops Qt painting the widget's system background.
COnOffButton *toggle(QWidget *form, const QByteArray &name, const QRect &r, const char *strip, bool noBackground)
{
    COnOffButton *b = formButton(form, name, r, strip, 3);
    if (noBackground)
        b->setAttribute(Qt::WA_NoSystemBackground);
    return b;
}

CLabelDisplay *label(QWidget *form, const QByteArray &name, const QRect &r)
{
    return formLabel(form, name, r, Qt::white, Qt::black);
}

// Off, pressed (tracking) and on pictures; at 29 px each, the four buttons fill the 116-px group
// box at y 0, 29, 58 and 87.
CRadioButton *radio(QWidget *box, const QByteArray &name, int y, const char *off, const char *down, const char *on)
{
    auto *r = new CRadioButton(box);
    r->setObjectName(QString::fromLatin1(name));
    r->setOffState(image(off));
    r->setTrackingState(image(down));
    r->setOnState(image(on));
    r->setGeometry(0, y, 29, 29);
    return r;
}

// Builds one panel at vertical offset `dy`; table ids in the order input, output, attack, release.
SSCompPanel buildPanel(QWidget *form, const char *ending, int dy, const char *backgroundStrip,
                       const std::array<int, 4> &tables, bool noBackground, const char *groupName)
{
    // The widgets are parented to the form; the returned struct only holds pointers, so copying it
    // into panels[] or panel keeps them valid.
    SSCompPanel p;
    p.background = new QLabel(form);
    p.background->setObjectName(QString::fromLatin1(dy == 0 ? "background" : "background_2"));
    p.background->setGeometry(0, dy, 530, 200);
    p.background->setPixmap(image(backgroundStrip));
    p.background->setScaledContents(true);
    // Only input, output, attack and release get tables from `tables`; the ratio dial has five
    // frames and table id 0.
    p.inputDial = formDial(form, named("sscmp_inputDial", ending), {38, 46 + dy, 49, 44}, "kalo_sscs_SSCompVo_Input.png", 51, tables[0]);
    p.ratioDial = formDial(form, named("sscmp_ratioDial", ending), {126, 46 + dy, 47, 49}, "kalo_sscs_SSCompVo_Ratio.png", 5, 0);
    p.attackDial = formDial(form, named("sscmp_attackDial", ending), {216, 50 + dy, 40, 40}, "kalo_sscs_SSCompVo_Attack.png", 51, tables[2]);
    p.releaseDial = formDial(form, named("sscmp_releaseDial", ending), {216, 124 + dy, 40, 40}, "kalo_sscs_SSCompVo_Release.png", 51, tables[3]);
    p.outputDial = formDial(form, named("sscmp_outputDial", ending), {38, 120 + dy, 49, 44}, "kalo_sscs_SSCompVo_Output.png", 51, tables[1]);
    p.autoToggle = toggle(form, named("sscmp_autoToggle", ending), {111, 124 + dy, 37, 58}, "kalo_sscs_SSCompSwitchAutoOff.png", noBackground);
    p.sideToggle = toggle(form, named("sscmp_sideToggle", ending), {160, 124 + dy, 37, 58}, "kalo_sscs_SSCompSwitchSideOff.png", noBackground);
    p.inputLabel = label(form, named("sscmp_inputLabel", ending), {43, 92 + dy, 36, 9});
    // x 43 on the first panel (dy 0), x 42 on any other.
    p.outputLabel = label(form, named("sscmp_outputLabel", ending), {dy == 0 ? 43 : 42, 166 + dy, 36, 9});
    p.attackLabel = label(form, named("sscmp_attackLabel", ending), {217, 92 + dy, 36, 9});
    p.releaseLabel = label(form, named("sscmp_releaseLabel", ending), {217, 166 + dy, 36, 9});
    // Qt's button group is no widget: a container holds the group's rectangle and its title.
    p.buttonGroupBox = new QWidget(form);
    p.buttonGroupBox->setObjectName(QString::fromLatin1(groupName));
    p.buttonGroupBox->setGeometry(478, 52 + dy, 29, 116);
    p.buttonGroupBox->setWindowTitle(QString::fromLatin1("buttonGroup3"));
    // Owned by the box; it keeps the four buttons exclusive.
    p.buttonGroup = new QButtonGroup(p.buttonGroupBox);
    p.buttonGroup->setObjectName(QString::fromLatin1(groupName));
    p.buttonGroup->setExclusive(true);
    p.grRadio = radio(p.buttonGroupBox, named("sscmp_GRRadio", ending), 0, "kalo_sscs_SSCompGROff.png",
                      "kalo_sscs_SSCompGRDown.png", "kalo_sscs_SSCompGROn.png");
    p.push10Radio = radio(p.buttonGroupBox, named("sscmp_Push_10Radio", ending), 29, "kalo_sscs_SSCompPush-6Off.png",
                          "kalo_sscs_SSCompPush-6Down.png", "kalo_sscs_SSCompPush-6On.png");
    p.push20Radio = radio(p.buttonGroupBox, named("sscmp_Push_20Radio", ending), 58, "kalo_sscs_SSCompPush-16Off.png",
                          "kalo_sscs_SSCompPush-16Down.png", "kalo_sscs_SSCompPush-16On.png");
    p.offRadio = radio(p.buttonGroupBox, named("sscmp_OffRadio", ending), 87, "kalo_sscs_SSCompOFFOff.png",
                       "kalo_sscs_SSCompOFFDown.png", "kalo_sscs_SSCompOFFOn.png");
    // Ids follow the selector order: 0 gain reduction, 1 Push 10, 2 Push 20, 3 off.
    int id = 0;
    for (CRadioButton *r : {p.grRadio, p.push10Radio, p.push20Radio, p.offRadio})
        p.buttonGroup->addButton(r, id++);
    // Each dial's textual value is shown without unit in its label; the ratio dial has no label.
    QObject::connect(p.inputDial, &CDial::textualValueChange, p.inputLabel, &CLabelDisplay::setTextNoUnit);
    QObject::connect(p.outputDial, &CDial::textualValueChange, p.outputLabel, &CLabelDisplay::setTextNoUnit);
    QObject::connect(p.attackDial, &CDial::textualValueChange, p.attackLabel, &CLabelDisplay::setTextNoUnit);
    QObject::connect(p.releaseDial, &CDial::textualValueChange, p.releaseLabel, &CLabelDisplay::setTextNoUnit);
    return p;
}

// Named addresses of one panel's controls; `first` is the parameter number of its input.
void addressPanel(const SSCompPanel &p, int first)
{
    // Consecutive from `first`: input, ratio, attack, release, output, auto, side; with first = 8,
    // the second channel's output dial is kEffectParam12 and its side toggle kEffectParam14.
    const auto address = [first](int offset) {
        return QString::fromLatin1("FEkEffect/kEffectParam%1").arg(first + offset);
    };
    p.inputDial->setNamedAddress(address(0));
    p.ratioDial->setNamedAddress(address(1));
    p.attackDial->setNamedAddress(address(2));
    p.releaseDial->setNamedAddress(address(3));
    p.outputDial->setNamedAddress(address(4));
    p.autoToggle->setNamedAddress(address(5));
    p.sideToggle->setNamedAddress(address(6));
}

// Each selector button's state change runs its slot: the button switched off reports first.
template <class Form>
void connectSelectors(Form *form, const SSCompPanel &p, void (Form::*gr)(), void (Form::*vu10)(),
                      void (Form::*vu20)(), void (Form::*off)())
{
    // The slots ignore toggled's bool, so they also run for the button going off; since it reports
    // first, the newly checked button's slot runs last and its meter stays shown, e.g. GR to Push
    // 10 runs VUGRMeter1Changed, then VU10Meter1Changed.
    QObject::connect(p.grRadio, &QAbstractButton::toggled, form, gr);
    QObject::connect(p.push10Radio, &QAbstractButton::toggled, form, vu10);
    QObject::connect(p.push20Radio, &QAbstractButton::toggled, form, vu20);
    QObject::connect(p.offRadio, &QAbstractButton::toggled, form, off);
}

// Points a VU meter at `address` and binds it to the form's unit when the form has a memory API.
void pointVU(NSAddOnEffect::ProcessorForm *form, CPixmapMeter *vu, const char *address)
{
    // Without a memory API only the address is set.
    vu->setNamedAddress(QString::fromLatin1(address));
    if (IMemAPI *api = form->memapi())
        api->MAPI_assignServer(vu, form->unit());
}

} // namespace

void SSCompMeters::show(CPixmapMeter *visible)
{
    // The three meters share one rectangle, so hiding the other two leaves only the chosen one;
    // visible is dereferenced and must not be null.
    for (CPixmapMeter *m : {gr, vu, off})
        if (m != visible)
            m->hide();
    visible->show();
}

SSComp::SSComp(QWidget *parent, const char *name, Qt::WindowFlags flags) : ProcessorForm(parent, name, flags)
{
    setFormFont(this);
    // Channel 1 at y 0 with tables −101 to −104, channel 2 at y 200 with −109 to −112.
    panels[0] = buildPanel(this, "_1", 0, "kalo_sscs_SSCompback_mono.png", {-101, -102, -103, -104}, true, "buttonGroup");
    panels[1] = buildPanel(this, "_2", 200, "kalo_sscs_SSCompback_mono.png", {-109, -110, -111, -112}, true, "buttonGroup_2");
    for (int c = 0; c < 2; ++c) {
        const char *ending = c == 0 ? "_1" : "_2";
        // Meters at y 75 and 275; the GR meter is 44 high and fixed at that size, the others 43.
        const int y = 75 + 200 * c;
        meters[c].gr = formMeter(this, named("sscmp_GRMeter", ending), {329, y, 127, 44}, "kalo_sscs_sscmp_VU_on.png", 52, kGRTable);
        meters[c].gr->setFixedSize(127, 44);
        meters[c].vu = formMeter(this, named("sscmp_VUMeter", ending), {329, y, 127, 43}, "kalo_sscs_sscmp_VU_on.png", 52, kVUTable);
        meters[c].off = formMeter(this, named("sscmp_OffMeter", ending), {329, y, 127, 43}, "kalo_sscs_sscmp_VU_off.png", 1, kOffTable);
    }
    // Addresses are bound before the selectors are connected and before init() picks the GR
    // meters.
    languageChange();
    // 530 × 400 holds the two 200-high panels.
    resize(QSize(530, 400).expandedTo(minimumSizeHint()));
    connectSelectors(this, panels[0], &SSComp::VUGRMeter1Changed, &SSComp::VU10Meter1Changed,
                     &SSComp::VU20Meter1Changed, &SSComp::VUMeter1Off);
    connectSelectors(this, panels[1], &SSComp::VUGRMeter2Changed, &SSComp::VU10Meter2Changed,
                     &SSComp::VU20Meter2Changed, &SSComp::VUMeter2Off);
    init();
}

void SSComp::init()
{
    setUnit(0);
    setFixedSize(size());
    for (const SSCompPanel &p : panels)
        p.grRadio->setChecked(true);
    // setChecked emits toggled only when the state changes, so the GR slots are called directly to
    // show the GR meters even if the buttons were already checked.
    VUGRMeter1Changed();
    VUGRMeter2Changed();
}

void SSComp::showVU(int channel, const char *address)
{
    // The VU meter is shown first, then re-pointed at the chosen meter address and bound to the
    // form's unit.
    meters[channel].show(meters[channel].vu);
    pointVU(this, meters[channel].vu, address);
}

// Push 10 reads kMeterVU1 and kMeterVU2, Push 20 reads kMeterVU3 and kMeterVU4, for channels 1 and
// 2; GR and off only switch the visible meter.
void SSComp::VU10Meter1Changed() { showVU(0, "FEkMeterEffectRaw/kMeterVU1"); }
void SSComp::VU10Meter2Changed() { showVU(1, "FEkMeterEffectRaw/kMeterVU2"); }
void SSComp::VU20Meter1Changed() { showVU(0, "FEkMeterEffectRaw/kMeterVU3"); }
void SSComp::VU20Meter2Changed() { showVU(1, "FEkMeterEffectRaw/kMeterVU4"); }
void SSComp::VUGRMeter1Changed() { meters[0].show(meters[0].gr); }
void SSComp::VUGRMeter2Changed() { meters[1].show(meters[1].gr); }
void SSComp::VUMeter1Off() { meters[0].show(meters[0].off); }
void SSComp::VUMeter2Off() { meters[1].show(meters[1].off); }

void SSComp::languageChange()
{
    setWindowTitle(QString::fromLatin1("Comp418"));
    // The GR addresses are set once here; only the VU addresses change with the selector.
    meters[0].gr->setNamedAddress(QString::fromLatin1("FEkMeterEffectRaw/kMeterGR1"));
    meters[1].gr->setNamedAddress(QString::fromLatin1("FEkMeterEffectRaw/kMeterGR2"));
    // Channel 1 takes parameters 1–7, channel 2 parameters 8–14.
    addressPanel(panels[0], 1);
    addressPanel(panels[1], 8);
}

SSCompSingle::SSCompSingle(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : ProcessorForm(parent, name, flags)
{
    setFormFont(this);
    // One panel with no name ending and a stereo background; attack and release take tables −104
    // and −105, and its toggles keep their system background.
    panel = buildPanel(this, "", 0, "kalo_sscs_SSCompback_stereo.png", {-101, -102, -104, -105}, false, "buttonGroup");
    for (int c = 0; c < 2; ++c) {
        const char *side = c == 0 ? "_L" : "_R";
        // Left column at y 44, right at y 118; the GR strip here is its own picture with 41
        // frames.
        const QRect r(329, c == 0 ? 44 : 118, 127, 43);
        meters[c].gr = formMeter(this, named("sscmp_GRMeter", side), r, "kalo_sscs_sscmp_VU_gr.png", 41, kGRTable);
        meters[c].vu = formMeter(this, named("sscmp_VUMeter", side), r, "kalo_sscs_sscmp_VU_on.png", 52, kVUTable);
        meters[c].off = formMeter(this, named("sscmp_OffMeter", side), r, "kalo_sscs_sscmp_VU_off.png", 1, kOffTable);
    }
    languageChange();
    // 530 × 203 for the single panel.
    resize(QSize(530, 203).expandedTo(minimumSizeHint()));
    connectSelectors(this, panel, &SSCompSingle::VUGRMeterChanged, &SSCompSingle::VU10MeterChanged,
                     &SSCompSingle::VU20MeterChanged, &SSCompSingle::VUMeterOff);
    init();
}

void SSCompSingle::init()
{
    setUnit(0);
    setFixedSize(size());
    // As in SSComp::init(), the direct call below covers a GR button that was already checked.
    panel.grRadio->setChecked(true);
    VUGRMeterChanged();
}

void SSCompSingle::showVU(const char *left, const char *right)
{
    // One selector drives both columns, so left and right switch together.
    for (SSCompMeters &m : meters)
        m.show(m.vu);
    // Left reads the first address, right the second, e.g. Push 20 gives kMeterVU3 and kMeterVU4.
    pointVU(this, meters[0].vu, left);
    pointVU(this, meters[1].vu, right);
}

void SSCompSingle::VU10MeterChanged() { showVU("FEkMeterEffectRaw/kMeterVU1", "FEkMeterEffectRaw/kMeterVU2"); }
void SSCompSingle::VU20MeterChanged() { showVU("FEkMeterEffectRaw/kMeterVU3", "FEkMeterEffectRaw/kMeterVU4"); }

void SSCompSingle::VUGRMeterChanged()
{
    for (SSCompMeters &m : meters)
        m.show(m.gr);
}

void SSCompSingle::VUMeterOff()
{
    for (SSCompMeters &m : meters)
        m.show(m.off);
}

void SSCompSingle::languageChange()
{
    setWindowTitle(QString::fromLatin1("Comp418s"));
    meters[0].gr->setNamedAddress(QString::fromLatin1("FEkMeterEffectRaw/kMeterGR1"));
    meters[1].gr->setNamedAddress(QString::fromLatin1("FEkMeterEffectRaw/kMeterGR2"));
    // The stereo panel uses parameters 1–7 only.
    addressPanel(panel, 1);
}

} // namespace NSAddOnSSComp
