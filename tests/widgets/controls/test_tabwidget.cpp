// The tab widgets: default titles, tab changes and their veto, clicks, stack sizing and the anchor.
#include "widgets/controls/cvqtabwidget.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QStackedWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The centre of a tab's rectangle in bar coordinates, where a click selects that tab.
QPoint tabCentre(const CVQTabWidget &w, int index)
{
    return w.tabBar()->tabRect(index).center();
}

} // namespace

TEST(TabWidget, AFreshWidgetHasTheFiveDefaultTabsAndNoCurrentTab)
{
    CVQTabWidget w;
    // The title string is split at semicolons into the bar's own title list, while each tab's Qt
    // text stays empty, as the loop below checks.
    EXPECT_EQ(w.titleString(), QStringLiteral("INPUT;OUTPUT;INSERT;EFFECT;DIRECT OUT"));
    EXPECT_EQ(w.tabBar()->titles(),
              QStringList({QStringLiteral("INPUT"), QStringLiteral("OUTPUT"), QStringLiteral("INSERT"),
                           QStringLiteral("EFFECT"), QStringLiteral("DIRECT OUT")}));
    ASSERT_EQ(w.tabBar()->count(), 5);
    // −1 means no current tab until changeTab or a click picks one.
    EXPECT_EQ(w.tabId(), -1);
    EXPECT_TRUE(w.bChangeAllowed);
    EXPECT_EQ(w.tabWidth(), 130);
    for (int i = 0; i < 5; ++i) {
        // Tabs sit side by side at the fixed width: tab i starts at 130 × i.
        EXPECT_EQ(w.tabBar()->tabRect(i).x(), 130 * i) << i;
        EXPECT_EQ(w.tabBar()->tabRect(i).width(), 130) << i;
        EXPECT_TRUE(w.tabBar()->tabText(i).isEmpty()) << i;
    }
    // The bar sits 5 pixels in from the widget's left edge.
    EXPECT_EQ(w.tabBar()->pos(), QPoint(5, 0));
    EXPECT_EQ(w.tabBGColour(), QColor(67, 68, 78));
}

TEST(TabWidget, ANewTabWidthMovesTheTabs)
{
    CVQTabWidget w;
    // setProperty returns true only for a declared property, so this also checks that tabWidth is
    // one; the tabs move at once.
    ASSERT_TRUE(w.setProperty("tabWidth", 100));
    EXPECT_EQ(w.tabWidth(), 100);
    EXPECT_EQ(w.tabBar()->tabRect(1).x(), 100);
    EXPECT_EQ(w.tabBar()->tabRect(4).width(), 100);
}

TEST(TabWidget, TitlesAreSplitAtSemicolonsWithoutEmptyItems)
{
    CVQTabWidget w;
    // The empty item between the two semicolons and the one after the last are both dropped,
    // leaving two tabs.
    ASSERT_TRUE(w.setProperty("titleString", QStringLiteral("SCENE;;LIBRARY;")));
    EXPECT_EQ(w.tabBar()->count(), 2);
    EXPECT_EQ(w.tabBar()->titles(), QStringList({QStringLiteral("SCENE"), QStringLiteral("LIBRARY")}));
    EXPECT_EQ(w.tabId(), -1); // rebuilding the tabs is no tab change
}

TEST(TabWidget, ChangeTabAsksFirstThenReportsAndIgnoresTheCurrentIndex)
{
    CVQTabWidget w;
    std::vector<std::string> order;
    // Both handlers append to one list, so the test sees that aboutToShow comes before tabChanged.
    QObject::connect(&w, &CVQTabWidget::aboutToShow, [&](int i) { order.push_back("about " + std::to_string(i)); });
    QObject::connect(&w, &CVQTabWidget::tabChanged, [&](int i) { order.push_back("changed " + std::to_string(i)); });
    w.changeTab(2);
    EXPECT_EQ(order, std::vector<std::string>({"about 2", "changed 2"}));
    EXPECT_EQ(w.tabId(), 2);
    EXPECT_EQ(w.tabBar()->currentIndex(), 2);
    // Asking for the current tab again emits nothing.
    w.changeTab(2);
    EXPECT_EQ(order.size(), 2u);
}

// A saved or requested tab index that names no tab is ignored: nothing is asked, nothing changes.
class TabOutside : public ::testing::TestWithParam<int>
{
};

TEST_P(TabOutside, IsIgnoredWithoutAsking)
{
    CVQTabWidget w;
    w.changeTab(1);
    QSignalSpy asked(&w, &CVQTabWidget::aboutToShow);
    QSignalSpy changed(&w, &CVQTabWidget::tabChanged);
    // 5 is one past the last of the five default tabs, and −1, the no-tab value, is refused as a
    // request too.
    w.changeTab(GetParam());
    EXPECT_EQ(asked.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(w.tabId(), 1);
    EXPECT_EQ(w.tabBar()->currentIndex(), 1);
}

INSTANTIATE_TEST_SUITE_P(TabWidget, TabOutside, ::testing::Values(-1, -7, 5, 9, 1 << 20));

TEST(TabWidget, AVetoedChangeKeepsTheCurrentTab)
{
    CVQTabWidget w;
    // Shown and exposed so the later clicks reach a laid-out bar.
    w.resize(700, 300);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.changeTab(1);
    bool veto = true;
    int asked = 0;
    // Clearing bChangeAllowed inside aboutToShow is the veto; the widget sets it back to true
    // afterwards, as the check below shows.
    QObject::connect(&w, &CVQTabWidget::aboutToShow, [&](int) {
        ++asked;
        if (veto)
            w.bChangeAllowed = false;
    });
    QSignalSpy changed(&w, &CVQTabWidget::tabChanged);

    w.changeTab(3);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w.tabId(), 1);
    EXPECT_EQ(w.tabBar()->currentIndex(), 1);
    EXPECT_TRUE(w.bChangeAllowed);
    EXPECT_EQ(changed.count(), 0);

    // A click on a tab is asked once and vetoed the same way.
    QTest::mouseClick(w.tabBar(), Qt::LeftButton, {}, tabCentre(w, 4));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(w.tabId(), 1);
    EXPECT_EQ(w.tabBar()->currentIndex(), 1);
    EXPECT_EQ(changed.count(), 0);

    veto = false;
    QTest::mouseClick(w.tabBar(), Qt::LeftButton, {}, tabCentre(w, 4));
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(w.tabId(), 4);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toInt(), 4);
}

TEST(TabWidget, TheStackIsSizedToTheWidgetLessItsMargins)
{
    CVQTabWidget w;
    auto *stack = new QStackedWidget(&w);
    // The stack's position sets its left and top margins, and 10 is kept on the right and bottom:
    // 400 − 10 − 10 = 380 and 300 − 30 − 10 = 260.
    stack->move(10, 30);
    w.show();
    w.resize(400, 300);
    EXPECT_EQ(w.getChildWStack(), stack);
    EXPECT_EQ(stack->size(), QSize(380, 260));
    // The bar takes the width less 10 and a height of 20.
    EXPECT_EQ(w.tabBar()->size(), QSize(390, 20));
    // The margin setters size the stack at once, whatever the anchor flag says.
    w.setWidgetStackMarginBottom(40);
    EXPECT_EQ(stack->size(), QSize(380, 230));
    ASSERT_TRUE(w.setProperty("widgetStackMarginRight", 0));
    // With no right margin the stack reaches the edge: 400 − 10 = 390.
    EXPECT_EQ(stack->size(), QSize(390, 230));
}

TEST(TabWidget, WithoutAStackOnlyTheBarIsSized)
{
    CVQTabWidget w;
    w.show();
    w.resize(300, 200);
    EXPECT_EQ(w.getChildWStack(), nullptr);
    // 300 − 10 = 290, the same rule as with a stack.
    EXPECT_EQ(w.tabBar()->size(), QSize(290, 20));
}

TEST(TabWidget, TheAnchorSettersReachTheParentsEdgesWhateverTheFlag)
{
    QWidget parent;
    parent.resize(500, 400);
    auto *w = new CVQTabWidget(&parent);
    w->move(20, 30);
    w->setAnchor(false);
    // Even with the anchor off the widget fills the parent less its position and 10 at the far
    // edges: 500 − 20 − 10 = 470, 400 − 30 − 10 = 360.
    EXPECT_EQ(w->size(), QSize(470, 360));
    w->setAnchorMarginBottom(0);
    // A bottom margin of 0 gives 400 − 30 = 370.
    EXPECT_EQ(w->size(), QSize(470, 370));
}

TEST(TabWidget, TheCurrentTabIsDrawnInThePanelColourAndTheOthersDarker)
{
    CVQTabWidget w;
    QPalette p = w.palette();
    p.setColor(QPalette::Window, QColor(150, 160, 170));
    w.setPalette(p);
    w.resize(700, 200);
    w.changeTab(1);
    const QImage bar = w.tabBar()->grab().toImage();
    EXPECT_EQ(bar.pixelColor(130 + 10, 12), QColor(150, 160, 170)); // current tab body (title drawn in the middle)
    // x 10 lies in tab 0, which is not current and is drawn in (49, 48, 49).
    EXPECT_EQ(bar.pixelColor(10, 12), QColor(49, 48, 49));
    EXPECT_EQ(bar.pixelColor(10, 2), QColor(67, 68, 78)); // above a lower tab: the row colour
    const QImage panel = w.grab().toImage();
    // The panel below the bar is filled with the palette's Window colour, the same as the current
    // tab.
    EXPECT_EQ(panel.pixelColor(350, 100), QColor(150, 160, 170));
}

struct TitleCase
{
    const char *name;
    const char *titles;
    int tabWidth;
};

void PrintTo(const TitleCase &c, std::ostream *os) { *os << c.name; }

class TitlesInTabs : public ::testing::TestWithParam<TitleCase>
{
};

// Every title is drawn whole inside its tab (the text area is the tab less 3 pixels each side);
// a title that fits keeps the 11-pixel font.
TEST_P(TitlesInTabs, AreDrawnWhole)
{
    CVQTabWidget w;
    w.setTitleString(QString::fromLatin1(GetParam().titles));
    w.setTabWidth(GetParam().tabWidth);
    const CVQTabBar *bar = w.tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        const QString title = bar->titles().at(i);
        const QFont f = bar->titleFont(i);
        // The title must fit the tab less 6 pixels in the font chosen for it; only where the
        // 11-pixel font already fits must the chosen font equal it, so a smaller font is used only
        // when needed.
        EXPECT_LE(QFontMetricsF(f).horizontalAdvance(title), GetParam().tabWidth - 6) << title.toStdString();
        QFont plain = bar->font();
        plain.setPixelSize(11);
        if (QFontMetricsF(plain).horizontalAdvance(title) <= GetParam().tabWidth - 6) {
            EXPECT_EQ(f, plain) << title.toStdString();
        }
    }
}

// The cases pair whole window title lists with their tab widths, down to 76 pixels per tab.
INSTANTIATE_TEST_SUITE_P(
    TabWidget, TitlesInTabs,
    ::testing::Values(TitleCase{"PatchWindow",
                                "INPUT PATCH;OUTPUT PATCH;INPUT INSERT PATCH;OUTPUT INSERT PATCH;DIRECT OUT PATCH;"
                                "PATCH LIST",
                                116},
                      TitleCase{"LibraryWindow",
                                "INPUT CH;OUTPUT CH;GATE;COMP;INPUT EQ;OUTPUT EQ;INPUT PATCH;OUTPUT PATCH;EFFECT;"
                                "GEQ;HA",
                                76},
                      TitleCase{"GroupWindow", "DCA GROUP ASSIGN;MUTE GROUP ASSIGN", 130}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TabWidget, TheTabWidgetExposesItsBar)
{
    // CTabWidget is checked only for reaching its bar and counting the one added tab.
    CTabWidget t;
    t.addTab(new QWidget, QStringLiteral("one"));
    ASSERT_NE(t.getTabBar(), nullptr);
    EXPECT_EQ(t.getTabBar()->count(), 1);
}
