// The console's mixer memory on the real map with its procedure tables, for the procedure tests.
#pragma once

#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/cconsolemixermemory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace proctest {

// Events the engine posted since the fixture started.
struct Events
{
    static std::vector<CallbackParams> &all()
    {
        static std::vector<CallbackParams> e;
        return e;
    }
    static void record(CallbackParams p) { all().push_back(p); }
    static int count(std::uint32_t code)
    {
        int n = 0;
        for (const CallbackParams &p : all())
            n += p.event == code;
        return n;
    }
};

class ProcFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Events::all().clear();
        ASSERT_EQ(m_mixer->Initialize(TableGlobal{},
                                      MemoryGlobal{m_scene.data(), m_library.data(), m_work.data(), m_overflow.data()},
                                      1, nullptr),
                  0);
        el(0)->SetGroupPairEnable(true);
        m_mixer->SetCallbackEnable(true);
        ASSERT_TRUE(el(0)->SetCallbackProc(0x1FFF, &Events::record));
    }
    CElement *el(std::uint32_t i) { return m_mixer->GetElement(i); }
    CElement **elements() { return m_mixer->GetElements(); }
    CLibraryBase &lib(std::uint32_t i) { return *m_mixer->GetLibraries()[i]; }
    std::int32_t get(std::uint32_t e, std::uint32_t ch, std::uint32_t p)
    {
        return el(e)->GetIndParamCore(ch, p, kPreviewAutomatic);
    }
    // Raw store, no procedure runs.
    void put(std::uint32_t e, std::uint32_t ch, std::uint32_t p, std::int32_t v)
    {
        ASSERT_EQ(el(e)->SetIndParamCore(ch, p, v, kPreviewAutomatic), 0) << e << "/" << ch << "/" << p;
    }
    // The full set path with every procedure.
    std::int32_t set(std::uint32_t e, std::uint32_t ch, std::uint32_t p, std::int32_t v)
    {
        return el(e)->SetIndParamAndDirty(ch, p, v, 0x1FFF, kPreviewAutomatic);
    }

    std::vector<std::uint8_t> m_scene = std::vector<std::uint8_t>(NS_Engine::kSceneBlockSize);
    std::vector<std::uint8_t> m_library = std::vector<std::uint8_t>(NS_Engine::kLibraryBlockSize);
    std::vector<std::uint8_t> m_work = std::vector<std::uint8_t>(NS_Engine::kWorkBlockSize);
    std::vector<std::uint8_t> m_overflow = std::vector<std::uint8_t>(4 * NS_Engine::kOverflowCounterCount);
    std::unique_ptr<CConsoleMixerMemory> m_mixer = std::make_unique<CConsoleMixerMemory>();
};

} // namespace proctest
