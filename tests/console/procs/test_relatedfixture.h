// The console's mixer memory on its real map and procedure tables, for the related-procedure tests.
#pragma once

#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/cconsolemixermemory.h"
#include "console/procs/proctables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace relatedtest {

using namespace NS_LibMap;

// The related table is a copy of the console's, so that a test can wrap one procedure.
class RelatedFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::copy(std::begin(NS_Procs::gRelatedProcTable), std::end(NS_Procs::gRelatedProcTable), m_related);
        TableGlobal t = NS_Procs::ConsoleTables();
        t.relatedProcs = m_related;
        ASSERT_EQ(m_mixer->Initialize(t, MemoryGlobal{m_scene.data(), m_library.data(), m_work.data(), m_overflow.data()},
                                      1, nullptr),
                  0);
    }

    CElement **elements() { return m_mixer->GetElements(); }
    CElement *el(std::uint32_t e) { return m_mixer->GetElement(e); }
    // The full set path with every destination, as an edit from outside makes it.
    std::int32_t set(std::uint32_t e, std::uint32_t ch, std::uint32_t p, std::int32_t v)
    {
        return el(e)->SetIndParamAndDirty(ch, p, v, NS_Engine::kAllConsumers, kPreviewAutomatic);
    }
    // Raw store, no procedure, following the preview state.
    void put(std::uint32_t e, std::uint32_t ch, std::uint32_t p, std::int32_t v)
    {
        ASSERT_EQ(el(e)->SetIndParamCore(ch, p, v, kPreviewAutomatic), 0) << e << "/" << ch << "/" << p;
    }
    std::int32_t get(std::uint32_t e, std::uint32_t ch, std::uint32_t p)
    {
        return el(e)->GetIndParamCore(ch, p, kPreviewAutomatic);
    }

    RelatedProc m_related[NS_Procs::kRelatedProcCount] = {};
    std::vector<std::uint8_t> m_scene = std::vector<std::uint8_t>(NS_Engine::kSceneBlockSize);
    std::vector<std::uint8_t> m_library = std::vector<std::uint8_t>(NS_Engine::kLibraryBlockSize);
    std::vector<std::uint8_t> m_work = std::vector<std::uint8_t>(NS_Engine::kWorkBlockSize);
    std::vector<std::uint8_t> m_overflow = std::vector<std::uint8_t>(4 * NS_Engine::kOverflowCounterCount);
    std::unique_ptr<CConsoleMixerMemory> m_mixer = std::make_unique<CConsoleMixerMemory>();
};

} // namespace relatedtest
