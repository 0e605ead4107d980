// The mixer memory on the console's own map with the scene store and the eleven libraries, for the library tests.
#pragma once

#include "test_engine_testmap.h"

#include "console/engine/clibrarybase.h"
#include "console/engine/librarymapnames_p.h"
#include "console/engine/memutilities.h"
#include "utilities/bigendian.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace libtest {

namespace Lib = NS_LibMap::P_kBackupLibrary;

class LibraryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testmap::EventLog::events().clear();
        ASSERT_EQ(m_engine.mixer->Initialize(tables(), m_engine.blocks(), 1, nullptr), 0);
    }
    // The built-in tables; a test may replace procedure tables before SetUp runs.
    virtual TableGlobal tables() { return CMixerMemory::BuiltInTables(); }

    CMixerMemory *mixer() { return m_engine.mixer.get(); }
    CLibraryBase &lib(std::uint32_t i) { return *mixer()->GetLibraries()[i]; }
    CLibraryBase &scenes() { return lib(0); }
    CElement *el(std::uint32_t i) { return mixer()->GetElement(i); }
    std::int32_t status(std::uint32_t library, std::uint32_t param)
    {
        return el(NS_LibMap::kBackupLibrary)->GetIndParam(library, param, true, kPreviewCurrent);
    }
    // Changes one value of the current scene so that stored scenes differ.
    void setFader(std::uint32_t ch, std::int32_t v)
    {
        el(NS_LibMap::kInputFader)->SetIndParamAndDirty(ch, NS_LibMap::P_kInputFader::kFader, v, 0x1FFF, kPreviewCurrent);
    }
    std::int32_t fader(std::uint32_t ch)
    {
        return el(NS_LibMap::kInputFader)->GetIndParam(ch, NS_LibMap::P_kInputFader::kFader, true, kPreviewCurrent);
    }
    // Stores scene n with input fader 0 at `v`.
    void storeScene(std::uint16_t n, std::int32_t v)
    {
        setFader(0, v);
        ASSERT_EQ(scenes().Store(0, 0, n, 0x1FFF), 0) << n;
    }
    std::int32_t storedFader(std::uint16_t n)
    {
        std::int32_t v = -1;
        EXPECT_EQ(scenes().ExtractIndParam(n, NS_LibMap::kInputFader, NS_LibMap::P_kInputFader::kFader, 0, &v), 0);
        return v;
    }
    std::vector<std::uint32_t> eventCodes()
    {
        std::vector<std::uint32_t> out;
        for (const CallbackParams &p : testmap::EventLog::events())
            out.push_back(p.event);
        return out;
    }
    void recordEvents() { ASSERT_TRUE(scenes().SetCallbackProc(0x1FFF, &testmap::EventLog::record)); }

    testmap::Engine m_engine;
};

} // namespace libtest
