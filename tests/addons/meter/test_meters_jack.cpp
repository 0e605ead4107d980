// The input meter page against the stand-in console over JACK: its meters ask for their groups and move at the console's cycle.
#include "metersoverjack.h"

#include "meter/common/nsmetercommon.h"

using namespace metertest;

// Every input meter group is asked for once the page is bound; the console's rising levels move
// the level meters of all three banks at the delivery cycle, a higher bar than the one before.
TEST_F(MetersOverJack, InputMetersMoveAtTheConsolesCycle)
{
    QWidget *widget = open(kInputMeter);
    ASSERT_NE(widget, nullptr);
    // Strips 1, 31 and 51: one of each bank of 24 input channels, of the mono and of the stereo inputs.
    const QList<QFrame *> all = meterStrips(widget);
    ASSERT_EQ(all.size(), 64);
    QList<CMeter *> levels;
    for (int i : {0, 30, 50})
        levels << NSMeterCommon::stripMeters(all.at(i)).value(0);
    // Requests of the groups (kind 0, point 0) from channels 0, 24 and 48.
    for (const char *group : {"f043303e0f2100000000", "f043303e0f2100001800", "f043303e0f2100003000"})
        EXPECT_TRUE(requested(group)) << group;
    for (CMeter *meter : levels) {
        int first = 0;
        ASSERT_TRUE(waitFor([&] { return (first = meter->displayedLevelIndex()) > 0; }, 10000));
        EXPECT_TRUE(waitFor([&] { return meter->displayedLevelIndex() > first; }, 10000));
    }
}
