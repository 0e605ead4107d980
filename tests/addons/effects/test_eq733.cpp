// The EQ733 editor ("EQUALIZER733"), loaded from the plug-in folder through the shell's add-on
// loader and bound to an effect unit over the console memory API: its form as a table, the
// parameters its controls edit, the outer bands' filter types, the graph bar, the type switch, the
// flat sequence with its one-step undo and its timer, the image collection and screenshots.
#include "common/testpaths.h"
#include "processorwindow.h"

#include "utilities/widgethelpers.h"
#include "widgets/controls/cdial.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/graphs/cpixmapmeter.h"
#include "widgets/graphs/cveqgraph.h"

#include <QtCore/QTimer>
#include <QtWidgets/QFrame>

using namespace effecttest;

namespace {

const QUuid kEQ733{0x29DCF356, 0x017E, 0x45F9, 0x84, 0x2A, 0xBE, 0x41, 0x15, 0x20, 0xBD, 0x68};
constexpr int kParams = 27;
constexpr int kType = 27;

// Builds the console address of effect parameter n by appending its decimal number, so address(4)
// gives "FEkEffect/kEffectParam4"; the form's controls and the test fixture use the same 1-based
// numbering.
const char *address(int n) { return keep("FEkEffect/kEffectParam" + QByteArray::number(n)); }
// Joins a base name, a decimal number and an optional suffix, so numbered("sw", 2, "Toggle") gives
// "sw2Toggle"; the result goes through keep just as in address.
const char *numbered(const char *base, int n, const char *rest = "") { return keep(base + QByteArray::number(n) + rest); }

// Returns the form as a list of rows (object name, class, parent, geometry, bound address or
// null), in the order expectTree compares them against the created widget tree.
std::vector<FormRow> eq733Rows()
{
    const char *bg = "backGround";
    // The x positions of the six band columns, left to right: frequency dials, gain dials and
    // value labels each have their own offsets, and the band switches sit 8 pixels right of the
    // frequency dial.
    const int freqX[6] = {179, 236, 293, 350, 407, 464};
    const int gainX[6] = {175, 232, 289, 346, 403, 460};
    const int labelX[6] = {175, 234, 290, 346, 404, 462};
    // The label names are not uniform (band 2 has no underscore), so they are spelled out here
    // rather than built with numbered.
    const char *freqLabels[6] = {"F1_Label", "F2Label", "F3_Label", "F4_Label", "F5_Label", "F6_Label"};
    std::vector<FormRow> rows;
    rows.push_back({"backGround", "QFrame", "EQUALIZER733", {0, 0, 530, 400}, nullptr});
    rows.push_back({"volumeDialLC", "CDial", bg, {174, 17, 45, 43}, address(1)});
    rows.push_back({"volumeDialHC", "CDial", bg, {459, 17, 45, 43}, address(21)});
    // Each band b owns three consecutive parameters: frequency 4b-2, gain 4b-1 and switch 4b. Band
    // 3, for example, edits parameters 10, 11 and 12.
    for (int band = 1; band <= 6; ++band) {
        const int i = band - 1;
        rows.push_back({numbered("volumeDialF", band), "CDial", bg, {freqX[i], 63, 35, 35}, address(4 * band - 2)});
        rows.push_back({numbered("volumeDialG", band), "CDial", bg, {gainX[i], 110, 43, 42}, address(4 * band - 1)});
        rows.push_back({numbered("sw", band, "Toggle"), "COnOffButton", bg, {freqX[i] + 8, 164, 23, 23}, address(4 * band)});
        rows.push_back({freqLabels[i], "CLabelDisplay", bg, {labelX[i], 95, 43, 14}, nullptr});
        rows.push_back({numbered("G", band, "Label"), "CLabelDisplay", bg, {labelX[i], 150, 43, 14}, nullptr});
    }
    // Only bands 2 to 5 have a Q dial, placed in those bands' columns through freqX[k]. Q dial k
    // edits parameter 4k+1, so Q2 is parameter 9 in column 293.
    for (int k = 1; k <= 4; ++k) {
        rows.push_back({numbered("volumeDialQ", k), "CDial", bg, {freqX[k], 16, 35, 35}, address(4 * k + 1)});
        rows.push_back({numbered("Q", k, "Label"), "CLabelDisplay", bg, {labelX[k], 51, 43, 14}, nullptr});
    }
    // Parameters 25 and 26 belong to the left and right level dials. The two meters are bound to
    // raw meter addresses, not to effect parameters.
    rows.push_back({"volumeDialL", "CDial", bg, {20, 104, 43, 43}, address(25)});
    rows.push_back({"volumeDialR", "CDial", bg, {115, 104, 43, 43}, address(26)});
    rows.push_back({"volInLabel", "CLabelDisplay", bg, {20, 150, 43, 14}, nullptr});
    rows.push_back({"volOutLabel", "CLabelDisplay", bg, {120, 150, 43, 14}, nullptr});
    rows.push_back({"LevelMeterL", "CPixmapMeter", bg, {87, 88, 11, 75}, "FEkMeterEffectRaw/kMeterVU1"});
    rows.push_back({"LevelMeterR", "CPixmapMeter", bg, {98, 88, 11, 75}, "FEkMeterEffectRaw/kMeterVU2"});
    // The type switch and the LED below it share the type parameter, so clicking either flips the
    // same value.
    rows.push_back({"typeToggle", "COnOffButton", bg, {110, 58, 32, 19}, address(kType)});
    rows.push_back({"driveCleanToggle", "COnOffButton", bg, {31, 47, 64, 29}, address(kType)});
    // The flat button has no bound address; it changes the gains through the window's own
    // handling.
    rows.push_back({"flatToggle", "COnOffButton", bg, {152, 166, 18, 18}, nullptr});
    // The graph is bound to the whole effect address rather than one parameter.
    rows.push_back({"VEQGraphBG", "CVEQGraph", bg, {9, 197, 512, 179}, "FEkEffect"});
    rows.push_back({"closeBarLabel", "CHotspotLabel", bg, {0, 380, 530, 20}, nullptr});
    // The zoom buttons are children of the window itself, not of the background frame.
    rows.push_back({"zoomInButton", "COnOffButton", "EQUALIZER733", {490, 203, 21, 11}, nullptr});
    rows.push_back({"zoomOutButton", "COnOffButton", "EQUALIZER733", {466, 203, 21, 11}, nullptr});
    return rows;
}

// Fixture for the EQ733 window. The helpers wrap the console queries for parameter n, and all of
// them pass the same offset index 10+n, so parameter 1 is queried as 11.
class EQ733Window : public ProcessorWindow
{
protected:
    // open shows the window directly. prepare sets it up without showing it, so a test can change
    // parameters first and then reopen to see how the window starts on that state.
    void open() { openWindow(kEQ733, "EQUALIZER733"); }
    void prepare() { ProcessorWindow::prepare(kEQ733, "EQUALIZER733"); }
    int minimumOf(int n) { return minimum(kEffect, short(10 + n), kUnit); }
    int maximumOf(int n) { return maximum(kEffect, short(10 + n), kUnit); }
    int defaultParam(int n) { return defaultOf(kEffect, short(10 + n), kUnit); }
    // Truncating integer midpoint of the range. A range of -12..12 gives 0 and a range of 0..3
    // gives 1. The flat button is expected to put every gain here.
    int middleOf(int n) { return minimumOf(n) + (maximumOf(n) - minimumOf(n)) / 2; }
    // Reads parameters 1 to 27 into a 0-based vector, so parameter n sits at index n-1. The type
    // parameter is included because kType equals kParams.
    std::vector<int> all()
    {
        std::vector<int> values;
        for (int n = 1; n <= kParams; ++n)
            values.push_back(param(n));
        return values;
    }
    // Every parameter to a value other than its default and the middle (within its range).
    void setAwayFromDefaults()
    {
        for (int n = 1; n <= kParams; ++n) {
            const int lo = minimumOf(n), hi = maximumOf(n);
            // Uses the maximum unless it coincides with the default or the midpoint, in which case
            // it falls back to the minimum. A range 0..3 with default 3 gives 0.
            int v = hi;
            if (v == defaultParam(n) || v == middleOf(n))
                v = lo;
            // ASSERT inside a void helper only returns from the helper, so callers check
            // HasFatalFailure afterwards.
            ASSERT_EQ(setParam(n, v), S_OK) << n;
        }
    }
    // The timer is looked up by object name; the flat tests rely on the window giving it exactly
    // this name.
    QTimer *flatTimer() { return w->findChild<QTimer *>(QStringLiteral("flatTimer")); }
};

// Every row of the form's table is in the created tree with its class, parent, geometry and named
// address; the window has the form's caption, size and font, and the controls their settings.
TEST_F(EQ733Window, TreeIsTheFormTable)
{
    open();
    // Without this guard, a fatal failure inside open would let the test go on with no window.
    ASSERT_FALSE(HasFatalFailure());
    expectWindow("EQUALIZER733", {530, 400}, "Equalizer733 [Unit 3] [Locked]");
    const std::vector<FormRow> rows = eq733Rows();
    // 1 frame, 2 cut dials, 5 rows for each of the 6 bands, 2 rows for each of the 4 Q dials and
    // 13 further rows add up to 54.
    EXPECT_EQ(rows.size(), 54u);
    expectTree(rows);
    for (CDial *d : w->findChildren<CDial *>()) {
        EXPECT_EQ(d->focusPolicy(), Qt::ClickFocus) << d->objectName().toStdString();
        EXPECT_EQ(d->minimumSize(), d->size()) << d->objectName().toStdString();
    }
    for (COnOffButton *b : w->findChildren<COnOffButton *>()) {
        const QString name = b->objectName();
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << name.toStdString();
        // Only the band switches and the drive/clean LED are checkable. The type, flat and zoom
        // buttons act on press or release instead.
        EXPECT_EQ(b->isCheckable(), name.startsWith(QLatin1String("sw")) || name == QLatin1String("driveCleanToggle"))
            << name.toStdString();
        EXPECT_TRUE(b->text().isEmpty()) << name.toStdString();
    }
    auto *flat = get<COnOffButton>("flatToggle");
    EXPECT_TRUE(flat->imagesSwapped());
    EXPECT_FALSE(flat->isUndoEnable());
    EXPECT_EQ(get<CDial>("volumeDialG1")->disabledImageIndex(), 51);
    EXPECT_EQ(get<CDial>("volumeDialG6")->disabledImageIndex(), 51);
    EXPECT_EQ(get<CDial>("volumeDialG1")->maximumSize(), QSize(43, 42));
    for (CPixmapMeter *m : w->findChildren<CPixmapMeter *>()) {
        EXPECT_EQ(m->meterTableId(), 1130);
        EXPECT_EQ(m->minimumSize(), m->maximumSize());
    }
    // The hot spot spans x 200 to 327 of the 530-pixel bar; TheCloseBarFoldsTheGraphAway clicks on
    // both sides of it.
    EXPECT_EQ(get<CHotspotLabel>("closeBarLabel")->hotSpot(), QRect(200, 0, 128, 20));
    EXPECT_EQ(get<CVEQGraph>("VEQGraphBG")->pointerImgFilename(), QLatin1String("kalo_eq733_VEQPointer.png"));
    EXPECT_FALSE(NS_Utilities::loadPixmap(QStringLiteral("kalo_eq733_VEQPointer.png")).isNull());
    saveScreenshots(QStringLiteral("eq733"));
    // Folding through the slot gives the second screenshot the collapsed layout.
    ASSERT_TRUE(QMetaObject::invokeMethod(w, "setBarStatus", Q_ARG(bool, true)));
    saveScreenshots(QStringLiteral("eq733-collapsed"));
}

// Each control edits its parameter of the window's unit; each value dial sends its whole value text
// to its label.
struct ControlCase
{
    // The control is looked up by object name, and param is the 1-based parameter it should
    // change.
    const char *control;
    int param;
    const char *label; // null: none
};

class EQ733Controls : public EQ733Window, public ::testing::WithParamInterface<ControlCase>
{
};

TEST_P(EQ733Controls, EditTheirParameterAndShowTheValue)
{
    const ControlCase c = GetParam();
    prepare();
    ASSERT_FALSE(HasFatalFailure());
    // Parameters 1 and 21 are the outer bands' filter types. Type 2 has a gain, so the G1 and G6
    // dials are enabled and can react to the key press.
    ASSERT_EQ(setParam(1, 2), S_OK); // band 1 and 6 with gain, so their gain dials take input
    ASSERT_EQ(setParam(21, 2), S_OK);
    // Reopening makes the window build its controls from the types just set.
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    const int before = param(c.param);
    QWidget *control = get(c.control);
    if (auto *dial = qobject_cast<CDial *>(control)) {
        QString text;
        QObject::connect(dial, &CDial::textualValueChange, [&text](const QString &t) { text = t; });
        QTest::mouseClick(dial, Qt::LeftButton);
        // Steps up unless the parameter already sits at its maximum, so that the key press always
        // changes the value.
        QTest::keyClick(dial, before < maximumOf(c.param) ? Qt::Key_Up : Qt::Key_Down);
        ASSERT_TRUE(waitFor([&] { return param(c.param) != before; }));
        if (c.label) {
            // The label is compared only after the dial has emitted its text, because the
            // parameter can change before the signal arrives.
            ASSERT_TRUE(waitFor([&] { return !text.isEmpty(); }));
            EXPECT_EQ(get<CLabelDisplay>(c.label)->text(), text);
        }
    } else {
        // Buttons have no value text; toggling is enough to change their parameter.
        click(qobject_cast<QAbstractButton *>(control));
        ASSERT_TRUE(waitFor([&] { return param(c.param) != before; }));
    }
}

// Test names are the control names, so a failure points straight at the widget.
INSTANTIATE_TEST_SUITE_P(
    Table, EQ733Controls,
    ::testing::Values(ControlCase{"volumeDialLC", 1, nullptr}, ControlCase{"volumeDialF1", 2, "F1_Label"},
                      ControlCase{"volumeDialG1", 3, "G1Label"}, ControlCase{"sw1Toggle", 4, nullptr},
                      ControlCase{"volumeDialQ1", 5, "Q1Label"}, ControlCase{"volumeDialF2", 6, "F2Label"},
                      ControlCase{"volumeDialG2", 7, "G2Label"}, ControlCase{"sw2Toggle", 8, nullptr},
                      ControlCase{"volumeDialQ2", 9, "Q2Label"}, ControlCase{"volumeDialF3", 10, "F3_Label"},
                      ControlCase{"volumeDialG3", 11, "G3Label"}, ControlCase{"volumeDialQ3", 13, "Q3Label"},
                      ControlCase{"volumeDialF4", 14, "F4_Label"}, ControlCase{"volumeDialG4", 15, "G4Label"},
                      ControlCase{"volumeDialQ4", 17, "Q4Label"}, ControlCase{"volumeDialF5", 18, "F5_Label"},
                      ControlCase{"volumeDialG5", 19, "G5Label"}, ControlCase{"sw5Toggle", 20, nullptr},
                      ControlCase{"volumeDialHC", 21, nullptr}, ControlCase{"volumeDialF6", 22, "F6_Label"},
                      ControlCase{"volumeDialG6", 23, "G6Label"}, ControlCase{"sw6Toggle", 24, nullptr},
                      ControlCase{"volumeDialL", 25, "volInLabel"}, ControlCase{"volumeDialR", 26, "volOutLabel"},
                      ControlCase{"driveCleanToggle", 27, nullptr}),
    [](const auto &info) { return std::string(info.param.control); });

// The outer bands' filter types: 0 and 1 have no gain (gain dial disabled, label hidden), 2 and 3
// have one; from the console, and already when the window opens on such a unit.
struct FilterCase
{
    int typeParam;
    const char *gainDial;
    const char *gainLabel;
};

class EQ733Filters : public EQ733Window, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(EQ733Filters, TypesWithoutGainDisableTheGainControls)
{
    const FilterCase c = GetParam();
    prepare();
    ASSERT_FALSE(HasFatalFailure());
    // Starting at type 0 checks that the window already hides the gain controls when it opens on a
    // band without gain.
    ASSERT_EQ(setParam(c.typeParam, 0), S_OK);
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    auto *gain = get<CDial>(c.gainDial);
    auto *label = get<CLabelDisplay>(c.gainLabel);
    EXPECT_FALSE(gain->isEnabled());
    EXPECT_FALSE(label->isVisible());
    // The sequence covers gain to no gain (2→1, 3→0), no gain to gain (1→3, 0→2) and a repeat of
    // type 2.
    for (int type : {2, 1, 3, 0, 2}) {
        ASSERT_EQ(setParam(c.typeParam, type), S_OK);
        EXPECT_TRUE(waitFor([&] { return gain->isEnabled() == (type > 1) && label->isVisible() == (type > 1); }))
            << "type " << type;
        // Checked after the wait, since enabled state and visibility may settle together.
        EXPECT_EQ(label->isEnabled(), type > 1) << "type " << type;
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, EQ733Filters,
                         ::testing::Values(FilterCase{1, "volumeDialG1", "G1Label"}, FilterCase{21, "volumeDialG6", "G6Label"}),
                         [](const auto &info) { return std::string(info.param.gainDial); });

// A click of the flat button centres every gain and switches an outer band off only when its type
// has no gain; frequencies, Q values, levels, type and the inner switches stay. One Undo restores
// everything as it was before the press.
struct FlatCase
{
    int lowType;
    int highType;
};

class EQ733Flat : public EQ733Window, public ::testing::WithParamInterface<FlatCase>
{
};

TEST_P(EQ733Flat, AClickFlattensTheGainsInOneUndoStep)
{
    const FlatCase c = GetParam();
    open();
    ASSERT_FALSE(HasFatalFailure());
    setAwayFromDefaults();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(setParam(1, c.lowType), S_OK);
    ASSERT_EQ(setParam(21, c.highType), S_OK);
    // The outer switches are turned on first so that the flat button's switching-off of a band
    // without gain can be seen.
    for (int sw : {4, 24})
        ASSERT_EQ(setParam(sw, 1), S_OK);
    const std::vector<int> before = all();
    // The current undo depth is saved so the test can show that the whole flatten adds exactly one
    // step.
    const qsizetype steps = undoCount();
    click(get<COnOffButton>("flatToggle"));
    std::vector<int> expected = before;
    for (int band = 1; band <= 6; ++band)
        expected[std::size_t(4 * band - 2)] = middleOf(4 * band - 1);
    if (c.lowType <= 1)
        expected[3] = 0;
    if (c.highType <= 1)
        expected[23] = 0;
    ASSERT_TRUE(waitFor([&] { return all() == expected; }));
    // A plain click ends before the timer fires, so no hold-reset follows the flatten.
    EXPECT_FALSE(flatTimer()->isActive());
    EXPECT_EQ(undoCount(), steps + 1);
    // MAPI_performUndoRedo(true) undoes one step, and the whole flatten must come back with it.
    ASSERT_EQ(api().MAPI_performUndoRedo(true), S_OK);
    EXPECT_TRUE(waitFor([&] { return all() == before; }));
}

// The four cases pair each low type with a high type from the opposite gain class, so both
// switch-off branches are exercised in each direction.
INSTANTIATE_TEST_SUITE_P(Types, EQ733Flat,
                         ::testing::Values(FlatCase{0, 3}, FlatCase{1, 2}, FlatCase{2, 1}, FlatCase{3, 0}),
                         [](const auto &info) {
                             return "Low" + std::to_string(info.param.lowType) + "High" + std::to_string(info.param.highType);
                         });

// Holding the flat button resets all 27 parameters to their defaults once a second; releasing it
// stops that, and one Undo restores the state from before the press.
TEST_F(EQ733Window, HoldingFlatResetsToTheDefaultsUndoneInOneStep)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    setAwayFromDefaults();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<int> before = all();
    std::vector<int> defaults;
    for (int n = 1; n <= kParams; ++n)
        defaults.push_back(defaultParam(n));
    // Without this check, a reset to the defaults could not be told apart from the window doing
    // nothing.
    ASSERT_NE(before, defaults);
    auto *flat = get<COnOffButton>("flatToggle");
    QTest::mousePress(flat, Qt::LeftButton);
    EXPECT_TRUE(flatTimer()->isActive());
    EXPECT_EQ(flatTimer()->interval(), 1000);
    // The timeout is five times the 1000 ms interval, leaving room for the first tick and the
    // console round trip.
    ASSERT_TRUE(waitFor([&] { return all() == defaults; }, 5000));
    QTest::mouseRelease(flat, Qt::LeftButton);
    EXPECT_FALSE(flatTimer()->isActive());
    // The single undo also covers the default reset, even though it came from a timer rather than
    // a click.
    ASSERT_EQ(api().MAPI_performUndoRedo(true), S_OK);
    EXPECT_TRUE(waitFor([&] { return all() == before; }));
}

// The flat timer runs only while the button is held: releasing it over the button, releasing it
// away from the button, hiding the window and closing it all stop it.
enum class Ending { ReleaseOver, ReleaseOff, Hide, Close };

// Gives each ending a readable test name. The trailing return only satisfies the compiler for
// values outside the enum.
const char *endingName(Ending e)
{
    switch (e) {
    case Ending::ReleaseOver: return "ReleaseOver";
    case Ending::ReleaseOff: return "ReleaseOff";
    case Ending::Hide: return "Hide";
    case Ending::Close: return "Close";
    }
    return "";
}

class EQ733FlatTimer : public EQ733Window, public ::testing::WithParamInterface<Ending>
{
};

TEST_P(EQ733FlatTimer, StopsWhenTheButtonIsNoLongerHeld)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    auto *flat = get<COnOffButton>("flatToggle");
    // QPointer turns null if closing the window deletes the timer, so the final check then passes
    // instead of touching freed memory.
    const QPointer<QTimer> timer = flatTimer();
    QTest::mousePress(flat, Qt::LeftButton);
    ASSERT_TRUE(timer->isActive());
    switch (GetParam()) {
    case Ending::ReleaseOver:
        QTest::mouseRelease(flat, Qt::LeftButton);
        break;
    case Ending::ReleaseOff:
        // Releasing at (-20, -20), outside the button, checks that the timer stops even when the
        // release does not count as a click.
        QTest::mouseRelease(flat, Qt::LeftButton, {}, QPoint(-20, -20));
        break;
    case Ending::Hide:
        w->hide();
        break;
    case Ending::Close:
        w->close();
        break;
    }
    EXPECT_TRUE(!timer || !timer->isActive());
}

INSTANTIATE_TEST_SUITE_P(Endings, EQ733FlatTimer,
                         ::testing::Values(Ending::ReleaseOver, Ending::ReleaseOff, Ending::Hide, Ending::Close),
                         [](const auto &info) { return std::string(endingName(info.param)); });

// The close bar folds the graph section away only from inside its hot spot; folding twice from
// outside moves the bar once.
TEST_F(EQ733Window, TheCloseBarFoldsTheGraphAway)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    auto *bar = get<CHotspotLabel>("closeBarLabel");
    auto *background = get<QFrame>("backGround");
    // Checks one fold state. Height 208 when collapsed and 400 when open, with the bar always in
    // the bottom 20 pixels and the frame following the window height.
    const auto folded = [&](bool collapsed) {
        const int height = collapsed ? 208 : 400;
        EXPECT_EQ(w->size(), QSize(530, height));
        EXPECT_EQ(w->minimumSize(), w->maximumSize());
        EXPECT_EQ(bar->y(), height - 20);
        EXPECT_EQ(background->height(), height);
        for (const char *name : {"VEQGraphBG", "zoomInButton", "zoomOutButton"})
            EXPECT_EQ(get(name)->isVisible(), !collapsed) << name;
    };
    // x 100 and x 340 both lie outside the hot spot (200 to 327), so neither click folds the
    // graph.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(340, 10));
    folded(false);
    // x 260 is inside the hot spot, so each click here toggles the fold.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(260, 10));
    folded(true);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(260, 10));
    folded(false);
    // Setting the collapsed state twice must leave the same layout as setting it once; the bar
    // must not move up a second time.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(QMetaObject::invokeMethod(w, "setBarStatus", Q_ARG(bool, true)));
    folded(true);
    ASSERT_TRUE(QMetaObject::invokeMethod(w, "setBarStatus", Q_ARG(bool, false)));
    folded(false);
}

// The type switch flips the drive/clean type through the LED; the LED flips it too.
TEST_F(EQ733Window, TheTypeSwitchFlipsTheType)
{
    prepare();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(setParam(kType, 1), S_OK);
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    auto *led = get<COnOffButton>("driveCleanToggle");
    ASSERT_TRUE(waitFor([&] { return led->isChecked(); }));
    auto *type = get<COnOffButton>("typeToggle");
    for (int expected : {0, 1, 0}) {
        // Each click flips the type, and the LED must follow the new value: 1 → 0 → 1 → 0.
        click(type);
        ASSERT_TRUE(waitFor([&] { return param(kType) == expected && led->isChecked() == (expected != 0); }))
            << "expected " << expected;
    }
    // The LED is bound to the same parameter, so clicking it moves the type from 0 back to 1.
    click(led);
    EXPECT_TRUE(waitFor([&] { return param(kType) == 1; }));
}

// The zoom buttons change the graph's level axis.
TEST_F(EQ733Window, TheZoomButtonsZoomTheGraph)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    auto *graph = get<CVEQGraph>("VEQGraphBG");
    const double top = graph->topLevel();
    // Press and release are sent separately because the zoom buttons are not checkable and act on
    // the press/release pair.
    QTest::mousePress(get<COnOffButton>("zoomInButton"), Qt::LeftButton);
    QTest::mouseRelease(get<COnOffButton>("zoomInButton"), Qt::LeftButton);
    EXPECT_LT(graph->topLevel(), top);
    QTest::mousePress(get<COnOffButton>("zoomOutButton"), Qt::LeftButton);
    QTest::mouseRelease(get<COnOffButton>("zoomOutButton"), Qt::LeftButton);
    // One zoom out after one zoom in must return exactly to the starting top level.
    EXPECT_EQ(graph->topLevel(), top);
}

// Every picture the form names is in the collection with its control's frame size, and so are the
// graph's default pointer and the two further pictures.
TEST(EQ733Images, CollectionHoldsEveryImageTheFormNames)
{
    // Each strip names a picture, its single frame size and its frame count, as expected in the
    // collection manifest.
    std::vector<Strip> strips = {
        {"kalo_eq733_VEQBack.png", {530, 400}, 1},          {"kalo_eq733_VEQVo_LC.png", {45, 43}, 4},
        {"kalo_eq733_VEQVo_HC.png", {45, 43}, 4},           {"kalo_eq733_VEQVo_G1.png", {43, 42}, 52},
        {"kalo_eq733_VEQVo_G6.png", {43, 42}, 52},          {"kalo_eq733_VEQVolumeDial.png", {43, 43}, 51},
        {"kalo_eq733_VEQLevelMeter_L.png", {11, 75}, 12},   {"kalo_eq733_VEQLevelMeter_R.png", {11, 75}, 12},
        {"kalo_eq733_VEQTypeSWOn.png", {32, 19}, 2},        {"kalo_eq733_VEQTypeLEDOn.png", {64, 29}, 2},
        {"kalo_eq733_VEQFlatSWOn.png", {18, 18}, 2},        {"kalo_eq733_VEQGraphbackground.png", {512, 179}, 1},
        {"kalo_eq733_veqClosedBar.png", {530, 20}, 1},      {"kalo_eq733_VEQZoomInOff.png", {21, 11}, 2},
        {"kalo_eq733_VEQZoomOutOff.png", {21, 11}, 2},      {"kalo_eq733_VEQPointer.png", {5, 60}, 1},
        {"kalo_eq733_VEQVo_G1Disabled.png", {43, 42}, 1},   {"kalo_eq733_VEQVo_Q.png", {35, 35}, 51}};
    // The Q pictures for bands 2 to 5 are added here, beside the plain-named Q picture above.
    // Gains 2 to 5 use 51 frames, while G1 and G6 use 52.
    for (int b = 2; b <= 5; ++b) {
        strips.push_back({numbered("kalo_eq733_VEQVo_Q", b, ".png"), {35, 35}, 51});
        strips.push_back({numbered("kalo_eq733_VEQVo_G", b, ".png"), {43, 42}, 51});
    }
    for (int b = 1; b <= 6; ++b)
        strips.push_back({numbered("kalo_eq733_VEQVo_F", b, ".png"), {35, 35}, 51});
    // The six band switch pictures differ by colour in their names and have 4 frames each.
    for (const char *sw : {"1red", "2orange", "3yellow", "4green", "5blue", "6purple"})
        strips.push_back({keep(QByteArray("kalo_eq733_VEQsw") + sw + "Off.png"), {23, 23}, 4});
    // 18 listed strips, 8 from the Q/G loop, 6 frequency dials and 6 switches make 38. The
    // manifest check must report the same number.
    ASSERT_EQ(strips.size(), 38u);
    EXPECT_EQ(expectStrips(kalotest::qpath("KALO_EQ733_MANIFEST"), strips).size(), 38);
}

} // namespace
