// The console's mixer memory on its real map and procedure tables, for the related-procedure tests.
#pragma once

#include "test_mixerfixture.h"

#include "console/procs/proctables.h"

#include <algorithm>
#include <iterator>

namespace relatedtest {

using namespace NS_LibMap;

// The related table is a copy of the console's, so that a test can wrap one procedure.
class RelatedFixture : public proctest::MixerFixture
{
protected:
    TableGlobal tables() override
    {
        std::copy(std::begin(NS_Procs::gRelatedProcTable), std::end(NS_Procs::gRelatedProcTable), m_related);
        TableGlobal t = NS_Procs::ConsoleTables();
        t.relatedProcs = m_related;
        return t;
    }

    RelatedProc m_related[NS_Procs::kRelatedProcCount] = {};
};

} // namespace relatedtest
