// Name, patch and title CSV files: port name lists, the one line reader, writers, and the engine's file functions.
#include "console/engine/namecsv.h"

#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/elementaccess_p.h"
#include "console/engine/librarymapnames_p.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace NS_NameCSV {

namespace {

using namespace NS_LibMap;

// Both name elements hold the name in the same parameter.
constexpr std::uint32_t kNameParam = P_kNameInputChannel::kNameShort;
static_assert(P_kDCAName::kNameShort == kNameParam);

// Table size of a title kind: header line plus 23 bytes per entry of the library.
constexpr std::uint32_t titleTable(std::uint32_t headerLength, std::uint32_t entries)
{
    // A filled entry's line is '_', three digits, ',', a 16-byte title and CR LF, which makes 23
    // bytes; the extra 2 is the header's CR LF. For the scene titles this gives 11 + 2 + 23 × 501
    // = 11536.
    return headerLength + 2 + 23 * entries;
}

// The fields are the header, the row type, the element, `first`, `count` and the table size. For
// names, `first` is the first channel and `count` the number of names, so ST names are channels
// 48-55. For patches they pick rows of kPatchRows (0-5 and 6-11). For titles, `first` is the
// library number. Name sizes are the header plus 2 plus 10 bytes per line ("_01,CH 1" and CR LF):
// 7 + 2 + 48 × 10 = 489. Patch sizes use 11 bytes per line: 15 + 2 + 226 × 11 = 2503.
constexpr Kind kKinds[kKindCount] = {
    {"IN,NAME", Rows::Names, kNameInputChannel, 0, 48, 489},
    {"ST,NAME", Rows::Names, kNameInputChannel, 48, 8, 89},
    {"FX,NAME", Rows::Names, kNameInputChannel, 56, 8, 89},
    {"DCA,NAME", Rows::Names, kDCAName, 0, 8, 90},
    {"IN PATCH,SOURCE", Rows::Patch, kPatchInInput, 0, 6, 2503},
    {"OUT PATCH,SOURCE", Rows::Patch, kPatchOutInsertInput, 6, 6, 1525},
    {"SCENE,TITLE", Rows::Titles, 0, 0, 0, titleTable(11, 501)},
    {"IN PATCH LIB,TITLE", Rows::Titles, 0, 1, 0, titleTable(18, 100)},
    {"OUT PATCH LIB,TITLE", Rows::Titles, 0, 2, 0, titleTable(19, 100)},
    {"IN CH LIB,TITLE", Rows::Titles, 0, 3, 0, titleTable(15, 200)},
    {"OUT CH LIB,TITLE", Rows::Titles, 0, 4, 0, titleTable(16, 200)},
    {"IN EQ LIB,TITLE", Rows::Titles, 0, 5, 0, titleTable(15, 199)},
    {"OUT EQ LIB,TITLE", Rows::Titles, 0, 6, 0, titleTable(16, 199)},
    {"GATE LIB,TITLE", Rows::Titles, 0, 7, 0, titleTable(14, 199)},
    {"COMP LIB,TITLE", Rows::Titles, 0, 8, 0, titleTable(14, 199)},
    {"GEQ LIB,TITLE", Rows::Titles, 0, 9, 0, titleTable(13, 200)},
    {"FX LIB,TITLE", Rows::Titles, 0, 10, 0, titleTable(12, 199)},
    {"HA LIB,TITLE", Rows::Titles, 0, 11, 0, titleTable(12, 200)},
};
// Checks the title table sizes that titleTable derives from the header lengths and entry counts.
static_assert(kKinds[6].tableSize == 11536 && kKinds[7].tableSize == 2320 && kKinds[8].tableSize == 2321
              && kKinds[9].tableSize == 4617 && kKinds[10].tableSize == 4618 && kKinds[11].tableSize == 4594
              && kKinds[12].tableSize == 4595 && kKinds[13].tableSize == 4593 && kKinds[14].tableSize == 4593
              && kKinds[15].tableSize == 4615 && kKinds[16].tableSize == 4591 && kKinds[17].tableSize == 4614);

// Each row gives an element, its channels, its parameters per channel, the port list that labels
// its points and the list its values name. A row's labels are indexed channel × params + param, so
// a label list must hold channels × params names. For example, the slot row's 4 × 16 points match
// the 64 names of slotNames.
constexpr PatchRow kPatchRows[kPatchRowCount] = {
    {kPatchInInput, 64, 1, kInputChannels, kInputSources},
    {kPatchInInsertInput, 64, 1, kInputInserts, kInputSources},
    {kPatchInSlotOutSrc, 4, 16, kSlotOutputs, kOutputSources},
    {kPatchInEffectSrc, 8, 2, kEffectInputs, kEffectSources},
    {kPatchInGEQSrc, 12, 1, kGEQInputs, kGEQSources},
    {kPatchInD2trSrc, 6, 1, kD2trOutputs, kOutputSources},
    {kPatchOutInsertInput, 36, 1, kOutputInserts, kInputSources},
    {kPatchMonitorInsertInput, 3, 1, kMonitorInserts, kInputSources},
    {kPatchOutSlotOutSrc, 4, 16, kSlotOutputs, kOutputSources},
    {kPatchOutEffectSrc, 8, 2, kEffectInputs, kEffectSources},
    {kPatchOutGEQSrc, 12, 1, kGEQInputs, kGEQSources},
    {kPatchOutD2trSrc, 6, 1, kD2trOutputs, kOutputSources},
};

using Name = std::array<char, 4>;
using NameList = std::vector<Name>;

// A name is exactly four characters with no terminator. Shorter texts are padded with spaces and
// longer ones are cut. portName therefore hands out four bytes that callers must not treat as a C
// string.
void add(NameList &l, const std::string &s)
{
    Name n{' ', ' ', ' ', ' '};
    for (std::size_t i = 0; i < 4 && i < s.size(); ++i)
        n[i] = s[i];
    l.push_back(n);
}

// Family and number right-aligned in four places: "CH 1", "CH48", "S116", "IMT1".
void run(NameList &l, const std::string &family, int from, int to)
{
    // The number of spaces is 4 minus the family and number lengths. Every caller keeps the sum
    // within four: "CH" with 1 gives one space ("CH 1"), and "S1" with 16 gives none ("S116").
    for (int n = from; n <= to; ++n) {
        std::string num = std::to_string(n);
        add(l, family + std::string(4 - family.size() - num.size(), ' ') + num);
    }
}

// Family, number and L/R: "ST1L", "ST1R" ... "ST4R".
void leftRight(NameList &l, const std::string &family, int count)
{
    // With a two-letter family and a one-digit count, each name is exactly four characters.
    for (int n = 1; n <= count; ++n) {
        add(l, family + std::to_string(n) + "L");
        add(l, family + std::to_string(n) + "R");
    }
}

void words(NameList &l, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        add(l, n);
}

// Twelve names: "GEQ1" to "GEQ9" (no padding space is left), then the lettered units.
void geqUnits(NameList &l)
{
    run(l, "GEQ", 1, 9);
    words(l, {"GEQA", "GEQB", "GEQC"});
}

// Sixty-four names, "S1 1" to "S416", four slots of 16 outputs each.
void slotNames(NameList &l)
{
    for (int s = 1; s <= 4; ++s)
        run(l, "S" + std::to_string(s), 1, 16);
}

// The input-insert family of the output-side source lists: "IC 1" ... "ISMC".
void insertFamily(NameList &l)
{
    // 95 names in all: 48 + 8 + 24 + 8 + 7.
    run(l, "IC", 1, 48);
    leftRight(l, "IS", 4);
    run(l, "IM", 1, 24);
    run(l, "IMT", 1, 8);
    words(l, {"ISAL", "ISAR", "ISBL", "ISBR", "ISML", "ISMR", "ISMC"});
}

// The lists are built once, on the first call, by a function-local static. If building throws, the
// static stays unset and the next call builds it again. In a source list, a name's position is the
// parameter value it stands for. The writer prints the name at index value, and the reader stores
// the index it finds, so index 0 "NONE" is value 0.
const std::array<NameList, kPortListCount> &lists()
{
    static const std::array<NameList, kPortListCount> all = [] {
        std::array<NameList, kPortListCount> a;
        NameList &inCh = a[kInputChannels];
        run(inCh, "CH", 1, 48);
        leftRight(inCh, "ST", 4);
        leftRight(inCh, "FX", 4);
        NameList &inIns = a[kInputInserts];
        run(inIns, "IC", 1, 48);
        leftRight(inIns, "IS", 4);
        leftRight(inIns, "IF", 4);
        slotNames(a[kSlotOutputs]);
        leftRight(a[kEffectInputs], "FX", 8);
        geqUnits(a[kGEQInputs]);
        leftRight(a[kD2trOutputs], "2D", 3);
        NameList &outIns = a[kOutputInserts];
        run(outIns, "MX", 1, 24);
        run(outIns, "MT", 1, 8);
        words(outIns, {"STAL", "STAR", "STBL", "STBR"});
        words(a[kMonitorInserts], {"MONL", "MONR", "MONC"});

        // 159 sources: NONE, 48 + 8 AD inputs, 64 slot outputs, 16 FX, 12 GEQ, 6 2D and 4 2A.
        NameList &inSrc = a[kInputSources];
        words(inSrc, {"NONE"});
        run(inSrc, "AD", 1, 48);
        leftRight(inSrc, "AD", 4);
        slotNames(inSrc);
        leftRight(inSrc, "FX", 8);
        geqUnits(inSrc);
        leftRight(inSrc, "2D", 3);
        leftRight(inSrc, "2A", 2);

        // 193 sources: NONE, 36 mix, matrix and stereo outputs, 56 DI/DS, the 95 insert names and
        // five monitor, oscillator and talkback names.
        NameList &outSrc = a[kOutputSources];
        words(outSrc, {"NONE"});
        run(outSrc, "MX", 1, 24);
        run(outSrc, "MT", 1, 8);
        words(outSrc, {"STAL", "STAR", "STBL", "STBR"});
        run(outSrc, "DI", 1, 48);
        leftRight(outSrc, "DS", 4);
        insertFamily(outSrc);
        words(outSrc, {"MONL", "MONR", "MONC", "OSC ", "TB  "});

        NameList &fxSrc = a[kEffectSources];
        words(fxSrc, {"NONE"});
        run(fxSrc, "MX", 1, 24);
        insertFamily(fxSrc);

        NameList &geqSrc = a[kGEQSources];
        words(geqSrc, {"NONE"});
        insertFamily(geqSrc);
        return a;
    }();
    return all;
}

// --- Line ends --------------------------------------------------------------------------------

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// First line end at or after `i`, or `size`.
std::uint32_t lineEnd(const char *data, std::uint32_t size, std::uint32_t i)
{
    while (i < size && !isLineEnd(data[i]))
        ++i;
    return i;
}

// Start of the next line after the line end at `e` (CR LF counts as one line end).
std::uint32_t afterLineEnd(const char *data, std::uint32_t size, std::uint32_t e)
{
    // A CR followed by an LF is skipped as one line end. A lone CR or LF is skipped as one byte.
    // Callers pass an `e` that is inside the data.
    if (e < size && data[e] == '\r' && e + 1 < size && data[e + 1] == '\n')
        return e + 2;
    return e + 1;
}

void putText(char *buffer, std::uint32_t *pos, const char *text, std::uint32_t length)
{
    // There is no bounds check here. The writers check beforehand that the buffer holds the kind's
    // table size, which covers the longest output.
    std::memcpy(buffer + *pos, text, length);
    *pos += length;
}

void putLineEnd(char *buffer, std::uint32_t *pos)
{
    // Every written line ends with CR LF, whatever the platform.
    buffer[(*pos)++] = '\r';
    buffer[(*pos)++] = '\n';
}

void putNumber(char *buffer, std::uint32_t *pos, std::uint32_t n, std::uint32_t digits)
{
    // Fills the digits from the right, with leading zeros, and drops any higher digits. With 7 and
    // three digits it writes "007"; with 1234 and three digits it writes "234".
    for (std::uint32_t d = digits; d-- > 0;) {
        buffer[*pos + d] = char('0' + n % 10);
        n /= 10;
    }
    *pos += digits;
}

} // namespace

const Kind *kind(std::uint32_t k)
{
    // Null for any number from kKindCount up.
    return k < kKindCount ? &kKinds[k] : nullptr;
}

// A port list; null out of range, and when the lists could not be built for want of memory (the
// next call tries again): nothing is thrown out of the engine.
static const NameList *listOf(PortList list)
{
    if (list >= kPortListCount)
        return nullptr;
    try {
        // lists() may throw std::bad_alloc while building; that is turned into a null result here.
        return &lists()[list];
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

std::uint32_t portCount(PortList list)
{
    const NameList *l = listOf(list);
    // An unknown list, or one that could not be built, counts as empty.
    return l ? std::uint32_t(l->size()) : 0;
}

const char *portName(PortList list, std::uint32_t index)
{
    const NameList *l = listOf(list);
    if (!l || index >= l->size())
        return nullptr;
    return (*l)[index].data();
}

std::int32_t findPort(PortList list, const char *name, std::int32_t highest)
{
    const NameList *found = listOf(list);
    if (!found || !name || highest < 0)
        return -1;
    const NameList &l = *found;
    // Only indexes up to the point's highest allowed value are searched, so a name beyond the
    // parameter's range is not found. The search stops at the end of the list. For example,
    // highest 60 in a list of 159 names searches indexes 0-60.
    const std::uint32_t last = std::min<std::uint32_t>(std::uint32_t(highest), std::uint32_t(l.size()) - 1);
    for (std::uint32_t i = 0; i <= last; ++i)
        if (std::memcmp(l[i].data(), name, 4) == 0)
            return std::int32_t(i);
    return -1;
}

const PatchRow *patchRow(std::uint32_t row)
{
    return row < kPatchRowCount ? &kPatchRows[row] : nullptr;
}

// Reads lines of the form `_<digits>,<text>`. Leading spaces and blank lines are allowed. Exactly
// rules.digits digits must follow '_', then optional spaces and ','; any other line is skipped.
// The number must lie in lowest..highest. The text is cut at maxChars, padded with spaces and
// passed without a terminator. For example, "_05,Kick" with two digits and a range of 1-48 calls
// sink(5, "Kick    …"). Only items the sink accepts are counted and returned. Items with no text
// add to `*empty` instead of reaching the sink.
std::uint32_t parseItems(const char *data, std::uint32_t size, std::uint32_t pos, const ItemRules &rules,
                         const ItemSink &sink, std::uint32_t *empty)
{
    if (empty)
        *empty = 0;
    enum class State { LineStart, Number, Text, Skip } state = State::LineStart;
    std::uint32_t digits = 0, number = 0, chars = 0, taken = 0;
    char text[32];
    // The text buffer holds 32 characters, so a larger maxChars is clamped to it.
    const std::uint32_t maxChars = std::min<std::uint32_t>(rules.maxChars, sizeof(text));
    auto commit = [&] {
        if (chars == 0) {
            if (empty)
                ++*empty;
        } else if (sink(number, text)) {
            ++taken;
        }
    };
    if (!data)
        return 0;
    for (std::uint32_t i = pos; i < size; ++i) {
        char c = data[i];
        // TABs are dropped everywhere, even inside the text, so "A\tB" reads as "AB".
        if (c == '\t')
            continue;
        if (c == '\n') {
            // The test against `pos` keeps an LF at the first position from reading a byte before
            // the range.
            if (i > pos && data[i - 1] == '\r')
                continue; // the LF of CR LF
            c = '\r';     // a line ended by LF alone
        }
        switch (state) {
        case State::LineStart:
            if (c == '_') {
                state = State::Number;
                digits = number = chars = 0;
                // The text starts as all spaces, so a short text reaches the sink padded to its
                // full width.
                std::memset(text, ' ', sizeof(text));
            } else if (c != '\r' && c != ' ') {
                state = State::Skip;
            }
            break;
        case State::Number:
            // A line that ends after the number, with no ',', is dropped without counting as
            // empty.
            if (c == '\r') {
                state = State::LineStart;
            } else if (digits < rules.digits) {
                if (c >= '0' && c <= '9') {
                    number = number * 10 + std::uint32_t(c - '0');
                    ++digits;
                } else {
                    state = State::Skip;
                }
            } else if (c == ',') {
                // A number outside the range skips the line. For names, "_00," and "_49," are
                // skipped when the range is 1-48.
                state = number >= rules.lowest && number <= rules.highest ? State::Text : State::Skip;
            } else if (c != ' ') {
                state = State::Skip;
            }
            break;
        case State::Text:
            if (c == '\r') {
                commit();
                state = State::LineStart;
            } else if (chars < maxChars) {
                text[chars++] = ReadIsAscii(c) == 1 ? c : rules.nonAscii;
            }
            break;
        case State::Skip:
            if (c == '\r')
                state = State::LineStart;
            break;
        }
    }
    if (state == State::Text)
        commit(); // the last line may end with the data
    return taken;
}

namespace {

// Walks the patch lines of rows first .. first + count - 1: `line` gets each point and the
// position and length of its source text; it answers false to stop. Returns false when a line is
// missing or malformed.
template<typename Line>
bool walkPatchLines(const char *data, std::uint32_t size, std::uint32_t pos, std::uint32_t firstRow,
                    std::uint32_t rowCount, Line line)
{
    // The second test is written as a subtraction so that firstRow + rowCount cannot overflow.
    if (!data || firstRow >= kPatchRowCount || rowCount > kPatchRowCount - firstRow)
        return false;
    std::uint32_t i = pos;
    for (std::uint32_t r = firstRow; r < firstRow + rowCount; ++r) {
        const PatchRow &row = kPatchRows[r];
        std::uint32_t label = 0;
        for (std::uint32_t ch = 0; ch < row.channels; ++ch) {
            for (std::uint32_t p = 0; p < row.params; ++p, ++label) {
                const char *name = portName(row.labels, label);
                // Lines must come in the exact order of rows, channels and parameters. Each must
                // start with the expected four-character label and a ','. A missing, reordered or
                // relabelled line fails the whole walk.
                if (!name || i > size || size - i < 5 || std::memcmp(data + i, name, 4) != 0 || data[i + 4] != ',')
                    return false;
                const std::uint32_t e = lineEnd(data, size, i + 5);
                // The last patch line must itself end with CR or LF; a final line that runs to the
                // end of the data is refused. The writers always end it with CR LF.
                if (e >= size)
                    return false;
                // When the callback stops the walk, the shape read so far counts as sound. The
                // callback's owner keeps its own result.
                if (!line(row, ch, p, i + 5, e - (i + 5)))
                    return true;
                i = afterLineEnd(data, size, e);
            }
        }
    }
    return true;
}

} // namespace

bool checkPatchLines(const char *data, std::uint32_t size, std::uint32_t pos, std::uint32_t firstRow,
                     std::uint32_t rowCount, std::uint32_t maxSource)
{
    bool sourcesFit = true;
    const bool whole = walkPatchLines(
        data, size, pos, firstRow, rowCount,
        [&](const PatchRow &, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t length) {
            // A limit of 0 accepts any length. Otherwise a source of maxSource or more characters
            // stops the check.
            sourcesFit = maxSource == 0 || length < maxSource;
            return sourcesFit;
        });
    // True only when every expected line is present and well formed and every source fits.
    return whole && sourcesFit;
}

std::int32_t applyPatchLines(const char *data, std::uint32_t size, std::uint32_t pos, std::uint32_t firstRow,
                             std::uint32_t rowCount, const PatchSink &sink)
{
    std::int32_t res = 0;
    const bool whole = walkPatchLines(
        data, size, pos, firstRow, rowCount,
        [&](const PatchRow &row, std::uint32_t ch, std::uint32_t p, std::uint32_t at, std::uint32_t length) {
            // A source of 32 or more characters stops here, after all earlier points have already
            // been handed to the sink. A whole-file-or-nothing reader must therefore run
            // checkPatchLines with a limit of 32 first.
            if (length >= 32) {
                res = kBadText;
                return false;
            }
            char source[4] = {' ', ' ', ' ', ' '};
            // Only the first four characters name the source, padded with spaces: "FX1" becomes
            // "FX1 ", and "AD 1 extra" becomes "AD 1".
            std::memcpy(source, data + at, std::min<std::uint32_t>(length, 4));
            sink(row, ch, p, source);
            return true;
        });
    // The only failure left for a reader that checked the lines first is the long source, since
    // the walk sees the same data.
    return whole ? res : kBadText;
}

std::int32_t skipHeader(std::uint32_t k, const char *data, std::uint32_t size)
{
    const Kind *kd = kind(k);
    if (!kd || !data)
        return -1;
    const std::uint32_t n = std::uint32_t(std::strlen(kd->header));
    // The header must match at the very start of the data, with no leading blank lines or BOM.
    if (size < n || std::memcmp(data, kd->header, n) != 0)
        return -1;
    if (size == n)
        return std::int32_t(n);
    // The header must end the line: "IN,NAMES" is refused, while "IN,NAME" followed by CR LF
    // returns 9, the start of the first item line.
    if (!isLineEnd(data[n]))
        return -1;
    return std::int32_t(afterLineEnd(data, size, n));
}

// --- Titles ----------------------------------------------------------------------------------

std::uint32_t titleFileSize(std::uint32_t k, const TitleStore &store)
{
    const Kind *kd = kind(k);
    if (!kd || kd->rows != Rows::Titles)
        return 0;
    std::uint32_t size = std::uint32_t(std::strlen(kd->header)) + 2;
    // A filled entry takes 23 bytes and an empty one 7 ('_', three digits, ',' and CR LF). An
    // empty range (highest below lowest) leaves just the header.
    for (std::uint32_t e = store.lowest(); e <= store.highest(); ++e)
        size += store.hasData(std::uint16_t(e)) ? 23 : 7;
    return size;
}

namespace {

// WriteNameHeader: the header text and CR LF at the start of the buffer.
void WriteNameHeader(const Kind &kd, std::uint32_t *pos, char *buffer)
{
    *pos = 0;
    // Starts at 0, so the writers' earlier value of `pos` does not matter.
    putText(buffer, pos, kd.header, std::uint32_t(std::strlen(kd.header)));
    putLineEnd(buffer, pos);
}

void WriteTitleCore(const TitleStore &store, std::uint32_t *pos, char *buffer)
{
    for (std::uint32_t e = store.lowest(); e <= store.highest(); ++e) {
        buffer[(*pos)++] = '_';
        // Entry numbers are always three digits: entry 5 is written "_005".
        putNumber(buffer, pos, e, 3);
        buffer[(*pos)++] = ',';
        if (store.hasData(std::uint16_t(e))) {
            char title[16];
            store.title(std::uint16_t(e), title);
            // The 16 title bytes are written as they are, including trailing spaces. Empty entries
            // get no text, so they read back as empty and are left untouched.
            putText(buffer, pos, title, 16);
        }
        putLineEnd(buffer, pos);
    }
}

} // namespace

std::int32_t writeTitleFile(std::uint32_t k, const TitleStore &store, char *buffer, std::uint32_t *size)
{
    const Kind *kd = kind(k);
    if (!kd || kd->rows != Rows::Titles)
        return kBadKind;
    // A store with more entries than the kind's file holds would overrun the table size.
    if (store.highest() < store.lowest() || titleFileSize(k, store) > kd->tableSize)
        return kNoFile;
    // The size check runs only after the store has been measured, so a store that does not fit
    // reports kNoFile even when the buffer is missing.
    if (!buffer || !size || *size < kd->tableSize)
        return kBufferTooSmall;
    std::uint32_t pos = 0;
    WriteNameHeader(*kd, &pos, buffer);
    WriteTitleCore(store, &pos, buffer);
    *size = pos;
    return 0;
}

std::int32_t readTitleFile(std::uint32_t k, TitleStore &store, const char *data, std::uint32_t size)
{
    const Kind *kd = kind(k);
    if (!kd || kd->rows != Rows::Titles)
        return kBadKind;
    const std::int32_t pos = skipHeader(k, data, size);
    if (pos < 0)
        return kBadText;
    // ReadTitleCore
    const ItemRules rules{3, store.lowest(), store.highest(), 16, char(127)};
    const std::uint32_t taken = parseItems(data, size, std::uint32_t(pos), rules,
                                           [&store](std::uint32_t n, const char *text) {
                                               return store.setTitle(std::uint16_t(n), text) == 0;
                                           });
    // Succeeds only when at least one title was stored with result 0. A file whose entries are all
    // empty therefore fails, and empty entries never clear a title.
    return taken ? 0 : kBadText;
}

namespace {

std::uint32_t packName(const char *text)
{
    // The first character goes into the top byte, the layout that nameText reads back.
    return (std::uint32_t(std::uint8_t(text[0])) << 24) | (std::uint32_t(std::uint8_t(text[1])) << 16)
           | (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

// The characters a name file carries for the stored name `v` (first character in the top byte): the
// bytes up to the first NUL, each byte outside 32-126 as a space. Returns how many (0-4).
std::uint32_t nameText(std::uint32_t v, char *out)
{
    std::uint32_t n = 0;
    // Stops at the first NUL: 0x41420000 gives "AB" and a count of 2. A name of four NULs gives no
    // characters.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto b = std::uint8_t(v >> shift);
        if (b == 0)
            break;
        out[n++] = b >= 0x20 && b <= 0x7E ? char(b) : ' ';
    }
    return n;
}

std::uint32_t storedName(const ParamAccess &params, const Kind &kd, std::uint16_t ch)
{
    // A channel the element does not have reads as four spaces.
    return ch < params.channels(kd.element) ? std::uint32_t(params.value(kd.element, kNameParam, ch)) : 0x20202020u;
}

void WriteNameCore(const ParamAccess &params, const Kind &kd, std::uint32_t *pos, char *buffer)
{
    // Names are numbered from 1 within the kind. The channel is first + n − 1, so the first ST
    // name, "_01", is channel 48.
    for (std::uint32_t n = 1; n <= kd.count; ++n) {
        buffer[(*pos)++] = '_';
        putNumber(buffer, pos, n, 2);
        buffer[(*pos)++] = ',';
        char text[4];
        // A stored name shorter than four characters writes a shorter line, which stays within the
        // table size that assumes four.
        putText(buffer, pos, text, nameText(storedName(params, kd, std::uint16_t(kd.first + n - 1)), text));
        putLineEnd(buffer, pos);
    }
}

void WritePatchNameCore(const ParamAccess &params, const Kind &kd, std::uint32_t *pos, char *buffer)
{
    for (std::uint32_t r = kd.first; r < kd.first + kd.count; ++r) {
        const PatchRow &row = kPatchRows[r];
        const std::uint32_t channels = params.channels(row.element);
        std::uint32_t label = 0;
        for (std::uint32_t ch = 0; ch < row.channels; ++ch) {
            // `label` counts across channels and parameters (channel × params + param), the same
            // index the reader uses for refused points.
            for (std::uint32_t p = 0; p < row.params; ++p, ++label) {
                putText(buffer, pos, portName(row.labels, label), 4);
                buffer[(*pos)++] = ',';
                const std::int32_t v = ch < channels ? params.value(row.element, std::uint16_t(p), std::uint16_t(ch)) : -1;
                // A value without a name reads back as unknown, so a re-import leaves the point alone.
                const char *source = v >= 0 ? portName(row.sources, std::uint32_t(v)) : nullptr;
                putText(buffer, pos, source ? source : "????", 4);
                putLineEnd(buffer, pos);
            }
        }
    }
}

// Lines from `pos` holding anything besides spaces and TABs.
std::uint32_t countLines(const char *data, std::uint32_t size, std::uint32_t pos)
{
    std::uint32_t lines = 0;
    bool filled = false;
    // Runs to size inclusive so that a last line without a line end is counted. The LF of CR LF
    // ends an empty line and adds nothing.
    for (std::uint32_t i = pos; i <= size; ++i) {
        if (i == size || isLineEnd(data[i])) {
            lines += filled ? 1 : 0;
            filled = false;
        } else if (data[i] != ' ' && data[i] != '\t') {
            filled = true;
        }
    }
    return lines;
}

std::int32_t ReadNameCore(ParamAccess &params, const Kind &kd, const char *data, std::uint32_t size,
                          std::uint32_t pos, ReadCounts &counts)
{
    // Two-digit numbers from 1 to the kind's count, four characters, and unreadable bytes as
    // spaces.
    const ItemRules rules{2, 1, kd.count, 4, ' '};
    const std::uint32_t channels = params.channels(kd.element);
    std::uint32_t empty = 0;
    counts.applied = parseItems(
        data, size, pos, rules,
        [&](std::uint32_t n, const char *text) {
            const std::uint32_t ch = kd.first + n - 1;
            // Names for channels the element lacks are refused.
            if (ch >= channels)
                return false;
            char shown[4] = {' ', ' ', ' ', ' '};
            nameText(storedName(params, kd, std::uint16_t(ch)), shown);
            // A name equal to the one shown counts as applied without a write. Otherwise the
            // packed text is written to the name parameter.
            return std::memcmp(shown, text, 4) == 0
                   || params.setValue(kd.element, kNameParam, std::uint16_t(ch), std::int32_t(packName(text)));
        },
        &empty);
    const std::uint32_t lines = countLines(data, size, pos);
    // Lines that were neither applied nor empty count as refused; the header is not counted
    // because counting starts after it. For example, 48 lines with 43 applied and 3 empty give 2
    // refused. The min keeps the result from going below 0.
    counts.refused = lines - std::min(counts.applied + empty, lines);
    // The read succeeds when at least one name was applied.
    return counts.applied ? 0 : kBadText;
}

std::int32_t ReadPatchNameCore(ParamAccess &params, const Kind &kd, const char *data, std::uint32_t size,
                               std::uint32_t pos, PatchReading mode, ReadCounts &counts)
{
    // WholeFileOrNothing makes the check refuse long sources before anything is written. With a
    // limit of 0, the check passes them, and applying stops at the first long source after the
    // points before it are set.
    const std::uint32_t maxSource = mode == PatchReading::WholeFileOrNothing ? 32 : 0;
    if (!checkPatchLines(data, size, pos, kd.first, kd.count, maxSource)) {
        // A file that fails the check changes nothing, and all its non-blank lines after the
        // header count as refused.
        counts.refused = countLines(data, size, pos);
        return kBadText;
    }
    // Returns 0 once every line is read, however many points were refused; `counts` tells them
    // apart.
    return applyPatchLines(data, size, pos, kd.first, kd.count,
                           [&](const PatchRow &row, std::uint32_t ch, std::uint32_t p, const char *source) {
                               const std::int32_t index =
                                   ch < params.channels(row.element)
                                       ? findPort(row.sources, source,
                                                  params.highest(row.element, std::uint16_t(p), std::uint16_t(ch)))
                                       : -1;
                               if (index >= 0 && params.setValue(row.element, std::uint16_t(p), std::uint16_t(ch), index)) {
                                   ++counts.applied;
                                   return;
                               }
                               ++counts.refused;
                               ReadCounts::RefusedPatch refused{{'?', '?', '?', '?'}, {}, index >= 0};
                               if (const char *label = portName(row.labels, ch * row.params + p))
                                   std::memcpy(refused.label, label, 4);
                               std::memcpy(refused.source, source, 4);
                               counts.refusedPatches.push_back(refused);
                           });
}

// Runs a file operation whose texts, buffers and files take heap memory: when that memory is not
// there it answers kNoFile instead of throwing out of the engine. Every reader builds what it
// needs before its first write, so a failed read has changed nothing.
template <typename Op>
std::int32_t noThrow(Op op)
{
    try {
        return op();
    } catch (const std::bad_alloc &) {
        return kNoFile;
    }
}

// Writes what `fill` puts into a buffer of `capacity` bytes to `path` through a temporary file
// that replaces the old one only when complete. A path that exists but is no regular file is
// not replaced.
template <typename Fill>
std::int32_t saveBytes(const QString &path, std::uint32_t capacity, Fill fill)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return kNoFile;
    // The buffer is filled before any file is opened, so a fill error leaves the existing file
    // untouched.
    std::vector<char> buffer(capacity);
    std::uint32_t size = capacity;
    const std::int32_t res = fill(buffer.data(), &size);
    if (res != 0)
        return res;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return kNoFile;
    // A short write discards the temporary file, and the old file stays as it was.
    if (file.write(buffer.data(), qint64(size)) != qint64(size)) {
        file.cancelWriting();
        return kNoFile;
    }
    return file.commit() ? 0 : kNoFile;
}

// Reads a regular file within the loader's limits into `data`: 0, kNoFile (missing, not a
// regular file, unreadable) or kBadText (beyond the limits).
std::int32_t loadBytes(const QString &path, QByteArray &data)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return kNoFile;
    // Checked before reading, so an oversized file is never loaded into memory.
    if (info.size() > qint64(kMaxFileSize))
        return kBadText;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kNoFile;
    // One byte more than the file held at the check, so that a file that grew since is still seen
    // whole, and refused when it grew beyond the limit.
    data = file.read(info.size() + 1);
    if (file.error() != QFileDevice::NoError)
        return kNoFile;
    // The bytes read are checked again, since the file may have changed after the size check.
    if (!mem_NameCSVWithinLimits(data.constData(), std::size_t(data.size())))
        return kBadText;
    return 0;
}

const Kind *nameOrPatchKind(std::uint32_t k)
{
    const Kind *kd = kind(k);
    // Title kinds are excluded because they work on a library rather than on the elements.
    return kd && kd->rows != Rows::Titles ? kd : nullptr;
}

} // namespace

std::int32_t writeFile(std::uint32_t k, const ParamAccess &params, char *buffer, std::uint32_t *size)
{
    const Kind *kd = nameOrPatchKind(k);
    if (!kd)
        return kBadKind;
    // The buffer must hold the kind's full table size, the largest file it can produce, even when
    // the names turn out shorter.
    if (!buffer || !size || *size < kd->tableSize)
        return kBufferTooSmall;
    return noThrow([&] {
        std::uint32_t pos = 0;
        WriteNameHeader(*kd, &pos, buffer);
        if (kd->rows == Rows::Names)
            WriteNameCore(params, *kd, &pos, buffer);
        else
            WritePatchNameCore(params, *kd, &pos, buffer);
        *size = pos;
        return 0;
    });
}

std::int32_t readFile(std::uint32_t k, ParamAccess &params, const char *data, std::uint32_t size, PatchReading mode,
                      ReadCounts *counts)
{
    ReadCounts local;
    ReadCounts &c = counts ? *counts : local;
    // Counts are cleared before the kind check, so a caller sees zeros even on kBadKind.
    c = {};
    const Kind *kd = nameOrPatchKind(k);
    if (!kd)
        return kBadKind;
    return noThrow([&] {
        const std::int32_t pos = skipHeader(k, data, size);
        if (pos < 0) {
            // With a wrong header, every non-blank line, the first included, counts as refused.
            c.refused = data ? countLines(data, size, 0) : 0;
            return kBadText;
        }
        if (kd->rows == Rows::Names)
            return ReadNameCore(params, *kd, data, size, std::uint32_t(pos), c);
        return ReadPatchNameCore(params, *kd, data, size, std::uint32_t(pos), mode, c);
    });
}

std::int32_t saveFile(std::uint32_t k, const ParamAccess &params, const QString &path)
{
    const Kind *kd = nameOrPatchKind(k);
    if (!kd)
        return kBadKind;
    return noThrow([&] {
        // The buffer is sized to the kind's table size, which writeFile requires.
        return saveBytes(path, kd->tableSize,
                         [&](char *buffer, std::uint32_t *size) { return writeFile(k, params, buffer, size); });
    });
}

std::int32_t loadFile(std::uint32_t k, ParamAccess &params, const QString &path, PatchReading mode,
                      ReadCounts *counts)
{
    if (counts)
        *counts = {};
    if (!nameOrPatchKind(k))
        return kBadKind;
    return noThrow([&] {
        QByteArray data;
        const std::int32_t res = loadBytes(path, data);
        // readFile clears `counts` again, so the caller sees only what that read produced.
        return res != 0 ? res : readFile(k, params, data.constData(), std::uint32_t(data.size()), mode, counts);
    });
}

} // namespace NS_NameCSV

using namespace NS_NameCSV;
using NS_EngineAccess::elementAt;
using NS_EngineAccess::mixerOf;

namespace {

// A library of the store as the title files see it.
class LibraryTitles final : public TitleStore
{
public:
    // Keeps the library pointer without taking ownership; it must outlive this object.
    explicit LibraryTitles(CLibraryBase *lib) : m_lib(lib) {}
    std::uint16_t lowest() const override { return m_lib->GetLibNumMin(); }
    std::uint16_t highest() const override { return m_lib->GetLibNumMax(); }
    bool hasData(std::uint16_t entry) const override { return m_lib->HasValidData(entry, false); }
    void title(std::uint16_t entry, char *out) const override
    {
        // 17 zeroed bytes leave room for a terminator that GetTitle may write. When GetTitle
        // fails, the entry's title is 16 spaces.
        char text[17] = {};
        if (m_lib->GetTitle(entry, text) != 0)
            std::memset(text, ' ', 16);
        std::memcpy(out, text, 16);
    }
    std::int32_t setTitle(std::uint16_t entry, const char *title) override
    {
        // readTitleFile counts only a result of 0 as a stored title.
        return m_lib->SetTitle(entry, title, NS_Engine::kAllConsumers);
    }

private:
    CLibraryBase *m_lib;
};

// The library of a title kind; null when the store has no such library.
std::unique_ptr<TitleStore> libraryTitles(CElement **elements, const Kind &kd)
{
    CMixerMemory *m = mixerOf(elements);
    // For a title kind, `first` holds the library number.
    CLibraryBase *lib = m ? m->GetLibrary(kd.first) : nullptr;
    if (!lib)
        return nullptr;
    return std::make_unique<LibraryTitles>(lib);
}

// Runs `use` on the titles of a title kind's library; kNoFile when there is no such library.
template <typename Use>
std::int32_t withLibraryTitles(CElement **elements, const Kind &kd, Use use)
{
    const std::unique_ptr<TitleStore> store = libraryTitles(elements, kd);
    if (!store)
        return kNoFile;
    return use(*store);
}

// The mixer's elements as the name and patch files see them.
class ElementAccess final : public ParamAccess
{
public:
    explicit ElementAccess(CElement **elements) : m_elements(elements) {}
    std::uint32_t channels(std::uint16_t element) const override
    {
        const CElement *e = elementAt(m_elements, element);
        return e ? e->GetNumChannels() : 0;
    }
    std::int32_t value(std::uint16_t element, std::uint16_t param, std::uint16_t channel) const override
    {
        const CElement *e = point(element, param, channel);
        return e ? e->GetIndParamCore(channel, param, kPreviewAutomatic) : -1;
    }
    std::int32_t highest(std::uint16_t element, std::uint16_t param, std::uint16_t channel) const override
    {
        const CElement *e = point(element, param, channel);
        return e ? e->GetIndParamMax(param, channel) : -1;
    }
    bool setValue(std::uint16_t element, std::uint16_t param, std::uint16_t channel, std::int32_t value) override
    {
        CElement *e = point(element, param, channel);
        const std::int32_t res = e ? e->SetIndParamAndDirty(channel, param, value, NS_Engine::kAllConsumers,
                                                            kPreviewAutomatic)
                                   : -1;
        // kUnchanged counts as success, so writing a value that is already set is not reported as
        // refused.
        return res == 0 || res == NS_Engine::kUnchanged;
    }

private:
    CElement *point(std::uint16_t element, std::uint16_t param, std::uint16_t channel) const
    {
        CElement *e = elementAt(m_elements, element);
        // The channel and parameter are checked against the element before any access.
        return e && channel < e->GetNumChannels() && param < e->GetNumParams() ? e : nullptr;
    }
    CElement **m_elements;
};

} // namespace

std::int32_t ReadIsAscii(char c)
{
    // As a signed char, bytes from 128 up are negative, so they fall below 32 together with the
    // control bytes.
    const signed char s = static_cast<signed char>(c);
    return s >= 32 ? 1 : 2; // 127 is the largest signed byte
}

static std::int32_t csvFileSize(CElement **elements, std::uint32_t k, std::uint32_t *size)
{
    // `*size` is cleared first, so a failing call leaves 0.
    if (size)
        *size = 0;
    if (!size || k > kAnyKind)
        return kBadKind;
    // For any kind, the result is the largest file of all kinds. A title kind whose size cannot be
    // measured, for example because its library is absent, contributes its table size instead.
    if (k == kAnyKind) {
        std::uint32_t largest = 0;
        for (std::uint32_t i = 0; i < kKindCount; ++i) {
            std::uint32_t s = 0;
            if (mem_GetCSVFileSize(elements, i, &s) != 0)
                s = kKinds[i].tableSize;
            largest = std::max(largest, s);
        }
        *size = largest;
        return 0;
    }
    const Kind &kd = kKinds[k];
    // Name and patch files are measured by their fixed table size. Title files are measured by the
    // library's actual entries, 7 or 23 bytes each.
    if (kd.rows != Rows::Titles) {
        *size = kd.tableSize;
        return 0;
    }
    return withLibraryTitles(elements, kd, [&](TitleStore &store) {
        *size = titleFileSize(k, store);
        return 0;
    });
}

std::int32_t mem_GetCSVFileSize(CElement **elements, std::uint32_t k, std::uint32_t *size)
{
    return noThrow([&] { return csvFileSize(elements, k, size); });
}

static std::int32_t writeNameCSV(CElement **elements, std::uint32_t k, char *buffer, std::uint32_t *size)
{
    const Kind *kd = kind(k);
    if (!kd)
        return kBadKind;
    // Title kinds read and write a library of the store; name and patch kinds go through the
    // elements.
    if (kd->rows == Rows::Titles) {
        return withLibraryTitles(elements, *kd,
                                 [&](TitleStore &store) { return writeTitleFile(k, store, buffer, size); });
    }
    return writeFile(k, ElementAccess(elements), buffer, size);
}

std::int32_t mem_WriteNameCSV(CElement **elements, std::uint32_t k, char *buffer, std::uint32_t *size)
{
    return noThrow([&] { return writeNameCSV(elements, k, buffer, size); });
}

static std::int32_t readNameCSV(CElement **elements, std::uint32_t k, const char *data, std::uint32_t size)
{
    const Kind *kd = kind(k);
    if (!kd)
        return kBadKind;
    if (kd->rows == Rows::Titles) {
        return withLibraryTitles(elements, *kd, [&](TitleStore &store) { return readTitleFile(k, store, data, size); });
    }
    ElementAccess params(elements);
    // Engine reads stop at a long patch source, keeping the points set before it, and discard the
    // counts.
    return readFile(k, params, data, size, PatchReading::StopAtLongSource, nullptr);
}

std::int32_t mem_ReadNameCSV(CElement **elements, std::uint32_t k, const char *data, std::uint32_t size)
{
    return noThrow([&] { return readNameCSV(elements, k, data, size); });
}

static std::int32_t saveNameCSVFile(CElement **elements, std::uint32_t k, const QString &path)
{
    const Kind *kd = kind(k);
    if (!kd)
        return kBadKind;
    // The capacity is the kind's table size. A title library with more entries than that makes
    // writeTitleFile answer kNoFile before the file is touched.
    return saveBytes(path, kd->tableSize,
                     [&](char *buffer, std::uint32_t *size) { return mem_WriteNameCSV(elements, k, buffer, size); });
}

std::int32_t mem_SaveNameCSVFile(CElement **elements, std::uint32_t k, const QString &path)
{
    return noThrow([&] { return saveNameCSVFile(elements, k, path); });
}

bool mem_NameCSVWithinLimits(const char *data, std::size_t size)
{
    // Null data is accepted only when empty.
    if (size > kMaxFileSize || (size > 0 && !data))
        return false;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        // CR and LF each end a line, so CR LF leaves an empty line between them. "AB\r\nC" has
        // lines of lengths 2, 0 and 1, each checked against kMaxLineLength.
        if (i == size || data[i] == '\r' || data[i] == '\n') {
            if (i - lineStart > kMaxLineLength)
                return false;
            lineStart = i + 1;
        }
    }
    return true;
}

static std::int32_t loadNameCSVFile(CElement **elements, std::uint32_t k, const QString &path)
{
    // The kind is checked before the file is read.
    if (!kind(k))
        return kBadKind;
    QByteArray data;
    const std::int32_t res = loadBytes(path, data);
    return res != 0 ? res : mem_ReadNameCSV(elements, k, data.constData(), std::uint32_t(data.size()));
}

std::int32_t mem_LoadNameCSVFile(CElement **elements, std::uint32_t k, const QString &path)
{
    return noThrow([&] { return loadNameCSVFile(elements, k, path); });
}
