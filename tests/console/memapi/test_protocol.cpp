// The console memory API on the wire: sending changes, applying received ones without echo, replies, refusals.
#include "apifixture.h"

#include "../../utilities/fakeclock.h"

#include "console/engine/librarymapnames_p.h"
#include "console/memapi/syncutil.h"
#include "console/memapi/tparmresponsehandler.h"
#include "memapi/memapitask.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace apitest;
namespace Lib = NS_LibMap;
namespace Sync = NS_SyncUtil;
using Bytes = std::vector<std::uint8_t>;

namespace {

class Protocol : public ApiFixture
{
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        m_port.api = m_api;
        associate();
    }
    // A parameter change as the console sends it (F0 .. F7), several values for all-channel fields.
    static Bytes fromConsole(int element, int param, int channelField, const std::vector<std::int32_t> &values,
                             std::uint8_t device = 0)
    {
        std::uint8_t group = 0;
        int offset = 0;
        EXPECT_TRUE(Sync::wireAddress(element, &group, &offset));
        Bytes m{0xF0, 0x43, std::uint8_t(0x10 | device), 0x3E, 0x0F, group};
        std::uint8_t numbers[9];
        const int n = Sync::write(numbers, offset + 1, param + 1, channelField);
        m.insert(m.end(), numbers, numbers + n);
        for (std::int32_t v : values) {
            std::uint8_t bytes[5];
            Sync::writeValue(bytes, v);
            m.insert(m.end(), bytes, bytes + 5);
        }
        m.push_back(0xF7);
        return m;
    }
    // Through the shell's port object: without the leading F0.
    void receive(const Bytes &m) { m_port.read(int(m.size()) - 1, m.data() + 1, true, false); }
    int value(int e, int p, int c) { return api().MAPI_getIndParam(short(e), short(p), short(c), false); }
    QByteArray sent(int i) { return m_port.written.value(i); }
};

// A parameter waiter that notes the value the model holds for its address when its reply reaches it.
class ValueAtReply : public TParmResponseHandler
{
public:
    ValueAtReply(IMemAPI &api, short element, short param, short channel, std::atomic<int> *seen)
        : TParmResponseHandler(api, element, param, channel), m_element(element), m_param(param),
          m_channel(channel), m_seen(seen)
    {
    }
    void match(short element, short param, short channel) override
    {
        if (element == m_element && param == m_param && channel == m_channel)
            m_seen->store(m_api->MAPI_getIndParam(element, param, channel, false));
        TParmResponseHandler::match(element, param, channel);
    }
    using TParmResponseHandler::match;

protected:
    ~ValueAtReply() override = default;

private:
    short m_element, m_param, m_channel;
    std::atomic<int> *m_seen;
};

} // namespace

TEST_F(Protocol, AnEditorChangeIsSentByteExactByTheWorker)
{
    ASSERT_EQ(api().MAPI_setIndParam(Lib::kInputFader, 0, 2, 700, 0x1FFF, IMemAPI::kPostSend), S_OK);
    ASSERT_TRUE(waitFor([&] { return !m_port.written.isEmpty(); }));
    // The port is handed the message without its F0.
    const QByteArray expected = QByteArray::fromHex("43103e0f01270103000000053cf7");
    EXPECT_EQ(sent(0), expected);
    // Element 379 and above has no wire address: nothing goes out, and that is no failure.
    EXPECT_EQ(api().MAPI_postParamChangeMIDImsg(379, 0, 0, 1), S_OK);
    EXPECT_EQ(m_port.written.size(), 1);
}

TEST_F(Protocol, WritesAreRefusedWithoutPortOrLink)
{
    const std::uint8_t message[] = {0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x7F, 0xF7};
    EXPECT_EQ(api().MAPI_writeMIDI(message, 7), S_OK);
    EXPECT_EQ(api().MAPI_writeMIDI(nullptr, 7), E_FAIL);
    EXPECT_EQ(api().MAPI_writeMIDI(message, 0), E_FAIL);
    api().MAPI_setOnline(0);
    EXPECT_EQ(api().MAPI_writeMIDI(message, 7), E_FAIL);
    api().MAPI_setOnline(1);
    api().MAPI_associate(nullptr, &m_prefs, 0, &m_services);
    EXPECT_EQ(api().MAPI_writeMIDI(message, 7), E_FAIL);
    EXPECT_EQ(m_port.written.size(), 1);
}

TEST_F(Protocol, AReceivedChangeIsAppliedAndNeverEchoed)
{
    receive(fromConsole(Lib::kInputFader, 0, 4, {512}));
    EXPECT_EQ(value(Lib::kInputFader, 0, 3), 512);
    EXPECT_EQ(element(Lib::kInputFader)->GetIndParamDirty(3, 0, 0x20, false), 0);
    // Whatever the worker does next, nothing goes back.
    ASSERT_NE(api().MAPI_memApiTaskObject(), nullptr);
    api().MAPI_memApiTaskObject()->scanOnce(api().MAPI_getNumElements());
    EXPECT_TRUE(m_port.written.isEmpty());
}

TEST_F(Protocol, AllChannelFields)
{
    // 127 on an element of 8 channels: one value per channel.
    receive(fromConsole(Lib::kDCAFader, 0, Sync::kAllChannelsShort, {1, 2, 3, 4, 5, 6, 7, 8}));
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(value(Lib::kDCAFader, 0, c), c + 1);
    // 127 on an element of 128 channels is channel 126.
    receive(fromConsole(Lib::kSetupPGMChangeTable, 0, Sync::kAllChannelsShort, {9}));
    EXPECT_EQ(value(Lib::kSetupPGMChangeTable, 0, 126), 9);
    // 16510 covers every channel the element carries, the cue element's 68 included.
    std::vector<std::int32_t> cue(68, 0);
    cue[67] = 1;
    receive(fromConsole(Lib::kSetupCueInput, 0, Sync::kAllChannelsLong, cue));
    EXPECT_EQ(value(Lib::kSetupCueInput, 0, 67), 1);
}

TEST_F(Protocol, MalformedChangesAreDroppedWhole)
{
    const int before = value(Lib::kDCAFader, 0, 0);
    struct Case
    {
        const char *what;
        Bytes message;
    };
    Bytes tooFew = fromConsole(Lib::kDCAFader, 0, Sync::kAllChannelsShort, {1, 2, 3, 4, 5, 6, 7});
    Bytes misplaced = fromConsole(Lib::kDCAFader, 0, 1, {77});
    misplaced.insert(misplaced.end() - 1, 0x00);
    Bytes highBit = fromConsole(Lib::kDCAFader, 0, 1, {77});
    highBit[highBit.size() - 3] = 0x85;
    Bytes cut = fromConsole(Lib::kDCAFader, 0, 1, {77});
    cut.resize(cut.size() - 3);
    const Case cases[] = {
        {"too few values for all channels", tooFew},
        {"F7 not where it belongs", misplaced},
        {"a value byte with bit 7", highBit},
        {"cut short", cut},
        {"channel beyond the element", fromConsole(Lib::kDCAFader, 0, 9, {77})},
        {"parameter beyond the element", fromConsole(Lib::kDCAFader, 1, 1, {77})},
        {"another device", fromConsole(Lib::kDCAFader, 0, 1, {77}, 3)},
        {"no parameter group", Bytes{0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x02, 0x01, 0x01, 0x01, 0, 0, 0, 0, 77, 0xF7}},
    };
    for (const Case &c : cases) {
        receive(c.message);
        EXPECT_EQ(value(Lib::kDCAFader, 0, 0), before) << c.what;
    }
    // Direct calls with a length that ends before the values.
    const Bytes good = fromConsole(Lib::kDCAFader, 0, 1, {77});
    EXPECT_EQ(console().processParamChngMsg(good.data() + 5, int(good.size()) - 6), 0);
    EXPECT_EQ(console().processParamChngMsg(good.data() + 5, int(good.size()) - 5), 1);
    EXPECT_EQ(value(Lib::kDCAFader, 0, 0), 77);
}

TEST_F(Protocol, NothingButTheAliveMessageIsTakenWhileTheLinkIsOff)
{
    api().MAPI_setOnline(0);
    receive(fromConsole(Lib::kInputFader, 0, 1, {300}));
    EXPECT_NE(value(Lib::kInputFader, 0, 0), 300);
    api().MAPI_setOnline(1);
    receive(Bytes{0xF0, 0x43, 0x10, 0x3E, 0x0F, 0x7F, 0xF7});
    EXPECT_EQ(api().MAPI_online(), 3u);
}

TEST_F(Protocol, ChannelSelectFromTheConsoleFollowsThePreference)
{
    const int sel = Lib::P_kBackupKeySelect::kKeySelectSelCh;
    receive(fromConsole(Lib::kBackupKeySelect, sel, 1, {7}));
    EXPECT_NE(value(Lib::kBackupKeySelect, sel, 0), 7);
    m_prefs.properties.insert(2, true);
    receive(fromConsole(Lib::kBackupKeySelect, sel, 1, {7}));
    EXPECT_EQ(value(Lib::kBackupKeySelect, sel, 0), 7);
}

TEST_F(Protocol, APreviewSelectionIsNotAppliedButAnswersTheRequest)
{
    const int preview = Lib::P_kBackupKeySelect::kKeySelectPreview;
    const int before = value(Lib::kBackupKeySelect, preview, 0);
    std::atomic<HRes> result{E_UNEXPECTED};
    std::thread recall([&] {
        auto *waiter = new TParmResponseHandler(api(), Lib::kBackupKeySelect, short(preview), 0);
        result = waiter->wait(nullptr, 0, 5000);
    });
    const Bytes reply = fromConsole(Lib::kBackupKeySelect, preview, 1, {before + 1});
    // The waiter joins the list inside its wait: offer the reply until it has been taken.
    EXPECT_TRUE(waitFor([&] {
        receive(reply);
        return result.load() != E_UNEXPECTED;
    }));
    recall.join();
    EXPECT_EQ(result.load(), S_OK);
    EXPECT_EQ(value(Lib::kBackupKeySelect, preview, 0), before);
}

// A recall reads the value it asked for straight after its wait: the reply reaches the waiter
// only once the value is stored.
TEST_F(Protocol, AReplyReachesItsWaiterOnlyOnceItsValueIsStored)
{
    CrossThreadPort port;
    port.api = m_api;
    ASSERT_EQ(api().MAPI_associate(&port, &m_prefs, 0, &m_services), S_OK);
    const int changed = value(Lib::kInputFader, 0, 3) + 100;
    std::atomic<int> seen{-1};
    std::atomic<HRes> result{E_UNEXPECTED};
    std::thread recall([&] {
        std::uint8_t request[Sync::kMaxParamChangeLength];
        const int length = Sync::buildParamRequest(request, 0, Lib::kInputFader, 0, 3);
        auto *waiter = new ValueAtReply(api(), Lib::kInputFader, 0, 3, &seen);
        result = waiter->wait(request, length, 5000);
    });
    // The waiter is listed before its request is written.
    const bool asked = port.waitForFirst(5000);
    if (asked) {
        const Bytes reply = fromConsole(Lib::kInputFader, 0, 4, {changed});
        port.read(int(reply.size()) - 1, reply.data() + 1, true, false);
    }
    recall.join();
    ASSERT_TRUE(asked);
    EXPECT_EQ(result.load(), S_OK);
    EXPECT_EQ(seen.load(), changed);
    EXPECT_EQ(value(Lib::kInputFader, 0, 3), changed);
}

namespace {

struct PaceCase
{
    const char *label;
    int gapMs;                    // between two sends
    std::vector<int> pausedAfter; // messages the port had when a pause began
    friend void PrintTo(const PaceCase &c, std::ostream *os) { *os << c.label; }
};

class PacedWrites : public Protocol, public ::testing::WithParamInterface<PaceCase>
{
};

} // namespace

// The writer keeps the pace on the installed clock: of sends less than 30 ms apart, the 50th and
// the 99th wait 30 ms before they reach the port; sends 30 ms apart never wait.
TEST_P(PacedWrites, PauseBeforeThe49thQuickSend)
{
    FakeClock clock;
    std::vector<int> pausedAfter;
    clock.onPause = [&](int ms) {
        EXPECT_EQ(ms, 30);
        pausedAfter.push_back(int(m_port.written.size()));
    };
    const std::uint8_t message[] = {0xF0, 0x7D, 0x01, 0xF7};
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(api().MAPI_writeMIDI(message, 4), S_OK);
        clock.advance(GetParam().gapMs);
    }
    EXPECT_EQ(m_port.written.size(), 100);
    EXPECT_EQ(pausedAfter, GetParam().pausedAfter);
}

INSTANTIATE_TEST_SUITE_P(Gaps, PacedWrites,
                         ::testing::Values(PaceCase{"BackToBack", 0, {49, 98}}, PaceCase{"Quick", 29, {49, 98}},
                                           PaceCase{"Slow", 30, {}}),
                         [](const auto &info) { return std::string(info.param.label); });

namespace {

struct ParmReplyCase
{
    const char *label;
    short element, param, channel;
    bool ends;
    friend void PrintTo(const ParmReplyCase &c, std::ostream *os) { *os << c.label; }
};

class ParmReply : public ApiFixture, public ::testing::WithParamInterface<ParmReplyCase>
{
};

} // namespace

// A parameter request is answered by a change of exactly its element, parameter and channel.
TEST_P(ParmReply, EndsOnlyOnItsOwnAddress)
{
    const ParmReplyCase &c = GetParam();
    auto *waiter = new TParmResponseHandler(api(), Lib::kDCAFader, 0, 3);
    waiter->match(c.element, c.param, c.channel);
    EXPECT_EQ(waiter->wait(nullptr, 0, 0), c.ends ? S_OK : TResponseHandler::kTimeout);
}

INSTANTIATE_TEST_SUITE_P(Addresses, ParmReply,
                         ::testing::Values(ParmReplyCase{"Own", Lib::kDCAFader, 0, 3, true},
                                           ParmReplyCase{"OtherChannel", Lib::kDCAFader, 0, 4, false},
                                           ParmReplyCase{"ChannelZero", Lib::kDCAFader, 0, 0, false},
                                           ParmReplyCase{"AllChannels", Lib::kDCAFader, 0, 126, false},
                                           ParmReplyCase{"OtherParam", Lib::kDCAFader, 1, 3, false},
                                           ParmReplyCase{"OtherElement", Lib::kInputFader, 0, 3, false}),
                         [](const auto &info) { return std::string(info.param.label); });
