// NSEffectEditor::EFFECT: the window's layout as one table of rows, the parameter grid, and the unit logic.
#include "effects/window/effect.h"

#include "effects/window/effectpatchconfirm.h"
#include "memapi/csimplenotifier.h"
#include "memapi/imemapi.h"
#include "memapi/stdimemapi.h"
#include "memapi/tnameobserver.h"
#include "utilities/iclock.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/cdial.h"
#include "widgets/controls/displaytext.h"
#include "widgets/controls/cnameeditor.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpopup.h"
#include "widgets/formhelpers.h"
#include "widgets/graphs/cmeter.h"

#include <QtCore/QHash>
#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtGui/QPalette>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

#include <vector>

static void initEffectImages() { Q_INIT_RESOURCE(kalo_effects_images); }

namespace NSEffectEditor {

void registerImages()
{
    static const bool registered = (initEffectImages(), true);
    Q_UNUSED(registered);
}

namespace {

constexpr short kEffect = 114;
constexpr short kEffectType = 10;
// performUnitChange asks MAPI_getParamName for position p as parameter p + 11 and builds the dial
// address from param - 10, so p = 5 asks for 16 and binds kEffectParam6.
constexpr short kFirstEffectParam = 11; // kEffectParam1; kEffectParamN is parameter 10 + N
// handle_EQ733doFlat acts only on a unit whose listPosition equals this value.
constexpr int kEq733ListPosition = 56;
// Table id that performUnitChange gives a grid dial when MAPI_getParamName reports relation -1;
// every other grid dial it handles is reset to table 0.
constexpr int kDialImageTable = 4096;

// Text and background colours shared by the pop-ups, the type and name displays and the main
// frame's text.
const QColor kPanelText(165, 207, 211);
const QColor kPanelBack(30, 20, 49);
// Short-name colours chosen by followPatch: kInputName for strips 0–63, kMixName for any strip
// above 63.
const QColor kInputName(0, 255, 0);
const QColor kMixName(255, 165, 165);

// Widget kind of a Row; createControl switches on it to pick the class it builds.
enum class W { Frame, Label, Button, Dial, Popup, NameEdit, Meter, Progress };

// Bits of Row::flags. applyButton reads the button bits and createControl the frame, label and
// dial ones, so a bit only has an effect on the widget kinds whose code reads it.
enum Flag : unsigned {
    NotToggle = 1u << 0,
    Swapped = 1u << 1,
    HasDisable = 1u << 2,
    NoUndo = 1u << 3,
    Inverted = 1u << 4,
    NoAutoHide = 1u << 5,
    FxTransform = 1u << 6,
    Centred = 1u << 7,
    Panel = 1u << 8, // styled panel
};

// One widget of the layout. `address` null for none. For a frame the image is its background; for
// a label its picture; for a meter its lit picture (image2 the unlit one); for buttons, pop-ups and
// dials the film strip of `frames` rows.
struct Row : NSFormHelpers::FormRow<Row, W>
{
    // Unlit meter picture, set as the meter's background image; only meterOf sets it.
    const char *image2 = nullptr;
    // Meter selector, cast to CMeter::EMeterSelector in createControl.
    int meter = CMeter::eMtr_Normal;
    // Pop-up settings. createControl applies the table id, column count, label size and alignment,
    // and languageChange applies the group override; all of them stay at their defaults for other
    // kinds.
    int table = 0;
    int columns = 0;
    QSize labelSize;
    const char *group = nullptr;
    Qt::Alignment alignment = Qt::AlignCenter;

    // Returns *this so it chains with the other setters in a table entry, as popup does.
    Row &meterOf(const char *lit, const char *unlit, int selector) { image = lit; image2 = unlit; meter = selector; return *this; }
    Row &popup(int t, int c, QSize s, const char *g, Qt::Alignment a)
    {
        table = t; columns = c; labelSize = s; group = g; alignment = a;
        return *this;
    }
};

// Short alias so that each table entry reads R(name, kind, parent, geometry) followed by chained
// setters.
constexpr auto R = &Row::make;

const char *const kMain = "effect_main";
const char *const kKnbLeft = "kalo_efct_knb_left.png";
const char *const kKnbGrid = "kalo_efct_knb_120right.png";
// Group strings are passed unchanged to CPopup::setGroupOverride in languageChange. kInGroups is
// used by both input pop-ups and kOutGroups by both output pop-ups.
const char *const kInGroups = "1;24;48;8;24;8;4;3";
const char *const kOutGroups = "1;48;8;8;48;8;24;8;4;3";
constexpr Qt::Alignment kTypeAlign = Qt::AlignLeft | Qt::AlignVCenter;

using NSFormHelpers::stableName;

// Builds the window's fixed widgets. languageChange matches m_rowWidgets[i] with entry i of this
// table, so the order here and the order of the widgets built from it must stay in step.
std::vector<Row> layoutRows()
{
    std::vector<Row> t;
    // Only a capacity hint; the table's size is the number of rows pushed below.
    t.reserve(160);
    t.push_back(R(kMain, W::Frame, nullptr, {0, 0, 861, 420}).img("kalo_efct_bak.png").f(Panel));
    // Eight unit buttons, one for each value 1…8. boolClip(n) makes button n stand for value n,
    // and x runs 90, 104, … 188 at a 14-pixel step.
    for (int n = 1; n <= 8; ++n)
        t.push_back(R(stableName("effect_no_" + QByteArray::number(n)), W::Button, kMain, {90 + 14 * (n - 1), 33, 11, 16})
                        .img(stableName("kalo_efct_nsw_" + QByteArray::number(n) + "_orange.png"), 3).boolClip(n).f(NoUndo));
    t.push_back(R("library_button", W::Button, kMain, {440, 26, 43, 11}).img("kalo_efct_nsw_library.png", 2).f(Swapped | NotToggle));
    t.push_back(R("bypass", W::Button, kMain, {575, 336, 51, 11}).img("kalo_efct_nsw_bypass.png", 3).addr("FEkEffect/kEffectBypass"));
    t.push_back(R("cOnOffButton30", W::Button, kMain, {575, 350, 51, 11}).img("kalo_efct_nsw_on.png", 3).addr("FEkSetupCueEffect/kCueOn"));
    t.push_back(R("dial_group_balance", W::Dial, kMain, {526, 355, 42, 40}).img(kKnbLeft, 62).f(Inverted).addr("FEkEffect/kEffectMix"));
    t.push_back(R("parm_disp_balance", W::Label, kMain, {526, 338, 43, 14}).f(Centred));
    t.push_back(R("effect_type", W::Popup, kMain, {314, 43, 102, 11}).popup(260, 5, {111, 16}, nullptr, kTypeAlign));
    t.push_back(R("effect_name_display", W::Label, kMain, {314, 26, 122, 11}));
    t.push_back(R("effect_ioType", W::Label, kMain, {421, 43, 59, 11}).f(Centred));
    // Frame that the input pop-ups, meters and name editors name as their parent; their geometry
    // is given relative to it.
    t.push_back(R("input_Meter", W::Frame, kMain, {520, 20, 211, 131}));
    // Both input pop-ups use table 16, 8 columns and kInGroups; the output pop-ups below use table
    // 37 with kOutGroups.
    t.push_back(R("leftInputChMenu", W::Popup, "input_Meter", {117, 30, 74, 11}).addr("FEkBackupEffectSrc/kEffectIn1")
                    .popup(16, 8, {60, 16}, kInGroups, Qt::AlignCenter));
    t.push_back(R("rightInputChMenu", W::Popup, "input_Meter", {117, 88, 74, 11}).addr("FEkBackupEffectSrc/kEffectIn2")
                    .popup(16, 8, {60, 16}, kInGroups, Qt::AlignCenter));
    t.push_back(R("inputLMeter", W::Meter, "input_Meter", {45, 10, 6, 110}).addr("FEkMeterEffectRaw/kMeterFxInL")
                    .meterOf("kalo_efct_lmt_lr.png", "kalo_efct_lmt_lr_bak.png", CMeter::eMtr_Normal_Eff));
    t.push_back(R("inputRMeter", W::Meter, "input_Meter", {60, 10, 6, 110}).addr("FEkMeterEffectRaw/kMeterFxInR")
                    .meterOf("kalo_efct_lmt_lr.png", "kalo_efct_lmt_lr_bak.png", CMeter::eMtr_Normal_Eff));
    t.push_back(R("inputLName", W::NameEdit, "input_Meter", {117, 47, 74, 11}));
    t.push_back(R("inputRName", W::NameEdit, "input_Meter", {117, 105, 74, 11}));
    t.push_back(R("output_Meter", W::Frame, kMain, {520, 170, 211, 131}));
    t.push_back(R("leftOutputChMenu", W::Popup, "output_Meter", {117, 32, 74, 11}).addr("FEkBackupEffectDst/kEffectOut1")
                    .popup(37, 8, {60, 16}, kOutGroups, Qt::AlignCenter));
    t.push_back(R("rightOutputChMenu", W::Popup, "output_Meter", {117, 90, 74, 11}).addr("FEkBackupEffectDst/kEffectOut2")
                    .popup(37, 8, {60, 16}, kOutGroups, Qt::AlignCenter));
    t.push_back(R("outputLMeter", W::Meter, "output_Meter", {45, 12, 6, 110}).addr("FEkMeterEffectRaw/kMeterFxOutL")
                    .meterOf("kalo_efct_lmt_lr.png", "kalo_efct_lmt_lr_bak.png", CMeter::eMtr_Normal_Eff));
    t.push_back(R("outputRMeter", W::Meter, "output_Meter", {60, 12, 6, 110}).addr("FEkMeterEffectRaw/kMeterFxOutR")
                    .meterOf("kalo_efct_lmt_lr.png", "kalo_efct_lmt_lr_bak.png", CMeter::eMtr_Normal_Eff));
    t.push_back(R("outputLName", W::NameEdit, "output_Meter", {117, 49, 74, 11}));
    t.push_back(R("outputRName", W::NameEdit, "output_Meter", {117, 107, 74, 11}));
    t.push_back(R("dial_group_GR", W::Frame, kMain, {730, 1, 120, 160}));
    t.push_back(R("grmeter_title", W::Label, "dial_group_GR", {10, 7, 109, 12}).img("kalo_efct_txt_gr.png"));
    t.push_back(R("GR_bak", W::Frame, "dial_group_GR", {9, 20, 109, 133}).img("kalo_efct_bak_gr.png"));
    // Three gain-reduction meters at x 38, 54 and 70 inside GR_bak, bound to kMeterGR1, kMeterGR2
    // and kMeterGR3.
    for (int n = 1; n <= 3; ++n)
        t.push_back(R(stableName("Meter" + QByteArray::number(n)), W::Meter, "GR_bak", {38 + 16 * (n - 1), 20, 5, 88})
                        .addr(stableName("FEkMeterEffectRaw/kMeterGR" + QByteArray::number(n)))
                        .meterOf("kalo_efct_lmt_gr_dis.png", "kalo_efct_lmt_gr_dis_bak.png", CMeter::eMtr_GR_Eff));
    t.push_back(R("dial_group_tempo", W::Frame, kMain, {630, 310, 111, 91}));
    t.push_back(R("tap_tempo", W::Button, "dial_group_tempo", {59, 26, 51, 17}).img("kalo_efct_nsw_taptempo.png", 2).f(Swapped | NotToggle));
    t.push_back(R("midi_clk", W::Button, "dial_group_tempo", {59, 46, 51, 11}).img("kalo_efct_nsw_midiclk.png", 3)
                    .addr("FEkBackupEffect/kEffectMidiClkFlag"));
    t.push_back(R("tempo_dial", W::Dial, "dial_group_tempo", {11, 45, 42, 40}).img(kKnbLeft, 62).f(Inverted).addr("FEkEffect/kEffectBPM"));
    t.push_back(R("tempo_title", W::Label, "dial_group_tempo", {0, 9, 110, 13}).img("kalo_efct_txt_tempo.png"));
    t.push_back(R("parm_disp_tempo", W::Label, "dial_group_tempo", {9, 27, 43, 14}).f(Centred));
    t.push_back(R("dial_group_plyRec", W::Frame, kMain, {750, 310, 100, 90}));
    t.push_back(R("FrzprogressBar", W::Progress, "dial_group_plyRec", {6, 65, 81, 10}));
    t.push_back(R("plyRec_title", W::Label, "dial_group_plyRec", {-4, 8, 100, 13}).img("kalo_efct_txt_play_rec.png"));
    // Rec and play carry HasDisable and NoUndo. connectControls also wires them to the freeze
    // trigger slots.
    t.push_back(R("recButton", W::Button, "dial_group_plyRec", {48, 35, 40, 17}).img("kalo_efct_nsw_rec.png", 4)
                    .f(HasDisable | NoUndo).addr("FEkBackupEffect/kEffectRecFlag"));
    t.push_back(R("playButton", W::Button, "dial_group_plyRec", {6, 35, 40, 17}).img("kalo_efct_nsw_piay.png", 4)
                    .f(HasDisable | NoUndo).addr("FEkBackupEffect/kEffectPlayFlag"));
    t.push_back(R("dial_group_solo", W::Frame, kMain, {740, 150, 111, 80}));
    t.push_back(R("solo_title", W::Label, "dial_group_solo", {0, 10, 109, 13}).img("kalo_efct_txt_solo.png"));
    // The solo buttons high, mid and low are bound to effect parameters 32, 31 and 30 of the same
    // unit.
    t.push_back(R("high", W::Button, "dial_group_solo", {28, 29, 51, 11}).img("kalo_efct_nsw_higi.png", 4).f(HasDisable)
                    .addr("FEkEffect/kEffectParam32"));
    t.push_back(R("mid", W::Button, "dial_group_solo", {28, 47, 51, 11}).img("kalo_efct_nsw_mid.png", 4).f(HasDisable)
                    .addr("FEkEffect/kEffectParam31"));
    t.push_back(R("cOnOffButton56", W::Button, "dial_group_solo", {28, 66, 51, 11}).img("kalo_efct_nsw_low.png", 4).f(HasDisable)
                    .addr("FEkEffect/kEffectParam30"));
    t.push_back(R("dial_group_EQ733", W::Frame, kMain, {739, 236, 109, 70}));
    // flat_btn has no address; its click runs handle_EQ733doFlat.
    t.push_back(R("flat_btn", W::Button, "dial_group_EQ733", {29, 5, 51, 11}).img("kalo_efct_nsw_flat.png", 2).f(Swapped | NotToggle));
    t.push_back(R("type_title", W::Label, "dial_group_EQ733", {29, 25, 51, 9}).img("kalo_efct_txt_type.png"));
    // clean_btn and drive_btn share kEffectParam27 with clip values 2 and 1, so they act as a
    // two-way choice on that one parameter.
    t.push_back(R("clean_btn", W::Button, "dial_group_EQ733", {29, 36, 51, 11}).img("kalo_efct_nsw_drive.png", 4).boolClip(2)
                    .addr("FEkEffect/kEffectParam27"));
    t.push_back(R("drive_btn", W::Button, "dial_group_EQ733", {29, 52, 51, 11}).img("kalo_efct_nsw_clean.png", 4).boolClip(1)
                    .addr("FEkEffect/kEffectParam27"));
    return t;
}

// The parameter grid: for n = 1 … 32 its dial, value label and name label.
std::vector<Row> gridRows()
{
    std::vector<Row> t;
    // Positions run row-major, 8 per row. For n = 11, column = 2 and row = 1, so the dial sits at
    // (142, 195), its value label at (140, 177) and its name label at (138, 162).
    for (int n = 1; n <= EFFECT::kGridSize; ++n) {
        const int column = (n - 1) % 8;
        const int row = (n - 1) / 8;
        const QByteArray number = QByteArray::number(n);
        // The dial is pushed before its two labels. When init reaches the value label it looks the
        // dial up by name, so this order is required. FxTransform goes to the first dial only.
        t.push_back(R(stableName("dial_group_" + number), W::Dial, kMain, {20 + 61 * column, 115 + 80 * row, 42, 40})
                        .img(kKnbGrid, 62).f(NoAutoHide | (n == 1 ? FxTransform : 0u))
                        .addr(stableName("FEkEffect/kEffectParam" + number)));
        t.push_back(R(stableName("parm_disp_" + number), W::Label, kMain, {18 + 61 * column, 97 + 80 * row, 44, 15}).f(Centred));
        t.push_back(R(stableName("parm_name_" + number), W::Label, kMain, {16 + 61 * column, 82 + 80 * row, 49, 12}).f(Centred));
    }
    return t;
}

// Built once on first use and then shared; languageChange indexes into it by widget position.
const std::vector<Row> &layoutTable()
{
    static const std::vector<Row> table = layoutRows();
    return table;
}

// Same caching for the grid rows that init creates.
const std::vector<Row> &gridTable()
{
    static const std::vector<Row> table = gridRows();
    return table;
}

using NSFormHelpers::image;
using NSFormHelpers::setBackgroundPixmap;
using NSFormHelpers::setColours;

using NSFormHelpers::setTextColour;

// Shows `text` in a fixed-size label, in the parent's font or, where the text would be clipped,
// smaller (the stand-in for the display font is wider than the font the label sizes were made for).
void showFitted(QLabel *label, const QString &text)
{
    // fittedFont works from the parent's font, which the constructor sets through the window font,
    // the text and the label's fixed width.
    const QFont font = NS_Widgets::fittedFont(label->parentWidget()->font(), text, label->width());
    // Setting the font only when it differs leaves labels whose text already fits untouched.
    if (font != label->font())
        label->setFont(font);
    label->setText(text);
}

// Shared by plain buttons and pop-ups. A zero clip, a null image or a cleared flag each leave that
// setting of the widget untouched.
void applyButton(COnOffButton *b, const Row &r)
{
    b->setFocusPolicy(Qt::NoFocus);
    if (r.flags & NotToggle)
        b->setCheckable(false);
    if (r.clip)
        b->setBoolClipValue(r.clip);
    if (r.flags & HasDisable)
        b->setHasDisableImage(true);
    if (r.flags & Swapped)
        b->setimagesSwapped(true);
    if (r.flags & NoUndo)
        b->setUndoEnable(false);
    if (r.image) {
        // The frame count is given before the strip image, in the same order that createControl
        // uses for dials.
        b->setnSubImages(r.frames);
        b->setCombinedImage(image(r.image));
    }
}

QWidget *createControl(const Row &r, QWidget *parent)
{
    switch (r.cls) {
    case W::Frame: {
        auto *frame = new QFrame(parent);
        // Only a row with the Panel flag, the main frame, gets a raised styled panel; every other
        // frame has none.
        frame->setFrameStyle((r.flags & Panel) ? (QFrame::StyledPanel | QFrame::Raised) : QFrame::NoFrame);
        if (r.image)
            setBackgroundPixmap(frame, image(r.image));
        return frame;
    }
    case W::Label: {
        auto *label = new QLabel(parent);
        if (r.image)
            label->setPixmap(image(r.image));
        label->setAlignment(r.flags & Centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
        return label;
    }
    case W::Button: {
        auto *b = new COnOffButton(parent, r.name);
        applyButton(b, r);
        return b;
    }
    case W::Dial: {
        auto *d = new CDial(parent, r.name);
        d->setFocusPolicy(Qt::ClickFocus);
        d->setnSubImages(r.frames);
        d->setCombinedImage(image(r.image));
        // Both dial strips have 62 frames, so index 61, the last picture of the strip, is the
        // disabled image.
        d->setdisabledImageIndex(61);
        if (r.flags & Inverted)
            d->setInverted(true);
        if (r.flags & NoAutoHide)
            d->setDisableAutoHide(true);
        if (r.flags & FxTransform)
            d->setfxValueTransform(true);
        return d;
    }
    case W::Popup: {
        auto *p = new CPopup(parent, r.name);
        // Pop-ups are handled as COnOffButtons here too, so they get the same flag handling before
        // their pop-up settings.
        applyButton(p, r);
        setColours(p, kPanelText, kPanelBack);
        p->setAutoFillBackground(true);
        p->setColumnsCount(r.columns);
        p->setLabelSize(r.labelSize);
        p->setTableId(r.table);
        p->setAlignment(r.alignment);
        return p;
    }
    case W::NameEdit: {
        auto *editor = new CNameEditor(parent, r.name);
        setColours(editor, kInputName, kPanelBack);
        editor->setFocusPolicy(Qt::ClickFocus);
        // Four characters, the length of the short names followPatch shows.
        editor->setMaxLength(4);
        editor->setFrame(false);
        editor->setAlignment(Qt::AlignCenter);
        return editor;
    }
    case W::Meter: {
        auto *meter = new CMeter(parent, r.name);
        meter->setMeterImage(image(r.image));
        meter->setMeterBgndImage(image(r.image2));
        meter->setMeterSelector(CMeter::EMeterSelector(r.meter));
        return meter;
    }
    case W::Progress: {
        auto *bar = new QProgressBar(parent);
        // The range matches the values that handle_FrzPrgBarChanged sets from the rec timer
        // notifier.
        bar->setRange(0, EFFECT::kFreezeSteps);
        bar->setTextVisible(false);
        setColours(bar, Qt::white, Qt::black);
        QPalette palette = bar->palette();
        // The white highlight draws the bar's progress in white on its black base.
        palette.setColor(QPalette::Highlight, Qt::white);
        bar->setPalette(palette);
        return bar;
    }
    }
    // Reached only for a W value with no case above. init uses the result without a null check, so
    // every kind a table uses needs a case.
    return nullptr;
}

} // namespace

// The calls at the end run in a fixed order: buildTree makes the layout widgets and member
// pointers, languageChange binds their addresses, connectControls wires signals between those
// pointers, and init then adds the grid.
EFFECT::EFFECT(QWidget *parent, const char *name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    registerImages();
    // A null name gives the object name "EFFECT".
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("EFFECT"));
    setFixedSize(kWidth, kHeight);
    QFont windowFont = font();
    windowFont.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    setFont(windowFont);

    // A timer of the window's own rather than a single-shot call: a pending call would outlive the
    // window, and with it the add-on's code that the call refers to when the add-on is unloaded.
    m_refreshTimer = new QTimer(this);
    // Single shot with kRefreshDelayMs. updateUnitChange starts it only for the first notification
    // since the last refresh, so a burst of notifications yields one performUnitChange.
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(kRefreshDelayMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &EFFECT::performUnitChange);

    buildTree();
    languageChange();
    connectControls();
    init();
}

EFFECT::~EFFECT() = default;

void EFFECT::buildTree()
{
    // buildRows returns the widgets keyed by row name. A name that is not in the table gives
    // nullptr from QHash::value.
    const QHash<QByteArray, QWidget *> byName =
        NSFormHelpers::buildRows(layoutTable(), this, m_rowWidgets, createControl);
    auto get = [&](const char *name) { return byName.value(QByteArray(name)); };
    // Each static_cast relies on the row's W kind matching the member's type, so changing a kind
    // in layoutRows means changing the cast here.
    effect_main = static_cast<QFrame *>(get("effect_main"));
    setTextColour(effect_main, kPanelText);
    // effect_no[0] … effect_no[7] hold effect_no_1 … effect_no_8.
    for (int n = 0; n < 8; ++n)
        effect_no[std::size_t(n)] = static_cast<COnOffButton *>(get(("effect_no_" + QByteArray::number(n + 1)).constData()));
    library_button = static_cast<COnOffButton *>(get("library_button"));
    bypass = static_cast<COnOffButton *>(get("bypass"));
    cOnOffButton30 = static_cast<COnOffButton *>(get("cOnOffButton30"));
    dial_group_balance = static_cast<CDial *>(get("dial_group_balance"));
    parm_disp_balance = static_cast<QLabel *>(get("parm_disp_balance"));
    effect_type = static_cast<CPopup *>(get("effect_type"));
    effect_name_display = static_cast<QLabel *>(get("effect_name_display"));
    effect_ioType = static_cast<QLabel *>(get("effect_ioType"));
    input_Meter = static_cast<QFrame *>(get("input_Meter"));
    leftInputChMenu = static_cast<CPopup *>(get("leftInputChMenu"));
    rightInputChMenu = static_cast<CPopup *>(get("rightInputChMenu"));
    inputLMeter = static_cast<CMeter *>(get("inputLMeter"));
    inputRMeter = static_cast<CMeter *>(get("inputRMeter"));
    inputLName = static_cast<CNameEditor *>(get("inputLName"));
    inputRName = static_cast<CNameEditor *>(get("inputRName"));
    output_Meter = static_cast<QFrame *>(get("output_Meter"));
    leftOutputChMenu = static_cast<CPopup *>(get("leftOutputChMenu"));
    rightOutputChMenu = static_cast<CPopup *>(get("rightOutputChMenu"));
    outputLMeter = static_cast<CMeter *>(get("outputLMeter"));
    outputRMeter = static_cast<CMeter *>(get("outputRMeter"));
    outputLName = static_cast<CNameEditor *>(get("outputLName"));
    outputRName = static_cast<CNameEditor *>(get("outputRName"));
    dial_group_GR = static_cast<QFrame *>(get("dial_group_GR"));
    dial_group_tempo = static_cast<QFrame *>(get("dial_group_tempo"));
    tap_tempo = static_cast<COnOffButton *>(get("tap_tempo"));
    midi_clk = static_cast<COnOffButton *>(get("midi_clk"));
    tempo_dial = static_cast<CDial *>(get("tempo_dial"));
    parm_disp_tempo = static_cast<QLabel *>(get("parm_disp_tempo"));
    dial_group_plyRec = static_cast<QFrame *>(get("dial_group_plyRec"));
    FrzprogressBar = static_cast<QProgressBar *>(get("FrzprogressBar"));
    recButton = static_cast<COnOffButton *>(get("recButton"));
    playButton = static_cast<COnOffButton *>(get("playButton"));
    dial_group_solo = static_cast<QFrame *>(get("dial_group_solo"));
    dial_group_EQ733 = static_cast<QFrame *>(get("dial_group_EQ733"));
    flat_btn = static_cast<COnOffButton *>(get("flat_btn"));
    clean_btn = static_cast<COnOffButton *>(get("clean_btn"));
    drive_btn = static_cast<COnOffButton *>(get("drive_btn"));

    // Same size as the row's geometry {102, 11}.
    effect_type->setFixedSize(102, 11);
    for (QWidget *w : {static_cast<QWidget *>(effect_type), static_cast<QWidget *>(effect_name_display)}) {
        setColours(w, kPanelText, kPanelBack);
        w->setAutoFillBackground(true);
    }
    // The type pop-up's text drops to an 8-point font.
    QFont small = effect_type->font();
    small.setPointSize(8);
    effect_type->setFont(small);
}

void EFFECT::init()
{
    // Grid widgets are children of effect_main and are appended to m_rowWidgets after the layout's
    // widgets, the order languageChange assumes.
    for (const Row &r : gridTable()) {
        QWidget *w = createControl(r, effect_main);
        w->setObjectName(QLatin1String(r.name));
        w->setGeometry(r.geometry);
        m_rowWidgets.append(w);
        // Grid dials get their table address here because languageChange ran in the constructor
        // before the grid existed.
        if (auto *dial = qobject_cast<CDial *>(w)) {
            if (r.address)
                dial->setNamedAddress(QString::fromLatin1(r.address));
            continue;
        }
        // Every non-dial grid row is a label, so the cast holds.
        auto *label = static_cast<QLabel *>(w);
        // Only value labels are wired here; name labels get their text in performUnitChange.
        if (QByteArray(r.name).startsWith("parm_disp_")) {
            // r.name + 10 skips the 10 characters of "parm_disp_", so "parm_disp_7" looks up
            // "dial_group_7", created earlier in this same loop.
            auto *dial = effect_main->findChild<CDial *>(QStringLiteral("dial_group_") + QLatin1String(r.name + 10));
            connect(dial, &CDial::textualValueChange, label, [label](const QString &text) { showFitted(label, text); });
            // A dial can also send a picture, which replaces the label's content.
            connect(dial, &CDial::pixmapValueChange, label, &QLabel::setPixmap);
        }
    }
}

void EFFECT::languageChange()
{
    setWindowTitle(tr("Effect Editor"));
    // m_rowWidgets holds the layout's widgets in table order, then (after init) the grid's.
    const std::size_t layoutSize = layoutTable().size();
    // Index i maps to layout row i while below layoutSize, then to grid row i - layoutSize. With L
    // layout rows, widget L is grid row 0, the dial of position 1.
    for (qsizetype i = 0; i < m_rowWidgets.size(); ++i) {
        const std::size_t k = std::size_t(i);
        const Row &r = k < layoutSize ? layoutTable()[k] : gridTable()[k - layoutSize];
        QWidget *w = m_rowWidgets.at(i);
        if (auto *popup = qobject_cast<CPopup *>(w)) {
            // Only pop-ups whose row has a group string get an override; others keep their current
            // one.
            if (r.group)
                popup->setGroupOverride(QString::fromLatin1(r.group));
        } else if (auto *button = qobject_cast<COnOffButton *>(w)) {
            // Button text is cleared, leaving the images to carry the look.
            button->setText(QString());
        }
        // Any widget that is a TMemProxy gets its row address, whether dial, button or pop-up;
        // rows without an address keep what they have. On later calls this also sets grid dials
        // back to their table address, including those that performUnitChange set empty.
        if (r.address)
            if (auto *proxy = dynamic_cast<TMemProxy *>(w))
                proxy->setNamedAddress(QString::fromLatin1(r.address));
    }
}

void EFFECT::connectControls()
{
    // The balance and tempo readouts are wired like the grid's value labels, with the same font
    // fitting.
    for (auto [dial, label] : {std::pair{dial_group_balance, parm_disp_balance}, std::pair{tempo_dial, parm_disp_tempo}})
        connect(dial, &CDial::textualValueChange, label, [label](const QString &text) { showFitted(label, text); });
    // Tap presses go to tapTime. The tempo it finds comes back through elapsedBPM and is set on
    // the tempo dial.
    connect(tap_tempo, &QPushButton::pressed, this, &EFFECT::tapTime);
    connect(this, &EFFECT::elapsedBPM, tempo_dial, [dial = tempo_dial](int bpm) { dial->setValue(bpm); });
    // Play sends its trigger with 1 on press and 0 on release, so it lasts as long as the button
    // is held; rec only sends 1 on press.
    connect(playButton, &QPushButton::pressed, this, &EFFECT::FreezePlayPressEvent);
    connect(playButton, &QPushButton::released, this, &EFFECT::FreezePlayReleaseEvent);
    connect(recButton, &QPushButton::pressed, this, &EFFECT::FreezeRecEvent);
    // Input and output pop-ups colour their text from the selected value through setInLabelColor
    // or setOutLabelColor.
    for (CPopup *p : {leftInputChMenu, rightInputChMenu})
        connect(p, qOverload<int, CPopup *>(&CPopup::selectionChanged), this, &EFFECT::setInLabelColor);
    for (CPopup *p : {leftOutputChMenu, rightOutputChMenu})
        connect(p, qOverload<int, CPopup *>(&CPopup::selectionChanged), this, &EFFECT::setOutLabelColor);
    connect(flat_btn, &QPushButton::clicked, this, &EFFECT::handle_EQ733doFlat);
}

// May return null. Every slot below checks it before use, directly or through its caller.
IMemAPIxtnd *EFFECT::console() const { return consoleInterface(memapi()); }

// Reads the kEffectType parameter for the unit. Each caller calls it only after checking console()
// for null.
int EFFECT::listPosition(int unit) const { return console()->MAPI_getIndParam(kEffect, kEffectType, short(unit), false); }

// Passes a null name and the position by pointer, and returns the value the call leaves in
// position; performUnitChange sets effect_type to that value.
int EFFECT::typeNumber(int position) const
{
    console()->MAPI_fxTypeName2Index(nullptr, &position);
    return position;
}

// Setup runs only while m_selection is null. Once the selection notifier exists, later calls just
// reset the refresh counter; if Create returns null, the next call tries again.
void EFFECT::postInitialize(int)
{
    IMemAPIxtnd *api = console();
    if (!m_selection && api) {
        auto *proxy = new CValueRangeProxy(this);
        // The selection notifier holds the unit number shared by the whole window, and its changes
        // reach updateUnitChange.
        m_selection = static_cast<CValueRangeProxy *>(CSimpleNotifier::Create(
            *api, this, QStringLiteral("00kBackupKeySelect/kKeySelectEff"), -1, SLOT(updateUnitChange(int)), proxy));
        if (m_selection) {
            // The type pop-up handler and setupNameEdit are bound only once a selection exists,
            // since both work through m_selection.
            connect(effect_type, qOverload<int>(&CPopup::selectionChanged), this, &EFFECT::handle_popupTypeChange);
            CSimpleNotifier::Create(*api, this, QStringLiteral("FEkEffect/kEffectType"), -1, SLOT(handle_typeChange(int)));
            CSimpleNotifier::Create(*api, this, QStringLiteral("FEkBackupEffect/kEffectRecTimer"), 0,
                                    SLOT(handle_FrzPrgBarChanged(int)));
            TNameObserver::CreateAndConnect(effect_name_display, QStringLiteral("FEkEffect/kTitle1"), true);
            setupNameEdit();
        }
        connect(effect_type, qOverload<int, CPopup *>(&CPopup::selectionChanged), this, &EFFECT::stripNumber);
        // Each channel pop-up gets its own confirm action: the input kind for the two input
        // pop-ups and the output kind for the two output pop-ups.
        leftInputChMenu->setUserConfirmAction(new EffectInPatchConfirm(api, leftInputChMenu));
        leftOutputChMenu->setUserConfirmAction(new EffectOutPatchConfirm(api, leftOutputChMenu));
        rightInputChMenu->setUserConfirmAction(new EffectInPatchConfirm(api, rightInputChMenu));
        rightOutputChMenu->setUserConfirmAction(new EffectOutPatchConfirm(api, rightOutputChMenu));
        CSimpleNotifier::Create(*api, this, QStringLiteral("00kSetupPairMode/kPairMode"), 0,
                                SLOT(handle_pair_mode_change(int)));
    }
    // With the counter reset, a refresh that is already queued returns at its first check.
    m_refreshCounter = 0;
}

void EFFECT::connectSelectionProxy()
{
    if (!m_selection)
        return;
    // When the window is locked, the selection leaves active mode and the library button is
    // disabled.
    if (isLocked()) {
        m_selection->disableActiveMode();
        library_button->setEnabled(false);
    }
    // Each unit button and the selection follow each other: a new selection value goes to every
    // button through setNonBoolValue, and a button's own change is written back to the selection.
    for (COnOffButton *button : effect_no) {
        connect(m_selection, &CSimpleNotifier::valueChanged, button, &COnOffButton::setNonBoolValue);
        connect(button, &COnOffButton::valueChanged, m_selection, &CSimpleNotifier::setValue);
        button->setSelectionObject(m_selection);
    }
}

void EFFECT::updateUnitChange(int)
{
    // Counts notifications since the last refresh, and only the first starts the timer. Three
    // notifications within kRefreshDelayMs count 1, 2, 3 and produce one performUnitChange, which
    // resets the count to 0.
    if (++m_refreshCounter == 1)
        m_refreshTimer->start();
}

// A type change refreshes through the same delayed path.
void EFFECT::handle_typeChange(int) { updateUnitChange(-1); }

void EFFECT::getEffectParamString(int p, QString &group, QString &name, QString &value)
{
    // Maps display position p to the object names of its group, name label and value label. A name
    // left as "void" matches no widget built from the tables.
    const QString none = QStringLiteral("void");
    group = name = value = none;
    auto grid = [&] {
        group = QStringLiteral("dial_group_%1").arg(p + 1);
        name = QStringLiteral("parm_name_%1").arg(p + 1);
        value = QStringLiteral("parm_disp_%1").arg(p + 1);
    };
    // Positions below 64 and from 89 up use grid names numbered p + 1, so p = 0 gives
    // dial_group_1, parm_name_1 and parm_disp_1. Positions 67, 68 and 72 match no branch and keep
    // "void" for all three names.
    if (p < 64 || p >= 89)
        grid();
    else if (p == 64) {
        group = QStringLiteral("dial_group_mixBalance");
        value = QStringLiteral("parm_disp_mixBalance");
    } else if (p == 65)
        group = QStringLiteral("dial_group_bypassButton");
    else if (p == 66) {
        group = QStringLiteral("dial_group_tempo");
        value = QStringLiteral("parm_disp_tempo");
    } else if (p >= 69 && p <= 71)
        group = QStringLiteral("dial_group_plyRec");
    else if (p >= 73 && p <= 78)
        group = QStringLiteral("dial_group_rev51");
    else if (p == 79 || p == 80)
        group = QStringLiteral("dial_group_trigger");
    else if (p >= 81 && p <= 83)
        group = QStringLiteral("dial_group_solo");
    else if (p == 84)
        group = QStringLiteral("dial_group_GR");
    else if (p == 85)
        group = QStringLiteral("dial_group_GR_51");
    else if (p >= 86 && p <= 88)
        group = QStringLiteral("dial_group_EQ733");
}

void EFFECT::performUnitChange()
{
    IMemAPIxtnd *api = console();
    // Nothing happens when no refresh was asked for since the last one, or before the console and
    // the selection exist.
    if (m_refreshCounter <= 0 || !api || !m_selection)
        return;
    m_refreshCounter = 0;
    const int unit = m_selection->getValue();
    const int position = listPosition(unit);
    // The pop-up shows the type number derived from the unit's list position.
    effect_type->setSelection(typeNumber(position));
    QString io;
    // The IO type text for that position is fitted into its label.
    api->MAPI_effectIOtype(&io, position);
    NSFormHelpers::setFittedText(effect_ioType, io);

    for (int p = 0; p < kDisplayPositions; ++p) {
        QString groupName, nameLabel, valueLabel;
        getEffectParamString(p, groupName, nameLabel, valueLabel);
        // MAPI_getParamName fills or changes relation, converted, name, param and shown. param
        // starts at p + 11, so p = 5 asks for 16.
        int relation = 0;
        int converted = p;
        QString name;
        short element = kEffect;
        short param = short(p + kFirstEffectParam);
        bool shown = false;
        const HRes found = api->MAPI_getParamName(relation, converted, name, element, param, unit, &shown);
        // A converted value of 255 from the call is replaced by p itself.
        if (converted == 255)
            converted = p;
        if (auto *label = effect_main->findChild<QLabel *>(nameLabel)) {
            // simplified() trims the name and collapses its inner whitespace before it is fitted.
            showFitted(label, name.simplified());
            label->setVisible(shown);
        }
        if (QWidget *group = effect_main->findChild<QWidget *>(groupName)) {
            // Only a group that is a dial with converted below kGridSize gets a new address. Its
            // table id returns to 0 first and becomes kDialImageTable only when relation is -1.
            if (auto *dial = qobject_cast<CDial *>(group); dial && converted < kGridSize) {
                dial->setTableId(0);
                if (found == S_OK) {
                    // param - 10 turns the parameter number back into the address number: if the
                    // call leaves param at 16 for p = 5, the dial gets kEffectParam6.
                    dial->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam%1").arg(param - 10));
                    if (relation == -1)
                        dial->setTableId(kDialImageTable);
                } else {
                    // When no parameter is found, the dial gets an empty address.
                    dial->setNamedAddress(QString());
                }
            }
            // The group, its name label and its value label all follow shown.
            group->setVisible(shown);
        }
        if (auto *label = effect_main->findChild<QLabel *>(valueLabel))
            label->setVisible(shown);
    }
    // Assigns the unit's server to the window, then calls emitValueChanges(false) on every CDial
    // child, grid and layout dials alike.
    api->MAPI_assignServer(this, unit);
    for (CDial *dial : findChildren<CDial *>())
        dial->emitValueChanges(false);
}

void EFFECT::handle_popupTypeChange(int type)
{
    IMemAPIxtnd *api = console();
    if (api && m_selection) {
        const int unit = m_selection->getValue();
        // A recall happens only when the chosen type differs from the unit's current one, and it
        // passes type + 1. A selection equal to the current type, such as the one
        // performUnitChange sets, only queues a refresh.
        if (type != typeNumber(listPosition(unit)))
            api->MAPI_recallEffect(type + 1, unit);
    }
    updateUnitChange(-1);
}

void EFFECT::stripNumber(int, CPopup *popup)
{
    // Selections from other pop-ups are ignored.
    if (popup != effect_type)
        return;
    const QString text = popup->text();
    // Drops the first four characters of the type pop-up's text when it is longer than four, so
    // "ABCDEFG" becomes "EFG".
    if (text.size() > 4)
        popup->setText(text.mid(4));
}

void EFFECT::setupNameEdit()
{
    IMemAPIxtnd *api = console();
    if (!api || !m_selection)
        return;
    // The combined address is handed whole to TNameObserver::CreateAndConnect; followPatch later
    // points each observer at a single strip.
    const QString address = QStringLiteral("FEkNameInputChannel/kNameShort;18FEkNameMixModule/kNameShort;"
                                           "08FEkNameMatrixModule/kNameShort;04FEkNameStereoOutModule/kNameShort");
    const std::array<CNameEditor *, 4> labels{inputLName, inputRName, outputLName, outputRName};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // The previous observer for each editor is deleted before the new one replaces it, so
        // repeated calls keep one observer per editor.
        delete m_names[i];
        m_names[i] = TNameObserver::CreateAndConnect(labels[i], address, false);
    }
    // m_patchNotifiers keeps the four patch notifiers from being created twice.
    if (m_patchNotifiers)
        return;
    m_patchNotifiers = true;
    CSimpleNotifier::Create(*api, this, QStringLiteral("FEkBackupEffectSrc/kEffectIn1"), -1, SLOT(handle_in1Change(int)));
    CSimpleNotifier::Create(*api, this, QStringLiteral("FEkBackupEffectSrc/kEffectIn2"), -1, SLOT(handle_in2Change(int)));
    // Outputs 1 and 2 go to handle_in3Change and handle_in4Change, which pass output = true.
    CSimpleNotifier::Create(*api, this, QStringLiteral("FEkBackupEffectDst/kEffectOut1"), -1, SLOT(handle_in3Change(int)));
    CSimpleNotifier::Create(*api, this, QStringLiteral("FEkBackupEffectDst/kEffectOut2"), -1, SLOT(handle_in4Change(int)));
}

void EFFECT::handle_in1Change(int value) { followPatch(0, value, false); }
void EFFECT::handle_in2Change(int value) { followPatch(1, value, false); }
void EFFECT::handle_in3Change(int value) { followPatch(2, value, true); }
void EFFECT::handle_in4Change(int value) { followPatch(3, value, true); }

// Turns a patch value into a strip of the 100-channel name space (0–63 inputs, 64–87 mixes, 88–95
// matrices, 96–99 stereo outputs) and shows that strip's short name; hides the label otherwise.
void EFFECT::followPatch(int index, int v, bool output)
{
    IMemAPIxtnd *api = console();
    if (!api)
        return;
    const std::array<CNameEditor *, 4> labels{inputLName, inputRName, outputLName, outputRName};
    CNameEditor *label = labels[std::size_t(index)];
    int c = -1;
    // Input values 1–24 give strips 64–87, 25–80 give 0–55, and 81–116 give 64–99; for example, v
    // = 30 gives strip 5.
    if (!output) {
        if (v >= 1 && v <= 24)
            c = v + 63;
        else if (v >= 25 && v <= 80)
            c = v - 25;
        else if (v >= 81 && v <= 116)
            c = v - 17;
    } else {
        // Output values 1–64 give strips 0–63, 65–120 give 0–55, and 121–156 give 64–99; for
        // example, v = 130 gives strip 73.
        if (v >= 1 && v <= 64)
            c = v - 1;
        else if (v >= 65 && v <= 120)
            c = v - 65;
        else if (v >= 121 && v <= 156)
            c = v - 57;
    }
    // Values outside those ranges hide the editor.
    if (c < 0) {
        label->hide();
        return;
    }
    label->show();
    // Mix, matrix and stereo-out strips use kMixName; input strips use kInputName.
    setTextColour(label, c > 63 ? kMixName : kInputName);
    TNameObserver *observer = m_names[std::size_t(index)];
    // Without an observer, the editor is shown and coloured, but its name address is left as it
    // was.
    if (!observer)
        return;
    QString name;
    int channel = c;
    // The strip number becomes a number within its kind: c = 70 is mix 6, c = 90 is matrix 2 and c
    // = 97 is stereo out 1.
    if (c <= 63) {
        name = QStringLiteral("kNameInputChannel/kNameShort");
    } else if (c <= 87) {
        name = QStringLiteral("kNameMixModule/kNameShort");
        channel = c - 64;
    } else if (c <= 95) {
        name = QStringLiteral("kNameMatrixModule/kNameShort");
        channel = c - 88;
    } else {
        name = QStringLiteral("kNameStereoOutModule/kNameShort");
        channel = c - 96;
    }
    // The prefix is the channel as two upper-case hex digits, so channel 20 gives "14" and channel
    // 10 gives "0A".
    observer->setNamedAddress(QStringLiteral("%1%2").arg(channel, 2, 16, QLatin1Char('0')).toUpper().left(2) + name);
    api->MAPI_assignServerChannel(observer, channel);
}

void EFFECT::setInLabelColor(int v, CPopup *popup)
{
    // Input values 1–24 and 81–116, the ones followPatch maps to strips 64–99, colour the pop-up
    // orange. Other values below 117 get the panel text colour and 117 and up white; for example,
    // v = 30 gets panel text.
    const bool patched = (v >= 1 && v <= 24) || (v >= 81 && v <= 116);
    const QColor colour = patched ? QColor(255, 150, 0) : v < 117 ? kPanelText : QColor(255, 255, 255);
    setTextColour(popup, colour);
    popup->setButtonTextColor(colour);
}

void EFFECT::setOutLabelColor(int v, CPopup *popup)
{
    // Output values 121–156, which followPatch maps to strips 64–99, are orange. Other values
    // below 157 get the panel text colour, and the rest white.
    const bool patched = v >= 121 && v <= 156;
    const QColor colour = patched ? QColor(255, 150, 0) : v < 157 ? kPanelText : QColor(255, 255, 255);
    setTextColour(popup, colour);
    popup->setButtonTextColor(colour);
}

void EFFECT::handle_pair_mode_change(int value)
{
    // The pair-mode value goes to all four channel pop-ups so that each rebuilds its list.
    for (CPopup *p : {leftInputChMenu, leftOutputChMenu, rightInputChMenu, rightOutputChMenu})
        p->forceDynamicListRecreation(value);
}

void EFFECT::tapTime()
{
    const int bpm = m_tap.tap(NS_Utilities::currentClock()->nowMs());
    // A negative result from m_tap.tap means no tempo yet, and nothing is emitted.
    if (bpm >= 0)
        emit elapsedBPM(bpm);
}

void EFFECT::handle_FrzPrgBarChanged(int value) { FrzprogressBar->setValue(value); }

void EFFECT::sendTrigger(const char *command, int state)
{
    // Triggers go to the currently selected unit and need both the console and the selection.
    if (console() && m_selection)
        sendEffectTrigger(memapi(), command, m_selection->getValue(), state);
}

void EFFECT::FreezeRecEvent() { sendTrigger(kFreezeRecord, 1); }
void EFFECT::FreezePlayPressEvent() { sendTrigger(kFreezePlay, 1); }
void EFFECT::FreezePlayReleaseEvent() { sendTrigger(kFreezePlay, 0); }

void EFFECT::handle_EQ733doFlat()
{
    IMemAPIxtnd *api = console();
    if (!api || !m_selection)
        return;
    const short unit = short(m_selection->getValue());
    // Flat acts only on a unit whose type sits at kEq733ListPosition.
    if (listPosition(unit) != kEq733ListPosition)
        return;
    const unsigned int all = api->MAPI_dirtyAllFlags();
    // param(n) maps effect parameter n to its number under kEffect: param(1) = 11 and param(21) =
    // 31.
    auto param = [](int n) { return short(kFirstEffectParam + n - 1); };
    auto write = [&](int n, int value) { api->MAPI_setIndParam(kEffect, param(n), unit, value, all, IMemAPI::kPostSend); };
    // Parameter 4 is zeroed only while parameter 1 is 0 or 1, and parameter 24 only while
    // parameter 21 is. Then parameters 3, 7, 11, 15, 19 and 23 go back to their defaults, each
    // write carrying the dirty flags and kPostSend.
    if (api->MAPI_getIndParam(kEffect, param(1), unit, false) <= 1)
        write(4, 0);
    if (api->MAPI_getIndParam(kEffect, param(21), unit, false) <= 1)
        write(24, 0);
    for (int n : {3, 7, 11, 15, 19, 23})
        write(n, api->MAPI_getIndParamDefault(kEffect, param(n), unit, false));
}

} // namespace NSEffectEditor
