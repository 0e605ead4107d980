// CLH5Comp: packs bytes into LH5 tables in the format CLH5Decomp reads.
#pragma once

#include "console/engine/clh5base.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Used by the build-time packer of the default records; the running system only unpacks.
// Any thread, one call at a time per object.
class KALO_CONSOLE_EXPORT CLH5Comp : public CLH5Base
{
public:
    CLH5Comp();
    ~CLH5Comp() override;

    // An output size that always suffices for packing length bytes.
    static std::size_t Lh5CompBound(std::size_t length);

    // Packs length bytes at in into out (outSize bytes): the 4-byte big-endian length, then
    // the bit stream. Returns the number of bytes written (4 for an empty input) or a negative
    // code: kErrNullPointer, kErrWrongSize (negative length, or too long for the memory at hand:
    // never throws), kErrBufferTooSmall (the packed table does not fit outSize; out is then
    // unspecified). Lh5CompBound(length) always fits.
    std::int32_t Lh5Comp(const void *in, std::int32_t length, void *out, std::size_t outSize);

private:
    std::int32_t Pack(const void *in, std::int32_t length, void *out, std::size_t outSize);
    struct Token
    {
        std::uint16_t code;     // 0-255 literal, 256 + n a match of n + 3 bytes
        std::uint16_t distance; // for a match: copy from (position - distance - 1)
    };

    void putBits(int n, std::uint32_t value);
    void flushBits();
    void insertHash(std::int32_t pos);
    int longestMatch(std::int32_t pos, std::int32_t end, std::int32_t *distance) const;
    void addToken(int code, int distance);
    void sendBlock();
    void writePtLen(const unsigned char *len, int n, int nbit, int iSpecial);
    void writeCLen(const unsigned char *tLen, const std::uint16_t *tCode);

    static int makeLengths(const std::uint32_t *freq, int n, unsigned char *len, int *single);
    static void makeCodes(const unsigned char *len, int n, std::uint16_t *code);

    std::vector<unsigned char> m_window; // kDicSize bytes of 0x20, then the input
    std::vector<std::int32_t> m_head;
    std::vector<std::int32_t> m_prev;
    std::vector<Token> m_tokens;
    std::vector<unsigned char> m_out;
    std::uint64_t m_bitBuf = 0;
    int m_bitCount = 0;
    std::uint32_t m_cFreq[kNC];
    std::uint32_t m_pFreq[kNP];
    unsigned char m_cLen[kNC];
    std::uint16_t m_cCode[kNC];
};
