// The output level and gain-reduction meter pages against the stand-in console over JACK: their meters ask for their groups and move at the console's cycle.
#include "metersoverjack.h"

#include "meter/common/nsmetercommon.h"

using namespace metertest;

namespace {

const QUuid kOutputMeter = QUuid::fromString(QStringLiteral("{C743D322-4638-4F51-9992-90DFE9B1DD45}"));
const QUuid kOutputGRMeter = QUuid::fromString(QStringLiteral("{B9F5AD79-0E54-4591-9079-2BDD88EAD51E}"));

class OutputMetersOverJack : public MetersOverJack
{
};

} // namespace

// Every output group at the console's meter points is asked for; mix, matrix, stereo, monitor and
// cue meters follow the console's changing levels.
TEST_F(OutputMetersOverJack, OutputMetersMoveAtTheConsolesCycle)
{
    QWidget *widget = open(kOutputMeter);
    ASSERT_NE(widget, nullptr);
    const QList<QFrame *> all = meterStrips(widget);
    ASSERT_EQ(all.size(), 41);
    // Mix (kind 1), matrix (2), stereo (3), cue (4) and monitor (5), each from channel 0.
    for (const char *group : {"f043303e0f2101", "f043303e0f2102", "f043303e0f2103", "f043303e0f2104",
                              "f043303e0f2105"})
        EXPECT_TRUE(requested(group)) << group;
    for (int i : {0, 24, 32, 36, 39}) {
        SCOPED_TRACE(i);
        CMeter *meter = NSMeterCommon::stripMeters(all.at(i)).value(0);
        ASSERT_NE(meter, nullptr);
        EXPECT_TRUE(moves(meter, meter->displayedLevelIndex()));
    }
}

// The compressor gain reduction of a mix, a matrix and a stereo channel moves at the console's cycle.
TEST_F(OutputMetersOverJack, OutputGainReductionMovesAtTheConsolesCycle)
{
    QWidget *widget = open(kOutputGRMeter);
    ASSERT_NE(widget, nullptr);
    // Point 10 (compressor gain reduction) of the mix, matrix and stereo meters.
    for (const char *group : {"f043303e0f21010a", "f043303e0f21020a", "f043303e0f21030a"})
        EXPECT_TRUE(requested(group)) << group;
    for (const char *name : {"outgr_meter1", "outgr_meter25", "outgr_meter33"}) {
        SCOPED_TRACE(name);
        auto *meter = widget->findChild<CMeter *>(QString::fromLatin1(name));
        ASSERT_NE(meter, nullptr);
        EXPECT_TRUE(moves(meter, meter->displayedLevelIndex()));
    }
}
