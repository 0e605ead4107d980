// The console's mixer memory on the real map with its procedure tables, for the procedure tests.
#pragma once

#include "test_mixerfixture.h"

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

// Group-and-pair on and every event recorded.
class ProcFixture : public MixerFixture
{
protected:
    void SetUp() override
    {
        Events::all().clear();
        MixerFixture::SetUp();
        el(0)->SetGroupPairEnable(true);
        m_mixer->SetCallbackEnable(true);
        ASSERT_TRUE(el(0)->SetCallbackProc(0x1FFF, &Events::record));
    }
};

} // namespace proctest
