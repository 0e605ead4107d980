// NSMainLayer::CLayerChannel: the input-channel strip's form, layers and openers.
#include "strips/mainlayer/clayerchannel.h"

#include "memapi/tnameobserver.h"
#include "widgets/controls/c48v.h"
#include "widgets/controls/cfader.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cnameeditor.h"
#include "widgets/controls/cpopup.h"
#include "widgets/controls/ctextslider.h"

#include <QtWidgets/QGridLayout>

namespace NSMainLayer {

using namespace NSStrips;

namespace {

// The selected-channel editor the number label opens.
const QUuid kSelectedChannel = QUuid::fromString(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
// Passed as the fifth argument of the first EditorOpener in init; the second opener passes 0 in
// that place.
constexpr int kControlState = 0x200;

// Builds the strip's row table top to bottom. Each layer frame starts where the one above ends:
// Patch_Input covers 0–17, switch_48v starts at 17 and HA_Gain at 30 (17 + 13). The send composite
// takes 288–502, Pan 502–556, and Fader runs from 556 to 815. Parents come before their children
// because buildRows builds rows in order.
std::vector<StripRow> layoutRows()
{
    const char *const out = "frmMainOutline";
    // A full-width 38-pixel layer frame under the outline at height y. The background is handed to
    // img as given; Patch_Input and Gate pass null.
    auto layer = [out](const char *name, int y, int h, const char *background) {
        return R(name, W::Frame, out, {0, y, 38, h}).img(background);
    };
    // A 35×11 switch inset two pixels, with a three-frame film strip and its named address.
    auto button = [](const char *name, const char *parent, int y, const char *image, const char *address) {
        return R(name, W::Button, parent, {2, y, 35, 11}).img(image, 3).addr(address);
    };
    std::vector<StripRow> t;
    // The parentless outline row comes first so that it is the first QFrame of the strip.
    // TStripGroup reads every strip's size from that frame.
    t.push_back(R(out, W::Frame, nullptr, {0, 0, CLayerChannel::kWidth, CLayerChannel::kHeight}));
    t.push_back(layer("Patch_Input", 0, 17, nullptr));
    t.push_back(R("patchinput_popup", W::Popup, "Patch_Input", {1, 1, 35, 15}).table(15).addr("FEkPatchInInput/kPatchIn"));
    t.push_back(layer("switch_48v", 17, 13, "kalo_layr_bak_ch_+48v.png"));
    // A phantom-power switch with a four-frame film strip that includes a disabled frame. Its
    // extra string is a second address next to the patch address.
    t.push_back(R("onof48v", W::Phantom, "switch_48v", {2, 1, 35, 11}).img("kalo_layr_nsw_48v.png", 4).f(HasDisable)
                    .extra("kXR412/kXR412Phantom1").addr("FEkPatchInInput"));
    t.push_back(layer("HA_Gain", 30, 66, "kalo_layr_bak_ch_hagain.png"));
    t.push_back(R("lblHaGain", W::Label, "HA_Gain", {1, 12, 36, 11}).f(Editable));
    // The head-amp dial draws from a 62-frame film strip. Its extra string is an address, as on
    // the phantom switch.
    t.push_back(R("dialHaGain", W::HeadAmpDial, "HA_Gain", {2, 27, 33, 31}).img("kalo_layr_knb_left_61plusdisabled.png", 62)
                    .table(-3).extra("kXR412/kXR412Gain1").addr("FEkPatchInInput"));
    t.push_back(layer("High_Pass_Filter", 96, 26, "kalo_layr_bak_ch_hpf.png"));
    t.push_back(button("onofHpf", "High_Pass_Filter", 1, "kalo_layr_nsw_hpf.png", "FEkInputHPF/kEQHPFOn"));
    t.push_back(R("txstSlideDelay_2", W::TextSlider, "High_Pass_Filter", {1, 14, 36, 11}).table(10).f(Editable)
                    .addr("FEkInputHPF/kEQHPFFreq"));
    t.push_back(layer("Phase", 122, 13, "kalo_layr_bak_ch_phase.png"));
    t.push_back(button("OnOffPhase", "Phase", 1, "kalo_layr_nsw_phase.png", "FEkInputPhase/kPhase"));
    t.push_back(layer("Insert", 135, 13, "kalo_layr_bak_ch_insert.png"));
    t.push_back(button("OnOffInsert", "Insert", 1, "kalo_layr_nsw_insert.png", "FEkInputInsert/kInsertOn"));
    t.push_back(layer("Direct_Out", 148, 13, "kalo_layr_bak_ch_direct.png"));
    t.push_back(button("OnOffDirect_Out", "Direct_Out", 1, "kalo_layr_nsw_direct.png", "FEkInputDirectOut/kDirectOutOn"));
    t.push_back(layer("Gate", 162, 21, nullptr));
    t.push_back(button("onofGate", "Gate", 0, "kalo_layr_nsw_gate.png", "FEkInputGate/kGateOn"));
    // The lamp shows the gate's gain-reduction meter, while lamp() supplies the gate's on-state
    // and threshold addresses.
    t.push_back(R("gate_meter", W::Threshold, "Gate", {3, 11, 35, 10}).img("kalo_layr_lmt_gate.png", 3)
                    .addr("FEkMeterInputRaw/kMeterInGateGR").lamp("FEkInputGate/kGateOn", "FEkInputGate/kGateThreshold"));
    t.push_back(layer("Compressor", 182, 24, "kalo_layr_bak_ch_comp.png"));
    t.push_back(R("comp_meter_gr", W::Threshold, "Compressor", {5, 14, 30, 8}).img("kalo_layr_lmt_comp.png", 7).table(6)
                    .addr("FEkMeterInputRaw/kMeterInCompGR").lamp("FEkInputComp/kCompOn", "FEkInputComp/kCompThreshold"));
    t.push_back(button("onofComp", "Compressor", 1, "kalo_layr_nsw_comp.png", "FEkInputComp/kCompOn"));
    t.push_back(layer("Equalizer", 206, 44, "kalo_layr_bak_ch_eq.png"));
    t.push_back(button("onofEQ", "Equalizer", 1, "kalo_layr_nsw_eq.png", "FEkInputEQ/kEQOn"));
    t.push_back(R("cEqCurve1", W::EqCurve, "Equalizer", {1, 13, 36, 31}).img("kalo_mstr_bak_mix_eq_gr.png").addr("FEkInputEQ"));
    t.push_back(layer("Delay", 250, 23, "kalo_layr_bak_ch_delay.png"));
    t.push_back(button("onofDelay", "Delay", 1, "kalo_layr_nsw_delay.png", "FEkInputDelay/kDelayOn"));
    t.push_back(R("txstSlideDelay", W::TextSlider, "Delay", {1, 14, 36, 9}).f(Editable).addr("FEkInputDelay/kDelayTime"));
    t.push_back(layer("Channel_No", 273, 15, "kalo_layr_bak_ch_number.png"));
    t.push_back(R("hotChannel", W::Hotspot, "Channel_No", {1, 1, 37, 14}));
    // The send composite hangs directly under the outline, not in a layer frame. TStripGroup lays
    // it out once, at the running height, using its own height. appendChannelLayers later splits
    // it into the six send-group layers.
    t.push_back(R("CompositeAux", W::Composite, out, {0, 288, 38, 214}).img("kalo_layr_bak_ch_mix_all.png")
                    .addr("FEkInputToMix/kMix%1Level"));
    t.push_back(layer("Pan", 502, 54, "kalo_layr_bak_ch_pan.png"));
    t.push_back(R("dialPan", W::Dial, "Pan", {2, 16, 33, 31}).img("kalo_mstr_knb_center_71.png", 61).table(2)
                    .addr("FEkInputPan/kChannelPan"));
    t.push_back(R("lblPan", W::Label, "Pan", {1, 1, 36, 11}));
    t.push_back(layer("Fader", 556, 259, "kalo_layr_bak_ch_rest.png"));
    t.push_back(R("onoffSelect", W::Select, "Fader", {2, 1, 35, 11}).img("kalo_layr_nsw_select.png", 3)
                    .addr("FEkBackupKeySelect/kKeySelectSelCh"));
    t.push_back(R("onofOn", W::Button, "Fader", {2, 13, 35, 11}).img("kalo_layr_nsw_on.png", 3).f(Push)
                    .addr("FEkInputOn/kChannelOn"));
    t.push_back(R("nameEdName", W::NameEdit, "Fader", {5, 25, 30, 11}));
    // Besides the DCA address, the extra string carries three semicolon-separated entries, each an
    // address with its own leading digits.
    t.push_back(R("cStateDisplayMulti1", W::StateMulti, "Fader", {32, 38, 6, 178})
                    .extra("00kInputMute/kMuteAssign;0100kSetupRecallSafeIn/kRecallSafeOn;0100kMuteSafeInput/kMuteSafeOn")
                    .addr("FEkInputDCA/kDCAAssign"));
    t.push_back(R("fadFader", W::Fader, "Fader", {10, 40, 15, 169}).img("kalo_layr_fdr_level.png").addr("FEkInputFader/kFader"));
    t.push_back(R("metFader", W::Meter, "Fader", {28, 45, 3, 160}).img("kalo_layr_lmt_fader.png").addr("FEkMeterInputRaw"));
    t.push_back(R("labelSliderValue", W::Label, "Fader", {1, 218, 36, 9}).f(Editable));
    t.push_back(button("onofCue", "Fader", 229, "kalo_layr_nsw_cue.png", "FEkSetupCueInput/kCueOn"));
    return t;
}

} // namespace

const std::vector<StripRow> &CLayerChannel::rows()
{
    // A function-local static is built once, on the first call. buildRows in the constructor and
    // applyAddresses in languageChange then read the same rows.
    static const std::vector<StripRow> table = layoutRows();
    return table;
}

CLayerChannel::CLayerChannel(QWidget *parent, const char *name) : QWidget(parent)
{
    // Runs before buildRows, which receives the rows' image names.
    registerImages();
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("CLayerChannel"));
    // Every later m_widgets.value() lookup and qobject_cast below goes by these row names. A
    // renamed row must be renamed here too.
    m_widgets = buildRows(this, rows());
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("CLayerChannelLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget *outline = m_widgets.value("frmMainOutline");
    // Pins the outline at the size TStripGroup reads for every strip, whatever the strip's own
    // size hints say.
    outline->setFixedSize(kWidth, kHeight);
    setColours(outline, QColor(Qt::white), QColor(31, 32, 42));
    outline->setAutoFillBackground(true);
    QFont outlineFont = outline->font();
    outlineFont.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    outlineFont.setPointSize(6); // value texts such as "30.0Hz" fit the 36-pixel labels
    outline->setFont(outlineFont);
    layout->addWidget(outline, 0, 0);
    setColours(m_widgets.value("Patch_Input"), QColor(Qt::black), QColor(33, 31, 44));
    m_widgets.value("Patch_Input")->setAutoFillBackground(true);

    m_source = qobject_cast<CPopup *>(m_widgets.value("patchinput_popup"));
    m_number = qobject_cast<CHotspotLabel *>(m_widgets.value("hotChannel"));
    m_sends = qobject_cast<CCompositeAux *>(m_widgets.value("CompositeAux"));
    m_fader = qobject_cast<CFader *>(m_widgets.value("fadFader"));

    setColours(m_source, QColor(Qt::black), QColor(48, 48, 112));
    m_source->setLabelSize(QSize(49, 16));
    m_source->setgroupMatchCnt(2);
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setHotSpot(QRect(1, 1, 37, 14));
    auto *delay = qobject_cast<CTextSlider *>(m_widgets.value("txstSlideDelay"));
    // The delay slider's row has no table, so it formats values itself. The high-pass slider's row
    // carries table 10 and uses it.
    delay->setRangeDiv(100);
    delay->setUseTableId(false);
    delay->setEditFormat(QStringLiteral("%0.02f"));
    qobject_cast<CTextSlider *>(m_widgets.value("txstSlideDelay_2"))->setUseTableId(true);

    // Uses the shared input-channel send layout with the "kalo_layr_" picture prefix and a margin
    // of 9.
    setupSends(m_sends, "kalo_layr_", 9);
    setupGroupLamps(m_widgets.value("cStateDisplayMulti1"), "kalo_layr_");

    // Applies the named addresses only after the sends and group lamps are set up.
    languageChange();
    // Asks for at least 122×954 or the size hint, whichever is larger. TStripGroup then fixes the
    // strip to its outline size.
    resize(QSize(122, 954).expandedTo(minimumSizeHint()));

    auto *gainLabel = qobject_cast<CLabelDisplay *>(m_widgets.value("lblHaGain"));
    auto *gain = qobject_cast<C48VDial *>(m_widgets.value("dialHaGain"));
    auto *panLabel = qobject_cast<CLabelDisplay *>(m_widgets.value("lblPan"));
    auto *faderLabel = qobject_cast<CLabelDisplay *>(m_widgets.value("labelSliderValue"));
    // The link runs both ways: the label shows the fader's value text, and numbers typed into the
    // label go back to the fader.
    connect(m_fader, &CFader::textualValueChange, faderLabel, &CLabelDisplay::setText);
    connect(faderLabel, &CLabelDisplay::valueChanged, m_fader, &CFader::acceptNum);
    // Between the composite's alternative-display begin and end, the pan label shows send values
    // instead of the pan dial's value.
    connect(m_sends, &CCompositeAux::alternativeDisplayBegin, panLabel, &CLabelDisplay::altDisplayBegin);
    connect(m_sends, &CCompositeAux::textualValueChange, panLabel, &CLabelDisplay::setText);
    connect(m_sends, &CCompositeAux::alternativeDisplayEnd, panLabel, &CLabelDisplay::altDisplayEnd);
    connect(gain, &CDial::textualValueChange, gainLabel, &CLabelDisplay::setText);
    connect(gainLabel, &CLabelDisplay::valueChanged, gain, &CDial::acceptNum);
    connect(qobject_cast<CDial *>(m_widgets.value("dialPan")), &CDial::textualValueChange, panLabel,
            &CLabelDisplay::setText);
    // The gain label follows the dial's enabled state. init connects the same signal again to swap
    // the HA_Gain background.
    connect(gain, &C48VDial::enabledUpdate, gainLabel, &QWidget::setEnabled);
    // Runs after the connections above, because init relies on m_source, m_number and m_fader
    // already being looked up.
    init();
}

CLayerChannel::~CLayerChannel() = default;

void CLayerChannel::init()
{
    // Both backgrounds are loaded once here. changeEnabledStatus4gain only switches between them.
    m_gainUsable = image("kalo_layr_bak_ch_hagain.png");
    m_gainDisabled = image("kalo_layr_bak_ch_hagain_disabled.png");
    setAttribute(Qt::WA_StaticContents);
    // Passes Patch_Input as the Source layer. The order of the appended layers fixes which
    // visibility bit folds which layer.
    appendChannelLayers(m_layers, m_widgets, "Patch_Input", m_sends);
    setupNameEdit();
    // Lets the strip prune the source list each time the pop-up builds it.
    connect(m_source, &CPopup::dynamicListCreated, this, &CLayerChannel::handle_dynamicListCreated);
    QFont dot = font();
    dot.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    dot.setPointSize(8);
    // Size 8 overrides the outline's size 6 for the source pop-up, the number label and the fader
    // value label.
    for (QWidget *w : {static_cast<QWidget *>(m_source), static_cast<QWidget *>(m_number), m_widgets.value("labelSliderValue")})
        w->setFont(dot);
    connect(qobject_cast<C48VDial *>(m_widgets.value("dialHaGain")), &C48VDial::enabledUpdate, this,
            &CLayerChannel::changeEnabledStatus4gain);
    // Two openers share the number label and the fader. They differ only in their fourth and fifth
    // arguments: 2 with kControlState, and 1 with 0.
    new EditorOpener(m_number, m_fader, kSelectedChannel, 2, kControlState, 0);
    new EditorOpener(m_number, m_fader, kSelectedChannel, 1, 0, 0);
}

void CLayerChannel::setupNameEdit()
{
    // Binds the name editor to the input channel's short-name address.
    TNameObserver::CreateAndConnect(m_widgets.value("nameEdName"), QStringLiteral("FEkNameInputChannel/kNameShort"), false);
}

void CLayerChannel::languageChange()
{
    setWindowTitle(tr("Form1"));
    // Re-runs on each languageChange: named addresses first, then the texts and source groups that
    // the rows do not carry.
    applyAddresses(m_widgets, rows());
    m_source->setText(QString());
    m_source->setGroupOverride(QStringLiteral("1;48;8;64;16;6;4"));
    // "Centre" is the pan label's text until the pan dial or the sends send value text.
    qobject_cast<CLabelDisplay *>(m_widgets.value("lblPan"))->setText(tr("Centre"));
}

void CLayerChannel::setLayerNumber(int number) { m_number->setText(QString::number(number)); }

// Ignores the index and the mask. A layer is laid out exactly when TStripGroup reports it shown.
bool CLayerChannel::modifyOverride(int, bool current, unsigned int) { return current; }

void CLayerChannel::changeEnabledStatus4gain(bool usable)
{
    // Only the head-amp layer's background changes; the dial and its label keep their own enabled
    // state.
    setBackgroundPixmap(m_widgets.value("HA_Gain"), usable ? m_gainUsable : m_gainDisabled);
}

void CLayerChannel::handle_dynamicListCreated(CPopup *popup)
{
    // Ignores lists built by any other pop-up. Only the source pop-up's entries 137 to 148 are
    // removed.
    if (popup == m_source)
        popup->removeMenuRange(137, 148);
}

} // namespace NSMainLayer
