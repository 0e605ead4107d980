// NSMixer::MixerChannelStrip: the mix-bus strip's form, layers and openers.
#include "strips/mixer/mixerchannelstrip.h"

#include "memapi/tnameobserver.h"
#include "widgets/controls/cdial.h"
#include "widgets/controls/cfader.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cselectbutton.h"
#include "widgets/controls/cstatedisplaymulti.h"
#include "widgets/controls/ctextslider.h"
#include "widgets/graphs/ceqcurve.h"

#include <QtWidgets/QGridLayout>

namespace NSMixer {

using namespace NSStrips;

namespace {

// This matches the matrix strip's value, so both strips' labels open the same editor.
const QUuid kSelectedChannel = QUuid::fromString(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
constexpr int kControlState = 0x200;
// The mix buses follow the 64 input channels in the editors' common channel numbering.
constexpr int kBusChannelOffset = 64;
const QColor kBackground(31, 31, 79);

// The layers stack with each starting where the one above ends: EQ at 0, Comp at 45, Insert at 69,
// Delay at 82, the number at 106, sends at 120, ToSt at 197, pan at 211, VariFix at 263 and the
// fader frame at 277.
std::vector<StripRow> layoutRows()
{
    const char *const whole = "wholeStrip";
    auto layer = [whole](const char *name, int y, int h, const char *background) {
        return R(name, W::Frame, whole, {0, y, 38, h}).img(background);
    };
    // This button helper takes an x, but every call below passes 2.
    auto button = [](const char *name, const char *parent, int x, int y, const char *image, const char *address) {
        return R(name, W::Button, parent, {x, y, 35, 11}).img(image, 3).addr(address);
    };
    std::vector<StripRow> t;
    t.push_back(R(whole, W::Frame, nullptr, {0, 0, MixerChannelStrip::kWidth, MixerChannelStrip::kHeight}));
    t.push_back(layer("EQ", 0, 45, "kalo_mixl_mstr_bak_mix_eq.png"));
    t.push_back(button("eqButton", "EQ", 2, 2, "kalo_mixl_mstr_nsw_eq.png", "FEkMixEQ/kEQOn"));
    t.push_back(R("eqCurve", W::EqCurve, "EQ", {1, 13, 36, 31}).img("kalo_mixl_mstr_bak_mix_eq_gr.png").addr("FEkMixEQ;"));
    t.push_back(layer("Comp", 45, 24, "kalo_mixl_mstr_bak_mix_comp.png"));
    t.push_back(button("compButton", "Comp", 2, 1, "kalo_mixl_mstr_nsw_comp.png", "FEkMixComp/kCompOn"));
    t.push_back(R("cMeter", W::Threshold, "Comp", {5, 14, 30, 8}).img("kalo_mixl_mstr_lmt_comp.png", 7).table(6)
                    .addr("FEkMeterMixRaw/kMeterOutCompGR").lamp("FEkMixComp/kCompOn", "FEkMixComp/kCompThreshold"));
    t.push_back(layer("Insert", 69, 13, "kalo_mixl_mstr_bak_mix_insert.png"));
    t.push_back(button("insertButton", "Insert", 2, 1, "kalo_mixl_mstr_nsw_insert.png", "FEkMixInsert/kInsertOn"));
    t.push_back(layer("Delay", 82, 24, "kalo_mixl_mstr_bak_mix_delay.png"));
    t.push_back(button("delayButton", "Delay", 2, 1, "kalo_mixl_mstr_nsw_delay.png", "FEkMixDelay/kDelayOn"));
    t.push_back(R("delayTextSlider", W::TextSlider, "Delay", {1, 14, 36, 9}).f(Editable).table(-1)
                    .addr("FEkMixDelay/kDelayTime"));
    t.push_back(layer("ChannelNumber", 106, 14, "kalo_mixl_mstr_bak_mix_number.png"));
    // The hotspot fills its 38 by 14 parent frame, and the constructor narrows the clickable
    // rectangle.
    t.push_back(R("hotChannel", W::Hotspot, "ChannelNumber", {0, 0, 38, 14}));
    t.push_back(R("CompositeAux", W::Composite, whole, {0, 120, 38, 77}).img("kalo_mixl_mstr_bak_mix_mtrx_all.png")
                    .addr("FEkMixToMatrixLevel/kToMatrix%1Level"));
    t.push_back(layer("ToSt", 197, 14, "kalo_mixl_mstr_bak_mix_tost.png"));
    t.push_back(button("toStButton", "ToSt", 2, 2, "kalo_mixl_mstr_nsw_tost.png", "FEkMixToStereo/kMixToStereoOn"));
    t.push_back(layer("MixPan", 211, 52, "kalo_mixl_mstr_bak_mix_pan.png"));
    // The constructor connects the pan dial and the sends composite to this label, so it shows
    // whichever of them last sent text.
    t.push_back(R("mix_status", W::Label, "MixPan", {1, 1, 36, 12}));
    t.push_back(R("Pan", W::Dial, "MixPan", {2, 16, 33, 31}).img("kalo_mixl_mstr_knb_center_71.png", 61).table(2)
                    .addr("FEkMixToStereo/kMixToStereoPan"));
    // This label hangs directly under wholeStrip. Later MixerIEditorExtensions writes the bus type
    // or surround channel into it through setVariText.
    t.push_back(R("VariFix", W::Label, whole, {0, 263, 38, 14}));
    t.push_back(layer("MixFader", 277, 248, "kalo_mixl_mstr_bak_mix_rest.png"));
    // Only the on key gets the Push flag; the other keys keep the helper's defaults.
    t.push_back(button("onButton", "MixFader", 2, 13, "kalo_mixl_mstr_nsw_on.png", "FEkMixOn/kChannelOn").f(Push));
    t.push_back(button("cueButton", "MixFader", 2, 229, "kalo_mixl_mstr_nsw_cue.png", "FEkSetupCueMix/kCueOn"));
    t.push_back(R("cStateDisplayMulti1", W::StateMulti, "MixFader", {31, 91, 6, 124}).addr("FEkMixDCA/kDCAAssign")
                    .extra("00kMixGroup/kMuteAssign;0100kSetupRecallSafeMix/kRecallSafeOn;0100kMuteSafeMix/kMuteSafeOn"));
    t.push_back(R("fader", W::Fader, "MixFader", {9, 40, 16, 170}).img("kalo_mixl_mstr_fdr_level.png")
                    .addr("FEkMixFader/kFader"));
    t.push_back(R("selectButton", W::Select, "MixFader", {2, 1, 35, 11}).img("kalo_mixl_mstr_nsw_select.png", 3)
                    .addr("FEkBackupKeySelect/kKeySelectSelCh"));
    t.push_back(R("nameEdName", W::NameEdit, "MixFader", {1, 25, 36, 11}));
    // The fader's value label sits right above the cue key at y 229: 218 + 9 = 227.
    t.push_back(R("fader_display", W::Label, "MixFader", {1, 218, 36, 9}).f(Editable));
    t.push_back(R("mixMeter", W::Meter, "MixFader", {27, 46, 3, 160}).img("kalo_mixl_mstr_lmt_fader.png")
                    .addr("FEkMeterMixRaw/kMeterOutPostOn"));
    return t;
}

} // namespace

const std::vector<StripRow> &MixerChannelStrip::rows()
{
    static const std::vector<StripRow> table = layoutRows();
    return table;
}

// Images are registered and the dot font is set before buildRows, so child widgets that set no
// font of their own inherit it.
MixerChannelStrip::MixerChannelStrip(QWidget *parent, const char *name) : QWidget(parent)
{
    registerImages();
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("MixerChannelStrip"));
    QFont dot = font();
    dot.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    setFont(dot);
    m_widgets = buildRows(this, rows());
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("MixerChannelStripLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // QHash::value gives nullptr for a missing name, so the "wholeStrip" row has to stay in the
    // table.
    QWidget *whole = m_widgets.value("wholeStrip");
    whole->setFixedSize(kWidth, kHeight);
    whole->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    layout->addWidget(whole, 0, 0);

    m_number = qobject_cast<CHotspotLabel *>(m_widgets.value("hotChannel"));
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setHotSpot(QRect(1, 1, 37, 14));
    // The label is kept as a member because setVariText recolours and rewrites it after
    // construction.
    m_variFix = qobject_cast<CLabelDisplay *>(m_widgets.value("VariFix"));
    setColours(m_variFix, Qt::white, Qt::black);
    m_variFix->setAlignment(Qt::AlignCenter);
    setBackgroundPixmap(m_variFix, image("kalo_mixl_mstr_bak_mix_vari.png"));
    auto *status = qobject_cast<CLabelDisplay *>(m_widgets.value("mix_status"));
    setColours(status, Qt::white, kBackground);
    auto *value = qobject_cast<CLabelDisplay *>(m_widgets.value("fader_display"));
    setColours(value, Qt::white, kBackground);
    setBackgroundPixmap(value, image("kalo_mixl_mstr_bak_mix_vari.png"));
    setColours(m_widgets.value("nameEdName"), QColor(255, 165, 165), kBackground);
    // The delay slider gets a page step of 10 as well as the range divisor and edit format that
    // the matrix strip also sets.
    auto *delay = qobject_cast<CTextSlider *>(m_widgets.value("delayTextSlider"));
    delay->setRangeDiv(100);
    delay->setPageStep(10);
    delay->setUseTableId(false);
    delay->setEditFormat(QStringLiteral("%0.02f"));
    // The offset of 64 makes mix bus k select channel k + 64, as the openers in init() also do.
    qobject_cast<CSelectButton *>(m_widgets.value("selectButton"))->setselBaseOffset(kBusChannelOffset);
    qobject_cast<CEqCurve *>(m_widgets.value("eqCurve"))->setMouseTracking(true);
    auto *sends = qobject_cast<CCompositeAux *>(m_widgets.value("CompositeAux"));
    // A 9-pixel header: the two groups and the header then fill the composite's 77 pixels, the
    // height the later layers are placed by.
    setupSends(sends, "kalo_mixl_layr_", {8, "1;3", "33;35", 9, 9, CCompositeAux::eMix});
    auto *groups = qobject_cast<CStateDisplayMulti *>(m_widgets.value("cStateDisplayMulti1"));
    groups->setImgOnList(image("kalo_mixl_mstr_txt_groupsafe_on.png"));
    groups->setImgOffList(image("kalo_mixl_mstr_txt_groupsafe_off.png"));
    groups->setTtlNumber(13);
    groups->setImageHeight(9);
    groups->setItemGroups(QStringLiteral("2;10"));
    groups->setItemStarts(QStringLiteral("26;107"));

    languageChange();
    resize(QSize(124, 567).expandedTo(minimumSizeHint()));

    auto *fader = qobject_cast<CFader *>(m_widgets.value("fader"));
    fader->setNumDefaultKind(2);
    // These two connections link the fader and its value label both ways: the fader's text feeds
    // the label, and edits made in the label go back through acceptNum.
    connect(fader, &CFader::textualValueChange, value, &CLabelDisplay::setText);
    connect(value, &CLabelDisplay::valueChanged, fader, &CFader::acceptNum);
    // The status label is shared. Pan text and send text both land there, and the sends'
    // alternative-display begin and end signals bracket the time it shows a send value.
    connect(qobject_cast<CDial *>(m_widgets.value("Pan")), &CDial::textualValueChange, status, &CLabelDisplay::setText);
    connect(sends, &CCompositeAux::alternativeDisplayBegin, status, &CLabelDisplay::altDisplayBegin);
    connect(sends, &CCompositeAux::alternativeDisplayEnd, status, &CLabelDisplay::altDisplayEnd);
    connect(sends, &CCompositeAux::textualValueChange, status, &CLabelDisplay::setText);
    // qOverload<> picks the no-argument hotspotDoubleClicked. In this class handle_SelectedChannel
    // does nothing.
    connect(m_number, qOverload<>(&CHotspotLabel::hotspotDoubleClicked), this, &MixerChannelStrip::handle_SelectedChannel);
    init();
}

MixerChannelStrip::~MixerChannelStrip() = default;

// Layers are appended in strip order from top to bottom. EQ to Delay carry no name. The sends
// composite is appended twice, once per matrix group. The number frame and the fader frame are the
// only layers appended with false.
void MixerChannelStrip::init()
{
    setAttribute(Qt::WA_StaticContents);
    CCompositeAux *sends = qobject_cast<CCompositeAux *>(m_widgets.value("CompositeAux"));
    for (const auto &[frame, name] : {std::pair<const char *, const char *>{"EQ", nullptr}, {"Comp", nullptr},
                                      {"Insert", nullptr}, {"Delay", nullptr}})
        m_layers.appendUILayer(m_widgets.value(frame), true, name);
    m_layers.appendUILayer(m_widgets.value("ChannelNumber"), false);
    m_layers.appendUILayer(sends, true, "Matrix 1-4");
    m_layers.appendUILayer(sends, true, "Matrix 5-8");
    m_layers.appendUILayer(m_widgets.value("ToSt"), true, "To ST");
    m_layers.appendUILayer(m_widgets.value("MixPan"), true, "Mix Pan");
    m_layers.appendUILayer(m_variFix, true, "Vari/Fix");
    m_layers.appendUILayer(m_widgets.value("MixFader"), false);
    setupNameEdit();
    QFont numberFont = m_number->font();
    numberFont.setPointSize(8);
    m_number->setFont(numberFont);
    // Both openers hang on the number label and use the fader as their TMemProxy. They differ only
    // in the 2/kControlState and 1/0 arguments, and both add the 64-channel offset.
    auto *fader = dynamic_cast<TMemProxy *>(m_widgets.value("fader"));
    new EditorOpener(m_number, fader, kSelectedChannel, 2, kControlState, kBusChannelOffset);
    new EditorOpener(m_number, fader, kSelectedChannel, 1, 0, kBusChannelOffset);
}

void MixerChannelStrip::setupNameEdit()
{
    TNameObserver::CreateAndConnect(m_widgets.value("nameEdName"), QStringLiteral("FEkNameMixModule/kNameShort"), false);
}

// The row addresses are reapplied on every call as well as the title.
void MixerChannelStrip::languageChange()
{
    setWindowTitle(tr("ChannelStrip"));
    applyAddresses(m_widgets, rows());
}

// For example, number 5 shows as "MIX5".
void MixerChannelStrip::setLayerNumber(int number) { m_number->setText(QStringLiteral("MIX%1").arg(number)); }

// The colour is written to both WindowText and Text, so it shows whichever of the two roles the
// label paints with. The text is set after the palette.
void MixerChannelStrip::setVariText(const QString &text, const QColor &colour)
{
    QPalette palette = m_variFix->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    m_variFix->setPalette(palette);
    m_variFix->setText(text);
}

// This returns current unchanged and ignores both the layer id and the mask.
bool MixerChannelStrip::modifyOverride(int, bool current, unsigned int) { return current; }

} // namespace NSMixer
