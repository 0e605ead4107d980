// CLH5Decomp: unpacks LH5 tables (the built-in default records) into caller buffers.
#include "console/engine/clh5decomp.h"

#include <cstring>

CLH5Decomp::CLH5Decomp()
{
    std::memset(m_cLen, 0, sizeof m_cLen);
    std::memset(m_ptLen, 0, sizeof m_ptLen);
    std::memset(m_cTable, 0, sizeof m_cTable);
    std::memset(m_ptTable, 0, sizeof m_ptTable);
    std::memset(m_left, 0, sizeof m_left);
    std::memset(m_right, 0, sizeof m_right);
}

CLH5Decomp::~CLH5Decomp() = default;

// Tops the bit buffer up to at least 57 valid bits. Bytes past the end of the table read as
// zero and are never fetched.
void CLH5Decomp::fillBits()
{
    while (m_bitCount <= 56) {
        const std::uint64_t byte = m_inPos < m_inSize ? m_in[m_inPos++] : 0;
        m_bitBuf |= byte << (56 - m_bitCount);
        m_bitCount += 8;
    }
}

void CLH5Decomp::dropBits(int n)
{
    if (n == 0)
        return;
    m_bitBuf <<= n;
    m_bitCount -= n;
    m_bitsConsumed += std::uint64_t(n);
}

std::uint32_t CLH5Decomp::getBits(int n)
{
    if (n == 0)
        return 0;
    fillBits();
    const std::uint32_t v = peekBits(n);
    dropBits(n);
    return v;
}

// Builds the lookup table (tableBits wide) and, for longer codes, the tree of canonical
// Huffman codes of the given lengths. Refuses lengths above 16 and any set of lengths that is
// not a complete prefix code, so that every lookup ends on a symbol below nchar.
bool CLH5Decomp::makeTable(int nchar, const unsigned char *bitLen, int tableBits, std::uint16_t *table)
{
    std::uint32_t count[kMaxCodeLength + 1] = {};
    std::uint32_t weight[kMaxCodeLength + 1];
    std::uint32_t start[kMaxCodeLength + 2];

    for (int i = 0; i < nchar; ++i) {
        if (bitLen[i] > kMaxCodeLength)
            return false;
        ++count[bitLen[i]];
    }
    start[1] = 0;
    for (int i = 1; i <= kMaxCodeLength; ++i)
        start[i + 1] = start[i] + (count[i] << (kMaxCodeLength - i));
    if (start[kMaxCodeLength + 1] != (1u << kMaxCodeLength))
        return false;

    const int jutBits = kMaxCodeLength - tableBits;
    int i = 1;
    for (; i <= tableBits; ++i) {
        start[i] >>= jutBits;
        weight[i] = 1u << (tableBits - i);
    }
    for (; i <= kMaxCodeLength; ++i)
        weight[i] = 1u << (kMaxCodeLength - i);

    const std::uint32_t tableSize = 1u << tableBits;
    for (std::uint32_t k = start[tableBits + 1] >> jutBits; k < tableSize; ++k)
        table[k] = 0;

    const std::uint32_t nodeLimit = 2 * kNC - 1;
    std::uint32_t avail = std::uint32_t(nchar);
    const std::uint32_t mask = 1u << (kMaxCodeLength - 1 - tableBits);
    for (int ch = 0; ch < nchar; ++ch) {
        const int len = bitLen[ch];
        if (len == 0)
            continue;
        const std::uint32_t nextCode = start[len] + weight[len];
        if (len <= tableBits) {
            for (std::uint32_t k = start[len]; k < nextCode; ++k)
                table[k] = std::uint16_t(ch);
        } else {
            std::uint32_t k = start[len];
            std::uint16_t *p = &table[k >> jutBits];
            for (int n = len - tableBits; n != 0; --n) {
                if (*p == 0) {
                    if (avail >= nodeLimit)
                        return false;
                    m_left[avail] = m_right[avail] = 0;
                    *p = std::uint16_t(avail++);
                }
                p = (k & mask) ? &m_right[*p] : &m_left[*p];
                k <<= 1;
            }
            *p = std::uint16_t(ch);
        }
        start[len] = nextCode;
    }
    return true;
}

// Code lengths of the code-length codes (nn = NT, special = 3) or of the position codes
// (nn = NP, no special).
bool CLH5Decomp::readPtLen(int nn, int nbit, int iSpecial)
{
    const int n = int(getBits(nbit));
    if (n == 0) {
        const std::uint32_t c = getBits(nbit);
        if (c >= std::uint32_t(nn))
            return false;
        std::memset(m_ptLen, 0, sizeof m_ptLen);
        for (auto &e : m_ptTable)
            e = std::uint16_t(c);
        return true;
    }
    if (n > nn)
        return false;
    int i = 0;
    while (i < n) {
        fillBits();
        int c = int(peekBits(3));
        if (c == 7) {
            std::uint64_t bit = std::uint64_t(1) << (63 - 3);
            while (m_bitBuf & bit) {
                ++c;
                if (c > kMaxCodeLength)
                    return false;
                bit >>= 1;
            }
        }
        dropBits(c < 7 ? 3 : c - 3);
        m_ptLen[i++] = std::uint8_t(c);
        if (i == iSpecial) {
            int zeros = int(getBits(2));
            while (zeros-- > 0) {
                if (i >= nn)
                    return false;
                m_ptLen[i++] = 0;
            }
        }
    }
    while (i < nn)
        m_ptLen[i++] = 0;
    return makeTable(nn, m_ptLen, kPTableBits, m_ptTable);
}

// Code lengths of the character/length codes, coded with the code-length codes.
bool CLH5Decomp::readCLen()
{
    const int n = int(getBits(kCBit));
    if (n == 0) {
        const std::uint32_t c = getBits(kCBit);
        if (c >= std::uint32_t(kNC))
            return false;
        std::memset(m_cLen, 0, sizeof m_cLen);
        for (auto &e : m_cTable)
            e = std::uint16_t(c);
        return true;
    }
    if (n > kNC)
        return false;
    int i = 0;
    while (i < n) {
        fillBits();
        int c = m_ptTable[peekBits(kPTableBits)];
        if (c >= kNT) {
            std::uint64_t bit = std::uint64_t(1) << (63 - kPTableBits);
            for (int steps = 0; c >= kNT; ++steps, bit >>= 1) {
                if (steps == kMaxCodeLength - kPTableBits)
                    return false;
                c = (m_bitBuf & bit) ? m_right[c] : m_left[c];
            }
        }
        dropBits(m_ptLen[c]);
        if (c <= 2) {
            int zeros = c == 0 ? 1 : c == 1 ? int(getBits(4)) + 3 : int(getBits(kCBit)) + 20;
            if (zeros > kNC - i)
                return false;
            std::memset(m_cLen + i, 0, std::size_t(zeros));
            i += zeros;
        } else {
            m_cLen[i++] = std::uint8_t(c - 2);
        }
    }
    if (i < kNC)
        std::memset(m_cLen + i, 0, std::size_t(kNC - i));
    return makeTable(kNC, m_cLen, kCTableBits, m_cTable);
}

// Next character/length code, reading a new block header when the block is used up.
// Returns -1 on a block that cannot be decoded.
int CLH5Decomp::decodeC()
{
    if (m_blockRemaining == 0) {
        m_blockRemaining = getBits(16);
        // A block of no codes is never written; taking it as 65536 codes would let a
        // damaged table run on with stale code tables.
        if (m_blockRemaining == 0)
            return -1;
        if (!readPtLen(kNT, kTBit, 3) || !readCLen() || !readPtLen(kNP, kPBit, -1))
            return -1;
    }
    --m_blockRemaining;
    fillBits();
    int j = m_cTable[peekBits(kCTableBits)];
    if (j >= kNC) {
        std::uint64_t bit = std::uint64_t(1) << (63 - kCTableBits);
        for (int steps = 0; j >= kNC; ++steps, bit >>= 1) {
            if (steps == kMaxCodeLength - kCTableBits)
                return -1;
            j = (m_bitBuf & bit) ? m_right[j] : m_left[j];
        }
    }
    dropBits(m_cLen[j]);
    return j;
}

// Distance of a match (0-1023). Returns -1 on a damaged tree.
int CLH5Decomp::decodeP()
{
    fillBits();
    int j = m_ptTable[peekBits(kPTableBits)];
    if (j >= kNP) {
        std::uint64_t bit = std::uint64_t(1) << (63 - kPTableBits);
        for (int steps = 0; j >= kNP; ++steps, bit >>= 1) {
            if (steps == kMaxCodeLength - kPTableBits)
                return -1;
            j = (m_bitBuf & bit) ? m_right[j] : m_left[j];
        }
    }
    dropBits(m_ptLen[j]);
    if (j > 1)
        j = int((1u << (j - 1)) + getBits(j - 1));
    return j;
}

std::int32_t CLH5Decomp::Lh5Decomp(const void *packed, std::size_t packedSize, void *out, std::size_t outSize)
{
    m_overrun = false;
    const std::int32_t length = UnpackedLength(packed, packedSize);
    if (length < 0)
        return length;
    if (std::size_t(length) > outSize)
        return kErrBufferTooSmall;
    if (length == 0)
        return 0;
    if (!out)
        return kErrNullPointer;

    m_in = static_cast<const unsigned char *>(packed) + kHeaderSize;
    m_inSize = packedSize - kHeaderSize;
    m_inPos = 0;
    m_bitBuf = 0;
    m_bitCount = 0;
    m_bitsConsumed = 0;
    m_blockRemaining = 0;

    // The output is the dictionary's history: a distance that reaches before the first
    // output byte reads the dictionary's initial fill.
    auto *dst = static_cast<unsigned char *>(out);
    const std::int32_t end = length;
    std::int32_t pos = 0;
    std::int32_t result = length;
    while (pos < end) {
        const int c = decodeC();
        if (c < 0) {
            result = kErrBadData;
            break;
        }
        if (c < 256) {
            dst[pos++] = static_cast<unsigned char>(c);
            continue;
        }
        const int d = decodeP();
        if (d < 0) {
            result = kErrBadData;
            break;
        }
        std::int32_t count = c - 256 + kThreshold;
        if (count > end - pos)
            count = end - pos; // the last match stops at the stated length
        std::int32_t src = pos - d - 1;
        if (src < 0) {
            const std::int32_t fill = count < -src ? count : -src;
            FillBytes(dst + pos, kDicFill, std::size_t(fill));
            pos += fill;
            count -= fill;
            src = 0;
        }
        if (src + count <= pos) {
            CopyBytes(dst + pos, dst + src, std::size_t(count));
            pos += count;
        } else {
            // Overlapping copy repeats the bytes just written.
            for (; count > 0; --count)
                dst[pos++] = dst[src++];
        }
    }
    m_overrun = m_bitsConsumed > std::uint64_t(m_inSize) * 8;
    m_in = nullptr;
    return result;
}
