// Free functions of the engine: fills, checksums, channel numbering and names, error texts, patch counts, audibility, head-amp lookup.
#include "console/engine/memutilities.h"

#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/defaultrecords.h"
#include "console/engine/elementaccess_p.h"
#include "console/engine/librarymapnames_p.h"
#include "utilities/bigendian.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

using NS_Utilities::getItem16;
using NS_Utilities::getItem32;
using NS_Utilities::setItem16;
using NS_Utilities::setItem32;

namespace {

// Callbacks registered at run time; atomics let one thread set them while another reads, and each
// starts out null.
std::atomic<LcdPopupCancelProc> g_lcdCancel{nullptr};
std::atomic<PatchConverter> g_tbl16{nullptr};
std::atomic<PatchConverter> g_tbl18{nullptr};

using NS_EngineAccess::core;
using NS_EngineAccess::elementAt;
using namespace NS_LibMap;

// Channel of kSetupPreferenceByte that chooses how channel names are displayed.
constexpr std::uint32_t kNameDisplayPreference = 4;
// Every name element holds its name in the same parameter.
constexpr std::uint32_t kNameParam = P_kNameInputChannel::kNameShort;
static_assert(P_kNameMixModule::kNameShort == kNameParam && P_kNameMatrixModule::kNameShort == kNameParam
              && P_kNameStereoOutModule::kNameShort == kNameParam && P_kDCAName::kNameShort == kNameParam);
// Channels of kSetupCueDCA past the eight DCA groups.
constexpr std::uint32_t kFirstOtherCueDCA = 8, kLastOtherCueDCA = 11;

// "CH 1" ... "CH48": a prefix of two characters, the number (1-99) right-aligned in two.
void numbered(char *out, const char *prefix, int n)
{
    out[0] = prefix[0];
    out[1] = prefix[1];
    out[2] = n >= 10 ? char('0' + n / 10 % 10) : ' ';
    out[3] = char('0' + n % 10);
}

// "ST1L", "FX2R": a prefix of two characters, the number of the pair and its side.
void sided(char *out, const char *prefix, int i)
{
    out[0] = prefix[0];
    out[1] = prefix[1];
    out[2] = char('0' + (i / 2 + 1) % 10);
    out[3] = (i & 1) ? 'R' : 'L';
}

void dcaName(char *out, int n)
{
    std::memcpy(out, "DCA", 3);
    // Only the last digit of n is written, so n = 1 to 8 gives "DCA1" to "DCA8".
    out[3] = char('0' + n % 10);
}

// Inputs 0-47 become "CH 1" to "CH48", 48-55 become "ST1L" to "ST4R", and the rest become "FX1L"
// onward.
void defaultInputName(std::uint32_t i, char *out)
{
    if (i < 48)
        numbered(out, "CH", int(i) + 1);
    else if (i < 56)
        sided(out, "ST", int(i) - 48);
    else
        sided(out, "FX", int(i) - 56);
}

// Outputs 0-23 become "MX 1" to "MX24", 24-31 become "MT 1" to "MT 8", and from 32 the stereo
// names repeat every four.
void outputName(std::uint32_t i, char *out)
{
    static const char *const kStereo[] = {"STAL", "STAR", "STBL", "STBR"};
    if (i < 24)
        numbered(out, "MX", int(i) + 1);
    else if (i < 32)
        numbered(out, "MT", int(i) - 23);
    else
        std::memcpy(out, kStereo[(i - 32) & 3], 4);
}

void inputPortName(std::int32_t n, char *out)
{
    // Port numbers in 1-158 map to a name; 0, negatives and larger values give "NONE".
    if (n <= 0 || n > 158) {
        std::memcpy(out, "NONE", 4);
    } else if (n <= 48) {
        numbered(out, "AD", n);
    } else if (n <= 56) {
        sided(out, "AD", n - 49);
    } else if (n <= 120) {
        // Ports 57-120 are sixteen per slot: n = 73 gives slot (73-57)/16+1 = 2 and port 1, so "S2
        // 1".
        out[0] = 'S';
        out[1] = char('1' + (n - 57) / 16);
        const int port = (n - 57) % 16 + 1;
        out[2] = port >= 10 ? '1' : ' ';
        out[3] = char('0' + port % 10);
    } else if (n <= 136) {
        sided(out, "FX", n - 121);
    } else if (n <= 148) {
        std::memcpy(out, "GEQ", 3);
        // Ports 137-148 are one character each, so 137 gives "GEQ1" and 148 gives "GEQC".
        out[3] = "123456789ABC"[n - 137];
    } else if (n <= 154) {
        sided(out, "2D", n - 149);
    } else {
        sided(out, "2A", n - 155);
    }
}

// The first character goes into the top byte, the same order as a name held as one 32-bit
// parameter.
std::uint32_t packName(const char *c)
{
    return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16)
           | (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint8_t(c[3]);
}

// Default record of gDefaultTable entry `entry`, when the built-in tables hold one. The packed
// records are unpacked once here, so that names do not depend on whether a mixer was initialised.
const std::uint8_t *defaultRecord(std::uint32_t entry)
{
    // call_once unpacks the default records only once, even when several threads ask for names at
    // the same time.
    static std::once_flag unpacked;
    std::call_once(unpacked, [] { NS_DefaultRecords::UnpackAll(); });
    const TableGlobal &t = CMixerMemory::BuiltInTables();
    // Returns nullptr when the built-in tables carry no default table, and callers then fall back
    // to the factory names.
    return t.defaultTable ? t.defaultTable[entry] : nullptr;
}

} // namespace

// Writes only whole 16-bit units, so with bytes = 5 the units at 0 and 2 are filled and byte 4 is
// left as it was.
void mem_Fill16(void *buf, std::uint32_t bytes, std::uint16_t value)
{
    auto *p = static_cast<std::uint8_t *>(buf);
    for (std::uint32_t i = 0; i + 2 <= bytes; i += 2)
        setItem16(p + i, value);
}

void mem_Fill32(void *buf, std::uint32_t bytes, std::uint32_t value)
{
    auto *p = static_cast<std::uint8_t *>(buf);
    for (std::uint32_t i = 0; i + 4 <= bytes; i += 4)
        setItem32(p + i, value);
}

// The two ranges are swapped byte by byte and should not overlap.
void mem_Exchange(void *a, void *b, std::uint32_t bytes)
{
    auto *pa = static_cast<std::uint8_t *>(a);
    auto *pb = static_cast<std::uint8_t *>(b);
    std::swap_ranges(pa, pa + bytes, pb);
}

std::uint16_t mem_EndianSwap16(std::uint16_t v)
{
    return std::uint16_t((v >> 8) | (v << 8));
}

std::uint32_t mem_EndianSwap32(std::uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Sums every 16-bit unit but the last and returns the complement; with 6 bytes only units 0 and 1
// are added, a trailing odd byte is ignored, and a buffer of one unit or less gives 0xFFFF.
std::uint16_t mem_CalcCheckSum(const void *buf, std::uint32_t bytes)
{
    const std::uint32_t units = bytes / 2;
    if (units <= 1)
        return 0xFFFF;
    const auto *p = static_cast<const std::uint8_t *>(buf);
    std::uint16_t sum = 0;
    for (std::uint32_t i = 0; i + 1 < units; ++i)
        sum = std::uint16_t(sum + getItem16(p + 2 * i));
    return std::uint16_t(~sum);
}

// The 32-bit version works the same way: the last unit is left out, extra bytes past a whole unit
// are ignored, and one unit or less gives 0xFFFFFFFF.
std::uint32_t mem_CalcCheckSumLong(const void *buf, std::uint32_t bytes)
{
    const std::uint32_t units = bytes / 4;
    if (units <= 1)
        return 0xFFFFFFFFu;
    const auto *p = static_cast<const std::uint8_t *>(buf);
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i + 1 < units; ++i)
        sum += getItem32(p + 4 * i);
    return ~sum;
}

std::int32_t mem_GetSendDestNumber(std::uint32_t, std::uint32_t)
{
    return 0;
}

std::int32_t mem_IsSendOnParam(std::uint32_t, std::uint32_t)
{
    return 0;
}

void mem_SetLcdPopupCancelProc(LcdPopupCancelProc proc)
{
    g_lcdCancel.store(proc);
}

void mem_LcdPopupCancel()
{
    // The callback is loaded once, so it is never called through a pointer cleared in between;
    // nothing happens when none is set.
    if (LcdPopupCancelProc proc = g_lcdCancel.load())
        proc();
}

// Indexes 0-99 are split over modules of 64, 24, 8 and 4 channels: 90 minus 64 leaves 26, minus 24
// leaves 2, so module 2, channel 2; above 99 gives -1 and leaves both outputs untouched.
std::int32_t mem_GetModuleCh(std::uint32_t index, std::uint16_t *module, std::uint16_t *channel)
{
    static constexpr std::uint32_t kChannels[] = {64, 24, 8, 4};
    if (index > 99)
        return -1;
    std::uint32_t m = 0, ch = index;
    while (m < 3 && ch >= kChannels[m])
        ch -= kChannels[m++];
    if (module)
        *module = std::uint16_t(m);
    if (channel)
        *channel = std::uint16_t(ch);
    return 0;
}

// Indexes 0-110 are valid; an index out of range leaves an empty string and returns -1, and text
// needs five bytes when terminate is set.
std::int32_t mem_GetChannelName(std::uint32_t index, char *text, bool upper, bool terminate)
{
    if (!text)
        return -1;
    if (index >= 111) {
        text[0] = 0;
        return -1;
    }
    char name[5] = "    ";
    if (index < 64) {
        // Names of the default input-patch record when it is built in, else the factory names.
        if (const std::uint8_t *rec = defaultRecord(2))
            std::memcpy(name, rec + 248 + 4 * index, 4);
        else
            defaultInputName(index, name);
    } else if (index < 100) {
        // Output names are read at 4*(index-24) in default record 3, so index 64 reads bytes
        // 160-163.
        if (const std::uint8_t *rec = defaultRecord(3))
            std::memcpy(name, rec + 4 * (index - 24), 4);
        else
            outputName(index - 64, name);
    } else if (index == 100) {
        std::memcpy(name, "TB  ", 4);
    } else if (index == 101) {
        std::memcpy(name, "OSCL", 4);
    } else if (index == 102) {
        std::memcpy(name, "OSCR", 4);
    } else {
        // Indexes 103-110 become "DCA1" to "DCA8".
        dcaName(name, int(index) - 102);
    }
    // The case change touches letters only, so digits and blanks pass through unchanged.
    for (int i = 0; i < 4; ++i) {
        char c = name[i];
        if (upper && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        text[i] = c;
    }
    if (terminate)
        text[4] = 0;
    return 0;
}

std::int32_t mem_GetChannelDisplayName(CElement **elements, std::uint32_t index, std::uint32_t *name,
                                       ElemParamRec *source)
{
    // Name and source are set to blanks and zeros first, so an index above 107 still leaves four
    // packed spaces and an empty source when -1 is returned.
    char text[5] = "    ";
    if (name)
        *name = packName(text);
    if (source)
        *source = ElemParamRec{0, 0, 0, 0};
    if (index > 107)
        return -1;
    // Mode 0 gives the fixed channel names, mode 1 gives input channels the name of their patched
    // port, and mode 2 gives the stored name; any other mode returns packed blanks.
    const std::int32_t mode = core(elements, kSetupPreferenceByte, kNameDisplayPreference,
                                   P_kSetupPreferenceByte::kPreference);
    auto fixedName = [&] {
        if (index < 64)
            defaultInputName(index, text);
        else if (index < 100)
            outputName(index - 64, text);
        else
            dcaName(text, int(index) - 99);
    };
    if (mode == 0) {
        fixedName();
    } else if (mode == 1) {
        if (index < 64) {
            if (source)
                *source = ElemParamRec{kPatchInInput, index, P_kPatchInInput::kPatchIn, 0};
            inputPortName(core(elements, kPatchInInput, index, P_kPatchInInput::kPatchIn), text);
        } else {
            fixedName();
        }
    } else if (mode == 2) {
        ElemParamRec src{0, 0, 0, 0};
        if (index < 64)
            src = {kNameInputChannel, index, kNameParam, 0};
        else if (index < 88)
            src = {kNameMixModule, index - 64, kNameParam, 0};
        else if (index < 96)
            src = {kNameMatrixModule, index - 88, kNameParam, 0};
        else if (index < 100)
            src = {kNameStereoOutModule, index - 96, kNameParam, 0};
        else
            src = {kDCAName, index - 100, kNameParam, 0};
        if (source)
            *source = src;
        // The stored name is returned as the element holds it, already a packed 32-bit value, so
        // packName is skipped.
        const std::uint32_t v = std::uint32_t(core(elements, src.element, src.channel, src.param));
        if (name)
            *name = v;
        return 0;
    }
    if (name)
        *name = packName(text);
    return 0;
}

void mem_GetErrorString(std::int16_t code, char *text)
{
    static const char *const kTexts[] = {"MEM:Out Of Range",    "MEM:Invalid Check Sum", "MEM:Not Available",
                                         "MEM:Same Param",      "MEM:Read Only",         "MEM:Wrong Data Size",
                                         "MEM:Different Kind",  "MEM:Canceled",          "MEM:Wrong Version",
                                         "MEM:Edit Flag Is Set", "MEM:Protected",        "EFF:Not Available"};
    if (!text)
        return;
    // Codes -1 to -12 pick a text by -code-1, so -3 gives "MEM:Not Available"; any other code
    // gives an empty string.
    if (code <= -1 && code >= -12)
        std::strcpy(text, kTexts[-code - 1]);
    else
        text[0] = 0;
}

void mem_SetPatchConverters(PatchConverter tbl16To17, PatchConverter tbl18To17)
{
    g_tbl16.store(tbl16To17);
    g_tbl18.store(tbl18To17);
}

// Counts the patch parameters whose value equals number; number 0 is never counted and returns 0
// at once.
std::int32_t mem_GetPatchAssignNum(CElement **elements, bool output, std::int32_t number)
{
    if (number == 0)
        return 0;
    std::int32_t count = 0;
    if (output) {
        struct Row
        {
            std::uint32_t element;
            PatchConverter convert;
        };
        const PatchConverter c16 = g_tbl16.load(), c18 = g_tbl18.load();
        // Each row names a source element and, for effect and GEQ sources, the converter set by
        // mem_SetPatchConverters; a null converter leaves the value as read before the compare.
        const Row rows[] = {{kPatchInSlotOutSrc, nullptr},  {kPatchInEffectSrc, c16},  {kPatchInGEQSrc, c18},
                            {kPatchInD2trSrc, nullptr},     {kPatchOutSlotOutSrc, nullptr}, {kPatchOutEffectSrc, c16},
                            {kPatchOutGEQSrc, c18},         {kPatchOutD2trSrc, nullptr}};
        // Every channel and every parameter of each present element is compared; an element
        // missing from elements is skipped.
        for (const Row &r : rows) {
            CElement *x = elementAt(elements, r.element);
            if (!x)
                continue;
            for (std::uint32_t ch = 0; ch < x->GetNumChannels(); ++ch) {
                for (std::uint32_t p = 0; p < x->GetNumParams(); ++p) {
                    std::int32_t v = x->GetIndParamCore(ch, p, kPreviewAutomatic);
                    if (r.convert)
                        v = r.convert(v);
                    count += v == number;
                }
            }
        }
    } else {
        static_assert(P_kPatchInInput::kPatchIn == 0 && P_kPatchInInsertInput::kPatchIn == 0
                      && P_kPatchOutInsertInput::kPatchIn == 0 && P_kPatchMonitorInsertInput::kPatchIn == 0);
        // Each of these elements holds its patch in parameter 0, as the static_assert above
        // ensures, so one parameter index serves all four.
        for (std::uint32_t e : {kPatchInInput, kPatchInInsertInput, kPatchOutInsertInput, kPatchMonitorInsertInput}) {
            CElement *x = elementAt(elements, e);
            for (std::uint32_t ch = 0; x && ch < x->GetNumChannels(); ++ch)
                count += x->GetIndParamCore(ch, P_kPatchInInput::kPatchIn, kPreviewAutomatic) == number;
        }
    }
    return count;
}

// Returns 1 when the channel is audible and 0 otherwise: it must be switched on and be one of the
// four on-elements, then mute groups are checked, then solo and cue.
std::int32_t mem_GetActiveOn(CElement **elements, std::uint32_t onElement, std::uint32_t ch)
{
    struct ModuleRow
    {
        std::uint32_t on, muteSafe, muteGroup, soloSafe, cue, dca;
    };
    static constexpr ModuleRow kRows[] = {
        {kInputOn, kMuteSafeInput, kInputMute, kSetupSoloSafeInput, kSetupCueInput, kInputDCA},
        {kMixOn, kMuteSafeMix, kMixGroup, kSetupSoloSafeMix, kSetupCueMix, kMixDCA},
        {kMatrixOn, kMuteSafeMatrix, kMatrixGroup, kSetupSoloSafeMatrix, kSetupCueMatrix, kMatrixDCA},
        {kStereoOn, kMuteSafeStereo, kStereoGroup, kSetupSoloSafeStereo, kSetupCueStereo, kStereoDCA}};
    // Each element of a row holds its one switch or mask in parameter 0.
    static_assert(P_kInputOn::kChannelOn == 0 && P_kMuteSafeInput::kMuteSafeOn == 0 && P_kInputMute::kMuteAssign == 0
                  && P_kSetupSoloSafeInput::kSoloSafe == 0 && P_kSetupCueInput::kCueOn == 0
                  && P_kInputDCA::kDCAAssign == 0 && P_kSetupCueDCA::kCueOn == 0);
    constexpr std::uint32_t kRowParam = 0;
    const auto cueDCA = [elements](std::uint32_t d) {
        return core(elements, kSetupCueDCA, d, P_kSetupCueDCA::kCueOn) != 0;
    };

    if (core(elements, onElement, ch, kRowParam) == 0)
        return 0;
    const ModuleRow *row = nullptr;
    for (const ModuleRow &r : kRows)
        if (r.on == onElement)
            row = &r;
    if (!row)
        return 0;
    const bool input = onElement == kInputOn;

    // Unless mute-safe, a channel in any of the eight mute groups whose master is 1 is silent.
    if (core(elements, row->muteSafe, ch, kRowParam) == 0) {
        const std::uint32_t groups = std::uint32_t(core(elements, row->muteGroup, ch, kRowParam));
        for (std::uint32_t g = 0; g < 8; ++g)
            if ((groups & (1u << g)) && core(elements, kSceneMuteMaster, g, P_kSceneMuteMaster::kMuteMaster) == 1)
                return 0;
    }
    // Solo off means an on, unmuted channel is audible.
    if (core(elements, kSetupCue, 0, P_kSetupCue::kSoloOn) == 0)
        return 1;
    const std::int32_t soloGlobal = core(elements, kBackupSolo, 0, P_kBackupSolo::kSoloGlobal);
    const bool soloSafe = core(elements, row->soloSafe, ch, kRowParam) != 0;
    bool dcaStep = false;
    // With global solo set, a solo-safe channel is audible, and a cue on DCA channels 8-11 sends
    // the decision straight to the DCA step.
    if (soloGlobal != 0) {
        if (soloSafe)
            return 1;
        for (std::uint32_t c = kFirstOtherCueDCA; c <= kLastOtherCueDCA; ++c)
            if (cueDCA(c))
                dcaStep = true;
    }
    if (!dcaStep) {
        if (soloSafe)
            return 1;
        // Cue mode 3 goes to the DCA step; mode 2 makes input channels follow their own cue and
        // leaves outputs audible, mode 4 does the reverse, and any other mode leaves the channel
        // audible.
        switch (core(elements, kSetupCue, 0, P_kSetupCue::kCueActive)) {
        case 3:
            break;
        case 2:
            return input ? (core(elements, row->cue, ch, kRowParam) != 0 ? 1 : 0) : 1;
        case 4:
            return input ? 1 : (core(elements, row->cue, ch, kRowParam) != 0 ? 1 : 0);
        default:
            return 1;
        }
    }
    // A channel assigned to any cued DCA among the eight is audible.
    const std::uint32_t assigned = std::uint32_t(core(elements, row->dca, ch, kRowParam));
    for (std::uint32_t d = 0; d < 8; ++d)
        if ((assigned & (1u << d)) && cueDCA(d))
            return 1;
    // Over the cued DCAs, in is set when a DCA has inputs assigned or no outputs, and out when it
    // has outputs; if no DCA is cued, local solo makes the channel audible.
    bool in = false, out = false;
    for (std::uint32_t d = 0; d < 8; ++d) {
        if (!cueDCA(d))
            continue;
        const bool dIn = core(elements, kDCAAssignNum, d, P_kDCAAssignNum::kDCAAssignIn) != 0;
        const bool dOut = core(elements, kDCAAssignNum, d, P_kDCAAssignNum::kDCAAssignOut) != 0;
        in |= dIn || !dOut;
        out |= dOut;
    }
    if (!in && !out && core(elements, kBackupSolo, 0, P_kBackupSolo::kSoloLocal) != 0)
        return 1;
    // Global solo 1 silences inputs, 2 silences outputs, 3 silences all; otherwise the in and out
    // flags decide which side stays audible.
    switch (soloGlobal) {
    case 1:
        return input ? 0 : 1;
    case 2:
        return input ? 1 : 0;
    case 3:
        return 0;
    default:
        if (!in)
            return input ? 1 : 0;
        if (out)
            return 0;
        return input ? 0 : 1;
    }
}

void mem_FindXR412FromInpatch(CElement **elements, std::int32_t patch, XR412Params *params, bool *found)
{
    namespace PX = P_kXR412;
    std::int32_t unit = -1, input = 0;
    // With host ID 1, patches 1-56 map eight per unit starting at unit 9: patch 1 gives unit 9
    // input 0, and patch 56 gives unit 15 input 7.
    if (patch >= 1 && patch <= 56) {
        if (core(elements, kXR412Host, 0, P_kXR412Host::kXR412HostID) == 1) {
            unit = 9 + (patch - 1) / 8;
            input = (patch - 1) % 8;
        }
    } else if (patch >= 57 && patch <= 120) {
        const std::int32_t cascade =
            core(elements, kBackupSlotCascade, std::uint32_t(patch - 57), P_kBackupSlotCascade::kSlotCascade);
        // A cascaded slot port reports not found and leaves params untouched.
        if (cascade >= 1 && cascade <= 32) {
            if (found)
                *found = false;
            return;
        }
        // Slot patches are eight per port: patch 70 gives port 2 and input 5, and the first unit
        // set to that port is used.
        const std::int32_t port = 1 + (patch - 57) / 8;
        input = (patch - 57) % 8;
        for (std::uint32_t u = 0; u < 16; ++u) {
            if (core(elements, kSetupXR412, u, P_kSetupXR412::kXR412Port) == port) {
                unit = std::int32_t(u);
                break;
            }
        }
    }
    // With no unit found, params is cleared except for the HPF frequency, which gets the element's
    // default so a caller still sees a usable value.
    if (unit < 0 || unit > 15) {
        if (params) {
            CElement *x = elementAt(elements, kXR412);
            *params = XR412Params{0, 0, 0, 0, std::uint8_t(x ? x->GetIndParamDefault(PX::kXR412HPFFreq1) : 0), 0, 0};
        }
        if (found)
            *found = false;
        return;
    }
    if (params) {
        const std::uint32_t u = std::uint32_t(unit), i = std::uint32_t(input);
        params->unit = std::uint16_t(u);
        params->input = std::uint16_t(i);
        // Each per-input parameter is the input-1 parameter plus the input, so these rely on the
        // four sets being numbered in input order.
        params->gain = std::uint16_t(core(elements, kXR412, u, PX::kXR412Gain1 + i));
        params->type = std::uint8_t(core(elements, kXR412, u, PX::kXR412Type));
        params->hpfFreq = std::uint8_t(core(elements, kXR412, u, PX::kXR412HPFFreq1 + i));
        params->hpfOn = core(elements, kXR412, u, PX::kXR412HPF1 + i) != 0;
        params->phantom = core(elements, kXR412, u, PX::kXR412Phantom1 + i) != 0;
    }
    if (found)
        *found = true;
}

// Copies only while recall-safe mode is 0 and then returns 1; any other mode copies nothing and
// returns 0.
std::int32_t mem_CopySelectiveToSafe(CElement **elements)
{
    if (core(elements, kSceneRecallSafeMaster, 0, P_kSceneRecallSafeMaster::kRecallSafeMode) != 0)
        return 0;
    // kSceneRecallSafeIn ... kSceneRecallSafeMIDIRemote into kSetupRecallSafeIn ... kSetupRecallSafeMIDIRemote.
    constexpr std::uint32_t kCount = kSceneRecallSafeMIDIRemote - kSceneRecallSafeIn + 1;
    static_assert(kSetupRecallSafeMIDIRemote - kSetupRecallSafeIn + 1 == kCount);
    // Scene and setup elements are paired by offset, so both ranges must list the same elements in
    // the same order; the static_assert checks only that their lengths match.
    for (std::uint32_t k = 0; k < kCount; ++k) {
        CElement *from = elementAt(elements, kSceneRecallSafeIn + k);
        CElement *to = elementAt(elements, kSetupRecallSafeIn + k);
        if (!from || !to)
            continue;
        // The channel and parameter counts come from the source, so the destination must have at
        // least as many.
        for (std::uint32_t ch = 0; ch < from->GetNumChannels(); ++ch)
            for (std::uint32_t p = 0; p < from->GetNumParams(); ++p)
                to->SetIndParamAndDirty(ch, p, from->GetIndParamCore(ch, p, kPreviewAutomatic), 0x1FFF,
                                        kPreviewAutomatic);
    }
    return 1;
}

void COMPRINTF(const char *, ...)
{
}
