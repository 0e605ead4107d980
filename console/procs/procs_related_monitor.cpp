// Related procedures of the control-room monitor: sources, delays, surround monitor and bass management, bus solo, SPL reference, speaker oscillator, oscillator, talkback and meters.
#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/relatedjobs_p.h"
#include "console/procs/relatedprocs.h"

#include <initializer_list>
#include <iterator>

namespace NS_Procs {

using namespace NS_LibMap;

namespace {

namespace Mon = P_kSetupMonitor;
namespace Sm = P_kSetupSurrMonitor;
namespace Bus = P_kSetupSurrMoniBus;

// Number of monitor bus channels that the bus-solo code writes; its loops set all eight, including
// buses beyond those the surround mode uses.
constexpr std::uint32_t kBuses = 8;

// Reads the recall flag of the first element; the procedures below write none of their linked
// parameters while it is set.
bool recalling(CElement **elements) { return elements[0]->GetRecalling(); }
std::int32_t surrMonitor(CElement **elements, std::uint32_t p) { return readParam(elements, kSetupSurrMonitor, 0, p); }
void setSurrMonitor(CElement **elements, std::uint32_t p, std::int32_t v, std::uint32_t mask)
{
    writeParam(elements, kSetupSurrMonitor, 0, p, v, mask);
}
std::int32_t surroundMode(CElement **elements)
{
    return readParam(elements, kSceneSurroundMode, 0, P_kSceneSurroundMode::kSurroundMode);
}

// Monitor buses in use by surround mode 0-3; -1 for a mode outside them.
std::int32_t busesInUse(std::int32_t mode)
{
    if (mode < 0 || mode > 3)
        return -1;
    // Mode 0 counts two buses without asking surroundBusCount; modes 1 to 3 take its count.
    return mode == 0 ? 2 : std::int32_t(surroundBusCount(mode));
}

// Fits the requested matrix to the current surround mode by rewriting rec->value rather than
// refusing it. Mode 0 forces 2. Mode 1 allows 1 or 2 and falls back to 1. Mode 2 allows 0 to 2 and
// falls back to 0. Mode 3 allows 0 to 3 and falls back to 3. For example, mode 1 with a request of
// 0 becomes 1. Any other mode leaves the value as it is.
std::int32_t MonitorMatrixProc(CElement **elements, ElemParamRec *rec)
{
    const std::int32_t v = rec->value;
    switch (surroundMode(elements)) {
    case 0: rec->value = 2; break;
    case 1: rec->value = v == 1 || v == 2 ? v : 1; break;
    case 2: rec->value = v >= 0 && v <= 2 ? v : 0; break;
    case 3: rec->value = v >= 0 && v <= 3 ? v : 3; break;
    default: break;
    }
    return 1;
}

std::int32_t BassManageProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    struct Row
    {
        std::int32_t hpf, lpf1, lpf2, att, amp;
    };
    // Indexed by pattern number; hpf goes to all three HPF parameters and att to both ATT
    // parameters. Pattern 2, for example, writes HPF 1, LPF1 1, LPF2 1, ATT -3 and AMP 10, while
    // pattern 4 writes HPF 0, LPF2 3 and AMP 0.
    static constexpr Row kRows[] = {{1, 1, 1, 0, 10}, {1, 3, 1, 0, 10}, {1, 1, 1, -3, 10}, {1, 3, 1, -3, 10}, {0, 0, 3, 0, 0}};
    // The pattern comes from memory: one outside the table writes nothing.
    if (recalling(elements) || rec->value < 0 || rec->value >= std::int32_t(std::size(kRows)))
        return 1;
    const Row &r = kRows[rec->value];
    for (std::uint32_t p : {Sm::kBassManageHPF, Sm::kBassManageHPF2, Sm::kBassManageHPF3})
        setSurrMonitor(elements, p, r.hpf, mask);
    setSurrMonitor(elements, Sm::kBassManageLPF1, r.lpf1, mask);
    setSurrMonitor(elements, Sm::kBassManageLPF2, r.lpf2, mask);
    setSurrMonitor(elements, Sm::kBassManageATT, r.att, mask);
    setSurrMonitor(elements, Sm::kBassManageATT2, r.att, mask);
    setSurrMonitor(elements, Sm::kBassManageAMP, r.amp, mask);
    return 1;
}

// Keeps the bus-solo selection consistent. It acts only with solo on and only for a bus inside the
// in-use count. It returns 0 when the surround mode is outside 0 to 3. The count of buses that are
// on uses stored values, so the bus being written counts with its old state.
std::int32_t MonitorBusOnBKProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    if (recalling(elements))
        return 1;
    const std::int32_t inUse = busesInUse(surroundMode(elements));
    if (inUse < 0)
        return 0;
    const std::uint32_t b = rec->channel;
    if (std::int32_t(b) >= inUse || surrMonitor(elements, Sm::kMonitorBusSolo) == 0)
        return 1;
    std::int32_t on = 0;
    for (std::int32_t i = 0; i < inUse; ++i)
        on += readParam(elements, kSetupSurrMoniBus, std::uint32_t(i), Bus::kMonitorBusOnBK) != 0 ? 1 : 0;
    // Writes the switch on every other bus of all eight, in use or not.
    auto others = [&](std::int32_t v) {
        for (std::uint32_t i = 0; i < kBuses; ++i)
            if (i != b)
                writeParam(elements, kSetupSurrMoniBus, i, Bus::kMonitorBusOnBK, v, mask);
    };
    // When several buses are on, as right after solo is enabled, any write to a bus leaves only
    // that bus on. For example, with six buses on, writing bus 2 turns buses 0, 1 and 3 to 7 off
    // and keeps bus 2 at 1.
    if (on >= 2) {
        others(0);
        rec->value = 1;
    } else if (on == 1) {
        if (rec->value != 0) {
            others(0);
        } else {
            others(1);
            rec->value = 1;
        }
    }
    return 1;
}

// While the oscillator is rotating, a new oscillator bus stops both rotation and the oscillator.
// It also puts the stored bus back into rec->value, so the bus stays as it was.
std::int32_t SpeakerOscBusProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    if (recalling(elements) || surrMonitor(elements, Sm::kSpeakerOscRotOn) == 0)
        return 1;
    setSurrMonitor(elements, Sm::kSpeakerOscRotOn, 0, mask);
    setSurrMonitor(elements, Sm::kSpeakerOscOn, 0, mask);
    rec->value = readParam(elements, rec->element, rec->channel, rec->param);
    return 1;
}

} // namespace

// Switching on any of stereo A, stereo B or LCR clears the other two; switching one off writes
// nothing.
std::int32_t MonitorProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    const std::int32_t v = rec->value;
    switch (rec->param) {
    case Mon::kMonitorStereoA:
    case Mon::kMonitorStereoB:
    case Mon::kMonitorStereoLCR:
        if (v != 0)
            for (std::uint32_t p : {Mon::kMonitorStereoA, Mon::kMonitorStereoB, Mon::kMonitorStereoLCR})
                if (p != rec->param)
                    writeParam(elements, kSetupMonitor, 0, p, 0, mask);
        return 1;
    // L and R may not mix the ranges 1-12 and 13 and up. A choice in one range clears the other
    // side when that side holds a value from the other range. For example, L at 5 with R set to 14
    // clears L to 0. A value of 0 is in neither range and clears nothing.
    case Mon::kMonitorDefineAssignL:
    case Mon::kMonitorDefineAssignR: {
        const std::uint32_t other =
            rec->param == Mon::kMonitorDefineAssignL ? Mon::kMonitorDefineAssignR : Mon::kMonitorDefineAssignL;
        const std::int32_t o = readParam(elements, kSetupMonitor, 0, other);
        const bool low = v >= 1 && v <= 12;
        const bool high = v > 12;
        if ((high && o >= 1 && o <= 12) || (low && o >= 13))
            writeParam(elements, kSetupMonitor, 0, other, 0, mask);
        return 1;
    }
    default:
        return 1;
    }
}

// Spreads one parameter value over every channel of both the monitor-delay and the cue-delay
// elements, the element being written included. An element that is absent, or has no parameter of
// that number, is skipped.
std::int32_t MonCueDelayProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    CMixerMemory *mixer = elements[0]->GetMixer();
    for (std::uint32_t e : {std::uint32_t(kSetupMonitorDelay), std::uint32_t(kSetupCueDelay)}) {
        CElement *el = mixer->GetElement(e);
        if (!el || rec->param >= el->GetNumParams())
            continue;
        for (std::uint32_t ch = 0; ch < el->GetNumChannels(); ++ch)
            writeParam(elements, e, ch, rec->param, rec->value, mask);
    }
    return 1;
}

std::int32_t SetupSurrMonitorProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    const std::int32_t v = rec->value;
    switch (rec->param) {
    case Sm::kMonitorMatrix:
        return MonitorMatrixProc(elements, rec);
    case Sm::kBassManagePattern:
        return BassManageProc(elements, rec, mask);
    // Enabling solo outside a recall switches the in-use buses on and the rest of the eight off.
    // For example, with two buses in use, buses 0 and 1 go on and buses 2 to 7 go off. A mode
    // outside 0 to 3 gives -1, so all eight go off.
    case Sm::kMonitorBusSolo:
        if (v != 0 && !recalling(elements)) {
            const std::int32_t inUse = busesInUse(surroundMode(elements));
            for (std::uint32_t b = 0; b < kBuses; ++b)
                writeParam(elements, kSetupSurrMoniBus, b, Bus::kMonitorBusOnBK, std::int32_t(b) < inUse ? 1 : 0, mask);
        }
        return 1;
    // Switching SPL85 on copies the current surround level into the SPL85 level and sets snap.
    // When that level is 0 it returns 0 and writes nothing. Switching SPL85 off only clears snap.
    case Sm::kSurrMonitorSPL85: {
        if (recalling(elements))
            return 1;
        if (v == 0) {
            setSurrMonitor(elements, Sm::kSnapToSPL85, 0, mask);
            return 1;
        }
        const std::int32_t level = readParam(elements, kSetupMonitor, 0, Mon::kMonitorSurrLevel);
        if (level == 0)
            return 0;
        setSurrMonitor(elements, Sm::kMonitorSurrSPL85Level, level, mask);
        setSurrMonitor(elements, Sm::kSnapToSPL85, 1, mask);
        return 1;
    }
    // With SPL85 on, a new level sets snap exactly when it equals the current surround level, and
    // a level of 0 returns 0.
    case Sm::kMonitorSurrSPL85Level: {
        if (surrMonitor(elements, Sm::kSurrMonitorSPL85) == 0)
            return 1;
        if (v == 0)
            return 0;
        const std::int32_t level = readParam(elements, kSetupMonitor, 0, Mon::kMonitorSurrLevel);
        setSurrMonitor(elements, Sm::kSnapToSPL85, v == level ? 1 : 0, mask);
        return 1;
    }
    // Snap accepts 1 only while SPL85 is on, and 0 only while the two levels differ. Any other
    // value returns 0.
    case Sm::kSnapToSPL85:
        if (v == 1)
            return surrMonitor(elements, Sm::kSurrMonitorSPL85) != 0 ? 1 : 0;
        if (v == 0)
            return readParam(elements, kSetupMonitor, 0, Mon::kMonitorSurrLevel)
                           != surrMonitor(elements, Sm::kMonitorSurrSPL85Level)
                       ? 1
                       : 0;
        return 0;
    case Sm::kSpeakerOscOn:
        if (v == 0 && !recalling(elements) && surrMonitor(elements, Sm::kSpeakerOscRotOn) != 0)
            setSurrMonitor(elements, Sm::kSpeakerOscRotOn, 0, mask);
        return 1;
    // Outside a recall, rotation carries the oscillator switch with it, writing that switch only
    // when it differs.
    case Sm::kSpeakerOscRotOn:
        if (!recalling(elements)) {
            const bool oscOn = surrMonitor(elements, Sm::kSpeakerOscOn) != 0;
            if (v != 0 && !oscOn)
                setSurrMonitor(elements, Sm::kSpeakerOscOn, 1, mask);
            else if (v == 0 && oscOn)
                setSurrMonitor(elements, Sm::kSpeakerOscOn, 0, mask);
        }
        return 1;
    default:
        return 1;
    }
}

std::int32_t SetupSurrMoniBusProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    if (rec->param == Bus::kMonitorBusOnBK)
        return MonitorBusOnBKProc(elements, rec, mask);
    if (rec->param == Bus::kSpeakerOscBus)
        return SpeakerOscBusProc(elements, rec, mask);
    return 1;
}

// Any write to the form copies the stored level 1 into level 2, whatever form is written.
std::int32_t SetupOscSettingProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    namespace O = P_kSetupOscSetting;
    if (rec->param == O::kOscSettingForm)
        writeParam(elements, kSetupOscSetting, 0, O::kOscSettingLevel2,
                   readParam(elements, kSetupOscSetting, 0, O::kOscSettingLevel1), mask);
    return 1;
}

std::int32_t SetupTalkbackProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    if (rec->param == P_kSetupTalkback::kTalkbackNeverLatch)
        writeParam(elements, kSetupTalkback, 0, P_kSetupTalkback::kTalkbackOn, 0, mask);
    return 1;
}

// Channel 0 is the summary of dimmer channels 1 to 4. Turning any of them on sets channel 0.
// Turning one off clears channel 0 only when none of the other three is stored on; the written
// channel is skipped because its stored value is still the old one.
std::int32_t TalkbackDimmerProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    namespace D = P_kSetupTalkbackDimmer;
    if (rec->channel < 1 || rec->channel > 4)
        return 1;
    if (rec->value != 0) {
        writeParam(elements, kSetupTalkbackDimmer, 0, D::kTalkbackDimmerOn, 1, mask);
        return 1;
    }
    for (std::uint32_t ch = 1; ch <= 4; ++ch)
        if (ch != rec->channel && readParam(elements, kSetupTalkbackDimmer, ch, D::kTalkbackDimmerOn) != 0)
            return 1;
    writeParam(elements, kSetupTalkbackDimmer, 0, D::kTalkbackDimmerOn, 0, mask);
    return 1;
}

// Mirrors peak hold into the key-select backup and fast fall into channel 22 of the preference
// element.
std::int32_t SetupMeterProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    namespace M = P_kSetupMeterSetup;
    if (rec->param == M::kMeterSetupPeakHold)
        writeParam(elements, kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectPeakHold, rec->value, mask);
    else if (rec->param == M::kMeterSetupFastFall)
        writeParam(elements, kSetupPreference, 22, P_kSetupPreference::kPreference, rec->value, mask);
    return 1;
}

} // namespace NS_Procs
