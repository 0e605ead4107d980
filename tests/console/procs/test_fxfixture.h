// The mixer memory on the console's own map with the effect rack started, for the effect tests.
#pragma once

#include "test_mixerfixture.h"

#include "console/procs/cfxdisplay.h"
#include "console/procs/fxunits.h"

namespace fxtest {

namespace Fx = NS_LibMap::P_kEffect;
namespace Base = NS_LibMap::P_kBackupEffect;

// The effect procedures alone: the map's built-in tables with only the effect parameter range and
// no related procedures (a test may enter one).
class EffectFixture : public proctest::MixerFixture
{
protected:
    TableGlobal tables() override
    {
        TableGlobal t = CMixerMemory::BuiltInTables();
        m_minMax[17] = &NS_Effect::EffParamMinMaxProc;
        t.minMaxProcs = m_minMax;
        t.relatedProcs = m_related;
        return t;
    }

    CElement *fx() { return el(NS_LibMap::kEffect); }
    CElement *base() { return el(NS_LibMap::kBackupEffect); }
    NS_Effect::CEffectDisp &disp() { return *m_mixer->GetEffectDisp(); }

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

    MinMaxProc m_minMax[NS_Engine::kLastMinMaxProc + 1] = {};
    RelatedProc m_related[NS_Engine::kLastRelatedProc + 1] = {};
};

} // namespace fxtest
