// Tests of CircularBuffer: partial writes, wrap-around, contiguous reads, skipping, two threads.
#include "utilities/circularbuffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

namespace {

// Returns count consecutive values starting at first. They wrap past 255 because the element type
// is unsigned char.
std::vector<unsigned char> bytes(int first, int count)
{
    std::vector<unsigned char> v(static_cast<std::size_t>(count));
    std::iota(v.begin(), v.end(), static_cast<unsigned char>(first));
    return v;
}

// A ring built with 8 holds all 8 bytes, so no slot is kept empty. write and read return how many
// bytes they moved: 8 of 10 offered, then 0 when full or empty.
TEST(CircularBuffer, StoresOnlyWhatFits)
{
    CircularBuffer ring(8);
    const auto data = bytes(1, 10);
    EXPECT_EQ(ring.write(data.data(), 10), 8);
    EXPECT_EQ(ring.avail(), 8);
    EXPECT_EQ(ring.space(), 0);
    EXPECT_EQ(ring.write(data.data(), 1), 0);

    std::vector<unsigned char> out(10);
    EXPECT_EQ(ring.read(out.data(), 10), 8);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 8), bytes(1, 8));
    EXPECT_EQ(ring.read(out.data(), 1), 0);
}

// Trace: 6 bytes go to slots 0 to 5, and reading 4 leaves the tail at 4. The next 6 bytes go to
// slots 6, 7, 0, 1, 2, 3, leaving the head at 4. Reading 8 then returns 14 and 15 followed by 20
// to 25, and the tail wraps around to 4.
TEST(CircularBuffer, WrapsAroundInOrder)
{
    CircularBuffer ring(8);
    const auto first = bytes(10, 6);
    const auto second = bytes(20, 6);
    ASSERT_EQ(ring.write(first.data(), 6), 6);
    std::vector<unsigned char> out(8);
    ASSERT_EQ(ring.read(out.data(), 4), 4);
    ASSERT_EQ(ring.write(second.data(), 6), 6);
    EXPECT_EQ(ring.head(), 4);

    ASSERT_EQ(ring.read(out.data(), 8), 8);
    const std::vector<unsigned char> expected = {14, 15, 20, 21, 22, 23, 24, 25};
    EXPECT_EQ(out, expected);
    EXPECT_EQ(ring.tail(), 4);
    EXPECT_EQ(ring.avail(), 0);
}

// read with a null pointer discards bytes. contiguous(n) gives a pointer only when n stored bytes
// lie before the end of storage. From tail 6 only slots 6 and 7 qualify, so 4 returns null
// (crosses the wrap) and 5 returns null (more than the 4 stored). Peeking does not consume.
TEST(CircularBuffer, ContiguousOnlyForOnePieceAndSkipConsumes)
{
    CircularBuffer ring(8);
    const auto data = bytes(0, 6);
    ring.write(data.data(), 6);
    ring.read(nullptr, 6); // skip: tail at 6
    EXPECT_EQ(ring.tail(), 6);

    const auto wrapped = bytes(40, 4); // stored at 6, 7, 0, 1
    ring.write(wrapped.data(), 4);
    EXPECT_EQ(ring.contiguous(4), nullptr);
    EXPECT_EQ(ring.contiguous(5), nullptr); // more than is stored
    const unsigned char *p = ring.contiguous(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 40);
    EXPECT_EQ(p[1], 41);
    EXPECT_EQ(ring.avail(), 4); // not consumed

    // Skipping 3 discards 40, 41 and 42 across the wrap, which leaves 43 as the next byte.
    EXPECT_EQ(ring.read(nullptr, 3), 3);
    unsigned char last = 0;
    EXPECT_EQ(ring.read(&last, 1), 1);
    EXPECT_EQ(last, 43);
}

// One writer and one reader move ten million bytes through a ring whose size is prime, so
// that every write and read length meets the wrap at a different place.
TEST(CircularBuffer, TwoThreadsLoseAndReorderNothing)
{
    constexpr std::int64_t total = 10'000'000;
    // A prime capacity keeps the varying write and read lengths from lining up with the wrap point
    // on a repeating cycle.
    CircularBuffer ring(4099);
    // Every byte is derived from its stream position, with i >> 11 mixed in. A dropped, repeated
    // or reordered byte therefore shows up as a mismatch at that position.
    auto pattern = [](std::int64_t i) { return static_cast<unsigned char>((i * 131) ^ (i >> 11)); };

    std::thread writer([&] {
        std::vector<unsigned char> chunk(1500);
        std::int64_t sent = 0;
        int step = 1;
        while (sent < total) {
            const int want = int(std::min<std::int64_t>(total - sent, step));
            for (int k = 0; k < want; ++k)
                chunk[std::size_t(k)] = pattern(sent + k);
            int done = 0;
            // A write may store fewer bytes than offered. The rest is retried, with a yield while
            // the ring is full.
            while (done < want) {
                const int n = ring.write(chunk.data() + done, want - done);
                done += n;
                if (n == 0)
                    std::this_thread::yield();
            }
            sent += want;
            // Write lengths cycle through 1 to 1499, within the 1500-byte chunk. Read lengths run
            // 7, 14, and so on, up to at most 1699, within the 1700-byte chunk.
            step = step % 1499 + 1;
        }
    });

    std::vector<unsigned char> chunk(1700);
    std::int64_t received = 0;
    std::int64_t mismatches = 0;
    int step = 7;
    while (received < total) {
        // n is the number of bytes actually read, anywhere from 0 to step, and only those are
        // checked.
        const int n = ring.read(chunk.data(), step);
        if (n == 0)
            std::this_thread::yield();
        for (int k = 0; k < n; ++k)
            mismatches += chunk[std::size_t(k)] != pattern(received + k);
        received += n;
        step = step % 1693 + 7;
    }
    writer.join();

    EXPECT_EQ(received, total);
    EXPECT_EQ(mismatches, 0);
    // Once both totals are met, the ring must hold nothing extra.
    EXPECT_EQ(ring.avail(), 0);
}

} // namespace
