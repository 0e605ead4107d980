// The time-code display: texts and formats, the paint clock stepped by hand, requests renewed by firing their timer, counters from another thread, destruction.
#include "controlfixture.h"

#include "memapi/tobserverproxy.h"
#include "widgets/controls/ctimedisplay.h"

#include <QtCore/QMutex>
#include <QtTest/QTest>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

using namespace controltest;

namespace {

// Counts the paint events it gets; each one draws.
class CountingDisplay : public CTimeDisplay
{
public:
    using CTimeDisplay::CTimeDisplay;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        CTimeDisplay::paintEvent(event);
    }
};

// Collects the messages Qt reports while it is installed (painting outside a paint event is one).
class MessageCollector
{
public:
    MessageCollector() { s_previous = qInstallMessageHandler(&MessageCollector::handle); }
    ~MessageCollector() { qInstallMessageHandler(s_previous); }
    QStringList messages() const
    {
        QMutexLocker locker(&s_lock);
        return s_messages;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        QMutexLocker locker(&s_lock);
        s_messages.append(text);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_lock;
    static inline QStringList s_messages;
};

void deliver(CTimeDisplay &display, std::array<quint8, 4> bytes, quint32 count = 5)
{
    display.process(bytes.data(), TMemProxy::kRefresh, count);
}

// --- texts -----------------------------------------------------------------------------------------

struct TextCase
{
    const char *name;
    std::array<quint8, 4> counter;
    int format;
    const char16_t *text;
};

void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class TimeDisplayTexts : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(TimeDisplayTexts, CounterAndFormatGiveTheText)
{
    const TextCase &c = GetParam();
    CTimeDisplay display;
    EXPECT_EQ(display.text(), u"00:00:00.00"_qs);
    display.setTimeCodeFormat(c.format);
    deliver(display, c.counter);
    EXPECT_EQ(display.currentText(), QString::fromUtf16(c.text));
    display.resize(display.sizeHint());
    display.grab(); // a paint draws the text
    EXPECT_EQ(display.text(), QString::fromUtf16(c.text));
    EXPECT_FALSE(display.isDirty());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TimeDisplayTexts,
    ::testing::Values(TextCase{"Format0", {1, 2, 3, 4}, 0, u"01:02:03.04"},
                      TextCase{"Format1TrailingPoint", {1, 2, 3, 4}, 1, u"01:02:03.04."},
                      TextCase{"Format2", {23, 59, 59, 29}, 2, u"23:59:59.29"},
                      TextCase{"Format3TrailingPoint", {1, 2, 3, 4}, 3, u"01:02:03.04."},
                      TextCase{"ThreeDigitsAreNotCut", {127, 0, 0, 0}, 0, u"127:00:00.00"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TimeDisplay, TheSameCounterTwiceDoesNotMarkItDirtyAndAShortOneIsDropped)
{
    CTimeDisplay display;
    deliver(display, {1, 2, 3, 4});
    EXPECT_TRUE(display.isDirty());
    display.grab();
    ASSERT_FALSE(display.isDirty());
    deliver(display, {1, 2, 3, 4});
    EXPECT_FALSE(display.isDirty());
    deliver(display, {9, 9, 9, 9}, 3); // three bytes after the group byte: no counter
    EXPECT_FALSE(display.isDirty());
    EXPECT_EQ(display.counter(), 0x01020304u);
    display.process(nullptr, TMemProxy::kRefresh, 0); // a refresh without data changes nothing
    EXPECT_EQ(display.counter(), 0x01020304u);
    display.setTimeCodeFormat(0); // unchanged format
    EXPECT_FALSE(display.isDirty());
    display.setTimeCodeFormat(1);
    EXPECT_TRUE(display.isDirty());
}

TEST(TimeDisplay, FrequencyZeroMeansTwenty)
{
    CTimeDisplay display;
    EXPECT_EQ(display.updateFrequency(), 20);
    display.setUpdateFrequency(0);
    EXPECT_EQ(display.updateFrequency(), 20);
    display.setUpdateFrequency(-3);
    EXPECT_EQ(display.updateFrequency(), 20);
    display.setUpdateFrequency(50);
    EXPECT_EQ(display.updateFrequency(), 50);
}

TEST(TimeDisplay, SizeHintMeasuresTheLongestText)
{
    CTimeDisplay display;
    const QFontMetrics metrics(display.font());
    const int digit = metrics.ascent() * 75 / 100;
    EXPECT_EQ(display.sizeHint(),
              QSize(metrics.boundingRect(QStringLiteral("00:00:00.00.")).width() + 4, digit + 10));
}

// --- the paint clock -------------------------------------------------------------------------------

// A shown display whose paint clock the test steps.
class PaintClock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display.setPaintClock([this] { return clock.load(); });
        display.resize(display.sizeHint());
        display.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
        settle();
        display.paints = 0;
    }
    // Runs every pending event (a requested repaint among them).
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    void at(std::int64_t ms) { clock = ms; }

    std::atomic<std::int64_t> clock{1000};
    CountingDisplay display;
};

// Two counters 10 ms apart: only the first is painted at once; the second waits for the first
// check more than 50 ms after that paint.
TEST_F(PaintClock, TwoDeliveries10MsApartGiveOneRepaint)
{
    at(1100);
    deliver(display, {0, 0, 1, 0});
    settle();
    ASSERT_EQ(display.paints, 1);
    EXPECT_EQ(display.text(), u"00:00:01.00"_qs);
    at(1110);
    deliver(display, {0, 0, 1, 1});
    settle();
    EXPECT_EQ(display.paints, 1);
    EXPECT_EQ(display.text(), u"00:00:01.00"_qs);
    at(1150); // exactly 50 ms: not more than 50
    display.updateIfNeeded();
    settle();
    EXPECT_EQ(display.paints, 1);
    at(1151);
    display.updateIfNeeded();
    settle();
    EXPECT_EQ(display.paints, 2);
    EXPECT_EQ(display.text(), u"00:00:01.01"_qs);
}

// A delivery only asks for a repaint: the paint event draws, later, and Qt reports nothing.
TEST_F(PaintClock, ADeliveryRequestsARepaintAndNeverPaintsOutsideAPaintEvent)
{
    MessageCollector messages;
    at(1100);
    deliver(display, {1, 2, 3, 4});
    EXPECT_EQ(display.paints, 0);
    EXPECT_EQ(display.text(), u"00:00:00.00"_qs);
    settle();
    EXPECT_EQ(display.paints, 1);
    EXPECT_EQ(display.text(), u"01:02:03.04"_qs);
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().join(u'\n').toStdString();
}

TEST_F(PaintClock, AHiddenDisplayDoesNotRepaintAndShowsTheLatestCounterLater)
{
    display.hide();
    at(2000);
    deliver(display, {0, 1, 0, 0});
    deliver(display, {0, 2, 0, 0});
    settle();
    EXPECT_EQ(display.paints, 0);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    settle();
    EXPECT_GE(display.paints, 1);
    EXPECT_EQ(display.text(), u"00:02:00.00"_qs);
}

TEST_F(PaintClock, ACheckWithoutNewsRestartsTheClock)
{
    at(1100);
    display.updateIfNeeded(); // nothing new: the clock restarts at 1100
    deliver(display, {0, 0, 0, 5}); // at 1100: too soon
    settle();
    EXPECT_EQ(display.paints, 0);
    at(1151);
    display.updateIfNeeded();
    settle();
    EXPECT_EQ(display.paints, 1);
}

// --- bound to the console memory API ---------------------------------------------------------------

const QByteArray kStartRequest = QByteArray::fromHex("43303e0f2b00f7");

class BoundTimeDisplay : public ControlFixture
{
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        m_port.api = m_api;
        display = std::make_unique<CountingDisplay>();
        display->setNamedAddress(QStringLiteral("00kSetupTCEventParams/kTCEventFrameRate"));
        ASSERT_EQ(api().MAPI_assignServer(display.get(), 0), S_OK);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        display.reset();
        ControlFixture::TearDown();
    }
    // A time-code message as the console sends it, handed in by the port.
    void receive(std::array<quint8, 4> counter)
    {
        const std::array<quint8, 10> m{0x43, 0x10, 0x3E, 0x0F, 0x2B, counter[0], counter[1], counter[2], counter[3], 0xF7};
        m_port.read(int(m.size()), m.data(), true, false);
    }
    TObserverProxy *timeCodeObserver() { return api().MAPI_findObserver(IMemAPI::kTimeCodeObserverKey); }
    int startRequests() const { return int(m_port.written.count(kStartRequest)); }

    std::unique_ptr<CountingDisplay> display;
};

TEST_F(BoundTimeDisplay, ConnectingAsksForTheCounterAndFollowsTheFrameRate)
{
    EXPECT_GE(startRequests(), 1);
    receive({1, 2, 3, 4});
    EXPECT_EQ(display->counter(), 0x01020304u);
    EXPECT_EQ(display->timeCodeFormat(), 0);
    ASSERT_EQ(set(Lib::kSetupTCEventParams, Lib::P_kSetupTCEventParams::kTCEventFrameRate, 0, 3), S_OK);
    ASSERT_TRUE(waitFor([&] { return display->timeCodeFormat() == 3; }));
    EXPECT_EQ(display->currentText(), u"01:02:03.04."_qs);
}

// The renewal every 8 s: the timer is fired, not waited for.
TEST_F(BoundTimeDisplay, TheRequestTimerRenewsTheRequestAndTheRegistration)
{
    QTimer *timer = display->requestTimer();
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 8000);

    const int before = startRequests();
    // Taken off as another display would be: only the renewal brings the counter back.
    api().MAPI_unregisterObserver(display.get(), IMemAPI::kTimeCodeObserverKey);
    receive({0, 0, 0, 9});
    EXPECT_EQ(display->counter(), 0u);
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
    EXPECT_EQ(startRequests(), before + 1);
    receive({0, 0, 0, 9});
    EXPECT_EQ(display->counter(), 9u);
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
    receive({0, 0, 0, 10});
    EXPECT_EQ(display->counter(), 10u); // registered once, however often renewed
}

TEST(TimeDisplay, WithoutAMemoryApiTheRequestDoesNothing)
{
    CTimeDisplay display;
    ASSERT_TRUE(QMetaObject::invokeMethod(display.requestTimer(), "timeout"));
    EXPECT_EQ(display.text(), u"00:00:00.00"_qs);
}

// Counters arrive on the MIDI input's thread while the GUI thread paints; the last one is shown.
TEST_F(BoundTimeDisplay, CountersFromAnotherThreadArePaintedOnTheGuiThread)
{
    display->resize(display->sizeHint());
    display->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(display.get()));
    std::atomic<bool> done{false};
    std::thread input([&] {
        for (quint8 f = 0; f < 30; ++f)
            receive({0, 0, 1, f});
        done = true;
    });
    // Each turn checks as the host's frequent service would.
    ASSERT_TRUE(waitFor([&] {
        display->updateIfNeeded();
        return done.load() && display->text() == u"00:00:01.29"_qs;
    }));
    input.join();
}

// Destroying the display takes its registration away before any of its parts go: a counter
// delivered at that moment (here: from the destroyed() signal of its widget part) finds no
// connection to it.
TEST_F(BoundTimeDisplay, DestructionWithdrawsTheRegistration)
{
    TObserverProxy *observer = timeCodeObserver();
    ASSERT_NE(observer, nullptr);
    bool stillConnected = true;
    QObject::connect(display.get(), &QObject::destroyed, observer, [&](QObject *gone) {
        stillConnected = QObject::disconnect(observer, &TObserverProxy::trigger, gone, nullptr);
    });
    display.reset();
    EXPECT_FALSE(stillConnected);
    receive({1, 1, 1, 1}); // reaches nobody
}

} // namespace
