// The effect trigger message byte for byte, its sending through any console memory API, and the tap-tempo arithmetic.
#include "../../memapi/testmemapi.h"
#include "effects/window/effecttriggers.h"

#include <gtest/gtest.h>

using namespace NSEffectEditor;

namespace {

// One case for the trigger message builder: its four inputs and the expected bytes written as
// upper-case hex pairs separated by single spaces, matching what toHex(' ').toUpper() produces.
struct TriggerCase
{
    const char *label;
    std::uint8_t device;
    const char *command;
    int unit;
    int state;
    const char *hex;
};

class TriggerMessage : public ::testing::TestWithParam<TriggerCase>
{
};

// Every message is expected to be 25 bytes long. The short-command case checks that padding keeps
// the length fixed. The out-of-range unit and state case checks that both fields stay within seven
// bits.
TEST_P(TriggerMessage, IsTwentyFiveBytes)
{
    const TriggerCase c = GetParam();
    const QByteArray m = effectTriggerMessage(c.device, c.command, c.unit, c.state);
    EXPECT_EQ(m.size(), 25);
    EXPECT_EQ(m.toHex(' ').toUpper(), QByteArray(c.hex));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, TriggerMessage,
    ::testing::Values(
        TriggerCase{"RecordUnit0", 0, kFreezeRecord, 0, 1,
                    "F0 43 10 3E 0F 00 4D 6F 64 46 78 54 72 67 46 52 5A 52 45 43 5F 5F 00 01 F7"},
        TriggerCase{"PlayPressUnit7Device5", 5, kFreezePlay, 7, 1,
                    "F0 43 15 3E 0F 00 4D 6F 64 46 78 54 72 67 46 52 5A 50 4C 41 59 5F 07 01 F7"},
        TriggerCase{"PlayRelease", 2, kFreezePlay, 3, 0,
                    "F0 43 12 3E 0F 00 4D 6F 64 46 78 54 72 67 46 52 5A 50 4C 41 59 5F 03 00 F7"},
        TriggerCase{"UnitAndStateKeepSevenBits", 0, kFreezeRecord, 0x81, 0xFF,
                    "F0 43 10 3E 0F 00 4D 6F 64 46 78 54 72 67 46 52 5A 52 45 43 5F 5F 01 7F F7"},
        TriggerCase{"ShortCommandIsPadded", 0, "GO", 1, 1,
                    "F0 43 10 3E 0F 00 4D 6F 64 46 78 54 72 67 47 4F 5F 5F 5F 5F 5F 5F 01 01 F7"}),
    [](const auto &info) { return std::string(info.param.label); });

// A memory API known only through IMemAPI and its interface query (not the console's own class)
// still carries the trigger.
TEST(EffectTriggerSending, GoesThroughAnyConsoleInterface)
{
    // The API is handed over only as IMemAPI. consoleInterface must give back the same object, and
    // the single written message must equal the builder's output for device 0. A null API yields
    // null and E_FAIL instead of a send.
    TestMemAPI api;
    IMemAPI *plain = &api;
    ASSERT_EQ(consoleInterface(plain), &api);
    EXPECT_EQ(sendEffectTrigger(plain, kFreezeRecord, 2, 1), S_OK);
    ASSERT_EQ(api.written().size(), 1);
    EXPECT_EQ(api.written().first(), effectTriggerMessage(0, kFreezeRecord, 2, 1));
    EXPECT_EQ(consoleInterface(nullptr), nullptr);
    EXPECT_EQ(sendEffectTrigger(nullptr, kFreezeRecord, 2, 1), E_FAIL);
}

struct TapCase
{
    const char *label;
    // Absolute tap times; the tempo comes from the gaps between them, so only differences matter.
    std::vector<std::int64_t> times; // ms of each tap
    std::vector<int> tempos; // what each tap gives (-1 none)
};

class TapTempoArithmetic : public ::testing::TestWithParam<TapCase>
{
};

// A fresh TapTempo per case, with each tap's result kept in order so the whole sequence is
// compared at once.
TEST_P(TapTempoArithmetic, GivesTheTempos)
{
    TapTempo tap;
    std::vector<int> tempos;
    for (std::int64_t t : GetParam().times)
        tempos.push_back(tap.tap(t));
    EXPECT_EQ(tempos, GetParam().tempos);
}

// The expected tempo is 60000 divided by the mean of up to the last three intervals, truncated.
// For example, the fourth tap of KeepsTheLastThree averages 1000, 1000 and 500 to about 833 ms,
// giving 72; a 700 ms gap gives 85.71, so 85. A gap of zero or of 3000 ms or more gives none, and
// a long gap starts the count over.
INSTANTIATE_TEST_SUITE_P(
    Taps, TapTempoArithmetic,
    ::testing::Values(TapCase{"Every500", {1000, 1500, 2000, 2500}, {-1, 120, 120, 120}},
                      TapCase{"KeepsTheLastThree", {0, 1000, 2000, 2500, 3000, 3500}, {-1, 60, 60, 72, 90, 120}},
                      TapCase{"LongGapRestarts", {0, 500, 4000, 4500}, {-1, 120, -1, 120}},
                      TapCase{"ExactlyThreeSecondsIsTooLong", {0, 3000}, {-1, -1}},
                      TapCase{"SameInstantGivesNone", {100, 100}, {-1, -1}},
                      TapCase{"TruncatesTheTempo", {0, 700}, {-1, 85}}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
