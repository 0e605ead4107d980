// IMemAPI: the memory API interface, the one door through which windows, controls and the shell reach the console model.
#pragma once

#include "memapi/iunknown.h"
#include "memapi/memapi_global.h"
#include "utilities/hresult.h"

#include <QtCore/QStringList>
#include <QtCore/QtGlobal>
#include <QtCore/QUuid>

#include <cstdint>

class CSimpleNotifier;
class IClientServices;
class IMemAPIxtnd;
class IMPClientProgressHandler;
class IPrefsQuery;
class IStream;
class MemAPITask;
class QBuffer;
class QDataStream;
class QMdiArea;
class QObject;
class QPixmap;
class QString;

class QTimer;
class QWidget;
class TMemProxy;
class TMemProxyBasic;
class TMIDIProxyInOut;
class TObserverProxy;
class TResponseHandler;
struct tagMPMSG;

// Identifier of the memory API interface.
inline constexpr H_GUID IID_IMemAPI{0x276D36C7, 0xA738, 0x442A, 0xA2, 0xE4, 0xA5, 0x4D, 0x6C, 0x41, 0xE3, 0x04};

// Result conventions of every slot: 0 success, E_NOTIMPL (0x80000001) not implemented (the caller
// uses its own fallback), E_INVALIDARG bad argument, E_ABORT cancelled, E_FAIL failed.
// Predicates answer 0 for true and E_FAIL for false (see MAPI_isTrue). A slot that returns a
// value stores a result code through its trailing `err` pointer when one is given.
//
// Every slot that takes a parameter address takes it as (element, param, channel).
class KALO_MEMAPI_EXPORT IMemAPI : public IUnknown
{
public:
    // One parameter: (element, channel, param) in this order; -1 means unset.
    struct TSingleBaseAddress
    {
        std::int16_t element = -1;
        std::int16_t channel = -1;
        std::int16_t param = -1;
    };
    // A parameter plus the run of strip channels a named-address entry covers.
    struct TSingleAddress : TSingleBaseAddress
    {
        std::int16_t offset = 0;
        std::int16_t count = 0;
    };
    // The entries of a parsed named address; `entries` is made with new[] and owned by the holder.
    struct TCompleteAddress
    {
        std::int32_t count = 0;
        TSingleAddress *entries = nullptr;
    };
    // One row of a symbolic-name query; an array of rows ends with a row whose name is null.
    struct TSymbolQuery
    {
        const char *name = nullptr;
        std::int16_t element = -1;
        std::int16_t param = -1;
    };
    // Facts about one library; all 0 when the lookup fails.
    struct TLibData
    {
        std::uint16_t first = 0;
        std::uint16_t last = 0;
        std::uint16_t readOnlyLast = 0;
        std::uint32_t dataSize = 0;
    };
    // What MAPI_setIndParam does after a write: kPostSend also marks the change for the console.
    enum EPostAction : int { kPostNone = 0, kPostSend = 1 };

    // Observer keys: element in bits 22-31, param in bits 11-21, channel in bits 0-10.
    static constexpr std::uint32_t kMeterObserverKey = 0xBEAFDEADu;
    static constexpr std::uint32_t kTimeCodeObserverKey = 0xDEADBEEFu;
    static constexpr std::uint32_t observerKey(int element, int param, int channel)
    {
        return (std::uint32_t(element) << 22) | ((std::uint32_t(param) & 0x7FFu) << 11)
               | (std::uint32_t(channel) & 0x7FFu);
    }
    // Reads a predicate's answer.
    static constexpr bool MAPI_isTrue(HRes predicate) { return predicate == S_OK; }
    static constexpr HRes MAPI_predicate(bool value) { return value ? S_OK : E_FAIL; }

    ~IMemAPI() override = default;

    // 3-22
    virtual HRes MAPI_stringList(int which, QStringList *out) const = 0;
    virtual HRes MAPI_translateErrorCode(HRes code, QString *text) = 0;
    virtual HRes MAPI_forceRecursiveUpdate(QWidget *widget) = 0;
    virtual HRes MAPI_associateEditor(short element, short param, short channel, int number,
                                      const QUuid &editor, int subId) = 0;
    virtual HRes MAPI_getAssociatedEditor(short element, short param, short channel, int number,
                                          QUuid &editor, int &subId) = 0;
    virtual HRes MAPI_registerWindowControl(const char *id, const QUuid &editor, int number) = 0;
    virtual HRes MAPI_sendWindowControl(const char *id, unsigned short value) = 0;
    virtual HRes MAPI_performUndoRedo(bool undo) = 0;
    virtual HRes MAPI_save4undo(TMemProxy *proxy) = 0;
    virtual HRes MAPI_pushUndoObject(QBuffer *buffer) = 0;
    virtual HRes MAPI_flushUndoBuffers() = 0;
    virtual HRes MAPI_totalRecall(void *recallMap, bool send, unsigned int flags,
                                  IMPClientProgressHandler *handler, HRes *cancel) = 0;
    virtual HRes MAPI_recallFeatureSet(unsigned long *a, unsigned short **b, unsigned long *c, bool *d,
                                       unsigned long *e) = 0;
    virtual void MAPI_cancelRecall() = 0;
    virtual HRes MAPI_ignoreIntermediateChanges() const = 0;
    virtual HRes MAPI_setIgnoreIntermediateChanges(bool ignore) const = 0;
    virtual HRes MAPI_closingDown(bool set) const = 0;
    virtual QObject *MAPI_qself() const = 0;
    virtual unsigned int MAPI_online() const = 0;
    virtual HRes MAPI_setOnline(unsigned int online) = 0;
    // Changes bits of the online word in one atomic step: the word becomes (word & keep) ^ flip.
    // Returns the new word. Any thread; bit 0 (link enabled) and bit 1 (console answering) have
    // different writers, so a read followed by MAPI_setOnline would lose the other's change.
    virtual unsigned int MAPI_updateOnline(unsigned int keep, unsigned int flip) = 0;

    // 23-30: the console model's shape and libraries
    virtual HRes MAPI_pairCopy(short element, int a, int b, bool flag) = 0;
    virtual HRes MAPI_pairBreak(short element, int a, int b) = 0;
    virtual int MAPI_getNumElements(HRes *err = nullptr) const = 0;
    virtual int MAPI_getNumParams(short element, HRes *err = nullptr) const = 0;
    virtual int MAPI_getNumChannels(short element, HRes *err = nullptr) const = 0;
    virtual HRes MAPI_getLibData(bool fileSide, int library, short number, short variant,
                                 unsigned char *data, int size, int *written) const = 0;
    virtual HRes MAPI_setLibData(int library, short number, short variant, const unsigned char *data,
                                 int size, bool flag) = 0;
    virtual HRes MAPI_getLibInfo(int library, short number, QObject **object, TLibData *data,
                                 bool fileSide, unsigned char fileId) const = 0;

    // 31-33: observer registry
    virtual HRes MAPI_registerObserver(TMemProxyBasic *proxy, std::uint32_t key,
                                       TObserverProxy *observer = nullptr) = 0;
    virtual HRes MAPI_unregisterObserver(TMemProxyBasic *proxy, std::uint32_t key) = 0;
    virtual TObserverProxy *MAPI_findObserver(std::uint32_t key, HRes *err = nullptr) const = 0;

    // 34-44: parameters
    virtual int MAPI_getIndParamDefault(short element, short param, short channel, bool alternate,
                                        HRes *err = nullptr) const = 0;
    virtual int MAPI_getIndParamMin(short element, short param, short channel, HRes *err = nullptr) const = 0;
    virtual int MAPI_getIndParamMax(short element, short param, short channel, HRes *err = nullptr) const = 0;
    virtual int MAPI_getIndParam(short element, short param, short channel, bool flag,
                                 HRes *err = nullptr) const = 0;
    virtual HRes MAPI_setIndParam(short element, short param, short channel, int value,
                                  unsigned int dirtyFlags, EPostAction post) = 0;
    virtual unsigned int MAPI_dirtyAllFlags(HRes *err = nullptr) const = 0;
    virtual unsigned int MAPI_lcdFlags(HRes *err = nullptr) const = 0;
    virtual unsigned int MAPI_vqFlags(HRes *err = nullptr) const = 0;
    virtual HRes MAPI_parse(TCompleteAddress &out, const QString *text) const = 0;
    virtual HRes MAPI_assignServerChannel(TMemProxy *proxy, int channel) const = 0;
    virtual HRes MAPI_assignServer(QObject *object, int channel) const = 0;

    // 45-59: locks, suspension, worker, MIDI, shell association
    virtual HRes MAPI_lock(bool lock) const = 0;
    virtual HRes MAPI_tryLock() const = 0;
    virtual HRes MAPI_suspendNotifications(bool suspend) const = 0;
    virtual HRes MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler *handler) const = 0;
    virtual MemAPITask *MAPI_memApiTaskObject(HRes *err = nullptr) const = 0;
    virtual HRes MAPI_blocked() const = 0;
    virtual HRes MAPI_writeMIDI(const void *data, int length) const = 0;
    // MAPI_readMIDI and MAPI_readMIDIFromPort: the thread that delivers the console's MIDI input.
    // The caller stops delivering before it gives back its last use of the API (a call must never
    // begin after that). A call still running when the last use is given back is waited for before
    // the API is torn down, and one that begins while it is torn down returns at once; so the last
    // Release is never made from inside such a call, nor while the releasing thread holds what a
    // call waits for (MAPI_lock).
    virtual HRes MAPI_readMIDI(const void *data, int length, bool withoutStatus, bool ignore) = 0;
    virtual HRes MAPI_associate(TMIDIProxyInOut *port, IPrefsQuery *prefs, int index,
                                IClientServices *services) = 0;
    virtual HRes MAPI_setWorkspace(QMdiArea *workspace) = 0;
    virtual QMdiArea *MAPI_workspace(HRes *err = nullptr) const = 0;
    virtual TMIDIProxyInOut *MAPI_ioProxy(int index) const = 0;
    virtual int MAPI_proxiesNeeded() const = 0;
    virtual IClientServices *MAPI_cs() const = 0;
    virtual IPrefsQuery *MAPI_prefs() const = 0;

    // 60-70: direct access, dirty marks, display texts, fader law
    virtual HRes MAPI_getIndParamDirectMemAPI(int &value, short element, short param, short channel) const = 0;
    virtual HRes MAPI_getElementDirty(short element, unsigned int flags) = 0;
    virtual HRes MAPI_getIndParamDirty(short element, short param, short channel, unsigned int flags,
                                       bool clear) = 0;
    virtual int MAPI_getIndFloatParam(int tableId, float number, int selector) = 0;
    virtual HRes MAPI_getDisplayStringForValue(short channel, int tableId, QString *text, QPixmap *image,
                                               int value, int flag, short element, short param) const = 0;
    virtual int MAPI_frequency(HRes *err = nullptr) const = 0;
    virtual HRes MAPI_faderConvertLinearToNonLinear(int &value, short element, short param, int flag) = 0;
    virtual HRes MAPI_faderConvertNonLinearToLinear(int &value, short element, short param, int flag) = 0;
    virtual IMemAPIxtnd *MAPI_xtndInterface(HRes *err = nullptr) = 0;
    virtual HRes MAPI_translateSymbolicNames(TSymbolQuery *query) const = 0;
    virtual int MAPI_maxAllChannels(HRes *err = nullptr) const = 0;

    // 71-90
    virtual QObject *MAPI_blinkingTimer(bool *state = nullptr, HRes *err = nullptr) const = 0;
    virtual HRes MAPI_postParamChangeMIDImsg(short element, short param, short channel, int value) const = 0;
    virtual int MAPI_identicalElements(short element, short param, short otherParam,
                                       HRes *err = nullptr) const = 0;
    virtual HRes MAPI_signalSlot(const char *signal, QObject *receiver, const char *member,
                                 bool connect) const = 0;
    virtual HRes MAPI_slotSignal(const char *member, QObject *sender, const char *signal,
                                 bool connect) const = 0;
    virtual HRes MAPI_serviceFrequentTasks() = 0;
    virtual HRes MAPI_MPNotify(const tagMPMSG &message) = 0;
    virtual HRes MAPI_saveViaStream(QDataStream &stream) = 0;
    virtual HRes MAPI_loadViaStream(QDataStream &stream) = 0;
    virtual HRes MAPI_getIndParamEditState(short element, short param, short channel, bool &shown,
                                           bool &enabled) = 0;
    virtual HRes MAPI_saveIStream(IStream *stream) = 0;
    virtual HRes MAPI_loadIStream(IStream *stream) = 0;
    virtual HRes MAPI_readMIDIFromPort(int port, const void *data, int length, bool withoutStatus,
                                       bool ignore) = 0;
    virtual HRes MAPI_setPortsFromPreferences() = 0;
    virtual int MAPI_getXR412FromInpatch(short baseElement, short baseIndex, short channel, bool *notFound,
                                         TSingleBaseAddress *address, HRes *err = nullptr) = 0;
    virtual HRes MAPI_setXR412FromInpatch(short baseElement, short baseIndex, short channel, int value) = 0;
    virtual HRes MAPI_reqMeterData(bool start, TMemProxyBasic *proxy, short element, short param,
                                   short channel) const = 0;
    virtual const void *MAPI_meterTable(int which, int &size, HRes *err = nullptr) const = 0;
    virtual HRes MAPI_reqTimeCodeCounter(bool start, TMemProxyBasic *proxy) const = 0;
    virtual CSimpleNotifier *MAPI_fsNotifier(HRes *err = nullptr) const = 0;

    // 93-95
    virtual HRes MAPI_suspended() const = 0;
    virtual HRes initialize() = 0;
    virtual HRes terminate() = 0;

    // Reply waiters: a waiter leaves the list only through this call, with its own pointer, when
    // its wait ends. Any thread; takes only the waiter list's own lock.
    virtual HRes MAPI_removeIncomingMidiMsgParamChangeHandle(TResponseHandler *handler) const = 0;
};
