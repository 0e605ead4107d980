// Index over the library descriptor table: where each library's descriptor starts.
#include "console/engine/clibrarydescparser.h"

#include "console/engine/libraryitemlists.h"

// Word 0 counts descriptors. Each descriptor has two header words, the second's low 16 bits giving
// its variant count, then kCollectionDescWords words per variant. Only the first kMaxDesc are
// indexed.
CLibraryDescParser::CLibraryDescParser(const std::uint32_t *table)
    : m_table(table)
{
    if (!table)
        return;
    std::uint32_t at = 1;
    for (std::uint32_t i = 0; i < table[0] && i < kMaxDesc; ++i) {
        m_offsets[m_count++] = at;
        const std::uint32_t variants = table[at + 1] & 0xFFFF;
        m_variants += variants;
        at += 2 + NS_LibraryStore::kCollectionDescWords * variants;
    }
}

const std::uint32_t *CLibraryDescParser::GetIndLibraryDescPtr(std::uint32_t n) const
{
    if (m_count == 0)
        return nullptr;
    return m_table + m_offsets[n < m_count ? n : 0];
}
