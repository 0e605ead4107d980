// Tests of the pixmap and widget helpers: grey looks, strip cells, overlays, modifiers, popups and image lookup.
#include "utilities/modulelocation.h"
#include "utilities/widgethelpers.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace NS = NS_Utilities;

namespace {

// A pixmap of one colour, 4 × 4 unless a size is given, used as input throughout these tests.
QPixmap solid(QColor colour, int w = 4, int h = 4)
{
    QPixmap pixmap(w, h);
    pixmap.fill(colour);
    return pixmap;
}

struct GreyCase
{
    QRgb in;
    int grey;
};

class GreyTransformation : public ::testing::TestWithParam<GreyCase>
{
};

TEST_P(GreyTransformation, WeighsTheChannelsAndRaisesDarkGreysTo50)
{
    // Each case fills a 4 × 4 pixmap with one colour and reads one pixel back; the result must be
    // an opaque grey with three equal channels.
    const QImage image = NS::applyGreyTransformation(solid(QColor(GetParam().in)));
    ASSERT_EQ(image.size(), QSize(4, 4));
    const QRgb out = image.pixel(2, 3);
    EXPECT_EQ(qRed(out), GetParam().grey);
    EXPECT_EQ(qGreen(out), GetParam().grey);
    EXPECT_EQ(qBlue(out), GetParam().grey);
    EXPECT_EQ(qAlpha(out), 255);
}

// White and the grey 100 come back unchanged, and pure red and pure green map to 142 and 84, while
// black and pure blue both come out at 50.
INSTANTIATE_TEST_SUITE_P(Pixels, GreyTransformation,
                         ::testing::Values(GreyCase{qRgb(255, 255, 255), 255},
                                           GreyCase{qRgb(255, 0, 0), 142},
                                           GreyCase{qRgb(0, 0, 0), 50},
                                           GreyCase{qRgb(0, 255, 0), 84},
                                           GreyCase{qRgb(0, 0, 255), 50},
                                           GreyCase{qRgb(100, 100, 100), 100}));

TEST(GreyDisabledImage, DesaturatesAndLightens)
{
    const QPixmap red = solid(Qt::red);
    QPixmap out;
    NS::greyDisabledImage(&red, &out, 0.85f, 0.65f);
    // s = 255 − trunc(0.85 · 255) = 39; v stays 255.
    int h = 0, s = 0, v = 0;
    QColor(out.toImage().pixel(1, 1)).getHsv(&h, &s, &v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 39);
    EXPECT_EQ(v, 255);

    const QPixmap black = solid(Qt::black);
    NS::greyDisabledImage(&black, &out, 0.85f, 0.65f);
    EXPECT_EQ(QColor(out.toImage().pixel(0, 0)).value(), 165); // 0 + trunc(0.65 · 255)
    NS::greyDisabledImage(nullptr, &out, 0.85f, 0.65f); // nothing to do, no crash
}

// A 64 × 32 strip of 4 × 2 cells, each cell its own colour.
QPixmap cellStrip()
{
    // Cell (col, row) is filled with (col · 60, row · 200, 30), so cell (2, 1) is (120, 200, 30)
    // and cell (1, 0) is (60, 0, 30).
    QPixmap strip(64, 32);
    QPainter painter(&strip);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            painter.fillRect(col * 16, row * 16, 16, 16, QColor(col * 60, row * 200, 30));
    return strip;
}

QImage drawCell(QPoint cell, QSize grid, const QPoint *target = nullptr)
{
    // The canvas starts transparent, so any pixel the helper does not paint keeps alpha 0.
    QImage canvas(32, 32, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    NS::drawPartialPixmap(painter, cell, cellStrip(), grid, target);
    return canvas;
}

TEST(DrawPartialPixmap, DrawsOneCellOfTheStrip)
{
    // A 4 × 2 grid over the 64 × 32 strip makes 16 × 16 cells; without a target the cell lands at
    // the canvas origin, covering (0, 0) to (15, 15) and leaving (16, 16) clear.
    const QImage canvas = drawCell(QPoint(2, 1), QSize(4, 2));
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(120, 200, 30));
    EXPECT_EQ(canvas.pixel(15, 15), qRgb(120, 200, 30));
    EXPECT_EQ(qAlpha(canvas.pixel(16, 16)), 0);

    const QPoint target(16, 8);
    // With target (16, 8) the cell covers (16, 8) to (31, 23), and the origin stays transparent.
    const QImage moved = drawCell(QPoint(1, 0), QSize(4, 2), &target);
    EXPECT_EQ(qAlpha(moved.pixel(0, 0)), 0);
    EXPECT_EQ(moved.pixel(16, 8), qRgb(60, 0, 30));
    EXPECT_EQ(moved.pixel(31, 23), qRgb(60, 0, 30));
}

TEST(DrawPartialPixmap, DrawsNothingOutsideTheGrid)
{
    // A row past the grid, a negative row, and a grid of zero columns or zero rows must each leave
    // the canvas untouched.
    for (const auto &[cell, grid] : {std::pair{QPoint(0, 2), QSize(4, 2)},
                                     std::pair{QPoint(0, -1), QSize(4, 2)},
                                     std::pair{QPoint(0, 0), QSize(0, 2)},
                                     std::pair{QPoint(0, 0), QSize(4, 0)}}) {
        const QImage canvas = drawCell(cell, grid);
        EXPECT_EQ(qAlpha(canvas.pixel(0, 0)), 0) << cell.x() << "," << cell.y();
    }
}

TEST(HideShowWidgets, CoversTheWidgetOnceAndUncoversIt)
{
    QWidget widget;
    widget.resize(80, 40);
    auto *a = new QLabel(QStringLiteral("a"), &widget);
    auto *b = new QLabel(QStringLiteral("b"), &widget);
    widget.show();

    // Disabling twice must still leave a single overlay child, sized to the whole 80 × 40 widget,
    // with both labels hidden.
    NS::hideShowWidgets(true, &widget, false);
    NS::hideShowWidgets(true, &widget, false);
    const QList<QWidget *> overlays =
        widget.findChildren<QWidget *>(QLatin1String(NS::kDisabledOverlayName));
    ASSERT_EQ(overlays.size(), 1);
    EXPECT_TRUE(overlays[0]->isVisible());
    EXPECT_EQ(overlays[0]->geometry(), QRect(0, 0, 80, 40));
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());

    // Enabling hides the overlay and shows the labels again, but keeps the overlay object.
    NS::hideShowWidgets(false, &widget, false);
    EXPECT_FALSE(overlays[0]->isVisible());
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(b->isVisible());

    NS::hideShowWidgets(true, &widget, false);
    // Enabling with the third argument true removes the overlay, so only the widget and its two
    // labels remain to be counted.
    NS::hideShowWidgets(false, &widget, true);
    EXPECT_TRUE(widget.findChildren<QWidget *>(QLatin1String(NS::kDisabledOverlayName)).isEmpty());
    EXPECT_EQ(NS::numberOfWidgets(&widget), 3);
}

TEST(HideShowWidgets, DiscardingADisabledWidgetDeletesIt)
{
    QPointer<QWidget> widget = new QWidget;
    NS::hideShowWidgets(true, widget, true);
    ASSERT_FALSE(widget.isNull()); // deleted later, not at once
    // The deletion is deferred, so the QPointer goes null only once the posted DeferredDelete
    // events are delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
}

struct ModifierCase
{
    Qt::KeyboardModifiers modifiers;
    int state;
};

class ModifierState : public ::testing::TestWithParam<ModifierCase>
{
};

TEST_P(ModifierState, MapsToButtonStateBits)
{
    EXPECT_EQ(NS::modifierStateFrom(GetParam().modifiers), GetParam().state);
}

// Shift, Control and Alt map to 0x100, 0x200 and 0x400 and combine by OR, so Shift plus Alt gives
// 0x500; Meta adds nothing, so all four together give 0x700.
INSTANTIATE_TEST_SUITE_P(
    Keys, ModifierState,
    ::testing::Values(ModifierCase{Qt::NoModifier, 0}, ModifierCase{Qt::ShiftModifier, 0x100},
                      ModifierCase{Qt::ControlModifier, 0x200}, ModifierCase{Qt::AltModifier, 0x400},
                      ModifierCase{Qt::ShiftModifier | Qt::AltModifier, 0x500},
                      ModifierCase{Qt::MetaModifier, 0},
                      ModifierCase{Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, 0x700}));

TEST(NumberOfWidgets, CountsTheWidgetAndItsDescendants)
{
    QWidget widget;
    EXPECT_EQ(NS::numberOfWidgets(&widget), 1);
    auto *child = new QWidget(&widget);
    new QWidget(child);
    // The plain QObject child is not counted, so the widget, its child and the grandchild make 3.
    new QObject(&widget); // not a widget
    EXPECT_EQ(NS::numberOfWidgets(&widget), 3);
    // With nullptr the test only requires at least 3, the number of widgets alive at that point.
    EXPECT_GE(NS::numberOfWidgets(nullptr), 3);
}

class Popup : public QWidget
{
public:
    // A top-level Qt::Popup window that accepts or refuses close requests according to m_closable.
    explicit Popup(bool closable)
        : QWidget(nullptr, Qt::Popup), m_closable(closable)
    {
        resize(10, 10);
    }
    bool m_closable;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (m_closable)
            event->accept();
        else
            event->ignore();
    }
};

TEST(CancelPopupWidgets, ClosesThePopupOrReportsItOpen)
{
    // With no popup open, the call reports true.
    EXPECT_TRUE(NS::cancelPopupWidgets());

    Popup closable(true);
    closable.show();
    EXPECT_TRUE(NS::cancelPopupWidgets());
    EXPECT_FALSE(closable.isVisible());

    Popup stubborn(false);
    stubborn.show();
    // A popup that ignores its close event stays visible, and the call reports false.
    EXPECT_FALSE(NS::cancelPopupWidgets());
    EXPECT_TRUE(stubborn.isVisible());
    // Made closable and closed here so that it is not left open for the tests that follow.
    stubborn.m_closable = true;
    stubborn.close();
}

class LoadPixmap : public ::testing::Test
{
protected:
    // The resources folder holds images/installed.png (6 × 3), images/sub/nested.png, and
    // outside.png beside the images folder; the working folder holds images/local.png.
    void SetUp() override
    {
        ASSERT_TRUE(resources.isValid());
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(QDir(resources.path()).mkpath(QStringLiteral("images")));
        ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("images")));
        ASSERT_TRUE(solid(Qt::blue, 6, 3).save(resources.filePath(QStringLiteral("images/installed.png"))));
        ASSERT_TRUE(solid(Qt::green, 5, 5).save(work.filePath(QStringLiteral("images/local.png"))));
        ASSERT_TRUE(solid(Qt::green, 5, 5).save(resources.filePath(QStringLiteral("outside.png"))));
        ASSERT_TRUE(QDir(resources.path()).mkpath(QStringLiteral("images/sub")));
        ASSERT_TRUE(solid(Qt::green, 5, 5).save(resources.filePath(QStringLiteral("images/sub/nested.png"))));
        // kResourceDirVariable points at the resources folder, and the current folder becomes the
        // working folder, so any lookup there would find local.png; TearDown undoes both.
        qputenv(NS::kResourceDirVariable, QFile::encodeName(resources.path()));
        previousDir = QDir::currentPath();
        QDir::setCurrent(work.path());
    }
    void TearDown() override
    {
        QDir::setCurrent(previousDir);
        qunsetenv(NS::kResourceDirVariable);
    }

    QTemporaryDir resources;
    QTemporaryDir work;
    QString previousDir;
};

TEST_F(LoadPixmap, TakesCompiledImagesFirst)
{
    // test_cell.xpm exists in neither temporary folder, so the 4 × 2 pixmap must come from the
    // images compiled into the program.
    const QPixmap pixmap = NS::loadPixmap(QStringLiteral("test_cell.xpm"));
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), QSize(4, 2));
}

TEST_F(LoadPixmap, FallsBackToTheInstalledImagesFolder)
{
    // installed.png exists only in the images folder under kResourceDirVariable and is recognised
    // there by its 6 × 3 size.
    const QPixmap pixmap = NS::loadPixmap(QStringLiteral("installed.png"));
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), QSize(6, 3));
}

TEST_F(LoadPixmap, NeverReadsTheCurrentDirectoryOrLeavesTheImagesFolder)
{
    // Every name must give a null pixmap: files only in the current folder, any name with a folder
    // part (even ./ or sub/..), names that climb out, empty and dot names, and absolute or
    // resource-prefixed paths.
    for (const char *name : {"local.png", "images/local.png", "../outside.png", "./installed.png",
                             "", "/etc/hostname", ":/images/test_cell.xpm", "sub/nested.png",
                             "sub/../installed.png", ".", ".."})
        EXPECT_TRUE(NS::loadPixmap(QString::fromUtf8(name)).isNull()) << name;
}

} // namespace
