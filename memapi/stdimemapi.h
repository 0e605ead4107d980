// StdIMemAPI: the generic memory API base (lock, observer registry, suspension, associations) and IMemAPIxtnd.
#pragma once

#include "memapi/imemapi.h"
#include "memapi/memapi_global.h"
#include "memapi/tresponsehandlerlist.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class QThread;
class QTimer;

// The calls of the MIDI input under way. The last release closes the gate: it refuses later calls
// and waits until every call that entered has left, so that none of them outlives the API. Any
// thread; close not from inside a call that entered.
class KALO_MEMAPI_EXPORT TReaderGate
{
public:
    TReaderGate() = default;
    // False once closed: the caller returns at once. Otherwise the caller calls leave when done.
    bool enter();
    void leave();
    void close();

private:
    Q_DISABLE_COPY_MOVE(TReaderGate)
    std::mutex m_mutex;
    std::condition_variable m_left;
    int m_inside = 0;
    bool m_closed = false;
};

// The API lock: a QRecursiveMutex whose lock, tryLock and unlock are also announced to the thread
// sanitizer in such builds (Debian's Qt is not instrumented, so it would not see them otherwise).
// Use it through these three, or QMutexLocker, which calls them.
class KALO_MEMAPI_EXPORT TApiMutex : public QRecursiveMutex
{
public:
    TApiMutex() = default;
    void lock();
    bool tryLock(int timeoutMs = 0);
    void unlock();
    bool try_lock() { return tryLock(); }

private:
    Q_DISABLE_COPY_MOVE(TApiMutex)
};

// Everything of the memory API that does not depend on the console model. The console API derives
// from it (through IMemAPIxtnd), sets the QObject side after initialize and overrides the slots
// that need the model; the slots left here answer E_NOTIMPL or E_FAIL as their comment says.
//
// Threads: the GUI thread, the worker thread, the MIDI input thread, a recall thread and threads
// waiting for a reply all enter. The API lock (a recursive mutex) guards the observer registry,
// the editor associations and the signal plumbing; the online word, the closing-down latch, the
// suspend counter, the ignore flag and the blink state are atomic words, safe to read and write
// from any thread. The waiter list has its own lock (see TResponseHandlerList).
class KALO_MEMAPI_EXPORT StdIMemAPI : public IMemAPI
{
public:
    StdIMemAPI();
    // Ends pending reply waits with E_ABORT and waits until their waiters have left; deletes the
    // registered observers except the meter observer (its owner deletes it). Not on a thread that
    // waits for a reply itself.
    ~StdIMemAPI() override;

    HRes MAPI_stringList(int which, QStringList *out) const override;     // E_NOTIMPL
    // "error code:0x%1" with the code's 32-bit pattern in lower-case hexadecimal without leading
    // zeros (0x80000008 gives "error code:0x80000008", not a negative number); E_FAIL for a null text.
    HRes MAPI_translateErrorCode(HRes code, QString *text) override;
    HRes MAPI_forceRecursiveUpdate(QWidget *widget) override;             // E_NOTIMPL
    // Key "element;param;channel;number"; replaces an earlier entry. Under the API lock.
    HRes MAPI_associateEditor(short element, short param, short channel, int number, const QUuid &editor,
                              int subId) override;
    // The stored entry, or the null identifier and 0; always 0.
    HRes MAPI_getAssociatedEditor(short element, short param, short channel, int number, QUuid &editor,
                                  int &subId) override;
    HRes MAPI_registerWindowControl(const char *id, const QUuid &editor, int number) override; // E_NOTIMPL
    HRes MAPI_sendWindowControl(const char *id, unsigned short value) override;                // E_NOTIMPL
    HRes MAPI_performUndoRedo(bool undo) override;                                           // E_NOTIMPL
    HRes MAPI_save4undo(TMemProxy *proxy) override;                                          // E_NOTIMPL
    HRes MAPI_pushUndoObject(QBuffer *buffer) override;                                      // E_NOTIMPL
    HRes MAPI_flushUndoBuffers() override;                                                   // E_NOTIMPL
    HRes MAPI_totalRecall(void *recallMap, bool send, unsigned int flags, IMPClientProgressHandler *handler,
                          HRes *cancel) override;                                            // E_FAIL
    HRes MAPI_recallFeatureSet(unsigned long *a, unsigned short **b, unsigned long *c, bool *d,
                               unsigned long *e) override;                                   // E_NOTIMPL
    void MAPI_cancelRecall() override;                                                       // nothing
    HRes MAPI_ignoreIntermediateChanges() const override;
    HRes MAPI_setIgnoreIntermediateChanges(bool ignore) const override;
    // `set` true sets the latch for good; answers whether it is set.
    HRes MAPI_closingDown(bool set) const override;
    QObject *MAPI_qself() const override;
    unsigned int MAPI_online() const override;
    HRes MAPI_setOnline(unsigned int online) override;
    unsigned int MAPI_updateOnline(unsigned int keep, unsigned int flip) override;

    // Under the API lock. A given observer is used only when the key has none yet; otherwise the
    // registered one (or a new parentless one) serves. A proxy that is a QObject is connected to the
    // observer's trigger (one connection per call; it runs on the thread that activates the
    // observer). Nothing is registered once closing down. Always 0.
    HRes MAPI_registerObserver(TMemProxyBasic *proxy, std::uint32_t key, TObserverProxy *observer = nullptr) override;
    // Under the API lock: removes the proxy's connections to the key's observer. The observer stays
    // registered, except the meter observer, which is taken out but not deleted (its owner deletes
    // it). Always 0.
    HRes MAPI_unregisterObserver(TMemProxyBasic *proxy, std::uint32_t key) override;
    // The key's observer or null; err 0 in both cases.
    TObserverProxy *MAPI_findObserver(std::uint32_t key, HRes *err = nullptr) const override;

    // The recursive API lock: lock(true)/lock(false) pair up on one thread; always 0.
    HRes MAPI_lock(bool lock) const override;
    // 0 when taken (release with MAPI_lock(false)), E_FAIL when another thread holds it.
    HRes MAPI_tryLock() const override;
    // true adds one level of suspension, false removes one (no lower bound); 0.
    HRes MAPI_suspendNotifications(bool suspend) const override;
    // Adds `handler` to the reply waiters (null does nothing); 0. Called by TResponseHandler::wait,
    // which removes it again; the destructor waits for the removal of every handler added.
    HRes MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler *handler) const override;
    // Removes exactly `handler`; 0, or E_FAIL when it was not installed.
    HRes MAPI_removeIncomingMidiMsgParamChangeHandle(TResponseHandler *handler) const override;
    HRes MAPI_blocked() const override; // MAPI_suspended
    // Index 0 only (else E_INVALIDARG, nothing changed): stores the three pointers (null detaches)
    // and takes the device number from preference 0; outside 0-7 it is 0.
    HRes MAPI_associate(TMIDIProxyInOut *port, IPrefsQuery *prefs, int index, IClientServices *services) override;
    HRes MAPI_setWorkspace(QMdiArea *workspace) override;
    // Null with E_FAIL when none is set or it was deleted.
    QMdiArea *MAPI_workspace(HRes *err = nullptr) const override;
    TMIDIProxyInOut *MAPI_ioProxy(int index) const override; // index 0 only
    int MAPI_proxiesNeeded() const override;                  // 1
    IClientServices *MAPI_cs() const override;
    IPrefsQuery *MAPI_prefs() const override;

    // GUI thread: the 512 ms repeating timer, made on the first call as a child of the QObject side
    // and connected to its slot toggleBlinkOnOffState(); `state` receives the blink word. Null with
    // E_FAIL while there is no QObject side.
    QObject *MAPI_blinkingTimer(bool *state = nullptr, HRes *err = nullptr) const override;
    // Under the API lock: (dis)connect the QObject side's signal to `receiver`'s member, or
    // `sender`'s signal to the QObject side's member (texts with Qt's "2"/"1" codes). 0 when Qt
    // accepted it, E_FAIL otherwise.
    HRes MAPI_signalSlot(const char *signal, QObject *receiver, const char *member, bool connect) const override;
    HRes MAPI_slotSignal(const char *member, QObject *sender, const char *signal, bool connect) const override;
    HRes MAPI_serviceFrequentTasks() override;        // 0
    HRes MAPI_MPNotify(const tagMPMSG &message) override; // 1
    HRes MAPI_saveViaStream(QDataStream &stream) override; // E_FAIL
    HRes MAPI_loadViaStream(QDataStream &stream) override; // E_FAIL
    // Stores true in both and answers E_FAIL: the generic base knows no edit state.
    HRes MAPI_getIndParamEditState(short element, short param, short channel, bool &shown, bool &enabled) override;
    HRes MAPI_saveIStream(IStream *stream) override; // E_NOTIMPL: the shell saves through MAPI_saveViaStream
    HRes MAPI_loadIStream(IStream *stream) override; // E_NOTIMPL
    // Ignores the port number: MAPI_readMIDI(data, length, withoutStatus, ignore).
    HRes MAPI_readMIDIFromPort(int port, const void *data, int length, bool withoutStatus, bool ignore) override;
    HRes MAPI_setPortsFromPreferences() override; // 0
    int MAPI_getXR412FromInpatch(short baseElement, short baseIndex, short channel, bool *notFound,
                                 TSingleBaseAddress *address, HRes *err = nullptr) override; // 0, err E_NOTIMPL
    HRes MAPI_setXR412FromInpatch(short baseElement, short baseIndex, short channel, int value) override;
    HRes MAPI_reqMeterData(bool start, TMemProxyBasic *proxy, short element, short param,
                           short channel) const override;                           // E_NOTIMPL
    const void *MAPI_meterTable(int which, int &size, HRes *err = nullptr) const override; // null, E_NOTIMPL
    HRes MAPI_reqTimeCodeCounter(bool start, TMemProxyBasic *proxy) const override;    // E_NOTIMPL
    CSimpleNotifier *MAPI_fsNotifier(HRes *err = nullptr) const override;            // null, E_NOTIMPL

    // True while the suspend counter is 1 or more.
    HRes MAPI_suspended() const override;
    // Resets the generic state: online 1, not suspended, not closing, no associations; 0.
    HRes initialize() override;
    // Deletes the QObject side (and with it the blinking timer); 0.
    HRes terminate() override;

    // Offer an incoming console message or parameter-change address to every reply waiter. The
    // MIDI input path calls these before it takes MAPI_lock. Answer how many waiters were offered it.
    int offerIncomingMessage(const unsigned char *data, int length) const;
    int offerIncomingParamChange(short element, short param, short channel) const;
    // Ends the installed reply waiters with E_ABORT; with `waitingThread`, only those waiting on
    // that thread (the cancel of a recall ends its own waits, not a store's). Answers how many.
    int abortResponseHandler(const QThread *waitingThread = nullptr) const;

    // The console's MIDI device number 0-7.
    std::uint8_t deviceNumber() const { return m_deviceNumber.load(); }
    // Set by the console object after initialize; deleted by terminate.
    void setQself(QObject *qself);
    // The blink phase that the QObject side toggles.
    std::int32_t blinkState() const { return m_blinkState.load(); }
    void setBlinkState(std::int32_t state) { m_blinkState.store(state); }
    std::int32_t suspendCount() const { return m_suspendCount.load(); }
    // Interval of the blinking timer.
    static constexpr int kBlinkIntervalMs = 512;

protected:
    struct EditorAssociation
    {
        QUuid editor;
        int subId = 0;
    };
    static QString editorAssociationKey(short element, short param, short channel, int number);

    mutable TApiMutex m_apiLock;
    QObject *m_qself = nullptr;
    mutable QPointer<QTimer> m_blinkTimer;
    // The worker thread; made and owned by the console API (MAPI_memApiTaskObject).
    MemAPITask *m_task = nullptr;
    TMIDIProxyInOut *m_port = nullptr;
    IPrefsQuery *m_prefs = nullptr;
    IClientServices *m_services = nullptr;
    QHash<std::uint32_t, TObserverProxy *> m_observers; // owns its observers, except the meter key's
    QPointer<QMdiArea> m_workspace;
    QHash<QString, EditorAssociation> m_editorAssociations;
    std::atomic<std::uint8_t> m_deviceNumber{0};
    mutable std::atomic<bool> m_closingDown{false};
    mutable std::atomic<bool> m_ignoreIntermediate{false};
    std::atomic<std::uint32_t> m_online{1};
    std::atomic<std::int32_t> m_blinkState{0};
    mutable std::atomic<std::int32_t> m_suspendCount{0};
    mutable TResponseHandlerList m_responseHandlers;
    // MAPI_readMIDI calls under way; closed by the console API's last release.
    TReaderGate m_readers;

private:
    Q_DISABLE_COPY(StdIMemAPI)
};

// The extension slots that add-ons reach through MAPI_xtndInterface (effect names, effect units).
class KALO_MEMAPI_EXPORT IMemAPIxtnd : public StdIMemAPI
{
public:
    IMemAPIxtnd() = default;
    ~IMemAPIxtnd() override = default;

    virtual int MAPI_fxTypeName2Index(const char *name, int *index, HRes *err = nullptr) const = 0;
    virtual HRes MAPI_effectTypeName(int unit, QString *name) const = 0;
    virtual HRes MAPI_effectTypeName(QString *name, int type) const = 0;
    virtual HRes MAPI_effectIOtype(QString *text, int type) const = 0;
    virtual HRes MAPI_setIndParamAndDirty(short element, short param, short channel, int value,
                                          unsigned int flags) = 0;
    virtual int MAPI_selectedEffectUnit(HRes *err = nullptr) const = 0;
    virtual HRes MAPI_setCurrentEffectUnit(int unit) = 0;
    virtual HRes MAPI_recallEffect(int entry, int unit) = 0;
    virtual HRes MAPI_getParamName(int &relation, int &position, QString &name, short &element, short &param,
                                   int unit, bool *shown) const = 0;

private:
    Q_DISABLE_COPY(IMemAPIxtnd)
};
