// The EQ733 form: its controls and parameters, the outer bands' filter types, the graph bar, the
// type switch and the flat sequence.
#include "effects/eq733/eq733.h"

#include "effects/processor/processorcontrols.h"
#include "widgets/controls/cdial.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/formhelpers.h"
#include "widgets/graphs/cpixmapmeter.h"
#include "widgets/graphs/cveqgraph.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QFrame>

// Kept at global scope because Q_INIT_RESOURCE must not be expanded inside a namespace.
// registerEQ733Images() forwards to it.
static void initEQ733Images() { Q_INIT_RESOURCE(kalo_eq733_images); }

namespace NSAddOnEQ733 {

using namespace NSAddOnEffect;
using NSFormHelpers::image;

void registerEQ733Images() { initEQ733Images(); }

namespace {

// Table id for both vertical level meters.
constexpr int kLevelMeterTable = 1130;
const QColor kLabelText(236, 236, 236);
const QColor kLabelBack(59, 80, 94);
// Also set as the background frame's button colour in the constructor.
const QColor kPanel(0x23, 0x30, 0x3A); // the background picture's colour

// The x of the bands' frequency dials and labels, band 1 to 6.
constexpr std::array<int, 6> kFreqX = {179, 236, 293, 350, 407, 464};
// Table ids indexed by band − 1: band 1 uses −118 and band 6 uses −122.
constexpr std::array<int, 6> kFreqTables = {-118, -102, -106, -110, -114, -122};
// Gain dial table ids, band 1 … 6. Each band's gain table is one above its frequency table.
constexpr std::array<int, 6> kGainTables = {-119, -103, -107, -111, -115, -123};
// Q dial table ids for bands 2 … 5 only. The outer bands have no Q dial.
constexpr std::array<int, 4> kQTables = {-101, -105, -109, -113};
// The x of the gain dials and of the frequency, Q and gain labels.
constexpr std::array<int, 6> kGainX = {175, 232, 289, 346, 403, 460};
// Label x positions per band. Frequency, Q and gain labels all share them.
constexpr std::array<int, 6> kLabelX = {175, 234, 290, 346, 404, 462};
// The switch picture for each band, band 1 … 6.
const char *const kSwitchImages[6] = {"kalo_eq733_VEQsw1redOff.png",    "kalo_eq733_VEQsw2orangeOff.png",
                                      "kalo_eq733_VEQsw3yellowOff.png", "kalo_eq733_VEQsw4greenOff.png",
                                      "kalo_eq733_VEQsw5blueOff.png",   "kalo_eq733_VEQsw6purpleOff.png"};

// Parameter numbers: band b (1 … 6) has frequency 4b − 2, gain 4b − 1 and switch 4b; bands 2 … 5
// have their Q at 4b − 3; the filter types of bands 1 and 6 are 1 and 21.
constexpr int freqParam(int band) { return 4 * band - 2; }
// Worked example for band 3: Q 9, frequency 10, gain 11, switch 12. Band 6 uses 22, 23 and 24.
// With the types at 1 and 21, and 25 … 27 below, every parameter 1 … 27 is bound.
constexpr int gainParam(int band) { return 4 * band - 1; }
constexpr int switchParam(int band) { return 4 * band; }
constexpr int qParam(int band) { return 4 * band - 3; }

// For example, address(21) gives "FEkEffect/kEffectParam21".
QString address(int param) { return QStringLiteral("FEkEffect/kEffectParam%1").arg(param); }
// For example, numbered("kalo_eq733_VEQVo_F", 3, ".png") gives "kalo_eq733_VEQVo_F3.png".
QByteArray numbered(const char *base, int n, const char *rest = "") { return base + QByteArray::number(n) + rest; }

CLabelDisplay *valueLabel(QWidget *parent, const QByteArray &name, int x, int y)
{
    // Every value label is 43×14 with light text on the blue label background.
    CLabelDisplay *l = formLabel(parent, name, {x, y, 43, 14}, kLabelText, kLabelBack);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

CDial *dial(QWidget *parent, const QByteArray &name, const QRect &r, const char *strip, int frames, int table)
{
    CDial *d = formDial(parent, name, r, strip, frames, table);
    // The minimum size keeps the dial from shrinking below its picture rectangle.
    d->setMinimumSize(r.size());
    return d;
}

COnOffButton *button(QWidget *parent, const char *name, const QRect &r, const char *strip, int frames, bool toggle)
{
    COnOffButton *b = formButton(parent, name, r, strip, frames);
    // A toggle is checkable; with toggle false the button acts as a push button.
    b->setCheckable(toggle);
    return b;
}

CPixmapMeter *levelMeter(QWidget *parent, const char *name, int x, const char *strip)
{
    // Vertical 11×75 meter at y 88, drawn from 12 column-arranged frames.
    CPixmapMeter *m = formMeter(parent, name, {x, 88, 11, 75}, strip, 12, kLevelMeterTable);
    m->setSubDirection(CPixmapMeter::ColImages);
    m->setFixedSize(11, 75);
    return m;
}

} // namespace

// Controls are made as children of backGround, not of the form, so they move and clip with the
// frame when the graph section collapses. In Qt, siblings created later are stacked above earlier
// ones, so the interleaved creation order below also sets which overlapping control draws on top.
EQ733::EQ733(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : ProcessorForm(parent, name ? name : "EQ733", flags)
{
    setFormFont(this);

    backGround = new QFrame(this);
    backGround->setObjectName(QStringLiteral("backGround"));
    // 530×400 is the expanded size. init() takes the collapsed height from it.
    backGround->setGeometry(0, 0, 530, 400);
    NSFormHelpers::setBackgroundPixmap(backGround, image("kalo_eq733_VEQBack.png"));
    backGround->setFrameShape(QFrame::StyledPanel);
    backGround->setFrameShadow(QFrame::Plain);
    // Round buttons draw their pictures over the button colour: the panel's.
    QPalette panel = backGround->palette();
    panel.setColor(QPalette::Button, kPanel);
    backGround->setPalette(panel);
    QWidget *bg = backGround;

    F6_Label = valueLabel(bg, "F6_Label", kLabelX[5], 95);
    F1_Label = valueLabel(bg, "F1_Label", kLabelX[0], 95);
    F2Label = valueLabel(bg, "F2Label", kLabelX[1], 95);
    F3_Label = valueLabel(bg, "F3_Label", kLabelX[2], 95);
    F4_Label = valueLabel(bg, "F4_Label", kLabelX[3], 95);
    F5_Label = valueLabel(bg, "F5_Label", kLabelX[4], 95);
    Q2Label = valueLabel(bg, "Q2Label", kLabelX[2], 51);
    Q3Label = valueLabel(bg, "Q3Label", kLabelX[3], 51);
    Q4Label = valueLabel(bg, "Q4Label", kLabelX[4], 51);
    Q1Label = valueLabel(bg, "Q1Label", kLabelX[1], 51);
    // Q dials belong to bands 2 … 5: k = 0 gives volumeDialQ1 at band 2's x, with picture
    // VEQVo_Q2.png and table −101.
    for (int k = 0; k < 4; ++k)
        volumeDialQ[k] = dial(bg, numbered("volumeDialQ", k + 1), {kFreqX[k + 1], 16, 35, 35},
                              numbered("kalo_eq733_VEQVo_Q", k + 2, ".png").constData(), 51, kQTables[k]);
    const auto freqDial = [&](int band) {
        // Band b fills index b − 1, so band 1's dial, made later after the graph, still lands in
        // volumeDialF[0].
        volumeDialF[band - 1] = dial(bg, numbered("volumeDialF", band), {kFreqX[band - 1], 63, 35, 35},
                                     numbered("kalo_eq733_VEQVo_F", band, ".png").constData(), 51, kFreqTables[band - 1]);
    };
    freqDial(6);
    for (int band = 2; band <= 5; ++band)
        freqDial(band);
    // frames is 51 for inner bands and 52 for the outer two, whose extra frame is their disabled
    // picture.
    const auto gainDial = [&](int band, int frames) {
        volumeDialG[band - 1] = dial(bg, numbered("volumeDialG", band), {kGainX[band - 1], 110, 43, 42},
                                     numbered("kalo_eq733_VEQVo_G", band, ".png").constData(), frames, kGainTables[band - 1]);
    };
    for (int band = 2; band <= 5; ++band)
        gainDial(band, 51);
    // Input and output volume dials, on tables −125 and −126, are bound to parameters 25 and 26.
    volumeDialL = dial(bg, "volumeDialL", {20, 104, 43, 43}, "kalo_eq733_VEQVolumeDial.png", 51, -125);
    volumeDialR = dial(bg, "volumeDialR", {115, 104, 43, 43}, "kalo_eq733_VEQVolumeDial.png", 51, -126);
    // The low- and high-cut type selectors have 4 frames and table 0. Their value drives the
    // graph's band 1 and 6 status and whether those bands' gain dials are enabled.
    volumeDialLC = dial(bg, "volumeDialLC", {174, 17, 45, 43}, "kalo_eq733_VEQVo_LC.png", 4, 0);
    volumeDialHC = dial(bg, "volumeDialHC", {459, 17, 45, 43}, "kalo_eq733_VEQVo_HC.png", 4, 0);
    VEQGraphBG = new CVEQGraph(bg, "VEQGraphBG");
    VEQGraphBG->setGeometry(9, 197, 512, 179);
    VEQGraphBG->setPixmap(image("kalo_eq733_VEQGraphbackground.png"));
    // The graph paints every pixel itself, so Qt skips erasing behind it.
    VEQGraphBG->setAttribute(Qt::WA_OpaquePaintEvent);
    VEQGraphBG->setAlignment(Qt::AlignTop);
    freqDial(1);
    LevelMeterR = levelMeter(bg, "LevelMeterR", 98, "kalo_eq733_VEQLevelMeter_R.png");
    LevelMeterL = levelMeter(bg, "LevelMeterL", 87, "kalo_eq733_VEQLevelMeter_L.png");
    for (int band = 1; band <= 6; ++band)
        GLabel[band - 1] = valueLabel(bg, numbered("G", band, "Label"), kLabelX[band - 1], 150);
    const auto bandSwitch = [&](int band) {
        swToggle[band - 1] = button(bg, numbered("sw", band, "Toggle").constData(),
                                    {kFreqX[band - 1] + 8, 164, 23, 23}, kSwitchImages[band - 1], 4, true);
    };
    for (int band = 2; band <= 6; ++band)
        bandSwitch(band);
    volOutLabel = valueLabel(bg, "volOutLabel", 120, 150);
    typeToggle = button(bg, "typeToggle", {110, 58, 32, 19}, "kalo_eq733_VEQTypeSWOn.png", 2, false);
    typeToggle->setMinimumSize(32, 19);
    driveCleanToggle = button(bg, "driveCleanToggle", {31, 47, 64, 29}, "kalo_eq733_VEQTypeLEDOn.png", 2, true);
    driveCleanToggle->setMinimumSize(64, 29);
    volInLabel = valueLabel(bg, "volInLabel", 20, 150);
    bandSwitch(1);
    closeBarLabel = new CHotspotLabel(bg);
    closeBarLabel->setObjectName(QStringLiteral("closeBarLabel"));
    closeBarLabel->setGeometry(0, 380, 530, 20);
    // The label draws its picture as its face.
    closeBarLabel->setcombinedImage(image("kalo_eq733_veqClosedBar.png"));
    closeBarLabel->setPixmap(image("kalo_eq733_veqClosedBar.png"));
    // Only the 128-pixel-wide middle of the bar, clicked with the left button, raises
    // hotspotClicked, which collapses or expands the graph.
    closeBarLabel->setHotSpot({200, 0, 128, 20});
    closeBarLabel->setHotButtons(Qt::LeftButton);
    flatToggle = button(bg, "flatToggle", {152, 166, 18, 18}, "kalo_eq733_VEQFlatSWOn.png", 2, false);
    flatToggle->setimagesSwapped(true);
    // The button's own undo is off. startFlatSeq pushes a single undo object for all parameters
    // instead.
    flatToggle->setUndoEnable(false);
    gainDial(6, 52);
    gainDial(1, 52);
    for (CDial *outer : {volumeDialG[0], volumeDialG[5]})
        outer->setdisabledImageIndex(51);
    volumeDialG[0]->setMaximumSize(43, 42);
    // Zoom buttons are children of the form itself, placed over the graph's corner;
    // translateControls hides them with the graph.
    zoomInButton = button(this, "zoomInButton", {490, 203, 21, 11}, "kalo_eq733_VEQZoomInOff.png", 2, false);
    zoomOutButton = button(this, "zoomOutButton", {466, 203, 21, 11}, "kalo_eq733_VEQZoomOutOff.png", 2, false);

    // Addresses are bound and the size is settled before signals are connected, and init() runs
    // last.
    languageChange();
    resize(QSize(530, 400).expandedTo(minimumSizeHint()));

    const std::array<CLabelDisplay *, 6> freqLabels = {F1_Label, F2Label, F3_Label, F4_Label, F5_Label, F6_Label};
    const std::array<CLabelDisplay *, 4> qLabels = {Q1Label, Q2Label, Q3Label, Q4Label};
    for (int b = 0; b < 6; ++b) {
        connect(volumeDialG[b], &CDial::textualValueChange, GLabel[b], &CLabelDisplay::setText);
        connect(volumeDialF[b], &CDial::textualValueChange, freqLabels[b], &CLabelDisplay::setText);
    }
    for (int k = 0; k < 4; ++k)
        connect(volumeDialQ[k], &CDial::textualValueChange, qLabels[k], &CLabelDisplay::setText);
    connect(volumeDialL, &CDial::textualValueChange, volInLabel, &CLabelDisplay::setText);
    connect(volumeDialR, &CDial::textualValueChange, volOutLabel, &CLabelDisplay::setText);
    // Zoom reacts on press, not on release.
    connect(zoomInButton, &QAbstractButton::pressed, VEQGraphBG, &CVEQGraph::doZoomIn);
    connect(zoomOutButton, &QAbstractButton::pressed, VEQGraphBG, &CVEQGraph::doZoomOut);
    connect(volumeDialLC, &QAbstractSlider::valueChanged, VEQGraphBG, &CVEQGraph::setG1Status);
    connect(volumeDialHC, &QAbstractSlider::valueChanged, VEQGraphBG, &CVEQGraph::setG6Status);
    connect(closeBarLabel, &CHotspotLabel::hotspotClicked, this, &EQ733::handleCloseBar);
    // Press starts the flat sequence: undo object, flat graph, and the repeat timer. A click, or a
    // left-button release caught by the event filter, stops the timer. Holding past kFlatRepeatMs
    // makes the timer call the graph's doDefault until release.
    connect(flatToggle, &QAbstractButton::pressed, this, &EQ733::startFlatSeq);
    connect(flatToggle, &QAbstractButton::clicked, this, &EQ733::resetFlatTimer);
    flatToggle->installEventFilter(this);
    connect(typeToggle, &QAbstractButton::clicked, this, &EQ733::typeButtonPushed);
    connect(volumeDialLC, &QAbstractSlider::valueChanged, this, &EQ733::handleChageLowFilterType);
    connect(volumeDialHC, &QAbstractSlider::valueChanged, this, &EQ733::handleChangeHighFilterType);
    // The unit's assignment sets a dial's first value while its signals are blocked, so
    // valueChanged misses it; the memory's report of the value that follows brings it.
    for (CDial *type : {volumeDialLC, volumeDialHC}) {
        // The same wiring serves both selectors; low picks the band 1 slots and the other gets the
        // band 6 ones.
        const bool low = type == volumeDialLC;
        connect(type, &CDial::memoryAPIValueChange, VEQGraphBG, low ? &CVEQGraph::setG1Status : &CVEQGraph::setG6Status);
        connect(type, &CDial::memoryAPIValueChange, this,
                low ? &EQ733::handleChageLowFilterType : &EQ733::handleChangeHighFilterType);
    }
    init();
}

void EQ733::init()
{
    setUnit(0);
    // The timer is made here, so init() must run only once per form.
    m_flatTimer = new QTimer(this);
    m_flatTimer->setObjectName(QStringLiteral("flatTimer"));
    connect(m_flatTimer, &QTimer::timeout, VEQGraphBG, &CVEQGraph::doDefault);
    // The expanded height is the height reached in the constructor. The collapsed one is
    // kGraphSection shorter.
    m_expandedHeight = m_currentHeight = height();
    m_collapsedHeight = m_expandedHeight - kGraphSection;
    // m_controlsPlaced = 1 records that the bar and background already match the m_collapsed
    // state.
    m_controlsPlaced = 1;
    m_collapsed = 0;
    updateSize();
}

void EQ733::updateSize()
{
    m_currentHeight = m_collapsed ? m_collapsedHeight : m_expandedHeight;
    // A fixed size stops the user from resizing between the two heights.
    setFixedSize(width(), m_currentHeight);
}

void EQ733::handleCloseBar()
{
    m_collapsed = !m_collapsed;
    // Clearing the flag lets translateControls shift the bar and background once for this change.
    m_controlsPlaced = 0;
    translateControls();
    updateSize();
}

void EQ733::setBarStatus(bool collapsed)
{
    // Returning on an unchanged state keeps the shift from being applied twice.
    if (collapsed == barStatus())
        return;
    m_controlsPlaced = 0;
    m_collapsed = collapsed;
    translateControls();
    updateSize();
}

void EQ733::translateControls()
{
    // Collapsing moves the bar up and shrinks the background by kGraphSection; expanding reverses
    // it.
    const int shift = m_collapsed ? -kGraphSection : kGraphSection;
    // The move runs only while the flag is clear and the flag is then set, so a repeat call
    // changes visibility alone.
    if (!m_controlsPlaced) {
        closeBarLabel->move(closeBarLabel->x(), closeBarLabel->y() + shift);
        backGround->setFixedHeight(backGround->height() + shift);
    }
    for (QWidget *graphPart : std::initializer_list<QWidget *>{VEQGraphBG, zoomInButton, zoomOutButton})
        graphPart->setVisible(!m_collapsed);
    m_controlsPlaced = 1;
}

void EQ733::setFlatTimer()
{
    // A running timer is left alone, so repeated presses do not push back its next timeout.
    if (!m_flatTimer->isActive())
        m_flatTimer->start(kFlatRepeatMs);
}

void EQ733::resetFlatTimer() { m_flatTimer->stop(); }

bool EQ733::eventFilter(QObject *watched, QEvent *event)
{
    // A left-button release on the flat button stops the repeat. The event is then passed to the
    // base filter rather than swallowed.
    if (watched == flatToggle && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        resetFlatTimer();
    return ProcessorForm::eventFilter(watched, event);
}

void EQ733::hideEvent(QHideEvent *event)
{
    // Hiding the form stops the repeat, so doDefault does not keep firing unseen.
    resetFlatTimer();
    ProcessorForm::hideEvent(event);
}

// Type 0 or 1 is a filter without gain: the band's gain dial shows its disabled frame and its label
// goes away.
void EQ733::handleChageLowFilterType(int type)
{
    volumeDialG[0]->setEnabled(type > 1);
    GLabel[0]->setEnabled(type > 1);
    GLabel[0]->setVisible(type > 1);
}

// Same rule as the low filter, for band 6's gain dial and label.
void EQ733::handleChangeHighFilterType(int type)
{
    volumeDialG[5]->setEnabled(type > 1);
    GLabel[5]->setEnabled(type > 1);
    GLabel[5]->setVisible(type > 1);
}

void EQ733::startFlatSeq()
{
    // Without an API, nothing is saved for undo, but the graph is still flattened and the timer
    // started.
    if (IMemAPI *api = memapi()) {
        // One undo step holding all 27 parameters as they are before the press; the graph stands
        // for the bands' frequencies and gains.
        std::vector<TMemProxy *> proxies = {volumeDialLC};
        proxies.insert(proxies.end(), volumeDialQ.begin(), volumeDialQ.end());
        proxies.push_back(volumeDialHC);
        proxies.insert(proxies.end(), swToggle.begin(), swToggle.end());
        proxies.insert(proxies.end(), {volumeDialL, volumeDialR, typeToggle, VEQGraphBG});
        // The buffer is filled through the stream, closed, and handed to MAPI_pushUndoObject.
        auto *buffer = new QBuffer;
        buffer->open(QIODevice::WriteOnly);
        QDataStream stream(buffer);
        for (TMemProxy *proxy : proxies)
            proxy->copyParameters(stream, 0);
        buffer->close();
        api->MAPI_pushUndoObject(buffer);
    }
    VEQGraphBG->doFlat();
    setFlatTimer();
}

void EQ733::typeButtonPushed()
{
    // The opposite of the drive/clean state is written through driveCleanToggle: when it is
    // checked, kOff is sent.
    updateTypeDisplay(driveCleanToggle->isChecked() ? COnOffButton::kOff : COnOffButton::kOn);
}

void EQ733::updateTypeDisplay(int state) { driveCleanToggle->handleStateChanged(state); }

void EQ733::languageChange()
{
    setWindowTitle(QStringLiteral("Equalizer733"));
    // Every picture button has its text cleared so only its picture shows.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             swToggle[0], swToggle[1], swToggle[2], swToggle[3], swToggle[4], swToggle[5], typeToggle,
             driveCleanToggle, flatToggle, zoomInButton, zoomOutButton})
        b->setText(QString());
    for (CPixmapMeter *m : {LevelMeterL, LevelMeterR})
        m->setBoundList(QString());
    volumeDialLC->setNamedAddress(address(1));
    volumeDialHC->setNamedAddress(address(21));
    for (int band = 1; band <= 6; ++band) {
        volumeDialF[band - 1]->setNamedAddress(address(freqParam(band)));
        volumeDialG[band - 1]->setNamedAddress(address(gainParam(band)));
        swToggle[band - 1]->setNamedAddress(address(switchParam(band)));
    }
    for (int band = 2; band <= 5; ++band)
        volumeDialQ[band - 2]->setNamedAddress(address(qParam(band)));
    volumeDialL->setNamedAddress(address(25));
    volumeDialR->setNamedAddress(address(26));
    typeToggle->setNamedAddress(address(27));
    // Both type controls are bound to parameter 27, so the switch and its LED follow one value.
    driveCleanToggle->setNamedAddress(address(27));
    // The graph is bound to the whole effect rather than one parameter, since it shows all bands.
    VEQGraphBG->setNamedAddress(QStringLiteral("FEkEffect"));
    LevelMeterL->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU1"));
    LevelMeterR->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU2"));
}

} // namespace NSAddOnEQ733
