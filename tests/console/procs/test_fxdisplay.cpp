// Tests of the effect display object: reading by position, writing with the coupling rules, dirty marks.
#include "test_fxfixture.h"

#include <cstring>

using namespace NS_Effect;

namespace fxtest {
namespace {

class FxDisplayTest : public EffectFixture
{
};

// ---- Reading

TEST_F(FxDisplayTest, TwoWordDelayReadsBothWords)
{
    // The two words combine as high × 16384 + low: 1 × 16384 + 3616 = 20000, the value read below.
    setType(0, 7); // MONO DELAY
    setWord(0, 0, 1);
    setWord(0, 1, 3616);
    FX_PRMINFO info;
    // Every field is requested so each one is checked; a return of 1 means success.
    const std::uint32_t ask = kReqValue | kReqMax | kReqMin | kReqName | kReqData | kReqElement | kReqChannel
        | kReqParam | kReqExists | kReqCategory | kReqResult;
    EXPECT_EQ(disp().GetParam(0, 0, &info, ask), 1);
    EXPECT_EQ(info.value, 20000);
    EXPECT_EQ(info.max, 27300);
    EXPECT_EQ(info.min, 0);
    EXPECT_STREQ(info.name, "DELAY   ");
    // The value 20000 is shown in tenths, as 2000.0ms.
    EXPECT_STREQ(info.data, "2000.0ms");
    EXPECT_EQ(info.element, NS_LibMap::kEffect);
    EXPECT_EQ(info.channel, 0);
    EXPECT_EQ(info.param, std::int32_t(Fx::kEffectParam1));
    EXPECT_EQ(info.exists, 1);
    EXPECT_EQ(info.category, 0);
    EXPECT_EQ(info.result, 1);
}

TEST_F(FxDisplayTest, EmptyPositionsAndForeignControls)
{
    setType(0, 7);
    FX_PRMINFO info;
    // Set to a nonzero value first to prove `GetParam` writes 0 rather than leaving the field
    // alone.
    info.exists = 7;
    EXPECT_EQ(disp().GetParam(0, 3, &info, kReqExists), 1);
    EXPECT_EQ(info.exists, 0);
    // An exists query on an empty position succeeds (1), but asking for its value returns 4.
    EXPECT_EQ(disp().GetParam(0, 3, &info, kReqValue), 4);
    EXPECT_EQ(disp().GetParam(0, 40, &info, kReqValue), 4); // positions 32-63 are empty
    setType(1, 0);                                         // REVERB HALL has no BPM
    // Return 2 marks a control the current type lacks; here, too, the exists query still succeeds
    // with 0.
    EXPECT_EQ(disp().GetParam(1, 66, &info, kReqValue), 2);
    info.exists = 7;
    EXPECT_EQ(disp().GetParam(1, 66, &info, kReqExists), 1);
    EXPECT_EQ(info.exists, 0);
    setType(2, 62);
    // Even with return 2, the type field is filled in.
    EXPECT_EQ(disp().GetParam(2, 0, &info, kReqType | kReqValue), 2);
    EXPECT_EQ(info.type, 62);
}

TEST_F(FxDisplayTest, BpmPositionHasMinimum25)
{
    setType(0, 7);
    setBpm(0, 133);
    FX_PRMINFO info;
    EXPECT_EQ(disp().GetParam(0, 66, &info, kReqValue | kReqMin | kReqMax | kReqName | kReqData | kReqParam), 1);
    EXPECT_EQ(info.min, 25);
    EXPECT_EQ(info.max, 300);
    EXPECT_EQ(info.value, 133);
    EXPECT_STREQ(info.name, "BPM");
    EXPECT_STREQ(info.data, "133");
    EXPECT_EQ(info.param, std::int32_t(Fx::kEffectBPM));
}

TEST_F(FxDisplayTest, SubPositionTexts)
{
    setType(0, 50); // COMP 5.1: gain-reduction selection
    FX_PRMINFO info;
    // The gain-reduction selection 1 shows as "LS+RS" and 3 as " LFE " at position 85.
    base()->SetIndParamCore(0, Base::kEffectGRSelect, 1, kPreviewCurrent);
    EXPECT_EQ(disp().GetParam(0, 85, &info, kReqData | kReqName), 1);
    EXPECT_STREQ(info.data, "LS+RS");
    EXPECT_STREQ(info.name, "GR SEL");
    base()->SetIndParamCore(0, Base::kEffectGRSelect, 3, kPreviewCurrent);
    EXPECT_EQ(disp().GetParam(0, 85, &info, kReqData), 1);
    EXPECT_STREQ(info.data, " LFE ");
    EXPECT_EQ(disp().GetParam(0, 65, &info, kReqData), 1);
    EXPECT_STREQ(info.data, "OFF");
    EXPECT_EQ(disp().GetParam(0, 84, &info, kReqName | kReqCtlKind | kReqExists), 1);
    EXPECT_EQ(info.ctlKind, kCtlGrMeter);
}

TEST_F(FxDisplayTest, FreezeControls)
{
    setType(0, 41);
    // With the record flag at 1, position 70 (RECORD) shows ON and position 69 (PLAY) OFF; both
    // belong to the backup effect element, not the effect element.
    base()->SetIndParamCore(0, Base::kEffectRecFlag, 1, kPreviewCurrent);
    FX_PRMINFO info;
    const std::uint32_t ask = kReqName | kReqCtlKind | kReqElement | kReqChannel | kReqParam | kReqData | kReqValue;
    EXPECT_EQ(disp().GetParam(0, 69, &info, ask), 1);
    EXPECT_STREQ(info.name, "PLAY");
    EXPECT_EQ(info.ctlKind, kCtlPlay);
    EXPECT_EQ(info.element, NS_LibMap::kBackupEffect);
    EXPECT_EQ(info.param, std::int32_t(Base::kEffectPlayFlag));
    EXPECT_STREQ(info.data, "OFF");
    EXPECT_EQ(disp().GetParam(0, 70, &info, ask), 1);
    EXPECT_EQ(info.ctlKind, kCtlRecord);
    EXPECT_STREQ(info.data, "ON");
    EXPECT_EQ(disp().GetParam(0, 71, &info, ask), 1);
    EXPECT_STREQ(info.name, "PROGRESS");
    EXPECT_STREQ(info.data, "");
    // Return 4: these controls are shown but not written through the display.
    EXPECT_EQ(disp().SetParam(0, 69, 1, 0x1FFF), 4); // shown, not written through the display
}

TEST_F(FxDisplayTest, SurroundPannersShowMainParameters)
{
    setType(0, 43); // REVERB 5.1: the panners show the parameters at main positions 9, 10, 12, 13, 16, 17
    FX_PRMINFO info;
    EXPECT_EQ(disp().GetParam(0, 73, &info, kReqName | kReqCtlKind | kReqMax | kReqData), 1);
    EXPECT_STREQ(info.name, "POS");
    EXPECT_EQ(info.ctlKind, kCtlPanPos);
    EXPECT_EQ(info.max, 126);
    EXPECT_STREQ(info.data, "   L63  ");
    EXPECT_EQ(disp().GetParam(0, 78, &info, kReqCtlKind), 1);
    EXPECT_EQ(info.ctlKind, kCtlPanRev);
    setType(1, 0);
    // Return 2 for a type without surround panners.
    EXPECT_EQ(disp().GetParam(1, 73, &info, kReqName), 2);
}

TEST_F(FxDisplayTest, EqualiserCurveIsDirtyWhenAnyBandIs)
{
    setType(0, 56);
    // All marks are cleared so the curve position reads clean until one band is marked.
    fx()->ResetAllParamDirty(0x1FFF);
    EXPECT_EQ(disp().GetParamDirty(0, 89, 0x2, false), 0);
    fx()->SetIndParamDirty(0, Fx::kEffectParam1 + 12, 0x2);
    EXPECT_EQ(disp().GetParamDirty(0, 89, 0x2, false), 1);
    setType(1, 7);
    // A non-equaliser type returns 4 from the plain call but 2 from the SwtEQ variant.
    EXPECT_EQ(disp().GetParamDirty(1, 89, 0x2, false), 4);
    EXPECT_EQ(disp().GetSwtEQParamDirty(1, 89, 0x2, false), 2);
}

TEST_F(FxDisplayTest, BandSoloToggles)
{
    setType(0, 61);
    // `SetParam3` at position 81 toggles word 29 on with 1 and off with 0.
    EXPECT_EQ(disp().SetParam3(0, 81, 1, 0x1FFF), 1);
    EXPECT_EQ(word(0, 29), 1);
    EXPECT_EQ(disp().SetParam3(0, 81, 0, 0x1FFF), 1);
    EXPECT_EQ(word(0, 29), 0);
    FX_PRMINFO info;
    EXPECT_EQ(disp().GetParam(0, 83, &info, kReqName | kReqMax | kReqData), 1);
    EXPECT_STREQ(info.name, "HIGH");
    EXPECT_EQ(info.max, 1);
    EXPECT_STREQ(info.data, "OFF");
}

TEST_F(FxDisplayTest, RoomSizeReverbLabelsFollowTheRoomSize)
{
    setType(0, 59); // ORB-Z ROOM: reverb time at position 0, room size at offset 5
    // Room size 28 selects the label pair 40.89 / 0.41 for the reverb time.
    setWord(0, 5, 28);
    FX_PRMINFO info;
    EXPECT_EQ(disp().GetParam(0, 0, &info, kReqMaxLabel | kReqMinLabel), 1);
    EXPECT_STREQ(info.maxLabel, "40.89");
    EXPECT_STREQ(info.minLabel, "0.41");
}

TEST_F(FxDisplayTest, NoteTextsAddTheirResultBits)
{
    setType(0, 7); // MONO DELAY: NOTE at position 11
    setWord(0, 7, 9);
    FX_PRMINFO info;
    // The result 0x21 is success (1) plus a note-text bit 0x20; the CHORUS note below gives 0x41.
    EXPECT_EQ(disp().GetParam(0, 11, &info, kReqData), 0x21);
    EXPECT_STREQ(info.data, "  \x92\x93    ");
    setType(1, 12); // CHORUS: MOD.NOTE (offset 13) at position 17
    EXPECT_EQ(disp().GetParam(1, 17, &info, kReqData | kReqValue), 0x41);
}

TEST_F(FxDisplayTest, ExtremeTextsBySamplingRate)
{
    setType(0, 41); // FREEZE: START at position 5
    // Rate setting 0 gives a maximum label of 5941m; the next test shows setting 3 giving 2729m.
    m_mixer->GetElement(NS_LibMap::kBackupCurrentFs)
        ->SetIndParamCore(0, NS_LibMap::P_kBackupCurrentFs::kCurrentFs, 0, kPreviewCurrent);
    FX_PRMINFO info;
    EXPECT_EQ(disp().GetParam(0, 5, &info, kReqMaxLabel | kReqMinLabel | kReqData), 1);
    EXPECT_STREQ(info.maxLabel, "5941m");
    EXPECT_STREQ(info.minLabel, "0.0m");
    EXPECT_STREQ(info.data, "   0.0ms");
    EXPECT_EQ(disp().GetParam(0, 13, &info, kReqName | kReqData), 1); // the sample count of the start
    EXPECT_STREQ(info.name, "[SAMPLE]");
    EXPECT_STREQ(info.data, "     0  ");
}

TEST_F(FxDisplayTest, ExtremeTextsOfOutOfRangeMemoryAreEmpty)
{
    setType(0, 41);
    m_mixer->GetElement(NS_LibMap::kBackupCurrentFs)
        ->SetIndParamCore(0, NS_LibMap::P_kBackupCurrentFs::kCurrentFs, 3, kPreviewCurrent);
    FX_PRMINFO info;
    EXPECT_EQ(disp().GetParam(0, 5, &info, kReqMaxLabel), 1);
    EXPECT_STREQ(info.maxLabel, "2729m");
    setType(1, 58);
    // With a room size past the lists, the labels are empty strings, not null pointers.
    setWord(1, 5, 40); // a room size beyond the 29 the lists hold
    EXPECT_EQ(disp().GetParam(1, 0, &info, kReqMaxLabel | kReqMinLabel | kReqData), 1);
    ASSERT_NE(info.maxLabel, nullptr);
    ASSERT_NE(info.minLabel, nullptr);
    EXPECT_STREQ(info.maxLabel, "");
}

TEST_F(FxDisplayTest, DefaultOfATypeWithoutPresetIsTheElementDefault)
{
    setType(0, 43);
    FX_PRMINFO info;
    // Preset to 99 to prove the default is written.
    info.defaultValue = 99;
    EXPECT_EQ(disp().GetParam(0, 0, &info, kReqDefault), 1);
    EXPECT_EQ(info.defaultValue, fx()->GetIndParamDefault(Fx::kEffectParam1));
}

// ---- Writing

TEST_F(FxDisplayTest, MonoDelayWritesTwoWords)
{
    setType(0, 7);
    // 3000 is below 16384, so the high word is 0 and the low word holds 3000; 20000 splits into 1
    // and 3616.
    EXPECT_EQ(disp().SetParam(0, 0, 3000, 0x1FFF), 1);
    EXPECT_EQ(word(0, 0), 0);
    EXPECT_EQ(word(0, 1), 3000);
    EXPECT_EQ(disp().SetParam(0, 0, 20000, 0x1FFF), 1);
    EXPECT_EQ(word(0, 0), 1);
    EXPECT_EQ(word(0, 1), 3616);
    // 90000 is clamped to the maximum 27300, and -5 to 0.
    EXPECT_EQ(disp().SetParam(0, 0, 90000, 0x1FFF), 1); // above the maximum: the maximum
    EXPECT_EQ(shown(0, 0), 27300);
    EXPECT_EQ(disp().SetParam(0, 0, -5, 0x1FFF), 1); // negative: 0
    EXPECT_EQ(shown(0, 0), 0);
}

TEST_F(FxDisplayTest, WritingTheShownValueWritesNothing)
{
    setType(0, 7);
    EXPECT_EQ(disp().SetParam(0, 1, 150, 0x1FFF), 1); // FB.GAIN
    EXPECT_EQ(word(0, 2), 150);
    fx()->ResetAllParamDirty(0x1FFF);
    // Writing the value already shown leaves the dirty marks clear.
    EXPECT_EQ(disp().SetParam(0, 1, 150, 0x1FFF), 1);
    EXPECT_EQ(disp().GetParamDirty(0, 1, 0x1FFF, false), 0);
}

TEST_F(FxDisplayTest, FreezeKeepsTheLoopBetweenStartAndEnd)
{
    setType(0, 41); // start at position 5, end at 6, loop at 7
    EXPECT_EQ(disp().SetParam(0, 5, 1000, 0x1FFF), 1);
    EXPECT_EQ(disp().SetParam(0, 6, 5000, 0x1FFF), 1);
    EXPECT_EQ(disp().SetParam(0, 7, 8000, 0x1FFF), 1);
    // The loop (8000) is clamped down to the end (5000).
    EXPECT_EQ(shown(0, 7), 5000);
    // Moving the end to 500, below the start, pulls the loop to 1000; the start stays at 1000.
    EXPECT_EQ(disp().SetParam(0, 6, 500, 0x1FFF), 1);
    EXPECT_EQ(shown(0, 6), 500);
    EXPECT_EQ(shown(0, 7), 1000);
    EXPECT_EQ(shown(0, 5), 1000);
}

TEST_F(FxDisplayTest, MultiBandCrossoversStayOrdered)
{
    setType(0, 49); // lower crossover at position 4, upper at 5
    EXPECT_EQ(disp().SetParam(0, 5, 50, 0x1FFF), 1);
    EXPECT_EQ(disp().SetParam(0, 4, 80, 0x1FFF), 1);
    // The lower crossover at 80 pushes the upper one from 50 up to 80; the upper at 30 then pulls
    // the lower down to 30.
    EXPECT_EQ(shown(0, 5), 80);
    EXPECT_EQ(disp().SetParam(0, 5, 30, 0x1FFF), 1);
    EXPECT_EQ(shown(0, 4), 30);
}

TEST_F(FxDisplayTest, StereoLinkCopiesToTheOtherChannel)
{
    setType(0, 54); // COMP530: the link at position 14 (offset 12)
    EXPECT_EQ(disp().SetParam(0, 2, 1, 0x1FFF), 1);
    // With the link off, the write to offset 0-4 is not copied to the other channel.
    EXPECT_EQ(word(0, 8), 0); // link off: nothing copied
    EXPECT_EQ(disp().SetParam(0, 14, 1, 0x1FFF), 1);
    EXPECT_EQ(word(0, 8), 1); // switching the link on copies offsets 0-4 to 6-10
    EXPECT_EQ(disp().SetParam(0, 2, 7, 0x1FFF), 1);
    EXPECT_EQ(word(0, 8), 7);
    // The copy works both ways: position 9 writes offset 7 and is copied back to offset 1.
    EXPECT_EQ(disp().SetParam(0, 9, 2, 0x1FFF), 1); // offset 7 is copied back to offset 1
    EXPECT_EQ(word(0, 1), 2);
    EXPECT_EQ(disp().SetParam(0, 5, 3, 0x1FFF), 1); // the outputs are not linked
    EXPECT_EQ(word(0, 11), 0);
}

TEST_F(FxDisplayTest, TapeMakeUpKeepsTheLevelSum)
{
    setType(0, 57); // record level at position 1, reproduce level at 3, make-up at 4
    EXPECT_EQ(disp().SetParam(0, 1, 500, 0x1FFF), 1);
    EXPECT_EQ(disp().SetParam(0, 3, 400, 0x1FFF), 1);
    EXPECT_EQ(disp().SetParam(0, 4, 1, 0x1FFF), 1);
    // Word 12 holds the sum of record and reproduce levels: 500 + 400 = 900.
    EXPECT_EQ(word(0, 12), 900);
    EXPECT_EQ(disp().SetParam(0, 1, 600, 0x1FFF), 1); // record up: reproduce down, the sum stays
    // Raising record to 600 lowers reproduce to 300, keeping the sum at 900.
    EXPECT_EQ(word(0, 5), 300);
    EXPECT_EQ(word(0, 12), 900);
    EXPECT_EQ(word(0, 11), 600);
    EXPECT_EQ(disp().SetParam(0, 3, 350, 0x1FFF), 1); // editing the reproduce level ends make-up
    EXPECT_EQ(word(0, 10), 0);
    // After make-up ends, the sum follows the edit: 600 + 350 = 950.
    EXPECT_EQ(word(0, 12), 950);
}

TEST_F(FxDisplayTest, EqualiserFrequencyLimitedBySamplingRate)
{
    setType(0, 56); // LO F at position 8 (offset 1)
    EXPECT_EQ(disp().SetParam(0, 8, 136, 0x1FFF), 1);
    // 136 is clamped to 124 at rate setting 0; at setting 3, below, 136 is kept.
    EXPECT_EQ(word(0, 1), 124); // single rate
    m_mixer->GetElement(NS_LibMap::kBackupCurrentFs)
        ->SetIndParamCore(0, NS_LibMap::P_kBackupCurrentFs::kCurrentFs, 3, kPreviewCurrent);
    EXPECT_EQ(disp().SetParam(0, 8, 136, 0x1FFF), 1);
    EXPECT_EQ(word(0, 1), 136);
}

TEST_F(FxDisplayTest, BandSoloWritesOne)
{
    setType(0, 49);
    EXPECT_EQ(disp().SetParam(0, 82, 5, 0x1FFF), 1);
    // Any nonzero value is written as 1.
    EXPECT_EQ(word(0, 30), 1);
    // Return 8 from the SwtEQ algorithm-type write on this position.
    EXPECT_EQ(disp().SetSwtEQAlgoTypeData(0, 86, 1, 0x1FFF), 8);
}

TEST_F(FxDisplayTest, OnOffWriteOnlyToggles)
{
    setType(0, 7);
    EXPECT_EQ(disp().SetParam3(0, 65, 1, 0x1FFF), 1);
    EXPECT_EQ(fx()->GetIndParamCore(0, Fx::kEffectBypass, kPreviewCurrent), 1);
    // Only 1 toggles; any other value writes the current value again, so bypass stays 1.
    EXPECT_EQ(disp().SetParam3(0, 65, 5, 0x1FFF), 1); // not a toggle: the current value again
    EXPECT_EQ(fx()->GetIndParamCore(0, Fx::kEffectBypass, kPreviewCurrent), 1);
    EXPECT_EQ(disp().SetParam2(0, 1, 7, 0x1FFF), 1); // a step on FB.GAIN
    EXPECT_EQ(shown(0, 1), 7);
    // Return 4 for a step write on position 80.
    EXPECT_EQ(disp().SetParam2(0, 80, 1, 0x1FFF), 4);
}

// A related procedure that refuses the low word of the first parameter by sending it out of range.
std::int32_t refuseLowWord(CElement **, ElemParamRec *rec, std::uint32_t)
{
    // Only the low-word parameter is redirected to an invalid number; every other write passes
    // through.
    if (rec->param == Fx::kEffectParam2)
        rec->param = 9999;
    return 1;
}

TEST_F(FxDisplayTest, TwoWordWriteRefusedHalfWayIsReported)
{
    setType(0, 7);
    // The procedure is installed at the effect element's related-procedure slot so it sees the
    // display's writes.
    m_related[fx()->GetRelatedProcIndex()] = &refuseLowWord;
    m_mixer->SetGroupPairEnableAll(true);
    // The high word is written before the low word, so a refusal of the low word leaves a
    // half-written value and returns `kDispWriteRefused`.
    EXPECT_EQ(disp().SetParam(0, 0, 20000, 0x1FFF), kDispWriteRefused);
    EXPECT_EQ(word(0, 0), 1); // the high word is written
    EXPECT_EQ(word(0, 1), 0); // the low word is not
}

// ---- Dirty marks

TEST_F(FxDisplayTest, DirtyMarksCoverBothWords)
{
    setType(0, 7);
    fx()->ResetAllParamDirty(0x1FFF);
    // One mark on the two-word position sets both underlying words; resetting clears it, and an
    // empty position returns 4.
    EXPECT_EQ(disp().SetParamDirty(0, 0, 0x2), 1);
    EXPECT_TRUE(fx()->GetIndParamDirty(0, Fx::kEffectParam1, 0x2, false));
    EXPECT_TRUE(fx()->GetIndParamDirty(0, Fx::kEffectParam2, 0x2, false));
    EXPECT_EQ(disp().GetParamDirty(0, 0, 0x2, false), 1);
    EXPECT_EQ(disp().ResetParamDirty(0, 0, 0x2), 1);
    EXPECT_EQ(disp().GetParamDirty(0, 0, 0x2, false), 0);
    EXPECT_EQ(disp().SetParamDirty(0, 3, 0x2), 4);
}

TEST_F(FxDisplayTest, RedirectModeMarksNothing)
{
    setType(0, 7);
    fx()->ResetAllParamDirty(0x1FFF);
    m_mixer->SetRedirectAll(true);
    // Position 64 maps to `kEffectMix`; in redirect mode both calls return 1 but no marks are left
    // once redirect is turned off.
    EXPECT_EQ(disp().SetParamDirty(0, 0, 0x2), 1);
    EXPECT_EQ(disp().SetParamDirty(0, 64, 0x2), 1);
    m_mixer->SetRedirectAll(false);
    EXPECT_FALSE(fx()->GetIndParamDirty(0, Fx::kEffectParam1, 0x2, false));
    EXPECT_FALSE(fx()->GetIndParamDirty(0, Fx::kEffectMix, 0x2, false));
}

} // namespace
} // namespace fxtest
