// The pop-up grid's layout (group sizes, rows, key moves) and the sorted pull-down's menu order.
#include "widgets/controls/popupgrid.h"

#include <gtest/gtest.h>

using namespace NS_Widgets;

namespace {

QStringList numbered(int n)
{
    QStringList labels;
    for (int i = 0; i < n; ++i)
        labels.append(QString::number(i + 1));
    return labels;
}

// The number of filled cells per row.
QList<int> rowLengths(const QList<QList<int>> &grid)
{
    QList<int> lengths;
    for (const QList<int> &row : grid)
        lengths.append(int(std::count_if(row.begin(), row.end(), [](int i) { return i >= 0; })));
    return lengths;
}

struct LayoutCase
{
    const char *name;
    QStringList labels;
    bool grouping;
    int matchCount;
    QList<quint16> groupOverride;
    int columns;
    QList<int> groups;
    QList<int> rows;
};

class PopupLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(PopupLayout, GroupsAndRows)
{
    const LayoutCase &c = GetParam();
    const QList<int> groups = popupGroupSizes(c.labels, c.grouping, c.matchCount, c.groupOverride);
    EXPECT_EQ(groups, c.groups);
    const QList<QList<int>> grid = popupGridRows(groups, c.columns);
    EXPECT_EQ(rowLengths(grid), c.rows);
    // Every choice sits in exactly one cell, in choice order.
    QList<int> order;
    for (const QList<int> &row : grid) {
        EXPECT_EQ(row.size(), std::max(c.columns, 1));
        for (int i : row)
            if (i >= 0)
                order.append(i);
    }
    QList<int> expected;
    for (int i = 0; i < c.labels.size(); ++i)
        expected.append(i);
    EXPECT_EQ(order, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PopupLayout,
    ::testing::Values(
        LayoutCase{"ThirteenInTwelveColumns", numbered(13), false, 1, {}, 12, {13}, {7, 6}},
        LayoutCase{"PrefixGroups", {"IN1", "IN2", "ST1", "ST2", "ST3"}, true, 2, {}, 12, {2, 3}, {2, 3}},
        LayoutCase{"OverrideThenPrefix", {"A1", "A2", "A3", "A4", "B1", "B2", "C1", "C2", "C3", "D1"}, true, 1,
                   {4, 0}, 12, {4, 2, 3, 1}, {4, 2, 3, 1}},
        LayoutCase{"OverrideThreeRepeats", numbered(10), true, 1, {3}, 12, {3, 3, 3, 1}, {3, 3, 3, 1}},
        LayoutCase{"OverridePastTheEndIsCut", numbered(5), true, 1, {4, 9}, 12, {4, 1}, {4, 1}},
        LayoutCase{"ZeroColumnsCountAsOne", numbered(3), false, 1, {}, 0, {3}, {1, 1, 1}},
        LayoutCase{"NegativeColumnsCountAsOne", numbered(2), false, 1, {}, -4, {2}, {1, 1}},
        LayoutCase{"ZeroMatchCountAsOne", {"ab", "ax", "b"}, true, 0, {}, 12, {2, 1}, {2, 1}},
        LayoutCase{"Empty", {}, true, 1, {}, 12, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PopupKeys, LeftAndRightWrap)
{
    EXPECT_EQ(popupNextLeft(0, 13), 12);
    EXPECT_EQ(popupNextLeft(5, 13), 4);
    EXPECT_EQ(popupNextRight(12, 13), 0);
    EXPECT_EQ(popupNextRight(5, 13), 6);
    EXPECT_EQ(popupNextRight(0, 0), -1);
}

TEST(PopupKeys, UpAndDownSkipEmptyCellsAndWrapColumns)
{
    const QList<QList<int>> grid = popupGridRows({13}, 12); // rows 0–6 and 7–12
    EXPECT_EQ(popupNextDown(grid, 0), 7);
    EXPECT_EQ(popupNextDown(grid, 7), 1);   // bottom row → top row of the next column
    EXPECT_EQ(popupNextUp(grid, 7), 0);
    // Top row of column 0 → bottom row of the last column (empty), then its top row (empty): nothing.
    EXPECT_EQ(popupNextUp(grid, 0), -1);
    const QList<QList<int>> full = popupGridRows({24}, 12);
    EXPECT_EQ(popupNextUp(full, 0), 23);
    EXPECT_EQ(popupNextDown(full, 23), -1 + 1); // bottom of the last column → top of the first
    // The seventh cell of the first row has no cell below it: nothing within two steps.
    EXPECT_EQ(popupNextDown(grid, 6), -1);
    EXPECT_EQ(popupNextDown(grid, 42), -1);
}

TEST(PullDownOrder, SortedListsNumbersNumerically)
{
    const PullDownOrder order = pullDownOrder({"10", "2", "1"}, true);
    EXPECT_EQ(order.sortedLabels, QStringList({"1", "2", "10"}));
    EXPECT_EQ(order.menuIndex, QList<int>({2, 1, 0}));
    EXPECT_EQ(order.menuToPosition, QList<int>({2, 1, 0})); // menu entry 0 ("1") writes value 2
}

TEST(PullDownOrder, UnsortedIsTheIdentityAndNonNumbersFollowAtTheEnd)
{
    const PullDownOrder plain = pullDownOrder({"b", "a"}, false);
    EXPECT_EQ(plain.menuIndex, QList<int>({0, 1}));
    EXPECT_EQ(plain.menuToPosition, QList<int>({0, 1}));

    const PullDownOrder mixed = pullDownOrder({"x", "5", "07", "3"}, true);
    EXPECT_EQ(mixed.sortedLabels, QStringList({"3", "5", "x", "07"}));
    EXPECT_EQ(mixed.menuToPosition, QList<int>({3, 1, 0, 2}));
    EXPECT_EQ(mixed.menuIndex, QList<int>({2, 1, 3, 0}));
}

} // namespace
