// Undo and redo of the console memory API, and the mouse filter of memory-bound controls.
#include "console/memapi/mirelimemapi.h"

#include <QtCore/QBuffer>

// STUB: filled by the undo work.
HRes MirelIMemAPI::MAPI_performUndoRedo(bool) { return E_FAIL; }
HRes MirelIMemAPI::MAPI_save4undo(TMemProxy *) { return E_FAIL; }
HRes MirelIMemAPI::MAPI_pushUndoObject(QBuffer *b) { delete b; return S_OK; }
HRes MirelIMemAPI::MAPI_flushUndoBuffers()
{
    QMutexLocker locker(&m_apiLock);
    qDeleteAll(std::exchange(m_undo, {}));
    qDeleteAll(std::exchange(m_redo, {}));
    return S_OK;
}
int MirelIMemAPI::pushUndoObject(QBuffer *step, bool, bool, bool) { delete step; return 0; }
QBuffer *MirelIMemAPI::makeUndoBuffer(TMemProxy *const *, int) { return new QBuffer; }
QBuffer *MirelIMemAPI::makeUndoBuffer(TMemProxy *proxy) { return makeUndoBuffer(&proxy, 1); }
bool MirelIMemAPI::eventFilter(QObject *, QEvent *) { return false; }
