// On a screen of device-pixel ratio 2 a control drawing a combined image takes the @2x frames,
// with the same frame grid and the same logical geometry.
#include "utilities/widgethelpers.h"
#include "widgets/controls/widgetfonts.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace {

const QColor kBackground(0x10, 0x20, 0x30);

// The smallest control of the film-strip kind: one frame of its image, its size fixed to a frame.
class StripControl : public QWidget
{
public:
    StripControl(const QString &image, QSize grid, QPoint cell)
        : m_strip(NS_Utilities::loadPixmap(image)), m_grid(grid), m_cell(cell)
    {
        setFixedSize(NS_Utilities::cellSize(m_strip, m_grid));
    }
    const QPixmap &strip() const { return m_strip; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), kBackground);
        NS_Utilities::drawPartialPixmap(p, m_cell, m_strip, m_grid);
    }

private:
    QPixmap m_strip;
    QSize m_grid;
    QPoint m_cell;
};

// What the control must show: frame `cell` of `source` laid over the background, pixel for pixel.
QImage expectedFrame(QImage source, QSize grid, QPoint cell)
{
    source.setDevicePixelRatio(1.0); // compare in the image's own pixels
    const QSize f(source.width() / grid.width(), source.height() / grid.height());
    QImage out(f, QImage::Format_ARGB32_Premultiplied);
    out.fill(kBackground);
    QPainter p(&out);
    p.drawImage(QPoint(0, 0), source, QRect(cell.x() * f.width(), cell.y() * f.height(), f.width(), f.height()));
    p.end();
    return out.convertToFormat(QImage::Format_RGB32);
}

struct Strip
{
    const char *name;
    QSize grid;
    QPoint cell;
    QSize frame; // logical
};

class HighDensity : public ::testing::TestWithParam<Strip>
{
};

TEST_P(HighDensity, AControlTakesTheDoubleFramesAtTheSameGeometry)
{
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "the test runs with QT_SCALE_FACTOR=2";
    NS_Widgets::initWidgetLibrary(); // as a program that shows the library's controls does
    const Strip &s = GetParam();
    const QString name = QString::fromUtf8(s.name);
    StripControl control(name, s.grid, s.cell);
    ASSERT_FALSE(control.strip().isNull());
    EXPECT_EQ(control.strip().devicePixelRatio(), 2.0);
    EXPECT_EQ(control.size(), s.frame); // logical geometry as at ratio 1

    const QImage shown = control.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), s.frame * 2);
    const QString dense = name.left(name.size() - 4) + QStringLiteral("@2x.png");
    const QImage expected = expectedFrame(QImage(QStringLiteral(":/") + dense), s.grid, s.cell);
    EXPECT_EQ(shown, expected);
    // The plain frame scaled up looks different, so the comparison tells the two apart.
    const QImage plain = expectedFrame(QImage(QStringLiteral(":/") + name), s.grid, s.cell)
                             .scaled(s.frame * 2);
    EXPECT_NE(shown, plain);
}

INSTANTIATE_TEST_SUITE_P(Images, HighDensity,
                         ::testing::Values(Strip{"kalo_gen_knb_62.png", {1, 62}, {0, 30}, {42, 40}},
                                           Strip{"kalo_gen_knb_focus.png", {2, 20}, {1, 7}, {28, 28}},
                                           Strip{"kalo_gen_nsw_ab.png", {2, 4}, {1, 2}, {40, 11}},
                                           Strip{"kalo_005.png", {1, 1}, {0, 0}, {44, 13}}),
                         [](const ::testing::TestParamInfo<Strip> &info) {
                             return QString::fromUtf8(info.param.name).section(u'.', 0, 0).toStdString();
                         });

} // namespace
