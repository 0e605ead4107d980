// The grid as a widget: geometry, size lists, disabled rectangles, cursor by mouse and keys.
#include "widgets/controls/cgrid.h"

#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Collects the width of each column so that a whole list can be compared at once.
std::vector<int> columnWidths(const CGrid &g)
{
    std::vector<int> v;
    for (int i = 0; i < g.cols(); ++i)
        v.push_back(g.cellWidth(i));
    return v;
}
std::vector<int> rowHeights(const CGrid &g)
{
    std::vector<int> v;
    for (int i = 0; i < g.rows(); ++i)
        v.push_back(g.cellHeight(i));
    return v;
}
// gridWidth(i) is the thickness of the line that follows column i.
std::vector<int> columnLines(const CGrid &g)
{
    std::vector<int> v;
    for (int i = 0; i < g.cols(); ++i)
        v.push_back(g.gridWidth(i));
    return v;
}
std::vector<int> rowLines(const CGrid &g)
{
    std::vector<int> v;
    for (int i = 0; i < g.rows(); ++i)
        v.push_back(g.gridHeight(i));
    return v;
}

} // namespace

TEST(Grid, AFreshGridIs16By16CellsOf13PixelsWithAlternatingColumnLines)
{
    CGrid g;
    EXPECT_EQ(g.cols(), 16);
    EXPECT_EQ(g.rows(), 16);
    // 16 × 13 + 8 × 1 + 7 × 2: the line after the last column lies outside.
    EXPECT_EQ(g.width(), 230);
    // 16 × 13 + 15 × 2.
    EXPECT_EQ(g.height(), 238);
    // The column lines alternate 1 and 2, starting with 1; the row lines are all 2.
    EXPECT_EQ(columnLines(g), std::vector<int>({1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(rowLines(g), std::vector<int>(16, 2));
    EXPECT_EQ(g.cursorThickness(), 3);
    EXPECT_EQ(g.orientation(), CGrid::ChannelsAcross);
    EXPECT_TRUE(g.valueAsBitMask());
    EXPECT_FALSE(g.isUndoEnable());
    EXPECT_EQ(g.numDefaultKind(), 0);
}

TEST(Grid, PixelsMapToCellsAndALineBelongsToTheNextColumn)
{
    CGrid g;
    EXPECT_EQ(g.cellLeft(0), 0);
    // A negative column index gives the left edge of column 0.
    EXPECT_EQ(g.cellLeft(-3), 0);
    // 14 is column 0's 13 pixels plus its 1-pixel line.
    EXPECT_EQ(g.cellLeft(1), 14);
    EXPECT_EQ(g.cellRight(2), 42); // columns 0 (13 + 1) and 1 (13 + 2), then 13
    EXPECT_EQ(g.pixelToIndexX(0), 0);
    EXPECT_EQ(g.pixelToIndexX(12), 0);
    // A line pixel belongs to the column on its right, so pixel 13 is column 1.
    EXPECT_EQ(g.pixelToIndexX(13), 1); // the line after column 0
    EXPECT_EQ(g.pixelToIndexX(g.cellRight(2)), 3);
    // A pixel past every column gives 16, the column count, so a caller must check the index
    // against cols().
    EXPECT_EQ(g.pixelToIndexX(10000), 16);
    // The first pixel below row 0 already belongs to row 1.
    EXPECT_EQ(g.pixelToIndexY(g.cellBottom(0) + 1), 1);
    QRect r;
    // index2PixelRect takes the point as (column, row) and fills the rectangle with the same edges
    // that cellLeft, cellRight, cellTop and cellBottom return.
    g.index2PixelRect(QPoint(1, 2), r);
    EXPECT_EQ(r.left(), g.cellLeft(1));
    EXPECT_EQ(r.right(), g.cellRight(1));
    EXPECT_EQ(r.top(), g.cellTop(2));
    EXPECT_EQ(r.bottom(), g.cellBottom(2));
}

// --- size lists ----------------------------------------------------------------------------------

struct SizeListCase
{
    // Names one of the four list properties: cellWidths, cellHeights, gridWidths or gridHeights.
    const char *name;
    const char *property;
    // The number of columns or rows, set before the list; items past this count are ignored.
    int count;
    const char *text;
    std::vector<int> expected;
};

void PrintTo(const SizeListCase &c, std::ostream *os) { *os << c.name; }

class SizeLists : public ::testing::TestWithParam<SizeListCase>
{
};

TEST_P(SizeLists, ItemsOutsideTheLimitsOrMissingGiveTheDefault)
{
    const SizeListCase &c = GetParam();
    CGrid g;
    const QByteArray property(c.property);
    // Width lists are per column, so they need the column count, which setVerCount sets; height
    // lists need the row count from setHorCount.
    const bool columns = property == "cellWidths" || property == "gridWidths";
    if (columns)
        g.setVerCount(c.count);
    else
        g.setHorCount(c.count);
    // setProperty returns true only for a declared property, so this also checks that the name
    // exists.
    ASSERT_TRUE(g.setProperty(c.property, QString::fromLatin1(c.text)));
    // The text reads back as given.
    EXPECT_EQ(g.property(c.property).toString(), QString::fromLatin1(c.text));
    std::vector<int> got;
    if (property == "cellWidths")
        got = columnWidths(g);
    else if (property == "cellHeights")
        got = rowHeights(g);
    else if (property == "gridWidths")
        got = columnLines(g);
    else
        got = rowLines(g);
    EXPECT_EQ(got, c.expected);
    // After a list is applied, the widget's size must match the total that gridWidth() and
    // gridHeight() report.
    EXPECT_EQ(g.width(), g.gridWidth());
    EXPECT_EQ(g.height(), g.gridHeight());
}

// As the cases show: widths from 2 to 100 and heights from 2 to 50 are kept, and any other or
// unreadable cell item gives 13. Line thicknesses from 1 to 10 are kept, others give 1. A missing
// item gives the default, and leading digits are read ("7x" gives 7).
INSTANTIATE_TEST_SUITE_P(
    Grid, SizeLists,
    ::testing::Values(SizeListCase{"EmptyItemGivesTheDefault", "cellWidths", 4, "20,,60", {20, 13, 60, 13}},
                      SizeListCase{"WidthLimits", "cellWidths", 4, "1,100,101,51", {13, 100, 13, 51}},
                      SizeListCase{"HeightLimits", "cellHeights", 3, "2,50,51", {2, 50, 13}},
                      SizeListCase{"OutOfRangeAndLettersGiveTheDefault", "cellHeights", 3, "1, 51, abc", {13, 13, 13}},
                      SizeListCase{"LeadingDigitsAreRead", "cellWidths", 3, "2 ,50,7x", {2, 50, 7}},
                      SizeListCase{"ItemsBeyondTheEntriesAreIgnored", "cellHeights", 2, "20,21,22", {20, 21}},
                      SizeListCase{"OneGridItemLeavesTheOthersAtOne", "gridWidths", 3, "2", {2, 1, 1}},
                      SizeListCase{"GridThicknessLimits", "gridHeights", 3, "0,10,11", {1, 10, 1}},
                      SizeListCase{"HugeNumberDoesNotOverflow", "cellWidths", 2, "99999999999999999999,-5", {13, 13}}),
    [](const ::testing::TestParamInfo<SizeListCase> &info) { return std::string(info.param.name); });

TEST(Grid, AGivenSizeListStopsTheDefaultStyleForLaterCounts)
{
    CGrid g;
    g.setVerCount(3);
    g.setGridWidths(QStringLiteral("2"));
    // Once a list has been given, columns added by a later count get 1-pixel lines, not the
    // alternating pattern.
    g.setVerCount(5);
    EXPECT_EQ(columnLines(g), std::vector<int>({2, 1, 1, 1, 1}));
    EXPECT_EQ(g.width(), g.gridWidth());
}

TEST(Grid, CountsKeepTheDefaultStyleUntilASizeListIsGiven)
{
    CGrid g;
    g.setVerCount(3);
    g.setHorCount(2);
    EXPECT_EQ(columnLines(g), std::vector<int>({1, 2, 1}));
    EXPECT_EQ(rowLines(g), std::vector<int>({2, 2}));
    EXPECT_EQ(g.width(), 3 * 13 + 1 + 2);
    EXPECT_EQ(g.height(), 2 * 13 + 2);
}

// --- disabled rectangles -----------------------------------------------------------------------

TEST(Grid, DisabledRectanglesTakeCellsAndAreDrawnGrey)
{
    CGrid g;
    // Each rectangle is (column, row, width, height) in cells, with items separated by ';'. An
    // item without parentheses, with three numbers or with a non-numeric value is skipped.
    g.setDisabledRects(QStringLiteral("(0,0,2,1); (3,3,1,1);0,5,1,1;(6,6,1);(x,1,1,1)"));
    // The text reads back exactly as given, skipped items included.
    EXPECT_EQ(g.disabledRects(), QStringLiteral("(0,0,2,1); (3,3,1,1);0,5,1,1;(6,6,1);(x,1,1,1)"));
    EXPECT_TRUE(g.isCellDisabled(0, 0));
    EXPECT_TRUE(g.isCellDisabled(1, 0));
    EXPECT_TRUE(g.isCellDisabled(3, 3));
    EXPECT_FALSE(g.isCellDisabled(2, 0));
    EXPECT_FALSE(g.isCellDisabled(0, 1));
    EXPECT_FALSE(g.isCellDisabled(0, 5)); // without parentheses: skipped
    EXPECT_FALSE(g.isCellDisabled(6, 6)); // three numbers: skipped

    const QImage image = g.grab().toImage();
    // Disabled cells are drawn in this grey, lines in (58, 58, 71) and free cells in white.
    const QColor grey(200, 200, 200);
    EXPECT_EQ(image.pixelColor(g.cellLeft(1) + 5, 5), grey);
    // The rectangle covers the line between its columns too; the lines are drawn over it.
    EXPECT_EQ(image.pixelColor(g.cellRight(0), 5), QColor(58, 58, 71));
    EXPECT_EQ(image.pixelColor(g.cellRight(1), 5), QColor(58, 58, 71));
    EXPECT_EQ(image.pixelColor(g.cellLeft(3) + 5, g.cellTop(3) + 5), grey);
    EXPECT_EQ(image.pixelColor(g.cellLeft(2) + 5, 5), QColor(Qt::white));
    // Grid lines.
    EXPECT_EQ(image.pixelColor(g.cellRight(4), 50), QColor(58, 58, 71));
}

TEST(Grid, DisabledRectanglesAreAppendedNotReplaced)
{
    CGrid g;
    g.setDisabledRects(QStringLiteral("(1,1,1,1)"));
    // A second call adds to the rectangles already set rather than replacing them.
    g.setDisabledRects(QStringLiteral("(2,2,1,1)"));
    EXPECT_TRUE(g.isCellDisabled(1, 1));
    EXPECT_TRUE(g.isCellDisabled(2, 2));
}

// --- cursor --------------------------------------------------------------------------------------

TEST(Grid, CursorThicknessIsKeptOnlyFrom2To9)
{
    CGrid g;
    for (int t : {1, 10, -3})
        g.setCursorThickness(t);
    // Values out of range are ignored rather than clamped, so the default 3 remains.
    EXPECT_EQ(g.cursorThickness(), 3);
    g.setCursorThickness(9);
    EXPECT_EQ(g.cursorThickness(), 9);
}

TEST(Grid, KeysMoveTheCursorAndStopAtTheEdges)
{
    CGrid g;
    g.setVerCount(3);
    g.setHorCount(2);
    g.show();
    QSignalSpy moved(&g, &CGrid::cursorMoved);
    QSignalSpy kbMoved(&g, &CGrid::kbCursorMoved);
    QTest::keyClick(&g, Qt::Key_Right);
    QTest::keyClick(&g, Qt::Key_Right);
    QTest::keyClick(&g, Qt::Key_Right);
    // Three Rights from (0, 0) reach column 2; the third leaves the cursor at the last column.
    EXPECT_EQ(g.cursorCell(), QPoint(2, 0));
    QTest::keyClick(&g, Qt::Key_Down);
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.cursorCell(), QPoint(2, 1));
    QTest::keyClick(&g, Qt::Key_Left);
    QTest::keyClick(&g, Qt::Key_Up);
    EXPECT_EQ(g.cursorCell(), QPoint(1, 0));
    // Seven keys give seven signals, even for presses that leave the cursor at an edge.
    EXPECT_EQ(moved.count(), 7);
    EXPECT_EQ(kbMoved.count(), 7);
    // The last signal carries (column, row) = (1, 0).
    EXPECT_EQ(kbMoved.last(), QList<QVariant>({1, 0}));
}

TEST(Grid, TheMouseMovesTheCursorOncePerCellAndLeavingHidesIt)
{
    CGrid g;
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QSignalSpy moved(&g, &CGrid::cursorMoved);
    QSignalSpy off(&g, &CGrid::cursorOff);
    QTest::mouseMove(&g, QPoint(g.cellLeft(2) + 3, g.cellTop(1) + 3));
    QTest::mouseMove(&g, QPoint(g.cellLeft(2) + 6, g.cellTop(1) + 6));
    // Two moves inside cell (2, 1) give only one signal, because the cell did not change.
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.first(), QList<QVariant>({2, 1}));
    EXPECT_EQ(g.cursorCell(), QPoint(2, 1));

    // A hand-built enter event shows the cursor without a real pointer crossing.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&g, &enter);
    EXPECT_TRUE(g.cursorShown());
    // The red cross-hair runs through the middle of the cursor cell.
    const QImage image = g.grab().toImage();
    // Sampled near the right and bottom edges, the horizontal line runs through row 1's middle and
    // the vertical line through column 2's.
    EXPECT_EQ(image.pixelColor(g.width() - 3, g.cellTop(1) + 6), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(g.cellLeft(2) + 6, g.height() - 3), QColor(Qt::red));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&g, &leave);
    EXPECT_FALSE(g.cursorShown());
    EXPECT_EQ(off.count(), 1);
}

TEST(Grid, OrientationDecidesWhichAxisCarriesChannels)
{
    CGrid g;
    g.setVerCount(5);
    g.setHorCount(3);
    // In ChannelsAcross, the columns (setVerCount) carry the channels and the rows the fields.
    EXPECT_EQ(g.channels(), 5);
    EXPECT_EQ(g.fields(), 3);
    EXPECT_EQ(g.getChannelIndex(1, 4), 4);
    EXPECT_EQ(g.getFieldIndex(1, 4), 1);
    EXPECT_EQ(g.getGridRow(4, 1), 1);
    EXPECT_EQ(g.getGridCol(4, 1), 4);
    // The enum goes through the property system as an int; after it, rows carry the channels and
    // columns the fields.
    ASSERT_TRUE(g.setProperty("orientation", int(CGrid::ChannelsDown)));
    EXPECT_EQ(g.channels(), 3);
    EXPECT_EQ(g.fields(), 5);
    EXPECT_EQ(g.getChannelIndex(1, 4), 1);
    EXPECT_EQ(g.getGridCol(1, 4), 4);
}

TEST(Grid, BitMasksFollowTheBitOrderAndTheFirstGroupIndex)
{
    CGrid g;
    EXPECT_EQ(g.getMemApiBitMask(0, 0), 1u);
    // A field past bit 31 has no bit and gives 0.
    EXPECT_EQ(g.getMemApiBitMask(0, 32), 0u);
    g.setGroupIndexStart(7);
    // With a group index start of 7, field 2 maps to bit 6.
    EXPECT_EQ(g.getMemApiBitMask(2, 0), 1u << 6);
    g.setGroupIndexStart(1);
    // Blocks are "first,last : bit list", separated by ';'. Channels 0 to 63 exchange bits 5 and
    // 6, and channels 64 to 70 map field 0 to bit 9. The item "bad:1" gives no channel range.
    g.setBitOrder(QStringLiteral(" 0,63 : 0,1,2,3,4,6,5,7 ; 64,70:9,99 ; bad:1 ; 1:2"));
    EXPECT_EQ(g.getMemApiBitMask(10, 5), 1u << 6);
    EXPECT_EQ(g.getMemApiBitMask(10, 6), 1u << 5);
    EXPECT_EQ(g.getMemApiBitMask(65, 0), 1u << 9);
    EXPECT_EQ(g.getMemApiBitMask(65, 1), 1u << 1); // 99 is no bit: the field's own
    EXPECT_EQ(g.getMemApiBitMask(65, 40), 0u);     // a block has no entry beyond 31
    EXPECT_EQ(g.getMemApiBitMask(80, 3), 1u << 3); // no block
    // The top bit is 2^31 however it is widened.
    EXPECT_EQ(qint64(g.getMemApiBitMask(80, 31)), qint64(0x80000000LL));
}

TEST(Grid, FieldRangesShiftTheFieldValues)
{
    CGrid g;
    EXPECT_EQ(g.fieldToValue(140), 140);
    // Removes the twelve values 136 to 147, so field 136 maps to 148 while lower fields keep their
    // values.
    g.removeFieldRange(136, 147);
    EXPECT_EQ(g.fieldToValue(135), 135);
    EXPECT_EQ(g.fieldToValue(136), 148);
    g.removeFieldRange(10, 5); // reversed: nothing
    EXPECT_EQ(g.fieldToValue(136), 148);
}
