// NSStrips: building strip forms from their row tables, the surround-bus rule and the strip add-ons' shared object.
#include "strips/layer/stripform.h"

#include "memapi/csimplenotifier.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/c48v.h"
#include "widgets/controls/cdial.h"
#include "widgets/controls/cfader.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cnameeditor.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpopup.h"
#include "widgets/controls/cselectbutton.h"
#include "widgets/controls/cstatedisplaymulti.h"
#include "widgets/controls/ctextslider.h"
#include "widgets/controls/statedisplaywidget.h"
#include "widgets/graphs/ceqcurve.h"
#include "widgets/graphs/cmeter.h"
#include "widgets/graphs/cthresholdmeter.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the call lives in this file-scope
// function.
static void initStripImages() { Q_INIT_RESOURCE(kalo_strips_images); }

namespace NSStrips {

void registerImages()
{
    // The static initialiser runs the resource registration only once, thread-safely, and later
    // calls do nothing.
    static const bool registered = (initStripImages(), true);
    Q_UNUSED(registered);
}

StripRow R(const char *name, W cls, const char *parent, QRect geometry)
{
    return StripRow::make(name, cls, parent, geometry);
}

// The row is taken by value, so the caller's copy is left unchanged. The left copy keeps its
// geometry, and the right copy moves right by shift, for example x=2 becomes x=40 with a shift of
// 38.
void appendPair(std::vector<StripRow> &rows, const char *left, const char *right, StripRow row, const char *leftAddress,
                const char *rightAddress, int shift)
{
    row.name = left;
    row.address = leftAddress;
    rows.push_back(row);
    row.name = right;
    row.address = rightAddress;
    row.geometry.translate(shift, 0);
    rows.push_back(row);
}

QPixmap image(const char *name)
{
    // Every strip of a window asks for the same pictures: each is looked up once per ratio.
    static QHash<QPair<QByteArray, qreal>, QPixmap> loaded;
    // The ratio is part of the key, so a different device pixel ratio loads its own copy. Without
    // an application object, the ratio is 1.0.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const QPair<QByteArray, qreal> key(QByteArray(name), ratio);
    auto found = loaded.constFind(key);
    // Whatever loadPixmap returns is cached, even an empty pixmap, and the same name is not tried
    // again at that ratio.
    if (found == loaded.constEnd())
        found = loaded.insert(key, NS_Utilities::loadPixmap(QString::fromLatin1(name)));
    return found.value();
}

// All three text roles and all three background roles are set, so labels, line edits and buttons
// all take the same colours.
void setColours(QWidget *w, const QColor &text, const QColor &background)
{
    QPalette palette = w->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, background);
    w->setPalette(palette);
}

// Automatic background fill is turned on so that the Window brush is actually painted behind the
// widget.
void setBackgroundPixmap(QWidget *w, const QPixmap &pixmap)
{
    QPalette palette = w->palette();
    palette.setBrush(QPalette::Window, pixmap);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

// Links the fader and volume label in both directions. For each side it links the pan dial to its
// pan label, the sends' alternative display to that label, and the gain dial to its label. The pan
// dial names are fixed in the code; only the labels and gain dials come from names.
void connectPairedControls(QWidget *strip, const QHash<QByteArray, QWidget *> &widgets, CCompositeAux *sends,
                           const PairedControls &names, const std::function<void(bool)> &gainEnabled)
{
    auto *fader = qobject_cast<CFader *>(widgets.value("fadFader"));
    auto *volume = qobject_cast<CLabelDisplay *>(widgets.value("labVol"));
    QObject::connect(fader, &CFader::textualValueChange, volume, &CLabelDisplay::setText);
    QObject::connect(volume, &CLabelDisplay::valueChanged, fader, &CFader::acceptNum);
    for (int side = 0; side < 2; ++side) {
        auto *pan = qobject_cast<CDial *>(widgets.value(side == 0 ? "dialPanL" : "dialPanR"));
        auto *panLabel = qobject_cast<CLabelDisplay *>(widgets.value(names.panLabels[side]));
        QObject::connect(pan, &CDial::textualValueChange, panLabel, &CLabelDisplay::setText);
        QObject::connect(sends, &CCompositeAux::alternativeDisplayBegin, panLabel, &CLabelDisplay::altDisplayBegin);
        QObject::connect(sends, &CCompositeAux::alternativeDisplayEnd, panLabel, &CLabelDisplay::altDisplayEnd);
        // Both pan labels receive the sends' text and alternative-display signals, so both show a
        // send value while it is displayed.
        QObject::connect(sends, &CCompositeAux::textualValueChange, panLabel, &CLabelDisplay::setText);
        auto *gain = qobject_cast<C48VDial *>(widgets.value(names.gainDials[side]));
        auto *gainLabel = qobject_cast<CLabelDisplay *>(widgets.value(names.gainLabels[side]));
        QObject::connect(gain, &CDial::textualValueChange, gainLabel, &CLabelDisplay::setText);
        QObject::connect(gainLabel, &CLabelDisplay::valueChanged, gain, &CDial::acceptNum);
        QObject::connect(gain, &C48VDial::enabledUpdate, gainLabel, &QWidget::setEnabled);
        // With the strip as the context object, the callback is disconnected when the strip is
        // destroyed.
        QObject::connect(gain, &C48VDial::enabledUpdate, strip, gainEnabled);
    }
}

void showGainBackground(QWidget *frame, const std::array<QPixmap, 4> &backgrounds, const QWidget *left,
                        const QWidget *right)
{
    // The index is the left dial's enabled state as 1 plus the right dial's as 2. For example,
    // only the right dial enabled gives backgrounds[2].
    setBackgroundPixmap(frame, backgrounds[std::size_t((left->isEnabled() ? 1 : 0) + (right->isEnabled() ? 2 : 0))]);
}

void setupSends(CCompositeAux *sends, const char *prefix, int margin)
{
    // Fills in the default layout, with 24 children, header height 9 and input addressing, and
    // only the margin varies from caller to caller.
    setupSends(sends, prefix, {24, "1;3;3;3;3;3", "33;35;35;35;35;32", 9, margin, CCompositeAux::eInputs});
}

void setupSends(CCompositeAux *sends, const char *prefix, const SendLayout &layout)
{
    // Image names are the prefix followed by the rest, for example "kalo_fxrtn_layr_" +
    // "lmt_send_nail_pre.png".
    const auto named = [prefix](const char *rest) { return image((QByteArray(prefix) + rest).constData()); };
    sends->setNumChildren(layout.children);
    sends->setMargin(layout.margin);
    sends->setSeparation(8);
    sends->setHeaderHeight(layout.headerHeight);
    sends->setHeaderList(QLatin1String(layout.headers));
    sends->setLayerList(QLatin1String(layout.layers));
    // Uses table id 3, the same table every fader gets in create().
    sends->setTableId(3);
    sends->setAddrMode(layout.mode);
    sends->setThumbImage(named("lmt_send_on_post_single.png"));
    sends->setOffPreFader(named("lmt_send_off_pre_single.png"));
    sends->setOnPreFader(named("lmt_send_on_pre_single.png"));
    sends->setOffPostFader(named("lmt_send_off_post_single.png"));
    sends->setThumbNailPostImage(named("lmt_send_nail_post.png"));
    sends->setThumbNailPreImage(named("lmt_send_nail_pre.png"));
}

void setupGroupLamps(QWidget *lamps, const char *prefix)
{
    auto *groups = qobject_cast<CStateDisplayMulti *>(lamps);
    groups->setImgOnList(image((QByteArray(prefix) + "txt_groupsafe.png").constData()));
    groups->setImgOffList(image((QByteArray(prefix) + "txt_groupsafe_back.png").constData()));
    // Eighteen items, split into groups by the item-group and item-start lists below.
    groups->setTtlNumber(18);
    groups->setImageHeight(9);
    groups->setItemGroups(QStringLiteral("8;16"));
    groups->setItemStarts(QStringLiteral("80;161"));
}

// Entries with a null name are added without a layer name. Frames that a strip lacks are passed to
// appendUILayer as null widgets.
void appendChannelLayers(CLayerData &layers, const QHash<QByteArray, QWidget *> &widgets, const char *source,
                         CCompositeAux *sends)
{
    const std::pair<const char *, const char *> foldable[] = {
        {source, "Source"}, {"switch_48v", "+48V"}, {"HA_Gain", "HA Gain"}, {"High_Pass_Filter", "HPF"},
        {"Phase", nullptr}, {"Insert", nullptr}, {"Direct_Out", "Direct Out"}, {"Gate", nullptr},
        {"Compressor", "Comp"}, {"Equalizer", "EQ"}, {"Delay", nullptr}};
    for (const auto &[frame, name] : foldable)
        layers.appendUILayer(widgets.value(frame), true, name);
    layers.appendUILayer(widgets.value("Channel_No"), false);
    // The sends composite is added once for each group of four mixes.
    for (const char *group : {"MIX 1-4", "MIX 5-8", "MIX 9-12", "MIX 13-16", "MIX 17-20", "MIX 21-24"})
        layers.appendUILayer(sends, true, group);
    layers.appendUILayer(widgets.value("Pan"), true, "Pan/Balance");
    layers.appendUILayer(widgets.value("Fader"), false);
}

namespace {

const QColor kValueText(165, 207, 211);
const QColor kValueBack(31, 31, 79);

void applyButton(COnOffButton *b, const StripRow &r)
{
    b->setFocusPolicy(Qt::NoFocus);
    if (r.flags & HasDisable)
        b->setHasDisableImage(true);
    if (r.flags & Push)
        b->setOnStateTrigger(COnOffButton::buttonPush);
    if (r.image) {
        b->setnSubImages(r.frames);
        b->setCombinedImage(image(r.image));
    }
}

void applyDial(CDial *d, const StripRow &r)
{
    d->setFocusPolicy(Qt::ClickFocus);
    d->setnSubImages(r.frames);
    d->setCombinedImage(image(r.image));
    // Every dial uses disabled image 61, whatever its frame count.
    d->setdisabledImageIndex(61);
    if (r.hasTable)
        d->setTableId(r.tableId);
}

// Returns null for any value of cls that the switch does not handle.
QWidget *create(const StripRow &r, QWidget *parent)
{
    switch (r.cls) {
    case W::Frame: {
        auto *frame = new QFrame(parent);
        frame->setFrameStyle(QFrame::NoFrame);
        frame->setLineWidth(0);
        if (r.image)
            setBackgroundPixmap(frame, image(r.image));
        return frame;
    }
    case W::Popup: {
        auto *popup = new CPopup(parent, r.name);
        applyButton(popup, r);
        popup->setColumnsCount(8);
        if (r.hasTable)
            popup->setTableId(r.tableId);
        return popup;
    }
    case W::Phantom: {
        auto *b = new C48V(parent, r.name);
        applyButton(b, r);
        return b;
    }
    case W::Button: {
        auto *b = new COnOffButton(parent, r.name);
        applyButton(b, r);
        return b;
    }
    case W::Select: {
        auto *b = new CSelectButton(parent, r.name);
        applyButton(b, r);
        return b;
    }
    case W::HeadAmpDial: {
        auto *d = new C48VDial(parent, r.name);
        applyDial(d, r);
        return d;
    }
    case W::Dial: {
        auto *d = new CDial(parent, r.name);
        applyDial(d, r);
        return d;
    }
    case W::Label:
    case W::Hotspot: {
        // Hotspots get white text and no background fill, while plain labels fill their
        // background.
        auto *label = r.cls == W::Hotspot ? new CHotspotLabel(parent, r.name) : new CLabelDisplay(parent, r.name);
        setColours(label, r.cls == W::Hotspot ? QColor(Qt::white) : kValueText, kValueBack);
        label->setAutoFillBackground(r.cls == W::Label);
        label->setEditable(r.flags & Editable);
        return label;
    }
    case W::TextSlider: {
        auto *slider = new CTextSlider(parent, r.name);
        setColours(slider, kValueText, kValueBack);
        slider->setFocusPolicy(Qt::ClickFocus);
        slider->setEditable(r.flags & Editable);
        if (r.hasTable)
            slider->setTableId(r.tableId);
        return slider;
    }
    case W::Threshold: {
        auto *lamp = new CThresholdMeter(parent, r.name);
        // A row with no frames given gets one frame.
        lamp->setnSubImages(r.frames > 0 ? r.frames : 1);
        lamp->setCombinedImage(image(r.image));
        if (r.hasTable)
            lamp->setMeterThresholdTableId(r.tableId);
        else
            lamp->setThresholdLevel(4095);
        return lamp;
    }
    case W::EqCurve: {
        auto *curve = new CEqCurve(parent, r.name);
        curve->setPixmap(image(r.image));
        return curve;
    }
    case W::Composite: {
        auto *composite = new CCompositeAux(parent, r.name);
        composite->setPixmap(image(r.image));
        return composite;
    }
    case W::NameEdit: {
        auto *editor = new CNameEditor(parent, r.name);
        setColours(editor, QColor(0, 255, 0), kValueBack);
        editor->setFocusPolicy(Qt::ClickFocus);
        // Names are limited to four characters.
        editor->setMaxLength(4);
        editor->setFrame(false);
        editor->setAlignment(Qt::AlignHCenter);
        editor->setDragEnabled(false);
        editor->setAcceptDrops(false);
        return editor;
    }
    case W::StateMulti:
        return new CStateDisplayMulti(parent, r.name);
    case W::StateLamp: {
        auto *lamp = new StateDisplayWidget(parent, r.name);
        lamp->setnSubImages(r.frames);
        lamp->setCombinedImage(image(r.image));
        return lamp;
    }
    case W::Fader: {
        auto *fader = new CFader(parent, r.name);
        fader->setFocusPolicy(Qt::ClickFocus);
        fader->setThumbImage(image(r.image));
        // Values are flipped and table 3 is used, the same table the send composite gets.
        fader->setFlipValues(true);
        fader->setTableId(3);
        return fader;
    }
    case W::Meter: {
        auto *meter = new CMeter(parent, r.name);
        meter->setMeterImage(image(r.image));
        return meter;
    }
    }
    return nullptr;
}

} // namespace

// The strip is registered under its own object name so that rows can name it as their parent. A
// parent name that has not been built yet falls back to the strip. A repeated name replaces the
// earlier entry in the result.
QHash<QByteArray, QWidget *> buildRows(QWidget *strip, const std::vector<StripRow> &rows)
{
    QHash<QByteArray, QWidget *> byName;
    byName.insert(strip->objectName().toLatin1(), strip);
    for (const StripRow &r : rows) {
        QWidget *parent = r.parent ? byName.value(QByteArray(r.parent)) : strip;
        QWidget *w = create(r, parent ? parent : strip);
        w->setObjectName(QLatin1String(r.name));
        w->setGeometry(r.geometry);
        // Only frames, equaliser curves and meters are fixed at their row size; other widgets keep
        // only their geometry.
        if (r.cls == W::Frame || r.cls == W::EqCurve || r.cls == W::Meter)
            w->setFixedSize(r.geometry.size());
        byName.insert(QByteArray(r.name), w);
    }
    return byName;
}

// Safe to call again: each call clears button text and sets the extra info, threshold addresses
// and named addresses from the rows again.
void applyAddresses(const QHash<QByteArray, QWidget *> &widgets, const std::vector<StripRow> &rows)
{
    for (const StripRow &r : rows) {
        QWidget *w = widgets.value(QByteArray(r.name));
        if (auto *button = qobject_cast<COnOffButton *>(w))
            button->setText(QString());
        if (r.xtra) {
            if (auto *phantom = qobject_cast<C48V *>(w))
                phantom->setXtraInfo(QString::fromLatin1(r.xtra));
            if (auto *gain = qobject_cast<C48VDial *>(w))
                gain->setXtraInfo(QString::fromLatin1(r.xtra));
            if (auto *state = qobject_cast<CStateDisplayMulti *>(w))
                state->setXtraInfo(QString::fromLatin1(r.xtra));
        }
        if (auto *lamp = qobject_cast<CThresholdMeter *>(w)) {
            // A null state or threshold in the row gives a null QString.
            lamp->setStateNamedAddress(QString::fromLatin1(r.state));
            lamp->setThresholdNamedAddress(QString::fromLatin1(r.threshold));
        }
        // A named address is set only when the row has one and the widget is a TMemProxy.
        if (r.address)
            if (auto *proxy = dynamic_cast<TMemProxy *>(w))
                proxy->setNamedAddress(QString::fromLatin1(r.address));
    }
}

SurroundRun surroundRun(int mode, int group)
{
    SurroundRun run;
    // For example, mode 0 gives first 16 and count 0. Mode 1 with group 0 gives 0 and 4. Mode 3
    // with a non-zero group gives 8 and 7.
    run.first = mode == 0 ? 16 : group != 0 ? 8 : 0;
    run.count = mode == 1 ? 4 : mode == 2 ? 6 : mode == 3 ? 7 : 0;
    return run;
}

void applySurroundRun(CCompositeAux *composite, SurroundRun run)
{
    // Splits the 16 slots into unfixed, fixed and unfixed ranges. For mode 2 with a non-zero
    // group, slots 0–7 are unfixed, 8–13 fixed and 14–15 unfixed.
    composite->setFixed(false, 0, run.first);
    composite->setFixed(true, run.first, run.count);
    composite->setFixed(false, run.first + run.count, 16 - run.first - run.count);
}

CSurroundWatch::CSurroundWatch(QObject *window, Composites composites)
    : QObject(window), m_composites(std::move(composites))
{
}

CSurroundWatch::~CSurroundWatch()
{
    // Deletes the two notifiers created in bind.
    delete m_mode;
    delete m_group;
}

void CSurroundWatch::bind(IMemAPI &api)
{
    // Only the first call creates notifiers; later calls return at once.
    if (m_mode)
        return;
    m_mode = CSimpleNotifier::Create(api, this, QStringLiteral("00kSceneSurroundMode/kSurroundMode"), 0,
                                     SLOT(handle_surrModeChange(int)));
    m_group = CSimpleNotifier::Create(api, this, QStringLiteral("00kSetupSurrBusGroup/kSurrBusGroup"), 0,
                                      SLOT(handle_surrBusAllocChange(int)));
}

void CSurroundWatch::handle_surrModeChange(int mode)
{
    // Each handler reads the other setting from its notifier and does nothing until that notifier
    // exists.
    if (m_group)
        updateMixSurrMode(mode, m_group->getValue());
}

void CSurroundWatch::handle_surrBusAllocChange(int group)
{
    if (m_mode)
        updateMixSurrMode(m_mode->getValue(), group);
}

void CSurroundWatch::updateMixSurrMode(int mode, int group)
{
    const SurroundRun run = surroundRun(mode, group);
    // m_composites is called on every update, so composites present at that moment are used, and
    // null entries are skipped.
    for (CCompositeAux *composite : m_composites())
        if (composite)
            applySurroundRun(composite, run);
}

CStripAddOn::CStripAddOn(const QUuid &classId, const EditorKind *kinds, int count)
    : m_classId(classId), m_kinds(kinds), m_kindCount(count)
{
}

HRes CStripAddOn::GP_initialize(IMemAPI *, IClientServices *)
{
    registerImages();
    return S_OK;
}

int CStripAddOn::GP_editorCount(HRes *status)
{
    if (status)
        *status = S_OK;
    return m_kindCount;
}

TGP_Information *CStripAddOn::GP_inforamtion(int n, HRes *status)
{
    if (!validEditor(n)) {
        if (status)
            *status = HRes(0x80000008);
        return nullptr;
    }
    // n counts from 1, so n=1 reads m_kinds[0]. validEditor has already rejected out-of-range
    // values.
    const EditorKind &kind = m_kinds[n - 1];
    TGP_Information *info = NSAddOnObject::makeRecord(
        m_classId,
        {kind.title, kind.accelerator, kind.menuPath, 300, kind.sortKey2, kind.flags, kind.windowControlId, 0, 0});
    if (status)
        *status = S_OK;
    return info;
}

} // namespace NSStrips
