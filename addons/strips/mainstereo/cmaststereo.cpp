// NSMainStereo::CMastStereo: the stereo-master strip's form, layers and openers.
#include "strips/mainstereo/cmaststereo.h"

#include "memapi/tnameobserver.h"
#include "widgets/controls/cdial.h"
#include "widgets/controls/cfader.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cselectbutton.h"
#include "widgets/controls/cstatedisplaymulti.h"
#include "widgets/controls/ctextslider.h"

#include <QtWidgets/QGridLayout>

namespace NSMainStereo {

using namespace NSStrips;

namespace {

// This is the editor id that both openers in init() target.
const QUuid kSelectedChannel = QUuid::fromString(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
constexpr int kControlState = 0x200;
// The stereo masters follow the 96 channels before them in the editors' common channel numbering.
constexpr int kStereoChannelOffset = 96;
// These are the text and background colours shared by the fader value label, the delay sliders
// and, for the background only, the pan label.
const QColor kValueText(165, 207, 211);
const QColor kValueBack(49, 50, 119);

// Every child row names its parent frame, and every parent here is listed before its children.
// Layers stack without gaps, each starting where the one above ends: Equalizer covers 0–46,
// Compressor 46–70, Insert 70–83, Delay 83–109, and so on.
std::vector<StripRow> layoutRows()
{
    const char *const frame = "frame3";
    // A layer is a full-width 78-pixel panel inside the outline, with its own background image.
    auto layer = [frame](const char *name, int y, int h, const char *background) {
        return R(name, W::Frame, frame, {0, y, 78, h}).img(background);
    };
    // Every on/off switch made here has the same 35×11 size and is bound to one address.
    auto button = [](const char *name, const char *parent, int x, int y, const char *image, const char *address) {
        return R(name, W::Button, parent, {x, y, 35, 11}).img(image, 3).addr(address);
    };
    std::vector<StripRow> t;
    // The outline has no parent and is the size of the whole strip. The constructor puts it into
    // the grid layout.
    t.push_back(R(frame, W::Frame, nullptr, {0, 0, CMastStereo::kWidth, CMastStereo::kHeight}));
    t.push_back(layer("Equalizer", 0, 46, "kalo_mste_mstr_bak_stereo_eq.png"));
    t.push_back(button("onofEq", "Equalizer", 21, 2, "kalo_mste_mstr_nsw_eq.png", "FEkStereoEQ/kEQOn"));
    t.push_back(R("eqEq", W::EqCurve, "Equalizer", {20, 15, 36, 31}).img("kalo_mste_bak_mix_eq_gr.png").addr("FEkStereoEQ;"));
    t.push_back(layer("Compressor", 46, 24, "kalo_mste_mstr_bak_stereo_comp.png"));
    t.push_back(button("onofComp", "Compressor", 21, 1, "kalo_mste_mstr_nsw_comp.png", "FEkStereoComp/kCompOn"));
    // The gain-reduction meter takes the compressor's on-switch and threshold addresses as its
    // lamp inputs.
    t.push_back(R("metComp", W::Threshold, "Compressor", {24, 14, 30, 8}).img("kalo_mste_mstr_lmt_comp.png", 7).table(6)
                    .addr("FEkMeterStereoRaw/kMeterOutCompGR").lamp("FEkStereoComp/kCompOn", "FEkStereoComp/kCompThreshold"));
    t.push_back(layer("Insert", 70, 13, "kalo_mste_mstr_bak_stereo_insert.png"));
    t.push_back(button("onofInsert", "Insert", 21, 1, "kalo_mste_mstr_nsw_insert.png", "FEkStereoInsert/kInsertOn"));
    t.push_back(layer("Delay", 83, 26, "kalo_mste_mstr_bak_stereo_delay.png"));
    // Paired controls use "FE" for the left half and "FD" for the right half, here the two delay
    // switches.
    t.push_back(button("onofDelayL", "Delay", 2, 1, "kalo_mste_mstr_nsw_delay.png", "FEkStereoDelay/kDelayOn"));
    t.push_back(button("onofDelayR", "Delay", 41, 1, "kalo_mste_mstr_nsw_delay.png", "FDkStereoDelay/kDelayOn"));
    t.push_back(R("txtsldDelayL", W::TextSlider, "Delay", {1, 14, 36, 9}).f(Editable).table(-1).addr("FEkStereoDelay/kDelayTime"));
    t.push_back(R("txtsldR", W::TextSlider, "Delay", {40, 14, 36, 9}).f(Editable).table(-1).addr("FDkStereoDelay/kDelayTime"));
    t.push_back(layer("Channel_No", 109, 14, "kalo_mste_mstr_bak_stereo_number.png"));
    t.push_back(R("hotChannel", W::Hotspot, "Channel_No", {0, 0, 79, 14}));
    // The two send grids sit side by side at x 0 and x 39, each 39 pixels wide, so together they
    // fill the strip's 78 pixels.
    t.push_back(R("CompositeAuxL", W::Composite, frame, {0, 123, 39, 77}).img("kalo_mste_mstr_bak_stereo_matrix_all.png")
                    .addr("FEkStereoToMatrixLevel/kToMatrix%1Level"));
    t.push_back(R("CompositeAuxR", W::Composite, frame, {39, 123, 39, 77}).img("kalo_mste_mstr_bak_stereo_matrix_all.png")
                    .addr("FDkStereoToMatrixLevel/kToMatrix%1Level"));
    t.push_back(layer("Pan", 200, 52, "kalo_mste_mstr_bak_stereo_balance.png"));
    t.push_back(R("lblPan", W::Label, "Pan", {21, 0, 36, 12}));
    t.push_back(R("dialPan", W::Dial, "Pan", {22, 15, 33, 31}).img("kalo_mste_mstr_knb_center_71.png", 61).table(2)
                    .addr("FDkStereoBalance/kBalance"));
    t.push_back(layer("Fader", 252, 248, "kalo_mste_mstr_bak_stereo_rest.png"));
    t.push_back(R("fadMainFader", W::Fader, "Fader", {30, 40, 16, 169}).img("kalo_mste_mstr_fdr_level.png")
                    .addr("FEkStereoFader/kFader"));
    t.push_back(R("lblFader", W::Label, "Fader", {20, 217, 36, 9}).f(Editable));
    t.push_back(button("cOnOffButton63", "Fader", 21, 228, "kalo_mste_mstr_nsw_cue.png", "FEkSetupCueStereo/kCueOn"));
    // Besides the DCA assignment, the group display reads the extra addresses given in this
    // semicolon-separated list.
    t.push_back(R("cStateDisplayMulti1", W::StateMulti, "Fader", {69, 80, 6, 125}).addr("FEkStereoDCA/kDCAAssign")
                    .extra("00kStereoGroup/kMuteAssign;0100kSetupRecallSafeStereo/kRecallSafeOn;0100kMuteSafeStereo/kMuteSafeOn"));
    t.push_back(button("onofIn", "Fader", 21, 13, "kalo_mste_mstr_nsw_on.png", "FEkStereoOn/kChannelOn").f(Push));
    t.push_back(R("onofSelectL", W::Select, "Fader", {2, 1, 35, 11}).img("kalo_mste_mstr_nsw_select.png", 3)
                    .addr("FEkBackupKeySelect/kKeySelectSelCh"));
    t.push_back(R("onofSelectR", W::Select, "Fader", {41, 1, 35, 11}).img("kalo_mste_mstr_nsw_select.png", 3)
                    .addr("FDkBackupKeySelect/kKeySelectSelCh"));
    t.push_back(R("edNameL", W::NameEdit, "Fader", {2, 26, 36, 11}));
    t.push_back(R("edNameR", W::NameEdit, "Fader", {40, 26, 36, 11}));
    t.push_back(R("cMeter14", W::Meter, "Fader", {52, 45, 3, 160}).img("kalo_mste_mstr_lmt_fader.png")
                    .addr("FEkMeterStereoRaw/kMeterOutPostOn"));
    t.push_back(R("cMeter15", W::Meter, "Fader", {60, 45, 3, 160}).img("kalo_mste_mstr_lmt_fader.png")
                    .addr("FDkMeterStereoRaw/kMeterOutPostOn"));
    return t;
}

} // namespace

// The function-local static is built on the first call. Both buildRows in the constructor and
// applyAddresses in languageChange use this one table.
const std::vector<StripRow> &CMastStereo::rows()
{
    static const std::vector<StripRow> table = layoutRows();
    return table;
}

CMastStereo::CMastStereo(QWidget *parent, const char *name) : QWidget(parent)
{
    // Images are registered before any row that names an image is built.
    registerImages();
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("CMastStereo"));
    setFixedSize(kWidth, kHeight);
    QFont dot = font();
    dot.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    setFont(dot);
    // m_widgets maps each row name to its widget, and every lookup below uses those names. A
    // misspelt name gives null from QHash::value, and the call that follows then dereferences it.
    m_widgets = buildRows(this, rows());
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The outline: the strip's width, so the group measures strips of 78 pixels.
    QWidget *outline = m_widgets.value("frame3");
    outline->setFixedSize(kWidth, kHeight);
    layout->addWidget(outline, 0, 0);

    m_number = qobject_cast<CHotspotLabel *>(m_widgets.value("hotChannel"));
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setHotSpot(QRect(1, 1, 78, 13));
    setColours(m_widgets.value("lblPan"), Qt::white, kValueBack);
    setColours(m_widgets.value("lblFader"), kValueText, kValueBack);
    // Both delay sliders get the same colours, a divisor of 100 and a two-decimal edit format, and
    // they do not use a table id.
    for (const char *delayTime : {"txtsldDelayL", "txtsldR"}) {
        auto *delay = qobject_cast<CTextSlider *>(m_widgets.value(delayTime));
        setColours(delay, kValueText, kValueBack);
        delay->setRangeDiv(100);
        delay->setUseTableId(false);
        delay->setEditFormat(QStringLiteral("%0.02f"));
    }
    for (const char *nameEditor : {"edNameL", "edNameR"}) {
        QWidget *editor = m_widgets.value(nameEditor);
        setColours(editor, QColor(255, 165, 165), QColor(31, 31, 79));
        QFont f = editor->font();
        f.setPointSize(8);
        editor->setFont(f);
    }
    // The offset places the stereo select keys after the first 96 channels in the common
    // numbering.
    for (const char *select : {"onofSelectL", "onofSelectR"})
        qobject_cast<CSelectButton *>(m_widgets.value(select))->setselBaseOffset(kStereoChannelOffset);
    auto *left = qobject_cast<CCompositeAux *>(m_widgets.value("CompositeAuxL"));
    auto *right = qobject_cast<CCompositeAux *>(m_widgets.value("CompositeAuxR"));
    // Headers of 9 pixels: the two groups and the header then fill the grids' 77 pixels.
    for (CCompositeAux *sends : {left, right})
        setupSends(sends, "kalo_mste_layr_", {8, "1;3", "33;35", 9, 9, CCompositeAux::eMix});
    // The group/safe display shows 12 items from on and off image lists, each 9 pixels high,
    // arranged in the groups and start offsets given.
    auto *groups = qobject_cast<CStateDisplayMulti *>(m_widgets.value("cStateDisplayMulti1"));
    groups->setImgOnList(image("kalo_mste_mstr_txt_groupsafe_on.png"));
    groups->setImgOffList(image("kalo_mste_mstr_txt_groupsafe_off.png"));
    groups->setTtlNumber(12);
    groups->setImageHeight(9);
    groups->setItemGroups(QStringLiteral("2;10"));
    groups->setItemStarts(QStringLiteral("27;108"));

    // Addresses from the row table are applied, and the pan label set, before the connections
    // below and before init().
    languageChange();

    // The balance label shows the pan dial's text. It also shows text from either send grid,
    // switching to its alternative display while a grid reports one.
    auto *balance = qobject_cast<CLabelDisplay *>(m_widgets.value("lblPan"));
    for (CCompositeAux *sends : {left, right}) {
        connect(sends, &CCompositeAux::alternativeDisplayBegin, balance, &CLabelDisplay::altDisplayBegin);
        connect(sends, &CCompositeAux::alternativeDisplayEnd, balance, &CLabelDisplay::altDisplayEnd);
        connect(sends, &CCompositeAux::textualValueChange, balance, &CLabelDisplay::setText);
    }
    connect(qobject_cast<CDial *>(m_widgets.value("dialPan")), &CDial::textualValueChange, balance, &CLabelDisplay::setText);
    auto *fader = qobject_cast<CFader *>(m_widgets.value("fadMainFader"));
    auto *value = qobject_cast<CLabelDisplay *>(m_widgets.value("lblFader"));
    // The fader and its label are linked both ways: fader changes show as text, and a value typed
    // into the label is passed back to the fader.
    connect(fader, &CFader::textualValueChange, value, &CLabelDisplay::setText);
    connect(value, &CLabelDisplay::valueChanged, fader, &CFader::acceptNum);
    init();
}

CMastStereo::~CMastStereo() = default;

// Layers are appended from top to bottom. The left grid is added twice, once for each bank of four
// matrix sends, while the right grid is never added and only mirrors the left one through the two
// connections.
void CMastStereo::init()
{
    setAttribute(Qt::WA_StaticContents);
    m_layers.appendUILayer(m_widgets.value("Equalizer"), true, "EQ");
    m_layers.appendUILayer(m_widgets.value("Compressor"), true, "Comp");
    m_layers.appendUILayer(m_widgets.value("Insert"), true);
    m_layers.appendUILayer(m_widgets.value("Delay"), true);
    m_layers.appendUILayer(m_widgets.value("Channel_No"), false);
    auto *left = qobject_cast<CCompositeAux *>(m_widgets.value("CompositeAuxL"));
    auto *right = qobject_cast<CCompositeAux *>(m_widgets.value("CompositeAuxR"));
    m_layers.appendUILayer(left, true, "Matrix 1-4");
    m_layers.appendUILayer(left, true, "Matrix 5-8");
    // The right grid folds and moves with the left one.
    connect(left, &CCompositeAux::layerChanged, right, &CCompositeAux::setLayerCollapsed);
    connect(left, &CCompositeAux::layerMoved, right, &CCompositeAux::setLayerMoved);
    m_layers.appendUILayer(m_widgets.value("Pan"), true, "Balance");
    m_layers.appendUILayer(m_widgets.value("Fader"), false);
    setupNameEdit();
    // Both openers share the hotspot label, the fader as memory proxy, the editor id and the
    // stereo offset. They differ only in their fourth and fifth arguments.
    auto *fader = dynamic_cast<TMemProxy *>(m_widgets.value("fadMainFader"));
    new EditorOpener(m_number, fader, kSelectedChannel, 2, kControlState, kStereoChannelOffset);
    new EditorOpener(m_number, fader, kSelectedChannel, 1, 0, kStereoChannelOffset);
}

// Each name editor follows the short name of its own half: "FE" for the left, "FD" for the right.
void CMastStereo::setupNameEdit()
{
    TNameObserver::CreateAndConnect(m_widgets.value("edNameL"), QStringLiteral("FEkNameStereoOutModule/kNameShort"), false);
    TNameObserver::CreateAndConnect(m_widgets.value("edNameR"), QStringLiteral("FDkNameStereoOutModule/kNameShort"), false);
}

// Calling this again re-applies every row's address and resets the pan label to the translated
// "Centre", overwriting any balance text shown.
void CMastStereo::languageChange()
{
    setWindowTitle(tr("Form1"));
    applyAddresses(m_widgets, rows());
    qobject_cast<CLabelDisplay *>(m_widgets.value("lblPan"))->setText(tr("Centre"));
}

// The layer id and visibility mask are ignored, and the visibility passed in is returned
// unchanged.
bool CMastStereo::modifyOverride(int, bool current, unsigned int) { return current; }

} // namespace NSMainStereo
