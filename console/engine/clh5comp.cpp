// CLH5Comp: packs bytes into LH5 tables in the format CLH5Decomp reads.
#include "console/engine/clh5comp.h"

#include "utilities/bigendian.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int kHashBits = 12;
constexpr int kHashSize = 1 << kHashBits;
constexpr int kChainLimit = 128;     // candidates tried per position
constexpr int kGoodEnough = 64;      // a match this long is not improved on by waiting a byte
constexpr std::size_t kBlockCodes = 0x4000; // codes per block
constexpr std::size_t kBlockHeaderBound = 2048; // bytes: the three code tables of one block

inline int hash3(const unsigned char *p)
{
    return int(((unsigned(p[0]) << 8) ^ (unsigned(p[1]) << 4) ^ unsigned(p[2])) & (kHashSize - 1));
}

} // namespace

CLH5Comp::CLH5Comp()
{
    std::memset(m_cFreq, 0, sizeof m_cFreq);
    std::memset(m_pFreq, 0, sizeof m_pFreq);
    std::memset(m_cLen, 0, sizeof m_cLen);
    std::memset(m_cCode, 0, sizeof m_cCode);
}

CLH5Comp::~CLH5Comp() = default;

std::size_t CLH5Comp::Lh5CompBound(std::size_t length)
{
    // A code costs at most 16 bits per literal byte and 16 + 16 + 9 bits per match of at
    // least 3 bytes, so the codes take at most 2 bytes per input byte.
    return std::size_t(kHeaderSize) + 2 * length + kBlockHeaderBound * (length / kBlockCodes + 1) + 8;
}

void CLH5Comp::putBits(int n, std::uint32_t value)
{
    if (n == 0)
        return;
    m_bitBuf = (m_bitBuf << n) | (value & ((std::uint64_t(1) << n) - 1));
    m_bitCount += n;
    while (m_bitCount >= 8) {
        m_bitCount -= 8;
        m_out.push_back(static_cast<unsigned char>(m_bitBuf >> m_bitCount));
    }
}

void CLH5Comp::flushBits()
{
    if (m_bitCount > 0)
        putBits(8 - m_bitCount, 0);
    m_bitBuf = 0;
}

void CLH5Comp::insertHash(std::int32_t pos)
{
    if (std::size_t(pos) + 3 > m_window.size())
        return;
    const int h = hash3(&m_window[std::size_t(pos)]);
    m_prev[std::size_t(pos)] = m_head[std::size_t(h)];
    m_head[std::size_t(h)] = pos;
}

// Longest match for the bytes at pos (at most kMaxMatch, not beyond end) within the last
// kDicSize bytes; returns its length (0 when shorter than kThreshold) and its distance.
int CLH5Comp::longestMatch(std::int32_t pos, std::int32_t end, std::int32_t *distance) const
{
    const int maxLen = std::min<std::int32_t>(kMaxMatch, end - pos);
    if (maxLen < kThreshold)
        return 0;
    const unsigned char *cur = &m_window[std::size_t(pos)];
    const std::int32_t lowest = pos - kDicSize;
    int best = kThreshold - 1;
    int tries = kChainLimit;
    for (std::int32_t cand = m_head[std::size_t(hash3(cur))]; cand >= lowest && cand >= 0 && tries-- > 0;
         cand = m_prev[std::size_t(cand)]) {
        if (cand >= pos)
            continue;
        const unsigned char *m = &m_window[std::size_t(cand)];
        if (m[best] != cur[best] || m[0] != cur[0])
            continue;
        int len = 0;
        while (len < maxLen && m[len] == cur[len])
            ++len;
        if (len > best) {
            best = len;
            *distance = pos - cand - 1;
            if (len == maxLen)
                break;
        }
    }
    return best >= kThreshold ? best : 0;
}

void CLH5Comp::addToken(int code, int distance)
{
    m_tokens.push_back(Token{std::uint16_t(code), std::uint16_t(distance)});
    ++m_cFreq[code];
    if (code >= 256) {
        int k = 0;
        for (int q = distance; q; q >>= 1)
            ++k;
        ++m_pFreq[k];
    }
    if (m_tokens.size() == kBlockCodes)
        sendBlock();
}

// Huffman code lengths (at most 16 bits) for the symbols of non-zero frequency. Returns the
// number of such symbols; with fewer than two, every length is 0 and *single names the one
// symbol (or 0).
int CLH5Comp::makeLengths(const std::uint32_t *freq, int n, unsigned char *len, int *single)
{
    std::memset(len, 0, std::size_t(n));
    std::vector<int> syms;
    for (int i = 0; i < n; ++i)
        if (freq[i])
            syms.push_back(i);
    *single = syms.empty() ? 0 : syms.front();
    if (syms.size() < 2)
        return int(syms.size());

    // Ascending frequency; ties by symbol so that the result does not depend on the sort.
    std::sort(syms.begin(), syms.end(), [freq](int a, int b) {
        return freq[a] != freq[b] ? freq[a] < freq[b] : a < b;
    });

    // Two-queue Huffman construction over the sorted leaves, then leaf depths.
    const std::size_t leaves = syms.size();
    std::vector<std::uint64_t> weight(2 * leaves - 1);
    std::vector<std::size_t> parent(2 * leaves - 1, 0);
    for (std::size_t i = 0; i < leaves; ++i)
        weight[i] = freq[syms[i]];
    std::size_t nextLeaf = 0, nextNode = leaves, newNode = leaves;
    auto takeSmallest = [&]() {
        if (nextLeaf < leaves && (nextNode >= newNode || weight[nextLeaf] <= weight[nextNode]))
            return nextLeaf++;
        return nextNode++;
    };
    for (; newNode < 2 * leaves - 1; ++newNode) {
        const std::size_t a = takeSmallest();
        const std::size_t b = takeSmallest();
        weight[newNode] = weight[a] + weight[b];
        parent[a] = parent[b] = newNode;
    }
    std::vector<int> depth(2 * leaves - 1, 0);
    for (std::size_t i = 2 * leaves - 1; i-- > 0;)
        if (i != 2 * leaves - 2)
            depth[i] = depth[parent[i]] + 1;

    // Count leaves per length, longer ones counted at 16, then restore a complete code by
    // moving leaves down one level at a time.
    std::uint32_t lenCount[kMaxCodeLength + 1] = {};
    for (std::size_t i = 0; i < leaves; ++i)
        ++lenCount[std::min(depth[i], kMaxCodeLength)];
    std::uint32_t cum = 0;
    for (int i = kMaxCodeLength; i > 0; --i)
        cum += lenCount[i] << (kMaxCodeLength - i);
    while (cum != (1u << kMaxCodeLength)) {
        --lenCount[kMaxCodeLength];
        for (int i = kMaxCodeLength - 1; i > 0; --i) {
            if (lenCount[i] != 0) {
                --lenCount[i];
                lenCount[i + 1] += 2;
                break;
            }
        }
        --cum;
    }
    // The rarest symbols get the longest codes.
    std::size_t s = 0;
    for (int i = kMaxCodeLength; i > 0; --i)
        for (std::uint32_t k = 0; k < lenCount[i]; ++k)
            len[syms[s++]] = static_cast<unsigned char>(i);
    return int(leaves);
}

// Canonical codes in the order the decoder's tables assign them: by length, then by symbol.
void CLH5Comp::makeCodes(const unsigned char *len, int n, std::uint16_t *code)
{
    std::uint32_t count[kMaxCodeLength + 1] = {};
    std::uint32_t start[kMaxCodeLength + 2];
    for (int i = 0; i < n; ++i)
        ++count[len[i]];
    start[1] = 0;
    for (int i = 1; i <= kMaxCodeLength; ++i)
        start[i + 1] = (start[i] + count[i]) << 1;
    for (int i = 0; i < n; ++i)
        code[i] = len[i] ? std::uint16_t(start[len[i]]++) : 0;
}

void CLH5Comp::writePtLen(const unsigned char *len, int n, int nbit, int iSpecial)
{
    while (n > 0 && len[n - 1] == 0)
        --n;
    putBits(nbit, std::uint32_t(n));
    int i = 0;
    while (i < n) {
        const int k = len[i++];
        if (k <= 6)
            putBits(3, std::uint32_t(k));
        else
            putBits(k - 3, (1u << (k - 3)) - 2); // k - 4 ones, then a zero
        if (i == iSpecial) {
            while (i < 6 && len[i] == 0)
                ++i;
            putBits(2, std::uint32_t(i - 3));
        }
    }
}

void CLH5Comp::writeCLen(const unsigned char *tLen, const std::uint16_t *tCode)
{
    int n = kNC;
    while (n > 0 && m_cLen[n - 1] == 0)
        --n;
    putBits(kCBit, std::uint32_t(n));
    int i = 0;
    while (i < n) {
        const int k = m_cLen[i++];
        if (k != 0) {
            putBits(tLen[k + 2], tCode[k + 2]);
            continue;
        }
        int count = 1;
        while (i < n && m_cLen[i] == 0) {
            ++i;
            ++count;
        }
        if (count <= 2) {
            for (int r = 0; r < count; ++r)
                putBits(tLen[0], tCode[0]);
        } else if (count <= 18) {
            putBits(tLen[1], tCode[1]);
            putBits(4, std::uint32_t(count - 3));
        } else if (count == 19) {
            putBits(tLen[0], tCode[0]);
            putBits(tLen[1], tCode[1]);
            putBits(4, 15);
        } else {
            putBits(tLen[2], tCode[2]);
            putBits(kCBit, std::uint32_t(count - 20));
        }
    }
}

void CLH5Comp::sendBlock()
{
    if (m_tokens.empty())
        return;
    putBits(16, std::uint32_t(m_tokens.size()));

    int single = 0;
    const int usedC = makeLengths(m_cFreq, kNC, m_cLen, &single);
    if (usedC >= 2) {
        makeCodes(m_cLen, kNC, m_cCode);
        // Frequencies of the code-length codes: 0 one zero, 1 a run of 3-18 zeros,
        // 2 a run of 20 or more, 3 + k a length of k.
        std::uint32_t tFreq[kNT] = {};
        int n = kNC;
        while (n > 0 && m_cLen[n - 1] == 0)
            --n;
        for (int i = 0; i < n;) {
            const int k = m_cLen[i++];
            if (k != 0) {
                ++tFreq[k + 2];
                continue;
            }
            int count = 1;
            while (i < n && m_cLen[i] == 0) {
                ++i;
                ++count;
            }
            if (count <= 2)
                tFreq[0] += std::uint32_t(count);
            else if (count <= 18)
                ++tFreq[1];
            else if (count == 19) {
                ++tFreq[0];
                ++tFreq[1];
            } else
                ++tFreq[2];
        }
        unsigned char tLen[kNT];
        std::uint16_t tCode[kNT];
        int tSingle = 0;
        if (makeLengths(tFreq, kNT, tLen, &tSingle) >= 2) {
            makeCodes(tLen, kNT, tCode);
            writePtLen(tLen, kNT, kTBit, 3);
        } else {
            std::memset(tCode, 0, sizeof tCode);
            putBits(kTBit, 0);
            putBits(kTBit, std::uint32_t(tSingle));
        }
        writeCLen(tLen, tCode);
    } else {
        std::memset(m_cCode, 0, sizeof m_cCode);
        putBits(kTBit, 0);
        putBits(kTBit, 0);
        putBits(kCBit, 0);
        putBits(kCBit, std::uint32_t(single));
    }

    unsigned char pLen[kNP];
    std::uint16_t pCode[kNP] = {};
    int pSingle = 0;
    if (makeLengths(m_pFreq, kNP, pLen, &pSingle) >= 2) {
        makeCodes(pLen, kNP, pCode);
        writePtLen(pLen, kNP, kPBit, -1);
    } else {
        putBits(kPBit, 0);
        putBits(kPBit, std::uint32_t(pSingle));
    }

    for (const Token &t : m_tokens) {
        putBits(m_cLen[t.code], m_cCode[t.code]);
        if (t.code < 256)
            continue;
        int k = 0;
        for (int q = t.distance; q; q >>= 1)
            ++k;
        putBits(pLen[k], pCode[k]);
        if (k > 1)
            putBits(k - 1, t.distance & ((1u << (k - 1)) - 1));
    }

    m_tokens.clear();
    std::memset(m_cFreq, 0, sizeof m_cFreq);
    std::memset(m_pFreq, 0, sizeof m_pFreq);
}

std::int32_t CLH5Comp::Lh5Comp(const void *in, std::int32_t length, void *out, std::size_t outSize)
{
    if (!out || (!in && length > 0))
        return kErrNullPointer;
    if (length < 0 || length > 0x7FFFFFFF - 2 * kDicSize)
        return kErrWrongSize;
    if (outSize < std::size_t(kHeaderSize))
        return kErrBufferTooSmall;
    try {
        return Pack(in, length, out, outSize);
    } catch (const std::bad_alloc &) {
        // The working buffers grow with the input: an input too long for the memory at hand.
        m_window.clear();
        m_prev.clear();
        m_out.clear();
        m_tokens.clear();
        return kErrWrongSize;
    }
}

std::int32_t CLH5Comp::Pack(const void *in, std::int32_t length, void *out, std::size_t outSize)
{

    m_out.clear();
    m_out.reserve(std::size_t(length) / 2 + 64);
    m_bitBuf = 0;
    m_bitCount = 0;
    m_tokens.clear();
    m_tokens.reserve(kBlockCodes);
    std::memset(m_cFreq, 0, sizeof m_cFreq);
    std::memset(m_pFreq, 0, sizeof m_pFreq);

    // The window holds the dictionary's initial fill in front of the input, so that the
    // input can match against it exactly as the decoder's dictionary starts.
    m_window.assign(std::size_t(kDicSize) + std::size_t(length), kDicFill);
    CopyBytes(m_window.data() + kDicSize, in, std::size_t(length));
    m_head.assign(kHashSize, -1);
    m_prev.assign(m_window.size(), -1);
    for (std::int32_t p = 0; p < kDicSize; ++p)
        insertHash(p);

    const std::int32_t end = std::int32_t(m_window.size());
    std::int32_t pos = kDicSize;
    std::int32_t dist = 0;
    int len = longestMatch(pos, end, &dist);
    while (pos < end) {
        if (len >= kThreshold && len < kGoodEnough && pos + 1 < end) {
            // One byte of lazy evaluation: a longer match at the next byte wins.
            insertHash(pos);
            std::int32_t nextDist = 0;
            const int nextLen = longestMatch(pos + 1, end, &nextDist);
            if (nextLen > len) {
                addToken(m_window[std::size_t(pos)], 0);
                ++pos;
                len = nextLen;
                dist = nextDist;
                continue;
            }
            addToken(256 + len - kThreshold, dist);
            for (std::int32_t p = pos + 1; p < pos + len; ++p)
                insertHash(p);
            pos += len;
        } else if (len >= kThreshold) {
            addToken(256 + len - kThreshold, dist);
            for (std::int32_t p = pos; p < pos + len; ++p)
                insertHash(p);
            pos += len;
        } else {
            addToken(m_window[std::size_t(pos)], 0);
            insertHash(pos);
            ++pos;
        }
        len = pos < end ? longestMatch(pos, end, &dist) : 0;
    }
    sendBlock();
    flushBits();

    const std::size_t total = std::size_t(kHeaderSize) + m_out.size();
    if (total > outSize || total > 0x7FFFFFFFu)
        return kErrBufferTooSmall;
    NS_Utilities::setItem32(out, std::uint32_t(length));
    CopyBytes(static_cast<unsigned char *>(out) + kHeaderSize, m_out.data(), m_out.size());
    // Buffers sized by the input are not kept between calls.
    m_window.clear();
    m_prev.clear();
    m_out.clear();
    return std::int32_t(total);
}
