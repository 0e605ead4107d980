// NSFxRtn::CFxRtn1_4: the effect-return strip's form, layers and openers.
#include "strips/fxrtn/cfxrtn1_4.h"

#include "memapi/tnameobserver.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cpopup.h"
#include "widgets/controls/cselectbutton.h"
#include "widgets/controls/ctextslider.h"

#include <QtWidgets/QGridLayout>

namespace NSFxRtn {

using namespace NSStrips;

namespace {

// Identifier passed to both editor openers in init().
const QUuid kSelectedChannel = QUuid::fromString(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
// Control state passed to only the first of the two editor openers.
constexpr int kControlState = 0x200;
// The returns' inputs follow the 56 input channels before them.
constexpr int kReturnChannelOffset = 56;

// Order matters here. buildRows looks up each row's parent among the widgets it has already built,
// and a row whose parent comes later would be placed straight on the strip instead.
std::vector<StripRow> layoutRows()
{
    const char *const out = "frmMainOutline";
    // Each layer is a frame under the outline, with an optional background image.
    auto layer = [out](const char *name, int x, int y, int w, int h, const char *background) {
        return R(name, W::Frame, out, {x, y, w, h}).img(background);
    };
    std::vector<StripRow> t;
    // pair forwards to appendPair. The left row keeps the geometry given, and the right copy moves
    // right by the last argument when one is supplied.
    const auto pair = [&t](auto &&...args) { appendPair(t, args...); };
    // The row is unnamed because appendPair fills in the left and right names. Every button is
    // 35×11 with three image frames.
    auto button = [](const char *parent, int x, int y, const char *image) {
        return R(nullptr, W::Button, parent, {x, y, 35, 11}).img(image, 3);
    };
    // The outline has no parent row, so it becomes a child of the strip itself, and every layer is
    // built inside it.
    t.push_back(R(out, W::Frame, nullptr, {0, 0, CFxRtn1_4::kWidth, CFxRtn1_4::kHeight}));
    t.push_back(layer("Source", 0, 0, 78, 17, nullptr));
    pair("popSourceL", "popSourceR", R(nullptr, W::Popup, "Source", {2, 1, 35, 15}).table(15),
         "FAkPatchInInput/kPatchIn", "F9kPatchInInput/kPatchIn");
    t.push_back(layer("switch_48v", 0, 17, 78, 13, "kalo_fxrtn_layr_bak_stin_+48v.png"));
    pair("onof48vL", "onof48vR",
         R(nullptr, W::Phantom, "switch_48v", {2, 1, 35, 11}).img("kalo_fxrtn_layr_nsw_48v.png", 4).f(HasDisable)
             .extra("kXR412/kXR412Phantom1"),
         "FAkPatchInInput", "F9kPatchInInput");
    t.push_back(layer("HA_Gain", 0, 30, 77, 66, "kalo_fxrtn_layr_bak_fxrtn_hagain.png"));
    pair("lblHaGainL", "lblHaGainR", R(nullptr, W::Label, "HA_Gain", {1, 11, 36, 12}).f(Editable), nullptr, nullptr);
    pair("dialHaGainL", "dialHaGainR",
         R(nullptr, W::HeadAmpDial, "HA_Gain", {2, 26, 33, 31}).img("kalo_fxrtn_layr_knb_left_61plusdisabled.png", 62)
             .table(-3).extra("kXR412/kXR412Gain1"),
         "FAkPatchInInput", "F9kPatchInInput");
    t.push_back(layer("High_Pass_Filter", 0, 96, 78, 26, "layr_bak_fxrtn_hpf.PNG"));
    pair("onofHpfL", "onofHpfR", button("High_Pass_Filter", 2, 1, "kalo_fxrtn_layr_nsw_hpf.png"),
         "FAkInputHPF/kEQHPFOn", "F9kInputHPF/kEQHPFOn");
    // With a shift of 38, the left slider sits at x=2 and the right one at x=40.
    pair("lblHpfL", "lblHpfR", R(nullptr, W::TextSlider, "High_Pass_Filter", {2, 14, 36, 11}).table(10).f(Editable),
         "FAkInputHPF/kEQHPFFreq", "F9kInputHPF/kEQHPFFreq", 38);
    t.push_back(layer("Phase", 0, 122, 78, 13, "kalo_layr_bak_fxrtn_phase.png"));
    pair("cOnOffButton126", "cOnOffButton127", button("Phase", 2, 1, "kalo_stin_layr_nsw_phase.png"),
         "FAkInputPhase/kPhase", "F9kInputPhase/kPhase");
    t.push_back(layer("Equalizer", 0, 135, 78, 138, "kalo_fxrtn_layr_bak_fxrtn_eq.png"));
    // There is one equaliser for the strip, bound only to the left-channel ("FA") address.
    t.push_back(R("onofEq", W::Button, "Equalizer", {21, 72, 35, 11}).img("kalo_fxrtn_layr_nsw_eq.png", 3)
                    .addr("FAkInputEQ/kEQOn"));
    t.push_back(R("eqEq", W::EqCurve, "Equalizer", {20, 85, 36, 31}).img("kalo_fxrtn_mstr_bak_mix_eq_gr.png")
                    .addr("FAkInputEQ"));
    t.push_back(layer("Channel_No", 0, 273, 78, 15, "kalo_fxrtn_layr_bak_fxrtn_number.png"));
    t.push_back(R("hotChannel", W::Hotspot, "Channel_No", {0, 1, 78, 15}));
    // The address keeps its %1 placeholder; applyAddresses passes it to the widget unchanged.
    t.push_back(R("CompositeAux", W::Composite, out, {0, 288, 78, 214}).img("kalo_fxrtn_layr_bak_fxrtn_mix_all.png")
                    .addr("FAkInputToMix/kMix%1Level"));
    t.push_back(layer("Pan", 0, 502, 78, 54, "kalo_fxrtn_layr_bak_fxrtn_pan.png"));
    pair("lblPanL", "lblPanR", R(nullptr, W::Label, "Pan", {1, 0, 36, 11}), nullptr, nullptr);
    pair("dialPanL", "dialPanR",
         R(nullptr, W::Dial, "Pan", {2, 15, 33, 31}).img("kalo_fxrtn_layr_knb_center_71plusdisabled.png", 61).table(2),
         "FAkInputPan/kChannelPan", "F9kInputPan/kChannelPan");
    t.push_back(layer("Fader", 0, 556, 78, 259, "kalo_fxrtn_layr_bak_fxrtn_rest.png"));
    t.push_back(R("onofIn", W::Button, "Fader", {21, 13, 35, 11}).img("kalo_fxrtn_layr_nsw_on.png", 3).f(Push)
                    .addr("FAkInputOn/kChannelOn"));
    pair("onofSelectL", "onofSelectR", R(nullptr, W::Select, "Fader", {2, 1, 35, 11}).img("kalo_fxrtn_layr_nsw_select.png", 3),
         "FEkBackupKeySelect/kKeySelectSelCh", "FDkBackupKeySelect/kKeySelectSelCh");
    // No address is set here; init() binds both editors to the channel short names through
    // TNameObserver.
    pair("edNameL", "edNameR", R(nullptr, W::NameEdit, "Fader", {5, 24, 30, 12}), nullptr, nullptr, 40);
    // With a shift of 8, the left meter sits at x=53 and the right one at x=61.
    pair("metL", "metR", R(nullptr, W::Meter, "Fader", {53, 45, 3, 160}).img("kalo_fxrtn_layr_lmt_fader.png"),
         "FAkMeterInputRaw", "F9kMeterInputRaw", 8);
    t.push_back(R("fadFader", W::Fader, "Fader", {30, 41, 19, 169}).img("kalo_fxrtn_mstr_fdr_level.png")
                    .addr("FAkInputFader/kFader"));
    t.push_back(R("labVol", W::Label, "Fader", {23, 218, 36, 9}).f(Editable));
    t.push_back(R("onofCue", W::Button, "Fader", {22, 229, 35, 11}).img("kalo_fxrtn_layr_nsw_cue.png", 3)
                    .addr("FAkSetupCueInput/kCueOn"));
    // The extra string holds several addresses separated by semicolons, and applyAddresses hands
    // it to the widget as one string.
    t.push_back(R("cStateDisplayMulti1", W::StateMulti, "Fader", {68, 38, 6, 178})
                    .extra("00kInputMute/kMuteAssign;0100kSetupRecallSafeIn/kRecallSafeOn;0100kMuteSafeInput/kMuteSafeOn")
                    .addr("FAkInputDCA/kDCAAssign"));
    return t;
}

} // namespace

const std::vector<StripRow> &CFxRtn1_4::rows()
{
    // Built once on the first call and then shared by every strip; initialising a function-local
    // static is thread-safe.
    static const std::vector<StripRow> table = layoutRows();
    return table;
}

CFxRtn1_4::CFxRtn1_4(QWidget *parent, const char *name) : QWidget(parent)
{
    // Must come before anything calls image(), so that the strip resources are registered.
    registerImages();
    // The name has to be set before buildRows, because buildRows registers the strip under its
    // object name.
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("CFxRtn1_4"));
    setFixedSize(kWidth, kHeight);
    QFont dot = font();
    dot.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    dot.setPointSize(6);
    setFont(dot);
    // Builds every row's widget and returns them keyed by name; the lookups below depend on those
    // names.
    m_widgets = buildRows(this, rows());
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("CFxRtn1_4Layout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The outline fills the single grid cell at the strip's full size.
    QWidget *outline = m_widgets.value("frmMainOutline");
    outline->setFixedSize(kWidth, kHeight);
    layout->addWidget(outline, 0, 0);
    setColours(m_widgets.value("Source"), QColor(165, 207, 211), QColor(33, 31, 44));
    m_widgets.value("Source")->setAutoFillBackground(true);
    m_widgets.value("Equalizer")->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // qobject_cast returns null if a row has a different widget class. The code below uses these
    // pointers without checking them.
    m_left = qobject_cast<CPopup *>(m_widgets.value("popSourceL"));
    m_right = qobject_cast<CPopup *>(m_widgets.value("popSourceR"));
    m_sends = qobject_cast<CCompositeAux *>(m_widgets.value("CompositeAux"));
    m_number = qobject_cast<CHotspotLabel *>(m_widgets.value("hotChannel"));
    for (CPopup *popup : {m_left, m_right}) {
        setColours(popup, QColor(165, 207, 211), QColor(49, 50, 119));
        popup->setLabelSize(QSize(55, 16));
    }
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setHotSpot(QRect(1, 1, 77, 14));
    // Both high-pass frequency sliders use table ids.
    for (const char *slider : {"lblHpfL", "lblHpfR"})
        qobject_cast<CTextSlider *>(m_widgets.value(slider))->setUseTableId(true);
    for (const char *select : {"onofSelectL", "onofSelectR"})
        qobject_cast<CSelectButton *>(m_widgets.value(select))->setselBaseOffset(kReturnChannelOffset);

    // Uses the default send layout from stripform.cpp with a margin of 29, then sets the strip's
    // own background image.
    setupSends(m_sends, "kalo_fxrtn_layr_", 29);
    m_sends->setPixmap(image("kalo_fxrtn_layr_bak_fxrtn_mix_all.png"));
    setupGroupLamps(m_widgets.value("cStateDisplayMulti1"), "kalo_fxrtn_layr_");

    // Applies the addresses from the row table. This has to happen after buildRows, and it runs
    // again on every language change.
    languageChange();

    // Connects the left and right gain dials, gain labels and pan labels. The callback repaints
    // the gain background whenever either gain dial reports a change in its enabled state.
    connectPairedControls(this, m_widgets, m_sends,
                          {{"dialHaGainL", "dialHaGainR"}, {"lblHaGainL", "lblHaGainR"}, {"lblPanL", "lblPanR"}},
                          [this](bool usable) { changeEnabledStatus4gain(usable); });
    // init() needs the widgets, the casts and the send setup above to be done first.
    init();
}

CFxRtn1_4::~CFxRtn1_4() = default;

void CFxRtn1_4::init()
{
    setAttribute(Qt::WA_StaticContents);
    // showGainBackground chooses from these by index: 1 when the left dial is enabled, plus 2 when
    // the right one is.
    m_gainBackgrounds = {image("kalo_fxrtn_layr_bak_fxrtn_hagain_disabled.png"),
                         image("kalo_fxrtn_layr_bak_fxrtn_hagain_L.png"), image("kalo_fxrtn_layr_bak_fxrtn_hagain_R.png"),
                         image("kalo_fxrtn_layr_bak_fxrtn_hagain.png")};
    // The order in which appendUILayer is called sets the layer order: the foldable frames, then
    // the number, the sends, the pan and the fader.
    const std::pair<const char *, const char *> foldable[] = {{"Source", "Source"}, {"switch_48v", "+48V"},
                                                              {"HA_Gain", "HA Gain"}, {"High_Pass_Filter", "HPF"},
                                                              {"Phase", "Phase"}, {"Equalizer", "EQ"}};
    for (const auto &[frame, name] : foldable)
        m_layers.appendUILayer(m_widgets.value(frame), true, name);
    m_layers.appendUILayer(m_widgets.value("Channel_No"), false);
    // The same send composite is added six times, once for each group of four mixes.
    for (const char *group : {"MIX 1-4", "MIX 5-8", "MIX 9-12", "MIX 13-16", "MIX 17-20", "MIX 21-24"})
        m_layers.appendUILayer(m_sends, true, group);
    m_layers.appendUILayer(m_widgets.value("Pan"), true, "Pan/Balance");
    m_layers.appendUILayer(m_widgets.value("Fader"), false);
    TNameObserver::CreateAndConnect(m_widgets.value("edNameL"), QStringLiteral("FAkNameInputChannel/kNameShort"), false);
    TNameObserver::CreateAndConnect(m_widgets.value("edNameR"), QStringLiteral("F9kNameInputChannel/kNameShort"), false);
    QFont numberFont = m_number->font();
    numberFont.setPointSize(8);
    m_number->setFont(numberFont);
    // dynamic_cast is used because the TMemProxy interface is reached through a cast rather than
    // through qobject_cast. The result is null if the fader is not a TMemProxy.
    auto *fader = dynamic_cast<TMemProxy *>(m_widgets.value("fadFader"));
    // Two openers are attached to the channel-number hotspot, each with its own pair of arguments.
    new EditorOpener(m_number, fader, kSelectedChannel, 2, kControlState, 0);
    new EditorOpener(m_number, fader, kSelectedChannel, 1, 0, 0);
}

void CFxRtn1_4::languageChange()
{
    setWindowTitle(tr("Form1"));
    // Runs again on every language change, so the addresses are re-applied each time.
    applyAddresses(m_widgets, rows());
    for (CPopup *popup : {m_left, m_right})
        popup->setText(QString());
}

void CFxRtn1_4::postInitialize()
{
    // Skips a popup whose cast failed in the constructor.
    for (CPopup *popup : {m_left, m_right})
        if (popup)
            popup->removeMenuRange(137, 148);
}

// For example, a number of 3 shows "FX RTN3".
void CFxRtn1_4::setLayerNumber(int number) { m_number->setText(QStringLiteral("FX RTN%1").arg(number)); }

// Returns the current visibility unchanged, so this strip overrides no layer.
bool CFxRtn1_4::modifyOverride(int, bool current, unsigned int) { return current; }

// The argument is ignored. Both dials are read again, so a change on one side repaints using both
// states, for example index 1 when only the left dial is enabled.
void CFxRtn1_4::changeEnabledStatus4gain(bool)
{
    showGainBackground(m_widgets.value("HA_Gain"), m_gainBackgrounds, m_widgets.value("dialHaGainL"),
                       m_widgets.value("dialHaGainR"));
}

} // namespace NSFxRtn
