// The text slider: drags by range, click stepping and cursors, texts and units, pages of 100 ms, typed numbers, keys, wheel.
#include "controls2fixture.h"

#include "utilities/cnumedit.h"
#include "widgets/controls/ctextslider.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

using namespace controltest;

namespace {

// A plain 16-bit parameter without procedures: room for sample counts of 100 ms pages.
constexpr short kTempo = Lib::kSetupDelayFunc;
// kDelayFuncTempo serves as a plain stored value; the page tests put sample counts in it.
constexpr short kTempoParam = Lib::P_kSetupDelayFunc::kDelayFuncTempo;

class TextSlider : public WindowFixture
{
protected:
    // The slider is 40 × 20 at (10, 10); the tests' points are in its own coordinates, so y 10 is
    // the middle and a smaller y the upper half.
    void SetUp() override
    {
        WindowFixture::SetUp();
        window.resize(200, 100);
        slider = new CTextSlider(&window, "slider");
        slider->setGeometry(10, 10, 40, 20);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The parameter is set before binding so the slider starts from that value, which the assert
    // confirms.
    void bindTempo(int start)
    {
        ASSERT_EQ(set(kTempo, kTempoParam, 0, start), S_OK);
        bindDirectly(*slider, api(), kTempo, kTempoParam, 0);
        ASSERT_EQ(slider->value(), start);
    }
    // Moves the pointer with the left button held.
    void dragTo(int y)
    {
        // The move carries LeftButton among its buttons, so the slider sees a held drag; the
        // global position is mapped to match.
        QMouseEvent move(QEvent::MouseMove, QPointF(20, y), slider->mapToGlobal(QPointF(20, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
    }

    CTextSlider *slider = nullptr;
};

// --- dragging -----------------------------------------------------------------------------------------

struct DragCase
{
    const char *name;
    int minimum, maximum, start;
    bool shift;
    int up; // pixels moved upward
    int expected;
};

void PrintTo(const DragCase &c, std::ostream *os) { *os << c.name; }

class TextSliderDrag : public TextSlider, public ::testing::WithParamInterface<DragCase>
{
};

// One step per two pixels upward; the cases show a step of 100 for a span of 1000 or more, 10 for
// 127 … 999, 1 for 126 or less, and 1 with Shift. A single pixel moves nothing, a downward move
// steps down, and the result clamps to the range.
TEST_P(TextSliderDrag, StepsByPixelsScaledByTheRange)
{
    const DragCase &c = GetParam();
    slider->setRange(c.minimum, c.maximum);
    slider->setValue(c.start);
    QSignalSpy pressed(slider, &CTextSlider::dialPressed);
    QSignalSpy moved(slider, &CTextSlider::dialMoved);
    QSignalSpy released(slider, &CTextSlider::dialReleased);
    QTest::mousePress(slider, Qt::LeftButton, c.shift ? Qt::ShiftModifier : Qt::NoModifier, QPoint(20, 10));
    // A press alone leaves the value unchanged.
    EXPECT_EQ(slider->value(), c.start);
    dragTo(10 - c.up);
    EXPECT_EQ(slider->value(), c.expected);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(20, 10 - c.up));
    EXPECT_EQ(slider->value(), c.expected);
    EXPECT_EQ(pressed.count(), 1);
    // Exactly one of each signal: the single move emits one dialMoved.
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(released.count(), 1);
    EXPECT_FALSE(slider->isDragging());
}

// TenBitsTwoPixelsUp: 2 pixels = 1 step of 100, 500 → 600; Range100: 6 pixels = 3 steps of 1, 50 →
// 53; TenBitsToTheEnd: 1000 + 100 clamps to 1023.
INSTANTIATE_TEST_SUITE_P(
    Drag, TextSliderDrag,
    ::testing::Values(DragCase{"TenBitsTwoPixelsUp", 0, 1023, 500, false, 2, 600},
                      DragCase{"TenBitsTwoPixelsDown", 0, 1023, 500, false, -2, 400},
                      DragCase{"TenBitsWithShift", 0, 1023, 500, true, 2, 501},
                      DragCase{"TenBitsOnePixel", 0, 1023, 500, false, 1, 500},
                      DragCase{"TenBitsToTheEnd", 0, 1023, 1000, false, 4, 1023},
                      DragCase{"Range127", 0, 127, 50, false, 2, 60},
                      DragCase{"Range999", 0, 999, 50, false, 2, 60},
                      DragCase{"Range1000", 0, 1000, 50, false, 2, 150},
                      DragCase{"Range126", 0, 126, 50, false, 2, 51},
                      DragCase{"Range100", 0, 100, 50, false, 6, 53},
                      DragCase{"Range100WithShift", 0, 100, 50, true, 2, 51},
                      DragCase{"UnsetRange", int(0xDEADBEAFu), 0x7EADBEEF, 0, false, 2, 100}),
    [](const auto &info) { return std::string(info.param.name); });

struct ClickCase
{
    const char *name;
    bool clickStepping;
    int y;
    int expected;
};

void PrintTo(const ClickCase &c, std::ostream *os) { *os << c.name; }

class TextSliderClick : public TextSlider, public ::testing::WithParamInterface<ClickCase>
{
};

// In the 20-pixel-high slider a click in the upper half (y 3) steps up one and in the lower half
// (y 17) down one, only with click stepping on.
TEST_P(TextSliderClick, StepsOneLineTowardTheHalfClicked)
{
    const ClickCase &c = GetParam();
    slider->setRange(0, 100);
    slider->setValue(50);
    slider->setClickStepping(c.clickStepping);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(20, c.y));
    EXPECT_EQ(slider->value(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Click, TextSliderClick,
                         ::testing::Values(ClickCase{"UpperHalf", true, 3, 51}, ClickCase{"LowerHalf", true, 17, 49},
                                           ClickCase{"UpperHalfWithoutStepping", false, 3, 50},
                                           ClickCase{"LowerHalfWithoutStepping", false, 17, 50}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TextSlider, AClickThatMovedDoesNotStep)
{
    slider->setRange(0, 100);
    slider->setValue(50);
    slider->setClickStepping(true);
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(20, 3));
    // The two-pixel drag already steps once down; because the pointer moved, the release must not
    // add a click step.
    dragTo(5);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(20, 5));
    EXPECT_EQ(slider->value(), 49); // two pixels down, no click step
}

TEST_F(TextSlider, TheCursorShowsWhichWayAClickSteps)
{
    // The cursor images are checked pixel by pixel: black outline, white fill, transparent
    // outside, with the hot spot in the middle.
    const QImage up = CTextSlider::upCursor().pixmap().toImage();
    const QImage down = CTextSlider::downCursor().pixmap().toImage();
    ASSERT_EQ(up.size(), QSize(16, 16));
    EXPECT_EQ(CTextSlider::upCursor().hotSpot(), QPoint(8, 8));
    EXPECT_EQ(up.pixelColor(7, 3), QColor(Qt::black));
    EXPECT_EQ(up.pixelColor(6, 3).alpha(), 0);
    EXPECT_EQ(up.pixelColor(6, 4), QColor(Qt::black));
    EXPECT_EQ(up.pixelColor(7, 4), QColor(Qt::white));
    EXPECT_EQ(up.pixelColor(3, 7), QColor(Qt::black));
    EXPECT_EQ(up.pixelColor(12, 7), QColor(Qt::black));
    EXPECT_EQ(up.pixelColor(7, 8).alpha(), 0);
    EXPECT_EQ(down.pixelColor(7, 12), QColor(Qt::black));
    EXPECT_EQ(down.pixelColor(3, 8), QColor(Qt::black));
    EXPECT_EQ(down.pixelColor(5, 9), QColor(Qt::white));
    EXPECT_EQ(down.pixelColor(7, 3).alpha(), 0);

    slider->setClickStepping(true);
    // Click stepping turns on mouse tracking, so a hover without buttons changes the cursor: the
    // lower half shows the down cursor, the upper half the up cursor.
    EXPECT_TRUE(slider->hasMouseTracking());
    QTest::mouseMove(slider, QPoint(20, 15));
    EXPECT_EQ(slider->cursor().pixmap().toImage(), down);
    QTest::mouseMove(slider, QPoint(20, 4));
    EXPECT_EQ(slider->cursor().pixmap().toImage(), up);
}

// --- texts --------------------------------------------------------------------------------------------

struct TextCase
{
    const char *name;
    const char *format;
    const char *unit;
    int divisor;
    const char *match; // null: none
    int value;
    const char *text;
};

void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class TextSliderTexts : public TextSlider, public ::testing::WithParamInterface<TextCase>
{
};

// The number is value / divisor printed with the format, and the unit follows unchanged even when
// it holds % signs; a format that is not one floating conversion falls back to one decimal, as the
// %d and two-conversion cases show: 125 / 10 → 12.5.
TEST_P(TextSliderTexts, FormatTheNumberAndAppendTheUnitAsItIs)
{
    const TextCase &c = GetParam();
    slider->setFormatLabel(QString::fromUtf8(c.format));
    slider->setValueLabel(QString::fromUtf8(c.unit));
    slider->setRangeDiv(c.divisor);
    if (c.match)
        slider->setMatchLabel(QString::fromUtf8(c.match));
    // The parameter starts at a value other than the case's, so the setValue below is a change.
    bindTempo(c.value == 0 ? 1 : 0);
    slider->setValue(c.value);
    // shownText and stringForValue must agree on the same value.
    EXPECT_EQ(slider->shownText(), QString::fromUtf8(c.text));
    QString direct;
    slider->stringForValue(c.value, direct);
    EXPECT_EQ(direct, QString::fromUtf8(c.text));
}

// Milliseconds: 1234 / 100 = 12.34, printed 12.3; the match label replaces the text only at the
// match value, which these cases leave at 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextSliderTexts,
    ::testing::Values(TextCase{"Milliseconds", "%0.1f", "ms", 100, nullptr, 1234, "12.3ms"},
                      TextCase{"Percent", "%1.0f", "%", 1, nullptr, 50, "50%"},
                      TextCase{"PercentOfFullScale", "%1.0f", "% FS", 1, nullptr, 50, "50% FS"},
                      TextCase{"PercentThenLetters", "%1.0f", "%s", 1, nullptr, 50, "50%s"},
                      TextCase{"EscapedPercentInTheFormat", "%0.1f%%", "", 10, nullptr, 125, "12.5%"},
                      TextCase{"DefaultDivisor", "%0.1f", " dB", 10, nullptr, 125, "12.5 dB"},
                      TextCase{"NotAFormatTakesTheDefault", "%d", "ms", 10, nullptr, 125, "12.5ms"},
                      TextCase{"TwoConversionsTakeTheDefault", "%0.1f %0.1f", "", 10, nullptr, 125, "12.5"},
                      TextCase{"MatchLabel", "%0.1f", "ms", 10, "OFF", 0, "OFF"},
                      TextCase{"MatchLabelOnlyForItsValue", "%0.1f", "ms", 10, "OFF", 10, "1.0ms"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TextSlider, TableTextsAndTheirMatchLabel)
{
    // Table −6 turns 125 into 1.25ms; with matchValue 0 the label none replaces the table text at
    // 0.
    slider->setUseTableId(true);
    slider->setTableId(-6);
    slider->setMatchLabel(QStringLiteral("none"));
    slider->setMatchValue(0);
    bindTempo(125);
    EXPECT_EQ(slider->shownText(), u"1.25ms"_qs);
    slider->setValue(0);
    EXPECT_EQ(slider->shownText(), u"none"_qs);
}

// Binding to a parameter that holds the slider's initial value shows that value's text at once.
TEST_F(TextSlider, AFirstValueEqualToTheInitialOneIsShown)
{
    slider->setFormatLabel(QStringLiteral("%0.1f"));
    slider->setValueLabel(QStringLiteral("ms"));
    slider->setRangeDiv(10);
    ASSERT_EQ(slider->value(), 0);
    ASSERT_TRUE(slider->shownText().isEmpty());
    // Binding to 0, equal to the slider's initial 0, still produces the text; no value change is
    // needed.
    bindTempo(0);
    EXPECT_EQ(slider->shownText(), u"0.0ms"_qs);
}

TEST_F(TextSlider, UnboundTheTextStaysUnlessALookupGivesIt)
{
    // Unbound, setValue does not rewrite a text set by hand; a lookup function returning true
    // supplies the text instead.
    slider->setValueText(QStringLiteral("kept"));
    slider->setValue(7);
    EXPECT_EQ(slider->shownText(), u"kept"_qs);
    slider->setLookupFunc([](QString &text, int value) {
        text = QStringLiteral("#%1").arg(value);
        return true;
    });
    slider->setValue(8);
    EXPECT_EQ(slider->shownText(), u"#8"_qs);
}

TEST_F(TextSlider, LabelSettersStoreWithoutRepainting)
{
    bindTempo(125);
    const QString before = slider->shownText();
    // setValueLabel only stores the unit; forceUpdate rebuilds the text with it, and 125 with the
    // default divisor and format reads 12.5.
    slider->setValueLabel(QStringLiteral("Hz"));
    EXPECT_EQ(slider->shownText(), before);
    slider->forceUpdate();
    EXPECT_EQ(slider->shownText(), u"12.5Hz"_qs);
    // Both size hints are the same fixed 33 × 14.
    EXPECT_EQ(slider->sizeHint(), QSize(33, 14));
    EXPECT_EQ(slider->minimumSizeHint(), QSize(33, 14));
}

// --- pages, keys, wheel, numbers -------------------------------------------------------------------

struct PageCase
{
    const char *name;
    int rateCode; // kBackupCurrentFs: 0 44.1 kHz, 1 48 kHz
    Qt::Key key;
    int start;
    int expected;
};

void PrintTo(const PageCase &c, std::ostream *os) { *os << c.name; }

class TextSliderPages : public TextSlider, public ::testing::WithParamInterface<PageCase>
{
};

// A time page is pageStep × 100 ms of samples: at 48 kHz 10 × 4800 = 48000, at 44.1 kHz 10 × 4410
// = 44100; the result is stored in memory too.
TEST_P(TextSliderPages, StepByHundredMillisecondsOfSamples)
{
    const PageCase &c = GetParam();
    ASSERT_EQ(set(Lib::kBackupCurrentFs, Lib::P_kBackupCurrentFs::kCurrentFs, 0, c.rateCode), S_OK);
    bindTempo(c.start);
    slider->setTableId(NS_Widgets::kTimeTableId); // a sample count shown as a time
    slider->setUseTableId(true);
    slider->setPageStep(10);
    QTest::keyClick(slider, c.key);
    EXPECT_EQ(slider->value(), c.expected);
    EXPECT_EQ(value(kTempo, kTempoParam, 0), c.expected);
}

// UpFromBetween48k lands on a whole number of 100 ms, 57600 = 12 × 4800, not 7300 + 48000;
// DownBelowZero clamps at 0.
INSTANTIATE_TEST_SUITE_P(Pages, TextSliderPages,
                         ::testing::Values(PageCase{"Up48k", 1, Qt::Key_PageUp, 4800, 52800},
                                           PageCase{"Down48k", 1, Qt::Key_PageDown, 52800, 4800},
                                           PageCase{"UpFromBetween48k", 1, Qt::Key_PageUp, 7300, 57600},
                                           PageCase{"Up44k", 0, Qt::Key_PageUp, 4410, 48510},
                                           PageCase{"DownBelowZero", 1, Qt::Key_PageDown, 4800, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// A parameter that is not a time pages by the page step at any rate, whatever its table.
struct StepPageCase
{
    const char *name;
    short element, param;
    int tableId;
    Qt::Key key;
    int start;
    int expected;
    bool useTable = true;
};

void PrintTo(const StepPageCase &c, std::ostream *os) { *os << c.name; }

class TextSliderStepPages : public TextSlider, public ::testing::WithParamInterface<StepPageCase>
{
};

// These parameters page by the page step of 10 at 48 kHz, even with a table set.
TEST_P(TextSliderStepPages, MoveByThePageStep)
{
    const StepPageCase &c = GetParam();
    ASSERT_EQ(set(Lib::kBackupCurrentFs, Lib::P_kBackupCurrentFs::kCurrentFs, 0, 1), S_OK); // 48 kHz
    ASSERT_EQ(set(c.element, c.param, 0, c.start), S_OK);
    bindDirectly(*slider, api(), c.element, c.param, 0);
    slider->setTableId(c.tableId);
    slider->setUseTableId(c.useTable);
    slider->setPageStep(10);
    QTest::keyClick(slider, c.key);
    EXPECT_EQ(slider->value(), c.expected);
    EXPECT_EQ(value(c.element, c.param, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, TextSliderStepPages,
    ::testing::Values(
        StepPageCase{"GateAttackUp", Lib::kInputGate, Lib::P_kInputGate::kGateAttack, 5, Qt::Key_PageUp, 0, 10},
        StepPageCase{"CompRatioUp", Lib::kInputComp, Lib::P_kInputComp::kCompRatio, 5, Qt::Key_PageUp, 7, 15},
        StepPageCase{"CompRatioDown", Lib::kInputComp, Lib::P_kInputComp::kCompRatio, 5, Qt::Key_PageDown, 15, 5},
        StepPageCase{"FilterFrequencyUp", Lib::kInputGate, Lib::P_kInputGate::kInputFilterFreq, 5, Qt::Key_PageUp,
                     72, 82},
        StepPageCase{"FilterFrequencyDown", Lib::kInputGate, Lib::P_kInputGate::kInputFilterFreq, 5,
                     Qt::Key_PageDown, 127, 117},
        // A time table unused for the text: not shown as a time, so not paged as one.
        StepPageCase{"TimeTableUnusedForText", Lib::kInputGate, Lib::P_kInputGate::kGateAttack, -7, Qt::Key_PageUp,
                     0, 10, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TextSlider, UnboundAPageIsThePageStep)
{
    // Unbound, PageUp adds the plain page step: 4800 + 10.
    slider->setRange(0, 100000);
    slider->setValue(4800);
    slider->setPageStep(10);
    QTest::keyClick(slider, Qt::Key_PageUp);
    EXPECT_EQ(slider->value(), 4810);
}

struct KeyCase
{
    const char *name;
    Qt::Key key;
    int expected;
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class TextSliderKeys : public TextSlider, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(TextSliderKeys, StepAndJump)
{
    // Home and End jump to the range's ends, Up and Down step by one, and an unhandled key such as
    // Left leaves the value.
    slider->setRange(-10, 90);
    slider->setValue(40);
    QTest::keyClick(slider, GetParam().key);
    EXPECT_EQ(slider->value(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, TextSliderKeys,
                         ::testing::Values(KeyCase{"Home", Qt::Key_Home, -10}, KeyCase{"End", Qt::Key_End, 90},
                                           KeyCase{"Up", Qt::Key_Up, 41}, KeyCase{"Down", Qt::Key_Down, 39},
                                           KeyCase{"Other", Qt::Key_Left, 40}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TextSlider, AWheelNotchIsOneLine)
{
    slider->setRange(0, 100);
    slider->setValue(50);
    // A delta of 120 is one notch, one line up; −240 is two notches, two lines down: 51 → 49.
    wheel(slider, 120);
    EXPECT_EQ(slider->value(), 51);
    wheel(slider, -240);
    EXPECT_EQ(slider->value(), 49);
}

TEST_F(TextSlider, ATypedNumberIsMultipliedByTheDivisorWithoutAnUndoStep)
{
    // The field shows value / divisor (480 → 4.8); a typed 12.3 is multiplied back to 1230, stored
    // and shown with the unit, without adding to the undo count.
    slider->setRangeDiv(100);
    slider->setFormatLabel(QStringLiteral("%0.1f"));
    slider->setValueLabel(QStringLiteral("ms"));
    slider->setEditable(true);
    bindTempo(480);
    const qsizetype undoBefore = undoCount();
    // The window must be active for the edit field to take focus.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseDClick(slider, Qt::LeftButton, {}, QPoint(20, 10));
    // The field is found by the object name CNumEdit gives it.
    auto *field = slider->findChild<QLineEdit *>(QLatin1String(NS_Utilities::CNumEdit::kFieldName));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 2000));
    EXPECT_EQ(field->text(), u"4.8"_qs);
    QTest::keyClicks(field, QStringLiteral("12.3"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(slider->value(), 1230);
    EXPECT_EQ(value(kTempo, kTempoParam, 0), 1230);
    EXPECT_EQ(slider->shownText(), u"12.3ms"_qs);
    EXPECT_EQ(undoCount(), undoBefore);
}

TEST_F(TextSlider, AUnitWithAPercentSignEditsItsNumber)
{
    slider->setRangeDiv(1);
    slider->setFormatLabel(QStringLiteral("%1.0f"));
    slider->setValueLabel(QStringLiteral("%"));
    slider->setEditable(true);
    // The unit % sits outside the edit format, so the field shows the bare number 50.
    slider->setEditFormat(QStringLiteral("%1.0f"));
    bindTempo(50);
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseDClick(slider, Qt::LeftButton, {}, QPoint(20, 10));
    auto *field = slider->findChild<QLineEdit *>(QLatin1String(NS_Utilities::CNumEdit::kFieldName));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), u"50"_qs);
}

TEST_F(TextSlider, ATypedNumberThroughTheTable)
{
    slider->setUseTableId(true);
    slider->setTableId(-6);
    bindTempo(0);
    // acceptNum maps the typed number through the table: 1.25 → 125, the inverse of the 125 →
    // 1.25ms text.
    slider->acceptNum(1.25);
    EXPECT_EQ(value(kTempo, kTempoParam, 0), 125);
}

TEST_F(TextSlider, WithoutAMemoryApiTypedNumbersAreIgnored)
{
    // Unbound, acceptNum changes nothing, even for a number inside the range.
    slider->setRange(0, 10000);
    slider->setValue(3);
    slider->acceptNum(12.3);
    EXPECT_EQ(slider->value(), 3);
}

// --- binding -------------------------------------------------------------------------------------------

TEST_F(TextSlider, AChangeIsStoredAndTheKeptValueAnnounced)
{
    bindTempo(100);
    QSignalSpy changed(slider, &CTextSlider::valueChanged);
    // Up stores 101 in memory and emits valueChanged once with it; a later memory write is picked
    // up by the slider.
    QTest::keyClick(slider, Qt::Key_Up);
    EXPECT_EQ(value(kTempo, kTempoParam, 0), 101);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 101);
    ASSERT_EQ(set(kTempo, kTempoParam, 0, 777), S_OK);
    ASSERT_TRUE(waitFor([&] { return slider->value() == 777; }));
}

TEST_F(TextSlider, DefaultsAreStoredButTheAlternateDefaultIsNotTaken)
{
    constexpr short kFader = Lib::kInputFader;
    constexpr short kParam = Lib::P_kInputFader::kFader;
    ASSERT_EQ(set(kFader, kParam, 2, 500), S_OK);
    bindDirectly(*slider, api(), kFader, kParam, 2);
    // reset2AltDefaults leaves slider and memory at 500, while reset2defaults writes the
    // parameter's default to memory and the slider follows.
    slider->reset2AltDefaults(0);
    EXPECT_EQ(slider->value(), 500);
    EXPECT_EQ(value(kFader, kParam, 2), 500);
    slider->reset2defaults(0);
    EXPECT_EQ(value(kFader, kParam, 2), defaultOf(kFader, kParam, 2));
    EXPECT_EQ(slider->value(), defaultOf(kFader, kParam, 2));
}

TEST_F(TextSlider, TheFocusRectangleIsDrawnOnlyWithFocus)
{
    // The focus rectangle is drawn in WindowText only while the slider has focus; the line edit
    // takes focus first so the slider starts without it.
    slider->setEnableFocusRect(true);
    auto *other = new QLineEdit(&window);
    other->setGeometry(60, 10, 60, 20);
    other->show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, 2000));
    const QColor background = slider->palette().color(slider->backgroundRole());
    const QColor frame = slider->palette().color(QPalette::WindowText);
    // The two colours must differ or the corner pixel could not tell the states apart.
    ASSERT_NE(background, frame);
    EXPECT_EQ(pixelOf(*slider, QPoint(0, 0)), background);
    slider->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return slider->hasFocus(); }, 2000));
    EXPECT_EQ(pixelOf(*slider, QPoint(0, 0)), frame);
}

} // namespace
