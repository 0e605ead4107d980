// The vintage-equaliser response graph bound to the console memory API: scales, zoom, sampling rate, drags, copy and paste.
#include "common/testpaths.h"
#include "../controls/controlfixture.h"

#include "widgets/graphs/cveq.h"
#include "widgets/graphs/cveqgraph.h"
#include "console/memapi/syncutil.h"

#include <QtCore/QDir>
#include <QtTest/QTest>

#include <memory>

using namespace controltest;

namespace {

constexpr short kEffect = Lib::kEffect;
constexpr short kType = Lib::P_kEffect::kEffectType;
constexpr int kEqualiserType = 56; // the vintage equaliser among the effect types
constexpr short kBand2Freq = 16;
constexpr short kBand2Level = 17;

class VEQGraphTest : public ControlFixture
{
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(520, 190);
        graph = new CVEQGraph(window.get(), "VEQGraphBG");
        graph->setGeometry(0, 0, 520, 190);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        ControlFixture::TearDown();
    }
    // The unit becomes a vintage equaliser; then the graph is bound to its effect element.
    void bind(int unit)
    {
        ASSERT_EQ(set(kEffect, kType, short(unit), kEqualiserType), S_OK);
        graph->setNamedAddress(QStringLiteral("FEkEffect"));
        ASSERT_EQ(api().MAPI_assignServer(window.get(), unit), S_OK);
        QCoreApplication::processEvents();
        ASSERT_EQ(graph->channel, unit);
    }
    // Waits until the model shows what memory holds (the worker's notification ran).
    bool settles(short param, int unit)
    {
        return waitFor([&] {
            QCoreApplication::processEvents();
            const VEQParam *c = graph->converter(param - CVEQGraph::kFirstParam);
            return c != nullptr; // converters exist once bound
        });
    }
    QPoint pointerOf(short band) const
    {
        const QRect r = graph->graphRect();
        const short w1 = short(r.width());
        const short h1 = short(r.height());
        return r.topLeft()
               + QPoint(CVEQGraph::FreqToBin(graph->model().GetEqFreqValue(band), graph->lowestFrequency(),
                                             graph->highestFrequency(), w1),
                        CVEQGraph::LevToBin(graph->model().GetEqLevValue(band), graph->topLevel(),
                                            graph->bottomLevel(), h1));
    }
    void refresh() { graph->process(nullptr, TMemProxyBasic::kRefresh, 0); }

    std::unique_ptr<QWidget> window;
    CVEQGraph *graph = nullptr;
};

// --- scales and zoom ----------------------------------------------------------------------------------

TEST(VEQGraphScale, LevelLabelsAtEighteenDecibelsAreWholeNumbers)
{
    CVEQGraph graph;
    EXPECT_EQ(graph.levelLabels(),
              QStringList({"+18", "+14", "+9", "+5", "0dB", "-5", "-9", "-14", "-18"}));
    graph.doZoomIn();
    EXPECT_EQ(graph.levelLabels().first(), u"+9.0"_qs);
    EXPECT_EQ(graph.levelLabels().at(4), u"0dB"_qs);
    EXPECT_EQ(graph.levelLabels().last(), u"-9.0"_qs);
}

struct ZoomCase
{
    const char *name;
    int ins;
    int outs;
    double top;
};

void PrintTo(const ZoomCase &c, std::ostream *os) { *os << c.name; }

class VEQGraphZoom : public ::testing::TestWithParam<ZoomCase>
{
};

TEST_P(VEQGraphZoom, TheLevelRangeHalvesOrDoublesWithinItsLimits)
{
    const ZoomCase &c = GetParam();
    CVEQGraph graph;
    for (int i = 0; i < c.ins; ++i)
        graph.doZoomIn();
    for (int i = 0; i < c.outs; ++i)
        graph.doZoomOut();
    EXPECT_DOUBLE_EQ(graph.topLevel(), c.top);
    EXPECT_DOUBLE_EQ(graph.bottomLevel(), -c.top);
}

INSTANTIATE_TEST_SUITE_P(Steps, VEQGraphZoom,
                         ::testing::Values(ZoomCase{"in1", 1, 0, 9.0}, ZoomCase{"in2", 2, 0, 4.5},
                                           ZoomCase{"in3", 3, 0, 2.25}, ZoomCase{"in4", 4, 0, 1.125},
                                           ZoomCase{"in5_stops", 5, 0, 1.125}, ZoomCase{"out1", 0, 1, 36.0},
                                           ZoomCase{"out2", 0, 2, 72.0}, ZoomCase{"out3_stops", 0, 3, 72.0},
                                           ZoomCase{"in4_out2", 4, 2, 4.5}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(VEQGraphScale, TheFrequencyAxisEndsAtTwentyKilohertzAtTheStart)
{
    CVEQGraph graph;
    EXPECT_EQ(graph.frequencyLabels(),
              QStringList({"20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"}));
}

TEST(VEQGraphTags, BandsMapToTheirModelParameters)
{
    EXPECT_EQ(CVEQGraph::GetFreqTag(1), 6);
    EXPECT_EQ(CVEQGraph::GetLevTag(6), 25);
    EXPECT_EQ(CVEQGraph::GetQTag(3), 13);
    EXPECT_EQ(CVEQGraph::GetQTag(1), -1);
    EXPECT_EQ(CVEQGraph::GetFreqTag(0), -1);
    EXPECT_EQ(CVEQGraph::GetLevTag(7), -1);
}

// --- converter slots ---------------------------------------------------------------------------------

TEST(VEQGraphConverters, AnIndexWithoutConverterShiftsNoOther)
{
    VEQConverterSlots made;
    const VEQParamRow broken{0.0f, 1.0f, 99}; // a kind that makes no converter
    // Memory index 4 (band-2 Q, effect 9) gets no converter; every index has range (i, i + 100).
    buildVEQConverters(
        made, [&](int e) { return e == 9 ? &broken : veqParamRow(e); },
        [](int i, int &lo, int &hi) {
            lo = i;
            hi = i + 100;
        });
    EXPECT_EQ(made[4], nullptr);
    for (int i = 0; i < kVEQMemoryCount; ++i) {
        if (i == 4)
            continue;
        ASSERT_NE(made[std::size_t(i)], nullptr) << i;
        EXPECT_EQ(made[std::size_t(i)]->memMin(), i) << i;
    }
    // Band-2 frequency keeps its table converter in its own slot.
    EXPECT_NE(dynamic_cast<FreqTblVEQParam *>(made[5].get()), nullptr);
    EXPECT_NE(dynamic_cast<LinearVEQParam *>(made[6].get()), nullptr);
}

// --- bound to the console memory API ------------------------------------------------------------------

constexpr short kBand1Type = 11;
constexpr short kBand1Freq = 12;
constexpr short kBand1Level = 13;
constexpr short kBand1Switch = 14;
constexpr short kBand2Q = 15;
constexpr short kBand2Switch = 18;
constexpr short kFs = Lib::P_kBackupCurrentFs::kCurrentFs;

// Unit `unit` with bands 2 to 5 switched on at 0 dB (memory 180) and 1 kHz (table entry 72).
class BoundVEQGraph : public VEQGraphTest
{
protected:
    void giveBands(int unit)
    {
        for (int b = 1; b <= 4; ++b) {
            ASSERT_EQ(set(kEffect, short(kBand2Freq + 4 * (b - 1)), short(unit), 72), S_OK);
            ASSERT_EQ(set(kEffect, short(kBand2Level + 4 * (b - 1)), short(unit), 180), S_OK);
            ASSERT_EQ(set(kEffect, short(kBand2Switch + 4 * (b - 1)), short(unit), 1), S_OK);
        }
    }
    // Lets the worker's notifications reach the graph until `done`.
    template <typename Pred>
    bool until(Pred done)
    {
        return waitFor(done);
    }
    // The parameter change of unit 0 that the port receives (without its F0).
    QByteArray change(short p, int v)
    {
        std::uint8_t bytes[64];
        const std::uint8_t device = std::uint8_t(m_port.written.first().at(1) & 0x0F);
        const int n = NS_SyncUtil::buildParamChange(bytes, device, kEffect, p, 0, v);
        return QByteArray(reinterpret_cast<const char *>(bytes + 1), n - 1);
    }
    // Every change of parameter p sent since `from` carries a value of its memory range.
    bool sentWithinRange(qsizetype from, short p)
    {
        const QByteArray address = change(p, 0).chopped(6);
        const int lo = minimum(kEffect, p, 0);
        const int hi = maximum(kEffect, p, 0);
        for (const QByteArray &m : m_port.written.mid(from)) {
            if (!m.startsWith(address))
                continue;
            bool inRange = false;
            for (int v = lo; v <= hi && !inRange; ++v)
                inRange = m == change(p, v);
            if (!inRange)
                return false;
        }
        return true;
    }
    bool bandShown(const CVEQGraph &g, short band, double freq)
    {
        return g.model().GetEqSwValue(band) > 0 && std::abs(g.model().GetEqFreqValue(band) - freq) < 1.0;
    }
};

TEST_F(BoundVEQGraph, ARefreshCopiesMemoryIntoTheModel)
{
    bind(0);
    giveBands(0);
    ASSERT_TRUE(until([&] { return bandShown(*graph, 5, 1000.0); }));
    EXPECT_NEAR(graph->model().GetEqLevValue(3), 0.0, 1e-6);
    EXPECT_EQ(graph->model().GetEqSwValue(1), 0);
}

// The sampling rate reaches the axis, and every band frequency is written away and back so that
// the console receives it again; a frequency at its minimum goes up and back, never below.
TEST_F(BoundVEQGraph, ASamplingRateChangeExtendsTheAxisAndResendsTheSixFrequencies)
{
    bind(0);
    giveBands(0);
    ASSERT_EQ(set(kEffect, kBand1Freq, 0, 5), S_OK); // band 1 above its minimum; the others …
    ASSERT_EQ(set(kEffect, 32, 0, 0), S_OK);           // … band 6 at it
    ASSERT_TRUE(until([&] { return bandShown(*graph, 2, 1000.0); }));
    // Each write of a band frequency goes to the console as one parameter change.
    ASSERT_TRUE(until([&] { return !m_port.written.isEmpty(); }));
    const qsizetype before = m_port.written.size();
    graph->handle_sampleFreqChange(0);
    EXPECT_TRUE(until([&] { return m_port.written.size() >= before + 12; })) << m_port.written.size() - before;
    for (short p : CVEQGraph::kFreqParams)
        EXPECT_EQ(value(kEffect, p, 0), p == kBand1Freq ? 5 : (p == 32 ? 0 : 72)) << "parameter " << p;
    // Band 6 at its minimum went up and back: the console never saw -1.
    const QList<QByteArray> sent = m_port.written.mid(before);
    EXPECT_TRUE(sent.contains(change(32, 1)));
    EXPECT_TRUE(sent.contains(change(32, 0)));
    EXPECT_FALSE(sent.contains(change(32, -1)));
    EXPECT_TRUE(sentWithinRange(before, 32));
    EXPECT_TRUE(sent.contains(change(kBand1Freq, 4)));

    ASSERT_EQ(set(Lib::kBackupCurrentFs, kFs, 0, 3), S_OK); // 96 kHz
    ASSERT_TRUE(until([&] { return graph->highestFrequency() == 40000.0; }));
    EXPECT_EQ(graph->frequencyLabels().last(), u"40k"_qs);
    EXPECT_DOUBLE_EQ(graph->model().sampleRate(), 96000.0);
    for (short p : CVEQGraph::kFreqParams)
        EXPECT_EQ(value(kEffect, p, 0), p == kBand1Freq ? 5 : (p == 32 ? 0 : 72)) << "parameter " << p;

    ASSERT_EQ(set(Lib::kBackupCurrentFs, kFs, 0, 1), S_OK); // 48 kHz
    ASSERT_TRUE(until([&] { return graph->highestFrequency() == 20000.0; }));
    EXPECT_EQ(graph->frequencyLabels().last(), u"20k"_qs);
}

TEST_F(BoundVEQGraph, DraggingAPointerWritesLevelAndFrequencyWithinTheMemoryRange)
{
    bind(0);
    giveBands(0);
    ASSERT_EQ(set(kEffect, 20, 0, 112), S_OK); // band 3 at 10 kHz, away from band 2
    ASSERT_EQ(set(kEffect, 24, 0, 32), S_OK);  // band 4 at 100 Hz
    ASSERT_EQ(set(kEffect, 28, 0, 12), S_OK);  // band 5 at 25 Hz
    ASSERT_TRUE(until([&] { return bandShown(*graph, 3, 10000.0); }));
    ASSERT_TRUE(until([&] { return !m_port.written.isEmpty(); }));
    const qsizetype before = m_port.written.size();
    const QPoint at = pointerOf(2);
    QTest::mousePress(graph, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(graph->selectedBand(), 2);
    QTest::mouseMove(graph, at + QPoint(0, -10));
    EXPECT_GT(value(kEffect, kBand2Level, 0), 180);
    EXPECT_EQ(value(kEffect, kBand2Freq, 0), 72);
    // Far below the axis and far right: the nearest values the memory holds.
    QTest::mouseMove(graph, at + QPoint(400, 600));
    EXPECT_EQ(value(kEffect, kBand2Level, 0), minimum(kEffect, kBand2Level, 0));
    EXPECT_GT(value(kEffect, kBand2Freq, 0), 112);
    EXPECT_LE(value(kEffect, kBand2Freq, 0), maximum(kEffect, kBand2Freq, 0));
    QTest::mouseMove(graph, at + QPoint(0, -600));
    EXPECT_EQ(value(kEffect, kBand2Level, 0), maximum(kEffect, kBand2Level, 0));
    QTest::mouseRelease(graph, Qt::LeftButton, Qt::NoModifier, at + QPoint(0, -600));
    EXPECT_EQ(graph->selectedBand(), 0);
    // What the console received stayed inside the memory ranges too.
    ASSERT_TRUE(until([&] { return m_port.written.size() > before; }));
    EXPECT_TRUE(sentWithinRange(before, kBand2Level));
    EXPECT_TRUE(sentWithinRange(before, kBand2Freq));
}

TEST_F(BoundVEQGraph, ACutFilterBandOneMovesOnlyAcross)
{
    bind(0);
    ASSERT_EQ(set(kEffect, kBand1Type, 0, 0), S_OK);
    ASSERT_EQ(set(kEffect, kBand1Freq, 0, 72), S_OK);
    ASSERT_EQ(set(kEffect, kBand1Level, 0, 240), S_OK);
    ASSERT_EQ(set(kEffect, kBand1Switch, 0, 1), S_OK);
    ASSERT_TRUE(until([&] { return bandShown(*graph, 1, 1000.0); }));
    graph->setG1Status(0);
    const QRect r = graph->graphRect();
    const QPoint at = r.topLeft()
                      + QPoint(CVEQGraph::FreqToBin(1000.0, 20.0, 20000.0, short(r.width())),
                               CVEQGraph::LevToBin(0.0, 18.0, -18.0, short(r.height())));
    QTest::mousePress(graph, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(graph->selectedBand(), 1);
    QTest::mouseMove(graph, at + QPoint(20, 30));
    EXPECT_EQ(value(kEffect, kBand1Level, 0), 240);
    EXPECT_GT(value(kEffect, kBand1Freq, 0), 72);
    QTest::mouseRelease(graph, Qt::LeftButton, Qt::NoModifier, at + QPoint(20, 30));
}

TEST_F(BoundVEQGraph, APressWithEveryBandOffSelectsAndWritesNothing)
{
    bind(0);
    for (short p = 11; p <= 36; ++p)
        ASSERT_EQ(value(kEffect, p, 0), 0);
    const QPoint at = graph->graphRect().center();
    QTest::mousePress(graph, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(graph->selectedBand(), 0);
    QTest::mouseMove(graph, at + QPoint(30, 30));
    QTest::mouseRelease(graph, Qt::LeftButton, Qt::NoModifier, at + QPoint(30, 30));
    for (short p = 11; p <= 36; ++p)
        EXPECT_EQ(value(kEffect, p, 0), 0) << p;
}

TEST_F(BoundVEQGraph, CopyAndPasteCarryTheTwelveBandParametersToAnotherUnit)
{
    bind(0);
    QWidget otherWindow;
    auto *other = new CVEQGraph(&otherWindow);
    other->setNamedAddress(QStringLiteral("FEkEffect"));
    ASSERT_EQ(set(kEffect, kType, 1, kEqualiserType), S_OK);
    ASSERT_EQ(api().MAPI_assignServer(&otherWindow, 1), S_OK);
    ASSERT_EQ(other->channel, 1);
    for (int k = 0; k < 12; ++k)
        ASSERT_EQ(set(kEffect, CVEQGraph::kBandParams[std::size_t(k)], 0, 10 + 7 * k), S_OK);
    ASSERT_EQ(set(kEffect, kBand2Q, 0, 33), S_OK);
    ASSERT_EQ(set(kEffect, kBand2Switch, 0, 1), S_OK);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        graph->process(reinterpret_cast<const quint8 *>(&out), TMemProxyBasic::kCopy, 0);
    }
    QDataStream in(bytes);
    other->process(reinterpret_cast<const quint8 *>(&in), TMemProxyBasic::kPaste, 0);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(value(kEffect, CVEQGraph::kBandParams[std::size_t(k)], 1), 10 + 7 * k) << k;
    EXPECT_EQ(value(kEffect, kBand2Q, 1), 0);
    EXPECT_EQ(value(kEffect, kBand2Switch, 1), 0);

    // A stream cut short writes what it holds and nothing else.
    for (int k = 0; k < 12; ++k)
        ASSERT_EQ(set(kEffect, CVEQGraph::kBandParams[std::size_t(k)], 1, 1), S_OK);
    QDataStream cut(bytes.left(3 * 10 + 4));
    other->process(reinterpret_cast<const quint8 *>(&cut), TMemProxyBasic::kPaste, 0);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(value(kEffect, CVEQGraph::kBandParams[std::size_t(k)], 1), k < 3 ? 10 + 7 * k : 1) << k;
}

TEST_F(BoundVEQGraph, FlatCentresTheLevelsAndSwitchesCutFiltersOff)
{
    bind(0);
    giveBands(0);
    ASSERT_EQ(set(kEffect, kBand1Type, 0, 2), S_OK); // band 1 a shelf: stays on
    ASSERT_EQ(set(kEffect, kBand1Switch, 0, 1), S_OK);
    ASSERT_EQ(set(kEffect, 34, 0, 1), S_OK); // band 6 on, type 0: a cut filter
    for (int b = 0; b < 6; ++b)
        ASSERT_EQ(set(kEffect, short(13 + 4 * b), 0, 300), S_OK);
    graph->doFlat();
    EXPECT_EQ(value(kEffect, kBand1Switch, 0), 1);
    EXPECT_EQ(value(kEffect, 34, 0), 0);
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ(value(kEffect, short(13 + 4 * b), 0), 180) << b;
}

// The picture goes to the build tree; its geometry is checked, not its pixels.
TEST_F(BoundVEQGraph, TheScreenshotShowsFrameCurvesAndPointers)
{
    bind(0);
    giveBands(0);
    ASSERT_EQ(set(kEffect, kBand2Level, 0, 300), S_OK); // +12 dB at 1 kHz
    ASSERT_TRUE(until([&] { return graph->model().GetEqLevValue(2) > 5.0; }));
    const QImage shot = graph->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(520, 190));
    const QString file = QDir(kalotest::qpath("KALO_TEST_OUTPUT_DIR")).filePath(QStringLiteral("veqgraph.png"));
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
    const QRect r = graph->graphRect();
    EXPECT_EQ(shot.pixelColor(r.topLeft()), QColor(103, 119, 132));
    EXPECT_EQ(shot.pixelColor(r.bottomRight()), QColor(103, 119, 132));
    // The total response: white in the column of 1 kHz, above the 0 dB line.
    const int x = r.left() + 1 + CVEQGraph::FreqToBin(1000.0, 20.0, 20000.0, short(r.width() - 1));
    bool white = false;
    for (int y = r.top() + 1; y < r.top() + r.height() / 2; ++y)
        white = white || shot.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_TRUE(white);
}

} // namespace
