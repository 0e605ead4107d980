// Index over the collection descriptor table.
#include "console/engine/ccollectiondescparser.h"

#include "console/engine/ccollectionbase.h"

// A null table gives a count of zero, so every lookup on it returns null.
CCollectionDescParser::CCollectionDescParser(const std::uint32_t *table)
    : m_table(table)
    , m_count(table ? table[0] : 0)
{
}

CCollectionDescParser::~CCollectionDescParser() = default;

const std::uint32_t *CCollectionDescParser::GetIndCollectionDescPtr(std::uint32_t i) const
{
    if (!m_table || m_count == 0)
        return nullptr;
    if (i >= m_count)
        i = 0;
    // Word 0 holds the count, so descriptor i starts at word 1 + kWords*i; descriptor 2 starts at
    // word 1 + 2*kWords.
    return m_table + 1 + NS_CollectionDesc::kWords * i;
}
