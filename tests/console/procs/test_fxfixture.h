// The mixer memory on the console's own map with the effect rack started, for the effect tests.
#pragma once

#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/cfxdisplay.h"
#include "console/procs/fxunits.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace fxtest {

namespace Fx = NS_LibMap::P_kEffect;
namespace Base = NS_LibMap::P_kBackupEffect;

class EffectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TableGlobal t = CMixerMemory::BuiltInTables();
        m_minMax[17] = &NS_Effect::EffParamMinMaxProc;
        t.minMaxProcs = m_minMax;
        t.relatedProcs = m_related;
        ASSERT_EQ(m_mixer->Initialize(t, MemoryGlobal{m_scene.data(), m_library.data(), m_work.data(), m_overflow.data()},
                                      1, nullptr),
                  0);
        NS_Effect::fx_comnInit(elements(), m_mixer->GetLibraries());
        NS_Effect::CEffectDisp *disp = nullptr;
        NS_Effect::fx_displibInit(&disp, elements());
        m_disp.reset(disp);
    }

    CElement **elements() { return m_mixer->GetElements(); }
    CElement *fx() { return m_mixer->GetElement(NS_LibMap::kEffect); }
    CElement *base() { return m_mixer->GetElement(NS_LibMap::kBackupEffect); }
    NS_Effect::CEffectDisp &disp() { return *m_disp; }

    // Raw access to a unit's words (no procedure, no clamping).
    void setType(int unit, int type) { fx()->SetIndParamCore(std::uint32_t(unit), Fx::kEffectType, type, kPreviewCurrent); }
    void setWord(int unit, int k, int v)
    {
        fx()->SetIndParamCore(std::uint32_t(unit), Fx::kEffectParam1 + std::uint32_t(k), v, kPreviewCurrent);
    }
    int word(int unit, int k)
    {
        return fx()->GetIndParamCore(std::uint32_t(unit), Fx::kEffectParam1 + std::uint32_t(k), kPreviewCurrent);
    }
    int bpm(int unit) { return fx()->GetIndParamCore(std::uint32_t(unit), Fx::kEffectBPM, kPreviewCurrent); }
    void setBpm(int unit, int v) { fx()->SetIndParamCore(std::uint32_t(unit), Fx::kEffectBPM, v, kPreviewCurrent); }
    int utility(int unit) { return fx()->GetIndParamCore(std::uint32_t(unit), Fx::kEffectUtility, kPreviewCurrent); }
    // The displayed value at a position.
    int shown(int unit, int pos)
    {
        NS_Effect::FX_PRMINFO info;
        EXPECT_EQ(disp().GetParam(unit, pos, &info, NS_Effect::kReqValue) & 1, 1);
        return info.value;
    }

    std::vector<std::uint8_t> m_scene = std::vector<std::uint8_t>(NS_Engine::kSceneBlockSize);
    std::vector<std::uint8_t> m_library = std::vector<std::uint8_t>(NS_Engine::kLibraryBlockSize);
    std::vector<std::uint8_t> m_work = std::vector<std::uint8_t>(NS_Engine::kWorkBlockSize);
    std::vector<std::uint8_t> m_overflow = std::vector<std::uint8_t>(4 * NS_Engine::kOverflowCounterCount);
    MinMaxProc m_minMax[NS_Engine::kLastMinMaxProc + 1] = {};
    RelatedProc m_related[NS_Engine::kLastRelatedProc + 1] = {};
    std::unique_ptr<CMixerMemory> m_mixer = std::make_unique<CMixerMemory>();
    std::unique_ptr<NS_Effect::CEffectDisp> m_disp;
};

} // namespace fxtest
