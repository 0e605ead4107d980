// Tests of the procedure tables: sizes, the dummies at index 0, the bindings the descriptors make,
// and the factory and initial runs around the library edit flags.
#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"
#include "console/engine/paramdesc.h"
#include "console/procs/fxunits.h"
#include "console/procs/proctables.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

using namespace NS_Procs;

namespace {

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
    EXPECT_EQ(gMinMaxProcTable[kEffParamMinMaxIndex], &NS_Effect::EffParamMinMaxProc);
    EXPECT_EQ(ConsoleTables().minMaxProcs, gMinMaxProcTable);
    EXPECT_EQ(ConsoleTables().elementDesc, CMixerMemory::BuiltInTables().elementDesc);
}

class ProcTablesEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_mixer->Initialize(ConsoleTables(),
                                      MemoryGlobal{m_scene.data(), m_library.data(), m_work.data(), m_overflow.data()},
                                      1, nullptr),
                  0);
    }
    CElement *el(std::uint32_t i) { return m_mixer->GetElement(i); }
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
    std::unique_ptr<CMixerMemory> m_mixer = std::make_unique<CMixerMemory>();
};

TEST_F(ProcTablesEngine, EffectParameterRangeFollowsTheUnitsType)
{
    CElement *fx = el(NS_LibMap::kEffect);
    // Every effect parameter's descriptor names the effect min/max procedure.
    for (std::uint32_t p = NS_LibMap::P_kEffect::kEffectParam1; p <= NS_LibMap::P_kEffect::kEffectParam32; ++p)
        EXPECT_EQ(fx->GetParamDesc(p)->minMaxProc, kEffParamMinMaxIndex) << p;
    fx->SetIndParamCore(3, NS_LibMap::P_kEffect::kEffectType, 45, kPreviewCurrent);
    EXPECT_EQ(fx->GetIndParamMax(NS_LibMap::P_kEffect::kEffectParam1, 3), 8);
    EXPECT_EQ(fx->SetIndParam(3, NS_LibMap::P_kEffect::kEffectParam1, 50, 0x1FFF, kPreviewCurrent), 0);
    EXPECT_EQ(fx->GetIndParamCore(3, NS_LibMap::P_kEffect::kEffectParam1, kPreviewCurrent), 8); // clamped
}

TEST_F(ProcTablesEngine, InitialRunKeepsTheEditFlags)
{
    setEditFlag(4, 1);
    setEditFlag(7, 0);
    mem_InitialProc(m_mixer->GetElements());
    EXPECT_EQ(editFlag(4), 1);
    EXPECT_EQ(editFlag(7), 0);
}

TEST_F(ProcTablesEngine, FactoryRunClearsTheEditFlags)
{
    setEditFlag(4, 1);
    setEditFlag(11, 1);
    mem_FactoryProc(m_mixer->GetElements());
    EXPECT_EQ(editFlag(4), 0);
    EXPECT_EQ(editFlag(11), 0);
}

} // namespace
