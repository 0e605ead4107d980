// Index over the element descriptor words: where each descriptor starts.
#pragma once

#include "console/console_global.h"

#include <QtCore/qglobal.h>
#include <cstdint>
#include <vector>

// Built on a descriptor table whose word 0 is the number of descriptors; descriptor i + 1
// starts 3 + (parameter count of i) words after descriptor i. Pure computation, no lock.
class KALO_CONSOLE_EXPORT CElementDescParser
{
    Q_DISABLE_COPY(CElementDescParser)

public:
    explicit CElementDescParser(const std::uint32_t *table);
    ~CElementDescParser();

    std::uint32_t GetNumElementDesc() const { return std::uint32_t(m_offsets.size()); }
    // Null for i out of range.
    const std::uint32_t *GetIndElementDescPtr(std::uint32_t i) const;
    // Words taken by the whole table (count word included).
    std::uint32_t GetTableWords() const { return m_words; }

private:
    const std::uint32_t *m_table;
    std::vector<std::uint32_t> m_offsets;
    std::uint32_t m_words = 0;
};
