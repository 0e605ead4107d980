// Related procedures of GPI outputs, fader starts and user keys, recall-safe counts and tracking-recall references.
#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/procs_initial.h"
#include "console/procs/relatedjobs_p.h"
#include "console/procs/relatedprocs.h"

#include <initializer_list>

namespace NS_Procs {

using namespace NS_LibMap;

namespace {

namespace Gpi = P_kSetupGPIOutput;
namespace Fs = P_kSetupFaderStart;
namespace Ud = P_kSetupUserDefine;

// GPI output numbers are stored 1-based in fader-start parameters, and key numbers are stored
// 1-based in kGPIUdefKey (0 means none); ExcludeTriggerProc turns both into 0-based indices.
constexpr std::uint32_t kGpiOutputs = 12;
constexpr std::uint32_t kFaderStarts = 56;
constexpr std::uint32_t kUserKeys = 100;
// Values of kUdefFunc: kFuncGpi makes a user key drive a GPI output, and kFuncGrab is the grab
// function checked by SetupUserDefineProc.
constexpr std::int32_t kFuncGpi = 27;
constexpr std::int32_t kFuncGrab = 19;

// Accessors of the three tables; the setters write raw with the change's mask and report whether
// the value changed.
struct Tables
{
    CElement **elements;
    std::uint32_t mask;
    // Set when a write to an item other than the triggering one returns 0; ExcludeTriggerProc then
    // calls RelatedChangeCallback.
    bool changedOther = false;

    std::int32_t gpi(std::uint32_t p, std::uint32_t ch) const { return readParam(elements, kSetupGPIOutput, ch, p); }
    std::int32_t fs(std::uint32_t p, std::uint32_t ch) const { return readParam(elements, kSetupFaderStart, ch, p); }
    std::int32_t udef(std::uint32_t p, std::uint32_t ch) const { return readParam(elements, kSetupUserDefine, ch, p); }
    // Pass other = false when rewriting the triggering item's own values, so those writes do not
    // raise changedOther.
    void setGpi(std::uint32_t p, std::uint32_t ch, std::int32_t v, bool other = true) { set(kSetupGPIOutput, p, ch, v, other); }
    void setFs(std::uint32_t p, std::uint32_t ch, std::int32_t v, bool other = true) { set(kSetupFaderStart, p, ch, v, other); }
    void setUdef(std::uint32_t p, std::uint32_t ch, std::int32_t v, bool other = true) { set(kSetupUserDefine, p, ch, v, other); }

    void set(std::uint32_t e, std::uint32_t p, std::uint32_t ch, std::int32_t v, bool other)
    {
        if (writeParam(elements, e, ch, p, v, mask) == 0 && other)
            changedOther = true;
    }
    // A fader start of type 1 loses the given GPI output numbers; with neither left it falls back to type 0.
    void dropFromFaderStarts(std::initializer_list<std::int32_t> outputs)
    {
        // Output 0 is skipped, so an empty parameter never matches. With p1=3 and p2=5, dropping
        // {3} leaves type 1 with p2=5; dropping {5} afterward returns the start to type 0.
        for (std::uint32_t c = 0; c < kFaderStarts; ++c) {
            if (fs(Fs::kFaderStartType, c) != 1)
                continue;
            for (std::uint32_t p : {Fs::kFaderStartParam1, Fs::kFaderStartParam2})
                for (std::int32_t o : outputs)
                    if (o != 0 && fs(p, c) == o)
                        setFs(p, c, 0);
            if (fs(Fs::kFaderStartParam1, c) == 0 && fs(Fs::kFaderStartParam2, c) == 0)
                setFs(Fs::kFaderStartType, c, 0);
        }
    }
    void clearGpiFader(std::uint32_t k)
    {
        setGpi(Gpi::kGPIFaderMode, k, 0);
        setGpi(Gpi::kGPIFaderCh, k, 0);
    }
    void clearGpiKey(std::uint32_t k)
    {
        setGpi(Gpi::kGPIUdefKey, k, 0);
        setGpi(Gpi::kGPIUdefMode, k, 0);
    }
    void clearKey(std::uint32_t u)
    {
        for (std::uint32_t p : {Ud::kUdefFunc, Ud::kUdefParam1, Ud::kUdefParam2})
            setUdef(p, u, 0);
    }
};

// n is a 0-based output and v its 1-based number. m is 1 for param1, 2 for param2 and 3 for both,
// and f is the fader-start channel.
void GpiOutFaderProc(Tables &t, std::uint32_t n)
{
    const std::int32_t v = std::int32_t(n + 1);
    const std::int32_t m = t.gpi(Gpi::kGPIFaderMode, n);
    const std::int32_t f = t.gpi(Gpi::kGPIFaderCh, n);
    // v is removed from every fader start first, so the output is never listed twice.
    t.dropFromFaderStarts({v});
    if (m != 0 && f >= 0 && std::uint32_t(f) < kFaderStarts) {
        // Output n itself matches (same fader and mode) and is cleared here too, which is why its
        // saved m and f are written back at the end. Mode 3 clears all other outputs on the fader;
        // a mode-3 output meeting mode 1 is cut to mode 2, and meeting mode 2 is cut to mode 1.
        for (std::uint32_t k = 0; k < kGpiOutputs; ++k) {
            const std::int32_t km = t.gpi(Gpi::kGPIFaderMode, k);
            if (t.gpi(Gpi::kGPIFaderCh, k) != f || km == 0)
                continue;
            if (m == 3 || km == m)
                t.clearGpiFader(k);
            else if (km == 3)
                t.setGpi(Gpi::kGPIFaderMode, k, m == 1 ? 2 : 1);
        }
        if (m == 3)
            t.changedOther = true;
        const std::uint32_t fc = std::uint32_t(f);
        // Example: output 4 (n=3) in mode 1 on fader 10 gives fader start 10 type 1 with param1 =
        // 4.
        t.setFs(Fs::kFaderStartType, fc, 1);
        if (m == 1 || m == 3)
            t.setFs(Fs::kFaderStartParam1, fc, v);
        if (m == 2 || m == 3)
            t.setFs(Fs::kFaderStartParam2, fc, v);
    }
    t.setGpi(Gpi::kGPIFaderMode, n, m, false);
    t.setGpi(Gpi::kGPIFaderCh, n, f, false);
}

void FaderStartProc(Tables &t, std::uint32_t c)
{
    const std::int32_t type = t.fs(Fs::kFaderStartType, c);
    const std::int32_t p1 = t.fs(Fs::kFaderStartParam1, c);
    const std::int32_t p2 = t.fs(Fs::kFaderStartParam2, c);
    // Every GPI output pointing at fader c is unlinked before the fader start's outputs are linked
    // again.
    for (std::uint32_t k = 0; k < kGpiOutputs; ++k)
        if (t.gpi(Gpi::kGPIFaderCh, k) == std::int32_t(c) && t.gpi(Gpi::kGPIFaderMode, k) != 0)
            t.clearGpiFader(k);
    std::int32_t newType = type;
    if (type == 1 && (p1 != 0 || p2 != 0)) {
        // This also clears c's own parameters when they match, so the values read above are
        // written back at the end.
        t.dropFromFaderStarts({p1, p2});
        auto output = [&](std::int32_t p, std::int32_t mode) {
            // Output numbers outside 1 to 12 are ignored, but they still stay in the fader start.
            if (p < 1 || std::uint32_t(p) > kGpiOutputs)
                return;
            const std::uint32_t k = std::uint32_t(p - 1);
            t.clearGpiFader(k);
            t.setGpi(Gpi::kGPIFaderMode, k, mode);
            t.setGpi(Gpi::kGPIFaderCh, k, std::int32_t(c));
        };
        // The same output in both parameters becomes one output in mode 3; for example, p1=p2=2 on
        // fader 5 gives output index 1 in mode 3 on channel 5.
        if (p1 != 0 && p1 == p2) {
            output(p1, 3);
        } else {
            output(p1, 1);
            output(p2, 2);
        }
    } else if (type == 1) {
        newType = 0;
    }
    t.setFs(Fs::kFaderStartType, c, newType, false);
    t.setFs(Fs::kFaderStartParam1, c, p1, false);
    t.setFs(Fs::kFaderStartParam2, c, p2, false);
}

void UserDefineProc(Tables &t, std::uint32_t u)
{
    const std::int32_t func = t.udef(Ud::kUdefFunc, u);
    const std::int32_t p1 = t.udef(Ud::kUdefParam1, u);
    const std::int32_t p2 = t.udef(Ud::kUdefParam2, u);
    const std::int32_t key = std::int32_t(u + 1);
    // Every GPI output that names this key is unlinked before the key's own function is applied.
    for (std::uint32_t k = 0; k < kGpiOutputs; ++k)
        if (t.gpi(Gpi::kGPIUdefKey, k) == key)
            t.clearGpiKey(k);
    // For a GPI key, p1 is a 0-based output index and p2 the output's mode; any other key claiming
    // the same output is cleared.
    if (func == kFuncGpi && p1 >= 0 && std::uint32_t(p1) < kGpiOutputs) {
        for (std::uint32_t other = 0; other < kUserKeys; ++other)
            if (other != u && t.udef(Ud::kUdefFunc, other) == kFuncGpi && t.udef(Ud::kUdefParam1, other) == p1)
                t.clearKey(other);
        t.setGpi(Gpi::kGPIUdefKey, std::uint32_t(p1), key);
        t.setGpi(Gpi::kGPIUdefMode, std::uint32_t(p1), p2);
    }
    t.setUdef(Ud::kUdefFunc, u, func, false);
    t.setUdef(Ud::kUdefParam1, u, p1, false);
    t.setUdef(Ud::kUdefParam2, u, p2, false);
}

void GpiOutUdefProc(Tables &t, std::uint32_t n)
{
    const std::int32_t k = t.gpi(Gpi::kGPIUdefKey, n);
    const std::int32_t mode = t.gpi(Gpi::kGPIUdefMode, n);
    // This is the reverse of UserDefineProc. Every key pointing at output n is cleared, then key k
    // is claimed and any other output holding k is unlinked.
    for (std::uint32_t u = 0; u < kUserKeys; ++u)
        if (t.udef(Ud::kUdefFunc, u) == kFuncGpi && t.udef(Ud::kUdefParam1, u) == std::int32_t(n))
            t.clearKey(u);
    if (k >= 1 && std::uint32_t(k) <= kUserKeys) {
        for (std::uint32_t o = 0; o < kGpiOutputs; ++o)
            if (o != n && t.gpi(Gpi::kGPIUdefKey, o) == k)
                t.clearGpiKey(o);
        const std::uint32_t u = std::uint32_t(k - 1);
        t.setUdef(Ud::kUdefFunc, u, kFuncGpi);
        t.setUdef(Ud::kUdefParam1, u, std::int32_t(n));
        t.setUdef(Ud::kUdefParam2, u, mode);
    }
    t.setGpi(Gpi::kGPIUdefKey, n, k, false);
    t.setGpi(Gpi::kGPIUdefMode, n, mode, false);
}

// The surround grab channel a grab key covers.
std::int32_t grabChannel(CElement **elements, std::int32_t param2)
{
    // param2 1 selects grab channel 0 and 2 selects channel 1; any other value follows the low bit
    // of kKeySelectIn.
    if (param2 == 1)
        return 0;
    if (param2 == 2)
        return 1;
    return readParam(elements, kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectIn) & 1;
}

// Recall-safe kinds: the count parameter and the mode bit → count channel table.
struct SafeKind
{
    std::uint32_t pair;
    std::uint32_t countParam;
    bool output;
};

// Pairs of mode bit and count channel; for example, input bit 0x80 counts on channel 9 and output
// bit 0x2 on channel 3.
constexpr std::uint32_t kInputBits[][2] = {{0x1, 1}, {0x2, 2}, {0x4, 3}, {0x8, 4}, {0x10, 5}, {0x20, 6}, {0x40, 7}, {0x80, 9}};
constexpr std::uint32_t kOutputBits[][2] = {{0x1, 1}, {0x2, 3}, {0x4, 5}, {0x8, 6}, {0x10, 7}, {0x20, 8}, {0x40, 9}};

void addCount(CElement **elements, std::uint32_t countElement, std::uint32_t ch, std::uint32_t param, std::int32_t delta,
              std::uint32_t mask)
{
    // Read, add and write with no clamping; a count can go below zero if decrements outnumber
    // increments.
    writeParam(elements, countElement, ch, param, readParam(elements, countElement, ch, param) + delta, mask);
}

void RecallSafeProcCommon(CElement **elements, const ElemParamRec *rec, std::int32_t weight, std::uint32_t countElement,
                          const SafeKind &k)
{
    namespace R = P_kSceneRecallSafeIn;
    // Switching recall-safe on or off moves channel 0 of the count by weight; counts are written
    // with kAllConsumers whatever the change's mask is.
    if (rec->param == R::kRecallSafeOn) {
        addCount(elements, countElement, 0, k.countParam, rec->value != 0 ? weight : -weight, NS_Engine::kAllConsumers);
        return;
    }
    if (rec->param != R::kRecallSafeMode)
        return;
    // The old mode is read from the element, so this must run before the change is written. Only
    // bits that differ are counted: input 0x1 → 0x5 with weight 2 adds 2 to channel 3.
    const std::uint32_t old = std::uint32_t(readParam(elements, rec->element, rec->channel, rec->param));
    const std::uint32_t now = std::uint32_t(rec->value);
    auto walk = [&](const auto &table) {
        for (const auto &bit : table)
            if ((old ^ now) & bit[0])
                addCount(elements, countElement, bit[1], k.countParam, (now & bit[0]) ? weight : -weight,
                         NS_Engine::kAllConsumers);
    };
    if (k.output)
        walk(kOutputBits);
    else
        walk(kInputBits);
}

std::int32_t recallSafe(CElement **elements, ElemParamRec *rec, std::uint32_t mask, std::uint32_t countElement,
                        const SafeKind &k)
{
    namespace R = P_kSceneRecallSafeIn;
    if (rec->param == R::kRecallSafeMode) {
        const std::uint32_t old = std::uint32_t(readParam(elements, rec->element, rec->channel, rec->param));
        std::uint32_t v = std::uint32_t(rec->value);
        // Bit 0 and the other bits exclude each other (outputs may also keep 0x40). Input old 0x1,
        // new 0x3 gives 0x2; old 0x2, new 0x3 gives 0x1. rec->value is updated so later steps use
        // the normalized mode.
        const std::uint32_t extra = v & ~(k.output ? 0x41u : 0x1u);
        if ((v & 1u) && extra)
            v = (old & 1u) ? v & ~1u : (k.output ? v & 0x41u : 1u);
        rec->value = std::int32_t(v);
    }
    // A channel counts twice when PairJob returns true, so that both channels of a pair are
    // counted at once.
    const std::int32_t weight = PairJob(elements, rec, mask, k.pair, 0) ? 2 : 1;
    RecallSafeProcCommon(elements, rec, weight, countElement, k);
    return 1;
}

const SafeKind *outputKind(std::uint32_t element)
{
    // Outputs count on parameter 1 and inputs on parameter 0; scene and setup elements share these
    // kinds.
    static constexpr SafeKind kMix{kMixPair, 1, true}, kMatrix{kMatrixPair, 1, true}, kStereo{kStereoPair, 1, true};
    switch (element) {
    case kSceneRecallSafeMix:
    case kSetupRecallSafeMix: return &kMix;
    case kSceneRecallSafeMatrix:
    case kSetupRecallSafeMatrix: return &kMatrix;
    case kSceneRecallSafeStereo:
    case kSetupRecallSafeStereo: return &kStereo;
    default: return nullptr;
    }
}

constexpr SafeKind kInputSafe{kInputPair, 0, false};

} // namespace

std::int32_t ExcludeTriggerProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // rec->value is a 1-based item number, and rec->channel selects the table: 0 GPI fader, 1 GPI
    // key, 2 fader start, 3 user key; numbers out of range do nothing.
    const std::int32_t v = rec->value;
    Tables t{elements, mask};
    if (v > 0) {
        const std::uint32_t item = std::uint32_t(v - 1);
        switch (rec->channel) {
        case 0:
            if (item < kGpiOutputs)
                GpiOutFaderProc(t, item);
            break;
        case 1:
            if (item < kGpiOutputs)
                GpiOutUdefProc(t, item);
            break;
        case 2:
            if (item < kFaderStarts)
                FaderStartProc(t, item);
            break;
        case 3:
            if (item < kUserKeys)
                UserDefineProc(t, item);
            break;
        default:
            break;
        }
        if (t.changedOther)
            RelatedChangeCallback(elements, rec, mask);
    }
    // The trigger value is reset to 0 in every case, including values of 0 or less.
    rec->value = 0;
    return 1;
}

std::int32_t GPIInProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    // A new GPI input function resets its parameter to 0.
    if (rec->param == P_kSetupGPIInput::kGPIFunc)
        writeParam(elements, kSetupGPIInput, rec->channel, P_kSetupGPIInput::kGPIParam, 0, mask);
    return 1;
}

std::int32_t SetupUserDefineProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    const std::uint32_t u = rec->channel;
    // Only keys whose current function is grab are handled; the values read here are the ones
    // before the change.
    if (readParam(elements, kSetupUserDefine, u, Ud::kUdefFunc) != kFuncGrab)
        return 1;
    const std::int32_t oldGrab = grabChannel(elements, readParam(elements, kSetupUserDefine, u, Ud::kUdefParam2));
    bool leaves = false;
    // The key gives up its grab channel when its function moves away from grab or its param2 maps
    // to another channel; for example, param2 1 → 2 moves it from channel 0 to channel 1.
    if (rec->param == Ud::kUdefFunc)
        leaves = rec->value != kFuncGrab;
    else if (rec->param == Ud::kUdefParam2)
        leaves = grabChannel(elements, rec->value) != oldGrab;
    if (!leaves)
        return 1;
    // If another grab key still covers the old channel, the surround grab state is left as it is.
    for (std::uint32_t k = 0; k < kUserKeys; ++k)
        if (k != u && readParam(elements, kSetupUserDefine, k, Ud::kUdefFunc) == kFuncGrab
            && grabChannel(elements, readParam(elements, kSetupUserDefine, k, Ud::kUdefParam2)) == oldGrab)
            return 1;
    // Otherwise a grab state of 2 on the old channel drops to 1.
    if (readParam(elements, kBackupSurrParam, std::uint32_t(oldGrab), P_kBackupSurrParam::kGrab) == 2)
        writeParam(elements, kBackupSurrParam, std::uint32_t(oldGrab), P_kBackupSurrParam::kGrab, 1, mask);
    return 1;
}

std::int32_t UserDefineBankProc(CElement **, ElemParamRec *, std::uint32_t) { return 1; }

std::int32_t RecallSafeInProc(CElement **e, ElemParamRec *r, std::uint32_t m)
{
    return recallSafe(e, r, m, kBackupNumSelectiveRecall, kInputSafe);
}

std::int32_t SetupRecallSafeInProc(CElement **e, ElemParamRec *r, std::uint32_t m)
{
    return recallSafe(e, r, m, kBackupNumRecallSafe, kInputSafe);
}

std::int32_t RecallSafeOutProc(CElement **e, ElemParamRec *r, std::uint32_t m)
{
    const SafeKind *k = outputKind(r->element);
    return k ? recallSafe(e, r, m, kBackupNumSelectiveRecall, *k) : 1;
}

std::int32_t SetupRecallSafeOutProc(CElement **e, ElemParamRec *r, std::uint32_t m)
{
    const SafeKind *k = outputKind(r->element);
    return k ? recallSafe(e, r, m, kBackupNumRecallSafe, *k) : 1;
}

std::int32_t SetupRecallSafeHAProc(CElement **elements, ElemParamRec *rec, std::uint32_t)
{
    // Channel 10 of kBackupNumRecallSafe holds the head-amp count; the change's mask is not used.
    constexpr std::uint32_t kHeadAmpCount = 10;
    addCount(elements, kBackupNumRecallSafe, kHeadAmpCount, P_kBackupNumRecallSafe::kActiveNumInput,
             rec->value != 0 ? 1 : -1, NS_Engine::kAllConsumers);
    return 1;
}

std::int32_t RecallSafeMasterProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    namespace R = P_kSceneRecallSafeMaster;
    // Only the mode parameter acts, and any nonzero value counts as on.
    if (rec->param != R::kRecallSafeMode)
        return 1;
    const std::int32_t on = rec->value != 0 ? 1 : 0;
    CMixerMemory *mixer = elements[0]->GetMixer();
    // Every channel of the four scene recall-safe elements gets the on flag and mode 1, using the
    // input element's parameter numbers for all four.
    for (std::uint32_t e : {std::uint32_t(kSceneRecallSafeIn), std::uint32_t(kSceneRecallSafeMix),
                            std::uint32_t(kSceneRecallSafeMatrix), std::uint32_t(kSceneRecallSafeStereo)}) {
        CElement *el = mixer->GetElement(e);
        for (std::uint32_t ch = 0; el && ch < el->GetNumChannels(); ++ch) {
            writeParam(elements, e, ch, P_kSceneRecallSafeIn::kRecallSafeOn, on, mask);
            writeParam(elements, e, ch, P_kSceneRecallSafeIn::kRecallSafeMode, 1, mask);
        }
    }
    // This covers every element number from kSceneRecallSafeEffect through
    // kSceneRecallSafeMIDIRemote, setting parameter 0; counts are then rebuilt by
    // SelectiveRecallInitialProc.
    for (std::uint32_t e = kSceneRecallSafeEffect; e <= kSceneRecallSafeMIDIRemote; ++e) {
        CElement *el = mixer->GetElement(e);
        for (std::uint32_t ch = 0; el && ch < el->GetNumChannels(); ++ch)
            writeParam(elements, e, ch, 0, on, mask);
    }
    SelectiveRecallInitialProc(elements);
    return 1;
}

std::int32_t TrackingRecallProc(CElement **elements, ElemParamRec *rec, std::uint32_t mask)
{
    namespace T = P_kSetupTrackingRecallIn;
    struct Kind
    {
        std::uint32_t tracking, pair, fader, reference;
    };
    static constexpr Kind kKinds[] = {
        {kSetupTrackingRecallIn, kInputPair, kInputFader, kBackupTrackingInputFader},
        {kSetupTrackingRecallMix, kMixPair, kMixFader, kBackupTrackingMixFader},
        {kSetupTrackingRecallMatrix, kMatrixPair, kMatrixFader, kBackupTrackingMatrixFader},
        {kSetupTrackingRecallStereo, kStereoPair, kStereoFader, kBackupTrackingStereoFader},
        {kSetupTrackingRecallDCA, 0, kDCAFader, kBackupTrackingDCAFader}};
    const Kind *k = nullptr;
    for (const Kind &kind : kKinds)
        if (kind.tracking == rec->element)
            k = &kind;
    // Unlike the other procedures here, an element outside the table returns 0.
    if (!k)
        return 0;
    const std::uint32_t c = rec->channel;
    // Switching tracking on stores the fader's parameter 0 as the reference for the channel and,
    // when paired, for its partner (4 and 5). Offsets are zeroed unless the offset lock is set.
    if (rec->param == T::kTrackingOn && rec->value != 0) {
        const bool paired = k->pair != 0 && readParam(elements, k->pair, c, 0) != 0;
        const bool locked =
            readParam(elements, kSetupTrackingRecallMaster, 0, P_kSetupTrackingRecallMaster::kTrackingOffsetLock) != 0;
        for (std::uint32_t ch : {c, c ^ 1u}) {
            if (ch != c && !paired)
                continue;
            if (!locked)
                writeParam(elements, rec->element, ch, T::kTrackingOffset, 0, mask);
            writeParam(elements, k->reference, ch, 0, readParam(elements, k->fader, ch, 0), mask);
        }
    }
    // The pair job runs for every parameter change of kinds with pairs; DCA has none.
    if (k->pair != 0)
        PairJob(elements, rec, mask, k->pair, 0);
    return 1;
}

} // namespace NS_Procs
