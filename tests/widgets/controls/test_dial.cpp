// The dial: frames for values, the unset and degenerate ranges, dragging, keys, wheel, binding, texts and the tip.
#include "controlfixture.h"

#include "memapi/ieditorextensions.h"
#include "widgets/controls/cdial.h"

#include <QtGui/QWheelEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>
#include <memory>

using namespace controltest;

namespace {

// One frame of the knob image; polish sizes the dial to exactly this.
const QSize kFrame(60, 60);

// A dial drawn from a one-column strip of `rows` frames of 60 × 60.
void giveImage(CDial &dial, int rows, int columns = 1)
{
    // Columns become image categories and rows become sub-images. The combined image is set last,
    // after both counts.
    dial.setnImageCategories(columns);
    dial.setnSubImages(rows);
    dial.setCombinedImage(gridImage(columns, rows, kFrame));
}

// The row the dial draws now, read from its pixels (column `column`).
int drawnRow(CDial &dial, int rows, int column = 0)
{
    // The centre pixel (30, 30) identifies the drawn frame, since each grid cell has its own
    // colour. -1 means no row of that column matched, as when nothing is drawn.
    const QColor got = pixelOf(dial, {30, 30});
    for (int r = 0; r < rows; ++r)
        if (got == cellColour(column, r))
            return r;
    return -1;
}

// A point at knob angle `degrees` (0 straight up, clockwise) and `radius` from the dial's centre.
QPoint atAngle(const CDial &dial, double degrees, double radius = 20.0)
{
    // Degrees become radians through acos(-1) = π. y is negated because screen y grows downward:
    // 0° at radius 20 lands 20 pixels above the centre, and 90° lands 20 pixels to its right.
    const double a = degrees * std::acos(-1.0) / 180.0;
    return QPoint(dial.width() / 2, dial.height() / 2)
           + QPoint(int(std::lround(radius * std::sin(a))), int(std::lround(-radius * std::cos(a))));
}

// --- frames ----------------------------------------------------------------------------------------

struct FrameCase
{
    // `name` labels the case; `row` is the frame expected for `value` given the number of rows,
    // the disabled row, the inversion and the range.
    const char *name;
    int rows;
    int disabledRow;
    bool inverted;
    int minimum;
    int maximum;
    int value;
    int row;
};

// Lets gtest print the case name in failure messages instead of the struct's raw bytes.
void PrintTo(const FrameCase &c, std::ostream *os) { *os << c.name; }

class DialFrames : public ::testing::TestWithParam<FrameCase>
{
};

// Polish must size the dial to one frame, and the reported currentIndex and the pixels actually
// drawn must agree on the row.
TEST_P(DialFrames, TheValueChoosesTheRow)
{
    const FrameCase &c = GetParam();
    CDial dial;
    giveImage(dial, c.rows);
    dial.setdisabledImageIndex(c.disabledRow);
    dial.setInverted(c.inverted);
    dial.setRange(c.minimum, c.maximum);
    dial.setValue(c.value);
    dial.ensurePolished();
    EXPECT_EQ(dial.size(), kFrame);
    EXPECT_EQ(dial.currentIndex(), c.row);
    EXPECT_EQ(drawnRow(dial, c.rows), c.row);
}

// With ten plain rows, 99 of 0–100 already gives row 9, and 0 in a range of ±2,000,000,000 gives
// row 5, the middle. A disabled row 0 moves the values to rows 1–9. With 62 inverted rows and row
// 61 disabled, the values run from row 60 at the minimum down to row 0 at the maximum. Equal
// limits show row 0, or the last row when inverted.
INSTANTIATE_TEST_SUITE_P(
    Rows, DialFrames,
    ::testing::Values(
        // The effect and surround windows' knobs: 62 rows, the last one disabled, inverted.
        FrameCase{"InvertedMinimumShowsRow60", 62, 61, true, 0, 127, 0, 60},
        FrameCase{"InvertedMaximumShowsRow0", 62, 61, true, 0, 127, 127, 0},
        FrameCase{"PlainMinimumShowsRow0", 10, -1, false, 0, 100, 0, 0},
        FrameCase{"PlainMaximumShowsTheLastRow", 10, -1, false, 0, 100, 100, 9},
        FrameCase{"OneBelowTheMaximumAlreadyShowsTheLastRow", 10, -1, false, 0, 100, 99, 9},
        FrameCase{"DisabledRow0ValuesStartAtRow1", 10, 0, false, 0, 90, 0, 1},
        FrameCase{"DisabledRow0MaximumShowsTheLastRow", 10, 0, false, 0, 90, 90, 9},
        // A range wider than int: computed in 64 bits.
        FrameCase{"WideRangeMaximum", 10, -1, false, -2000000000, 2000000000, 2000000000, 9},
        FrameCase{"WideRangeMiddle", 10, -1, false, -2000000000, 2000000000, 0, 5},
        FrameCase{"EqualLimitsShowTheMinimumRow", 10, -1, false, 5, 5, 5, 0},
        FrameCase{"EqualLimitsInverted", 10, -1, true, 5, 5, 5, 9}),
    [](const auto &info) { return std::string(info.param.name); });

// Once disabled, the dial draws the disabled row 61 whatever its value, here 40.
TEST(Dial, DisablingShowsTheDisabledRow)
{
    CDial dial;
    giveImage(dial, 62);
    dial.setdisabledImageIndex(61);
    dial.setInverted(true);
    dial.setRange(0, 127);
    dial.setValue(40);
    dial.setEnabled(false);
    EXPECT_EQ(drawnRow(dial, 62), 61);
}

// Without a range, the limits hold the unset markers, and any value, even kUnsetMaximum, draws row
// 0. setRange ends the unset state.
TEST(Dial, AnUnsetRangeShowsTheMinimumFrameWhateverTheValue)
{
    CDial dial;
    giveImage(dial, 10);
    EXPECT_FALSE(dial.rangeIsSet());
    EXPECT_EQ(dial.minimum(), CDial::kUnsetMinimum);
    EXPECT_EQ(dial.maximum(), CDial::kUnsetMaximum);
    EXPECT_EQ(dial.value(), CDial::kUnsetMinimum);
    dial.setValue(CDial::kUnsetMaximum); // the marker span does not fit an int
    EXPECT_EQ(dial.currentIndex(), 0);
    EXPECT_EQ(drawnRow(dial, 10), 0);
    dial.setRange(0, 100);
    EXPECT_TRUE(dial.rangeIsSet());
}

// With two columns, polish chooses none, so setCurrentImage picks column 1 and the value 2 is
// drawn from it. Index 2 is ignored. A category count of 9 is stored as 9 mod 8 = 1.
TEST(Dial, TheCurrentCategoryPicksTheColumn)
{
    CDial dial;
    giveImage(dial, 4, 2);
    dial.setRange(0, 3);
    dial.setValue(2);
    EXPECT_EQ(dial.currentCategory(), -1); // several columns: none chosen by polish
    dial.setCurrentImage(1);
    EXPECT_EQ(drawnRow(dial, 4, 1), 2);
    dial.setCurrentImage(2); // beyond the columns: ignored
    EXPECT_EQ(dial.currentCategory(), 1);
    dial.setnImageCategories(9); // stored modulo 8
    EXPECT_EQ(dial.nImageCategories(), 1);
}

// The hint is 40 × 30 without an image. With an image it is the whole strip, 60 × 300 for five
// 60-pixel rows. Polish still shrinks a 10 × 10 dial to one frame and makes the single column
// current.
TEST(Dial, SizeHintAndPolish)
{
    CDial dial;
    EXPECT_EQ(dial.sizeHint(), QSize(40, 30));
    giveImage(dial, 5);
    EXPECT_EQ(dial.sizeHint(), QSize(60, 300));
    dial.resize(10, 10);
    dial.ensurePolished();
    EXPECT_EQ(dial.size(), kFrame);
    EXPECT_EQ(dial.currentCategory(), 0); // a single column is current after polish
}

// --- mouse -----------------------------------------------------------------------------------------

class DialMouse : public ::testing::Test
{
protected:
    // The range 0–270 over the knob's turn from −135° to 135° gives one unit per degree, so 135
    // points straight up and a 45° turn adds 45.
    void SetUp() override
    {
        giveImage(dial, 10);
        dial.setRange(0, 270);
        dial.setValue(135); // the pointer straight up
        dial.show();
    }
    CDial dial;
    // The spies are declared after the dial because members are built in declaration order, so
    // they attach to a dial that already exists.
    QSignalSpy pressed{&dial, &CDial::dialPressed};
    QSignalSpy moved{&dial, &CDial::dialMoved};
    QSignalSpy released{&dial, &CDial::dialReleased};
};

// A click at 90° without a move leaves the value at 135. dialPressed must come before
// dialReleased, and no dialMoved is emitted.
TEST_F(DialMouse, AClickWithoutMovingChangesNothing)
{
    QList<const char *> order;
    QObject::connect(&dial, &CDial::dialPressed, [&] { order.append("pressed"); });
    QObject::connect(&dial, &CDial::dialReleased, [&] { order.append("released"); });
    QTest::mouseClick(&dial, Qt::LeftButton, Qt::NoModifier, atAngle(dial, 90));
    EXPECT_EQ(dial.value(), 135);
    EXPECT_EQ(order, (QList<const char *>{"pressed", "released"}));
    EXPECT_EQ(moved.count(), 0);
}

// Moving from 0° to 45° gives 135 + 45 = 180. Moving back to 0° at radius 25 gives 135 again, so
// only the angle counts. dialPressed fires twice, once on the press and once when the drag starts.
TEST_F(DialMouse, ThePointerFollowsTheSweptAngle)
{
    QTest::mousePress(&dial, Qt::LeftButton, Qt::NoModifier, atAngle(dial, 0));
    QTest::mouseMove(&dial, atAngle(dial, 45));
    EXPECT_EQ(dial.value(), 180);
    QTest::mouseMove(&dial, atAngle(dial, 0, 25)); // back, at another radius
    EXPECT_EQ(dial.value(), 135);
    QTest::mouseRelease(&dial, Qt::LeftButton, Qt::NoModifier, atAngle(dial, 0, 25));
    EXPECT_EQ(pressed.count(), 2); // on the press and again when the drag begins
    EXPECT_EQ(moved.count(), 2);
    EXPECT_EQ(moved.last().at(0).toInt(), 135);
    EXPECT_EQ(released.count(), 1);
}

// A jump from 0° to 150° exceeds 135°, so the dial ignores the move and keeps 135.
TEST_F(DialMouse, ASweepOfMoreThan135DegreesLeavesTheKnob)
{
    QTest::mousePress(&dial, Qt::LeftButton, Qt::NoModifier, atAngle(dial, 0));
    QTest::mouseMove(&dial, atAngle(dial, 150));
    EXPECT_EQ(dial.value(), 135);
    QTest::mouseRelease(&dial, Qt::LeftButton, Qt::NoModifier, atAngle(dial, 150));
}

// Steps of 30° each stay under that limit. The full 180° turn would reach 135 + 180 = 315, but the
// value stops at the maximum 270.
TEST_F(DialMouse, TheStopsHoldTheKnob)
{
    QTest::mousePress(&dial, Qt::LeftButton, Qt::NoModifier, atAngle(dial, 0));
    for (int a = 30; a <= 180; a += 30)
        QTest::mouseMove(&dial, atAngle(dial, a));
    EXPECT_EQ(dial.value(), 270);
    QTest::mouseRelease(&dial, Qt::LeftButton, Qt::NoModifier, atAngle(dial, 180));
}

// Shift with the left button, and the plain right button, both leave the value at 135 and emit no
// dialPressed.
TEST_F(DialMouse, ModifiedAndOtherButtonsAreNotTheDials)
{
    QTest::mousePress(&dial, Qt::LeftButton, Qt::ShiftModifier, atAngle(dial, 0));
    QTest::mouseMove(&dial, atAngle(dial, 45));
    QTest::mouseRelease(&dial, Qt::LeftButton, Qt::ShiftModifier, atAngle(dial, 45));
    QTest::mousePress(&dial, Qt::RightButton, Qt::NoModifier, atAngle(dial, 0));
    QTest::mouseMove(&dial, atAngle(dial, 45));
    QTest::mouseRelease(&dial, Qt::RightButton, Qt::NoModifier, atAngle(dial, 45));
    EXPECT_EQ(dial.value(), 135);
    EXPECT_EQ(pressed.count(), 0);
}

// A drag over a range wider than int turns by the swept angle: to the top is the middle.
TEST_F(DialMouse, AWideRangeIsTurnedIn64Bits)
{
    // The span of 4,000,000,000 does not fit an int. From −2,000,000,000 at −135°, the 135° sweep
    // to the top is half the span, which gives 0.
    dial.setRange(-2000000000, 2000000000);
    dial.setValue(-2000000000);
    QTest::mousePress(&dial, Qt::LeftButton, Qt::NoModifier, atAngle(dial, -135));
    QTest::mouseMove(&dial, atAngle(dial, -90));
    QTest::mouseMove(&dial, atAngle(dial, 0));
    EXPECT_EQ(dial.value(), 0);
    QTest::mouseRelease(&dial, Qt::LeftButton, Qt::NoModifier, atAngle(dial, 0));
}

TEST_F(DialMouse, EqualLimitsNeitherDivideByZeroNorMove)
{
    // With limits 7 and 7 the span is zero; a drag must leave the value 7 and frame 0.
    dial.setRange(7, 7);
    QTest::mousePress(&dial, Qt::LeftButton, Qt::NoModifier, atAngle(dial, -135));
    QTest::mouseMove(&dial, atAngle(dial, -90));
    QTest::mouseRelease(&dial, Qt::LeftButton, Qt::NoModifier, atAngle(dial, -90));
    EXPECT_EQ(dial.value(), 7);
    EXPECT_EQ(dial.currentIndex(), 0);
}

// Before a range is set, a drag keeps the value at kUnsetMinimum.
TEST(Dial, ADragBeforeTheRangeIsSetDoesNotTurnIt)
{
    CDial dial;
    giveImage(dial, 10);
    dial.show();
    QTest::mousePress(&dial, Qt::LeftButton, Qt::NoModifier, atAngle(dial, -135));
    QTest::mouseMove(&dial, atAngle(dial, -90));
    QTest::mouseMove(&dial, atAngle(dial, 0));
    QTest::mouseRelease(&dial, Qt::LeftButton, Qt::NoModifier, atAngle(dial, 0));
    EXPECT_EQ(dial.value(), CDial::kUnsetMinimum);
}

// --- wheel -----------------------------------------------------------------------------------------

// An editor window: the window a wheel turn gives the keyboard focus to.
class Editor : public QWidget, public IEditorExtensions
{
public:
    // Strong focus lets the editor take the keyboard focus the wheel test expects. Its extension
    // methods only return fixed results.
    Editor() { setFocusPolicy(Qt::StrongFocus); }
    HRes EX_postInitialize(IMemAPI *) override { return S_OK; }
    HRes EX_execute() override { return E_NOTIMPL; }
    HRes EX_module(IGenericEditorPluginInterface **) override { return E_NOTIMPL; }
    HRes ppd_save(QVariant *) override { return S_OK; }
    HRes ppd_load(const QVariant *) override { return S_OK; }
};

void turnWheel(QWidget &widget, int delta, QPoint at = {5, 5})
{
    // angleDelta is (0, delta) in eighths of a degree, so 120 is one standard notch. sendEvent
    // delivers the event synchronously, before the next check.
    QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &event);
}

// At 100, a notch up stays at the maximum. −240 is two notches down, taking 100 to 98. −60 is
// under a notch and changes nothing. A turn at (100, 100), outside the 60-pixel dial, is ignored.
// The editor must end up holding the focus.
TEST(Dial, TheWheelStepsOncePerNotchAndStopsAtTheLimits)
{
    Editor editor;
    auto *dial = new CDial(&editor);
    giveImage(*dial, 10);
    dial->setRange(0, 100);
    dial->setValue(100);
    editor.show();
    turnWheel(*dial, 120);
    EXPECT_EQ(dial->value(), 100);
    turnWheel(*dial, -240);
    EXPECT_EQ(dial->value(), 98);
    turnWheel(*dial, -60); // less than a notch
    EXPECT_EQ(dial->value(), 98);
    turnWheel(*dial, 120, QPoint(100, 100)); // outside the dial
    EXPECT_EQ(dial->value(), 98);
    EXPECT_EQ(editor.focusWidget(), &editor);
}

// --- bound to the console memory API ---------------------------------------------------------------

constexpr short kDelay = Lib::kMixDelay;
// The mix delay's delay time and the input fader: the two parameters the bound tests seed, bind
// and check.
constexpr short kDelayTime = Lib::P_kMixDelay::kDelayTime;
constexpr short kFader = Lib::kInputFader;
constexpr short kFaderParam = Lib::P_kInputFader::kFader;

class BoundDial : public ControlFixture
{
protected:
    // The window is held by a unique_ptr so that TearDown can delete it, and the dial with it,
    // before the fixture's own teardown.
    void SetUp() override
    {
        ControlFixture::SetUp();
        windowOwner = std::make_unique<QWidget>();
        dial = new CDial(&window());
        giveImage(*dial, 10);
        dial->setTableId(-10); // "%d"
    }
    void bind(const char *address, int strip)
    {
        dial->setNamedAddress(QString::fromUtf8(address));
        // The window, not the dial, is assigned to the strip. processEvents then runs any calls
        // the assignment posted.
        ASSERT_EQ(api().MAPI_assignServer(&window(), strip), S_OK);
        QCoreApplication::processEvents();
    }
    // kPostNone stores the value without posting a change, which lets a test seed memory before
    // binding.
    HRes setQuietly(short e, short p, short c, int v) { return api().MAPI_setIndParam(e, p, c, v, 0, IMemAPI::kPostNone); }

    // The controls go before the memory API does.
    void TearDown() override
    {
        windowOwner.reset();
        ControlFixture::TearDown();
    }
    QWidget &window() { return *windowOwner; }

    std::unique_ptr<QWidget> windowOwner;
    CDial *dial = nullptr;
};

// Binding reads the range 0–28800 and the value 4800 from memory and emits both text and value,
// while the stored 4800 is left as it was.
TEST_F(BoundDial, TheAssignmentGivesRangeValueAndTextWithoutWriting)
{
    ASSERT_EQ(setQuietly(kDelay, kDelayTime, 3, 4800), S_OK);
    QSignalSpy texts(dial, &CDial::textualValueChange);
    QSignalSpy values(dial, &CDial::memoryAPIValueChange);
    bind("FEkMixDelay/kDelayTime", 3);
    EXPECT_TRUE(dial->rangeIsSet());
    EXPECT_EQ(dial->minimum(), 0);
    EXPECT_EQ(dial->maximum(), 28800);
    EXPECT_EQ(dial->value(), 4800);
    ASSERT_GE(texts.count(), 1);
    EXPECT_EQ(texts.last().at(0).toString(), u"4800"_qs);
    EXPECT_EQ(values.last().at(0).toInt(), 4800);
    EXPECT_EQ(value(kDelay, kDelayTime, 3), 4800);
}

// A text asked for while signals are blocked is posted instead of emitted. Once signals are
// unblocked, the posted call emits exactly one text.
TEST_F(BoundDial, ATextWantedWhileSignalsAreBlockedArrivesOnceThePostedCallRuns)
{
    bind("FEkMixDelay/kDelayTime", 1);
    QSignalSpy texts(dial, &CDial::textualValueChange);
    dial->blockSignals(true);
    dial->emitValueChanges(false);
    dial->blockSignals(false);
    EXPECT_EQ(texts.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(texts.count(), 1);

    // Still blocked when the posted call runs: dropped, not posted again and again.
    dial->blockSignals(true);
    // This time the posted call runs while signals are still blocked, so its text is dropped.
    // After unblocking, the count must stay at 1.
    dial->emitValueChanges(false);
    QCoreApplication::processEvents();
    dial->blockSignals(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(texts.count(), 1);
}

TEST_F(BoundDial, AUserChangeIsStoredAndAMemoryChangeIsShown)
{
    bind("FEkMixDelay/kDelayTime", 2);
    QSignalSpy texts(dial, &CDial::textualValueChange);
    // setValue writes memory at once and emits one text. A change made in memory arrives later,
    // hence the wait for the dial to show 2500.
    dial->setValue(1000);
    EXPECT_EQ(value(kDelay, kDelayTime, 2), 1000);
    ASSERT_EQ(texts.count(), 1);
    EXPECT_EQ(texts.last().at(0).toString(), u"1000"_qs);

    ASSERT_EQ(set(kDelay, kDelayTime, 2, 2500), S_OK);
    ASSERT_TRUE(waitFor([&] { return dial->value() == 2500; }));
    EXPECT_EQ(texts.last().at(0).toString(), u"2500"_qs);
}

struct KeyCase
{
    // `tableId` picks the stepping, `start` is the seeded value and `expected` the value after one
    // key press, both on the dial and in memory.
    const char *name;
    int tableId;
    Qt::Key key;
    int start;
    int expected;
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class DialKeys : public BoundDial, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(DialKeys, StepTheValue)
{
    const KeyCase &c = GetParam();
    // Table −7 steps in samples. At 48000 Hz a 100 ms step is 4800 samples, which is why the
    // frequency is checked first.
    ASSERT_EQ(api().MAPI_frequency(), 48000);
    ASSERT_EQ(setQuietly(kDelay, kDelayTime, 5, c.start), S_OK);
    dial->setTableId(c.tableId);
    bind("FEkMixDelay/kDelayTime", 5);
    ASSERT_EQ(dial->value(), c.start);
    QTest::keyClick(dial, c.key);
    EXPECT_EQ(dial->value(), c.expected);
    EXPECT_EQ(value(kDelay, kDelayTime, 5), c.expected);
}

// With table −7, the starts 4799 and 7300 are first brought to the nearest 4800 and 9600 and then
// stepped, giving 9600 and 4800. The page keys clamp at 0 and 28800. Table −10 steps by 1 per
// arrow and 10 per page, and Page Down from 5 stops at the minimum 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialKeys,
    ::testing::Values(KeyCase{"Samples100msUp", -7, Qt::Key_Up, 4800, 9600},
                      KeyCase{"Samples100msDown", -7, Qt::Key_Down, 4800, 0},
                      KeyCase{"SamplesRoundedFirstRight", -7, Qt::Key_Right, 4799, 9600},
                      KeyCase{"SamplesRoundedFirstLeft", -7, Qt::Key_Left, 7300, 4800},
                      KeyCase{"SamplesPageUpClamped", -7, Qt::Key_PageUp, 4800, 28800},
                      KeyCase{"SamplesPageDownClamped", -7, Qt::Key_PageDown, 28800, 0},
                      KeyCase{"PlainUp", -10, Qt::Key_Up, 10, 11},
                      KeyCase{"PlainLeft", -10, Qt::Key_Left, 10, 9},
                      KeyCase{"PlainPageUp", -10, Qt::Key_PageUp, 10, 20},
                      KeyCase{"PlainPageDownAtTheMinimum", -10, Qt::Key_PageDown, 5, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Without a memory API, table −7 leaves 4800 unchanged on Up, while table 0 steps it by 1.
TEST(Dial, SampleStepsNeedAMemoryApi)
{
    CDial dial;
    dial.setRange(0, 28800);
    dial.setValue(4800);
    dial.setTableId(-7);
    QTest::keyClick(&dial, Qt::Key_Up);
    EXPECT_EQ(dial.value(), 4800);
    dial.setTableId(0);
    QTest::keyClick(&dial, Qt::Key_Up);
    EXPECT_EQ(dial.value(), 4801);
}

// A Ctrl-click writes the parameter's default and a Ctrl+Shift-click writes 823, each as one undo
// step. A plain click adds a snapshot step recording the current 823 without changing the value.
TEST_F(BoundDial, CtrlClicksSetTheDefaultsAndPressesTakeSnapshots)
{
    ASSERT_EQ(setQuietly(kFader, kFaderParam, 4, 500), S_OK);
    bind("FEkInputFader/kFader", 4);
    window().show();
    const QPoint centre(30, 30);
    const qsizetype steps = undoCount();

    QTest::mouseClick(dial, Qt::LeftButton, Qt::ControlModifier, centre);
    EXPECT_EQ(value(kFader, kFaderParam, 4), defaultOf(kFader, kFaderParam, 4));
    EXPECT_EQ(dial->value(), defaultOf(kFader, kFaderParam, 4));
    EXPECT_EQ(undoCount(), steps + 1);

    QTest::mouseClick(dial, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, centre);
    EXPECT_EQ(value(kFader, kFaderParam, 4), 823);
    EXPECT_EQ(dial->value(), 823);
    EXPECT_EQ(undoCount(), steps + 2);

    QTest::mouseClick(dial, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(undoCount(), steps + 3);
    EXPECT_EQ(newestUndoRecords().value(0).value, 823);
    EXPECT_EQ(dial->value(), 823);
}

// With table −5, a typed 12.5 becomes 125 in both the dial and memory. The single undo step keeps
// the previous 500.
TEST_F(BoundDial, ATypedNumberIsConvertedStoredAndSnapshotted)
{
    ASSERT_EQ(setQuietly(kFader, kFaderParam, 4, 500), S_OK);
    bind("FEkInputFader/kFader", 4);
    dial->setTableId(-5);
    const qsizetype steps = undoCount();
    dial->acceptNum(12.5);
    EXPECT_EQ(dial->value(), 125);
    EXPECT_EQ(value(kFader, kFaderParam, 4), 125);
    ASSERT_EQ(undoCount(), steps + 1);
    EXPECT_EQ(newestUndoRecords().value(0).value, 500);
}

// In alternate mode, 0 reads "OFF" with altAddressMode(true), and 10 reads "ON" with false.
TEST_F(BoundDial, AlternateModeShowsOnAndOff)
{
    ASSERT_EQ(setQuietly(kDelay, kDelayTime, 6, 5), S_OK);
    bind("FEkMixDelay/kDelayTime", 6);
    QSignalSpy texts(dial, &CDial::textualValueChange);
    QSignalSpy atMinimum(dial, &CDial::altAddressMode);
    dial->changeAltAddressMode(true);
    dial->setValue(0);
    ASSERT_FALSE(texts.isEmpty());
    ASSERT_FALSE(atMinimum.isEmpty());
    EXPECT_EQ(texts.last().at(0).toString(), u"OFF"_qs);
    EXPECT_TRUE(atMinimum.last().at(0).toBool());
    dial->setValue(10);
    EXPECT_EQ(texts.last().at(0).toString(), u"ON"_qs);
    EXPECT_FALSE(atMinimum.last().at(0).toBool());

    // Leaving the mode re-emits the unchanged value's text at the next refresh.
    dial->changeAltAddressMode(false);
    dial->process(nullptr, TMemProxyBasic::kRefresh, 0);
    EXPECT_EQ(texts.last().at(0).toString(), u"10"_qs);
}

// The tip hangs off the window, not the dial. It starts hidden, showing 321 on a (255, 255, 60)
// background. It shows on enter, hides on leave, and is deleted when the number tip is turned off.
TEST_F(BoundDial, TheNumberTipShowsTheTextWhileTheMouseIsOver)
{
    ASSERT_EQ(setQuietly(kDelay, kDelayTime, 7, 321), S_OK);
    bind("FEkMixDelay/kDelayTime", 7);
    dial->setNumberToolTip(true);
    CDialTip *tip = dial->tip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->parentWidget(), &window());
    EXPECT_EQ(tip->text(), u"321"_qs);
    EXPECT_TRUE(tip->isHidden());
    EXPECT_EQ(tip->palette().color(QPalette::Window), QColor(255, 255, 60));
    window().show();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), dial->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(dial, &enter);
    EXPECT_TRUE(tip->isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(dial, &leave);
    EXPECT_FALSE(tip->isVisible());
    QPointer<CDialTip> guard(tip);
    dial->setNumberToolTip(false);
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(dial->numberToolTip());
}

// On channel 30 the dial hides itself. With auto-hide disabled, a rebind to channel 31 leaves it
// shown.
TEST_F(BoundDial, UnmatchedDialsAreHidden)
{
    window().show();
    bind("FEkMixDelay/kDelayTime", 30); // the mix delay has 24 channels
    EXPECT_TRUE(dial->isHidden());
    dial->setDisableAutoHide(true);
    dial->show();
    ASSERT_EQ(api().MAPI_assignServer(&window(), 31), S_OK);
    EXPECT_FALSE(dial->isHidden());
}

} // namespace
