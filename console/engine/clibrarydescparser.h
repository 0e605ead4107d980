// Index over the library descriptor table: where each library's descriptor starts.
#pragma once

#include "console/console_global.h"

#include <cstdint>
#include <vector>

// Reads gLibraryDesc-shaped tables (see libraryitemlists.h for the word layout).
class KALO_CONSOLE_EXPORT CLibraryDescParser
{
public:
    explicit CLibraryDescParser(const std::uint32_t *table);

    std::uint32_t GetNumLibraryDesc() const { return std::uint32_t(m_offsets.size()); }
    // Sum of the variant counts of all descriptors.
    std::uint32_t GetNumLibrary() const { return m_variants; }
    // Descriptor n, or descriptor 0 when n is out of range; null for an empty table.
    const std::uint32_t *GetIndLibraryDescPtr(std::uint32_t n) const;

private:
    const std::uint32_t *m_table;
    std::vector<std::uint32_t> m_offsets;
    std::uint32_t m_variants = 0;
};
