// CLH5Decomp: unpacks LH5 tables (the built-in default records) into caller buffers.
#pragma once

#include "console/engine/clh5base.h"

#include <cstddef>
#include <cstdint>

// Keeps its decoding tables and bit reader in the object, so that one object can unpack any
// number of tables one after another. Any thread, one call at a time per object.
class KALO_CONSOLE_EXPORT CLH5Decomp : public CLH5Base
{
public:
    CLH5Decomp();
    ~CLH5Decomp() override;

    // Unpacks the packed table of packedSize bytes at packed into out (outSize bytes).
    // Returns the unpacked length the header states (>= 0) or a negative code:
    //  kErrNullPointer, kErrWrongSize (fewer than 4 bytes, or a length beyond 2^31 - 1),
    //  kErrBufferTooSmall (the stated length exceeds outSize; nothing is written),
    //  kErrBadData (a block header or code table that cannot be decoded; the bytes of out
    //  up to the stated length are then unspecified).
    // Never writes beyond the stated length and never reads beyond packed + packedSize:
    // bits missing at the end of a truncated table read as zero, and InputOverrun() tells
    // afterwards whether that happened.
    std::int32_t Lh5Decomp(const void *packed, std::size_t packedSize, void *out, std::size_t outSize);

    // True when the last Lh5Decomp consumed bits beyond the end of its packed table
    // (the table was truncated; the output is then not trustworthy).
    bool InputOverrun() const { return m_overrun; }

private:
    static constexpr int kCTableBits = 12;
    static constexpr int kPTableBits = 8;
    static constexpr int kNPT = kNT > kNP ? kNT : kNP;

    void fillBits();
    std::uint32_t peekBits(int n) const { return std::uint32_t(m_bitBuf >> (64 - n)); }
    void dropBits(int n);
    std::uint32_t getBits(int n);

    bool readPtLen(int nn, int nbit, int iSpecial);
    bool readCLen();
    bool makeTable(int nchar, const unsigned char *bitLen, int tableBits, std::uint16_t *table);
    int decodeC();
    int decodeP();

    const unsigned char *m_in = nullptr;
    std::size_t m_inSize = 0;
    std::size_t m_inPos = 0;
    std::uint64_t m_bitBuf = 0;     // valid bits at the top
    int m_bitCount = 0;
    std::uint64_t m_bitsConsumed = 0;
    bool m_overrun = false;

    unsigned m_blockRemaining = 0;
    unsigned char m_cLen[kNC];
    unsigned char m_ptLen[kNPT];
    std::uint16_t m_cTable[1 << kCTableBits];
    std::uint16_t m_ptTable[1 << kPTableBits];
    std::uint16_t m_left[2 * kNC - 1];
    std::uint16_t m_right[2 * kNC - 1];
};
