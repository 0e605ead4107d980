// The min/max procedures of the parameter procedure table.
#include "console/procs/procs_minmax.h"

#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/libraryitemlists.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/relatedjobs_p.h"

namespace NS_Procs {

using namespace NS_LibMap;

namespace {


// min..max: the bound asked for.
std::int32_t Range(std::uint32_t isMax, std::int32_t lo, std::int32_t hi) { return isMax ? hi : lo; }

// Maximum only; the minimum is 0.
std::int32_t Max(std::uint32_t isMax, std::int32_t hi) { return isMax ? hi : 0; }

// Maximum only; the minimum is the descriptor's.
std::int32_t MaxKeepMin(const ElemParamRec *r, std::uint32_t isMax, std::int32_t hi) { return isMax ? hi : r->value; }

// The maximum is the stored count minus one and the minimum 0; counts of 0 and 1 both give 0..0,
// and 5 gives 0..4.
std::int32_t CountUpTo(CElement **e, std::uint32_t el, std::uint32_t ch, std::uint32_t p, std::uint32_t isMax)
{
    const std::int32_t n = readParam(e, el, ch, p);
    return Max(isMax, n == 0 ? 0 : n - 1);
}

std::int32_t UndoRange(CElement **e, std::uint32_t supportBit, std::uint32_t library, std::uint32_t isMax)
{
    // An out-of-range or absent library gives 0 for both bounds.
    if (library >= NS_LibraryStore::kLibraryCount)
        return 0;
    CLibraryBase *lib = e[0]->GetLibrary(library);
    if (!lib)
        return 0;
    // With this undo kind supported, the range is the library's number range; otherwise both
    // bounds collapse to its minimum.
    if (lib->GetUndoSupport() & supportBit)
        return Range(isMax, lib->GetLibNumMin(), lib->GetLibNumMax());
    return lib->GetLibNumMin();
}

bool RecallUndoSupported(CElement **e, std::uint32_t library)
{
    // True only for an existing library that supports recall undo.
    CLibraryBase *lib = library < NS_LibraryStore::kLibraryCount ? e[0]->GetLibrary(library) : nullptr;
    return lib && (lib->GetUndoSupport() & NS_LibraryStore::kUndoRecall);
}

std::int32_t Channels(CElement **e, std::uint32_t el) { return std::int32_t(e[el]->GetNumChannels()); }

bool IsLeapYear(std::int32_t year)
{
    // The leap-year rule: 2024 and 2000 are leap years, 2100 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The slot whose channel `ch` is selected by the word-clock source.
bool SlotSelected(CElement **e, std::uint32_t ch)
{
    // The low byte m of DIO param 0 selects a slot above 8, eight values per slot: 9 to 16 select
    // slot 0, and 17 to 24 select slot 1.
    const std::int32_t m = readParam(e, kSetupDIOParam, 0, 0) & 0xFF;
    return m > 8 && std::uint32_t((m - 9) / 8) == ch;
}

struct UdefRow
{
    std::int32_t a, b, c;
};

// Rows for user-define functions 0 to 28: a is the first parameter's maximum, b the other
// parameters' minimum, and c their maximum when UserDefineMinMaxProc's condition for that function
// holds.
constexpr UdefRow kUdef[29] = {
    {0, 0, 0},   {2, 0, 500}, {9, 0, 999}, {7, 0, 200},  {7, 0, 0},   {0, 0, 199}, {0, 0, 199}, {0, 1, 199},
    {0, 1, 199}, {0, 1, 199}, {0, 1, 199}, {0, 0, 99},   {0, 0, 99},  {0, 0, 199}, {11, 0, 199}, {2, 0, 0},
    {1, 0, 35},  {1, 0, 31},  {8, 0, 0},   {0, 0, 2},    {3, 0, 0},   {4, 0, 0},   {6, 0, -974663245},
    {1, 0, 1},   {2, 0, 3},   {2, 0, 127}, {50, 0, 127}, {11, 0, 1},  {17, 0, 11}};

// Maximum of the other parameters for function 28, indexed by the first parameter's value 0 to 17.
constexpr std::int32_t kFunc28[18] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 10, 5, 0, 0, 7, 1, 3, 3, 11};

} // namespace

std::int32_t ActiveNumInputMinMaxProc(CElement **, ElemParamRec *r, std::uint32_t isMax)
{
    // Maximum 120 for channel 10, 64 for the other channels.
    return Max(isMax, r->channel == 10 ? 120 : 64);
}

std::int32_t CascadeInPortSelMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    // The range follows the cascade source: 0 gives 0..4, 3 gives 2..4, 4 fixes the value at 1,
    // and any other source gives 0..0.
    switch (readParam(e, kSetupDIOCascade, r->channel, P_kSetupDIOCascade::kDIOCascadeFrom)) {
    case 0: return Range(isMax, 0, 4);
    case 3: return Range(isMax, 2, 4);
    case 4: return Range(isMax, 1, 1);
    default: return 0;
    }
}

std::int32_t CascadeToMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    const std::int32_t sel = readParam(e, kSetupDIOCascade, r->channel, P_kSetupDIOCascade::kDIOCascadeOutSrcSel);
    // The maximum is 1 only while the output source selection is 0.
    return Max(isMax, sel == 0 ? 1 : 0);
}

std::int32_t ClearUndoMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    return UndoRange(e, NS_LibraryStore::kUndoClear, r->channel, isMax);
}

std::int32_t CompMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    // The minimum is the descriptor's; the maximum narrows by type: ratio to 14 for types 2 and 3,
    // knee to 5 for types 0 and 1. The type is read from the record's own element.
    if (!isMax)
        return r->value;
    const std::int32_t type = readParam(e, r->element, r->channel, P_kInputComp::kCompType);
    if (r->param == P_kInputComp::kCompRatio && (type == 2 || type == 3))
        return 14;
    if (r->param == P_kInputComp::kCompKnee && (type == 0 || type == 1))
        return 5;
    return r->value;
}

std::int32_t RKXCueNowLastMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    return CountUpTo(e, kRKXSetup, r->channel, P_kRKXSetup::kRKXCueMaxNo, isMax);
}

std::int32_t RKXInPortMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    if (!isMax)
        return 0;
    // Maximum 4 while the cascade input port selection is 0, otherwise the descriptor value; the
    // minimum is 0.
    return readParam(e, kSetupDIOCascade, 0, P_kSetupDIOCascade::kDIOCascadeInPortSel) == 0 ? 4 : r->value;
}

std::int32_t RKXMatrixSelChMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    if (!isMax)
        return 0;
    // Descriptor maxima above 63 are compared with the out-side maximum, the others with the
    // in-side one; the lower wins, e.g. 64 against a stored 40 gives 40.
    const std::uint32_t p = r->value > 63 ? P_kRKXSetup2::kRKXMatrixSelChOutMax : P_kRKXSetup2::kRKXMatrixSelChInMax;
    const std::int32_t other = readParam(e, kRKXSetup2, r->channel, p);
    return other < r->value ? other : r->value;
}

std::int32_t RKXMonListMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    return CountUpTo(e, kRKXMonSetup, r->channel, P_kRKXMonSetup::kRKXMonListMax, isMax);
}

std::int32_t RKXMoniPortMinMaxProc(CElement **e, ElemParamRec *, std::uint32_t isMax)
{
    static constexpr std::int32_t kMax[6] = {0, 8, 16, 24, 32, 48};
    const std::int32_t mode = readParam(e, kRKXSetup, 0, P_kRKXSetup::kRKXInPort);
    // The maximum comes from input port mode 1 to 5, e.g. mode 3 allows 0..24; other modes give 0.
    return Max(isMax, mode >= 1 && mode <= 5 ? kMax[mode] : 0);
}

std::int32_t RKXNowLastMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    // The count sits in param 2 of the same element and channel.
    return CountUpTo(e, r->element, r->channel, 2, isMax);
}

std::int32_t RKXOutPortMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    if (!isMax)
        return 0;
    return readParam(e, kSetupDIOCascade, 0, P_kSetupDIOCascade::kDIOCascadeOutSrcSel) == 0 ? 4 : r->value;
}

// Both bounds are 0.
std::int32_t RKXParamMinMaxProc(CElement **, ElemParamRec *, std::uint32_t) { return 0; }
std::int32_t RKXPropertyMinMaxProc(CElement **, ElemParamRec *, std::uint32_t) { return 0; }

std::int32_t DateTimeMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    // Each row holds the last zero-based day per month; row 1 is used in leap years.
    static constexpr std::int32_t kDays[2][12] = {{30, 27, 30, 29, 30, 29, 30, 30, 29, 30, 29, 30},
                                                  {30, 28, 30, 29, 30, 29, 30, 30, 29, 30, 29, 30}};
    // The channel picks the field: 0 allows 0..255, 1 month 0..11, 2 the zero-based day, 3 0..23,
    // and 4 and 5 0..59.
    switch (r->channel) {
    case 0: return Max(isMax, 255);
    case 1: return Max(isMax, 11);
    case 2: {
        // The day limit reads the month (channel 1) and the year (channel 0, offset from 2000) of
        // the same param; e.g. year 24 and month 1 give 28. An out-of-range month uses index 0.
        const std::int32_t month = readParam(e, r->element, 1, r->param);
        const bool leap = IsLeapYear(readParam(e, r->element, 0, r->param) + 2000);
        return Max(isMax, kDays[leap ? 1 : 0][month >= 0 && month < 12 ? month : 0]);
    }
    case 3: return Max(isMax, 23);
    case 4:
    case 5: return Max(isMax, 59);
    default: return 0;
    }
}

std::int32_t EditUndoMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    return UndoRange(e, NS_LibraryStore::kUndoEdit, r->channel, isMax);
}

std::int32_t ExcludeMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    // The maximum is the element's full channel count, not the count minus one.
    switch (r->channel) {
    case 0:
    case 1: return Max(isMax, Channels(e, kSetupGPIOutput));
    case 2: return Max(isMax, Channels(e, kSetupFaderStart));
    case 3: return Max(isMax, Channels(e, kSetupUserDefine));
    default: return 0;
    }
}

std::int32_t FaderStartMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    // The minimum is the descriptor's; param 1 tops out at 12, the descriptor value or 1 for types
    // 1, 2 and 3; other params at 12 for type 1, else 0.
    if (!isMax)
        return r->value;
    const std::int32_t type = readParam(e, kSetupFaderStart, r->channel, P_kSetupFaderStart::kFaderStartType);
    if (r->param == P_kSetupFaderStart::kFaderStartParam1) {
        switch (type) {
        case 1: return 12;
        case 2: return r->value;
        case 3: return 1;
        default: return 0;
        }
    }
    return type == 1 ? 12 : 0;
}

std::int32_t FormInMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    // The range follows the slot's card id; for cards 16, 17 and 19 the minimum drops to 0 when
    // the word-clock selection points at this slot.
    const std::int32_t c = readParam(e, kBackupDIOSlot, r->channel, P_kBackupDIOSlot::kSlotCardID);
    const bool sel = SlotSelected(e, r->channel);
    switch (c) {
    case 4: case 6: return Range(isMax, 2, 2);
    case 10: return Range(isMax, 0, 0);
    case 12: case 13: case 18: return Range(isMax, 0, 1);
    case 16: case 17: return Range(isMax, sel ? 0 : 1, 2);
    case 0: case 1: case 2: case 5: case 9: case 14: case 15: case 20: return Range(isMax, 1, 2);
    case 19: return Range(isMax, sel ? 0 : 1, 1);
    case 7: return Range(isMax, 1, 1);
    default: return Range(isMax, 0, 2);
    }
}

std::int32_t FormOutMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    const std::int32_t c = readParam(e, kBackupDIOSlot, r->channel, P_kBackupDIOSlot::kSlotCardID);
    switch (c) {
    case 0: case 1: case 2: case 5: case 9: case 14: case 15: case 16: case 17: case 20: return Range(isMax, 1, 2);
    case 3: return Range(isMax, 2, 2);
    case 8: return Range(isMax, 1, 1);
    case 11: return Range(isMax, 0, 0);
    case 12: case 13: case 18: return Range(isMax, 0, 1);
    // Card 19 is the only output case that depends on the word-clock selection.
    case 19: return Range(isMax, SlotSelected(e, r->channel) ? 0 : 1, 1);
    default: return Range(isMax, 0, 2);
    }
}

std::int32_t GEQMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    // Each limit type gives a symmetric range, except type 3 with -240..0.
    switch (readParam(e, kGEQ, r->channel, P_kGEQ::kGEQLimitType)) {
    case 1: return Range(isMax, -120, 120);
    case 2: return Range(isMax, -60, 60);
    case 3: return Range(isMax, -240, 0);
    default: return Range(isMax, -150, 150);
    }
}

std::int32_t GPIInputMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    static constexpr std::int32_t kMax[12] = {0, 10, 1, 97, 97, 97, 5, 99, 99, 0, 0, 0};
    // An out-of-range function gives maximum 0; the minimum stays the descriptor's.
    const std::int32_t f = readParam(e, kSetupGPIInput, r->channel, P_kSetupGPIInput::kGPIFunc);
    return MaxKeepMin(r, isMax, f >= 0 && f < 12 ? kMax[f] : 0);
}

std::int32_t LibExtraMinMaxProc(CElement **, ElemParamRec *r, std::uint32_t isMax)
{
    const std::uint32_t ch = r->channel;
    // Channels 4 and 6 allow 0..2 and channel 8 0..3, matching the variants that the pre-store
    // procedures write.
    return Max(isMax, ch == 4 || ch == 6 ? 2 : ch == 8 ? 3 : 0);
}

std::int32_t LibNumMinMaxProc(CElement **, ElemParamRec *r, std::uint32_t isMax)
{
    // Library numbers per library channel; channels 5 to 8 and 10 start at 1.
    switch (r->channel) {
    case 0: return Range(isMax, 0, 500);
    case 1: case 2: return Range(isMax, 0, 99);
    case 3: case 4: case 9: case 11: return Range(isMax, 0, 199);
    case 5: case 6: case 7: case 8: case 10: return Range(isMax, 1, 199);
    default: return 0;
    }
}

std::int32_t LibVersionMinMaxProc(CElement **, ElemParamRec *r, std::uint32_t isMax)
{
    return Max(isMax, r->channel == 12 ? 1 : 0);
}

std::int32_t LocTime422MinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    // With remote function 0, both bounds equal the descriptor value; otherwise the frame param
    // allows 0..74 and the others 0..99.
    if (readParam(e, kSetupRemoteFunc, 0, P_kSetupRemoteFunc::kRemoteFunction) == 0)
        return r->value;
    return Range(isMax, 0, r->param == P_kSetupLocTime422::kMachineLocTimeFrame ? 74 : 99);
}

std::int32_t PrefByteMinMaxProc(CElement **, ElemParamRec *r, std::uint32_t isMax)
{
    // The minimum is the descriptor's; unlisted channels keep its value as the maximum too.
    if (!isMax)
        return r->value;
    switch (r->channel) {
    case 0: case 1: case 3: case 4: case 5: return 2;
    case 2: return 7;
    case 6: return 3;
    case 7: return 1;
    default: return r->value;
    }
}

std::int32_t PrefMinMaxProc(CElement **, ElemParamRec *r, std::uint32_t isMax)
{
    // Channel 22 is fixed at 0, every other channel allows 0..1.
    return Max(isMax, r->channel == 22 ? 0 : 1);
}

std::int32_t RecallUndoChMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    const std::uint32_t lib = r->channel;
    // The minimum is 0, and so is the maximum for libraries without recall undo.
    if (!isMax || !RecallUndoSupported(e, lib))
        return 0;
    // The saved variant picks the element whose channel count becomes the maximum: mix, matrix or
    // stereo for libraries 4 and 6, with input added first for library 8.
    const std::int32_t variant = readParam(e, kBackupLibrary, lib, P_kBackupLibrary::kLibRecallUndoVariant);
    switch (lib) {
    case 3: case 5: return Channels(e, kInputFader);
    case 4: case 6: {
        static constexpr std::uint32_t kOut[3] = {kMixFader, kMatrixFader, kStereoFader};
        return variant >= 0 && variant < 3 ? Channels(e, kOut[variant]) : 0;
    }
    case 8: {
        static constexpr std::uint32_t kAll[4] = {kInputFader, kMixFader, kMatrixFader, kStereoFader};
        return variant >= 0 && variant < 4 ? Channels(e, kAll[variant]) : 0;
    }
    case 9: return Channels(e, kGEQ);
    case 10: return Channels(e, kEffect);
    default: return 0;
    }
}

std::int32_t RecallUndoMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    return UndoRange(e, NS_LibraryStore::kUndoRecall, r->channel, isMax);
}

std::int32_t RecallUndoVariantMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    if (!isMax || !RecallUndoSupported(e, r->channel))
        return 0;
    // Maximum 2 for libraries 4 and 6 and 3 for library 8, as in LibExtraMinMaxProc.
    return r->channel == 4 || r->channel == 6 ? 2 : r->channel == 8 ? 3 : 0;
}

std::int32_t StoreUndoMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    return UndoRange(e, NS_LibraryStore::kUndoStore, r->channel, isMax);
}

std::int32_t TCEventTimeMinMaxProc(CElement **e, ElemParamRec *, std::uint32_t isMax)
{
    // The maximum is a fixed base plus timeCodeFrames of the frame-rate setting; the minimum is 0.
    return Max(isMax, 0x173B3AFF
                          + timeCodeFrames(readParam(e, kSetupTCEventParams, 0, P_kSetupTCEventParams::kTCEventFrameRate)));
}

std::int32_t UserDefineMinMaxProc(CElement **e, ElemParamRec *r, std::uint32_t isMax)
{
    const std::int32_t f = readParam(e, kSetupUserDefine, r->channel, P_kSetupUserDefine::kUdefFunc);
    const bool known = f >= 0 && f <= 28;
    // An unknown function uses an all-zero row, so every bound is 0 except where a case below
    // returns a constant.
    const UdefRow row = known ? kUdef[f] : UdefRow{0, 0, 0};
    // The first parameter ranges from 0 to row.a.
    if (r->param == P_kSetupUserDefine::kUdefParam1)
        return Max(isMax, row.a);
    if (!isMax)
        return row.b;
    // The other params' maximum depends on the first parameter v; e.g. function 2 with v 5 allows
    // up to 999, and any other v gives 0.
    const std::int32_t v = readParam(e, kSetupUserDefine, r->channel, P_kSetupUserDefine::kUdefParam1);
    switch (f) {
    case 1: case 24: return v == 2 ? row.c : 0;
    case 2: return v == 5 ? row.c : 0;
    case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 17: case 23:
        return v == 0 ? row.c : 0;
    case 16: return v == 1 ? row.c : 0;
    case 21: return v == 3 ? 11 : v == 2 ? 0x7A7A7A7A : v == 4 ? 7 : 0;
    case 25: return v == 1 ? row.c : (v == 0 || v == 2) ? 127 : 0;
    // Function 26 allows its full maximum only for v from 26 to 50.
    case 26: return v >= 26 && v <= 50 ? row.c : 0;
    case 28: return v >= 0 && v <= 17 ? kFunc28[v] : 0;
    default: return row.c;
    }
}

} // namespace NS_Procs
