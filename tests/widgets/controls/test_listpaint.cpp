// Painting of the library list, checked on offscreen pictures: row colours, grid lines, texts, pictures, drop marks, the header.
#include "listfixture.h"
#include "widgets/controls/cmirelstyle.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>

#include <gtest/gtest.h>

#include <memory>

using listtest::TestRow;

namespace {

// Each colour differs from all the others, so the exact colour of a grabbed pixel tells which part
// of the painting drew it.
const QColor kBase(10, 60, 10);        // viewport background: the rows' normal background
const QColor kSelBack(200, 200, 40);   // selection background and drop marks
const QColor kHori(250, 0, 0);         // horizontal grid lines
const QColor kVert(0, 0, 250);         // dividers
const QColor kTitle(90, 90, 90);       // header fill
const QColor kBorder(0, 250, 250);     // header lines
const QColor kTitleText(255, 255, 255);

// Whether any pixel of area differs from colour.
bool anyOtherThan(const QImage &image, const QRect &area, const QColor &colour)
{
    // Clipping to the image keeps every pixelColor call in range. An area wholly outside the image
    // leaves an empty rectangle, and the function then returns false.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixelColor(x, y) != colour)
                return true;
    return false;
}

// The columns of pixels in rows [top, bottom] that hold something other than background.
QRect inkBox(const QImage &image, const QRect &area, const QColor &background)
{
    // A default QRect is null, and uniting a null rectangle with another gives the other one. So
    // the first differing pixel starts the box, and every later one widens it to the bounding box
    // of all such pixels. When no pixel differs, the box stays null, so callers test isValid() to
    // learn whether anything was drawn.
    QRect box;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixelColor(x, y) != background)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// A fresh window and list are built for each test. m_window owns the list through Qt parenting, so
// destroying the window also deletes the list.
class ListPaint : public ::testing::Test
{
protected:
    // The palette is also set on the viewport because rowsImage grabs the viewport, and rows with
    // no other background show its Base colour.
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        list = new CListWidge(m_window.get());
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, kBase);
        list->setPalette(palette);
        list->viewport()->setPalette(palette);
        // The setters give the selection, grid, divider and header parts the distinct colours
        // above. Normal text is white and selected text black, so text never matches a background
        // exactly.
        list->setColSelectBack(kSelBack);
        list->setHoriLines(kHori);
        list->setVertLines(kVert);
        list->setColTitle(kTitle);
        list->setcolTitleBorder(kBorder);
        list->setColourTitleTxt(kTitleText);
        list->setColNormText(QColor(Qt::white));
        list->setColSelectText(QColor(Qt::black));
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }

    // Titles and sizes use the list's own string forms: ';' separates columns and ':' separates
    // sub-columns. Call this once per test before grabbing, since it fills the rows and shows the
    // window.
    void build(const char *titles, const char *sizes, int rowCount = 3)
    {
        list->setColTitles(QString::fromLatin1(titles));
        list->setColSizes(QString::fromLatin1(sizes));
        rows = listtest::addRows(*list, rowCount);
        list->resize(400, 200);
        m_window->resize(420, 220);
        m_window->show();
    }

    // The viewport is grabbed so that image coordinates match visualItemRect and
    // sectionViewportPosition. Conversion to RGB32 makes pixelColor results comparable to the
    // opaque constants whatever format the grab produced.
    QImage rowsImage() { return list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QImage headerImage() { return list->header()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QRect rowRect(const TestRow *row) const { return list->visualItemRect(row); }
    // Gives the viewport x of a column's left edge, so that columns after the first can be located
    // without summing widths by hand.
    int columnX(int column) const { return list->header()->sectionViewportPosition(column); }

    CListWidge *list = nullptr;
    std::vector<TestRow *> rows;

private:
    std::unique_ptr<QWidget> m_window;
};

// The sample sits 5 pixels below the row's top, which keeps it clear of the grid line along the
// bottom.
TEST_F(ListPaint, RowsFillWithTheirNormalOrSelectedBackground)
{
    build("A", "100");
    rows[1]->setSelected(true);
    const QImage image = rowsImage();
    for (TestRow *row : rows) {
        const QRect r = rowRect(row);
        ASSERT_EQ(r.height(), 24);
        const QColor expected = row->isSelected() ? kSelBack : kBase;
        EXPECT_EQ(image.pixelColor(50, r.top() + 5), expected) << "row " << row->getItemNo();
    }
}

// Column 0 has sub-columns 30, 40 and 60 pixels wide, covering x 0..29, 30..69 and 70..129. The
// '.2' and '.3' flags ask for dividers at x 29 and x 129, while the unflagged 40 gets none at x
// 69.
TEST_F(ListPaint, GridLinesAtTheBottomAndDividersWhereTheFlagAsks)
{
    build("A;B", "30.2:40:60.3;50");
    const QImage image = rowsImage();
    const QRect r = rowRect(rows[0]);
    // r.bottom() is the row's last pixel row, where the horizontal grid line is expected.
    const int bottom = r.bottom();
    // The horizontal line runs along each sub-column's bottom.
    for (int x : {0, 15, 35, 100, 129, columnX(1) + 10})
        EXPECT_EQ(image.pixelColor(x, bottom), kHori) << "x " << x;
    // Dividers at the right edge of 30.2 and 60.3, none after 40 and none in column 1 (50).
    struct Edge
    {
        int x;
        bool divider;
    };
    // Column 1 is 50 wide, so columnX(1) + 49 is its last pixel column, and it has no divider
    // flag.
    for (const Edge e : {Edge{29, true}, Edge{69, false}, Edge{129, true}, Edge{columnX(1) + 49, false}}) {
        const QColor seen = image.pixelColor(e.x, r.top() + 5);
        EXPECT_EQ(seen == kVert, e.divider) << "x " << e.x;
    }
    EXPECT_EQ(image.pixelColor(28, r.top() + 5), kBase) << "a divider one pixel wide";
}

// With thickness 3, the lines cover rows bottom-2..bottom and, for the 30-pixel sub-column, x
// 27..29. Row bottom-4 keeps the base colour, so the lines grow inward from the cell's edges.
TEST_F(ListPaint, ThickerLinesGrowIntoTheRow)
{
    build("A", "30.2");
    list->setLineThick(3);
    const QImage image = rowsImage();
    const QRect r = rowRect(rows[0]);
    EXPECT_EQ(image.pixelColor(10, r.bottom() - 2), kHori);
    EXPECT_EQ(image.pixelColor(10, r.bottom() - 4), kBase);
    EXPECT_EQ(image.pixelColor(27, r.top() + 5), kVert);
}

// Column 1 is given no size, but it still has a width. Every row has text at key 1 and an
// insert-above drop mark, so any text, line or mark painted into that cell would show up as a
// non-base pixel.
TEST_F(ListPaint, AColumnWithoutWidthTextShowsOnlyTheBackground)
{
    build("A;B", "40");
    for (TestRow *row : rows) {
        row->texts.insert(1, QStringLiteral("XXXX"));
        row->setDragLocation(CListWidgeItem::eDragInsertPrev);
    }
    const QImage image = rowsImage();
    ASSERT_GT(list->columnWidth(1), 0);
    const QRect r = rowRect(rows[1]);
    const QRect cell(columnX(1), r.top(), list->columnWidth(1), r.height());
    EXPECT_FALSE(anyOtherThan(image, cell, kBase)) << "no text, grid line or drop mark";
}

// The spacer is given a text and a picture, yet the test expects it never to ask for either. The
// getText count on rows[0] shows that ordinary rows are asked, so the spacer's zero is a real
// difference. The checked area, x 0..27 above the bottom row, leaves out the divider at x 29 and
// the grid line.
TEST_F(ListPaint, SpacerRowsShowGridLinesButNoContent)
{
    build("A", "30.2:60");
    TestRow *spacer = listtest::addSpacer(*list, true);
    spacer->texts.insert(0, QStringLiteral("XXXX"));
    spacer->pictures.insert(1, QPixmap(10, 10));
    rows[0]->texts.insert(0, QStringLiteral("XXXX"));
    const QImage image = rowsImage();
    const QRect r = rowRect(spacer);
    ASSERT_TRUE(r.isValid());
    EXPECT_EQ(spacer->calls.getText, 0);
    EXPECT_EQ(spacer->calls.getPixmap, 0);
    EXPECT_EQ(image.pixelColor(10, r.bottom()), kHori);
    EXPECT_EQ(image.pixelColor(29, r.top() + 5), kVert);
    EXPECT_FALSE(anyOtherThan(image, QRect(0, r.top(), 28, r.height() - 1), kBase));
    EXPECT_GT(rows[0]->calls.getText, 0);
}

// A sub-column's text stays inside its own cell x .. x + w - 1, also for sub-columns after the first.
struct TextCase
{
    const char *name;
    const char *sizes;
    // This is an index into the ':'-separated list, counting from 0.
    int sub;      // the sub-column holding the text
    bool centred;
};

// googletest calls this to print a case by its name in failure messages.
void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class ListPaintText : public ListPaint, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(ListPaintText, StaysInItsSubColumn)
{
    const TextCase &c = GetParam();
    build("A", c.sizes);
    // The cell's left edge is the sum of the earlier sub-columns' widths, with any '.' flag
    // dropped. For example, "30:40:60" with sub 2 gives x = 30 + 40 = 70 and w = 60, so the cell
    // is 70..129.
    const QStringList subs = QString::fromLatin1(c.sizes).split(QLatin1Char(':'));
    int x = 0;
    for (int j = 0; j < c.sub; ++j)
        x += subs.at(j).section(QLatin1Char('.'), 0, 0).toInt();
    const int w = subs.at(c.sub).section(QLatin1Char('.'), 0, 0).toInt();
    TestRow *row = rows[0];
    // getRealColumn turns the column and sub-column into the key the row's texts use. A long run
    // of W overflows every cell, and the short "II" leaves room to measure centring.
    row->texts.insert(list->getRealColumn(0, c.sub), c.centred ? QStringLiteral("II") : QStringLiteral("WWWWWWWWWWWWWWWWWWWW"));
    const QImage image = rowsImage();
    const QRect r = rowRect(row);
    // The bottom two pixel rows are left out so the grid line does not count as ink.
    const QRect ink = inkBox(image, QRect(0, r.top(), list->columnWidth(0), r.height() - 2), kBase);
    ASSERT_TRUE(ink.isValid()) << "the text is drawn";
    EXPECT_GE(ink.left(), x);
    EXPECT_LE(ink.right(), x + w - 1);
    if (c.centred) {
        // For SecondSubCentred ("50:40.1:60", sub 1), x = 50 and w = 40, so the ink's middle must
        // lie within 2 of 70.
        const int middle = (ink.left() + ink.right()) / 2;
        EXPECT_NEAR(middle, x + w / 2, 2) << "centred in its own sub-column";
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, ListPaintText,
                         ::testing::Values(TextCase{"FirstSub", "40:40:60", 0, false},
                                           TextCase{"SecondSubLong", "30:40:60", 1, false},
                                           TextCase{"ThirdSubLong", "30:40:60", 2, false},
                                           TextCase{"SecondSubCentred", "50:40.1:60", 1, true},
                                           TextCase{"FirstSubCentred", "40.1:60", 0, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// The 100-pixel picture goes into sub-column 1, which spans x 30..69. So green is expected at x 30
// and x 69, and the base colour at x 70 shows that the picture was clipped there.
TEST_F(ListPaint, EmptyTextsAreNotDrawnAndPicturesAskForTheirSelectedForm)
{
    build("A", "30:40:60");
    QPixmap normal(100, 24);
    normal.fill(QColor(0, 255, 0));
    QPixmap selected(100, 24);
    selected.fill(QColor(255, 0, 255));
    TestRow *row = rows[0];
    row->pictures.insert(list->getRealColumn(0, 1), normal);
    row->selectedPicture = selected;

    // The row's rectangle is taken once and reused after selection, which does not move the row.
    QImage image = rowsImage();
    QRect r = rowRect(row);
    EXPECT_FALSE(row->lastPictureSelected);
    EXPECT_EQ(image.pixelColor(30, r.top() + 5), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(69, r.top() + 5), QColor(0, 255, 0));
    // The picture is wider than its sub-column: the next sub-column does not show it.
    EXPECT_EQ(image.pixelColor(70, r.top() + 5), kBase);
    EXPECT_FALSE(anyOtherThan(image, QRect(0, r.top(), 30, r.height() - 2), kBase)) << "empty texts draw nothing";

    // Selecting the row and grabbing again must make it ask for its selected picture, which
    // lastPictureSelected records. Beyond the picture, the cell shows the selection background.
    row->setSelected(true);
    image = rowsImage();
    EXPECT_TRUE(row->lastPictureSelected);
    EXPECT_EQ(image.pixelColor(40, r.top() + 5), QColor(255, 0, 255));
    EXPECT_EQ(image.pixelColor(75, r.top() + 5), kSelBack);
}

// A picture made for device-pixel ratio 2 (the library lists' cells on such a screen) is drawn
// whole at its logical size: the source rectangle is taken in the picture's device pixels.
TEST_F(ListPaint, PicturesOfRatioTwoAreDrawnWhole)
{
    // The image has 80×48 device pixels: green, with a blue right half and a magenta lower half
    // that also covers the lower right. At ratio 2 it measures 40×24 logical pixels in sub-column
    // 1, x 30..69. Pixel x 67 is logical 37 of 40 and so falls in the right half; y 16 falls in
    // the lower half. If only a 40×24 device-pixel corner were drawn, neither blue nor magenta
    // would appear.
    build("A", "30:40:60");
    QImage art(80, 48, QImage::Format_RGB32);
    art.fill(QColor(0, 255, 0));
    QPainter paint(&art);
    paint.fillRect(QRect(40, 0, 40, 48), QColor(0, 0, 255)); // the right half
    paint.fillRect(QRect(0, 24, 80, 24), QColor(255, 0, 255)); // the lower half
    paint.end();
    QPixmap picture = QPixmap::fromImage(art);
    picture.setDevicePixelRatio(2);
    ASSERT_EQ(picture.deviceIndependentSize(), QSizeF(40, 24));
    TestRow *row = rows[0];
    row->pictures.insert(list->getRealColumn(0, 1), picture);

    const QImage image = rowsImage();
    const QRect r = rowRect(row);
    // At least 20 rows are needed so that y 16 falls inside both the row and the picture.
    ASSERT_GE(r.height(), 20);
    EXPECT_EQ(image.pixelColor(32, r.top() + 3), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(67, r.top() + 3), QColor(0, 0, 255)) << "the right half is drawn";
    EXPECT_EQ(image.pixelColor(32, r.top() + 16), QColor(255, 0, 255)) << "the lower half is drawn";
    EXPECT_EQ(image.pixelColor(72, r.top() + 3), kBase);
}

TEST_F(ListPaint, DropMarks)
{
    build("A;B", "60;50", 4);
    list->setLineThick(2);
    const int width0 = list->columnWidth(0);
    const int x1 = columnX(1);
    rows[0]->setDragLocation(CListWidgeItem::eDragReplace);
    rows[1]->setDragLocation(CListWidgeItem::eDragInsertPrev);
    rows[2]->setDragLocation(CListWidgeItem::eDragInsertPost);
    const QImage image = rowsImage();

    // Replace: a triangle at the right end of column 0 only.
    QRect r = rowRect(rows[0]);
    // b is the last pixel row within the row, so b / 2 is its middle height. The mark is found 4
    // pixels from column 0's right end but not 20 pixels in, which shows it is small.
    const int b = r.height() - 1;
    EXPECT_EQ(image.pixelColor(width0 - 4, r.top() + b / 2), kSelBack);
    EXPECT_EQ(image.pixelColor(width0 - 20, r.top() + b / 2), kBase);
    // The bottom 4 pixel rows are left out to skip the 2-pixel grid line.
    EXPECT_FALSE(anyOtherThan(image, QRect(x1, r.top(), 50, r.height() - 4), kBase)) << "only column 0";

    // Insert above: a line along the top of the other columns, a short stroke in column 0.
    r = rowRect(rows[1]);
    // Two points, at x1 + 10 and x1 + 45, show the line crossing column 1. In column 0, x 10 stays
    // base while the last pixel column, width0 - 1, carries the stroke.
    EXPECT_EQ(image.pixelColor(x1 + 10, r.top()), kSelBack);
    EXPECT_EQ(image.pixelColor(x1 + 45, r.top()), kSelBack);
    EXPECT_EQ(image.pixelColor(10, r.top()), kBase);
    EXPECT_EQ(image.pixelColor(width0 - 1, r.top()), kSelBack);

    // Insert below: the same along y = height - thickness + 1.
    r = rowRect(rows[2]);
    EXPECT_EQ(image.pixelColor(x1 + 10, r.top() + r.height() - 1), kSelBack);
    // This is an inequality rather than a match with kBase, because the last pixel row may hold
    // the grid line colour.
    EXPECT_NE(image.pixelColor(10, r.top() + r.height() - 1), kSelBack) << "column 0 has only the stroke";
    EXPECT_EQ(image.pixelColor(width0 - 1, r.top() + r.height() - 1), kSelBack);

    // No mark: nothing of the selection colour.
    r = rowRect(rows[3]);
    // The area spans both columns, which have no divider flags, and leaves out the bottom 3 pixel
    // rows, where the grid line lies.
    EXPECT_FALSE(anyOtherThan(image, QRect(0, r.top(), width0 + 50, r.height() - 3), kBase));
}

// With the list focused, making rows[1] current also selects it. The band checked below is
// expected to be pure selection colour, so a focus rectangle or branch indicator would be caught.
TEST_F(ListPaint, NoFocusRectangleAndNoBranches)
{
    build("A", "100");
    list->setFocus();
    list->setCurrentItem(rows[1]);
    const QImage image = rowsImage();
    const QRect r = rowRect(rows[1]);
    ASSERT_TRUE(rows[1]->isSelected());
    EXPECT_FALSE(anyOtherThan(image, QRect(0, r.top(), 100, r.height() - 1), kSelBack));
}

// --- Header ---

TEST_F(ListPaint, HeaderSectionsAreFlatWithABottomLineAndDividers)
{
    // "135.2" asks for a header divider at x 134, its last pixel column, while "50" and "40.1" do
    // not. The bottom line at h - 1 runs under every section, and h - 3 is expected to be fill.
    build("A;B;C", "135.2;50;40.1");
    const QImage image = headerImage();
    const int h = list->header()->height();
    const int x1 = columnX(1);
    const int x2 = columnX(2);
    for (int x : {5, x1 + 5, x2 + 5})
        EXPECT_EQ(image.pixelColor(x, h - 1), kBorder) << "bottom line at x " << x;
    EXPECT_EQ(image.pixelColor(134, 3), kBorder) << "135.2 divides";
    EXPECT_EQ(image.pixelColor(x1 + 49, 3), kTitle) << "50 does not";
    EXPECT_EQ(image.pixelColor(x2 + 39, 3), kTitle) << "40.1 does not";
    EXPECT_EQ(image.pixelColor(x1 + 25, h - 3), kTitle);
}

TEST_F(ListPaint, HeaderShowsTheUpperLineOnceAndTheLowerLinePerSubColumn)
{
    // The text before ',' is the upper line, and each ':' part is a lower line for one of the
    // twelve 20-pixel sub-columns (x 0..239). Each lower label's ink must stay within j * 20 .. j
    // * 20 + 19. The last pixel row is left out because the border line is drawn there.
    build("GPI OUT CONTROL,1:2:3:4:5:6:7:8:9:10:11:12;X", "20:20:20:20:20:20:20:20:20:20:20:20;40");
    const QImage image = headerImage();
    const int h = list->header()->height();
    const int lineHeight = list->header()->fontMetrics().height();
    ASSERT_GE(h, 2 * lineHeight) << "two lines fit";
    const QRect upper = inkBox(image, QRect(0, 0, 240, lineHeight), kTitle);
    ASSERT_TRUE(upper.isValid());
    EXPECT_LT(upper.left(), 20) << "the upper line starts at the column's left edge";
    EXPECT_GT(upper.right(), 40) << "and spans sub-columns";
    for (int j = 0; j < 12; ++j) {
        const QRect lower = inkBox(image, QRect(j * 20, h - lineHeight, 20, lineHeight - 1), kTitle);
        EXPECT_TRUE(lower.isValid()) << "number " << j + 1 << " shown";
        EXPECT_GE(lower.left(), j * 20) << "number " << j + 1;
        EXPECT_LE(lower.right(), j * 20 + 19) << "number " << j + 1 << " inside its sub-column";
    }
}

TEST_F(ListPaint, HeaderCentresLowerLinesInTheirOwnSubColumn)
{
    // B's sub-column spans x 40..99, so its label's middle is expected near 40 + 60 / 2 = 70.
    build("Lib,A:B;X", "40:60.1;30");
    const QImage image = headerImage();
    const int h = list->header()->height();
    const int lineHeight = list->header()->fontMetrics().height();
    const QRect lowerB = inkBox(image, QRect(40, h - lineHeight, 60, lineHeight - 1), kTitle);
    ASSERT_TRUE(lowerB.isValid());
    EXPECT_NEAR((lowerB.left() + lowerB.right()) / 2, 40 + 30, 2);
    EXPECT_FALSE(inkBox(image, QRect(100, h - lineHeight, columnX(1) - 100, lineHeight - 1), kTitle).isValid());
}

TEST_F(ListPaint, HeaderTitlesFollowTheSubColumnsInWideMode)
{
    // A '?' in a size gives a second width, which is used once the list is wide enough. After
    // resizing to 600, column 0 becomes 50 + 80 = 130, and B's sub-column spans x 50..129, so its
    // label is centred near 90.
    build("N,A:B;X", "30?50:40.1?80;30");
    list->resize(600, 200);
    ASSERT_TRUE(list->getExpanded());
    ASSERT_EQ(list->columnWidth(0), 130);
    const QImage image = headerImage();
    const int h = list->header()->height();
    const int lineHeight = list->header()->fontMetrics().height();
    const QRect lowerB = inkBox(image, QRect(50, h - lineHeight, 80, lineHeight - 1), kTitle);
    ASSERT_TRUE(lowerB.isValid());
    EXPECT_NEAR((lowerB.left() + lowerB.right()) / 2, 50 + 40, 2) << "centred over the wide sub-column";
}

TEST_F(ListPaint, HeaderTakesNewColoursOnItsNextRepaint)
{
    // The colours change after the header has been shown, and the next grab must use them.
    // Anti-aliased text has only some pixels in the exact text colour, so the loop searches the
    // ink box for any pixel that matches.
    build("A", "60");
    list->setColTitle(QColor(1, 100, 1));
    list->setcolTitleBorder(QColor(100, 1, 1));
    list->setColourTitleTxt(QColor(1, 1, 100));
    const QImage image = headerImage();
    const int h = list->header()->height();
    EXPECT_EQ(image.pixelColor(55, 3), QColor(1, 100, 1));
    EXPECT_EQ(image.pixelColor(55, h - 1), QColor(100, 1, 1));
    const QRect ink = inkBox(image, QRect(0, 0, 50, h - 2), QColor(1, 100, 1));
    ASSERT_TRUE(ink.isValid());
    bool textColour = false;
    for (int y = ink.top(); y <= ink.bottom() && !textColour; ++y)
        for (int x = ink.left(); x <= ink.right() && !textColour; ++x)
            textColour = image.pixelColor(x, y) == QColor(1, 1, 100);
    EXPECT_TRUE(textColour);
}

} // namespace
