// Index over the library descriptor table: where each library's descriptor starts.
#pragma once

#include "console/console_global.h"

#include <cstdint>

// Reads gLibraryDesc-shaped tables (see libraryitemlists.h for the word layout): at most kMaxDesc
// descriptors. Allocates nothing.
class KALO_CONSOLE_EXPORT CLibraryDescParser
{
public:
    static constexpr std::uint32_t kMaxDesc = 64;

    explicit CLibraryDescParser(const std::uint32_t *table);

    std::uint32_t GetNumLibraryDesc() const { return m_count; }
    // Sum of the variant counts of all descriptors.
    std::uint32_t GetNumLibrary() const { return m_variants; }
    // Descriptor n, or descriptor 0 when n is out of range; null for an empty table.
    const std::uint32_t *GetIndLibraryDescPtr(std::uint32_t n) const;

private:
    const std::uint32_t *m_table;
    std::uint32_t m_offsets[kMaxDesc] = {};
    std::uint32_t m_count = 0;
    std::uint32_t m_variants = 0;
};
