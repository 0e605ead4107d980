// NSStereo::CStin1_4: the stereo-input strip's form, layers and openers.
#include "strips/stereo/cstin1_4.h"

#include "memapi/tnameobserver.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cpopup.h"
#include "widgets/controls/cselectbutton.h"
#include "widgets/controls/ctextslider.h"

#include <QtWidgets/QGridLayout>

namespace NSStereo {

using namespace NSStrips;

namespace {

// Identifies the editor that the channel-number label opens. Both openers in init pass it.
const QUuid kSelectedChannel = QUuid::fromString(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
// Passed as the state argument of the first opener in init. The second opener passes 0, so the two
// openers differ only in this value and in their fourth argument (2 against 1).
constexpr int kControlState = 0x200;

// Builds the row table that rows() caches. Each row gives a widget name, its kind, its parent by
// name and its geometry within that parent, with an optional image, flags and address. Every layer
// frame is pushed before the controls that name it as parent, and the outline comes first.
std::vector<StripRow> layoutRows()
{
    // The constructor later looks up the outer frame by this name to put it in the grid layout,
    // and every layer names it as its parent.
    const char *const out = "frmMainOutline";
    // Source passes nullptr for its background image, and the constructor colours it and fills it
    // instead.
    auto layer = [out](const char *name, int x, int y, int w, int h, const char *background) {
        return R(name, W::Frame, out, {x, y, w, h}).img(background);
    };
    std::vector<StripRow> t;
    // Forwards to appendPair. It takes the left and right names, one prototype row whose name is
    // nullptr, and the left and right addresses (nullptr leaves the pair unbound). An optional
    // trailing int is given only by the pan dials (38) and the meters (8).
    const auto pair = [&t](auto &&...args) { appendPair(t, args...); };
    // Gives every plain switch a 35×11 size and a three-frame image, so callers pass only the
    // parent, offset and picture. The name stays nullptr because pair supplies the L and R names.
    auto button = [](const char *parent, int x, int y, const char *image) {
        return R(nullptr, W::Button, parent, {x, y, 35, 11}).img(image, 3);
    };
    // The outline spans the whole strip. Each layer's y is the previous layer's y plus its height:
    // for example, Gate at 161 plus 21 puts Compressor at 182.
    t.push_back(R(out, W::Frame, nullptr, {0, 0, CStin1_4::kWidth, CStin1_4::kHeight}));
    t.push_back(layer("Source", 0, 0, 78, 17, nullptr));
    // The constructor casts both popups to CPopup, colours them and sizes their labels.
    // postInitialize trims their menus.
    pair("popSourceL", "popSourceR", R(nullptr, W::Popup, "Source", {2, 0, 35, 15}).table(15),
         "FCkPatchInInput/kPatchIn", "FBkPatchInInput/kPatchIn");
    t.push_back(layer("switch_48v", 0, 17, 78, 13, "kalo_stin_layr_bak_fxrtn_+48v.png"));
    pair("onof48vL", "onof48vR",
         R(nullptr, W::Phantom, "switch_48v", {2, 1, 35, 11}).img("kalo_stin_layr_nsw_48v.png", 4).f(HasDisable)
             .extra("kXR412/kXR412Phantom1"),
         "FCkPatchInInput", "FBkPatchInInput");
    t.push_back(layer("HA_Gain", 0, 30, 77, 66, "kalo_stin_layr_bak_stin_hagain.png"));
    // The two dials' names differ in case (dialHAGainL, dialHaGainR). The constructor's pairing
    // list and changeEnabledStatus4gain look them up by exactly these names.
    pair("dialHAGainL", "dialHaGainR",
         R(nullptr, W::HeadAmpDial, "HA_Gain", {2, 26, 33, 31}).img("kalo_stin_layr_knb_left_61plusdisabled.png", 62)
             .table(-3).extra("kXR412/kXR412Gain1"),
         "FCkPatchInInput", "FBkPatchInInput");
    // These are unbound labels. The constructor joins them to the dials through the pair list it
    // gives connectPairedControls.
    pair("labHaGainL", "labHaGainR", R(nullptr, W::Label, "HA_Gain", {1, 11, 36, 12}).f(Editable), nullptr, nullptr);
    t.push_back(layer("High_Pass_Filter", 0, 96, 78, 26, "kalo_stin_layr_bak_fxrtn_hpf.png"));
    pair("onoffHpfL", "onoffHpfR", button("High_Pass_Filter", 2, 1, "kalo_stin_layr_nsw_hpf.png"),
         "FCkInputHPF/kEQHPFOn", "FBkInputHPF/kEQHPFOn");
    // The constructor sets these sliders to use the value table through setUseTableId(true).
    pair("labHpfL", "labHpfR", R(nullptr, W::TextSlider, "High_Pass_Filter", {1, 14, 36, 11}).table(10).f(Editable),
         "FCkInputHPF/kEQHPFFreq", "FBkInputHPF/kEQHPFFreq");
    t.push_back(layer("Phase", 0, 122, 78, 13, "kalo_stin_layr_bak_stin_phase.png"));
    pair("onofPhaseL", "onofPhaseR", button("Phase", 2, 1, "kalo_stin_layr_nsw_phase.png"), "FCkInputPhase/kPhase",
         "FBkInputPhase/kPhase");
    t.push_back(layer("Insert", 0, 135, 78, 13, "kalo_stin_layr_bak_stin_insert.png"));
    // A shared switch sits once at x 21, between the two columns, and is pushed directly rather
    // than through pair.
    t.push_back(R("onofInsertRL", W::Button, "Insert", {21, 1, 35, 11}).img("kalo_stin_layr_nsw_insert.png", 3)
                    .addr("FCkInputInsert/kInsertOn"));
    t.push_back(layer("Direct_Out", 0, 148, 78, 13, "kalo_stin_layr_bak_stin_direct.png"));
    // Bound like the other shared controls: the left channel's switch.
    t.push_back(R("onofDirectRL", W::Button, "Direct_Out", {21, 1, 35, 11}).img("kalo_stin_layr_nsw_direct.png", 3)
                    .addr("FCkInputDirectOut/kDirectOutOn"));
    t.push_back(layer("Gate", 0, 161, 78, 21, "kalo_stin_layr_bak_stin_gate.png"));
    pair("onofGateL", "onofGateR", button("Gate", 2, 1, "kalo_stin_layr_nsw_gate.png"), "FCkInputGate/kGateOn",
         "FBkInputGate/kGateOn");
    // A threshold display is bound to the gain-reduction meter addresses. Its lamp takes the
    // gate's on switch and threshold through FE addresses.
    pair("threshGateL", "threshGateR",
         R(nullptr, W::Threshold, "Gate", {2, 12, 35, 10}).img("kalo_stin_layr_lmt_gate.png", 3)
             .lamp("FEkInputGate/kGateOn", "FEkInputGate/kGateThreshold"),
         "FCkMeterInputRaw/kMeterInGateGR", "FBkMeterInputRaw/kMeterInGateGR");
    t.push_back(layer("Compressor", -1, 182, 78, 24, "kalo_stin_layr_bak_stin_comp.png"));
    pair("onofCompressL", "onofCompressR", button("Compressor", 3, 1, "kalo_stin_layr_nsw_comp.png"),
         "FCkInputComp/kCompOn", "FBkInputComp/kCompOn");
    pair("metCompressL", "metCompressR",
         R(nullptr, W::Threshold, "Compressor", {6, 14, 30, 8}).img("kalo_stin_layr_lmt_comp.png", 7).table(6)
             .lamp("FEkInputComp/kCompOn", "FEkInputComp/kCompThreshold"),
         "FCkMeterInputRaw/kMeterInCompGR", "FBkMeterInputRaw/kMeterInCompGR");
    t.push_back(layer("Equalizer", 0, 206, 78, 44, "kalo_stin_layr_bak_stin_eq.png"));
    t.push_back(R("onofEq", W::Button, "Equalizer", {21, 1, 35, 11}).img("kalo_stin_layr_nsw_eq.png", 3)
                    .addr("FCkInputEQ/kEQOn"));
    // The curve is bound to the whole FCkInputEQ block rather than to one parameter, and has no FB
    // counterpart.
    t.push_back(R("eqEqualiser", W::EqCurve, "Equalizer", {20, 13, 36, 31}).img("kalo_stin_mstr_bak_mix_eq_gr.png")
                    .addr("FCkInputEQ"));
    t.push_back(layer("Delay", 0, 250, 78, 23, "kalo_stin_layr_bak_stindelay.png"));
    pair("onofDelayL", "onofDelayR", button("Delay", 2, 1, "kalo_stin_layr_nsw_delay.png"), "FCkInputDelay/kDelayOn",
         "FBkInputDelay/kDelayOn");
    // The constructor gives these sliders a range divisor of 100 and a two-decimal edit format,
    // and turns off their value table.
    pair("slidDelayL", "slidDelayR", R(nullptr, W::TextSlider, "Delay", {1, 14, 36, 9}).f(Editable),
         "FCkInputDelay/kDelayTime", "FBkInputDelay/kDelayTime");
    t.push_back(layer("Channel_No", 0, 273, 78, 15, "kalo_stin_layr_bak_stin_number.png"));
    // setLayerNumber sets this label's text, and init hangs both editor openers on it.
    t.push_back(R("hotChan", W::Hotspot, "Channel_No", {1, 1, 78, 14}));
    // One row covers all sends. The address keeps a %1 placeholder, and the constructor passes the
    // widget to setupSends and connectPairedControls.
    t.push_back(R("CompositeAux", W::Composite, out, {0, 288, 78, 214}).img("kalo_stin_layr_bak_ch_mixst_all.png")
                    .addr("FCkInputToMix/kMix%1Level"));
    t.push_back(layer("Pan", 0, 502, 78, 54, "kalo_stin_layr_bak_ch_pan.png"));
    pair("dialPanL", "dialPanR",
         R(nullptr, W::Dial, "Pan", {2, 16, 33, 31}).img("kalo_stin_layr_knb_center_71plusdisabled.png", 61).table(2),
         "FCkInputPan/kChannelPan", "FBkInputPan/kChannelPan", 38);
    pair("labPanL", "labPanR", R(nullptr, W::Label, "Pan", {2, 1, 36, 11}), nullptr, nullptr);
    t.push_back(layer("Fader", 0, 556, 78, 259, "kalo_stin_layr_bak_stin_rest.png"));
    // Select buttons use FE and FD addresses, unlike the FC and FB pairs around them. The
    // constructor gives both a base offset of 48.
    pair("onofSelectL", "onofSelectR", R(nullptr, W::Select, "Fader", {2, 1, 35, 11}).img("kalo_stin_layr_nsw_select.png", 3),
         "FEkBackupKeySelect/kKeySelectSelCh", "FDkBackupKeySelect/kKeySelectSelCh");
    t.push_back(R("onofIn", W::Button, "Fader", {21, 13, 35, 11}).img("kalo_stin_layr_nsw_on.png", 3).f(Push)
                    .addr("FCkInputOn/kChannelOn"));
    pair("edNameL", "edNameR", R(nullptr, W::NameEdit, "Fader", {1, 25, 36, 11}), nullptr, nullptr);
    // The extra string holds three more addresses separated by semicolons. setupGroupLamps in the
    // constructor gives this widget its lamp images.
    t.push_back(R("cStateDisplayMulti1", W::StateMulti, "Fader", {69, 39, 6, 178})
                    .extra("00kInputMute/kMuteAssign;0100kSetupRecallSafeIn/kRecallSafeOn;0100kMuteSafeInput/kMuteSafeOn")
                    .addr("FCkInputDCA/kDCAAssign"));
    t.push_back(R("fadFader", W::Fader, "Fader", {31, 40, 19, 171}).img("kalo_stin_mstr_fdr_level.png")
                    .addr("FCkInputFader/kFader"));
    pair("metL", "metR", R(nullptr, W::Meter, "Fader", {53, 46, 3, 160}).img("kalo_stin_layr_lmt_fader.png"),
         "FCkMeterInputRaw", "FBkMeterInputRaw", 8);
    t.push_back(R("labVol", W::Label, "Fader", {22, 218, 36, 9}).f(Editable));
    t.push_back(R("onofCue", W::Button, "Fader", {22, 229, 35, 11}).img("kalo_stin_layr_nsw_cue.png", 3)
                    .addr("FCkSetupCueInput/kCueOn"));
    return t;
}

} // namespace

// The function-local static builds the table on the first call. The same table then serves every
// strip and each languageChange.
const std::vector<StripRow> &CStin1_4::rows()
{
    static const std::vector<StripRow> table = layoutRows();
    return table;
}

// Order matters here. The widgets are built from the rows, then the controls the table cannot
// describe are adjusted, then languageChange applies texts and addresses. Only after that are the
// paired controls connected and init called, and init relies on m_number and m_sends already being
// looked up.
CStin1_4::CStin1_4(QWidget *parent, const char *name) : QWidget(parent)
{
    // This runs before buildRows, whose rows name their pictures.
    registerImages();
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("CStin1_4"));
    setFixedSize(kWidth, kHeight);
    // All later lookups use the row names. QHash::value returns nullptr for a name that is not in
    // the table.
    m_widgets = buildRows(this, rows());
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("CStin1_4Layout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget *outline = m_widgets.value("frmMainOutline");
    outline->setFixedSize(kWidth, kHeight);
    layout->addWidget(outline, 0, 0);
    // The small dot font is set on the strip itself, so child widgets that set no font of their
    // own inherit it.
    QFont dot = font();
    dot.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    dot.setPointSize(6);
    setFont(dot);
    setColours(m_widgets.value("Source"), QColor(165, 207, 211), QColor(48, 48, 12));
    m_widgets.value("Source")->setAutoFillBackground(true);

    m_left = qobject_cast<CPopup *>(m_widgets.value("popSourceL"));
    m_right = qobject_cast<CPopup *>(m_widgets.value("popSourceR"));
    m_sends = qobject_cast<CCompositeAux *>(m_widgets.value("CompositeAux"));
    m_number = qobject_cast<CHotspotLabel *>(m_widgets.value("hotChan"));
    // Both popups get the same colours and a 55×16 label.
    for (CPopup *popup : {m_left, m_right}) {
        setColours(popup, QColor(165, 207, 211), QColor(48, 48, 112));
        popup->setLabelSize(QSize(55, 16));
    }
    // The hotspot is 77×13 at (1, 1), inside the 78×14 label.
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setHotSpot(QRect(1, 1, 77, 13));
    for (const char *slider : {"slidDelayL", "slidDelayR"}) {
        auto *delay = qobject_cast<CTextSlider *>(m_widgets.value(slider));
        delay->setRangeDiv(100);
        delay->setUseTableId(false);
        delay->setEditFormat(QStringLiteral("%0.02f"));
    }
    for (const char *slider : {"labHpfL", "labHpfR"})
        qobject_cast<CTextSlider *>(m_widgets.value(slider))->setUseTableId(true);
    for (const char *select : {"onofSelectL", "onofSelectR"})
        qobject_cast<CSelectButton *>(m_widgets.value(select))->setselBaseOffset(48);

    // The send widget gets the strip's image prefix and the number 29.
    setupSends(m_sends, "kalo_stin_layr_", 29);
    setupGroupLamps(m_widgets.value("cStateDisplayMulti1"), "kalo_stin_layr_");

    // This must run before connectPairedControls, so that addresses are applied from the rows
    // first.
    languageChange();

    // Only the head-amp dials, their labels and the pan labels are paired here. The callback's
    // flag reaches changeEnabledStatus4gain, which ignores it.
    connectPairedControls(this, m_widgets, m_sends,
                          {{"dialHAGainL", "dialHaGainR"}, {"labHaGainL", "labHaGainR"}, {"labPanL", "labPanR"}},
                          [this](bool usable) { changeEnabledStatus4gain(usable); });
    init();
}

CStin1_4::~CStin1_4() = default;

void CStin1_4::init()
{
    setAttribute(Qt::WA_StaticContents);
    // The order matches the index rule on m_gainBackgrounds. Index 3, the normal HA_Gain picture,
    // is the same one the HA_Gain row starts with.
    m_gainBackgrounds = {image("kalo_stin_layr_bak_stin_hagain_disabled.png"), image("kalo_stin_layr_bak_fxrtn_hagain_l.png"),
                         image("kalo_stin_layr_bak_fxrtn_hagain_r.png"), image("kalo_stin_layr_bak_stin_hagain.png")};
    // The channel's layers start at the Source layer, and the sends widget is passed in for its
    // own part.
    appendChannelLayers(m_layers, m_widgets, "Source", m_sends);
    setupNameEdit();
    // The shared fader is the memory proxy that both openers use.
    auto *fader = dynamic_cast<TMemProxy *>(m_widgets.value("fadFader"));
    // Both openers sit on the same number label with the same editor. They differ in their fourth
    // argument and in whether the state argument is kControlState.
    new EditorOpener(m_number, fader, kSelectedChannel, 2, kControlState, 0);
    new EditorOpener(m_number, fader, kSelectedChannel, 1, 0, 0);
}

void CStin1_4::setupNameEdit()
{
    // Each name edit follows the short name from its own side's address. The third argument is
    // false for both.
    TNameObserver::CreateAndConnect(m_widgets.value("edNameL"), QStringLiteral("FCkNameInputChannel/kNameShort"), false);
    TNameObserver::CreateAndConnect(m_widgets.value("edNameR"), QStringLiteral("FBkNameInputChannel/kNameShort"), false);
}

void CStin1_4::languageChange()
{
    setWindowTitle(tr("Form1"));
    // Addresses are applied again from the cached rows on every language change, not only at
    // construction.
    applyAddresses(m_widgets, rows());
    // Each language change resets both popups' text to the translated "NONE".
    for (CPopup *popup : {m_left, m_right})
        popup->setText(tr("NONE"));
    for (const char *label : {"labPanL", "labPanR"})
        qobject_cast<CLabelDisplay *>(m_widgets.value(label))->setText(tr("Centre"));
}

void CStin1_4::postInitialize()
{
    // Both popups lose the same range, so the two source menus keep matching entries.
    m_left->removeMenuRange(137, 148);
    m_right->removeMenuRange(137, 148);
}

// For example, setLayerNumber(3) shows "STIN 3".
void CStin1_4::setLayerNumber(int number) { m_number->setText(QStringLiteral("STIN %1").arg(number)); }

// Returns the proposed visibility unchanged for every layer and mask.
bool CStin1_4::modifyOverride(int, bool current, unsigned int) { return current; }

// The flag is not used. showGainBackground reads both dials itself to pick the HA_Gain picture.
void CStin1_4::changeEnabledStatus4gain(bool)
{
    showGainBackground(m_widgets.value("HA_Gain"), m_gainBackgrounds, m_widgets.value("dialHAGainL"),
                       m_widgets.value("dialHaGainR"));
}

} // namespace NSStereo
