// NSMatrix::MatrixChannelStrip: the matrix strip's form, layers and openers.
#include "strips/matrix/matrixchannelstrip.h"

#include "memapi/tnameobserver.h"
#include "widgets/controls/cfader.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cselectbutton.h"
#include "widgets/controls/cstatedisplaymulti.h"
#include "widgets/controls/ctextslider.h"
#include "widgets/graphs/ceqcurve.h"

#include <QtWidgets/QGridLayout>

namespace NSMatrix {

using namespace NSStrips;

namespace {

// This is the editor both EditorOpeners in init() open; the mixer strip passes the same value.
const QUuid kSelectedChannel = QUuid::fromString(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
// Only the first opener in init() receives this state; the second passes 0.
constexpr int kControlState = 0x200;
// The matrices follow the 88 channels before them in the editors' common channel numbering.
constexpr int kMatrixChannelOffset = 88;
// Text colour of the delay slider.
const QColor kValueText(165, 207, 211);
// Shared background of the fader value label and the delay slider.
const QColor kValueBack(49, 50, 119);

// Each row names its parent by name, and every parent here is pushed before its children. The
// layers stack down the strip with each one starting where the one above ends: 0+216=216,
// 216+40=256, 256+15=271, 271+45=316, 316+24=340, 340+13=353, 353+24=377.
std::vector<StripRow> layoutRows()
{
    const char *const whole = "wholeStrip";
    // A layer is a full-width, 38-pixel frame hung directly under wholeStrip, with its own
    // background image.
    auto layer = [whole](const char *name, int y, int h, const char *background) {
        return R(name, W::Frame, whole, {0, y, 38, h}).img(background);
    };
    // Every key built here sits at x 2 and measures 35 by 11; only its parent, y, image and
    // address vary.
    auto button = [](const char *name, const char *parent, int y, const char *image, const char *address) {
        return R(name, W::Button, parent, {2, y, 35, 11}).img(image, 3).addr(address);
    };
    std::vector<StripRow> t;
    t.push_back(R(whole, W::Frame, nullptr, {0, 0, MatrixChannelStrip::kWidth, MatrixChannelStrip::kHeight}));
    t.push_back(R("CompositeAux", W::Composite, whole, {0, 0, 38, 216}).img("kalo_mtxl_mstr_bak_matrix_mix_all.png")
                    .addr("%1kMixToMatrixLevel/@kToMatrix1Level"));
    t.push_back(R("Stereo", W::Composite, whole, {0, 216, 38, 40}).img("kalo_mtxl_mstr_bak_matrix_stereo.png")
                    .addr("%1kStereoToMatrixLevel/#kToMatrix1Level"));
    // The channel label is a bare hotspot under wholeStrip, not a frame. The constructor gives it
    // its colours, background, alignment and click rectangle.
    t.push_back(R("chIndex_Display", W::Hotspot, whole, {0, 256, 38, 15}));
    t.push_back(layer("EQ", 271, 45, "kalo_mtxl_mstr_bak_matrix_eq.png"));
    t.push_back(button("eqButton", "EQ", 2, "kalo_mtxl_mstr_nsw_eq.png", "FEkMatrixEQ/kEQOn"));
    t.push_back(R("eqCurve", W::EqCurve, "EQ", {1, 13, 36, 31}).img("kalo_mtxl_mstr_bak_mix_eq_gr.png").addr("FEkMatrixEQ"));
    t.push_back(layer("Comp", 316, 24, "kalo_mtxl_mstr_bak_matrix_comp.png"));
    t.push_back(button("compButton", "Comp", 1, "kalo_mtxl_mstr_nsw_comp.png", "FEkMatrixComp/kCompOn"));
    // The meter's lamp depends on two compressor addresses, not on the one it reads its level
    // from.
    t.push_back(R("compGRMeter", W::Threshold, "Comp", {5, 14, 30, 8}).img("kalo_mtxl_mstr_lmt_comp.png", 7).table(6)
                    .addr("FEkMeterMatrixRaw/kMeterOutCompGR").lamp("FEkMatrixComp/kCompOn", "FEkMatrixComp/kCompThreshold"));
    t.push_back(layer("Insert", 340, 13, "kalo_mtxl_mstr_bak_matrix_insert.png"));
    t.push_back(button("insertButton", "Insert", 1, "kalo_mtxl_mstr_nsw_insert.png", "FEkMatrixInsert/kInsertOn"));
    t.push_back(layer("Delay", 353, 24, "kalo_mtxl_mstr_bak_matrix_delay.png"));
    t.push_back(button("delayButton", "Delay", 1, "kalo_mtxl_mstr_nsw_delay.png", "FEkMatrixDelay/kDelayOn"));
    // The constructor later turns table ids off and sets the range divisor and edit format, so
    // table(-1) is not the only setting.
    t.push_back(R("cTextSlider", W::TextSlider, "Delay", {1, 14, 36, 9}).f(Editable).table(-1)
                    .addr("FEkMatrixDelay/kDelayTime"));
    t.push_back(layer("MatrixFader", 377, 270, "kalo_mtxl_mstr_bak_matrix_rest.png"));
    t.push_back(button("onButton", "MatrixFader", 25, "kalo_mtxl_mstr_nsw_on.png", "FEkMatrixOn/kChannelOn").f(Push));
    t.push_back(button("cueButton", "MatrixFader", 229, "kalo_mtxl_mstr_nsw_cue.png", "FEkSetupCueMatrix/kCueOn"));
    // The extra string lists three more addresses separated by ';'. The constructor configures
    // this display's images, item count and grouping.
    t.push_back(R("cStateDisplayMulti1", W::StateMulti, "MatrixFader", {32, 103, 6, 124}).addr("FEkMatrixDCA/kDCAAssign")
                    .extra("00kMatrixGroup/kMuteAssign;0100kSetupRecallSafeMatrix/kRecallSafeOn;0100kMuteSafeMatrix/kMuteSafeOn"));
    // The value label sits right above the cue key, as in the other strips, so it hides no key.
    t.push_back(R("faderDisplay", W::Label, "MatrixFader", {1, 229, 36, 9}).f(Editable));
    // This key and the DCA display share the MatrixFader frame with the on and cue keys.
    t.push_back(R("selectButton", W::Select, "MatrixFader", {2, 13, 35, 11}).img("kalo_mtxl_mstr_nsw_select.png", 3)
                    .addr("FEkBackupKeySelect/kKeySelectSelCh"));
    t.push_back(R("nameEdName", W::NameEdit, "MatrixFader", {5, 36, 30, 11}));
    t.push_back(R("matrixMeter", W::Meter, "MatrixFader", {27, 57, 3, 160}).img("kalo_mtxl_mstr_lmt_fader.png")
                    .addr("FEkMeterMatrixRaw/kMeterOutPostOn"));
    t.push_back(R("fader", W::Fader, "MatrixFader", {9, 51, 16, 170}).img("kalo_mtxl_mstr_fdr_level.png")
                    .addr("FEkMatrixFader/kFader"));
    return t;
}

} // namespace

// The function-local static is built once, on the first call; C++ makes that first construction
// thread-safe. Every strip and every languageChange() call reads the same table.
const std::vector<StripRow> &MatrixChannelStrip::rows()
{
    static const std::vector<StripRow> table = layoutRows();
    return table;
}

// Images are registered and the strip's font is set before buildRows, so child widgets that set no
// font of their own take up the dot font.
MatrixChannelStrip::MatrixChannelStrip(QWidget *parent, const char *name) : QWidget(parent)
{
    registerImages();
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("MatrixChannelStrip"));
    QFont dot = font();
    dot.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    setFont(dot);
    m_widgets = buildRows(this, rows());
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("MatrixChannelStripLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // QHash::value gives nullptr for a missing name, so the "wholeStrip" row has to stay in the
    // table for the next lines to work.
    QWidget *whole = m_widgets.value("wholeStrip");
    whole->setFixedSize(kWidth, kHeight);
    whole->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(whole, 0, 0);

    // This qobject_cast and the ones that follow rely on each row's widget kind producing the
    // class named here; otherwise they give nullptr and the calls after them dereference it.
    m_number = qobject_cast<CHotspotLabel *>(m_widgets.value("chIndex_Display"));
    setColours(m_number, Qt::white, Qt::black);
    setBackgroundPixmap(m_number, image("kalo_mtxl_mstr_bak_matrix_number.png"));
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setHotSpot(QRect(1, 1, 37, 14));
    auto *value = qobject_cast<CLabelDisplay *>(m_widgets.value("faderDisplay"));
    setColours(value, Qt::white, kValueBack);
    setColours(m_widgets.value("nameEdName"), QColor(255, 165, 165), QColor(31, 31, 79));
    auto *delay = qobject_cast<CTextSlider *>(m_widgets.value("cTextSlider"));
    setColours(delay, kValueText, kValueBack);
    delay->setRangeDiv(100);
    delay->setUseTableId(false);
    delay->setEditFormat(QStringLiteral("%0.02f"));
    // The base offset of 88 makes the select key's channel numbers start after the 88 channels,
    // the same offset the openers use.
    qobject_cast<CSelectButton *>(m_widgets.value("selectButton"))->setselBaseOffset(kMatrixChannelOffset);
    qobject_cast<CEqCurve *>(m_widgets.value("eqCurve"))->setMouseTracking(true);
    // Headers of 11 and 7 pixels: the groups and the header then fill each grid's rectangle, the
    // height the later layers are placed by.
    setupSends(qobject_cast<CCompositeAux *>(m_widgets.value("CompositeAux")), "kalo_mtxl_layr_",
               {24, "1;3;3;3;3;3", "33;35;35;35;35;32", 11, 9, CCompositeAux::eMatrix});
    // The single group gives 33 + 7 = 40, the Stereo composite's height.
    setupSends(qobject_cast<CCompositeAux *>(m_widgets.value("Stereo")), "kalo_mtxl_layr_",
               {4, "1", "33", 7, 9, CCompositeAux::eMatrix});
    auto *groups = qobject_cast<CStateDisplayMulti *>(m_widgets.value("cStateDisplayMulti1"));
    groups->setImgOnList(image("kalo_mtxl_mstr_txt_groupsafe_on.png"));
    groups->setImgOffList(image("kalo_mtxl_mstr_txt_groupsafe_off.png"));
    groups->setTtlNumber(13);
    groups->setImageHeight(9);
    groups->setItemGroups(QStringLiteral("2;10"));
    groups->setItemStarts(QStringLiteral("26;107"));

    // This applies the row addresses now; languageChange() reapplies them whenever it is called
    // again.
    languageChange();
    resize(QSize(122, 692).expandedTo(minimumSizeHint()));

    auto *fader = qobject_cast<CFader *>(m_widgets.value("fader"));
    fader->setNumDefaultKind(2);
    // These two connections link the fader and its label both ways: fader moves update the label's
    // text, and values edited in the label are handed back through acceptNum.
    connect(fader, &CFader::textualValueChange, value, &CLabelDisplay::setText);
    connect(value, &CLabelDisplay::valueChanged, fader, &CFader::acceptNum);
    // qOverload<> picks the no-argument hotspotDoubleClicked. In this class handle_SelectedChannel
    // does nothing.
    connect(m_number, qOverload<>(&CHotspotLabel::hotspotDoubleClicked), this, &MatrixChannelStrip::handle_SelectedChannel);
    // init() runs last, after every widget it reads has been built and configured.
    init();
}

MatrixChannelStrip::~MatrixChannelStrip() = default;

// Layer order follows the strip from top to bottom. The sends composite is appended six times,
// once per named MIX group. Only the number label and the fader frame are appended with false.
void MatrixChannelStrip::init()
{
    setAttribute(Qt::WA_StaticContents);
    auto *sends = m_widgets.value("CompositeAux");
    for (const char *group : {"MIX 1-4", "MIX 5-8", "MIX 9-12", "MIX 13-16", "MIX 17-20", "MIX 21-24"})
        m_layers.appendUILayer(sends, true, group);
    m_layers.appendUILayer(m_widgets.value("Stereo"), true, "Stereo");
    m_layers.appendUILayer(m_number, false);
    for (const char *frame : {"EQ", "Comp", "Insert", "Delay"})
        m_layers.appendUILayer(m_widgets.value(frame), true, frame);
    m_layers.appendUILayer(m_widgets.value("MatrixFader"), false);
    setupNameEdit();
    QFont numberFont = m_number->font();
    numberFont.setPointSize(8);
    m_number->setFont(numberFont);
    // Both openers hang on the number label and use the fader as their TMemProxy. They differ only
    // in the 2/kControlState and 1/0 arguments, and both add the 88-channel offset.
    auto *fader = dynamic_cast<TMemProxy *>(m_widgets.value("fader"));
    new EditorOpener(m_number, fader, kSelectedChannel, 2, kControlState, kMatrixChannelOffset);
    new EditorOpener(m_number, fader, kSelectedChannel, 1, 0, kMatrixChannelOffset);
}

void MatrixChannelStrip::setupNameEdit()
{
    TNameObserver::CreateAndConnect(m_widgets.value("nameEdName"), QStringLiteral("FEkNameMatrixModule/kNameShort"), false);
}

// The row addresses are reapplied on every call, not just the window title.
void MatrixChannelStrip::languageChange()
{
    setWindowTitle(tr("Form1"));
    applyAddresses(m_widgets, rows());
}

// For example, number 3 shows as "MTRX3".
void MatrixChannelStrip::setLayerNumber(int number) { m_number->setText(QStringLiteral("MTRX%1").arg(number)); }

// This returns current unchanged and ignores both the layer id and the mask.
bool MatrixChannelStrip::modifyOverride(int, bool current, unsigned int) { return current; }

} // namespace NSMatrix
