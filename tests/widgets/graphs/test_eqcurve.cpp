// The equaliser curve bound to the console memory API: data sets, rendered pixels, band drags, handles, redraws, copy and paste.
#include "graphfixture.h"

#include "memapi/tparaminfo.h"
#include "widgets/graphs/ceqcurve.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QtEndian>
#include <QtTest/QTest>

#include <vector>

using namespace graphtest;

namespace {

// Fill between the curve and the centre row, the curve line, and the black background that bind
// paints under the curve.
const QColor kFill(50, 74, 113);
const QColor kCurve(139, 183, 212);
const QColor kBack(0, 0, 0);

namespace In = Lib::P_kInputEQ;
namespace Mix = Lib::P_kMixEQ;
namespace Hpf = Lib::P_kInputHPF;

struct Setting
{
    short element, param;
    int value;
};

// Band n (0 ... 7) of an equaliser element: bypass, Q, frequency and gain parameters.
short bandParam(int n, int which) { return short(n < 4 ? 4 * n + 7 + which : 4 * n + 11 + which); }
// Band params start at 7 for bands 0 ... 3 and at 27 for bands 4 ... 7; which is 0 bypass, 1 Q, 2
// frequency, 3 gain. Example: band 1's frequency is 4 + 7 + 2 = 13, band 5's is 20 + 11 + 2 = 33.
short freqParam(int n) { return bandParam(n, 2); }
short gainParam(int n) { return bandParam(n, 3); }
short qParam(int n) { return bandParam(n, 1); }

class EqCurveTest : public GraphFixture
{
protected:
    void TearDown() override
    {
        // The curve is destroyed first, before the fixture's own teardown runs.
        curve.reset();
        GraphFixture::TearDown();
    }
    // Binds a curve of `size` over a black background to (element, channel) and connects it.
    void bind(int e, int c, QSize size = QSize(191, 89))
    {
        m_element = short(e);
        m_channel = short(c);
        curve = std::make_unique<CEqCurve>();
        // The background is at least 1 × 1 so that zero sizes still get a pixmap. The widget
        // itself takes the size asked for, zero included.
        curve->setPixmap(solid(std::max(1, size.width()), std::max(1, size.height()), kBack));
        curve->resize(size);
        curve->setMemAPI(m_api);
        // Parameter 0 in the address: the curve derives the band parameters from element and
        // channel itself.
        curve->setMemAPIaddress(short(e), 0, short(c));
        curve->setConnected(true);
        curve->connectMemAPI();
    }
    // Spreads the bands over the frequency scale so that every handle stands alone.
    void spreadBands(int bands)
    {
        // Frequencies 8, 22, 36 ... 106 in parameter units; the handle tests and checks of
        // untouched values rely on this layout.
        for (int n = 0; n < bands; ++n)
            ASSERT_EQ(set(m_element, freqParam(n), m_channel, 8 + 14 * n), S_OK);
    }
    void apply(const std::vector<Setting> &settings)
    {
        for (const Setting &s : settings)
            ASSERT_EQ(set(s.element, s.param, s.element == Lib::kBackupKeySelect ? 0 : m_channel, s.value), S_OK)
                << s.element << "/" << s.param;
    }
    QImage render()
    {
        // Rendering straight into the erase pixmap, with no event loop or window needed.
        curve->updateErasePixmap(nullptr);
        return curve->erasePixmap().toImage();
    }
    void showCurve()
    {
        // Mouse tests need an exposed window; settle then drains pending events so they start from
        // a quiet state.
        curve->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(curve.get()));
        settle();
    }
    // Reads a parameter of the bound element and channel.
    int own(short p) { return value(m_element, p, m_channel); }
    // Where the handle of a band with frequency parameter F and gain parameter G stands.
    QPoint handleOf(int F, int G) const { return {curve->FreqMemToXPos(2 * F), curve->GainMemToYPos(10 * G)}; }

    // Owned so tests can rebind or destroy it mid-test.
    std::unique_ptr<CEqCurve> curve;
    short m_element = 0;
    short m_channel = 0;
};

// --- parameters to data set --------------------------------------------------------------------------

struct DatasetCase
{
    // Test name, element bound on channel 1, writes applied, expected record count, and the
    // records to check.
    const char *name;
    short element;
    std::vector<Setting> settings;
    int count;
    // Records checked: index, type, anchor, on, group.
    std::vector<std::array<int, 5>> records;
};

// gtest prints this name instead of the struct's bytes.
void PrintTo(const DatasetCase &c, std::ostream *os) { *os << c.name; }

class EqDataset : public EqCurveTest, public ::testing::WithParamInterface<DatasetCase>
{
};

TEST_P(EqDataset, RecordsFollowTheBandTypes)
{
    const DatasetCase &c = GetParam();
    bind(c.element, 1);
    apply(c.settings);
    // Rendering fills the data set the assertions read.
    render();
    const T_EQ_DATASET &ds = curve->dataset();
    ASSERT_EQ(ds.count, c.count);
    EXPECT_EQ(ds.absolute, 1);
    for (const auto &r : c.records) {
        // r[0] indexes the record, which need not be the band number: anchor records shift later
        // bands.
        const T_EQ_BAND &b = ds.bands[r[0]];
        EXPECT_EQ(b.type, r[1]) << "record " << r[0];
        EXPECT_EQ(b.anchor, r[2]) << "record " << r[0];
        EXPECT_EQ(b.on, r[3]) << "record " << r[0];
        EXPECT_EQ(b.group, r[4]) << "record " << r[0];
    }
}

// InputPeaking: four bands, anchor and filter make 6. MatrixFourBands: four bands and an anchor
// make 5.
INSTANTIATE_TEST_SUITE_P(
    Elements, EqDataset,
    ::testing::Values(
        // Four peaking bands, an anchoring record, then the separate high-pass filter; type I: a group each.
        DatasetCase{"InputPeaking",
                    Lib::kInputEQ,
                    {{Lib::kInputHPF, Hpf::kEQHPFOn, 1}},
                    6,
                    {{0, 1, 0, 1, 0}, {3, 1, 0, 1, 3}, {4, 0, 1, 1, 4}, {5, 2, 0, 1, 5}}},
        // Type II with a low shelf: the shelf anchors the block, which is one parallel group.
        DatasetCase{"InputTypeTwoShelf",
                    Lib::kInputEQ,
                    {{Lib::kInputEQ, In::kEQType, 1}, {Lib::kInputEQ, In::kEQ1Type, 1}},
                    5,
                    {{0, 5, 1, 1, 0}, {1, 7, 0, 1, 0}, {3, 7, 0, 1, 0}, {4, 2, 0, 0, 1}}},
        // A low-pass last band that is switched off still anchors its block.
        DatasetCase{"MixLowPassOff",
                    Lib::kMixEQ,
                    {{Lib::kMixEQ, Mix::kEQ4Type, 2}, {Lib::kMixEQ, Mix::kEQ8Type, 1}},
                    8,
                    {{3, 3, 1, 0, 3}, {4, 1, 0, 1, 4}, {7, 4, 1, 1, 7}}},
        DatasetCase{"MixTypeTwoHighPass",
                    Lib::kMixEQ,
                    {{Lib::kMixEQ, Mix::kEQType, 1}, {Lib::kMixEQ, Mix::kEQ5Type, 2}, {Lib::kMixEQ, Mix::kEQ5HPFOn, 1}},
                    9,
                    {{0, 7, 0, 1, 0}, {4, 0, 1, 1, 0}, {5, 2, 1, 1, 1}, {8, 7, 0, 1, 1}}},
        DatasetCase{"MatrixFourBands", Lib::kMatrixEQ, {}, 5, {{0, 1, 0, 1, 0}, {4, 0, 1, 1, 4}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EqCurveTest, BandValuesBecomeGainsPositionsAndQCodes)
{
    bind(Lib::kMixEQ, 2);
    apply({{Lib::kMixEQ, freqParam(5), 100}, {Lib::kMixEQ, gainParam(5), -65}, {Lib::kMixEQ, qParam(5), 10},
           {Lib::kMixEQ, bandParam(5, 0), 1}});
    render();
    // Band 5 becomes record 6 because record 4 is the first block's anchor. The frequency doubles
    // (100 to 200), the gain is scaled by 10 (-65 to -650), and the Q code is 80 - 2·Q (10 to 60).
    const T_EQ_BAND &b = curve->dataset().bands[6]; // band 6 follows the first block's anchor
    EXPECT_EQ(b.freq, 200);
    EXPECT_EQ(b.gain, -650);
    EXPECT_EQ(b.q, 60);
    EXPECT_EQ(b.bypass, 1);
    EXPECT_EQ(b.tableSet, 1);
}

// Raw values outside the parameters' ranges (a damaged memory) never become rows beyond the tables:
// the curve draws what the memory answers for them, the parameters' defaults.
TEST_F(EqCurveTest, ADamagedMemoryDrawsWithinTheTables)
{
    bind(Lib::kInputEQ, 3);
    const QImage defaults = render();
    const auto raw = [&](short e, short p, int v) {
        // SetIndParamCore writes straight to the element, past the range checks of set; 0 is
        // success.
        ASSERT_EQ(element(e)->SetIndParamCore(std::uint32_t(m_channel), std::uint32_t(p), v, kPreviewCurrent), 0);
    };
    raw(Lib::kInputEQ, In::kEQ2Q, 255);
    raw(Lib::kInputEQ, In::kEQ2G, 30000);
    raw(Lib::kInputEQ, In::kEQ3G, -30000);
    raw(Lib::kInputEQ, In::kEQ3F, 255);
    raw(Lib::kInputHPF, Hpf::kEQHPFFreq, 255);
    // An equal image shows every out-of-range raw value was read back as its default. The bounds
    // below are the tables' limits: Q code 80, gain ±1800, frequency 254.
    EXPECT_EQ(render(), defaults);
    const T_EQ_DATASET &ds = curve->dataset();
    for (int b = 0; b < ds.count; ++b) {
        EXPECT_LE(ds.bands[b].q, 80) << b;
        EXPECT_LE(std::abs(ds.bands[b].gain), 1800) << b;
        EXPECT_LE(ds.bands[b].freq, 254) << b;
    }
}

// --- rendered pixels against the response ------------------------------------------------------------

TEST_F(EqCurveTest, AFlatEqualiserDrawsTheCentreRowWithoutFill)
{
    bind(Lib::kMixEQ, 0);
    const QImage image = render();
    // A flat response is 0, centre row 44 of 89. Column 0 is not part of the curve and keeps the
    // background.
    for (int x = 1; x <= 190; ++x)
        EXPECT_EQ(image.pixelColor(x, 44), kCurve) << x;
    EXPECT_EQ(image.pixelColor(0, 44), kBack);
    for (int y = 0; y < 89; ++y)
        for (int x = 0; x < 191; ++x)
            ASSERT_NE(image.pixelColor(x, y), kFill) << x << "," << y;
}

struct PixelCase
{
    const char *name;
    int F, G, Q;
    int peakColumn; // column of the band's centre: (190 - 1) · 2F / 254
};

void PrintTo(const PixelCase &c, std::ostream *os) { *os << c.name; }

class EqPixels : public EqCurveTest, public ::testing::WithParamInterface<PixelCase>
{
};

// One peaking band on a type I mix equaliser: every column's curve pixel lies where the response of
// that band alone puts it, and the area between the curve and the centre row is filled.
TEST_P(EqPixels, CurveFollowsTheResponseOfItsBand)
{
    const PixelCase &c = GetParam();
    bind(Lib::kMixEQ, 5);
    apply({{Lib::kMixEQ, freqParam(2), c.F}, {Lib::kMixEQ, gainParam(2), c.G}, {Lib::kMixEQ, qParam(2), c.Q}});
    const QImage image = render();

    T_EQ_DATASET alone{};
    alone.count = 2;
    alone.absolute = 1;
    // Reference data set: the one band with the same scalings as the widget (gain ×10, frequency
    // ×2, Q code 80 - 2Q), then an anchor record closing it.
    alone.bands[0] = T_EQ_BAND{0, 1, 10 * c.G, std::uint16_t(2 * c.F), std::uint8_t(80 - 2 * c.Q), 1, 0, 1, 0};
    alone.bands[1] = T_EQ_BAND{1, 0, 0, 0, 0, 0, 1, 1, 0};
    std::vector<std::int32_t> values(190);
    // 190 values spanning frequency 0 ... 254, one per curve column; Calc_EQGain returns 1 on
    // success.
    T_EQ_GAIN_BUFFER expected{values.data(), 190, 0, 254};
    ASSERT_EQ(Calc_EQGain(&expected, &alone), 1);
    // 512 units per dB, with integer division first: G 120 gives 12 · 512 = 6144.
    EXPECT_EQ(values[std::size_t(c.peakColumn)], c.G / 10 * 512) << "the centre value is the band's gain";

    // 88 rows cover 25600 units (±25 dB), and int() truncates: 6144 gives 44 - 21.12, that is row
    // 23.
    const auto rowOf = [](int v) { return 44 - int(float(v) * (88.0f / 25600.0f)); };
    int filled = 0;
    for (int i = 0; i < 190; ++i) {
        const int y = rowOf(values[std::size_t(i)]);
        // Curve column i is drawn at x = i + 1.
        EXPECT_EQ(image.pixelColor(i + 1, y), kCurve) << "column " << i;
        // Between the centre row and the curve: filled, or the curve's own steep flank.
        for (int r = std::min(y, 44) + 1; r < std::max(y, 44); ++r) {
            const QColor colour = image.pixelColor(i + 1, r);
            EXPECT_TRUE(colour == kFill || colour == kCurve) << "column " << i << " row " << r;
            filled += colour == kFill ? 1 : 0;
        }
    }
    // At least one fill pixel, so a fill that is missing everywhere fails even though the
    // per-pixel check allows curve colour.
    EXPECT_GT(filled, 0);
}

// Peak columns by 189 · 2F / 254, truncated: F 64 gives 95.2, F 30 gives 44.6, F 100 gives 148.8.
INSTANTIATE_TEST_SUITE_P(Bands, EqPixels,
                         ::testing::Values(PixelCase{"Boost12dB", 64, 120, 30, 95},
                                           PixelCase{"Cut18dBWide", 30, -180, 40, 44},
                                           PixelCase{"Boost6dBNarrow", 100, 60, 0, 148}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- handles -----------------------------------------------------------------------------------------

TEST_F(EqCurveTest, HandlesStandAtTheirBandsOnlyFromAHundredColumns)
{
    bind(Lib::kMixEQ, 6);
    spreadBands(8);
    apply({{Lib::kMixEQ, gainParam(2), 120}});
    QImage image = render();
    const QPoint h = handleOf(36, 120);
    // Pixels below and right of band 2's raised handle, away from the curve line.
    EXPECT_EQ(image.pixelColor(h + QPoint(2, 2)), kCurve);
    EXPECT_EQ(image.pixelColor(h + QPoint(2, 1)), kCurve);
    const QPoint flat = handleOf(8 + 14 * 6, 0);
    // Three pixels under the flat curve only the handle can be curve-coloured.
    EXPECT_EQ(image.pixelColor(flat + QPoint(2, 3)), kCurve) << "below the flat curve: the handle";

    // Rebinding at 99 columns replaces the curve; the same spot is background, so no handles are
    // drawn below a hundred columns.
    bind(Lib::kMixEQ, 6, QSize(99, 89));
    image = render();
    const QPoint small = handleOf(8 + 14 * 6, 0);
    EXPECT_EQ(image.pixelColor(small + QPoint(2, 3)), kBack);
}

// The film strip: frame k for band k, the last frame for the input's high-pass filter, nothing for a
// band beyond the frames.
TEST_F(EqCurveTest, HandleFramesComeFromTheFilmStrip)
{
    bind(Lib::kInputEQ, 4);
    spreadBands(4);
    apply({{Lib::kInputHPF, Hpf::kEQHPFFreq, 120}});
    // Each 7 × 7 frame is one solid colour, stacked vertically, so a pixel's colour tells which
    // frame was drawn.
    const auto frameColour = [](int f) { return QColor(40 * f + 20, 200, 10); };
    const auto strip = [&](int frames) {
        QImage image(7, 7 * frames, QImage::Format_ARGB32);
        for (int f = 0; f < frames; ++f)
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 7; ++x)
                    image.setPixelColor(x, 7 * f + y, frameColour(f));
        return QPixmap::fromImage(image);
    };
    curve->setHandleImage(strip(5));
    curve->setnHandleImages(5);
    QImage image = render();
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(image.pixelColor(handleOf(8 + 14 * n, 0) + QPoint(-3, -3)), frameColour(n)) << n;
    EXPECT_EQ(image.pixelColor(handleOf(120, 0) + QPoint(3, 3)), frameColour(4));

    // With 3 frames, band 3 has none, and the filter handle falls back to frame 2, the last.
    curve->setHandleImage(strip(3));
    curve->setnHandleImages(3);
    image = render();
    EXPECT_EQ(image.pixelColor(handleOf(8 + 14 * 1, 0) + QPoint(-3, -3)), frameColour(1));
    EXPECT_NE(image.pixelColor(handleOf(8 + 14 * 3, 0) + QPoint(-3, -3)), frameColour(3));
    EXPECT_EQ(image.pixelColor(handleOf(120, 0) + QPoint(3, 3)), frameColour(2)) << "the last frame";
}

// --- drags -------------------------------------------------------------------------------------------

struct DragCase
{
    const char *name;
    short element;
    int bands;
    std::vector<Setting> settings;
    QPoint press; // frequency and gain parameters of the handle pressed
    QPoint to;    // pointer position the drag ends at
    std::vector<Setting> expected;
};

void PrintTo(const DragCase &c, std::ostream *os) { *os << c.name; }

class EqDrag : public EqCurveTest, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P(EqDrag, WritesTheBandsFrequencyAndGain)
{
    const DragCase &c = GetParam();
    bind(c.element, 1);
    spreadBands(c.bands);
    apply(c.settings);
    showCurve();
    // handleOf assumes the 191 × 89 geometry, so the shown size is checked first.
    ASSERT_EQ(curve->size(), QSize(191, 89));
    const QPoint at = handleOf(c.press.x(), c.press.y());
    QTest::mousePress(curve.get(), Qt::LeftButton, {}, at);
    // The press must land on a handle, or the move and release test nothing.
    ASSERT_GE(curve->selectedBand(), 0);
    QTest::mouseMove(curve.get(), c.to);
    QTest::mouseRelease(curve.get(), Qt::LeftButton, {}, c.to);
    for (const Setting &s : c.expected)
        EXPECT_EQ(value(s.element, s.param, s.element == Lib::kBackupKeySelect ? 0 : 1), s.value)
            << s.element << "/" << s.param;
    EXPECT_FALSE(curve->isDragging());
}

// Pointer-to-value pairs: x 190 and beyond give frequency 124, x 0 gives 4, x 95 gives 63, x 100
// gives 66, x 120 gives 79, x 50 gives 32; y at or above 0 gives gain 180, 44 gives 0, 88 gives
// -180. Filter-type bands keep their gain; the high-pass handle leaves band 4 alone. Picking a
// band in the upper or lower four switches the key bank to match.
INSTANTIATE_TEST_SUITE_P(
    Drags, EqDrag,
    ::testing::Values(
        DragCase{"FarRightAndTop", Lib::kMixEQ, 8, {}, {8 + 14, 0}, {190, 0},
                 {{Lib::kMixEQ, freqParam(1), 124}, {Lib::kMixEQ, gainParam(1), 180}}},
        DragCase{"BeyondTheRightAndTop", Lib::kInputEQ, 4, {}, {8, 0}, {400, -50},
                 {{Lib::kInputEQ, freqParam(0), 124}, {Lib::kInputEQ, gainParam(0), 180}}},
        DragCase{"LeftAndBottom", Lib::kMatrixEQ, 4, {}, {8 + 28, 0}, {0, 88},
                 {{Lib::kMatrixEQ, freqParam(2), 4}, {Lib::kMatrixEQ, gainParam(2), -180}}},
        DragCase{"MiddleRow", Lib::kStereoEQ, 8, {}, {8 + 14 * 7, 0}, {95, 44},
                 {{Lib::kStereoEQ, freqParam(7), 63}, {Lib::kStereoEQ, gainParam(7), 0}}},
        DragCase{"UpperBankSelectsTheUpperKeys", Lib::kMixEQ, 8, {}, {8 + 14 * 5, 0}, {120, 20},
                 {{Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectEQUpper, 1},
                  {Lib::kMixEQ, freqParam(5), 79}}},
        DragCase{"LowerBankSelectsTheLowerKeys", Lib::kStereoEQ, 8,
                 {{Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectEQUpper, 1}}, {8 + 14, 0}, {60, 20},
                 {{Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectEQUpper, 0}}},
        DragCase{"HighPassFirstBandMovesOnlyItsFrequency", Lib::kMixEQ, 8,
                 {{Lib::kMixEQ, Mix::kEQ1Type, 2}, {Lib::kMixEQ, gainParam(0), 30}}, {8, 0}, {100, 0},
                 {{Lib::kMixEQ, freqParam(0), 66}, {Lib::kMixEQ, gainParam(0), 30}}},
        DragCase{"LowPassUpperLastBandMovesOnlyItsFrequency", Lib::kMixEQ, 8,
                 {{Lib::kMixEQ, Mix::kEQ8Type, 2}, {Lib::kMixEQ, gainParam(7), -40}}, {8 + 14 * 7, 0}, {100, 0},
                 {{Lib::kMixEQ, freqParam(7), 66}, {Lib::kMixEQ, gainParam(7), -40}}},
        DragCase{"InputFilterFirstBandMovesOnlyItsFrequency", Lib::kInputEQ, 4,
                 {{Lib::kInputEQ, In::kEQ1Type, 2}, {Lib::kInputEQ, In::kEQ1G, 50}}, {8, 0}, {100, 0},
                 {{Lib::kInputEQ, In::kEQ1F, 66}, {Lib::kInputEQ, In::kEQ1G, 50}}},
        DragCase{"InputHighPassFilterHandle", Lib::kInputEQ, 4,
                 {{Lib::kInputHPF, Hpf::kEQHPFFreq, 110}}, {110, 0}, {50, 0},
                 {{Lib::kInputHPF, Hpf::kEQHPFFreq, 32}, {Lib::kInputEQ, In::kEQ4F, 8 + 14 * 3},
                  {Lib::kInputEQ, In::kEQ4G, 0}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EqCurveTest, APressAwayFromEveryHandleSelectsNothingAndMovesWriteNothing)
{
    bind(Lib::kMixEQ, 1);
    spreadBands(8);
    showCurve();
    // Nine pixels (191 / 20) is too far from band 2's handle; the others stand farther.
    const QPoint h = handleOf(8 + 28, 0);
    QTest::mousePress(curve.get(), Qt::LeftButton, {}, h + QPoint(0, 9));
    EXPECT_EQ(curve->selectedBand(), -1);
    // A move after a missed press writes nothing: all bands keep their spread values.
    QTest::mouseMove(curve.get(), QPoint(150, 5));
    QTest::mouseRelease(curve.get(), Qt::LeftButton, {}, QPoint(150, 5));
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(own(freqParam(n)), 8 + 14 * n) << n;
        EXPECT_EQ(own(gainParam(n)), 0) << n;
    }
    QTest::mousePress(curve.get(), Qt::LeftButton, {}, h + QPoint(0, 8));
    EXPECT_EQ(curve->selectedBand(), 2) << "eight pixels is near enough";
}

TEST_F(EqCurveTest, OtherButtonsAndControlClicksDoNotDrag)
{
    bind(Lib::kMixEQ, 1);
    spreadBands(8);
    showCurve();
    const QPoint h = handleOf(8 + 28, 0);
    // The right button selects nothing. A Control left press selects but must not move the band,
    // checked by its unchanged values.
    QTest::mousePress(curve.get(), Qt::RightButton, {}, h);
    EXPECT_EQ(curve->selectedBand(), -1);
    QTest::mouseMove(curve.get(), QPoint(150, 5));
    QTest::mouseRelease(curve.get(), Qt::RightButton, {}, QPoint(150, 5));
    QTest::mousePress(curve.get(), Qt::LeftButton, Qt::ControlModifier, h);
    QTest::mouseMove(curve.get(), QPoint(150, 5));
    QTest::mouseRelease(curve.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(150, 5));
    EXPECT_EQ(own(freqParam(2)), 36);
    EXPECT_EQ(own(gainParam(2)), 0);
}

TEST_F(EqCurveTest, OfTwoHandlesAtOnePointTheLowerBandIsSelected)
{
    bind(Lib::kMixEQ, 1);
    // Bands 3 and 6 share frequency 50 and gain 0, so one handle point. The rest move to 120, out
    // of reach.
    apply({{Lib::kMixEQ, freqParam(3), 50}, {Lib::kMixEQ, freqParam(6), 50}});
    for (int n : {0, 1, 2, 4, 5, 7})
        apply({{Lib::kMixEQ, freqParam(n), 120}});
    showCurve();
    QTest::mousePress(curve.get(), Qt::LeftButton, {}, handleOf(50, 0));
    EXPECT_EQ(curve->selectedBand(), 3);
    // Picking band 3, a lower band, keeps the key bank at lower (0).
    EXPECT_EQ(value(Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectEQUpper, 0), 0);
    QTest::mouseRelease(curve.get(), Qt::LeftButton, {}, handleOf(50, 0));
}

// --- sizes a curve cannot be drawn in ------------------------------------------------------------------

class EqDegenerate : public EqCurveTest, public ::testing::WithParamInterface<QSize>
{
};

TEST_P(EqDegenerate, DrawsOnlyTheBackgroundAndIgnoresTheMouse)
{
    // Heights 1 and 0, widths 1 and 0, 573 columns, and 800 × 40. The widest drawable is 572, as
    // the next test shows.
    const QSize size = GetParam();
    bind(Lib::kMixEQ, 1, size);
    spreadBands(8);
    const QImage image = render();
    EXPECT_EQ(curve->response().count, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y), kBack) << x << "," << y;
    for (int n = 0; n < 8; ++n) {
        // Press points are kept inside the widget's width.
        const QPoint at(std::min(size.width() - 1, 8 + 14 * n), size.height() / 2);
        QTest::mousePress(curve.get(), Qt::LeftButton, {}, at);
        QTest::mouseMove(curve.get(), QPoint(0, 0));
        QTest::mouseRelease(curve.get(), Qt::LeftButton, {}, QPoint(0, 0));
        EXPECT_EQ(curve->selectedBand(), -1);
    }
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(own(freqParam(n)), 8 + 14 * n) << n;
        EXPECT_EQ(own(gainParam(n)), 0) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, EqDegenerate,
                         ::testing::Values(QSize(191, 1), QSize(191, 0), QSize(1, 89), QSize(0, 0), QSize(573, 89),
                                           QSize(800, 40)),
                         [](const auto &info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

TEST_F(EqCurveTest, TheWidestCurveUsesEveryColumn)
{
    // 572 columns give 571 response values, drawn at x 1 ... 571.
    bind(Lib::kMixEQ, 1, QSize(572, 40));
    const QImage image = render();
    EXPECT_EQ(curve->response().count, 571);
    EXPECT_EQ(image.pixelColor(571, 20), kCurve);
    EXPECT_EQ(image.pixelColor(1, 20), kCurve);
}

// --- redraws -----------------------------------------------------------------------------------------

TEST_F(EqCurveTest, FiftyRefreshesGiveOneRedraw)
{
    bind(Lib::kMixEQ, 1);
    showCurve();
    // Counts paint events from here on.
    PaintCounter paints(curve.get());
    const int before = curve->renderCount();
    for (int i = 0; i < 50; ++i)
        curve->process(nullptr, TMemProxyBasic::kRefresh, 0);
    // Refreshes only queue a redraw; all fifty coalesce into one pending request.
    EXPECT_TRUE(curve->redrawPending());
    EXPECT_EQ(curve->renderCount(), before) << "nothing is drawn before the event loop runs";
    // Run the event loop until the queued redraw has been handled, then check it gave exactly one
    // render and one paint.
    ASSERT_TRUE(waitFor([&] { return !curve->redrawPending(); }));
    settle();
    EXPECT_EQ(curve->renderCount(), before + 1);
    EXPECT_EQ(paints.count, 1);
    for (int i = 0; i < 3; ++i)
        curve->process(nullptr, TMemProxyBasic::kRefresh, 0);
    settle();
    EXPECT_EQ(curve->renderCount(), before + 2) << "a later burst redraws again";
}

TEST_F(EqCurveTest, ARedrawQueuedForADeletedCurveIsDropped)
{
    bind(Lib::kMixEQ, 1);
    curve->process(nullptr, TMemProxyBasic::kRefresh, 0);
    // Deleting with a redraw still queued; settle runs the event loop, and the test passes by not
    // crashing.
    curve.reset();
    settle();
    SUCCEED();
}

struct KeyCase
{
    const char *name;
    short element;
    Setting change;
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class EqObserved : public EqCurveTest, public ::testing::WithParamInterface<KeyCase>
{
};

// Changes in the memory reach the curve through the observer keys it registered.
TEST_P(EqObserved, AChangeInTheMemoryRedraws)
{
    const KeyCase &c = GetParam();
    bind(c.element, 2);
    // Lets the initial redraws finish so the baseline count is stable.
    settle();
    const int before = curve->renderCount();
    const short ch = c.change.element == Lib::kBackupKeySelect ? 0 : 2;
    ASSERT_EQ(set(c.change.element, c.change.param, ch, c.change.value), S_OK);
    EXPECT_TRUE(waitFor([&] { return curve->renderCount() > before; }));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EqObserved,
    ::testing::Values(KeyCase{"InputHighPassFrequency", Lib::kInputEQ, {Lib::kInputHPF, Hpf::kEQHPFFreq, 50}},
                      KeyCase{"InputLastGain", Lib::kInputEQ, {Lib::kInputEQ, In::kEQ4G, 50}},
                      KeyCase{"MixUpperGain", Lib::kMixEQ, {Lib::kMixEQ, Mix::kEQ8G, -50}},
                      KeyCase{"MixKeyBank",
                              Lib::kMixEQ,
                              {Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectEQUpper, 1}},
                      KeyCase{"MatrixType", Lib::kMatrixEQ, {Lib::kMatrixEQ, Lib::P_kMatrixEQ::kEQType, 1}}),
    [](const auto &info) { return std::string(info.param.name); });

// The windows' address names the element only; the strip's channel picks the equaliser.
TEST_F(EqCurveTest, TheStripAddressBindsTheEqualiserOfTheStripsChannel)
{
    QWidget window;
    auto *strip = new CEqCurve(&window);
    strip->resize(191, 89);
    strip->setNamedAddress(QStringLiteral("FEkInputEQ;18FEkMixEQ;08FEkMatrixEQ;04FEkStereoEQ"));
    // The assertions show server channel 70 maps to mix equaliser channel 6, and channel 5 below
    // maps to input equaliser channel 5. The window owns the strip as its parent.
    ASSERT_EQ(api().MAPI_assignServerChannel(strip, 70), S_OK);
    EXPECT_EQ(strip->element, Lib::kMixEQ);
    EXPECT_EQ(strip->channel, 6);
    ASSERT_TRUE(strip->isConnected());
    int before = strip->renderCount();
    ASSERT_EQ(set(Lib::kMixEQ, Mix::kEQ8G, 6, 90), S_OK);
    ASSERT_TRUE(waitFor([&] { return strip->renderCount() > before; }));
    // Mix band 8's gain is record 8, past the anchor at 4: 90 becomes 900.
    EXPECT_EQ(strip->dataset().bands[8].gain, 900);

    ASSERT_EQ(api().MAPI_assignServerChannel(strip, 5), S_OK);
    EXPECT_EQ(strip->element, Lib::kInputEQ);
    EXPECT_EQ(strip->channel, 5);
    settle();
    before = strip->renderCount();
    ASSERT_EQ(set(Lib::kInputHPF, Hpf::kEQHPFFreq, 5, 60), S_OK);
    ASSERT_TRUE(waitFor([&] { return strip->renderCount() > before; }));
    // The input's high-pass filter is record 5, after four bands and an anchor: 60 becomes 120.
    EXPECT_EQ(strip->dataset().bands[5].freq, 120);
}

// --- default, copy and paste ---------------------------------------------------------------------------

class EqClipboard : public EqCurveTest
{
protected:
    QByteArray copyFrom(CEqCurve &from)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The stream's address travels through process's byte pointer; kCopy writes one record per
        // parameter into it.
        from.process(reinterpret_cast<const quint8 *>(&out), TMemProxyBasic::kCopy, 0);
        return bytes;
    }
    void pasteInto(CEqCurve &to, const QByteArray &bytes)
    {
        QDataStream in(bytes);
        to.process(reinterpret_cast<const quint8 *>(&in), TMemProxyBasic::kPaste, 0);
    }
    // Gives channel `c` of the input equaliser a setting of its own, different from the defaults.
    void setInput(short c)
    {
        for (int n = 0; n < 4; ++n) {
            // Values include c, so two channels set up this way still differ from each other and
            // from the defaults.
            ASSERT_EQ(set(Lib::kInputEQ, freqParam(n), c, 20 + 10 * n + c), S_OK);
            ASSERT_EQ(set(Lib::kInputEQ, gainParam(n), c, -30 + 10 * n + c), S_OK);
            ASSERT_EQ(set(Lib::kInputEQ, qParam(n), c, 5 + n + c), S_OK);
        }
        ASSERT_EQ(set(Lib::kInputEQ, In::kEQ1Type, c, 1), S_OK);
        ASSERT_EQ(set(Lib::kInputHPF, Hpf::kEQHPFOn, c, 1), S_OK);
        ASSERT_EQ(set(Lib::kInputHPF, Hpf::kEQHPFFreq, c, 40 + c), S_OK);
    }
    std::vector<int> inputState(short c)
    {
        // Parameters 0 ... 22 at indexes equal to their numbers, then the filter's switch and
        // frequency: 25 values.
        std::vector<int> v;
        for (int p = 0; p <= 22; ++p)
            v.push_back(value(Lib::kInputEQ, short(p), c));
        v.push_back(value(Lib::kInputHPF, Hpf::kEQHPFOn, c));
        v.push_back(value(Lib::kInputHPF, Hpf::kEQHPFFreq, c));
        return v;
    }
};

TEST_F(EqClipboard, CopyThenPasteTransfersTheEqualiserAndItsHighPassFilter)
{
    bind(Lib::kInputEQ, 7);
    setInput(7);
    ASSERT_EQ(set(Lib::kInputEQ, In::kEQType, 7, 1), S_OK);
    const QByteArray bytes = copyFrom(*curve);
    // 22 records of fixed size.
    ASSERT_EQ(bytes.size(), 22 * TParamInfo::kStreamSize);

    // Pasting needs only an API and address, not a connection.
    CEqCurve other;
    other.setMemAPI(m_api);
    other.setMemAPIaddress(Lib::kInputEQ, 0, 9);
    pasteInto(other, bytes);
    std::vector<int> want = inputState(7);
    std::vector<int> got = inputState(9);
    EXPECT_EQ(got[In::kEQType], 0) << "the equaliser type is not part of the copy";
    want[In::kEQType] = got[In::kEQType];
    EXPECT_EQ(got, want);
}

TEST_F(EqClipboard, AShortPasteChangesNothingAndForeignRecordsAreSkipped)
{
    bind(Lib::kInputEQ, 7);
    setInput(7);
    QByteArray bytes = copyFrom(*curve);
    setInput(3);
    CEqCurve other;
    other.setMemAPI(m_api);
    other.setMemAPIaddress(Lib::kInputEQ, 0, 3);
    const std::vector<int> before = inputState(3);
    // One byte short: the paste must change nothing at all.
    pasteInto(other, bytes.left(bytes.size() - 1));
    EXPECT_EQ(inputState(3), before);

    // The record for the second band's frequency names another parameter: that one stays.
    const int record = freqParam(1) - 3;
    qToBigEndian<std::int16_t>(std::int16_t(freqParam(2)), bytes.data() + record * TParamInfo::kStreamSize + 4);
    pasteInto(other, bytes);
    std::vector<int> want = inputState(7);
    want[std::size_t(freqParam(1))] = before[std::size_t(freqParam(1))];
    EXPECT_EQ(inputState(3), want);
}

TEST_F(EqClipboard, DefaultResetsTheBandsButNotTheEqualiserSwitches)
{
    bind(Lib::kMixEQ, 4);
    apply({{Lib::kMixEQ, Mix::kEQType, 1}, {Lib::kMixEQ, Mix::kEQOn, 0}, {Lib::kMixEQ, Mix::kEQ8G, 120},
           {Lib::kMixEQ, Mix::kEQ1Type, 2}, {Lib::kMixEQ, Mix::kEQ5F, 3}});
    // kDefault resets parameters 3 ... 42 to their defaults, while type and on keep the values set
    // above.
    curve->process(nullptr, TMemProxyBasic::kDefault, 0);
    for (short p = 3; p <= 42; ++p)
        EXPECT_EQ(own(p), api().MAPI_getIndParamDefault(Lib::kMixEQ, p, 4, false)) << p;
    EXPECT_EQ(own(Mix::kEQType), 1);
    EXPECT_EQ(own(Mix::kEQOn), 0);
}

} // namespace
