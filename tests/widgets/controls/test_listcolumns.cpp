// The library list's column layout: column count, widths, wide mode, sub-titles, data columns, flags.
#include "../../console/memapi/apifixture.h"
#include "listfixture.h"
#include "widgets/controls/clistwidge_p.h"

#include <QtWidgets/QHeaderView>

#include <gtest/gtest.h>

using listtest::TestRow;

namespace {

// One row of the layout table: the titles and sizes strings exactly as handed to the list, and the
// width and header text expected for each resulting column.
struct ColumnsCase
{
    const char *name;
    // Columns are split by ';'; within a column ',' splits the upper from the lower title line,
    // ':' splits the lower line into sub-titles, and '?' splits a narrow form from a wide form.
    const char *titles;
    // Same separators as the titles: ';' between columns, ':' between sub-columns, whose numbers
    // add up, '?' between narrow and wide numbers, and a '.' digit carries flags rather than
    // width.
    const char *sizes;
    std::vector<int> widths; // what each column was given; -1: no width entry
    // Expected text of the header item per column, indexed like widths.
    std::vector<const char *> headerTexts;
};

// Gives gtest the case name to print for a failing parameter instead of a byte dump of the struct.
void PrintTo(const ColumnsCase &c, std::ostream *os) { *os << c.name; }

class ListColumns : public ::testing::TestWithParam<ColumnsCase>
{
};

// The column count is whichever of the two lists has more entries, so a title without a size and a
// size without a title both still make a column.
TEST_P(ListColumns, CountAndWidthsFollowTheLongerList)
{
    const ColumnsCase &c = GetParam();
    CListWidge list;
    list.setColTitles(QString::fromLatin1(c.titles));
    list.setColSizes(QString::fromLatin1(c.sizes));
    // ASSERT, not EXPECT: the loop below indexes widths and headerTexts by column, so a wrong
    // count must stop the test before it reads past the vectors.
    ASSERT_EQ(list.columnCount(), int(c.widths.size()));
    for (int col = 0; col < list.columnCount(); ++col) {
        // handedColumnWidth reports what the size string gave the column, and -1 where the string
        // had no entry for it.
        EXPECT_EQ(list.handedColumnWidth(col), c.widths[std::size_t(col)]) << "column " << col;
        // Only a column with an entry has a known width; the others are only required to stay
        // visible with some positive width.
        if (c.widths[std::size_t(col)] >= 0)
            EXPECT_EQ(list.columnWidth(col), c.widths[std::size_t(col)]) << "column " << col;
        else
            EXPECT_GT(list.columnWidth(col), 0) << "column " << col << " keeps a width of the header's own";
        EXPECT_EQ(list.headerItem()->text(col), QString::fromLatin1(c.headerTexts[std::size_t(col)]));
    }
}

// Worked cases: "30:100" sums to 130; "30?45:100;20.2" is 30+100 = 130 in normal mode and 20 with
// the ".2" flag not added; "abc" has no digits and counts 0; "A;;B" and "10;;20" drop the empty
// entries and leave two columns; an untitled column is headed "New Column".
INSTANTIATE_TEST_SUITE_P(
    Specs, ListColumns,
    ::testing::Values(
        ColumnsCase{"MoreTitlesThanSizes", "A;B;C", "40;60", {40, 60, -1}, {"A", "B", "C"}},
        ColumnsCase{"MoreSizesThanTitles", "A", "40;60", {40, 60}, {"A", "New Column"}},
        ColumnsCase{"SubColumnsAdd", "Lib,No.:Name", "30:100", {130}, {"Lib,No.:Name"}},
        ColumnsCase{"NarrowFormInNormalMode", "X;Y", "30?45:100;20.2", {130, 20}, {"X", "Y"}},
        ColumnsCase{"NoDigitsCountZero", "A;B", "abc;12", {0, 12}, {"A", "B"}},
        ColumnsCase{"EmptyEntriesDropped", "A;;B", "10;;20", {10, 20}, {"A", "B"}},
        ColumnsCase{"Nothing", "", "", {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Shrinking the size list does not remove columns that the titles still hold; shrinking the titles
// removes only down to the size count, so "A" with two sizes leaves 2 columns.
TEST(ListColumnsChange, FewerColumnsRemoveTheLastAndForgetTheirWidths)
{
    CListWidge list;
    list.setColTitles(QStringLiteral("A;B;C"));
    list.setColSizes(QStringLiteral("10;20;30.2"));
    ASSERT_EQ(list.columnCount(), 3);
    list.setColSizes(QStringLiteral("10;20"));
    EXPECT_EQ(list.columnCount(), 3);
    // The third column's old "30.2" entry, width text and divider flag alike, must be gone once
    // the new size string stops at two entries.
    EXPECT_EQ(list.getSubWidths(2), QString()) << "a column without a width entry keeps no old width text";
    EXPECT_FALSE(list.ColumnDivide(2));
    list.setColTitles(QStringLiteral("A"));
    EXPECT_EQ(list.columnCount(), 2);
}

// The list starts at 300 pixels; from these steps, 310 stays narrow, 311 turns wide, and shrinking
// back to 305 returns to narrow.
TEST(ListWideMode, ColumnsTakeTheirWideWidthsOnceTheListIsMoreThanTenPixelsWider)
{
    QWidget window;
    // The list is parented to a shown window, because wide mode is driven by resizes of a visible
    // widget; the window owns and deletes it.
    auto *list = new CListWidge(&window);
    list->setColTitles(QStringLiteral("INPUT?INPUT PATCH LIBRARY"));
    list->setColSizes(QStringLiteral("30?45:100"));
    auto rows = listtest::addRows(*list, 2);
    list->resize(300, 200);
    window.show();
    // Narrow width of "30?45:100" is 30 + 100 = 130; the wide width is 45 + 100 = 145.
    ASSERT_EQ(list->columnWidth(0), 130);
    EXPECT_FALSE(list->getExpanded());

    struct Step
    {
        int width;
        bool wide;
        int columnWidth;
    };
    // Each step gives the list width, whether wide mode must be on, and the resulting width of
    // column 0.
    for (const Step &step : {Step{310, false, 130}, Step{311, true, 145}, Step{500, true, 145}, Step{305, false, 130}}) {
        list->resize(step.width, 200);
        EXPECT_EQ(list->getExpanded(), step.wide) << "width " << step.width;
        EXPECT_EQ(list->columnWidth(0), step.columnWidth) << "width " << step.width;
        // Every existing row must switch with the list, so its cells follow the column widths.
        for (TestRow *row : rows)
            EXPECT_EQ(row->isWide(), step.wide) << "width " << step.width;
        // The lower title line follows the mode: the narrow form before '?', the wide form after
        // it.
        EXPECT_EQ(list->getColumnText(0, 0, true), step.wide ? QStringLiteral("INPUT PATCH LIBRARY") : QStringLiteral("INPUT"));
    }
}

// getRealColumn maps a column and a sub-column to a flat index: with "30:40:50", column 0 owns
// indexes 0 to 2, so column 1 sub 0 is index 3.
TEST(ListRealColumn, CountsSubColumnsOfTheColumnsBeforeAndKeepsTheFirstLayout)
{
    CListWidge list;
    list.setColSizes(QStringLiteral("30:40:50;60"));
    EXPECT_EQ(list.getRealColumn(0, 0), 0);
    EXPECT_EQ(list.getRealColumn(0, 2), 2);
    EXPECT_EQ(list.getRealColumn(1, 0), 3);
    list.setColSizes(QStringLiteral("30;60"));
    // After the second call column 0 has no sub-columns, yet the index stays 3, since the first
    // size string fixed the offsets.
    EXPECT_EQ(list.getRealColumn(1, 0), 3) << "the offsets are built once";
}

struct TitleCase
{
    const char *name;
    const char *titles;
    // Column index into the ';'-separated titles.
    int column;
    // Sub-column index into the ':'-separated lower line.
    int sub;
    // True reads the lower title line, false the upper.
    bool lower;
    // When set, the list is widened from 200 to 400 pixels after showing, which turns wide mode
    // on.
    bool wide;
    const char *expected;
};

void PrintTo(const TitleCase &c, std::ostream *os) { *os << c.name; }

class ListTitleLines : public ::testing::TestWithParam<TitleCase>
{
};

// Each case reads one title line of one sub-column; any index or line that the titles do not hold
// yields an empty string.
TEST_P(ListTitleLines, PicksTheLineOfTheSubTitle)
{
    const TitleCase &c = GetParam();
    QWidget window;
    auto *list = new CListWidge(&window);
    list->setColTitles(QString::fromLatin1(c.titles));
    list->resize(200, 100);
    window.show();
    // The widening only happens after show, because the mode change follows resizes of the shown
    // list.
    if (c.wide)
        list->resize(400, 100);
    ASSERT_EQ(list->getExpanded(), c.wide);
    EXPECT_EQ(list->getColumnText(c.column, c.sub, c.lower), QString::fromLatin1(c.expected));
}

// Worked cases: in "Lib,No.:Name", "Lib" is the upper line over the whole column and "No." and
// "Name" are the lower lines of subs 0 and 1. A single line, as with sub 1, has no upper line.
// Twelve subs read up to "12", the thirteenth is empty, and three lines such as "A,B,C" show
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Titles, ListTitleLines,
    ::testing::Values(
        TitleCase{"UpperOverTheColumn", "Lib,No.:Name;Other", 0, 0, false, false, "Lib"},
        TitleCase{"LowerOfFirstSub", "Lib,No.:Name;Other", 0, 0, true, false, "No."},
        TitleCase{"LowerOfSecondSub", "Lib,No.:Name;Other", 0, 1, true, false, "Name"},
        TitleCase{"NoUpperOnASingleLine", "Lib,No.:Name;Other", 0, 1, false, false, ""},
        TitleCase{"SubWithoutSubTitle", "Lib,No.;Other", 0, 1, true, false, ""},
        TitleCase{"TwoLines", "SEL.,RECALL", 0, 0, false, false, "SEL."},
        TitleCase{"TwoLinesLower", "SEL.,RECALL", 0, 0, true, false, "RECALL"},
        TitleCase{"TwelfthNumberInAOneColumnList", "GPI OUT CONTROL,1:2:3:4:5:6:7:8:9:10:11:12", 0, 11, true, false, "12"},
        TitleCase{"ThirteenthSubHasNone", "GPI OUT CONTROL,1:2:3:4:5:6:7:8:9:10:11:12", 0, 12, true, false, ""},
        TitleCase{"MoreThanTwoLinesShowNothing", "A,B,C", 0, 0, true, false, ""},
        TitleCase{"NarrowForm", "INPUT?INPUT PATCH LIBRARY", 0, 0, true, false, "INPUT"},
        TitleCase{"WideForm", "INPUT?INPUT PATCH LIBRARY", 0, 0, true, true, "INPUT PATCH LIBRARY"},
        TitleCase{"WideWithoutWideForm", "INPUT", 0, 0, true, true, "INPUT"},
        TitleCase{"ColumnPastTheTitles", "A", 1, 0, true, false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// One size string and sub-column with the two flags its decimal digit must give.
struct FlagCase
{
    const char *sizes;
    int sub;
    bool centred;
    bool divider;
};

// The cases carry no name, so the size string and sub index identify a failing one.
void PrintTo(const FlagCase &c, std::ostream *os) { *os << c.sizes << " sub " << c.sub; }

class ListFlags : public ::testing::TestWithParam<FlagCase>
{
};

// The digit after '.' acts as bit flags: 1 is centred, 2 is divider, so 3 is both and 0 or no
// digit is neither.
TEST_P(ListFlags, TheFirstDecimalDigitAsWritten)
{
    const FlagCase &c = GetParam();
    CListWidge list;
    list.setColSizes(QString::fromLatin1(c.sizes));
    EXPECT_EQ(list.TitleCentred(0, c.sub), c.centred);
    if (c.sub == 0) {
        // ColumnDivide only takes a column, so it is checked only against the flag of sub 0.
        EXPECT_EQ(list.ColumnDivide(0), c.divider);
    }
    // getSubinfo reads the same divider bit per sub-column.
    EXPECT_EQ(list.getSubinfo(0, NS_ListColumns::kFlagDivider, c.sub), c.divider);
}

// Examples by bits: 6 is binary 110, so divider only; 7 is 111, so both. "30.2:40.1" at sub 1
// reads 1 and is centred without a divider, because a sub uses its own digit.
INSTANTIATE_TEST_SUITE_P(Digits, ListFlags,
                         ::testing::Values(FlagCase{"30", 0, false, false}, FlagCase{"30.1", 0, true, false},
                                           FlagCase{"30.2", 0, false, true}, FlagCase{"30.3", 0, true, true},
                                           FlagCase{"10.2", 0, false, true}, FlagCase{"4.6", 0, false, true},
                                           FlagCase{"135.2", 0, false, true}, FlagCase{"20.7", 0, true, true},
                                           FlagCase{"30.1?45", 0, true, false}, FlagCase{"30:40.1", 1, true, false},
                                           FlagCase{"30.2:40.1", 1, true, false},
                                           // A sub-column past the last reads the column's first number.
                                           FlagCase{"30.1", 3, true, false}));

// insertItem puts a new row in front, so inserting 5, 4, 3, 2, 1 shows rows 1 to 5 from top to
// bottom.
TEST(ListRows, NewRowsGoInFrontSoRowsMadeDescendingShowAscending)
{
    CListWidge list;
    for (int number = 5; number >= 1; --number)
        list.insertItem(new TestRow(number, &list));
    ASSERT_EQ(list.rowCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.rowAt(i)->getItemNo(), i + 1);
}

// Re-inserting a row already in the list must not move it, only hand it the list's current
// colours, line settings and height.
TEST(ListRows, InsertItemGivesTheListsColoursLinesAndHeightAndKeepsTheRowsPlace)
{
    CListWidge list;
    list.setColSizes(QStringLiteral("50"));
    list.setRowHeight(30);
    list.setVertLines(QColor(1, 2, 3));
    list.setHoriLines(QColor(4, 5, 6));
    list.setColNormText(QColor(7, 8, 9));
    list.setColSelectText(QColor(10, 11, 12));
    list.setColSelectBack(QColor(13, 14, 15));
    auto rows = listtest::addRows(list, 3);
    TestRow *middle = rows[1];
    list.insertItem(middle);
    EXPECT_EQ(list.rowAt(1), middle) << "a row already in the list stays where it is";
    EXPECT_EQ(middle->height(), 30);
    EXPECT_EQ(middle->colVertLines, QColor(1, 2, 3));
    EXPECT_EQ(middle->colHoriLines, QColor(4, 5, 6));
    EXPECT_EQ(middle->normalTextColour(), QColor(7, 8, 9));
    // No normal background was set on the list, so the row takes the palette's Base colour.
    EXPECT_EQ(middle->normalBackground(), list.palette().color(QPalette::Base));
    EXPECT_EQ(middle->selectedTextColour(), QColor(10, 11, 12));
    EXPECT_EQ(middle->selectedBackground(), QColor(13, 14, 15));
    EXPECT_EQ(list.visualItemRect(middle).height(), 30);

    // Changes made after the rows exist must reach every existing row.
    list.setRowHeight(20);
    list.setLineThick(3);
    for (TestRow *row : rows) {
        EXPECT_EQ(row->height(), 20);
        EXPECT_EQ(row->iLineThick, 3);
    }
}

// A fresh list and a row with no owner, with their values as constructed.
TEST(ListRows, ConstructionDefaults)
{
    CListWidge list;
    EXPECT_FALSE(list.bRecallAllowed);
    EXPECT_EQ(list.pPartnerList, nullptr);
    EXPECT_EQ(list.contentType(), -1);
    EXPECT_EQ(list.iRowHeight(), 24);
    EXPECT_EQ(list.iLineThick(), 1);
    EXPECT_FALSE(list.bDoCentreSel());
    EXPECT_FALSE(list.isSortingEnabled());
    EXPECT_FALSE(list.rootIsDecorated());
    EXPECT_EQ(list.colTitle(), QColor(197, 198, 254));
    EXPECT_EQ(list.colHoriLines(), QColor(35, 43, 102));
    EXPECT_EQ(list.property("colSelectText").value<QColor>(), QColor(17, 22, 38));
    EXPECT_EQ(list.header()->sectionResizeMode(0), QHeaderView::Fixed);

    // Row with number 7 and no owning list.
    TestRow row(7, nullptr);
    EXPECT_EQ(row.normalTextColour(), QColor(Qt::white));
    EXPECT_EQ(row.normalBackground(), QColor(19, 21, 72));
    EXPECT_EQ(row.selectedTextColour(), QColor(Qt::black));
    EXPECT_EQ(row.selectedBackground(), QColor(Qt::white));
    EXPECT_EQ(row.dragLocation(), CListWidgeItem::eDragNone);
    EXPECT_FALSE(row.isSpacer());
    EXPECT_FALSE(row.isWide());
    EXPECT_FALSE(row.dragEnabled()) << "the owner allows dragging";
    // The base class's doubleClicked is called directly, bypassing any TestRow override, and must
    // report the click as not handled.
    EXPECT_FALSE(row.CListWidgeItem::doubleClicked(0, QPoint()));
    row.setDragEnabled(true);
    EXPECT_TRUE(row.dragEnabled());
    EXPECT_TRUE(row.flags().testFlag(Qt::ItemIsSelectable));
}

} // namespace

namespace {

// The confirmation preferences come through a row's memory API; anything missing reads as off.
class ListPreferences : public apitest::ApiFixture
{
};

// Each step removes one missing piece: no row, a row with no memory API, an API without associated
// preferences, preferences without the value, and only then real values.
TEST_F(ListPreferences, ReadThroughTheRowsMemoryApiAndCountAsOffWhenMissing)
{
    CListWidge list;
    TestRow row(1, &list);
    EXPECT_FALSE(list.getPreference(CListWidge::kPrefStoreConfirm, nullptr));
    EXPECT_FALSE(list.getPreference(CListWidge::kPrefStoreConfirm, &row)) << "no memory API";
    row.memApi = &api();
    EXPECT_FALSE(list.getPreference(CListWidge::kPrefStoreConfirm, &row)) << "no preferences associated";
    associate();
    EXPECT_FALSE(list.getPreference(CListWidge::kPrefStoreConfirm, &row)) << "no value";
    struct Case
    {
        QVariant value;
        bool expected;
    };
    // QVariant(1) counts as on, while a null QVariant of bool type counts as off.
    for (const Case &c : {Case{QVariant(true), true}, Case{QVariant(false), false}, Case{QVariant(1), true},
                          Case{QVariant(QMetaType::fromType<bool>()), false}}) {
        m_prefs.properties.insert(CListWidge::kPrefStoreConfirm, c.value);
        EXPECT_EQ(list.getPreference(CListWidge::kPrefStoreConfirm, &row), c.expected) << c.value.typeName();
        // Setting the store id must never switch on the recall id.
        EXPECT_FALSE(list.getPreference(CListWidge::kPrefRecallConfirm, &row)) << "another id";
    }
}

} // namespace

namespace {

// The list is widened to 400 before any rows exist; rows added later must still come in wide and
// with a thickness of 3.
TEST(ListRowsLater, RowsMadeAfterAWideningOrANewThicknessTakeThem)
{
    QWidget window;
    auto *list = new CListWidge(&window);
    list->setColSizes(QStringLiteral("30?45:100"));
    list->setLineThick(3);
    list->resize(300, 200);
    window.show();
    list->resize(400, 200);
    ASSERT_TRUE(list->getExpanded());
    auto rows = listtest::addRows(*list, 2);
    for (TestRow *row : rows) {
        EXPECT_TRUE(row->isWide()) << "cells as wide as the columns";
        EXPECT_EQ(row->iLineThick, 3);
    }
}

} // namespace

namespace {

// Column C has no width entry, so it keeps the width it had when shown, and handedColumnWidth
// stays -1 after the switch to wide.
TEST(ListWideModeNoWidth, AColumnWithoutWidthEntryKeepsItsWidthAcrossModes)
{
    QWidget window;
    auto *list = new CListWidge(&window);
    list->setColTitles(QStringLiteral("A;B;C"));
    list->setColSizes(QStringLiteral("40;60"));
    list->resize(300, 200);
    window.show();
    const int before = list->columnWidth(2);
    ASSERT_GT(before, 0);
    list->resize(400, 200);
    ASSERT_TRUE(list->getExpanded());
    EXPECT_EQ(list->columnWidth(2), before);
    EXPECT_EQ(list->handedColumnWidth(2), -1);
}

} // namespace

namespace {

// Assigning one row to another copies its owner list, colours, line settings and the wide and
// spacer flags, but the target keeps its own number, 99, and its own drag location.
TEST(ListRowCopy, CopiesColoursLinesAndFlagsButNeitherNumberNorDropMark)
{
    CListWidge list;
    auto rows = listtest::addRows(list, 2);
    TestRow *original = rows[0];
    original->setNorm(QColor(1, 1, 1), QColor(2, 2, 2));
    original->setSelectedCol(QColor(3, 3, 3), QColor(4, 4, 4));
    original->colHoriLines = QColor(5, 5, 5);
    original->colVertLines = QColor(6, 6, 6);
    original->iLineThick = 2;
    original->bWide = true;
    // bDummy is what isSpacer reports, checked on the copy below.
    original->bDummy = true;
    original->setDragLocation(CListWidgeItem::eDragReplace);

    TestRow copy(99, nullptr);
    copy.setDragLocation(CListWidgeItem::eDragInsertPost);
    copy = *original;
    EXPECT_EQ(copy.listWidge(), &list);
    EXPECT_EQ(copy.number(), 99);
    EXPECT_EQ(copy.dragLocation(), CListWidgeItem::eDragInsertPost);
    EXPECT_EQ(copy.normalTextColour(), QColor(1, 1, 1));
    EXPECT_EQ(copy.normalBackground(), QColor(2, 2, 2));
    EXPECT_EQ(copy.selectedTextColour(), QColor(3, 3, 3));
    EXPECT_EQ(copy.selectedBackground(), QColor(4, 4, 4));
    EXPECT_EQ(copy.colHoriLines, QColor(5, 5, 5));
    EXPECT_EQ(copy.colVertLines, QColor(6, 6, 6));
    EXPECT_EQ(copy.iLineThick, 2);
    EXPECT_TRUE(copy.isWide());
    EXPECT_TRUE(copy.isSpacer());
}

} // namespace
