// MirelIMemAPIQObject: the QObject side of the console memory API, its link supervision and session document.
#pragma once

#include "console/console_global.h"
#include "utilities/hresult.h"
#include "utilities/tdocusaveload.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class MirelIMemAPI;

// Lives on the GUI thread. Operations that other threads call (incomingMidiData, emit_mixerOnline,
// emit_frequentServiceEvent) hand their work to the GUI thread with a marshalled call and return;
// the timers and signals are only touched there. After terminate every operation and slot does
// nothing. Deleted by the memory API's terminate.
class KALO_CONSOLE_EXPORT MirelIMemAPIQObject : public QObject, public NS_Utilities::TDocuSaveLoad
{
    Q_OBJECT

public:
    // The watchdog: this long without a console-alive reply takes the console offline.
    static constexpr int kAliveTimeoutMs = 1750;
    static constexpr int kSelectiveRecallDelayMs = 1500;

    explicit MirelIMemAPIQObject(MirelIMemAPI *api);
    ~MirelIMemAPIQObject() override;

    MirelIMemAPI *api() const { return m_api.load(); }
    // The console answered: restart the watchdog, set the answering bit, report the online state.
    // Any thread (the MIDI reader calls it under the API lock).
    void incomingMidiData();
    // How many console-alive messages the console has sent so far (the start's assumed answer not
    // counted). Any thread.
    std::uint64_t consoleAnswers() const { return m_answers.load(); }
    // A console-alive message arrived: as incomingMidiData, then counted (so that a reader who
    // sees the count finds the online word's update done or already posted). Any thread.
    void consoleAnswered()
    {
        incomingMidiData();
        m_answers.fetch_add(1);
    }
    // Emits onlineChanged with the current state on the GUI thread.
    void emit_mixerOnline();
    void emit_frequentServiceEvent();
    // GUI thread only: (re)starts the API's selective-recall timer, single shot.
    void restart_selRecallTimer();
    // GUI thread only: ends supervision for good; elsewhere nothing happens.
    void terminate();
    bool terminated() const { return m_terminated; }
    // Any thread: forgets the memory API at once (its teardown off the GUI thread); the object is
    // then deleted later on its own thread.
    void detach() { m_api.store(nullptr); }
    // Sets the document's modified mark (documentChanged when it was clean); any thread (under the
    // API lock).
    void setDocumentModified();
    // The watchdog (for tests): null after terminate.
    const QTimer *watchdog() const { return m_watchdog.get(); }

    bool eventFilter(QObject *watched, QEvent *event) override;

    // --- session document (mirelimemapi_document.cpp) ---------------------------------------
    // Format 0 is the editor file (the whole session), format 1 the console file (the model's
    // libraries and memory areas). GUI thread, except the stream operations, which any thread may
    // call with the API lock held (MAPI_saveViaStream, MAPI_loadViaStream).
    //
    // A file is checked whole before anything changes: DSL_loadTest keeps the bytes it checked,
    // and the DSL_loadViaStream that follows on the same device loads exactly those. A refused
    // file leaves the session as it was.
    QString DSL_moduleName() const override;
    void DSL_newSession() override;
    HRes DSL_loadFile(QWidget *parent, int value, const QString &path,
                     NS_Utilities::TOpenFileDiscards *discards = nullptr) override;
    HRes DSL_saveViaStream(QDataStream &stream, int format) override;
    HRes DSL_loadTest(QDataStream &stream, int format) override;
    // Why the last check refused its file: not an editor or console file, made by a newer
    // version, cut short, unreadable, or holding data the console refuses.
    QString DSL_loadRefusal() const override { return m_refusal; }
    HRes DSL_loadViaStream(QDataStream &stream, int format) override;
    void DSL_eraseCurrentDocument(int format) override;
    void DSL_updateDocumentStatus(QString &path) override;
    const char *DSL_hostAppName() const override;
    struct TCheckedDocument;
    struct TCheckedDocumentDeleter
    {
        void operator()(TCheckedDocument *document) const;
    };

signals:
    void effectChanged();
    void onlineChanged(bool online);
    void frequentServiceEvent();
    void libAttrChanged(int library, int entry, int extra);
    // The document's name or modified mark may have changed (a clean document was modified, a
    // file was saved or loaded, the session was emptied). Emitted on any thread, the API lock held
    // on some: receivers connect queued.
    void documentChanged();

public slots:
    void toggleBlinkOnOffState();
    void consoleNotResponding();
    void doKillUndo(int);
    void doFrequencyChangedNotifications(int);
    void doReleaseSelf();
    void startSelectiveBulkReception();

private:
    Q_DISABLE_COPY(MirelIMemAPIQObject)
    // True on the GUI thread; elsewhere posts `Operation` to run there again (the caller holds the
    // API lock, so calls arrive in the order of the state they reflect) and answers false.
    template <void (MirelIMemAPIQObject::*Operation)()>
    bool onGuiThread();
    // GUI thread: requests kept while the console was offline go one timer period after it is back.
    void resumeSelectiveBatch(bool online);

    std::atomic<MirelIMemAPI *> m_api;
    // Owned: released with this object even when terminate never ran.
    std::unique_ptr<QTimer> m_watchdog;
    std::atomic<std::uint64_t> m_answers{0};
    bool m_terminated = false;
    // session document: the file DSL_loadTest accepted, until the load that follows takes it.
    std::unique_ptr<TCheckedDocument, TCheckedDocumentDeleter> m_checked;
    // True while DSL_loadFile runs the frame's load: its erase keeps what it takes away (the model's
    // bytes in the checked document, the document's name and marks here), and a load that fails
    // puts the session back as it was.
    bool m_loading = false;
    struct TMarks
    {
        QString name;
        bool dirty = false;
        bool saved = false;
    };
    std::optional<TMarks> m_marksAtErase;
    QString m_refusal; // the last check's reason for refusing its file
};

// --- session document: 4-byte lengths of the editor file --------------------------------------
// Writes `value` as 4 bytes, most significant first; 0, or E_FAIL when the stream refused them.
KALO_CONSOLE_EXPORT HRes write_int4(QDataStream &stream, std::uint32_t value);
// Reads 4 bytes, most significant first; E_FAIL (value 0) when fewer than 4 remain.
KALO_CONSOLE_EXPORT HRes read_int4(QDataStream &stream, std::uint32_t &value);
