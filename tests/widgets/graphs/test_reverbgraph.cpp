// The reverb graph: zoom and auto zoom, types and defaults, knob conversions, binding, drags and the picture.
#include "common/testpaths.h"
#include "../controls/controlfixture.h"

#include "widgets/graphs/creverbgraph.h"
#include "widgets/graphs/reverbknob.h"
#include "widgets/graphs/reverbutils.h"
#include "widgets/graphs/revshape.h"

#include "utilities/widgethelpers.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

using namespace controltest;

namespace {

constexpr short kEffect = Lib::kEffect;
// Unit passed to MAPI_assignServer by the bound fixture; every knob of the bound graph is expected
// to carry it as its channel.
constexpr short kUnit = 2;
// Knob k is bound to kEffectParam<k>; the low-pass knob is the tenth, the initial delay the second.
constexpr short kParamLowPass = Lib::P_kEffect::kEffectParam10;

// A point of the graph beside every knob (knobs lie along the box's edges and below it).
const QPoint kBesideKnobs(440, 20);

// Reverb-time index whose edit position lies nearest to `ms` for the graph's current shape.
int reverbTimeIndexNear(CReverbGraph &graph, float ms)
{
    int best = 0;
    // Starts above any reachable distance so index 0 is always taken first; the strict comparison
    // below keeps the lowest index on a tie.
    float bestDistance = 1e30f;
    // Walks all 70 reverb-time indices (0 to 69) on the shape itself, so on return the shape is
    // left at index 69, not at the result; callers apply the result through SetParameter, which is
    // what refits the zoom.
    for (int i = 0; i < 70; ++i) {
        graph.shape()->SetReverbTime_param(short(i));
        const float d = std::fabs(graph.shape()->currentLine().GetReverbTimeEditNob() - ms);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

class ReverbGraph : public ::testing::Test
{
protected:
    // Every test starts from a fresh 460 × 380 graph with the test background; only tests that
    // need mouse events or painting show it.
    void SetUp() override
    {
        graph = std::make_unique<CReverbGraph>();
        graph->resize(460, 380);
        graph->setBackgroundPixmap(NS_Utilities::loadPixmap(QStringLiteral("kalo_revb_test_background.png")));
        // The picture and paint tests compare pixels against this background, so a missing file
        // stops the test here.
        ASSERT_FALSE(graph->backgroundPixmap().isNull());
    }
    void showGraph()
    {
        // Waiting for exposure makes the later QTest mouse events and grabs land on a mapped
        // window.
        graph->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(graph.get()));
    }
    // Centre of knob p's rectangle in graph coordinates, the point the press tests aim at.
    QPoint centreOf(int p) { return graph->knob(p)->knobRect().center(); }

    std::unique_ptr<CReverbGraph> graph;
};

} // namespace

// --- zoom -------------------------------------------------------------------------------------------

TEST_F(ReverbGraph, SetZoomLimitsAfterComparingAndEmitsTheStoredLevel)
{
    graph->setZoom(8);
    QSignalSpy spy(graph.get(), &CReverbGraph::zoomUpdated);
    // updateData clears the recompute marks, so the checks below see only what setZoom marks.
    graph->updateData();

    // 12 differs from the stored 8, so it passes the comparison and is only then clamped to 8: the
    // signal fires once with 8 and all five layers are marked although the level is unchanged.
    graph->setZoom(12);
    EXPECT_EQ(graph->zoomLevel(), 8);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 8);
    for (int layer = 0; layer < 5; ++layer)
        EXPECT_TRUE(graph->recomputePending(layer)) << layer;

    // Equal to the stored level, so no signal and the count stays at one.
    graph->setZoom(8);
    EXPECT_EQ(spy.count(), 1);

    // A negative level clamps to 0, the narrowest level, whose envelope spans 500 ms.
    graph->setZoom(-3);
    EXPECT_EQ(graph->zoomLevel(), 0);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 0);
    EXPECT_FLOAT_EQ(graph->shape()->envelopeSpan(), 500.0f);
}

TEST_F(ReverbGraph, AutoZoomFitsTheReverbTimeEditPosition)
{
    const int index = reverbTimeIndexNear(*graph, 2000.0f);
    // Auto zoom picks the narrowest level whose span times 0.95 exceeds the reverb-time edit
    // position; parameter 1 carries the reverb-time index.
    graph->setAutoZoom(true);
    graph->SetParameter(1, float(index));
    const float t = graph->shape()->currentLine().GetReverbTimeEditNob();
    // Level 2 spans 2000 ms (× 0.95 = 1900), level 3 3000 ms (× 0.95 = 2850).
    ASSERT_GE(t, 1900.0f);
    ASSERT_LT(t, 2850.0f);
    EXPECT_EQ(graph->zoomLevel(), 3);

    // The last reverb-time index together with parameter 6 at 31 pushes the edit position out to
    // the widest level.
    graph->SetParameter(1, 69.0f);
    graph->SetParameter(6, 31.0f);
    // Beyond 25000 × 0.95 only the widest level (50000 ms) holds it.
    ASSERT_GE(graph->shape()->currentLine().GetReverbTimeEditNob(), 23750.0f);
    EXPECT_EQ(graph->zoomLevel(), 8);
}

TEST_F(ReverbGraph, WithoutAutoZoomOnlyTheFamilyRefitsTheZoom)
{
    const int index = reverbTimeIndexNear(*graph, 2000.0f);
    // With auto zoom off, the reverb-time change leaves the manual level 8 alone.
    graph->setZoom(8);
    graph->SetParameter(1, float(index));
    EXPECT_EQ(graph->zoomLevel(), 8);
    // Parameter 11 refits the zoom even with auto zoom off: the edit position left near 2000 ms by
    // the previous call lands on level 3.
    graph->SetParameter(11, 0.0f);
    EXPECT_EQ(graph->zoomLevel(), 3);
}

// A left press beside every knob has no drag to end: the release must give the zoom back.
TEST_F(ReverbGraph, APressThatMissesEveryKnobDoesNotFreezeAutoZoom)
{
    showGraph();
    // Guards the premise: if this point hit a knob the test would exercise a drag instead of a
    // missed press.
    ASSERT_EQ(graph->knobAt(kBesideKnobs), nullptr);
    graph->setAutoZoom(true);
    graph->setZoom(8);
    QTest::mousePress(graph.get(), Qt::LeftButton, {}, kBesideKnobs);
    QTest::mouseRelease(graph.get(), Qt::LeftButton, {}, kBesideKnobs);
    EXPECT_TRUE(graph->zoomAllowed());

    const int index = reverbTimeIndexNear(*graph, 2000.0f);
    // Auto zoom still acts after the release, moving from the manual 8 to level 3.
    graph->SetParameter(1, float(index));
    EXPECT_EQ(graph->zoomLevel(), 3);
}

TEST_F(ReverbGraph, DuringADragNoParameterRefitsTheZoomAndTheReleaseDoes)
{
    showGraph();
    graph->setAutoZoom(true);
    // Index 69 forces level 8, so a later fit to level 3 is visible.
    graph->SetParameter(1, 69.0f);
    ASSERT_EQ(graph->zoomLevel(), 8);
    const QPoint at = centreOf(2);
    QTest::mousePress(graph.get(), Qt::LeftButton, {}, at);
    // The press on knob 2 starts a drag on parameter 2 and suspends zoom refits.
    EXPECT_FALSE(graph->zoomAllowed());
    EXPECT_EQ(graph->editedParameter(), 2);
    // The reverb-time change lands while dragging, so the zoom stays at 8.
    graph->SetParameter(1, float(reverbTimeIndexNear(*graph, 2000.0f)));
    EXPECT_EQ(graph->zoomLevel(), 8);
    // The release ends the drag, resetting the edited parameter to -1, and applies the held refit
    // to level 3.
    QTest::mouseRelease(graph.get(), Qt::LeftButton, {}, at);
    EXPECT_EQ(graph->editedParameter(), -1);
    EXPECT_EQ(graph->zoomLevel(), 3);
}

TEST_F(ReverbGraph, ARightPressGrabsNothing)
{
    showGraph();
    // A right press on the same knob starts no drag: no edited parameter and zoom still allowed.
    QTest::mousePress(graph.get(), Qt::RightButton, {}, centreOf(2));
    EXPECT_EQ(graph->editedParameter(), -1);
    EXPECT_TRUE(graph->zoomAllowed());
    QTest::mouseRelease(graph.get(), Qt::RightButton, {}, centreOf(2));
}

// --- types, defaults and parameters ----------------------------------------------------------------

TEST_F(ReverbGraph, ConstructionLoadsTheLargeHallDefaults)
{
    EXPECT_EQ(graph->reverbType(), CReverbGraph::Large_Hall);
    for (int p = 1; p <= 12; ++p)
        EXPECT_EQ(graph->GetParameter(p), std::min(CReverbGraph::defaultValue(0, p), p == 3 ? 1250.0f : 1e9f)) << p;
    // Knob 5 shows the loaded model value 43 as well.
    EXPECT_EQ(graph->knob(5)->currentValue(), 43);
    // Indices outside 1 to 12 read as 0.
    EXPECT_EQ(graph->GetParameter(0), 0.0f);
    EXPECT_EQ(graph->GetParameter(13), 0.0f);
}

TEST_F(ReverbGraph, SetReverbTypeLoadsThatTypesDefaultsAndFamily)
{
    graph->setReverbType(CReverbGraph::Warm_Room);
    EXPECT_EQ(graph->reverbType(), CReverbGraph::Warm_Room);
    EXPECT_EQ(graph->GetParameter(1), 2.0f);
    EXPECT_EQ(graph->GetParameter(5), 50.0f);
    EXPECT_EQ(graph->knob(5)->currentValue(), 50);
    EXPECT_EQ(graph->shape()->reverbType(), RevShape::Room);

    // The Qt property takes a plain int and goes through the same loading; Plate_2 maps to the
    // Plate family.
    graph->setProperty("reverbType", int(CReverbGraph::Plate_2));
    EXPECT_EQ(graph->reverbType(), CReverbGraph::Plate_2);
    EXPECT_EQ(graph->shape()->reverbType(), RevShape::Plate);
}

// Only the six types have defaults: anything else, by slot or by property, changes nothing.
TEST_F(ReverbGraph, AReverbTypeOutsideTheSixIsIgnored)
{
    graph->setReverbType(CReverbGraph::Woody_Room);
    const float before = graph->GetParameter(1);
    // Each value goes through both the slot and the property; neither may touch the type,
    // parameter 1 or the shape's family.
    for (int t : {6, 7, -1, 1000}) {
        graph->setReverbType(CReverbGraph::revType(t));
        graph->setProperty("reverbType", t);
        EXPECT_EQ(graph->reverbType(), CReverbGraph::Woody_Room) << t;
        EXPECT_EQ(graph->GetParameter(1), before) << t;
        EXPECT_EQ(graph->shape()->reverbType(), RevShape::Room) << t;
    }
}

TEST_F(ReverbGraph, DiffusionPicksTheFillShadeAndBrightensTheLines)
{
    // Diffusion 14 lies above the top shade, so the fill takes shade 10; the lines take shade 10
    // here and after the next call too.
    graph->SetParameter(2, 14.0f);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(graph->fillColour(b), CReverbGraph::fillRamp(b, 10));
        EXPECT_EQ(graph->lineColour(b), CReverbGraph::lineRamp(b, 10));
    }
    // -1 clamps the fill to shade 0 while the lines keep shade 10.
    graph->SetParameter(2, -1.0f);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(graph->fillColour(b), CReverbGraph::fillRamp(b, 0));
        EXPECT_EQ(graph->lineColour(b), CReverbGraph::lineRamp(b, 10));
    }
    // Pins one exact ramp colour, so the ramp itself is checked and not only its lookup.
    EXPECT_EQ(CReverbGraph::fillRamp(1, 6), QColor(6, 71, 132));
}

struct MarkCase
{
    // Parameter that SetParameter receives.
    int p;
    std::array<bool, 5> marked; // band 0, 1, 2, reverb-time curve, filter curve
};

class ParameterMarks : public ReverbGraph, public ::testing::WithParamInterface<MarkCase>
{
};

TEST_P(ParameterMarks, AParameterMarksTheLayersItChanges)
{
    // Clears all marks first, so only the SetParameter call decides the expectations.
    graph->updateData();
    graph->SetParameter(GetParam().p, 5.0f);
    for (int layer = 0; layer < 5; ++layer)
        EXPECT_EQ(graph->recomputePending(layer), GetParam().marked[layer]) << "layer " << layer;
}

// For example parameter 7 marks only band 2 and the reverb-time curve, parameter 8 bands 0 and 1
// plus that curve, and parameter 10 nothing although it is in range; 13 and -4 lie outside and
// mark nothing.
INSTANTIATE_TEST_SUITE_P(, ParameterMarks,
    ::testing::Values(MarkCase{1, {true, true, true, true, false}}, MarkCase{2, {true, true, true, false, false}},
                      MarkCase{4, {true, true, true, false, true}}, MarkCase{5, {true, true, true, false, true}},
                      MarkCase{7, {false, false, true, true, false}}, MarkCase{8, {true, true, false, true, false}},
                      MarkCase{10, {false, false, false, false, false}},
                      MarkCase{13, {false, false, false, false, false}},
                      MarkCase{-4, {false, false, false, false, false}}));

// --- knob conversions -------------------------------------------------------------------------------

struct ConversionCase
{
    // Knob index, model range, memory range, memory value in and expected model value out.
    long index;
    float min, max;
    int memMin, memMax;
    int memory;
    float model;
};

class KnobConversion : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P(KnobConversion, MemoryToModel)
{
    const ConversionCase &c = GetParam();
    EXPECT_FLOAT_EQ(ReverbKnob::memoryToModel(c.index, float(c.memory), c.min, c.max, c.memMin, c.memMax), c.model);
}

// Worked: memory 9 over 0–26 onto 34–60 gives 34 + 9 = 43; memory 1250 over 0–2500 onto 0–1250
// gives 625; with memMin equal to memMax the result is the model minimum.
INSTANTIATE_TEST_SUITE_P(, KnobConversion,
    ::testing::Values(ConversionCase{5, 34, 60, 0, 26, 9, 43}, ConversionCase{7, 1, 10, 0, 9, 0, 1},
                      ConversionCase{12, 1, 59, 0, 58, 31, 32}, ConversionCase{1, 0, 69, 0, 69, 26, 26},
                      ConversionCase{3, 0, 1250, 0, 2500, 1250, 625}, ConversionCase{3, 0, 1250, 0, 2500, 2500, 1250},
                      // An empty memory range: the knob's minimum, never a division by zero.
                      ConversionCase{3, 0, 1250, 5, 5, 5, 0}, ConversionCase{3, 0, 1250, 0, 0, 0, 0}));

TEST(KnobConversionBack, ModelToMemory)
{
    // Knobs 5 and 8 are expected to store the model value minus its minimum (50 − 34 = 16, 1 − 1 =
    // 0) even with a 0–65535 memory range, while knob 3 scales 1250 of 0–1250 onto 2500 of 0–2500.
    EXPECT_EQ(ReverbKnob::modelToMemory(5, 50, 34, 60, 0, 65535), 16);
    EXPECT_EQ(ReverbKnob::modelToMemory(8, 1, 1, 14, 0, 65535), 0);
    EXPECT_EQ(ReverbKnob::modelToMemory(3, 1250, 0, 1250, 0, 2500), 2500);
    // An empty memory range, and below an empty model range, each give the memory minimum, 10
    // here.
    EXPECT_EQ(ReverbKnob::modelToMemory(3, 625, 0, 1250, 10, 10), 10);
    EXPECT_EQ(ReverbKnob::modelToMemory(3, 625, 0, 0, 10, 20), 10);
}

// --- knobs on the picture ---------------------------------------------------------------------------

TEST_F(ReverbGraph, PressingTheInitialDelayKnobZoomsInUntilTheRelease)
{
    showGraph();
    graph->setZoom(6);
    // The spy is attached after setZoom(6), so only the press and release emissions count.
    QSignalSpy spy(graph.get(), &CReverbGraph::zoomUpdated);
    const QPoint at = centreOf(3);
    // Guards that the centre of knob 3 hits knob 3 itself and not an overlapping knob.
    ASSERT_EQ(graph->knobAt(at), graph->knob(3));
    QTest::mousePress(graph.get(), Qt::LeftButton, {}, at);
    // Pressing knob 3 jumps to level 0 and keeps the previous level 6 in the class-wide savedZoom.
    EXPECT_EQ(graph->zoomLevel(), 0);
    EXPECT_EQ(ReverbKnob::savedZoom(), 6);
    EXPECT_TRUE(graph->knob(3)->isPressed());
    QTest::mouseRelease(graph.get(), Qt::LeftButton, {}, at);
    // The release restores level 6 and resets savedZoom to -1, its value while no press holds a
    // level.
    EXPECT_EQ(graph->zoomLevel(), 6);
    EXPECT_EQ(ReverbKnob::savedZoom(), -1);
    EXPECT_FALSE(graph->knob(3)->isPressed());
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 0);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 6);
}

TEST_F(ReverbGraph, KnobsWithoutAGraphAreEnabledAndHaveNoZoom)
{
    ReverbKnob loose(1, {0, 0}, {10, 0}, {0, 0}, 10, QStringLiteral("ReverbTimeKnobWithAlpha.png"), false, nullptr);
    // With no graph the knob has no zoom (-1), stays enabled and has an empty rectangle.
    EXPECT_EQ(loose.getZoom(), -1);
    EXPECT_TRUE(loose.IsEnabled());
    EXPECT_TRUE(loose.knobRect().isEmpty());
    // Knobs on a graph report the graph's zoom, 0 at first and 7 after setZoom(7).
    EXPECT_EQ(graph->knob(3)->getZoom(), 0);
    graph->setZoom(7);
    EXPECT_EQ(graph->knob(1)->getZoom(), 7);
}

TEST_F(ReverbGraph, AKnobWithoutPictureIsPlacedButNeverHit)
{
    auto *bare = new ReverbKnob(1, {36, 317}, {316, 317}, {89, 0}, 36, QStringLiteral("NoSuchKnob.png"), false,
                                graph.get());
    // The same 0–69 range as knob 1's reverb-time index.
    bare->setRange(0, 69);
    const QRect drawn = graph->knob(1)->knobRect();
    EXPECT_TRUE(bare->knobRect().isEmpty());
    // A missing picture still places the knob at knob 1's corner but leaves its rectangle empty.
    EXPECT_EQ(bare->knobRect().topLeft(), drawn.topLeft());
    // At that shared corner knobAt still returns knob 1: the empty rectangle does not win the hit
    // test.
    EXPECT_EQ(graph->knobAt(drawn.topLeft()), graph->knob(1));
}

TEST_F(ReverbGraph, APaintWithoutBackgroundLeavesTheLayersMarked)
{
    graph->setBackgroundPixmap(QPixmap());
    showGraph();
    // A paint with no background leaves layer 0 marked for recompute.
    graph->repaint();
    EXPECT_TRUE(graph->recomputePending(0));
    graph->setBackgroundPixmap(NS_Utilities::loadPixmap(QStringLiteral("kalo_revb_test_background.png")));
    // Once a background is set, the next repaint clears all five marks.
    graph->repaint();
    for (int layer = 0; layer < 5; ++layer)
        EXPECT_FALSE(graph->recomputePending(layer)) << layer;
}

// The picture, written to the build tree; its layers are where the geometry puts them.
TEST_F(ReverbGraph, ThePictureIsDrawnWhereTheGeometrySaysAndSaved)
{
    // Diffusion 10 selects fill shade 10, the colour the hatching check below expects.
    graph->SetParameter(2, 10.0f);
    showGraph();
    const QImage image = graph->grab().toImage();
    // The grab is saved under the directory named by KALO_TEST_OUTPUT_DIR for inspection; a failed
    // save stops the test.
    ASSERT_TRUE(image.save(kalotest::qpath("KALO_TEST_OUTPUT_DIR") + QStringLiteral("/reverbgraph.png")));

    EXPECT_EQ(graph->planeStart(0), QPoint(59, 273));
    EXPECT_EQ(graph->planeEnd(2), QPoint(399, 213));
    // Hatching: band b draws the columns whose x modulo 3 is b, from the plane's baseline up.
    const std::vector<QPoint> &band0 = graph->envelopePolygon(0);
    int checked = 0;
    // Scans band 0's envelope points 1 to 280 for the first three on band 0's columns that rise
    // more than 4 px above the baseline; the pixel just above the baseline must carry fill shade
    // 10.
    for (int k = 1; k <= 280 && checked < 3; ++k) {
        const QPoint top = band0[k];
        if (top.x() % 3 == 0 && graph->planeStart(0).y() - top.y() > 4) {
            EXPECT_EQ(image.pixelColor(top.x(), graph->planeStart(0).y() - 1), CReverbGraph::fillRamp(0, 10))
                << top.x();
            ++checked;
        }
    }
    // Exactly three columns must be found, or the scan checked too little.
    EXPECT_EQ(checked, 3);
    // The curves on the floor and the wall.
    const QPoint filter = graph->filterPoints()[45];
    EXPECT_EQ(image.pixelColor(filter), CReverbGraph::curveColour());
    // Filter points run one per pixel from x = 39, so point 45 sits at x = 84.
    EXPECT_EQ(filter.x(), 39 + 45);
    // A corner outside every layer shows the background unchanged.
    const QPoint background(5, 5);
    EXPECT_EQ(image.pixelColor(background), graph->backgroundPixmap().toImage().pixelColor(background));
}

// --- bound to the console memory API ----------------------------------------------------------------

class BoundReverbGraph : public ControlFixture
{
protected:
    void SetUp() override
    {
        // The fixture's API must be up before the graph is assigned to it.
        ControlFixture::SetUp();
        graph = std::make_unique<CReverbGraph>();
        graph->resize(460, 380);
        graph->setBackgroundPixmap(NS_Utilities::loadPixmap(QStringLiteral("kalo_revb_test_background.png")));
        // The graph's own address names the effect type; its knobs take the effect parameter
        // addresses checked below.
        graph->setNamedAddress(QStringLiteral("FEkEffect/kEffectType"));
        ASSERT_EQ(api().MAPI_assignServer(graph.get(), kUnit), S_OK);
        // Lets events queued by the assignment run before the graph is shown.
        QCoreApplication::processEvents();
        graph->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(graph.get()));
    }
    void TearDown() override
    {
        // The bound graph is destroyed before the fixture tears down the API it was assigned to.
        graph.reset();
        ControlFixture::TearDown();
    }
    std::unique_ptr<CReverbGraph> graph;
};

TEST_F(BoundReverbGraph, KnobsAreBoundToTheUnitsEffectParametersInOrder)
{
    ReverbKnob *lowPass = graph->knob(5);
    // Knob 5's address and its element, param and channel fields must all agree with the unit
    // binding; knob 3 takes parameter 2.
    EXPECT_EQ(lowPass->namedAddress(), QStringLiteral("FEkEffect/kEffectParam10"));
    EXPECT_EQ(lowPass->element, kEffect);
    EXPECT_EQ(lowPass->param, kParamLowPass);
    EXPECT_EQ(lowPass->channel, kUnit);
    EXPECT_EQ(graph->knob(3)->namedAddress(), QStringLiteral("FEkEffect/kEffectParam2"));
}

TEST_F(BoundReverbGraph, ALowPassValueFromTheConsoleShowsOnTheKnobAndADragWritesBack)
{
    ReverbKnob *lowPass = graph->knob(5);
    // Memory 9 from the console maps onto model 34 + 9 = 43 on knob 5.
    ASSERT_EQ(set(kEffect, kParamLowPass, kUnit, 9), S_OK);
    ASSERT_TRUE(waitFor([&] { return lowPass->currentValue() == 43; }));
    EXPECT_EQ(graph->GetParameter(5), 43.0f);

    // Drag along the diagonal path to the position of model value 50.
    const QRect r = lowPass->knobRect();
    const float target = ReverbUtils::FrequencyTableEntry(50);
    // Target position on a 0–90 log axis from 20 Hz to 20 kHz.
    const int a = ReverbUtils::Log2Pos(target, 20, 20000, 0, 90);
    // aNow averages the knob's x and its height above row 90, so a move by (t, −t) advances it by
    // exactly t: ((left + t) + (90 − (top − t))) / 2 = aNow + t.
    const int aNow = (r.left() + (90 - r.top())) / 2;
    const int travel = a - aNow + 1;
    const QPoint from = r.center();
    QTest::mousePress(graph.get(), Qt::LeftButton, {}, from);
    QTest::mouseMove(graph.get(), from + QPoint(travel, -travel));
    QTest::mouseRelease(graph.get(), Qt::LeftButton, {}, from + QPoint(travel, -travel));
    // Model 50 is stored as 50 − 34 = 16, and the console echo then brings the knob to 50.
    EXPECT_EQ(value(kEffect, kParamLowPass, kUnit), 16);
    ASSERT_TRUE(waitFor([&] { return lowPass->currentValue() == 50; }));
}

// A value text in a font taller than its nine-pixel box is drawn whole in a smaller size: its
// glyphs end above the box's bottom row instead of running through it cut off.
TEST_F(BoundReverbGraph, AValueTextInATallFontFitsItsBox)
{
    QFont tall = graph->font();
    tall.setPixelSize(24);
    graph->setFont(tall);
    ReverbKnob *time = graph->knob(1);
    // The text rectangle is relative to the knob, so it is moved by the knob's top-left into graph
    // coordinates.
    const QRect box = time->textRect().translated(time->knobRect().topLeft());
    const QImage image = graph->grab().toImage();
    // Light pixels, every channel above 200, count as the text's ink.
    const auto white = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return c.red() > 200 && c.green() > 200 && c.blue() > 200;
    };
    int inked = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            inked += white(x, y) ? 1 : 0;
    // Some text must be drawn at all, so the bottom-row check cannot pass on an empty box.
    EXPECT_GT(inked, 0);
    for (int x = box.left(); x <= box.right(); ++x)
        EXPECT_FALSE(white(x, box.bottom())) << x;
}

TEST_F(BoundReverbGraph, BothDefaultKindsWriteTheOrdinaryDefault)
{
    ReverbKnob *lowPass = graph->knob(5);
    // The ordinary default of parameter 10 on the unit, which both kinds must restore.
    const int def = defaultOf(kEffect, kParamLowPass, kUnit);
    for (int kind : {TMemProxyBasic::kDefault, TMemProxyBasic::kAltDefault}) {
        // Moving the value three above the default first makes each process call visibly change
        // it.
        ASSERT_EQ(set(kEffect, kParamLowPass, kUnit, def + 3), S_OK);
        lowPass->process(nullptr, kind, 0);
        EXPECT_EQ(value(kEffect, kParamLowPass, kUnit), def) << kind;
    }
}
