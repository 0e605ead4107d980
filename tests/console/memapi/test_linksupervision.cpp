// Link supervision: the console-alive watchdog, the online state and the QObject side's slots.
#include "apifixture.h"

#include <QtCore/QBuffer>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtTest/QSignalSpy>

#include <thread>

using namespace apitest;

namespace {

class LinkSupervision : public ApiFixture
{
protected:
    MirelIMemAPIQObject &side() { return *console().qobject(); }
    bool answering() { return (api().MAPI_online() & 2u) != 0; }
};

} // namespace

TEST_F(LinkSupervision, SilenceTakesTheConsoleOfflineAndRepeats)
{
    QSignalSpy online(&side(), &MirelIMemAPIQObject::onlineChanged);
    // The model reset after the first alive call leaves the link enabled, the console not answering.
    EXPECT_EQ(api().MAPI_online(), 1u);
    EXPECT_TRUE(side().watchdog()->isActive());
    ASSERT_TRUE(waitFor([&] { return online.count() >= 1; }, 3 * MirelIMemAPIQObject::kAliveTimeoutMs));
    EXPECT_FALSE(online.at(0).at(0).toBool());
    EXPECT_FALSE(answering());
    // The watchdog keeps running: the report comes again while the console stays silent.
    EXPECT_TRUE(side().watchdog()->isActive());
    ASSERT_TRUE(waitFor([&] { return online.count() >= 2; }, 3 * MirelIMemAPIQObject::kAliveTimeoutMs));
    EXPECT_FALSE(online.at(1).at(0).toBool());
}

// Offline is reported once the whole period has passed since the last alive reply, never before,
// and soon after. A timer that may round its deadline to a fraction of the clock's second fires
// up to 5 % early: the reply is taken where the period ends just past a whole second.
TEST_F(LinkSupervision, OfflineComesTheWholePeriodAfterTheLastAliveReply)
{
    constexpr qint64 kPeriodMs = 1750;
    ASSERT_TRUE(waitFor([] {
        const qint64 fraction = QDeadlineTimer::current().deadline() % 1000;
        return fraction >= 290 && fraction <= 310;
    }));
    QSignalSpy online(&side(), &MirelIMemAPIQObject::onlineChanged);
    QElapsedTimer sinceReply;
    sinceReply.start();
    side().incomingMidiData();
    ASSERT_EQ(online.count(), 1);
    ASSERT_TRUE(waitFor([&] { return online.count() >= 2; }, 3 * kPeriodMs));
    const qint64 elapsed = sinceReply.elapsed();
    EXPECT_FALSE(online.at(1).at(0).toBool());
    EXPECT_GE(elapsed, kPeriodMs);
    EXPECT_LT(elapsed, kPeriodMs + 1000);
}

TEST_F(LinkSupervision, AnAliveReplyBringsTheConsoleBackWhileTheLinkIsEnabled)
{
    side().consoleNotResponding();
    EXPECT_FALSE(answering());
    QSignalSpy online(&side(), &MirelIMemAPIQObject::onlineChanged);
    side().incomingMidiData();
    EXPECT_TRUE(answering());
    ASSERT_EQ(online.count(), 1);
    EXPECT_TRUE(online.at(0).at(0).toBool());
    EXPECT_EQ(side().watchdog()->remainingTime() > 0, true);
    // With the link switched off the same reply reports offline.
    api().MAPI_setOnline(0);
    side().incomingMidiData();
    ASSERT_EQ(online.count(), 2);
    EXPECT_FALSE(online.at(1).at(0).toBool());
}

TEST_F(LinkSupervision, AReplyOnAnotherThreadCountsWhenTheGUIThreadTakesIt)
{
    side().consoleNotResponding();
    QSignalSpy online(&side(), &MirelIMemAPIQObject::onlineChanged);
    std::thread reader([this] { side().incomingMidiData(); });
    reader.join();
    EXPECT_FALSE(answering());
    EXPECT_EQ(online.count(), 0);
    ASSERT_TRUE(waitFor([&] { return online.count() == 1; }));
    EXPECT_TRUE(answering());
}

TEST_F(LinkSupervision, TerminateEndsSupervisionOnlyOnTheGUIThread)
{
    std::thread other([this] { side().terminate(); });
    other.join();
    EXPECT_FALSE(side().terminated());
    EXPECT_NE(side().watchdog(), nullptr);

    side().terminate();
    EXPECT_TRUE(side().terminated());
    EXPECT_EQ(side().watchdog(), nullptr);
    EXPECT_EQ(side().api(), nullptr);
    side().consoleNotResponding();
    QSignalSpy online(&side(), &MirelIMemAPIQObject::onlineChanged);
    const unsigned int before = api().MAPI_online();
    side().incomingMidiData();
    side().emit_mixerOnline();
    EXPECT_EQ(online.count(), 0);
    EXPECT_EQ(api().MAPI_online(), before);
}

TEST_F(LinkSupervision, SlotsForwardToTheAPI)
{
    QBuffer *step = new QBuffer;
    step->setData(QByteArray(10, '\0'));
    api().MAPI_pushUndoObject(step);
    side().doKillUndo(48000);
    EXPECT_TRUE(console().undoData().isEmpty());
    const std::int32_t blink = console().blinkState();
    side().toggleBlinkOnOffState();
    EXPECT_EQ(console().blinkState(), blink ^ 1);
    QSignalSpy service(&side(), &MirelIMemAPIQObject::frequentServiceEvent);
    EXPECT_EQ(api().MAPI_serviceFrequentTasks(), S_OK);
    EXPECT_EQ(service.count(), 1);
}
