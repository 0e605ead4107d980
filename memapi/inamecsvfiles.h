// INameCSVFiles: the console memory's name and patch CSV files, asked of a memory API by identifier.
#pragma once

#include "memapi/iunknown.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

// Answered by the console memory API's QueryInterface with one use added (the asker releases it);
// the object keeps the memory API alive while it is held. Values are read with
// MAPI_getIndParam and written with MAPI_setIndParam, every dirty flag and kPostSend, so an
// imported value is sent to the console when online. GUI thread (the memory API takes its own
// lock inside each call).
//
// Kinds: 0 input-channel names, 1 stereo-input names, 2 effect-return names, 3 DCA names, 4 input
// patch, 5 output patch. Results: 0; -1 bad kind; -3 the file is missing, not a regular file,
// unreadable or could not be written; -17 the file's text is refused.
class INameCSVFiles : public IUnknown
{
public:
    // A line of an imported patch file that was not applied: the line as "LABL,SRCE" (the source's
    // first four characters), and whether its source is one this point names (then the memory
    // refused the value, as it refuses the same choice made in a window) or no source at all.
    struct RefusedRow
    {
        QString line;
        bool knownSource = false;
    };
    // Lines of an imported file that were applied and lines that were not; for a patch file that
    // was taken, the lines not applied in file order.
    struct Counts
    {
        std::uint32_t applied = 0;
        std::uint32_t refused = 0;
        QList<RefusedRow> refusedRows;
    };

    // Writes the kind's file at `path` through a temporary file that replaces the old file only
    // when the new one is complete; a path that is there but is no regular file is left alone (-3).
    virtual std::int32_t CSV_save(std::uint32_t kind, const QString &path) = 0;
    // Reads the file at `path`: a patch file changes the memory only when every line of it is
    // in order (else -17 and nothing changed); a name file sets every valid line (-17 when there
    // is none). `counts` may be null.
    virtual std::int32_t CSV_load(std::uint32_t kind, const QString &path, Counts *counts) = 0;

protected:
    ~INameCSVFiles() override = default;
};

inline constexpr H_GUID IID_INameCSVFiles{0x28D4D49F, 0x5A2F, 0x484E, 0xB7, 0x05, 0xF0, 0xE1, 0x3D, 0xAF, 0x89, 0xE8};
