// TTotalRecallTask: total recall's thread, its parameter lists and progress, and the library mapping table.
#pragma once

#include "console/console_global.h"
#include "memapi/stdimemapi.h"
#include "utilities/hresult.h"

#include <QtCore/QBitArray>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <atomic>
#include <cstdint>

class ICompressionService;
class IMPClientProgressHandler;
class IUnknown;
class MirelIMemAPI;

// One row of the library mapping table: a library or memory area as the console exchanges it.
struct TCAT_ID_Plus_LibKind
{
    std::uint32_t variant;     // channel group of the row's current data
    std::int32_t entryOffset;  // added to entry numbers addressed through this row
    const char *displayName;   // shown in progress texts
    char codeLetter;           // letter in bulk messages (case matters)
    const char *typeName;      // 8 characters, in named commands and replies
    std::uint16_t kind;        // record kind in the console file; kEndKind ends the table
    std::int16_t library;      // memory API library id: 0-11, 1965 plug-in cards, negative memory areas
    std::int16_t currentBase;  // number of the row's first current-data item
    std::int16_t currentCount; // number of current-data items
    std::uint32_t flags;       // TCAT_* below
};

// Row flags.
enum : std::uint32_t {
    kTCAT_ConsoleFile = 0x01,          // part of the console file
    kTCAT_FullRecallEntries = 0x02,    // library entries in a full recall
    kTCAT_FullRecallCurrent = 0x04,    // current data in a full recall (with 0x02)
    kTCAT_ConsoleFileCurrent = 0x08,   // console file with current data
    kTCAT_SelectiveEntries = 0x10,     // library entries in a selective recall
    kTCAT_SelectiveCurrent = 0x20,     // current data in a selective recall (with 0x10)
};

// One total recall: status, prologue, libraries and memory areas in bulk, epilogue, in one
// direction. Made and started by MirelIMemAPI::MAPI_totalRecall on the GUI thread, which also deletes
// it once its thread has finished; run() is the thread body and does all sending and waiting.
//
// Threads and locks: the task lock (recursive) guards the error, the terminated flag, the progress
// fields and the message. The API lock may be held when the task lock is taken (the bulk receiver
// reports progress from the MIDI thread, which may hold it), never the reverse: nothing here calls
// into the memory API or the progress handler while it holds the task lock. Progress reaches the
// handler only on the GUI thread, through a posted update. The task stops cooperatively: terminate
// marks it, and every loop checks the mark between items (QThread::terminate is never used).
class KALO_CONSOLE_EXPORT TTotalRecallTask : public QThread
{
    Q_OBJECT

public:
    static constexpr std::uint16_t kEndKind = 0x7FFF;
    static constexpr int kRowCount = 30;

    // The 30 rows and the end row.
    static const TCAT_ID_Plus_LibKind *LibMappings();
    // The first row of a library id; rows of memory areas (negative ids) are not found this way.
    static const TCAT_ID_Plus_LibKind *findLibInfo(unsigned short library);
    // The first row whose type name equals the first 8 characters of `typeName`; null for null.
    static const TCAT_ID_Plus_LibKind *findLibInfo(const char *typeName);
    // The first row of the library whose current-data items hold `number`.
    static const TCAT_ID_Plus_LibKind *findLibInfoForCurrentData(unsigned short library, unsigned short number);

    // Flags of a recall.
    enum : std::uint32_t {
        kNoLibraryEntries = 0x01,
        kLeaveOutCard1 = 0x02, // ... 0x04, 0x08, 0x10 for cards 2-4
        kCompressionPermitted = 0x1000,
    };
    // Transfer results of the console's state.
    static constexpr HRes kConsoleSynchronising = -666;
    static constexpr HRes kConsoleLoading = -665;

    // A parameter list record; kAll for the parameter or channel means every one; a record whose
    // element has bit 15 set ends the list.
    struct TPrePostParams
    {
        std::int16_t element;
        std::int16_t param;
        std::int16_t channel;
    };
    static constexpr std::int16_t kAll = 0x7F;
    static const TPrePostParams *consoleInfoList();
    static const TPrePostParams *prologueList();
    static const TPrePostParams *epilogueList();
    // Records of a list (without its end record).
    static int listLength(const TPrePostParams *list);

    // GUI thread. `recallMap` (may be null) stays the caller's and must outlive the task; `client`
    // (may be null) is given one use here and back at destruction. The compression service is asked
    // for here when the API has client services.
    TTotalRecallTask(QMap<int, QBitArray> *recallMap, MirelIMemAPI *api, bool send, std::uint32_t flags,
                     IMPClientProgressHandler *handler, std::uint8_t device, IUnknown *client,
                     QObject *parent = nullptr);
    // GUI thread, with the thread finished.
    ~TTotalRecallTask() override;

    // Any thread: error := code, terminated := true. The running steps end at their next check; a
    // wait under way is ended by the API's abort of its reply waiters (MAPI_cancelRecall).
    void terminate(HRes code);
    bool isTerminated() const;
    // The fatal error (also the code given to terminate) and the soft error of entry requests.
    HRes error() const;
    HRes softError() const;
    bool sending() const { return m_send; }
    std::uint32_t flags() const { return m_flags; }
    const QMap<int, QBitArray> *recallMap() const { return m_recallMap; }
    // The compression service or null; owned by the task.
    ICompressionService *compressionService() const { return m_compression; }
    // The parts this run set out to transfer and those it transferred in full (IRecallOutcome::Part
    // bits); final once the thread has finished.
    std::uint32_t partsTaken() const { return m_partsTaken.load(); }
    std::uint32_t partsDone() const { return m_partsDone.load(); }
    // Progress position and total, under the task lock.
    int stepsDone() const;
    int totalSteps() const;

    // Jobs of a list: every parameter (kAll) counts the element's parameters, every channel counts
    // 1 with `channelsOnce`, else the element's channels.
    int count_jobs(const TPrePostParams *list, bool channelsOnce) const;
    // Task thread. Requests every value of the list from the console and waits up to `timeoutMs` for
    // each; `error` is the first failed wait (0 when all came), and the requests stop there. With
    // `recordErrors` (one per record of the list) every record is asked for whatever came before,
    // and each slot gets its record's first failed wait (0 when all of it came). Jobs of the list.
    int query_params(int timeoutMs, const QString &format, const TPrePostParams *list, HRes &error, bool countOnly,
                     HRes *recordErrors = nullptr);
    // Task thread. Sends the editor's values of the list; `error` is the first write the link
    // refused (0 when all went out), and the sending stops there. Jobs of the list.
    int send_params(const QString &format, const TPrePostParams *list, HRes &error, bool countOnly);
    QString get_msg() const;
    void set_msg(const QString &text) const;
    // Any thread, with or without the API lock. Adds `steps` while no error is set; `text` (may be
    // null) becomes the message. Posted or not, the handler hears of it on the GUI thread: updates
    // coalesce until the posted one runs. `posted` false on the GUI thread reports at once.
    void bumpProgress(int steps, const QString *text, bool posted) const;
    // As bumpProgress, with the position set to the total while no error is set.
    void finishProgress(const QString *text, bool posted) const;
    // GUI thread (the posted call): reports the latest position and text to the handler.
    static void update_progress(QObject *task);
    // GUI thread (posted at the end of a run that was not terminated): the final text and, after a
    // failure, MPAbort with the error.
    static void report_end(QObject *task);

    // The library phase, task thread (library code). Jobs of the phase; `error` is set to 0 first.
    int send_receive_libs(HRes &softError, bool send, HRes &error, bool countOnly) const;
    // One item from the console: bulk request, up to 10 attempts with draining between them.
    HRes request_lib(int number, const TCAT_ID_Plus_LibKind &row) const;
    // One item to the console in blocks; `buffer` is a message buffer of kMessageBufferSize bytes.
    // S_OK also for an empty item (nothing is sent); E_FAIL, with nothing sent, for an item of more
    // than kMaxBlocks blocks; E_ABORT when terminated; else the console's refusal or a failed wait.
    HRes send_lib(unsigned char *buffer, int number, const TCAT_ID_Plus_LibKind &row, const void *data,
                  unsigned int size) const;
    // Whether the recall map leaves the item out (never without a map).
    bool exclude(int library, int number) const;

    // Bytes of an item per bulk block before packing, and the message buffer.
    static constexpr int kBlockDataSize = 3556;
    static constexpr int kMessageBufferSize = 4096;
    static constexpr int kMaxBlocks = 127;

    // MAPI_totalRecall callers still waiting for this task (GUI thread, under the recall lock): a
    // nested recall that finds the task finished leaves its deletion to the outermost of them.
    int m_callers = 0;

protected:
    void run() override;

private:
    Q_DISABLE_COPY(TTotalRecallTask)
    // Sets `error` as the fatal error unless one is set already.
    void setError(HRes error);
    // Stops the loops: terminated, or a fatal error set.
    bool stopped() const;
    // kCodecActive of the editor, and set in the editor and sent to the console: the write's result.
    bool codecActive() const;
    HRes setCodecActive(bool on) const;
    // Receives or sends one library entry pass of a row (library code).
    HRes transferEntries(const TCAT_ID_Plus_LibKind &row, bool send, int first, int last, const QBitArray &empty,
                         unsigned char *buffer) const;
    // The console's empty entries of a row (library code).
    QBitArray queryEmptyEntries(const TCAT_ID_Plus_LibKind &row, int highest) const;

    MirelIMemAPI *const m_api;
    const bool m_send;
    const std::uint32_t m_flags;
    IMPClientProgressHandler *const m_handler;
    const std::uint8_t m_device;
    IUnknown *const m_client;
    QMap<int, QBitArray> *const m_recallMap;
    ICompressionService *m_compression = nullptr;
    std::atomic<std::uint32_t> m_partsTaken{0};
    mutable std::atomic<std::uint32_t> m_partsDone{0};

    // Recursive; a TApiMutex so that the thread sanitizer sees it (Qt's own recursive mutex is not).
    mutable TApiMutex m_lock;
    HRes m_error = 0;
    mutable HRes m_softError = 0;
    bool m_terminated = false;
    int m_total = 1;
    mutable int m_done = 0;
    mutable QString m_message;
    mutable int m_pendingPosts = 0;
    mutable QString m_progressText;
};
