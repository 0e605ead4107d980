// StdIMemAPI: the generic memory API base.
#include "memapi/stdimemapi.h"

#include "memapi/iprefsquery.h"
#include "memapi/tmemproxy.h"
#include "memapi/tobserverproxy.h"
#include "memapi/tresponsehandler.h"
#include "utilities/tsanannotations.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QTimer>
#include <QtWidgets/QMdiArea>

// Brackets the real lock with the sanitizer annotations, flagged recursive, so the tool's picture
// of who holds the API lock matches nested MAPI_lock(true) calls on one thread.
void TApiMutex::lock()
{
    NS_TsanLocks::beforeLock(this, NS_TsanLocks::kRecursive);
    QRecursiveMutex::lock();
    NS_TsanLocks::afterLock(this, NS_TsanLocks::kRecursive);
}

// Annotated as a try in both outcomes; when the lock is not taken, kTryFailed tells the
// annotations that no ownership was gained. MAPI_tryLock goes through here, and the worker thread
// polls it with 1 ms pauses.
bool TApiMutex::tryLock(int timeoutMs)
{
    NS_TsanLocks::beforeLock(this, NS_TsanLocks::kRecursive | NS_TsanLocks::kTry);
    const bool taken = QRecursiveMutex::tryLock(timeoutMs);
    NS_TsanLocks::afterLock(this, NS_TsanLocks::kRecursive | NS_TsanLocks::kTry
                                      | (taken ? 0u : NS_TsanLocks::kTryFailed));
    return taken;
}

void TApiMutex::unlock()
{
    NS_TsanLocks::beforeUnlock(this);
    QRecursiveMutex::unlock();
    NS_TsanLocks::afterUnlock(this);
}

// Admits a reader only while the gate is open and counts it; a caller that gets false must not
// call leave, because m_inside was not raised for it.
bool TReaderGate::enter()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_closed)
        return false;
    ++m_inside;
    return true;
}

// Each leave must pair with an enter that returned true; the reader that brings the count to zero
// wakes a close that is waiting.
void TReaderGate::leave()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (--m_inside == 0)
        m_left.notify_all();
}

// The gate is closed and the wait begins under the same mutex, so no reader can get in between;
// close then blocks until every reader already inside has left.
void TReaderGate::close()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    m_closed = true;
    m_left.wait(guard, [this] { return m_inside == 0; });
}

StdIMemAPI::StdIMemAPI() = default;

// Pending reply waits end with E_ABORT, and the destructor waits until their waiters have left
// the list (their last call into the API). The meter observer belongs to the console's meter code.
StdIMemAPI::~StdIMemAPI()
{
    m_responseHandlers.shutdown(E_ABORT);
    m_editorAssociations.clear();
    m_workspace.clear();
    // The table is taken whole with std::exchange, so the member is already empty while its
    // observers are deleted; only the meter entry is kept out of qDeleteAll.
    auto observers = std::exchange(m_observers, {});
    observers.remove(kMeterObserverKey);
    qDeleteAll(observers);
}

// Key of one association: element 3, param 12, channel 0, number 1 gives "3;12;0;1". The
// separators keep (1, 23, …) apart from (12, 3, …).
QString StdIMemAPI::editorAssociationKey(short element, short param, short channel, int number)
{
    return QStringLiteral("%1;%2;%3;%4").arg(element).arg(param).arg(channel).arg(number);
}

HRes StdIMemAPI::MAPI_stringList(int, QStringList *) const { return E_NOTIMPL; }

HRes StdIMemAPI::MAPI_translateErrorCode(HRes code, QString *text)
{
    if (!text)
        return E_FAIL;
    // The code's 32-bit pattern, so that 0x80000008 reads "80000008" and not "-7ffffff8".
    *text = QStringLiteral("error code:0x%1").arg(std::uint32_t(code), 0, 16);
    return S_OK;
}

HRes StdIMemAPI::MAPI_forceRecursiveUpdate(QWidget *) { return E_NOTIMPL; }

HRes StdIMemAPI::MAPI_associateEditor(short element, short param, short channel, int number,
                                      const QUuid &editor, int subId)
{
    QMutexLocker locker(&m_apiLock);
    m_editorAssociations.insert(editorAssociationKey(element, param, channel, number), {editor, subId});
    return S_OK;
}

HRes StdIMemAPI::MAPI_getAssociatedEditor(short element, short param, short channel, int number, QUuid &editor,
                                          int &subId)
{
    QMutexLocker locker(&m_apiLock);
    // An element with no association gives a default-constructed entry and the call still answers
    // S_OK, so callers must judge the editor it returns, not the result.
    const EditorAssociation entry =
        m_editorAssociations.value(editorAssociationKey(element, param, channel, number));
    editor = entry.editor;
    subId = entry.subId;
    return S_OK;
}

HRes StdIMemAPI::MAPI_registerWindowControl(const char *, const QUuid &, int) { return E_NOTIMPL; }
HRes StdIMemAPI::MAPI_sendWindowControl(const char *, unsigned short) { return E_NOTIMPL; }
HRes StdIMemAPI::MAPI_performUndoRedo(bool) { return E_NOTIMPL; }
HRes StdIMemAPI::MAPI_save4undo(TMemProxy *) { return E_NOTIMPL; }
HRes StdIMemAPI::MAPI_pushUndoObject(QBuffer *) { return E_NOTIMPL; }
HRes StdIMemAPI::MAPI_flushUndoBuffers() { return E_NOTIMPL; }
// The base class has no recall: it answers E_FAIL rather than E_NOTIMPL, and the progress handler
// is never called.
HRes StdIMemAPI::MAPI_totalRecall(void *, bool, unsigned int, IMPClientProgressHandler *, HRes *) { return E_FAIL; }

HRes StdIMemAPI::MAPI_recallFeatureSet(unsigned long *, unsigned short **, unsigned long *, bool *,
                                       unsigned long *)
{
    return E_NOTIMPL;
}

void StdIMemAPI::MAPI_cancelRecall() {}

// Read and written without the API lock because the flag is atomic; the setter can be const only
// because the member is mutable.
HRes StdIMemAPI::MAPI_ignoreIntermediateChanges() const { return MAPI_predicate(m_ignoreIntermediate.load()); }

HRes StdIMemAPI::MAPI_setIgnoreIntermediateChanges(bool ignore) const
{
    m_ignoreIntermediate.store(ignore);
    return S_OK;
}

// Setting waits for the API lock; asking does not (the latch is atomic): the MIDI input path asks
// while a thread that holds the lock may be waiting for a reply it carries.
HRes StdIMemAPI::MAPI_closingDown(bool set) const
{
    if (set) {
        QMutexLocker locker(&m_apiLock);
        // Once set under the lock, any later MAPI_registerObserver or MAPI_postObserverEvent does
        // nothing, since both test the latch while holding that lock.
        m_closingDown.store(true);
    }
    return MAPI_predicate(m_closingDown.load());
}

QObject *StdIMemAPI::MAPI_qself() const { return m_qself; }
unsigned int StdIMemAPI::MAPI_online() const { return m_online.load(); }

HRes StdIMemAPI::MAPI_setOnline(unsigned int online)
{
    m_online.store(online);
    return S_OK;
}

// Applies (old & keep) ^ flip atomically: old 0b101, keep 0b100, flip 0b010 gives 0b110.
// compare_exchange_weak reloads old and retries when another thread changed the value in between.
// Answers the new value, not the old one.
unsigned int StdIMemAPI::MAPI_updateOnline(unsigned int keep, unsigned int flip)
{
    std::uint32_t old = m_online.load();
    while (!m_online.compare_exchange_weak(old, (old & keep) ^ flip)) {
    }
    return (old & keep) ^ flip;
}

// While closing down nothing is registered, yet S_OK is answered. The first observer for a key
// stays: a later `observer` is ignored. With none given, a new TObserverProxy is made, which the
// destructor deletes.
HRes StdIMemAPI::MAPI_registerObserver(TMemProxyBasic *proxy, std::uint32_t key, TObserverProxy *observer)
{
    QMutexLocker locker(&m_apiLock);
    if (m_closingDown.load())
        return S_OK;
    TObserverProxy *registered = m_observers.value(key);
    if (!registered) {
        registered = observer ? observer : new TObserverProxy;
        m_observers.insert(key, registered);
    }
    // Only QObject proxies get a connection; a plain proxy registers nothing. Because the lambda
    // is tied to receiver, Qt drops it when that object is destroyed, and it runs process on the
    // thread that emits trigger.
    if (QObject *receiver = dynamic_cast<QObject *>(proxy)) {
        QObject::connect(
            registered, &TObserverProxy::trigger, receiver,
            [proxy](const quint8 *data, int kind, quint32 flags) { proxy->process(data, kind, flags); },
            Qt::DirectConnection);
    }
    return S_OK;
}

// Cuts only this proxy's links; the observer stays in the table for other proxies. The meter
// observer is the exception: it is taken out of the table but not deleted.
HRes StdIMemAPI::MAPI_unregisterObserver(TMemProxyBasic *proxy, std::uint32_t key)
{
    QMutexLocker locker(&m_apiLock);
    TObserverProxy *registered = m_observers.value(key);
    if (!registered)
        return S_OK;
    if (QObject *receiver = dynamic_cast<QObject *>(proxy))
        QObject::disconnect(registered, &TObserverProxy::trigger, receiver, nullptr);
    if (key == kMeterObserverKey)
        m_observers.remove(key); // owned by the console's meter code, which deletes it
    return S_OK;
}

TObserverProxy *StdIMemAPI::MAPI_findObserver(std::uint32_t key, HRes *err) const
{
    if (err)
        *err = S_OK;
    QMutexLocker locker(&m_apiLock);
    return m_observers.value(key);
}

// Every lock(true) must be matched by a lock(false) on the same thread; because the mutex is
// recursive, nested pairs are allowed.
HRes StdIMemAPI::MAPI_lock(bool lock) const
{
    if (lock)
        m_apiLock.lock();
    else
        m_apiLock.unlock();
    return S_OK;
}

// S_OK means the caller now holds the lock and must release it with MAPI_lock(false); E_FAIL means
// it holds nothing.
HRes StdIMemAPI::MAPI_tryLock() const { return m_apiLock.tryLock() ? S_OK : E_FAIL; }

// Counts nested suspensions, so each true needs a later false; MAPI_suspended, and with it
// MAPI_blocked, answers true while the count is 1 or more.
HRes StdIMemAPI::MAPI_suspendNotifications(bool suspend) const
{
    QMutexLocker locker(&m_apiLock);
    m_suspendCount.fetch_add(suspend ? 1 : -1);
    return S_OK;
}

// Goes to the handler list without taking the API lock; removing a handler that is not in the list
// answers E_FAIL.
HRes StdIMemAPI::MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler *handler) const
{
    m_responseHandlers.add(handler);
    return S_OK;
}

HRes StdIMemAPI::MAPI_removeIncomingMidiMsgParamChangeHandle(TResponseHandler *handler) const
{
    return m_responseHandlers.remove(handler) ? S_OK : E_FAIL;
}

int StdIMemAPI::offerIncomingMessage(const unsigned char *data, int length) const
{
    return m_responseHandlers.offer(data, length);
}

int StdIMemAPI::offerIncomingParamChange(short element, short param, short channel) const
{
    return m_responseHandlers.offer(element, param, channel);
}

int StdIMemAPI::abortResponseHandler(const QThread *waitingThread) const
{
    return m_responseHandlers.abortAll(E_ABORT, waitingThread);
}

HRes StdIMemAPI::MAPI_blocked() const { return MAPI_suspended(); }

// Only index 0 is accepted, matching MAPI_proxiesNeeded's single port. Preference 0 is the
// console's MIDI device number: 5 gives 5, while 9 or a non-integer gives 0. The three pointers
// are stored, not owned.
HRes StdIMemAPI::MAPI_associate(TMIDIProxyInOut *port, IPrefsQuery *prefs, int index, IClientServices *services)
{
    if (index != 0)
        return E_INVALIDARG;
    QMutexLocker locker(&m_apiLock);
    m_port = port;
    m_prefs = prefs;
    m_services = services;
    std::uint8_t device = 0;
    if (prefs) {
        bool ok = false;
        const int value = prefs->getProperty(0).toInt(&ok);
        if (ok && value >= 0 && value <= 7)
            device = std::uint8_t(value);
    }
    m_deviceNumber.store(device);
    return S_OK;
}

HRes StdIMemAPI::MAPI_setWorkspace(QMdiArea *workspace)
{
    m_workspace = workspace;
    return S_OK;
}

QMdiArea *StdIMemAPI::MAPI_workspace(HRes *err) const
{
    QMdiArea *workspace = m_workspace.data();
    if (err)
        *err = workspace ? S_OK : E_FAIL;
    return workspace;
}

TMIDIProxyInOut *StdIMemAPI::MAPI_ioProxy(int index) const { return index == 0 ? m_port : nullptr; }
int StdIMemAPI::MAPI_proxiesNeeded() const { return 1; }
IClientServices *StdIMemAPI::MAPI_cs() const { return m_services; }
IPrefsQuery *StdIMemAPI::MAPI_prefs() const { return m_prefs; }

// The timer is made on the first call after setQself, parented to m_qself so it dies with it, and
// calls toggleBlinkOnOffState every kBlinkIntervalMs. Before that, the answer is null with E_FAIL.
// `state` receives the current blink phase.
QObject *StdIMemAPI::MAPI_blinkingTimer(bool *state, HRes *err) const
{
    if (!m_blinkTimer && m_qself) {
        auto *timer = new QTimer(m_qself);
        timer->setInterval(kBlinkIntervalMs);
        timer->setSingleShot(false);
        QObject::connect(timer, SIGNAL(timeout()), m_qself, SLOT(toggleBlinkOnOffState()));
        timer->start();
        m_blinkTimer = timer;
    }
    if (err)
        *err = m_blinkTimer ? S_OK : E_FAIL;
    if (state)
        *state = m_blinkState.load() != 0;
    return m_blinkTimer.data();
}

// Connects or disconnects by Qt's string signal and slot names with m_qself as sender; a missing
// object or name, or a link Qt refuses, answers E_FAIL.
HRes StdIMemAPI::MAPI_signalSlot(const char *signal, QObject *receiver, const char *member, bool connect) const
{
    QMutexLocker locker(&m_apiLock);
    if (!m_qself || !receiver || !signal || !member)
        return E_FAIL;
    const bool done = connect ? bool(QObject::connect(m_qself, signal, receiver, member))
                              : QObject::disconnect(m_qself, signal, receiver, member);
    return done ? S_OK : E_FAIL;
}

// The mirror of MAPI_signalSlot, with m_qself as the receiver.
HRes StdIMemAPI::MAPI_slotSignal(const char *member, QObject *sender, const char *signal, bool connect) const
{
    QMutexLocker locker(&m_apiLock);
    if (!m_qself || !sender || !signal || !member)
        return E_FAIL;
    const bool done = connect ? bool(QObject::connect(sender, signal, m_qself, member))
                              : QObject::disconnect(sender, signal, m_qself, member);
    return done ? S_OK : E_FAIL;
}

HRes StdIMemAPI::MAPI_serviceFrequentTasks() { return S_OK; }
HRes StdIMemAPI::MAPI_MPNotify(const tagMPMSG &) { return 1; }
HRes StdIMemAPI::MAPI_saveViaStream(QDataStream &) { return E_FAIL; }
HRes StdIMemAPI::MAPI_loadViaStream(QDataStream &) { return E_FAIL; }

// Reports the parameter as shown and enabled but answers E_FAIL, so callers that ignore the result
// still get usable defaults.
HRes StdIMemAPI::MAPI_getIndParamEditState(short, short, short, bool &shown, bool &enabled)
{
    shown = true;
    enabled = true;
    return E_FAIL;
}

HRes StdIMemAPI::MAPI_saveIStream(IStream *) { return E_NOTIMPL; }
HRes StdIMemAPI::MAPI_loadIStream(IStream *) { return E_NOTIMPL; }

// The port index is dropped: the base class has one port and reads the bytes as MAPI_readMIDI
// does.
HRes StdIMemAPI::MAPI_readMIDIFromPort(int, const void *data, int length, bool withoutStatus, bool ignore)
{
    return MAPI_readMIDI(data, length, withoutStatus, ignore);
}

HRes StdIMemAPI::MAPI_setPortsFromPreferences() { return S_OK; }

int StdIMemAPI::MAPI_getXR412FromInpatch(short, short, short, bool *, TSingleBaseAddress *, HRes *err)
{
    if (err)
        *err = E_NOTIMPL;
    return 0;
}

HRes StdIMemAPI::MAPI_setXR412FromInpatch(short, short, short, int) { return E_NOTIMPL; }
HRes StdIMemAPI::MAPI_reqMeterData(bool, TMemProxyBasic *, short, short, short) const { return E_NOTIMPL; }

const void *StdIMemAPI::MAPI_meterTable(int, int &, HRes *err) const
{
    if (err)
        *err = E_NOTIMPL;
    return nullptr;
}

HRes StdIMemAPI::MAPI_reqTimeCodeCounter(bool, TMemProxyBasic *) const { return E_NOTIMPL; }

CSimpleNotifier *StdIMemAPI::MAPI_fsNotifier(HRes *err) const
{
    if (err)
        *err = E_NOTIMPL;
    return nullptr;
}

HRes StdIMemAPI::MAPI_suspended() const { return MAPI_predicate(m_suspendCount.load() >= 1); }

// Puts the shared state back to its starting values: online 1, no suspensions, not closing down.
// The port, preferences and services are forgotten, so MAPI_associate is needed again. Pointers
// are only cleared, nothing is deleted.
HRes StdIMemAPI::initialize()
{
    QMutexLocker locker(&m_apiLock);
    m_online.store(1);
    m_suspendCount.store(0);
    m_qself = nullptr;
    m_blinkTimer.clear();
    m_task = nullptr;
    m_port = nullptr;
    m_prefs = nullptr;
    m_services = nullptr;
    m_deviceNumber.store(0);
    m_closingDown.store(false);
    m_ignoreIntermediate.store(false);
    m_blinkState.store(0);
    m_workspace.clear();
    return S_OK;
}

// m_qself is taken out under the lock but deleted after the lock is released, so destructors run
// by the delete do not run under this call's lock. Clearing m_blinkTimer first keeps
// MAPI_blinkingTimer from handing out the dying timer.
HRes StdIMemAPI::terminate()
{
    QObject *qself = nullptr;
    {
        QMutexLocker locker(&m_apiLock);
        qself = std::exchange(m_qself, nullptr);
        m_blinkTimer.clear();
    }
    delete qself; // the blinking timer goes with it
    return S_OK;
}

// MAPI_blinkingTimer, MAPI_signalSlot and MAPI_slotSignal act on this object; until it is set they
// answer E_FAIL.
void StdIMemAPI::setQself(QObject *qself)
{
    QMutexLocker locker(&m_apiLock);
    m_qself = qself;
}
