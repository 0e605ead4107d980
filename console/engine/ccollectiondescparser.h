// Index over the collection descriptor table: how many descriptors it holds and where each starts.
#pragma once

#include "console/console_global.h"

#include <QtCore/qglobal.h>
#include <cstdint>

// Built on a table whose word 0 is the number of descriptors, each seven words long. Pure
// computation, no lock.
class KALO_CONSOLE_EXPORT CCollectionDescParser
{
    Q_DISABLE_COPY(CCollectionDescParser)

public:
    explicit CCollectionDescParser(const std::uint32_t *table);
    ~CCollectionDescParser();

    std::uint32_t GetNumCollectionDesc() const { return m_count; }
    // Descriptor i; descriptor 0 when i is out of range; null for an empty or missing table.
    const std::uint32_t *GetIndCollectionDescPtr(std::uint32_t i) const;

private:
    const std::uint32_t *m_table;
    std::uint32_t m_count = 0;
};
