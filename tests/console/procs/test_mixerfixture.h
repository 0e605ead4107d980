// The console's mixer memory on its real map, the base of the procedure and effect test fixtures.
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

// Builds the mixer in SetUp from tables() (the console's own procedure tables unless a fixture
// gives others), with the effect rack started and the effect display made.
class MixerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_mixer->Initialize(tables(),
                                      MemoryGlobal{m_scene.data(), m_library.data(), m_work.data(), m_overflow.data()},
                                      1, nullptr),
                  0);
    }
    virtual TableGlobal tables() { return TableGlobal{}; }

    CElement *el(std::uint32_t i) { return m_mixer->GetElement(i); }
    CElement **elements() { return m_mixer->GetElements(); }
    CLibraryBase &lib(std::uint32_t i) { return *m_mixer->GetLibraries()[i]; }
    // Reads and raw stores follow the preview state; a raw store runs no procedure.
    std::int32_t get(std::uint32_t e, std::uint32_t ch, std::uint32_t p)
    {
        return el(e)->GetIndParamCore(ch, p, kPreviewAutomatic);
    }
    void put(std::uint32_t e, std::uint32_t ch, std::uint32_t p, std::int32_t v)
    {
        ASSERT_EQ(el(e)->SetIndParamCore(ch, p, v, kPreviewAutomatic), 0) << e << "/" << ch << "/" << p;
    }
    // The full set path with every procedure and every destination, as an edit from outside makes it.
    std::int32_t set(std::uint32_t e, std::uint32_t ch, std::uint32_t p, std::int32_t v)
    {
        return el(e)->SetIndParamAndDirty(ch, p, v, NS_Engine::kAllConsumers, kPreviewAutomatic);
    }

    std::vector<std::uint8_t> m_scene = std::vector<std::uint8_t>(NS_Engine::kSceneBlockSize);
    std::vector<std::uint8_t> m_library = std::vector<std::uint8_t>(NS_Engine::kLibraryBlockSize);
    std::vector<std::uint8_t> m_work = std::vector<std::uint8_t>(NS_Engine::kWorkBlockSize);
    std::vector<std::uint8_t> m_overflow = std::vector<std::uint8_t>(4 * NS_Engine::kOverflowCounterCount);
    std::unique_ptr<CConsoleMixerMemory> m_mixer = std::make_unique<CConsoleMixerMemory>();
};

} // namespace proctest
