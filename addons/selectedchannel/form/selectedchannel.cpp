// NSSelectedChannel::selectedChannel: the window's layout as one table of rows, built in order, texts and addresses in languageChange().
#include "selectedchannel/form/selectedchannel.h"

#include "selectedchannel/form/matrixlayout.h"
#include "utilities/widgethelpers.h"
#include "widgets/formhelpers.h"

#include <QtCore/QHash>
#include <QtGui/QPalette>

#include <climits>
#include <vector>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the call sits in this file-scope function,
// and registerImages reaches it from NSSelectedChannel.
static void initSelectedChannelImages() { Q_INIT_RESOURCE(kalo_selectedchannel_images); }

namespace NSSelectedChannel {

// The function-local static is initialised once, on the first call, by the comma expression that
// runs the resource registration; later calls do nothing. The constructor calls this before it
// loads any picture.
void registerImages()
{
    static const bool registered = (initSelectedChannelImages(), true);
    Q_UNUSED(registered);
}

namespace {

// Classes of the form's controls.
enum class W { Frame, Label, Button, Phantom, Dial, HeadAmpDial, Fader, Display, Popup, State, TextSlider, NameEdit,
               Meter, CompCurve, GateCurve, EqCurve };

// Settings that differ from a class's common settings. Background origins need no setting: a
// widget with a background picture fills itself with it, every other one shows its parent through.
enum Flag : unsigned {
    // setCheckable(false). Used by the arrow, library and flat buttons and by the channel-select
    // popup.
    NotToggle = 1u << 0,
    // Read together with NoDisableImage: if either is set, setHasDisableImage receives the
    // HasDisable bit. So NoDisableImage alone turns the disable image off, and a row with neither
    // keeps the button's default.
    HasDisable = 1u << 1,
    NoDisableImage = 1u << 2, // hasDisableImage set false explicitly
    // Applied last in applyButton, after the strip is loaded.
    InitiallyOn = 1u << 3,
    // setimagesSwapped(true); only channelSelectPopup uses it.
    Swapped = 1u << 4,
    // setDisableAutoHide(true), applied by applyButton; the +48V button is the one row that sets
    // it.
    NoAutoHide = 1u << 5,
    // Display rows only. It sets setEditable, and connectControls wires a display back into its
    // dial only when the display is editable.
    Editable = 1u << 6,
    BoolLogic = 1u << 7, // booleanLogic true with cmpValue 1
    // Frames only: Plain shadow instead of Raised.
    Plain = 1u << 8,
    // Frames only: setLineWidth(0).
    LineWidth0 = 1u << 9,
    // If a row set both Push and Release, Release would win, because applyButton applies it
    // second.
    Push = 1u << 10, // onStateTrigger buttonPush
    Release = 1u << 11, // onStateTrigger buttonRelease
    // setHasOffState(true). The family rows that use clipping add it automatically.
    OffState = 1u << 12,
    // setUndoEnable(false). Given to the DCA and mute group buttons.
    NoUndo = 1u << 13,
};

// Sentinel meaning no table: dials and popups skip setTableId when they see it. Negative ids such
// as -5 and -9 are real tables here, so the sentinel sits at INT_MIN.
constexpr int kNoTable = INT_MIN;

// One widget of the layout. `address`: null for none, "" for an empty address. For a frame the
// image is its background; for a label its pixmap; for a meter its meter image (image2 the meter
// background); for the curves their canvas (image2 the equaliser's handle image); for the fader
// its thumb; for every other control its film strip of `frames` rows.
struct Row : NSFormHelpers::FormRow<Row, W>
{
    int tableId = kNoTable;
    // Frame shown when a dial is disabled. 61 is the last frame of the 62-frame knob strips; the
    // gate dials set 62 instead.
    int disabledIndex = 61;
    // Translated with tr() in languageChange and set as the text of every COnOffButton-derived
    // widget, popups included; a null text gives an empty string.
    const char *text = nullptr;
    // Semicolon list handed to CPopup::setLabels, e.g. "HPF;LPF;BPF" for the gate filter popup.
    const char *labels = nullptr;
    // Passed to CPopup::setGroupOverride in languageChange; only the input-patch popups carry one.
    const char *group = nullptr;
    // Extra info string, applied only to C48V and C48VDial widgets.
    const char *xtra = nullptr;
    // Popup panel settings: column count and label size. 0 and an invalid default QSize leave the
    // CPopup defaults in place.
    int columns = 0;
    QSize labelSize;
    const char *image2 = nullptr;
    // Read by meter rows; eMtr_CompOut also switches peak hold off.
    CMeter::EMeterSelector meter = CMeter::eMtr_Normal;

    // Each setter returns *this, so a row is written as one chain after R(...).
    Row &table(int id) { tableId = id; return *this; }
    Row &disabledAt(int row) { disabledIndex = row; return *this; }
    Row &txt(const char *t) { text = t; return *this; }
    Row &lbls(const char *l) { labels = l; return *this; }
    Row &groups(const char *g) { group = g; return *this; }
    Row &extra(const char *x) { xtra = x; return *this; }
    Row &panel(int c, int w, int h) { columns = c; labelSize = QSize(w, h); return *this; }
    Row &second(const char *i) { image2 = i; return *this; }
    Row &sel(CMeter::EMeterSelector s) { meter = s; return *this; }
};

// R(...) starts a row from its name, its class, the name of the row it is placed in (null for the
// window itself) and its geometry within that row, as the calls below use it.
constexpr auto R = &Row::make;

// Named addresses of the four equaliser bands: Q, frequency and gain of each.
constexpr const char *kEqBand[4][3] = {
    {"FEkInputEQ/kEQ1Q;18FEkMixEQ/kEQ1Q;08FEkMatrixEQ/kEQ1Q;04FEkStereoEQ/kEQ1Q",
     "FEkInputEQ/kEQ1F;18FEkMixEQ/kEQ1F;08FEkMatrixEQ/kEQ1F;04FEkStereoEQ/kEQ1F",
     "FEkInputEQ/kEQ1G;18FEkMixEQ/kEQ1G;08FEkMatrixEQ/kEQ1G;04FEkStereoEQ/kEQ1G"},
    {"FEkInputEQ/kEQ2Q;18FEkMixEQ/kEQ2Q;08FEkMatrixEQ/kEQ2Q;04FEkStereoEQ/kEQ2Q",
     "FEkInputEQ/kEQ2F;18FEkMixEQ/kEQ2F;08FEkMatrixEQ/kEQ2F;04FEkStereoEQ/kEQ2F",
     "FEkInputEQ/kEQ2G;18FEkMixEQ/kEQ2G;08FEkMatrixEQ/kEQ2G;04FEkStereoEQ/kEQ2G"},
    {"FEkInputEQ/kEQ3Q;18FEkMixEQ/kEQ3Q;08FEkMatrixEQ/kEQ3Q;04FEkStereoEQ/kEQ3Q",
     "FEkInputEQ/kEQ3F;18FEkMixEQ/kEQ3F;08FEkMatrixEQ/kEQ3F;04FEkStereoEQ/kEQ3F",
     "FEkInputEQ/kEQ3G;18FEkMixEQ/kEQ3G;08FEkMatrixEQ/kEQ3G;04FEkStereoEQ/kEQ3G"},
    {"FEkInputEQ/kEQ4Q;18FEkMixEQ/kEQ4Q;08FEkMatrixEQ/kEQ4Q;04FEkStereoEQ/kEQ4Q",
     "FEkInputEQ/kEQ4F;18FEkMixEQ/kEQ4F;08FEkMatrixEQ/kEQ4F;04FEkStereoEQ/kEQ4F",
     "FEkInputEQ/kEQ4G;18FEkMixEQ/kEQ4G;08FEkMatrixEQ/kEQ4G;04FEkStereoEQ/kEQ4G"}};

// Strip names shared by several rows.
const char *const kKnbType = "kalo_slch_knb_type_left.png";
const char *const kKnbEq = "kalo_slch_knb_center_eq_noyellow.png";
const char *const kKnbGain = "kalo_slch_knb_center_eq_71plusdisabled.png";
const char *const kLibrary = "kalo_slch_nsw_library.png";

using NSFormHelpers::stableName;

// Rows enter this vector in the order written. languageChange pairs rows()[i] with
// m_rowWidgets[i], so inserting, removing or moving a row changes which widget each index reaches.
// Every row that names a parent comes after that parent's row.
std::vector<Row> layoutRows()
{
    std::vector<Row> t;
    // Room for the whole table in one allocation; more rows would only cost a reallocation.
    t.reserve(230);
    // Adds the editable display of band n for k = Q, F or G, at x = 328 + 48·(n − 1) with y taken
    // from ys. For example, ('F', 3) gives eqF_3Display at (424, 254). Any other k would get y 0
    // from QHash::value.
    auto eqDisplay = [&](char k, int n) {
        static const QHash<char, int> ys{{'Q', 202}, {'F', 254}, {'G', 306}};
        const char *name = stableName(QByteArray("eq") + k + "_" + QByteArray::number(n) + "Display");
        t.push_back(R(name, W::Display, nullptr, {328 + 48 * (n - 1), ys.value(k), 37, 9}).f(Editable));
    };
    // Adds band n's dial 2 pixels right of and 13 pixels below its display. ('G', 2) gives eqG_2
    // at (378, 319) with the gain knob, table -5 and address kEqBand[1][2]. Q dials use table 9, F
    // dials table 10.
    auto eqDial = [&](char k, int n) {
        static const QHash<char, int> ys{{'Q', 215}, {'F', 267}, {'G', 319}};
        const int column = k == 'Q' ? 0 : k == 'F' ? 1 : 2;
        const char *name = stableName(QByteArray("eq") + k + "_" + QByteArray::number(n));
        t.push_back(R(name, W::Dial, nullptr, {330 + 48 * (n - 1), ys.value(k), 33, 31})
                        .img(k == 'G' ? kKnbGain : kKnbEq, 62)
                        .table(k == 'Q' ? 9 : k == 'F' ? 10 : -5)
                        .addr(kEqBand[n - 1][column]));
    };
    // Eight link (or group) buttons 11 × 16 side by side in `group`.
    auto family = [&](const char *group, const char *prefix, const char *suffix, const char *images, bool letters,
                      const char *address, unsigned flags, bool clip) {
        // Button n sits at x = 12·(n − 1). Its picture replaces %1 with n, or with 'a' + n − 1
        // when letters is set: n = 3 gives kalo_slch_nsw_3_green.png or kalo_slch_nsw_c_green.png.
        // With clip, button n gets clip value n + 1 (2 to 9) plus OffState.
        for (int n = 1; n <= 8; ++n) {
            const char *name = stableName(QByteArray(prefix) + QByteArray::number(n) + suffix);
            const char *picture =
                stableName(QByteArray(images).replace("%1", letters ? QByteArray(1, char('a' + n - 1)) : QByteArray::number(n)));
            Row row = R(name, W::Button, group, {12 * (n - 1), 0, 11, 16}).img(picture, 4).f(flags).addr(address);
            if (clip)
                row.boolClip(n + 1).f(OffState);
            t.push_back(row);
        }
    };

    // The arrow buttons are non-checkable and use three-frame strips.
    t.push_back(R("ChannelPrev", W::Button, nullptr, {16, 36, 17, 29}).img("kalo_slch_nsw_select_arrow_left.png", 3).f(NotToggle));
    t.push_back(R("ChannelNext", W::Button, nullptr, {140, 36, 17, 29}).img("kalo_slch_nsw_select_arrow_right.png", 3).f(NotToggle));
    // Checked from the start, after its two-frame strip is set.
    t.push_back(R("pair_button", W::Button, nullptr, {170, 30, 25, 37}).img("kalo_slch_nsw_pair_l.png", 2).f(InitiallyOn));
    // createControl gives the fader this table (3), its thumb picture and flipped values.
    t.push_back(R("stereoFader", W::Fader, nullptr, {570, 299, 20, 222}).img("kalo_slch_skb.png").table(3)
                    .addr("FEkInputFader/kFader;18FEkMixFader/kFader;08FEkMatrixFader/kFader;04FEkStereoFader/kFader"));
    t.push_back(R("csLibraryButton", W::Button, nullptr, {228, 54, 41, 11}).img(kLibrary, 4).f(NotToggle));
    for (int n : {1, 2, 3})
        eqDisplay('Q', n);
    for (int n : {1, 2, 3, 4})
        eqDisplay('F', n);
    t.push_back(R("eqLibraryButton", W::Button, nullptr, {349, 372, 41, 11}).img(kLibrary, 4).f(NotToggle));
    t.push_back(R("eqOn", W::Button, nullptr, {306, 372, 41, 11}).img("kalo_slch_nsw_on_green.png", 4)
                    .addr("FEkInputEQ/kEQOn;18FEkMixEQ/kEQOn;08FEkMatrixEQ/kEQOn;04FEkStereoEQ/kEQOn"));
    t.push_back(R("eqFlat", W::Button, nullptr, {489, 64, 41, 11}).img("kalo_slch_nsw_flat.png", 3).f(NotToggle));
    t.push_back(R("faderPre", W::Button, nullptr, {559, 87, 41, 11}).img("kalo_slch_nsw_pre.png", 4).f(HasDisable)
                    .addr("FEkInputFader;18FEkMixToStereo/kMixToStereoPre"));
    t.push_back(R("faderCue", W::Button, nullptr, {559, 541, 41, 11}).img("kalo_slch_nsw_cue.png", 4)
                    .addr("FEkSetupCueInput/kCueOn;18FEkSetupCueMix/kCueOn;08FEkSetupCueMatrix/kCueOn;04FEkSetupCueStereo/kCueOn"));
    t.push_back(R("faderOn", W::Button, nullptr, {559, 282, 41, 11}).img("kalo_slch_nsw_on_orange.png", 4).f(Push)
                    .addr("FEkInputOn/kChannelOn;18FEkMixOn/kChannelOn;08FEkMatrixOn/kChannelOn;04FEkStereoOn/kChannelOn"));
    t.push_back(R("delayMute", W::Button, nullptr, {497, 541, 41, 11}).img("kalo_slch_nsw_mute.png", 3).f(HasDisable)
                    .addr("FEkMuteSafeInput/kMuteSafeOn;18FEkMuteSafeMix/kMuteSafeOn;08FEkMuteSafeMatrix/kMuteSafeOn;04FEkMuteSafeStereo/kMuteSafeOn"));
    t.push_back(R("delayRecall", W::Button, nullptr, {497, 529, 41, 11}).img("kalo_slch_nsw_recall.png", 3).f(HasDisable)
                    .addr("FEkSetupRecallSafeIn/kRecallSafeOn;18FEkSetupRecallSafeMix/kRecallSafeOn;08FEkSetupRecallSafeMatrix/kRecallSafeOn;04FEkSetupRecallSafeStereo/kRecallSafeOn"));
    t.push_back(R("toStereoText", W::Frame, nullptr, {554, 63, 51, 10}).img("kalo_slch_txt_tostereo.png"));
    t.push_back(R("faderToStereo", W::Button, nullptr, {559, 75, 41, 11}).img("kalo_slch_nsw_tost.png", 4).f(HasDisable)
                    .addr("FEkInputToStereo/kToStereoOn;18FEkMixToStereo/kMixToStereoOn"));
    t.push_back(R("faderFixed", W::Button, nullptr, {578, 50, 25, 11}).img("kalo_slch_nsw_fixed.png", 4).f(HasDisable)
                    .addr("FEkInputToMix/kFixedMixPan"));
    t.push_back(R("faderVari", W::Button, nullptr, {554, 50, 25, 11}).img("kalo_slch_nsw_vari.png", 4).f(HasDisable)
                    .addr("FEkInputToMix/kFollowPan"));
    // Meter row: img is the meter picture, second its background, and sel chooses the meter
    // selector.
    t.push_back(R("faderMeter", W::Meter, nullptr, {593, 309, 4, 202}).img("kalo_slch_lmt_input.png").second("kalo_slch_lmt_input_bak.png")
                    .sel(CMeter::eMtr_SelCh)
                    .addr("FEkMeterInputRaw/kMeterInPreAtt;18FEkMeterMixRaw/kMeterOutPostOn;08FEkMeterMatrixRaw/kMeterOutPostOn;04FEkMeterStereoRaw/kMeterOutPostOn"));
    // Linked both ways with stereoFader in connectControls.
    t.push_back(R("faderFaderDisplay", W::Display, nullptr, {561, 530, 37, 9}).f(Editable));
    // eqLinkGroup and eqLinkGroupOut share one rectangle. They hold the buttons elink_1 … elink_8
    // and elink_1Out … elink_8Out respectively.
    t.push_back(R("eqLinkGroup", W::Frame, nullptr, {300, 413, 95, 16}));
    family("eqLinkGroup", "elink_", "", "kalo_slch_nsw_%1_green.png", false, "FEkInputEQLink/kLink", 0, true);
    t.push_back(R("eqLinkGroupOut", W::Frame, nullptr, {300, 413, 95, 16}));
    family("eqLinkGroupOut", "elink_", "Out", "kalo_slch_nsw_%1_green.png", true,
           "FEkInputEQLink;18FEkMixEQLink/kLink;08FEkMatrixEQLink/kLink;04FEkStereoEQLink/kLink", 0, true);
    t.push_back(R("dcaGroup", W::Frame, nullptr, {299, 532, 95, 16}));
    // No address: the null pointer makes languageChange skip setAddress for these buttons.
    family("dcaGroup", "dca_", "", "kalo_slch_nsw_%1_orange.png", false, nullptr, NoUndo, false);
    t.push_back(R("muteGroup", W::Frame, nullptr, {398, 532, 95, 16}));
    family("muteGroup", "mute_", "", "kalo_slch_nsw_%1_red.png", false, nullptr, NoUndo, false);
    t.push_back(R("haGainLabel", W::Label, nullptr, {11, 85, 82, 12}).img("kalo_slch_txt_hagain.png"));
    t.push_back(R("phaseLabel", W::Label, nullptr, {109, 85, 82, 12}).img("kalo_slch_txt_phase.png"));
    t.push_back(R("delayGroup", W::Frame, nullptr, {300, 442, 99, 67}).img("kalo_slch_bak_delay.png"));
    t.push_back(R("delayOn", W::Button, "delayGroup", {52, 46, 41, 11}).img("kalo_slch_nsw_on_blue.png", 4).f(HasDisable)
                    .addr("FEkInputDelay/kDelayOn;18FEkMixDelay/kDelayOn;08FEkMatrixDelay/kDelayOn;04FEkStereoDelay/kDelayOn"));
    t.push_back(R("delayDialDisplay", W::Display, "delayGroup", {45, 27, 47, 9}).f(Editable));
    t.push_back(R("delayDial", W::Dial, "delayGroup", {5, 25, 33, 31}).img(kKnbType, 62).table(-6)
                    .addr("FEkInputDelay/kDelayTime;18FEkMixDelay/kDelayTime;08FEkMatrixDelay/kDelayTime;04FEkStereoDelay/kDelayTime"));
    t.push_back(R("msdecodeGroup", W::Frame, nullptr, {405, 442, 133, 67}).img("kalo_slch_bak_ms-decode.png"));
    t.push_back(R("msdecodeOn", W::Button, "msdecodeGroup", {92, 46, 41, 11}).img("kalo_slch_nsw_on_purple.png", 4).f(HasDisable)
                    .addr("FEkInputMS/kMSDecodeOn"));
    t.push_back(R("delaySGainDisplay", W::Display, "msdecodeGroup", {94, 27, 37, 9}).f(Editable));
    t.push_back(R("delaySGain", W::Dial, "msdecodeGroup", {17, 25, 33, 31}).img("kalo_slch_knb_right_45.png", 62).table(30)
                    .addr("FEkInputMS/kSGain"));
    for (int n : {1, 2, 3, 4})
        eqDial('F', n);
    // The G displays are pushed in band order 4 to 1. This changes their m_rowWidgets indices, not
    // their positions.
    for (int n : {4, 3, 2, 1})
        eqDisplay('G', n);
    t.push_back(R("insertGroup", W::Frame, nullptr, {291, 0, 250, 51}));
    // A popup with its own labels instead of a table. Its text, like every row's text, is set in
    // languageChange.
    t.push_back(R("insertPosPopup", W::Popup, "insertGroup", {188, 36, 57, 9}).panel(2, 68, 16).txt("position")
                    .lbls("PRE EQ;POST EQ;PRE DELAY;POST FADER")
                    .addr("FEkInputInsert/kInsertLocation;18FEkMixInsert/kInsertLocation;08FEkMatrixInsert/kInsertLocation;04FEkStereoInsert/kInsertLocation"));
    t.push_back(R("insertText", W::Frame, "insertGroup", {7, 9, 238, 24}).img("kalo_slch_txt_insert.png"));
    t.push_back(R("insertOn", W::Button, "insertGroup", {8, 35, 41, 11}).img("kalo_slch_nsw_on_purple.png", 4).f(HasDisable)
                    .addr("FEkInputInsert/kInsertOn;18FEkMixInsert/kInsertOn;08FEkMatrixInsert/kInsertOn;04FEkStereoInsert/kInsertOn"));
    // The group override string and the two-part address are applied in languageChange.
    t.push_back(R("insertInPopup", W::Popup, "insertGroup", {124, 36, 57, 9}).panel(8, 55, 16).table(15).txt("in")
                    .groups("1;48;8;64;16;12;6;4").addr("FEkPatchInInsertInput/kPatchIn;24FEkPatchOutInsertInput/kPatchIn"));
    // An empty address, unlike a null one, is still handed to setAddress. insertOutOutPopup below
    // has the same rectangle and settings.
    t.push_back(R("insertOutInPopup", W::Popup, "insertGroup", {60, 36, 57, 9}).panel(8, 55, 16).table(14).txt("out").addr(""));
    t.push_back(R("insertOutOutPopup", W::Popup, "insertGroup", {60, 36, 57, 9}).panel(8, 55, 16).table(14).txt("out").addr(""));
    t.push_back(R("phaseOnOff", W::Button, nullptr, {130, 106, 41, 11}).img("kalo_slch_nsw_phase.png", 4).f(HasDisable)
                    .addr("FEkInputPhase/kPhase"));
    t.push_back(R("hpfLabel", W::Label, nullptr, {205, 85, 82, 12}).img("kalo_slch_txt_hpf.png"));
    for (int n : {1, 2, 3, 4})
        eqDial('G', n);
    t.push_back(R("Equalizer", W::EqCurve, nullptr, {326, 81, 191, 89}).img("kalo_slch_bak_equalizer_canvas.png")
                    .second("kalo_slch_btn_eq_graph.png").addr("FEkInputEQ;18FEkMixEQ;08FEkMatrixEQ;04FEkStereoEQ"));
    // eqType1 and eqType2 share one address and differ only in clip value, 1 and 2; both trigger
    // on release.
    t.push_back(R("eqType1", W::Button, nullptr, {306, 386, 41, 11}).img("kalo_slch_nsw_type_1.png", 3).boolClip(1).f(Release)
                    .addr("FEkInputEQ/kEQType;18FEkMixEQ/kEQType;08FEkMatrixEQ/kEQType;04FEkStereoEQ/kEQType"));
    t.push_back(R("eqType2", W::Button, nullptr, {349, 386, 41, 11}).img("kalo_slch_nsw_type_2.png", 3).boolClip(2).f(Release)
                    .addr("FEkInputEQ/kEQType;18FEkMixEQ/kEQType;08FEkMatrixEQ/kEQType;04FEkStereoEQ/kEQType"));
    // eqUpper and eqLower share one address, with clip values 2 and 1.
    t.push_back(R("eqUpper", W::Button, nullptr, {405, 372, 41, 11}).img("kalo_slch_nsw_upper.png", 4).boolClip(2)
                    .f(HasDisable | Release).addr("00kBackupKeySelect/kKeySelectEQUpper"));
    t.push_back(R("eqLower", W::Button, nullptr, {405, 386, 41, 11}).img("kalo_slch_nsw_lower.png", 4).boolClip(1)
                    .f(HasDisable | Release).addr("00kBackupKeySelect/kKeySelectEQUpper"));
    t.push_back(R("attGroup", W::Frame, nullptr, {495, 367, 41, 59}).img("kalo_slch_bak_att_knb.png"));
    t.push_back(R("eqAttDisplay", W::Display, "attGroup", {2, 9, 37, 9}).f(Editable));
    t.push_back(R("eqAtt", W::Dial, "attGroup", {4, 23, 33, 31}).img("kalo_slch_knb_right_45.png", 62).table(-8)
                    .addr("FEkInputAttenuator/kAtt"));
    t.push_back(R("faderDirect", W::Button, nullptr, {559, 13, 41, 11}).img("kalo_slch_nsw_direct.png", 4).f(HasDisable)
                    .addr("FEkInputDirectOut/kDirectOutOn"));
    t.push_back(R("followPanText", W::Frame, nullptr, {553, 39, 50, 9}).img("kalo_slch_bak_follwpan.png"));
    t.push_back(R("csrText", W::Frame, nullptr, {559, 180, 41, 9}).img("kalo_slch_bak_csr.png"));
    t.push_back(R("balanceText", W::Frame, nullptr, {559, 206, 39, 9}).img("kalo_slch_bak_balance.png"));
    t.push_back(R("faderLCR", W::Button, nullptr, {559, 169, 41, 11}).img("kalo_slch_nsw_lcr.png", 4).f(HasDisable)
                    .addr("FEkInputLCR/kLCROn;18FEkMixLCR/kLCROn"));
    // The Q display of band 4 is added here, apart from bands 1 to 3.
    eqDisplay('Q', 4);
    t.push_back(R("csrEdit", W::TextSlider, nullptr, {561, 190, 37, 9}).addr("FEkInputLCR/kLCRControl;18FEkMixLCR/kLCRControl;"));
    // csInPatchPopup, csOutPatchPopup and csOutPatch2Popup share one rectangle; only the first
    // gets an address and a group override here.
    t.push_back(R("csInPatchPopup", W::Popup, nullptr, {220, 36, 57, 9}).panel(8, 64, 16).table(15).txt("slot")
                    .groups("1;48;8;64;16;6;4").addr("FEkPatchInInput/kPatchIn;"));
    t.push_back(R("csOutPatchPopup", W::Popup, nullptr, {220, 36, 57, 9}).panel(8, 64, 16).table(15).txt("slot"));
    t.push_back(R("csOutPatch2Popup", W::Popup, nullptr, {220, 36, 57, 9}).panel(8, 64, 16).table(15).txt("slot"));
    // buildTree fixes this label's size at 60 × 9, matching its geometry here.
    t.push_back(R("io_patchLabel", W::State, nullptr, {218, 25, 60, 9}).img("kalo_slc_txt_patch_io.png", 2).f(BoolLogic));
    t.push_back(R("matrixLabel", W::State, nullptr, {610, 4, 209, 11}).img("kalo_slch_txt_matrix_labels.png", 3));
    t.push_back(R("eqShelfLow", W::Button, nullptr, {310, 210, 15, 14}).img("kalo_slch_nsw_shelfhigh.png", 3).boolClip(2)
                    .f(OffState | HasDisable).addr("FEkInputEQ/kEQ1Type;18FEkMixEQ/kEQ1Type;08FEkMatrixEQ/kEQ1Type;04FEkStereoEQ/kEQ1Type"));
    t.push_back(R("eqShelfHigh", W::Button, nullptr, {511, 210, 15, 14}).img("kalo_slch_nsw_shelfow.png", 3).boolClip(2)
                    .f(OffState | HasDisable).addr("FEkInputEQ/kEQ4Type;18FEkMixEQ/kEQ4Type;08FEkMatrixEQ/kEQ4Type;04FEkStereoEQ/kEQ4Type"));
    t.push_back(R("eqLPF", W::Button, nullptr, {511, 193, 15, 14}).img("kalo_slch_nsw_lph.png", 3).boolClip(3)
                    .f(OffState | NoDisableImage).addr("FEkInputEQ;18FEkMixEQ/kEQ4Type;08FEkMatrixEQ/kEQ4Type;04FEkStereoEQ/kEQ4Type"));
    t.push_back(R("eqHPF", W::Button, nullptr, {311, 193, 15, 14}).img("kalo_slch_nsw_hpf_s.png", 3).boolClip(3)
                    .f(OffState | NoDisableImage).addr("FEkInputEQ;18FEkMixEQ/kEQ5Type;08FEkMatrixEQ;04FEkStereoEQ/kEQ5Type"));
    t.push_back(R("eqBandHigh", W::State, nullptr, {327, 192, 183, 9}).img("kalo_slch_txt_eq_upper.png", 1));
    // Shared by the three mix-point buttons, which are told apart by clip values 3, 2 and 1.
    const char *toMatrixPre = "FEkInputFader;18FEkMixToMatrixPre/kToMatrixPre;08FEkMatrixFader;04FEkStereoToMatrixPre/kToMatrixPre";
    t.push_back(R("mixPointGroup", W::State, nullptr, {613, 196, 209, 11}).img("kalo_slch_bak_mix_point.png", 1));
    t.push_back(R("preFader", W::Button, "mixPointGroup", {47, 0, 50, 11}).img("kalo_slch_nsw_prefader_yellow.png", 3).boolClip(3).addr(toMatrixPre));
    t.push_back(R("postFader", W::Button, "mixPointGroup", {104, 0, 50, 11}).img("kalo_slch_nsw_postfader_orange.png", 3).boolClip(2).addr(toMatrixPre));
    t.push_back(R("postOn", W::Button, "mixPointGroup", {159, 0, 50, 11}).img("kalo_slch_nsw_poston.png", 3).boolClip(1).addr(toMatrixPre));
    // pointPreFader and postPoint share a rectangle, as do preEq and prePostOn; the two buttons of
    // each pair have different addresses.
    t.push_back(R("mixPrePostPoint", W::State, nullptr, {613, 554, 209, 11}).img("kalo_slch_bak_prepoint.png", 2));
    t.push_back(R("pointPreFader", W::Button, "mixPrePostPoint", {159, 0, 50, 11}).img("kalo_slch_nsw_prefader_green.png", 3).boolClip(1)
                    .addr("FEkInputToMix/kInputToMixLoc"));
    t.push_back(R("postPoint", W::Button, "mixPrePostPoint", {159, 0, 50, 11}).img("kalo_slch_nsw_posttoset.png", 3).boolClip(2)
                    .addr("FEkInputFader;18FEkMixPostToStereo/kPostToStereo"));
    t.push_back(R("preEq", W::Button, "mixPrePostPoint", {103, 0, 50, 11}).img("kalo_slch_nsw_preeq.png", 3).boolClip(2)
                    .addr("FEkInputToMix/kInputToMixLoc"));
    t.push_back(R("prePostOn", W::Button, "mixPrePostPoint", {103, 0, 50, 11}).img("kalo_slch_nsw_poston.png", 3).boolClip(1)
                    .addr("FEkInputFader;18FEkMixPostToStereo/kPostToStereo"));
    // Direct-out popup using table 24; this table gives it no address.
    t.push_back(R("faderDirectPopup", W::Popup, nullptr, {555, 26, 48, 9}).panel(8, 55, 16).table(24).txt("direct"));
    t.push_back(R("compGroup", W::Frame, nullptr, {1, 369, 290, 196}).img("kalo_slch_bak_comp.png"));
    // The compressor displays lack Editable, so connectControls only sends dial text into them.
    t.push_back(R("compAttackDisplay", W::Display, "compGroup", {163, 89, 37, 9}));
    t.push_back(R("compReleaseDisplay", W::Display, "compGroup", {205, 89, 37, 9}));
    t.push_back(R("compKneeDisplay", W::Display, "compGroup", {247, 27, 37, 9}));
    t.push_back(R("compThresholdDisplay", W::Display, "compGroup", {163, 27, 37, 9}));
    t.push_back(R("compOn", W::Button, "compGroup", {12, 141, 41, 11}).img("kalo_slch_nsw_on_beige.png", 4).f(HasDisable)
                    .addr("FEkInputComp/kCompOn;18FEkMixComp/kCompOn;08FEkMatrixComp/kCompOn;04FEkStereoComp/kCompOn"));
    t.push_back(R("compRatioDisplay", W::Display, "compGroup", {205, 27, 37, 9}));
    t.push_back(R("compLibraryButton", W::Button, "compGroup", {53, 141, 41, 11}).img(kLibrary, 4).f(NotToggle | HasDisable));
    t.push_back(R("compLink", W::Button, "compGroup", {95, 141, 41, 11}).img("kalo_slch_nsw_link.png", 4).f(HasDisable)
                    .addr("FEkInputCompPair/kPair;18FEkMixCompPair/kPair;08FEkMatrixCompPair/kPair;04FEkStereoCompPair/kPair"));
    t.push_back(R("compGainDisplay", W::Display, "compGroup", {247, 89, 37, 9}));
    t.push_back(R("compLinkGroup", W::Frame, "compGroup", {11, 168, 95, 16}));
    family("compLinkGroup", "link_", "", "kalo_slch_nsw_%1_green.png", false, "FEkInputCompLink/kLink", 0, true);
    t.push_back(R("compLinkGroupOut", W::Frame, "compGroup", {11, 168, 95, 16}));
    family("compLinkGroupOut", "link_", "Out", "kalo_slch_nsw_%1_green.png", true,
           "FEkInputCompLink;18FEkMixCompLink/kLink;08FEkMatrixCompLink/kLink;04FEkStereoCompLink/kLink", 0, true);
    t.push_back(R("compThreshold", W::Dial, "compGroup", {165, 40, 33, 31}).img(kKnbType, 62).table(-8)
                    .addr("FEkInputComp/kCompThreshold;18FEkMixComp/kCompThreshold;08FEkMatrixComp/kCompThreshold;04FEkStereoComp/kCompThreshold"));
    t.push_back(R("compRatio", W::Dial, "compGroup", {207, 40, 33, 31}).img(kKnbType, 62).table(6)
                    .addr("FEkInputComp/kCompRatio;18FEkMixComp/kCompRatio;08FEkMatrixComp/kCompRatio;04FEkStereoComp/kCompRatio"));
    t.push_back(R("compKnee", W::Dial, "compGroup", {249, 40, 33, 31}).img(kKnbType, 62).table(7)
                    .addr("FEkInputComp/kCompKnee;18FEkMixComp/kCompKnee;08FEkMatrixComp/kCompKnee;04FEkStereoComp/kCompKnee"));
    t.push_back(R("compAttack", W::Dial, "compGroup", {165, 102, 33, 31}).img(kKnbType, 62).table(-2)
                    .addr("FEkInputComp/kCompAttack;18FEkMixComp/kCompAttack;08FEkMatrixComp/kCompAttack;04FEkStereoComp/kCompAttack"));
    t.push_back(R("compRelease", W::Dial, "compGroup", {207, 102, 33, 31}).img(kKnbType, 62).table(5)
                    .addr("FEkInputComp/kCompRelease;18FEkMixComp/kCompRelease;08FEkMatrixComp/kCompRelease;04FEkStereoComp/kCompRelease"));
    t.push_back(R("compGain", W::Dial, "compGroup", {249, 102, 33, 31}).img(kKnbType, 62).table(7)
                    .addr("FEkInputComp/kCompGain;18FEkMixComp/kCompGain;08FEkMatrixComp/kCompGain;04FEkStereoComp/kCompGain"));
    // init sets its value to 0. The rows below that name compBG place the gain-reduction meter,
    // the curve and the output meter inside it.
    t.push_back(R("compBG", W::State, "compGroup", {11, 25, 146, 113}).img("kalo_slch_bak_compgraph.png", 2).f(BoolLogic));
    t.push_back(R("compGRMeter", W::Meter, "compBG", {120, 27, 3, 69}).img("kalo_slch_lmt_comp_gr_bak.png").second("kalo_slch_lmt_comp_gr.png")
                    .sel(CMeter::eMtr_GR_SelCh)
                    .addr("FEkMeterInputRaw/kMeterInCompGR;18FEkMeterMixRaw/kMeterOutCompGR;08FEkMeterMatrixRaw/kMeterOutCompGR;04FEkMeterStereoRaw/kMeterOutCompGR"));
    t.push_back(R("CompCurve", W::CompCurve, "compBG", {14, 7, 90, 90}).img("kalo_slch_bak_compgraph_canvas.png")
                    .addr("FEkInputComp/kCompThreshold;18FEkMixComp/kCompThreshold;08FEkMatrixComp/kCompThreshold;04FEkStereoComp/kCompThreshold"));
    t.push_back(R("compOutputMeter", W::Meter, "compBG", {128, 14, 3, 82}).img("kalo_slch_lmt_comp.png").second("kalo_slch_lmt_comp_bak.png")
                    .sel(CMeter::eMtr_CompOut)
                    .addr("FEkMeterInputRaw/kMeterInCompOut;18FEkMeterMixRaw/kMeterOutCompOut;08FEkMeterMatrixRaw/kMeterOutCompOut;04FEkMeterStereoRaw/kMeterOutCompOut"));
    t.push_back(R("compTypeDisplay", W::State, "compGroup", {198, 4, 90, 9}).img("kalo_slch_txt_compexpand.png", 4)
                    .addr("FEkInputComp/kCompType;18FEkMixComp/kCompType;08FEkMatrixComp/kCompType;04FEkStereoComp/kCompType"));
    t.push_back(R("kneeWidthDisplay", W::State, "compGroup", {245, 16, 41, 9}).img("kalo_slch_txt_width.png", 2));
    t.push_back(R("compKeyInPopup", W::Popup, "compGroup", {116, 170, 76, 9}).panel(4, 86, 16).txt("selfpost eq")
                    .addr("FEkInputComp/kCompKeyIn;18FEkMixComp/kCompKeyIn;08FEkMatrixComp/kCompKeyIn;04FEkStereoComp/kCompKeyIn"));
    t.push_back(R("hpfGroup", W::Frame, nullptr, {200, 100, 91, 60}));
    t.push_back(R("HPFOnOff", W::Button, "hpfGroup", {46, 6, 41, 11}).img("kalo_slch_nsw_hpf_l.png", 4).f(HasDisable)
                    .addr("FEkInputHPF/kEQHPFOn"));
    t.push_back(R("HPFDialBG", W::Frame, "hpfGroup", {5, 6, 39, 51}).img("kalo_slch_hpf_dial_bak.png").f(LineWidth0));
    t.push_back(R("HPFDisplay", W::Display, "HPFDialBG", {1, 1, 37, 9}).f(Editable));
    t.push_back(R("HPFDial", W::Dial, "HPFDialBG", {3, 14, 33, 31}).img(kKnbType, 62).table(10).addr("FEkInputHPF/kEQHPFFreq"));
    t.push_back(R("HAGroup", W::Frame, nullptr, {9, 101, 91, 60}));
    // A Phantom row makes a C48V, which applyButton sets up like any button; its xtra string is
    // applied in languageChange.
    t.push_back(R("onof48v", W::Phantom, "HAGroup", {43, 5, 41, 11}).img("kalo_slch_nsw_+48v.png", 4).f(HasDisable | NoAutoHide)
                    .extra("kXR412/kXR412Phantom1").addr("FEkPatchInInput"));
    t.push_back(R("HADialBG", W::Frame, "HAGroup", {3, 5, 39, 51}).img("kalo_slch_hagain_dial_bak.png").f(LineWidth0));
    t.push_back(R("HADisplay", W::Display, "HADialBG", {1, 1, 37, 9}).f(Editable));
    // A HeadAmpDial row makes a C48VDial, set up by applyDial. HADialBG's picture is also the
    // first of the two backgrounds that init stores.
    t.push_back(R("HADial", W::HeadAmpDial, "HADialBG", {3, 14, 33, 31}).img(kKnbType, 62).table(-3)
                    .extra("kXR412/kXR412Gain1").addr("FEkPatchInInput"));
    t.push_back(R("stereoGroup", W::Frame, nullptr, {557, 104, 42, 60}).img("kalo_slch_pan_balance_dial_bak.png")
                    .f(Plain | LineWidth0));
    t.push_back(R("faderStereoPanDisplay", W::Display, "stereoGroup", {3, 1, 37, 9}));
    t.push_back(R("faderStereoPan", W::Dial, "stereoGroup", {0, 14, 42, 40}).img("kalo_slch_knb_lsize_center.png", 62).table(2)
                    .addr("FEkInputPan/kChannelPan;18FEkMixToStereo/kMixToStereoPan"));
    t.push_back(R("balanceGroup", W::Frame, nullptr, {558, 218, 42, 60}).img("kalo_slch_pan_balance_dial_bak.png")
                    .f(Plain | LineWidth0));
    t.push_back(R("faderBalanceDisplay", W::Display, "balanceGroup", {3, 1, 37, 9}));
    // Balance dial: table 2 and an empty address.
    t.push_back(R("faderBalance", W::Dial, "balanceGroup", {0, 14, 42, 40}).img("kalo_slch_knb_lsize_center.png", 62).table(2).addr(""));
    t.push_back(R("gateGroup", W::Frame, nullptr, {1, 166, 290, 196}).img("kalo_slch_bak_gate.png"));
    t.push_back(R("gateThresholdDisplay", W::Display, "gateGroup", {163, 27, 37, 9}));
    t.push_back(R("gateBG", W::State, "gateGroup", {11, 25, 146, 113}).img("kalo_slch_bak_gategraph.png", 2).f(BoolLogic));
    t.push_back(R("gateGRMeter", W::Meter, "gateBG", {120, 27, 3, 69}).img("kalo_slch_lmt_gate_gr_bak.png").second("kalo_slch_lmt_gate_gr.png")
                    .sel(CMeter::eMtr_GR_SelCh).addr("FEkMeterInputRaw/kMeterInGateGR"));
    t.push_back(R("gateCurve", W::GateCurve, "gateBG", {14, 7, 90, 90}).img("kalo_slch_bak_gategraph_canvas.png")
                    .addr("FEkInputGate/kGateThreshold"));
    t.push_back(R("gateHoldDisplay", W::Display, "gateGroup", {205, 89, 37, 9}));
    t.push_back(R("gateAttackDisplay", W::Display, "gateGroup", {163, 89, 37, 9}));
    t.push_back(R("gateRangeDisplay", W::Display, "gateGroup", {205, 27, 37, 9}));
    t.push_back(R("gateDecayDisplay", W::Display, "gateGroup", {247, 27, 37, 9}));
    t.push_back(R("gateLibraryButton", W::Button, "gateGroup", {53, 142, 41, 11}).img(kLibrary, 4).f(NotToggle | HasDisable));
    t.push_back(R("gateRangeDial", W::Dial, "gateGroup", {207, 40, 33, 31}).img(kKnbType, 62).table(-9).disabledAt(62)
                    .addr("FEkInputGate/kGateRange"));
    t.push_back(R("gateAttackDial", W::Dial, "gateGroup", {165, 102, 33, 31}).img(kKnbType, 62).table(-2).disabledAt(62)
                    .addr("FEkInputGate/kGateAttack"));
    t.push_back(R("gateDecayDial", W::Dial, "gateGroup", {249, 40, 33, 31}).img(kKnbType, 62).table(5).disabledAt(62)
                    .addr("FEkInputGate/kGateDecay"));
    t.push_back(R("gateFilterOn", W::Button, "gateGroup", {161, 181, 41, 11}).img("kalo_slch_nsw_on_green.png", 4).f(HasDisable)
                    .addr("FEkInputGate/kInputFilterOn"));
    t.push_back(R("gateCue", W::Button, "gateGroup", {72, 181, 41, 11}).img("kalo_slch_nsw_cue.png", 4).f(HasDisable)
                    .addr("FEkSetupCueKeyIn/kCueOn"));
    t.push_back(R("gateLink", W::Button, "gateGroup", {94, 142, 41, 11}).img("kalo_slch_nsw_link.png", 4).f(HasDisable)
                    .addr("FEkInputGatePair/kPair"));
    t.push_back(R("gateFilterQDisplay", W::Display, "gateGroup", {247, 155, 37, 9}));
    t.push_back(R("gateFilterFreqDisplay", W::Display, "gateGroup", {205, 155, 37, 9}));
    // Row names such as gateFIlterQ must match, letter for letter, the members that buildTree
    // binds by name.
    t.push_back(R("gateFIlterQ", W::Dial, "gateGroup", {254, 167, 23, 21}).img("kalo_slch_knb_ss_long.png", 62).table(9).disabledAt(62)
                    .addr("FEkInputGate/kInputFilterQ"));
    t.push_back(R("gateFIlterFreq", W::Dial, "gateGroup", {211, 167, 23, 21}).img("kalo_slch_knb_ss_long.png", 62).table(10).disabledAt(62)
                    .addr("FEkInputGate/kInputFilterFreq"));
    // Filter-type popup; connectControls sends its int selectionChanged signal to
    // filterModeChanged.
    t.push_back(R("gateFilterTypePopup", W::Popup, "gateGroup", {163, 168, 37, 9}).txt("BPF").lbls("HPF;LPF;BPF")
                    .addr("FEkInputGate/kInputFilterType"));
    t.push_back(R("gateTypeDisplay", W::State, "gateGroup", {217, 4, 90, 9}).img("kalo_slch_txt_gateducking.png", 2)
                    .addr("FEkInputGate/kGateType"));
    t.push_back(R("gateOn", W::Button, "gateGroup", {12, 142, 41, 11}).img("kalo_slch_nsw_on_beige.png", 4).f(HasDisable)
                    .addr("FEkInputGate/kGateOn"));
    t.push_back(R("gateThresholdDial", W::Dial, "gateGroup", {165, 40, 33, 31}).img(kKnbType, 62).table(-8)
                    .addr("FEkInputGate/kGateThreshold"));
    t.push_back(R("gateHoldDial", W::Dial, "gateGroup", {207, 102, 33, 31}).img(kKnbType, 62).table(4).disabledAt(62)
                    .addr("FEkInputGate/kGateHold"));
    t.push_back(R("gateSourcePopup", W::Popup, "gateGroup", {47, 168, 76, 9}).panel(4, 76, 16).txt("out")
                    .addr("FEkInputGate/kGateKeyIn"));
    // inputChNames holds ch_label and the name editor. ch_label's colours, font and alignment are
    // set in buildTree.
    t.push_back(R("inputChNames", W::Frame, nullptr, {33, 48, 105, 20}).f(Plain));
    t.push_back(R("ch_label", W::Label, "inputChNames", {0, 0, 52, 16}));
    t.push_back(R("customname_display", W::NameEdit, "inputChNames", {51, 0, 51, 16}));
    // Popup with a picture: applyButton loads its two-frame strip, makes it non-checkable and
    // swaps its images.
    t.push_back(R("channelSelectPopup", W::Popup, nullptr, {34, 35, 105, 13}).img("kalo_slch_nsw_select.png", 2).f(NotToggle | Swapped)
                    .panel(8, 55, 16).table(23).txt("").addr(""));
    // The Q dials come last, in order 2, 4, 3, 1.
    for (int n : {2, 4, 3, 1})
        eqDial('Q', n);
    return t;
}

// Built once on first use and kept for the rest of the program, so buildTree and every
// languageChange call walk the same vector and their indices agree.
const std::vector<Row> &rows()
{
    static const std::vector<Row> table = layoutRows();
    return table;
}

using NSFormHelpers::image;
using NSFormHelpers::setBackgroundPixmap;
using NSFormHelpers::setColours;

// Also used for CPopup and C48V rows. A setting is applied only when the row asks for it, so
// anything not flagged keeps the control's default.
void applyButton(COnOffButton *b, const Row &r)
{
    b->setFocusPolicy(Qt::NoFocus);
    if (r.flags & NotToggle)
        b->setCheckable(false);
    // A clip of 0 means none: setBoolClipValue is called only for non-zero values.
    if (r.clip)
        b->setBoolClipValue(r.clip);
    if (r.flags & OffState)
        b->setHasOffState(true);
    if (r.flags & (HasDisable | NoDisableImage))
        b->setHasDisableImage(r.flags & HasDisable);
    if (r.flags & Push)
        b->setOnStateTrigger(COnOffButton::buttonPush);
    if (r.flags & Release)
        b->setOnStateTrigger(COnOffButton::buttonRelease);
    if (r.flags & NoAutoHide)
        b->setDisableAutoHide(true);
    if (r.flags & Swapped)
        b->setimagesSwapped(true);
    if (r.flags & NoUndo)
        b->setUndoEnable(false);
    // The frame count goes in before the strip. Rows without an image, such as most popups, keep
    // the default strip.
    if (r.image) {
        b->setnSubImages(r.frames);
        b->setCombinedImage(image(r.image));
    }
    // Checked last, after the strip is in place.
    if (r.flags & InitiallyOn)
        b->setChecked(true);
}

// Every Dial and HeadAmpDial row carries a 62-frame strip, so frames and image are set
// unconditionally.
void applyDial(CDial *d, const Row &r)
{
    d->setFocusPolicy(Qt::ClickFocus);
    d->setnSubImages(r.frames);
    d->setCombinedImage(image(r.image));
    d->setdisabledImageIndex(r.disabledIndex);
    if (r.tableId != kNoTable)
        d->setTableId(r.tableId);
}

// Keeps the popup's palette button-text colour and sets the dark display background.
// gateFilterTypePopup has no panel, so its column count and label size stay at CPopup's defaults.
void applyPopup(CPopup *p, const Row &r)
{
    setColours(p, p->palette().color(QPalette::ButtonText), QColor(20, 30, 49));
    if (r.columns)
        p->setColumnsCount(r.columns);
    if (r.labelSize.isValid())
        p->setLabelSize(r.labelSize);
    if (r.tableId != kNoTable)
        p->setTableId(r.tableId);
}

// Makes the widget for one row from its class and the settings the row carries. Custom controls
// take the name in their constructor; Qt frames and labels get it through setObjectName.
QWidget *createControl(const Row &r, QWidget *parent)
{
    switch (r.cls) {
    case W::Frame: {
        auto *frame = new QFrame(parent);
        frame->setObjectName(QLatin1String(r.name));
        frame->setFrameStyle(QFrame::NoFrame | ((r.flags & Plain) ? QFrame::Plain : QFrame::Raised));
        if (r.flags & LineWidth0)
            frame->setLineWidth(0);
        if (r.image)
            setBackgroundPixmap(frame, image(r.image));
        return frame;
    }
    case W::Label: {
        auto *label = new QLabel(parent);
        label->setObjectName(QLatin1String(r.name));
        // The pixmap is shown at its own size, not scaled to the label's rectangle.
        label->setScaledContents(false);
        if (r.image)
            label->setPixmap(image(r.image));
        return label;
    }
    case W::Button: {
        auto *b = new COnOffButton(parent, r.name);
        applyButton(b, r);
        return b;
    }
    case W::Phantom: {
        auto *b = new C48V(parent, r.name);
        applyButton(b, r);
        return b;
    }
    case W::Dial: {
        auto *d = new CDial(parent, r.name);
        applyDial(d, r);
        return d;
    }
    case W::HeadAmpDial: {
        auto *d = new C48VDial(parent, r.name);
        applyDial(d, r);
        return d;
    }
    case W::Fader: {
        auto *fader = new CFader(parent, r.name);
        fader->setFocusPolicy(Qt::ClickFocus);
        fader->setThumbImage(image(r.image));
        fader->setFlipValues(true);
        fader->setTableId(r.tableId);
        return fader;
    }
    case W::Display: {
        auto *display = new CLabelDisplay(parent, r.name);
        setColours(display, QColor(165, 207, 211), QColor(20, 30, 49));
        display->setAutoFillBackground(true);
        // Editable only with the Editable flag; connectControls relies on this when deciding on
        // the back link.
        display->setEditable(r.flags & Editable);
        return display;
    }
    case W::Popup: {
        auto *popup = new CPopup(parent, r.name);
        applyButton(popup, r);
        applyPopup(popup, r);
        return popup;
    }
    case W::State: {
        auto *state = new StateDisplayWidget(parent, r.name);
        state->setnSubImages(r.frames);
        state->setCombinedImage(image(r.image));
        if (r.flags & BoolLogic) {
            state->setBooleanLogic(true);
            state->setCmpValue(1);
        }
        return state;
    }
    case W::TextSlider: {
        auto *slider = new CTextSlider(parent, r.name);
        setColours(slider, QColor(165, 207, 211), QColor(20, 30, 49));
        slider->setFocusPolicy(Qt::ClickFocus);
        // Range divisor 1; the % value label and the format label are set in languageChange.
        slider->setRangeDiv(1);
        return slider;
    }
    case W::NameEdit: {
        auto *editor = new CNameEditor(parent, r.name);
        editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Height locked to 16 while the width may grow up to 32767, the largest widget size Qt
        // allows. Names are limited to four characters.
        editor->setMinimumSize(0, 16);
        editor->setMaximumSize(32767, 16);
        setColours(editor, QColor(0, 255, 0), QColor(32, 33, 43));
        QFont font = editor->font();
        font.setFamily(QStringLiteral("Orvanta Big Font"));
        editor->setFont(font);
        editor->setFocusPolicy(Qt::ClickFocus);
        editor->setMaxLength(4);
        editor->setFrame(false);
        editor->setAlignment(Qt::AlignHCenter);
        return editor;
    }
    case W::Meter: {
        auto *meter = new CMeter(parent, r.name);
        meter->setMeterImage(image(r.image));
        meter->setMeterBgndImage(image(r.image2));
        meter->setMeterSelector(r.meter);
        // The compressor output meter has no peak hold; every other meter keeps the default.
        if (r.meter == CMeter::eMtr_CompOut)
            meter->setPeakHoldEnabled(false);
        return meter;
    }
    case W::CompCurve: {
        auto *curve = new CCompCurve(parent, r.name);
        setBackgroundPixmap(curve, image(r.image));
        return curve;
    }
    case W::GateCurve: {
        auto *curve = new CGateCurve(parent, r.name);
        curve->setPixmap(image(r.image));
        return curve;
    }
    case W::EqCurve: {
        auto *curve = new CEqCurve(parent, r.name);
        curve->setPixmap(image(r.image));
        curve->setHandleImage(image(r.image2));
        // Nine handle images in the handle picture.
        curve->setnHandleImages(9);
        return curve;
    }
    }
    // Reached only for a class value outside W.
    return nullptr;
}

void setAddress(QWidget *w, const QString &address)
{
    // Only widgets that are TMemProxy take an address. For any other widget dynamic_cast yields
    // null and the address is dropped.
    if (auto *proxy = dynamic_cast<TMemProxy *>(w))
        proxy->setNamedAddress(address);
}

} // namespace

selectedChannel::selectedChannel(QWidget *parent, const char *name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    // The order matters. The images are registered before the background loads. buildTree creates
    // every row and binds the members before languageChange reads m_rowWidgets and sets texts and
    // addresses. connectControls needs the bound members, and init then adds the send grids.
    registerImages();
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("selectedChannel"));
    // Fixed at kWidth × kHeight: minimum and maximum are equal, so the resize below cannot change
    // the size.
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Keeps the current height-for-width setting while switching both directions to Fixed.
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(kWidth, kHeight);
    setBackgroundPixmap(this, image("kalo_slch_bak.png"));
    QFont windowFont = font();
    windowFont.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    setFont(windowFont);

    buildTree();
    languageChange();
    resize(QSize(kWidth, kHeight).expandedTo(minimumSizeHint()));
    connectControls();
    init();
}

selectedChannel::~selectedChannel() = default;

void selectedChannel::buildTree()
{
    // Room for one widget per row. byName is used only for the member binding below.
    m_rowWidgets.reserve(qsizetype(rows().size()));
    const QHash<QByteArray, QWidget *> byName = NSFormHelpers::buildRows(rows(), this, m_rowWidgets, createControl);
// Each SC_WIDGET line of the .def file binds the member of that name to the widget whose row has
// the same name. QHash::value returns null for a missing key, so a member whose row is renamed or
// removed stays null, yet connectControls and languageChange dereference such members.
#define SC_WIDGET(cls, name) name = static_cast<cls *>(byName.value(QByteArrayLiteral(#name)));
#include "selectedchannel/form/selectedchannel_widgets.def"
#undef SC_WIDGET

    // Settings no other row shares.
    setColours(ch_label, QColor(69, 176, 176), QColor(32, 33, 43));
    // ch_label is the only label with a filled background and the big font.
    ch_label->setAutoFillBackground(true);
    QFont big = ch_label->font();
    big.setFamily(QStringLiteral("Orvanta Big Font"));
    ch_label->setFont(big);
    ch_label->setAlignment(Qt::AlignCenter);
    io_patchLabel->setMinimumSize(60, 9);
    io_patchLabel->setMaximumSize(60, 9);
}

void selectedChannel::languageChange()
{
    // Runs at construction and can run again. Each pass resets button texts, clears every display,
    // and reapplies popup labels, group overrides, extra info and addresses from the table.
    setWindowTitle(tr("Selected Channel"));
    const std::vector<Row> &table = rows();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Row &r = table[i];
        QWidget *w = m_rowWidgets.at(qsizetype(i));
        // CPopup and C48V are accepted by applyButton and so derive from COnOffButton; popups get
        // their text here too, e.g. "slot" or "position".
        if (auto *button = qobject_cast<COnOffButton *>(w))
            button->setText(r.text ? tr(r.text) : QString());
        if (auto *display = qobject_cast<CLabelDisplay *>(w))
            display->setText(QString());
        // A popup row passes both branches: its text above, its labels and group here.
        if (auto *popup = qobject_cast<CPopup *>(w)) {
            if (r.labels)
                popup->setLabels(QString::fromLatin1(r.labels));
            if (r.group)
                popup->setGroupOverride(QString::fromLatin1(r.group));
        }
        if (r.xtra) {
            if (auto *phantom = qobject_cast<C48V *>(w))
                phantom->setXtraInfo(QString::fromLatin1(r.xtra));
            if (auto *gain = qobject_cast<C48VDial *>(w))
                gain->setXtraInfo(QString::fromLatin1(r.xtra));
        }
        // The address is set after the texts and labels of the same widget.
        if (r.address)
            setAddress(w, QString::fromLatin1(r.address));
    }
    ch_label->setText(QString());
    // csrEdit is the only control whose labels are not in the table.
    csrEdit->setValueLabel(QStringLiteral("%"));
    csrEdit->setFormatLabel(QStringLiteral("%1.0f"));
}

void selectedChannel::connectControls()
{
    // Dial text always flows to the display; typed values flow back only for editable displays. So
    // compRatio and compRatioDisplay are linked one way, and eqQ_1 and eqQ_1Display both ways.
    const std::pair<CDial *, CLabelDisplay *> dials[] = {
        {eqF_1, eqF_1Display}, {eqF_2, eqF_2Display}, {eqF_3, eqF_3Display}, {eqF_4, eqF_4Display},
        {eqQ_1, eqQ_1Display}, {eqQ_2, eqQ_2Display}, {eqQ_3, eqQ_3Display}, {eqQ_4, eqQ_4Display},
        {eqG_1, eqG_1Display}, {eqG_2, eqG_2Display}, {eqG_3, eqG_3Display}, {eqG_4, eqG_4Display},
        {HPFDial, HPFDisplay}, {eqAtt, eqAttDisplay}, {delayDial, delayDialDisplay}, {delaySGain, delaySGainDisplay},
        {faderStereoPan, faderStereoPanDisplay}, {faderBalance, faderBalanceDisplay}, {compRelease, compReleaseDisplay},
        {compKnee, compKneeDisplay}, {compGain, compGainDisplay}, {compRatio, compRatioDisplay},
        {compThreshold, compThresholdDisplay}, {compAttack, compAttackDisplay}, {gateThresholdDial, gateThresholdDisplay},
        {gateRangeDial, gateRangeDisplay}, {gateAttackDial, gateAttackDisplay}, {gateDecayDial, gateDecayDisplay},
        {gateHoldDial, gateHoldDisplay}, {gateFIlterFreq, gateFilterFreqDisplay}, {gateFIlterQ, gateFilterQDisplay},
        {HADial, HADisplay}};
    for (const auto &[dial, display] : dials) {
        connect(dial, &CDial::textualValueChange, display, &CLabelDisplay::setText);
        if (display->isEditable())
            connect(display, &CLabelDisplay::valueChanged, dial, &CDial::acceptNum);
    }
    // The fader and its editable display are linked both ways unconditionally.
    connect(stereoFader, &CFader::textualValueChange, faderFaderDisplay, &CLabelDisplay::setText);
    connect(faderFaderDisplay, &CLabelDisplay::valueChanged, stereoFader, &CFader::acceptNum);
    // qOverload<int> picks the int overload of selectionChanged.
    connect(gateFilterTypePopup, qOverload<int>(&CPopup::selectionChanged), this, &selectedChannel::filterModeChanged);
}

void selectedChannel::init()
{
    // Holds the normal and the disabled head-amp dial backgrounds, in that order.
    m_headAmpBackgrounds = {image("kalo_slch_hagain_dial_bak.png"), image("kalo_slch_hagain_dial_bak_disabled.png")};
    gateBG->setValue(0);
    compBG->setValue(0);

    // The two send grids exist only while init runs. The first lays out 8 cells from (610, 21)
    // with base 0; the second lays out 16 cells from (610, 199) with base 8.
    matrixLayout first(this, QPoint(610, 21), 0, 8);
    matrixLayout second(this, QPoint(610, 199), 8, 16);
    // The connections come before createGroup, so pair buttons and cells announced while a group
    // is built land in m_pairButtons and m_sendCells.
    for (matrixLayout *grid : {&first, &second}) {
        connect(grid, &matrixLayout::pairCreated, this, &selectedChannel::OnPairCreated);
        connect(grid, &matrixLayout::mixDialCreated, this, &selectedChannel::OnWidgetCreated);
    }
    m_firstSendGroup = first.createGroup(nullptr);
    m_secondSendGroup = second.createGroup(nullptr);
    // Runs after both send groups exist.
    initLogic();
}

void selectedChannel::OnPairCreated(QWidget *button)
{
    // Null buttons are skipped; buttons are kept in order of arrival.
    if (button)
        m_pairButtons.append(button);
}

void selectedChannel::OnWidgetCreated(QWidget *cell)
{
    // Null cells are skipped; cells are kept in order of arrival.
    if (cell)
        m_sendCells.append(cell);
}

} // namespace NSSelectedChannel
