// Row layouts: the columns of the scene and library lists, the double-click rules through real input, the cell rectangle, the images and screenshots.
#include "common/testpaths.h"
#include "libraryfixture.h"

#include "addons/common/manifestcheck.h"
#include "imagemanifest.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/cnameeditor.h"
#include "widgets/controls/cpopup.h"
#include "widgets/controls/cpopupitem.h"

#include <QtCore/QSet>
#include <QtCore/QtEndian>
#include <QtWidgets/QScrollBar>

using namespace libtest;

namespace {

// --- columns --------------------------------------------------------------------------------------

struct ColumnCase
{
    // Visible column index, as passed to getColumnText, columnWidth and getRealColumn.
    int column;
    // Expected upper header line at sub-column 0; empty for most columns.
    const char *upper;
    // Expected lower header line while the list keeps its first layout.
    const char *lower;
    // Expected lower header line once the list is expanded; only the INPUT, OUTPUT and HA columns
    // change.
    const char *lowerWide;
    // Expected width in pixels before the list is widened.
    int width;
    // Expected width after the list is widened; for example INPUT goes from 45 to 140.
    int wideWidth;
    // Data column that getRealColumn returns for sub-column 0; it is also the column handed to the
    // row's getText.
    int real;
};

// Column 11 spans twelve sub-columns whose real columns run 11 to 22, as the scene test checks
// with 11 + sub, so the two columns after it map to real columns 23 and 24 rather than 12 and 13.
const ColumnCase kSceneColumns[] = {
    {0, "", "No.", "No.", 35, 35, 0},
    {1, "", "TITLE", "TITLE", 115, 115, 1},
    {2, "", "PROTECT", "PROTECT", 55, 55, 2},
    {3, "SEL.", "RECALL", "RECALL", 45, 45, 3},
    {4, "", "INPUT", "INPUT PATCH LIBRARY", 45, 140, 4},
    {5, "", "OUTPUT", "OUTPUT PATCH LIBRARY", 45, 140, 5},
    {6, "", "HA", "HA LIBRARY", 48, 140, 6},
    {7, "", "COMMENT", "COMMENT", 230, 230, 7},
    {8, "", "TIME STAMP", "TIME STAMP", 130, 130, 8},
    {9, "", "MIDI EVENT", "MIDI EVENT", 480, 480, 9},
    {10, "", "TX", "TX", 35, 35, 10},
    {11, "GPI OUT CONTROL", "1", "1", 240, 240, 11},
    {12, "", "REMOTE", "REMOTE", 50, 50, 23},
    {13, "", "TRANSPORT", "TRANSPORT", 130, 130, 24},
};

// The third column's lower header is a single space, not an empty string, so the comparison is
// exact.
const ColumnCase kLibraryColumns[] = {
    {0, "", "No.", "No.", 35, 35, 0},
    {1, "", "TITLE", "TITLE", 115, 115, 1},
    {2, "", " ", " ", 146, 146, 2},
};

class Columns : public LibraryFixture
{
protected:
    // Builds the list for `kind` at 700 by 300, checks every column against the table, then widens
    // it by 100 pixels to 800 and checks the expanded forms.
    void check(int kind, const ColumnCase *begin, const ColumnCase *end)
    {
        makeList(kind, QSize(700, 300));
        // The table must list every column, because its length is the expected column count.
        ASSERT_EQ(list->columnCount(), int(end - begin));
        for (const ColumnCase *c = begin; c != end; ++c) {
            SCOPED_TRACE(c->column);
            EXPECT_EQ(list->getColumnText(c->column, 0, false), QString::fromLatin1(c->upper));
            EXPECT_EQ(list->getColumnText(c->column, 0, true), QString::fromLatin1(c->lower));
            EXPECT_EQ(list->columnWidth(c->column), c->width);
            EXPECT_EQ(list->getRealColumn(c->column, 0), c->real);
            // A real column whose cell reads back "New Column" fails the test.
            EXPECT_NE(list->rowAt(0)->getText(c->real, 0), QStringLiteral("New Column"));
        }
        // Wider than at the first layout by more than 10 pixels: the long forms.
        list->resize(list->width() + 100, list->height());
        // The resize is only seen by the list once its event is delivered, so getExpanded is read
        // after the events are processed.
        QCoreApplication::processEvents();
        ASSERT_TRUE(list->getExpanded());
        for (const ColumnCase *c = begin; c != end; ++c) {
            SCOPED_TRACE(c->column);
            EXPECT_EQ(list->getColumnText(c->column, 0, true), QString::fromLatin1(c->lowerWide));
            EXPECT_EQ(list->columnWidth(c->column), c->wideWidth);
        }
        // Rows follow the list into the wide layout, not just the header.
        EXPECT_TRUE(list->rowAt(0)->isWide());
    }
};

TEST_F(Columns, SceneListHasItsFourteenColumns)
{
    check(kLibScene, std::begin(kSceneColumns), std::end(kSceneColumns));
    // For sub-columns 0 to 11 the lower text is "1" to "12" and the real column is 11 to 22; for
    // example, sub 9 shows "10" and maps to real column 20.
    for (int sub = 0; sub < 12; ++sub) {
        EXPECT_EQ(list->getColumnText(11, sub, true), QString::number(sub + 1));
        EXPECT_EQ(list->getRealColumn(11, sub), 11 + sub);
    }
    // The upper text "GPI OUT CONTROL" is given only at sub-column 0, so sub-column 1 has none.
    EXPECT_EQ(list->getColumnText(11, 1, false), QString());
    // Number column centred with a divider.
    EXPECT_TRUE(list->TitleCentred(0, 0));
    EXPECT_TRUE(list->ColumnDivide(0));
}

TEST_F(Columns, LibraryListHasNumberTitleAndProtect)
{
    // A gate list uses the three-column library layout, not the scene layout.
    check(kLibGate, std::begin(kLibraryColumns), std::end(kLibraryColumns));
}

// --- double-click rules ---------------------------------------------------------------------------

class DoubleClicks : public LibraryFixture
{
protected:
    // Fills and titles the first free scene slot, then lists it at 900 by 300; the title "FIRST"
    // gives the edit tests existing text to replace.
    void SetUp() override
    {
        LibraryFixture::SetUp();
        n = firstFree(kLibScene);
        fill(kLibScene, n);
        scene = info(kLibScene, n);
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->setProperty("lib_title", QStringLiteral("FIRST")));
        makeList(kLibScene, QSize(900, 300));
        // Per-pixel scrolling makes the scroll bar value a pixel offset, which is what the width
        // sums in scrollToColumn assume.
        list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        row = rowOf(n);
        ASSERT_NE(row, nullptr);
    }
    // Scrolls toward visible column `column` starting at the viewport's left edge (as far as the
    // list scrolls); whether it got there.
    bool scrollToColumn(int column)
    {
        // Sums the widths of the columns before `column`; with the table's normal widths, column 7
        // gives 35+115+55+45+45+45+48 = 388.
        int x = 0;
        for (int c = 0; c < column; ++c)
            x += list->columnWidth(c);
        // The scroll bar clamps the value at its maximum, so a column too far right for the list
        // to reach reports false.
        list->horizontalScrollBar()->setValue(x);
        QCoreApplication::processEvents();
        // The section's viewport position is 0 only when its left edge sits at the viewport edge.
        return list->header()->sectionViewportPosition(column) == 0;
    }
    // The cell of `column` of `row` in the list widget's coordinates, one pixel in from the left.
    QRect expectedCell(int column)
    {
        // The row rectangle is in viewport coordinates, so the result is shifted by the viewport's
        // position. QRect(QPoint, QPoint) is inclusive: with x = 0 and width 115 the cell spans 1
        // to 115, which is 115 pixels wide.
        const QRect r = list->visualItemRect(row);
        const int x = list->header()->sectionViewportPosition(column);
        return QRect(QPoint(x + 1, r.top()), QPoint(x + list->columnWidth(column), r.bottom()))
            .translated(list->viewport()->pos());
    }
    // The edit box may not exist before the first edit, so it is checked for null before
    // visibility.
    bool editorShown() const { return list->editBox() && list->editBox()->isVisible(); }
    bool popupShown() const { return list->choicePopup() && list->choicePopup()->isVisible(); }

    // Scene slot filled in SetUp; slot n + 1 is used by the tests as an empty slot.
    int n = 0;
    QObject *scene = nullptr;
    CLibTemplateListItem *row = nullptr;
};

struct EditCase
{
    const char *name;
    int column;
    const char *property;
    // Length limit the edit box must carry for this column.
    int maxLength;
    bool scrolled; // the column starts at the viewport's left edge
};

class EditBox : public DoubleClicks, public ::testing::WithParamInterface<EditCase>
{
};

// The edit box covers the cell, also when the column starts at the left edge, and writes back.
TEST_P(EditBox, OpensOverTheCellAndWritesTheText)
{
    const EditCase &c = GetParam();
    if (c.scrolled) {
        // Puts the column's left edge at the viewport edge, where the cell starts at x = 1.
        ASSERT_TRUE(scrollToColumn(c.column));
    }
    doubleClickCell(row, c.column);
    ASSERT_TRUE(editorShown());
    const QRect cell = expectedCell(c.column);
    EXPECT_EQ(row->getMyItemRect(c.column), cell);
    EXPECT_EQ(list->editBox()->geometry().topLeft(), cell.topLeft());
    // The box is one pixel narrower than the cell; for a 115-pixel title cell it is 114.
    EXPECT_EQ(list->editBox()->width(), cell.width() - 1);
    EXPECT_EQ(list->editBox()->maxLength(), c.maxLength);
    EXPECT_EQ(list->editedColumn(), c.column);
    // Selecting all first makes the typed text replace "FIRST" instead of adding to it.
    list->editBox()->selectAll();
    QTest::keyClicks(list->editBox(), QStringLiteral("NEW"));
    QTest::keyClick(list->editBox(), Qt::Key_Return);
    EXPECT_FALSE(editorShown());
    // Trimmed, so padding in the stored value does not affect the comparison.
    EXPECT_EQ(scene->property(c.property).toString().trimmed(), QStringLiteral("NEW"));
}

INSTANTIATE_TEST_SUITE_P(Texts, EditBox,
                         ::testing::Values(EditCase{"Title", 1, "lib_title", 16, false},
                                           EditCase{"Comment", 7, "lib_comment", 32, false},
                                           EditCase{"TitleAtTheLeftEdge", 1, "lib_title", 16, true},
                                           EditCase{"CommentAtTheLeftEdge", 7, "lib_comment", 32, true}),
                         [](const ::testing::TestParamInfo<EditCase> &info) { return std::string(info.param.name); });

TEST_F(DoubleClicks, AColumnWithoutWidthHasNoCell)
{
    // A zero-width column, and a column index past the last column, both give an empty rectangle.
    list->setColumnWidth(7, 0);
    EXPECT_EQ(row->getMyItemRect(7), QRect());
    EXPECT_EQ(row->getMyItemRect(40), QRect());
}

TEST_F(DoubleClicks, AProtectedOrReadOnlySlotRefusesAndAnEmptyOneIsSilent)
{
    // Protecting the slot makes a title double-click raise exactly one critical box and open no
    // editor.
    ASSERT_TRUE(scene->setProperty("lib_protect", 1));
    doubleClickCell(row, 1);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("critical"));
    EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Read only or Protected"));
    EXPECT_FALSE(editorShown());

    // The slot at GetReadOnlyMax is a preset, and double-clicking its TX column is refused with
    // the same message.
    CLibTemplateListItem *preset = rowOf(lib(kLibScene)->GetReadOnlyMax());
    ASSERT_NE(preset, nullptr);
    doubleClickCell(preset, 10);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].text, QStringLiteral("Read only or Protected"));

    // An empty slot neither raises a box nor opens an editor, and TX stays off, so the box count
    // stays at 2.
    CLibTemplateListItem *empty = rowOf(n + 1);
    ASSERT_NE(empty, nullptr);
    doubleClickCell(empty, 1);
    doubleClickCell(empty, 10);
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_FALSE(editorShown());
    EXPECT_FALSE(info(kLibScene, n + 1)->property("lib_tx_on").toBool());
}

TEST_F(DoubleClicks, NumberProtectAndTimeStampIgnoreIt)
{
    // The stamp is read first to show that double-clicking column 8 does not refresh it.
    const QDateTime stamp = scene->property("lib_data_time").toDateTime();
    for (int column : {0, 2, 8})
        doubleClickCell(row, column);
    EXPECT_FALSE(editorShown());
    EXPECT_FALSE(popupShown());
    EXPECT_FALSE(scene->property("lib_protect").toBool());
    EXPECT_EQ(scene->property("lib_data_time").toDateTime(), stamp);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(DoubleClicks, TransmitAndRecallSafeToggle)
{
    // Each double-click on TX (column 10) or RECALL (column 3) flips the flag, so two clicks
    // restore it.
    doubleClickCell(row, 10);
    EXPECT_TRUE(scene->property("lib_tx_on").toBool());
    doubleClickCell(row, 10);
    EXPECT_FALSE(scene->property("lib_tx_on").toBool());
    doubleClickCell(row, 3);
    EXPECT_TRUE(scene->property("lib_recallsafeonoff").toBool());
    doubleClickCell(row, 3);
    EXPECT_FALSE(scene->property("lib_recallsafeonoff").toBool());
}

TEST_F(DoubleClicks, TheTenthGpiSubColumnStepsOnlyItsOwnOutput)
{
    scrollToColumn(11);
    const QRect r = list->visualItemRect(row);
    // Column 11 is 240 pixels for twelve sub-columns, so each is 20 wide; the tenth (index 9) is
    // centred at 9 × 20 + 10 = 190 pixels into the column.
    const QPoint tenth(list->header()->sectionViewportPosition(11) + 9 * 20 + 10, r.center().y());
    doubleClickAt(tenth);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(scene->property(QStringLiteral("lib_gpi_%1").arg(i).toLatin1()).toInt(), i == 9 ? 1 : 0) << i;
    // Stepping on comes back to 0 within the five images.
    int steps = 1;
    // At most four more clicks are made, so a value that never returns to 0 fails instead of
    // looping.
    while (scene->property("lib_gpi_9").toInt() != 0 && steps < 5) {
        doubleClickAt(tenth);
        ++steps;
    }
    EXPECT_EQ(scene->property("lib_gpi_9").toInt(), 0);
    for (int i = 0; i < 12; ++i) {
        if (i != 9) {
            EXPECT_EQ(scene->property(QStringLiteral("lib_gpi_%1").arg(i).toLatin1()).toInt(), 0) << i;
        }
    }
}

TEST_F(DoubleClicks, PatchPopupIsPreselectedAndWritesTheChosenNumber)
{
    // Input patch slot 3 is filled so that the scene's patch number 3 refers to an existing entry.
    fill(kLibInputPatch, 3);
    ASSERT_TRUE(scene->setProperty("lib_in_patch_num", 3));
    doubleClickCell(row, 4);
    ASSERT_TRUE(popupShown());
    CPopupItem *grid = list->choicePopup()->PopupItem();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->selectedItem(), 3);
    // The popup offers 100 labels, and each cell is 40 pixels wide and as tall as the row.
    EXPECT_EQ(list->choicePopup()->labelList().size(), 100);
    EXPECT_EQ(grid->cell(0)->size(), QSize(40, row->height()));
    // Clicking cell 7 writes 7 as the scene's input patch number.
    QTest::mouseClick(grid->cell(7), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(scene->property("lib_in_patch_num").toInt(), 7);
}

TEST_F(DoubleClicks, TransportPopupHasWideLabels)
{
    // Column 13 lies past the 900-pixel viewport, so it is scrolled into view before the
    // double-click.
    scrollToColumn(13);
    doubleClickCell(row, 13);
    ASSERT_TRUE(popupShown());
    CPopupItem *grid = list->choicePopup()->PopupItem();
    ASSERT_NE(grid, nullptr);
    // The transport popup offers 22 labels in cells 100 pixels wide, wider than the patch popup's
    // 40.
    EXPECT_EQ(list->choicePopup()->labelList().size(), 22);
    EXPECT_EQ(grid->cell(0)->size(), QSize(100, row->height()));
    QTest::mouseClick(grid->cell(4), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(scene->property("lib_transport").toInt(), 4);
}

// A double-click right of the message appends at the END mark, and a new END mark follows.
TEST_F(DoubleClicks, MidiPopupAppendsAtTheEndMark)
{
    // Forty bytes hold twenty 16-bit big-endian words; only the first four are set and the rest
    // stay zero.
    QByteArray bytes(40, '\0');
    const int entries[] = {0xF0, 0x43, 0x103, 0x77};
    for (int i = 0; i < 4; ++i)
        qToBigEndian<quint16>(quint16(entries[i]), bytes.data() + 2 * i);
    ASSERT_TRUE(scene->setProperty("lib_midi_msg", bytes));
    scrollToColumn(9);
    const QRect r = list->visualItemRect(row);
    // Double-clicks 200 pixels into the MIDI EVENT column, right of the message text.
    doubleClickAt(QPoint(list->header()->sectionViewportPosition(9) + 200, r.center().y()));
    ASSERT_TRUE(popupShown());
    CPopupItem *grid = list->choicePopup()->PopupItem();
    ASSERT_NE(grid, nullptr);
    // The popup is preselected on the word at the end mark, 0x103.
    EXPECT_EQ(grid->selectedItem(), 0x103);
    EXPECT_EQ(grid->cell(0)->size(), QSize(25, 10));
    QTest::mouseClick(grid->cell(0x42), Qt::LeftButton, {}, QPoint(2, 2));
    // The chosen 0x42 takes the third word, where the mark was. The row then shows "F0 43 42 " and
    // nothing after it, so the 0x77 no longer appears.
    EXPECT_EQ(row->getText(9, 0), QStringLiteral("F0 43 42 "));
    const QByteArray after = scene->property("lib_midi_msg").toByteArray();
    // Byte offset 6 is the fourth word, which now holds the mark 0x103.
    EXPECT_EQ(qFromBigEndian<quint16>(after.constData() + 6), 0x103);
}

// Counts updateStatus calls, standing in for a file document.
class FileDocument : public ILibFileStatus
{
public:
    void updateStatus() override { ++updates; }
    int updates = 0;
};

using FilePane = LibraryFixture;

// A double-click that changes a file-pane slot marks its document; one that changes nothing does not.
TEST_F(FilePane, ADoubleClickThatChangesTheSlotMarksTheDocument)
{
    const int preset = lib(kLibGate)->GetReadOnlyMax();
    QByteArray record;
    {
        // A temporary item with no list reads the preset's record into `record`; it goes out of
        // scope before the file pane is built.
        CLibTemplateListItem source(0, nullptr, &api(), false);
        source.setKind(kLibGate);
        source.Init(preset);
        ASSERT_TRUE(source.getBuffer(record));
    }
    // The list is built by hand, with the library titles and sizes, because the row must be a
    // file-side item (last argument true) on side 1 with a document attached.
    registerImages();
    list = std::make_unique<CListWidge>();
    list->setColTitles(QString::fromLatin1(kLibraryColumnTitles));
    list->setColSizes(QString::fromLatin1(kLibraryColumnSizes));
    list->resize(400, 200);
    FileDocument document;
    auto *row = new CLibTemplateListItem(preset + 1, list.get(), &api(), true);
    row->setKind(kLibGate);
    row->setSide(1);
    row->Init(preset + 1);
    row->setFileDocument(&document);
    list->insertItem(row);
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    // Loading the record counts as one change to the document.
    row->setBuffer(record);
    ASSERT_EQ(document.updates, 1);
    ASSERT_TRUE(row->isValid());
    EXPECT_FALSE(row->isReadOnly()); // a file-side slot is never a preset

    doubleClickCell(row, 2); // the protect mark: nothing
    EXPECT_EQ(document.updates, 1);
    doubleClickCell(row, 1); // the title: the edit box
    ASSERT_TRUE(list->editBox() && list->editBox()->isVisible());
    // Opening the title editor already counts as a second change, before any text is typed.
    EXPECT_EQ(document.updates, 2);
    // Closed with its edit box open: the rows are gone and nothing is written.
    const QString title = info(kLibGate, preset + 1, true)->property("lib_title").toString();
    QTest::keyClicks(list->editBox(), QStringLiteral("X"));
    list.reset();
    EXPECT_EQ(info(kLibGate, preset + 1, true)->property("lib_title").toString(), title);
}

// --- images ---------------------------------------------------------------------------------------

TEST(LibraryImages, ManifestHoldsEveryImageTheLayoutsName)
{
    // Images are registered first so that loadPixmap can find them by name.
    registerImages();
    QList<NS_Images::ImageEntry> entries;
    ASSERT_NO_FATAL_FAILURE(addontest::readManifest(kalotest::qpath("KALO_LIBRARY_MANIFEST"), entries));
    const QHash<QString, NS_Images::ImageEntry> byName = addontest::byName(entries);
    const struct
    {
        const char *name;
        QSize size;
        // Most images are laid out as a 1 by 2 grid; entries that differ give their own grid.
        QSize grid = {1, 2};
    } named[] = {{"scne_bak_blank_big.png", {35, 26}}, {"scne_bak_key.png", {35, 26}},
                 {"scne_bak_read.png", {35, 26}},      {"scne_bak_safe.png", {35, 26}},
                 {"scne_bak_recall.png", {35, 26}},    {"scene_bak_tx.png", {35, 26}},
                 {"scne_bak_empty.png", {13, 26}},     {"scne_bak_gpi_002.png", {13, 26}},
                 {"scne_bak_gpi_003.png", {13, 26}},   {"scne_bak_gpi_004.png", {13, 26}},
                 {"scne_bak_gpi_005.png", {13, 26}},
                 // The list window's panel and buttons.
                 {"scne_win_back_filesave.png", {182, 40}, {1, 1}},
                 {"scne_psw_open.png", {38, 30}},      {"scne_psw_close.png", {38, 30}},
                 {"scne_psw_save.png", {38, 30}},      {"scne_psw_saveas.png", {52, 30}},
                 {"scne_psw_store.png", {52, 60}, {1, 4}},
                 {"scne_psw_recall.png", {52, 60}, {1, 4}},
                 {"scne_psw_clear.png", {52, 60}, {1, 4}},
                 {"scne_psw_undo.png", {52, 60}, {1, 4}},
                 {"scne_nsw_protect.png", {52, 60}, {1, 4}}};
    // The manifest must hold exactly these images, with no extras.
    EXPECT_EQ(entries.size(), int(std::size(named)));
    for (const auto &image : named) {
        const QString name = QString::fromLatin1(image.name);
        ASSERT_TRUE(byName.contains(name)) << image.name;
        EXPECT_EQ(byName[name].size, image.size) << image.name;
        EXPECT_EQ(byName[name].grid, image.grid) << image.name;
        const QPixmap pixmap = NS_Utilities::loadPixmap(name);
        ASSERT_FALSE(pixmap.isNull()) << image.name;
        // The device-independent size compares logical pixels, so a high-resolution variant still
        // matches.
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), image.size) << image.name;
    }
}

// --- screenshots ----------------------------------------------------------------------------------

class Screenshots : public LibraryFixture
{
protected:
    // The colours and font size the library pages give their lists.
    void dressAsAPage()
    {
        list->setColTitle(QColor(67, 68, 78));
        list->setcolTitleBorder(Qt::black);
        list->setColNormText(QColor(145, 204, 238));
        list->setColSelectBack(QColor(145, 204, 238));
        list->setColSelectText(QColor(17, 21, 79));
        list->setHoriLines(QColor(35, 43, 102));
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, QColor(19, 21, 72));
        list->setPalette(palette);
        QFont font = list->font();
        font.setPixelSize(10);
        list->setFont(font);
        for (int i = 0; i < list->rowCount(); ++i)
            list->insertItem(list->rowAt(i));
        // Row 1 is selected so the selection colours appear in the screenshot.
        list->rowAt(1)->setSelected(true);
    }
    void save(const QString &name)
    {
        dressAsAPage();
        QCoreApplication::processEvents();
        saveScreenshots(*list, name);
    }
};

TEST_F(Screenshots, SceneAndLibraryListsAtRatioOneAndTwo)
{
    // Fills three consecutive scene slots, n to n + 2, giving one with content, one protected and
    // one recall-safe.
    const int n = firstFree(kLibScene);
    for (int i = 0; i < 3; ++i)
        fill(kLibScene, n + i);
    fill(kLibInputPatch, 2);
    QObject *scene = info(kLibScene, n);
    scene->setProperty("lib_title", QStringLiteral("OPENING"));
    info(kLibScene, n + 1)->setProperty("lib_title", QStringLiteral("ACT ONE"));
    scene->setProperty("lib_comment", QStringLiteral("house lights down"));
    scene->setProperty("lib_in_patch_num", 2);
    QByteArray midi(40, '\0');
    const int entries[] = {0xB0, 0x07, 0x102, 0x103};
    for (int i = 0; i < 4; ++i)
        qToBigEndian<quint16>(quint16(entries[i]), midi.data() + 2 * i);
    scene->setProperty("lib_midi_msg", midi);
    scene->setProperty("lib_tx_on", 1);
    scene->setProperty("lib_gpi_0", 1);
    scene->setProperty("lib_gpi_1", 2);
    scene->setProperty("lib_remote", 1);
    info(kLibScene, n + 1)->setProperty("lib_protect", 1);
    info(kLibScene, n + 2)->setProperty("lib_recallsafeonoff", 1);
    // At 2000 pixels wide the scene list has room for its many columns in one shot.
    makeList(kLibScene, QSize(2000, 200));
    list->scrollToItem(list->rowAt(0));
    save(QStringLiteral("scene-list"));

    fill(kLibGate, firstFree(kLibGate));
    info(kLibGate, firstFree(kLibGate))->setProperty("lib_protect", 1);
    makeList(kLibGate, QSize(300, 240));
    save(QStringLiteral("gate-list"));
}

} // namespace
