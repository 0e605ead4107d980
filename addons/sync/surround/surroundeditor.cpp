// The surround editor window: its form (built from surround_widgets.def) and its behaviour.
#include "surroundeditor.h"

#include "surroundaddon.h"

#include "appbridge/tmarshallevent.h"
#include "memapi/csimplenotifier.h"
#include "memapi/iclientservices.h"
#include "memapi/tnameobserver.h"
#include "shell/taddonobject.h"
#include "utilities/iuserdialogs.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/cdial.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cnameeditor.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpopup.h"
#include "widgets/controls/csurround.h"
#include "widgets/controls/statedisplaywidget.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QFrame>

namespace NSSurroundAddOn {

namespace {

// Selects the styling branch inside each setUp overload. Each widget-list entry passes one kind,
// and an overload that does not switch on a kind gives it its default handling.
enum class Kind { Plain, Arrow, Preset, Bus, PatternLink, Speaker, Button, NameEdit, Position, ChannelId,
                  ChannelLabel, Pad, Column, Knob, Value };

QString latin1(const char *text) { return QString::fromLatin1(text); }

// These are shared palette colours: light text for displays and frames, and two dark backgrounds,
// one for read-only displays and one for editable name and popup fields.
const QColor kLightText(165, 207, 211);
const QColor kDisplayBackground(30, 20, 49);
const QColor kEditBackground(20, 30, 49);

// An invalid text colour leaves the widget's text roles as they were, so callers pass QColor() to
// change only the background. The three background roles are always replaced, and auto-fill is
// switched on so the Window colour is painted.
void setColours(QWidget *widget, const QColor &text, const QColor &background)
{
    QPalette palette = widget->palette();
    if (text.isValid()) {
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::ButtonText, text);
    }
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Button, background);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setFamily(QWidget *widget, const char *family)
{
    QFont font = widget->font();
    font.setFamily(latin1(family));
    widget->setFont(font);
}

// When the image yields a null pixmap, the frame's palette and fill are left untouched, so the
// frame keeps whatever background it already had.
void setBackground(QFrame *frame, const char *image)
{
    const QPixmap pixmap = NS_Utilities::loadPixmap(latin1(image));
    if (pixmap.isNull())
        return;
    QPalette palette = frame->palette();
    palette.setBrush(QPalette::Window, QBrush(pixmap));
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
}

// Film strips of buttons and state displays hold one widget-high frame per state.
int framesOf(const QPixmap &strip, const QWidget *widget)
{
    // For example, a 100-pixel strip on a 25-pixel widget gives 4 frames. A zero-height widget or
    // a null strip gives 1, and qMax keeps a strip shorter than the widget at 1 rather than 0.
    return widget->height() > 0 && !strip.isNull() ? qMax(1, strip.height() / widget->height()) : 1;
}

// The SURR_WIDGET macro calls setUp on each widget's static type, so every widget class used in
// the list needs an overload here. Column frames get a fixed 54×326 size; every other frame gets
// light text.
void setUp(QFrame *frame, Kind kind, const char *image)
{
    frame->setFrameShape(QFrame::NoFrame);
    frame->setLineWidth(0);
    if (kind == Kind::Column) {
        frame->setFixedSize(54, 326);
        frame->setFrameShadow(QFrame::Raised);
    } else {
        QPalette palette = frame->palette();
        palette.setColor(QPalette::WindowText, kLightText);
        frame->setPalette(palette);
    }
    setBackground(frame, image);
}

// `image` may be null; the button then keeps its own images and frame count. Arrow buttons are
// momentary with swapped image order. Presets are momentary and take no part in undo. Bus and
// pattern-link buttons are told their strip has a disabled image.
void setUp(COnOffButton *button, Kind kind, const char *image)
{
    button->setFocusPolicy(Qt::NoFocus);
    const QPixmap strip = image ? NS_Utilities::loadPixmap(latin1(image)) : QPixmap();
    switch (kind) {
    case Kind::Arrow:
        button->setCheckable(false);
        button->setimagesSwapped(true);
        break;
    case Kind::Preset:
        button->setCheckable(false);
        button->setUndoEnable(false);
        break;
    case Kind::Bus:
    case Kind::PatternLink:
        button->setHasDisableImage(true);
        break;
    default:
        break;
    }
    if (image) {
        button->setnSubImages(framesOf(strip, button));
        button->setCombinedImage(strip);
    }
}

// Unlike the button overload, the strip is loaded without a null check on `image`.
void setUp(StateDisplayWidget *display, Kind, const char *image)
{
    const QPixmap strip = NS_Utilities::loadPixmap(latin1(image));
    display->setLineWidth(0);
    display->setnSubImages(framesOf(strip, display));
    display->setCombinedImage(strip);
}

// Every dial gets the same strip layout and inverted direction; the constructor later restores the
// normal direction and table for the two LFE dials.
void setUp(CDial *dial, Kind, const char *image)
{
    dial->setFocusPolicy(Qt::ClickFocus);
    dial->setnSubImages(62);
    dial->setdisabledImageIndex(61);
    dial->setCombinedImage(NS_Utilities::loadPixmap(latin1(image)));
    dial->setInverted(true);
}

// Value displays become editable and keep their text colour. Position displays get light text.
// Channel ids are left-aligned. Any other kind only gets the font. The two-frame strip is applied
// only when an image is named.
void setUp(CLabelDisplay *label, Kind kind, const char *image)
{
    label->setAlignment(Qt::AlignCenter);
    switch (kind) {
    case Kind::Value:
        setColours(label, QColor(), kDisplayBackground);
        label->setEditable(true);
        break;
    case Kind::Position:
        setColours(label, kLightText, kDisplayBackground);
        setFamily(label, "Orvanta Dot Font 3");
        break;
    case Kind::ChannelId:
        setColours(label, QColor(), kDisplayBackground);
        setFamily(label, "Orvanta Big Font");
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    default: // channel label
        setFamily(label, "Orvanta Big Font");
        break;
    }
    if (image) {
        label->setnSubImages(2);
        label->setcombinedImage(NS_Utilities::loadPixmap(latin1(image)));
    }
}

// Short channel names are limited to four characters, drawn without a frame on the edit
// background.
void setUp(CNameEditor *editor, Kind, const char *)
{
    setFamily(editor, "Orvanta Big Font");
    setColours(editor, QColor(85, 255, 0), kEditBackground);
    editor->setFocusPolicy(Qt::ClickFocus);
    editor->setMaxLength(4);
    editor->setFrame(false);
    editor->setAlignment(Qt::AlignLeft);
}

// Without an image the popup keeps its default look; the channel and mode popups are configured
// further in the constructor.
void setUp(CPopup *popup, Kind, const char *image)
{
    if (image) {
        popup->setCheckable(false);
        popup->setnSubImages(2);
        popup->setimagesSwapped(true);
        popup->setCombinedImage(NS_Utilities::loadPixmap(latin1(image)));
    }
}

// Both pads draw the same green marker image over their own background.
void setUp(CSurround *pad, Kind, const char *image)
{
    pad->setnSubImages(2);
    pad->setPixmapBgnd(NS_Utilities::loadPixmap(latin1(image)));
    pad->setPixmapMain(NS_Utilities::loadPixmap(latin1("kalo_srnd_srnd_bal_green.png")));
}

// Symbolic names translated once per process; element -1 in the first row until then.
IMemAPI::TSymbolQuery s_symbols[] = {
    {"kBackupSurrBusAssign/kSurr31BusAssign"}, {"kBackupSurrBusAssign/kSurr51BusAssign"},
    {"kBackupSurrBusAssign/kSurr61BusAssign"}, {"kSceneSurroundMode/kSurroundMode"},
    {"kSetupSurrBusAssign/kSurr31BusAssign"},  {"kNameInputChannel"},
    {"kSetupSurrBusGroup/kSurrBusGroup"},      {"kSetupPairMode/kPairMode"},
    {nullptr},
};
// These are row indices into s_symbols, so they must stay in step with the order of that array's
// rows.
enum Symbol { kMode = 3, kBusAssign = 4, kInputNames = 5, kBusGroup = 6 };

// Marks a position that has no speaker in a mode; findSurroundBus returns -1 for it without
// reading any bus assignment.
constexpr int kNoSpeaker = 255;
// Surround channel code of each speaker position (tl tc tr bl bc br LFE), by mode row.
constexpr int kChannelCodes[Surround::kModes][7] = {
    {kNoSpeaker, kNoSpeaker, kNoSpeaker, kNoSpeaker, kNoSpeaker, kNoSpeaker, kNoSpeaker},
    {0, 2, 1, kNoSpeaker, 3, kNoSpeaker, kNoSpeaker},
    {0, 4, 1, 2, kNoSpeaker, 3, 5},
    {0, 4, 1, 2, 5, 3, 6},
};
// Bus buttons enabled at positions tl … br, by mode row.
constexpr bool kPositionEnabled[Surround::kModes][6] = {
    {false, false, false, false, false, false},
    {true, true, true, false, true, false},
    {true, true, true, true, false, true},
    {true, true, true, true, true, true},
};
// Speaker label images by mode row and surround channel code.
constexpr const char *kNone = "kalo_srnd_srnd_nsw_--.png";
constexpr const char *kL = "kalo_srnd_srnd_nsw_l.png";
constexpr const char *kR = "kalo_srnd_srnd_nsw_r.png";
constexpr const char *kC = "kalo_srnd_srnd_nsw_c.png";
constexpr const char *kLs = "kalo_srnd_srnd_nsw_ls.png";
constexpr const char *kRs = "kalo_srnd_srnd_nsw_rs.png";
// Indexed by [mode row][label id]. An id above the row's kLastLabelId falls back to kNone in
// setLabels.
constexpr const char *kSpeakerLabels[Surround::kModes][7] = {
    {kNone, kNone, kNone, kNone, kNone, kNone, kNone},
    {kL, kR, kC, "kalo_srnd_srnd_nsw_s.png", kNone, kNone, kNone},
    {kL, kR, kLs, kRs, kC, kNone, kNone},
    {kL, kR, kLs, kRs, kC, "kalo_srnd_srnd_nsw_bs.png", kNone},
};
// Highest valid label id by mode row (-1: none).
constexpr int kLastLabelId[Surround::kModes] = {-1, 3, 5, 6};
// Label id shown at positions tl … br, by mode row.
constexpr int kLabelIds[Surround::kModes][6] = {
    {0, 4, 1, 2, 5, 3},
    {0, 2, 1, 4, 3, 5},
    {0, 4, 1, 2, 6, 3},
    {0, 4, 1, 2, 5, 3},
};
// Backgrounds of div_left_frame and div_right_frame, by mode row, swapped in stereoModeChange.
constexpr const char *kDivBackgrounds[Surround::kModes] = {
    "kalo_srnd_bak_knob_stereo.png", "kalo_srnd_bak_knob_3-1.png", "kalo_srnd_bak_knob_5-1.png",
    "kalo_srnd_bak_knob_6-1.png"};

} // namespace

// Order matters: the widgets are created from the list, then configured, then given addresses by
// languageChange, then wired. init runs last because it fixes the size set by resize.
Surround::Surround(QWidget *parent, const char *name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    registerImages();
    setObjectName(latin1(name ? name : "Surround"));
    setFamily(this, "Orvanta Dot Font 1");

// Each list entry creates one member with its parent, object name (the member's own name),
// geometry and kind. A parent member must appear in the list before its children, because the
// macro reads it when the child is created.
#define SURR_WIDGET(Class, name, kind, parentWidget, x, y, w, h, image)                                     \
    name = new Class(parentWidget);                                                                         \
    name->setObjectName(latin1(#name));                                                                     \
    name->setGeometry(x, y, w, h);                                                                          \
    setUp(name, Kind::kind, image);
#include "surround_widgets.def"
#undef SURR_WIDGET

    // The eight pattern-link buttons share one address (set in languageChange) and are told apart
    // by the values 1 … 8 given here.
    COnOffButton *const patternLinks[] = {patt_link_button_1, patt_link_button_2, patt_link_button_3,
                                          patt_link_button_4, patt_link_button_5, patt_link_button_6,
                                          patt_link_button_7, patt_link_button_8};
    for (int i = 0; i < 8; ++i)
        patternLinks[i]->setBoolClipValue(i + 1);
    // This checked state is only the initial look; handle_pairModeChange later sets it from the
    // stored pair value.
    pair_button->setChecked(true);
    for (COnOffButton *button : {right_link_button, left_link_button, right_lfe_button, left_lfe_button})
        button->setHasDisableImage(true);
    channel_select_popup->setColumnsCount(8);
    channel_select_popup->setLabelSize(QSize(55, 16));
    channel_select_popup->setTableId(23);
    setColours(surround_mode_popup, kLightText, kEditBackground);
    setFamily(surround_mode_popup, "Orvanta Big Font");
    surround_mode_popup->setUndoEnable(false);
    surround_mode_popup->setColumnsCount(2);
    surround_mode_popup->setLabelSize(QSize(63, 16));
    surround_mode_popup->setTableId(1);
    // The LFE dials use their own table and the normal direction, overriding what setUp gave every
    // dial.
    for (CDial *lfe : {right_dial_div_lfe, left_dial_div_lfe}) {
        lfe->setTableId(3);
        lfe->setInverted(false);
    }
    for (CLabelDisplay *label : {right_divr_display, right_div_display, left_div_display, left_divr_display})
        label->setTextFormat(Qt::PlainText);

    languageChange();
    // Uses the form's design size, grown if the children need more; init then freezes it.
    resize(QSize(708, 423).expandedTo(minimumSizeHint()));

    connect(surround_left, &CSurround::textualPositionChange, left_surr_display, &CLabelDisplay::setText);
    connect(surround_right, &CSurround::textualPositionChange, right_surr_display, &CLabelDisplay::setText);
    // Each preset button moves its side's pad to a corner or edge of the ±63 grid through
    // setCoordinate. For example, left_topright_macro sets the left pad to (63, -63).
    const std::pair<COnOffButton *, void (Surround::*)()> presets[] = {
        {left_bottomleft_macro, &Surround::left_set_bl},   {left_bottomcenter_macro, &Surround::left_set_bc},
        {left_bottomright_macro, &Surround::left_set_br},  {left_topleft_macro, &Surround::left_set_tl},
        {left_topcenter_macro, &Surround::left_set_tc},    {left_topright_macro, &Surround::left_set_tr},
        {right_bottomleft_macro, &Surround::right_set_bl}, {right_bottomcenter_macro, &Surround::right_set_bc},
        {right_bottomright_macro, &Surround::right_set_br}, {right_topleft_macro, &Surround::right_set_tl},
        {right_topcenter_macro, &Surround::right_set_tc},  {right_topright_macro, &Surround::right_set_tr},
    };
    for (const auto &[button, slot] : presets)
        connect(button, &QAbstractButton::clicked, this, slot);
    // Each dial and its label are linked both ways: the dial's text is shown in the label, and a
    // value typed into the label is sent back to the dial through acceptNum.
    const std::pair<CDial *, CLabelDisplay *> knobs[] = {
        {left_dial_div_lfe, left_lfe_display}, {left_dial_div_rear, left_divr_display},
        {left_dial_div, left_div_display},     {right_dial_div, right_div_display},
        {right_dial_div_rear, right_divr_display}, {right_dial_div_lfe, right_lfe_display},
    };
    for (const auto &[knob, label] : knobs) {
        connect(knob, &CDial::textualValueChange, label, &CLabelDisplay::setText);
        connect(label, &CLabelDisplay::valueChanged, knob, &CDial::acceptNum);
    }
    init();
}

// A null m_channelProxy is what lets postInitialize run its binding once; the fixed size must
// follow the constructor's resize.
void Surround::init()
{
    m_channelProxy = nullptr;
    m_pairNotifier = nullptr;
    m_pendingChannelChanges = 0;
    setFixedSize(size());
}

void Surround::languageChange()
{
    setWindowTitle(tr("Surround Editor"));
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        button->setText(QString());
    const QString pattern = latin1("FEkInputSurround/kSurroundPattLink");
    patt_link_display->setNamedAddress(pattern);
    for (COnOffButton *button : {patt_link_button_1, patt_link_button_2, patt_link_button_3, patt_link_button_4,
                                 patt_link_button_5, patt_link_button_6, patt_link_button_7, patt_link_button_8})
        button->setNamedAddress(pattern);
    link_button->setNamedAddress(latin1("FEkInputSurround/kSurroundLink"));
    surround_mode_popup->setNamedAddress(latin1("00kSceneSurroundMode/kSurroundMode"));
    surround_mode_popup->setGroupOverride(latin1("4"));
    surround_left->setNamedAddress(latin1("FEkInputSurround"));
    surround_right->setNamedAddress(latin1("FDkInputSurround"));
    right_link_button->setNamedAddress(latin1("FDkInputSurround/kSurroundDivLink"));
    left_link_button->setNamedAddress(latin1("FEkInputSurround/kSurroundDivLink"));
    right_dial_div->setNamedAddress(latin1("FDkInputSurround/kSurroundDiv"));
    left_dial_div->setNamedAddress(latin1("FEkInputSurround/kSurroundDiv"));
    right_dial_div_rear->setNamedAddress(latin1("FDkInputSurround/kSurroundDivRear"));
    left_dial_div_rear->setNamedAddress(latin1("FEkInputSurround/kSurroundDivRear"));
    right_dial_div_lfe->setNamedAddress(latin1("FDkInputSurround/kSurroundLFE"));
    left_dial_div_lfe->setNamedAddress(latin1("FEkInputSurround/kSurroundLFE"));
    right_lfe_button->setNamedAddress(latin1("00kMixOn/kChannelOn"));
    left_lfe_button->setNamedAddress(latin1("00kMixOn/kChannelOn"));
    for (CLabelDisplay *label : {right_divr_display, right_div_display, left_div_display, left_divr_display})
        label->setEditFormat(latin1("%.0f"));
}

// With no API the scene counts as stereo (0). Values outside 0 … 3 are mapped to stereo by modeRow
// at the callers.
int Surround::sceneMode() const
{
    IMemAPI *api = memapi();
    return api ? api->MAPI_getIndParam(s_symbols[kMode].element, s_symbols[kMode].param, 0, false) : 0;
}

// Binds only once. A later call finds m_channelProxy set and returns, so notifiers and connections
// are not duplicated. With no API nothing is bound and the window stays inert.
void Surround::postInitialize(int channel)
{
    IMemAPI *api = memapi();
    if (!api || m_channelProxy)
        return;
    // All rows are translated together, and the first row's element serves as the sentinel for the
    // whole array.
    if (s_symbols[0].element == -1)
        api->MAPI_translateSymbolicNames(s_symbols);

    m_channelProxy = new CValueRangeProxy(this, "channelProxy");
    // The proxy ranges from 0 to the channel count of the input-name element, and the prev/next
    // buttons step within that range.
    m_channelProxy->setRange(0, api->MAPI_getNumChannels(s_symbols[kInputNames].element));
    // The key-select notifier drives the proxy and calls handle_channelChanged on each change.
    CSimpleNotifier::Create(*api, this, latin1("00kBackupKeySelect/kKeySelectIn"), 0,
                            SLOT(handle_channelChanged(int)), m_channelProxy);
    // The popup and the proxy follow each other both ways, so a selection, a step button or an
    // external change all end in the same proxy value.
    connect(channel_select_popup, qOverload<int>(&CPopup::selectionChanged), m_channelProxy,
            &CSimpleNotifier::setValue);
    connect(m_channelProxy, &CSimpleNotifier::valueChanged, channel_select_popup, &CPopup::setSelection);
    connect(prev_channel_button, &QAbstractButton::pressed, m_channelProxy, &CValueRangeProxy::decValue);
    connect(next_channel_button, &QAbstractButton::pressed, m_channelProxy, &CValueRangeProxy::incValue);
    channel_select_popup->setSelection(m_channelProxy->getValue());

    TNameObserver::CreateAndConnect(left_ch_name_edit, latin1("FEkNameInputChannel/kNameShort"), false);
    TNameObserver::CreateAndConnect(right_ch_name_edit, latin1("FDkNameInputChannel/kNameShort"), false);

    // Three assignment tables times eight buses gives 24 notifiers, addressed with the prefixes 00
    // … 07. A change to any of them re-lays the window.
    for (const char *assignment : {"kSetupSurrBusAssign/kSurr31BusAssign", "kSetupSurrBusAssign/kSurr51BusAssign",
                                   "kSetupSurrBusAssign/kSurr61BusAssign"})
        for (int bus = 0; bus < 8; ++bus)
            CSimpleNotifier::Create(*api, this, QString::asprintf("%02X", bus) + latin1(assignment), 0,
                                    SLOT(handle_surroundModeChange(int)));
    // The scene's mode is watched for `channel`, and its value goes straight to stereoModeChange
    // as the selector.
    CSimpleNotifier::Create(*api, this, latin1("00kSceneSurroundMode/kSurroundMode"), channel,
                            SLOT(stereoModeChange(int)));
    surround_mode_popup->setUserConfirmAction(new PopupIConfirmUserAction(this));
    connect(channel_select_popup, &CPopup::dynamicListCreated, this, &Surround::handle_dynamicListCreated);
    // m_pairNotifier is kept so invokePairingDialog can re-read the pair state after the dialog
    // closes.
    m_pairNotifier = CSimpleNotifier::Create(*api, this, latin1("FEkInputPair/kPair"), -1,
                                             SLOT(handle_pairModeChange(int)));
    // This notifier is parented to the channel popup and rebuilds its list; its value change also
    // re-lays this window.
    CSimpleNotifier *pairMode = CSimpleNotifier::Create(*api, channel_select_popup, latin1("00kSetupPairMode/kPairMode"),
                                                        0, SLOT(forceDynamicListRecreation(int)));
    connect(pairMode, &CSimpleNotifier::valueChanged, this, &Surround::handle_surroundModeChange);
    CSimpleNotifier::Create(*api, this, latin1("00kSetupSurrBusGroup/kSurrBusGroup"), 0,
                            SLOT(handle_surroundModeChange(int)));
}

// Coalesces bursts of changes: only the change that finds the counter at 0 schedules
// perform_channelChange, which resets the counter. For example, three changes before the event
// loop runs leave the counter at 3 and cause one re-binding. If the marshalled event cannot be
// posted, a queued call is used instead.
void Surround::handle_channelChanged(int)
{
    if (m_pendingChannelChanges++ != 0)
        return;
    // qobject_cast makes the posted call do nothing when its target is not a Surround.
    auto run = [](QObject *target) {
        if (auto *window = qobject_cast<Surround *>(target))
            window->perform_channelChange();
    };
    if (!TMarshallEvent::post(new TMarshallEvent(this, TMarshallEvent::Call(run))))
        QMetaObject::invokeMethod(this, &Surround::perform_channelChange, Qt::QueuedConnection);
}

void Surround::perform_channelChange()
{
    // The counter is reset first, so a channel change arriving during or after this run schedules
    // a new one.
    m_pendingChannelChanges = 0;
    IMemAPI *api = memapi();
    if (!api || !m_channelProxy)
        return;
    left_ch_name_edit->clearFocus();
    right_ch_name_edit->clearFocus();
    // While either pad reports user interaction, the re-binding is retried every 100 ms until both
    // are idle.
    if (surround_left->userInteractionActive() || surround_right->userInteractionActive()) {
        QTimer::singleShot(100, this, &Surround::perform_channelChange);
        return;
    }
    const int c = m_channelProxy->getValue();
    // For example, channel 5 gives base 4. The window is bound to 4, and because 5 is odd, the
    // link and pattern-link buttons are bound to 5 itself.
    const int base = c & ~1;
    api->MAPI_assignServer(this, base);
    if (c & 1) {
        for (COnOffButton *button : {link_button, patt_link_button_1, patt_link_button_2, patt_link_button_3,
                                     patt_link_button_4, patt_link_button_5, patt_link_button_6,
                                     patt_link_button_7, patt_link_button_8})
            api->MAPI_assignServer(button, c);
    }
    handle_surroundModeChange(0);
}

// Removes menu entries 64 … 110 only from the channel popup; lists of other popups are left whole.
void Surround::handle_dynamicListCreated(CPopup *self)
{
    if (self == channel_select_popup)
        self->removeMenuRange(64, 110);
}

void Surround::handle_surroundModeChange(int)
{
    IMemAPI *api = memapi();
    // Does nothing while hidden, so names and layout stay as they were until the next call after
    // the window is shown.
    if (!isVisible() || !api || !m_channelProxy)
        return;
    const int base = m_channelProxy->getValue() & ~1;
    const std::pair<int, std::pair<CLabelDisplay *, CLabelDisplay *>> names[] = {
        {base, {left_ch_label, left_ch_id}}, {base + 1, {right_ch_label, right_ch_id}}};
    for (const auto &[channel, labels] : names) {
        QString name;
        // The label and the id display of each channel receive the same display string.
        api->MAPI_getDisplayStringForValue(0, 23, &name, nullptr, channel, 0, 0, 0);
        labels.first->setText(name);
        labels.second->setText(name);
    }
    stereoModeChange(-1);
}

// The selector becomes the layout row through modeRow, so an out-of-range value lays the window
// out as stereo.
void Surround::stereoModeChange(int stereoModeSelector)
{
    if (!memapi())
        return;
    // Without a channel proxy, the pair is channels 0 and 1.
    const int base = (m_channelProxy ? m_channelProxy->getValue() : 0) & 0x7FE;
    const int mode = modeRow(stereoModeSelector < 0 ? sceneMode() : stereoModeSelector);
    // Each mode row enables a superset of the one before: row 1 (3-1) gives the front controls
    // only, row 2 (5-1) adds the LFE controls, and row 3 (6-1) adds the rear controls.
    const bool front = mode > 0;
    const bool lfe = mode > 1;
    const bool rear = mode > 2;

    link_button->setEnabled(front);
    patt_link_display->setVisible(front);
    link_button->setVisible(front);
    for (COnOffButton *button : {patt_link_button_1, patt_link_button_2, patt_link_button_3, patt_link_button_4,
                                 patt_link_button_5, patt_link_button_6, patt_link_button_7, patt_link_button_8})
        button->setEnabled(front);
    struct Column
    {
        QWidget *div, *divDisplay, *rearDial, *rearDisplay, *link, *lfeDial, *lfeDisplay;
        COnOffButton *lfeButton;
        int channel;
    };
    const Column columns[] = {
        {left_dial_div, left_div_display, left_dial_div_rear, left_divr_display, left_link_button,
         left_dial_div_lfe, left_lfe_display, left_lfe_button, base},
        {right_dial_div, right_div_display, right_dial_div_rear, right_divr_display, right_link_button,
         right_dial_div_lfe, right_lfe_display, right_lfe_button, base + 1},
    };
    for (const Column &column : columns) {
        for (QWidget *widget : {column.div, column.divDisplay})
            widget->setEnabled(front);
        for (QWidget *widget : {column.rearDial, column.rearDisplay, column.link})
            widget->setEnabled(rear);
        for (QWidget *widget : {column.lfeDial, column.lfeDisplay, static_cast<QWidget *>(column.lfeButton)})
            widget->setEnabled(lfe);
        // This call comes after the enable loop on purpose: it rebinds the LFE button and sets its
        // final enabled state, for example disabled when no bus carries the LFE.
        setLFEonOff(kLfe, short(column.channel), column.lfeButton);
    }
    surround_left->setEnabled(front);
    surround_right->setEnabled(front);
    for (QFrame *frame : {div_left_frame, div_right_frame})
        setBackground(frame, kDivBackgrounds[mode]);

    // The order matches Position, so index i on the left (and 6 + i on the right) is the position
    // passed to bindBusButton.
    m_busButtons = {left_bus_tl,  left_bus_tc,  left_bus_tr,  left_bus_bl,  left_bus_bc,  left_bus_br,
                    right_bus_tl, right_bus_tc, right_bus_tr, right_bus_bl, right_bus_bc, right_bus_br};
    for (int i = 0; i < 6; ++i)
        bindBusButton(i, base, m_busButtons[i]);
    for (int i = 0; i < 6; ++i)
        bindBusButton(i, base + 1, m_busButtons[6 + i]);

    const std::pair<COnOffButton *, StateDisplayWidget *> left[] = {
        {left_topleft_macro, left_speaker_tl},       {left_topcenter_macro, left_speaker_tc},
        {left_topright_macro, left_speaker_tr},      {left_bottomleft_macro, left_speaker_bl},
        {left_bottomcenter_macro, left_speaker_bc},  {left_bottomright_macro, left_speaker_br}};
    const std::pair<COnOffButton *, StateDisplayWidget *> right[] = {
        {right_topleft_macro, right_speaker_tl},      {right_topcenter_macro, right_speaker_tc},
        {right_topright_macro, right_speaker_tr},     {right_bottomleft_macro, right_speaker_bl},
        {right_bottomcenter_macro, right_speaker_bc}, {right_bottomright_macro, right_speaker_br}};
    // Top-row speakers use the on value 0 and bottom-row speakers use 1. Each button's image comes
    // from kLabelIds for its position in the mode row.
    for (const auto *side : {left, right})
        for (int i = 0; i < 6; ++i)
            setLabels(*side[i].first, kLabelIds[mode][i], *side[i].second, i < 3 ? 0 : 1);
}

// Traced example: in row 2 (5-1), kBottomLeft has code 2, and the assignment param is offset by
// row - 1 = 1. If bus 3 holds code 2, the result is 3, or 11 when the bus-group setting is
// non-zero. Buses are scanned from 0, so the lowest matching bus wins.
int Surround::findSurroundBus(int position, int *mode) const
{
    // `*mode` is cleared before any early return, so callers always read a valid row.
    if (mode)
        *mode = 0;
    IMemAPI *api = memapi();
    if (position < 0 || position > kLfe || !api)
        return -1;
    const bool group = api->MAPI_getIndParam(s_symbols[kBusGroup].element, s_symbols[kBusGroup].param, 0, false) != 0;
    const int row = modeRow(sceneMode());
    if (mode)
        *mode = row;
    const int code = kChannelCodes[row][position];
    if (row == 0 || code == kNoSpeaker)
        return -1;
    // The param is stepped from the 3-1 assignment param by the mode row, and the row's channel
    // code is compared against each bus's value.
    const short param = short(s_symbols[kBusAssign].param + row - 1);
    for (short bus = 0; bus < 8; ++bus)
        if (api->MAPI_getIndParam(s_symbols[kBusAssign].element, param, bus, false) == code)
            return bus + (group ? 8 : 0);
    return -1;
}

// Callers pass a bus from findSurroundBus, which is -1 without an API, so memapi() is non-null on
// the binding path.
void Surround::bindToBus(COnOffButton *button, int channel, int bus)
{
    if (bus < 0) {
        // No bus feeds this speaker: the button must not keep showing or setting another send.
        button->setNamedAddress(QString());
        button->setMemAPIaddress(-1, -1, -1);
        button->setChecked(false);
        button->setEnabled(false);
        return;
    }
    button->disconnectMemAPI();
    // For example, channel 3 and bus 0 give "03kInputToMix/kMix1On". The bus number is 0-based,
    // hence the + 1.
    button->setNamedAddress(QString::asprintf("%02XkInputToMix/kMix%dOn", channel, bus + 1));
    memapi()->MAPI_assignServer(button, 0);
}

// A button that is bound still takes its enabled state from kPositionEnabled for the mode row that
// findSurroundBus read.
void Surround::bindBusButton(int position, int channel, COnOffButton *button)
{
    int mode = 0;
    const int bus = findSurroundBus(position, &mode);
    bindToBus(button, channel, bus);
    if (bus >= 0)
        button->setEnabled(kPositionEnabled[mode][position]);
}

// `id` is a speaker position (kLfe from stereoModeChange) and `w` the channel. When a bus exists,
// the button is enabled whatever state stereoModeChange gave it before.
void Surround::setLFEonOff(int id, short w, COnOffButton *button)
{
    const int bus = findSurroundBus(id);
    bindToBus(button, w, bus);
    if (bus >= 0)
        button->setEnabled(true);
}

// Example: in row 1 (3-1), the bottom-right position has label id 5, which is above kLastLabelId
// 3. The button therefore shows kNone and the speaker gets 1 + 2 = 3. Buttons are enabled in every
// mode except stereo.
void Surround::setLabels(COnOffButton &button, int id, StateDisplayWidget &speaker, int speakerOnValue)
{
    const int mode = modeRow(sceneMode());
    const bool valid = id >= 0 && id <= kLastLabelId[mode];
    button.setCombinedImage(NS_Utilities::loadPixmap(latin1(valid ? kSpeakerLabels[mode][id] : kNone)));
    button.reloadImage();
    button.setEnabled(mode > 0);
    speaker.setValue(valid ? speakerOnValue : speakerOnValue + 2);
}

// The pad's state is saved for undo before it moves, so a preset click can be undone as one step.
void Surround::setCoordinate(CSurround &context, int x, int y)
{
    IMemAPI *api = memapi();
    if (!api)
        return;
    api->MAPI_save4undo(&context);
    context.setXY(x, y);
}

void Surround::handle_pairModeChange(int v)
{
    // Any value other than 1 shows the pair as unpaired.
    pair_button->setChecked(v == 1);
}

int PopupIConfirmUserAction::CUA_accept(QWidget *widget, int, int)
{
    // No is passed as the default; only an explicit Yes returns S_OK, and any other answer gives
    // E_FAIL.
    const QMessageBox::StandardButton answer = NS_Utilities::userDialogs()->question(
        widget, tr("Confirmation"), tr("Change Surround Mode?"), QMessageBox::Yes | QMessageBox::No,
        QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes ? S_OK : E_FAIL;
}

// The window is deleted when closed, and the pair button opens the pairing dialog.
SurroundIEditorExtensions::SurroundIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent,
                                                     const char *name, Qt::WindowFlags flags)
    : Surround(parent, name, flags), m_addOn(addOn)
{
    setAttribute(Qt::WA_DeleteOnClose);
    connect(pair_button, &QAbstractButton::clicked, this, &SurroundIEditorExtensions::invokePairingDialog);
}

HRes SurroundIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    // Re-binding the same API does nothing. m_api is stored before postInitialize because memapi()
    // returns it, and postInitialize needs it non-null. Channel 0's scene mode is watched.
    if (api == m_api)
        return S_OK;
    m_api = api;
    api->MAPI_assignServer(this, 0);
    postInitialize(0);
    return S_OK;
}

HRes SurroundIEditorExtensions::EX_module(IGenericEditorPluginInterface **addOn)
{
    return NSAddOnObject::handOutAddOn(m_addOn, addOn);
}

// The click has already toggled the button, so it is toggled back and its state left to the stored
// pair value, which triggerValueChanged re-reads through handle_pairModeChange. The guard skips
// that step if the window was deleted while the dialog ran.
void SurroundIEditorExtensions::invokePairingDialog()
{
    pair_button->setChecked(!pair_button->isChecked());
    QPointer<SurroundIEditorExtensions> guard(this);
    doPairingDialog(m_channelProxy ? m_channelProxy->getValue() : 0, this);
    if (guard && m_pairNotifier)
        m_pairNotifier->triggerValueChanged();
}

// Fails for channels above 47, when the add-on is not a SurroundAddOn or has no services, when the
// shell cannot open the pairing editor, or when that editor lacks IEditorExtensions. Otherwise it
// returns whatever EX_execute returns.
int SurroundIEditorExtensions::doPairingDialog(int channel, QWidget *)
{
    auto *addOn = dynamic_cast<SurroundAddOn *>(m_addOn);
    IClientServices *services = addOn ? addOn->services() : nullptr;
    if (channel > 47 || !services)
        return E_FAIL;
    QWidget *widget = nullptr;
    if (services->CS_openEditor(SurroundAddOn::guid.toUuid(), SurroundAddOn::kPairing, &widget, nullptr, false) != S_OK
        || !widget)
        return E_FAIL;
    // The channel is handed over as a property before the editor runs, so it is already set when
    // EX_execute runs.
    widget->setProperty("channel", channel);
    if (auto *extensions = dynamic_cast<IEditorExtensions *>(widget))
        return extensions->EX_execute();
    return E_FAIL;
}

} // namespace NSSurroundAddOn
