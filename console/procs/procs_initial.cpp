// The factory and initial procedures of the procedure tables.
#include "console/procs/procs_initial.h"

#include "console/engine/ccollectionbase.h"
#include "console/engine/celement.h"
#include "console/engine/librarymapnames_p.h"
#include "console/engine/memutilities.h"
#include "console/procs/procs_library.h"
#include "console/procs/relatedjobs_p.h"

#include <array>

namespace NS_Procs {

using namespace NS_LibMap;

namespace {

constexpr std::uint32_t kFactoryFlags = 0x1FFF;
constexpr std::uint32_t kInitialFlags = 0x13;
constexpr std::uint32_t kMaxPorts = 256; // above the channel counts of the patch-assign counters

// Goes through the target element's own SetIndParam with kPreviewAutomatic, the path on which the
// header says exception procedures run, so the stored value can differ from v.
void Set(CElement **e, std::uint32_t el, std::uint32_t ch, std::uint32_t p, std::int32_t v, std::uint32_t flags)
{
    e[el]->SetIndParam(ch, p, v, flags, kPreviewAutomatic);
}

// Writes through element 0's SetRelatedParam with kInitialFlags and the target element as an
// index, rather than calling the target element's SetIndParam.
void Write(CElement **e, std::uint32_t el, std::uint32_t ch, std::uint32_t p, std::int32_t v)
{
    e[0]->SetRelatedParam(el, ch, p, v, kInitialFlags);
}

// Every parameter and channel of `backup` from the same place of `source`.
void CopyInto(CElement **e, std::uint32_t backup, std::uint32_t source)
{
    // Covers only the channels and parameters both elements have: with 3 backup channels and 5
    // source channels, channels 0 to 2 are copied and 3 and 4 are ignored.
    CElement *b = e[backup];
    CElement *s = e[source];
    for (std::uint32_t p = 0; p < b->GetNumParams() && p < s->GetNumParams(); ++p)
        for (std::uint32_t c = 0; c < b->GetNumChannels() && c < s->GetNumChannels(); ++c)
            Write(e, backup, c, p, readParam(e, source, c, p));
}

// Packs four characters with the first in the top byte, so "AD 1" becomes 'A' << 24 | 'D' << 16 |
// ' ' << 8 | '1'; the fifth, terminating character is not read.
constexpr std::uint32_t Name(const char (&s)[5])
{
    return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
           std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint8_t(s[3]);
}

// The names "<p>1L", "<p>1R", "<p>2L", ... from channel `first` on.
void StereoPairNames(CElement **e, std::uint32_t el, std::uint32_t first, char c0, char c1)
{
    const std::uint32_t n = e[el]->GetNumChannels();
    for (std::uint32_t ch = first; ch < n; ++ch) {
        // k counts from `first`, so the digit is k / 2 + 1 and odd k gives the right side: k = 0,
        // 1, 2 give "ST1L", "ST1R", "ST2L".
        const std::uint32_t k = ch - first;
        const char s[5] = {c0, c1, char('1' + k / 2), (k & 1) ? 'R' : 'L', 0};
        Set(e, el, ch, 0, std::int32_t(Name(s)), kFactoryFlags);
    }
}

void ActiveOn(CElement **e, std::uint32_t active, std::uint32_t on)
{
    // Any nonzero value from mem_GetActiveOn is stored as 1, so the backup holds only 0 or 1.
    for (std::uint32_t c = 0; c < e[active]->GetNumChannels(); ++c)
        Write(e, active, c, 0, mem_GetActiveOn(e, on, c) != 0 ? 1 : 0);
}

// Recall-safe counters of one row: inputs (with the head amps for the setup row) into parameter
// 0, outputs into parameter 1 of `counter`.
void RecallSafeCounters(CElement **e, std::uint32_t counter, std::uint32_t in, std::array<std::uint32_t, 3> outs,
                        bool headAmps)
{
    // Slot 0 counts channels with recall safe on, and the other slots count set mode bits; the
    // same eleven slots become channels 0 to 10 of the counter.
    std::array<std::int32_t, 11> c{};
    // Input mode bits 0 to 7 feed slots 1 to 7 and 9, so slot 8 stays zero for the input row; a
    // mode of 5 (bits 0 and 2) adds one to slots 1 and 3.
    static constexpr std::uint32_t kInBits[8] = {1, 2, 3, 4, 5, 6, 7, 9};
    for (std::uint32_t ch = 0; ch < e[in]->GetNumChannels(); ++ch) {
        c[0] += readParam(e, in, ch, P_kSceneRecallSafeIn::kRecallSafeOn) != 0;
        const std::int32_t mode = readParam(e, in, ch, P_kSceneRecallSafeIn::kRecallSafeMode);
        for (int b = 0; b < 8; ++b)
            c[kInBits[b]] += (mode >> b) & 1;
    }
    // Slot 10 counts head amps with parameter 0 nonzero, and only for the setup row; in the scene
    // row it stays zero.
    if (headAmps)
        for (std::uint32_t ch = 0; ch < e[kSetupRecallSafeHA]->GetNumChannels(); ++ch)
            c[10] += readParam(e, kSetupRecallSafeHA, ch, 0) != 0;
    for (std::uint32_t k = 0; k < c.size(); ++k)
        Write(e, counter, k, P_kBackupNumRecallSafe::kActiveNumInput, c[k]);

    // The slots are cleared so the output totals do not include the input counts just written.
    c.fill(0);
    // Output mode bits 0 to 6 feed slots 1, 3, 5, 6, 7, 8 and 9, so slots 2, 4 and 10 stay zero;
    // all three output elements add to the same totals.
    static constexpr std::uint32_t kOutBits[7] = {1, 3, 5, 6, 7, 8, 9};
    for (std::uint32_t out : outs)
        for (std::uint32_t ch = 0; ch < e[out]->GetNumChannels(); ++ch) {
            c[0] += readParam(e, out, ch, P_kSceneRecallSafeMix::kRecallSafeOn) != 0;
            const std::int32_t mode = readParam(e, out, ch, P_kSceneRecallSafeMix::kRecallSafeMode);
            for (int b = 0; b < 7; ++b)
                c[kOutBits[b]] += (mode >> b) & 1;
        }
    for (std::uint32_t k = 0; k < c.size(); ++k)
        Write(e, counter, k, P_kBackupNumRecallSafe::kActiveNumOutput, c[k]);
}

// Only the range check matters: a negative port or one at or above n is dropped, so an unassigned
// or out-of-range source changes no count.
void CountInto(CElement **e, std::uint32_t counter, std::int32_t port, std::int32_t *counts, std::uint32_t n)
{
    (void)e;
    (void)counter;
    if (port >= 0 && std::uint32_t(port) < n)
        ++counts[port];
}

} // namespace

std::uint32_t NextPortName(std::uint32_t name)
{
    // Adding 1 steps only the last digit, "AD 1" to "AD 2". Otherwise the addition carries out of
    // the '9' byte: 247 turns '9' into '0' and adds one to the byte above ("xx19" to "xx20"), and
    // 4343 also turns a space in that byte into '1' ("xx 9" to "xx10").
    if ((name & 0xFF) != '9')
        return name + 1;
    // "xx 9" becomes "xx10"; "xx19" becomes "xx20".
    return ((name >> 8) & 0xFF) == ' ' ? name + 4343 : name + 247;
}

// Values below 25 are kept and others move up by 68, so 30 becomes 98.
std::int32_t ConvertTBL16ToTBL17(std::int32_t value) { return value < 25 ? value : value + 68; }
// Zero stays zero and any other value moves up by 92, so 1 becomes 93.
std::int32_t ConvertTBL18ToTBL17(std::int32_t value) { return value == 0 ? 0 : value + 92; }

// ---- Factory procedures

void BackupInputPanFactoryProc(CElement **e)
{
    // Stored raw: the full set path of the backup pan redirects to the live pan.
    for (std::uint32_t c = 0; c < e[kBackupInputPan]->GetNumChannels(); ++c)
        for (std::uint32_t p = 0; p < 2; ++p)
            e[0]->SetRelatedParam(kBackupInputPan, c, p, readParam(e, kInputPan, c, p), 0x12);
}

void BackupLibraryFactoryProc(CElement **e)
{
    CElement *lib = e[kBackupLibrary];
    for (std::uint32_t c = 0; c < lib->GetNumChannels(); ++c) {
        // Both library positions start at the element's minimum for that parameter, and both edit
        // flags start cleared, on every channel.
        Set(e, kBackupLibrary, c, P_kBackupLibrary::kLibNow, lib->GetIndParamMin(P_kBackupLibrary::kLibNow, 0), kFactoryFlags);
        Set(e, kBackupLibrary, c, P_kBackupLibrary::kLibLast, lib->GetIndParamMin(P_kBackupLibrary::kLibLast, 0), kFactoryFlags);
        Set(e, kBackupLibrary, c, P_kBackupLibrary::kLibEditFlag, 0, kFactoryFlags);
        Set(e, kBackupLibrary, c, P_kBackupLibrary::kLibEditTitleFlag, 0, kFactoryFlags);
    }
}

void OperationLockFactoryProc(CElement **e)
{
    // Clears channel 0 from kParameterLock through parameter 14 inclusive.
    for (std::uint32_t p = P_kBackupOperationLock::kParameterLock; p <= 14; ++p)
        Set(e, kBackupOperationLock, 0, p, 0, kFactoryFlags);
}

void PasteFilterFactoryProc(CElement **e)
{
    for (std::uint32_t el : {kSetupPasteFilterIn, kSetupPasteFilterOut, kSetupGlobalPasteFilterIn, kSetupGlobalPasteFilterOut})
        Set(e, el, 0, 0, 1, kFactoryFlags);
}

void PortNameFactoryProc(CElement **e)
{
    const std::uint32_t ad = e[kSetupPortNameAD]->GetNumChannels();
    std::uint32_t name = Name("AD 1");
    // Every channel except the last eight gets an "AD" name, counted up by NextPortName. When
    // there are fewer than nine channels this loop writes nothing.
    for (std::uint32_t ch = 0; ch + 8 < ad; ++ch, name = NextPortName(name))
        Set(e, kSetupPortNameAD, ch, 0, std::int32_t(name), kFactoryFlags);
    // The last eight channels are named "ST1L" to "ST4R". With fewer than eight channels, `first`
    // is 0 and every channel gets a stereo name.
    StereoPairNames(e, kSetupPortNameAD, ad >= 8 ? ad - 8 : 0, 'S', 'T');

    // Slot inputs and outputs carry the same names: "S1 1" ... "S116", "S2 1" ...
    for (std::uint32_t el : {kSetupPortNameSlotIn, kSetupPortNameSlotOut}) {
        name = Name("S1 1");
        for (std::uint32_t ch = 0; ch < e[el]->GetNumChannels(); ++ch) {
            Set(e, el, ch, 0, std::int32_t(name), kFactoryFlags);
            // After every sixteenth channel the name jumps to the next slot: adding 61179 to
            // "S116" carries through the low bytes and gives "S2 1".
            name = (ch % 16 == 15) ? name + 61179 : NextPortName(name);
        }
    }
    StereoPairNames(e, kSetupPortNameD2TrIn, 0, '2', 'D');
    StereoPairNames(e, kSetupPortNameD2TrOut, 0, '2', 'D');
    StereoPairNames(e, kSetupPortNameA2Tr, 0, '2', 'A');
}

void PrefByteFactoryProc(CElement **e)
{
    // Only the first eight channels are set, and fewer when the element has fewer channels.
    static constexpr std::int32_t kValues[8] = {1, 1, 5, 2, 2, 0, 0, 0};
    for (std::uint32_t c = 0; c < 8 && c < e[kSetupPreferenceByte]->GetNumChannels(); ++c)
        Set(e, kSetupPreferenceByte, c, 0, kValues[c], kFactoryFlags);
}

void PrefFactoryProc(CElement **e)
{
    // Bit c is the factory value of channel c. Bits above 31 are used, so the mask needs 64 bits.
    static constexpr std::uint64_t kOn = (1ull << 0) | (1ull << 1) | (1ull << 2) | (1ull << 3) | (1ull << 4) |
                                         (1ull << 9) | (1ull << 12) | (1ull << 15) | (1ull << 16) | (1ull << 17) |
                                         (1ull << 18) | (1ull << 23) | (1ull << 24) | (1ull << 26) | (1ull << 28) |
                                         (1ull << 30) | (1ull << 31) | (1ull << 32) | (1ull << 35) | (1ull << 37);
    for (std::uint32_t c = 0; c < 40 && c < e[kSetupPreference]->GetNumChannels(); ++c)
        Set(e, kSetupPreference, c, P_kSetupPreference::kPreference, (kOn >> c) & 1 ? 1 : 0, kFactoryFlags);
}

void SetupDCAAssignFactoryProc(CElement **e)
{
    // Channel c gets eight consecutive values starting at kFirst[c]: channel 0 gets 25 to 32, and
    // channel 3 gets 65 to 72.
    static constexpr std::int32_t kFirst[6] = {25, 33, 41, 65, 73, 81};
    for (std::uint32_t c = 0; c < 6; ++c)
        for (std::uint32_t k = 0; k < 8; ++k)
            Set(e, kSetupDCAAssign, c, P_kSetupDCAAssign::kDCAAssign1 + k, kFirst[c] + std::int32_t(k), kFactoryFlags);
}

void SetupDIOCascadeIOFactProc(CElement **e)
{
    // Only the listed channels get source 1; every other channel keeps what it had.
    for (std::uint32_t c : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 24u, 25u, 28u, 29u})
        Set(e, kSetupDIOCascadeIO, c, P_kSetupDIOCascadeIO::kDIOCascadeInSource, 1, kFactoryFlags);
}

void SurrBusAssignFactoryProc(CElement **e)
{
    // Parameter p assigns the buses of surround mode p + 1.
    for (std::uint32_t p = 0; p < 3; ++p)
        for (std::uint32_t c = 0; c < 8; ++c)
            Set(e, kSetupSurrBusAssign, c, p, c < surroundBusCount(std::int32_t(p) + 1) ? std::int32_t(c) : 0,
                kFactoryFlags);
}

// ---- Initial procedures

void XR412HostInitialProc(CElement **e) { Set(e, kXR412Host, 0, 0, 1, kInitialFlags); }

void XR412InitialProc(CElement **e)
{
    const std::uint32_t units = e[kSetupXR412]->GetNumChannels();
    // Units from 9 up are marked type 1 in both elements. The write to kSetupXR412Type comes first
    // because the last loop reads it back.
    for (std::uint32_t u = 9; u < units; ++u) {
        Write(e, kXR412, u, P_kXR412::kXR412Type, 1);
        Write(e, kSetupXR412Type, u, P_kSetupXR412Type::kXR412Type, 1);
    }
    CopyInto(e, kXR412Setup, kSetupXR412);
    // The live type of each unit both elements have is reloaded from the setup type, so the
    // defaults written above take effect there too.
    for (std::uint32_t u = 0; u < units && u < e[kXR412]->GetNumChannels(); ++u)
        Write(e, kXR412, u, P_kXR412::kXR412Type, readParam(e, kSetupXR412Type, u, P_kSetupXR412Type::kXR412Type));
}

void ActiveInputOnInitialProc(CElement **e) { ActiveOn(e, kBackupActiveInputOn, kInputOn); }
void ActiveMatrixOnInitialProc(CElement **e) { ActiveOn(e, kBackupActiveMatrixOn, kMatrixOn); }
void ActiveMixOnInitialProc(CElement **e) { ActiveOn(e, kBackupActiveMixOn, kMixOn); }
void ActiveStereoOnInitialProc(CElement **e) { ActiveOn(e, kBackupActiveStereoOn, kStereoOn); }

void BackupKeySelectInitialProc(CElement **e)
{
    // The GEQ fader assign is cleared only when auto restore is off; otherwise it is kept.
    if (readParam(e, kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectGEQAutoRestore) == 0)
        Write(e, kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectGEQFaderAssign, 0);
}

void BackupLibraryInitialProc(CElement **e)
{
    // Channels 0 to 12 inclusive (thirteen channels) restore the current library position from the
    // last one.
    for (std::uint32_t c = 0; c <= 12 && c < e[kBackupLibrary]->GetNumChannels(); ++c)
        Set(e, kBackupLibrary, c, P_kBackupLibrary::kLibNow,
            readParam(e, kBackupLibrary, c, P_kBackupLibrary::kLibLast), kInitialFlags);
}

void DCAFaderInitialProc(CElement **e) { CopyInto(e, kBackupDCAFader, kDCAFader); }
void InputFaderInitialProc(CElement **e) { CopyInto(e, kBackupInputFader, kInputFader); }
void InputPanInitialProc(CElement **e) { CopyInto(e, kBackupInputPan, kInputPan); }
void MatrixFaderInitialProc(CElement **e) { CopyInto(e, kBackupMatrixFader, kMatrixFader); }
void MixFaderInitialProc(CElement **e) { CopyInto(e, kBackupMixFader, kMixFader); }
void StereoFaderInitialProc(CElement **e) { CopyInto(e, kBackupStereoFader, kStereoFader); }

void EffectGEQInitialProc(CElement **e)
{
    // OutPatchPostRecallProc receives a zeroed record and two false flags.
    LibParamRec rec{};
    OutPatchPostRecallProc(e, &rec, kInitialFlags, false, false);
}

void IndicatorInitialProc(CElement **e)
{
    CElement *ind = e[kBackupIndicator];
    // Every indicator channel is cleared first, so only the checks below can turn one on.
    for (std::uint32_t c = 0; c < ind->GetNumChannels(); ++c)
        Set(e, kBackupIndicator, c, 0, 0, kInitialFlags);
    // Stops at the first channel whose parameter 0 is nonzero.
    auto anyOn = [&](std::uint32_t el) {
        for (std::uint32_t c = 0; c < e[el]->GetNumChannels(); ++c)
            if (readParam(e, el, c, 0) != 0)
                return true;
        return false;
    };
    // Channel 0 follows the input LCR element and channel 1 follows the mix LCR element.
    if (anyOn(kInputLCR))
        Set(e, kBackupIndicator, 0, 0, 1, kInitialFlags);
    if (anyOn(kMixLCR))
        Set(e, kBackupIndicator, 1, 0, 1, kInitialFlags);
}

void LibraryTitleInitialProc(CElement **e)
{
    CElement *t = e[kBackupLibraryTitle];
    // Titles from channel 12 up are filled with 0x20202020, four ASCII spaces in the byte order
    // Name uses.
    for (std::uint32_t c = 12; c < t->GetNumChannels(); ++c)
        for (std::uint32_t p = 0; p < t->GetNumParams(); ++p)
            Set(e, kBackupLibraryTitle, c, p, 0x20202020, kInitialFlags);
}

void LibraryVersionInitialProc(CElement **e) { Set(e, kBackupLibraryVersion, 12, 0, 1, kInitialFlags); }

// Marks channel 0, parameter 0 dirty instead of writing a value.
void PCCardInitialProc(CElement **e) { e[kBackupPCCard]->SetIndParamDirty(0, 0, kInitialFlags); }

void PatchAssignInInitialProc(CElement **e)
{
    CElement *counter = e[kBackupPatchAssignIn];
    // The count is capped at kMaxPorts so that port indices never reach past the counts array.
    const std::uint32_t n = counter->GetNumChannels() < kMaxPorts ? counter->GetNumChannels() : kMaxPorts;
    std::array<std::int32_t, kMaxPorts> counts{};
    // Parameter 0 of each channel of the four sources is read as a port index. If two input
    // channels and one insert use port 5, channel 5 of the counter becomes 3.
    for (std::uint32_t src : {kPatchInInput, kPatchInInsertInput, kPatchOutInsertInput, kPatchMonitorInsertInput})
        for (std::uint32_t c = 0; c < e[src]->GetNumChannels(); ++c)
            CountInto(e, kBackupPatchAssignIn, readParam(e, src, c, 0), counts.data(), n);
    // Written with Set, while the output counts below are written with Write.
    for (std::uint32_t port = 0; port < n; ++port)
        Set(e, kBackupPatchAssignIn, port, 0, counts[port], kInitialFlags);
}

void PatchAssignOutInitialProc(CElement **e)
{
    CElement *counter = e[kBackupPatchAssignOut];
    const std::uint32_t n = counter->GetNumChannels() < kMaxPorts ? counter->GetNumChannels() : kMaxPorts;
    std::array<std::int32_t, kMaxPorts> counts{};
    struct Source
    {
        std::uint32_t element;
        std::int32_t (*convert)(std::int32_t);
    };
    // Values of the effect and GEQ sources are converted before counting, so all eight sources
    // count on one port scale.
    static const Source kSources[] = {
        {kPatchInSlotOutSrc, nullptr}, {kPatchInEffectSrc, &ConvertTBL16ToTBL17},  {kPatchInGEQSrc, &ConvertTBL18ToTBL17},
        {kPatchInD2trSrc, nullptr},    {kPatchOutSlotOutSrc, nullptr},             {kPatchOutEffectSrc, &ConvertTBL16ToTBL17},
        {kPatchOutGEQSrc, &ConvertTBL18ToTBL17}, {kPatchOutD2trSrc, nullptr}};
    for (const Source &s : kSources) {
        CElement *el = e[s.element];
        // Every parameter of every channel counts here, unlike the input side, which reads only
        // parameter 0.
        for (std::uint32_t p = 0; p < el->GetNumParams(); ++p)
            for (std::uint32_t c = 0; c < el->GetNumChannels(); ++c) {
                const std::int32_t v = readParam(e, s.element, c, p);
                CountInto(e, kBackupPatchAssignOut, s.convert ? s.convert(v) : v, counts.data(), n);
            }
    }
    for (std::uint32_t port = 0; port < n; ++port)
        Write(e, kBackupPatchAssignOut, port, 0, counts[port]);
}

void RecallSafeInitialProc(CElement **e)
{
    // The setup rows include the head amps and fill the recall-safe counter.
    RecallSafeCounters(e, kBackupNumRecallSafe, kSetupRecallSafeIn,
                       {kSetupRecallSafeMix, kSetupRecallSafeMatrix, kSetupRecallSafeStereo}, true);
}

void SelectiveRecallInitialProc(CElement **e)
{
    // The scene rows leave out the head amps, so slot 10 of the selective-recall counter stays
    // zero.
    RecallSafeCounters(e, kBackupNumSelectiveRecall, kSceneRecallSafeIn,
                       {kSceneRecallSafeMix, kSceneRecallSafeMatrix, kSceneRecallSafeStereo}, false);
}

void TCEventInitialProc(CElement **e)
{
    // The next event is reset to 0 only when the valid count is nonzero.
    if (readParam(e, kSetupTCEventSetting, 0, P_kSetupTCEventSetting::kTCEventNumValid) != 0)
        Set(e, kSetupTCEventSetting, 0, P_kSetupTCEventSetting::kTCEventNext, 0, kInitialFlags);
}

void UserDefineBankInitialProc(CElement **e)
{
    // The bank has one channel in its record and its element: channel 0 is the one meant.
    Set(e, kSetupUserDefineBank, 0, 0, 0, kInitialFlags);
}

} // namespace NS_Procs
