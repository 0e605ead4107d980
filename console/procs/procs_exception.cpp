// The exception procedures of the parameter procedure table.
#include "console/procs/procs_exception.h"

#include "console/engine/ccollectionbase.h"
#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/libraryitemlists.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/faderlaw.h"
#include "console/procs/relatedjobs_p.h"

namespace NS_Procs {

using namespace NS_LibMap;
using NS_Engine::kDone;
using NS_Engine::kNotAvailable;
using NS_Engine::kOutOfRange;
using NS_Engine::kUnchanged;

namespace {

namespace Lock = P_kBackupOperationLock;


// The value held at the record's address before this change.
std::int32_t StoredOf(CElement **e, const ElemParamRec *r)
{
    return readParam(e, r->element, r->channel, r->param);
}

// Stored scene data are being applied: the scene library sets current data or recalls.
bool SceneApplying(CElement **e)
{
    // A missing scene library counts as not applying, so the locks are then enforced.
    CLibraryBase *lib = e[0]->GetLibrary(NS_LibraryStore::kLibScene);
    return lib && (lib->SettingCurrentData() || lib->GetLibRecalling(nullptr));
}

// Stored setup data are being applied: collection 0 sets current data.
bool SetupApplying(CElement **e)
{
    CCollectionBase *c = e[0]->GetCollection(0);
    return c && c->SettingCurrentData();
}

// -18 when the operation lock is in force and `lockParam` of it is on.
std::int32_t LockTest(CElement **e, std::uint32_t lockParam)
{
    // Refuses only when both the master kParameterLock and the specific lock are 1, both read with
    // kPreviewCurrent.
    CElement *lock = e[kBackupOperationLock];
    return lock->GetIndParamCore(0, Lock::kParameterLock, kPreviewCurrent) == 1 &&
                   lock->GetIndParamCore(0, lockParam, kPreviewCurrent) == 1
               ? NS_Engine::kProcRefusedEvent
               : kDone;
}

std::int32_t SceneLock(CElement **e, std::uint32_t lockParam)
{
    // Stored scene data being applied bypasses the lock entirely.
    return SceneApplying(e) ? kDone : LockTest(e, lockParam);
}

std::int32_t SetupLock(CElement **e, std::uint32_t lockParam)
{
    // Stored setup data being applied bypasses the lock entirely.
    return SetupApplying(e) ? kDone : LockTest(e, lockParam);
}

std::int32_t StepStored(CElement **e, ElemParamRec *r, std::int32_t k)
{
    // The requested value is moved away from the stored value onto the grid of steps k that starts
    // at the stored value.
    r->value = StepFrom(StoredOf(e, r), r->value, k);
    return kDone;
}

// The head-amp library is recalling an entry other than 0.
bool HeadAmpRecalling(CElement **e)
{
    CLibraryBase *lib = e[0]->GetLibrary(NS_LibraryStore::kLibHA);
    std::uint16_t word = 0;
    // The library reports the recalled entry in word; recalling entry 0 does not count.
    return lib && lib->GetLibRecalling(&word) && word != 0;
}

std::int32_t DescriptorDefaultOnly(CElement **e, const ElemParamRec *r, std::int32_t refusal)
{
    // Only the element's default for the parameter is accepted.
    return r->value == e[r->element]->GetIndParamDefault(r->param) ? kDone : refusal;
}

// Cue switches: refused while fader-cue release is on and the fader or its backup is up.
std::int32_t CueTest(CElement **e, const ElemParamRec *r, std::uint32_t fader, std::uint32_t backup)
{
    // With fader-cue release off, every cue change passes.
    if (readParam(e, kSetupCue, 0, P_kSetupCue::kFaderCueRelease) == 0)
        return kDone;
    const std::uint32_t ch = r->channel;
    // A fader counts as up when its current parameter 0 is above 0. A channel outside an element's
    // count is ignored for that element.
    const bool up = (ch < e[fader]->GetNumChannels() && e[fader]->GetIndCurrentParam(ch, 0, false) > 0) ||
                    (ch < e[backup]->GetNumChannels() && e[backup]->GetIndCurrentParam(ch, 0, false) > 0);
    return up ? kNotAvailable : kDone;
}

// The input-side/output-side source selectors.
struct SourcePair
{
    std::uint32_t in, out;
    std::int32_t lo, hi;           // the input side's code range
    std::int32_t guardLo, guardHi; // codes an output-side change may not touch while previewing
    // True selects a fixed split at 56/57 instead of the lo/hi range.
    bool geq;
};

// The D2tr and slot-out selectors share the same code ranges.
constexpr SourcePair kD2trPair{kPatchInD2trSrc, kPatchOutD2trSrc, 37, 148, 185, 192, false};
constexpr SourcePair kSlotOutPair{kPatchInSlotOutSrc, kPatchOutSlotOutSrc, 37, 148, 185, 192, false};
constexpr SourcePair kEffectPair{kPatchInEffectSrc, kPatchOutEffectSrc, 25, 80, 117, 119, false};
constexpr SourcePair kGEQPair{kPatchInGEQSrc, kPatchOutGEQSrc, 1, 56, 93, 95, true};

std::int32_t SourceSelector(CElement **e, ElemParamRec *r, std::uint32_t mask, const SourcePair &pair, bool inSide)
{
    const std::int32_t v = r->value;
    const std::uint32_t partner = inSide ? pair.out : pair.in;
    const std::int32_t own = StoredOf(e, r);
    // Only an output-side change in preview is guarded, and either the new code or the stored code
    // falling in the guard range refuses it.
    if (!inSide && e[0]->IsPreviewState()) {
        auto guarded = [&](std::int32_t x) { return x >= pair.guardLo && x <= pair.guardHi; };
        if (guarded(v) || guarded(own))
            return kNotAvailable;
    }
    // When this side holds 0, the partner's stored code stands for the routing being replaced.
    const std::int32_t old = own != 0 ? own : readParam(e, partner, r->channel, r->param);
    auto inRange = [&](std::int32_t x) { return x >= pair.lo && x <= pair.hi; };
    bool inLock, outLock;
    if (pair.geq) {
        // For the GEQ pair, a new value of 0 also counts as input-side here, so clearing tests the
        // in-patch lock.
        inLock = (old >= 1 && old <= 56) || (v >= 0 && v <= 56);
        outLock = old >= 57 || v >= 57;
    } else {
        // Old and new codes can fall on different sides, so both locks may be tested.
        inLock = inRange(old) || inRange(v);
        outLock = (old != 0 && !inRange(old)) || (v != 0 && !inRange(v));
    }
    if (inLock)
        if (const std::int32_t l = SceneLock(e, Lock::kLockInPatch); l != kDone)
            return l;
    if (outLock)
        if (const std::int32_t l = SceneLock(e, Lock::kLockOutPatch); l != kDone)
            return l;
    // 0 belongs to both sides, so clearing is always stored on the side written.
    const bool inSideValue = v == 0 || inRange(v);
    const bool outSideValue = v == 0 || !inRange(v);
    if (inSide ? inSideValue : outSideValue)
        return kDone;
    // The code belongs to the partner: clear this side, store the code there.
    e[r->element]->DoRelatedProc(r->element, r->channel, r->param, 0, mask);
    e[0]->SetRelatedParam(r->element, r->channel, r->param, 0, mask);
    // Redirecting the record makes the engine store the code in the partner. For example, with the
    // effect pair, writing 100 on the input side clears the input side and stores 100 on
    // kPatchOutEffectSrc.
    r->element = partner;
    return kDone;
}

// Forwards the change to the side the stored code names; the forwarded set made the change.
std::int32_t Forward(CElement **e, ElemParamRec *r, std::uint32_t mask, bool effect)
{
    const std::int32_t s = StoredOf(e, r);
    // The side is chosen by the stored code, not the new one. For the effect pair, 0 or 25-80
    // means the input side; for GEQ, anything below 57 does.
    const bool inSide = effect ? (s == 0 || (s >= 25 && s <= 80)) : s < 57;
    const std::uint32_t target = effect ? (inSide ? kPatchInEffectSrc : kPatchOutEffectSrc)
                                        : (inSide ? kPatchInGEQSrc : kPatchOutGEQSrc);
    const std::int32_t res = e[target]->SetIndParamAndDirty(r->channel, r->param, r->value, mask, kPreviewAutomatic);
    // A successful forwarded write becomes kProcWritten; any other result is passed through
    // unchanged.
    return res == kDone ? NS_Engine::kProcWritten : res;
}

std::int32_t CompPairGuard(CElement **e, const ElemParamRec *r, std::uint32_t pairElement)
{
    // Only clearing (0) is refused, and only while the channel's pair flag is set. Channels beyond
    // the pair element's count are not guarded.
    if (r->value == 0 && r->channel < e[pairElement]->GetNumChannels() && readParam(e, pairElement, r->channel, 0) != 0)
        return kNotAvailable;
    return kDone;
}

} // namespace

std::int32_t StepFrom(std::int32_t s, std::int32_t v, std::int32_t k)
{
    // A non-positive step, or a value equal to the stored one, is returned unchanged.
    if (k <= 0 || v == s)
        return v;
    const std::int64_t d = std::int64_t(v) - s;
    // The difference is taken in 64 bits, and the count of steps is rounded up. For example,
    // stored 0, requested 7 and step 5 give 10; requested -3 gives -5.
    const std::int64_t n = d > 0 ? (d + k - 1) / k : (-d + k - 1) / k;
    return std::int32_t(d > 0 ? s + n * k : s - n * k);
}

std::int32_t XR412ExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t)
{
    // Channel 8 may only hold its default.
    if (r->channel == 8)
        return DescriptorDefaultOnly(e, r, kNotAvailable);
    if (!HeadAmpRecalling(e))
        return kDone;
    // During a head-amp recall, a channel whose port in kXR412Setup differs from kSetupXR412
    // reports kUnchanged.
    return readParam(e, kXR412Setup, r->channel, P_kXR412Setup::kXR412Port) !=
                   readParam(e, kSetupXR412, r->channel, P_kSetupXR412::kXR412Port)
               ? kUnchanged
               : kDone;
}

std::int32_t XR412GainExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t mask)
{
    if (const std::int32_t res = XR412ExceptionProc(e, r, mask); res != kDone)
        return res;
    // Only units of type 2 are stepped.
    if (readParam(e, kSetupXR412Type, r->channel, P_kSetupXR412Type::kXR412Type) != 2)
        return kDone;
    // A recalled gain is delivered as stored: the head-amp post-recall rounds it up to the unit's
    // 6 dB steps inside the gain range (flooring it here as well would make 40 recall as 36).
    if (HeadAmpRecalling(e))
        return kDone;
    // Outside a recall, the value moves in 6 dB steps from the stored value: stored 30 and
    // requested 32 give 36.
    return StepStored(e, r, 6);
}

std::int32_t XR412HostIDExceptionProc(CElement **, ElemParamRec *, std::uint32_t) { return kDone; }

// Backup fader writes are retargeted to the matching live fader. Any other element is refused as
// out of range.
std::int32_t BackupFaderExceptionProc(CElement **, ElemParamRec *r, std::uint32_t)
{
    switch (r->element) {
    case kBackupInputFader: r->element = kInputFader; break;
    case kBackupMixFader: r->element = kMixFader; break;
    case kBackupMatrixFader: r->element = kMatrixFader; break;
    case kBackupStereoFader: r->element = kStereoFader; break;
    case kBackupDCAFader: r->element = kDCAFader; break;
    default: return kOutOfRange;
    }
    return kDone;
}

std::int32_t BackupPanExceptionProc(CElement **, ElemParamRec *r, std::uint32_t)
{
    // The element is retargeted; channel and parameter are kept.
    r->element = kInputPan;
    return kDone;
}

std::int32_t BalanceExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t)
{
    if (r->value == 0)
        return kDone;
    // Any element other than mix or matrix balance is checked against the stereo pair.
    const std::uint32_t pair = r->element == kMixBalance ? kMixPair
                               : r->element == kMatrixBalance ? kMatrixPair
                                                               : kStereoPair;
    // A non-zero balance needs the channel's pair flag set.
    return r->channel < e[pair]->GetNumChannels() && readParam(e, pair, r->channel, 0) != 0 ? kDone : kOutOfRange;
}

// Each cue element is tested against its own fader and that fader's backup.
std::int32_t CueDCAExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t) { return CueTest(e, r, kDCAFader, kBackupDCAFader); }
std::int32_t CueInputExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t) { return CueTest(e, r, kInputFader, kBackupInputFader); }
std::int32_t CueMatrixExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t) { return CueTest(e, r, kMatrixFader, kBackupMatrixFader); }
std::int32_t CueMixExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t) { return CueTest(e, r, kMixFader, kBackupMixFader); }
std::int32_t CueStereoExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t) { return CueTest(e, r, kStereoFader, kBackupStereoFader); }

std::int32_t CueKeyInExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t mask)
{
    // Channels within the element's last four are accepted as they are. For example, with 72
    // channels, channels 68-71 pass.
    if (r->channel + 4 >= e[r->element]->GetNumChannels())
        return kDone;
    return FxReturnExceptionProc(e, r, mask);
}

std::int32_t DCAMuteOnExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t)
{
    // Only switching on (1) is subject to the lock.
    return r->value == 1 ? SceneLock(e, Lock::kLockDCAMuteOn) : kDone;
}

std::int32_t RKXInPortExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t)
{
    if (const std::int32_t l = SetupLock(e, Lock::kLockSysConfig); l != kDone)
        return l;
    const std::int32_t sel = readParam(e, kSetupDIOCascade, 0, P_kSetupDIOCascade::kDIOCascadeInPortSel);
    const std::int32_t v = r->value;
    bool refused;
    // Which ports are refused depends on the cascade in-port selector. For example, selector 2
    // refuses 3 and 4, and an unlisted selector refuses every value.
    switch (sel) {
    case 0: refused = v == 5; break;
    case 1: refused = v == 4; break;
    case 2: refused = v == 3 || v == 4; break;
    case 3:
    case 4: refused = v >= 1 && v <= 4; break;
    default: refused = true; break;
    }
    return refused ? kOutOfRange : kDone;
}

std::int32_t RKXMoniPortExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t)
{
    if (const std::int32_t l = SetupLock(e, Lock::kLockSysConfig); l != kDone)
        return l;
    const std::int32_t v = r->value;
    bool ok;
    // Each in-port allows 0 plus its own band. For example, in-port 3 allows 0 and 17-24; port 1
    // also allows 1-8 with 0. An unlisted in-port allows only 0 or below.
    switch (readParam(e, kRKXSetup, 0, P_kRKXSetup::kRKXInPort)) {
    case 1: ok = v >= 0 && v <= 8; break;
    case 2: ok = v == 0 || (v >= 9 && v <= 16); break;
    case 3: ok = v == 0 || (v >= 17 && v <= 24); break;
    case 4: ok = v == 0 || (v >= 25 && v <= 32); break;
    case 5: ok = v == 0 || (v >= 33 && v <= 48); break;
    default: ok = v <= 0; break;
    }
    return ok ? kDone : kOutOfRange;
}

std::int32_t RKXPageExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t)
{
    // Allowed when the channel's connect value is 2 or its page is not -1.
    return readParam(e, kRKXSetup, r->channel, P_kRKXSetup::kRKXConnect) == 2 ||
                   readParam(e, kRKXSetup, r->channel, P_kRKXSetup::kRKXPage) != -1
               ? kDone
               : kNotAvailable;
}

// Accepts every value as it is.
std::int32_t RKXParamExceptionProc(CElement **, ElemParamRec *, std::uint32_t) { return kDone; }

std::int32_t DitherExceptionProc(CElement **e, ElemParamRec *, std::uint32_t) { return SetupLock(e, Lock::kLockDither); }

std::int32_t EffectDstExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t)
{
    // A value above 120, or clearing a stored value above 120, takes the out-patch lock; anything
    // else takes the in-patch lock.
    const bool out = r->value > 120 || (r->value == 0 && StoredOf(e, r) > 120);
    return SceneLock(e, out ? Lock::kLockOutPatch : Lock::kLockInPatch);
}

// The write is forwarded to the in or out effect source chosen by the stored code.
std::int32_t EffectSrcExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t mask) { return Forward(e, r, mask, true); }

std::int32_t EffectTypeExceptionProc(CElement **, ElemParamRec *r, std::uint32_t)
{
    const std::int32_t v = r->value;
    // The same refused types as largeType, plus anything above 61.
    if (v > 61 || (v >= 43 && v <= 48) || v == 50 || v == 51)
        return NS_Engine::kProcEffectType;
    return kDone;
}

std::int32_t FxReturnExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t)
{
    // Channels 56 and up must keep the parameter's default.
    if (r->channel >= 56 && r->value != e[r->element]->GetIndParamDefault(r->param))
        return kOutOfRange;
    // Elements whose minimum is -540 move in steps of 10 from the stored value.
    if (e[r->element]->GetIndParamMin(r->param, 0) == -540)
        return StepStored(e, r, 10);
    return kDone;
}

std::int32_t GEQSrcExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t mask) { return Forward(e, r, mask, false); }

std::int32_t GPICalibSelExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t)
{
    // Refused while parameter 2 of the same channel is 1.
    return readParam(e, r->element, r->channel, 2) == 1 ? kNotAvailable : kDone;
}

// Gain moves in steps of 5 from the stored value, and the Mul10 parameters in steps of 10.
std::int32_t GainExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t) { return StepStored(e, r, 5); }
std::int32_t Mul10ExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t) { return StepStored(e, r, 10); }

std::int32_t InChOnExceptionProc(CElement **e, ElemParamRec *, std::uint32_t) { return SceneLock(e, Lock::kLockInChOn); }

// Each selector pairs with its opposite side through its SourcePair; the boolean tells which side
// is being written.
std::int32_t InD2trSrcExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return SourceSelector(e, r, m, kD2trPair, true); }
std::int32_t InEffectSrcExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return SourceSelector(e, r, m, kEffectPair, true); }
std::int32_t InGEQSrcExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return SourceSelector(e, r, m, kGEQPair, true); }
std::int32_t InSlotOutSrcExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return SourceSelector(e, r, m, kSlotOutPair, true); }
std::int32_t OutD2trSrcExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return SourceSelector(e, r, m, kD2trPair, false); }
std::int32_t OutEffectSrcExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return SourceSelector(e, r, m, kEffectPair, false); }
std::int32_t OutGEQSrcExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return SourceSelector(e, r, m, kGEQPair, false); }
std::int32_t OutSlotOutSrcExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t m) { return SourceSelector(e, r, m, kSlotOutPair, false); }

std::int32_t InPatchExceptionProc(CElement **e, ElemParamRec *, std::uint32_t) { return SceneLock(e, Lock::kLockInPatch); }

std::int32_t InPatchInExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t)
{
    // Codes 137-148 are refused before the lock is consulted.
    if (r->value >= 137 && r->value <= 148)
        return kOutOfRange;
    return SceneLock(e, Lock::kLockInPatch);
}

// Refuses every write.
std::int32_t InhibitExceptionProc(CElement **, ElemParamRec *, std::uint32_t) { return kNotAvailable; }

std::int32_t InputCompPairExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t mask)
{
    // The fx-return rules apply first, then the pair guard.
    if (const std::int32_t res = FxReturnExceptionProc(e, r, mask); res != kDone)
        return res;
    return CompPairGuard(e, r, kInputPair);
}

std::int32_t InputPairExceptionProc(CElement **, ElemParamRec *r, std::uint32_t)
{
    // Channels 48 and up cannot be set to 0.
    return r->channel >= 48 && r->value == 0 ? kOutOfRange : kDone;
}

std::int32_t InputPanExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t mask)
{
    const bool was = e[0]->GetRecalling();
    e[0]->SetRecalling(true);
    // The related procedure runs with recalling forced on, and the flag is restored right after.
    // Returning kProcWritten reports that the procedure made the change itself, as Forward does.
    e[r->element]->DoRelatedProc(r->element, r->channel, r->param, r->value, mask);
    e[0]->SetRecalling(was);
    return NS_Engine::kProcWritten;
}

std::int32_t MIDIMessageExceptionProc(CElement **, ElemParamRec *r, std::uint32_t)
{
    // Values 256 and 257 are refused.
    return r->value == 256 || r->value == 257 ? kOutOfRange : kDone;
}

std::int32_t MatrixCompPairExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t) { return CompPairGuard(e, r, kMatrixPair); }
std::int32_t MixCompPairExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t) { return CompPairGuard(e, r, kMixPair); }
std::int32_t StereoCompPairExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t) { return CompPairGuard(e, r, kStereoPair); }

std::int32_t MixPanExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t)
{
    const std::uint32_t ch = r->channel;
    // Each parameter stands for a mix pair; its first mix, 2 * param, decides whether the type is
    // fixed.
    const std::uint32_t mix = 2 * r->param;
    const bool fixed = mix < e[kMixType]->GetNumChannels() && readParam(e, kMixType, mix, 0) == 1;
    const bool follow = readParam(e, kInputToMix, ch, P_kInputToMix::kFollowPan) == 1;
    const bool fixedPan = readParam(e, kInputToMix, ch, P_kInputToMix::kFixedMixPan) == 1;
    // The partner channel is ch ^ 1 (0 with 1, 2 with 3). It counts only when the pan mode is 3
    // and the partner follows the pan.
    const bool partnerFollows = readParam(e, kInputPan, ch, P_kInputPan::kPanMode) == 3 &&
                                readParam(e, kInputToMix, ch ^ 1u, P_kInputToMix::kFollowPan) == 1;
    const bool redirect = fixed ? (fixedPan || partnerFollows) : (follow || partnerFollows);
    // A fixed mix that is not redirected is refused; a variable one is written as asked.
    if (!redirect)
        return fixed ? kNotAvailable : kDone;
    // A redirected write lands on the channel's input pan instead.
    r->element = kInputPan;
    r->param = P_kInputPan::kChannelPan;
    return kDone;
}

std::int32_t MixSendExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t)
{
    if (r->param < 3)
        return kDone;
    // Parameters from 3 on come in groups of three per mix. For example, parameter 8 is mix 1,
    // kind 2, which on a fixed mix may hold only the unity level.
    const std::uint32_t mix = (r->param - 3) / 3;
    if (mix >= e[kMixType]->GetNumChannels() || readParam(e, kMixType, mix, 0) != 1)
        return kDone;
    const std::uint32_t kind = (r->param - 3) % 3;
    if (kind == 0)
        return kDone;
    const std::int32_t only = kind == 1 ? 0 : NS_FaderLaw::kUnityLevel;
    // A value already at the only allowed value is reported unchanged before the new value is even
    // looked at.
    if (StoredOf(e, r) == only)
        return kUnchanged;
    return r->value == only ? kDone : kOutOfRange;
}

std::int32_t MixToStOnExceptionProc(CElement **e, ElemParamRec *, std::uint32_t) { return SceneLock(e, Lock::kLockMixToStOn); }

std::int32_t MixTypeExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t)
{
    if (const std::int32_t l = SceneLock(e, Lock::kLockSysConfig); l != kDone)
        return l;
    const SurroundBuses b = surroundBuses(e, readParam(e, kSceneSurroundMode, 0, 0));
    // Channels inside the current surround mode's block of fixed-type buses cannot change type.
    return r->channel >= b.first && r->channel < b.first + b.fixedTypes() ? kNotAvailable : kDone;
}

std::int32_t MixerSetupExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t)
{
    // Scene elements use the scene lock, and all others the setup lock; both test the same lock
    // bit.
    return e[r->element]->IsSceneParam() ? SceneLock(e, Lock::kLockSysConfig) : SetupLock(e, Lock::kLockSysConfig);
}

std::int32_t OutChOnExceptionProc(CElement **e, ElemParamRec *, std::uint32_t) { return SceneLock(e, Lock::kLockOutChOn); }

std::int32_t OutDCAExceptionProc(CElement **, ElemParamRec *r, std::uint32_t)
{
    // Only bits 0x40 and 0x80 may be set, so 0xC0 passes and 0x41 is refused.
    return (std::uint32_t(r->value) & ~0xC0u) == 0 ? kDone : kOutOfRange;
}

std::int32_t OutEQExceptionProc(CElement **, ElemParamRec *r, std::uint32_t)
{
    // EQ link refuses 1-6. Every other element refuses values above 6.
    if (r->element == kMatrixEQLink)
        return r->value >= 1 && r->value <= 6 ? kOutOfRange : kDone;
    return r->value > 6 ? kOutOfRange : kDone;
}

std::int32_t OutPatchExceptionProc(CElement **e, ElemParamRec *, std::uint32_t) { return SceneLock(e, Lock::kLockOutPatch); }

std::int32_t PasteFilterExceptionProc(CElement **, ElemParamRec *r, std::uint32_t)
{
    const std::uint32_t ch = r->channel;
    // Channels 1, 3 and 32-47 may only be set to 0.
    const bool zeroOnly = ch == 1 || ch == 3 || (ch >= 32 && ch <= 47);
    return zeroOnly && r->value != 0 ? kOutOfRange : kDone;
}

std::int32_t PatchInInsertExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t mask)
{
    if (const std::int32_t res = FxReturnExceptionProc(e, r, mask); res != kDone)
        return res;
    return SceneLock(e, Lock::kLockInPatch);
}

std::int32_t PreviewExceptionProc(CElement **, ElemParamRec *, std::uint32_t) { return kNotAvailable; }

std::int32_t RecallSafeHAExceptionProc(CElement **, ElemParamRec *r, std::uint32_t)
{
    // Channels 64-71 are refused.
    return r->channel >= 64 && r->channel <= 71 ? kNotAvailable : kDone;
}

std::int32_t RecallSafeInExceptionProc(CElement **, ElemParamRec *r, std::uint32_t)
{
    // Channels 56 and up have bits 0x40, 0x10 and 0x08 cleared instead of being refused, so 0x5F
    // is stored as 0x07.
    if (r->channel >= 56)
        r->value = std::int32_t(std::uint32_t(r->value) & ~0x58u);
    return kDone;
}

std::int32_t SetupXR412ExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t)
{
    if (r->value == 0)
        return kDone;
    CElement *el = e[r->element];
    // A non-zero value must not already be held by any channel of the element, the channel being
    // set included.
    for (std::uint32_t unit = 0; unit < el->GetNumChannels(); ++unit)
        if (el->GetIndParamCore(unit, r->param, kPreviewAutomatic) == r->value)
            return kNotAvailable;
    return kDone;
}

std::int32_t SoloSafeExceptionProc(CElement **e, ElemParamRec *, std::uint32_t)
{
    return readParam(e, kBackupKeySelect, 0, P_kBackupKeySelect::kKeySelectPreview) == 1 ? kNotAvailable : kDone;
}

std::int32_t StereoMonoExceptionProc(CElement **, ElemParamRec *r, std::uint32_t)
{
    // Channels 0 and 1 are refused.
    return r->channel <= 1 ? kNotAvailable : kDone;
}

std::int32_t SurrBusAssignExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t)
{
    if (const std::int32_t l = SetupLock(e, Lock::kLockSysConfig); l != kDone)
        return l;
    // Parameter p assigns the buses of surround mode p + 1.
    return r->param < 3 && r->channel >= surroundBusCount(std::int32_t(r->param) + 1) ? kOutOfRange : kDone;
}

std::int32_t TimeCodeExceptionProc(CElement **e, ElemParamRec *r, std::uint32_t)
{
    const std::int32_t rate =
        timeCodeFrames(readParam(e, kSetupTCEventParams, 0, P_kSetupTCEventParams::kTCEventFrameRate));
    const std::int32_t frames = r->value & 0xFF;
    // Frames equal to the rate are as invalid as frames above it.
    if (frames >= rate)
        r->value = (r->value & ~0xFF) | (rate - 1);
    return kDone;
}

std::int32_t TrackingRecallExceptionProc(CElement **e, ElemParamRec *, std::uint32_t)
{
    // Refused while the tracking offset lock is 1.
    return readParam(e, kSetupTrackingRecallMaster, 0, P_kSetupTrackingRecallMaster::kTrackingOffsetLock) == 1
               ? kNotAvailable
               : kDone;
}

std::int32_t WCExceptionProc(CElement **e, ElemParamRec *, std::uint32_t) { return SetupLock(e, Lock::kLockWCSetup); }

} // namespace NS_Procs
