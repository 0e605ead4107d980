// The console's mixer memory: the engine with the console's procedure tables, fader law and effect rack.
#pragma once

#include "console/console_global.h"
#include "console/engine/cmixermemory.h"
#include "console/procs/cfxdisplay.h"

#include <memory>

// As CMixerMemory: no thread and no lock of its own; the console memory API holds its lock around
// every call. The effect display lives as long as the mixer.
class KALO_CONSOLE_EXPORT CConsoleMixerMemory : public CMixerMemory
{
    Q_DISABLE_COPY(CConsoleMixerMemory)

public:
    CConsoleMixerMemory();
    ~CConsoleMixerMemory() override;

    // Builds the engine (from the console's tables when tables.elementDesc is null), installs the
    // fader dB table, starts the effect rack (utility, tempo bases, recall hook) and creates the
    // effect display. The base's result; the rack and display only after success.
    std::int32_t Initialize(const TableGlobal &tables, const MemoryGlobal &blocks, std::uint8_t contextCount,
                            std::uint8_t (*contextSelector)()) override;
    // The engine's reset, then the effect rack's utility and tempo bases again (once started).
    void PowerOnReset(bool full) override;
    // Null before a successful Initialize.
    NS_Effect::CEffectDisp *GetEffectDisp() const { return m_effectDisp.get(); }

protected:
    void RunInitialProcs() override;
    void RunFactoryProcs() override;

private:
    std::unique_ptr<NS_Effect::CEffectDisp> m_effectDisp;
};
