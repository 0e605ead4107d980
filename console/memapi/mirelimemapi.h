// MirelIMemAPI: the console memory API object, its mixer memory and the process-wide factory.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"
#include "console/memapi/tsendpacer.h"
#include "console/procs/cconsolemixermemory.h"
#include "memapi/stdimemapi.h"

#include <QtCore/QBitArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QTimer>
#include <QtCore/QUuid>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

class CMirelLibInfoBase;
class CPlugin;
class CSimpleNotifier;
class IRecallOutcome;
class MirelIMemAPI;
class MirelIMemAPIQObject;
class QBuffer;
class QEvent;
class QWidget;
class TMeterObserverProxy;
class TTotalRecallTask;

namespace NS_Effect {
class CEffectDisp;
}

// The console's mixer memory as the memory API owns it: the engine with the console's tables, a
// back reference through which the engine callback finds the API, the plug-in card store and the
// four memory areas. Built and torn down only by Initialize and Dispose.
class KALO_CONSOLE_EXPORT MirelCMixerMemory : public CConsoleMixerMemory
{
    Q_DISABLE_COPY(MirelCMixerMemory)

public:
    explicit MirelCMixerMemory(MirelIMemAPI *api);
    // Clears the back reference first, so that events of the engine's own teardown reach nobody.
    ~MirelCMixerMemory() override;

    // Allocates the areas, builds and power-on resets the engine (effect rack included), installs
    // the engine callback for every consumer but the send mark, creates the plug-in card store and
    // registers the named-command handlers. The engine's result (0 on success).
    static std::int32_t Initialize(const TableGlobal &tables, MirelCMixerMemory &mixer);
    // Unregisters the command handlers, deletes the mixer, the plug-in store and the areas; null
    // leaves nothing to do. `mixer` is null afterwards.
    static void Dispose(MirelCMixerMemory *&mixer);

    MirelIMemAPI *api() const { return m_api; }
    CPlugin *plugin() const { return m_plugin.get(); }

    // The model's bytes: its four areas and the plug-in card store. Models built from the same
    // tables lay their areas out alike, so the image of one puts another back as it was (a load
    // that fails half way, or after the erase that came before it). Caller holds the API lock.
    struct TImage
    {
        std::vector<std::uint8_t> areas[4];
        std::vector<std::uint8_t> plugin;
        bool operator==(const TImage &) const = default;
    };
    TImage image() const;
    // False, and nothing changed, for an image of another layout.
    bool restore(const TImage &image);

private:
    MirelIMemAPI *m_api;
    std::unique_ptr<CPlugin> m_plugin;
    std::vector<std::uint8_t> m_areas[4];
};

// What the engine callback asks of the console link and of the recall machinery. The named
// commands, the window opener and the selective recall fill it in; until one is installed, events
// change the model and the document mark but send nothing. Every pointer may be null.
struct TConsoleCommandSet
{
    // words: CallbackParams words 2-7. A store and a clear answer the console's result (see
    // noteConsoleResult); the other commands answer the result of their send.
    HRes (*sendLibStoreRecallCommand)(MirelIMemAPI *api, const std::uint32_t words[6], const char *name) = nullptr;
    HRes (*sendLibEditCommand)(MirelIMemAPI *api, int kind, int a, int b, int c, const char *typeName) = nullptr;
    void (*sendLibUndoCommand)(MirelIMemAPI *api, int library, int kind) = nullptr;
    void (*sendTitleCommand)(MirelIMemAPI *api, const std::uint32_t words[6]) = nullptr;
    void (*sendProtectCommand)(MirelIMemAPI *api, const std::uint32_t words[6]) = nullptr;
    void (*sendLibLinkCommand)(MirelIMemAPI *api, int library, int entry, int linkedLibrary, int linkedEntry,
                               bool on) = nullptr;
    void (*sendLibCommentCommand)(MirelIMemAPI *api, int library, int entry, const char *text) = nullptr;
    void (*sendLibMIDILinkCommand)(MirelIMemAPI *api, int library, int entry, const std::uint16_t *words, int count,
                                   bool on) = nullptr;
    void (*sendLibTimeStampCommand)(MirelIMemAPI *api, int library, int entry, int year, int month, int day, int hour,
                                    int minute, int second) = nullptr;
    void (*sendLibGPICommand)(MirelIMemAPI *api, int library, int entry, int a, int b) = nullptr;
    void (*sendLibRmtTransportCommand)(MirelIMemAPI *api, int library, int entry, int a, int b) = nullptr;
    void (*sendLibSelRecallCommand)(MirelIMemAPI *api, int library, int entry, bool on) = nullptr;
    void (*sendPairCommand)(MirelIMemAPI *api, int first, int second, const char *name) = nullptr;
    // Selective bulk reception of an entry stored from an internal file (event 2).
    void (*pushSelectiveRecall)(MirelIMemAPI *api, int library, int entry, bool start) = nullptr;
    // The consumer bit that marks a store made from an internal file; 0 when none.
    std::uint32_t setDataFromInternalFileSizeBitMask = 0;
    // Named-command handler table, registered with each new mixer memory.
    void (*registerFunctionHandlers)(MirelIMemAPI *api) = nullptr;
    void (*unregisterFunctionHandlers)(MirelIMemAPI *api) = nullptr;
    // A named command from the console (body from its group byte 0x00, `length` bytes), after the
    // reply waiters have seen it. Called with the API lock held, in arrival order with the rest of
    // the console's input.
    void (*processOtherData)(MirelIMemAPI *api, const std::uint8_t *body, int length) = nullptr;
};

// The console-specific memory API: the one object through which every window, control and add-on
// reaches the console model. Made by the factory with one use; the last Release destroys it.
//
// Threads: every slot may be called from the GUI thread, the worker, the MIDI input thread, the
// recall thread and reply waiters. The API lock (recursive) guards the model, the dirty marks, the
// undo lists and the window controls; engine callbacks run inside it on the calling thread. Work
// that touches widgets is posted to the GUI thread. Construction and the last Release belong on the
// GUI thread (the QObject side and its timers live there).
class KALO_CONSOLE_EXPORT MirelIMemAPI : public IMemAPIxtnd
{
public:
    // Entry of the meter-table map: number of 16-bit entries and the table.
    struct TMeterTableInformationEntry
    {
        int count = 0;
        const std::uint16_t *table = nullptr;
    };
    // A registered window-control name.
    struct TWinCtrlInfo
    {
        QUuid editor;
        int baseIndex = 0;
    };

    // `outer`: an aggregating object (QueryInterface, AddRef and Release then delegate to it).
    MirelIMemAPI(IUnknown *outer, const H_GUID &factory, bool registerWithFactory);

    // --- identity --------------------------------------------------------------------------
    HRes QueryInterface(const H_GUID &iid, void **out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    static HRes NonDelegatingQueryInterface(IUnknown *self, const H_GUID &iid, void **out);
    IMemAPIxtnd *MAPI_xtndInterface(HRes *err = nullptr) override;

    // --- model ------------------------------------------------------------------------------
    // Tears the model down and, with `create`, builds a fresh one with no display or send marks.
    // Empties the undo lists; the device number comes from the preferences (0 outside 0-7). The
    // online word keeps the link choice (bit 0) and loses the console's answer (bit 1).
    void reset2defaults(bool create);
    CElement **elements() const;
    CLibraryBase **library() const;
    CCollectionBase **collection() const;
    NS_Effect::CEffectDisp *effects() const;
    MirelCMixerMemory *mixer() const { return m_mixer; }
    // The QObject side (also the session document).
    MirelIMemAPIQObject *qobject() const;
    // The engine callback, installed for every consumer but the send mark.
    static void kalo_callback(CallbackParams params);
    // The seam the named commands, window control and selective recall fill (null: none).
    void setConsoleCommands(const TConsoleCommandSet *commands);
    const TConsoleCommandSet *consoleCommands() const { return m_commands.load(); }
    // Sets the session document's modified mark. Any thread.
    void markDocumentModified();
    // Under the API lock. The console's answers to the stores and clears that the engine sent since
    // the last take: the first result that was not 0 (a refusal, or 1460 without an answer), else 0.
    // Nothing is noted while there is no link to the console.
    // The engine callback notes each; a library operation takes them before it starts and after
    // it ends, so that its caller learns what the console made of it. True when `result` counts as
    // the console's refusal.
    bool noteConsoleResult(HRes result);
    HRes takeConsoleResult() { return std::exchange(m_consoleResult, S_OK); }
    const QMap<int, TMeterTableInformationEntry> &meterTables() const { return m_meterTables; }

    // --- result texts -------------------------------------------------------------------------
    HRes MAPI_translateErrorCode(HRes code, QString *text) override;

    // --- parameter access ---------------------------------------------------------------------
    HRes MAPI_pairCopy(short element, int a, int b, bool flag) override;
    HRes MAPI_pairBreak(short element, int a, int b) override;
    int MAPI_getNumElements(HRes *err = nullptr) const override;
    int MAPI_getNumParams(short element, HRes *err = nullptr) const override;
    int MAPI_getNumChannels(short element, HRes *err = nullptr) const override;
    int MAPI_getIndParamDefault(short element, short param, short channel, bool alternate,
                                HRes *err = nullptr) const override;
    int MAPI_getIndParamMin(short element, short param, short channel, HRes *err = nullptr) const override;
    int MAPI_getIndParamMax(short element, short param, short channel, HRes *err = nullptr) const override;
    int MAPI_getIndParam(short element, short param, short channel, bool flag, HRes *err = nullptr) const override;
    HRes MAPI_setIndParam(short element, short param, short channel, int value, unsigned int dirtyFlags,
                          EPostAction post) override;
    unsigned int MAPI_dirtyAllFlags(HRes *err = nullptr) const override;
    unsigned int MAPI_lcdFlags(HRes *err = nullptr) const override;
    unsigned int MAPI_vqFlags(HRes *err = nullptr) const override;
    MemAPITask *MAPI_memApiTaskObject(HRes *err = nullptr) const override;
    HRes MAPI_getIndParamDirectMemAPI(int &value, short element, short param, short channel) const override;
    HRes MAPI_getElementDirty(short element, unsigned int flags) override;
    HRes MAPI_getIndParamDirty(short element, short param, short channel, unsigned int flags, bool clear) override;
    int MAPI_frequency(HRes *err = nullptr) const override;
    int MAPI_maxAllChannels(HRes *err = nullptr) const override;
    int MAPI_identicalElements(short element, short param, short otherParam, HRes *err = nullptr) const override;
    int MAPI_getXR412FromInpatch(short baseElement, short baseIndex, short channel, bool *notFound,
                                 TSingleBaseAddress *address, HRes *err = nullptr) override;
    HRes MAPI_setXR412FromInpatch(short baseElement, short baseIndex, short channel, int value) override;
    HRes MAPI_setIndParamAndDirty(short element, short param, short channel, int value, unsigned int flags) override;

    // Wakes the worker for (element, param, channel); nothing while closing down.
    void trigerMemAPITask(int element, int param, int channel);
    // Under the API lock: the element's dirty parameters are handled now in the caller's thread,
    // then the worker is woken. Without a worker it is made on the GUI thread.
    void notifyTaskObject(int element, bool onGuiThread);
    static void triggerMemAPITask_bridge(QObject *target, int element, int param, int channel);
    static void notifyTaskObject_bridge(QObject *target, int element);
    // Unprotects and clears an entry; -108 when the library does not exist.
    std::int32_t clear(int library, unsigned short entry, unsigned int flags);
    bool hasValidData(int library, unsigned short entry);
    // The variant of a value table: the pair mode for the pairing tables, else the sampling-rate index.
    int valueTableVariant(int tableId) const;
    // Writing kEQFlat of an equaliser empties the undo history.
    void flushUndoOnEQFlat(short element, short param);
    // True when (element, param, channel) lies inside the element's descriptor. Takes the API lock.
    bool validAddress(short element, short param, short channel) const;
    int getIndParamAltDefault(short element, short param, HRes *code) const;
    bool getIndParamDefaultFromPreset(short element, short param, short channel, int *out) const;
    // Preferences 1 and 2: channel-select changes sent to and taken from the console.
    bool channelSelect_pc2console() const;
    bool channelSelect_console2pc() const;
    static bool isChannelSelectParam(short element, short param);
    static bool isInvertedFlatParam(short element, short param);

    // --- fader law ------------------------------------------------------------------------------
    HRes MAPI_faderConvertLinearToNonLinear(int &value, short element, short param, int flag) override;
    HRes MAPI_faderConvertNonLinearToLinear(int &value, short element, short param, int flag) override;

    // --- effect parameters and units ------------------------------------------------------------
    // `info` is an NS_Effect::FX_PRMINFO.
    int getFxParam(void *info, short element, short param, short unit, int mask) const;
    int setFxParam(short element, short param, short unit, int value, unsigned int flags);
    bool isHiddenFxParam(int unit, int position) const;
    // The effect type of a unit (low 8 bits of kEffectType).
    int effectType(int unit) const;
    // `address` is an NS_Effect::FX_MEMAPI_ADR; `relation` may be null.
    static int dispPosToAddress(int type, int position, void *address, int *relation);
    int MAPI_selectedEffectUnit(HRes *err = nullptr) const override;
    HRes MAPI_setCurrentEffectUnit(int unit) override;
    HRes MAPI_recallEffect(int entry, int unit) override;
    HRes MAPI_getParamName(int &relation, int &position, QString &name, short &element, short &param, int unit,
                           bool *shown) const override;
    int MAPI_fxTypeName2Index(const char *name, int *index, HRes *err = nullptr) const override;
    HRes MAPI_effectTypeName(int unit, QString *name) const override;
    HRes MAPI_effectTypeName(QString *name, int type) const override;
    HRes MAPI_effectIOtype(QString *text, int type) const override;

    // --- undo and redo ----------------------------------------------------------------------------
    HRes MAPI_performUndoRedo(bool undo) override;
    HRes MAPI_save4undo(TMemProxy *proxy) override;
    HRes MAPI_pushUndoObject(QBuffer *buffer) override;
    HRes MAPI_flushUndoBuffers() override;
    const QList<QBuffer *> &undoData() const { return m_undo; }
    const QList<QBuffer *> &redoData() const { return m_redo; }
    // 1 when a new step was added, 0 when it replaced an identical newest undo step.
    int pushUndoObject(QBuffer *step, bool intoUndo, bool clearRedo, bool unused);
    static QBuffer *makeUndoBuffer(TMemProxy *const *proxies, int count);
    static QBuffer *makeUndoBuffer(TMemProxy *proxy);
    // GUI thread: the mouse filter of memory-bound controls (Ctrl-click default, undo recording).
    bool eventFilter(QObject *watched, QEvent *event);
    static constexpr int kMaxUndoSteps = 1024;

    // --- window control and forced refresh ---------------------------------------------------------
    // The effect editor's class; window u + 1 shows unit u.
    static const QUuid kEffectEditor;
    // Index bit that shows a window even when another one is active.
    static constexpr int kForceShow = 0x4000;
    // A name of exactly 8 characters; a later registration replaces an earlier one. E_FAIL otherwise.
    HRes MAPI_registerWindowControl(const char *name, const QUuid &editor, int baseIndex) override;
    // Not sent by the editor: E_NOTIMPL.
    HRes MAPI_sendWindowControl(const char *name, unsigned short value) override;
    // The console's window-control command: `length` bytes after its command name (8-character
    // window name, 14-bit window number, F7). 1 when well formed (a registered name's editor is
    // opened on the GUI thread), 0 otherwise. Any thread.
    int windowCtrlMsg(const std::uint8_t *command, int length);
    // Preference 10: window-control commands from the console open windows.
    bool windowControlFromConsole() const;
    // GUI thread only: opens (or raises) window `index` of an editor class; the active window asked
    // for again is closed instead.
    void doOpenAnEditor(const QUuid &editor, int index);
    // Any thread: opens the effect editor of `unit` (negative: the selected unit), forced to show.
    void activateEffectUnitEditor(bool flag, int unit);
    // Any thread: requests a re-read of every memory-bound widget under `widget` (null: every
    // window). Requests made before the GUI thread serves them are collected into one refresh.
    HRes MAPI_forceRecursiveUpdate(QWidget *widget) override;
    // GUI thread: re-reads every memory-bound widget of the subtree (null: every window).
    void perform_forceRecursiveUpdate(QWidget *widget);
    // Any thread: the QObject side emits libAttrChanged on the GUI thread.
    void libraryAttributeChanged(int library, int entry, int extra);
    // The host's frequent call: the QObject side emits frequentServiceEvent on the GUI thread.
    HRes MAPI_serviceFrequentTasks() override;

    // --- SysEx protocol --------------------------------------------------------------------------
    // Any thread. Paced: after 49 sends in quick succession the sender pauses 30 ms. E_FAIL without
    // data, without a port, with the link disabled, or when the port refuses.
    HRes MAPI_writeMIDI(const void *data, int length) const override;
    // The MIDI input thread, with one complete message (without its F0 when `withoutStatus`). Named
    // replies and bulk data reach the reply waiters before the API lock is asked for; a parameter
    // change reaches them after it is stored and the lock released. Never waits for the API lock
    // (see deliverInput). Always 0. The last release waits for the calls under way and drops later
    // ones (see IMemAPI).
    HRes MAPI_readMIDI(const void *data, int length, bool withoutStatus, bool ignore) override;
    // Returns once the input kept while the API lock was taken has been applied and its thread has
    // ended. Not under the API lock (the input thread waits for it).
    void finishInput();
    // 0 without sending for an element with no wire address.
    HRes MAPI_postParamChangeMIDImsg(short element, short param, short channel, int value) const override;
    // A received parameter change, `length` bytes from its group byte: 1 when applied (or taken as
    // the reply it is), 0 when dropped. Nothing is applied from a short or malformed message. Takes
    // the API lock; a reply waiter for the address is told once the value is stored and the lock is
    // released, so that it reads the new value straight after its wait.
    int processParamChngMsg(const std::uint8_t *groupByte, int length);
    // --- library access ----------------------------------------------------------------------------
    // Library ids: 0-11 libraries, 1965 the plug-in card store (entry = 512 x card + scene), -1 ... -19
    // the collections. Any other id answers 0x80000008 before a table is looked at. Any thread;
    // each takes the API lock.
    // Copies an entry, a collection record (bank = number mod 512) or, past a library's last entry,
    // the current data of the library mapping row that holds the number (channel = number - row
    // base) into `data` of `size` bytes; `flag`: a scene's current data carry the last numbers.
    // *dataSize (when given) = the data size. 0 or 0x80000008 (also for a buffer too small).
    HRes MAPI_getLibData(bool flag, int library, short number, short reserved, unsigned char *data, int size,
                         int *dataSize) const override;
    // Writes `size` bytes into an entry, a collection record or current data, addressed as above,
    // with every consumer mark but the send mark. Size 0 clears an entry (an empty one too). A
    // record is checked whole (layout, checksum, value ranges) before anything is written. 0, or
    // a negative library code: -3 no such target, -6 wrong size, or the library's own refusal.
    // A write that succeeds marks the session document modified.
    HRes MAPI_setLibData(int library, short number, short reserved, const unsigned char *data, int size,
                         bool flag) override;
    // MAPI_setLibData of a record the session document's load test has already checked whole against
    // this model (layout, checksum, value ranges): the value check is not made a second time. The
    // document's marks are left to the load.
    HRes setCheckedLibData(int library, short number, const unsigned char *data, int size, bool flag);
    // Library facts in `data` and, for libraries 0-11 with `object`, the information object of the
    // entry (console or file side; `fileId` names the card of a plug-in card file: 242-244).
    HRes MAPI_getLibInfo(int library, short number, QObject **object, TLibData *data, bool fileSide,
                         unsigned char fileId) const override;
    // --- library entry information objects (mirelimemapi_libinfo.cpp) ---------------------------------
    // Under the API lock: deletes every cached information object and empties the cache. Called by
    // reset2defaults before the model goes; the objects' back ends refer to its libraries.
    void deleteLibInfoObjects();
    // Any thread: the console-side objects of `library` forget the undo records of entry `number`,
    // which something from outside has replaced (a transfer, a fetch, a session load).
    void dropEntryUndo(int library, int number) const;
    // Any thread: the console-side scene objects other than `except` forget their recall records;
    // the library's recall undo now belongs to another recall, or the memory it would put back was
    // replaced (`except` null).
    void dropRecallUndo(const CMirelLibInfoBase *except) const;

    // --- session document (mirelimemapi_document.cpp) -------------------------------------------
    // The editor file through the QObject side, under the API lock for the whole operation;
    // E_FAIL without a QObject side. A refused file changes nothing.
    HRes MAPI_saveViaStream(QDataStream &stream) override;
    HRes MAPI_loadViaStream(QDataStream &stream) override;

    // --- named addresses ------------------------------------------------------------------------
    // The passes of a walk over a widget tree (assignServerChannel).
    enum EActionMode {
        kBlockSignals = 0,      // block the proxy's signals
        kUnblockAndRefresh = 1, // unblock them and re-read the value (process refresh)
        kAssign = 2,            // MAPI_assignServerChannel with the strip channel
        kRefresh = 3,           // re-read only; the strip channel is unused (a window's forced re-read gives -1)
    };
    // A named address has at most this many entries; element and parameter names at most this many
    // characters. A text beyond either limit, or one that ends inside a count or channel code, is
    // refused whole: MAPI_parse gives no entries (and still answers 0).
    static constexpr int kMaxNamedAddressEntries = 16;
    static constexpr int kMaxSymbolLength = 127;
    using TSymbolBuffer = char[kMaxSymbolLength + 1];
    // GUI thread. One pass over `object` and everything below it, children before their parent, in
    // the order of each child list; each TMemProxy met has its silent counter raised for its step.
    // Takes the API lock; nothing while closing down or for a null object.
    void assignServerChannel(EActionMode pass, QObject *object, int channel) const;
    // Reads a channel code or a count (two hexadecimal digits) at `pos` and moves past it: 0-239, or
    // -16...-1 for F0-FF. False, `pos` and `code` unchanged, when fewer than two characters remain.
    static bool parseHexPair(QStringView text, qsizetype &pos, int &code);
    // Cuts one name at `pos` into element name and parameter name (NUL-terminated, empty when
    // absent) and moves past it and a ";" that ends it. The marker ('@' or '#') or 0; -1 when a name
    // is longer than kMaxSymbolLength (the buffers then hold it cut short, not to be looked up). A
    // character no symbolic name uses (outside 1-127) is kept as 0x7F, so such a name matches nothing.
    static int splitSymbolicName(QStringView text, qsizetype &pos, TSymbolBuffer &elementName,
                                 TSymbolBuffer &paramName);
    HRes MAPI_parse(TCompleteAddress &out, const QString *text) const override;
    HRes MAPI_assignServerChannel(TMemProxy *proxy, int channel) const override;
    HRes MAPI_assignServer(QObject *object, int channel) const override;
    HRes MAPI_translateSymbolicNames(TSymbolQuery *query) const override;

    // --- value tables --------------------------------------------------------------------------
    // The texts of a value table in the variant the mixer memory selects; E_INVALIDARG for a null
    // list or an id without a text table (the list is then empty). Any thread.
    HRes MAPI_stringList(int tableId, QStringList *out) const override;
    int MAPI_getIndFloatParam(int tableId, float number, int selector) override;
    HRes MAPI_getDisplayStringForValue(short channel, int tableId, QString *text, QPixmap *image, int value, int flag,
                                       short element, short param) const override;
    // The text (and for image values the image) of an effect parameter value at a display position
    // of `unit`: an image name "kalo_NNN.png" for note and no-text values, else the display's value
    // text, U+20AC for infinity. Always 0. The image is loaded on the GUI thread only (elsewhere it is
    // left untouched; a name no image carries loads a null pixmap). Any thread; takes the API lock.
    HRes getDisplayStringForEffectValue(int unit, int position, QString *text, QPixmap *image, int value) const;

    // --- meters and time code -------------------------------------------------------------------
    // Any thread, under the API lock. Starts or ends one observer's watch of one channel of one
    // meter point; the observer's process then receives 4 bytes (level, peak; 7-bit pairs) on the
    // GUI thread at most every 100 ms. E_FAIL outside the meters or for an observer that is no QObject.
    HRes MAPI_reqMeterData(bool on, TMemProxyBasic *observer, short element, short point,
                           short channel) const override;
    // The threshold table of `id` (maxIndex = entries - 1), or null with maxIndex 0 and E_FAIL.
    const void *MAPI_meterTable(int id, int &maxIndex, HRes *err = nullptr) const override;
    // Registers (on) or unregisters the observer for time code and asks the console to start or
    // stop it; the write's status. The observer's process receives the bytes after the group byte,
    // with their number (the closing F7 included) as the flags word, on the MIDI input thread.
    HRes MAPI_reqTimeCodeCounter(bool on, TMemProxyBasic *observer) const override;
    // The notifier of the console's sampling frequency (made on the first call); a change empties
    // the undo history and refreshes every window. Lives on the GUI thread.
    CSimpleNotifier *MAPI_fsNotifier(HRes *err = nullptr) const override;
    // The meter observer, null before the first meter request; the number of meter watches in use.
    TMeterObserverProxy *meterObserverProxy() const;
    int meterRequestCount() const;
    // Called by the meter observer as it goes, under the API lock: no message reaches it any more.
    void meterObserverGone(TMeterObserverProxy *proxy);

    // --- total recall (mirelimemapi_recall.cpp) ---------------------------------------------------
    // GUI thread. Runs one recall in its own thread and serves Qt events until it ends; a recall
    // still running from before is waited for first. `cancel` (may be null), when it turns non-zero,
    // cancels the recall with that code. Answers the recall's fatal error (console state, failed
    // wait or store), else its soft error (0 when all went through); a cancelled recall answers the
    // cancel code, or ERROR_CANCELLED after MAPI_cancelRecall (NS_Utilities::aborted holds for both
    // standard cancel codes). The outcome also goes to the handler. ERROR_BUSY, with nothing done,
    // while another recall runs or the user is asked whether to keep the last receive.
    HRes MAPI_totalRecall(void *recallMap, bool send, unsigned int flags, IMPClientProgressHandler *handler,
                          HRes *cancel) override;
    // Any thread but the recall's own: marks the running recall cancelled, ends its pending reply
    // waits and waits for its thread at most kCancelWaitMs.
    void MAPI_cancelRecall() override;
    static constexpr unsigned long kCancelWaitMs = 10000;
    // The current or last recall task (null when none); owned by the API.
    TTotalRecallTask *totalRecallTask() const { return m_totalRecallTask; }
    // Under the API lock (the reset): cancels a running task, deletes a finished one nobody waits for.
    void disposeTotalRecallTask();
    // Gives back one use of `task` (m_callers); the last use of a task no longer the API's current
    // one deletes it, outside the recall lock.
    void releaseRecallTask(TTotalRecallTask *task);
    // What the last recall left behind (IRecallOutcome, answered by QueryInterface): a new object
    // with one use that keeps this API alive.
    IRecallOutcome *createRecallOutcome();
    // Under the API lock, any thread. The parts of the last recall and those it completed
    // (IRecallOutcome::Part bits).
    std::uint32_t recallParts(std::uint32_t *completed) const;
    // Whether the memory from before a receive that did not finish is kept; puts it back (every
    // parameter marked for the windows, none for the console) or drops it.
    bool canPutBackBeforeReceive() const;
    HRes putBackBeforeReceive();
    void keepReceived();
    // Any thread. An outcome object is made (true) or goes (false).
    void holdRecallOutcome(bool held);
    // Under the API lock, any thread. True while a window holding an outcome object may still put
    // back the memory from before the last receive: no recall starts meanwhile.
    bool receiveAwaitsAnswer() const;

    // GUI thread: (re)starts the single-shot selective-recall timer.
    void restartSelectiveRecallTimer(int ms) { m_selRecallTimer.start(ms); }

    // --- selective recall (mirelimemapi_selective.cpp) ------------------------------------------
    // The re-synchronise window (window kResyncWindow of this editor class) runs a selective recall.
    static const QUuid kResyncEditor;
    static constexpr int kResyncWindow = 5;
    // Highest entry or item number a request can carry (the console's numbers are 16-bit signed).
    static constexpr int kMaxSelectiveEntry = 0x7FFF;
    // Any thread; takes the API lock. Requests item `entry` of `library` (a library mapping id) for
    // the next batch: received from the console, or with `upload` sent to it. Creates the set when
    // there is none; an entry outside 0-kMaxSelectiveEntry sets no bit and leaves the timer alone,
    // any other restarts the batch timer on the GUI thread (a marshalled call), so that the batch
    // runs once no request has come for 1500 ms.
    void pushSelectiveRecall(int library, int entry, bool upload);
    // Takes the API lock. The receive set (or with `upload` the send set), null while empty; with
    // `take` the API forgets it and the caller owns it (delete it).
    QMap<int, QBitArray> *selectiveBulkRequests(bool take, bool upload);
    // GUI thread, API lock held: deletes a total-recall task whose thread has ended; true while its
    // thread still runs or a recall further out on this thread still waits for it.
    bool settleTotalRecallTask();
    const QTimer &selectiveRecallTimer() const { return m_selRecallTimer; }
    // The recall lock, held by a total recall.
    QRecursiveMutex &recallLock() { return *m_recallLock; }
    // The API lock, for code of this library that must hold it across several slots.
    TApiMutex &apiLock() const { return m_apiLock; }

protected:
    // Deleted only through Release.
    ~MirelIMemAPI() override;

private:
    Q_DISABLE_COPY(MirelIMemAPI)
    // MAPI_setLibData; `checked`: the record has passed the same check already.
    HRes setLibData(int library, short number, const unsigned char *data, int size, bool flag, bool checked);
    // --- library access: information objects ---------------------------------------------------------
    // The information object of a library (0-11) entry, from the cache or made with its back end;
    // *object null when the library has none. Called by MAPI_getLibInfo with `object` given.
    HRes getLibInfoObject(int library, short number, QObject **object, bool fileSide) const;
    // --- end library access -----------------------------------------------------------------------------
    HRes Init_MirelIMemAPI();
    void Destroy_MirelIMemAPI();
    // The address of a received parameter change, for the reply waiters (valid: the message was
    // well formed, whether or not it was applied).
    struct ParamChangeReply
    {
        bool valid = false;
        short element = 0;
        short param = 0;
        short channel = 0;
    };
    // While one lives (API lock held), every write, and every write that one causes, marks every
    // consumer but the send mark: what the console sent is applied without echo. A user's edit
    // outside it sends its side effects as ever.
    class ConsoleInputScope
    {
    public:
        explicit ConsoleInputScope(MirelIMemAPI &api);
        ~ConsoleInputScope();
        Q_DISABLE_COPY(ConsoleInputScope)

    private:
        MirelIMemAPI &m_api;
        std::uint32_t m_before = ~0u;
    };
    // processParamChngMsg with the API lock held: applies the change and fills `reply`.
    int applyParamChange(const std::uint8_t *groupByte, int length, ParamChangeReply *reply);
    // Without the API lock: tells the reply waiters about a valid reply.
    void offerParamChangeReply(const ParamChangeReply &reply) const;
    // --- console input that needs the model ---------------------------------------------------------
    // The reading thread never waits for the API lock: a thread that holds it may be waiting for a
    // reply that comes behind this message. A message that finds the lock taken, or earlier input
    // still kept, is kept in arrival order and applied by the input thread of the API once the lock
    // is free; otherwise it is applied at once.
    void deliverInput(const std::uint8_t *message, int length);
    // The API lock held: one matched message (from its 43) applied; the reply to offer afterwards.
    ParamChangeReply applyInput(const std::uint8_t *message, int length);
    // The input thread's body: applies what is kept until nothing is left.
    void drainInput();
    // Drops what is kept, refuses later input and waits for the input thread. Not under the API lock.
    void stopInput();
    // Stops and deletes the worker; it ends cooperatively (it only try-locks the API lock).
    void stopWorker();
    // meters and time code: points the meter-table map's entries at their data (counts checked).
    void attachMeterTables();

    std::int32_t m_useCount = 1; // changed only with InterlockedExchangeAdd
    IUnknown *m_outer = nullptr;
    HRes (*m_nonDelegatingQuery)(IUnknown *, const H_GUID &, void **) = &NonDelegatingQueryInterface;
    H_GUID m_factoryId{};
    bool m_registered = false;
    MirelCMixerMemory *m_mixer = nullptr;
    // Parameters and channels of every element, taken from the first model (every model has the
    // same map) before any other thread sees the object: the count slots read it without the API
    // lock, which the worker asks them while a reset holds that lock and waits for it to stop.
    struct TElementShape
    {
        std::uint32_t params = 0;
        std::uint32_t channels = 0;
    };
    std::vector<TElementShape> m_shape;
    std::unique_ptr<TableGlobal> m_tables;
    QMap<int, QBitArray> *m_selectiveMaps[2] = {nullptr, nullptr};
    QTimer m_selRecallTimer;
    QObject *m_fsNotifier = nullptr;
    TMemProxyBasic *m_meterObserverProxy = nullptr;
    std::int32_t m_meterRequestCount = 0;
    TResponseHandler *m_incomingReplyHandler = nullptr;
    TObserverProxy *m_meterObserverCache = nullptr;
    TObserverProxy *m_timeCodeObserverCache = nullptr;
    QMap<int, TMeterTableInformationEntry> m_meterTables;
    QMap<unsigned int, QObject *> m_libInfoObjects;
    TTotalRecallTask *m_totalRecallTask = nullptr;
    // Under the API lock. The memory as it was before the last receive, kept while that receive
    // did not finish and had changed it; dropped by the next recall, a reset or the user's choice.
    std::optional<MirelCMixerMemory::TImage> m_beforeReceive;
    std::uint32_t m_recallParts = 0;
    std::uint32_t m_recallPartsDone = 0;
    int m_recallOutcomesHeld = 0; // under the API lock: the IRecallOutcome objects alive
    std::unique_ptr<QRecursiveMutex> m_recallLock;
    QList<QBuffer *> m_undo;
    QList<QBuffer *> m_redo;
    QPointer<QObject> m_lastUndoWidget;
    QMap<QString, TWinCtrlInfo> m_winCtrl;
    // The send pacer on the installed clock (NS_Utilities::IClock), serialised by its own lock
    // (held across a pause, so that concurrent senders keep the pace too; not held while the port
    // is written).
    mutable QMutex m_sendLock;
    mutable TSendPacer m_pacer;
    std::unique_ptr<QMap<HRes, QString>> m_errorTexts;
    std::int32_t m_updateRequests = 0; // refresh requests since the last refresh; under the API lock
    // Widgets of the pending forced refresh (a null entry: every window). Under the API lock.
    QList<QPointer<QWidget>> m_updateWidgets;
    bool m_updateAll = false;
    std::atomic<const TConsoleCommandSet *> m_commands{nullptr};
    HRes m_consoleResult = S_OK; // under the API lock; see noteConsoleResult
    // Console input kept for the input thread (see deliverInput), under m_inputLock. Standard
    // primitives: the thread sanitizer sees through them.
    std::mutex m_inputLock;
    std::deque<std::vector<std::uint8_t>> m_inputKept;
    bool m_inputDraining = false; // the input thread owns the kept messages
    bool m_inputStopped = false;
    std::thread m_inputThread;
};

// The process-wide factory of memory API objects.
class KALO_CONSOLE_EXPORT MirelMemAPIFactory
{
public:
    // A new MirelIMemAPI (one use, owned by the caller) for the memory API identifier; null and
    // E_NOINTERFACE otherwise, E_NOINTERFACE for a null `out`.
    virtual HRes QueryInterface(const H_GUID &iid, void **out);
    virtual std::uint32_t AddRef();
    // At 0 the factory deletes itself and the next MemAPI_Factory makes a new one.
    virtual std::uint32_t Release();
    // The current factory or null.
    static MirelMemAPIFactory *current();

protected:
    friend MirelMemAPIFactory *makeMemAPIFactory();
    MirelMemAPIFactory() = default;
    virtual ~MirelMemAPIFactory();

private:
    Q_DISABLE_COPY(MirelMemAPIFactory)
    std::int32_t m_useCount = 1;
};

// The library's entry point: the process-wide factory, created with one use or given one more.
extern "C" KALO_CONSOLE_EXPORT MirelMemAPIFactory *MemAPI_Factory();
