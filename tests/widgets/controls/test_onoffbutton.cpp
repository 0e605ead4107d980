// The on/off button: clip values and inverted logic, triggers, the pressed look, frames and their sharing, the selection object.
#include "controlfixture.h"

#include "memapi/csimplenotifier.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cstatedisplaymulti.h"
#include "widgets/controls/tcacheserver.h"

#include "utilities/widgethelpers.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>

using namespace controltest;

namespace {

constexpr short kCascade = Lib::kBackupSlotCascade; // 64 channels, values 0 … 32, no procedures
constexpr short kCascadeParam = Lib::P_kBackupSlotCascade::kSlotCascade;
const char *const kCascadeAddress = "FEkBackupSlotCascade/kSlotCascade";
constexpr short kStrip = 5;
const QSize kCell(12, 8);

// Rows of the test strip: on, off, pressed, disabled.
const QColor kOnColour = cellColour(0, 0);
const QColor kOffColour = cellColour(0, 1);
const QColor kPressedColour = cellColour(0, 2);
const QColor kDisabledColour = cellColour(0, 3);

// The button with its protected look state visible to the tests.
class TestButton : public COnOffButton
{
public:
    using COnOffButton::COnOffButton;
    using COnOffButton::isClicked;
};

// An editor window that offers the image cache.
class CacheWindow : public QWidget, public TCacheServer
{
};

class OnOffButton : public ControlFixture
{
protected:
    // A button in `window` with a strip of `rows` rows, bound to the cascade of the test strip.
    TestButton *makeButton(QWidget &window, int rows = 4, const char *name = "onoff")
    {
        auto *button = new TestButton(&window, name);
        button->setCombinedImage(gridImage(1, rows, kCell));
        button->setnSubImages(rows);
        button->setNamedAddress(QString::fromLatin1(kCascadeAddress));
        return button;
    }
    void bind(QWidget &window)
    {
        ASSERT_EQ(api().MAPI_assignServer(&window, kStrip), S_OK);
        window.show();
    }
    int cascade() { return value(kCascade, kCascadeParam, kStrip); }
    static QPoint centre(QWidget &w) { return w.rect().center(); }
};

// --- value to state and state to value ------------------------------------------------------------

struct ClickCase
{
    const char *name;
    int clipValue;
    bool inverted;
    bool hasOffState;
    int value;          // in memory before
    bool onBefore;      // shown before the click
    int valueAfter;     // in memory after a click
    bool onAfter;
};

void PrintTo(const ClickCase &c, std::ostream *os) { *os << c.name; }

class OnOffClicks : public OnOffButton, public ::testing::WithParamInterface<ClickCase>
{
};

TEST_P(OnOffClicks, ShowAndWriteTheOnValue)
{
    const ClickCase &c = GetParam();
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, c.value), S_OK);
    QWidget window;
    TestButton *button = makeButton(window);
    button->setBoolClipValue(c.clipValue);
    button->setInvertedLogic(c.inverted);
    button->setHasOffState(c.hasOffState);
    bind(window);
    EXPECT_EQ(button->isChecked(), c.onBefore);
    EXPECT_EQ(pixelOf(*button), c.onBefore ? kOnColour : kOffColour);
    EXPECT_EQ(cascade(), c.value); // the refresh wrote nothing back

    QTest::mouseClick(button, Qt::LeftButton, {}, centre(*button));
    EXPECT_EQ(cascade(), c.valueAfter);
    EXPECT_EQ(button->isChecked(), c.onAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnOffClicks,
    ::testing::Values(
        // Clip value 0: on value 1, on for 1 only.
        ClickCase{"Clip0On1SwitchesOffTo0", 0, false, false, 1, true, 0, false},
        ClickCase{"Clip0Value2IsOffAndSwitchesOnTo1", 0, false, false, 2, false, 1, true},
        ClickCase{"Clip0Value0SwitchesOnTo1", 0, false, false, 0, false, 1, true},
        // Clip value 3 without off state: on for 2; cannot be clicked off; selects 2.
        ClickCase{"Clip3On2CannotBeClickedOff", 3, false, false, 2, true, 2, true},
        ClickCase{"Clip3Value5SelectsIts2", 3, false, false, 5, false, 2, true},
        // With an off state, switching off writes 0.
        ClickCase{"Clip3WithOffStateWrites0", 3, false, true, 2, true, 0, false},
        // Inverted logic with clip value 0: value 0 shows on; switching on writes 0, off writes 1.
        ClickCase{"InvertedValue0IsOnAndSwitchesOffTo1", 0, true, false, 0, true, 1, false},
        ClickCase{"InvertedValue1IsOffAndSwitchesOnTo0", 0, true, false, 1, false, 0, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OnOffButton, AConsoleChangeReachesTheButtonWithoutWritingBack)
{
    QWidget window;
    TestButton *button = makeButton(window);
    button->setBoolClipValue(4);
    bind(window);
    ASSERT_FALSE(button->isChecked());
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 3), S_OK); // the worker alerts the observer
    ASSERT_TRUE(waitFor([&] { return button->isChecked(); }));
    EXPECT_EQ(pixelOf(*button), kOnColour);
    EXPECT_EQ(cascade(), 3);
}

TEST_F(OnOffButton, NonBoolValueShowsWithoutReadingAndAChangeIsWrittenLikeAClick)
{
    QWidget window;
    TestButton *button = makeButton(window);
    button->setBoolClipValue(3); // on value 2
    button->setHasOffState(true);
    bind(window);
    ASSERT_EQ(cascade(), 0);
    button->setNonBoolValue(7); // not the on value: stays off, nothing written
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(cascade(), 0);
    button->setNonBoolValue(2);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(cascade(), 2);
}

TEST_F(OnOffButton, DefaultKindWritesTheDefaultAndCopyWritesOneRecord)
{
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 1), S_OK);
    QWidget window;
    TestButton *button = makeButton(window);
    bind(window);
    ASSERT_TRUE(button->isChecked());

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    button->process(reinterpret_cast<const quint8 *>(&out), TMemProxyBasic::kCopy, 0);
    EXPECT_EQ(buffer.size(), TParamInfo::kStreamSize);
    EXPECT_TRUE(button->isChecked());

    button->process(nullptr, TMemProxyBasic::kDefault, 0);
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(cascade(), defaultOf(kCascade, kCascadeParam, kStrip));
}

// --- triggers and the pressed look ------------------------------------------------------------------

TEST_F(OnOffButton, PushTriggerChangesAtThePress)
{
    QWidget window;
    TestButton *button = makeButton(window);
    button->setOnStateTrigger(COnOffButton::buttonPush);
    bind(window);
    QTest::mousePress(button, Qt::LeftButton, {}, centre(*button));
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(cascade(), 1);
    EXPECT_FALSE(button->isClicked()); // the pressed look ends with the change
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre(*button));
    EXPECT_TRUE(button->isChecked()); // the release does not toggle again
    EXPECT_EQ(cascade(), 1);
    // The off trigger is still the release: the next press alone changes nothing.
    QTest::mousePress(button, Qt::LeftButton, {}, centre(*button));
    EXPECT_TRUE(button->isChecked());
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre(*button));
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(cascade(), 0);
}

TEST_F(OnOffButton, ReleaseTriggerChangesAtTheReleaseOverTheButtonOnly)
{
    QWidget window;
    window.resize(100, 100);
    TestButton *button = makeButton(window);
    bind(window);
    QTest::mousePress(button, Qt::LeftButton, {}, centre(*button));
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(cascade(), 0);
    // Dragged off and released there: nothing changes.
    QTest::mouseMove(button, QPoint(button->width() + 20, button->height() + 20));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(button->width() + 20, button->height() + 20));
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(cascade(), 0);
    // While the pressed look lasts a new press is ignored.
    ASSERT_TRUE(button->isClicked());
    QTest::mouseClick(button, Qt::LeftButton, {}, centre(*button));
    EXPECT_FALSE(button->isChecked());
    ASSERT_TRUE(waitFor([&] { return !button->isClicked(); }));

    QTest::mousePress(button, Qt::LeftButton, {}, centre(*button));
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre(*button));
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(cascade(), 1);
}

TEST_F(OnOffButton, PressedLookStays100msAfterAReleaseThatSwitched)
{
    QWidget window;
    TestButton *button = makeButton(window);
    bind(window);
    QTest::mousePress(button, Qt::LeftButton, {}, centre(*button));
    EXPECT_EQ(pixelOf(*button), kPressedColour);
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre(*button));
    ASSERT_TRUE(button->isChecked());
    EXPECT_TRUE(button->isClicked());
    EXPECT_EQ(pixelOf(*button), kPressedColour);
    auto *timer = button->findChild<QTimer *>(QStringLiteral("clickDelayTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), COnOffButton::kClickDelayMs);
    ASSERT_TRUE(waitFor([&] { return !button->isClicked(); }));
    EXPECT_EQ(pixelOf(*button), kOnColour);
}

TEST_F(OnOffButton, WithoutATrackingFrameThePressedLookEndsAtTheRelease)
{
    QWidget window;
    auto *button = new TestButton(&window, "plain"); // no image: no frames at all
    button->resize(20, 20);
    button->setNamedAddress(QString::fromLatin1(kCascadeAddress));
    bind(window);
    QTest::mousePress(button, Qt::LeftButton, {}, centre(*button));
    EXPECT_TRUE(button->isClicked());
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre(*button));
    EXPECT_FALSE(button->isClicked());
    EXPECT_TRUE(button->isChecked()); // it still toggles and writes
    EXPECT_EQ(cascade(), 1);
}

TEST_F(OnOffButton, DisabledUiIgnoresThePress)
{
    QWidget window;
    TestButton *button = makeButton(window);
    bind(window);
    button->setDisabledUI(true);
    QTest::mouseClick(button, Qt::LeftButton, {}, centre(*button));
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(button->isClicked());
    EXPECT_EQ(cascade(), 0);
}

// --- frames -----------------------------------------------------------------------------------------

struct LookCase
{
    const char *name;
    int rows;
    bool swapped;
    bool hasDisableImage;
    bool disabled;
    bool pressed;
    bool on;
    QColor expected; // invalid: the dimmed grey of `greyOf`
    QColor greyOf;
};

void PrintTo(const LookCase &c, std::ostream *os) { *os << c.name; }

class OnOffLooks : public OnOffButton, public ::testing::WithParamInterface<LookCase>
{
};

TEST_P(OnOffLooks, FrameForTheLook)
{
    const LookCase &c = GetParam();
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, c.on ? 1 : 0), S_OK);
    QWidget window;
    TestButton *button = makeButton(window, c.rows);
    button->setimagesSwapped(c.swapped);
    button->setHasDisableImage(c.hasDisableImage);
    bind(window);
    EXPECT_EQ(button->size(), kCell); // fixed to one frame
    button->setEnabled(!c.disabled);
    if (c.pressed)
        QTest::mousePress(button, Qt::LeftButton, {}, centre(*button));
    QColor expected = c.expected;
    if (!expected.isValid()) {
        QPixmap cell(1, 1);
        cell.fill(c.greyOf);
        expected = QColor(NS_Utilities::dimmedGrey(cell).pixel(0, 0));
    }
    EXPECT_EQ(pixelOf(*button), expected);
    if (c.pressed)
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-5, -5));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnOffLooks,
    ::testing::Values(
        LookCase{"On", 4, false, false, false, false, true, kOnColour, {}},
        LookCase{"Off", 4, false, false, false, false, false, kOffColour, {}},
        LookCase{"Pressed", 4, false, false, false, true, false, kPressedColour, {}},
        LookCase{"SwappedOnShowsRow1", 4, true, false, false, false, true, kOffColour, {}},
        // Two rows: the tracking frame is the on frame, or the off frame when swapped.
        LookCase{"TwoRowsPressedShowsOnFrame", 2, false, false, false, true, false, kOnColour, {}},
        LookCase{"TwoRowsSwappedPressedShowsOffFrame", 2, true, false, false, true, false, kOffColour, {}},
        // Four rows without a disable image: dimmed grey, not row 3.
        LookCase{"FourRowsDisabledIsGrey", 4, false, false, true, false, true, {}, kOnColour},
        LookCase{"FourRowsDisabledOffIsGreyOff", 4, false, false, true, false, false, {}, kOffColour},
        LookCase{"DisableImageShowsLastRow", 4, false, true, true, false, true, kDisabledColour, {}},
        LookCase{"ThreeRowsDisableImageShowsRow2", 3, false, true, true, false, false, kPressedColour, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OnOffButton, CategoryPicksTheColumnAndOutOfRangeIsIgnored)
{
    QWidget window;
    auto *button = new TestButton(&window, "columns");
    button->setCombinedImage(gridImage(3, 4, kCell));
    button->setnSubImages(4);
    button->setnImageCategories(3);
    button->setNamedAddress(QString::fromLatin1(kCascadeAddress));
    bind(window);
    EXPECT_EQ(pixelOf(*button), cellColour(0, 1));
    button->setCurrentImage(2);
    EXPECT_EQ(pixelOf(*button), cellColour(2, 1));
    button->setCurrentImage(3);
    EXPECT_EQ(button->currentImage(), 2);
    EXPECT_FALSE(button->combinedImage().isNull()); // several columns: kept for later cuts
}

// --- sharing per object name ------------------------------------------------------------------------

TEST_F(OnOffButton, ButtonsOfOneNameInACachedWindowShareTheFirstPolishedRecord)
{
    CacheWindow window;
    TestButton *first = makeButton(window, 4, "phaseButton");
    first->setBoolClipValue(3);
    TestButton *second = makeButton(window, 4, "phaseButton");
    second->setBoolClipValue(0);
    TestButton *other = makeButton(window, 4, "otherButton");
    // A display of the same object name is another class: it never gets the button's record.
    auto *display = new CStateDisplayMulti(&window, "phaseButton");
    first->ensurePolished();
    second->ensurePolished();
    other->ensurePolished();
    display->ensurePolished();

    EXPECT_TRUE(first->isRecordShared());
    EXPECT_TRUE(second->isRecordShared());
    EXPECT_EQ(&first->record(), &second->record());
    EXPECT_NE(&first->record(), &other->record());
    EXPECT_EQ(second->boolClipValue(), 3);
    EXPECT_EQ(second->onValue(), 2);
    EXPECT_EQ(window.entryCount(), 3);
    EXPECT_TRUE(display->isRecordShared());
    EXPECT_EQ(first->record().refCount(), 2);
    EXPECT_TRUE(first->combinedImage().isNull()); // one column: released after cutting

    bind(window);
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 2), S_OK);
    ASSERT_TRUE(waitFor([&] { return first->isChecked() && second->isChecked(); }));
    EXPECT_EQ(pixelOf(*second), kOnColour);
}

TEST_F(OnOffButton, OutsideACachedWindowEachButtonKeepsItsOwnRecord)
{
    QWidget window;
    TestButton *first = makeButton(window, 4, "same");
    TestButton *second = makeButton(window, 4, "same");
    first->ensurePolished();
    second->ensurePolished();
    EXPECT_FALSE(first->isRecordShared());
    EXPECT_NE(&first->record(), &second->record());
}

// --- selection object -------------------------------------------------------------------------------

TEST_F(OnOffButton, SelectionObjectIsShownAndWrittenWhileTheOwnAddressIsNotReady)
{
    QWidget window;
    auto *notifier = CSimpleNotifier::Create(api(), &window, QString::fromLatin1(kCascadeAddress), kStrip, nullptr);
    auto *button = new TestButton(&window, "selection");
    button->setCombinedImage(gridImage(1, 4, kCell));
    button->setnSubImages(4);
    button->setBoolClipValue(4); // on value 3
    button->setSelectionObject(notifier);
    ASSERT_EQ(api().MAPI_assignServer(button, kStrip), S_OK); // no address of its own
    window.show();
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 3), S_OK);
    button->process(nullptr, TMemProxyBasic::kRefresh, 0);
    EXPECT_TRUE(button->isChecked());

    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 9), S_OK);
    button->process(nullptr, TMemProxyBasic::kRefresh, 0);
    EXPECT_FALSE(button->isChecked());
    QTest::mouseClick(button, Qt::LeftButton, {}, centre(*button));
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(cascade(), 3);
    // The hit test reads the notifier too: the selected value cannot be clicked off.
    QTest::mouseClick(button, Qt::LeftButton, {}, centre(*button));
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(cascade(), 3);

    delete notifier; // a deleted notifier reads as absent
    EXPECT_EQ(button->selectionObject(), nullptr);
}

} // namespace
