// Tests of the grid layout's geometry, the number edit and the modal-dialog observer.
#include "utilities/cgridlayout.h"
#include "utilities/cnumedit.h"
#include "utilities/tmodaldialogobserver.h"

#include <QtGui/QValidator>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Widgets of 20 × 10; the indexes in `gaps` are left empty.
class TestGrid : public NS_Utilities::CGridLayout
{
public:
    // Indexes for which createWidget returns null, to test how the layout treats a missing widget.
    std::set<int> gaps;
    // The userValue of every createWidget call, gaps included, to show that each index is asked
    // once with the same value.
    std::vector<int> userValues;

protected:
    // Each widget is named by its index so the test can find it again, and is placed at the cursor
    // position the layout passes in.
    QWidget *createWidget(QWidget *frame, QPoint &position, int index, int userValue) override
    {
        userValues.push_back(userValue);
        if (gaps.count(index))
            return nullptr;
        auto *w = new QWidget(frame);
        w->setObjectName(QString::number(index));
        w->setGeometry(QRect(position, QSize(20, 10)));
        return w;
    }
};

struct GridCase
{
    const char *name;
    int count;
    int perLine;
    bool rowMajor;
    std::set<int> gaps;
    std::vector<QPoint> positions; // of the widgets that exist, by index
    QSize frame;
};

class GridLayout : public ::testing::TestWithParam<GridCase>
{
};

// The 2 and 3 passed here act as the horizontal and vertical spacing: widgets step by 22 = 20 + 2
// across and 13 = 10 + 3 down. Indexes start at 1. widgetCreated fires for every index, with a
// null widget for a gap.
TEST_P(GridLayout, PlacesWidgetsLineByLineAndSizesTheFrame)
{
    const GridCase &c = GetParam();
    QWidget parent;
    TestGrid grid;
    grid.gaps = c.gaps;
    std::vector<QWidget *> created;
    QObject::connect(&grid, &NS_Utilities::CGridLayout::widgetCreated,
                     [&created](QWidget *w) { created.push_back(w); });
    QFrame *frame = grid.createGroup(&parent, QPoint(7, 9), 42, c.count, c.perLine, 2, 3,
                                     c.rowMajor, QPoint(0, 0));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->parentWidget(), &parent);
    EXPECT_EQ(frame->geometry(), QRect(QPoint(7, 9), c.frame));
    EXPECT_EQ(frame->frameShape(), QFrame::NoFrame);
    ASSERT_EQ(int(created.size()), c.count);
    for (int index = 1; index <= c.count; ++index)
        EXPECT_EQ(created[index - 1] == nullptr, c.gaps.count(index) == 1) << index;
    EXPECT_EQ(grid.userValues, std::vector<int>(c.count, 42));

    // Collects the placed widgets by name in index order, so gaps drop out of the list.
    std::vector<QPoint> positions;
    for (int index = 1; index <= c.count; ++index)
        if (auto *w = frame->findChild<QWidget *>(QString::number(index)))
            positions.push_back(w->pos());
    EXPECT_EQ(positions, c.positions);
}

// Frame sizes, traced: four in a row give 4 × 20 + 3 × 2 = 86 wide, and two rows give 10 + 3 + 10
// = 23 high. Column-major turns this into two columns of four, 42 × 49. A short last line keeps
// the full line's width. In GapLeavesTheCursor, widget 3 sits at 22, where 2 would have gone, so a
// gap does not advance the cursor.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridLayout,
    ::testing::Values(
        GridCase{"RowMajor", 8, 4, true, {},
                 {{0, 0}, {22, 0}, {44, 0}, {66, 0}, {0, 13}, {22, 13}, {44, 13}, {66, 13}},
                 QSize(86, 23)},
        GridCase{"ColumnMajor", 8, 4, false, {},
                 {{0, 0}, {0, 13}, {0, 26}, {0, 39}, {22, 0}, {22, 13}, {22, 26}, {22, 39}},
                 QSize(42, 49)},
        GridCase{"GapLeavesTheCursor", 3, 4, true, {2}, {{0, 0}, {22, 0}}, QSize(42, 10)},
        GridCase{"ShortLastLine", 6, 4, true, {},
                 {{0, 0}, {22, 0}, {44, 0}, {66, 0}, {0, 13}, {22, 13}}, QSize(86, 23)},
        GridCase{"NoCompleteLine", 3, 4, true, {}, {{0, 0}, {22, 0}, {44, 0}}, QSize(64, 10)}),
    [](const ::testing::TestParamInfo<GridCase> &info) { return std::string(info.param.name); });

// The window must be active and the control able to take focus. Otherwise the focus moves these
// tests wait for cannot happen.
class NumEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(200, 100);
        control = new QWidget(&window);
        control->setGeometry(10, 10, 60, 20);
        control->setFocusPolicy(Qt::StrongFocus);
        other = new QLineEdit(&window);
        other->setGeometry(100, 10, 60, 20);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit = new NS_Utilities::CNumEdit(control, "numedit");
    }

    QWidget window;
    QWidget *control = nullptr;
    QLineEdit *other = nullptr;
    NS_Utilities::CNumEdit *edit = nullptr;
};

// One hidden, frameless line edit, at most 5 characters long, is made over the control and reused
// on every call. With no control there is no field at all.
TEST_F(NumEdit, TheFieldCoversTheControlOnce)
{
    QLineEdit *field = edit->editBox();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(edit->editBox(), field);
    EXPECT_EQ(field->parentWidget(), control);
    EXPECT_EQ(field->geometry(), control->rect());
    EXPECT_EQ(field->maxLength(), 5);
    EXPECT_EQ(field->alignment(), Qt::AlignCenter);
    EXPECT_FALSE(field->hasFrame());
    EXPECT_FALSE(field->isVisible());

    NS_Utilities::CNumEdit orphan(nullptr, "orphan");
    EXPECT_EQ(orphan.editBox(), nullptr);
}

struct ShownCase
{
    const char *text;
    const char *format;
    const char *shown;
};

class NumEditShows : public NumEdit, public ::testing::WithParamInterface<ShownCase>
{
};

// doEdit shows the field holding just the number part of the text, formatted by `format`, and
// fully selected so that typing replaces it.
TEST_P(NumEditShows, TheNumberPartOfTheText)
{
    edit->doEdit(QString::fromUtf8(GetParam().text), GetParam().format);
    QLineEdit *field = edit->editBox();
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), QString::fromUtf8(GetParam().shown));
    EXPECT_EQ(field->selectedText(), field->text());
}

// Text with no digits shows 0, and %% becomes a literal percent sign. Formats that are not a
// single floating-point conversion show the text's leading part up to and including the first
// space: "12 " and "7 ".
INSTANTIATE_TEST_SUITE_P(Texts, NumEditShows,
                         ::testing::Values(ShownCase{"-12.5 dB", "%.1f", "-12.5"},
                                           ShownCase{"3 ms", "%.1f", "3.0"},
                                           ShownCase{"-\xE2\x82\xAC dB", "%.1f", "-\xE2\x82\xAC "},
                                           ShownCase{"dB", "%.0f", "0"},
                                           ShownCase{"50%", "%1.0f", "50"},
                                           ShownCase{"12.5ms", "%.1f%%", "12.5%"},
                                           // Not a format of one number: the text is shown as it is.
                                           ShownCase{"12 ms", "%d", "12 "},
                                           ShownCase{"12 ms", "%1.0f%", "12 "},
                                           ShownCase{"7 dB", "%.1f %.1f", "7 "}));

// typed: keys sent. kept: what the field holds afterwards. proposed: whether Return emits
// numberProposed. value: the number it carries.
struct TypedCase
{
    const char *typed;
    const char *kept;
    bool proposed;
    double value;
};

class NumEditTyping : public NumEdit, public ::testing::WithParamInterface<TypedCase>
{
};

// Backspace first clears the selected number. A refused key also stops every key after it: "1,5"
// keeps "1", not "15". It also keeps Return from proposing even the valid "1". "123456" is cut to
// five characters by the length limit and is still proposed.
TEST_P(NumEditTyping, ProposesOnlyWhatTheValidatorAccepts)
{
    QSignalSpy proposed(edit, &NS_Utilities::CNumEdit::numberProposed);
    edit->doEdit(QStringLiteral("0 dB"), "%.0f");
    QLineEdit *field = edit->editBox();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 2000));
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(field->text(), QString::fromUtf8(GetParam().kept));
    QTest::keyClick(field, Qt::Key_Return);
    // An accepted number hides the field. Otherwise the field stays open for correction.
    ASSERT_EQ(proposed.count(), GetParam().proposed ? 1 : 0);
    if (GetParam().proposed) {
        EXPECT_DOUBLE_EQ(proposed.at(0).at(0).toDouble(), GetParam().value);
        EXPECT_FALSE(field->isVisible());
    } else {
        EXPECT_TRUE(field->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Input, NumEditTyping,
                         ::testing::Values(TypedCase{"-12.5", "-12.5", true, -12.5},
                                           TypedCase{"123456", "12345", true, 12345.0},
                                           TypedCase{"abc", "", false, 0},
                                           TypedCase{"1e5", "1", false, 0},
                                           TypedCase{"1,5", "1", false, 0},
                                           TypedCase{"12,50", "12", false, 0},
                                           TypedCase{"1.5e", "1.5", false, 0},
                                           TypedCase{"-", "-", false, 0}));

// Backspace ends a refusal: after "1,5" leaves "1", deleting it lets "2.5" through. A later doEdit
// starts without the earlier refusal from "7e", so "8" is proposed.
TEST_F(NumEdit, DeletingEndsARefusalAndANewEditStartsAfresh)
{
    QSignalSpy proposed(edit, &NS_Utilities::CNumEdit::numberProposed);
    edit->doEdit(QStringLiteral("0 dB"), "%.0f");
    QLineEdit *field = edit->editBox();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 2000));
    for (QString whole : {QStringLiteral("1,5"), QStringLiteral("1e5")}) {
        int position = int(whole.size());
        EXPECT_EQ(field->validator()->validate(whole, position), QValidator::Invalid);
    }
    QTest::keyClicks(field, QStringLiteral("1,5"));
    EXPECT_EQ(field->text(), QStringLiteral("1"));
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QStringLiteral("2.5"));
    EXPECT_EQ(field->text(), QStringLiteral("2.5"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(proposed.count(), 1);
    EXPECT_DOUBLE_EQ(proposed.at(0).at(0).toDouble(), 2.5);

    // A refused entry goes with its field; the next one takes what is typed.
    edit->doEdit(QStringLiteral("0 dB"), "%.0f");
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 2000));
    QTest::keyClicks(field, QStringLiteral("7e"));
    edit->doEdit(QStringLiteral("0 dB"), "%.0f");
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 2000));
    QTest::keyClicks(field, QStringLiteral("8"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(proposed.count(), 2);
    EXPECT_DOUBLE_EQ(proposed.at(1).at(0).toDouble(), 8.0);
}

// Moving the focus elsewhere hides the field without proposing anything and hands the focus back
// to the control.
TEST_F(NumEdit, LosingTheFocusAbortsAndReturnsIt)
{
    QSignalSpy proposed(edit, &NS_Utilities::CNumEdit::numberProposed);
    edit->doEdit(QStringLiteral("7 dB"), "%.0f");
    QLineEdit *field = edit->editBox();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 2000));
    other->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([field] { return !field->isVisible(); }, 2000));
    EXPECT_TRUE(control->hasFocus());
    EXPECT_EQ(proposed.count(), 0);
}

TEST(ModalDialogObserver, NothingToDoWithoutAModalDialog)
{
    TModalDialogObserver observer;
    EXPECT_FALSE(observer.moreProcessingNeeded());
    observer.cancelAllDialogs();
    QCoreApplication::processEvents();
    EXPECT_FALSE(observer.moreProcessingNeeded());
}

// The cancel takes effect only when events are processed, so the dialog is still visible right
// after the call. It then finishes exactly once, as Rejected.
TEST(ModalDialogObserver, CancelsTheOpenDialogWhenEventsRun)
{
    TModalDialogObserver observer;
    QDialog dialog;
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_TRUE(observer.moreProcessingNeeded());

    observer.cancelAllDialogs();
    EXPECT_TRUE(dialog.isVisible()); // closed by the event loop, not at once
    EXPECT_TRUE(QTest::qWaitFor([&observer] { return !observer.moreProcessingNeeded(); }, 2000));
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
}

} // namespace
