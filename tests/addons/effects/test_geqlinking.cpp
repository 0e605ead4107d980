// The graphic-equaliser linking dialog's form: its tree, grid, texts and fixed size, the action
// kinds of its buttons, and a run without a memory API.
#include "effects/geq/linking.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

using NSGEQEditor::Linking;

// One expected button of the group box: its object name, its text compared literally, and the cell
// it must fill in the inner grid.
struct GridRow
{
    const char *name;
    const char *text;
    int row;
    int column;
};

TEST(GeqLinkingForm, IsTheTable)
{
    Linking dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Linking"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("GEQ LINKING"));
    EXPECT_EQ(dialog.font().family(), QStringLiteral("Orvanta Dot Font 3"));
    EXPECT_EQ(dialog.groupBox1->parent(), &dialog);
    EXPECT_EQ(dialog.groupBox1->title(), QStringLiteral("Make Link?"));
    // Both layouts are checked with ASSERT_NE so that a missing or non-grid layout stops the test
    // before a null pointer is used.
    auto *outer = qobject_cast<QGridLayout *>(dialog.layout());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->objectName(), QStringLiteral("LinkingLayout"));
    EXPECT_EQ(outer->contentsMargins(), QMargins(11, 11, 11, 11));
    EXPECT_EQ(outer->spacing(), 6);
    EXPECT_EQ(outer->itemAtPosition(0, 0)->widget(), dialog.groupBox1);
    auto *inner = qobject_cast<QGridLayout *>(dialog.groupBox1->layout());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->contentsMargins(), QMargins(11, 11, 11, 11));
    EXPECT_EQ(inner->spacing(), 6);
    // Cancel sits in column 2 of row 2, which leaves column 1 free for the spacer checked below.
    // The texts must still hold their %1 and %2 placeholders when read.
    const GridRow rows[] = {{"left2right_button", "%1 -> %2", 0, 0},
                            {"right2left_button", "%2 -> %1", 1, 0},
                            {"resetBoth_button", "Reset Both", 2, 0},
                            {"cancel_button", "Cancel", 2, 2}};
    for (const GridRow &r : rows) {
        // findChild searches every descendant by object name. Streaming the name into each check
        // tells which row failed.
        auto *b = dialog.findChild<QPushButton *>(QLatin1String(r.name));
        ASSERT_NE(b, nullptr) << r.name;
        EXPECT_EQ(b->parent(), dialog.groupBox1) << r.name;
        EXPECT_EQ(b->text(), QLatin1String(r.text)) << r.name;
        EXPECT_EQ(inner->itemAtPosition(r.row, r.column)->widget(), b) << r.name;
    }
    // spacerItem() is non-null only for a spacer, so the next check proves the kind of the item
    // and not just that something is there.
    QLayoutItem *spacer = inner->itemAtPosition(1, 1);
    ASSERT_NE(spacer, nullptr);
    ASSERT_NE(spacer->spacerItem(), nullptr);
    EXPECT_EQ(inner->itemAtPosition(2, 1), spacer); // over rows 1 and 2
    EXPECT_EQ(spacer->sizeHint(), QSize(71, 19));
    // Only lower bounds are checked for the size. Fixedness is tested by the next two checks
    // instead.
    EXPECT_GE(dialog.width(), 287);
    EXPECT_GE(dialog.height(), 137);
    // With SetFixedSize the layout pins the minimum and the maximum to its size hint, so the two
    // sizes are equal.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(outer->sizeConstraint(), QLayout::SetFixedSize);
}

struct KindCase
{
    const char *button;
    int kind;
    int result;
};

// An empty fixture that only lets TEST_P take a KindCase parameter.
class GeqLinkingKinds : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(GeqLinkingKinds, AButtonSetsTheKindAndEndsTheDialog)
{
    const KindCase c = GetParam();
    Linking dialog;
    EXPECT_EQ(dialog.actionKind(), Linking::kNone);
    // Showing the dialog first makes the final isVisible check prove that the click ended it.
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QLatin1String(c.button)), Qt::LeftButton);
    EXPECT_EQ(dialog.actionKind(), c.kind);
    // Each action button gives Accepted. Cancel gives Rejected and leaves the kind at the kNone
    // seen before the click.
    EXPECT_EQ(dialog.result(), c.result);
    EXPECT_FALSE(dialog.isVisible());
}

// Each instance is named after its button, for example
// Geq/GeqLinkingKinds.AButtonSetsTheKindAndEndsTheDialog/cancel_button.
INSTANTIATE_TEST_SUITE_P(Geq, GeqLinkingKinds,
                         ::testing::Values(KindCase{"left2right_button", Linking::kLeft2Right, QDialog::Accepted},
                                           KindCase{"right2left_button", Linking::kRight2Left, QDialog::Accepted},
                                           KindCase{"resetBoth_button", Linking::kResetBoth, QDialog::Accepted},
                                           KindCase{"cancel_button", Linking::kNone, QDialog::Rejected}),
                         [](const auto &info) { return std::string(info.param.button); });

// Without a memory API the run shows nothing and the dialog goes; nothing is kept for a document.
TEST(GeqLinkingRun, WithoutAMemoryApiShowsNothingAndDeletesTheDialog)
{
    // The test never deletes the dialog. The QPointer turns null once the object is destroyed,
    // which the last check relies on.
    QPointer<NSGEQEditor::LinkingIEditorExtensions> dialog = new NSGEQEditor::LinkingIEditorExtensions;
    EXPECT_EQ(dialog->property("channel"), QVariant(0));
    EXPECT_EQ(dialog->property("address"), QVariant(QStringLiteral("FEkGEQ/kGEQLink")));
    EXPECT_TRUE(dialog->isModal());
    // Both persistence calls fail here without a memory API.
    QVariant v(5);
    EXPECT_EQ(dialog->ppd_save(&v), E_FAIL);
    EXPECT_EQ(dialog->ppd_load(&v), E_FAIL);
    // Starting the owner at a non-null value lets the check after EX_module prove that the call
    // wrote nullptr into it.
    IGenericEditorPluginInterface *owner = reinterpret_cast<IGenericEditorPluginInterface *>(1);
    EXPECT_EQ(dialog->EX_module(&owner), E_FAIL);
    EXPECT_EQ(owner, nullptr);
    // EX_execute reports success even though nothing is shown.
    EXPECT_EQ(dialog->EX_execute(), S_OK);
    EXPECT_FALSE(dialog->isVisible());
    // Without a running event loop, a posted deferred delete runs only when DeferredDelete is
    // passed here explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

} // namespace
