// The slider base and the fader: range mapping in 64 bits, flips, the fader law, mouse, keys, wheel, texts and drawing.
#include "controls2fixture.h"

#include "console/procs/faderlaw.h"
#include "memapi/ieditorextensions.h"
#include "widgets/controls/cfader.h"
#include "widgets/controls/trangecontrol.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cstdint>
#include <cstdlib>

using namespace controltest;

namespace {

// The unsigned constant converts to a negative int, so the unset range spans both signs and is
// wider than an int can hold.
constexpr int kUnsetMinimum = int(0xDEADBEAFu); // the sentinels of a form's unset range
constexpr int kUnsetMaximum = 0x7EADBEEF;
constexpr int kThumb = 20;  // thumb frame height
// The fader is made kThumb + kTravel pixels tall, so handle positions run from 0 to kTravel.
constexpr int kTravel = 200; // pixels the thumb travels

// --- the range mapping --------------------------------------------------------------------------------

struct MappingCase
{
    const char *name;
    // position is the expected pixel offset of value when the range is spread over span pixels.
    int minimum, maximum, value, span, position;
};

void PrintTo(const MappingCase &c, std::ostream *os) { *os << c.name; }

class RangeMapping : public ::testing::TestWithParam<MappingCase>
{
};

TEST_P(RangeMapping, PositionsAndValuesRoundToTheNearest)
{
    const MappingCase &c = GetParam();
    // The line and page steps play no part in the mapping checked here.
    TRangeControl range(c.minimum, c.maximum, 1, 10, c.value);
    EXPECT_EQ(range.positionFromValue(c.value, c.span), c.position);
    // Back from the position: within one pixel's worth of values.
    const long long perPixel = ((long long)c.maximum - c.minimum) / c.span + 1;
    // The difference is also taken in long long, since a value and the sentinel minimum can be
    // further apart than an int allows.
    EXPECT_LE(std::llabs((long long)range.valueFromPosition(c.position, c.span) - c.value), perPixel);
}

// Worked for the unset range: its width is 2684354624. The middle value 783138511 lies 1342177312
// above the minimum, which is exactly half, so it maps to 100. Zero lies 559038801 above the
// minimum, and 559038801 × 200 / 2684354624 = 41.65 rounds to 42. For 0…1023, 512 × 200 / 1023 =
// 100.1 rounds to 100.
INSTANTIATE_TEST_SUITE_P(
    Ranges, RangeMapping,
    ::testing::Values(MappingCase{"FaderBottom", 0, 1023, 0, 200, 0}, MappingCase{"FaderTop", 0, 1023, 1023, 200, 200},
                      MappingCase{"FaderMiddle", 0, 1023, 512, 200, 100},
                      MappingCase{"Negative", -960, 0, -480, 200, 100},
                      MappingCase{"UnsetRangeBottom", kUnsetMinimum, kUnsetMaximum, kUnsetMinimum, 200, 0},
                      MappingCase{"UnsetRangeTop", kUnsetMinimum, kUnsetMaximum, kUnsetMaximum, 200, 200},
                      MappingCase{"UnsetRangeMiddle", kUnsetMinimum, kUnsetMaximum, 783138511, 200, 100},
                      MappingCase{"UnsetRangeZero", kUnsetMinimum, kUnsetMaximum, 0, 200, 42},
                      MappingCase{"WholeIntRange", INT32_MIN, INT32_MAX, 0, 1000, 500}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RangeControl, StepsAndRangesStayWithinTheIntRange)
{
    // The page step equals the maximum, so adding a page to a value five below the top would pass
    // the int maximum if it were not clamped.
    TRangeControl range(kUnsetMinimum, kUnsetMaximum, 1, kUnsetMaximum, kUnsetMaximum - 5);
    range.addPage();
    EXPECT_EQ(range.value(), kUnsetMaximum);
    range.setValue(kUnsetMinimum);
    // Subtracting a page at the minimum must clamp to the minimum rather than wrap.
    range.subtractPage();
    EXPECT_EQ(range.value(), kUnsetMinimum);
    range.setRange(10, 5); // a maximum below the minimum is the minimum
    EXPECT_EQ(range.minValue(), 10);
    EXPECT_EQ(range.maxValue(), 10);
    EXPECT_EQ(range.value(), 10);
    // A span of zero pixels yields the minimum, not a division by zero.
    EXPECT_EQ(range.valueFromPosition(3, 0), 10);
    EXPECT_EQ(range.positionFromValue(10, 100), 0);
}

// --- the fader, unbound ------------------------------------------------------------------------------

class Fader : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Room for the fader placed at (10, 10) with its full height of 220 pixels.
        window.resize(200, 300);
        fader = new CFader(&window, "fader");
        // A thumb strip of three rows of 20 × kThumb cells; the tests read which row is drawn by
        // its colour through cellColour.
        fader->setThumbImage(gridImage(1, 3, QSize(20, kThumb)));
        // Tells the fader the strip holds three rows, so each state's row is one third of the
        // strip's height.
        fader->setnSubImages(3);
        // Height kThumb + kTravel leaves exactly kTravel pixels of travel, which available()
        // reports below.
        fader->setGeometry(10, 10, 20, kThumb + kTravel);
        window.show();
        // Mouse events and grabs in the tests need the window shown and exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Where the thumb is drawn: the row of the thumb strip whose colour is found at the handle.
    QColor thumbColourAt(int position) { return pixelOf(*fader, QPoint(5, position + 5)); }

    // Owned by window through its parent, so the fixture never deletes it.
    CFader *fader = nullptr;
};

TEST_F(Fader, StartsAsAVerticalSliderOfTenBitValues)
{
    EXPECT_EQ(fader->orientation(), Qt::Vertical);
    EXPECT_EQ(fader->minValue(), 0);
    EXPECT_EQ(fader->maxValue(), 1023);
    EXPECT_EQ(fader->pageStep(), 10);
    EXPECT_EQ(fader->lineStep(), 1);
    EXPECT_EQ(fader->tableId(), 5);
    EXPECT_EQ(fader->focusPolicy(), Qt::WheelFocus);
    EXPECT_EQ(fader->sliderRect(), QRect(0, 0, 20, kThumb));
    EXPECT_EQ(fader->available(), kTravel);
    // The hint's height is four thumb heights.
    EXPECT_EQ(fader->sizeHint(), QSize(20, 4 * kThumb));
    EXPECT_FALSE(fader->focusColor().isValid());
    fader->setFocusColor(Qt::red);
    // The colour given to setFocusColor does not come back through the focusColor property.
    EXPECT_FALSE(fader->property("focusColor").value<QColor>().isValid());
}

// A form's matrix fader: the unset range 0xDEADBEAF … 0x7EADBEEF with its values flipped, until
// the parameter's range replaces it. Mapped in 32 bits the span overflowed.
TEST_F(Fader, TheUnsetRangeOfAFormMapsLinearlyIn64Bits)
{
    fader->setRange(kUnsetMinimum, kUnsetMaximum);
    fader->setValue(783138511); // the middle of the range
    // As in the range mapping above: the middle of the 2684354624-wide range is pixel 100.
    EXPECT_EQ(fader->handlePosition(), 100);
    EXPECT_EQ(fader->valueFromPosition(100), 783138511);
    fader->setValue(kUnsetMaximum);
    EXPECT_EQ(fader->handlePosition(), kTravel);
    EXPECT_EQ(fader->valueFromPosition(kTravel), kUnsetMaximum);
    // The round trip holds at both ends of the unset range, with no 32-bit overflow of the span.
    EXPECT_EQ(fader->valueFromPosition(0), kUnsetMinimum);

    fader->setFlipValues(true);
    // Flipped about 0 (the range has both signs): the marker value shows as 559038801.
    EXPECT_EQ(fader->positionFromValue(kUnsetMinimum), 83);
    // Zero negates to itself, so it keeps the unflipped position 42.
    EXPECT_EQ(fader->positionFromValue(0), 42);
}

struct FlipCase
{
    const char *name;
    int minimum, maximum, value, flipped;
};

void PrintTo(const FlipCase &c, std::ostream *os) { *os << c.name; }

// The fader fixture combined with a FlipCase parameter.
class FaderFlip : public Fader, public ::testing::WithParamInterface<FlipCase>
{
};

TEST_P(FaderFlip, MirrorsTheValueWithinItsRange)
{
    const FlipCase &c = GetParam();
    // With flipping off, the value passes through unchanged whatever the range.
    EXPECT_EQ(fader->applyFlipedTransformation(c.value, c.minimum, c.maximum), c.value); // off
    fader->setFlipValues(true);
    EXPECT_EQ(fader->applyFlipedTransformation(c.value, c.minimum, c.maximum), c.flipped);
}

// Ranges with zero at one end mirror as minimum + maximum − value (0…1023: 1023 → 0; −960…0: 0 →
// −960; INT32_MIN…0: INT32_MIN → 0). Ranges with both signs negate (−50…50: 20 → −20). INT32_MIN…5
// expects INT32_MAX, since the negation of INT32_MIN does not fit in an int.
INSTANTIATE_TEST_SUITE_P(
    Flips, FaderFlip,
    ::testing::Values(FlipCase{"TopOfTenBits", 0, 1023, 1023, 0}, FlipCase{"BottomOfTenBits", 0, 1023, 0, 1023},
                      FlipCase{"NegativeRangeTop", -960, 0, 0, -960},
                      FlipCase{"NegativeRangeBottom", -960, 0, -960, 0},
                      FlipCase{"SymmetricRange", -50, 50, 20, -20},
                      FlipCase{"BeyondTheIntRange", INT32_MIN, 0, INT32_MIN, 0},
                      FlipCase{"NegatingTheSmallestInt", INT32_MIN, 5, INT32_MIN, INT32_MAX}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Fader, FlippedTenBitsPutsTheMaximumAtTheTop)
{
    fader->setFlipValues(true);
    fader->setValue(1023);
    EXPECT_EQ(fader->handlePosition(), 0);
    fader->setValue(0);
    EXPECT_EQ(fader->handlePosition(), kTravel);
    EXPECT_EQ(fader->valueFromPosition(0), 1023);
    EXPECT_EQ(fader->valueFromPosition(kTravel), 0);
    // The thumb is drawn where the handle is.
    EXPECT_EQ(thumbColourAt(kTravel), cellColour(0, 0));
}

TEST_F(Fader, ALeftPressBesideTheThumbDoesNotMove)
{
    QSignalSpy moved(fader, &CSlider::sliderMoved);
    // The press at y 150 is below the thumb, which covers y 0…19 at value 0.
    QTest::mousePress(fader, Qt::LeftButton, {}, QPoint(10, 150));
    QTest::mouseMove(fader, QPoint(10, 170));
    QTest::mouseRelease(fader, Qt::LeftButton, {}, QPoint(10, 170));
    EXPECT_EQ(fader->value(), 0);
    EXPECT_EQ(fader->handlePosition(), 0);
    EXPECT_EQ(moved.count(), 0);
}

TEST_F(Fader, TheMiddleButtonJumpsTheThumbsCentreAndDrags)
{
    QSignalSpy pressed(fader, &CSlider::sliderPressed);
    QSignalSpy released(fader, &CSlider::sliderReleased);
    QSignalSpy begin(fader, &CSlider::alternativeDisplayBegin);
    QSignalSpy end(fader, &CSlider::alternativeDisplayEnd);
    QTest::mousePress(fader, Qt::MiddleButton, {}, QPoint(10, 150));
    // The thumb's centre goes to the press point: 150 − kThumb / 2 = 140.
    EXPECT_EQ(fader->handlePosition(), 140); // centre at the press point
    EXPECT_EQ(fader->value(), 716);          // 140 of 200 pixels of 0 … 1023, rounded
    EXPECT_TRUE(fader->isDragging());
    // Built by hand so that the move carries the middle button in its buttons state, which a drag
    // needs.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 160), fader->mapToGlobal(QPointF(10, 160)), Qt::NoButton,
                     Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(fader, &move);
    EXPECT_EQ(fader->handlePosition(), 150);
    // 150 × 1023 / 200 = 767.25, which rounds to 767.
    EXPECT_EQ(fader->value(), 767);
    QTest::mouseRelease(fader, Qt::MiddleButton, {}, QPoint(10, 160));
    EXPECT_FALSE(fader->isDragging());
    EXPECT_EQ(fader->value(), 767);
    EXPECT_EQ(pressed.count(), 0); // the press was not on the thumb
    EXPECT_EQ(released.count(), 1);
    // The middle-button drag opens and closes the alternative display exactly once.
    EXPECT_EQ(begin.count(), 1);
    EXPECT_EQ(end.count(), 1);
    EXPECT_EQ(thumbColourAt(150), cellColour(0, 0));
}

TEST_F(Fader, ADragOnTheThumbFollowsThePointer)
{
    QSignalSpy pressed(fader, &CSlider::sliderPressed);
    QSignalSpy moved(fader, &CSlider::sliderMoved);
    // y 5 is inside the thumb at value 0, so this press grabs it and emits sliderPressed.
    QTest::mousePress(fader, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(pressed.count(), 1);
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 105), fader->mapToGlobal(QPointF(10, 105)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fader, &move);
    // The 5-pixel offset between the pointer and the thumb's top is kept: pointer 105 puts the
    // handle at 100, and 100 × 1023 / 200 = 511.5 rounds to 512.
    EXPECT_EQ(fader->handlePosition(), 100);
    EXPECT_EQ(fader->value(), 512);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 512);
    QMouseEvent beyond(QEvent::MouseMove, QPointF(10, 900), fader->mapToGlobal(QPointF(10, 900)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fader, &beyond);
    // A pointer far past the end clamps the handle to kTravel and the value to the maximum.
    EXPECT_EQ(fader->handlePosition(), kTravel);
    EXPECT_EQ(fader->value(), 1023);
    QTest::mouseRelease(fader, Qt::LeftButton, {}, QPoint(10, 900));
}

TEST_F(Fader, ADoubleClickChangesNothing)
{
    fader->setValue(300);
    // A middle button press would jump the thumb; as a double click it must not.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(10, 150), fader->mapToGlobal(QPointF(10, 150)),
                      Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(fader, &twice);
    EXPECT_TRUE(twice.isAccepted());
    EXPECT_EQ(fader->value(), 300);
    EXPECT_FALSE(fader->isDragging());
}

struct WheelCase
{
    const char *name;
    bool horDir;
    bool flipped;
    // delta is in wheel units; 120 is one notch.
    int delta;
    int expected;
};

void PrintTo(const WheelCase &c, std::ostream *os) { *os << c.name; }

class FaderWheel : public Fader, public ::testing::WithParamInterface<WheelCase>
{
};

TEST_P(FaderWheel, ANotchMovesByThePageStep)
{
    const WheelCase &c = GetParam();
    fader->setHorDir(c.horDir);
    fader->setFlipValues(c.flipped);
    // 500 leaves room for a page step of 10 either way.
    fader->setValue(500);
    EXPECT_TRUE(wheel(fader, c.delta, QPoint(5, 50)));
    EXPECT_EQ(fader->value(), c.expected);
}

// An unflipped vertical fader lowers by one page step per notch away from the user; horDir or
// flipping each reverse that, and two notches move two pages.
INSTANTIATE_TEST_SUITE_P(Wheel, FaderWheel,
                         ::testing::Values(WheelCase{"AwayLowers", false, false, 120, 490},
                                           WheelCase{"TowardRaises", false, false, -120, 510},
                                           WheelCase{"HorDirRaises", true, false, 120, 510},
                                           WheelCase{"FlippedRaises", false, true, 120, 510},
                                           WheelCase{"TwoNotches", false, false, 240, 480}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Fader, TheWheelOutsideTheFaderIsNotTaken)
{
    fader->setValue(500);
    // x 50 lies beyond the fader's 20-pixel width, so the wheel is not taken and the value stays.
    EXPECT_FALSE(wheel(fader, 120, QPoint(50, 50)));
    EXPECT_EQ(fader->value(), 500);
}

// The editor window that holds a control: the wheel gives it the focus.
class EditorWindow : public QWidget, public IEditorExtensions
{
public:
    // StrongFocus lets the window take the focus that the wheel hands it.
    EditorWindow() { setFocusPolicy(Qt::StrongFocus); }
    HRes ppd_save(QVariant *) override { return S_OK; }
    HRes ppd_load(const QVariant *) override { return S_OK; }
    HRes EX_postInitialize(IMemAPI *) override { return S_OK; }
    HRes EX_execute() override { return HRes(0x80000001); }
    HRes EX_module(IGenericEditorPluginInterface **) override { return S_OK; }
};

TEST_F(Fader, TheWheelGivesTheFocusToTheEditorWindow)
{
    EditorWindow editor;
    // Owned by editor, which is destroyed at the end of the test.
    auto *inner = new CFader(&editor);
    inner->resize(20, 100);
    editor.show();
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    inner->setFocus();
    // Waits up to 2000 ms for the focus to arrive before the wheel is turned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inner->hasFocus(); }, 2000));
    inner->setValue(500);
    wheel(inner, 120, QPoint(5, 5));
    EXPECT_EQ(inner->value(), 490);
    // After one notch (500 → 490) the focus has moved from the fader to its editor window.
    EXPECT_TRUE(editor.hasFocus());
}

struct KeyCase
{
    const char *name;
    Qt::Key key;
    bool horDir;
    int expected;
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class FaderKeys : public Fader, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(FaderKeys, StepAndJump)
{
    const KeyCase &c = GetParam();
    fader->setHorDir(c.horDir);
    fader->setValue(500);
    QTest::keyClick(fader, c.key);
    EXPECT_EQ(fader->value(), c.expected);
}

// Up and Down move one line step, PageUp and PageDown one page step of 10. Home and End jump to
// the maximum and minimum, and horDir swaps those two jumps; an unhandled key leaves 500.
INSTANTIATE_TEST_SUITE_P(Keys, FaderKeys,
                         ::testing::Values(KeyCase{"Up", Qt::Key_Up, false, 501}, KeyCase{"Down", Qt::Key_Down, false, 499},
                                           KeyCase{"PageUp", Qt::Key_PageUp, false, 510},
                                           KeyCase{"PageDown", Qt::Key_PageDown, false, 490},
                                           KeyCase{"Home", Qt::Key_Home, false, 1023},
                                           KeyCase{"End", Qt::Key_End, false, 0},
                                           KeyCase{"HomeWithHorDir", Qt::Key_Home, true, 0},
                                           KeyCase{"EndWithHorDir", Qt::Key_End, true, 1023},
                                           KeyCase{"OtherKey", Qt::Key_A, false, 500}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Fader, DrawsItsBackgroundAndTheThumbRowOfItsState)
{
    QPixmap background(20, kThumb + kTravel);
    background.fill(QColor(1, 2, 3));
    fader->setPixmap(background);
    // At 1023 the unflipped handle is at the bottom, so (5, 50) shows the background and not the
    // thumb.
    fader->setValue(1023);
    EXPECT_EQ(pixelOf(*fader, QPoint(5, 50)), QColor(1, 2, 3));
    EXPECT_EQ(thumbColourAt(kTravel), cellColour(0, 0));
    // The disabled image is the strip's last row, row 2.
    fader->useDisabledImage(true);
    EXPECT_EQ(thumbColourAt(kTravel), cellColour(0, 2)); // the last row
    fader->useDisabledImage(false);
    // Disabling the widget selects the same row as useDisabledImage.
    fader->setEnabled(false);
    EXPECT_EQ(thumbColourAt(kTravel), cellColour(0, 2));
}

// A new thumb strip is drawn at once (the stereo master's red thumb replaces the window's own).
TEST_F(Fader, ANewThumbImageIsDrawnAtOnce)
{
    fader->setValue(1023);
    ASSERT_EQ(thumbColourAt(kTravel), cellColour(0, 0));
    QPixmap red(20, kThumb * 3);
    // All three rows of the new strip share one colour, so any state's row shows it.
    red.fill(QColor(229, 83, 61));
    fader->setThumbImage(red);
    EXPECT_EQ(thumbColourAt(kTravel), QColor(229, 83, 61));
}

TEST_F(Fader, WithoutABackgroundTheParentsPictureContinues)
{
    QImage picture(200, 300, QImage::Format_ARGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x)
            picture.setPixelColor(x, y, QColor(x, y % 256, 7));
    QPalette palette = window.palette();
    // The window's background brush becomes the picture, and the fader draws none of its own.
    palette.setBrush(window.backgroundRole(), QBrush(QPixmap::fromImage(picture)));
    window.setPalette(palette);
    // Value 0 keeps the thumb at the top, away from the sampled pixel.
    fader->setValue(0);
    // The fader at (10, 10): its pixel (5, 100) is the parent's (15, 110).
    EXPECT_EQ(pixelOf(*fader, QPoint(5, 100)), QColor(15, 110, 7));
}

// --- the fader, bound --------------------------------------------------------------------------------

struct LawCase
{
    const char *name;
    // Memory address used to bind the fader: element, parameter and channel.
    short element;
    short param;
    short channel;
    // Whether positions are expected from the fader law or from the linear mapping.
    bool law;
};

void PrintTo(const LawCase &c, std::ostream *os) { *os << c.name; }

class FaderLaw : public Fader, public ::testing::WithParamInterface<LawCase>
{
};

TEST_P(FaderLaw, FaderElementsFollowTheLawOthersMapLinearly)
{
    const LawCase &c = GetParam();
    // Flipped, as a form's faders are: value 0 sits at the bottom, kTravel.
    fader->setFlipValues(true);
    bindDirectly(*fader, api(), c.element, c.param, c.channel);
    ASSERT_TRUE(fader->isBound());
    const int top = fader->maxValue();
    for (const int v : {0, 1, 100, 400, 512, 700, 1000, top}) {
        // Linear and flipped: kTravel minus the rounded v × kTravel / top. For v = 512 and top =
        // 1023, (204800 + 1023) / 2046 = 100, giving 100.
        const int linear = kTravel - int((2LL * v * kTravel + top) / (2LL * top));
        // The law gives a height from the bottom, so it is turned into a distance from the top.
        const int law = kTravel - NS_FaderLaw::ViewFadPointCalc(std::uint16_t(v), kTravel);
        EXPECT_EQ(fader->positionFromValue(v), c.law ? law : linear) << "value " << v;
    }
    for (const int p : {0, 37, 100, 163, kTravel}) {
        // The law takes the height from the bottom as an 8-bit count; kTravel 200 fits in it.
        const int law = NS_FaderLaw::DragFadIntDatCalc(std::uint8_t(kTravel - p), kTravel);
        // For p = 37: (75702 + 200) / 400 = 189, so the value is 1023 − 189 = 834.
        const int linear = int(top - (2LL * p * top + kTravel) / (2LL * kTravel));
        EXPECT_EQ(fader->valueFromPosition(p), c.law ? law : linear) << "position " << p;
    }
    // The handle follows the memory.
    ASSERT_EQ(set(c.element, c.param, c.channel, 700), S_OK);
    // The change arrives from the memory asynchronously, so the test waits for it.
    ASSERT_TRUE(waitFor([&] { return fader->value() == 700; }));
    EXPECT_EQ(fader->handlePosition(), fader->positionFromValue(700));
}

// The five fader elements follow the law. The delay parameter is mapped linearly; the stereo case
// uses channel 1.
INSTANTIATE_TEST_SUITE_P(
    Elements, FaderLaw,
    ::testing::Values(LawCase{"Input38", Lib::kInputFader, Lib::P_kInputFader::kFader, 3, true},
                      LawCase{"Mix61", Lib::kMixFader, Lib::P_kMixFader::kFader, 3, true},
                      LawCase{"Matrix80", Lib::kMatrixFader, Lib::P_kMatrixFader::kFader, 3, true},
                      LawCase{"Stereo94", Lib::kStereoFader, Lib::P_kStereoFader::kFader, 1, true},
                      LawCase{"DCA110", Lib::kDCAFader, Lib::P_kDCAFader::kFader, 3, true},
                      LawCase{"DelayIsLinear", Lib::kInputDelay, Lib::P_kInputDelay::kDelayTime, 3, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Fader, FaderElementNumbersAreTheLawsFive)
{
    EXPECT_EQ(Lib::kInputFader, 38);
    EXPECT_EQ(Lib::kMixFader, 61);
    EXPECT_EQ(Lib::kMatrixFader, 80);
    EXPECT_EQ(Lib::kStereoFader, 94);
    EXPECT_EQ(Lib::kDCAFader, 110);
}

// 510 pixels is twice 255, and 255 is the largest travel an 8-bit law position can describe.
TEST_F(Fader, ALongTravelScalesTheLaw)
{
    fader->resize(20, kThumb + 510);
    bindDirectly(*fader, api(), Lib::kInputFader, Lib::P_kInputFader::kFader, 2);
    EXPECT_EQ(fader->available(), 510);
    EXPECT_EQ(fader->positionFromValue(1023), 510);
    EXPECT_EQ(fader->positionFromValue(0), 0);
    // Beyond 8 bits the law is evaluated over 255 pixels and scaled up, here by 2. This fader is
    // not flipped.
    EXPECT_EQ(fader->positionFromValue(623), 2 * NS_FaderLaw::ViewFadPointCalc(623, 255));
    EXPECT_EQ(fader->valueFromPosition(510), 1023);
}

TEST_F(Fader, AssignmentBindsAndADragStoresTheValue)
{
    // The memory holds 0 before assignment, so the bound value can be checked against it.
    ASSERT_EQ(set(Lib::kInputFader, Lib::P_kInputFader::kFader, 6, 0), S_OK);
    fader->setNamedAddress(QStringLiteral("FEkInputFader/kFader"));
    fader->setFlipValues(true);
    // The sentinel range must be replaced by the parameter's 0…1023 when the server is assigned.
    fader->setRange(kUnsetMinimum, kUnsetMaximum); // the form's values, replaced by the parameter's
    fader->setValue(kUnsetMinimum);
    QSignalSpy texts(fader, &CFader::textualValueChange);
    ASSERT_EQ(api().MAPI_assignServer(&window, 6), S_OK);
    EXPECT_EQ(fader->minValue(), 0);
    EXPECT_EQ(fader->maxValue(), 1023);
    EXPECT_EQ(fader->value(), 0);
    // Value 0, flipped, puts the handle at the bottom.
    EXPECT_EQ(fader->handlePosition(), kTravel);

    const qsizetype undoBefore = undoCount();
    // y kTravel + 5 is inside the thumb at the bottom, so the press grabs it.
    QTest::mousePress(fader, Qt::LeftButton, {}, QPoint(10, kTravel + 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 5), fader->mapToGlobal(QPointF(10, 5)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fader, &move);
    QTest::mouseRelease(fader, Qt::LeftButton, {}, QPoint(10, 5));
    // Dragged to the top of a flipped fader: the maximum, which is also written to the memory.
    EXPECT_EQ(fader->value(), 1023);
    EXPECT_EQ(value(Lib::kInputFader, Lib::P_kInputFader::kFader, 6), 1023);
    EXPECT_EQ(undoCount(), undoBefore + 1); // the press took the snapshot
    ASSERT_FALSE(texts.isEmpty());
    QString expected;
    // The expected text comes from the API for channel 6, table 5 (the default tableId) and value
    // 1023.
    api().MAPI_getDisplayStringForValue(6, 5, &expected, nullptr, 1023, 0, 0, 0);
    EXPECT_EQ(texts.last().at(0).toString(), expected);
}

TEST_F(Fader, WithSignalsBlockedTheTextFollowsLater)
{
    bindDirectly(*fader, api(), Lib::kInputFader, Lib::P_kInputFader::kFader, 4);
    QSignalSpy texts(fader, &CFader::textualValueChange);
    fader->blockSignals(true);
    fader->setValue(600);
    fader->setValue(601);
    fader->blockSignals(false);
    // While signals are blocked no text is emitted.
    EXPECT_EQ(texts.count(), 0);
    // The deferred text arrives later, within 2000 ms.
    ASSERT_TRUE(waitFor([&] { return texts.count() > 0; }, 2000));
    // Lets any second emission run before counting, so the count of one is meaningful.
    QCoreApplication::processEvents();
    EXPECT_EQ(texts.count(), 1); // one text for both changes
    QString expected;
    api().MAPI_getDisplayStringForValue(4, 5, &expected, nullptr, 601, 0, 0, 0);
    // The single text shows the last value, 601.
    EXPECT_EQ(texts.at(0).at(0).toString(), expected);
}

TEST_F(Fader, AnUnboundFaderShowsItsValueInDecimalAndWritesNothing)
{
    QSignalSpy texts(fader, &CFader::textualValueChange);
    fader->setValue(42);
    fader->emit_textualValueChange();
    ASSERT_EQ(texts.count(), 1);
    EXPECT_EQ(texts.at(0).at(0).toString(), u"42"_qs);
    // The value stays 42 because no memory API is set.
    fader->acceptNum(5.0); // no memory API: nothing
    EXPECT_EQ(fader->value(), 42);
}

TEST_F(Fader, ATypedNumberGoesThroughTheTable)
{
    fader->setTableId(3);
    bindDirectly(*fader, api(), Lib::kMatrixFader, Lib::P_kMatrixFader::kFader, 2);
    const qsizetype undoBefore = undoCount();
    // 20.0 is stored as the range's top, 1023, and taken as one undo step.
    fader->acceptNum(20.0);
    EXPECT_EQ(value(Lib::kMatrixFader, Lib::P_kMatrixFader::kFader, 2), 1023);
    EXPECT_EQ(undoCount(), undoBefore + 1);
    fader->acceptNum(-200.0);
    // −200.0 is stored as the bottom of the range, 0.
    EXPECT_EQ(value(Lib::kMatrixFader, Lib::P_kMatrixFader::kFader, 2), 0);
}

TEST_F(Fader, AnUnconnectedFaderIgnoresRefreshes)
{
    fader->setMemAPI(&api());
    fader->setMemAPIaddress(Lib::kInputFader, Lib::P_kInputFader::kFader, 1);
    ASSERT_EQ(set(Lib::kInputFader, Lib::P_kInputFader::kFader, 1, 800), S_OK);
    // With an address but no connection, a refresh leaves the value at 0 despite the 800 in
    // memory.
    fader->process(nullptr, TMemProxyBasic::kRefresh, 0);
    EXPECT_EQ(fader->value(), 0);
    fader->connectMemAPI(); // needs the connected flag too
    fader->setConnected(true);
    fader->process(nullptr, TMemProxyBasic::kRefresh, 0);
    // Only with connectMemAPI and the connected flag both set does the refresh bring in 800.
    EXPECT_EQ(fader->value(), 800);
}

} // namespace
