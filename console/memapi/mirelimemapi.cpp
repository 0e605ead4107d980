// The console memory API object: identity, two-stage set-up, model reset, engine callback and the factory.
#include "console/memapi/mirelimemapi.h"

#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cplugin.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/lookuputility.h"
#include "console/memapi/mirelimemapiqobject.h"
#include "console/memapi/namecsvfiles.h"
#include "console/memapi/namedcommands.h"
#include "console/memapi/ttotalrecalltask.h"
#include "console/procs/proctables.h"
#include "memapi/inamecsvfiles.h"
#include "memapi/iprefsquery.h"
#include "memapi/irecalloutcome.h"
#include "memapi/memapitask.h"
#include "memapi/tmemproxy.h"
#include "utilities/utilities.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <algorithm>
#include <utility>

namespace {

namespace Lib = NS_LibMap;

// Sizes of the memory areas: scene, library, work and overflow counters.
constexpr std::uint32_t kAreaSizes[4] = {NS_Engine::kSceneBlockSize, NS_Engine::kLibraryBlockSize,
                                         NS_Engine::kWorkBlockSize, 4 * NS_Engine::kOverflowCounterCount};

// How long a reset waits for the worker before it says so; it then waits on (never terminates).
constexpr unsigned long kWorkerStopWaitMs = 10000;

// Entry counts of the meter tables by table number (the tables come with the meters).
constexpr std::pair<int, int> kMeterTableCounts[] = {{1, 99},     {2, 99},     {11, 13},   {12, 13}, {32, 33},
                                                     {1100, 41},  {1101, 52},  {1110, 20}, {1120, 18},
                                                     {1121, 60},  {1130, 12},  {1140, 51}, {6, 8}};

} // namespace

// --- MirelCMixerMemory -------------------------------------------------------------------------

MirelCMixerMemory::MirelCMixerMemory(MirelIMemAPI *api) : m_api(api) {}

MirelCMixerMemory::~MirelCMixerMemory()
{
    m_api = nullptr;
}

std::int32_t MirelCMixerMemory::Initialize(const TableGlobal &tables, MirelCMixerMemory &mixer)
{
    for (int i = 0; i < 4; ++i)
        mixer.m_areas[i].assign(kAreaSizes[i], 0);
    const MemoryGlobal blocks{mixer.m_areas[0].data(), mixer.m_areas[1].data(), mixer.m_areas[2].data(),
                              mixer.m_areas[3].data()};
    // The console mixer starts its effect rack and display here; its power-on reset restores the
    // rack's utility and tempo bases after the engine's.
    const std::int32_t r = mixer.CConsoleMixerMemory::Initialize(tables, blocks, 1, nullptr);
    if (r != 0)
        return r;
    mixer.PowerOnReset(true);
    if (CElement *first = mixer.GetElement(0)) {
        MirelIMemAPI *api = mixer.m_api;
        first->SetCallbackProc(api->MAPI_dirtyAllFlags() & ~api->MAPI_vqFlags(), &MirelIMemAPI::kalo_callback);
    }
    mixer.m_plugin = std::make_unique<CPlugin>(&mixer);
    mixer.m_plugin->InitWorkBuf();
    if (const TConsoleCommandSet *commands = mixer.m_api->consoleCommands(); commands && commands->registerFunctionHandlers)
        commands->registerFunctionHandlers(mixer.m_api);
    return 0;
}

void MirelCMixerMemory::Dispose(MirelCMixerMemory *&mixer)
{
    if (!mixer)
        return;
    if (MirelIMemAPI *api = mixer->m_api) {
        if (const TConsoleCommandSet *commands = api->consoleCommands(); commands && commands->unregisterFunctionHandlers)
            commands->unregisterFunctionHandlers(api);
    }
    // The plug-in store and the areas are members: they go after the engine that uses them.
    delete std::exchange(mixer, nullptr);
}

MirelCMixerMemory::TImage MirelCMixerMemory::image() const
{
    TImage out;
    for (int i = 0; i < 4; ++i)
        out.areas[i] = m_areas[i];
    if (m_plugin)
        out.plugin = m_plugin->Image();
    return out;
}

bool MirelCMixerMemory::restore(const TImage &image)
{
    for (int i = 0; i < 4; ++i) {
        if (image.areas[i].size() != m_areas[i].size())
            return false;
    }
    if (m_plugin ? !m_plugin->SetImage(image.plugin) : !image.plugin.empty())
        return false;
    for (int i = 0; i < 4; ++i)
        std::copy(image.areas[i].begin(), image.areas[i].end(), m_areas[i].begin());
    return true;
}

// --- identity ----------------------------------------------------------------------------------

MirelIMemAPI::MirelIMemAPI(IUnknown *outer, const H_GUID &factory, bool registerWithFactory)
    : m_outer(outer), m_factoryId(factory), m_registered(registerWithFactory)
{
    Init_MirelIMemAPI();
}

MirelIMemAPI::~MirelIMemAPI()
{
    stopInput();
}

HRes MirelIMemAPI::QueryInterface(const H_GUID &iid, void **out)
{
    if (m_outer)
        return m_outer->QueryInterface(iid, out);
    return m_nonDelegatingQuery(this, iid, out);
}

HRes MirelIMemAPI::NonDelegatingQueryInterface(IUnknown *self, const H_GUID &iid, void **out)
{
    if (!out)
        return E_POINTER;
    if (self && (iid == IID_IUnknown || iid == IID_IMemAPI)) {
        self->AddRef();
        *out = self;
        return S_OK;
    }
    if (auto *api = dynamic_cast<IMemAPI *>(self); api && iid == IID_INameCSVFiles) {
        *out = NS_NameCSV::createNameCSVFiles(api);
        return S_OK;
    }
    if (auto *api = dynamic_cast<MirelIMemAPI *>(self); api && iid == IID_IRecallOutcome) {
        *out = api->createRecallOutcome();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t MirelIMemAPI::AddRef()
{
    if (m_outer)
        return m_outer->AddRef();
    return std::uint32_t(InterlockedExchangeAdd(&m_useCount, 1) + 1);
}

std::uint32_t MirelIMemAPI::Release()
{
    if (m_outer)
        return m_outer->Release();
    const std::int32_t count = InterlockedExchangeAdd(&m_useCount, -1) - 1;
    if (count == 0)
        Destroy_MirelIMemAPI();
    return std::uint32_t(std::max(count, 0));
}

IMemAPIxtnd *MirelIMemAPI::MAPI_xtndInterface(HRes *err)
{
    if (err)
        *err = S_OK;
    return this;
}

// --- set-up and teardown -------------------------------------------------------------------------

HRes MirelIMemAPI::Init_MirelIMemAPI()
{
    NS_LookupUtility::AddRef();
    m_updateRequests = 0;
    m_errorTexts.reset();
    StdIMemAPI::initialize();
    m_recallLock = std::make_unique<QRecursiveMutex>();
    auto *qself = new MirelIMemAPIQObject(this);
    setQself(qself);
    m_selRecallTimer.stop();
    m_selRecallTimer.setSingleShot(true);
    QObject::connect(&m_selRecallTimer, &QTimer::timeout, qself, &MirelIMemAPIQObject::startSelectiveBulkReception);
    for (const auto &[key, count] : kMeterTableCounts)
        m_meterTables.insert(key, TMeterTableInformationEntry{count, nullptr});
    attachMeterTables();
    setConsoleCommands(&NS_NamedCommands::commandSet());
    reset2defaults(true);
    if (m_mixer) {
        m_shape.resize(m_mixer->GetElementCount());
        for (std::uint32_t e = 0; e < m_mixer->GetElementCount(); ++e) {
            if (const CElement *element = m_mixer->GetElement(e))
                m_shape[e] = {element->GetNumParams(), element->GetNumChannels()};
        }
    }
    MAPI_fsNotifier(nullptr);
    return S_OK;
}

void MirelIMemAPI::Destroy_MirelIMemAPI()
{
    // MIDI input still being delivered finishes first; later deliveries are dropped.
    m_readers.close();
    MAPI_closingDown(true);
    stopInput();
    stopWorker();
    delete std::exchange(m_fsNotifier, nullptr);
    MAPI_flushUndoBuffers();
    {
        // No recall holds the recall lock any longer once it can be taken.
        QMutexLocker recall(m_recallLock.get());
    }
    {
        QMutexLocker locker(&m_apiLock);
        delete std::exchange(m_meterObserverProxy, nullptr);
        reset2defaults(false);
    }
    m_recallLock.reset();
    m_selRecallTimer.stop();
    if (MirelIMemAPIQObject *side = qobject()) {
        side->terminate();
        if (!side->terminated()) {
            // Off the GUI thread: the side is cut loose now and deleted on its own thread.
            side->detach();
            setQself(nullptr);
            side->deleteLater();
        }
    }
    StdIMemAPI::terminate();
    NS_LookupUtility::Release();
    m_errorTexts.reset();
    delete this;
}

void MirelIMemAPI::stopWorker()
{
    MemAPITask *task = nullptr;
    {
        QMutexLocker locker(&m_apiLock);
        task = std::exchange(m_task, nullptr);
    }
    if (!task)
        return;
    task->requestTermination();
    // The worker only try-locks the API lock and checks its stop flag between attempts, so it ends
    // even while the caller holds the lock. It is never terminated.
    if (!task->wait(QDeadlineTimer(kWorkerStopWaitMs))) {
        qWarning("memory API: the worker did not stop within %lu ms; waiting for it", kWorkerStopWaitMs);
        task->wait();
    }
    delete task;
}

void MirelIMemAPI::reset2defaults(bool create)
{
    if (NS_Utilities::mainThreadRunning() && QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    QMutexLocker locker(&m_apiLock);
    disposeTotalRecallTask();
    m_beforeReceive.reset();
    m_recallParts = 0;
    m_recallPartsDone = 0;
    for (auto &map : m_selectiveMaps)
        delete std::exchange(map, nullptr);
    m_selRecallTimer.stop();
    stopWorker();
    // The information objects refer to the libraries about to go: no object outlives its model.
    deleteLibInfoObjects();

    // The device number fits the low nibble of the message header: 0-7, else 0.
    std::uint8_t device = 0;
    if (IPrefsQuery *prefs = MAPI_prefs()) {
        bool ok = false;
        const int number = prefs->getProperty(0).toInt(&ok);
        device = ok && number >= 0 && number <= 7 ? std::uint8_t(number) : 0;
    }
    m_deviceNumber.store(device);
    // A fresh model has had no answer from the console. Whether the link is enabled is the user's
    // choice ("Offline Edit"), which a new, loaded or erased session keeps; the first start has it
    // enabled (initialize).
    MAPI_updateOnline(1u, 0u);
    MAPI_flushUndoBuffers();

    MirelCMixerMemory::Dispose(m_mixer);
    m_tables.reset();
    m_updateRequests = 0;
    delete std::exchange(m_fsNotifier, nullptr);

    if (create) {
        m_tables = std::make_unique<TableGlobal>(NS_Procs::ConsoleTables());
        auto *mixer = new MirelCMixerMemory(this);
        if (MirelCMixerMemory::Initialize(*m_tables, *mixer) == 0) {
            m_mixer = mixer;
        } else {
            qWarning("memory API: the mixer memory could not be built");
            MirelCMixerMemory::Dispose(mixer);
            m_tables.reset();
        }
    }
    if (m_mixer) {
        // A fresh model neither repaints nor sends until something changes.
        const unsigned int marks = MAPI_vqFlags() | MAPI_lcdFlags();
        for (std::uint32_t e = m_mixer->GetElementCount(); e-- > 0;) {
            if (CElement *element = m_mixer->GetElement(e))
                element->ResetAllParamDirty(marks);
        }
        MAPI_fsNotifier(nullptr);
    }
}

// --- accessors -----------------------------------------------------------------------------------

CElement **MirelIMemAPI::elements() const
{
    return m_mixer ? m_mixer->GetElements() : nullptr;
}

CLibraryBase **MirelIMemAPI::library() const
{
    return m_mixer ? m_mixer->GetLibraries() : nullptr;
}

CCollectionBase **MirelIMemAPI::collection() const
{
    return m_mixer ? m_mixer->GetCollections() : nullptr;
}

NS_Effect::CEffectDisp *MirelIMemAPI::effects() const
{
    return m_mixer ? m_mixer->GetEffectDisp() : nullptr;
}

MirelIMemAPIQObject *MirelIMemAPI::qobject() const
{
    return static_cast<MirelIMemAPIQObject *>(MAPI_qself());
}

void MirelIMemAPI::setConsoleCommands(const TConsoleCommandSet *commands)
{
    m_commands.store(commands);
}

bool MirelIMemAPI::noteConsoleResult(HRes result)
{
    // Without a link to the console (no port, or the link switched off) nothing went out and no
    // console can refuse: the operation is the editor's alone.
    if (!MAPI_ioProxy(0) || !(MAPI_online() & 1u))
        return false;
    if (m_consoleResult == S_OK)
        m_consoleResult = result;
    return result != S_OK;
}

void MirelIMemAPI::markDocumentModified()
{
    QMutexLocker locker(&m_apiLock);
    if (MirelIMemAPIQObject *side = qobject())
        side->setDocumentModified();
}

// --- engine callback -------------------------------------------------------------------------------

void MirelIMemAPI::kalo_callback(CallbackParams params)
{
    auto *mixer = dynamic_cast<MirelCMixerMemory *>(params.mixer);
    MirelIMemAPI *api = mixer ? mixer->api() : nullptr;
    if (!api)
        return;
    QMutexLocker locker(&api->m_apiLock);
    const TConsoleCommandSet *cmd = api->consoleCommands();
    const bool send = (params.word7 & api->MAPI_vqFlags()) != 0;
    const int lib = int(std::uint32_t(params.word2) & 0xFFFF);
    const int entry = int(params.element & 0xFFFF);
    const std::uint32_t words[6] = {std::uint32_t(params.word2), params.element, params.param,
                                    params.channel,            params.word6,   params.word7};
    CLibraryBase *library = mixer->GetLibrary(std::uint32_t(lib));
    bool modified = false;

    switch (params.event) {
    case 0: // stored
        // A store the console refused or left unanswered is put back by the caller, which learns of
        // it from the noted result: nothing of it goes out from here.
        if (send && cmd && cmd->sendLibStoreRecallCommand
            && api->noteConsoleResult(cmd->sendLibStoreRecallCommand(api, words, "LibStr__")))
            break;
        if (CElement *e = mixer->GetElement(Lib::kBackupLibrary)) {
            e->SetIndParamDirty(0, Lib::P_kBackupLibrary::kLibLast, api->MAPI_dirtyAllFlags() & ~api->MAPI_vqFlags());
            api->trigerMemAPITask(Lib::kBackupLibrary, Lib::P_kBackupLibrary::kLibLast, 0);
        }
        modified = true;
        break;
    case 1: // recalled
        if (send && cmd && cmd->sendLibStoreRecallCommand)
            cmd->sendLibStoreRecallCommand(api, words, "LibRcl__");
        if (params.word2 == 10)
            api->activateEffectUnitEditor(true, int(params.channel));
        modified = true;
        break;
    case 2: // stored from an internal file
        if (cmd && cmd->pushSelectiveRecall && cmd->setDataFromInternalFileSizeBitMask
            && (params.word7 & cmd->setDataFromInternalFileSizeBitMask)) {
            cmd->pushSelectiveRecall(api, params.word2, entry, true);
            modified = true;
        }
        break;
    case 3:
    case 9:
    case 11:
        if (send && cmd && cmd->sendLibEditCommand) {
            if (const TCAT_ID_Plus_LibKind *row = TTotalRecallTask::findLibInfo(std::uint16_t(lib))) {
                const HRes r = cmd->sendLibEditCommand(api, params.event == 9 ? 0 : 2, entry, 0, 0, row->typeName);
                if (params.event != 9)
                    api->noteConsoleResult(r);
            }
        }
        // A copy (9) leaves the library as it was.
        modified = params.event != 9;
        break;
    case 4: // library undo
        if (send && params.param != 0 && cmd && cmd->sendLibUndoCommand)
            cmd->sendLibUndoCommand(api, lib, int(params.channel & 0xFFFF));
        modified = true;
        break;
    case 5:
        if (send && cmd && cmd->sendTitleCommand)
            cmd->sendTitleCommand(api, words);
        modified = true;
        break;
    case 7:
        if (send && cmd && cmd->sendProtectCommand)
            cmd->sendProtectCommand(api, words);
        modified = true;
        break;
    case 8:
    case 10:
    case 12:
    case 13: // cut, paste, insert and their undo: the entries moved
        modified = true;
        break;
    case 15:
    case 16:
    case 17:
        if (send && cmd && cmd->sendLibLinkCommand) {
            // The linked library: input patch (15), output patch (16) or head amp (17).
            const int linked = params.event == 15 ? 1 : params.event == 16 ? 2 : 11;
            cmd->sendLibLinkCommand(api, lib, entry, linked, int(params.channel & 0xFFFF), params.param != 0);
        }
        modified = true;
        break;
    case 18:
        if (send && library && cmd && cmd->sendLibCommentCommand) {
            char text[64] = {};
            if (library->GetComment(std::uint16_t(entry), text) == 0)
                cmd->sendLibCommentCommand(api, lib, entry, text);
        }
        modified = true;
        break;
    case 19:
        if (send && library && cmd && cmd->sendLibMIDILinkCommand) {
            // The store hands the message length in bytes; the scene attribute always fills its
            // 20 words, so the buffer is never smaller than that.
            const int count = int(params.param / 2);
            std::vector<std::uint16_t> buffer(std::size_t(std::max(count, 20)), 0);
            bool on = true;
            if (library->GetMIDIMessage(std::uint16_t(entry), buffer.data(), &on) == 0)
                cmd->sendLibMIDILinkCommand(api, lib, entry, buffer.data(), std::min(count, 20), on);
        }
        modified = true;
        break;
    case 20:
        if (send && cmd && cmd->sendLibTimeStampCommand) {
            const std::uint32_t d = params.param;
            const std::uint32_t t = params.channel;
            cmd->sendLibTimeStampCommand(api, lib, entry, int((d >> 16) & 0xFF) + 2000, int((d >> 8) & 0xFF),
                                         int(d & 0xFF), int((t >> 16) & 0xFF), int((t >> 8) & 0xFF), int(t & 0xFF));
        }
        modified = true;
        break;
    case 21:
        if (send && cmd && cmd->sendLibGPICommand)
            cmd->sendLibGPICommand(api, lib, entry, int(params.param & 0xFF), int(params.channel & 0xFF));
        modified = true;
        break;
    case 22:
        if (send && cmd && cmd->sendLibRmtTransportCommand)
            cmd->sendLibRmtTransportCommand(api, lib, entry, int(params.param & 0xFF), int(params.channel & 0xFF));
        modified = true;
        break;
    case 23:
        if (send && cmd && cmd->sendLibSelRecallCommand)
            cmd->sendLibSelRecallCommand(api, lib, entry, params.param != 0);
        modified = true;
        break;
    case 26:
    case 36: {
        int base = -1;
        if (params.word2 == Lib::kInputPair)
            base = 0;
        else if (params.word2 == Lib::kMixPair)
            base = 256;
        else if (params.word2 == Lib::kMatrixPair)
            base = 512;
        if (send && base >= 0 && cmd && cmd->sendPairCommand) {
            const char *name = params.event == 36 ? "PAIROFF_" : params.channel != 0 ? "PAIRONRS" : "PAIRONCP";
            cmd->sendPairCommand(api, base + entry, base + int(params.param & 0xFFFF), name);
        }
        break;
    }
    case 38: // effect type changed
        if (params.word2 == 10 && int(params.channel) == api->MAPI_selectedEffectUnit())
            api->activateEffectUnitEditor(true, int(params.channel));
        modified = true;
        break;
    default:
        break;
    }
    if (modified)
        api->markDocumentModified();
}

// --- factory -------------------------------------------------------------------------------------

namespace {
QMutex s_factoryLock;
MirelMemAPIFactory *s_factory = nullptr;
} // namespace

MirelMemAPIFactory *makeMemAPIFactory()
{
    return new MirelMemAPIFactory;
}

MirelMemAPIFactory::~MirelMemAPIFactory()
{
    QMutexLocker locker(&s_factoryLock);
    if (s_factory == this)
        s_factory = nullptr;
}

HRes MirelMemAPIFactory::QueryInterface(const H_GUID &iid, void **out)
{
    if (!out)
        return E_NOINTERFACE;
    *out = nullptr;
    if (iid == IID_IMemAPI)
        *out = static_cast<IMemAPI *>(new MirelIMemAPI(nullptr, IID_IUnknown, false));
    return *out ? S_OK : E_NOINTERFACE;
}

std::uint32_t MirelMemAPIFactory::AddRef()
{
    return std::uint32_t(InterlockedExchangeAdd(&m_useCount, 1) + 1);
}

std::uint32_t MirelMemAPIFactory::Release()
{
    const std::int32_t count = InterlockedExchangeAdd(&m_useCount, -1) - 1;
    if (count == 0)
        delete this;
    return std::uint32_t(std::max(count, 0));
}

MirelMemAPIFactory *MirelMemAPIFactory::current()
{
    QMutexLocker locker(&s_factoryLock);
    return s_factory;
}

MirelMemAPIFactory *MemAPI_Factory()
{
    QMutexLocker locker(&s_factoryLock);
    if (s_factory) {
        s_factory->AddRef();
        return s_factory;
    }
    s_factory = makeMemAPIFactory();
    return s_factory;
}
