// Tests of the default procedures and of the get procedures (what a read reports in and out of preview).
#include "test_procfixture.h"

#include "console/procs/procs_default.h"
#include "console/procs/proctables.h"

using namespace NS_LibMap;

namespace {

class DefaultGetProcs : public proctest::ProcFixture
{
protected:
    void preview(bool on) { put(kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectPreview, on ? 1 : 0); }
    std::int32_t read(std::uint32_t e, std::uint32_t ch, std::uint32_t p)
    {
        return el(e)->GetIndParam(ch, p, false, kPreviewAutomatic);
    }
};

TEST_F(DefaultGetProcs, BackupFaderReportsTheLiveFaderInPreview)
{
    el(kBackupInputFader)->SetIndParamCore(7, 0, 100, kPreviewCurrent);
    el(kInputFader)->SetIndParamCore(7, 0, 300, kPreviewCurrent);
    EXPECT_EQ(read(kBackupInputFader, 7, 0), 100);
    preview(true);
    ASSERT_TRUE(el(0)->IsPreviewState());
    el(kInputFader)->SetIndParamCore(7, 0, 700, kPreviewPreview);
    EXPECT_EQ(read(kBackupInputFader, 7, 0), 700);
    preview(false);
    EXPECT_EQ(read(kBackupInputFader, 7, 0), 100);
}

TEST_F(DefaultGetProcs, BackupPanModeAlwaysReportsTheLivePanMode)
{
    el(kInputPan)->SetIndParamCore(5, P_kInputPan::kPanMode, 2, kPreviewCurrent);
    el(kBackupInputPan)->SetIndParamCore(5, P_kBackupInputPan::kPanMode, 0, kPreviewCurrent);
    EXPECT_EQ(read(kBackupInputPan, 5, P_kBackupInputPan::kPanMode), 2);
    el(kInputPan)->SetIndParamCore(5, P_kInputPan::kChannelPan, 20, kPreviewCurrent);
    el(kBackupInputPan)->SetIndParamCore(5, P_kBackupInputPan::kChannelPan, -10, kPreviewCurrent);
    EXPECT_EQ(read(kBackupInputPan, 5, P_kBackupInputPan::kChannelPan), -10) << "outside preview: the backup";
}

TEST_F(DefaultGetProcs, UndoStatusHidesRecallUndoDuringPreview)
{
    el(kBackupLibrary)->SetIndParamCore(0, P_kBackupLibrary::kLibUndoStatus, 3, kPreviewCurrent);
    EXPECT_EQ(read(kBackupLibrary, 0, P_kBackupLibrary::kLibUndoStatus), 3);
    preview(true);
    EXPECT_EQ(el(kBackupLibrary)->GetIndParam(0, P_kBackupLibrary::kLibUndoStatus, false, kPreviewCurrent), 1);
}

TEST_F(DefaultGetProcs, GEQFaderAssignReadsZeroAwayFromTheGEQPage)
{
    put(kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectGEQFaderAssign, 4);
    put(kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectGEQAutoRestore, 1);
    put(kBackupLCD, 0, 0, 0x12345678);
    EXPECT_EQ(read(kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectGEQFaderAssign), 0);
    put(kBackupLCD, 0, 0, 0x47455150);
    EXPECT_EQ(read(kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectGEQFaderAssign), 4);
}

struct ChannelDefault
{
    std::uint32_t element, param, channel;
    std::int32_t value;
};

class ChannelDefaults : public DefaultGetProcs, public ::testing::WithParamInterface<ChannelDefault>
{
};

TEST_P(ChannelDefaults, DefaultByChannel)
{
    const ChannelDefault c = GetParam();
    EXPECT_EQ(el(c.element)->GetIndParamDefault(c.channel, c.param), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Procs, ChannelDefaults,
    ::testing::Values(ChannelDefault{kInputAttenuator, P_kInputAttenuator::kAttGang, 0, 0},
                      ChannelDefault{kInputAttenuator, P_kInputAttenuator::kAttGang, 48, 0},
                      ChannelDefault{kInputAttenuator, P_kInputAttenuator::kAttGang, 49, 1},
                      ChannelDefault{kInputAttenuator, P_kInputAttenuator::kAttGang, 63, 1},
                      ChannelDefault{kSceneMIDIMessage, 0, 0, 259}, ChannelDefault{kSceneMIDIMessage, 0, 7, 258}));

TEST_F(DefaultGetProcs, EffectParameterDefaultComesFromTheFirstPresetOfTheType)
{
    CLibraryBase &fxlib = lib(10);
    // Find the first preset's type and parameter 5; a unit running that type defaults to it.
    std::int32_t type = -1, p5 = -1;
    std::uint32_t n = fxlib.GetLibNumMin();
    for (; n <= fxlib.GetReadOnlyMax(); ++n)
        if (fxlib.ExtractIndParam(std::uint16_t(n), kEffect, P_kEffect::kEffectType, 0, &type) == 0)
            break;
    ASSERT_LE(n, fxlib.GetReadOnlyMax()) << "the effect library holds presets";
    ASSERT_EQ(fxlib.ExtractIndParam(std::uint16_t(n), kEffect, P_kEffect::kEffectParam5, 0, &p5), 0);
    put(kEffect, 2, P_kEffect::kEffectType, type);
    EXPECT_EQ(el(kEffect)->GetIndParamDefault(2, P_kEffect::kEffectParam5), p5);
    // A type no preset uses: the descriptor default.
    put(kEffect, 2, P_kEffect::kEffectType, 255);
    EXPECT_EQ(el(kEffect)->GetIndParamDefault(2, P_kEffect::kEffectParam5),
              el(kEffect)->GetIndParamDefault(P_kEffect::kEffectParam5));
}

} // namespace
