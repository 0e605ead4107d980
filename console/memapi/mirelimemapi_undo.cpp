// Undo and redo of the console memory API, and the mouse filter of memory-bound controls.
#include "console/memapi/mirelimemapi.h"

#include "memapi/tmemproxy.h"
#include "memapi/tparaminfo.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtGui/QMouseEvent>

#include <memory>
#include <utility>

namespace {

// The complete records of a step, in order. A record cut short at the end is not one.
QList<TParamInfo> readStep(const QBuffer &step)
{
    QList<TParamInfo> records;
    QDataStream in(step.data());
    while (!in.atEnd()) {
        TParamInfoReader record(&in);
        if (in.status() != QDataStream::Ok)
            break;
        records.append(record);
    }
    return records;
}

} // namespace

QBuffer *MirelIMemAPI::makeUndoBuffer(TMemProxy *const *proxies, int count)
{
    auto *step = new QBuffer;
    if (!proxies || count < 1)
        return step;
    step->open(QIODevice::WriteOnly);
    {
        QDataStream out(step);
        for (int i = 0; i < count && proxies[i]; ++i)
            proxies[i]->copyParameters(out, 0);
    }
    step->close();
    return step;
}

QBuffer *MirelIMemAPI::makeUndoBuffer(TMemProxy *proxy) { return makeUndoBuffer(&proxy, 1); }

HRes MirelIMemAPI::MAPI_save4undo(TMemProxy *proxy)
{
    if (!proxy)
        return E_FAIL;
    // The proxy reads its values through the API, which takes the lock for each read.
    pushUndoObject(makeUndoBuffer(proxy), true, false, false);
    return S_OK;
}

HRes MirelIMemAPI::MAPI_pushUndoObject(QBuffer *step)
{
    pushUndoObject(step, true, false, false);
    return S_OK;
}

int MirelIMemAPI::pushUndoObject(QBuffer *step, bool intoUndo, bool clearRedo, bool)
{
    if (!step)
        return 0;
    QMutexLocker locker(&m_apiLock);
    // A buffer the lists already own must not be owned twice.
    if (m_undo.contains(step) || m_redo.contains(step))
        return 0;
    if (clearRedo)
        qDeleteAll(std::exchange(m_redo, {}));
    QList<QBuffer *> &target = intoUndo ? m_undo : m_redo;
    int added = 1;
    // Pressing a control again without changing it gives the same bytes: keep one step.
    if (intoUndo && !target.isEmpty() && target.last()->data() == step->data()) {
        delete target.takeLast();
        added = 0;
    }
    target.append(step);
    if (target.size() > kMaxUndoSteps)
        delete target.takeFirst();
    return added;
}

HRes MirelIMemAPI::MAPI_flushUndoBuffers()
{
    QMutexLocker locker(&m_apiLock);
    qDeleteAll(std::exchange(m_undo, {}));
    qDeleteAll(std::exchange(m_redo, {}));
    return S_OK;
}

// The lock is held only while a list changes: each read and write of the replay takes it itself.
// The step is taken out of its list first and owned here, because a replayed write of an
// equaliser's flat switch empties both lists while the replay runs.
HRes MirelIMemAPI::MAPI_performUndoRedo(bool undo)
{
    std::unique_ptr<QBuffer> step;
    {
        QMutexLocker locker(&m_apiLock);
        QList<QBuffer *> &from = undo ? m_undo : m_redo;
        if (from.isEmpty())
            return E_FAIL;
        step.reset(from.takeLast());
    }
    const QList<TParamInfo> records = readStep(*step);

    auto inverse = std::make_unique<QBuffer>();
    inverse->open(QIODevice::WriteOnly);
    {
        QDataStream out(inverse.get());
        for (const TParamInfo &record : records) {
            TParamInfo now = record;
            now.value = MAPI_getIndParam(record.element, record.param, record.channel, false);
            const TParamInfoWriter written(now, &out);
        }
    }
    inverse->close();
    pushUndoObject(inverse.release(), !undo, false, true);

    const unsigned int all = MAPI_dirtyAllFlags();
    for (const TParamInfo &record : records)
        MAPI_setIndParam(record.element, record.param, record.channel, record.value, all, kPostSend);
    return S_OK;
}

bool MirelIMemAPI::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched || !event)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    auto *watchedProxy = dynamic_cast<TMemProxy *>(watched);
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (!watchedProxy || !mouse)
        return false;
    TMemProxy *proxy = watchedProxy->realMemoryProxy(mouse);
    if (!proxy || proxy->disabledUI() || mouse->button() != Qt::LeftButton)
        return false;
    const bool press = type == QEvent::MouseButtonPress;
    const Qt::KeyboardModifiers modifiers = mouse->modifiers();

    if ((modifiers & Qt::ControlModifier) && proxy->numDefaultKind() > 0) {
        if (!press)
            return false;
        if (proxy->isUndoEnable())
            pushUndoObject(makeUndoBuffer(proxy), true, false, false);
        if (modifiers & Qt::ShiftModifier)
            proxy->reset2AltDefaults(0);
        else
            proxy->reset2defaults(0);
        return true; // the control must not start its own change from this press
    }
    if (press && proxy->isUndoEnable())
        pushUndoObject(makeUndoBuffer(proxy), true, false, false);
    return false;
}
