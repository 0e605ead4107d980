// Tests of the monitor related procedures: monitor matrix ranges, bass management, bus solo, SPL reference,
// speaker oscillator, shared monitor and cue delays, exclusive sources, talkback and meters.
#include "test_relatedfixture.h"

namespace relatedtest {
namespace {

namespace Sm = P_kSetupSurrMonitor;
namespace Bus = P_kSetupSurrMoniBus;

class Monitor : public RelatedFixture
{
protected:
    // Stores the surround mode without procedures, so the monitor procedures read it as a plain
    // setting.
    void mode(int m) { put(kSceneSurroundMode, 0, P_kSceneSurroundMode::kSurroundMode, m); }
    std::int32_t sm(std::uint32_t p) { return get(kSetupSurrMonitor, 0, p); }
    // Reads the on flag of monitor bus `b`.
    std::int32_t bk(std::uint32_t b) { return get(kSetupSurrMoniBus, b, Bus::kMonitorBusOnBK); }
};

struct MatrixCase
{
    // The surround mode, the matrix value asked for, and the value that ends up stored.
    int mode, asked, stored;
};

class MonitorMatrix : public Monitor, public ::testing::WithParamInterface<MatrixCase>
{
};

TEST_P(MonitorMatrix, IsForcedIntoTheModesRange)
{
    const MatrixCase &c = GetParam();
    mode(c.mode);
    // Prestores a value different from the request, so the set is a real change and its procedure
    // runs.
    put(kSetupSurrMonitor, 0, Sm::kMonitorMatrix, c.asked == 0 ? 1 : 0);
    set(kSetupSurrMonitor, 0, Sm::kMonitorMatrix, c.asked);
    EXPECT_EQ(sm(Sm::kMonitorMatrix), c.stored);
}

// Mode 0 forces 2 whatever is asked. Mode 1 keeps 2 but turns 3 into 1. Mode 2 turns 3 into 0 and
// keeps 1. Mode 3 keeps 3.
INSTANTIATE_TEST_SUITE_P(Related, MonitorMatrix,
                         ::testing::Values(MatrixCase{0, 1, 2}, MatrixCase{1, 2, 2}, MatrixCase{1, 3, 1},
                                           MatrixCase{2, 3, 0}, MatrixCase{2, 1, 1}, MatrixCase{3, 3, 3}));

TEST_F(Monitor, BassManagementPatternWritesItsRow)
{
    set(kSetupSurrMonitor, 0, Sm::kBassManagePattern, 3);
    // Pattern 3 writes its whole row of high-pass, low-pass, attenuator and amp values. Pattern 4
    // then overwrites the same parameters with its own row.
    EXPECT_EQ(sm(Sm::kBassManageHPF3), 1);
    EXPECT_EQ(sm(Sm::kBassManageLPF1), 3);
    EXPECT_EQ(sm(Sm::kBassManageATT2), -3);
    EXPECT_EQ(sm(Sm::kBassManageAMP), 10);
    set(kSetupSurrMonitor, 0, Sm::kBassManagePattern, 4);
    EXPECT_EQ(sm(Sm::kBassManageHPF), 0);
    EXPECT_EQ(sm(Sm::kBassManageLPF2), 3);
    EXPECT_EQ(sm(Sm::kBassManageAMP), 0);
}

TEST_F(Monitor, BusSoloIn51)
{
    mode(2);
    set(kSetupSurrMonitor, 0, Sm::kMonitorBusSolo, 1);
    // In mode 2, switching bus solo on turns on only the first six of the eight buses.
    for (std::uint32_t b = 0; b < 8; ++b)
        EXPECT_EQ(bk(b), b < 6 ? 1 : 0) << b;
    set(kSetupSurrMoniBus, 2, Bus::kMonitorBusOnBK, 0); // solo bus 2
    for (std::uint32_t b = 0; b < 8; ++b)
        EXPECT_EQ(bk(b), b == 2 ? 1 : 0) << b;
    set(kSetupSurrMoniBus, 2, Bus::kMonitorBusOnBK, 0); // the last one off: all on
    for (std::uint32_t b = 0; b < 8; ++b)
        EXPECT_EQ(bk(b), 1) << b;
}

TEST_F(Monitor, SPLReferenceNeedsASurroundLevel)
{
    // With no surround level stored, the reference switch is refused with kUnchanged and stays 0.
    EXPECT_EQ(set(kSetupSurrMonitor, 0, Sm::kSurrMonitorSPL85, 1), NS_Engine::kUnchanged);
    EXPECT_EQ(sm(Sm::kSurrMonitorSPL85), 0);
    put(kSetupMonitor, 0, P_kSetupMonitor::kMonitorSurrLevel, 40);
    EXPECT_EQ(set(kSetupSurrMonitor, 0, Sm::kSurrMonitorSPL85, 1), 0);
    // Once a level of 40 is stored, switching the reference on copies that level and also sets the
    // snap flag.
    EXPECT_EQ(sm(Sm::kMonitorSurrSPL85Level), 40);
    EXPECT_EQ(sm(Sm::kSnapToSPL85), 1);
}

TEST_F(Monitor, SpeakerOscBusChangeStopsTheRotationAndKeepsTheBus)
{
    put(kSetupSurrMonitor, 0, Sm::kSpeakerOscRotOn, 1);
    put(kSetupSurrMonitor, 0, Sm::kSpeakerOscOn, 1);
    set(kSetupSurrMoniBus, 3, Bus::kSpeakerOscBus, 1);
    // After the bus change, bus 3's oscillator value is 0, and the rotation and the oscillator
    // itself are both switched off.
    EXPECT_EQ(get(kSetupSurrMoniBus, 3, Bus::kSpeakerOscBus), 0);
    EXPECT_EQ(sm(Sm::kSpeakerOscRotOn), 0);
    EXPECT_EQ(sm(Sm::kSpeakerOscOn), 0);
}

TEST_F(Monitor, CueDelayTimeReachesEveryMonitorDelay)
{
    namespace D = P_kSetupCueDelay;
    set(kSetupCueDelay, 0, D::kDelayTime, 480);
    // One cue delay time is copied to all three monitor delays and to cue delay channel 1.
    for (std::uint32_t ch = 0; ch < 3; ++ch)
        EXPECT_EQ(get(kSetupMonitorDelay, ch, P_kSetupMonitorDelay::kDelayTime), 480) << ch;
    EXPECT_EQ(get(kSetupCueDelay, 1, D::kDelayTime), 480);
}

TEST_F(Monitor, StereoSourcesAreExclusive)
{
    namespace M = P_kSetupMonitor;
    put(kSetupMonitor, 0, M::kMonitorStereoA, 1);
    set(kSetupMonitor, 0, M::kMonitorStereoLCR, 1);
    // Switching the second stereo source on clears the first, so only one stays on.
    EXPECT_EQ(get(kSetupMonitor, 0, M::kMonitorStereoA), 0);
    EXPECT_EQ(get(kSetupMonitor, 0, M::kMonitorStereoLCR), 1);
}

TEST_F(Monitor, TalkbackDimmerSummary)
{
    namespace D = P_kSetupTalkbackDimmer;
    set(kSetupTalkbackDimmer, 1, D::kTalkbackDimmerOn, 1);
    set(kSetupTalkbackDimmer, 3, D::kTalkbackDimmerOn, 1);
    // Channel 0 is a summary that stays on while any other channel is on. It drops only when
    // channel 3, the last one on, goes off.
    EXPECT_EQ(get(kSetupTalkbackDimmer, 0, D::kTalkbackDimmerOn), 1);
    set(kSetupTalkbackDimmer, 1, D::kTalkbackDimmerOn, 0);
    EXPECT_EQ(get(kSetupTalkbackDimmer, 0, D::kTalkbackDimmerOn), 1);
    set(kSetupTalkbackDimmer, 3, D::kTalkbackDimmerOn, 0);
    EXPECT_EQ(get(kSetupTalkbackDimmer, 0, D::kTalkbackDimmerOn), 0);
}

} // namespace
} // namespace relatedtest
