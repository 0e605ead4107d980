// The host's link status at rest: it reads the link while something happens (the user, the ports) and then lets the editor rest.
#include "hostfixture.h"

#include "host/tlinkstatus.h"

#include <QtWidgets/QStatusBar>

using namespace hosttest;

namespace {

class HostLinkStatus : public HostFixture
{
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        start();
    }
    TLinkStatus *status() const { return m_window->linkStatus(); }
    // The status has stopped reading the link on its timer.
    bool rests() { return pumpUntil([&] { return !status()->following(); }, TLinkStatus::kSettleMs + 5000); }
};

} // namespace

// Without ports nothing can change the link: once the opening has settled no timer reads it; a key
// the user releases and an event of the ports each wake it, and it rests again.
TEST_F(HostLinkStatus, RestsOnceSettledAndWakesForTheUserAndThePorts)
{
    EXPECT_TRUE(pumpUntil([&] { return status()->text() == QStringLiteral("Console: no port chosen"); }, 5000))
        << qPrintable(status()->text());
    EXPECT_EQ(status()->state(), kMPLinkNoPort);
    ASSERT_TRUE(rests());

    QTest::keyClick(m_window.get(), Qt::Key_Shift);
    EXPECT_TRUE(status()->following());
    ASSERT_TRUE(rests());

    emit m_ports.linkActivity();
    EXPECT_TRUE(status()->following());
    ASSERT_TRUE(rests());
    EXPECT_EQ(status()->text(), QStringLiteral("Console: no port chosen"));
}
