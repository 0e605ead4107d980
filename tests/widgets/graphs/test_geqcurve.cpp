// The graphic-equaliser curve: band shapes, saturation, bars, and default, copy and paste of the 31 gains.
#include "graphfixture.h"

#include "memapi/tparaminfo.h"
#include "widgets/graphs/cgeqcurve.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>

#include <cmath>
#include <complex>

using namespace graphtest;

namespace {

// Gains are in tenths of a dB, so 180 is 18 dB. The limits are ±10240, which is 20 dB at 512 per
// dB. Only the first kPoints entries are checked, and points 8 and 135 must sit exactly on the
// upper limit.
TEST(GeqCurve, ThirtyOneBandsOfEighteenDecibelsSaturateAtTwentyDecibels)
{
    std::array<std::int16_t, CGEQCurve::kPoints + 1> response{};
    int gains[31];
    std::fill(std::begin(gains), std::end(gains), 180);
    CGEQCurve::addGains(response, gains, 10240, -10240);
    for (int i = 0; i < CGEQCurve::kPoints; ++i)
        EXPECT_LE(response[std::size_t(i)], 10240) << i;
    EXPECT_EQ(response[135], 10240);
    EXPECT_EQ(response[8], 10240);
}

// The class falls as the gain grows: 0.5 dB gives class 7, 1.5 dB gives class 6 and −18.1 dB gives
// class 0. Rows are indexed class·24 + step. The half-width is kPoints − row[1], and the values
// start at row[2].
TEST(GeqCurve, ShapesPeakAtTheirGainAndClassesFollowTheGain)
{
    EXPECT_EQ(CGEQCurve::qClass(5), 7);
    EXPECT_EQ(CGEQCurve::qClass(15), 6);
    EXPECT_EQ(CGEQCurve::qClass(-181), 0);
    const std::int16_t *row = CGEQCurve::shapeRow(7 * 24 + 0);
    ASSERT_NE(row, nullptr);
    // For the row of step 0 (a 1 dB shape), the last stored value is the centre, at 1 × 512.
    EXPECT_EQ(row[2 + CGEQCurve::kPoints - row[1] - 1], 512);
    std::array<std::int16_t, CGEQCurve::kPoints + 1> response{};
    int gains[31] = {};
    gains[0] = 60;
    CGEQCurve::addGains(response, gains, 10240, -10240);
    // 6 dB on band 0 gives 6 × 512 = 3072 at point 0. Point 1 is still raised, so the shape also
    // spreads past its centre.
    EXPECT_EQ(response[0], 6 * 512) << "band 0 is centred on the first point";
    EXPECT_GT(response[1], 0);
}

// The grid's points run from 20 Hz to 20 kHz; band b ≥ 1 sits at point 9b − 1, band 0 at point 0.
const double kPointsPerOctave = 270.0 / std::log2(1000.0);
// Band 1 is at point 8 and band 30 at point 269.
int centreOf(int band) { return band == 0 ? 0 : 9 * band - 1; }

// A peaking band of g dB and quality q at w = frequency / centre, evaluated on its own.
double peakingDb(double g, double q, double w)
{
    const std::complex<double> s(0.0, w);
    const double v = std::pow(10.0, g / 20.0);
    return 20.0 * std::log10(std::abs((s * s + v / q * s + 1.0) / (s * s + s / q + 1.0)));
}

// Q of each class: the Q steps of the 31-band codes 80 (class 0) down to 66 (class 7).
constexpr double kQOfClass[8] = {10.0, 9.0, 8.0, 7.0, 6.3, 5.6, 5.0, 4.5};

struct WidthCase
{
    int qClass;
    int step;
    int halfWidth;
};

class GeqShapeWidths : public ::testing::TestWithParam<WidthCase>
{
};

// The narrowest row, class 0 at step 0, spans 51 points. The widest, class 7 at step 23, spans
// 214.
TEST_P(GeqShapeWidths, AreTheStatedHalfWidths)
{
    const WidthCase &c = GetParam();
    const std::int16_t *row = CGEQCurve::shapeRow(c.qClass * 24 + c.step);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(CGEQCurve::kPoints - row[1], c.halfWidth);
}

INSTANTIATE_TEST_SUITE_P(NarrowestAndWidest, GeqShapeWidths,
                         ::testing::Values(WidthCase{0, 0, 51}, WidthCase{0, 23, 183}, WidthCase{7, 0, 80},
                                           WidthCase{7, 23, 214}));

// Every row is the peaking magnitude of its class and gain on the grid, to 0.01 dB.
TEST(GeqCurve, ShapesAreThePeakingMagnitudesOfTheirClass)
{
    for (int c = 0; c < 8; ++c)
        for (int s = 0; s < 24; ++s) {
            const std::int16_t *row = CGEQCurve::shapeRow(c * 24 + s);
            const int hw = CGEQCurve::kPoints - row[1];
            // Rows are stored from the outer edge towards the centre, so the point j below the
            // centre is at index 2 + hw − 1 − j. The tolerance is 0.01 dB in units of 1/512 dB,
            // plus half a unit for rounding.
            for (int j = 0; j < hw - 1; ++j) { // j points from the centre; the centre value is exact
                const double expected = 512.0 * peakingDb(s + 1, kQOfClass[c], std::pow(2.0, -j / kPointsPerOctave));
                ASSERT_NEAR(row[2 + hw - 1 - j], expected, 0.01 * 512 + 0.5) << c << " " << s << " at " << j;
            }
            // Step s is a shape of s + 1 dB, so its centre holds (s + 1) × 512.
            EXPECT_EQ(row[2 + hw - 1], (s + 1) * 512);
        }
}

// The sums the bars show: the band shapes added point by point, until a limit is reached.
struct SumCase
{
    const char *what;
    std::array<int, 31> gains; // tenths of a dB
};

class GeqSums : public ::testing::TestWithParam<SumCase>
{
};

// The expected sum is rebuilt point by point from the peaking formula. The tolerance grows with
// the number of nonzero bands added at that point.
TEST_P(GeqSums, AreTheBandsAdded)
{
    const SumCase &c = GetParam();
    std::array<std::int16_t, CGEQCurve::kPoints + 1> response{};
    CGEQCurve::addGains(response, c.gains.data(), 10240, -10240);
    for (int i = 0; i < CGEQCurve::kPoints; ++i) {
        double expected = 0;
        int bands = 0;
        for (int b = 0; b < 31; ++b) {
            const int g = c.gains[std::size_t(b)];
            if (g == 0)
                continue;
            ++bands;
            // The step is the gain in whole dB, minus one, and never below zero. For example, −175
            // gives 17 − 1 = 16, a 17 dB shape, and 10 gives step 0, a 1 dB shape.
            const int step = std::max(std::abs(g) / 10 - 1, 0);
            const double w = std::pow(2.0, (i - centreOf(b)) / kPointsPerOctave);
            // Each addition saturates: a later band can pull a saturated point back.
            expected = std::clamp(expected + (g > 0 ? 512.0 : -512.0)
                                                 * peakingDb(step + 1, kQOfClass[CGEQCurve::qClass(g)], w),
                                  -10240.0, 10240.0);
        }
        EXPECT_NEAR(response[std::size_t(i)], expected, bands * (0.01 * 512 + 0.5)) << c.what << " at " << i;
    }
}

// Every band is set to others, and then the listed bands are overwritten with their own gains.
std::array<int, 31> gainsOf(std::initializer_list<std::pair<int, int>> bandGains, int others = 0)
{
    std::array<int, 31> g;
    g.fill(others);
    for (const auto &[band, gain] : bandGains)
        g[std::size_t(band)] = gain;
    return g;
}

INSTANTIATE_TEST_SUITE_P(
    Gains, GeqSums,
    ::testing::Values(SumCase{"AllAtOneDecibel", gainsOf({}, 10)},
                      SumCase{"SevenCuts", gainsOf({{12, -30}, {13, -60}, {14, -90}, {15, -120}, {16, -90},
                                                    {17, -60}, {18, -30}})},
                      SumCase{"MixedClasses", gainsOf({{0, 240}, {5, -175}, {6, 165}, {20, 85}, {30, -240}})}),
    [](const ::testing::TestParamInfo<SumCase> &info) { return std::string(info.param.what); });

class GeqBound : public GraphFixture
{
protected:
    void SetUp() override
    {
        GraphFixture::SetUp();
        // The curve is bound to the first GEQ gain with last argument 2. gain() and the tests read
        // and write at that same address.
        curve.setMemAPI(m_api);
        curve.setMemAPIaddress(short(Lib::kGEQ), short(Lib::P_kGEQ::kGEQGain1), 2);
    }
    int gain(int k) { return value(Lib::kGEQ, short(Lib::P_kGEQ::kGEQGain1 + k), 2); }
    CGEQCurve curve;
};

TEST_F(GeqBound, CopyThenPasteTransfersAllGainsAndAShortStreamChangesNothing)
{
    for (int k = 0; k < 31; ++k)
        ASSERT_EQ(set(Lib::kGEQ, short(Lib::P_kGEQ::kGEQGain1 + k), 2, 10 * (k - 15)), S_OK);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The stream goes out of scope at the brace, before the byte count is checked. The copy
        // must write 31 entries of kStreamSize each.
        curve.process(reinterpret_cast<const quint8 *>(&out), TMemProxyBasic::kCopy, 0);
    }
    ASSERT_EQ(bytes.size(), 31 * TParamInfo::kStreamSize);
    CGEQCurve other;
    other.setMemAPI(m_api);
    other.setMemAPIaddress(short(Lib::kGEQ), short(Lib::P_kGEQ::kGEQGain1), 5);
    // Only 10 of the 31 entries are kept. Pasting them must leave every gain at the second
    // address, which uses last argument 5, at zero.
    QByteArray shortBytes = bytes.left(10 * TParamInfo::kStreamSize);
    {
        QDataStream in(shortBytes);
        other.process(reinterpret_cast<const quint8 *>(&in), TMemProxyBasic::kPaste, 0);
    }
    for (int k = 0; k < 31; ++k)
        EXPECT_EQ(value(Lib::kGEQ, short(Lib::P_kGEQ::kGEQGain1 + k), 5), 0) << k;
    {
        QDataStream in(bytes);
        other.process(reinterpret_cast<const quint8 *>(&in), TMemProxyBasic::kPaste, 0);
    }
    for (int k = 0; k < 31; ++k)
        EXPECT_EQ(value(Lib::kGEQ, short(Lib::P_kGEQ::kGEQGain1 + k), 5), 10 * (k - 15)) << k;
    // Besides the 31 gains, the paste leaves the limit type at address 5 equal to the one at
    // address 2.
    EXPECT_EQ(value(Lib::kGEQ, Lib::P_kGEQ::kGEQLimitType, 5), value(Lib::kGEQ, Lib::P_kGEQ::kGEQLimitType, 2));
}

// The bars: one line per column from the 0 dB line (limit types 0–2, ±20 dB over half the height each
// way) or from the top edge (limit type 3, cuts of up to 40 dB over the full height).
struct BarCase
{
    const char *what;
    int limitType;
    std::array<int, 31> gains; // within the limit type's range
};

class GeqBars : public GeqBound, public ::testing::WithParamInterface<BarCase>
{
};

TEST_P(GeqBars, DrawTheResponseColumnByColumn)
{
    const BarCase &c = GetParam();
    const std::array<int, 31> &gains = c.gains;
    ASSERT_EQ(set(Lib::kGEQ, Lib::P_kGEQ::kGEQLimitType, 2, c.limitType), S_OK);
    ASSERT_EQ(value(Lib::kGEQ, Lib::P_kGEQ::kGEQLimitType, 2), c.limitType);
    for (int b = 0; b < 31; ++b) {
        ASSERT_EQ(set(Lib::kGEQ, short(Lib::P_kGEQ::kGEQGain1 + b), 2, gains[std::size_t(b)]), S_OK);
        ASSERT_EQ(gain(b), gains[std::size_t(b)]) << b;
    }
    const QColor bar(Qt::red), background(Qt::black);
    QPalette palette = curve.palette();
    palette.setColor(curve.foregroundRole(), bar);
    palette.setColor(curve.backgroundRole(), background);
    curve.setPalette(palette);
    const int W = 150, H = 81;
    curve.setFixedSize(W, H);
    const QImage image = curve.grab().toImage();

    std::array<std::int16_t, CGEQCurve::kPoints + 1> response{};
    const bool downOnly = c.limitType > 2;
    // Limit type 3 shows cuts only, so its sum is held between 0 and −20480 (40 dB). The other
    // types are held within ±10240.
    CGEQCurve::addGains(response, gains.data(), downOnly ? 0 : 10240, downOnly ? -20480 : -10240);
    int drawn = 0;
    for (int x = 0; x < W; ++x) {
        int top = 0, bottom = -1; // the bar's rows, none by default
        if (x >= 1 && x <= W - 2) {
            // Columns 1 to W − 2 map onto points 271·(x − 1)/W. For example, x = 75 gives point
            // 133. Columns 0 and W − 1 must stay background.
            const int v = response[std::size_t((271 * (x - 1)) / W)];
            const double a = std::abs(v) / 512.0;
            // Half the height, 40 rows, stands for 20 dB, so 6 dB gives int(6 × 40 / 20) = 12
            // rows. In cut-only mode the full 81 rows stand for 40 dB.
            const int h = downOnly ? int(a * H / 40.0) : int(a * (H / 2) / 20.0);
            // A boost fills upwards, ending on the row just above H/2. A cut fills downwards,
            // starting on the row just below it. In cut-only mode every bar hangs from row 0.
            if (h > 0 && v > 0) {
                top = H / 2 - h;
                bottom = H / 2 - 1;
            } else if (h > 0 && !downOnly) {
                top = H / 2 + 1;
                bottom = H / 2 + h;
            } else if (h > 0) {
                top = 0;
                bottom = h - 1;
            }
        }
        drawn += bottom >= top ? 1 : 0;
        for (int y = 0; y < H; ++y)
            ASSERT_EQ(image.pixelColor(x, y), y >= top && y <= bottom ? bar : background)
                << c.what << " column " << x << " row " << y;
    }
    // More than half of the columns must carry a bar, so the cases really do draw.
    EXPECT_GT(drawn, W / 2);
}

INSTANTIATE_TEST_SUITE_P(LimitTypes, GeqBars,
                         ::testing::Values(BarCase{"BoostAndCut", 0,
                                                   gainsOf({{2, 120}, {3, 60}, {10, -90}, {11, -150}, {12, -90},
                                                            {20, 140}, {26, -35}, {30, -150}})},
                                           BarCase{"CutsFromTheTop", 3,
                                                   gainsOf({{5, -240}, {6, -120}, {15, -60}, {25, -200}, {30, -35}})}),
                         [](const ::testing::TestParamInfo<BarCase> &info) { return std::string(info.param.what); });

TEST_F(GeqBound, DefaultTouchesOnlyTheGains)
{
    ASSERT_EQ(set(Lib::kGEQ, Lib::P_kGEQ::kGEQGain1, 2, 120), S_OK);
    ASSERT_EQ(set(Lib::kGEQ, Lib::P_kGEQ::kGEQLimitType, 2, 1), S_OK);
    const int limit = value(Lib::kGEQ, Lib::P_kGEQ::kGEQLimitType, 2);
    // kDefault restores the first gain to the default that the memory interface reports. That
    // default is not 120, and the limit type set just before must survive.
    curve.process(nullptr, TMemProxyBasic::kDefault, 0);
    EXPECT_EQ(gain(0), api().MAPI_getIndParamDefault(Lib::kGEQ, Lib::P_kGEQ::kGEQGain1, 2, false));
    EXPECT_NE(gain(0), 120);
    EXPECT_EQ(value(Lib::kGEQ, Lib::P_kGEQ::kGEQLimitType, 2), limit);
}

} // namespace
