// The Reeltone tape deck's form: construction, tape-type views, record layout and meter points.
#include "effects/reeltone/reeltone.h"

#include "widgets/controls/cdial.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cmoviewidget.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpixmapswitcher.h"
#include "widgets/controls/cpulldownmenu.h"
#include "widgets/formhelpers.h"
#include "widgets/graphs/cpixmapmeter.h"

#include <QtGui/QFont>
#include <QtWidgets/QFrame>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the resource is initialised from this
// file-scope function and the namespaced registerReeltoneImages below only forwards to it.
static void initReeltoneImages() { Q_INIT_RESOURCE(kalo_rltn_images); }

namespace NSAddOnReeltone {

using NSFormHelpers::image;

void registerReeltoneImages() { initReeltoneImages(); }

const char *const kVUImages[12] = {
    "kalo_rltn_ZQVuMeter1_1.png", "kalo_rltn_ZQVuMeter1_2.png", "kalo_rltn_ZQVuMeter1_3.png",
    "kalo_rltn_ZQVuMeter1_4.png", "kalo_rltn_ZQVuMeter2_1.png", "kalo_rltn_ZQVuMeter2_2.png",
    "kalo_rltn_ZQVuMeter2_3.png", "kalo_rltn_ZQVuMeter2_4.png", "kalo_rltn_ZQswiss70_nr_left.png",
    "kalo_rltn_ZQcomb_r_left.png", "kalo_rltn_ZQswiss70_nr_right.png", "kalo_rltn_ZQcomb_r_right.png"};

namespace {

// One per TapeType value, Swiss70 through America70; it sets the frame count of each deck and tape
// menu and the column count of the dials, level meters and make-up switch.
constexpr int kTapeTypes = 4;
// Both VU meters share this meter table and both level meters share the next one.
constexpr int kVUTable = 1121;
constexpr int kLevelTable = 1120;

// The strip holds kTapeTypes columns of 51 frames, so updateLeftView or updateRightView can pick a
// column by tape type while the dial's value picks the frame within it.
CDial *dial(QWidget *parent, const char *name, const QRect &r, const char *strip, int table)
{
    auto *d = new CDial(parent, name);
    d->setGeometry(r);
    d->setCombinedImage(image(strip));
    d->setnSubImages(51);
    d->setnImageCategories(kTapeTypes);
    d->setTableId(table);
    d->setFocusPolicy(Qt::ClickFocus);
    return d;
}

// The VU meters are built with one column and get a whole new strip per tape type in
// updateVUControls, while the level meters carry all tape types as columns and only switch column.
CPixmapMeter *meter(QWidget *parent, const char *name, const QRect &r, const char *strip, int frames,
                    int categories, int table)
{
    auto *m = new CPixmapMeter(parent, name);
    m->setGeometry(r);
    m->setCombinedImage(image(strip));
    m->setnSubImages(frames);
    m->setnImageCategories(categories);
    m->setMeterTableId(table);
    return m;
}

CLabelDisplay *label(QWidget *parent, const char *name, const QRect &r)
{
    auto *l = new CLabelDisplay(parent, name);
    l->setGeometry(r);
    l->setLineWidth(0);
    NSFormHelpers::setColours(l, Qt::white, Qt::black);
    l->setAutoFillBackground(true);
    return l;
}

// `categories` image columns of two frames; `bound` buttons show no tracking image.
COnOffButton *toggle(QWidget *parent, const char *name, const QRect &r, const char *strip, int categories,
                     bool swapped, bool bound)
{
    auto *b = new COnOffButton(parent, name);
    b->setGeometry(r);
    b->setCombinedImage(image(strip));
    b->setnSubImages(2);
    b->setnImageCategories(categories);
    b->setimagesSwapped(swapped);
    if (bound)
        b->setUseTrackingImage(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAttribute(Qt::WA_NoSystemBackground);
    b->setText(QString());
    return b;
}

// One frame per tape type in a single column, so setCurrentImage(t) with t from 0 to 3 shows that
// deck's picture.
CPixmapSwitcher *deck(QWidget *parent, const char *name, const QRect &r, const char *strip)
{
    auto *s = new CPixmapSwitcher(parent, name);
    s->setGeometry(r);
    s->setCombinedImage(image(strip));
    s->setnSubImages(kTapeTypes);
    s->setnImageCategories(1);
    return s;
}

// Four items, one per tape type; languageChange gives their labels in TapeType order, so a menu
// index is a tape type.
CPullDownMenu *tapeMenu(QWidget *parent, const char *name, const QRect &r)
{
    auto *m = new CPullDownMenu(parent, name);
    m->setGeometry(r);
    m->setCombinedImage(image("kalo_rltn_ZQPDMenuSwiss70.png"));
    m->setnSubImages(kTapeTypes);
    m->setUndoEnable(true);
    return m;
}

// The unsigned cast turns a negative t into a huge value, so only 0 (Swiss70) and 1 (Swiss78) are
// red and, for example, t = -1 or 2 gives white.
QColor labelColour(int t) { return unsigned(t) <= unsigned(Reeltone::Swiss78) ? QColor(255, 0, 0) : QColor(255, 255, 255); }

} // namespace

Reeltone::Reeltone(QWidget *parent, const char *name, Qt::WindowFlags flags) : ProcessorForm(parent, name, flags)
{
    QFont f = font();
    f.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    setFont(f);

    // Every control is a child of this frame, which carries the background picture; the form is
    // later fixed at this 530 × 270 size in init.
    container = new QFrame(this);
    container->setObjectName(QStringLiteral("container"));
    container->setGeometry(0, 0, 530, 270);
    NSFormHelpers::setBackgroundPixmap(container, image("kalo_rltn_ZQBack.png"));
    container->setFrameShape(QFrame::NoFrame);
    container->setFrameShadow(QFrame::Plain);
    container->setLineWidth(0);

    // The left and right deck strips start at their no-record entries (8 and 10); handleRecord
    // swaps them for 9 and 11.
    leftPixmapSwitcher = deck(container, "leftPixmapSwitcher", {25, 23, 318, 177}, kVUImages[8]);
    rightPixmapSwitcher = deck(container, "rightPixmapSwitcher", {343, 23, 164, 177}, kVUImages[10]);
    rightPixmapSwitcher->setMinimumSize(164, 177);
    rightPixmapSwitcher->setAttribute(Qt::WA_NoSystemBackground);
    leftPullDownMenu = tapeMenu(container, "leftPullDownMenu", {110, 6, 68, 12});
    rightPullDownMenu = tapeMenu(container, "rightPullDownMenu", {350, 6, 68, 12});

    farLeftDial = dial(container, "farLeftDial", {46, 82, 59, 48}, "kalo_rltn_ZQVoB_L.png", -105);
    leftTopDial = dial(container, "leftTopDial", {117, 54, 47, 43}, "kalo_rltn_ZQVoS_LHigh.png", -109);
    bottomLeftDial = dial(container, "bottomLeftDial", {117, 129, 47, 43}, "kalo_rltn_ZQVoS_LBias.png", -113);
    farRightDial = dial(container, "farRightDial", {427, 83, 59, 48}, "kalo_rltn_ZQVoB_R.png", -106);
    rightTopDial = dial(container, "rightTopDial", {368, 54, 47, 43}, "kalo_rltn_ZQVoS_RHigh.png", -110);
    lowDial = dial(container, "lowDial", {368, 126, 47, 43}, "kalo_rltn_ZQVoS_RLow.png", -114);
    // The VU-adjust dial sits in the space of the lower meter pair and is only visible in
    // VU-adjust mode.
    vuAdjustDial = dial(container, "vuAdjustDial", {243, 126, 47, 43}, "kalo_rltn_ZQVoS_VUad.png", -10);

    VuMeter1 = meter(container, "VuMeter1", {205, 55, 118, 47}, kVUImages[0], 60, 1, kVUTable);
    VuMeter2 = meter(container, "VuMeter2", {205, 134, 118, 59}, kVUImages[4], 60, 1, kVUTable);
    LevelMeter1 = meter(container, "LevelMeter1", {205, 47, 119, 7}, "kalo_rltn_ZQLevelMeter1_1.png", 18,
                        kTapeTypes, kLevelTable);
    LevelMeter2 = meter(container, "LevelMeter2", {202, 102, 127, 32}, "kalo_rltn_ZQLevelMeter2_1.png", 18,
                        kTapeTypes, kLevelTable);

    lHighDisplay = label(container, "lHighDisplay", {123, 99, 36, 11});
    lHighDisplay_2_2 = label(container, "lHighDisplay_2_2", {56, 135, 42, 11});
    lHighDisplay_2 = label(container, "lHighDisplay_2", {123, 171, 36, 11});
    lHighDisplay_2_2_2_2_2 = label(container, "lHighDisplay_2_2_2_2_2", {374, 99, 36, 11});
    lHighDisplay_2_2_2_2_2_2 = label(container, "lHighDisplay_2_2_2_2_2_2", {436, 135, 42, 11});
    lHighDisplay_2_2_2_2 = label(container, "lHighDisplay_2_2_2_2", {375, 171, 36, 11});
    lHighDisplay_2_2_2 = label(container, "lHighDisplay_2_2_2", {249, 171, 36, 11});

    tapeMovie = new CMovieWidget(container, "tapeMovie");
    tapeMovie->setGeometry(0, 209, 530, 37);
    tapeMovie->setAttribute(Qt::WA_NoSystemBackground);

    recordToggleControl = toggle(container, "recordToggleControl", {250, 7, 28, 15}, "kalo_rltn_ZQrecordOff.png", 1, true, true);
    speedToggleControl = toggle(container, "speedToggleControl", {284, 254, 58, 15}, "kalo_rltn_ZQspeedOff.png", 1, true, true);
    oldNewToggleControl = toggle(container, "oldNewToggleControl", {427, 254, 70, 15}, "kalo_rltn_ZQoldNewOff.png", 1, true, true);
    MakeUpToggle = toggle(container, "MakeUpToggle", {49, 169, 52, 11}, "kalo_rltn_ZQMUSwiss70Off.png", kTapeTypes, false, true);
    vuAdjustToggle = toggle(container, "vuAdjustToggle", {34, 254, 11, 11}, "kalo_rltn_ZQvuAdjustOff.png", 1, false, false);

    // Control addresses and menu items are set here, before the connections, so filling the menus
    // does not reach setLeftImage or setRightImage.
    languageChange();
    resize(QSize(530, 270).expandedTo(minimumSizeHint()));

    // The switchers are connected before the other receivers of the same signal, so they hold the
    // new frame when those slots run; updateVUControls reads the leading switcher's frame after
    // the emit.
    connect(this, &Reeltone::updateLeftView, leftPixmapSwitcher, &CPixmapSwitcher::setCurrentImage);
    connect(this, &Reeltone::updateRightView, rightPixmapSwitcher, &CPixmapSwitcher::setCurrentImage);
    // Feeding the view signals back into the menus keeps each menu's shown item in step when the
    // type is set from code, as in setCurrentImage.
    connect(this, &Reeltone::updateLeftView, leftPullDownMenu, &CPullDownMenu::indexChanged);
    connect(this, &Reeltone::updateRightView, rightPullDownMenu, &CPullDownMenu::indexChanged);
    connect(leftTopDial, &CDial::textualValueChange, lHighDisplay, &CLabelDisplay::setTextNoUnit);
    for (CDial *d : {bottomLeftDial, farLeftDial, leftTopDial})
        connect(this, &Reeltone::updateLeftView, d, &CDial::setCurrentImage);
    for (CDial *d : {farRightDial, rightTopDial, lowDial})
        connect(this, &Reeltone::updateRightView, d, &CDial::setCurrentImage);
    // The VU-adjust dial follows the left deck here, and updateVUControls then sets it again from
    // the leading deck.
    connect(this, &Reeltone::updateLeftView, vuAdjustDial, &CDial::setCurrentImage);
    connect(recordToggleControl, &QAbstractButton::toggled, this, &Reeltone::handleRecord);
    connect(leftPullDownMenu, &CPullDownMenu::valueChanged, this, &Reeltone::setLeftImage);
    connect(rightPullDownMenu, &CPullDownMenu::valueChanged, this, &Reeltone::setRightImage);
    connect(vuAdjustToggle, &QAbstractButton::clicked, this, &Reeltone::doVUChange);
    connect(oldNewToggleControl, &QAbstractButton::toggled, tapeMovie, &CMovieWidget::toggleMovie);
    connect(speedToggleControl, &QAbstractButton::toggled, tapeMovie, &CMovieWidget::playBackSpeed);
    connect(farLeftDial, &CDial::textualValueChange, lHighDisplay_2_2, &CLabelDisplay::setTextNoUnit);
    connect(bottomLeftDial, &CDial::textualValueChange, lHighDisplay_2, &CLabelDisplay::setText);
    connect(rightTopDial, &CDial::textualValueChange, lHighDisplay_2_2_2_2_2, &CLabelDisplay::setTextNoUnit);
    connect(farRightDial, &CDial::textualValueChange, lHighDisplay_2_2_2_2_2_2, &CLabelDisplay::setTextNoUnit);
    connect(vuAdjustDial, &CDial::textualValueChange, lHighDisplay_2_2_2, &CLabelDisplay::setText);
    connect(lowDial, &CDial::textualValueChange, lHighDisplay_2_2_2_2, &CLabelDisplay::setTextNoUnit);
    init();
}

void Reeltone::init()
{
    setUnit(0);
    // The size from the constructor's resize becomes the fixed size.
    setFixedSize(size());
    // Reset before setCurrentImage because updateVUControls reads it to choose between the knob
    // and the lower meters.
    m_vuAdjustMode = 0;
    // setCurrentImage does not touch the stored tape types or the label colours, so the types are
    // stored at the end of init.
    setCurrentImage(Swiss78);
    for (COnOffButton *b : {recordToggleControl, oldNewToggleControl, speedToggleControl})
        b->setChecked(false);
    m_record = 0;
    // Mode 0 points the level meters at the playback meter points, the same ones languageChange
    // gave them.
    meterModeChange(0);
    m_rightTapeType = Swiss78;
    m_leftTapeType = Swiss78;
}

bool Reeltone::playbackSpeed() { return speedToggleControl->isChecked(); }

bool Reeltone::setCurrentImage(int t)
{
    // Both emits come first so the switchers already show t when updateVUControls reads the
    // leading one.
    emit updateLeftView(t);
    emit updateRightView(t);
    updateVUControls();
    return true;
}

void Reeltone::setLeftImage(int t)
{
    // The emit must come before updateVUControls, which reads this switcher's frame; the type is
    // stored afterwards and the colours use t directly.
    emit updateLeftView(t);
    updateVUControls();
    m_leftTapeType = t;
    setLeftFontColor(t);
}

void Reeltone::setRightImage(int t)
{
    emit updateRightView(t);
    updateVUControls();
    m_rightTapeType = t;
    setRightFontColor(t);
}

void Reeltone::handleRecord(bool on)
{
    // Stored first because the colour setters, meterModeChange and updateVUControls all read it.
    m_record = on ? 1 : 0;
    setLeftFontColor(m_leftTapeType);
    setRightFontColor(m_rightTapeType);
    meterModeChange(m_record);
    updateVUControls();

    // Painting of the right deck stays off while its strip is swapped and it is moved, then one
    // repaint shows the finished layout.
    rightPixmapSwitcher->setUpdatesEnabled(false);
    leftPixmapSwitcher->setCombinedImage(image(kVUImages[on ? 9 : 8]));
    rightPixmapSwitcher->setCombinedImage(image(kVUImages[on ? 11 : 10]));
    leftPixmapSwitcher->updateDimensions();
    rightPixmapSwitcher->updateDimensions();
    const QRect left = leftPixmapSwitcher->geometry();
    // The right deck is placed flush against the left one's right edge: with the left at x 25 and
    // width 318, right() is 342 and the right deck moves to (343, 23).
    rightPixmapSwitcher->move(left.right() + 1, left.top());
    rightPixmapSwitcher->setUpdatesEnabled(true);
    rightPixmapSwitcher->repaint();
}

void Reeltone::doVUChange()
{
    // Toggles between 0 and 1, so each click of the VU-adjust button flips the view.
    m_vuAdjustMode = 1 - m_vuAdjustMode;
    updateVUControls();
}

void Reeltone::updateVUControls()
{
    // While recording the right deck leads, otherwise the left; the shared VU controls show that
    // deck's tape type.
    const CPixmapSwitcher *leading = m_record ? rightPixmapSwitcher : leftPixmapSwitcher;
    const int t = leading->getCurrentImageID();
    // A frame outside the tape types (only set from outside) has no row in the VU image table.
    if (t >= 0 && t < kTapeTypes) {
        vuAdjustDial->setCurrentImage(t);
        MakeUpToggle->setCurrentImage(t);
        LevelMeter1->setCurrentImage(t);
        LevelMeter2->setCurrentImage(t);
        // Entries 0–3 of kVUImages are the upper meter by tape type and 4–7 the lower, so t = 2
        // gives entries 2 and 6.
        VuMeter1->setCombinedImage(image(kVUImages[t]));
        VuMeter2->setCombinedImage(image(kVUImages[4 + t]));
        for (CPixmapMeter *m : {VuMeter1, VuMeter2}) {
            // After the strip changes, the erase picture is reset and a repaint is queued so the
            // meter is drawn from the new strip.
            m->updateErasePixmap(nullptr);
            m->update();
        }
    }
    // Visibility is set even when the frame was out of range, so the knob and lower-meter swap
    // always matches the mode.
    const bool adjust = m_vuAdjustMode != 0;
    vuAdjustDial->setEnabled(adjust);
    vuAdjustDial->setVisible(adjust);
    LevelMeter2->setVisible(!adjust);
    VuMeter2->setVisible(!adjust);
    lHighDisplay_2_2_2->setVisible(adjust);
}

void Reeltone::setLeftFontColor(int t)
{
    const QColor colour = labelColour(t);
    for (CLabelDisplay *l : {lHighDisplay, lHighDisplay_2, lHighDisplay_2_2})
        NSFormHelpers::setTextColour(l, colour);
    // The VU-adjust label belongs to the leading deck, so its colour follows the left deck only
    // while not recording; setRightFontColor covers the record case.
    if (m_record == 0)
        NSFormHelpers::setTextColour(lHighDisplay_2_2_2, colour);
}

void Reeltone::setRightFontColor(int t)
{
    const QColor colour = labelColour(t);
    for (CLabelDisplay *l : {lHighDisplay_2_2_2_2, lHighDisplay_2_2_2_2_2, lHighDisplay_2_2_2_2_2_2})
        NSFormHelpers::setTextColour(l, colour);
    if (m_record == 1)
        NSFormHelpers::setTextColour(lHighDisplay_2_2_2, colour);
}

void Reeltone::pointMeter(CPixmapMeter *m, const char *address)
{
    // The channel is read before the address changes, and a meter whose channel is below 0 gives
    // -1 and is not rebound here.
    const int channel = m->channel >= 0 ? m->channel + m->offset : -1;
    m->setNamedAddress(QString::fromLatin1(address));
    // A meter not bound yet is bound with the window.
    if (channel >= 0)
        memapi()->MAPI_assignServer(m, channel);
}

void Reeltone::meterModeChange(int mode)
{
    // Without a memory API there is nothing to bind to, so the meters keep their current
    // addresses.
    if (!memapi())
        return;
    // Any mode other than 1, not only 0, selects the playback points.
    const bool record = mode == 1;
    pointMeter(LevelMeter1, record ? "FEkMeterEffectRaw/kMeterVU5" : "FEkMeterEffectRaw/kMeterVU3");
    pointMeter(LevelMeter2, record ? "FEkMeterEffectRaw/kMeterVU6" : "FEkMeterEffectRaw/kMeterVU4");
}

void Reeltone::setPlaybackSpeed(bool on)
{
    speedToggleControl->setChecked(on);
    // setChecked emits toggled only when the state changes, so the movie is told directly in case
    // the switch already had this state.
    tapeMovie->playBackSpeed(on);
}

void Reeltone::postInitialize(IMemAPI *api)
{
    const IMemAPI::TSymbolQuery &vuType = NSAddOnEffect::s_symbols[NSAddOnEffect::kSymEffectVUType];
    // The record state is read from the VU-type parameter of this form's unit; any nonzero value
    // builds the record layout.
    handleRecord(api->MAPI_getIndParam(vuType.element, vuType.param, short(unit()), false) != 0);
    // The movie is brought in line with both switches, whose toggled signals have not fired for
    // the states they start in.
    tapeMovie->playBackSpeed(speedToggleControl->isChecked());
    tapeMovie->toggleMovie(oldNewToggleControl->isChecked());
}

void Reeltone::languageChange()
{
    setWindowTitle(QStringLiteral("Reeltone"));
    // Items in TapeType order, so menu index 0 is Swiss70 and 3 is America70.
    const QString items = QStringLiteral("Swiss 70;Swiss 78;Swiss 85;America 70");
    leftPullDownMenu->setMenuItemList(items);
    rightPullDownMenu->setMenuItemList(items);
    leftPullDownMenu->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam1"));
    rightPullDownMenu->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam5"));
    farLeftDial->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam2"));
    leftTopDial->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam3"));
    bottomLeftDial->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam4"));
    farRightDial->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam6"));
    rightTopDial->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam7"));
    lowDial->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam8"));
    vuAdjustDial->setNamedAddress(QStringLiteral("FEkBackupEffect/kEffectVUAdjust"));
    VuMeter1->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU1"));
    VuMeter2->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU2"));
    // These match the playback points that meterModeChange(0) chooses; record mode moves the level
    // meters to kMeterVU5 and kMeterVU6.
    LevelMeter1->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU3"));
    LevelMeter2->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU4"));
    tapeMovie->setImageFileNameList(QStringLiteral("tapeAnimOld.mng;tapeAnimNew.mng"));
    recordToggleControl->setNamedAddress(QStringLiteral("FEkBackupEffect/kEffectVUType"));
    speedToggleControl->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam9"));
    oldNewToggleControl->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam10"));
    MakeUpToggle->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam11"));
}

} // namespace NSAddOnReeltone
