// Name, patch and title CSV files: the kind table, the console's port names, the writers and the one reader of these files.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

#include <QtCore/qglobal.h>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QString;

// File layout: plain 8-bit text, the kind's header line, then one line per item; every line ends
// with CR LF and there is no quoting and no trailing empty line. Name lines are "_nn,NAME",
// patch lines "LABL,SRCE", title lines "_nnn," followed by the 16-character title of an entry
// that holds data.
//
// Reading: lines may end with CR LF, CR or LF alone. TAB is ignored in name and title lines. A
// file is outside input: nothing is taken from it that was not checked first.
namespace NS_NameCSV {

// Results besides 0: -1 bad kind, -3 no library or file, -16 buffer too small, -17 the text does
// not have the expected form.
inline constexpr std::int32_t kBadKind = -1;
inline constexpr std::int32_t kNoFile = -3;
using NS_Engine::kBufferTooSmall;
inline constexpr std::int32_t kBadText = -17;

inline constexpr std::uint32_t kKindCount = 18;
// Passed to mem_GetCSVFileSize: the size that fits a file of any kind.
inline constexpr std::uint32_t kAnyKind = 18;
// A file that is longer than this, or holds a line longer than kMaxLineLength bytes, is not read.
inline constexpr std::uint32_t kMaxFileSize = 64 * 1024;
inline constexpr std::uint32_t kMaxLineLength = 256;

enum class Rows : std::uint8_t { Names, Patch, Titles };

struct Kind
{
    const char *header;       // without line end
    Rows rows;
    std::uint16_t element;    // names: the name element; patch: the first patch row
    std::uint16_t first;      // names: first channel; patch: the first row; titles: the library
    std::uint16_t count;      // names: channels; patch: rows
    std::uint32_t tableSize;  // the size of a full file, and the least buffer a writer takes
};
// Null for a kind above 17.
KALO_CONSOLE_EXPORT const Kind *kind(std::uint32_t kind);

// --- The console's four-character port names ----------------------------------------------
enum PortList : std::uint8_t {
    kInputChannels, kInputInserts, kSlotOutputs, kEffectInputs, kGEQInputs, kD2trOutputs,
    kOutputInserts, kMonitorInserts, kInputSources, kOutputSources, kEffectSources, kGEQSources,
    kPortListCount
};
KALO_CONSOLE_EXPORT std::uint32_t portCount(PortList list);
// The four characters (no terminator) of entry `index`; null out of range.
KALO_CONSOLE_EXPORT const char *portName(PortList list, std::uint32_t index);
// Index of the name among entries 0 .. `highest` of the list (bounded by its length); -1 when
// none matches. Compared byte for byte.
KALO_CONSOLE_EXPORT std::int32_t findPort(PortList list, const char *name, std::int32_t highest);

// One row of the patch table: the patch points are its channels times its parameters, labelled in
// that order from `labels`; a point's value indexes `sources`.
struct PatchRow
{
    std::uint16_t element;
    std::uint16_t channels;
    std::uint16_t params;
    PortList labels;
    PortList sources;
};
inline constexpr std::uint32_t kPatchRowCount = 12;
// Null for a row above 11.
KALO_CONSOLE_EXPORT const PatchRow *patchRow(std::uint32_t row);

// --- Pure parsing (no element is touched) -------------------------------------------------
// One reader serves every caller: the engine's functions below and the patch list's files. Each
// caller turns a parse result into its own result code.

// Rules of "_" item lines: `digits` digits give a number that must lie in lowest .. highest; up to
// `maxChars` characters follow the comma (bytes outside 32-127 become `nonAscii`), padded with
// spaces; a line with no character after the comma is not an item.
struct ItemRules
{
    std::uint32_t digits;
    std::uint32_t lowest;
    std::uint32_t highest;
    std::uint32_t maxChars;
    char nonAscii;
};
// Called for every item line: the number and `maxChars` characters. Answers whether the item was
// taken.
using ItemSink = std::function<bool(std::uint32_t number, const char *text)>;
// Parses item lines from `pos`; never reads at or beyond `size`. Returns the number of items taken;
// `empty` (may be null) gets the number of lines with a number in range and nothing after the comma.
KALO_CONSOLE_EXPORT std::uint32_t parseItems(const char *data, std::uint32_t size, std::uint32_t pos,
                                             const ItemRules &rules, const ItemSink &sink,
                                             std::uint32_t *empty = nullptr);

// Whether every patch point of rows first .. first + count - 1 has its line from `pos` on, in table
// order: label, ",", the rest of the line ending before the data does, and, when `maxSource` is
// not 0, a source text shorter than `maxSource` bytes.
KALO_CONSOLE_EXPORT bool checkPatchLines(const char *data, std::uint32_t size, std::uint32_t pos,
                                         std::uint32_t firstRow, std::uint32_t rowCount,
                                         std::uint32_t maxSource = 0);
// Called for every patch line with the point and the first four characters of its source text
// (padded with spaces).
using PatchSink = std::function<void(const PatchRow &row, std::uint32_t channel, std::uint32_t param,
                                     const char *source)>;
// Reads the lines again after checkPatchLines passed. 0, or kBadText at a source text of 32 bytes or
// more (the lines before it were handed to the sink).
KALO_CONSOLE_EXPORT std::int32_t applyPatchLines(const char *data, std::uint32_t size, std::uint32_t pos,
                                                 std::uint32_t firstRow, std::uint32_t rowCount,
                                                 const PatchSink &sink);
// Position after the header line of kind `k`, or -1 when the data does not begin with the header
// exactly, followed by a line end (or nothing).
KALO_CONSOLE_EXPORT std::int32_t skipHeader(std::uint32_t k, const char *data, std::uint32_t size);

// --- Name and patch files over any parameter store ------------------------------------------
// Kinds 0-5 read and write their parameters only through a ParamAccess: the engine's functions
// below use the mixer's elements, the console memory API's file interface (INameCSVFiles) its own
// parameter calls, so that one writer and one reader serve both.
class KALO_CONSOLE_EXPORT ParamAccess
{
public:
    virtual ~ParamAccess() = default;
    // The element's channel count; 0 when there is no such element.
    virtual std::uint32_t channels(std::uint16_t element) const = 0;
    // Asked only for channels below channels(element); a parameter the element lacks reads -1.
    virtual std::int32_t value(std::uint16_t element, std::uint16_t param, std::uint16_t channel) const = 0;
    // The highest value the parameter takes; negative when there is no such parameter.
    virtual std::int32_t highest(std::uint16_t element, std::uint16_t param, std::uint16_t channel) const = 0;
    // Writes with every dirty flag; true when the store took the value or held it already.
    virtual bool setValue(std::uint16_t element, std::uint16_t param, std::uint16_t channel, std::int32_t value) = 0;
};

// Lines of a read file that were applied, and lines that were not: for a refused patch file every
// line after the header; for a taken one the lines whose source is not a known name. A name line
// with nothing after the comma (how an empty name is written) is neither.
struct ReadCounts
{
    std::uint32_t applied = 0;
    std::uint32_t refused = 0;
    // A taken patch file's lines that were not applied, in file order: the point's label and the
    // first four characters of the source text; `known` when the text is one of the point's source
    // names (the store refused that value), else the text names no source.
    struct RefusedPatch
    {
        char label[4];
        char source[4];
        bool known;
    };
    std::vector<RefusedPatch> refusedPatches;
};

// How a patch file with a source text of 32 bytes or more is read.
enum class PatchReading : std::uint8_t {
    StopAtLongSource,   // the check passes; reading stops at that line with the lines before applied
    WholeFileOrNothing, // the check fails: nothing is applied
};

// Kinds 0-5 (else kBadKind). `*size` is the buffer's capacity on entry (at least the kind's table
// size, else kBufferTooSmall with nothing written) and the file size after. A patch point whose
// value has no name, or that the store lacks, is written "????", which no reader takes. A name is
// written as its characters up to the first NUL byte (an empty name as an empty field), each byte
// outside 32-126 as a space: what the reader takes back as the same name.
KALO_CONSOLE_EXPORT std::int32_t writeFile(std::uint32_t kind, const ParamAccess &params, char *buffer,
                                           std::uint32_t *size);
// Kinds 0-5 (else kBadKind). Answers as mem_ReadNameCSV; `counts` (may be null) gets the lines. A
// name line that reads as the name the channel shows now (its written form, padded with spaces) is
// taken without a write, so a file just written changes nothing when read back.
KALO_CONSOLE_EXPORT std::int32_t readFile(std::uint32_t kind, ParamAccess &params, const char *data,
                                          std::uint32_t size, PatchReading mode, ReadCounts *counts);
// File forms of writeFile and readFile, with the rules of mem_SaveNameCSVFile and mem_LoadNameCSVFile.
KALO_CONSOLE_EXPORT std::int32_t saveFile(std::uint32_t kind, const ParamAccess &params, const QString &path);
KALO_CONSOLE_EXPORT std::int32_t loadFile(std::uint32_t kind, ParamAccess &params, const QString &path,
                                          PatchReading mode, ReadCounts *counts);

// --- Titles ------------------------------------------------------------------------------------
// The entries of one library as the title files see them.
class KALO_CONSOLE_EXPORT TitleStore
{
public:
    virtual ~TitleStore() = default;
    virtual std::uint16_t lowest() const = 0;
    virtual std::uint16_t highest() const = 0;
    virtual bool hasData(std::uint16_t entry) const = 0;
    // 16 characters into `out`.
    virtual void title(std::uint16_t entry, char *out) const = 0;
    // 0 when the entry took the 16 characters.
    virtual std::int32_t setTitle(std::uint16_t entry, const char *title) = 0;
};
KALO_CONSOLE_EXPORT std::uint32_t titleFileSize(std::uint32_t k, const TitleStore &store);
KALO_CONSOLE_EXPORT std::int32_t writeTitleFile(std::uint32_t k, const TitleStore &store, char *buffer,
                                                std::uint32_t *size);
KALO_CONSOLE_EXPORT std::int32_t readTitleFile(std::uint32_t k, TitleStore &store, const char *data,
                                               std::uint32_t size);

} // namespace NS_NameCSV

// --- The engine's CSV functions --------------------------------------------------------------
// No lock is taken; callers hold the console memory API's lock. `elements` is the mixer's element
// array. Reads of names and patches use the automatic preview state; writes go through
// SetIndParamAndDirty with all consumers (0x1FFF), titles through the library's SetTitle.

// 1 for characters 32-127, else 2 (the character taken as a signed byte).
KALO_CONSOLE_EXPORT std::int32_t ReadIsAscii(char c);
// Kind 0-17: that kind's file size (titles: 16 less per empty entry); kind 18: the largest of the
// 18. Above: -1 and size 0. A title kind whose library is missing: -3 (kind 18 then counts its full
// table size).
KALO_CONSOLE_EXPORT std::int32_t mem_GetCSVFileSize(CElement **elements, std::uint32_t kind, std::uint32_t *size);
// Writes the whole file from the start of `buffer`. `*size` is the buffer's capacity on entry (at
// least the kind's table size, else -16, nothing written) and the file size after.
KALO_CONSOLE_EXPORT std::int32_t mem_WriteNameCSV(CElement **elements, std::uint32_t kind, char *buffer,
                                                  std::uint32_t *size);
// Reads a file's bytes. Name and title files set the lines they recognise and answer -17 only when
// no line was taken; a patch file changes nothing unless every expected line is there, and stops
// with -17 at a source text of 32 bytes or more.
KALO_CONSOLE_EXPORT std::int32_t mem_ReadNameCSV(CElement **elements, std::uint32_t kind, const char *data,
                                                 std::uint32_t size);
// Whether a file's bytes are within the loader's limits: at most kMaxFileSize bytes, no line
// longer than kMaxLineLength bytes.
KALO_CONSOLE_EXPORT bool mem_NameCSVWithinLimits(const char *data, std::size_t size);
// File forms. Saving writes the kind's file through a temporary file that replaces `path` only
// when complete (-3 when it cannot be written). Loading changes nothing when the file is missing,
// not a regular file or unreadable (-3), or larger than kMaxFileSize or with a line longer than
// kMaxLineLength (-17); otherwise it answers as mem_ReadNameCSV.
KALO_CONSOLE_EXPORT std::int32_t mem_SaveNameCSVFile(CElement **elements, std::uint32_t kind, const QString &path);
KALO_CONSOLE_EXPORT std::int32_t mem_LoadNameCSVFile(CElement **elements, std::uint32_t kind, const QString &path);
