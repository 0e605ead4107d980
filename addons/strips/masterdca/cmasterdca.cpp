// NSMasterDCA::CMasterDCA: the DCA master strip's form and its recall-safe lamp.
#include "strips/masterdca/cmasterdca.h"

#include "memapi/csimplenotifier.h"
#include "memapi/tnameobserver.h"
#include "widgets/controls/cfader.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/statedisplaywidget.h"

#include <QtWidgets/QGridLayout>

namespace NSMasterDCA {

using namespace NSStrips;

namespace {

// This is the background behind both the name editor and the fader value label.
const QColor kBackground(34, 34, 84);

// The outline frame190 holds one main panel of exactly the strip's 38×263 size, and every control
// is a child of that panel.
std::vector<StripRow> layoutRows()
{
    const char *const main = "frmMain";
    std::vector<StripRow> t;
    t.push_back(R("frame190", W::Frame, nullptr, {0, 0, CMasterDCA::kWidth, CMasterDCA::kHeight}));
    t.push_back(R(main, W::Frame, "frame190", {0, 0, 38, 263}).img("kalo_mdca_mstr_bak_dca.png"));
    t.push_back(R("hotTitle", W::Hotspot, main, {0, 0, 37, 13}));
    t.push_back(R("onofMute", W::Button, main, {2, 18, 35, 11}).img("kalo_mdca_mstr_nsw_mute.png", 3)
                    .addr("FEkDCAMute/kDCAMuteOn"));
    t.push_back(R("edName", W::NameEdit, main, {1, 30, 36, 12}));
    // The nominal lamp reads the same fader address as the fader, and the constructor sets it to
    // boolean logic against a compare value.
    t.push_back(R("NominalDisplay", W::StateLamp, main, {28, 88, 6, 9}).img("kalo_mdca_mstr_dca_nominal.png", 2)
                    .addr("FEkDCAFader/kFader"));
    t.push_back(R("fadFader", W::Fader, main, {10, 45, 16, 170}).img("kalo_mdca_mstr_fdr_level.png")
                    .addr("FEkDCAFader/kFader"));
    // This lamp is bound to the scene recall-safe address; the setup recall-safe value reaches it
    // only through the notifier made in init().
    t.push_back(R("RecallSafePixmap", W::StateLamp, main, {28, 203, 6, 9})
                    .img("kalo_mdca_mstr_dca_recal_safe.png", 2).addr("FEkSceneRecallSafeDCA/kRecallSafeOn"));
    t.push_back(R("lblFader", W::Label, main, {1, 223, 35, 9}).f(Editable));
    t.push_back(R("cOnOffButton14", W::Button, main, {2, 234, 35, 11}).img("kalo_mdca_mstr_nsw_cue.png", 3)
                    .addr("FEkSetupCueDCA/kCueOn"));
    return t;
}

} // namespace

// The table is built once on the first call and shared by buildRows and applyAddresses.
const std::vector<StripRow> &CMasterDCA::rows()
{
    static const std::vector<StripRow> table = layoutRows();
    return table;
}

CMasterDCA::CMasterDCA(QWidget *parent, const char *name) : QWidget(parent)
{
    registerImages();
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("CMasterDCA"));
    QFont dot = font();
    dot.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    dot.setPointSize(8);
    setFont(dot);
    m_widgets = buildRows(this, rows());
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("CMasterDCALayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the outline goes into the layout, and the main panel is fixed to its own size inside
    // it.
    layout->addWidget(m_widgets.value("frame190"), 0, 0);
    m_widgets.value("frmMain")->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_title = qobject_cast<CHotspotLabel *>(m_widgets.value("hotTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_recallSafe = qobject_cast<StateDisplayWidget *>(m_widgets.value("RecallSafePixmap"));
    auto *nominal = qobject_cast<StateDisplayWidget *>(m_widgets.value("NominalDisplay"));
    nominal->setBooleanLogic(true);
    nominal->setCmpValue(823);
    setColours(m_widgets.value("edName"), QColor(255, 255, 0), kBackground);
    setColours(m_widgets.value("lblFader"), Qt::white, kBackground);

    languageChange();
    // QSize::expandedTo takes the larger of each dimension. For example, a minimum hint of 38×263
    // still gives 122×271.
    resize(QSize(122, 271).expandedTo(minimumSizeHint()));

    auto *fader = qobject_cast<CFader *>(m_widgets.value("fadFader"));
    auto *value = qobject_cast<CLabelDisplay *>(m_widgets.value("lblFader"));
    // The fader and its label are linked both ways: fader text is shown, and a typed value is
    // passed back to the fader.
    connect(fader, &CFader::textualValueChange, value, &CLabelDisplay::setText);
    connect(value, &CLabelDisplay::valueChanged, fader, &CFader::acceptNum);
    init();
}

CMasterDCA::~CMasterDCA() = default;

void CMasterDCA::init()
{
    // The name editor follows the DCA's short name.
    TNameObserver::CreateAndConnect(m_widgets.value("edName"), QStringLiteral("FEkDCAName/kNameShort"), false);
    // Created after the form's widgets, so binding refreshes it last: the setup value shows first.
    auto *setupSafe = new CSimpleNotifier(this);
    setupSafe->setNamedAddress(QStringLiteral("FEkSetupRecallSafeDCA/kRecallSafeOn"));
    // Every setup value is written straight into the lamp, replacing whatever the scene address
    // last showed there.
    connect(setupSafe, &CSimpleNotifier::valueChanged, this, &CMasterDCA::handle_safeRecallLogic);
}

void CMasterDCA::languageChange()
{
    setWindowTitle(tr("Form1"));
    applyAddresses(m_widgets, rows());
}

// For example, number 3 gives the title "DCA3".
void CMasterDCA::setLayerNumber(const int number) { m_title->setText(QStringLiteral("DCA%1").arg(number)); }

// The scene address updates the same lamp through its own binding, so the lamp keeps the last
// value written by either source.
void CMasterDCA::handle_safeRecallLogic(int value) { m_recallSafe->setValue(value); }

// Nothing in this strip folds, so the visibility passed in is returned unchanged.
bool CMasterDCA::modifyOverride(int, bool current, unsigned int) { return current; }

} // namespace NSMasterDCA
