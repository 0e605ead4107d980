// Index over the element descriptor words.
#include "console/engine/celementdescparser.h"

CElementDescParser::CElementDescParser(const std::uint32_t *table)
    : m_table(table)
{
    if (!table)
        return;
    // Word 0 holds the descriptor count, and the first descriptor begins at word 1.
    const std::uint32_t count = table[0];
    try {
        m_offsets.reserve(count);
    } catch (...) {
        return; // no index: no descriptors
    }
    std::uint32_t w = 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        m_offsets.push_back(w);
        // The next descriptor starts after three header words plus the low 16 bits of this
        // descriptor's third word. For example, a descriptor at word 1 whose table[3] has low half
        // 2 puts the next one at word 6.
        w += 3 + (table[w + 2] & 0xFFFF);
    }
    // One past the last descriptor, so the count word is included.
    m_words = w;
}

CElementDescParser::~CElementDescParser() = default;

const std::uint32_t *CElementDescParser::GetIndElementDescPtr(std::uint32_t i) const
{
    return i < m_offsets.size() ? m_table + m_offsets[i] : nullptr;
}
