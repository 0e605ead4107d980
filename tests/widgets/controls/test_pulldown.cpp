// The pull-down menu: sorted items and their values, the offset, image frames and stepping, opening keys, the value in from memory.
#include "controlfixture.h"

#include "widgets/controls/cpulldownmenu.h"

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace controltest;

namespace {

constexpr short kCascade = Lib::kBackupSlotCascade; // values 0 … 32, no procedures
constexpr short kCascadeParam = Lib::P_kBackupSlotCascade::kSlotCascade;
constexpr short kSurround = Lib::kInputSurround; // kSurroundX: values -63 … 63
constexpr short kSurroundX = Lib::P_kInputSurround::kSurroundX;
// Every value in this file is read and written on this strip, and make() binds the window to it
// through MAPI_assignServer.
constexpr short kStrip = 9;
const char *const kCascadeAddress = "FEkBackupSlotCascade/kSlotCascade";
const char *const kSurroundAddress = "FEkInputSurround/kSurroundX";

// Gathers the action texts in the order the menu holds them, so a comparison checks both the
// sorted order and how each label is escaped.
QStringList menuTexts(const CPullDownMenu &pd)
{
    QStringList texts;
    for (QAction *action : pd.menu()->actions())
        texts.append(action->text());
    return texts;
}

// The action's data is its menu index, not its item value: for "10;2;1" sorted, id 0 is "1", which
// writes value 2. Returns nullptr when no action has the id.
QAction *actionWithId(const CPullDownMenu &pd, int id)
{
    for (QAction *action : pd.menu()->actions())
        if (action->data().toInt() == id)
            return action;
    return nullptr;
}

class PullDown : public ControlFixture
{
protected:
    void TearDown() override
    {
        // The window and its pull-down go before the fixture's own teardown, as with the radio
        // buttons' window.
        window.reset();
        ControlFixture::TearDown();
    }
    // A pull-down in a fresh window; bound to `address` when given (the list set before or after).
    CPullDownMenu *make(const QString &items, const char *address, bool sorted = false, bool listFirst = false)
    {
        // A later call replaces the window, so the previous pull-down is deleted with it and its
        // pointer must not be used again.
        window = std::make_unique<QWidget>();
        auto *pd = new CPullDownMenu(window.get(), "pd");
        pd->resize(60, 16);
        pd->setSorted(sorted);
        // With listFirst, the list is set before the address and server exist, so no parameter
        // minimum can be taken; the offset cases depend on this order.
        if (listFirst || !address)
            pd->setMenuItemList(items);
        if (address) {
            pd->setNamedAddress(QString::fromLatin1(address));
            // Binding the window to kStrip connects the named address; from then on the control
            // reads the value from memory.
            EXPECT_EQ(api().MAPI_assignServer(window.get(), kStrip), S_OK);
            if (!listFirst)
                pd->setMenuItemList(items);
        }
        window->show();
        return pd;
    }
    int cascade() { return value(kCascade, kCascadeParam, kStrip); }

    std::unique_ptr<QWidget> window;
};

TEST_F(PullDown, SortedItemsAreListedNumericallyAndKeepTheirValues)
{
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 0), S_OK);
    CPullDownMenu *pd = make(QStringLiteral("10;2;1"), kCascadeAddress, true);
    EXPECT_EQ(pd->sortedLabels(), QStringList({"1", "2", "10"}));
    EXPECT_EQ(menuTexts(*pd), QStringList({"1", "2", "10"}));
    // The unsorted positions are "10" = 0, "2" = 1, "1" = 2; sorted numerically they become menu
    // indices 2, 1 and 0.
    EXPECT_EQ(pd->memapiToMenu(0), 2); // item "10" has value 0 and menu index 2
    EXPECT_EQ(pd->menuToMemapi(0), 2); // item "1" has value 2 and menu index 0
    EXPECT_EQ(pd->selectedItem(), 2);  // value 0 in memory shows "10"
    EXPECT_TRUE(actionWithId(*pd, 2)->isChecked());
    EXPECT_EQ(cascade(), 0);           // showing the list wrote nothing

    QSignalSpy changed(pd, &CPullDownMenu::valueChanged);
    // Menu index 0 is "1", whose value 2 is written; the signal carries the menu index 0, not the
    // value.
    actionWithId(*pd, 0)->trigger();
    EXPECT_EQ(cascade(), 2);
    EXPECT_EQ(pd->selectedItem(), 0);
    EXPECT_TRUE(actionWithId(*pd, 0)->isChecked());
    EXPECT_FALSE(actionWithId(*pd, 2)->isChecked());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toInt(), 0);
}

TEST_F(PullDown, AnAmpersandIsShownItselfAndAnEmptyListLeavesNoItem)
{
    CPullDownMenu *pd = make(QStringLiteral("L&R;;Mono"), nullptr);
    // The empty entry between the two semicolons is dropped, so only two items remain.
    EXPECT_EQ(pd->items(), 2);
    // The ampersand is doubled in the action text so the menu shows it literally instead of taking
    // it as a shortcut marker.
    EXPECT_EQ(menuTexts(*pd), QStringList({"L&&R", "Mono"}));
    pd->setMenuItemList(QString());
    EXPECT_EQ(pd->items(), 0);
    EXPECT_TRUE(pd->menu()->actions().isEmpty());
}

// The offset (the parameter's minimum) is taken when the list is set on a connected control.
struct OffsetCase
{
    const char *name;
    bool listFirst;
    // The expected valueOffset(): kSurroundX's minimum -63 when the list comes after the
    // connection, 0 when it comes before.
    int offset;
    int memory;      // written before
    // A menu index, computed as memory minus offset.
    int selected;    // the item shown
    int written;     // after choosing item 1
};

// Makes gtest name each instance by its case name instead of dumping the struct's bytes.
void PrintTo(const OffsetCase &c, std::ostream *os) { *os << c.name; }

class PullDownOffset : public PullDown, public ::testing::WithParamInterface<OffsetCase>
{
};

TEST_P(PullDownOffset, ValuesAreReadAndWrittenWithTheOffsetTakenAtTheList)
{
    const OffsetCase &c = GetParam();
    ASSERT_EQ(set(kSurround, kSurroundX, kStrip, c.memory), S_OK);
    CPullDownMenu *pd = make(QStringLiteral("a;b;c;d"), kSurroundAddress, false, c.listFirst);
    EXPECT_EQ(pd->valueOffset(), c.offset);
    EXPECT_EQ(pd->selectedItem(), c.selected);
    actionWithId(*pd, 1)->trigger();
    EXPECT_EQ(value(kSurround, kSurroundX, kStrip), c.written);
}

// After the connection: -60 - (-63) = 3 selects "d", and choosing item 1 writes 1 + (-63) = -62.
// Before the connection the offset is 0, so memory 2 shows item 2 and item 1 writes 1.
INSTANTIATE_TEST_SUITE_P(Cases, PullDownOffset,
                         ::testing::Values(OffsetCase{"ListAfterConnection", false, -63, -60, 3, -62},
                                           OffsetCase{"ListBeforeConnection", true, 0, 2, 2, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PullDown, AMemoryChangeChecksItsItemAndOthersChangeNothing)
{
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 1), S_OK);
    CPullDownMenu *pd = make(QStringLiteral("a;b;c"), kCascadeAddress);
    EXPECT_EQ(pd->selectedItem(), 1);
    QSignalSpy changed(pd, &CPullDownMenu::valueChanged);
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 2), S_OK);
    // The control follows the memory change only once its observer is notified, so the check polls
    // instead of reading at once.
    ASSERT_TRUE(waitFor([&] { return pd->selectedItem() == 2; }));
    EXPECT_TRUE(actionWithId(*pd, 2)->isChecked());
    // Value 9 lies past the three items "a;b;c".
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 9), S_OK); // no item
    QCoreApplication::processEvents();
    // Forces a refresh after the queued notification; an out-of-range value still leaves item 2
    // selected and writes nothing back.
    pd->process(nullptr, TMemProxy::kRefresh, 0);
    EXPECT_EQ(pd->selectedItem(), 2);
    EXPECT_EQ(cascade(), 9); // nothing written back
    // Only the change to 2 emitted a signal; the value 9 emitted none.
    EXPECT_EQ(changed.count(), 1);

    pd->setWantCheck(false);
    EXPECT_FALSE(actionWithId(*pd, 2)->isChecked());
}

// --- image mode ------------------------------------------------------------------------------------------

class PullDownImage : public PullDown
{
protected:
    // The generated grid is one column of three 40 × 30 cells, so each frame count splits the
    // 90-pixel-high strip differently.
    CPullDownMenu *makeStrip(int frames)
    {
        CPullDownMenu *pd = make(QStringLiteral("a;b;c"), nullptr);
        pd->setCombinedImage(gridImage(1, 3, QSize(40, 30)));
        pd->setnSubImages(frames);
        return pd;
    }
    // Pixel (5, 5) falls inside the top-left of whichever frame is painted, so it identifies that
    // frame by its cell colour.
    static QColor shown(CPullDownMenu &pd) { return pd.grab().toImage().pixelColor(5, 5); }
};

TEST_F(PullDownImage, OneFrameOfTheStripIsShownAndSteppedWithinIt)
{
    CPullDownMenu *pd = makeStrip(3);
    EXPECT_EQ(pd->size(), QSize(40, 30));
    EXPECT_EQ(shown(*pd), cellColour(0, 0));
    pd->setCurrentImage(2);
    EXPECT_EQ(shown(*pd), cellColour(0, 2));
    // incMenu and decMenu clamp at the ends, while toggleImage wraps from the last frame back to
    // 0.
    pd->incMenu(); // at the last frame: stays
    EXPECT_EQ(pd->currentIndex(), 2);
    pd->toggleImage(); // wraps
    EXPECT_EQ(pd->currentIndex(), 0);
    EXPECT_EQ(shown(*pd), cellColour(0, 0));
    pd->decMenu(); // at 0: stays
    EXPECT_EQ(pd->currentIndex(), 0);
    pd->incMenu();
    EXPECT_EQ(pd->currentIndex(), 1);
    EXPECT_TRUE(actionWithId(*pd, 1)->isChecked());
    pd->setCurrentImage(3); // past the strip: nothing
    EXPECT_EQ(pd->currentIndex(), 1);
}

TEST_F(PullDownImage, AFrameCountBelowOneIsOneFrame)
{
    // Both 0 and -2 are raised to one frame, so the whole 90-pixel strip is that frame and the
    // control takes its full height.
    for (int frames : {0, -2}) {
        CPullDownMenu *pd = makeStrip(frames);
        EXPECT_EQ(pd->nSubImages(), 1);
        EXPECT_EQ(pd->size(), QSize(40, 90));
        EXPECT_EQ(shown(*pd), cellColour(0, 0)); // painting divides by the frame count
        pd->toggleImage();
        EXPECT_EQ(pd->currentIndex(), 0);
    }
}

// --- opening the menu ------------------------------------------------------------------------------------

struct OpenCase
{
    const char *name;
    bool focusRect;
    int key;
    bool opens;
};

void PrintTo(const OpenCase &c, std::ostream *os) { *os << c.name; }

class PullDownOpen : public PullDown, public ::testing::WithParamInterface<OpenCase>
{
};

TEST_P(PullDownOpen, SpaceOrReturnOpensOnlyWithTheFocusRectangle)
{
    const OpenCase &c = GetParam();
    CPullDownMenu *pd = make(QStringLiteral("a;b"), nullptr);
    pd->setEnableFocusRect(c.focusRect);
    // StrongFocus lets setFocus take effect, and the window must be active before focus is
    // granted, hence the wait.
    pd->setFocusPolicy(Qt::StrongFocus);
    window->activateWindow();
    pd->setFocus();
    ASSERT_TRUE(waitFor([&] { return pd->hasFocus(); }));
    QTest::keyClick(pd, Qt::Key(c.key));
    EXPECT_EQ(pd->menu()->isVisible(), c.opens);
    if (c.opens) {
        EXPECT_EQ(pd->menu()->owner(), pd);
        // The menu opens at the control's bottom-left corner in global coordinates, one pixel up
        // so it overlaps the control's last row.
        EXPECT_EQ(pd->menu()->pos(), pd->mapToGlobal(QPoint(0, pd->height() - 1)));
    }
    // Hides the popup so it cannot stay open into the next case.
    pd->menu()->hide();
}

INSTANTIATE_TEST_SUITE_P(Cases, PullDownOpen,
                         ::testing::Values(OpenCase{"Space", true, Qt::Key_Space, true},
                                           OpenCase{"Return", true, Qt::Key_Return, true},
                                           OpenCase{"EnterDoesNot", true, Qt::Key_Enter, false},
                                           OpenCase{"SpaceWithoutFocusRect", false, Qt::Key_Space, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PullDown, ALeftPressOpensTheMenuUnderTheControl)
{
    CPullDownMenu *pd = make(QStringLiteral("a;b"), nullptr);
    // A right press must not open the menu; only the left press after it does.
    QTest::mousePress(pd, Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_FALSE(pd->menu()->isVisible());
    QTest::mousePress(pd, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(pd->menu()->isVisible());
    pd->menu()->hide();
}

} // namespace
