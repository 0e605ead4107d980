// Related procedures of setup and system elements: titles, clock, sampling rate, model name, passwords, external engine, MIDI ports, preferences, paste filters, cascade, time code, trims and remotes.
#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/relatedjobs_p.h"
#include "console/procs/relatedprocs.h"

#include <algorithm>
#include <initializer_list>

namespace NS_Procs {

using namespace NS_LibMap;

namespace {

// Every other parameter of the channel marked, so that a text of several words travels whole.
void markOtherWords(CElement **elements, const ElemParamRec *rec, std::uint32_t mask)
{
    // Does nothing when the element is absent. Only the dirty mark with mask is set, so no stored
    // value changes, and the changed parameter itself is skipped.
    CElement *e = elementOf(elements, rec->element);
    for (std::uint32_t p = 0; e && p < e->GetNumParams(); ++p)
        if (p != rec->param)
            e->SetIndParamDirty(rec->channel, p, mask);
}

// True only when the pair element exists, ch is within its channel count and its parameter 0 on ch
// is nonzero. The bound check lets callers pass offsets such as ch - 24 without reading past the
// element.
bool pairedAt(CElement **elements, std::uint32_t pairElement, std::uint32_t ch)
{
    CElement *pair = elementOf(elements, pairElement);
    return pair && ch < pair->GetNumChannels() && readParam(elements, pairElement, ch, 0) != 0;
}

// The partner is the other channel of an even/odd pair, so channel 4 writes 5 and 5 writes 4. The
// record's parameter and value are copied unchanged.
void writePartner(CElement **elements, const ElemParamRec *rec, std::uint32_t mask)
{
    writeParam(elements, rec->element, rec->channel ^ 1u, rec->param, rec->value, mask);
}

// The value clamped into the parameter's effective limits, written through the full set path when it was outside.
void clampFull(CElement **elements, std::uint32_t e, std::uint32_t ch, std::uint32_t p, std::uint32_t mask)
{
    CElement *el = elementOf(elements, e);
    if (!el)
        return;
    // Limits are read for this channel. For example, v 12 with a maximum of 7 becomes 7 and is
    // written, while an in-range value writes nothing.
    const std::int32_t v = readParam(elements, e, ch, p);
    const std::int32_t c = std::clamp(v, el->GetIndParamMin(p, ch), el->GetIndParamMax(p, ch));
    if (c != v)
        el->SetIndParamAndDirty(ch, p, c, mask, kPreviewAutomatic);
}

// Only channel 0 is checked. A value above its maximum is reset to 0 rather than clamped, and a
// value below the minimum is left as it is.
void resetFullWhenAboveMax(CElement **elements, std::uint32_t e, std::uint32_t p, std::uint32_t mask)
{
    CElement *el = elementOf(elements, e);
    if (el && readParam(elements, e, 0, p) > el->GetIndParamMax(p, 0))
        el->SetIndParamAndDirty(0, p, 0, mask, kPreviewAutomatic);
}

namespace Rkx = P_kRKXSetup;
// The slot card ID that makes a port count toward kRKXPort in RKXSetupProcSub.
constexpr std::int32_t kEngineCardId = 19;

// Derives kRKXPort from the in and out ports, and the first match wins. Out 5 gives 6, else in 5
// gives 5, else an out port whose slot holds the card, else such an in port, else 0. For example,
// in 2 and out 0, with slot channel 1 holding the card, gives 2.
void RKXSetupProcSub(CElement **elements, std::int32_t in, std::int32_t out, std::uint32_t mask)
{
    // Ports 1 to 4 map to slot channels 0 to 3. Any other port never matches, so no slot outside
    // that range is read.
    auto engineCard = [&](std::int32_t port) {
        return port >= 1 && port <= 4
               && readParam(elements, kBackupDIOSlot, std::uint32_t(port - 1), P_kBackupDIOSlot::kSlotCardID)
                      == kEngineCardId;
    };
    std::int32_t port = 0;
    if (out == 5)
        port = 6;
    else if (in == 5)
        port = 5;
    else if (out != 0 && engineCard(out))
        port = out;
    else if (in != 0 && engineCard(in))
        port = in;
    writeParam(elements, kRKXSetup, 0, Rkx::kRKXPort, port, mask);
}

// Where one MIDI assignment lives: its element and channel, plus the parameter indices of its
// terminal and port number.
struct MidiPort
{
    std::uint32_t element, channel, terminal, port;
};
constexpr MidiPort kRx{kSetupMIDIRx, 0, P_kSetupMIDIRx::kMIDIRxTerminal, P_kSetupMIDIRx::kMIDIRxPortNum};
constexpr MidiPort kTx{kSetupMIDITx, 0, P_kSetupMIDITx::kMIDITxTerminal, P_kSetupMIDITx::kMIDITxPortNum};
// The thru element has two channels, and each is a separate assignment with its own conflicts.
constexpr MidiPort kThru0{kSetupMIDIThruPort, 0, P_kSetupMIDIThruPort::kMIDIThruTerminal,
                          P_kSetupMIDIThruPort::kMIDIThruPortNum};
constexpr MidiPort kThru1{kSetupMIDIThruPort, 1, P_kSetupMIDIThruPort::kMIDIThruTerminal,
                          P_kSetupMIDIThruPort::kMIDIThruPortNum};
constexpr MidiPort kHost{kSetupOrvantaPort, 0, P_kSetupOrvantaPort::kMIDIOrvantaTerminal,
                         P_kSetupOrvantaPort::kMIDIOrvantaPortNum};

// The terminal and port a change assigns: the changed one from the record, the other from memory.
bool GetMIDITerminalAndPort(CElement **elements, const ElemParamRec *rec, const MidiPort &self, std::int32_t *terminal,
                            std::int32_t *port)
{
    // Changes to any other parameter of the element report false, so the caller leaves every other
    // assignment alone.
    if (rec->param != self.terminal && rec->param != self.port)
        return false;
    *terminal = rec->param == self.terminal ? rec->value : readParam(elements, self.element, rec->channel, self.terminal);
    *port = rec->param == self.port ? rec->value : readParam(elements, self.element, rec->channel, self.port);
    return true;
}

// Clears another assignment that already uses the terminal and port just chosen by setting both
// its terminal and port to 0.
void ResetMIDITerminalAndPort(CElement **elements, const MidiPort &other, std::int32_t terminal, std::int32_t port,
                              std::uint32_t mask)
{
    if (readParam(elements, other.element, other.channel, other.terminal) != terminal)
        return;
    // On terminal 1 the port is not compared, so any other assignment on terminal 1 is cleared
    // whatever its port.
    if (terminal != 1 && readParam(elements, other.element, other.channel, other.port) != port)
        return;
    writeParam(elements, other.element, other.channel, other.terminal, 0, mask);
    writeParam(elements, other.element, other.channel, other.port, 0, mask);
}

// Returns 1 on every path. The changed assignment itself is not written here; only matching
// assignments listed in others are cleared, in list order.
std::int32_t midiProc(CElement **elements, const ElemParamRec *rec, const MidiPort &self,
                      std::initializer_list<MidiPort> others, std::uint32_t mask)
{
    std::int32_t terminal = 0, port = 0;
    if (!GetMIDITerminalAndPort(elements, rec, self, &terminal, &port))
        return 1;
    for (const MidiPort &o : others)
        ResetMIDITerminalAndPort(elements, o, terminal, port, mask);
    return 1;
}

// Channel 0 and channels 1 to 13 exclude each other. Turning on channel 0 clears 1 to 13, and
// turning on any of 1 to 13 clears channel 0. Turning a channel off clears nothing.
std::int32_t pasteFilter(CElement **elements, ElemParamRec *rec, std::uint32_t pairElement, std::uint32_t lastPaired,
                         std::uint32_t mask)
{
    constexpr std::uint32_t kFirstPaired = 24;
    constexpr std::uint32_t kCategories = 13;
    const std::uint32_t ch = rec->channel;
    if (rec->value != 0) {
        if (ch == 0)
            for (std::uint32_t c = 1; c <= kCategories; ++c)
                writeParam(elements, rec->element, c, rec->param, 0, mask);
        else if (ch <= kCategories)
            writeParam(elements, rec->element, 0, rec->param, 0, mask);
    }
    // Channels from 24 to lastPaired follow the pair element at ch - 24. For example, in the input
    // filter, channel 30 asks kMixPair channel 6 and, if paired, writes channel 31.
    if (ch >= kFirstPaired && ch <= lastPaired && pairedAt(elements, pairElement, ch - kFirstPaired))
        writePartner(elements, rec, mask);
    return 1;
}

} // namespace

std::int32_t CommentTitleProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    markOtherWords(elements, rec, mask);
    return 1;
}

std::int32_t EditTitleProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // The edit-title flag of the same channel in kBackupLibrary is set before the other words are
    // marked.
    writeParam(elements, kBackupLibrary, rec->channel, P_kBackupLibrary::kLibEditTitleFlag, 1, mask);
    markOtherWords(elements, rec, mask);
    return 1;
}

std::int32_t DateTimeProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    constexpr std::uint32_t kYear = 0, kMonth = 1, kDay = 2;
    // Only a year or month change can shorten the month, so day changes return at once. The
    // changed field comes from the record and the other from memory.
    if (rec->channel != kYear && rec->channel != kMonth)
        return 1;
    namespace D = P_kSceneDateTime;
    const std::int32_t year = rec->channel == kYear ? rec->value : readParam(elements, kSceneDateTime, kYear, D::kDateTime);
    const std::int32_t month = rec->channel == kMonth ? rec->value : readParam(elements, kSceneDateTime, kMonth, D::kDateTime);
    // Months outside 0 to 11 return before the 12-entry table is indexed.
    if (month < 0 || month > 11)
        return 1;
    // Each entry is the month's last day counted from zero. Month 1 gives 27, or 28 in a leap
    // year, and a stored day past it is pulled back to it.
    static constexpr std::int32_t kLastDay[12] = {30, 27, 30, 29, 30, 29, 30, 30, 29, 30, 29, 30};
    // Gregorian leap rule: 2024 and 2000 are leap years, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const std::int32_t last = month == 1 && leap ? 28 : kLastDay[month];
    if (readParam(elements, kSceneDateTime, kDay, D::kDateTime) > last)
        writeParam(elements, kSceneDateTime, kDay, D::kDateTime, last, mask);
    return 1;
}

std::int32_t CurrentFsProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    if (rec->param != P_kBackupCurrentFs::kCurrentFs)
        return 1;
    // The rate is stored before the loop, so slot limits read below are taken after the new rate
    // is in memory.
    writeParam(elements, kBackupCurrentFs, 0, rec->param, rec->value, mask);
    CElement *slot = elementOf(elements, kSetupSlotParam);
    // Walks every slot channel. A high-Fs in or out form outside its limits is moved to the nearer
    // limit through writeParam, and in-range forms are not written.
    for (std::uint32_t s = 0; slot && s < slot->GetNumChannels(); ++s)
        for (std::uint32_t p : {P_kSetupSlotParam::kSlotHighFsFormIn, P_kSetupSlotParam::kSlotHighFsFormOut}) {
            const std::int32_t v = readParam(elements, kSetupSlotParam, s, p);
            const std::int32_t c = std::clamp(v, slot->GetIndParamMin(p, s), slot->GetIndParamMax(p, s));
            if (c != v)
                writeParam(elements, kSetupSlotParam, s, p, c, mask);
        }
    return 1;
}

std::int32_t ModelNameProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    namespace M = P_kBackupModelName;
    constexpr std::uint32_t kWord1 = 0x4B414C4Fu; // "KALO"
    constexpr std::uint32_t kWord2 = 0x2D5A5420u; // "-ZT "
    // The changed word is taken from the record and the other from memory. The host flag becomes 1
    // only when both words equal the two constants, and 0 otherwise.
    const std::uint32_t w1 = std::uint32_t(rec->param == M::kModelName1 ? rec->value
                                                                          : readParam(elements, kBackupModelName, 0, M::kModelName1));
    const std::uint32_t w2 = std::uint32_t(rec->param == M::kModelName2 ? rec->value
                                                                          : readParam(elements, kBackupModelName, 0, M::kModelName2));
    writeParam(elements, kXR412Host, 0, P_kXR412Host::kXR412HostID, w1 == kWord1 && w2 == kWord2 ? 1 : 0, mask);
    return 1;
}

std::int32_t OperationLockProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // Passwords are two words each; the other word is marked so that a password always travels whole.
    namespace L = P_kBackupOperationLock;
    // The assert pins the layout to words 0/1 and 2/3, so param ^ 1 is always the other word of
    // the same password, for example 3 gives 2.
    static_assert(L::kSystemPassword2 == L::kSystemPassword1 + 1 && L::kConsolePassword1 == 2
                  && L::kConsolePassword2 == 3);
    // Parameters above kConsolePassword2 are not password words and mark nothing.
    if (rec->param <= L::kConsolePassword2)
        if (CElement *e = elementOf(elements, kBackupOperationLock))
            e->SetIndParamDirty(rec->channel, rec->param ^ 1u, mask);
    return 1;
}

std::int32_t RKXSetupProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    switch (rec->param) {
    // A page of -1 leaves the component type alone. Any other page is copied to kRKXType.
    case Rkx::kRKXPage:
        if (rec->value != -1)
            writeParam(elements, kRKXComponent, 0, P_kRKXComponent::kRKXType, rec->value, mask);
        return 1;
    // The in port is stored before the monitor-port check, then kRKXPort is derived from the new
    // in port and the stored out port.
    case Rkx::kRKXInPort:
        writeParam(elements, kRKXSetup, 0, rec->param, rec->value, mask);
        resetFullWhenAboveMax(elements, kRKXSetup, Rkx::kRKXMonitorPort, mask);
        RKXSetupProcSub(elements, rec->value, readParam(elements, kRKXSetup, 0, Rkx::kRKXOutPort), mask);
        return 1;
    // The out port itself is not written here. Only kRKXPort is derived, from the stored in port
    // and the new out port.
    case Rkx::kRKXOutPort:
        RKXSetupProcSub(elements, readParam(elements, kRKXSetup, 0, Rkx::kRKXInPort), rec->value, mask);
        return 1;
    default:
        return 1;
    }
}

std::int32_t RKXComponentProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // The reverse of RKXSetupProc's page case: a new type becomes the page unless the page is -1.
    if (rec->param == P_kRKXComponent::kRKXType && readParam(elements, kRKXSetup, 0, Rkx::kRKXPage) != -1)
        writeParam(elements, kRKXSetup, 0, Rkx::kRKXPage, rec->value, mask);
    return 1;
}

std::int32_t RKXSceneProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    if (rec->param == P_kRKXScene::kRKXLastNo)
        writeParam(elements, kRKXScene, 0, P_kRKXScene::kRKXNowNo, rec->value, mask);
    return 1;
}

std::int32_t RKXMonSetupProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    namespace M = P_kRKXMonSetup;
    // A new last list entry also becomes the current one. A new list maximum resets both current
    // and last to 0.
    if (rec->param == M::kRKXMonListLast) {
        writeParam(elements, kRKXMonSetup, 0, M::kRKXMonListNow, rec->value, mask);
    } else if (rec->param == M::kRKXMonListMax) {
        writeParam(elements, kRKXMonSetup, 0, M::kRKXMonListNow, 0, mask);
        writeParam(elements, kRKXMonSetup, 0, M::kRKXMonListLast, 0, mask);
    }
    return 1;
}

std::int32_t MIDIRxTxProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // Rx or Tx taking a terminal and port clears the same pair from thru channel 1 and the host
    // port. Rx and Tx never clear each other.
    return midiProc(elements, rec, rec->element == kSetupMIDIRx ? kRx : kTx, {kThru1, kHost}, mask);
}

std::int32_t OrvantaPortProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // The host assignment clears matching Rx, Tx and thru channel 1 assignments.
    return midiProc(elements, rec, kHost, {kRx, kTx, kThru1}, mask);
}

std::int32_t MIDIThruPortProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // Thru channel 0 conflicts only with thru channel 1, while thru channel 1 conflicts with every
    // other assignment.
    if (rec->channel == 0)
        return midiProc(elements, rec, kThru0, {kThru1}, mask);
    return midiProc(elements, rec, kThru1, {kThru0, kRx, kTx, kHost}, mask);
}

std::int32_t PreferenceByteProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    namespace K = P_kBackupKeySelect;
    // Only channel 0 acts.
    if (rec->channel != 0)
        return 1;
    auto key = [&](std::uint32_t p) { return readParam(elements, kBackupKeySelect, 0, p); };
    auto setKey = [&](std::uint32_t p, std::int32_t v) { writeParam(elements, kBackupKeySelect, 0, p, v, mask); };
    // Values 1 and 2 set the left and right meter layers from the in and stereo layers, and 2
    // inverts bit 0 of each. For example, in 0 and stereo 1 with value 2 gives left 1 and right 0.
    // Any other value copies left to right.
    if (rec->value == 1 || rec->value == 2) {
        const std::int32_t flip = rec->value == 2 ? 1 : 0;
        setKey(K::kKeySelectLeftMeterLayer, key(K::kKeySelectInLayer) ^ flip);
        setKey(K::kKeySelectRightMeterLayer, key(K::kKeySelectStLayer) ^ flip);
    } else {
        setKey(K::kKeySelectRightMeterLayer, key(K::kKeySelectLeftMeterLayer));
    }
    return 1;
}

std::int32_t PreferenceProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    namespace K = P_kBackupKeySelect;
    // Channel 21 turned on copies the mix layer to the meter layer. Channel 22 in either state is
    // copied to the meter fast-fall setting. Other channels write nothing.
    if (rec->channel == 21 && rec->value != 0)
        writeParam(elements, kBackupKeySelect, 0, K::kKeySelectMeterLayer,
                   readParam(elements, kBackupKeySelect, 0, K::kKeySelectMixLayer), mask);
    else if (rec->channel == 22)
        writeParam(elements, kSetupMeterSetup, 0, P_kSetupMeterSetup::kMeterSetupFastFall, rec->value, mask);
    return 1;
}

std::int32_t PasteFilterInProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // Input filter: channels 24 to 47 follow kMixPair channels 0 to 23.
    return pasteFilter(elements, rec, kMixPair, 47, mask);
}

std::int32_t PasteFilterOutProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // Output filter: channels 24 to 31 follow kMatrixPair channels 0 to 7.
    return pasteFilter(elements, rec, kMatrixPair, 31, mask);
}

std::int32_t GlobalPasteChSelInProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // Mirrors to the partner only when kInputPair has this channel paired. Channels past the pair
    // element's count are never mirrored.
    if (pairedAt(elements, kInputPair, rec->channel))
        writePartner(elements, rec, mask);
    return 1;
}

std::int32_t GlobalPasteChSelOutProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    const std::uint32_t ch = rec->channel;
    // Channels 0 to 23 ask kMixPair, 24 to 31 ask kMatrixPair at ch - 24, and 32 and up ask
    // kStereoPair at ch - 32. For example, channel 33 checks kStereoPair channel 1 and, if paired,
    // writes channel 32.
    const bool paired = ch < 24 ? pairedAt(elements, kMixPair, ch)
                        : ch < 32 ? pairedAt(elements, kMatrixPair, ch - 24)
                                  : pairedAt(elements, kStereoPair, ch - 32);
    if (paired)
        writePartner(elements, rec, mask);
    return 1;
}

std::int32_t SetupDIOCascadeIOProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    namespace C = P_kSetupDIOCascadeIO;
    const std::uint32_t ch = rec->channel;
    // In and out switches on channels 24 to 31 always mirror to the partner, without checking any
    // pair element.
    if ((rec->param == C::kDIOCascadeInOn || rec->param == C::kDIOCascadeOutOn) && ch >= 24 && ch <= 31)
        writePartner(elements, rec, mask);
    // Only a nonzero source clears other channels; setting a source to 0 touches nothing else.
    if (rec->param == C::kDIOCascadeInSource && rec->value != 0) {
        // Channels whose in-source conflicts with this one's.
        struct Conflict
        {
            std::uint32_t ch, a, b;
        };
        static constexpr Conflict kConflicts[] = {{8, 20, 26},  {9, 21, 27},  {10, 22, 30}, {11, 23, 31},
                                                  {20, 8, 26},  {21, 9, 27},  {22, 10, 30}, {23, 11, 31},
                                                  {26, 8, 20},  {27, 9, 21},  {30, 10, 22}, {31, 11, 23}};
        // Channels 0 to 7 and 12 to 19 clear their counterpart twelve away, so 3 clears 15 and 15
        // clears 3.
        if (ch <= 7 || (ch >= 12 && ch <= 19))
            writeParam(elements, rec->element, ch <= 7 ? ch + 12 : ch - 12, C::kDIOCascadeInSource, 0, mask);
        // Each table channel clears the other two of its group. For example, a source on channel 9
        // clears 21 and 27, and one on 27 clears 9 and 21.
        for (const Conflict &c : kConflicts)
            if (c.ch == ch) {
                writeParam(elements, rec->element, c.a, C::kDIOCascadeInSource, 0, mask);
                writeParam(elements, rec->element, c.b, C::kDIOCascadeInSource, 0, mask);
            }
    }
    return 1;
}

std::int32_t SetupDIOCascadeProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    namespace C = P_kSetupDIOCascade;
    // Changes to the on switch itself pass untouched. Any other cascade change turns the switch
    // off before its own handling.
    if (rec->param == C::kDIOCascadeOn)
        return 1;
    writeParam(elements, kSetupDIOCascade, 0, C::kDIOCascadeOn, 0, mask);
    switch (rec->param) {
    // Selecting an in port resets the RKX in port to 0 through the full set path, and the monitor
    // port to 0 through writeParam.
    case C::kDIOCascadeInPortSel:
        if (CElement *rkx = elementOf(elements, kRKXSetup))
            rkx->SetIndParamAndDirty(0, Rkx::kRKXInPort, 0, mask, kPreviewAutomatic);
        writeParam(elements, kRKXSetup, 0, Rkx::kRKXMonitorPort, 0, mask);
        break;
    case C::kDIOCascadeFrom:
        // The limits follow the new value: it is stored before the dependent one is clamped.
        writeParam(elements, kSetupDIOCascade, 0, rec->param, rec->value, mask);
        clampFull(elements, kSetupDIOCascade, 0, C::kDIOCascadeInPortSel, mask);
        break;
    case C::kDIOCascadeOutSrcSel:
        // The new out source is stored, then kDIOCascadeTo is clamped into its limits. The RKX out
        // port resets to 0 if it is above its maximum.
        writeParam(elements, kSetupDIOCascade, 0, rec->param, rec->value, mask);
        clampFull(elements, kSetupDIOCascade, 0, C::kDIOCascadeTo, mask);
        resetFullWhenAboveMax(elements, kRKXSetup, Rkx::kRKXOutPort, mask);
        break;
    default:
        break;
    }
    return 1;
}

std::int32_t SetupTCEventParamProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    namespace T = P_kSetupTCEventParams;
    // Only frame-rate values 0 to 5 are handled. Others return before timeCodeFrames is called.
    if (rec->param != T::kTCEventFrameRate || rec->value < 0 || rec->value > 5)
        return 1;
    const std::int32_t f = timeCodeFrames(rec->value);
    for (std::uint32_t p : {T::kTCEventOffsetTime, T::kTCEventStartTime}) {
        const std::uint32_t t = std::uint32_t(readParam(elements, kSetupTCEventParams, 0, p));
        // The low byte of each time holds the frame. A frame at or past the new count becomes the
        // count minus one, and the higher bytes are kept; for example, frame 27 with a count of 25
        // becomes 24.
        if (std::int32_t(t & 0xFFu) >= f)
            writeParam(elements, kSetupTCEventParams, 0, p, std::int32_t((t & ~0xFFu) | std::uint32_t(f - 1)), mask);
    }
    return 1;
}

std::int32_t SetupTCEventProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    CElement *valid = elementOf(elements, kSetupTCEventValid);
    // Any event change marks that event's validity flag dirty without changing it. Channels beyond
    // the validity element's count are skipped.
    if (valid && rec->channel < valid->GetNumChannels())
        valid->SetIndParamDirty(rec->channel, P_kSetupTCEventValid::kTCEventValid, mask);
    return 1;
}

std::int32_t OutPortTrimProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // Acts only when the init trigger is set to 1. Every port's trim level is then written to 0.
    if (rec->param != P_kBackupOutTrimParam::kOutPortTrimInit || rec->value != 1)
        return 1;
    CElement *door = elements[0];
    const bool recalling = door->GetRecalling();
    // The recalling flag of elements[0] is cleared for the level writes and restored afterward, so
    // the caller's setting is kept.
    door->SetRecalling(false);
    CElement *levels = elementOf(elements, kBackupOutTrimLevel);
    for (std::uint32_t port = 0; levels && port < levels->GetNumChannels(); ++port)
        writeParam(elements, kBackupOutTrimLevel, port, P_kBackupOutTrimLevel::kOutPortLevel, 0, mask);
    door->SetRecalling(recalling);
    // The trigger is put back to 0 in the record, and this path returns 0 unlike the early return.
    rec->value = 0;
    return 0;
}

std::int32_t RemoteFuncProc(CElement **elements, ElemParamRec *, std::uint32_t mask)
{
    // The record is ignored. Any change resets every parameter of every channel of
    // kSetupLocTime422 to its default.
    CElement *loc = elementOf(elements, kSetupLocTime422);
    for (std::uint32_t ch = 0; loc && ch < loc->GetNumChannels(); ++ch)
        for (std::uint32_t p = 0; p < loc->GetNumParams(); ++p)
            writeParam(elements, kSetupLocTime422, ch, p, loc->GetIndParamDefault(ch, p), mask);
    return 1;
}

std::int32_t SetupRemoteProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    namespace R = P_kSetupRemote;
    // Only learn parameters from on-learn to enc-learn set to a nonzero value act. All of them, on
    // every remote channel, are then written 0, including the one that changed.
    if (rec->param < R::kSetupRemoteOnLearn || rec->param > R::kSetupRemoteEncLearn || rec->value == 0)
        return 1;
    CElement *remote = elementOf(elements, kSetupRemote);
    for (std::uint32_t ch = 0; remote && ch < remote->GetNumChannels(); ++ch)
        for (std::uint32_t p = R::kSetupRemoteOnLearn; p <= R::kSetupRemoteEncLearn; ++p)
            writeParam(elements, kSetupRemote, ch, p, 0, mask);
    return 1;
}

} // namespace NS_Procs
