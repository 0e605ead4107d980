// NSGEQEditor::GEQ: the layout as one table of rows, the band controls, and the unit logic.
#include "effects/geq/geq.h"

#include "effects/geq/geqpatchconfirm.h"
#include "memapi/csimplenotifier.h"
#include "memapi/imemapi.h"
#include "memapi/tnameobserver.h"
#include "selectedchannel/common/csearchablepopup.h"
#include "utilities/iuserdialogs.h"
#include "widgets/controls/cfader.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cnameeditor.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpopup.h"
#include "widgets/controls/statedisplaywidget.h"
#include "widgets/formhelpers.h"
#include "widgets/graphs/cgeqcurve.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QMessageBox>

#include <vector>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the resource collection is initialised
// from this free function outside NSGEQEditor.
static void initGeqImages() { Q_INIT_RESOURCE(kalo_geq_images); }

namespace NSGEQEditor {

void registerImages()
{
    // The function-local static runs initGeqImages() only on the first call, so every later GEQ
    // constructor calls this without registering the collection again.
    static const bool registered = (initGeqImages(), true);
    Q_UNUSED(registered);
}

namespace {

// These two codes are passed to MAPI_getIndParam in doUpdateGainFaders to read the on switch of
// the selected unit.
constexpr short kGEQ = 113;
constexpr short kGEQOn = 1;
const QColor kPanelText(165, 207, 211);
const QColor kPanelBack(20, 30, 49);
const QColor kNameBack(30, 20, 49);
// Insert names of channels below 64 take this colour, and all others take kOutputName (see
// setInsertNameSelection).
const QColor kInputName(0, 255, 0);
const QColor kOutputName(255, 165, 165);

// Picks which widget createControl builds for a row.
enum class W { Frame, Button, Curve, Scale, Popup, NameEdit };

// Bits read by applyButton: NotToggle makes the button non-checkable, and Swapped swaps its
// images.
enum Flag : unsigned {
    NotToggle = 1u << 0,
    Swapped = 1u << 1,
};

// One widget of the layout. Buttons and scales: image with `frames` rows.
struct Row : NSFormHelpers::FormRow<Row, W>
{
};

constexpr auto R = &Row::make;

using NSFormHelpers::stableName;

// kMain names the background frame and is the parent of every other row. kLimit is shared by the
// four gain-range buttons, each with its own clip value from 1 to 4 against that one address.
const char *const kMain = "main_frame";
const char *const kLimit = "FEkGEQ/kGEQLimitType";

// languageChange pairs row i of this table with m_rowWidgets[i], so the order of the pushes is the
// order of the widgets.
std::vector<Row> layoutRows()
{
    std::vector<Row> t;
    t.push_back(R(kMain, W::Frame, nullptr, {0, 0, 701, 334}).img("kalo_geq_greq_bak.png"));
    for (int n = 1; n <= GEQ::kUnits; ++n) {
        // The twelve unit buttons sit in two rows of six, and column = (n - 1) % 6 gives x = 82 +
        // 17 * column. For example, n = 8 gives column 1, x = 99 and the lower row at y = 29.
        // boolClip(n) gives each button its own unit number.
        const int column = (n - 1) % 6;
        t.push_back(R(stableName("module_" + QByteArray::number(n)), W::Button, kMain, {82 + 17 * column, n <= 6 ? 9 : 29, 11, 16})
                        .img(stableName("kalo_geq_greq_nsw_" + QByteArray::number(n) + "_orange.png"), 3).boolClip(n));
    }
    t.push_back(R("geq_on_off_switch", W::Button, kMain, {532, 36, 41, 11}).img("kalo_geq_greq_nsw_on.png", 3).addr("FEkGEQ/kGEQOn"));
    t.push_back(R("b_15", W::Button, kMain, {647, 184, 37, 11}).img("kalo_geq_greq_nsw_15db.png", 3).boolClip(1).addr(kLimit));
    t.push_back(R("b_12", W::Button, kMain, {647, 205, 37, 11}).img("kalo_geq_greq_nsw_12db.png", 3).boolClip(2).addr(kLimit));
    t.push_back(R("b_6", W::Button, kMain, {647, 227, 37, 11}).img("kalo_geq_greq_nsw_6db.png", 3).boolClip(3).addr(kLimit));
    t.push_back(R("b_24", W::Button, kMain, {647, 248, 37, 11}).img("kalo_geq_greq_nsw_-24db.png", 3).boolClip(4).addr(kLimit));
    t.push_back(R("library", W::Button, kMain, {643, 36, 41, 11}).img("kalo_geq_greq_nsw_library.png", 2).f(NotToggle | Swapped));
    // The curve follows the first band's gain address.
    t.push_back(R("the_curve", W::Curve, kMain, {47, 64, 571, 81}).img("kalo_geq_greq_bak_graph.png").addr("FEkGEQ/kGEQGain1"));
    // These start with the +20/-20 pictures, and doUpdateGainFaders swaps in the 0/-40 pictures
    // for wide ranges.
    t.push_back(R("top_left_scale", W::Scale, kMain, {17, 57, 24, 99}).img("kalo_geq_greq_bak_top_left_+20_-20.png", 1));
    t.push_back(R("top_right_scale", W::Scale, kMain, {622, 57, 65, 99}).img("kalo_geq_greq_bak_top_right_+20_-20.png", 1));
    t.push_back(R("eqflat", W::Button, kMain, {647, 285, 37, 11}).img("kalo_geq_greq_nsw_eqflat.png", 2).f(Swapped));
    t.push_back(R("link_button", W::Button, kMain, {576, 36, 41, 11}).img("kalo_geq_greq_nsw_link.png", 3));
    // Parent of the 31 faders that init() creates. doUpdateGainFaders sets its value from the
    // limit type.
    t.push_back(R("fader_scale_bgnd", W::Scale, kMain, {18, 172, 629, 103}).img("kalo_geq_greq_bak_+12scale.png", 4));
    // The popup and the name editor rows have no image and no address.
    t.push_back(R("insert", W::Popup, kMain, {249, 19, 83, 15}));
    t.push_back(R("insertName", W::NameEdit, kMain, {339, 19, 48, 15}));
    return t;
}

const std::vector<Row> &layoutTable()
{
    // Built once and shared by every window, since the rows never change.
    static const std::vector<Row> table = layoutRows();
    return table;
}

using NSFormHelpers::image;
using NSFormHelpers::setBackgroundPixmap;
using NSFormHelpers::setColours;

using NSFormHelpers::setTextColour;

// Settings a row leaves at zero or null are not applied: clip 0 sets no clip value, and a row with
// no image gets no frame count or picture.
void applyButton(COnOffButton *b, const Row &r)
{
    b->setFocusPolicy(Qt::NoFocus);
    if (r.flags & NotToggle)
        b->setCheckable(false);
    if (r.clip)
        b->setBoolClipValue(r.clip);
    if (r.flags & Swapped)
        b->setimagesSwapped(true);
    if (r.image) {
        b->setnSubImages(r.frames);
        b->setCombinedImage(image(r.image));
    }
}

// Builds the widget for one row from its W class. The switch covers each W value, so the trailing
// nullptr is only reached for a value outside the enum.
QWidget *createControl(const Row &r, QWidget *parent)
{
    switch (r.cls) {
    case W::Frame: {
        auto *frame = new QFrame(parent);
        frame->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
        setBackgroundPixmap(frame, image(r.image));
        return frame;
    }
    case W::Button: {
        auto *b = new COnOffButton(parent, r.name);
        applyButton(b, r);
        return b;
    }
    case W::Curve: {
        auto *curve = new CGEQCurve(parent, r.name);
        setBackgroundPixmap(curve, image(r.image));
        setTextColour(curve, QColor(149, 187, 244)); // the curve's colour
        return curve;
    }
    case W::Scale: {
        auto *scale = new StateDisplayWidget(parent, r.name);
        scale->setnSubImages(r.frames);
        scale->setCombinedImage(image(r.image));
        return scale;
    }
    case W::Popup: {
        auto *p = new CPopup(parent, r.name);
        p->setFocusPolicy(Qt::NoFocus);
        setColours(p, kPanelText, kPanelBack);
        p->setAutoFillBackground(true);
        // Table id 18 is the same list number that the insert confirmation passes as its source
        // list (kGEQSourceList).
        p->setColumnsCount(8);
        p->setLabelSize(QSize(55, 16));
        p->setTableId(18);
        p->setgroupMatchCnt(5);
        return p;
    }
    case W::NameEdit: {
        auto *editor = new CNameEditor(parent, r.name);
        setColours(editor, kInputName, kNameBack);
        editor->setFocusPolicy(Qt::ClickFocus);
        // The name editor holds at most four characters.
        editor->setMaxLength(4);
        editor->setFrame(false);
        editor->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        return editor;
    }
    }
    return nullptr;
}

} // namespace

// The order matters. Images are registered before buildTree loads them. The timers exist before
// any slot could start them. languageChange walks the row widgets buildTree made, and init()
// places its faders inside fader_scale_bgnd and main_frame.
GEQ::GEQ(QWidget *parent, const char *name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    registerImages();
    setObjectName(name ? QString::fromLatin1(name) : QString::fromLatin1("GEQ"));
    QFont windowFont = font();
    windowFont.setFamily(QString::fromLatin1("Orvanta Dot Font 1"));
    setFont(windowFont);
    resize(kWidth, kHeight);
    // Timers of the window's own: a pending single-shot call would outlive the window and the
    // add-on code it refers to.
    m_unitTimer = singleShot(kUnitDelayMs, &GEQ::performUnitChange);
    m_faderTimer = singleShot(kFaderDelayMs, &GEQ::doUpdateGainFaders);
    m_insertTimer = singleShot(kInsertDelayMs, &GEQ::doSetInsertSelection);
    buildTree();
    languageChange();
    init();
}

GEQ::~GEQ() = default;

// Returns a stopped single-shot timer with the given interval. Each start() runs `slot` once after
// `ms`.
QTimer *GEQ::singleShot(int ms, void (GEQ::*slot)())
{
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(ms);
    connect(timer, &QTimer::timeout, this, slot);
    return timer;
}

// Each static_cast relies on createControl having built the class that the row's W value names.
void GEQ::buildTree()
{
    const QHash<QByteArray, QWidget *> byName =
        NSFormHelpers::buildRows(layoutTable(), this, m_rowWidgets, createControl);
    auto get = [&](const char *name) { return byName.value(QByteArray(name)); };
    main_frame = static_cast<QFrame *>(get(kMain));
    for (int n = 0; n < kUnits; ++n)
        module[std::size_t(n)] = static_cast<COnOffButton *>(get(("module_" + QByteArray::number(n + 1)).constData()));
    geq_on_off_switch = static_cast<COnOffButton *>(get("geq_on_off_switch"));
    b_15 = static_cast<COnOffButton *>(get("b_15"));
    b_12 = static_cast<COnOffButton *>(get("b_12"));
    b_6 = static_cast<COnOffButton *>(get("b_6"));
    b_24 = static_cast<COnOffButton *>(get("b_24"));
    library = static_cast<COnOffButton *>(get("library"));
    the_curve = static_cast<CGEQCurve *>(get("the_curve"));
    top_left_scale = static_cast<StateDisplayWidget *>(get("top_left_scale"));
    top_right_scale = static_cast<StateDisplayWidget *>(get("top_right_scale"));
    eqflat = static_cast<COnOffButton *>(get("eqflat"));
    link_button = static_cast<COnOffButton *>(get("link_button"));
    fader_scale_bgnd = static_cast<StateDisplayWidget *>(get("fader_scale_bgnd"));
    fader_scale_bgnd->setLineWidth(0);
    // The faders fill their backgrounds from the scale's palette, not from the frame's picture.
    QPalette scalePalette = fader_scale_bgnd->palette();
    scalePalette.setColor(QPalette::Window, kPanelBack);
    fader_scale_bgnd->setPalette(scalePalette);
    insert = static_cast<CPopup *>(get("insert"));
    insertName = static_cast<CNameEditor *>(get("insertName"));
}

// m_pendingUnit starts at 1 so that unit notifications arriving before postInitialize count up to
// 2 and never start the unit timer. postInitialize resets it to 0. m_insertSelection = -1 makes
// the first real selection count as a change.
void GEQ::init()
{
    setFixedSize(size());
    m_insertSelection = -1;
    m_pendingUnit = 1;
    m_leftScales[0] = image("kalo_geq_greq_bak_top_left_+20_-20.png");
    m_leftScales[1] = image("kalo_geq_greq_bak_top_left_0_-40.png");
    m_rightScales[0] = image("kalo_geq_greq_bak_top_right_+20_-20.png");
    m_rightScales[1] = image("kalo_geq_greq_bak_top_right_0_-40.png");
    const QPixmap thumb = image("kalo_geq_greq_skb.png");
    // Fader i sits at x = 25 + 19 * i in the scale widget. Its 33-pixel field is wider than the
    // 19-pixel step, so fields alternate between y = 276 and 292 to avoid overlap. For example, i
    // = 0 puts the field at (31, 276) and i = 1 puts it at (50, 292).
    for (int i = 0; i < kBands; ++i) {
        auto *fader = new CFader(fader_scale_bgnd, stableName("fader_" + QByteArray::number(i + 1)));
        fader->setGeometry(25 + 19 * i, 22, 16, 79);
        fader->setFixedSize(16, 79);
        fader->setnSubImages(2);
        fader->setThumbImage(thumb);
        fader->setFlipValues(true);
        fader->setTableId(-7);
        fader->setFocusPolicy(Qt::ClickFocus);
        // Bands 1 to 31 bind to kGEQGain1 to kGEQGain31.
        fader->setNamedAddress(QStringLiteral("FEkGEQ/kGEQGain%1").arg(i + 1));
        auto *field = new CLabelDisplay(main_frame, stableName("value_" + QByteArray::number(i + 1)));
        field->setGeometry(31 + 19 * i, i % 2 == 0 ? 276 : 292, 33, 11);
        field->setFixedSize(33, 11);
        setColours(field, kPanelText, kPanelBack);
        field->setAutoFillBackground(true);
        field->setLineWidth(0);
        field->setAlignment(Qt::AlignCenter);
        field->setEditable(true);
        // This is a two-way link: the fader's text fills the field, and a value typed into the
        // field is handed to the fader.
        connect(fader, &CFader::textualValueChange, field, &CLabelDisplay::setText);
        connect(field, &CLabelDisplay::valueChanged, fader, &CFader::acceptNum);
        m_faders[std::size_t(i)] = fader;
        m_fields[std::size_t(i)] = field;
    }
    connect(eqflat, &QPushButton::clicked, this, &GEQ::doEQFlatDialog);
}

void GEQ::languageChange()
{
    // Button captions are cleared because the images carry the labels. Rows with an address have
    // it re-applied, but only on widgets that are TMemProxy.
    setWindowTitle(tr("GEQ Editor"));
    for (qsizetype i = 0; i < qsizetype(layoutTable().size()); ++i) {
        const Row &r = layoutTable()[std::size_t(i)];
        QWidget *w = m_rowWidgets.at(i);
        if (auto *button = qobject_cast<COnOffButton *>(w))
            button->setText(QString());
        if (r.address)
            if (auto *proxy = dynamic_cast<TMemProxy *>(w))
                proxy->setNamedAddress(QString::fromLatin1(r.address));
    }
}

// Binds only once, and only when a memory API exists: later calls, or calls without an API, skip
// straight to clearing m_pendingUnit. That clear is what lets unit notifications start the unit
// timer from then on.
void GEQ::postInitialize(int)
{
    IMemAPI *api = memapi();
    if (!m_unit && api) {
        auto notify = [&](const char *address, const char *member) {
            return CSimpleNotifier::Create(*api, this, QString::fromLatin1(address), -1, member);
        };
        notify("FEkGEQ/kGEQOn", SLOT(updateGainFaders(int)));
        // The unit proxy follows the console's GEQ key selection and is also the channel server
        // for the searchable popup.
        m_unit = static_cast<CValueRangeProxy *>(CSimpleNotifier::Create(
            *api, this, QString::fromLatin1("00kBackupKeySelect/kKeySelectGEQ"), -1, SLOT(updateUnitChange(int)),
            new CValueRangeProxy(this)));
        m_names = TNameObserver::CreateAndConnect(
            insertName,
            QString::fromLatin1("FEkNameInputChannel/kNameShort;18FEkNameMixModule/kNameShort;"
                                "08FEkNameMatrixModule/kNameShort;04FEkNameStereoOutModule/kNameShort"),
            false);
        // The limit type, flat and on switch all trigger the same coalesced fader refresh. Both
        // patch addresses feed setInsertSelection.
        m_limitType = notify("FEkGEQ/kGEQLimitType", SLOT(updateGainFaders(int)));
        m_flat = notify("FEkGEQ/kGEQFlat", SLOT(updateGainFaders(int)));
        m_inPatch = notify("FEkPatchInGEQSrc/kGEQIn", SLOT(setInsertSelection(int)));
        m_outPatch = notify("FEkPatchOutGEQSrc/kGEQIn", SLOT(setInsertSelection(int)));
        connect(insert, qOverload<int>(&CPopup::selectionChanged), this, &GEQ::setInsertSelectionByUI);
        m_search = new NSPatchCommon::CSearchablePopup(this);
        m_search->setPopup(insert);
        m_search->connectMemAPI(api);
        m_search->setChannelServer(m_unit);
        insert->setUserConfirmAction(new GEQPatchIConfirmUserAction(this, m_search, api));
    }
    m_pendingUnit = 0;
}

// Does nothing before postInitialize. In a locked window the proxy stops following the console and
// the library button is disabled. Each unit button is then linked both ways to the proxy.
void GEQ::connectSelectionProxy()
{
    if (!m_unit)
        return;
    if (isLocked()) {
        m_unit->disableActiveMode();
        library->setEnabled(false);
    }
    for (COnOffButton *button : module) {
        connect(m_unit, &CSimpleNotifier::valueChanged, button, &COnOffButton::setNonBoolValue);
        connect(button, &COnOffButton::valueChanged, m_unit, &CSimpleNotifier::setValue);
        button->setSelectionObject(m_unit);
    }
}

void GEQ::selectUnit(int unit)
{
    if (m_unit)
        m_unit->setValue(unit);
}

// Only the step from 0 to 1 starts the timer. For example, three notifications within 100 ms count
// 1, 2 and 3, and performUnitChange then runs once.
void GEQ::updateUnitChange(int)
{
    if (++m_pendingUnit == 1)
        m_unitTimer->start();
}

void GEQ::performUnitChange()
{
    // Re-points the window's bindings at the selected unit and refreshes the insert name for the
    // current selection. The counter is cleared even without an API.
    if (IMemAPI *api = memapi(); api && m_unit) {
        api->MAPI_assignServer(this, short(m_unit->getValue()));
        setInsertNameSelection(m_insertSelection);
    }
    m_pendingUnit = 0;
}

void GEQ::updateGainFaders(int)
{
    // Coalesced the same way as unit changes, with a 100 ms delay.
    if (++m_pendingFaders == 1)
        m_faderTimer->start();
}

void GEQ::doUpdateGainFaders()
{
    // The counter is cleared first, so a notification arriving during the refresh schedules
    // another one.
    m_pendingFaders = 0;
    IMemAPI *api = memapi();
    if (!api || !m_unit)
        return;
    // Without a limit-type notifier the range counts as 0.
    const int range = m_limitType ? m_limitType->getValue() : 0;
    fader_scale_bgnd->setValue(range);
    eqflat->setChecked(m_flat && m_flat->getValue() != 0);
    // The on state is read directly for the selected unit. When it is off, every fader shows its
    // disabled image.
    const bool on = api->MAPI_getIndParam(kGEQ, kGEQOn, short(m_unit->getValue()), false) != 0;
    for (CFader *fader : m_faders) {
        fader->useDisabledImage(!on);
        fader->process(nullptr, TMemProxy::kRefresh, 0);
        fader->emit_textualValueChange(); // a value equal to the last one shows its text too
        fader->repaint();
    }
    // A range of 3 or more selects the 0/-40 scale pictures. For example, range 4 gives wide = 1,
    // while range 1 keeps +20/-20.
    const int wide = range > 2 ? 1 : 0;
    top_left_scale->setCombinedImage(m_leftScales[wide]);
    top_right_scale->setCombinedImage(m_rightScales[wide]);
    top_left_scale->repaint();
    top_right_scale->repaint();
}

void GEQ::doEQFlatDialog()
{
    // The question is modal and the window may be deleted while it is open. The QPointer detects
    // this so no member is touched afterwards.
    const QPointer<GEQ> self(this);
    const QMessageBox::StandardButton answer = NS_Utilities::userDialogs()->question(
        parentWidget(), tr("Confirmation"), tr("Reset GEQ Gains?"), QMessageBox::Yes | QMessageBox::No,
        QMessageBox::No, QMessageBox::No);
    if (!self)
        return;
    // Only Yes writes 1 to the flat address. Either answer unchecks the button that the click had
    // checked.
    if (answer == QMessageBox::Yes && m_flat)
        m_flat->setValue(1);
    eqflat->setChecked(false);
}

void GEQ::setInsertSelection(int v)
{
    // When the input and output patches disagree, a non-zero output value wins, and otherwise the
    // input value is used. For example, a = 12 and b = 0 gives 12, while a = 12 and b = 60 gives
    // 60. When they agree, the notified value stands.
    if (m_inPatch && m_outPatch) {
        const int a = m_inPatch->getValue();
        const int b = m_outPatch->getValue();
        if (a != b)
            v = b != 0 ? b : a;
    }
    // The name updates at once. The popup selection is deferred by 150 ms, and only when the value
    // changed.
    setInsertNameSelection(v);
    if (v != m_insertSelection) {
        m_insertSelection = v;
        if (++m_pendingInsert == 1)
            m_insertTimer->start();
    }
}

void GEQ::doSetInsertSelection()
{
    m_pendingInsert = 0;
    insert->setSelection(m_insertSelection);
}

void GEQ::setInsertSelectionByUI(int v)
{
    if (!m_inPatch || !m_outPatch)
        return;
    // The console's patch procedures clear the other side's patch when one side is patched.
    if (v < 1) {
        setTextColour(insert, kPanelText);
        m_inPatch->setValue(0);
        m_outPatch->setValue(0);
    } else if (v <= kLastInputInsert) {
        setTextColour(insert, kPanelText);
        m_inPatch->setValue(v);
    } else {
        setTextColour(insert, v <= kLastOutputInsert ? QColor(255, 150, 0) : QColor(255, 255, 255));
        m_outPatch->setValue(v);
    }
}

void GEQ::setInsertNameSelection(int v)
{
    if (!m_names || !insertName)
        return;
    int channel = -1;
    // Inputs 1 to 56 map to channels 0 to 55, and outputs 57 to 92 map to 64 to 99 (57 gives 64,
    // 92 gives 99). Any other value hides the name.
    if (v >= 1 && v <= kLastInputInsert)
        channel = v - 1;
    else if (v > kLastInputInsert && v <= kLastOutputInsert)
        channel = v + 7;
    if (channel < 0) {
        insertName->hide();
        return;
    }
    if (IMemAPI *api = memapi())
        api->MAPI_assignServerChannel(m_names, short(channel));
    insertName->show();
    QPalette palette = insertName->palette();
    // Channels below 64 take the input name colour, and all others take the output colour.
    palette.setColor(QPalette::Text, channel < 64 ? kInputName : kOutputName);
    palette.setColor(QPalette::WindowText, channel < 64 ? kInputName : kOutputName);
    insertName->setPalette(palette);
}

} // namespace NSGEQEditor
