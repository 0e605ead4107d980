// Selective recall: request sets of single entries and current-data items, and the batch that transfers them.
#include "console/memapi/mirelimemapi.h"
#include "console/memapi/mirelimemapiqobject.h"
#include "console/memapi/ttotalrecalltask.h"

#include "appbridge/tmarshallevent.h"
#include "memapi/iclientservices.h"
#include "memapi/ieditorextensions.h"
#include "utilities/utilities.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QThread>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <memory>
#include <utility>

const QUuid MirelIMemAPI::kResyncEditor{0x86188FFD, 0x1AD8, 0x4BC1, 0x92, 0xB0, 0xB3, 0x9A, 0x68, 0x9E, 0xBF, 0xC7};

namespace {

using TRequestSet = QMap<int, QBitArray>;

// Bits a request set's array gets beyond the entry that made it grow.
constexpr int kGrowth = 256;

// Whether the total-recall task still holds a batch back: its thread runs, or a recall further out
// on this thread still waits for it (and deletes it itself).
bool taskBusy(const TTotalRecallTask *task)
{
    return !task->isFinished() || task->m_callers > 0;
}

} // namespace

void MirelIMemAPI::pushSelectiveRecall(int library, int entry, bool upload)
{
    QMutexLocker locker(&m_apiLock);
    TRequestSet *&set = m_selectiveMaps[upload ? 1 : 0];
    if (!set)
        set = new TRequestSet;
    if (entry < 0 || entry > kMaxSelectiveEntry)
        return;
    QBitArray &bits = (*set)[library];
    if (bits.size() <= entry)
        bits.resize(entry + kGrowth);
    bits.setBit(entry);
    // Every request postpones the batch: the timer is restarted on the GUI thread, even from there,
    // so that a request made inside the engine callback never touches the timer under its caller.
    if (MirelIMemAPIQObject *side = qobject()) {
        TMarshallEvent::post(new TMarshallEvent(side, [](QObject *target) {
            if (auto *self = qobject_cast<MirelIMemAPIQObject *>(target))
                self->restart_selRecallTimer();
        }));
    }
}

QMap<int, QBitArray> *MirelIMemAPI::selectiveBulkRequests(bool take, bool upload)
{
    QMutexLocker locker(&m_apiLock);
    TRequestSet *&set = m_selectiveMaps[upload ? 1 : 0];
    return take ? std::exchange(set, nullptr) : set;
}

bool MirelIMemAPI::settleTotalRecallTask()
{
    QMutexLocker locker(&m_apiLock);
    TTotalRecallTask *done = nullptr;
    {
        // A cancel on another thread reads the task and its uses under the recall lock.
        QMutexLocker recall(m_recallLock.get());
        if (!m_totalRecallTask)
            return false;
        if (taskBusy(m_totalRecallTask))
            return true;
        done = std::exchange(m_totalRecallTask, nullptr);
    }
    // The task releases the client, which may call back into the memory API: not under the recall lock.
    delete done;
    return false;
}

// The timer's slot, GUI thread only. Takes one request set under the API lock (the receive set
// first; a send set waiting behind it follows one timer period later) and hands it to the
// re-synchronise window, which runs the recall and returns when it has ended. The API lock is not
// held while the window runs. A taken set is freed here whatever happens to it: without client
// services or without the window, its requests are dropped. While the console is offline nothing is
// taken: the requests wait for the link (resumeSelectiveBatch). While a total recall still runs,
// or the user is still asked whether to keep the last receive, nothing is taken and the batch is
// tried again one period later.
void MirelIMemAPIQObject::startSelectiveBulkReception()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    MirelIMemAPI *api = m_api.load();
    if (!api)
        return;
    std::unique_ptr<QMap<int, QBitArray>> set;
    bool upload = false;
    {
        QMutexLocker locker(&api->apiLock());
        if (api->settleTotalRecallTask() || api->receiveAwaitsAnswer()) {
            api->restartSelectiveRecallTimer(kSelectiveRecallDelayMs);
        } else if ((api->MAPI_online() & 3u) != 3u) {
            // Offline: kept until the link is back.
        } else {
            set.reset(api->selectiveBulkRequests(true, false));
            if (!set) {
                set.reset(api->selectiveBulkRequests(true, true));
                upload = true;
            } else if (api->selectiveBulkRequests(false, true)) {
                api->restartSelectiveRecallTimer(kSelectiveRecallDelayMs);
            }
        }
    }
    if (!set)
        return;
    IClientServices *services = api->MAPI_cs();
    if (!services)
        return;
    QWidget *opened = nullptr;
    if (services->CS_openEditor(MirelIMemAPI::kResyncEditor, MirelIMemAPI::kResyncWindow, &opened, nullptr, false)
            != S_OK
        || !opened)
        return;
    // The window may go while it runs (its nested event loop).
    QPointer<QWidget> window(opened);
    // The whole address: a pointer does not fit the 32-bit integer such properties once held.
    window->setProperty("recall_selective", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(set.get())));
    window->setProperty("recall_upload", upload ? 1 : 0);
    if (auto *extensions = dynamic_cast<IEditorExtensions *>(window.data()))
        extensions->EX_execute();
    if (window)
        window->deleteLater();
}

void MirelIMemAPIQObject::resumeSelectiveBatch(bool online)
{
    MirelIMemAPI *api = m_api.load();
    if (!online || !api)
        return;
    QMutexLocker locker(&api->apiLock());
    if (!api->selectiveRecallTimer().isActive()
        && (api->selectiveBulkRequests(false, false) || api->selectiveBulkRequests(false, true)))
        api->restartSelectiveRecallTimer(kSelectiveRecallDelayMs);
}
