// Tests of the procedure tables (sizes, the dummies at index 0, the bindings the descriptors make, the
// factory and initial runs) and of the console's mixer memory that starts with them.
#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"
#include "console/engine/paramdesc.h"
#include "console/procs/cconsolemixermemory.h"
#include "console/procs/faderlaw.h"
#include "console/procs/fxunits.h"
#include "console/procs/proctables.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

using namespace NS_Procs;

namespace {

// Each table's length is pinned. The min/max table ends in a null entry at 36, and the deliver
// filter table ends in one at 7.
TEST(ProcTables, SizesAndTerminators)
{
    EXPECT_EQ(std::size(gExceptionProcTable), 68u);
    EXPECT_EQ(std::size(gMinMaxProcTable), 37u);
    EXPECT_EQ(gMinMaxProcTable[36], nullptr);
    EXPECT_EQ(std::size(gDefaultProcTable), 4u);
    EXPECT_EQ(std::size(gGetProcTable), 12u);
    EXPECT_EQ(std::size(gRelatedProcTable), 134u);
    EXPECT_EQ(std::size(gDeliverFilterTable), 8u);
    EXPECT_EQ(gDeliverFilterTable[7], nullptr);
    EXPECT_EQ(std::size(gPreStoreProcTable), 8u);
    EXPECT_EQ(std::size(gPostStoreProcTable), 2u);
    EXPECT_EQ(std::size(gPreRecallProcTable), 6u);
    EXPECT_EQ(std::size(gPostRecallProcTable), 15u);
    EXPECT_EQ(std::size(gFactoryProcTable), 10u);
    EXPECT_EQ(std::size(gInitialProcTable), 25u);
}

// Index 0 of each table holds a procedure rather than null. The min/max dummy returns 0 even when
// it is given a null element pointer.
TEST(ProcTables, IndexZeroIsADummy)
{
    ASSERT_NE(gMinMaxProcTable[0], nullptr);
    ElemParamRec r{114, 0, 11, 5};
    EXPECT_EQ(gMinMaxProcTable[0](nullptr, &r, 1), 0);
    EXPECT_NE(gExceptionProcTable[0], nullptr);
    EXPECT_NE(gRelatedProcTable[0], nullptr);
    EXPECT_NE(gGetProcTable[0], nullptr);
    EXPECT_NE(gDefaultProcTable[0], nullptr);
    EXPECT_NE(gDeliverFilterTable[0], nullptr);
    EXPECT_NE(gPostRecallProcTable[0], nullptr);
}

TEST(ProcTables, EffectParametersBindTheEffectMinMaxProcedure)
{
    // The effect parameter index selects NS_Effect::EffParamMinMaxProc. The console tables hand
    // out this same min/max table together with the engine's built-in element descriptors.
    EXPECT_EQ(gMinMaxProcTable[kEffParamMinMaxIndex], &NS_Effect::EffParamMinMaxProc);
    EXPECT_EQ(ConsoleTables().minMaxProcs, gMinMaxProcTable);
    EXPECT_EQ(ConsoleTables().elementDesc, CMixerMemory::BuiltInTables().elementDesc);
}

// A plain CMixerMemory is started with the console tables over four zero-filled blocks owned by
// the fixture. The overflow block gives 4 bytes to each overflow counter.
class ProcTablesEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp fails the test when Initialize returns nonzero, so every test below starts from a
        // started mixer.
        ASSERT_EQ(m_mixer->Initialize(ConsoleTables(),
                                      MemoryGlobal{m_scene.data(), m_library.data(), m_work.data(), m_overflow.data()},
                                      1, nullptr),
                  0);
    }
    CElement *el(std::uint32_t i) { return m_mixer->GetElement(i); }
    // Edit flags sit on the backup library element, one channel per library number, and are read
    // and written in the current memory.
    int editFlag(std::uint32_t lib)
    {
        return el(NS_LibMap::kBackupLibrary)->GetIndParamCore(lib, NS_LibMap::P_kBackupLibrary::kLibEditFlag, kPreviewCurrent);
    }
    void setEditFlag(std::uint32_t lib, int v)
    {
        el(NS_LibMap::kBackupLibrary)->SetIndParamCore(lib, NS_LibMap::P_kBackupLibrary::kLibEditFlag, v, kPreviewCurrent);
    }

    std::vector<std::uint8_t> m_scene = std::vector<std::uint8_t>(NS_Engine::kSceneBlockSize);
    std::vector<std::uint8_t> m_library = std::vector<std::uint8_t>(NS_Engine::kLibraryBlockSize);
    std::vector<std::uint8_t> m_work = std::vector<std::uint8_t>(NS_Engine::kWorkBlockSize);
    std::vector<std::uint8_t> m_overflow = std::vector<std::uint8_t>(4 * NS_Engine::kOverflowCounterCount);
    // The mixer receives raw pointers into the vectors above. Declaring it last means it is
    // destroyed before the blocks it points into.
    std::unique_ptr<CMixerMemory> m_mixer = std::make_unique<CMixerMemory>();
};

TEST_F(ProcTablesEngine, EffectParameterRangeFollowsTheUnitsType)
{
    CElement *fx = el(NS_LibMap::kEffect);
    // Every effect parameter's descriptor names the effect min/max procedure.
    for (std::uint32_t p = NS_LibMap::P_kEffect::kEffectParam1; p <= NS_LibMap::P_kEffect::kEffectParam32; ++p)
        EXPECT_EQ(fx->GetParamDesc(p)->minMaxProc, kEffParamMinMaxIndex) << p;
    // Writing type 45 on unit 3 through the core setter fixes the range, and the maximum of the
    // first parameter becomes 8.
    fx->SetIndParamCore(3, NS_LibMap::P_kEffect::kEffectType, 45, kPreviewCurrent);
    EXPECT_EQ(fx->GetIndParamMax(NS_LibMap::P_kEffect::kEffectParam1, 3), 8);
    // The full set of 50 returns 0 yet stores 8, so the set path clamps to the range the effect
    // procedure gives instead of refusing the value.
    EXPECT_EQ(fx->SetIndParam(3, NS_LibMap::P_kEffect::kEffectParam1, 50, 0x1FFF, kPreviewCurrent), 0);
    EXPECT_EQ(fx->GetIndParamCore(3, NS_LibMap::P_kEffect::kEffectParam1, kPreviewCurrent), 8); // clamped
}

// The initial procedures leave both a set flag (library 4) and a cleared flag (library 7) as they
// were.
TEST_F(ProcTablesEngine, InitialRunKeepsTheEditFlags)
{
    setEditFlag(4, 1);
    setEditFlag(7, 0);
    mem_InitialProc(m_mixer->GetElements());
    EXPECT_EQ(editFlag(4), 1);
    EXPECT_EQ(editFlag(7), 0);
}

// The factory procedures clear the edit flags, here on libraries 4 and 11.
TEST_F(ProcTablesEngine, FactoryRunClearsTheEditFlags)
{
    setEditFlag(4, 1);
    setEditFlag(11, 1);
    mem_FactoryProc(m_mixer->GetElements());
    EXPECT_EQ(editFlag(4), 0);
    EXPECT_EQ(editFlag(11), 0);
}

} // namespace

// ---- The console's mixer memory

namespace {

// The console's own mixer memory is started from an empty TableGlobal. The first test shows it
// then reports the console min/max table, so it supplies its tables itself.
class ConsoleMixerTest : public ::testing::Test
{
protected:
    // Returns the result of Initialize, where 0 means the mixer started.
    std::int32_t init()
    {
        return m_mixer->Initialize(TableGlobal{},
                                   MemoryGlobal{m_scene.data(), m_library.data(), m_work.data(), m_overflow.data()}, 1,
                                   nullptr);
    }
    CElement *el(std::uint32_t i) { return m_mixer->GetElement(i); }

    std::vector<std::uint8_t> m_scene = std::vector<std::uint8_t>(NS_Engine::kSceneBlockSize);
    std::vector<std::uint8_t> m_library = std::vector<std::uint8_t>(NS_Engine::kLibraryBlockSize);
    std::vector<std::uint8_t> m_work = std::vector<std::uint8_t>(NS_Engine::kWorkBlockSize);
    std::vector<std::uint8_t> m_overflow = std::vector<std::uint8_t>(4 * NS_Engine::kOverflowCounterCount);
    std::unique_ptr<CConsoleMixerMemory> m_mixer = std::make_unique<CConsoleMixerMemory>();
};

// Before init there is no effect rack. After init, the tables, element 1's fader law table and the
// rack are all in place, and each of the 8 effect units has its utility parameter at 1. Parameter
// 64 of unit 0 returns 1 and reports the name "MIX BAL.".
TEST_F(ConsoleMixerTest, StartsWithTablesFaderLawAndEffectRack)
{
    EXPECT_EQ(m_mixer->GetEffectDisp(), nullptr);
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(m_mixer->GetTables().minMaxProcs, gMinMaxProcTable);
    EXPECT_EQ(el(1)->GetFadDBTable(), NS_FaderLaw::fad_p10dB());
    ASSERT_NE(m_mixer->GetEffectDisp(), nullptr);
    for (std::uint32_t unit = 0; unit < 8; ++unit)
        EXPECT_EQ(el(NS_LibMap::kEffect)->GetIndParamCore(unit, NS_LibMap::P_kEffect::kEffectUtility, kPreviewCurrent), 1);
    NS_Effect::FX_PRMINFO info;
    EXPECT_EQ(m_mixer->GetEffectDisp()->GetParam(0, 64, &info, NS_Effect::kReqName), 1);
    EXPECT_STREQ(info.name, "MIX BAL.");
}

// PowerOnReset(false) clears a library edit flag set just before it, here on library 3.
TEST_F(ConsoleMixerTest, PowerOnResetClearsTheLibraryEditFlags)
{
    ASSERT_EQ(init(), 0);
    CElement *lib = el(NS_LibMap::kBackupLibrary);
    lib->SetIndParamCore(3, NS_LibMap::P_kBackupLibrary::kLibEditFlag, 1, kPreviewCurrent);
    m_mixer->PowerOnReset(false);
    EXPECT_EQ(lib->GetIndParamCore(3, NS_LibMap::P_kBackupLibrary::kLibEditFlag, kPreviewCurrent), 0);
}

// With an empty MemoryGlobal, Initialize returns nonzero and no effect rack is created.
TEST_F(ConsoleMixerTest, MissingBlocksStartNothing)
{
    EXPECT_NE(m_mixer->Initialize(TableGlobal{}, MemoryGlobal{}, 1, nullptr), 0);
    EXPECT_EQ(m_mixer->GetEffectDisp(), nullptr);
}

} // namespace
