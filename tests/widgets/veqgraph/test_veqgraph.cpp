// The vintage-equaliser response graph bound to the console memory API: scales, zoom, sampling rate, drags, copy and paste.
#include "../controls/controlfixture.h"

#include "widgets/graphs/cveq.h"
#include "widgets/graphs/cveqgraph.h"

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

} // namespace
