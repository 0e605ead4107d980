// Gives the whole test program one use of the Qt application bridge, so that marshalled calls have their dispatcher.
#include "appbridge/cappserver.h"

#include <gtest/gtest.h>

namespace {

class BridgeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_server = CAppServer::Instance(); }
    void TearDown() override
    {
        if (m_server)
            m_server->release();
    }

private:
    CAppServer *m_server = nullptr;
};

const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new BridgeEnvironment);

} // namespace
