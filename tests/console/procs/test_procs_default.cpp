// Tests of the default procedures and of the get procedures (what a read reports in and out of preview).
#include "test_procfixture.h"

#include "console/procs/cfxdisplay.h"
#include "console/procs/fxparamtypes.h"
#include "console/procs/fxpositions.h"
#include "console/procs/fxtypes.h"
#include "console/procs/procs_default.h"
#include "console/procs/proctables.h"

#include <string>

using namespace NS_LibMap;

namespace {

class DefaultGetProcs : public proctest::ProcFixture
{
protected:
    // Preview is switched with a raw store into the key-select backup, so no exception procedure
    // runs. A full set of this switch is refused with -3, as the exception tests show.
    void preview(bool on) { put(kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectPreview, on ? 1 : 0); }
    // Unlike get(), which reads the core value, read() goes through GetIndParam, so the element's
    // get procedure decides what is reported.
    std::int32_t read(std::uint32_t e, std::uint32_t ch, std::uint32_t p)
    {
        return el(e)->GetIndParam(ch, p, false, kPreviewAutomatic);
    }
};

// Outside preview the backup fader reports its own 100. In preview it reports the live fader's
// preview copy (700, not the current 300). After leaving preview it reports 100 again, so the
// backup's stored value was never touched.
TEST_F(DefaultGetProcs, BackupFaderReportsTheLiveFaderInPreview)
{
    // Both stores name kPreviewCurrent, so they land in current memory whatever the preview switch
    // holds. The switch is still off at this point.
    el(kBackupInputFader)->SetIndParamCore(7, 0, 100, kPreviewCurrent);
    el(kInputFader)->SetIndParamCore(7, 0, 300, kPreviewCurrent);
    EXPECT_EQ(read(kBackupInputFader, 7, 0), 100);
    preview(true);
    // Confirms that the raw store really put element 0 into preview; otherwise the following steps
    // would test nothing.
    ASSERT_TRUE(el(0)->IsPreviewState());
    // Written with kPreviewPreview so that only the preview copy changes. The read that follows
    // must therefore see 700 and not the current 300.
    el(kInputFader)->SetIndParamCore(7, 0, 700, kPreviewPreview);
    EXPECT_EQ(read(kBackupInputFader, 7, 0), 700);
    preview(false);
    EXPECT_EQ(read(kBackupInputFader, 7, 0), 100);
}

// Even outside preview, the backup pan mode is taken from the live pan element (2, not the
// backup's 0), while the backup channel pan still reports its own -10 rather than the live 20.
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
    // Outside preview the get procedure passes the stored undo status 3 through unchanged.
    el(kBackupLibrary)->SetIndParamCore(0, P_kBackupLibrary::kLibUndoStatus, 3, kPreviewCurrent);
    EXPECT_EQ(read(kBackupLibrary, 0, P_kBackupLibrary::kLibUndoStatus), 3);
    preview(true);
    // This read names kPreviewCurrent instead of the automatic state that read() uses, and it
    // still reports 1 rather than the stored 3 while preview is on.
    EXPECT_EQ(el(kBackupLibrary)->GetIndParam(0, P_kBackupLibrary::kLibUndoStatus, false, kPreviewCurrent), 1);
}

// Auto-restore and the fader assign of 4 stay the same across both reads, so only the LCD backup
// value differs. With any other LCD value, such as 0x12345678, the get procedure reports 0. With
// the one value it checks for, the stored 4 comes through.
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
    // Brace order is element, param, channel, even though GetIndParamDefault takes the channel
    // before the parameter.
    std::uint32_t element, param, channel;
    std::int32_t value;
};

class ChannelDefaults : public DefaultGetProcs, public ::testing::WithParamInterface<ChannelDefault>
{
};

TEST_P(ChannelDefaults, DefaultByChannel)
{
    const ChannelDefault c = GetParam();
    // The channel-taking overload is used, so defaults that vary by channel are the ones observed.
    EXPECT_EQ(el(c.element)->GetIndParamDefault(c.channel, c.param), c.value);
}

// The attenuator gang defaults to 0 on channels 0 and 48 and to 1 on channels 49 and 63. Scene
// MIDI message parameter 0 defaults to 259 on channel 0 and to 258 on channel 7.
INSTANTIATE_TEST_SUITE_P(
    Procs, ChannelDefaults,
    ::testing::Values(ChannelDefault{kInputAttenuator, P_kInputAttenuator::kAttGang, 0, 0},
                      ChannelDefault{kInputAttenuator, P_kInputAttenuator::kAttGang, 48, 0},
                      ChannelDefault{kInputAttenuator, P_kInputAttenuator::kAttGang, 49, 1},
                      ChannelDefault{kInputAttenuator, P_kInputAttenuator::kAttGang, 63, 1},
                      ChannelDefault{kSceneMIDIMessage, 0, 0, 259}, ChannelDefault{kSceneMIDIMessage, 0, 7, 258}));

// An effect parameter's default follows the unit's current type: the first preset of that type
// supplies it. A type that no preset uses falls back to the channel-less descriptor default.
TEST_F(DefaultGetProcs, EffectParameterDefaultComesFromTheFirstPresetOfTheType)
{
    CLibraryBase &fxlib = lib(10);
    // Find the first preset's type and parameter 5; a unit running that type defaults to it.
    std::int32_t type = -1, p5 = -1;
    // Scans entries from GetLibNumMin through GetReadOnlyMax and stops at the first one whose type
    // extracts with 0. If n ends above the maximum, no preset was found.
    std::uint32_t n = fxlib.GetLibNumMin();
    for (; n <= fxlib.GetReadOnlyMax(); ++n)
        if (fxlib.ExtractIndParam(std::uint16_t(n), kEffect, P_kEffect::kEffectType, 0, &type) == 0)
            break;
    ASSERT_LE(n, fxlib.GetReadOnlyMax()) << "the effect library holds presets";
    ASSERT_EQ(fxlib.ExtractIndParam(std::uint16_t(n), kEffect, P_kEffect::kEffectParam5, 0, &p5), 0);
    // A raw store is needed here: a full set of an unknown type such as 255 is refused with -12,
    // as the exception tests show.
    put(kEffect, 2, P_kEffect::kEffectType, type);
    EXPECT_EQ(el(kEffect)->GetIndParamDefault(2, P_kEffect::kEffectParam5), p5);
    // A type no preset uses: the descriptor default.
    put(kEffect, 2, P_kEffect::kEffectType, 255);
    // The overload without a channel gives the descriptor default, which serves as the reference
    // for a type with no preset.
    EXPECT_EQ(el(kEffect)->GetIndParamDefault(2, P_kEffect::kEffectParam5),
              el(kEffect)->GetIndParamDefault(P_kEffect::kEffectParam5));
}

// The effect library's presets: entry, the effect type it is the preset of, its title.
struct EffectPreset
{
    std::uint16_t entry;
    std::int32_t type;
    const char *title;
};

// Entries run from 1 to 54. Types 0 to 42 map one-to-one onto entries 1 to 43, and the remaining
// types follow out of order. Types 43 to 48, 50 and 51 have no preset; the exception tests refuse
// 43, 48, 50 and 51 with -12.
const EffectPreset kEffectPresets[] = {
    {1, 0, "Reverb Hall"},     {2, 1, "Reverb Room"},    {3, 2, "Reverb Stage"},  {4, 3, "Reverb Plate"},
    {5, 4, "Early Ref."},      {6, 5, "Gate Reverb"},    {7, 6, "Reverse Gate"},  {8, 7, "Mono Delay"},
    {9, 8, "Stereo Delay"},    {10, 9, "Mod.Delay"},     {11, 10, "Delay LCR"},   {12, 11, "Echo"},
    {13, 12, "Chorus"},        {14, 13, "Flange"},       {15, 14, "Symphonic"},   {16, 15, "Phaser"},
    {17, 16, "Auto Pan"},      {18, 17, "Tremolo"},      {19, 18, "HQ.Pitch"},    {20, 19, "Dual Pitch"},
    {21, 20, "Rotary"},        {22, 21, "Ring Mod."},    {23, 22, "Mod.Filter"},  {24, 23, "Distortion"},
    {25, 24, "Amp Simulate"},  {26, 25, "Dyna.Filter"},  {27, 26, "Dyna.Flange"}, {28, 27, "Dyna.Phaser"},
    {29, 28, "Rev+Chorus"},    {30, 29, "Rev->Chorus"},  {31, 30, "Rev+Flange"},  {32, 31, "Rev->Flange"},
    {33, 32, "Rev+Sympho."},   {34, 33, "Rev->Sympho."}, {35, 34, "Rev->Pan"},    {36, 35, "Delay+ER."},
    {37, 36, "Delay->ER."},    {38, 37, "Delay+Rev"},    {39, 38, "Delay->Rev"},  {40, 39, "Dist->Delay"},
    {41, 40, "Multi Filter"},  {42, 41, "Freeze"},       {43, 42, "Stereo Reverb"}, {44, 49, "M.Band Dyna."},
    {45, 61, "M.Band Comp"},   {46, 58, "ORB-Z Hall"},   {47, 59, "ORB-Z Room"},  {48, 60, "ORB-Z Plate"},
    {49, 52, "Comp418"},       {50, 53, "Comp418S"},     {51, 54, "Comp530"},     {52, 55, "Comp530S"},
    {53, 56, "Equalizer733"},  {54, 57, "Reeltone"},
};

class EffectPresets : public DefaultGetProcs, public ::testing::WithParamInterface<EffectPreset>
{
protected:
    static constexpr std::uint32_t kUnit = 3;
    // Reads a parameter straight from the preset entry in library 10. The -1 stays if extraction
    // fails, and the EXPECT then reports which parameter it was.
    std::int32_t stored(std::uint32_t param)
    {
        std::int32_t v = -1;
        EXPECT_EQ(lib(10).ExtractIndParam(GetParam().entry, kEffect, param, 0, &v), 0) << param;
        return v;
    }
};

TEST_P(EffectPresets, HoldItsTypeAndTitle)
{
    const EffectPreset &c = GetParam();
    // Checks both directions of the mapping: fx_presetEntry takes the type to the entry, and the
    // entry stores that type.
    EXPECT_EQ(NS_Effect::fx_presetEntry(c.type), c.entry);
    // Seventeen zeroed bytes keep a sixteen-character title terminated, although only the first
    // sixteen are compared.
    char title[17] = {};
    ASSERT_EQ(lib(10).GetTitle(c.entry, title), 0);
    std::string padded(c.title);
    // Titles are stored space-padded to sixteen characters, so "Echo" is compared as "Echo"
    // followed by twelve spaces.
    padded.resize(16, ' ');
    EXPECT_EQ(std::string(title, 16), padded);
    EXPECT_EQ(stored(P_kEffect::kEffectType), c.type);
}

TEST_P(EffectPresets, RecallIntoAUnitAsTheirTypeWithEveryParameterInRange)
{
    const EffectPreset &c = GetParam();
    // Recalls variant 0 of the preset into unit 3 with mask 0x1FFF.
    ASSERT_EQ(lib(10).Recall(0, kUnit, c.entry, 0x1FFF, false), 0);
    ASSERT_EQ(get(kEffect, kUnit, P_kEffect::kEffectType), c.type);
    for (std::uint32_t p = P_kEffect::kEffectParam1; p <= P_kEffect::kEffectParam32; ++p) {
        const std::int32_t v = get(kEffect, kUnit, p);
        EXPECT_EQ(v, stored(p)) << "parameter " << p;
        // The minimum and maximum take the unit, so each range follows the type just recalled.
        EXPECT_GE(v, el(kEffect)->GetIndParamMin(p, kUnit)) << "parameter " << p;
        EXPECT_LE(v, el(kEffect)->GetIndParamMax(p, kUnit)) << "parameter " << p;
    }
}

TEST_P(EffectPresets, AreTheDefaultsOfTheirType)
{
    const EffectPreset &c = GetParam();
    ASSERT_EQ(lib(10).Recall(0, kUnit, c.entry, 0x1FFF, false), 0);
    // After the recall, each of parameters 1 to 32 must have its per-unit default equal to the
    // value the preset stores.
    for (std::uint32_t p = P_kEffect::kEffectParam1; p <= P_kEffect::kEffectParam32; ++p)
        EXPECT_EQ(el(kEffect)->GetIndParamDefault(kUnit, p), stored(p)) << "parameter " << p;
    // The effect display's reset to default shows what the preset holds, position by position.
    NS_Effect::CEffectDisp *disp = m_mixer->GetEffectDisp();
    ASSERT_NE(disp, nullptr);
    for (int pos = 0; pos < 32; ++pos) {
        // A return of 255 marks a display position that this type does not map to a parameter;
        // such positions are skipped.
        if (NS_Effect::fx_DispToAdrOfs(std::uint8_t(c.type), std::uint8_t(pos)) == 255)
            continue;
        NS_Effect::FX_PRMINFO info;
        // Requests both the value and the default in one call. Bit 0 of the result must be set
        // before info is trusted.
        ASSERT_EQ(disp->GetParam(int(kUnit), pos, &info, NS_Effect::kReqValue | NS_Effect::kReqDefault) & 1, 1);
        EXPECT_EQ(info.defaultValue, info.value) << "position " << pos;
    }
}

INSTANTIATE_TEST_SUITE_P(Procs, EffectPresets, ::testing::ValuesIn(kEffectPresets),
                         [](const ::testing::TestParamInfo<EffectPreset> &i) {
                             // gtest parameter names may hold only letters, digits and
                             // underscores, and titles contain '.', '+' and '>', so cases are
                             // named Entry1 through Entry54.
                             return "Entry" + std::to_string(i.param.entry);
                         });

} // namespace
