// The level meter, threshold lamp and film-strip meter: level tables, rendered pixels, thresholds and deliveries.
#include "graphfixture.h"

#include "console/memapi/tmeterobserverproxy.h"
#include "utilities/utilities.h"
#include "widgets/graphs/cmeter.h"
#include "widgets/graphs/cpixmapmeter.h"
#include "widgets/graphs/cthresholdmeter.h"

#include <QtTest/QTest>

#include <array>
#include <string>
#include <utility>
#include <vector>
#include <thread>

using namespace graphtest;

namespace {

// Colour of every pixel in a meter's foreground image, so pixels of this colour in a grabbed
// picture are the lit part of the meter.
const QColor kLit(Qt::red);
const QColor kUnlit(Qt::black);

// Packs a level and a peak into the four bytes that process() reads, each value as two 7-bit bytes
// with the high one first. For example, 4095 gives 0x1F, 0x7F and 8191 gives 0x3F, 0x7F. Bits
// above the fourteenth are dropped, so values stay within 0..16383.
std::array<quint8, 4> word(int level, int peak = 0)
{
    return {quint8((level >> 7) & 0x7F), quint8(level & 0x7F), quint8((peak >> 7) & 0x7F), quint8(peak & 0x7F)};
}

// --- level tables ---------------------------------------------------------------------------------

struct TableCase
{
    CMeter::EMeterSelector kind;
    // Expected number of rows in the table.
    int rows;
    // Expected segment offset of the last (65535) row, which is the meter's full length in
    // segments.
    int total;
};

class LevelTables : public ::testing::TestWithParam<TableCase>
{
};

// Every table must end in a 65535 row holding the full length, with strictly rising levels and
// non-falling offsets, so that a lookup by level always finds a row.
TEST_P(LevelTables, RiseToTheirTotalAndEndInTheSentinel)
{
    const TableCase &c = GetParam();
    const auto table = CMeter::levelTable(c.kind);
    ASSERT_EQ(int(table.size()), c.rows);
    EXPECT_EQ(table.back().level, 65535);
    EXPECT_EQ(table.back().segment, c.total);
    for (std::size_t i = 1; i < table.size(); ++i) {
        EXPECT_LT(table[i - 1].level, table[i].level) << i;
        EXPECT_LE(table[i - 1].segment, table[i].segment) << i;
    }
}

// The Normal total of 121 matches the 121-pixel height used by the rendering cases below, so those
// cases map one segment to one pixel.
INSTANTIATE_TEST_SUITE_P(Kinds, LevelTables,
                         ::testing::Values(TableCase{CMeter::eMtr_Normal, 64, 121}, TableCase{CMeter::eMtr_Sigma, 4, 3},
                                           TableCase{CMeter::eMtr_Layer, 74, 160}, TableCase{CMeter::eMtr_SelCh, 74, 202},
                                           TableCase{CMeter::eMtr_CompOut, 64, 82},
                                           TableCase{CMeter::eMtr_Normal_Eff, 74, 110},
                                           TableCase{CMeter::eMtr_GR, 45, 111}, TableCase{CMeter::eMtr_CompGR, 8, 30},
                                           TableCase{CMeter::eMtr_GR_SelCh, 35, 69},
                                           TableCase{CMeter::eMtr_GR_Eff, 35, 88}));

// The level scale and the tables as stored, written as the tables are described: "level:width",
// "a…b: width" for every scale code from a to b, "a…b without c: width".
const std::vector<int> kScale{0,    1099, 1140, 1185, 1236, 1286, 1318, 1354, 1395, 1440, 1491, 1542, 1574, 1610, 1650,
                              1695, 1746, 1797, 1829, 1865, 1905, 1950, 2001, 2052, 2084, 2120, 2160, 2205, 2255, 2308,
                              2340, 2375, 2415, 2460, 2510, 2563, 2595, 2630, 2670, 2715, 2765, 2819, 2850, 2886, 2925,
                              2970, 3020, 3074, 3105, 3141, 3181, 3225, 3275, 3329, 3361, 3396, 3436, 3480, 3530, 3585,
                              3616, 3651, 3691, 3735, 3785, 3840, 3871, 3907, 3946, 3990, 4015, 4040, 4095, 8191, 65535};

// Rows (level, offset) after the conversion: the offset of a row is the sum of the widths before it.
std::vector<std::pair<int, int>> expandTable(const std::string &text)
{
    // Each row pairs a level code with the running offset that comes before its own width.
    std::vector<std::pair<int, int>> rows;
    int sum = 0;
    // The offset is recorded before the width is added, so the first row always gets offset 0 and
    // a row's width only moves the rows after it. For example, "0:0;1099:1;1185:1" gives (0,0),
    // (1099,0), (1185,1).
    const auto add = [&](int level, int width) {
        rows.emplace_back(level, sum);
        sum += width;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        // Entries are separated by ';'. The last entry runs to the end of the text.
        std::size_t end = text.find(';', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string entry = text.substr(at, end - at);
        at = end + 1;
        const std::size_t colon = entry.find(':');
        // The width comes after the colon. Every entry in the table texts has one.
        const int width = std::stoi(entry.substr(colon + 1));
        const std::string range = entry.substr(0, colon);
        // The ellipsis is a multi-byte UTF-8 character, so its length below comes from
        // std::string("…").size() rather than 1.
        const std::size_t dots = range.find("…");
        if (dots == std::string::npos) {
            add(std::stoi(range), width);
            continue;
        }
        const int from = std::stoi(range.substr(0, dots));
        const int to = std::stoi(range.substr(dots + std::string("…").size()));
        const std::size_t without = range.find("without");
        // "without" has seven characters, and std::stoi skips the space after it. Without an
        // exclusion, skip stays -1, which no scale code equals.
        const int skip = without == std::string::npos ? -1 : std::stoi(range.substr(without + 7));
        // Walks kScale in order, so expanded rows come out ascending. Only codes on the scale
        // within from..to inclusive are added. For example, "2850…4040 without 4015:3" adds every
        // scale code from 2850 to 4040 except 4015, each three segments wide.
        for (int code : kScale)
            if (code >= from && code <= to && code != skip)
                add(code, width);
    }
    return rows;
}

struct StoredTable
{
    // Used both as the instance name and in each failure message.
    const char *what;
    CMeter::EMeterSelector kind;
    // Table text in the "level:width" notation that expandTable reads.
    const char *rows;
};

class LevelTableRows : public ::testing::TestWithParam<StoredTable>
{
};

// Compares every row of the stored table, level and offset alike, with its expansion. A size
// mismatch stops the case before rows are indexed.
TEST_P(LevelTableRows, AreTheStoredRowsConvertedToOffsets)
{
    const StoredTable &c = GetParam();
    const auto expected = expandTable(c.rows);
    const auto table = CMeter::levelTable(c.kind);
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].level, expected[i].first) << c.what << " row " << i;
        EXPECT_EQ(table[i].segment, expected[i].second) << c.what << " row " << i;
    }
}

// The naming lambda turns each `what` into the instance name, so a failing table is reported by
// name.
INSTANTIATE_TEST_SUITE_P(
    EveryTable, LevelTableRows,
    ::testing::Values(
        StoredTable{"Normal", CMeter::eMtr_Normal,
                    "0:0;1099:1;1185:1;1286:1;1354:1;1440:1;1542:1;1610:1;1695:1;1797:1;1865:1;1950…2819:1;"
                    "2850…4040 without 4015:3;4095:0;8191:3;65535:0"},
        StoredTable{"Sigma", CMeter::eMtr_Sigma, "0:0;4095:3;8191:0;65535:0"},
        StoredTable{"Layer", CMeter::eMtr_Layer,
                    "0:0;1099…1905:1;1950…3275:2;3329…4040 without 4015:4;4095:0;8191:4;65535:0"},
        StoredTable{"SelCh", CMeter::eMtr_SelCh, "0:0;1099…3275:2;3329…4040 without 4015:5;4095:0;8191:8;65535:0"},
        StoredTable{"CompOut", CMeter::eMtr_CompOut,
                    "0:0;1542…3275:1;3329…4040 without 4015:2;4095:0;8191:4;65535:0"},
        StoredTable{"Effect", CMeter::eMtr_Normal_Eff,
                    "0:0;1099…2670:1;2715…4040 without 4015:2;4095:0;8191:8;65535:0"},
        StoredTable{"GR", CMeter::eMtr_GR,
                    "0:0;2375…2850:1;2886…3020:3;3074…3181:1;3225…3361:2;3396…3691:3;3735…4015:6;4040:3;4095:0;"
                    "8191:0;65535:0"},
        StoredTable{"CompGR", CMeter::eMtr_CompGR, "2819:5;3225:5;3651:5;3840:5;3946:5;4095:5;8191:0;65535:0"},
        StoredTable{"GRSelCh", CMeter::eMtr_GR_SelCh, "0:0;2819…3275:1;3329…4040:3;4095:0;8191:0;65535:0"},
        StoredTable{"GREffect", CMeter::eMtr_GR_Eff,
                    "0:0;2819…3275:1;3329…3691:2;3735…3871:4;3907…4040:8;4095:0;8191:0;65535:0"}),
    [](const ::testing::TestParamInfo<StoredTable> &info) { return std::string(info.param.what); });

// The two offset kinds and an out-of-range selector value (7) all return an empty table.
TEST(LevelTables, OffsetKindsHaveNoTableOfTheirOwn)
{
    EXPECT_TRUE(CMeter::levelTable(CMeter::eMtr_Normal_Offset).empty());
    EXPECT_TRUE(CMeter::levelTable(CMeter::eMtr_GR_Offset).empty());
    EXPECT_TRUE(CMeter::levelTable(CMeter::EMeterSelector(7)).empty());
}

// --- rendered level meters ------------------------------------------------------------------------

struct RenderCase
{
    const char *what;
    CMeter::EMeterSelector kind;
    int w;
    int h;
    int level;
    int peak;
    // Lines are counted from the top for vertical meters and from the left for horizontal ones.
    int firstLit; // first lit row (vertical) or column (horizontal); -1 when nothing is lit
    // For a vertical meter in these cases, this equals the table offset of the first row whose
    // level exceeds the input, scaled to the image length.
    int litCount;
};

class MeterPixels : public ::testing::TestWithParam<RenderCase>
{
};

// The meter takes its size from its images; the size check guards the pixel counts below. Only
// operation 0 carries a level, as OtherOperationsAreIgnored shows.
TEST_P(MeterPixels, LightTheRowsOfTheLevel)
{
    const RenderCase &c = GetParam();
    CMeter meter;
    meter.setMeterSelector(c.kind);
    meter.setMeterImage(solid(c.w, c.h, kLit));
    meter.setMeterBgndImage(solid(c.w, c.h, kUnlit));
    ASSERT_EQ(meter.size(), QSize(c.w, c.h));
    const auto data = word(c.level, c.peak);
    meter.process(data.data(), 0, 0);
    // Rows are counted for the sigma lamp and for meters taller than wide, columns for wide
    // meters. The sigma lamp is 11×3, yet its three rows are counted.
    const QList<int> lit = linesOf(meter.grab().toImage(), kLit, c.kind == CMeter::eMtr_Sigma || c.w < c.h);
    EXPECT_EQ(lit.size(), c.litCount) << lit.size();
    // firstLit is checked only where something is expected to be lit.
    if (c.firstLit >= 0 && !lit.isEmpty()) {
        EXPECT_EQ(lit.first(), c.firstLit);
    }
}

// Worked cases for Normal: 1099 and 1184 both fall below the 1185 row, whose offset is 1, so one
// row lights. 4095 falls below 8191, offset 118, so 118 rows light from row 3. A 4095 peak with no
// level lights the three rows 3..5, just under where that bar would end. Gain reduction runs the
// other way: 2375 falls below 2415 (offset 1), and 111−1 = 110 rows light from the top. Effect
// doubles 102 to 204 on a 220-pixel image.
INSTANTIATE_TEST_SUITE_P(
    Levels, MeterPixels,
    ::testing::Values(RenderCase{"NormalSilence", CMeter::eMtr_Normal, 11, 121, 0, 0, -1, 0},
                      RenderCase{"Normal1099", CMeter::eMtr_Normal, 11, 121, 1099, 0, 120, 1},
                      RenderCase{"Normal1184", CMeter::eMtr_Normal, 11, 121, 1184, 0, 120, 1},
                      RenderCase{"Normal1185", CMeter::eMtr_Normal, 11, 121, 1185, 0, 119, 2},
                      RenderCase{"NormalFullScale", CMeter::eMtr_Normal, 11, 121, 4095, 0, 3, 118},
                      RenderCase{"NormalOver", CMeter::eMtr_Normal, 11, 121, 8191, 0, 0, 121},
                      RenderCase{"NormalPeakAtFullScale", CMeter::eMtr_Normal, 11, 121, 0, 4095, 3, 3},
                      RenderCase{"NormalPeakBelowLevel", CMeter::eMtr_Normal, 11, 121, 4095, 1099, 3, 118},
                      RenderCase{"SigmaBelowFullScale", CMeter::eMtr_Sigma, 11, 3, 4094, 0, -1, 0},
                      RenderCase{"SigmaFullScale", CMeter::eMtr_Sigma, 11, 3, 4095, 0, 0, 3},
                      RenderCase{"GainReductionAtRest", CMeter::eMtr_GR, 11, 111, 8191, 0, -1, 0},
                      RenderCase{"GainReduction2375", CMeter::eMtr_GR, 11, 111, 2375, 0, 0, 110},
                      RenderCase{"EffectScaledTwice", CMeter::eMtr_Normal_Eff, 6, 220, 4095, 0, 16, 204},
                      RenderCase{"EffectPeakScaled", CMeter::eMtr_Normal_Eff, 6, 220, 0, 1099, 218, 2},
                      RenderCase{"HorizontalLevelFromTheLeft", CMeter::eMtr_Normal, 121, 11, 1185, 0, 0, 2},
                      RenderCase{"HorizontalScaledByItsWidth", CMeter::eMtr_Normal, 242, 11, 4095, 0, 0, 236},
                      RenderCase{"HorizontalGainReductionAtRest", CMeter::eMtr_GR, 111, 11, 8191, 0, -1, 0}),
    [](const ::testing::TestParamInfo<RenderCase> &info) { return std::string(info.param.what); });

// A held over on the sigma lamp lights only its last three columns, so it can be told from a
// current over (the whole lamp).
TEST(Meter, AHeldOverOnTheSigmaLampLightsOnlyItsRightEnd)
{
    // The held peak at full scale lights only columns 8..10. A current over then lights the whole
    // row. The two states look different, while both come from the same 4095 value.
    CMeter meter;
    meter.setMeterSelector(CMeter::eMtr_Sigma);
    meter.setMeterImage(solid(11, 3, kLit));
    meter.setMeterBgndImage(solid(11, 3, kUnlit));
    const auto held = word(0, 4095);
    meter.process(held.data(), 0, 0);
    const QImage image = meter.grab().toImage();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(image.pixelColor(x, y), x >= 8 ? kLit : kUnlit) << x << "," << y;
    const auto current = word(4095, 4095);
    meter.process(current.data(), 0, 0);
    const QImage over = meter.grab().toImage();
    for (int x = 0; x < 11; ++x)
        EXPECT_EQ(over.pixelColor(x, 1), kLit) << x;
}

// Enum properties written with a value outside their enum (as a form or script may) leave the
// widget as it was.
TEST(GraphEnumProperties, RefuseValuesOutsideTheirEnums)
{
    // Layer's table has 74 rows, so index 73 for 65535 confirms the Layer table is still in use
    // after each refused write. The value 7 is also refused, matching the empty table it gave
    // above.
    CMeter meter;
    meter.setMeterSelector(CMeter::eMtr_Layer);
    for (int v : {-1, 7, 99, 105, 1000}) {
        meter.setProperty("meterSelector", v);
        EXPECT_EQ(meter.meterSelector(), CMeter::eMtr_Layer) << v;
        EXPECT_EQ(meter.meterLevelIndex(65535), 73) << v;
    }
    // The second object of a different class shows that the refusal also applies to CPixmapMeter's
    // subDirection property.
    CPixmapMeter pixmapMeter;
    pixmapMeter.setSubDirection(CPixmapMeter::RowImages);
    for (int v : {-1, 2, 1000}) {
        pixmapMeter.setProperty("subDirection", v);
        EXPECT_EQ(pixmapMeter.subDirection(), CPixmapMeter::RowImages) << v;
    }
}

TEST(Meter, NoMeterImageDrawsNothingNotEvenTheBackground)
{
    // Without a meter image the widget cannot take a size from it, so the size is fixed by hand
    // before painting is checked.
    CMeter meter;
    meter.setFixedSize(4, 8);
    meter.setMeterBgndImage(solid(4, 8, kUnlit));
    const auto data = word(8191);
    meter.process(data.data(), 0, 0);
    EXPECT_TRUE(linesOf(meter.grab().toImage(), kUnlit, true).isEmpty());
}

TEST(Meter, PeakHoldDisabledShowsNoPeak)
{
    // Images are set but no selector is chosen, so the meter uses its default kind. The
    // Normal-sized 121-pixel images match the counts used elsewhere.
    CMeter meter;
    meter.setMeterImage(solid(11, 121, kLit));
    meter.setMeterBgndImage(solid(11, 121, kUnlit));
    meter.setPeakHoldEnabled(false);
    const auto data = word(0, 4095);
    meter.process(data.data(), 0, 0);
    // With hold disabled, a peak-only word lights nothing and leaves the peak index at 0.
    EXPECT_TRUE(linesOf(meter.grab().toImage(), kLit, true).isEmpty());
    EXPECT_EQ(meter.displayedPeakIndex(), 0);
}

TEST(Meter, OffsetKindKeepsTheTableAndTheSameKindChangesNothing)
{
    // Switching to an offset kind keeps the previous kind's table: Layer's last index, 73,
    // remains. After GR, the same holds with GR's 45 rows.
    CMeter meter;
    meter.setMeterSelector(CMeter::eMtr_Layer);
    meter.setMeterSelector(CMeter::eMtr_Normal_Offset);
    EXPECT_EQ(meter.meterLevelIndex(65535), 73);
    meter.setMeterSelector(CMeter::eMtr_GR);
    // Selecting GR alone, with no data, puts the displayed index at 44, GR's last row. That is the
    // rest position that lights nothing on a gain-reduction meter.
    EXPECT_EQ(meter.displayedLevelIndex(), 44);
    meter.setMeterSelector(CMeter::eMtr_GR_Offset);
    EXPECT_EQ(meter.meterLevelIndex(65535), 44);
}

TEST(Meter, OtherOperationsAreIgnored)
{
    // Operations 1..4 are passed the full-over word, yet the displayed index stays at its initial
    // 0.
    CMeter meter;
    meter.setMeterImage(solid(11, 121, kLit));
    const auto data = word(8191);
    for (int op = 1; op <= 4; ++op)
        meter.process(data.data(), op, 0);
    EXPECT_EQ(meter.displayedLevelIndex(), 0);
}

// --- meters bound to the console memory API -------------------------------------------------------

class BoundMeters : public GraphFixture
{
protected:
    // Binds `proxy` by hand to (element, point, channel) and connects it.
    template <class T>
    void bind(T &w, int element, int point, int channel)
    {
        // Order matters: the API and address come first, then the connected flag, and only then
        // connectMemAPI registers the widget.
        w.setMemAPI(m_api);
        w.setMemAPIaddress(short(element), short(point), short(channel));
        w.setConnected(true);
        w.connectMemAPI();
    }
    // Meter data as the console sends them, through the shell's port object (without F0).
    void receive(int kind, int point, int first, const std::vector<int> &levels)
    {
        // The header bytes are followed by the meter kind, the point and the first channel. Each
        // level then follows as two 7-bit bytes, like word(), and 0xF7 closes the message.
        std::vector<std::uint8_t> m{0x43, 0x10, 0x3E, 0x0F, 0x21, std::uint8_t(kind), std::uint8_t(point),
                                    std::uint8_t(first)};
        for (int level : levels) {
            m.push_back(std::uint8_t((level >> 7) & 0x7F));
            m.push_back(std::uint8_t(level & 0x7F));
        }
        m.push_back(0xF7);
        // The message goes through the fixture's port, so it takes the same path as console input
        // rather than calling process() directly.
        m_port.read(int(m.size()), m.data(), true, false);
    }
};

TEST_F(BoundMeters, ARealDeliveryLightsTheMeter)
{
    // The console must be online for the delivery to reach the meter.
    goOnline();
    CMeter meter;
    meter.setMeterImage(solid(11, 121, kLit));
    meter.setMeterBgndImage(solid(11, 121, kUnlit));
    bind(meter, Lib::kMeterStereoRaw, 2, 3);
    std::vector<int> levels(4, 0);
    // With first channel 0, index 3 lands on channel 3, the channel the meter is bound to. 4095
    // should give index 62 and 118 lit rows, as in NormalFullScale.
    levels[3] = 4095;
    receive(3, 2, 0, levels);
    // Delivery is asynchronous, so the case waits for the displayed index instead of checking at
    // once.
    ASSERT_TRUE(waitFor([&] { return meter.displayedLevelIndex() == 62; }));
    EXPECT_EQ(linesOf(meter.grab().toImage(), kLit, true).size(), 118);
    // Unbinds before the meter goes out of scope.
    meter.disconnectMemAPI();
}

TEST_F(BoundMeters, AnOffThreadDeliveryGivesOneRefresh)
{
    // The address is set but the meter is never connected, so only the direct process() calls
    // below deliver data.
    CMeter meter;
    meter.setMeterImage(solid(11, 121, kLit));
    meter.setMeterBgndImage(solid(11, 121, kUnlit));
    meter.setMemAPI(m_api);
    meter.setMemAPIaddress(short(Lib::kMeterStereoRaw), 2, 3);
    meter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    settle();
    PaintCounter paints(&meter);
    // Two identical deliveries from a worker thread must not change what is shown until the GUI
    // thread runs. They must then produce exactly one repaint between them.
    std::thread worker([&] {
        const auto data = word(4095);
        meter.process(data.data(), 0, 0);
        meter.process(data.data(), 0, 0);
    });
    worker.join();
    EXPECT_EQ(meter.displayedLevelIndex(), 0) << "nothing is shown off the GUI thread";
    ASSERT_TRUE(waitFor([&] { return meter.displayedLevelIndex() == 62; }));
    settle();
    EXPECT_EQ(paints.count, 1);
    EXPECT_EQ(linesOf(meter.grab().toImage(), kLit, true).size(), 118);
}

TEST_F(BoundMeters, AnUnchangedDeliveryDoesNotRepaint)
{
    // A level of 2000 is delivered once and allowed to settle. Paints are counted only for the
    // repeat of the same word.
    CMeter meter;
    meter.setMeterImage(solid(11, 121, kLit));
    meter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    const auto data = word(2000, 0);
    meter.process(data.data(), 0, 0);
    settle();
    PaintCounter paints(&meter);
    meter.process(data.data(), 0, 0);
    settle();
    EXPECT_EQ(paints.count, 0);
}

// A meter covers its rectangle: a changed level repaints the meter alone, not the strip behind it,
// whether it draws a background image or its palette's background.
class MeterInAStrip : public GraphFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P(MeterInAStrip, AChangedLevelRepaintsTheMeterAlone)
{
    // The strip is larger than the meter and the meter is offset inside it, so any repaint
    // spilling outside the meter would show up as a strip paint.
    QWidget strip;
    strip.resize(21, 137);
    auto *meter = new CMeter(&strip);
    meter->move(5, 6);
    meter->setMeterImage(solid(11, 121, kLit));
    // The parameter chooses between a background image and the palette background. Both must keep
    // the strip unpainted.
    if (GetParam())
        meter->setMeterBgndImage(solid(11, 121, kUnlit));
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    settle();
    PaintCounter stripPaints(&strip);
    PaintCounter meterPaints(meter);
    // Three different levels give one meter paint each. The last, 2000, falls below the 2001 row,
    // whose offset is 11, hence 11 lit rows.
    for (int level : {4095, 0, 2000}) {
        const auto data = word(level);
        meter->process(data.data(), 0, 0);
        settle();
    }
    EXPECT_EQ(meterPaints.count, 3);
    EXPECT_EQ(stripPaints.count, 0);
    EXPECT_EQ(linesOf(meter->grab().toImage(), kLit, true).size(), 11);
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, MeterInAStrip, ::testing::Bool());

// A change draws over the meter's picture in place; a copy handed out earlier keeps its look, and a
// meter given an image of another size gets a picture of its new size.
TEST(Meter, AChangeLeavesEarlierPictureCopiesAndFollowsTheSize)
{
    // erasePixmap() is taken at full scale and kept while the meter is then driven to silence. The
    // kept copy must still show 118 lit rows.
    CMeter meter;
    meter.setMeterImage(solid(11, 121, kLit));
    meter.setMeterBgndImage(solid(11, 121, kUnlit));
    const auto full = word(4095);
    meter.process(full.data(), 0, 0);
    const QPixmap before = meter.erasePixmap();
    const auto silence = word(0);
    meter.process(silence.data(), 0, 0);
    EXPECT_EQ(linesOf(before.toImage(), kLit, true).size(), 118);
    EXPECT_TRUE(linesOf(meter.erasePixmap().toImage(), kLit, true).isEmpty());

    // A 60-pixel image resizes the meter's picture. Full scale then gives 118×60/121 ≈ 58.5, shown
    // as 58 rows.
    meter.setMeterImage(solid(11, 60, kLit));
    meter.setMeterBgndImage(solid(11, 60, kUnlit));
    meter.process(full.data(), 0, 0);
    EXPECT_EQ(meter.erasePixmap().deviceIndependentSize().toSize(), QSize(11, 60));
    EXPECT_EQ(linesOf(meter.grab().toImage(), kLit, true).size(), 58);
}

TEST_F(BoundMeters, GoingOfflineResetsOnceAndOnlineOnlyRecords)
{
    CMeter meter;
    meter.setMeterImage(solid(11, 121, kLit));
    const auto data = word(4095);
    // A repeated online report leaves the level alone. The first offline report resets it to 0; a
    // second offline report after new data does not.
    meter.onlineChange(true);
    meter.process(data.data(), 0, 0);
    meter.onlineChange(true);
    EXPECT_EQ(meter.displayedLevelIndex(), 62);
    meter.onlineChange(false);
    EXPECT_EQ(meter.displayedLevelIndex(), 0);
    meter.process(data.data(), 0, 0);
    meter.onlineChange(false);
    EXPECT_EQ(meter.displayedLevelIndex(), 62);
}

// A meter that keeps the online reports it hears.
template <class Meter>
class Hearing : public Meter
{
public:
    // Records the report before passing it to the meter's own handling, so the list shows every
    // call the meter received, not only those that changed its state.
    void onlineChange(bool online) override
    {
        heard.append(online);
        Meter::onlineChange(online);
    }
    QList<bool> heard;
};

// The console reports offline again at every watchdog period while it stays silent. A bound meter
// hears a state once: a repeat reaches no meter and repaints none, a change reaches every one, and
// a meter bound afresh (or again) hears the next report whatever it is.
TEST_F(BoundMeters, AnOnlineStateReachesEachMeterOnceAndEveryChangeReachesAll)
{
    // side stands for the console's side of the API. consoleNotResponding() raises the offline
    // report that the bound meters receive.
    MirelIMemAPIQObject &side = *console().qobject();
    Hearing<CMeter> level;
    level.setMeterImage(solid(11, 121, kLit));
    Hearing<CPixmapMeter> strip;
    // The strip meter gets a valid step count and bounds so that it can be bound like the level
    // meter.
    strip.setnSubImages(4);
    strip.setBoundList(QStringLiteral("400;800;C00"));
    bind(level, Lib::kMeterStereoRaw, 2, 3);
    bind(strip, Lib::kMeterStereoRaw, 2, 2);
    // Three identical offline reports reach each meter once.
    for (int i = 0; i < 3; ++i)
        side.consoleNotResponding();
    EXPECT_EQ(level.heard, QList<bool>{false});
    EXPECT_EQ(strip.heard, QList<bool>{false});
    // Going online twice is heard once. The following offline report is a change, so each meter
    // now holds false, true, false.
    goOnline();
    goOnline();
    side.consoleNotResponding();
    EXPECT_EQ(level.heard, (QList<bool>{false, true, false}));
    EXPECT_EQ(strip.heard, (QList<bool>{false, true, false}));

    Hearing<CMeter> late;
    // A newly bound meter, and one that reconnects, hears the next report even though the state
    // has not changed. The strip, which did not reconnect, still holds three reports.
    bind(late, Lib::kMeterStereoRaw, 2, 1);
    level.connectMemAPI();
    side.consoleNotResponding();
    EXPECT_EQ(late.heard, QList<bool>{false});
    EXPECT_EQ(level.heard, (QList<bool>{false, true, false, false}));
    EXPECT_EQ(strip.heard.size(), 3);

    // Gone or disconnected meters hear nothing; the others still do.
    auto *gone = new Hearing<CMeter>;
    // The meter is bound and then deleted while still bound. The online report below must still
    // reach the remaining meters without touching it.
    bind(*gone, Lib::kMeterStereoRaw, 2, 0);
    delete gone;
    strip.disconnectMemAPI();
    // The disconnected strip misses this report, while the late meter still gets it.
    goOnline();
    EXPECT_EQ(strip.heard.size(), 3);
    EXPECT_EQ(late.heard, (QList<bool>{false, true}));

    level.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&level));
    // The first offline report after going online is a change. The two repeats after the paint
    // counter starts must neither reach the meter nor repaint it. level's six reports are false,
    // true, false, false, true, false.
    side.consoleNotResponding();
    settle();
    PaintCounter paints(&level);
    side.consoleNotResponding();
    side.consoleNotResponding();
    settle();
    EXPECT_EQ(paints.count, 0);
    EXPECT_EQ(level.heard.size(), 6);
    level.disconnectMemAPI();
    late.disconnectMemAPI();
}

// --- threshold lamp -------------------------------------------------------------------------------

QPixmap frames(int n, QSize cell)
{
    // Builds a vertical strip of n cells. Frame i is painted with green 20·i+5, so the frame on
    // screen can be read back from one pixel.
    QImage image(cell.width(), cell.height() * n, QImage::Format_ARGB32);
    for (int i = 0; i < n; ++i)
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
                image.setPixelColor(x, i * cell.height() + y, QColor(10, 20 * i + 5, 200));
    return QPixmap::fromImage(image);
}

// Reverses frames(): green 65 gives (65−5)/20 = 3. Decoding stays exact while 20·i+5 fits in a
// colour byte.
int frameShown(QWidget &w) { return (w.grab().toImage().pixelColor(1, 1).green() - 5) / 20; }

class Lamps : public BoundMeters
{
protected:
    void SetUp() override
    {
        BoundMeters::SetUp();
        // Seven 8×6 frames. The lamp is fixed to one cell, so only the current frame is visible.
        lamp.setCombinedImage(frames(7, QSize(8, 6)));
        lamp.setFixedSize(8, 6);
        // The lamp follows the gate-on state and the gate threshold of the input gate by name.
        lamp.setStateNamedAddress(QStringLiteral("FEkInputGate/kGateOn"));
        lamp.setThresholdNamedAddress(QStringLiteral("FEkInputGate/kGateThreshold"));
    }
    void deliver(int level)
    {
        // Feeds the lamp a level with no peak, through the same operation-0 path as the level
        // meter.
        const auto data = word(level);
        lamp.process(data.data(), 0, 0);
    }
    // One lamp per case, set up in SetUp before any binding.
    CThresholdMeter lamp;
};

struct LampCase
{
    int level;
    int frame;
};

class LampTable6 : public Lamps, public ::testing::WithParamInterface<LampCase>
{
};

TEST_P(LampTable6, ShowsTheFrameOfTheLevel)
{
    // The gate is switched on for channel 5 (the next line), and the case waits until the lamp has
    // read that state, before any level is delivered.
    goOnline();
    set(Lib::kInputGate, Lib::P_kInputGate::kGateOn, 5, 1);
    lamp.setnSubImages(7);
    // With table 6, lower levels give higher frames: 8191 and 4095 show frame 0, 3946 frame 1,
    // 3945 frame 2, and silence frame 6.
    lamp.setMeterThresholdTableId(6);
    bind(lamp, Lib::kMeterInputRaw, 14, 5);
    ASSERT_TRUE(waitFor([&] { return lamp.state() == 1; }));
    ASSERT_TRUE(lamp.isOnline());
    deliver(GetParam().level);
    EXPECT_EQ(lamp.currentImage(), GetParam().frame);
    EXPECT_EQ(frameShown(lamp), GetParam().frame);
    lamp.disconnectMemAPI();
}

INSTANTIATE_TEST_SUITE_P(Levels, LampTable6,
                         ::testing::Values(LampCase{8191, 0}, LampCase{4095, 0}, LampCase{3946, 1}, LampCase{3945, 2},
                                           LampCase{3840, 2}, LampCase{2819, 5}, LampCase{0, 6}));

TEST_F(Lamps, ASingleThresholdGivesFrameOneBelowAndTwoFromIt)
{
    // A single threshold with three frames. Frame 0 while offline; once online with the gate on,
    // frame 1 below the threshold and frame 2 from it.
    lamp.setnSubImages(3);
    lamp.setThresholdLevel(4095);
    bind(lamp, Lib::kMeterInputRaw, 14, 5);
    deliver(4095);
    // The lamp is bound but the console is not yet online, so even a level at the threshold shows
    // frame 0.
    EXPECT_EQ(lamp.currentImage(), 0) << "offline";
    goOnline();
    settle();
    set(Lib::kInputGate, Lib::P_kInputGate::kGateOn, 5, 1);
    ASSERT_TRUE(waitFor([&] { return lamp.state() == 1; }));
    deliver(4094);
    EXPECT_EQ(lamp.currentImage(), 1);
    deliver(4095);
    EXPECT_EQ(lamp.currentImage(), 2);
    // Raising the threshold has no effect until triggerUpdate() recomputes the frame from the last
    // level, 4095, which is now below the threshold.
    lamp.setThresholdLevel(5000);
    lamp.triggerUpdate();
    EXPECT_EQ(lamp.currentImage(), 1);
    lamp.onlineChange(false);
    EXPECT_EQ(lamp.currentImage(), 0);
    // Coming back online restores the level to 0, not the last level, so the lamp shows frame 1
    // below any positive threshold.
    lamp.onlineChange(true);
    EXPECT_EQ(lamp.currentImage(), 1) << "level 0 until meter data arrive";
    lamp.disconnectMemAPI();
}

TEST_F(Lamps, AFrameBeyondTheImageIsIgnored)
{
    lamp.setnSubImages(3);
    // With three frames, 3 is out of range and is ignored; the lamp keeps frame 2.
    lamp.setCurrentImage(2);
    lamp.setCurrentImage(3);
    EXPECT_EQ(lamp.currentImage(), 2);
}

TEST_F(Lamps, AnOffThreadDeliveryGivesOneRefresh)
{
    goOnline();
    lamp.setnSubImages(3);
    lamp.setThresholdLevel(4095);
    lamp.setMemAPI(m_api);
    lamp.setMemAPIaddress(short(Lib::kMeterInputRaw), 14, 5);
    // Online state and gate state are set directly, without console traffic. The lamp therefore
    // needs only a level to reach frame 2.
    lamp.onlineChange(true);
    lamp.changeState(1);
    lamp.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lamp));
    settle();
    PaintCounter paints(&lamp);
    // Two identical deliveries from another thread should give a single repaint once the GUI
    // thread picks them up.
    std::thread worker([&] {
        deliver(4095);
        deliver(4095);
    });
    worker.join();
    ASSERT_TRUE(waitFor([&] { return lamp.currentImage() == 2; }));
    settle();
    EXPECT_EQ(paints.count, 1);
}

// --- film-strip meter -----------------------------------------------------------------------------

TEST(PixmapMeter, BoundListStepsAndTheUnsearchedLastEntry)
{
    CPixmapMeter meter;
    // Entries are hexadecimal. The blank entry takes no slot, so the fourth slot holds 0 rather
    // than FFF, which lies beyond the four steps.
    meter.setBoundList(QStringLiteral(" 400; ;800;C00;ZZ;FFF"));
    meter.setnSubImages(4);
    meter.setupMeterTable();
    ASSERT_EQ(meter.boundTable(), (std::vector<std::uint16_t>{0x400, 0x800, 0xC00, 0}));
    // Only nSubImages−1 bounds are searched. The step is the number of searched bounds at or below
    // the level, so 0x3FF gives 0, 0xBFF gives 2, and anything from 0xC00 up, even 0xFFFF, gives
    // 3.
    EXPECT_EQ(meter.searchCount(), 3);
    EXPECT_EQ(meter.stepOf(0x3FF), 0);
    EXPECT_EQ(meter.stepOf(0x400), 1);
    EXPECT_EQ(meter.stepOf(0xBFF), 2);
    EXPECT_EQ(meter.stepOf(0xC00), 3);
    EXPECT_EQ(meter.stepOf(0xFFFF), 3);
}

TEST(PixmapMeter, ListSetBeforeTheCountIsRebuiltAndExtraEntriesIgnored)
{
    CPixmapMeter meter;
    // The list is set before the count, and each later count rebuilds the table from the same
    // text. Two steps keep the first two bounds; five steps pad the missing ones with 0xFFFF.
    meter.setBoundList(QStringLiteral("400;800;C00"));
    meter.setnSubImages(2);
    EXPECT_EQ(meter.boundTable(), (std::vector<std::uint16_t>{0x400, 0x800}));
    meter.setnSubImages(5);
    EXPECT_EQ(meter.boundTable(), (std::vector<std::uint16_t>{0x400, 0x800, 0xC00, 0xFFFF, 0xFFFF}));
}

QPixmap grid(int columns, int rows, QSize cell)
{
    // Cell (column c, row r) is painted with red 40·c+10 and green 4·r, so a pixel tells both the
    // column and the row it came from.
    QImage image(columns * cell.width(), rows * cell.height(), QImage::Format_ARGB32);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            for (int y = 0; y < cell.height(); ++y)
                for (int x = 0; x < cell.width(); ++x)
                    image.setPixelColor(c * cell.width() + x, r * cell.height() + y, QColor(40 * c + 10, 4 * r, 200));
    return QPixmap::fromImage(image);
}

TEST(PixmapMeter, ShowsTheFrameOfStepAndCategory)
{
    CPixmapMeter meter;
    meter.setCombinedImage(grid(2, 18, QSize(20, 10)));
    // 18 steps down the columns and 2 categories across, so the meter takes the size of one 20×10
    // cell.
    meter.setnSubImages(18);
    meter.setnImageCategories(2);
    EXPECT_EQ(meter.size(), QSize(20, 10));
    meter.setBoundList(QStringLiteral("100;200;300;400;500;600;700;800;900;A00;B00;C00;D00;E00;F00;FF0;FFE"));
    meter.setupMeterTable();
    // Category 1 selects column 1 (red 50). 0x500 reaches five bounds, so step 5 selects row 5
    // (green 20).
    meter.setCurrentImage(1);
    const auto data = word(0x500);
    meter.process(data.data(), 0, 0);
    EXPECT_EQ(meter.displayedStep(), 5);
    EXPECT_EQ(meter.grab().toImage().pixelColor(3, 3), QColor(50, 20, 200));
}

// A meter that has received no level yet shows its rest frame (step 0), shown or not, not an
// empty face.
TEST(PixmapMeter, ANewMeterShowsItsRestFrame)
{
    CPixmapMeter meter;
    // A new meter with no level shows category 0, step 0 (red 10, green 0), both before and after
    // it is shown.
    meter.setCombinedImage(grid(1, 3, QSize(20, 10)));
    meter.setnSubImages(3);
    EXPECT_EQ(meter.grab().toImage().pixelColor(3, 3), QColor(10, 0, 200));
    meter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    EXPECT_EQ(meter.grab().toImage().pixelColor(3, 3), QColor(10, 0, 200));
}

TEST(PixmapMeter, RowImagesRunTheStepsAlongTheRow)
{
    CPixmapMeter meter;
    // RowImages swaps the axes: steps run across the columns and categories down the rows.
    meter.setSubDirection(CPixmapMeter::RowImages);
    meter.setCombinedImage(grid(4, 3, QSize(5, 7)));
    meter.setnSubImages(4);
    meter.setnImageCategories(3);
    EXPECT_EQ(meter.size(), QSize(5, 7));
    meter.setBoundList(QStringLiteral("400;800;C00"));
    meter.setupMeterTable();
    // Category 2 gives row 2 (green 8). 0x900 passes 0x400 and 0x800 but not 0xC00, so step 2
    // gives column 2 (red 90).
    meter.setCurrentImage(2);
    const auto data = word(0x900);
    meter.process(data.data(), 0, 0);
    EXPECT_EQ(meter.grab().toImage().pixelColor(1, 1), QColor(90, 8, 200));
}

// Categories are bounded by the category count, not by the steps.
struct CategoryCase
{
    int steps;
    int categories;
    int asked;
    int shown;
};

class PixmapMeterCategories : public ::testing::TestWithParam<CategoryCase>
{
};

TEST_P(PixmapMeterCategories, AreBoundedByTheCategoryCount)
{
    const CategoryCase &c = GetParam();
    CPixmapMeter meter;
    meter.setnSubImages(c.steps);
    meter.setnImageCategories(c.categories);
    // Requests from 0 up to categories−1 are kept even when that exceeds the step count, as with
    // three steps and category 3. Requests outside that range leave a new meter at 0.
    meter.setCurrentImage(c.asked);
    EXPECT_EQ(meter.currentImage(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Bounds, PixmapMeterCategories,
                         ::testing::Values(CategoryCase{18, 4, 2, 2}, CategoryCase{18, 4, 18, 0},
                                           CategoryCase{18, 4, 5, 0}, CategoryCase{3, 4, 3, 3},
                                           CategoryCase{3, 4, -1, 0}));

TEST_F(BoundMeters, PixmapMeterTakesAConsoleTableUpToItsSteps)
{
    CPixmapMeter meter;
    meter.setnSubImages(18);
    // Table 1 comes from the console when the meter is bound. With 18 steps, 17 bounds are
    // searched.
    meter.setMeterTableId(1);
    bind(meter, Lib::kMeterStereoRaw, 2, 3);
    EXPECT_EQ(meter.searchCount(), 17);
    meter.setnSubImages(100);
    // Reconnecting with 100 steps fetches the table again. The search count stops at 98 instead of
    // 99, so the console table, not the step count, now limits it.
    meter.connectMemAPI();
    EXPECT_EQ(meter.searchCount(), 98);
    meter.disconnectMemAPI();
}

TEST_F(BoundMeters, PixmapMeterResetsOnEitherOnlineChange)
{
    CPixmapMeter meter;
    meter.setnSubImages(4);
    meter.setBoundList(QStringLiteral("400;800;C00"));
    meter.setupMeterTable();
    const auto data = word(0x900);
    // 0x900 is step 2. Unlike CMeter, which resets only on going offline, this meter drops back to
    // step 0 on an online report as well as an offline one.
    meter.process(data.data(), 0, 0);
    EXPECT_EQ(meter.displayedStep(), 2);
    meter.onlineChange(true);
    EXPECT_EQ(meter.displayedStep(), 0);
    meter.process(data.data(), 0, 0);
    meter.onlineChange(false);
    EXPECT_EQ(meter.displayedStep(), 0);
}

TEST_F(BoundMeters, PixmapMeterOffThreadDeliveryGivesOneRefresh)
{
    CPixmapMeter meter;
    meter.setCombinedImage(grid(1, 4, QSize(6, 6)));
    meter.setnSubImages(4);
    meter.setBoundList(QStringLiteral("400;800;C00"));
    meter.setMemAPI(m_api);
    meter.setMemAPIaddress(short(Lib::kMeterStereoRaw), 2, 3);
    meter.setupMeterTable();
    meter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    settle();
    PaintCounter paints(&meter);
    // As with the other meters, two identical off-thread deliveries must coalesce into one repaint
    // showing step 2.
    std::thread worker([&] {
        const auto data = word(0x900);
        meter.process(data.data(), 0, 0);
        meter.process(data.data(), 0, 0);
    });
    worker.join();
    ASSERT_TRUE(waitFor([&] { return meter.displayedStep() == 2; }));
    settle();
    EXPECT_EQ(paints.count, 1);
}

} // namespace
