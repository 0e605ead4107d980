// NSRecallSafe::RecallSafe: the form as tables of rows, the generated rows and the bindings.
#include "library/recallsafe/recallsafe.h"

#include "memapi/csimplenotifier.h"
#include "memapi/imemapi.h"
#include "memapi/tnameobserver.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/cgrid.h"
#include "widgets/controls/cnameeditor.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/formhelpers.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include <array>
#include <tuple>
#include <utility>

// Kept outside the namespace because Q_INIT_RESOURCE declares and calls a function at global
// scope; registerImages reaches it from inside NSRecallSafe.
static void initRecallSafeImages() { Q_INIT_RESOURCE(kalo_recallsafe_images); }

namespace NSRecallSafe {

void registerImages()
{
    // The static local's initializer runs initRecallSafeImages on the first call only, so later
    // constructions skip registering the resource again.
    static const bool registered = (initRecallSafeImages(), true);
    Q_UNUSED(registered);
}

// Each plain row colour has a Sel partner that moveHighlight applies to the row under the grid
// cursor.
const QColor RecallSafe::s_colInputCh{165, 207, 211};
const QColor RecallSafe::s_colInputChSel{51, 102, 214};
const QColor RecallSafe::s_colHa{255, 255, 255};
const QColor RecallSafe::s_colHaSel{0, 0, 0};
const QColor RecallSafe::s_colOutputCh{255, 150, 0};
const QColor RecallSafe::s_colOutputChSel{128, 75, 0};
const QColor RecallSafe::s_colNameEdit{0, 255, 0};
const QColor RecallSafe::s_colOutputNameEdit{255, 165, 165};
const QColor RecallSafe::s_colNameEditBG{30, 20, 49};
const QColor RecallSafe::s_colBGNormal{31, 32, 42};
const QColor RecallSafe::s_colBGSel{204, 204, 204};
// Size of every button made by generatedButton.
const QSize RecallSafe::s_szButton{20, 13};

namespace {

// An address from the head-amp lookup is accepted only when its computed channel falls in 0 to 63.
constexpr int kHeadAmpChannels = 64;  // external head-amp inputs: channel 8 x unit + input
constexpr int kChannelNameTable = 23; // display-string table of the console's channel names
// Pair-mode value that getVerticalPairMode treats as vertical pairs.
constexpr int kPairModeVertical = 1;

// The symbols the window resolves once per memory API: the input patch, the pair mode and the
// head-amp safe switch.
enum Symbol { kSymPatchIn, kSymPairMode, kSymHeadAmpSafe, kSymbols };
struct SymbolTable
{
    // The trailing nullptr row ends the query list, which is why the array holds kSymbols + 1
    // entries; the Symbol enum indexes the first three.
    std::array<IMemAPI::TSymbolQuery, kSymbols + 1> rows{{{"kPatchInInput/kPatchIn"},
                                                          {"kSetupPairMode/kPairMode"},
                                                          {"kSetupRecallSafeHA/kRecallSafeOn"},
                                                          {nullptr}}};
    // Set once a translation has been requested; module_init decides from this and the first row
    // whether to ask again.
    bool asked = false;
};
SymbolTable s_symbols;

void module_init(IMemAPI *api)
{
    // Translation is skipped only when it was asked before and the first symbol resolved. While
    // the first row still reads -1, every call retries, so an API that lacked the symbols does not
    // leave the table unresolved for good.
    if (!api || (s_symbols.asked && s_symbols.rows[0].element != -1))
        return;
    s_symbols.asked = true;
    // Fills element and param of each row in place; callers then test element < 0 for a symbol
    // that did not resolve.
    api->MAPI_translateSymbolicNames(s_symbols.rows.data());
}

// Two upper-case hex digits, zero padded, used as the channel prefix of a named address: 10 gives
// "0A", 200 gives "C8".
QString hex2(int n) { return QStringLiteral("%1").arg(n, 2, 16, QChar('0')).toUpper(); }

QPixmap image(const char *name) { return NS_Utilities::loadPixmap(QString::fromLatin1(name)); }

// Installs the pixmap as the Window brush and turns on auto-fill so the widget paints it as its
// background.
void setBackgroundPixmap(QWidget *w, const QPixmap &pixmap)
{
    QPalette palette = w->palette();
    palette.setBrush(QPalette::Window, pixmap);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

void setColours(QWidget *w, const QColor &text, const QColor *background)
{
    QPalette palette = w->palette();
    // Both text roles are set so labels (WindowText) and editors (Text) take the same colour.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
        palette.setColor(role, text);
    // A null background keeps the widget's current fill; moveHighlight passes one to show and
    // clear the selection band.
    if (background) {
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
            palette.setColor(role, *background);
        w->setAutoFillBackground(true);
    }
    w->setPalette(palette);
}

QFrame *frame(QWidget *parent, const char *name, QRect geometry, QFrame::Shadow shadow, const char *picture)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(geometry);
    // NoFrame with zero line width draws no border, so only the pixmap, if any, shows.
    f->setFrameStyle(QFrame::NoFrame | shadow);
    f->setLineWidth(0);
    if (picture)
        setBackgroundPixmap(f, image(picture));
    return f;
}

// One single button of the panel: name, geometry, image; momentary buttons are the set/clear ones.
struct ButtonRow
{
    QString name;
    QRect geometry;
    QString image;
    // Momentary rows are made non-checkable and without undo in buildForm, so they only fire
    // clicked.
    bool momentary;
};

// The panel's buttons, in the order the form makes them.
std::vector<ButtonRow> panelButtons()
{
    std::vector<ButtonRow> rows;
    // single adds a latching button. pair adds a set button at y 478 and its clear button 15
    // pixels below at y 493, both with the same x, width and image.
    auto single = [&](const QString &name, QRect g, const QString &img) { rows.push_back({name, g, img, false}); };
    auto pair = [&](const QString &set, const QString &clear, int x, int w, const QString &img) {
        rows.push_back({set, QRect(x, 478, w, 11), img, true});
        rows.push_back({clear, QRect(x, 493, w, 11), img, true});
    };
    // Eight DCA buttons stacked 15 pixels apart from y 106; dca_3 sits at y 136.
    for (int n = 1; n <= 8; ++n)
        single(QStringLiteral("dca_%1").arg(n), QRect(561, 106 + 15 * (n - 1), 37, 11),
               QStringLiteral("kalo_recl_tsw_dca_%1.png").arg(n));
    single(QStringLiteral("dca_name"), QRect(561, 226, 37, 20), QStringLiteral("kalo_recl_tsw_dca_name.png"));
    for (int n = 1; n <= 12; ++n)
        single(QStringLiteral("geq_%1").arg(n), QRect(600, 106 + 15 * (n - 1), 37, 11),
               QStringLiteral("kalo_recl_tsw_geq_%1.png").arg(n));
    for (int n = 1; n <= 8; ++n)
        single(QStringLiteral("eff_%1").arg(n), QRect(639, 106 + 15 * (n - 1), 51, 11),
               QStringLiteral("kalo_recl_tsw_eff_%1.png").arg(n));
    // Shared x positions: the MIDI remote buttons a to d at y 379 and the plugin buttons 1 to 4 at
    // y 434 line up in the same four columns.
    const int xs[4] = {595, 612, 629, 646};
    for (int n = 0; n < 4; ++n)
        single(QStringLiteral("midiremote_%1").arg(QChar('a' + n)), QRect(xs[n], 379, 11, 16),
               QStringLiteral("kalo_recl_tsw_%1.png").arg(QChar('a' + n)));
    single(QStringLiteral("mutemaster"), QRect(585, 330, 81, 11), QStringLiteral("kalo_recl_tsw_mutemaster.png"));
    const QString safe = QStringLiteral("kalo_recl_tsw_all_safe.png");
    pair(QStringLiteral("other_set_all"), QStringLiteral("other_clr_all"), 657, 35,
         QStringLiteral("kalo_recl_tsw_all_othersafe.png"));
    pair(QStringLiteral("input_set_all_ch_safe_onoff"), QStringLiteral("input_clr_all_ch_safe_onoff"), 112, 20, safe);
    pair(QStringLiteral("output_set_all_ch_safe_onoff"), QStringLiteral("output_clr_all_ch_safe_onoff"), 383, 20,
         safe);
    pair(QStringLiteral("output_set_all_all"), QStringLiteral("output_clr_all_all"), 405, 28,
         QStringLiteral("kalo_recl_tsw_all_all.png"));
    const char *outCols[] = {"eq", "comp", "delay", "fader", "tomatrix", "chtomix"};
    const int outX[] = {435, 450, 465, 480, 495, 517};
    // Output column buttons sit 15 pixels apart from x 435, except chtomix, which sits at 517.
    for (int i = 0; i < 6; ++i)
        pair(QStringLiteral("output_set_all_%1").arg(QLatin1String(outCols[i])),
             QStringLiteral("output_clr_all_%1").arg(QLatin1String(outCols[i])), outX[i], 13,
             QStringLiteral("kalo_recl_tsw_all_s.png"));
    pair(QStringLiteral("input_set_all_ha_safe_onoff"), QStringLiteral("input_clr_all_ha_safe_onoff"), 91, 20, safe);
    pair(QStringLiteral("input_set_all_all"), QStringLiteral("input_clr_all_all"), 134, 28,
         QStringLiteral("kalo_recl_tsw_all_all.png"));
    const char *inCols[] = {"att", "eq", "gate", "comp", "delay", "fader", "mixsend"};
    // Input column buttons start at x 164 and step by 15, so mixsend (i = 6) lands at 254.
    for (int i = 0; i < 7; ++i)
        pair(QStringLiteral("input_set_all_%1").arg(QLatin1String(inCols[i])),
             QStringLiteral("input_clr_all_%1").arg(QLatin1String(inCols[i])), 164 + 15 * i, 13,
             QStringLiteral("kalo_recl_tsw_all_s.png"));
    for (int n = 0; n < 4; ++n)
        single(QStringLiteral("plugin_%1").arg(n + 1), QRect(xs[n], 434, 11, 16),
               QStringLiteral("kalo_recl_tsw_%1.png").arg(n + 1));
    return rows;
}

// Named addresses of the single safe buttons.
QString singleAddress(const QString &name)
{
    // Turns "<prefix>N" into hex2(N - 1 + first) plus the element and "/kRecallSafeOn". A name
    // without the prefix, or with a non-numeric tail, yields an empty string.
    auto numbered = [&](const char *prefix, const char *element, int first) -> QString {
        const QString p = QLatin1String(prefix);
        if (!name.startsWith(p))
            return {};
        bool ok = false;
        const int n = name.mid(p.size()).toInt(&ok);
        return ok ? hex2(n - 1 + first) + QLatin1String(element) + QLatin1String("/kRecallSafeOn") : QString();
    };
    // The two fixed names are tested first. Otherwise dca_name would reach the dca_ prefix, where
    // "name" fails toInt and yields nothing.
    if (name == QLatin1String("mutemaster"))
        return QStringLiteral("00kSetupRecallSafeMuteMaster/kRecallSafeOn");
    if (name == QLatin1String("dca_name"))
        return QStringLiteral("01kSetupRecallSafeMuteMaster/kRecallSafeOn");
    if (name.startsWith(QLatin1String("midiremote_")))
        return hex2(name.back().unicode() - 'a') + QLatin1String("kSetupRecallSafeMIDIRemote/kRecallSafeOn");
    // dca_3 maps to "02kSetupRecallSafeDCA". plugin_ buttons share the MIDI remote element from
    // channel 4, so plugin_1 maps to 04 after midiremote_a to _d take 00 to 03.
    for (auto [prefix, element, first] : {std::tuple{"dca_", "kSetupRecallSafeDCA", 0},
                                          std::tuple{"geq_", "kSetupRecallSafeGEQ", 0},
                                          std::tuple{"eff_", "kSetupRecallSafeEffect", 0},
                                          std::tuple{"plugin_", "kSetupRecallSafeMIDIRemote", 4}}) {
        const QString address = numbered(prefix, element, first);
        if (!address.isEmpty())
            return address;
    }
    // Set and clear buttons fall through here, and languageChange leaves them without an address.
    return {};
}

} // namespace

// --- labels and addresses ------------------------------------------------------------------------

QString RecallSafe::getInputChannelNumberString(int row, const QString &channelLabel)
{
    // Out-of-range rows yield an empty label.
    if (row < 0 || row >= kInputRows)
        return {};
    if (row < kInputChannels)
        return channelLabel;
    // Rows below 112 past the channel rows are numbered row - 63, padded to two places; row 100
    // gives "AD37".
    if (row < 112)
        return QString::asprintf("AD%2d", row - 63);
    // Rows 112 to 119 come in L/R pairs: 112 gives "AD1L", 113 gives "AD1R" and 119 gives "AD4R".
    if (row < 120)
        return QString::asprintf("AD%d%c", (row - 112) / 2 + 1, (row % 2) ? 'R' : 'L');
    // Groups of eight per unit. row % 8 equals (row - 120) % 8 because 120 is a multiple of 8, so
    // row 129 gives "ExtHA2-2".
    return QString::asprintf("ExtHA%d-%d", (row - 120) / 8 + 1, row % 8 + 1);
}

QString RecallSafe::getOutputChannelNumberString(int row)
{
    static const char *stereo[] = {"ST AL", "ST AR", "ST BL", "ST BR"};
    if (row < 0 || row >= kOutputRows)
        return {};
    // Row 0 gives "MIX 1" with %2d padding, and row 23 gives "MIX24".
    if (row < 24)
        return QString::asprintf("MIX%2d", row + 1);
    // Row 24 gives "MTRX1" and row 31 gives "MTRX8"; rows from 32 index the four stereo names.
    if (row < 32)
        return QString::asprintf("MTRX%d", row - 23);
    return QString::fromLatin1(stereo[row - 32]);
}

namespace {
QString outputAddress(int row, const char *mix, const char *matrix, const char *stereo)
{
    if (row < 0 || row >= RecallSafe::kOutputRows)
        return {};
    // Each bus block restarts its hex index at 00, so row 30 gives "06" plus the matrix element.
    if (row < 24)
        return hex2(row) + QLatin1String(mix);
    if (row < 32)
        return hex2(row - 24) + QLatin1String(matrix);
    return hex2(row - 32) + QLatin1String(stereo);
}
} // namespace

QString RecallSafe::getOutputNamedAddressForIndex(int row)
{
    // Shares the row split of outputAddress with the short-name address below, so the button and
    // the name editor of a row point at the same bus channel.
    return outputAddress(row, "kSetupRecallSafeMix/kRecallSafeOn", "kSetupRecallSafeMatrix/kRecallSafeOn",
                         "kSetupRecallSafeStereo/kRecallSafeOn");
}

QString RecallSafe::getOutputShortnameNamedAddressForIndex(int row)
{
    return outputAddress(row, "kNameMixModule/kNameShort", "kNameMatrixModule/kNameShort",
                         "kNameStereoOutModule/kNameShort");
}

QString RecallSafe::getChannelLabel(bool, signed char row, bool verticalPair) const
{
    QString text;
    if (IMemAPI *api = memapi())
        api->MAPI_getDisplayStringForValue(0, kChannelNameTable, &text, nullptr, row, verticalPair ? 1 : 0, 0, 0);
    return text;
}

bool RecallSafe::getVerticalPairMode() const
{
    IMemAPI *api = memapi();
    if (!api)
        return false;
    // Symbols resolve lazily. No API or an unresolved pair-mode symbol counts as not vertical.
    module_init(api);
    const auto &symbol = s_symbols.rows[kSymPairMode];
    if (symbol.element < 0)
        return false;
    // Reads channel 0 of the pair-mode parameter.
    return api->MAPI_getIndParam(symbol.element, symbol.param, 0, false) == kPairModeVertical;
}

// --- construction --------------------------------------------------------------------------------

RecallSafe::RecallSafe(QWidget *parent, const char *name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    // The image resource must be registered before buildForm, which loads every pixmap from it.
    registerImages();
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("RecallSafe"));
    buildForm();
}

RecallSafe::~RecallSafe() = default;

void RecallSafe::buildForm()
{
    QFont windowFont = font();
    windowFont.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    setFont(windowFont);
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("RecallSafeLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Every panel button is a direct child of this 695 x 514 background. connectSetClear,
    // languageChange and init rely on that when they search with FindDirectChildrenOnly.
    background = frame(this, "background", QRect(0, 0, 695, 514), QFrame::Plain, "kalo_recl_bak_win_image.png");
    background->setFixedSize(695, 514);
    background->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    for (const ButtonRow &r : panelButtons()) {
        auto *b = new COnOffButton(background, r.name.toLatin1().constData());
        b->setGeometry(r.geometry);
        b->setFixedSize(r.geometry.size());
        b->setFocusPolicy(Qt::NoFocus);
        // The combined image holds three sub-images.
        b->setnSubImages(3);
        b->setCombinedImage(NS_Utilities::loadPixmap(r.image));
        if (r.momentary) {
            b->setCheckable(false);
            b->setUndoEnable(false);
        }
        // dca_name is the one button built with inverted logic.
        if (r.name == QLatin1String("dca_name"))
            b->setInvertedLogic(true);
    }

    output_frame = frame(background, "output_frame", QRect(294, 106, 253, 371), QFrame::Plain, nullptr);
    output_frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The inner frame is taller than the 371-pixel viewport; init wraps it in a scroll area.
    output_frame_2 = frame(output_frame, "output_frame_2", QRect(0, 0, 256, 557), QFrame::Plain, "kalo_recl_bgcolour.png");
    output_frame_2->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    output_labels_frame =
        frame(output_frame_2, "output_labels_frame", QRect(0, 0, 111, 570), QFrame::Raised, "kalo_recl_bak_out_strip.png");
    output_labels_frame->setMinimumSize(73, 367);
    output_safe_cGrid = new CGrid(output_frame_2, "output_safe_cGrid");
    output_safe_cGrid->setGeometry(111, 2, 125, 554);
    output_safe_cGrid->setMinimumSize(0, 367);
    output_safe_cGrid->setFocusPolicy(Qt::ClickFocus);
    output_safe_cGrid->setBallImg(image("kalo_recl_bal_g.png"));
    // One grid row per output row and seven columns, the same count as the output set/clear names
    // from "all" to "chtomix".
    output_safe_cGrid->setHorCount(kOutputRows);
    output_safe_cGrid->setVerCount(7);
    output_safe_cGrid->setCursorThickness(4);

    input_frame = frame(background, "input_frame", QRect(3, 106, 282, 370), QFrame::Plain, nullptr);
    input_frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // 2849 pixels tall to hold every input row; init scrolls it inside input_frame.
    input_frame_2 = frame(input_frame, "input_frame_2", QRect(0, 0, 286, 2849), QFrame::Raised, "kalo_recl_bgcolour.png");
    input_labels_frame =
        frame(input_frame_2, "input_labels_frame", QRect(0, 0, 134, 2861), QFrame::Raised, "kalo_recl_bak_in_strip.png");
    input_labels_frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    input_safe_cGrid = new CGrid(input_frame_2, "input_safe_cGrid");
    input_safe_cGrid->setGeometry(132, 1, 132, 2848);
    input_safe_cGrid->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    input_safe_cGrid->setFocusPolicy(Qt::ClickFocus);
    input_safe_cGrid->setBallImg(image("kalo_recl_bal_g.png"));
    input_safe_cGrid->setHorCount(kInputRows);
    // Eight columns, the same count as the input set/clear names from "all" to "mixsend".
    input_safe_cGrid->setVerCount(8);
    input_safe_cGrid->setCursorThickness(4);

    layout->addWidget(background, 0, 0);
    // Addresses and grid geometry are set before the size is taken from the layout hint, which is
    // never allowed below 697 x 516.
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(697, 516)));

    // Set and clear buttons.
    auto buttons = [this](const std::vector<COnOffButton *> *list) {
        // Each lambda holds a pointer to a member list, not a copy. The lists are still empty here
        // and init fills them at the end of buildForm, so a click acts on whatever they hold at
        // that time.
        return [this, list](bool on) { set_all_onoff(*list, on); };
    };
    connectSetClear("other_set_all", "other_clr_all", buttons(&m_otherSafe));
    connectSetClear("input_set_all_ha_safe_onoff", "input_clr_all_ha_safe_onoff", buttons(&m_portHaSafe));
    connectSetClear("input_set_all_ch_safe_onoff", "input_clr_all_ch_safe_onoff", buttons(&m_inputChSafe));
    connectSetClear("output_set_all_ch_safe_onoff", "output_clr_all_ch_safe_onoff", buttons(&m_outputChSafe));
    const char *inCols[] = {"all", "att", "eq", "gate", "comp", "delay", "fader", "mixsend"};
    // Column index c is the field given to setAllChannelsForField, so "all" is field 0 and "att"
    // is field 1; this order must match the grid's fields.
    for (int c = 0; c < 8; ++c)
        connectSetClear(QByteArray("input_set_all_").append(inCols[c]).constData(),
                        QByteArray("input_clr_all_").append(inCols[c]).constData(),
                        [this, c](bool on) { input_safe_cGrid->setAllChannelsForField(c, on); });
    const char *outCols[] = {"all", "eq", "comp", "delay", "fader", "tomatrix", "chtomix"};
    for (int c = 0; c < 7; ++c)
        connectSetClear(QByteArray("output_set_all_").append(outCols[c]).constData(),
                        QByteArray("output_clr_all_").append(outCols[c]).constData(),
                        [this, c](bool on) { output_safe_cGrid->setAllChannelsForField(c, on); });
    // init runs last because it needs the frames and grids made above and fills the lists the
    // connections read.
    init();
}

void RecallSafe::connectSetClear(const char *set, const char *clear, std::function<void(bool)> action)
{
    // Both buttons must be direct children of background under exactly these names.
    auto *s = background->findChild<COnOffButton *>(QString::fromLatin1(set), Qt::FindDirectChildrenOnly);
    auto *c = background->findChild<COnOffButton *>(QString::fromLatin1(clear), Qt::FindDirectChildrenOnly);
    connect(s, &QAbstractButton::clicked, this, [action] { action(true); });
    connect(c, &QAbstractButton::clicked, this, [action] { action(false); });
}

void RecallSafe::languageChange()
{
    setWindowTitle(tr("Recall Safe Editor"));
    // Searches only direct children of background, so the generated row buttons inside the label
    // frames are untouched.
    for (COnOffButton *b : background->findChildren<COnOffButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        b->setText(QString());
        const QString address = singleAddress(b->objectName());
        if (!address.isEmpty())
            b->setNamedAddress(address);
    }
    output_safe_cGrid->setCellWidths(QStringLiteral("28"));
    output_safe_cGrid->setGridWidths(QStringLiteral("2,2,2,2,2,9,2"));
    QStringList heights;
    // One "2,2,2,4" group per four input rows. The output grid takes the first kOutputRows / 4
    // groups of the same list.
    for (int i = 0; i < kInputRows / 4; ++i)
        heights << QStringLiteral("2,2,2,4");
    output_safe_cGrid->setGridHeights(heights.mid(0, kOutputRows / 4).join(QLatin1Char(',')));
    output_safe_cGrid->setDisabledRects(QStringLiteral("(5, 24, 1, 8);(6, 24, 1, 12)"));
    input_safe_cGrid->setCellWidths(QStringLiteral("27"));
    input_safe_cGrid->setGridWidths(QStringLiteral("2,2,2,2,2,2,2,2"));
    input_safe_cGrid->setGridHeights(heights.join(QLatin1Char(',')));
    input_safe_cGrid->setDisabledRects(QStringLiteral("(3, 56, 3, 8);(0, 64, 8, 120)"));
}

COnOffButton *RecallSafe::generatedButton(QWidget *parent, const QString &name, int x, int y)
{
    auto *b = new COnOffButton(parent, name.toLatin1().constData());
    b->setGeometry(x, y, s_szButton.width(), s_szButton.height());
    b->setFixedSize(s_szButton);
    b->setFocusPolicy(Qt::NoFocus);
    b->setnSubImages(3);
    // Uses m_buttonImage, so it must be loaded first; init does that before making any row button.
    b->setCombinedImage(m_buttonImage);
    b->setText(QString());
    return b;
}

void RecallSafe::init()
{
    // -1 means no label is highlighted yet, so the first cursor move only highlights.
    m_inputRow = -1;
    m_outputRow = -1;
    for (QFrame *f : {input_frame, output_frame}) {
        auto *view = new QScrollArea(f);
        view->setFrameStyle(QFrame::NoFrame);
        view->setLineWidth(0);
        view->resize(f->size());
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        view->setWidgetResizable(false);
        // The tall inner frames become the scrolled contents. With widget resizing off they keep
        // their fixed height, and the vertical bar shows when needed.
        view->setWidget(f == input_frame ? input_frame_2 : output_frame_2);
    }

    input_safe_cGrid->setNamedAddress(QStringLiteral("FEkSetupRecallSafeIn/kRecallSafeMode"));
    input_safe_cGrid->setOrientation(CGrid::ChannelsDown);
    input_safe_cGrid->setValueAsBitMask(true);
    input_safe_cGrid->setBitOrder(QStringLiteral("0,63:0,1,2,3,4,6,5,7"));
    // Three buses in one semicolon-separated address list; grid rows follow mix, then matrix, then
    // stereo.
    output_safe_cGrid->setNamedAddress(QStringLiteral("FEkSetupRecallSafeMix/kRecallSafeMode;"
                                                      "08FEkSetupRecallSafeMatrix/kRecallSafeMode;"
                                                      "04FEkSetupRecallSafeStereo/kRecallSafeMode"));
    output_safe_cGrid->setOrientation(CGrid::ChannelsDown);
    output_safe_cGrid->setValueAsBitMask(true);
    output_safe_cGrid->setBitOrder(QStringLiteral("0,35:0,1,2,4,3,5,6"));

    // Loaded before the loops below, which all go through generatedButton.
    m_buttonImage = image("kalo_recl_tsw_on.png");

    // Channel-row head-amp buttons get no address here; updateSingleButtonAvailability assigns one
    // from the patch. Rows 0 to 47 go to m_chHaSafe and the rest to m_stfxHaSafe, the order
    // updateButtonAvailability walks them in, so its row counter matches r.
    for (int r = 0; r < kInputChannels; ++r)
        (r < 48 ? m_chHaSafe : m_stfxHaSafe)
            .push_back(generatedButton(input_labels_frame, QStringLiteral("ha_safe_onoff_%1").arg(r + 1), 89,
                                       getButtonPos(r)));
    for (int r = kInputChannels; r < kInputRows; ++r) {
        COnOffButton *b =
            generatedButton(input_labels_frame, QStringLiteral("ha_safe_onoff_%1").arg(r + 1), 89, getButtonPos(r));
        // Port rows below 120 map to head-amp channel r + 8 and later ones to r - 120; row 100
        // gives "6C" and row 125 gives "05".
        b->setNamedAddress(hex2(r < 120 ? r + 8 : r - 120) + QLatin1String("kSetupRecallSafeHA/kRecallSafeOn"));
        m_portHaSafe.push_back(b);
    }
    for (int r = 0; r < kInputChannels; ++r) {
        COnOffButton *b =
            generatedButton(input_labels_frame, QStringLiteral("chsafe_onoff_%1").arg(r + 1), 110, getButtonPos(r));
        b->setNamedAddress(hex2(r) + QLatin1String("kSetupRecallSafeIn/kRecallSafeOn"));
        m_inputChSafe.push_back(b);
    }
    // Four-character short-name editor for a row, bound to the given address through a name
    // observer.
    auto nameEditor = [this](QWidget *parent, int r, const QColor &text, const QString &address) {
        auto *editor = new CNameEditor(parent, QStringLiteral("name_edit_%1").arg(r + 1).toLatin1().constData());
        editor->setGeometry(50, getButtonPos(r), 35, 12);
        setColours(editor, text, &s_colNameEditBG);
        editor->setMaxLength(4);
        editor->setFrame(false);
        editor->setFocusPolicy(Qt::ClickFocus);
        TNameObserver::CreateAndConnect(editor, address, false);
    };
    for (int r = 0; r < kInputChannels; ++r)
        nameEditor(input_labels_frame, r, s_colNameEdit, hex2(r) + QLatin1String("kNameInputChannel/kNameShort"));
    for (int r = 0; r < kOutputRows; ++r) {
        COnOffButton *b = generatedButton(output_labels_frame, QStringLiteral("chsafe_onoff_%1").arg(r + 1), 89,
                                          getButtonPos(r) + 1);
        b->setNamedAddress(getOutputNamedAddressForIndex(r));
        m_outputChSafe.push_back(b);
    }
    for (int r = 0; r < kOutputRows; ++r) {
        auto *label = new QLabel(getOutputChannelNumberString(r), output_labels_frame);
        label->setObjectName(QStringLiteral("output_ch_%1").arg(r + 1));
        label->setGeometry(2, getButtonPos(r) + 1, 45, 13);
        label->setIndent(2);
        setColours(label, s_colOutputCh, nullptr);
        m_outputLabels.push_back(label);
    }
    // Collects the panel buttons that other_set_all and other_clr_all act on, grouped by prefix.
    // dca_name is left out even though it starts with "dca_".
    for (const char *prefix : {"dca_", "eff_", "geq_", "midiremote_", "plugin_", "mutemaster"}) {
        for (COnOffButton *b : background->findChildren<COnOffButton *>(QString(), Qt::FindDirectChildrenOnly))
            if (b->objectName().startsWith(QLatin1String(prefix)) && b->objectName() != QLatin1String("dca_name"))
                m_otherSafe.push_back(b);
    }
    for (int r = 0; r < kOutputRows; ++r)
        nameEditor(output_labels_frame, r, s_colOutputNameEdit, getOutputShortnameNamedAddressForIndex(r));

    // Cursor moves on either grid drive the row-label highlight.
    connect(input_safe_cGrid, &CGrid::cursorMoved, this, &RecallSafe::inputCursorMoved);
    connect(output_safe_cGrid, &CGrid::cursorMoved, this, &RecallSafe::outputCursorMoved);
}

// --- binding -------------------------------------------------------------------------------------

void RecallSafe::postInitialize(int)
{
    IMemAPI *api = memapi();
    // Notifiers are made once per window; later calls only turn auto-updates back on.
    if (api && !m_notifiersMade) {
        m_notifiersMade = true;
        module_init(api);
        // A change to any input patch, kSetupXR412 port or host ID re-checks which channel
        // head-amp buttons can show.
        for (int r = 0; r < kInputChannels; ++r)
            CSimpleNotifier::Create(*api, this, hex2(r) + QLatin1String("kPatchInInput/kPatchIn"), r,
                                    SLOT(slotInputPatchChange()));
        IMemAPI::TSymbolQuery units[] = {{"kSetupXR412/kXR412Port"}, {nullptr}};
        api->MAPI_translateSymbolicNames(units);
        // If the port symbol does not resolve, no per-unit notifiers are made.
        const int unitCount = units[0].element >= 0 ? api->MAPI_getNumChannels(units[0].element) : 0;
        for (int u = 0; u < unitCount; ++u)
            CSimpleNotifier::Create(*api, this, hex2(u) + QLatin1String("kSetupXR412/kXR412Port"), u,
                                    SLOT(slotInputPatchChange()));
        CSimpleNotifier::Create(*api, this, QStringLiteral("00kXR412Host/kXR412HostID"), 0,
                                SLOT(slotInputPatchChange()));
        CSimpleNotifier::Create(*api, this, QStringLiteral("00kSetupPairMode/kPairMode"), 0,
                                SLOT(slotPairModeChange()));
        // Labels are built here rather than in init because their text needs the API and the pair
        // mode.
        setupInputLabels();
        for (int r = 0; r < kInputChannels; ++r)
            CSimpleNotifier::Create(*api, this, hex2(r) + QLatin1String("kSetupRecallSafeIn/kRecallSafeMode"), r,
                                    SLOT(updateInputGrid(int)));
        // One notifier per bus channel (24 mix, 8 matrix, 4 stereo); any change repaints the whole
        // output grid.
        for (auto [element, count] : {std::pair{"kSetupRecallSafeMix/kRecallSafeMode", 24},
                                      std::pair{"kSetupRecallSafeMatrix/kRecallSafeMode", 8},
                                      std::pair{"kSetupRecallSafeStereo/kRecallSafeMode", 4}})
            for (int r = 0; r < count; ++r)
                CSimpleNotifier::Create(*api, this, hex2(r) + QLatin1String(element), r, SLOT(updateOutputGrid(int)));
    }
    // Auto-updates are enabled on every call, including repeated ones.
    input_safe_cGrid->setAutoUpdates(true);
    output_safe_cGrid->setAutoUpdates(true);
}

void RecallSafe::setupInputLabels()
{
    // Old labels are deleted before rebuilding, so label pointers kept from an earlier call are no
    // longer valid.
    qDeleteAll(m_inputLabels);
    m_inputLabels.clear();
    const bool vertical = getVerticalPairMode();
    for (int r = 0; r < kInputRows; ++r) {
        // Only channel rows carry a console name; the other rows use the fixed labels of
        // getInputChannelNumberString.
        const QString channel = r < kInputChannels ? getChannelLabel(true, static_cast<signed char>(r), vertical) : QString();
        auto *label = new QLabel(input_labels_frame);
        label->setObjectName(QStringLiteral("input_ch_%1").arg(r + 1));
        label->setGeometry(2, getButtonPos(r), 45, 13);
        label->setIndent(2);
        NSFormHelpers::setFittedText(label, getInputChannelNumberString(r, channel));
        setColours(label, r < kInputChannels ? s_colInputCh : s_colHa, nullptr);
        // Shown explicitly because the labels may be created after the frame is already visible.
        label->show();
        m_inputLabels.push_back(label);
    }
}

void RecallSafe::slotPairModeChange()
{
    const bool vertical = getVerticalPairMode();
    // Retitles the existing labels in place instead of rebuilding them, so highlight colours set
    // by moveHighlight stay.
    for (int r = 0; r < int(m_inputLabels.size()); ++r)
        NSFormHelpers::setFittedText(m_inputLabels[size_t(r)], getInputChannelNumberString(
            r, r < kInputChannels ? getChannelLabel(true, static_cast<signed char>(r), vertical) : QString()));
}

void RecallSafe::slotInputPatchChange()
{
    // With no API the buttons keep their last state.
    if (IMemAPI *api = memapi())
        updateButtonAvailability(api);
}

void RecallSafe::updateButtonAvailability(IMemAPI *api)
{
    // Only the console memory API follows the input patch to a head amplifier; it answers the
    // extension query.
    m_availabilityApi = api && api->MAPI_xtndInterface() ? api : nullptr;
    module_init(api);
    // One counter runs across both lists, so the first m_stfxHaSafe button gets row 48.
    short row = 0;
    for (auto *list : {&m_chHaSafe, &m_stfxHaSafe})
        for (COnOffButton *b : *list) {
            // Each button is released before it is re-bound.
            b->setDown(false);
            updateSingleButtonAvailability(b, row++);
        }
    // m_availabilityApi is set only while this loop runs. A call to updateSingleButtonAvailability
    // at any other time finds it null and hides its button.
    m_availabilityApi = nullptr;
}

void RecallSafe::updateSingleButtonAvailability(COnOffButton *button, short row)
{
    const auto &symbol = s_symbols.rows[kSymHeadAmpSafe];
    // No API, no button or an unresolved head-amp symbol hides the button.
    if (!m_availabilityApi || !button || symbol.element < 0) {
        if (button)
            button->hide();
        return;
    }
    bool notFound = true;
    IMemAPI::TSingleBaseAddress address;
    m_availabilityApi->MAPI_getXR412FromInpatch(symbol.element, symbol.param, row, &notFound, &address);
    // Eight inputs per unit. A param offset of 3 on unit 2 gives channel 19, addressed as
    // "13kSetupRecallSafeHA/kRecallSafeOn".
    const int channel = (address.param - symbol.param) + 8 * address.channel;
    if (notFound || channel < 0 || channel >= kHeadAmpChannels) {
        button->hide();
        return;
    }
    button->setNamedAddress(hex2(channel) + QLatin1String("kSetupRecallSafeHA/kRecallSafeOn"));
    // Registers the button with the API for that head-amp channel.
    m_availabilityApi->MAPI_assignServer(button, channel);
    button->show();
}

// --- set and clear -------------------------------------------------------------------------------

void RecallSafe::set_all_onoff(const std::vector<COnOffButton *> &buttons, bool on)
{
    // Each button's current parameters go into one buffer before any change and are pushed as a
    // single undo object, so one undo restores the group. Without an API the buttons still change
    // but nothing is recorded.
    if (IMemAPI *api = memapi()) {
        auto *buffer = new QBuffer;
        buffer->open(QIODevice::WriteOnly);
        QDataStream stream(buffer);
        for (COnOffButton *b : buttons)
            b->copyParameters(stream, 0);
        buffer->close();
        api->MAPI_pushUndoObject(buffer);
    }
    for (COnOffButton *b : buttons)
        b->setChecked(on);
}

// --- row highlight -------------------------------------------------------------------------------

void RecallSafe::moveHighlight(std::vector<QLabel *> &labels, int &remembered, int y, bool input)
{
    // Same row as before, so nothing is repainted.
    if (y == remembered)
        return;
    // Picks the colour pair by panel and row kind: input channel rows, input head-amp rows or
    // output rows.
    auto colours = [&](int row, bool selected) {
        if (!input)
            return selected ? s_colOutputChSel : s_colOutputCh;
        if (row < kInputChannels)
            return selected ? s_colInputChSel : s_colInputCh;
        return selected ? s_colHaSel : s_colHa;
    };
    const int count = int(labels.size());
    // The old row gets its normal colours back before the new row is painted as selected.
    if (remembered >= 0 && remembered < count)
        setColours(labels[size_t(remembered)], colours(remembered, false), &s_colBGNormal);
    if (y >= 0 && y < count) {
        setColours(labels[size_t(y)], colours(y, true), &s_colBGSel);
        remembered = y;
    } else {
        remembered = -1; // nothing is highlighted now: the next move onto any row highlights it
    }
}

void RecallSafe::inputCursorMoved(int, int y) { moveHighlight(m_inputLabels, m_inputRow, y, true); }

void RecallSafe::outputCursorMoved(int, int y) { moveHighlight(m_outputLabels, m_outputRow, y, false); }

void RecallSafe::updateInputGrid(int)
{
    // The channel argument is ignored; any notified change clears and repaints the whole input
    // grid.
    input_safe_cGrid->clearBG();
    input_safe_cGrid->update();
}

void RecallSafe::updateOutputGrid(int)
{
    // Same for the output grid, whichever bus channel changed.
    output_safe_cGrid->clearBG();
    output_safe_cGrid->update();
}

} // namespace NSRecallSafe
