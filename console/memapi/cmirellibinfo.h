// Library entry information objects: one QObject per library entry and side, whose properties read and write the entry.
#pragma once

#include "console/console_global.h"
#include "utilities/hresult.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <vector>

class ILibAccessor;
class MirelIMemAPI;
class TApiMutex;

// An entry of a library (scene store or one of the eleven libraries) on one side: the console's
// memory or one entry of a library file. Windows bind to it by property name; every property is
// carried out by the back end, which the object owns. The object keeps its own undo list: writing
// "lib_undo" undoes what was done through it, writing it again redoes it.
//
// Threads: any thread; every back-end call is made under the memory API's lock (recursive, shared
// with the API), and the undo list is touched only under it too. The object belongs to the API's
// cache (MirelIMemAPI::libInfoObject) and is deleted when the API resets its memory: a caller must
// not keep it across a reset (hold it in a QPointer to notice).
//
// Without a back end (or without a lock) the object ignores every write and reads as empty.
class KALO_CONSOLE_EXPORT CMirelLibInfoBase : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CMirelLibInfoBase)
    Q_PROPERTY(QString lib_title READ lib_title WRITE set_lib_title)
    Q_PROPERTY(bool lib_protect READ lib_protect WRITE set_lib_protect)
    Q_PROPERTY(bool lib_read_only READ lib_read_only)
    Q_PROPERTY(int lib_index_buffer READ lib_index_buffer WRITE set_lib_index_buffer)
    Q_PROPERTY(QByteArray lib_buffer READ lib_buffer WRITE set_lib_buffer)
    Q_PROPERTY(bool lib_clear READ lib_clear WRITE set_lib_clear)
    Q_PROPERTY(bool lib_undo READ lib_undo WRITE set_lib_undo)
    Q_PROPERTY(bool lib_clear_undo READ lib_clear_undo WRITE set_lib_clear_undo)
    Q_PROPERTY(bool lib_valid READ lib_valid)
    Q_PROPERTY(bool lib_has_undo READ lib_has_undo)
    Q_PROPERTY(bool lib_recall_lib READ lib_recall_lib WRITE set_lib_recall_lib)
    Q_PROPERTY(bool lib_store READ lib_store WRITE set_lib_store)
    Q_PROPERTY(QDateTime lib_data_time READ lib_data_time WRITE set_lib_data_time)
    Q_PROPERTY(bool lib_recallorsafe READ lib_recallorsafe)
    Q_PROPERTY(bool lib_recallsafeonoff READ lib_recallsafeonoff WRITE set_lib_recallsafeonoff)
    Q_PROPERTY(QString lib_recallstoreerr READ lib_recallstoreerr)

public:
    static constexpr int kTitleLength = 16;
    static constexpr int kCommentLength = 32;

    // One step of the object's undo list: a snapshot of the entry taken before a change, which
    // goDoUndo puts back while keeping what it replaced, so that the next run redoes the change.
    // Acts only while valid. Its lock is the owner's; goDoUndo takes it itself.
    class KALO_CONSOLE_EXPORT CUndoData : public QObject
    {
        Q_DISABLE_COPY(CUndoData)

    public:
        enum eUndoType {
            kData = 0,         // the entry's data (snapshot present)
            kRecall = 3,       // a scene recall on the console side, not yet undone
            kRecallAgain = 4,  // a recall record after its first undo
            kTitle = 7,        // the title it replaced
            kEmpty = 8,        // the entry held no data
        };
        // `accessor` and `mutex` are the owner's; either may be null (the record then never acts).
        CUndoData(ILibAccessor *accessor, CMirelLibInfoBase &owner, TApiMutex *mutex);
        ~CUndoData() override;

        // Takes the snapshot for a change of `kind` about to be made to entry `number` (low 16 bits);
        // the record is valid when there was something to keep.
        void set(int number, eUndoType kind);
        // Puts the snapshot back and keeps what it replaced (kind as the table of kinds says).
        void goDoUndo();

        // Under the lock: the record will never act again (dropDroppedUndo removes it).
        void drop()
        {
            m_valid = 0;
            m_dropped = true;
        }
        bool isDropped() const { return m_dropped; }
        bool isValid() const { return m_valid != 0; }
        eUndoType kind() const { return m_kind; }
        int number() const { return m_number; }
        const QByteArray &savedData() const { return m_data; }
        const QString &savedTitle() const { return m_title; }

    private:
        // Under the lock: the entry's data into m_data, kind kData; kEmpty when it holds none.
        void takeSnapshot();

        CMirelLibInfoBase &m_owner;
        ILibAccessor *m_accessor;
        int m_valid = 0;
        QByteArray m_data;
        int m_number = 0;
        eUndoType m_kind = kData;
        QString m_title;
        TApiMutex *m_mutex;
        bool m_dropped = false;
    };

    // `accessor` is owned from here on (null: an object that does nothing). `mutex` is the API's lock.
    CMirelLibInfoBase(const MirelIMemAPI *api, ILibAccessor *accessor, unsigned short number, TApiMutex *mutex);
    ~CMirelLibInfoBase() override;

    ILibAccessor *accessor() const { return m_accessor.get(); }
    const MirelIMemAPI *api() const { return m_api; }
    // The entry number the back-end calls use (low 16 bits of the index field).
    unsigned short number() const { return static_cast<unsigned short>(m_index & 0xFFFF); }
    int undoCount() const;

    // Property readers.
    QString lib_title() const;
    bool lib_protect() const;
    bool lib_read_only() const;
    int lib_index_buffer() const { return m_index; }
    QByteArray lib_buffer() const;
    bool lib_clear() const { return false; }
    bool lib_undo() const { return undoCount() > 0; }
    bool lib_clear_undo() const { return false; }
    bool lib_valid() const;
    bool lib_has_undo() const { return undoCount() > 0; }
    bool lib_recall_lib() const { return false; }
    bool lib_store() const { return false; }
    QDateTime lib_data_time() const;
    bool lib_recallorsafe() const;
    bool lib_recallsafeonoff() const;
    QString lib_recallstoreerr() const;
    // Why the entry would refuse `record` as its data ("" when it would take it): the library's own
    // checks of length, variant, version, checksum and ranges. Nothing is stored and the undo list
    // is untouched. Any thread; takes the memory API's lock. Called by name (a file pane checks a
    // whole library file before it changes any entry).
    Q_INVOKABLE QString lib_recordRefusal(const QByteArray &record) const;

    // Forget the undo records that would put something back over what has replaced it since: the
    // records of entry `number` (its data and title) once a transfer has written the entry, or the
    // records of a scene recall once another recall or a transfer has taken the library's recall
    // undo. Any thread; takes the memory API's lock. Records of an undo running meanwhile are made
    // inert and removed when it ends.
    void dropEntryUndo(unsigned short number);
    void dropRecallUndo();

public slots:
    // The property writers. The action properties (clear, undo, clear undo, recall, store) act on
    // any value written, true or false.
    void set_lib_recallsafeonoff(const bool on);
    // The first 16 characters, padded with spaces; a character outside printable ASCII becomes '?'.
    void set_lib_title(const QString &title);
    void set_lib_protect(const bool &on);
    void set_lib_index_buffer(const int index);
    // Empty: clears the entry.
    void set_lib_buffer(const QByteArray &data);
    void set_lib_recall_lib(const bool);
    void set_lib_clear(const bool);
    void set_lib_undo(const bool);
    void set_lib_clear_undo(const bool);
    // On success stamps the entry with the current date and time.
    void set_lib_store(const bool);
    void set_lib_data_time(const QDateTime &dateTime);

protected:
    // True while the object can act: a back end and a lock.
    bool usable() const { return m_accessor && m_mutex; }
    // Appends an undo record of `kind` for the current entry, unless an undo is running or there is
    // nothing to keep.
    void addUndo(CUndoData::eUndoType kind);
    // Under the lock: stamps the entry with the current date and time (after a successful change).
    void stampDateTime();
    // Under the lock, after a store or clear that failed: drops the undo record it added on the
    // console side, where a failed action leaves the entry as it was. `records`: the count before.
    void dropRefusedUndo(std::size_t records);
    // Under the lock: the title of `number` (null when it cannot be read).
    QString readTitle(unsigned short number) const;
    // Under the lock: writes `title` (16 characters as set_lib_title makes them) to `number`.
    HRes writeTitle(unsigned short number, const QString &title);
    // Under the lock: clears `number`.
    HRes clearEntry(unsigned short number);
    // Under the lock: drops the records `which` names (see dropEntryUndo).
    template <typename Which>
    void dropUndo(Which which);
    // Fills the cached recall-safe flags; both 0 when the entry holds no data.
    void goGetRecallOrSafe() const;
    // Text as `length` bytes of ASCII: the first `length` characters, padded with spaces.
    static QByteArray toFixedAscii(const QString &text, int length);
    TApiMutex *mutex() const { return m_mutex; }
    bool undoRunning() const { return m_undoRunning != 0; }

private:
    friend class CUndoData;

    std::unique_ptr<ILibAccessor> m_accessor;
    int m_index;
    TApiMutex *m_mutex;
    const MirelIMemAPI *m_api;
    std::vector<std::unique_ptr<CUndoData>> m_undo; // under the lock
    mutable int m_recallOrSafe = 0;
    mutable int m_recallSafeOn = 0;
    int m_undoRunning = 0;
    int m_undoDirection = 1; // 1: newest record first
};

// A scene entry: the base's properties and the scene's own fields (patch links, comment, MIDI
// message, GPI outputs, remote and transport). Each write of one of these first adds an undo
// record of the entry's data and, when the back end takes it, stamps the entry's date and time.
//
// The MIDI message and its transmit flag are written together, and so are remote and transport:
// each write takes the other value from the object's cache, which the reads refresh. A window reads
// one of a pair before it writes either.
class KALO_CONSOLE_EXPORT CMirelLibInfo : public CMirelLibInfoBase
{
    Q_OBJECT
    Q_DISABLE_COPY(CMirelLibInfo)
    Q_PROPERTY(int lib_in_patch_num READ lib_in_patch_num WRITE set_lib_in_patch_num)
    Q_PROPERTY(QString lib_in_patch_string READ lib_in_patch_string)
    Q_PROPERTY(int lib_out_patch_num READ lib_out_patch_num WRITE set_lib_out_patch_num)
    Q_PROPERTY(QString lib_out_patch_string READ lib_out_patch_string)
    Q_PROPERTY(int lib_ha_patch_num READ lib_ha_patch_num WRITE set_lib_ha_patch_num)
    Q_PROPERTY(QString lib_ha_patch_string READ lib_ha_patch_string)
    Q_PROPERTY(QString lib_comment READ lib_comment WRITE set_lib_comment)
    Q_PROPERTY(QByteArray lib_midi_msg READ lib_midi_msg WRITE set_lib_midi_msg)
    Q_PROPERTY(bool lib_tx_on READ lib_tx_on WRITE set_lib_tx_on)
    Q_PROPERTY(int lib_gpi_0 READ lib_gpi_0 WRITE set_lib_gpi_0)
    Q_PROPERTY(int lib_gpi_1 READ lib_gpi_1 WRITE set_lib_gpi_1)
    Q_PROPERTY(int lib_gpi_2 READ lib_gpi_2 WRITE set_lib_gpi_2)
    Q_PROPERTY(int lib_gpi_3 READ lib_gpi_3 WRITE set_lib_gpi_3)
    Q_PROPERTY(int lib_gpi_4 READ lib_gpi_4 WRITE set_lib_gpi_4)
    Q_PROPERTY(int lib_gpi_5 READ lib_gpi_5 WRITE set_lib_gpi_5)
    Q_PROPERTY(int lib_gpi_6 READ lib_gpi_6 WRITE set_lib_gpi_6)
    Q_PROPERTY(int lib_gpi_7 READ lib_gpi_7 WRITE set_lib_gpi_7)
    Q_PROPERTY(int lib_gpi_8 READ lib_gpi_8 WRITE set_lib_gpi_8)
    Q_PROPERTY(int lib_gpi_9 READ lib_gpi_9 WRITE set_lib_gpi_9)
    Q_PROPERTY(int lib_gpi_10 READ lib_gpi_10 WRITE set_lib_gpi_10)
    Q_PROPERTY(int lib_gpi_11 READ lib_gpi_11 WRITE set_lib_gpi_11)
    Q_PROPERTY(int lib_transport READ lib_transport WRITE set_lib_transport)
    Q_PROPERTY(QString lib_transport_string READ lib_transport_string)
    Q_PROPERTY(int lib_remote READ lib_remote WRITE set_lib_remote)
    Q_PROPERTY(QString lib_remote_string READ lib_remote_string)

public:
    static constexpr int kGpiCount = 12;
    static constexpr int kMidiWords = 20;
    // Value tables of the remote and transport texts.
    static constexpr int kRemoteTable = 258;
    static constexpr int kTransportTable = 259;
    // Library ids of the linked libraries.
    static constexpr int kInPatchLibrary = 1;
    static constexpr int kOutPatchLibrary = 2;
    static constexpr int kHeadAmpLibrary = 11;

    CMirelLibInfo(const MirelIMemAPI *api, ILibAccessor *accessor, unsigned short number, TApiMutex *mutex);
    ~CMirelLibInfo() override;

    // Linked entry numbers: the stored link - 1 (-1: no link), -2 when it cannot be read.
    int lib_in_patch_num() const;
    int lib_out_patch_num() const;
    int lib_ha_patch_num() const;
    // The title of the linked entry (console side); null without a link.
    QString lib_in_patch_string() const;
    QString lib_out_patch_string() const;
    QString lib_ha_patch_string() const;
    QString lib_comment() const;
    // 40 bytes: the 20 message words, each high byte first; empty when the entry holds no data.
    QByteArray lib_midi_msg() const;
    bool lib_tx_on() const;
    int lib_gpi(int port) const;
    int lib_gpi_0() const { return lib_gpi(0); }
    int lib_gpi_1() const { return lib_gpi(1); }
    int lib_gpi_2() const { return lib_gpi(2); }
    int lib_gpi_3() const { return lib_gpi(3); }
    int lib_gpi_4() const { return lib_gpi(4); }
    int lib_gpi_5() const { return lib_gpi(5); }
    int lib_gpi_6() const { return lib_gpi(6); }
    int lib_gpi_7() const { return lib_gpi(7); }
    int lib_gpi_8() const { return lib_gpi(8); }
    int lib_gpi_9() const { return lib_gpi(9); }
    int lib_gpi_10() const { return lib_gpi(10); }
    int lib_gpi_11() const { return lib_gpi(11); }
    int lib_transport() const;
    // Null while remote is 0.
    QString lib_transport_string() const;
    int lib_remote() const;
    QString lib_remote_string() const;

public slots:
    // -1 removes the link; a number outside -1 ... 65534 is ignored.
    void set_lib_in_patch_num(const int number);
    void set_lib_out_patch_num(const int number);
    void set_lib_ha_patch_num(const int number);
    void set_lib_comment(const QString &text);
    void set_lib_midi_msg(const QByteArray &message);
    void set_lib_tx_on(const bool on);
    // Values outside 0-255 are ignored.
    void set_lib_gpi(int port, int value);
    void set_lib_gpi_0(const int value) { set_lib_gpi(0, value); }
    void set_lib_gpi_1(const int value) { set_lib_gpi(1, value); }
    void set_lib_gpi_2(const int value) { set_lib_gpi(2, value); }
    void set_lib_gpi_3(const int value) { set_lib_gpi(3, value); }
    void set_lib_gpi_4(const int value) { set_lib_gpi(4, value); }
    void set_lib_gpi_5(const int value) { set_lib_gpi(5, value); }
    void set_lib_gpi_6(const int value) { set_lib_gpi(6, value); }
    void set_lib_gpi_7(const int value) { set_lib_gpi(7, value); }
    void set_lib_gpi_8(const int value) { set_lib_gpi(8, value); }
    void set_lib_gpi_9(const int value) { set_lib_gpi(9, value); }
    void set_lib_gpi_10(const int value) { set_lib_gpi(10, value); }
    void set_lib_gpi_11(const int value) { set_lib_gpi(11, value); }
    // Values outside 0-255 are ignored.
    void set_lib_remote(const int value);
    void set_lib_transport(const int value);

private:
    enum class Link { In, Out, HeadAmp };
    int linkNumber(Link link) const;
    void setLinkNumber(Link link, int number);
    // The "lib_title" of entry `number` of `library` on the console side; null for -1 (no link) or
    // without a memory API.
    QString getTitleFromId(int number, int library) const;
    // Refreshes the MIDI cache from the entry (empty and off when it holds no data).
    void getMidiMsg() const;
    // Writes the cached MIDI message and transmit flag to the entry.
    void setMidiMsg();
    // Refreshes the remote and transport cache (both 0 when the entry holds no data).
    void getRemoteTransport() const;
    void setRemoteTransport(int remote, int transport);
    // Refreshes the cache, then the display text of `value` (one of the cached fields, read after
    // the refresh) in value table `table`; null while remote is 0.
    QString remoteTransportText(int table, const int &value) const;

    mutable int m_txOn = 0;
    mutable QByteArray m_midiMsg;
    mutable int m_transport = 0;
    mutable int m_remote = 0;
};
