// The reply waiters of bulk entries and library commands: each ends its wait on exactly its own reply.
#include "apifixture.h"

#include "console/memapi/replymatchers.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace apitest;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A named reply from its group byte, as match is handed it.
Bytes reply(const char *name, const char *type, int entry, const Bytes &rest)
{
    Bytes b{0x00};
    b.insert(b.end(), name, name + 8);
    b.insert(b.end(), type, type + 8);
    b.push_back(std::uint8_t((entry >> 7) & 0x7F));
    b.push_back(std::uint8_t(entry & 0x7F));
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

Bytes cut(Bytes b, std::size_t n)
{
    b.resize(b.size() - n);
    return b;
}

Bytes with(Bytes b, std::size_t at, std::uint8_t v)
{
    b[at] = v;
    return b;
}

// The waiters under test, each for scene entry 12 (the clear and store ones as the senders make them).
enum class Waiter { Bulk, Store, Clear, ClearWithBadName };

TResponseHandler *make(IMemAPI &api, Waiter w)
{
    switch (w) {
    case Waiter::Bulk:
        return new TBulkResponseHandler(api, "SCENE___", 12);
    case Waiter::Store:
        return new TLibStoreRecallResponseHandler(api, "SCENE___", 12);
    case Waiter::Clear:
        return new TLibEditResponseHandler(api, "SCENE___", 12, "RLibClr_");
    case Waiter::ClearWithBadName:
        return new TLibEditResponseHandler(api, "SCENE___", 12, "RLibClr");
    }
    return nullptr;
}

struct MatchCase
{
    const char *label;
    Waiter waiter;
    Bytes message;
    HRes result; // TResponseHandler::kTimeout: ignored
    friend void PrintTo(const MatchCase &c, std::ostream *os) { *os << c.label; }
};

const Bytes kResult5{0, 0, 0, 0, 5, 0xF7};
const Bytes kClearResult7{0, 0, 0, 0, 0, 0, 0, 0, 7, 0xF7};
constexpr HRes kIgnored = TResponseHandler::kTimeout;

class ReplyMatchers : public ApiFixture, public ::testing::WithParamInterface<MatchCase>
{
};

} // namespace

// match is offered the message once; a wait of 0 ms then gives what it reported (the timeout when
// it ignored the message) and deletes the waiter.
TEST_P(ReplyMatchers, MatchExactlyTheirReply)
{
    const MatchCase &c = GetParam();
    TResponseHandler *h = make(api(), c.waiter);
    // A copy of exactly the message's length: any read beyond it is caught by the sanitizer build.
    const Bytes m = c.message;
    h->match(m.data(), int(m.size()));
    EXPECT_EQ(h->wait(nullptr, 0, 0), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyMatchers,
    ::testing::Values(
        MatchCase{"BulkEntry12", Waiter::Bulk, reply("RBulkRcv", "SCENE___", 12, kResult5), 5},
        MatchCase{"BulkEntry13", Waiter::Bulk, reply("RBulkRcv", "SCENE___", 13, kResult5), kIgnored},
        MatchCase{"BulkOtherType", Waiter::Bulk, reply("RBulkRcv", "INPATCH_", 12, kResult5), kIgnored},
        MatchCase{"BulkNoF7", Waiter::Bulk, cut(reply("RBulkRcv", "SCENE___", 12, kResult5), 1), kIgnored},
        MatchCase{"BulkResultNotSevenBit", Waiter::Bulk, with(reply("RBulkRcv", "SCENE___", 12, kResult5), 20, 0x81),
                  kIgnored},
        MatchCase{"BulkLargeResult", Waiter::Bulk,
                  reply("RBulkRcv", "SCENE___", 12, {0x0F, 0x7F, 0x7F, 0x7F, 0x7F, 0xF7}), -1},
        MatchCase{"StoreAck", Waiter::Store, reply("RLibStr_", "SCENE___", 12, kResult5), 5},
        MatchCase{"StoreAckSuccess", Waiter::Store, reply("RLibStr_", "SCENE___", 12, {0, 0, 0, 0, 0, 0xF7}), S_OK},
        MatchCase{"StoreSeesClearAck", Waiter::Store, reply("RLibClr_", "SCENE___", 12, kClearResult7), kIgnored},
        MatchCase{"StoreShort", Waiter::Store, cut(reply("RLibStr_", "SCENE___", 12, kResult5), 3), kIgnored},
        MatchCase{"StoreNotNamed", Waiter::Store, with(reply("RLibStr_", "SCENE___", 12, kResult5), 0, 0x01), kIgnored},
        // The clear's result lies after two further numbers.
        MatchCase{"ClearAck", Waiter::Clear, reply("RLibClr_", "SCENE___", 12, kClearResult7), 7},
        MatchCase{"ClearSeesStoreAck", Waiter::Clear, reply("RLibStr_", "SCENE___", 12, kResult5), kIgnored},
        MatchCase{"ClearReadAtStorePositions", Waiter::Clear, reply("RLibClr_", "SCENE___", 12, kResult5), kIgnored},
        MatchCase{"ClearNameNotEight", Waiter::ClearWithBadName, reply("RLibClr_", "SCENE___", 12, kClearResult7),
                  kIgnored},
        MatchCase{"EmptyMessage", Waiter::Clear, Bytes{}, kIgnored}),
    [](const auto &info) { return std::string(info.param.label); });

class LibExists : public ApiFixture
{
protected:
    Bytes answer(const char *type, std::uint8_t found, int end, int next, std::uint8_t close = 0xF7)
    {
        const char *name = "LibExist";
        Bytes b(name, name + 8);
        b.insert(b.begin(), 0x00);
        b.insert(b.end(), type, type + 8);
        b.insert(b.end(), {found, 0, 0, std::uint8_t(end >> 7), std::uint8_t(end & 0x7F), std::uint8_t(next >> 7),
                           std::uint8_t(next & 0x7F), close});
        return b;
    }
    std::uint8_t m_found = 9;
    std::uint16_t m_end = 9;
    std::uint16_t m_next = 9;
};

TEST_F(LibExists, EveryAnswerSetsTheValuesButOnlyItsOwnTypeEndsTheWait)
{
    auto *h = new TLibExistsResponseHandler(api(), "SCENE___", &m_found, &m_end, &m_next);
    const Bytes other = answer("INPATCH_", 1, 20, 300);
    h->match(other.data(), int(other.size()));
    EXPECT_EQ(m_found, 1);
    EXPECT_EQ(m_end, 20);
    EXPECT_EQ(m_next, 300);
    EXPECT_FALSE(h->replied());
    const Bytes own = answer("SCENE___", 0, 5, 6);
    h->match(own.data(), int(own.size()));
    EXPECT_EQ(h->wait(nullptr, 0, 0), S_OK);
    EXPECT_EQ(m_found, 0);
    EXPECT_EQ(m_end, 5);
    EXPECT_EQ(m_next, 6);
}

TEST_F(LibExists, ShortOrMalformedAnswersChangeNothing)
{
    auto *h = new TLibExistsResponseHandler(api(), "SCENE___", &m_found, &m_end, &m_next);
    const Bytes good = answer("SCENE___", 1, 5, 6);
    const Bytes bad[] = {cut(good, 1), with(good, 20, 0x80), with(good, 6, 'x'), Bytes(good.begin(), good.begin() + 9)};
    for (const Bytes &m : bad)
        h->match(m.data(), int(m.size()));
    EXPECT_EQ(m_found, 9);
    EXPECT_EQ(m_end, 9);
    EXPECT_EQ(m_next, 9);
    // Without its F7 the values are taken but the wait goes on.
    const Bytes unclosed = answer("SCENE___", 1, 5, 6, 0x00);
    h->match(unclosed.data(), int(unclosed.size()));
    EXPECT_EQ(m_end, 5);
    EXPECT_EQ(h->wait(nullptr, 0, 0), TResponseHandler::kTimeout);
}

namespace {

// Holds the MIDI reader inside match until the test lets it go on.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;

    void set(bool Gate::*flag)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            this->*flag = true;
        }
        changed.notify_all();
    }
    bool isSet(bool Gate::*flag)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return this->*flag;
    }
    bool await(bool Gate::*flag)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return this->*flag; });
    }
};

class GatedExists : public TLibExistsResponseHandler
{
public:
    GatedExists(IMemAPI &api, Gate &gate, std::uint8_t *found, std::uint16_t *end, std::uint16_t *next)
        : TLibExistsResponseHandler(api, "SCENE___", found, end, next), m_gate(gate)
    {
    }
    void match(const unsigned char *data, int length) override
    {
        m_gate.set(&Gate::entered);
        m_gate.await(&Gate::open);
        TLibExistsResponseHandler::match(data, length);
    }
    using TResponseHandler::match;

protected:
    ~GatedExists() override = default;

private:
    Gate &m_gate;
};

} // namespace

// An answer still being matched when the wait ends (the reader held up beyond the wait's drain)
// writes nothing into the caller's values once wait has returned: they may be gone by then.
TEST_F(LibExists, AnAnswerMatchedAfterTheWaitReturnedWritesNothing)
{
    struct Values
    {
        std::uint8_t found = 9;
        std::uint16_t end = 9;
        std::uint16_t next = 9;
    };
    const auto values = std::make_unique<Values>(); // outlives the wait, so a late write shows
    Gate gate;
    std::atomic<TResponseHandler *> handler{nullptr};
    HRes result = S_OK;
    std::thread waiter([&] {
        auto *h = new GatedExists(api(), gate, &values->found, &values->end, &values->next);
        handler.store(h);
        result = h->wait(nullptr, 0, 30000);
    });
    Bytes message{0xF0, 0x43, 0x10, 0x3E, 0x0F};
    const Bytes body = answer("SCENE___", 1, 5, 6);
    message.insert(message.end(), body.begin(), body.end());
    std::thread reader([&] {
        // Offered until the waiter is listed; the offer that reaches it stays in match.
        while (!gate.isSet(&Gate::entered))
            api().MAPI_readMIDI(message.data(), int(message.size()), false, false);
    });

    EXPECT_TRUE(gate.await(&Gate::entered));
    // The wait ends (as by its time-out) while the reader is still in match.
    if (TResponseHandler *h = handler.load())
        h->msgReceived(TResponseHandler::kTimeout);
    waiter.join();
    EXPECT_EQ(result, TResponseHandler::kTimeout);
    EXPECT_EQ(values->found, 9);

    gate.set(&Gate::entered);
    gate.set(&Gate::open);
    reader.join();
    EXPECT_EQ(values->found, 9);
    EXPECT_EQ(values->end, 9);
    EXPECT_EQ(values->next, 9);
}
