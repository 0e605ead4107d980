// Tests of the atomic counter, H_GUID, the cancel test, big-endian items and 16-bit strings.
#include "utilities/bigendian.h"
#include "utilities/hguid.h"
#include "utilities/utilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Reference GUID for the H_GUID tests; kGuidBytes holds its expected 16-byte image, with the
// 32-bit and 16-bit fields written most significant byte first.
constexpr H_GUID kGuid(0x814B47E3, 0xF1BF, 0x4F0B, 0xBF, 0xA4, 0x2F, 0x52, 0xC0, 0x43, 0x83, 0xB7);
constexpr H_GUID::Bytes kGuidBytes = {0x81, 0x4B, 0x47, 0xE3, 0xF1, 0xBF, 0x4F, 0x0B,
                                      0xBF, 0xA4, 0x2F, 0x52, 0xC0, 0x43, 0x83, 0xB7};

TEST(InterlockedExchangeAdd, ReturnsTheValueBeforeTheAddition)
{
    std::int32_t counter = 0;
    // Each call returns the counter as it was before the addition: adding 1 to 0 returns 0, adding
    // 0 returns 1 and leaves it, and adding -1 returns 1 and brings it back to 0.
    EXPECT_EQ(InterlockedExchangeAdd(&counter, 1), 0);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(InterlockedExchangeAdd(&counter, 0), 1);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(InterlockedExchangeAdd(&counter, -1), 1);
    EXPECT_EQ(counter, 0);
}

TEST(InterlockedExchangeAdd, LosesNoAdditionAcrossThreads)
{
    std::int32_t counter = 0;
    std::vector<std::thread> threads;
    // Four threads each add 1 a hundred thousand times to the shared counter, so any lost update
    // would leave it below 4 × 100000 = 400000.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&counter] {
            for (int i = 0; i < 100000; ++i)
                InterlockedExchangeAdd(&counter, 1);
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(counter, 400000);
}

TEST(HGuid, ByteImageIsBigEndianAndRoundTrips)
{
    // The byte image, the QUuid conversion and the RFC 4122 bytes of that QUuid must all match
    // kGuidBytes, so both conversion paths give back the same value.
    EXPECT_EQ(kGuid.toBytes(), kGuidBytes);
    EXPECT_EQ(H_GUID::fromBytes(kGuidBytes), kGuid);
    EXPECT_EQ(H_GUID::fromUuid(kGuid.toUuid()), kGuid);
    EXPECT_EQ(kGuid.toUuid().toRfc4122(),
              QByteArray(reinterpret_cast<const char *>(kGuidBytes.data()), 16));
}

TEST(HGuid, ByteArgumentsKeepTheirLowEightBits)
{
    // Passing 0x1BF and 0x2B7 as byte arguments must give the same GUID as 0xBF and 0xB7: only the
    // low eight bits of each byte argument are kept.
    EXPECT_EQ(H_GUID(1, 2, 3, 0x1BF, 0, 0, 0, 0, 0, 0, 0x2B7),
              H_GUID(1, 2, 3, 0xBF, 0, 0, 0, 0, 0, 0, 0xB7));
}

TEST(HGuid, Text)
{
    // Text goes out in upper case without braces, but fromString also accepts lower case inside
    // one pair of braces.
    EXPECT_EQ(kGuid.toString(), QStringLiteral("814B47E3-F1BF-4F0B-BFA4-2F52C04383B7"));
    bool ok = false;
    EXPECT_EQ(H_GUID::fromString(u"{814b47e3-f1bf-4f0b-bfa4-2f52c04383b7}", &ok), kGuid);
    EXPECT_TRUE(ok);
    // An all-zero text parses with ok set, so ok, not isNull, tells a successful parse from a
    // failure.
    EXPECT_TRUE(H_GUID::fromString(u"00000000-0000-0000-0000-000000000000", &ok).isNull());
    EXPECT_TRUE(ok);
    // Each rejected text must give a null GUID with ok cleared: empty, truncated, a non-hex digit,
    // trailing junk, an unmatched brace, or any leading or trailing whitespace.
    for (const char16_t *bad : {u"", u"814B47E3-F1BF-4F0B-BFA4", u"not a guid at all, really no",
                                u"814B47E3-F1BF-4F0B-BFA4-2F52C04383BZ",
                                u"814B47E3-F1BF-4F0B-BFA4-2F52C04383B7junk",
                                u"{814B47E3-F1BF-4F0B-BFA4-2F52C04383B7",
                                u"814B47E3-F1BF-4F0B-BFA4-2F52C04383B7}",
                                u"{814B47E3-F1BF-4F0B-BFA4-2F52C04383B7}x",
                                u" 814B47E3-F1BF-4F0B-BFA4-2F52C04383B7",
                                u"814B47E3-F1BF-4F0B-BFA4-2F52C04383B7\n",
                                u"\t{814B47E3-F1BF-4F0B-BFA4-2F52C04383B7} "}) {
        EXPECT_TRUE(H_GUID::fromString(bad, &ok).isNull()) << QString::fromUtf16(bad).toStdString();
        EXPECT_FALSE(ok);
    }
}

struct AbortedCase
{
    HRes code;
    bool aborted;
};

class Aborted : public ::testing::TestWithParam<AbortedCase>
{
};

TEST_P(Aborted, CountsOnlyTheTwoCancelCodes)
{
    EXPECT_EQ(NS_Utilities::aborted(GetParam().code), GetParam().aborted);
}

// 1223 and E_ABORT count as aborted; 0, 1 and E_FAIL do not.
INSTANTIATE_TEST_SUITE_P(Codes, Aborted,
                         ::testing::Values(AbortedCase{1223, true}, AbortedCase{E_ABORT, true},
                                           AbortedCase{0, false}, AbortedCase{1, false},
                                           AbortedCase{E_FAIL, false}));

TEST(ResultCodes, StayNegative32BitWords)
{
    static_assert(sizeof(HRes) == 4);
    // E_FAIL must read as a negative 32-bit value, and E_ABORT as the word 0x80000007 when viewed
    // unsigned.
    EXPECT_EQ(E_FAIL, -2147483640);
    EXPECT_TRUE(FAILED(E_UNEXPECTED));
    EXPECT_EQ(std::uint32_t(E_ABORT), 0x80000007u);
}

TEST(BigEndianItems, WriteAndReadMostSignificantByteFirst)
{
    // Writing at offsets 1 and 5 of a zeroed 7-byte block checks that the items need no alignment
    // and that byte 0 is left untouched.
    unsigned char block[7] = {};
    NS_Utilities::setItem32(block + 1, 0x12345678u);
    NS_Utilities::setItem16(block + 5, 0xABCDu);
    const unsigned char expected[7] = {0, 0x12, 0x34, 0x56, 0x78, 0xAB, 0xCD};
    EXPECT_EQ(0, std::memcmp(block, expected, 7));
    EXPECT_EQ(NS_Utilities::getItem32(block + 1), 0x12345678u);
    EXPECT_EQ(NS_Utilities::getItem16(block + 5), 0xABCDu);
}

TEST(WideStrings, CopiesAreZeroTerminatedAndNeverNull)
{
    EXPECT_EQ(NS_Utilities::wideStrLen(nullptr), 0);
    EXPECT_EQ(NS_Utilities::wideStrLen(u"mix"), 3);

    // A null pointer, a null QString and an empty QString must each give a non-null buffer holding
    // just the terminator, released with std::free like every copy here.
    for (char16_t *empty : {CreateOLEString(static_cast<const char16_t *>(nullptr)),
                            CreateOLEString(QString()), CreateOLEString(QStringLiteral(""))}) {
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty[0], 0);
        std::free(empty);
    }

    char16_t *copy = CreateOLEString(QStringLiteral("Bus 12 ∞"));
    EXPECT_EQ(QString::fromUtf16(copy), QStringLiteral("Bus 12 ∞"));
    std::free(copy);

    // copyWideString copies only the first 3 units of "abcdef" and adds the terminator.
    copy = copyWideString(u"abcdef", 3);
    EXPECT_EQ(std::u16string(copy), u"abc");
    std::free(copy);
}

TEST(MainThreadRunning, FalseWithoutAnApplication)
{
    // No application object exists in this test, so the function must report false.
    EXPECT_FALSE(NS_Utilities::mainThreadRunning());
}

} // namespace
