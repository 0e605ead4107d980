// Every graph class on a screen of device-pixel ratio 1 and on one of ratio 2: the same logical size
// and layout, and at ratio 2 detail finer than the ratio-1 picture doubled. Runs as widgets_graphs_ratio
// on the offscreen platform with two screens (twoscreens.json); elsewhere the cases are skipped.
#include "common/testpaths.h"
#include "graphfixture.h"

#include "widgets/graphs/ccompcurve.h"
#include "widgets/graphs/ceqcurve.h"
#include "widgets/graphs/cgeqcurve.h"
#include "widgets/graphs/cmeter.h"
#include "widgets/graphs/cpixmapmeter.h"
#include "widgets/graphs/creverbgraph.h"
#include "widgets/graphs/cthresholdmeter.h"
#include "widgets/graphs/cveqgraph.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <array>
#include <functional>
#include <memory>
#include <string>

using namespace graphtest;

namespace {

// inkOf treats these three colours as not ink, so backgrounds and textures built from them never
// count as drawing.
const QColor kBack(0, 0, 0);
const QColor kTextureA(16, 16, 16), kTextureB(32, 32, 32);

// A picture of `logical` size drawn at ratio 2: a checkerboard of single device pixels in a and b.
QPixmap detailed(QSize logical, QColor a, QColor b)
{
    // Neighbouring device pixels always differ. Any 2 × 2 block of this picture therefore counts
    // in finerBlocks, while a doubled ratio-1 picture could not.
    QImage image(logical * 2, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, (x + y) % 2 ? a : b);
    image.setDevicePixelRatio(2.0);
    return QPixmap::fromImage(image);
}

// A strip of `frames` such frames one below the other, frame i in its own pair of colours.
QPixmap detailedStrip(QSize frame, int frames)
{
    QImage image(QSize(frame.width(), frame.height() * frames) * 2, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int f = y / (frame.height() * 2);
            // The green channel (and blue in the second colour) is 40 times the frame index, so
            // each frame has its own pair of colours.
            image.setPixelColor(x, y, (x + y) % 2 ? QColor(200, 40 * f, 0) : QColor(255, 255, 40 * f));
        }
    image.setDevicePixelRatio(2.0);
    return QPixmap::fromImage(image);
}

std::array<quint8, 4> word(int level, int peak = 0)
{
    // Each value is split into its high and low 7 bits, so values above 14 bits lose their top
    // bits. For example, 3000 gives 23 and 56.
    return {quint8((level >> 7) & 0x7F), quint8(level & 0x7F), quint8((peak >> 7) & 0x7F), quint8(peak & 0x7F)};
}

// The declaration lets RatioCase's setUp take a GraphRatio before the class itself is defined.
class GraphRatio;

void blackBackground(QWidget &w)
{
    QPalette palette = w.palette();
    palette.setColor(w.backgroundRole(), kBack);
    w.setPalette(palette);
}

struct RatioCase
{
    const char *what;
    QSize logical;
    // Makes the graph on its screen (already placed) and gives it the same state on either screen.
    std::function<void(QWidget &, GraphRatio &)> setUp;
    std::function<std::unique_ptr<QWidget>()> make;
};

// set and memAPI are made public so that the setUp functions in the cases can write parameters and
// bind curves through this fixture.
class GraphRatio : public GraphFixture, public ::testing::WithParamInterface<RatioCase>
{
public:
    using GraphFixture::set;
    IMemAPI *memAPI() { return m_api; }

protected:
    // A logical pixel is ink when one of its device pixels is neither the background nor the texture.
    static std::vector<bool> inkOf(const QImage &image, QSize logical)
    {
        // The ratio is read from the grab itself, so the same code examines r × r device pixels
        // per logical pixel at ratio 1 and at ratio 2.
        const int r = int(image.devicePixelRatio());
        std::vector<bool> ink(std::size_t(logical.width() * logical.height()));
        for (int y = 0; y < logical.height(); ++y)
            for (int x = 0; x < logical.width(); ++x)
                for (int dy = 0; dy < r; ++dy)
                    for (int dx = 0; dx < r; ++dx) {
                        const QColor c = image.pixelColor(x * r + dx, y * r + dy);
                        if (c != kBack && c != kTextureA && c != kTextureB)
                            ink[std::size_t(y * logical.width() + x)] = true;
                    }
        return ink;
    }
    // Ink of `a` with no ink of `b` within one logical pixel.
    static int unmatched(const std::vector<bool> &a, const std::vector<bool> &b, QSize logical)
    {
        int count = 0;
        for (int y = 0; y < logical.height(); ++y)
            for (int x = 0; x < logical.width(); ++x) {
                if (!a[std::size_t(y * logical.width() + x)])
                    continue;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        near = nx >= 0 && ny >= 0 && nx < logical.width() && ny < logical.height()
                               && b[std::size_t(ny * logical.width() + nx)];
                    }
                count += near ? 0 : 1;
            }
        return count;
    }
    // 2 × 2 blocks of a ratio-2 picture whose device pixels differ: detail a doubled picture lacks.
    static int finerBlocks(const QImage &image)
    {
        int count = 0;
        for (int y = 0; y + 1 < image.height(); y += 2)
            for (int x = 0; x + 1 < image.width(); x += 2) {
                const QRgb p = image.pixel(x, y);
                count += image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p || image.pixel(x + 1, y + 1) != p;
            }
        return count;
    }
};

TEST_P(GraphRatio, SameLogicalLayoutAndFinerDetailAtRatioTwo)
{
    const RatioCase &c = GetParam();
    const QList<QScreen *> screens = QGuiApplication::screens();
    // Without a ratio-1 screen followed by a ratio-2 screen, the ratios asserted below could not
    // hold, so the case is skipped instead of failing.
    if (screens.size() < 2 || screens[0]->devicePixelRatio() != 1.0 || screens[1]->devicePixelRatio() != 2.0)
        GTEST_SKIP() << "needs screens of ratio 1 and 2: runs as widgets_graphs_ratio";
    std::array<QImage, 2> grabs;
    for (int s = 0; s < 2; ++s) {
        std::unique_ptr<QWidget> w = c.make();
        blackBackground(*w);
        // The screen is set and the widget moved onto it before setUp runs, so each graph is made
        // at its screen's ratio. The grab of each ratio is saved under the test output directory,
        // named by ratio and case.
        w->setScreen(screens[s]);
        w->move(screens[s]->geometry().topLeft());
        ASSERT_EQ(w->devicePixelRatioF(), 1.0 + s);
        c.setUp(*w, *this);
        settle();
        EXPECT_EQ(w->size(), c.logical) << "ratio " << s + 1;
        grabs[std::size_t(s)] = w->grab().toImage();
        grabs[std::size_t(s)].save((kalotest::qpath("KALO_TEST_OUTPUT_DIR") + QStringLiteral("/ratio%1-%2.png")).arg(s + 1).arg(c.what));
    }
    // A graph made on the ratio-1 screen and then moved to the ratio-2 one draws as one made there.
    std::unique_ptr<QWidget> moved = c.make();
    blackBackground(*moved);
    moved->setScreen(screens[0]);
    c.setUp(*moved, *this);
    settle();
    moved->setScreen(screens[1]);
    moved->move(screens[1]->geometry().topLeft());
    settle();
    // The grab after the move must be identical to the one made directly on the ratio-2 screen. A
    // graph that keeps pixmaps from its first ratio fails here.
    EXPECT_EQ(moved->grab().toImage(), grabs[1]) << "moved to the ratio-2 screen";

    ASSERT_EQ(grabs[1].size(), c.logical * 2);
    ASSERT_EQ(grabs[1].devicePixelRatio(), 2.0);
    const auto ink1 = inkOf(grabs[0], c.logical);
    const auto ink2 = inkOf(grabs[1], c.logical);
    EXPECT_GT(std::count(ink1.begin(), ink1.end(), true), 0) << "the case draws something";
    // This check and the next one make the two layouts match in both directions, each within one
    // logical pixel.
    EXPECT_EQ(unmatched(ink1, ink2, c.logical), 0) << "what ratio 1 draws is where ratio 2 draws it";
    EXPECT_EQ(unmatched(ink2, ink1, c.logical), 0) << "ratio 2 draws nothing ratio 1 does not";
    // At least 20 logical pixels of the ratio-2 grab must hold detail finer than one logical
    // pixel.
    EXPECT_GE(finerBlocks(grabs[1]), 20) << "ratio 2 shows more than the ratio-1 picture doubled";
}

CCompCurve::Fields compressor()
{
    CCompCurve::Fields f;
    f.threshold = -300;
    f.thresholdMin = -540;
    f.gain = 60;
    f.gainMax = 180;
    f.knee = 3;
    f.kneeMax = 5;
    f.ratio = 9;
    f.ratioMax = 15;
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    EveryGraphClass, GraphRatio,
    ::testing::Values(
        RatioCase{"CMeter", QSize(11, 121),
                  [](QWidget &w, GraphRatio &) {
                      auto &meter = static_cast<CMeter &>(w);
                      meter.setMeterImage(detailed(QSize(11, 121), Qt::red, Qt::yellow));
                      meter.setMeterBgndImage(solid(11, 121, kBack));
                      const auto data = word(3000, 4040);
                      // Level 3000 and peak 4040 go through word, which splits each into its 7-bit
                      // halves before the meter reads them.
                      meter.process(data.data(), 0, 0);
                  },
                  [] { return std::make_unique<CMeter>(); }},
        RatioCase{"CThresholdMeter", QSize(12, 9),
                  [](QWidget &w, GraphRatio &) {
                      auto &lamp = static_cast<CThresholdMeter &>(w);
                      // The number of frames is set before the strip, and adjustParams then sizes
                      // the lamp from that strip. Frame 1 is shown.
                      lamp.setnSubImages(3);
                      lamp.setCombinedImage(detailedStrip(QSize(12, 9), 3));
                      lamp.adjustParams();
                      lamp.setCurrentImage(1);
                  },
                  [] { return std::make_unique<CThresholdMeter>(); }},
        RatioCase{"CPixmapMeter", QSize(10, 8),
                  [](QWidget &w, GraphRatio &) {
                      auto &meter = static_cast<CPixmapMeter &>(w);
                      meter.setCombinedImage(detailedStrip(QSize(10, 8), 4));
                      meter.setnSubImages(4);
                      meter.setBoundList(QStringLiteral("400;800;C00"));
                      meter.connectMemAPI(); // takes the bound list as its thresholds
                      const auto data = word(0x900);
                      meter.process(data.data(), 0, 0);
                  },
                  [] { return std::make_unique<CPixmapMeter>(); }},
        RatioCase{"CCompCurve", QSize(91, 91),
                  [](QWidget &w, GraphRatio &) {
                      auto &curve = static_cast<CCompCurve &>(w);
                      curve.setFixedSize(91, 91);
                      curve.setFields(compressor());
                      curve.updateErasePixmap(nullptr);
                  },
                  [] { return std::make_unique<CCompCurve>(); }},
        RatioCase{"CGateCurve", QSize(91, 91),
                  [](QWidget &w, GraphRatio &) {
                      auto &curve = static_cast<CGateCurve &>(w);
                      curve.setFixedSize(91, 91);
                      curve.setLevels(-400, -720, 0, 40, 0, 72, 0);
                      curve.updateErasePixmap(nullptr);
                  },
                  [] { return std::make_unique<CGateCurve>(); }},
        RatioCase{"CEqCurve", QSize(191, 89),
                  [](QWidget &w, GraphRatio &f) {
                      auto &curve = static_cast<CEqCurve &>(w);
                      ASSERT_EQ(f.set(Lib::kMixEQ, 4 * 1 + 7 + 3, 3, -120), S_OK); // band 1: -12 dB
                      curve.setPixmap(solid(191, 89, kBack));
                      // Handles of 7 × 7, at the ratio of the screen as the image lookup would give them.
                      const qreal ratio = w.devicePixelRatioF();
                      // There are 8 handle frames of 7 × 7 logical pixels stacked vertically. They
                      // are made at the widget's own ratio, so they match the screen it was just
                      // placed on.
                      QImage handles(QSize(7, 7 * 8) * ratio, QImage::Format_ARGB32);
                      handles.fill(Qt::green);
                      handles.setDevicePixelRatio(ratio);
                      curve.setHandleImage(QPixmap::fromImage(handles));
                      curve.setnHandleImages(8);
                      curve.resize(191, 89);
                      curve.setMemAPI(f.memAPI());
                      curve.setMemAPIaddress(Lib::kMixEQ, 0, 3);
                      curve.setConnected(true);
                      curve.connectMemAPI();
                      curve.updateErasePixmap(nullptr);
                  },
                  [] { return std::make_unique<CEqCurve>(); }},
        RatioCase{"CGEQCurve", QSize(150, 60),
                  [](QWidget &w, GraphRatio &f) {
                      auto &curve = static_cast<CGEQCurve &>(w);
                      // The gains vary between −12 and 12 dB in 1 dB steps. For example, band 2
                      // gives (14 % 25 − 12) × 10 = 20.
                      for (int b = 0; b < 31; ++b)
                          ASSERT_EQ(f.set(Lib::kGEQ, short(Lib::P_kGEQ::kGEQGain1 + b), 1, 10 * ((b * 7) % 25 - 12)),
                                    S_OK);
                      QPalette palette = curve.palette();
                      // The background is the textured checkerboard, which inkOf ignores. It
                      // supplies the ratio-2 detail that finerBlocks looks for.
                      palette.setBrush(curve.backgroundRole(), QBrush(detailed(QSize(150, 60), kTextureA, kTextureB)));
                      palette.setColor(curve.foregroundRole(), Qt::red);
                      curve.setPalette(palette);
                      curve.setFixedSize(150, 60);
                      curve.setMemAPI(f.memAPI());
                      curve.setMemAPIaddress(Lib::kGEQ, Lib::P_kGEQ::kGEQGain1, 1);
                  },
                  [] { return std::make_unique<CGEQCurve>(); }},
        RatioCase{"CVEQGraph", QSize(520, 190),
                  [](QWidget &w, GraphRatio &) {
                      auto &graph = static_cast<CVEQGraph &>(w);
                      graph.setPixmap(solid(520, 190, kBack));
                      graph.setFixedSize(520, 190);
                  },
                  [] { return std::make_unique<CVEQGraph>(); }},
        RatioCase{"CReverbGraph", QSize(460, 380),
                  [](QWidget &w, GraphRatio &) {
                      auto &graph = static_cast<CReverbGraph &>(w);
                      graph.setBackgroundPixmap(solid(460, 380, kBack));
                      graph.setFixedSize(460, 380);
                  },
                  [] { return std::make_unique<CReverbGraph>(); }}),
    [](const ::testing::TestParamInfo<RatioCase> &info) { return std::string(info.param.what); });

} // namespace
