// The bulk receiver: blocks taken in order, each checked against its length, checksum and codec, the item stored once.
#include "recalldoubles.h"

#include "console/engine/librarymapnames_p.h"
#include "console/memapi/replymatchers.h"
#include "console/memapi/ttotalrecalltask.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

using namespace recalltest;

namespace {

constexpr HRes kWaiting = TResponseHandler::kTimeout;
constexpr int kEntry = 12;

// An item of `size` bytes that no two blocks share.
QByteArray pattern(int size)
{
    QByteArray item(size, 0);
    for (int i = 0; i < size; ++i)
        item[i] = char((i * 7 + i / 3556) & 0xFF);
    return item;
}

class BulkFixture : public ::testing::Test
{
protected:
    void SetUp() override { m_api = new LibraryApi; }
    void TearDown() override
    {
        delete m_task;
        m_api->Release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TBulkRcvResponseHandler *receiver(const TTotalRecallTask *task = nullptr)
    {
        return new TBulkRcvResponseHandler(*m_api, QStringLiteral("Receiving Scene... [%1:%2:%3]"), 'M', kEntry, 0,
                                           task);
    }
    // As the MIDI input hands a message over: through the API's dispatcher.
    void offer(const Bytes &message) { m_api->MAPI_readMIDI(message.data(), int(message.size()), false, false); }
    void setCodecActive(bool on)
    {
        m_api->MAPI_setIndParam(NS_LibMap::kCodec, NS_LibMap::P_kCodec::kCodecActive, 0, on ? 1 : 0,
                                m_api->MAPI_dirtyAllFlags(), IMemAPI::kPostNone);
    }
    // A task that only lends the receiver its codec.
    const TTotalRecallTask *taskWithCodec()
    {
        m_services.codec = &m_codec;
        m_services.component = &m_component;
        m_api->MAPI_associate(&m_port, &m_prefs, 0, &m_services);
        m_task = new TTotalRecallTask(nullptr, m_api, false, 0, nullptr, 0, &m_component);
        return m_task;
    }
    QByteArray stored() const { return m_api->entries.value({0, kEntry}); }

    LibraryApi *m_api = nullptr;
    FakePort m_port;
    FakePrefs m_prefs;
    CodecServices m_services;
    RunLengthCodec m_codec;
    Component m_component;
    TTotalRecallTask *m_task = nullptr;
};

// --- blocks in order ---------------------------------------------------------------------------------

struct OrderCase
{
    const char *label;
    std::vector<int> order; // block indices as they arrive, of a three-block item
    bool complete;
    friend void PrintTo(const OrderCase &c, std::ostream *os) { *os << c.label; }
};

class BulkOrder : public BulkFixture, public ::testing::WithParamInterface<OrderCase>
{
};

} // namespace

// Only the next block is taken; one out of order is ignored without changing anything.
TEST_P(BulkOrder, TakesOnlyTheNextBlock)
{
    const QByteArray item = pattern(2 * 3556 + 100);
    const std::vector<Bytes> blocks = itemBlocks(0, 'M', kEntry, item, false);
    ASSERT_EQ(blocks.size(), 3u);
    TBulkRcvResponseHandler *h = receiver();
    for (int index : GetParam().order)
        h->match(blocks[std::size_t(index - 1)].data() + 2, int(blocks[std::size_t(index - 1)].size()) - 2);
    if (GetParam().complete) {
        EXPECT_EQ(h->wait(nullptr, 0, 0), S_OK);
        EXPECT_EQ(stored(), item);
    } else {
        EXPECT_EQ(h->wait(nullptr, 0, 0), kWaiting);
        EXPECT_TRUE(m_api->stores.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, BulkOrder,
                         ::testing::Values(OrderCase{"InOrder", {1, 2, 3}, true},
                                           OrderCase{"ThirdBeforeSecondIsIgnored", {1, 3, 2}, false},
                                           OrderCase{"ThirdAgainAfterSecond", {1, 3, 2, 3}, true},
                                           OrderCase{"RepeatedFirst", {1, 1, 2, 3}, true},
                                           OrderCase{"SecondFirst", {2, 1, 3}, false}),
                         [](const auto &info) { return std::string(info.param.label); });

// The MIDI input hands bulk data over from its kind byte: an item sent through the dispatcher,
// with a named reply of another waiter in between, arrives whole.
TEST_F(BulkFixture, ItemThroughTheInputPath)
{
    const QByteArray item = pattern(3556 + 1);
    TBulkRcvResponseHandler *h = receiver();
    m_api->MAPI_setIncomingMidiMsgParamChangeHandle(h); // listed as its wait would list it
    const std::vector<Bytes> blocks = itemBlocks(0, 'M', kEntry, item, false);
    offer(blocks[0]);
    offer(namedReply(0, "RBulkRcv", "SCENE___", {0, 12, 0, 0, 0, 0, 0}));
    offer(blocks[1]);
    m_api->MAPI_removeIncomingMidiMsgParamChangeHandle(h);
    EXPECT_EQ(h->wait(nullptr, 0, 0), S_OK);
    EXPECT_EQ(stored(), item);
}

// A block whose checksum was counted by hand from its bytes, -(sum of positions 6 to 15) & 7F,
// is taken; one more in the checksum is refused with 23.
TEST_F(BulkFixture, ChecksumOfTheConsolesOwnBytes)
{
    const Bytes block{0xF0, 0x43, 0x00, 0x3E, 0x00, 0x0A, 0x0F, 0x4D, 0x00,
                      0x0C, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x12, 0xF7};
    TBulkRcvResponseHandler *h = receiver();
    h->match(block.data() + 2, int(block.size()) - 2);
    EXPECT_EQ(h->wait(nullptr, 0, 0), S_OK);
    EXPECT_EQ(stored(), QByteArray("\x01\x02\x03", 3));

    Bytes wrong = block;
    wrong[16] = 0x13;
    h = receiver();
    h->match(wrong.data() + 2, int(wrong.size()) - 2);
    EXPECT_EQ(h->wait(nullptr, 0, 0), 23);
}

// An item without data is stored empty: the entry is cleared.
TEST_F(BulkFixture, EmptyItemClearsTheEntry)
{
    m_api->entries.insert({0, kEntry}, "old");
    TBulkRcvResponseHandler *h = receiver();
    const Bytes block = bulkBlock(0, 'M', kEntry, 1, 1, {});
    h->match(block.data() + 2, int(block.size()) - 2);
    EXPECT_EQ(h->wait(nullptr, 0, 0), S_OK);
    EXPECT_TRUE(stored().isEmpty());
}

// The store's own result ends the wait.
TEST_F(BulkFixture, StoreResultIsTheResult)
{
    m_api->storeResult = -6;
    TBulkRcvResponseHandler *h = receiver();
    const Bytes block = itemBlocks(0, 'M', kEntry, pattern(40), false)[0];
    h->match(block.data() + 2, int(block.size()) - 2);
    EXPECT_EQ(h->wait(nullptr, 0, 0), -6);
}

// --- short and hostile blocks ------------------------------------------------------------------------

namespace {

Bytes good() { return itemBlocks(0, 'M', kEntry, pattern(30), false)[0]; }
Bytes secondOfTwo() { return itemBlocks(0, 'M', kEntry, pattern(3556 + 30), false)[1]; }

Bytes edited(Bytes b, std::size_t at, std::uint8_t v)
{
    b[at] = v;
    return b;
}
Bytes shortened(Bytes b, std::size_t n)
{
    b.resize(b.size() - n);
    return b;
}
// The count says `count` while the message stays as it is.
Bytes withCount(Bytes b, int count)
{
    b[4] = std::uint8_t((count >> 7) & 0x7F);
    b[5] = std::uint8_t(count & 0x7F);
    return b;
}

struct HostileCase
{
    const char *label;
    std::vector<Bytes> messages; // whole messages; each is handed over from its kind byte
    HRes result;
    friend void PrintTo(const HostileCase &c, std::ostream *os) { *os << c.label; }
};

class BulkHostile : public BulkFixture, public ::testing::WithParamInterface<HostileCase>
{
};

} // namespace

// Each message is handed over as a copy of exactly its length: a read beyond it is caught by the
// sanitizer build, and what the receiver reports is the table's.
TEST_P(BulkHostile, RefusedWithTheirCode)
{
    TBulkRcvResponseHandler *h = receiver();
    for (const Bytes &m : GetParam().messages) {
        const Bytes body(m.begin() + 2, m.end());
        h->match(body.data(), int(body.size()));
    }
    EXPECT_EQ(h->wait(nullptr, 0, 0), GetParam().result);
    EXPECT_TRUE(m_api->stores.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BulkHostile,
    ::testing::Values(
        HostileCase{"HeadOnly", {shortened(good(), good().size() - 11)}, E_POINTER},
        HostileCase{"TwoBytes", {Bytes{0xF0, 0x43, 0x00, 0x3E}}, E_POINTER},
        HostileCase{"CountBeyondMessage", {withCount(good(), int(good().size()) - 7)}, 9},
        HostileCase{"CountFarBeyond", {withCount(good(), 0x3FFF)}, 9},
        HostileCase{"CountBelowHead", {withCount(good(), 5)}, 9},
        HostileCase{"CountShorterThanData", {withCount(good(), int(good().size()) - 9)}, 9},
        HostileCase{"NoModelNumber", {edited(good(), 6, 0x0E)}, 9},
        HostileCase{"LastByteCut", {shortened(good(), 1)}, 9},
        HostileCase{"CountNotSevenBit", {edited(good(), 5, 0x85)}, 9},
        HostileCase{"BlockCountChanges", {itemBlocks(0, 'M', kEntry, pattern(3556 + 30), false)[0],
                                          edited(secondOfTwo(), 10, 2)},
                    9},
        HostileCase{"WrongChecksum", {edited(good(), good().size() - 2, std::uint8_t((good()[good().size() - 2] + 1) & 0x7F))},
                    23},
        HostileCase{"OtherLetter", {edited(good(), 7, 'R')}, kWaiting},
        HostileCase{"OtherEntry", {edited(good(), 9, 13)}, kWaiting},
        HostileCase{"NamedReplyIsNoBlock", {namedReply(0, "RBulkRcv", "SCENE___", {0, 12})}, kWaiting}),
    [](const auto &info) { return std::string(info.param.label); });

// A named message shorter than a block's head, as the input path offers it (from its group byte),
// does not end a bulk wait.
TEST_F(BulkFixture, ShortNamedMessageIsNotABlock)
{
    TBulkRcvResponseHandler *h = receiver();
    const Bytes named{0x00, 0x41, 0xF7};
    h->match(named.data(), int(named.size()));
    EXPECT_EQ(h->wait(nullptr, 0, 0), kWaiting);
}

// --- compression -------------------------------------------------------------------------------------

// With compression active each block's data start with a flag: 0 taken as it is, 1 decompressed by
// the recall's codec into a bounded buffer.
TEST_F(BulkFixture, CompressedBlocks)
{
    setCodecActive(true);
    const TTotalRecallTask *task = taskWithCodec();
    TBulkRcvResponseHandler *h = receiver(task);
    // Block 1: flag 0 and 10 plain bytes; block 2: flag 1 and 300 bytes of 0x41 run-length coded.
    Bytes first{0};
    for (int i = 0; i < 10; ++i)
        first.push_back(std::uint8_t(i));
    const Bytes second{1, 255, 0x41, 45, 0x41};
    const Bytes b1 = bulkBlock(0, 'M', kEntry, 2, 1, pack(first));
    const Bytes b2 = bulkBlock(0, 'M', kEntry, 2, 2, pack(second));
    h->match(b1.data() + 2, int(b1.size()) - 2);
    h->match(b2.data() + 2, int(b2.size()) - 2);
    EXPECT_EQ(h->wait(nullptr, 0, 0), S_OK);
    QByteArray expected;
    for (int i = 0; i < 10; ++i)
        expected.append(char(i));
    expected.append(QByteArray(300, 0x41));
    EXPECT_EQ(stored(), expected);
}

struct CodecCase
{
    const char *label;
    bool withCodec;
    Bytes data;        // unpacked block data, flag first
    int claimedLength; // what the codec reports writing (-1: the truth)
    HRes result;
    friend void PrintTo(const CodecCase &c, std::ostream *os) { *os << c.label; }
};

class BulkCodec : public BulkFixture, public ::testing::WithParamInterface<CodecCase>
{
};

// A block the codec cannot take, or whose output the codec claims beyond the receiver's buffer,
// ends the wait with 23; nothing beyond the buffer is read.
TEST_P(BulkCodec, RefusesWhatDoesNotDecompress)
{
    setCodecActive(true);
    const CodecCase &c = GetParam();
    const TTotalRecallTask *task = c.withCodec ? taskWithCodec() : nullptr;
    m_codec.claimedLength = c.claimedLength;
    TBulkRcvResponseHandler *h = receiver(task);
    const Bytes block = bulkBlock(0, 'M', kEntry, 1, 1, pack(c.data));
    h->match(block.data() + 2, int(block.size()) - 2);
    EXPECT_EQ(h->wait(nullptr, 0, 0), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Codec, BulkCodec,
    ::testing::Values(CodecCase{"NoCodec", false, {1, 3, 0x41}, -1, 23},
                      CodecCase{"OddCodedLength", true, {1, 3, 0x41, 7}, -1, 23},
                      CodecCase{"OutputBeyondBuffer", true, {1, 255, 0x41}, 5000, 23},
                      CodecCase{"OutputLargerThanBuffer", true,
                                Bytes{1, 255, 1, 255, 2, 255, 3, 255, 4, 255, 5, 255, 6, 255, 7, 255, 8, 255, 9, 255,
                                      10, 255, 11, 255, 12, 255, 13, 255, 14, 255, 15, 255, 16, 255, 17},
                                -1, 23},
                      CodecCase{"FlagOnlyIsEmptyBlock", true, {0}, -1, S_OK}),
    [](const auto &info) { return std::string(info.param.label); });
