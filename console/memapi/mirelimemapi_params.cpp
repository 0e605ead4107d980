// Parameter access of the console memory API: values, ranges, defaults, dirty marks, counts and pairing.
#include "console/memapi/mirelimemapi.h"

#include "appbridge/tmarshallevent.h"
#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/libraryitemlists.h"
#include "console/engine/librarymapnames_p.h"
#include "console/engine/memutilities.h"
#include "console/engine/samplerate.h"
#include "console/memapi/mirelimemapiqobject.h"
#include "console/procs/cfxdisplay.h"
#include "console/procs/faderlaw.h"
#include "console/procs/fxpositions.h"
#include "console/procs/fxunits.h"
#include "memapi/iprefsquery.h"
#include "memapi/memapitask.h"

#include <QtCore/QMutexLocker>

namespace {

namespace Lib = NS_LibMap;

// Every dirty bit at once. MAPI_dirtyAllFlags returns it, and pair copy, pair break and the
// head-amp setter mark with it.
constexpr unsigned int kAllConsumers = 0x1FFF;
constexpr unsigned int kDisplayMark = 0x2;
// MAPI_setIndParam strips this bit from the caller's flags and sets it again only on the writes
// that are due to be sent.
constexpr unsigned int kSendMark = 0x20;
// Reads and writes of the API go to the current data, or the preview while preview mode is on.
constexpr std::uint32_t kAutomatic = kPreviewAutomatic;
// The strip channel space of the mixing windows.
constexpr int kAllChannels = 100;
// What a value with no place to go answers (an effect address without a display position).
constexpr HRes kNoPlace = -108;
// The cue element carries four channels beyond those the windows show.
constexpr int kCueInputChannelsShown = 64;

// For kInputToMix only every third parameter from kMix1Level through kMix24Level qualifies, so
// kMix1Level + 3 does and kMix1Level + 1 does not.
bool hasAltDefault(int element, int param)
{
    switch (element) {
    case Lib::kInputFader:
    case Lib::kMixFader:
    case Lib::kMatrixFader:
    case Lib::kStereoFader:
    case Lib::kDCAFader:
        return param == 0;
    case Lib::kStereoToMatrixLevel:
        return param >= 0 && param <= 7;
    case Lib::kMixToMatrixLevel:
        return param >= 0 && param <= 6;
    case Lib::kInputToMix:
        return param >= Lib::P_kInputToMix::kMix1Level && param <= Lib::P_kInputToMix::kMix24Level
               && (param - Lib::P_kInputToMix::kMix1Level) % 3 == 0;
    default:
        return false;
    }
}

// These are the compressor elements whose knee range and preset default depend on their type
// parameter.
bool isDynamicsElement(int element)
{
    return element == Lib::kInputComp || element == Lib::kMatrixComp || element == Lib::kStereoComp;
}

// -(c + 1) is a channel as the console sent it.
short decodeChannel(short channel)
{
    // Non-negative channels pass unchanged. A negative one is bit-inverted, so -1 becomes 0 and -3
    // becomes 2.
    return channel < 0 ? short(~channel) : channel;
}

} // namespace

// --- addresses and flags ---------------------------------------------------------------------------

bool MirelIMemAPI::validAddress(short element, short param, short channel) const
{
    // A reset replaces the mixer under the lock; the setters ask before they take it themselves.
    QMutexLocker locker(&m_apiLock);
    // Element 0 is never valid, and neither is a negative parameter or channel. Without a mixer
    // every address is rejected.
    if (!m_mixer || element <= 0 || param < 0 || channel < 0)
        return false;
    const CElement *e = m_mixer->GetElement(std::uint32_t(element));
    // Both indices are checked against the element's own counts. The readers keep the lock across
    // this check and their later use of the element, while the setters check m_mixer again after
    // locking.
    return e && std::uint32_t(param) < e->GetNumParams() && std::uint32_t(channel) < e->GetNumChannels();
}

unsigned int MirelIMemAPI::MAPI_dirtyAllFlags(HRes *err) const
{
    if (err)
        *err = S_OK;
    return kAllConsumers;
}

unsigned int MirelIMemAPI::MAPI_lcdFlags(HRes *err) const
{
    if (err)
        *err = S_OK;
    return kDisplayMark;
}

unsigned int MirelIMemAPI::MAPI_vqFlags(HRes *err) const
{
    if (err)
        *err = S_OK;
    return kSendMark;
}

int MirelIMemAPI::MAPI_maxAllChannels(HRes *err) const
{
    if (err)
        *err = S_OK;
    return kAllChannels;
}

// Channel selection parameters cross only when the matching preference allows it:
// channelSelect_pc2console for writes, channelSelect_console2pc for incoming changes.
bool MirelIMemAPI::isChannelSelectParam(short element, short param)
{
    return (element == Lib::kBackupKeySelect
            && (param == Lib::P_kBackupKeySelect::kKeySelectSelCh || param == Lib::P_kBackupKeySelect::kKeySelectIn))
           || (element == Lib::kSetupCueKeyIn && param == Lib::P_kSetupCueKeyIn::kCueOn);
}

// These are the flat switches of the four channel EQs and the graphic EQ, whose value
// MAPI_getIndParamDirectMemAPI reports inverted.
bool MirelIMemAPI::isInvertedFlatParam(short element, short param)
{
    switch (element) {
    case Lib::kInputEQ:
    case Lib::kMixEQ:
    case Lib::kMatrixEQ:
    case Lib::kStereoEQ:
        return param == Lib::P_kInputEQ::kEQFlat;
    case Lib::kGEQ:
        return param == Lib::P_kGEQ::kGEQFlat;
    default:
        return false;
    }
}

bool MirelIMemAPI::channelSelect_pc2console() const
{
    IPrefsQuery *prefs = MAPI_prefs();
    // Without a preferences object the answer is false, so channel selection is then neither sent
    // nor accepted.
    return prefs && prefs->getProperty(1).toBool();
}

bool MirelIMemAPI::channelSelect_console2pc() const
{
    IPrefsQuery *prefs = MAPI_prefs();
    return prefs && prefs->getProperty(2).toBool();
}

// The setters run this before they take the API lock, because flushing may replace the model; they
// check m_mixer again afterwards.
void MirelIMemAPI::flushUndoOnEQFlat(short element, short param)
{
    if (param == Lib::P_kInputEQ::kEQFlat
        && (element == Lib::kInputEQ || element == Lib::kMixEQ || element == Lib::kMatrixEQ || element == Lib::kStereoEQ))
        MAPI_flushUndoBuffers();
}

// --- reads -------------------------------------------------------------------------------------------

int MirelIMemAPI::MAPI_getIndParam(short element, short param, short channel, bool, HRes *err) const
{
    // validAddress and getFxParam are reached with this lock already held on the same thread, so
    // the nested locking relies on m_apiLock being re-entrant.
    QMutexLocker locker(&m_apiLock);
    // An invalid address returns 0 and leaves *err untouched.
    if (!validAddress(element, param, channel))
        return 0;
    int value = 0;
    NS_Effect::FX_PRMINFO info;
    // For effects the value comes from getFxParam. If that lookup fails, the element's stored
    // value is read instead.
    if (element == Lib::kEffect && getFxParam(&info, element, param, channel, NS_Effect::kReqValue))
        value = info.value;
    else
        value = m_mixer->GetElement(std::uint32_t(element))->GetIndParam(std::uint32_t(channel), std::uint32_t(param),
                                                                          false, kAutomatic);
    if (err)
        *err = S_OK;
    return value;
}

HRes MirelIMemAPI::MAPI_getIndParamDirectMemAPI(int &value, short element, short param, short channel) const
{
    QMutexLocker locker(&m_apiLock);
    // An invalid address still returns S_OK and leaves value as the caller passed it.
    if (!validAddress(element, param, channel))
        return S_OK;
    value = m_mixer->GetElement(std::uint32_t(element))->GetIndParam(std::uint32_t(channel), std::uint32_t(param), false,
                                                                      kAutomatic);
    // The console's flat switches mean the opposite of ours.
    if (isInvertedFlatParam(element, param))
        value = value == 0 ? 1 : 0;
    return S_OK;
}

int MirelIMemAPI::MAPI_getIndParamMin(short element, short param, short channel, HRes *err) const
{
    // A console-encoded negative channel is accepted here, as in the dirty query;
    // MAPI_getIndParamDefault does not decode its channel.
    channel = decodeChannel(channel);
    QMutexLocker locker(&m_apiLock);
    if (!validAddress(element, param, channel))
        return 0;
    int value = 0;
    if (element == Lib::kEffect) {
        NS_Effect::FX_PRMINFO info;
        // Unlike the maximum, a failed effect lookup leaves the minimum at 0 rather than at the
        // element's own minimum.
        if (getFxParam(&info, element, param, channel, NS_Effect::kReqMin))
            value = info.min;
    } else {
        value = m_mixer->GetElement(std::uint32_t(element))->GetIndParamMin(std::uint32_t(param), std::uint32_t(channel));
    }
    if (err)
        *err = S_OK;
    return value;
}

int MirelIMemAPI::MAPI_getIndParamMax(short element, short param, short channel, HRes *err) const
{
    channel = decodeChannel(channel);
    QMutexLocker locker(&m_apiLock);
    if (!validAddress(element, param, channel))
        return 0;
    CElement *e = m_mixer->GetElement(std::uint32_t(element));
    int value = e->GetIndParamMax(std::uint32_t(param), std::uint32_t(channel));
    // kCompType is read from the current or preview data. Values 0 and 1 cap the knee at 5; any
    // higher type leaves the element's maximum.
    if (isDynamicsElement(element) && param == Lib::P_kInputComp::kCompKnee) {
        // The knee has six steps for the compressor types; the expander types keep the element's range.
        if (e->GetIndParam(std::uint32_t(channel), Lib::P_kInputComp::kCompType, false, kAutomatic) <= 1)
            value = 5;
    } else if (element == Lib::kEffect) {
        NS_Effect::FX_PRMINFO info;
        // A failed effect lookup keeps the element's maximum.
        if (getFxParam(&info, element, param, channel, NS_Effect::kReqMax))
            value = info.max;
    } else if (element == Lib::kBackupEffect && param == Lib::P_kBackupEffect::kEffectVUAdjust) {
        value = 20;
    }
    if (err)
        *err = S_OK;
    return value;
}

int MirelIMemAPI::getIndParamAltDefault(short element, short param, HRes *code) const
{
    // Only the addresses listed by hasAltDefault have one. All others return 0 and put E_FAIL in
    // *code.
    const bool found = hasAltDefault(element, param);
    if (code)
        *code = found ? S_OK : E_FAIL;
    return found ? NS_FaderLaw::kUnityLevel : 0; // alternate default: unity gain
}

// Precondition: out must not be null. It is zeroed first, so a false return leaves 0 in it.
bool MirelIMemAPI::getIndParamDefaultFromPreset(short element, short param, short channel, int *out) const
{
    *out = 0;
    int library = -1;
    int entry = 1;
    if (element == Lib::kInputGate) {
        library = NS_LibraryStore::kLibGate;
        // The type is read before this method takes the lock, since MAPI_getIndParam locks for
        // itself. Gate type 1 picks entry 2; any other type picks entry 1.
        const int type = MAPI_getIndParam(element, Lib::P_kInputGate::kGateType, channel, false);
        entry = type == 1 ? 2 : 1;
    } else if (isDynamicsElement(element)) {
        library = NS_LibraryStore::kLibComp;
        const int type = MAPI_getIndParam(element, Lib::P_kInputComp::kCompType, channel, false);
        // Compressor types 1 to 3 pick entries 2 to 4, so type 2 gives entry 3. Any other type,
        // including 0, picks entry 1.
        entry = type >= 1 && type <= 3 ? type + 1 : 1;
    } else {
        return false;
    }
    QMutexLocker locker(&m_apiLock);
    CLibraryBase *lib = m_mixer ? m_mixer->GetLibrary(std::uint32_t(library)) : nullptr;
    std::int32_t value = 0;
    // The value comes from channel 0 of the library entry, whatever channel was asked for. A
    // nonzero return from ExtractIndParam counts as no preset.
    if (!lib || lib->ExtractIndParam(std::uint16_t(entry), std::uint32_t(element), std::uint32_t(param), 0, &value) != 0)
        return false;
    *out = value;
    return true;
}

int MirelIMemAPI::MAPI_getIndParamDefault(short element, short param, short channel, bool alternate, HRes *err) const
{
    QMutexLocker locker(&m_apiLock);
    // Unlike the other readers, this one sets E_FAIL for an invalid address.
    if (!validAddress(element, param, channel)) {
        if (err)
            *err = E_FAIL;
        return 0;
    }
    HRes code = S_OK;
    int value = 0;
    if (alternate) {
        // *err then carries E_FAIL wherever no alternate default exists.
        value = getIndParamAltDefault(element, param, &code);
    } else {
        value = m_mixer->GetElement(std::uint32_t(element))->GetIndParamDefault(std::uint32_t(param));
        int preset = 0;
        NS_Effect::FX_PRMINFO info;
        // Precedence: mix and matrix faders default to 0, effects take getFxParam's default when
        // it is found, gate and compressor elements take their preset-library value, and
        // everything else keeps the element default.
        if (element == Lib::kMixFader || element == Lib::kMatrixFader)
            value = 0;
        else if (element == Lib::kEffect) {
            if (getFxParam(&info, element, param, channel, NS_Effect::kReqDefault))
                value = info.defaultValue;
        } else if (getIndParamDefaultFromPreset(element, param, channel, &preset))
            value = preset;
    }
    if (err)
        *err = code;
    return value;
}

// --- writes ------------------------------------------------------------------------------------------

HRes MirelIMemAPI::MAPI_setIndParam(short element, short param, short channel, int value, unsigned int dirtyFlags,
                                    EPostAction post)
{
    // The address is checked before locking because flushUndoOnEQFlat must run unlocked. After
    // locking only m_mixer is checked again, not the address.
    if (!validAddress(element, param, channel))
        return E_FAIL;
    // The value write itself never carries the send mark; it is added back below only when a send
    // is due.
    dirtyFlags &= ~kSendMark;
    flushUndoOnEQFlat(element, param);

    QMutexLocker locker(&m_apiLock);
    if (!m_mixer)
        return E_FAIL; // the model went while the undo history was flushed
    // Writing the value already held returns S_OK with no dirty mark, no modified document and no
    // worker wake-up.
    if (MAPI_getIndParam(element, param, channel, false) == value)
        return S_OK;
    const bool sendAllowed = !isChannelSelectParam(element, param) || channelSelect_pc2console();
    // Changes to key selection and console info do not count as edits of the document.
    if (element != Lib::kBackupKeySelect && element != Lib::kConsoleInfo)
        markDocumentModified();

    // Play and record of the effect's sampler are the console's own: never written from here.
    const bool samplerFlag = element == Lib::kBackupEffect
                             && (param == Lib::P_kBackupEffect::kEffectPlayFlag
                                 || param == Lib::P_kBackupEffect::kEffectRecFlag);
    CElement *e = m_mixer->GetElement(std::uint32_t(element));
    HRes result = S_OK;
    // The effect path marks with the send mark at once. If setFxParam fails, an effect parameter
    // falls through to the plain element write.
    if (element == Lib::kEffect && setFxParam(element, param, channel, value, dirtyFlags | kSendMark)) {
        result = S_OK;
    } else if (!samplerFlag) {
        // The caller gets back the element's result. For the sampler flags result stays S_OK even
        // though nothing was written.
        result = e->SetIndParamAndDirty(std::uint32_t(channel), std::uint32_t(param), value, dirtyFlags, kAutomatic);
    }
    // The send mark is set separately, after the write, and only for kPostSend where the channel
    // selection preference permits it.
    if (sendAllowed && post == kPostSend && !samplerFlag)
        e->SetIndParamDirty(std::uint32_t(channel), std::uint32_t(param), dirtyFlags | kSendMark);

    // While intermediate changes are ignored, the worker is not woken, even though the value and
    // its marks are already stored.
    if (MAPI_isTrue(MAPI_ignoreIntermediateChanges()))
        return result;
    if (!MAPI_isTrue(MAPI_suspended())) {
        // The wake-up runs while this locker is still held, and trigerMemAPITask takes the lock
        // again.
        trigerMemAPITask(element, param, channel);
    } else if (MAPI_qself()) {
        // While notifications are suspended, the wake-up waits for the GUI thread, after the
        // suspension section.
        TMarshallEvent::post(new TMarshallEvent(MAPI_qself(), &MirelIMemAPI::triggerMemAPITask_bridge, element, param,
                                                channel));
    }
    return result;
}

HRes MirelIMemAPI::MAPI_setIndParamAndDirty(short element, short param, short channel, int value, unsigned int flags)
{
    // A negative channel marks the call as coming from the console. It is decoded before
    // validation, so -1 addresses channel 0.
    const bool fromConsole = channel < 0;
    channel = decodeChannel(channel);
    if (!validAddress(element, param, channel))
        return E_FAIL;
    flushUndoOnEQFlat(element, param);
    // Unlike MAPI_setIndParam, this path writes even an unchanged value and keeps the caller's
    // send mark. Here kCodec, not kConsoleInfo, is the element exempt from marking the document.
    if (element != Lib::kBackupKeySelect && element != Lib::kCodec)
        markDocumentModified();

    QMutexLocker locker(&m_apiLock);
    if (!m_mixer)
        return E_FAIL;
    HRes result = S_OK;
    int position = -1;
    // This covers effect parameters strictly after kEffectType, up to kEffectParam32; the type
    // itself goes through the element write.
    const bool effectParam = element == Lib::kEffect && param > Lib::P_kEffect::kEffectType
                             && param <= Lib::P_kEffect::kEffectParam32;
    // Changes from the PC go to effects() by display position, while changes from the console are
    // stored at their plain address.
    if (effectParam && !fromConsole) {
        if (!NS_Effect::fx_positionOfAddress(elements(), channel, element, param, &position))
            return kNoPlace;
        NS_Effect::CEffectDisp *display = effects();
        // The display's dirty mark is set only when SetParam returns 1.
        if (display && display->SetParam(channel, position, value, flags) == 1)
            display->SetParamDirty(channel, position, flags);
    } else {
        result = m_mixer->GetElement(std::uint32_t(element))
                     ->SetIndParamAndDirty(std::uint32_t(channel), std::uint32_t(param), value, flags, kAutomatic);
        // Results 0 and -4 go on to notification. Any other result returns before any worker is
        // alerted.
        if (result != 0 && result != -4)
            return result;
    }

    MemAPITask *task = MAPI_memApiTaskObject();
    // With group and pair propagation on, the whole element is queued for the worker. Otherwise a
    // dirty library edit flag is forwarded to the proxy, and that query clears its display mark.
    if (m_mixer->GetGroupPairEnable()) {
        notifyTaskObject(element, true);
    } else if (MAPI_isTrue(MAPI_getIndParamDirty(Lib::kBackupLibrary, Lib::P_kBackupLibrary::kLibEditFlag, 0,
                                                  kDisplayMark, true))) {
        if (task)
            task->alertProxy(Lib::kBackupLibrary, Lib::P_kBackupLibrary::kLibEditFlag, 0);
    }
    // Without a worker, for instance once closing down has begun, the change is stored but no
    // proxy hears of it.
    if (!task)
        return result;
    NS_Effect::FX_MEMAPI_ADR shown{element, param};
    NS_Effect::FX_ADR2POS positions{NS_Effect::kNoPosition, -1};
    const auto type = std::uint8_t(effectType(channel));
    // fx_cnvDispToAdrOfs rewrites shown.param to the parameter that the found position stands for,
    // which may differ from param, so the alert names what the display shows.
    if (effectParam && NS_Effect::fx_cnvAdrToDispPos(type, &shown, &positions) == NS_Effect::kCnvFound) {
        // Everything the display position shows is refreshed: the parameter it stands for and,
        // for a value shown twice, the one after it.
        NS_Effect::fx_cnvDispToAdrOfs(type, positions.pos, &shown);
        task->alertProxy(element, int(shown.param), channel);
        if (positions.second >= 0)
            task->alertProxy(element, int(shown.param) + 1, channel);
    } else {
        // Non-effect changes, and effect addresses with no display position, are alerted at their
        // own address.
        task->alertProxy(element, param, channel);
    }
    return result;
}

// --- worker wake-up -----------------------------------------------------------------------------------

MemAPITask *MirelIMemAPI::MAPI_memApiTaskObject(HRes *err) const
{
    // The worker is created and started lazily on first use, and never once closing down has
    // begun. This const method writes m_task through a const_cast.
    QMutexLocker locker(&m_apiLock);
    auto *self = const_cast<MirelIMemAPI *>(this);
    if (!self->m_task && !MAPI_isTrue(MAPI_closingDown(false))) {
        self->m_task = new MemAPITask(self);
        self->m_task->start();
    }
    if (err)
        *err = m_task ? S_OK : E_FAIL;
    return m_task;
}

void MirelIMemAPI::trigerMemAPITask(int element, int param, int channel)
{
    // Nothing is notified during closing down.
    if (MAPI_isTrue(MAPI_closingDown(false)))
        return;
    // This is called without the lock held; notifyTaskObject locks for itself.
    notifyTaskObject(element, false);
    QMutexLocker locker(&m_apiLock);
    // If no worker existed yet, notifyTaskObject only posted its creation, and this proxy alert is
    // skipped.
    if (m_task)
        m_task->alertProxy(element, param, channel);
}

void MirelIMemAPI::notifyTaskObject(int element, bool onGuiThread)
{
    QMutexLocker locker(&m_apiLock);
    if (MAPI_isTrue(MAPI_closingDown(false)))
        return;
    if (!m_task) {
        // Off the GUI thread a missing worker is not created here. Creation and the alert are
        // posted to the GUI object, and nothing happens if there is none.
        if (!onGuiThread) {
            if (MAPI_qself())
                TMarshallEvent::post(new TMarshallEvent(MAPI_qself(), &MirelIMemAPI::notifyTaskObject_bridge, element));
            return;
        }
        // After the bridge has created and alerted the worker, execution continues below, so a new
        // worker gets processSingleElement and alert from both places.
        notifyTaskObject_bridge(MAPI_qself(), element);
        if (!m_task)
            return;
    }
    // A negative element skips the per-element request and only wakes the worker.
    if (element >= 0)
        m_task->processSingleElement(element);
    m_task->alert();
}

// Runs from a posted event. A target that is not the API's QObject side, or has no api, is
// ignored.
void MirelIMemAPI::notifyTaskObject_bridge(QObject *target, int element)
{
    auto *side = qobject_cast<MirelIMemAPIQObject *>(target);
    MirelIMemAPI *api = side ? side->api() : nullptr;
    if (!api)
        return;
    QMutexLocker locker(&api->m_apiLock);
    // The worker may be created and started here.
    MemAPITask *task = api->MAPI_memApiTaskObject();
    if (!task)
        return;
    if (element >= 0)
        task->processSingleElement(element);
    task->alert();
}

void MirelIMemAPI::triggerMemAPITask_bridge(QObject *target, int element, int param, int channel)
{
    auto *side = qobject_cast<MirelIMemAPIQObject *>(target);
    // Runs the wake-up that MAPI_setIndParam deferred, through trigerMemAPITask, without checking
    // suspension again.
    if (MirelIMemAPI *api = side ? side->api() : nullptr)
        api->trigerMemAPITask(element, param, channel);
}

// --- dirty marks -----------------------------------------------------------------------------------------

HRes MirelIMemAPI::MAPI_getIndParamDirty(short element, short param, short channel, unsigned int flags, bool clear)
{
    // Returns S_OK when the mark is set, 1 when it is not, and E_FAIL for an invalid address;
    // clear is passed on to the element with the query.
    channel = decodeChannel(channel);
    QMutexLocker locker(&m_apiLock);
    if (!validAddress(element, param, channel))
        return E_FAIL;
    const std::int32_t dirty = m_mixer->GetElement(std::uint32_t(element))
                                   ->GetIndParamDirty(std::uint32_t(channel), std::uint32_t(param), flags, clear);
    return dirty == 1 ? S_OK : 1;
}

HRes MirelIMemAPI::MAPI_getElementDirty(short element, unsigned int flags)
{
    QMutexLocker locker(&m_apiLock);
    const CElement *e = m_mixer && element > 0 ? m_mixer->GetElement(std::uint32_t(element)) : nullptr;
    // Returns S_OK only when the element reports 1. A missing mixer or element, or element 0,
    // gives E_FAIL.
    return e && e->GetElementDirty(flags) == 1 ? S_OK : E_FAIL;
}

// --- shape of the model (without the API lock) -----------------------------------------------------

int MirelIMemAPI::MAPI_getNumElements(HRes *err) const
{
    if (err)
        *err = S_OK;
    // The counts come from m_shape and are read without taking the API lock.
    return int(m_shape.size());
}

int MirelIMemAPI::MAPI_getNumParams(short element, HRes *err) const
{
    // Element 0 is treated as unknown, matching validAddress.
    const bool known = element > 0 && std::size_t(element) < m_shape.size();
    if (err)
        *err = known ? S_OK : E_FAIL;
    return known ? int(m_shape[std::size_t(element)].params) : 0;
}

int MirelIMemAPI::MAPI_getNumChannels(short element, HRes *err) const
{
    const bool known = element > 0 && std::size_t(element) < m_shape.size();
    if (err)
        *err = known ? S_OK : E_FAIL;
    if (!known)
        return 0;
    // kSetupCueInput always reports 64, whatever m_shape holds.
    return element == Lib::kSetupCueInput ? kCueInputChannelsShown : int(m_shape[std::size_t(element)].channels);
}

HRes MirelIMemAPI::MAPI_pairCopy(short element, int a, int b, bool flag)
{
    QMutexLocker locker(&m_apiLock);
    CElement *e = m_mixer && element > 0 ? m_mixer->GetElement(std::uint32_t(element)) : nullptr;
    if (!e || a < 0 || b < 0)
        return E_FAIL;
    // The copy marks every consumer, and then the worker is woken; it may be created at this
    // point.
    const HRes result = e->PairCopy(std::uint32_t(element), std::uint32_t(a), std::uint32_t(b), flag, kAllConsumers);
    if (MemAPITask *task = MAPI_memApiTaskObject())
        task->alert();
    return result;
}

HRes MirelIMemAPI::MAPI_pairBreak(short element, int a, int b)
{
    QMutexLocker locker(&m_apiLock);
    CElement *e = m_mixer && element > 0 ? m_mixer->GetElement(std::uint32_t(element)) : nullptr;
    if (!e || a < 0 || b < 0)
        return E_FAIL;
    // Like the copy, the break marks every consumer and then wakes the worker, which may be
    // created here.
    const HRes result = e->PairBreak(std::uint32_t(element), std::uint32_t(a), std::uint32_t(b), kAllConsumers);
    if (MemAPITask *task = MAPI_memApiTaskObject())
        task->alert();
    return result;
}

int MirelIMemAPI::MAPI_identicalElements(short element, short param, short otherParam, HRes *err) const
{
    if (err)
        *err = S_OK;
    // A parameter is always identical to itself. Otherwise only two graphic EQ band gains count as
    // identical, for example kGEQGain1 and kGEQGain31.
    if (param == otherParam)
        return 1;
    const auto band = [](short p) { return p >= Lib::P_kGEQ::kGEQGain1 && p <= Lib::P_kGEQ::kGEQGain31; };
    return element == Lib::kGEQ && band(param) && band(otherParam) ? 1 : 0;
}

int MirelIMemAPI::MAPI_frequency(HRes *err) const
{
    // The stored value is converted through NS_SampleRate::rateOf. err comes from the read, which
    // leaves it untouched for an invalid address.
    return NS_SampleRate::rateOf(MAPI_getIndParam(Lib::kBackupCurrentFs, Lib::P_kBackupCurrentFs::kCurrentFs, 0, false, err));
}

int MirelIMemAPI::valueTableVariant(int tableId) const
{
    // The listed table ids vary only by pair mode, as 0 or 1. Every other table varies by the
    // stored sampling value as held, unconverted.
    switch (tableId) {
    case 15:
    case 16:
    case 17:
    case 18:
    case 23:
    case 37:
        return MAPI_getIndParam(Lib::kSetupPairMode, Lib::P_kSetupPairMode::kPairMode, 0, false) != 0 ? 1 : 0;
    default:
        return MAPI_getIndParam(Lib::kBackupCurrentFs, Lib::P_kBackupCurrentFs::kCurrentFs, 0, false);
    }
}

// --- external head amps ------------------------------------------------------------------------------------

int MirelIMemAPI::MAPI_getXR412FromInpatch(short baseElement, short baseIndex, short channel, bool *notFound,
                                           TSingleBaseAddress *address, HRes *err)
{
    // The lock is held across the whole lookup and read; the nested calls take it again.
    QMutexLocker locker(&m_apiLock);
    TSingleBaseAddress local;
    // Results go to the caller's address when one is given and to a local otherwise, so both paths
    // can write found.
    TSingleBaseAddress &found = address ? *address : local;
    found = TSingleBaseAddress{};
    bool ok = false;
    XR412Params params{};
    // channel >= 0 is required before validAddress, so console-encoded negative channels are not
    // decoded here.
    if (m_mixer && channel >= 0 && validAddress(Lib::kPatchInInput, 0, channel)) {
        const int patch = MAPI_getIndParam(Lib::kPatchInInput, 0, channel, false);
        mem_FindXR412FromInpatch(elements(), patch, &params, &ok);
    }
    if (notFound)
        *notFound = !ok;
    if (err)
        *err = S_OK;
    // A failed lookup returns 0 with S_OK, so callers must check notFound.
    if (!ok)
        return 0;
    found.element = baseElement;
    found.channel = short(params.unit);
    // The unit becomes the channel and the input offsets the parameter: baseIndex 10 with input 3
    // gives parameter 13.
    found.param = short(baseIndex + params.input);
    return MAPI_getIndParam(found.element, found.param, found.channel, false);
}

HRes MirelIMemAPI::MAPI_setXR412FromInpatch(short baseElement, short baseIndex, short channel, int value)
{
    bool notFound = true;
    TSingleBaseAddress address;
    // The read only resolves the address; its value is discarded.
    MAPI_getXR412FromInpatch(baseElement, baseIndex, channel, &notFound, &address);
    if (notFound)
        return E_FAIL;
    // The head-amp value is written with every consumer's mark and a send.
    return MAPI_setIndParam(address.element, address.param, address.channel, value, kAllConsumers, kPostSend);
}

// --- library helpers ------------------------------------------------------------------------------------------

std::int32_t MirelIMemAPI::clear(int library, unsigned short entry, unsigned int flags)
{
    QMutexLocker locker(&m_apiLock);
    CLibraryBase *lib = m_mixer && library >= 0 ? m_mixer->GetLibrary(std::uint32_t(library)) : nullptr;
    // A missing mixer, a negative library or an unknown library returns kNoPlace.
    if (!lib)
        return kNoPlace;
    // The entry is unprotected first. Clear runs only if that returned 0, and the first nonzero
    // code is returned.
    std::int32_t r = lib->SetProtect(entry, false, flags);
    if (r == 0)
        r = lib->Clear(entry, flags);
    return r;
}

bool MirelIMemAPI::hasValidData(int library, unsigned short entry)
{
    QMutexLocker locker(&m_apiLock);
    if (library == 1965)
        library = NS_LibraryStore::kLibScene;
    CLibraryBase *lib = m_mixer && library >= 0 ? m_mixer->GetLibrary(std::uint32_t(library)) : nullptr;
    // Only the low nine bits of entry select the slot, so 0x201 checks slot 1.
    return lib && lib->HasValidData(std::uint16_t(entry & 0x1FF), false);
}
