// Total recall's thread: parameter lists, status and parameter phases, progress; the library mapping table.
#include "console/memapi/ttotalrecalltask.h"

#include "appbridge/tmarshallevent.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/icompressionservice.h"
#include "console/memapi/mirelimemapi.h"
#include "console/memapi/syncutil.h"
#include "console/memapi/tparmresponsehandler.h"
#include "memapi/iclientservices.h"
#include "memapi/impclientprogresshandler.h"
#include "memapi/irecalloutcome.h"
#include "utilities/tsanannotations.h"
#include "utilities/utilities.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutexLocker>

#include <cstring>
#include <iterator>

namespace {

constexpr std::uint32_t kAll = 0x3F;
constexpr std::uint32_t kLib = 0x33;
constexpr std::uint32_t kSel = 0x30;

// One row per library or memory area, plus one end row of kind kEndKind at which every lookup
// stops. COMP, Output EQ and Output Channel take several rows each: findLibInfo answers with the
// first of them, and findLibInfoForCurrentData with the row whose current-data range holds the
// number.
constexpr TCAT_ID_Plus_LibKind kMappings[TTotalRecallTask::kRowCount + 1] = {
    {0, 0, "Setup Memory", 'S', "SETUP___", 0x50, -1, 512, 1, kAll},
    {0, 0, "Input Patch Library", 'R', "INPATCH_", 0x37, 1, 512, 1, kAll},
    {0, 0, "Output Patch Library", 'O', "OUTPATCH", 0x38, 2, 512, 1, kAll},
    {0, 0, "HA Library", 'W', "HA______", 0x3B, 11, 512, 1, kAll},
    {0, 0, "Scene", 'M', "SCENE___", 0x10, 0, 512, 1, kAll},
    {0, 0, "Plug-in SLOT #1", 'N', "PLUGIN__", 0xF1, 1965, 501, 1, kAll},
    {0, 512, "Plug-in SLOT #2", 'N', "PLUGIN__", 0xF2, 1965, 501, 1, kAll},
    {0, 1024, "Plug-in SLOT #3", 'N', "PLUGIN__", 0xF3, 1965, 501, 1, kAll},
    {0, 1536, "Plug-in SLOT #4", 'N', "PLUGIN__", 0xF4, 1965, 501, 1, kAll},
    {0, 0, "Program Change", 'P', "PRGMCHG_", 0x60, -5, 512, 1, kAll},
    {0, 0, "Control Change", 'C', "CTRLCHG_", 0x70, -6, 512, 1, kAll},
    {0, 0, "Event List", 'A', "EVNTLIST", 0x20, -7, 512, 1, kAll},
    {0, 0, "UDEF Key & Request", 'V', "USERDEF_", 0x43, -2, 512, 4, kAll},
    {0, 0, "MIDI Remote & Request", 'L', "MIDIRMT_", 0x41, -3, 512, 4, kAll},
    {0, 0, "Fader Mode & Request", 'U', "FADMODE_", 0x44, -4, 512, 6, kAll},
    {0, 1, "EQ Library", 'Q', "INEQ____", 0x31, 5, 512, 48, kLib},
    {0, 1, "Gate Library", 'G', "GATE____", 0x32, 7, 512, 48, kLib},
    {0, 1, "COMP Library", 'Y', "COMP____", 0x33, 8, 512, 48, kLib},
    {1, 1, "COMP Library", 'Y', "COMP____", 0x33, 8, 768, 24, kSel},
    {2, 1, "COMP Library", 'Y', "COMP____", 0x33, 8, 1024, 8, kSel},
    {3, 1, "COMP Library", 'Y', "COMP____", 0x33, 8, 1280, 4, kSel},
    {0, 1, "Effects Library", 'E', "EFFECT__", 0x34, 10, 512, 8, kLib},
    {0, 0, "Channel Library", 'H', "INCHNNL_", 0x35, 3, 512, 48, kLib},
    {0, 0, "GEQ Library", 'F', "GEQ_____", 0x36, 9, 512, 12, kLib},
    {0, 1, "Output EQ Library", 'q', "OUTEQ___", 0x3C, 6, 768, 24, kLib},
    {1, 1, "Output EQ Library", 'q', "OUTEQ___", 0x3C, 6, 1024, 8, kSel},
    {2, 1, "Output EQ Library", 'q', "OUTEQ___", 0x3C, 6, 1280, 4, kSel},
    {0, 0, "Output Channel Library", 'h', "OUTCHNNL", 0x3D, 4, 768, 24, kLib},
    {1, 0, "Output Channel Library", 'h', "OUTCHNNL", 0x3D, 4, 1024, 8, kSel},
    {2, 0, "Output Channel Library", 'h', "OUTCHNNL", 0x3D, 4, 1280, 4, kSel},
    {0, 0, "", '\0', "", TTotalRecallTask::kEndKind, 0x7FFF, 0, 0, 0},
};

} // namespace

const TCAT_ID_Plus_LibKind *TTotalRecallTask::LibMappings()
{
    // Callers walk the rows until they reach kind kEndKind.
    return kMappings;
}

const TCAT_ID_Plus_LibKind *TTotalRecallTask::findLibInfo(unsigned short library)
{
    // Compared as the signed id against the unsigned argument: negative ids never match.
    for (const TCAT_ID_Plus_LibKind *row = kMappings; row->kind != kEndKind; ++row) {
        if (int(row->library) == int(library))
            return row;
    }
    return nullptr;
}

const TCAT_ID_Plus_LibKind *TTotalRecallTask::findLibInfo(const char *typeName)
{
    if (!typeName)
        return nullptr;
    for (const TCAT_ID_Plus_LibKind *row = kMappings; row->kind != kEndKind; ++row) {
        // Type names are compared on at most 8 characters, so "COMP____" finds the first COMP row.
        if (std::strncmp(row->typeName, typeName, 8) == 0)
            return row;
    }
    return nullptr;
}

const TCAT_ID_Plus_LibKind *TTotalRecallTask::findLibInfoForCurrentData(unsigned short library, unsigned short number)
{
    // Memory areas have negative ids: compared as the 16-bit id, so that they are found here.
    for (const TCAT_ID_Plus_LibKind *row = kMappings; row->kind != kEndKind; ++row) {
        // A number outside the range of every row with this id gives null.
        if (row->library == std::int16_t(library) && row->currentBase <= number
            && number < row->currentBase + row->currentCount)
            return row;
    }
    return nullptr;
}

// --- parameter lists ---------------------------------------------------------------------------------

namespace {

namespace Lib = NS_LibMap;
using Rec = TTotalRecallTask::TPrePostParams;
// A parameter or channel of kEvery stands for every one the element has.
constexpr std::int16_t kEvery = TTotalRecallTask::kAll;
// A list ends at the first element with this bit set; every loop over the lists tests it.
constexpr std::int16_t kEnd = std::int16_t(0x8000);

// The order is fixed: run reads the two status records by their index.
constexpr Rec kConsoleInfo[] = {
    {Lib::kCodec, Lib::P_kCodec::kCodecType, 0},
    {Lib::kCodec, Lib::P_kCodec::kCodecActive, 0},
    {Lib::kConsoleInfo, Lib::P_kConsoleInfo::kStartupSyncStatus, 0},
    {Lib::kConsoleInfo, Lib::P_kConsoleInfo::kLoadingStatus, 0},
    {kEnd, 0, 0},
};
// The records of the console's two status words.
constexpr int kStartupSyncRecord = 2;
constexpr int kLoadingRecord = 3;
static_assert(kConsoleInfo[kStartupSyncRecord].param == Lib::P_kConsoleInfo::kStartupSyncStatus
              && kConsoleInfo[kLoadingRecord].param == Lib::P_kConsoleInfo::kLoadingStatus);

constexpr Rec kPrologue[] = {
    {Lib::kXR412Host, Lib::P_kXR412Host::kXR412HostID, 0},
    {Lib::kBackupCurrentFs, kEvery, 0},
    {Lib::kBackupEffect, Lib::P_kBackupEffect::kEffectPlayFlag, kEvery},
    {Lib::kBackupEffect, Lib::P_kBackupEffect::kEffectRecFlag, kEvery},
    {Lib::kBackupEffect, Lib::P_kBackupEffect::kEffectRecTimer, kEvery},
    {Lib::kBackupEffect, Lib::P_kBackupEffect::kEffectGRSelect, kEvery},
    {Lib::kBackupEffect, Lib::P_kBackupEffect::kEffectMidiClkFlag, kEvery},
    {Lib::kBackupOperationLock, kEvery, 0},
    {Lib::kSetupCue, kEvery, 0},
    {Lib::kSetupCueInput, 0, kEvery},
    {Lib::kSetupCueMix, 0, kEvery},
    {Lib::kSetupCueMatrix, 0, kEvery},
    {Lib::kSetupCueStereo, 0, kEvery},
    {Lib::kSetupCueDCA, 0, kEvery},
    {Lib::kSetupCueKeyIn, 0, kEvery},
    {Lib::kSetupCueEffect, 0, kEvery},
    {Lib::kSetupCueExternal, 0, kEvery},
    {Lib::kSetupCueStack, Lib::P_kSetupCueStack::kCueStack, kEvery},
    {Lib::kSetupCueStackInput, 0, kEvery},
    {Lib::kSetupCueStackMix, 0, kEvery},
    {Lib::kSetupCueStackMatrix, 0, kEvery},
    {Lib::kSetupCueStackStereo, 0, kEvery},
    {Lib::kSetupCueStackDCA, 0, kEvery},
    {Lib::kSetupOrvantaPort, 0, 0},
    {Lib::kSetupOrvantaPort, 1, 0},
    {Lib::kSetupOrvantaPort, 2, 0},
    {Lib::kSetupMIDIRx, 0, 0},
    {Lib::kSetupMIDIRx, 1, 0},
    {Lib::kSetupMIDIRx, 2, 0},
    {Lib::kSetupMIDITx, 0, 0},
    {Lib::kSetupMIDITx, 1, 0},
    {Lib::kSetupMIDITx, 2, 0},
    {Lib::kSetupMIDIThruPort, 0, kEvery},
    {Lib::kSetupMIDIThruPort, 1, kEvery},
    {Lib::kSetupRemote, Lib::P_kSetupRemote::kSetupRemoteTerminal, kEvery},
    {Lib::kSetupRemote, Lib::P_kSetupRemote::kSetupRemotePortNum, kEvery},
    {Lib::kSetupMachineConfig, 0, kEvery},
    {Lib::kSetupMachineConfig, 1, kEvery},
    {Lib::kSetupMachineConfig, 2, kEvery},
    {Lib::kSetupMachineConfig, 3, kEvery},
    {Lib::kSetupMachineConfig, 4, kEvery},
    {Lib::kSetupMachineConfig, 5, kEvery},
    {Lib::kSetupMachineConfig, 6, kEvery},
    {kEnd, 0, 0},
};

// Key-select parameters kKeySelectSelCh ... kKeySelectPlgIn, one record each.
constexpr int kKeySelectFirst = Lib::P_kBackupKeySelect::kKeySelectSelCh;
constexpr int kKeySelectLast = Lib::P_kBackupKeySelect::kKeySelectPlgIn;
static_assert(kKeySelectLast - kKeySelectFirst + 1 == 23, "the epilogue names 23 key-select parameters");

struct EpilogueList
{
    // 8 safe records, 4 titles, 12 library channels, 2 VU settings and 23 key-select records make
    // 49 records; the end record fills the 50th slot.
    Rec records[50];
    constexpr EpilogueList() : records{}
    {
        int n = 0;
        for (std::int16_t e : {Lib::kSetupSoloSafeInput, Lib::kSetupSoloSafeMix, Lib::kSetupSoloSafeMatrix,
                               Lib::kSetupSoloSafeStereo, Lib::kMuteSafeInput, Lib::kMuteSafeMix,
                               Lib::kMuteSafeMatrix, Lib::kMuteSafeStereo})
            records[n++] = {e, 0, kEvery};
        for (std::int16_t p = 0; p < 4; ++p)
            records[n++] = {std::int16_t(Lib::kBackupLibraryTitle), p, kEvery};
        for (std::int16_t c = 0; c < 12; ++c)
            records[n++] = {std::int16_t(Lib::kBackupLibrary), kEvery, c};
        records[n++] = {std::int16_t(Lib::kBackupEffect), std::int16_t(Lib::P_kBackupEffect::kEffectVUType), kEvery};
        records[n++] = {std::int16_t(Lib::kBackupEffect), std::int16_t(Lib::P_kBackupEffect::kEffectVUAdjust), kEvery};
        for (int p = kKeySelectFirst; p <= kKeySelectLast; ++p)
            records[n++] = {std::int16_t(Lib::kBackupKeySelect), std::int16_t(p), 0};
        records[n++] = {kEnd, 0, 0};
    }
};
constexpr EpilogueList kEpilogue;

// The list must end with a kEnd record; the loop has no other bound.
constexpr int countRecords(const Rec *list)
{
    int n = 0;
    while (!(list[n].element & kEnd))
        ++n;
    return n;
}
static_assert(countRecords(kConsoleInfo) == 4);
static_assert(countRecords(kPrologue) == 43);
static_assert(countRecords(kEpilogue.records) == 49);

// Channel field of a request: every channel, or the channel + 1.
int channelCode(int element, int channel, int channels)
{
    // A single channel goes out as channel + 1 (channel 5 gives 6); query_params takes one off
    // again for the request.
    if (channel != kEvery)
        return channel + 1;
    (void)element;
    // Which every-channel code is used depends only on the element's channel count.
    return channels <= 126 ? NS_SyncUtil::kAllChannelsShort : NS_SyncUtil::kAllChannelsLong;
}

// A copy that shares no data with `text`: texts cross threads only this way, so that no two
// threads change the use count of one buffer inside Qt (where the thread sanitizer cannot see it).
QString detached(const QString &text)
{
    // Built from the characters rather than copied, so the result has a buffer of its own.
    return QString(text.constData(), text.size());
}

// How long the task pauses after telling the console to switch compression, before verifying.
constexpr unsigned long kCodecSettleMs = 50;

} // namespace

const TTotalRecallTask::TPrePostParams *TTotalRecallTask::consoleInfoList() { return kConsoleInfo; }
const TTotalRecallTask::TPrePostParams *TTotalRecallTask::prologueList() { return kPrologue; }
const TTotalRecallTask::TPrePostParams *TTotalRecallTask::epilogueList() { return kEpilogue.records; }
// A null list counts 0 records.
int TTotalRecallTask::listLength(const TPrePostParams *list) { return list ? countRecords(list) : 0; }

// --- the task ----------------------------------------------------------------------------------------

TTotalRecallTask::TTotalRecallTask(QMap<int, QBitArray> *recallMap, MirelIMemAPI *api, bool send,
                                   std::uint32_t flags, IMPClientProgressHandler *handler, std::uint8_t device,
                                   IUnknown *client, QObject *parent)
    : QThread(parent), m_api(api), m_send(send), m_flags(flags), m_handler(handler), m_device(device),
      m_client(client), m_recallMap(recallMap)
{
    // The client is held until the destructor releases it.
    if (m_client)
        m_client->AddRef();
    // The compression service is looked up only when there is both an API and a client. Without
    // it, fast sync stays off for the recall; a service that is found is released in the
    // destructor.
    if (m_api && m_client) {
        if (IClientServices *services = m_api->MAPI_cs())
            m_compression = static_cast<ICompressionService *>(services->CS_queryInterface(kCompressionServiceId));
    }
}

TTotalRecallTask::~TTotalRecallTask()
{
    NS_TsanLocks::takeOver(this); // the thread has ended (joined inside Qt)
    if (m_compression)
        m_compression->Release();
    if (m_client)
        m_client->Release();
}

// Unlike setError, terminate overwrites an earlier error with code.
void TTotalRecallTask::terminate(HRes code)
{
    QMutexLocker locker(&m_lock);
    m_error = code;
    m_terminated = true;
}

bool TTotalRecallTask::isTerminated() const
{
    QMutexLocker locker(&m_lock);
    return m_terminated;
}

HRes TTotalRecallTask::error() const
{
    QMutexLocker locker(&m_lock);
    return m_error;
}

HRes TTotalRecallTask::softError() const
{
    QMutexLocker locker(&m_lock);
    return m_softError;
}

int TTotalRecallTask::stepsDone() const
{
    QMutexLocker locker(&m_lock);
    return m_done;
}

int TTotalRecallTask::totalSteps() const
{
    QMutexLocker locker(&m_lock);
    return m_total;
}

void TTotalRecallTask::setError(HRes error)
{
    QMutexLocker locker(&m_lock);
    // The first error stays and later ones are dropped.
    if (m_error == 0)
        m_error = error;
}

bool TTotalRecallTask::stopped() const
{
    QMutexLocker locker(&m_lock);
    // True after terminate or after any error. The phases of run test it between steps.
    return m_terminated || m_error != 0;
}

bool TTotalRecallTask::codecActive() const
{
    // Without an API the codec counts as off.
    return m_api && m_api->MAPI_getIndParam(Lib::kCodec, Lib::P_kCodec::kCodecActive, 0, false) != 0;
}

HRes TTotalRecallTask::setCodecActive(bool on) const
{
    if (!m_api)
        return E_FAIL;
    // The model is set first, without posting, and then the change is sent to the console. The
    // result is that of the send.
    m_api->MAPI_setIndParam(Lib::kCodec, Lib::P_kCodec::kCodecActive, 0, on ? 1 : 0, m_api->MAPI_dirtyAllFlags(),
                            IMemAPI::kPostNone);
    return m_api->MAPI_postParamChangeMIDImsg(Lib::kCodec, Lib::P_kCodec::kCodecActive, 0, on ? 1 : 0);
}

QString TTotalRecallTask::get_msg() const
{
    QMutexLocker locker(&m_lock);
    return detached(m_message);
}

void TTotalRecallTask::set_msg(const QString &text) const
{
    QMutexLocker locker(&m_lock);
    m_message = detached(text);
}

int TTotalRecallTask::count_jobs(const TPrePostParams *list, bool channelsOnce) const
{
    if (!list || !m_api)
        return 0;
    int jobs = 0;
    for (const TPrePostParams *r = list; !(r->element & kEnd); ++r) {
        // Parameters times channels for each record. With channelsOnce, an every-channel record
        // counts once, because query_params asks for all channels in one request: one parameter
        // over 64 channels counts 1 for a query and 64 for a send.
        const int params = r->param == kEvery ? m_api->MAPI_getNumParams(r->element) : 1;
        const int channels = r->channel == kEvery ? (channelsOnce ? 1 : m_api->MAPI_getNumChannels(r->element)) : 1;
        jobs += params * channels;
    }
    return jobs;
}

int TTotalRecallTask::query_params(int timeoutMs, const QString &format, const TPrePostParams *list, HRes &error,
                                   bool countOnly, HRes *recordErrors)
{
    error = 0;
    const int jobs = count_jobs(list, true);
    // A count-only call, or a call on a terminated task, sends nothing and answers the same count.
    if (countOnly || !m_api || !list || isTerminated())
        return jobs;
    // Without recordErrors, the first failed record ends the list. With it, every record is tried
    // and its own result is kept.
    for (int index = 0; !(list[index].element & kEnd) && (recordErrors || error == 0) && !isTerminated(); ++index) {
        const TPrePostParams *r = list + index;
        const int first = r->param == kEvery ? 0 : r->param;
        const int last = r->param == kEvery ? m_api->MAPI_getNumParams(r->element) - 1 : r->param;
        const int code = channelCode(r->element, r->channel, m_api->MAPI_getNumChannels(r->element));
        HRes recordError = 0;
        // A record stops at its first failed parameter.
        for (int p = first; p <= last && recordError == 0 && !isTerminated(); ++p) {
            std::uint8_t request[NS_SyncUtil::kMaxParamChangeLength];
            // The channel field is code - 1: the channel itself, or the every-channel code less
            // one. The waiter below matches the same value.
            const int length = NS_SyncUtil::buildParamRequest(request, m_device, r->element, p, code - 1);
            // A request that cannot be built is skipped without a step of progress.
            if (length == 0)
                continue;
            const QString text = format.arg(r->element).arg(p).arg(code);
            bumpProgress(1, &text, true);
            // One waiter per request. Its match reports S_OK when the console sends a change for
            // exactly this element, parameter and channel; wait's answer becomes the record's
            // result.
            auto *waiter = new TParmResponseHandler(*m_api, r->element, short(p), short(code - 1));
            recordError = waiter->wait(request, length, timeoutMs);
        }
        if (recordErrors)
            recordErrors[index] = recordError;
        // error ends as the first error among the records, in list order.
        if (error == 0)
            error = recordError;
    }
    return jobs;
}

int TTotalRecallTask::send_params(const QString &format, const TPrePostParams *list, HRes &error, bool countOnly)
{
    error = 0;
    const int jobs = count_jobs(list, false);
    if (countOnly || !m_api || !list)
        return jobs;
    // The first failed send ends the list.
    for (const TPrePostParams *r = list; !(r->element & kEnd) && error == 0 && !isTerminated(); ++r) {
        const int firstParam = r->param == kEvery ? 0 : r->param;
        const int lastParam = r->param == kEvery ? m_api->MAPI_getNumParams(r->element) - 1 : r->param;
        const int firstChannel = r->channel == kEvery ? 0 : r->channel;
        const int lastChannel = r->channel == kEvery ? m_api->MAPI_getNumChannels(r->element) - 1 : r->channel;
        for (int p = firstParam; p <= lastParam && error == 0 && !isTerminated(); ++p) {
            for (int c = firstChannel; c <= lastChannel && error == 0 && !isTerminated(); ++c) {
                // Each channel goes out on its own, with the value the model holds now.
                const int value = m_api->MAPI_getIndParam(r->element, short(p), short(c), false);
                // A value the link refuses (switched off, port gone) never reached the console.
                error = m_api->MAPI_postParamChangeMIDImsg(r->element, short(p), short(c), value);
                if (error != 0)
                    break;
                // The text shows the channel as c + 1, as channelCode does.
                const QString text = format.arg(r->element).arg(p).arg(c + 1);
                bumpProgress(1, &text, true);
            }
        }
    }
    return jobs;
}

void TTotalRecallTask::bumpProgress(int steps, const QString *text, bool posted) const
{
    // Off the GUI thread the update is always posted: the handler is only called there.
    posted = posted || !NS_Utilities::mainThreadRunning();
    {
        QMutexLocker locker(&m_lock);
        // After an error the progress stands still.
        if (m_error != 0)
            return;
        m_done += steps;
        if (text)
            m_message = detached(*text);
        // The text to show is copied apart from m_message, which set_msg may change in the
        // meantime.
        m_progressText = detached(m_message);
        // Only the first bump since the last update_progress posts. Three bumps before the GUI
        // thread runs send one post, and that post shows the third.
        if (posted && ++m_pendingPosts != 1)
            return; // the update already on its way shows this too
    }
    auto *self = const_cast<TTotalRecallTask *>(this);
    if (!posted) {
        // With posted false on the GUI thread, the handler runs inside this call.
        update_progress(self);
        return;
    }
    if (!TMarshallEvent::post(new TMarshallEvent(self, &TTotalRecallTask::update_progress))) {
        QMutexLocker locker(&m_lock);
        m_pendingPosts = 0; // no dispatcher: the next bump tries again
    }
}

void TTotalRecallTask::finishProgress(const QString *text, bool posted) const
{
    {
        QMutexLocker locker(&m_lock);
        // After an error the count stays where it stopped.
        if (m_error == 0)
            m_done = m_total;
    }
    bumpProgress(0, text, posted);
}

void TTotalRecallTask::update_progress(QObject *target)
{
    auto *task = qobject_cast<TTotalRecallTask *>(target);
    if (!task)
        return;
    // The API lock is taken here, before the task lock, never inside it.
    const bool fast = task->codecActive();
    int done = 0;
    int total = 0;
    QString text;
    {
        QMutexLocker locker(&task->m_lock);
        // Reset even when no handler is called, so that the next bump posts again.
        task->m_pendingPosts = 0;
        // A terminated task reports no more progress.
        if (!task->m_handler || task->m_terminated)
            return;
        done = task->m_done;
        total = task->m_total;
        text = detached(task->m_progressText);
    }
    if (fast)
        text = QStringLiteral("%1 via Fast Sync").arg(text);
    // The handler runs without the task lock: it may call into the memory API or cancel the recall.
    task->m_handler->MPProgress(task->m_client, done, total, reinterpret_cast<const char16_t *>(text.utf16()));
}

void TTotalRecallTask::run()
{
    // The thread's last act, whichever way the body ends: to whoever joins it (see the destructor).
    struct HandOver
    {
        TTotalRecallTask *task;
        // The destructor runs on every return from run, the early ones included.
        ~HandOver() { NS_TsanLocks::handOver(task); }
    } handOver{this};
    {
        QMutexLocker locker(&m_lock);
        // An error set by a terminate before the thread started is kept.
        m_error = m_terminated ? m_error : 0;
        m_softError = 0;
        // A total of 1 stands until the real count below is known.
        m_total = 1;
        m_done = 0;
    }
    QElapsedTimer clock;
    clock.start();
    // Fast sync needs both the service and the caller's permission flag.
    const bool fastSync = m_compression && (m_flags & kCompressionPermitted);

    // The console information is queried twice, once to receive it and once to verify it: 4
    // records of one job each give 1 + 2 * 4 = 9.
    int total = 1 + 2 * count_jobs(kConsoleInfo, true);
    HRes ignored = 0;
    HRes ignoredSoft = 0;
    if (!m_recallMap) {
        total += query_params(0, QString(), kPrologue, ignored, true);
        total += query_params(0, QString(), kEpilogue.records, ignored, true);
    }
    // Count only: nothing is sent.
    total += send_receive_libs(ignoredSoft, false, ignored, true);
    {
        QMutexLocker locker(&m_lock);
        m_total = total;
    }

    HRes error = 0;
    bool negotiated = false;
    // Each record is asked for whatever the one before answered: a late codec answer must not keep
    // the console's status from being read.
    HRes infoErrors[std::size(kConsoleInfo) - 1] = {};
    // infoErrors is indexed as kConsoleInfo, one entry per record.
    query_params(300, QStringLiteral("Receiving Console Information...[%1:%2:%3]"), kConsoleInfo, error, false,
                 infoErrors);
    // What ends a full recall here: a status the console did not give (it cannot say the console is
    // idle), or a status that says it is busy.
    HRes busy = 0;
    // Only a full recall, with no recall map, checks the console's state.
    if (!m_recallMap && m_api) {
        const int sync = m_api->MAPI_getIndParam(Lib::kConsoleInfo, Lib::P_kConsoleInfo::kStartupSyncStatus, 0, false);
        const int loading = m_api->MAPI_getIndParam(Lib::kConsoleInfo, Lib::P_kConsoleInfo::kLoadingStatus, 0, false);
        // An unanswered status record ends the recall with its own error before any value is
        // looked at. Otherwise, any of the low 12 bits of the sync status, or of the low 23 bits
        // of the loading status, marks the console busy. An idle console clears the codec records'
        // error, so that the negotiation below can run.
        if (infoErrors[kStartupSyncRecord] != 0)
            busy = infoErrors[kStartupSyncRecord];
        else if (infoErrors[kLoadingRecord] != 0)
            busy = infoErrors[kLoadingRecord];
        else if (sync & 0xFFF)
            busy = kConsoleSynchronising;
        else if (loading & 0x7FFFFF)
            busy = kConsoleLoading;
        else if (!isTerminated())
            error = 0;
    }
    if (busy != 0) {
        setError(busy);
    } else if (!isTerminated()) {
        // Without fast sync, the console's codec is switched off.
        if (!fastSync) {
            setCodecActive(false);
        } else if (error == 0) {
            std::int32_t type = ICompressionService::kTypeNone;
            // A failed type query counts as no compression, which switches the codec off.
            if (m_compression->CMP_type(&type) != 0)
                type = ICompressionService::kTypeNone;
            const int console = m_api->MAPI_getIndParam(Lib::kCodec, Lib::P_kCodec::kCodecType, 0, false);
            // The codec is switched on only when both ends name the same type and that type is not
            // none.
            setCodecActive(console == type && type != ICompressionService::kTypeNone);
            QThread::msleep(kCodecSettleMs);
            query_params(300, QStringLiteral("Verifying Console Information...[%1:%2:%3]"), kConsoleInfo, error,
                         false);
            // Set even when verification failed, so that the codec is switched off again at the
            // end.
            negotiated = true;
        }
    }
    // A failed console-information query does not stop the recall.
    error = 0;

    // The parts that change the receiving side, none when the console's state ended the recall;
    // each counts as done once it ended without error.
    std::uint32_t parts = IRecallOutcome::kCurrentData;
    // Library entries are a part unless the flags exclude them. The prologue counts as a part only
    // when receiving.
    if (!(m_flags & kNoLibraryEntries))
        parts |= IRecallOutcome::kLibraryEntries;
    if (!m_recallMap)
        parts |= IRecallOutcome::kEpilogue | (m_send ? 0u : std::uint32_t(IRecallOutcome::kPrologue));
    // A recall that has already stopped takes no parts.
    m_partsTaken.store(stopped() ? 0 : parts);
    m_partsDone.store(0);
    // A part counts as done only if the recall has not stopped by the time it ends.
    const auto done = [this](std::uint32_t part) {
        if (!stopped())
            m_partsDone.fetch_or(part);
    };

    if (!stopped() && !m_recallMap) {
        query_params(5000, QStringLiteral("Receiving Prologue...[%1:%2:%3]"), kPrologue, error, false);
        setError(error);
        // When sending, the prologue is only read from the console and is not a part taken.
        if (!m_send)
            done(IRecallOutcome::kPrologue);
    }
    if (!stopped()) {
        HRes soft = 0;
        // Soft errors are kept apart from the hard ones; the last nonzero one is kept.
        send_receive_libs(soft, m_send, error, false);
        {
            QMutexLocker locker(&m_lock);
            if (soft != 0)
                m_softError = soft;
        }
        setError(error);
    }
    if (!stopped() && !m_recallMap) {
        // A send writes the local epilogue to the console; a receive reads the console's epilogue
        // into the model.
        if (m_send)
            send_params(QStringLiteral("Sending Epilogue...[%1:%2:%3]"), kEpilogue.records, error, false);
        else
            query_params(5000, QStringLiteral("Receiving Epilogue...[%1:%2:%3]"), kEpilogue.records, error, false);
        setError(error);
        done(IRecallOutcome::kEpilogue);
    }
    if (negotiated) {
        // A console left decompressing what follows the recall has not been brought back.
        const HRes off = setCodecActive(false);
        if (!isTerminated())
            setError(off);
    }

    HRes final = 0;
    {
        QMutexLocker locker(&m_lock);
        // The soft error becomes the result only when nothing harder failed.
        if (m_error == 0)
            m_error = m_softError;
        final = m_error;
        // A terminated task reports no end.
        if (m_terminated)
            return;
    }
    QString message = final == 0 ? QStringLiteral("Operation succeded") : QStringLiteral("Failure [%1]");
    if (final != 0 && m_api) {
        QString text;
        m_api->MAPI_translateErrorCode(final, &text);
        message = message.arg(text);
    }
    if (!m_handler)
        return;
    // Elapsed time in whole seconds: 12500 ms shows as 12 secs.
    message = QStringLiteral("%1 [%2 secs]").arg(message).arg(clock.elapsed() / 1000);
    {
        // The last word: shown even after a failure, which otherwise stops the progress.
        QMutexLocker locker(&m_lock);
        // Only success fills the bar; a failure leaves the count where it stopped.
        if (final == 0)
            m_done = m_total;
        m_message = detached(message);
        m_progressText = detached(message);
    }
    // report_end calls the handler on the GUI thread.
    TMarshallEvent::post(new TMarshallEvent(this, &TTotalRecallTask::report_end));
}

void TTotalRecallTask::report_end(QObject *target)
{
    auto *task = qobject_cast<TTotalRecallTask *>(target);
    if (!task)
        return;
    // The codec is read before the task lock is taken, as in update_progress.
    const bool fast = task->codecActive();
    int done = 0;
    int total = 0;
    HRes error = 0;
    QString text;
    {
        QMutexLocker locker(&task->m_lock);
        // A task terminated since the post reports nothing.
        if (!task->m_handler || task->m_terminated)
            return;
        done = task->m_done;
        total = task->m_total;
        error = task->m_error;
        text = detached(task->m_progressText);
    }
    if (fast)
        text = QStringLiteral("%1 via Fast Sync").arg(text);
    task->m_handler->MPProgress(task->m_client, done, total, reinterpret_cast<const char16_t *>(text.utf16()));
    // After the final progress, an error is passed on through MPAbort.
    if (error != 0)
        task->m_handler->MPAbort(task->m_client, error);
}
