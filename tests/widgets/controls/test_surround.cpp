// The surround pad: geometry and mapping, dragging, trail, the disabled look, and both bindings over the console memory API.
#include "controlfixture.h"
#include "../../memapi/testmemapi.h"

#include "widgets/controls/csurround.h"

#include <QtCore/QTimerEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

using namespace controltest;

namespace {

// Pure, distinct colours let a grabbed pixel name its source: kPad and kPadDisabled fill the two
// background frames, kMarker the marker, and the painting test ORs kPad with kMarker to predict a
// marker pixel.
const QColor kPad(0, 0, 255);
const QColor kPadDisabled(0, 255, 0);
const QColor kMarker(255, 0, 0);

// A background strip of `frames` frames of `pad` size: frame 0 blue, frame 1 green.
QPixmap padStrip(QSize pad, int frames)
{
    // The frames are stacked vertically, so the strip is one frame wide and `frames` frames tall:
    // 128 × 128 with two frames gives 128 × 256.
    QImage image(pad.width(), pad.height() * frames, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    for (int f = 0; f < frames; ++f)
        painter.fillRect(0, f * pad.height(), pad.width(), pad.height(), f == 0 ? kPad : kPadDisabled);
    painter.end();
    return QPixmap::fromImage(image);
}

// A solid kMarker block of the given size; its colour matters only to the painting test.
QPixmap marker(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kMarker);
    return QPixmap::fromImage(image);
}

// A pad from the example: background 128 × 256 in two frames, marker 16 × 16.
void giveImages(CSurround &pad, QSize frame = {128, 128}, QSize mark = {16, 16}, int frames = 2)
{
    // ensurePolished at the end is what the geometry tests rely on: after it, size, ranges and
    // origin are read without showing the pad.
    pad.setnSubImages(frames);
    pad.setPixmapBgnd(padStrip(frame, frames));
    pad.setPixmapMain(marker(mark));
    pad.ensurePolished();
}

// Left press at `from`, a move to `to` with the button held, release there.
void drag(CSurround &pad, QPoint from, QPoint to)
{
    // The press must land on the marker for a drag to start, as APressBesideTheMarkerStartsNoDrag
    // shows; one move sets the position and the release ends the interaction.
    QTest::mousePress(&pad, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&pad, to);
    QTest::mouseRelease(&pad, Qt::LeftButton, Qt::NoModifier, to);
}

// --- geometry and mapping --------------------------------------------------------------------------

struct GeometryCase
{
    const char *name;
    QSize frame;
    int frames;
    QSize marker;
    QSize size;
    // Expected room for the marker to travel on each axis: frame less marker, negative when the
    // marker is the larger.
    int hRange;
    int vRange;
    QPoint origin; // the marker's corner at (0, 0)
};

// Gives gtest the case name in failure messages and test names instead of a byte dump.
void PrintTo(const GeometryCase &c, std::ostream *os) { *os << c.name; }

class SurroundGeometry : public ::testing::TestWithParam<GeometryCase>
{
};

// The expected values are arithmetic on the case: range = frame − marker and origin = range / 2
// truncated, e.g. 100 − 15 = 85 → 42 and 80 − 9 = 71 → 35; the size is one frame, not the whole
// strip.
TEST_P(SurroundGeometry, PolishFixesSizeRangesAndTheCentredMarker)
{
    const GeometryCase &c = GetParam();
    CSurround pad;
    giveImages(pad, c.frame, c.marker, c.frames);
    EXPECT_EQ(pad.size(), c.size);
    EXPECT_EQ(pad.horizontalRange(), c.hRange);
    EXPECT_EQ(pad.verticalRange(), c.vRange);
    EXPECT_EQ(pad.calcOrigin(0), c.origin);
}

// The last two cases cover a marker with no room (range 0, origin at the corner) and one larger
// than the pad, where range and origin go negative: 32 − 40 = −8 → −4, 32 − 36 = −4 → −2.
INSTANTIATE_TEST_SUITE_P(
    Pads, SurroundGeometry,
    ::testing::Values(GeometryCase{"TwoFrames128", {128, 128}, 2, {16, 16}, {128, 128}, 112, 112, {56, 56}},
                      GeometryCase{"OneFrameOddMarker", {100, 80}, 1, {15, 9}, {100, 80}, 85, 71, {42, 35}},
                      GeometryCase{"MarkerAsLargeAsThePad", {32, 32}, 2, {32, 32}, {32, 32}, 0, 0, {0, 0}},
                      GeometryCase{"MarkerLargerThanThePad", {32, 32}, 2, {40, 36}, {32, 32}, -8, -4, {-4, -2}}),
    [](const auto &info) { return std::string(info.param.name); });

// Only a polish is needed for the fallback size; no image is set at all.
TEST(Surround, WithoutImagesThePadIs63Square)
{
    CSurround pad;
    pad.ensurePolished();
    EXPECT_EQ(pad.size(), QSize(63, 63));
    EXPECT_EQ(pad.scrnPos2LogicalPos({0, 0}), QPoint(0, 0)); // no background: always the centre
}

struct MappingCase
{
    const char *name;
    QPoint pointer;
    QPoint logical;
};

void PrintTo(const MappingCase &c, std::ostream *os) { *os << c.name; }

class SurroundMapping : public ::testing::TestWithParam<MappingCase>
{
};

// With the default 128-pixel frame and 16-pixel marker the pointer's useful span is 8 … 120, which
// maps onto −63 … 63.
TEST_P(SurroundMapping, ThePointerGivesTheLogicalPosition)
{
    CSurround pad;
    giveImages(pad);
    EXPECT_EQ(pad.scrnPos2LogicalPos(GetParam().pointer), GetParam().logical);
}

// Truncated traces the mapping: x 9 is 1 pixel past 8, 1 × 126 / 112 = 1.125 → 1, less 63 gives
// −62; y 100 gives 92 × 126 / 112 = 103.5 → 103, less 63 gives 40. Pointers beyond the span clamp
// to ±63.
INSTANTIATE_TEST_SUITE_P(Pointer, SurroundMapping,
                         ::testing::Values(MappingCase{"TopLeftCorner", {8, 8}, {-63, -63}},
                                           MappingCase{"Centre", {64, 64}, {0, 0}},
                                           MappingCase{"FarOutsideClampsToTheEdge", {-500, 900}, {-63, 63}},
                                           MappingCase{"BottomRight", {120, 120}, {63, 63}},
                                           MappingCase{"Truncated", {9, 100}, {-62, 40}}),
                         [](const auto &info) { return std::string(info.param.name); });

// A marker as large as the pad has no room: its position is the centre, wherever it is dragged.
TEST(Surround, AMarkerAsLargeAsThePadStaysAtTheCentre)
{
    CSurround pad;
    giveImages(pad, {32, 32}, {32, 32});
    EXPECT_EQ(pad.scrnPos2LogicalPos({0, 0}), QPoint(0, 0));
    EXPECT_EQ(pad.scrnPos2LogicalPos({31, 31}), QPoint(0, 0));
    QSignalSpy texts(&pad, &CSurround::textualPositionChange);
    drag(pad, {16, 16}, {0, 31});
    EXPECT_EQ(pad.position(), QPoint(0, 0));
    EXPECT_EQ(texts.count(), 0); // nothing moved

    CSurround wide; // only the vertical axis has room
    giveImages(wide, {32, 64}, {32, 16});
    // Vertical room is 64 − 16 = 48, so y 8 is the top of the marker's travel and maps to −63,
    // while x, with no room, stays 0.
    EXPECT_EQ(wide.scrnPos2LogicalPos({0, 8}), QPoint(0, -63));
}

// --- dragging, text, trail -------------------------------------------------------------------------

TEST(Surround, DraggingTheMarkerReportsPositionAndText)
{
    CSurround pad;
    giveImages(pad);
    // positionChange carries the point and textualPositionChange its readable form; both are spied
    // so each can be checked separately.
    QSignalSpy points(&pad, &CSurround::positionChange);
    QSignalSpy texts(&pad, &CSurround::textualPositionChange);
    // The drag starts on the centred marker; (8, 8) is the top-left end of travel, so both axes
    // reach −63, read as left 63 and front 63.
    drag(pad, {64, 64}, {8, 8});
    EXPECT_FALSE(pad.userInteractionActive());
    EXPECT_EQ(pad.position(), QPoint(-63, -63));
    ASSERT_EQ(points.count(), 1);
    EXPECT_EQ(points.last().at(0).toPoint(), QPoint(-63, -63));
    EXPECT_EQ(texts.last().at(0).toString(), u"L63 F63"_qs);

    // The second drag must start on the marker where it now rests, so it presses 8 pixels into it
    // from the corner calcOrigin(0) reports, then returns to the centre.
    drag(pad, pad.calcOrigin(0) + QPoint(8, 8), {64, 64});
    EXPECT_EQ(texts.last().at(0).toString(), u"C C"_qs);
}

TEST(Surround, APressBesideTheMarkerStartsNoDrag)
{
    CSurround pad;
    giveImages(pad);
    QSignalSpy texts(&pad, &CSurround::textualPositionChange);
    // (20, 20) lies outside the centred marker at 56 … 71, so this press starts nothing and the
    // later move and release must leave the position alone.
    QTest::mousePress(&pad, Qt::LeftButton, Qt::NoModifier, {20, 20});
    EXPECT_FALSE(pad.userInteractionActive());
    QTest::mouseMove(&pad, {100, 100});
    QTest::mouseRelease(&pad, Qt::LeftButton, Qt::NoModifier, {100, 100});
    EXPECT_EQ(pad.position(), QPoint(0, 0));
    EXPECT_EQ(texts.count(), 0);
}

TEST(Surround, PositionTexts)
{
    // Negative x reads L, positive R; negative y reads F, positive R; zero reads C on either axis,
    // followed by the number's magnitude.
    EXPECT_EQ(CSurround::positionText({-20, 5}), u"L20 R5"_qs);
    EXPECT_EQ(CSurround::positionText({0, 0}), u"C C"_qs);
    EXPECT_EQ(CSurround::positionText({63, -1}), u"R63 F1"_qs);
    EXPECT_EQ(CSurround::positionText({0, 63}), u"C R63"_qs);
}

TEST(Surround, GhostCountsOutsideOneTo31AreRefused)
{
    // Both 0 and 32 are refused, leaving the initial 0; 31 is the largest count accepted.
    CSurround pad;
    pad.setGhosts(0);
    pad.setGhosts(32);
    EXPECT_EQ(pad.ghosts(), 0);
    pad.setGhosts(31);
    EXPECT_EQ(pad.ghosts(), 31);
    // 0 and 256 are both refused, so the interval keeps the 50 it started with.
    pad.setInterval(0);
    pad.setInterval(256);
    EXPECT_EQ(pad.interval(), 50);
}

TEST(Surround, WithoutGhostsNoTrailIsKept)
{
    // Ten moves with the default ghost count of 0 must neither collect points nor start the fade
    // timer.
    CSurround pad;
    giveImages(pad);
    for (int x = 1; x <= 10; ++x)
        pad.setXY(x, 0);
    EXPECT_TRUE(pad.trail().isEmpty());
    EXPECT_FALSE(pad.trailRunning());
}

// The trail takes a point every fourth move, keeps at most the ghost count, and shrinks by one
// point per timer tick once the marker rests. The timer is fired by hand.
TEST(Surround, TheTrailFollowsTheMarkerAndFadesTickByTick)
{
    CSurround pad;
    giveImages(pad);
    pad.setGhosts(2);
    pad.setXY(1, 0); // countdown 0: the first move takes a point at once
    ASSERT_EQ(pad.trail(), QList<QPoint>{QPoint(1, 0)});
    ASSERT_TRUE(pad.trailRunning());
    for (int x = 2; x <= 4; ++x)
        pad.setXY(x, 0);
    EXPECT_EQ(pad.trail().size(), 1);
    pad.setXY(5, 0); // the fourth move after the last point
    EXPECT_EQ(pad.trail(), (QList<QPoint>{{1, 0}, {5, 0}}));
    for (int x = 6; x <= 9; ++x)
        pad.setXY(x, 0);
    EXPECT_EQ(pad.trail(), (QList<QPoint>{{5, 0}, {9, 0}})); // full: the oldest went

    // Sends a QTimerEvent with the pad's own trail timer id, so the pad handles it as that timer
    // firing without waiting for real time.
    const auto tick = [&] {
        QTimerEvent event(pad.trailTimerId());
        QCoreApplication::sendEvent(&pad, &event);
    };
    tick(); // the countdown is still running: nothing dropped, but it is cleared
    EXPECT_EQ(pad.trail().size(), 2);
    tick();
    EXPECT_EQ(pad.trail(), QList<QPoint>{QPoint(9, 0)});
    tick();
    EXPECT_TRUE(pad.trail().isEmpty());
    EXPECT_FALSE(pad.trailRunning());
}

// --- painting --------------------------------------------------------------------------------------

TEST(Surround, EnabledShowsFrame0AndTheMarkerDisabledFrame1Only)
{
    CSurround pad;
    giveImages(pad);
    // grab renders the pad off screen, so no window has to be shown.
    const QImage enabled = pad.grab().toImage();
    EXPECT_EQ(enabled.pixelColor(5, 5), kPad);
    // The marker at (56, 56), 16 × 16, drawn with OR over the pad.
    EXPECT_EQ(enabled.pixelColor(64, 64), QColor(kPad.rgb() | kMarker.rgb()));
    // (54, 64) is two pixels left of the marker, so the plain pad colour shows there.
    EXPECT_EQ(enabled.pixelColor(54, 64), kPad);

    QSignalSpy texts(&pad, &CSurround::textualPositionChange);
    // Disabling switches to frame 1, hides the marker and emits one null text, which the spy
    // counts.
    pad.setEnabled(false);
    const QImage disabled = pad.grab().toImage();
    EXPECT_EQ(disabled.pixelColor(5, 5), kPadDisabled);
    EXPECT_EQ(disabled.pixelColor(64, 64), kPadDisabled);
    ASSERT_EQ(texts.count(), 1);
    EXPECT_TRUE(texts.last().at(0).toString().isNull());
}

// --- binding ---------------------------------------------------------------------------------------

constexpr short kSurround = Lib::kInputSurround;
// The fixture's ids must equal the widget's own constants; the first binding test asserts this
// before relying on it.
constexpr short kX = Lib::P_kInputSurround::kSurroundX;
constexpr short kY = Lib::P_kInputSurround::kSurroundY;

class BoundSurround : public ControlFixture
{
protected:
    // The pad is a child of windowOwner, the widget handed to MAPI_assignServer; as Qt parent it
    // owns the pad, so the raw pointer is never deleted by hand.
    void SetUp() override
    {
        ControlFixture::SetUp();
        windowOwner = std::make_unique<QWidget>();
        pad = new CSurround(windowOwner.get());
        giveImages(*pad);
    }
    void TearDown() override
    {
        // Resetting the owner deletes the pad with it, before the fixture tears down its memory
        // API.
        windowOwner.reset();
        ControlFixture::TearDown();
    }
    void bind(const char *address, int strip)
    {
        // The named address is set before the server is assigned; processEvents then runs any work
        // queued by the assignment before the test acts.
        pad->setNamedAddress(QString::fromUtf8(address));
        ASSERT_EQ(api().MAPI_assignServer(windowOwner.get(), strip), S_OK);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> windowOwner;
    CSurround *pad = nullptr;
};

TEST_F(BoundSurround, TheExampleDragWritesBothParameters)
{
    ASSERT_EQ(kX, CSurround::kSurroundX);
    ASSERT_EQ(kY, CSurround::kSurroundY);
    bind("FEkInputSurround/kSurroundX", 3);
    QSignalSpy texts(pad, &CSurround::textualPositionChange);
    // x is stored as is and y with its sign turned, so the front-left position (−63, −63) writes
    // −63 and 63.
    drag(*pad, {64, 64}, {8, 8});
    EXPECT_EQ(value(kSurround, kX, 3), -63);
    EXPECT_EQ(value(kSurround, kY, 3), 63); // the front is a positive kSurroundY
    EXPECT_EQ(texts.last().at(0).toString(), u"L63 F63"_qs);
    EXPECT_EQ(value(kSurround, kX, 2), 0); // another channel untouched
}

TEST_F(BoundSurround, AMemoryChangeMovesTheMarkerWithoutWritingBack)
{
    bind("FEkInputSurround/kSurroundX", 5);
    QSignalSpy points(pad, &CSurround::positionChange);
    // Memory 40 in kSurroundY appears as y −40, the sign turned back; waitFor polls because the
    // update need not arrive at once.
    ASSERT_EQ(set(kSurround, kY, 5, 40), S_OK);
    ASSERT_TRUE(waitFor([&] { return pad->position() == QPoint(0, -40); }));
    ASSERT_EQ(set(kSurround, kX, 5, -20), S_OK);
    ASSERT_TRUE(waitFor([&] { return pad->position() == QPoint(-20, -40); }));
    EXPECT_EQ(points.last().at(0).toPoint(), QPoint(-20, -40));
    // Memory still holds exactly what was set, so the pad did not write its position back.
    EXPECT_EQ(value(kSurround, kX, 5), -20);
    EXPECT_EQ(value(kSurround, kY, 5), 40);
    EXPECT_TRUE(pad->trail().isEmpty()); // a change from memory leaves no trail
}

TEST_F(BoundSurround, DefaultCopyAndPasteActOnBothParameters)
{
    bind("FEkInputSurround/kSurroundX", 1);
    // setXY(10, −30) stores kY as 30, the same sign turn as a drag.
    pad->setXY(10, -30);
    ASSERT_EQ(value(kSurround, kY, 1), 30);

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QDataStream out(&buffer);
    // process receives the address of the QDataStream cast to a byte pointer; kCopy writes one
    // record per parameter, hence two records of kStreamSize.
    pad->process(reinterpret_cast<const quint8 *>(&out), TMemProxy::kCopy, 0);
    ASSERT_EQ(buffer.size(), 2 * TParamInfo::kStreamSize);

    // kDefault needs no stream and resets both parameters, here to 0, so the paste below must
    // bring back values no longer in memory.
    pad->process(nullptr, TMemProxy::kDefault, 0);
    EXPECT_EQ(value(kSurround, kX, 1), 0);
    EXPECT_EQ(value(kSurround, kY, 1), 0);

    // Rewound to read the records back: kX first, then kY with its stored, sign-turned 30.
    buffer.seek(0);
    QDataStream in(&buffer);
    TParamInfoReader first(&in);
    TParamInfoReader second(&in);
    EXPECT_EQ(first.param, kX);
    EXPECT_EQ(first.value, 10);
    EXPECT_EQ(second.param, kY);
    EXPECT_EQ(second.value, 30);
    // Rewound again, because the readers above consumed the records the paste must read.
    buffer.seek(0);
    pad->process(reinterpret_cast<const quint8 *>(&in), TMemProxy::kPaste, 0);
    EXPECT_EQ(value(kSurround, kX, 1), 10);
    EXPECT_EQ(value(kSurround, kY, 1), 30);
}

// An effect's pad: the bound parameter and the next, 0 … 126 with the front at 0.
TEST_F(BoundSurround, AnEffectPadWritesTwoConsecutiveParametersFromZero)
{
    // With FxSurr both parameters hold position + 63: memory 63 and 63 show as the centre, the
    // front-left drag writes 0 and 0, and (63, 63) writes 126 and 126.
    constexpr short kElement = Lib::kSetupTCEventSetting;
    constexpr short kFirst = Lib::P_kSetupTCEventSetting::kTCEventNow;
    pad->setSurroundKind(CSurround::FxSurr);
    ASSERT_EQ(set(kElement, kFirst, 0, 63), S_OK);
    ASSERT_EQ(set(kElement, kFirst + 1, 0, 63), S_OK);
    bind("00kSetupTCEventSetting/kTCEventNow", 0);
    EXPECT_EQ(pad->position(), QPoint(0, 0));
    drag(*pad, {64, 64}, {8, 8});
    EXPECT_EQ(value(kElement, kFirst, 0), 0);
    EXPECT_EQ(value(kElement, kFirst + 1, 0), 0);
    pad->setXY(63, 63);
    EXPECT_EQ(value(kElement, kFirst, 0), 126);
    EXPECT_EQ(value(kElement, kFirst + 1, 0), 126);
}

// Records, for every write, how deep the API lock was held, in which holding, and the suspension count.
class LockRecordingMemAPI : public TestMemAPI
{
public:
    struct Write
    {
        int lockDepth;
        int holding;
        int suspended;
    };
    using TestMemAPI::TestMemAPI;
    // Only successful calls count: a lock taken at depth 0 opens a new holding, nested locks just
    // deepen it, and an unlock lowers the depth.
    HRes MAPI_lock(bool lock) const override
    {
        const HRes result = TestMemAPI::MAPI_lock(lock);
        if (result == S_OK && lock && m_depth++ == 0)
            ++m_holdings;
        else if (result == S_OK && !lock)
            --m_depth;
        return result;
    }
    HRes MAPI_setIndParam(short element, short param, short channel, int value, unsigned int flags,
                          EPostAction post) override
    {
        // Each write records the lock depth, holding and suspension count at the moment it is
        // made, before the base class stores the value.
        writes.push_back({m_depth, m_holdings, suspendCount()});
        return TestMemAPI::MAPI_setIndParam(element, param, channel, value, flags, post);
    }
    // Public so the test can clear and inspect it.
    std::vector<Write> writes;

private:
    // mutable because MAPI_lock is a const method yet must count.
    mutable int m_depth = 0;
    mutable int m_holdings = 0;
};

// The worker must never see one coordinate without the other: both are written in one holding of
// the API lock, with notifications suspended.
TEST(SurroundWrites, BothParametersInOneLockWithNotificationsSuspended)
{
    // The API is driven directly, with no fixture and no window shown.
    LockRecordingMemAPI api(4, 8, 8);
    QWidget owner;
    auto *pad = new CSurround(&owner);
    pad->setSurroundKind(CSurround::FxSurr);
    pad->setMemAPI(&api);
    pad->setMemAPIaddress(1, 2, 3);
    // Writes made while attaching the API and address are dropped, so only setXY's two remain.
    api.writes.clear();
    pad->setXY(10, -20);
    ASSERT_EQ(api.writes.size(), 2u);
    for (const LockRecordingMemAPI::Write &w : api.writes) {
        EXPECT_GE(w.lockDepth, 1);
        EXPECT_GT(w.suspended, 0);
    }
    // Equal holding numbers mean both writes fell inside one lock/unlock pair, not two separate
    // ones.
    EXPECT_EQ(api.writes[0].holding, api.writes[1].holding);
}

} // namespace
