// Radio buttons of one parameter in an exclusive group, and the strip select button with its pair blinking.
#include "controlfixture.h"

#include "widgets/controls/cradiobutton.h"
#include "widgets/controls/cselectbutton.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>

#include <array>

using namespace controltest;

namespace {

constexpr short kCascade = Lib::kBackupSlotCascade; // 64 channels, values 0 … 32, no procedures
constexpr short kCascadeParam = Lib::P_kBackupSlotCascade::kSlotCascade;
const char *const kCascadeAddress = "FEkBackupSlotCascade/kSlotCascade";
constexpr short kStrip = 5;
// The cell size of the generated grids; every sampled point (3, 3) lies inside one cell.
const QSize kCell(12, 8);

// --- radio buttons ----------------------------------------------------------------------------------

class RadioButtons : public ControlFixture
{
protected:
    // Three buttons with on-values 0, 1 and 2 share one cascade address, so the memory value
    // decides which one is on, and the exclusive group switches the others off.
    void SetUp() override
    {
        ControlFixture::SetUp();
        for (int i = 0; i < 3; ++i) {
            auto *button = new CRadioButton(&window);
            // Placed 30 pixels apart so the 20-pixel buttons never overlap and each click reaches
            // one button only.
            button->setGeometry(i * 30, 0, 20, 20);
            button->setOnValue(i);
            button->setNamedAddress(QString::fromLatin1(kCascadeAddress));
            group.addButton(button);
            buttons[std::size_t(i)] = button;
        }
        group.setExclusive(true);
    }
    void TearDown() override
    {
        // The window and its buttons go before the API.
        for (CRadioButton *b : buttons)
            delete b;
        ControlFixture::TearDown();
    }
    // Binds all three buttons to kStrip and waits until the window is active, because the focus
    // tests need an active window.
    void bind()
    {
        ASSERT_EQ(api().MAPI_assignServer(&window, kStrip), S_OK);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    int cascade() { return value(kCascade, kCascadeParam, kStrip); }
    // Quietly: no observer hears of it, so the buttons keep what they show.
    void setQuietly(int v) { api().MAPI_setIndParam(kCascade, kCascadeParam, kStrip, v, 0, IMemAPI::kPostNone); }
    // In the button's own coordinates, as the QTest mouse calls expect.
    QPoint centre(int i) { return buttons[std::size_t(i)]->rect().center(); }
    // True only when button i is checked and the other two are not.
    bool onlyOn(int i)
    {
        for (int k = 0; k < 3; ++k)
            if (buttons[std::size_t(k)]->isChecked() != (k == i))
                return false;
        return true;
    }

    QWidget window;
    QButtonGroup group;
    // Children of window; TearDown deletes them explicitly before the fixture tears down.
    std::array<CRadioButton *, 3> buttons{};
};

TEST_F(RadioButtons, AConsoleChangeSwitchesOneOnAndTheGroupTheOthersOff)
{
    bind();
    // The memory value starts at 0, so binding turns on button 0 only.
    EXPECT_TRUE(onlyOn(0));
    EXPECT_EQ(buttons[0]->focusPolicy(), Qt::StrongFocus); // only the selected one takes focus
    EXPECT_EQ(buttons[1]->focusPolicy(), Qt::NoFocus);
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 2), S_OK);
    // The console-side write reaches the buttons through notification, so the test waits for
    // button 2 to follow.
    ASSERT_TRUE(waitFor([&] { return buttons[2]->isChecked(); }));
    EXPECT_TRUE(onlyOn(2));
    EXPECT_EQ(buttons[2]->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(buttons[0]->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(cascade(), 2);
}

TEST_F(RadioButtons, ClickingTheButtonThatIsOnWritesNothing)
{
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 2), S_OK);
    bind();
    ASSERT_TRUE(onlyOn(2));
    setQuietly(7); // any write of the button would put its 2 back
    QTest::mouseClick(buttons[2], Qt::LeftButton, {}, centre(2));
    EXPECT_TRUE(buttons[2]->isChecked());
    EXPECT_EQ(cascade(), 7);
}

TEST_F(RadioButtons, AReleaseOverAnUnfocusedButtonFocusesSelectsAndWritesIt)
{
    bind();
    ASSERT_TRUE(onlyOn(0));
    ASSERT_EQ(buttons[1]->focusPolicy(), Qt::NoFocus);
    // Button 1 has NoFocus, yet a release over it still takes focus, switches it on and writes its
    // value 1.
    QTest::mouseClick(buttons[1], Qt::LeftButton, {}, centre(1));
    EXPECT_TRUE(buttons[1]->hasFocus());
    EXPECT_EQ(buttons[1]->focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(onlyOn(1));
    EXPECT_EQ(cascade(), 1);
    // The group's switch-off of the old one made it give up focus.
    EXPECT_EQ(buttons[0]->focusPolicy(), Qt::NoFocus);
}

TEST_F(RadioButtons, AReleaseOffTheButtonSelectsNothing)
{
    bind();
    QTest::mousePress(buttons[1], Qt::LeftButton, {}, centre(1));
    // Releasing at (-10, -10), outside the button, cancels the press, so button 0 stays on and
    // memory stays 0.
    QTest::mouseRelease(buttons[1], Qt::LeftButton, {}, QPoint(-10, -10));
    EXPECT_TRUE(onlyOn(0));
    EXPECT_EQ(cascade(), 0);
}

TEST_F(RadioButtons, KeyboardFocusFromTabSelects)
{
    bind();
    // Non-selected buttons have NoFocus, so the policy must be raised before a tab-reason focus
    // can reach button 2.
    buttons[2]->setFocusPolicy(Qt::StrongFocus);
    buttons[2]->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(onlyOn(2));
    EXPECT_EQ(cascade(), 2);
}

TEST_F(RadioButtons, FacesAndThePressedFaceAfterTheRelease)
{
    CRadioButton *b = buttons[1];
    // Plain colours make each face easy to recognise: on is green, off red, pressed blue.
    QPixmap on(20, 20), off(20, 20), pressed(20, 20);
    on.fill(Qt::green);
    off.fill(Qt::red);
    pressed.fill(Qt::blue);
    b->setOnState(on);
    b->setOffState(off);
    b->setTrackingState(pressed);
    b->setClickDelay(100);
    bind();
    EXPECT_EQ(b->size(), QSize(20, 20));
    // Memory 0 leaves button 1 off, so the off face shows.
    EXPECT_EQ(pixelOf(*b, {5, 5}), QColor(Qt::red));
    QTest::mousePress(b, Qt::LeftButton, {}, centre(1));
    EXPECT_EQ(pixelOf(*b, {5, 5}), QColor(Qt::blue));
    QTest::mouseRelease(b, Qt::LeftButton, {}, centre(1));
    EXPECT_TRUE(b->isChecked());
    // After the release the pressed look stays until the 100 ms click-delay timer ends, and only
    // then does the on face appear.
    EXPECT_TRUE(b->isPressedLook());
    // The timer is found by its object name, which the button is expected to give it.
    auto *timer = b->findChild<QTimer *>(QStringLiteral("clickDelayTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 100);
    ASSERT_TRUE(waitFor([&] { return !b->isPressedLook(); }));
    EXPECT_EQ(pixelOf(*b, {5, 5}), QColor(Qt::green));
}

// In a three-row image, row 0 is the on face, row 1 the off face and row 2 the pressed face.
TEST_F(RadioButtons, CombinedImageRowsOnOffPressed)
{
    CRadioButton *b = buttons[0];
    b->setCombinedImage(gridImage(1, 3, kCell));
    b->setnSubImages(3);
    b->resize(kCell);
    bind();
    ASSERT_TRUE(b->isChecked());
    EXPECT_EQ(pixelOf(*b, {3, 3}), cellColour(0, 0));
    buttons[1]->setCombinedImage(gridImage(1, 3, kCell));
    buttons[1]->setnSubImages(3);
    buttons[1]->resize(kCell);
    EXPECT_EQ(pixelOf(*buttons[1], {3, 3}), cellColour(0, 1));
    QTest::mousePress(buttons[1], Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(pixelOf(*buttons[1], {3, 3}), cellColour(0, 2));
    // Completes the click so no press is left pending when the test ends.
    QTest::mouseRelease(buttons[1], Qt::LeftButton, {}, QPoint(3, 3));
}

// --- select button ----------------------------------------------------------------------------------

constexpr short kKeySelect = Lib::kBackupKeySelect;
// The selected strip is stored as a value on channel 0 and read there, not on the button's own
// strip.
constexpr short kSelectedStrip = Lib::P_kBackupKeySelect::kKeySelectSelCh;
const char *const kSelectAddress = "F6kBackupKeySelect/kKeySelectSelCh";
const QColor kOnColour = cellColour(0, 0);
// Rows 0 and 1 of the four-row grid are the steady on and off faces.
const QColor kOffColour = cellColour(0, 1);

class SelectButton : public ControlFixture
{
protected:
    // selectValue() is the button's strip plus baseOffset, e.g. strip 3 + 64 = 67; the window is
    // bound to `strip`.
    CSelectButton *makeButton(QWidget &window, int strip, uint baseOffset = 0)
    {
        auto *button = new CSelectButton(&window, "select");
        button->setCombinedImage(gridImage(1, 4, kCell));
        button->setnSubImages(4);
        button->setselBaseOffset(baseOffset);
        button->setNamedAddress(QString::fromLatin1(kSelectAddress));
        EXPECT_EQ(api().MAPI_assignServer(&window, strip), S_OK);
        window.show();
        return button;
    }
    int selected() { return value(kKeySelect, kSelectedStrip, 0); }
    HRes select(int strip) { return set(kKeySelect, kSelectedStrip, 0, strip); }
    // Sets kPair to 1 on the given strip; strips 4 and 5 are both set so that they form a pair.
    void pair(int strip) { ASSERT_EQ(set(Lib::kInputPair, Lib::P_kInputPair::kPair, short(strip), 1), S_OK); }
};

struct BlinkCase
{
    const char *name;
    int before; // the selection while the button is made: a look the case must leave
    int selected;
    bool on;
    bool blinking;
};

void PrintTo(const BlinkCase &c, std::ostream *os) { *os << c.name; }

class SelectBlink : public SelectButton, public ::testing::WithParamInterface<BlinkCase>
{
};

TEST_P(SelectBlink, Strip5OfAPair)
{
    const BlinkCase &c = GetParam();
    pair(4);
    pair(5);
    ASSERT_EQ(select(c.before), S_OK);
    QWidget window;
    CSelectButton *button = makeButton(window, 5);
    EXPECT_EQ(button->selectValue(), 5);
    // The button reads and writes the selection on channel 0 even though it belongs to strip 5.
    EXPECT_EQ(button->channel, 0);
    ASSERT_TRUE(button->isPairMode());
    // `before` puts the button in a different look from the case's target, so reaching the
    // expected look proves the change was applied.
    ASSERT_EQ(button->isBlinking(), c.before == 4);
    ASSERT_EQ(button->isChecked(), c.before == 5);
    ASSERT_EQ(select(c.selected), S_OK);
    ASSERT_TRUE(waitFor([&] { return button->isChecked() == c.on && button->isBlinking() == c.blinking; }));
    // A blinking face alternates between rows, so its pixel is checked only when the look is
    // steady.
    if (!c.blinking) {
        EXPECT_EQ(pixelOf(*button), c.on ? kOnColour : kOffColour);
    }
    EXPECT_EQ(selected(), c.selected);
}

// Strip 4 is the partner of 5, so selecting it makes 5 blink; selecting 5 turns it on; the
// unpaired strips 3 and 6 leave it off and steady.
INSTANTIATE_TEST_SUITE_P(Cases, SelectBlink,
                         ::testing::Values(BlinkCase{"PartnerSelectedBlinks", 5, 4, false, true},
                                           BlinkCase{"OwnSelectedIsOnAndSteady", 4, 5, true, false},
                                           BlinkCase{"Strip6IsOffAndSteady", 4, 6, false, false},
                                           BlinkCase{"Strip3IsOffAndSteady", 4, 3, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SelectButton, BlinkingFollowsTheBlinkTimerAndStopsSteady)
{
    pair(4);
    pair(5);
    ASSERT_EQ(select(4), S_OK);
    QWidget window;
    CSelectButton *button = makeButton(window, 5);
    ASSERT_TRUE(button->isBlinking());
    // The memory API's blink timer drives the face: both frames come by within a few periods.
    EXPECT_TRUE(waitFor([&] { return pixelOf(*button) == kOnColour; }, 5000));
    EXPECT_TRUE(waitFor([&] { return pixelOf(*button) == kOffColour; }, 5000));
    ASSERT_EQ(select(5), S_OK);
    ASSERT_TRUE(waitFor([&] { return !button->isBlinking(); }));
    EXPECT_EQ(pixelOf(*button), kOnColour);
}

TEST_F(SelectButton, WithoutPairModeThePartnerDoesNotBlink)
{
    ASSERT_EQ(select(4), S_OK);
    QWidget window;
    CSelectButton *button = makeButton(window, 5);
    EXPECT_FALSE(button->isPairMode());
    EXPECT_FALSE(button->isBlinking());
    // The pairing is set after the button exists, so blinking can only start through a change
    // notification.
    pair(4);
    pair(5);
    ASSERT_TRUE(waitFor([&] { return button->isBlinking(); }));
}

TEST_F(SelectButton, BaseOffset64OnStrip3Writes67)
{
    QWidget window;
    CSelectButton *button = makeButton(window, 3, 64);
    // 64 + 3 = 67, and a click writes that value as the selection.
    EXPECT_EQ(button->selectValue(), 67);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(selected(), 67);
    EXPECT_TRUE(button->isChecked());
}

TEST_F(SelectButton, ClickingTheSelectedStripLeavesItOn)
{
    ASSERT_EQ(select(5), S_OK);
    QWidget window;
    CSelectButton *button = makeButton(window, 5);
    ASSERT_TRUE(button->isChecked());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(selected(), 5);
    // The face may update after the click returns, so the test waits until the on colour shows.
    ASSERT_TRUE(waitFor([&] { return pixelOf(*button) == kOnColour; }));
}

TEST_F(SelectButton, ReassignmentMakesANewPairNotifierForTheNewStrip)
{
    QWidget window;
    CSelectButton *button = makeButton(window, 5);
    EXPECT_FALSE(button->isPairMode());
    pair(6);
    pair(7);
    // Reassigning the window to strip 7, which is paired with 6, turns on pair mode for the new
    // strip.
    ASSERT_EQ(api().MAPI_assignServer(&window, 7), S_OK);
    EXPECT_EQ(button->selectValue(), 7);
    EXPECT_TRUE(button->isPairMode());
    // Exactly one notifier child remains, so reassignment replaces the previous strip's notifier
    // instead of adding a second one.
    EXPECT_EQ(window.findChildren<CSimpleNotifier *>().size(), 1);
}

} // namespace
