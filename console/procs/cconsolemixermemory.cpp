// The console's mixer memory: the engine with the console's procedure tables, fader law and effect rack.
#include "console/procs/cconsolemixermemory.h"

#include "console/engine/memutilities.h"
#include "console/procs/faderlaw.h"
#include "console/procs/fxunits.h"
#include "console/procs/procs_exception.h"
#include "console/procs/procs_initial.h"
#include "console/procs/proctables.h"

CConsoleMixerMemory::CConsoleMixerMemory() = default;
CConsoleMixerMemory::~CConsoleMixerMemory() = default;

std::int32_t CConsoleMixerMemory::Initialize(const TableGlobal &tables, const MemoryGlobal &blocks,
                                             std::uint8_t contextCount, std::uint8_t (*contextSelector)())
{
    m_effectDisp.reset();
    const std::int32_t r = CMixerMemory::Initialize(tables.elementDesc ? tables : NS_Procs::ConsoleTables(), blocks,
                                                    contextCount, contextSelector);
    if (r != 0)
        return r;
    // The elements clear the table while they are built: install it afterwards.
    SetFadDBTable(NS_FaderLaw::fad_p10dB());
    // Relative edits of stepped parameters move one step per unit.
    SetStepExceptionProcs(&NS_Procs::GainExceptionProc, &NS_Procs::Mul10ExceptionProc);
    mem_SetPatchConverters(&NS_Procs::ConvertTBL16ToTBL17, &NS_Procs::ConvertTBL18ToTBL17);
    NS_Effect::fx_comnInit(GetElements(), GetLibraries());
    NS_Effect::CEffectDisp *disp = nullptr;
    NS_Effect::fx_displibInit(&disp, GetElements());
    m_effectDisp.reset(disp);
    return r;
}

void CConsoleMixerMemory::PowerOnReset(bool full)
{
    CMixerMemory::PowerOnReset(full);
    if (m_effectDisp)
        NS_Effect::fx_comnReset(GetElements());
}

void CConsoleMixerMemory::RunInitialProcs()
{
    NS_Procs::mem_InitialProc(GetElements());
}

void CConsoleMixerMemory::RunFactoryProcs()
{
    NS_Procs::mem_FactoryProc(GetElements());
}
