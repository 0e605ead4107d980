// The reverb forms: the control tree from one table of differences, their connections and panel logic.
#include "effects/reverb/reverbeffect.h"

#include "memapi/csimplenotifier.h"
#include "widgets/controls/canimmenu.h"
#include "widgets/controls/cfader.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpixmapswitcher.h"
#include "widgets/controls/cpulldownmenu.h"
#include "widgets/controls/ctextslider.h"
#include "widgets/formhelpers.h"
#include "widgets/graphs/cpixmapmeter.h"
#include "widgets/graphs/creverbgraph.h"

#include <QtGui/QFont>
#include <QtWidgets/QFrame>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the resource collection is initialised
// from this file-scope function and reached through registerReverbImages() below.
static void initReverbImages() { Q_INIT_RESOURCE(kalo_reverb_images); }

namespace NSAddOnReverb {

using NSFormHelpers::image;

void registerReverbImages() { initReverbImages(); }

namespace {

// build() calls setReverbType, through CReverbGraph::revType, only when graphType differs from
// CReverbGraph::Large_Hall, so a style equal to it keeps the graph's own type.
const ReverbStyle kHall{"largeHall", "ORB-Z Hall", "Hall", "kalo_revb_az_hall.png", "kalo_revb_ReverbDial4.png",
                        "OrbZHallMeter", "DecZoomTgl", {530, 450}, false, 0, 4};
// Only the room names its zoom-in button "DecZomTgl" and is 529 wide; its initialZoom 1 opens on
// the "1s" entry of kZoomItems, where the hall's 4 opens on "4s" and the plate's 3 on "3s".
const ReverbStyle kRoom{"warmRoom", "ORB-Z Room", "Room", "kalo_revb_az_room.png", "kalo_revb_ReverbDial2.png",
                        "OrbZRoomMeter", "DecZomTgl", {529, 450}, true, 2, 1};
const ReverbStyle kPlate{"plate1", "ORB-Z Plate", "Plate", "kalo_revb_az_plate.png", "kalo_revb_ReverbDial1.png",
                         "OrbZPlateMeter", "DecZoomTgl", {530, 451}, true, 4, 3};

// Display table id given to both output meters.
constexpr int kMeterTable = 1140;
constexpr int kSliderPageStep = 441;
// Separated by ';', nine entries for indices 0 to 8; a higher index is a longer span, so incMenu
// from the zoom-out button goes from "1s" to "2s".
const char *const kZoomItems = "500ms;1s;2s;3s;4s;5s;10s;25s;50s";

// The parameter sliders: name after the prefix, column (0 left, 1 right) and row (0 … 4); slider n
// edits kEffectParam<n> and shows display table −(100 + n). The integral ones show "%3.0f".
struct SliderPlace
{
    const char *name;
    int column, row;
    bool integral;
};
// Entries are in parameter order, not screen order: index n edits kEffectParam(n+1) and uses table
// −(101+n), e.g. entry 5, ParamRoomSize at left column row 3, is kEffectParam6, the parameter
// postInitialize() watches.
const SliderPlace kSliders[ReverbForm::kParameters] = {
    {"ParamReverbTime", 0, 0, false}, {"ParamInitialDelay", 0, 1, false}, {"ParamHiRatio", 1, 2, false},
    {"ParamLowRatio", 1, 3, false},   {"ParamDiffusion", 0, 4, true},     {"ParamRoomSize", 0, 3, true},
    {"ParamDecay", 0, 2, true},       {"ParamLowFreq", 1, 4, false},      {"ParamHPF", 1, 0, false},
    {"ParamLPF", 1, 1, false},
};

// Object name is the style prefix plus rest, e.g. the hall's "Page" gives "largeHallPage".
QByteArray named(const ReverbStyle &s, const char *rest) { return QByteArray(s.prefix) + rest; }
// A picture named "kalo_revb_Reverb" + before + the form's word + after.
QPixmap picture(const ReverbStyle &s, const char *before, const char *after)
{
    // For the hall, picture(s, "Back_", ".png") loads "kalo_revb_ReverbBack_Hall.png" and
    // picture(s, "", "ZoomText.png") loads "kalo_revb_ReverbHallZoomText.png".
    return image((QByteArray("kalo_revb_Reverb") + before + s.picture + after).constData());
}

QFrame *frame(QWidget *parent, const QByteArray &name, const QRect &r, QFrame::Shadow shadow)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(r);
    f->setFrameShape(QFrame::NoFrame);
    f->setFrameShadow(shadow);
    return f;
}

// The strip holds two sub-images; toggle makes the button checkable (auto zoom, panel), otherwise
// it only emits pressed (zoom in and out); it never takes keyboard focus.
COnOffButton *button(QWidget *parent, const QByteArray &name, const QRect &r, const QPixmap &strip, bool toggle,
                     bool swapped)
{
    auto *b = new COnOffButton(parent, name.constData());
    b->setGeometry(r);
    b->setCheckable(toggle);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCombinedImage(strip);
    b->setnSubImages(2);
    b->setimagesSwapped(swapped);
    return b;
}

} // namespace

// m_style is a reference, so the style must outlive the form; the three subclasses pass the
// namespace-scope constants above.
ReverbForm::ReverbForm(const ReverbStyle &style, QWidget *parent, const char *name, Qt::WindowFlags flags)
    : ProcessorForm(parent, name, flags), m_style(style)
{
    // Set before build() so the child widgets created there inherit the family.
    QFont f = font();
    f.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    setFont(f);
    // build() must come first: languageChange() and connectControls() dereference the widgets it
    // creates, and init() uses the panel, menu and switcher.
    build();
    languageChange();
    // The designed size grows to the minimum size hint if needed; init() then fixes whatever size
    // results.
    resize(m_style.size.expandedTo(minimumSizeHint()));
    connectControls();
    init();
}

void ReverbForm::build()
{
    const ReverbStyle &s = m_style;
    page = new QWidget(this);
    page->setObjectName(QString::fromLatin1(named(s, "Page")));
    page->setGeometry(QRect(QPoint(0, 0), s.size));

    background = frame(page, named(s, "BG"), {0, 0, 530, 450}, QFrame::Raised);
    NSFormHelpers::setBackgroundPixmap(background, picture(s, "Back_", ".png"));

    graphSwitcher = new CPixmapSwitcher(background, named(s, "Graph").constData());
    graphSwitcher->setGeometry(13, 30, 504, 372);
    graphSwitcher->setCombinedImage(image("kalo_revb_ReverbGrid1.png"));
    // One grid sub-image per zoom level, so the switcher's index and the zoom menu's index name
    // the same step.
    graphSwitcher->setnSubImages(CReverbGraph::kZoomLevels);
    graphSwitcher->setUsesPalleteBitmap(true);

    // The graph covers the whole switcher; showGrid() gives it the switcher's current grid as its
    // background.
    graph = new CReverbGraph(graphSwitcher, named(s, "ReverbGraph").constData());
    graph->setGeometry(0, 0, 504, 372);
    if (s.graphType != CReverbGraph::Large_Hall)
        graph->setReverbType(CReverbGraph::revType(s.graphType));

    // 84 × 29: auto zoom across the top row, then menu (x 0–49), zoom-out (50–66) and zoom-in
    // (67–83) in the bottom row.
    zoomGroup = frame(background, named(s, "ZoomCtrlGroup"), {434, 373, 84, 29}, QFrame::Plain);
    zoomGroup->setLineWidth(0);
    zoomMenu = new CPullDownMenu(zoomGroup, named(s, "ZoomPDMenu").constData());
    zoomMenu->setGeometry(0, 14, 50, 15);
    zoomMenu->setCombinedImage(picture(s, "", "ZoomText.png"));
    zoomMenu->setnSubImages(CReverbGraph::kZoomLevels);
    autoZoomButton = button(zoomGroup, named(s, "AutoZoomButton"), {0, 0, 84, 14}, image(s.autoZoom), true, true);
    zoomInButton = button(zoomGroup, named(s, s.zoomIn), {67, 14, 17, 15}, picture(s, "", "ZoomPlusOn.png"), false,
                          s.zoomInSwapped);
    // Its name "IncZoomTgl" matches incMenu, which connectControls() calls on press, as the
    // zoom-in button's "DecZoomTgl" matches decMenu.
    zoomOutButton = button(zoomGroup, named(s, "IncZoomTgl"), {50, 14, 17, 15}, picture(s, "", "ZoomMinusOn.png"),
                           false, true);

    animMenu = new CAnimMenu(background, named(s, "AnimMenu").constData());
    animMenu->setGeometry(215, 23, 298, 92);
    animMenu->setCloseImage(picture(s, "", "ParamsClose.png"));
    animMenu->setMoveImage(picture(s, "ParamsMove", ".png"));

    // Frame 0 while the sliding menu is closed, frame 1 otherwise; see menuStateChanged().
    openCloseLabel = new CPixmapSwitcher(background, named(s, "OpenCloseLabel").constData());
    openCloseLabel->setGeometry(215, 2, 296, 23);
    openCloseLabel->setAttribute(Qt::WA_NoSystemBackground);
    openCloseLabel->setCombinedImage(picture(s, "", "OpenLabel.png"));
    openCloseLabel->setnSubImages(2);

    mixFader = new CFader(background, named(s, "MixFader").constData());
    mixFader->setGeometry(351, 425, 140, 20);
    mixFader->setOrientation(Qt::Horizontal);
    mixFader->setFocusPolicy(Qt::ClickFocus);
    mixFader->setThumbImage(picture(s, "Slider", ".png"));

    panelButton = button(background, named(s, "AnimDial"), {513, 2, 15, 23}, image(s.panelButton), true, false);

    // The meters sit on the page, not the background, left at y 430 and right at y 435, named from
    // the style's meter word, e.g. "OrbZHallMeter_L".
    for (int side = 0; side < 2; ++side) {
        auto *m = new CPixmapMeter(page, (QByteArray(s.meter) + (side == 0 ? "_L" : "_R")).constData());
        m->setGeometry(102, 430 + 5 * side, 156, 5);
        m->setCombinedImage(image("kalo_revb_OrbZMeter.png"));
        m->setnSubImages(51);
        m->setMeterTableId(kMeterTable);
        meters[side] = m;
    }

    // Starts hidden; the anim menu's showMenu signal sets its visibility and postInitialize()
    // opens it.
    parameterPanel = frame(page, named(s, "Params"), {215, 24, 298, 92}, QFrame::Raised);
    NSFormHelpers::setBackgroundPixmap(parameterPanel, picture(s, "", "ParamsOpen.png"));
    parameterPanel->hide();
    for (int n = 0; n < kParameters; ++n) {
        const SliderPlace &place = kSliders[n];
        auto *slider = new CTextSlider(parameterPanel, named(s, place.name).constData());
        // Two columns at x 100 and 237, rows 15 apart from y 7: ParamHiRatio (column 1, row 2)
        // lands at (237, 37).
        slider->setGeometry(place.column == 0 ? 100 : 237, 7 + 15 * place.row, 42, 9);
        NSFormHelpers::setColours(slider, QColor(220, 221, 215), Qt::black);
        slider->setPageStep(kSliderPageStep);
        // n = 0 gives table −101 and n = 9 gives −110, matching the 1-based parameter number.
        slider->setTableId(-(100 + n + 1));
        slider->setUseTableId(true);
        // languageChange() also gives these sliders the "%3.0f" format.
        if (place.integral)
            slider->setRangeDiv(1);
        sliders[n] = slider;
    }
}

void ReverbForm::connectControls()
{
    // One zoom index drives both the grid frame and the graph's zoom; when the graph changes zoom
    // itself (auto zoom), zoomUpdated moves the menu's index back, and a new grid frame refreshes
    // the graph's background through showGrid().
    connect(zoomMenu, &CPullDownMenu::valueChanged, graphSwitcher, &CPixmapSwitcher::setCurrentImage);
    // Zoom out raises the menu index toward longer spans, zoom in lowers it.
    connect(zoomOutButton, &QAbstractButton::pressed, zoomMenu, &CPullDownMenu::incMenu);
    connect(zoomInButton, &QAbstractButton::pressed, zoomMenu, &CPullDownMenu::decMenu);
    // The panel button only starts the slide; the anim menu then reports its state to
    // menuStateChanged() and shows or hides the parameter panel.
    connect(panelButton, &QAbstractButton::pressed, animMenu, &CAnimMenu::startAnimation);
    connect(animMenu, &CAnimMenu::stateChanged, this, &ReverbForm::menuStateChanged);
    connect(animMenu, &CAnimMenu::showMenu, parameterPanel, &QWidget::setVisible);
    connect(zoomMenu, &CPullDownMenu::valueChanged, graph, &CReverbGraph::setZoom);
    connect(autoZoomButton, &QAbstractButton::toggled, graph, &CReverbGraph::setAutoZoom);
    connect(graph, &CReverbGraph::zoomUpdated, zoomMenu, &CPullDownMenu::indexChanged);
    connect(graphSwitcher, &CPixmapSwitcher::indexChanged, this, &ReverbForm::showGrid);
}

void ReverbForm::init()
{
    // Unit 0 is selected and the size locked; then the panel is hidden, the graph gets the current
    // grid and the menu moves to the style's initial zoom step.
    setUnit(0);
    setFixedSize(size());
    parameterPanel->hide();
    showGrid();
    zoomMenu->indexChanged(m_style.initialZoom);
}

void ReverbForm::showGrid()
{
    graph->setBackgroundPixmap(graphSwitcher->palette().brush(graphSwitcher->backgroundRole()).texture());
}

void ReverbForm::postInitialize(IMemAPI *api)
{
    // Without a memory API neither the notifier is made nor the panel opened.
    if (!api)
        return;
    // kEffectParam6 is the room-size slider (table index 5); each change calls RSizeChanged().
    CSimpleNotifier::Create(*api, this, QStringLiteral("FEkEffect/kEffectParam6"), -1, SLOT(RSizeChanged(int)));
    setMenuStatus(1);
}

// Only the Open state counts, whereas menuStateChanged() treats every state but Closed as open.
int ReverbForm::menuStatus() const { return animMenu->animStatus() == CAnimMenu::Open ? 1 : 0; }

// The value is unused; the reverb-time slider, sliders[0], redraws its text.
void ReverbForm::RSizeChanged(int) { sliders[0]->forceUpdate(); }

void ReverbForm::setMenuStatus(int open) { animMenu->setOpen(open != 0); }

void ReverbForm::menuStateChanged()
{
    openCloseLabel->setCurrentImage(animMenu->animStatus() == CAnimMenu::Closed ? 0 : 1);
}

void ReverbForm::languageChange()
{
    setWindowTitle(QString::fromLatin1(m_style.caption));
    // The graph gets only the "FEkEffect/" prefix as its address.
    graph->setNamedAddress(QStringLiteral("FEkEffect/"));
    zoomMenu->setMenuItemList(QString::fromLatin1(kZoomItems));
    // Texts are cleared so only the buttons' pictures show.
    for (COnOffButton *b : {autoZoomButton, zoomInButton, zoomOutButton, panelButton})
        b->setText(QString());
    mixFader->setNamedAddress(QStringLiteral("FEkEffect/kEffectMix"));
    meters[0]->setBoundList(QString());
    meters[0]->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterFxOutL"));
    meters[1]->setBoundList(QString());
    meters[1]->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterFxOutR"));
    for (int n = 0; n < kParameters; ++n) {
        // Integral sliders lose their value label and print with no decimals.
        if (kSliders[n].integral) {
            sliders[n]->setValueLabel(QString());
            sliders[n]->setFormatLabel(QStringLiteral("%3.0f"));
        }
        // 1-based parameter number, e.g. sliders[9] is bound to kEffectParam10.
        sliders[n]->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam%1").arg(n + 1));
    }
}

// Each subclass only chooses its style: hall, room or plate.
reverbEffect::reverbEffect(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : ReverbForm(kHall, parent, name, flags)
{
}

reverbRoomEffect::reverbRoomEffect(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : ReverbForm(kRoom, parent, name, flags)
{
}

reverbPlateEffect::reverbPlateEffect(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : ReverbForm(kPlate, parent, name, flags)
{
}

} // namespace NSAddOnReverb
