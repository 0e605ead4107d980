// Tests of the effect, GEQ and patch related procedures: effect destinations, GEQ inserts, either-side sources,
// GEQ limits, the effect-type clamp, plug-in target and external head-amp gains.
#include "test_relatedfixture.h"
#include "console/procs/procs_exception.h"

namespace relatedtest {
namespace {

constexpr std::int32_t kEffect0Out1 = 121;
constexpr std::int32_t kGEQ3 = 137 + 3;

TEST_F(RelatedFixture, EffectDestinationIsTheFirstPatchPointUsingTheOutput)
{
    set(kPatchInInput, 5, 0, kEffect0Out1);
    EXPECT_EQ(get(kBackupEffectDst, 0, P_kBackupEffectDst::kEffectOut1), 6);
    set(kPatchInInput, 9, 0, kEffect0Out1);
    EXPECT_EQ(get(kBackupEffectDst, 0, P_kBackupEffectDst::kEffectOut1), 6);
    EXPECT_EQ(get(kBackupPatchAssignIn, kEffect0Out1, 0), 2);
    set(kPatchInInput, 5, 0, 0);
    EXPECT_EQ(get(kPatchInInput, 5, 0), 0);
    EXPECT_EQ(get(kBackupEffectDst, 0, P_kBackupEffectDst::kEffectOut1), 10);
    EXPECT_EQ(get(kBackupPatchAssignIn, kEffect0Out1, 0), 1);
}

TEST_F(RelatedFixture, EffectDestinationCodePatchesItsPoint)
{
    set(kBackupEffectDst, 1, P_kBackupEffectDst::kEffectOut2, 70); // insert input of input channel 5
    EXPECT_EQ(get(kPatchInInsertInput, 5, 0), 121 + 2 * 1 + 1);
    set(kBackupEffectDst, 2, P_kBackupEffectDst::kEffectOut1, 0); // no destination: nothing happens
    EXPECT_EQ(get(kPatchInInsertInput, 5, 0), 124);
}

// Patch points stored without their procedures (as a recall leaves them) are counted at the next change.
TEST_F(RelatedFixture, PatchChangeRecountsTheInputPatchAssignments)
{
    put(kPatchInInput, 3, 0, kEffect0Out1);
    set(kPatchInInput, 9, 0, kEffect0Out1);
    EXPECT_EQ(get(kBackupPatchAssignIn, kEffect0Out1, 0), 2);
}

TEST_F(RelatedFixture, EffectDestinationChangeRecountsTheInputPatchAssignments)
{
    put(kPatchInInput, 3, 0, kEffect0Out1 + 1);
    put(kBackupEffectDst, 2, P_kBackupEffectDst::kEffectOut1, 70); // an unpatched point: nothing to unpatch
    set(kBackupEffectDst, 2, P_kBackupEffectDst::kEffectOut1, 0);
    EXPECT_EQ(get(kBackupPatchAssignIn, kEffect0Out1 + 1, 0), 1);
}

TEST_F(RelatedFixture, GEQThreeIntoTheInsertOfMixTwo)
{
    namespace Ins = P_kMixInsert;
    // GEQ 3 is in the insert of input 4 first.
    set(kPatchInInsertInput, 4, 0, kGEQ3);
    EXPECT_EQ(get(kPatchInGEQSrc, 3, 0), 5);
    EXPECT_EQ(get(kInputInsert, 4, P_kInputInsert::kInsertOn), 1);

    set(kPatchOutInsertInput, 2, 0, kGEQ3);
    EXPECT_EQ(get(kPatchOutGEQSrc, 3, 0), 59);
    EXPECT_EQ(get(kPatchInGEQSrc, 3, 0), 0);
    EXPECT_EQ(get(kBackupGEQSrc, 3, 0), 59);
    EXPECT_EQ(get(kMixInsert, 2, Ins::kInsertOn), 1);
    EXPECT_EQ(get(kPatchInInsertInput, 4, 0), 0);
    EXPECT_EQ(get(kInputInsert, 4, P_kInputInsert::kInsertOn), 0);
    EXPECT_EQ(get(kBackupPatchAssignIn, kGEQ3, 0), 1);
    EXPECT_EQ(get(kBackupPatchAssignOut, 59 + 92, 0), 1);
    EXPECT_EQ(get(kBackupPatchAssignOut, 5 + 92, 0), 0);
}

TEST_F(RelatedFixture, GEQSourceSetFromTheGEQSidePatchesTheInsert)
{
    set(kPatchOutGEQSrc, 7, 0, 60); // mix 3's insert
    EXPECT_EQ(get(kPatchOutInsertInput, 3, 0), 137 + 7);
    EXPECT_EQ(get(kMixInsert, 3, P_kMixInsert::kInsertOn), 1);
    EXPECT_EQ(get(kBackupGEQSrc, 7, 0), 60);
    set(kPatchOutGEQSrc, 7, 0, 0);
    EXPECT_EQ(get(kPatchOutInsertInput, 3, 0), 0);
    EXPECT_EQ(get(kMixInsert, 3, P_kMixInsert::kInsertOn), 0);
}

TEST_F(RelatedFixture, EffectInputOnOneSideClearsTheOther)
{
    // Sources 25-80 are patched on the input side, the others on the output side.
    namespace S = P_kPatchOutEffectSrc;
    EXPECT_EQ(set(kPatchOutEffectSrc, 2, S::kEffectIn1, 10), 0);
    EXPECT_EQ(get(kBackupPatchAssignOut, 10, 0), 1);
    EXPECT_EQ(set(kPatchInEffectSrc, 2, S::kEffectIn1, 30), 0);
    EXPECT_EQ(get(kPatchInEffectSrc, 2, S::kEffectIn1), 30);
    EXPECT_EQ(get(kPatchOutEffectSrc, 2, S::kEffectIn1), 0);
    EXPECT_EQ(get(kBackupPatchAssignOut, 10, 0), 0);
    EXPECT_EQ(get(kBackupPatchAssignOut, 30 + 68, 0), 1);
    EXPECT_EQ(get(kBackupEffectSrc, 2, P_kBackupEffectSrc::kEffectIn1), 30);
}

TEST_F(RelatedFixture, GEQLimitTypeClipsTheLinkedGroup)
{
    namespace Gq = P_kGEQ;
    put(kSceneOutputLink, 0, P_kSceneOutputLink::kLinkEnableGEQ, 1 << 1);
    put(kGEQ, 1, Gq::kGEQLink, 2);
    put(kGEQ, 4, Gq::kGEQLink, 2);
    for (std::uint32_t g : {1u, 4u, 5u})
        put(kGEQ, g, Gq::kGEQGain5, 20);
    set(kGEQ, 1, Gq::kGEQLimitType, 3);
    EXPECT_EQ(get(kGEQ, 4, Gq::kGEQLimitType), 3);
    EXPECT_EQ(get(kGEQ, 1, Gq::kGEQGain5), 0);
    EXPECT_EQ(get(kGEQ, 4, Gq::kGEQGain5), 0);
    EXPECT_EQ(get(kGEQ, 5, Gq::kGEQGain5), 20);
}

TEST_F(RelatedFixture, GEQFlatIsNeverStored)
{
    namespace Gq = P_kGEQ;
    put(kGEQ, 2, Gq::kGEQGain1, -30);
    EXPECT_EQ(set(kGEQ, 2, Gq::kGEQFlat, 1), NS_Engine::kUnchanged);
    EXPECT_EQ(get(kGEQ, 2, Gq::kGEQFlat), 0);
    EXPECT_EQ(get(kGEQ, 2, Gq::kGEQGain1), 0);
}

// The effect parameters are clamped to the maxima of the type being set, not of the type it replaces.
TEST_F(RelatedFixture, EffectTypeChangeClampsWithTheNewTypesMaxima)
{
    namespace Fx = P_kEffect;
    CElement *fx = el(kEffect);
    // Two types the exception procedure lets in: one whose first parameter reaches 50, one whose
    // first parameter stops below it.
    int wide = -1;
    int narrow = -1;
    std::int32_t narrowMax = 0;
    for (int t = 0; t <= 61; ++t) {
        ElemParamRec r{kEffect, 3, Fx::kEffectType, t};
        if (NS_Procs::EffectTypeExceptionProc(elements(), &r, 0) != 0)
            continue;
        fx->SetIndParamCore(3, Fx::kEffectType, t, kPreviewCurrent);
        const std::int32_t max = fx->GetIndParamMax(Fx::kEffectParam1, 3);
        if (max >= 50 && wide < 0)
            wide = t;
        if (max > 0 && max < 50 && narrow < 0) {
            narrow = t;
            narrowMax = max;
        }
    }
    ASSERT_GE(wide, 0);
    ASSERT_GE(narrow, 0);
    fx->SetIndParamCore(3, Fx::kEffectType, wide, kPreviewCurrent);
    put(kEffect, 3, Fx::kEffectParam1, 50);
    EXPECT_EQ(set(kEffect, 3, Fx::kEffectType, narrow), 0);
    EXPECT_EQ(get(kEffect, 3, Fx::kEffectType), narrow);
    EXPECT_EQ(get(kEffect, 3, Fx::kEffectParam1), narrowMax);
}

TEST_F(RelatedFixture, PluginTargetOneNeedsThePluginCard)
{
    namespace Pl = P_kPlugin;
    EXPECT_EQ(set(kPlugin, 1, Pl::kPluginTarget, 1), NS_Engine::kUnchanged);
    put(kBackupDIOSlot, 1, P_kBackupDIOSlot::kSlotCardID, 9);
    set(kPlugin, 1, Pl::kPluginTarget, 2); // any target becomes the card
    EXPECT_EQ(get(kPlugin, 1, Pl::kPluginTarget), 1);
}

TEST_F(RelatedFixture, HeadAmpTypeTwoRoundsGainsToSixDecibelSteps)
{
    namespace X = P_kXR412;
    put(kXR412, 2, X::kXR412Gain1, 13);
    put(kXR412, 2, X::kXR412Gain2, 15);
    put(kXR412, 2, X::kXR412Gain3, 18);
    set(kSetupXR412Type, 2, P_kSetupXR412Type::kXR412Type, 2);
    EXPECT_EQ(get(kXR412, 2, X::kXR412Type), 2);
    EXPECT_EQ(get(kXR412, 2, X::kXR412Gain1), 12);
    EXPECT_EQ(get(kXR412, 2, X::kXR412Gain2), 18);
    EXPECT_EQ(get(kXR412, 2, X::kXR412Gain3), 18);
}

TEST_F(RelatedFixture, GangedHeadAmpGainsMoveTogetherWithinRange)
{
    namespace X = P_kXR412;
    put(kXR412, 0, X::kXR412GainGang34, 1);
    put(kXR412, 0, X::kXR412Gain3, 10);
    put(kXR412, 0, X::kXR412Gain4, 66);
    set(kXR412, 0, X::kXR412Gain3, 20); // the partner can rise by 6 only
    EXPECT_EQ(get(kXR412, 0, X::kXR412Gain3), 16);
    EXPECT_EQ(get(kXR412, 0, X::kXR412Gain4), 72);
}

} // namespace
} // namespace relatedtest
