// The console memory API's total recall slots: starting, waiting for and cancelling the recall task.
#include "console/memapi/mirelimemapi.h"

#include "console/engine/celement.h"
#include "console/memapi/tapiinterfaceobject_p.h"
#include "console/memapi/tmeterobserverproxy.h"
#include "console/memapi/ttotalrecalltask.h"
#include "memapi/iclientservices.h"
#include "memapi/iprefsquery.h"
#include "memapi/irecalloutcome.h"
#include "utilities/tsanannotations.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QMutexLocker>
#include <QtCore/QThread>

#include <atomic>

namespace {

// How often the GUI thread looks at the cancel value while it serves events.
constexpr int kServeIntervalMs = 5;

// The shell's component object is a COM object: its interface starts with IUnknown's.
IUnknown *componentObject(IClientServices *services)
{
    return services ? reinterpret_cast<IUnknown *>(services->CS_compInitialize()) : nullptr;
}

bool nonZero(const QVariant &v)
{
    return v.isValid() && v.toInt() != 0;
}

bool isZero(const QVariant &v)
{
    return v.isValid() && v.toInt() == 0;
}

// What the API's last recall left behind, for the windows.
class RecallOutcome final : public TApiInterfaceObject<IRecallOutcome, IID_IRecallOutcome, MirelIMemAPI>
{
public:
    explicit RecallOutcome(MirelIMemAPI *api) : TApiInterfaceObject(api) { m_api->holdRecallOutcome(true); }
    ~RecallOutcome() override { m_api->holdRecallOutcome(false); }

    std::uint32_t RO_parts(std::uint32_t *completed) const override { return m_api->recallParts(completed); }
    bool RO_canPutBack() const override { return m_api->canPutBackBeforeReceive(); }
    HRes RO_putBack() override { return m_api->putBackBeforeReceive(); }
    void RO_keep() override { m_api->keepReceived(); }
};

} // namespace

HRes MirelIMemAPI::MAPI_totalRecall(void *recallMap, bool send, unsigned int flags, IMPClientProgressHandler *handler,
                                    HRes *cancel)
{
    // The user is still asked whether to keep the last receive: a recall now would replace the
    // memory that going back puts back.
    if (receiveAwaitsAnswer())
        return ERROR_BUSY;
    // The recall lock is never held while this thread waits for a task or takes the API lock: a
    // reset holds the API lock when it cancels (and takes the recall lock), and a task may be
    // waiting for the API lock. The caller count keeps a task alive while it is waited for.
    TTotalRecallTask *previous = nullptr;
    {
        QMutexLocker recall(m_recallLock.get());
        // One recall at a time: a request made while one runs (from the event loop that the
        // running one serves, or from another thread) is refused, never queued behind it.
        if (m_totalRecallTask && m_totalRecallTask->isRunning())
            return ERROR_BUSY;
        previous = m_totalRecallTask;
        if (previous)
            ++previous->m_callers;
    }
    if (previous)
        previous->wait();
    // What a receive that does not finish may put back: the memory as it is now.
    std::optional<MirelCMixerMemory::TImage> before;
    {
        QMutexLocker locker(&m_apiLock);
        m_beforeReceive.reset();
        m_recallParts = 0;
        m_recallPartsDone = 0;
        if (!send && m_mixer)
            before = m_mixer->image();
    }
    if (TMeterObserverProxy *meters = meterObserverProxy())
        meters->suspend();
    IUnknown *client = componentObject(MAPI_cs());
    if (IPrefsQuery *prefs = MAPI_prefs()) {
        if (nonZero(prefs->getProperty(14)) && nonZero(prefs->getProperty(15)))
            flags |= TTotalRecallTask::kCompressionPermitted;
        for (int card = 0; card < 4; ++card) {
            if (isZero(prefs->getProperty(18 + card)))
                flags |= TTotalRecallTask::kLeaveOutCard1 << card;
        }
    }
    auto *task = new TTotalRecallTask(static_cast<QMap<int, QBitArray> *>(recallMap), this, send, flags, handler,
                                      deviceNumber(), client);
    // Tasks unlinked here are deleted once the recall lock is free (see the end of this function).
    TTotalRecallTask *gone[2] = {nullptr, nullptr};
    {
        QMutexLocker recall(m_recallLock.get());
        if (previous) {
            if (m_totalRecallTask == previous)
                m_totalRecallTask = nullptr;
            // A caller further out on this thread still waits for it: that one deletes it.
            if (--previous->m_callers == 0)
                gone[0] = previous;
        }
        // Only the GUI thread starts recalls, and it ran nothing else since the wait above: no
        // other task can be here; one that were is left to its own callers.
        TTotalRecallTask *other = std::exchange(m_totalRecallTask, task);
        if (other && other->m_callers == 0 && other->isFinished())
            gone[1] = other;
        ++task->m_callers;
        task->start();
    }
    delete gone[0];
    delete gone[1];
    // Serve events (posted progress among them) until the thread ends; the recall lock is free, so
    // a cancel can get in.
    HRes cancelCode = 0;
    while (!task->isFinished()) {
        const HRes code = cancel ? std::atomic_ref<HRes>(*cancel).load() : 0;
        if (code != 0) {
            cancelCode = code;
            MAPI_cancelRecall();
            task->terminate(code);
            break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, kServeIntervalMs);
        task->wait(QDeadlineTimer(kServeIntervalMs));
    }
    task->wait();
    NS_TsanLocks::takeOver(task); // joined inside Qt
    // The task's last reports were posted before its thread ended.
    QCoreApplication::processEvents();
    // The task's error is its fatal error, or its soft error when there was none; a cancelled
    // recall answers the caller's cancel code, or ERROR_CANCELLED when it was cancelled otherwise.
    HRes result = task->error();
    if (task->isTerminated())
        result = cancelCode != 0 ? cancelCode : ERROR_CANCELLED;
    {
        QMutexLocker locker(&m_apiLock);
        m_recallParts = task->partsTaken();
        m_recallPartsDone = task->partsDone();
        if (before && result != S_OK && m_recallParts != 0 && m_mixer && !(m_mixer->image() == *before))
            m_beforeReceive = std::move(before);
    }
    if (TMeterObserverProxy *meters = meterObserverProxy())
        meters->resume();
    releaseRecallTask(task);
    return result;
}

void MirelIMemAPI::releaseRecallTask(TTotalRecallTask *task)
{
    TTotalRecallTask *done = nullptr;
    {
        QMutexLocker recall(m_recallLock.get());
        if (--task->m_callers == 0 && m_totalRecallTask != task)
            done = task; // a later recall replaced it while this caller waited
    }
    // Deleted without the recall lock: the task releases the client, which may call back into the
    // memory API (the API lock is never taken under the recall lock).
    delete done;
}

void MirelIMemAPI::MAPI_cancelRecall()
{
    TTotalRecallTask *task = nullptr;
    {
        QMutexLocker recall(m_recallLock.get());
        task = m_totalRecallTask;
        if (!task)
            return;
        task->terminate(E_ABORT);
        abortResponseHandler(task); // the waits of its thread; another's (a store's) go on
        ++task->m_callers; // a batch or a new recall on the GUI thread must not delete it meanwhile
    }
    if (task->isRunning() && QThread::currentThread() != task)
        task->wait(QDeadlineTimer(kCancelWaitMs));
    releaseRecallTask(task);
}

void MirelIMemAPI::disposeTotalRecallTask()
{
    if (!m_totalRecallTask || !m_recallLock)
        return;
    if (m_totalRecallTask->isRunning()) {
        // A task still running after the cancel is kept: its thread decides when it ends.
        MAPI_cancelRecall();
        return;
    }
    TTotalRecallTask *done = nullptr;
    {
        QMutexLocker recall(m_recallLock.get());
        if (m_totalRecallTask->m_callers == 0)
            done = std::exchange(m_totalRecallTask, nullptr);
    }
    delete done;
}

IRecallOutcome *MirelIMemAPI::createRecallOutcome()
{
    return new RecallOutcome(this);
}

std::uint32_t MirelIMemAPI::recallParts(std::uint32_t *completed) const
{
    QMutexLocker locker(&m_apiLock);
    if (completed)
        *completed = m_recallPartsDone;
    return m_recallParts;
}

bool MirelIMemAPI::canPutBackBeforeReceive() const
{
    QMutexLocker locker(&m_apiLock);
    return m_beforeReceive.has_value();
}

HRes MirelIMemAPI::putBackBeforeReceive()
{
    QMutexLocker locker(&m_apiLock);
    if (!m_beforeReceive || !m_mixer || !m_mixer->restore(*m_beforeReceive))
        return E_FAIL;
    m_beforeReceive.reset();
    // Every window reads its values again; the console keeps what it has.
    const unsigned int marks = MAPI_dirtyAllFlags() & ~MAPI_vqFlags();
    for (std::uint32_t e = m_mixer->GetElementCount(); e-- > 0;) {
        if (CElement *element = m_mixer->GetElement(e))
            element->SetAllParamDirty(marks);
    }
    trigerMemAPITask(0, 0, 0);
    return S_OK;
}

void MirelIMemAPI::holdRecallOutcome(bool held)
{
    QMutexLocker locker(&m_apiLock);
    m_recallOutcomesHeld += held ? 1 : -1;
}

bool MirelIMemAPI::receiveAwaitsAnswer() const
{
    QMutexLocker locker(&m_apiLock);
    return m_beforeReceive.has_value() && m_recallOutcomesHeld > 0;
}

void MirelIMemAPI::keepReceived()
{
    QMutexLocker locker(&m_apiLock);
    m_beforeReceive.reset();
}
