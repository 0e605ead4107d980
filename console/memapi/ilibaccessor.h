// ILibAccessor: one interface over a library entry, live in the mixer memory or held as data of a library file.
#pragma once

#include "console/console_global.h"
#include "utilities/hresult.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

class CLibraryBase;
struct DateTimeRecord;
class IMemAPI;
class MirelIMemAPI;
class QDateTime;

namespace NS_LibAccess {
// Library ids of the console memory API: 0 the scene store, 1-11 the libraries, 1965 the plug-in
// card store, -1 ... -19 the collections (collection index = -id - 1).
inline constexpr int kFirstLibrary = 0;
inline constexpr int kLastLibrary = 11;
inline constexpr int kPluginStore = 1965;
inline constexpr int kLastCollectionId = -19;

constexpr bool isLibraryId(int id) { return id >= kFirstLibrary && id <= kLastLibrary; }
constexpr bool isCollectionId(int id) { return id <= -1 && id >= kLastCollectionId; }
// True for exactly the ids above; every slot that takes a library id refuses any other one
// (0x80000008) before it looks a table up.
constexpr bool isKnownId(int id) { return isLibraryId(id) || id == kPluginStore || isCollectionId(id); }
constexpr int collectionIndex(int id) { return -id - 1; }

// Plug-in card store: entry number = 512 x card + scene, card 0-3, scene 0-500.
inline constexpr int kPluginEntriesPerCard = 512;

// The consumer bit with which a store of library data from a file is marked; the engine callback
// then passes the new entry on to the console.
inline constexpr std::uint32_t kFromInternalFile = 0x2000;

// Error texts of the accessors.
inline constexpr char kDifferentKindsOfData[] = "Different Kinds of Data";
inline constexpr char kNoDataTitle[] = "[   No Data!   ]"; // 16 characters
} // namespace NS_LibAccess

// The back end of a library information object: what a window does to one library entry is
// carried out here. CLibAccessMapi works on the live library of the mixer memory (console side);
// CLibAccessFile on one entry's data held in its own buffer (file side), using the live library
// only as the codec of the entry's fields and as the source and target of current data.
//
// Results: every operation answers 0 on success and 0x80000008 on failure unless its comment says
// otherwise; without a library or memory API every operation but the file side's Clear and
// HasValidData answers 0x80000008. A library result
// code that is not 0 is kept as an error text (getRecallStoreError, see checkForError).
//
// Threads and locks: an accessor is not thread-safe by itself. Recall (console side) takes the
// memory API's lock itself; every other operation expects its caller (the information object) to
// hold that lock around the call. Window refreshes and worker wake-ups are requested from the
// calling thread.
//
// Buffers: entry data are engine records (big-endian bytes). `number` is the entry number (the
// file side ignores it except for GetSize).
class KALO_CONSOLE_EXPORT ILibAccessor
{
    Q_DISABLE_COPY(ILibAccessor)

public:
    // `api`: the console memory API (another memory API counts as none); `library`: the live library
    // object of `libraryId` (0-11). Without either, every operation fails.
    ILibAccessor(IMemAPI *api, int libraryId, CLibraryBase *library);
    virtual ~ILibAccessor();

    // --- store, recall, clear, undo -----------------------------------------------------------
    // Stores the selected channel's current data into the entry. Console side: a scene store first
    // stores the linked patch and head-amp libraries; "Different Kinds of Data" when the selected
    // channel does not belong to the library. File side: the current data become the entry's data;
    // a failure leaves the entry without data.
    virtual HRes Store(std::uint16_t number, std::uint32_t flags) = 0;
    // Recalls the entry into the selected channel's current data (file side: the held data).
    virtual HRes Recall(std::uint16_t number, std::uint32_t flags) = 0;
    // Console side: clears the entry in the library. File side: drops the held data (always 0).
    virtual HRes Clear(std::uint16_t number) = 0;
    // Console side: the library's undo of its last store, recall or clear. File side: the current
    // data taken by PrepareForundo are put back (0x80000008 when none were taken).
    virtual HRes StoreUndo(std::uint32_t flags) = 0;
    virtual HRes RecallUndo(std::uint32_t flags, bool forceCurrent) = 0;
    virtual HRes ClearUndo(std::uint32_t flags) = 0;
    // File side: takes the selected channel's current data as the undo data. Console side: nothing.
    virtual HRes PrepareForundo() = 0;

    // --- data ---------------------------------------------------------------------------------
    // A new copy of the entry's data (new[]; the caller deletes it with delete[]) and its size.
    // On failure *data is null and size 0.
    virtual HRes GetData(std::uint16_t number, unsigned char **data, int &size) = 0;
    // Replaces the entry's data with `size` bytes of `data`. Console side: through the library's
    // import (the record's checks first), marked as data from a file. File side: the record is
    // checked by the library (CheckSetDataValidity) before it is taken; a size larger than the
    // library's data size is refused.
    virtual HRes SetData(std::uint16_t number, const void *data, std::uint32_t size, std::uint32_t flags,
                         bool force) = 0;
    // `valid` true when the entry holds data; the result is 0 whenever the question could be asked.
    virtual HRes HasValidData(std::uint16_t number, bool &valid) = 0;
    // The entry's data size in bytes (the library's slot size).
    virtual HRes GetSize(std::uint16_t number, std::uint32_t *size) = 0;

    // --- entry fields -------------------------------------------------------------------------
    // `title`: 16 characters. `out` of GetTitle takes 17 bytes (NUL-terminated); the file side
    // answers "[   No Data!   ]" and 0 for an entry without data.
    virtual HRes SetTitle(std::uint16_t number, const char *title, std::uint32_t flags) = 0;
    virtual HRes GetTitle(std::uint16_t number, char *out) = 0;
    virtual HRes SetProtect(std::uint16_t number, bool on, std::uint32_t flags) = 0;
    // *protect non-zero when protected (console side: also when a protected scene links to a
    // patch or head-amp entry while preference 14 is on).
    virtual HRes GetProtect(std::uint16_t number, std::uint16_t *protect) = 0;
    virtual HRes IsReadOnly(std::uint16_t number, bool *readOnly) = 0;
    // Scene links: `link` is the linked entry + 1 (0: none).
    virtual HRes SetInPatch(std::uint16_t number, std::uint16_t link, bool on, std::uint32_t flags) = 0;
    virtual HRes GetInPatch(std::uint16_t number, std::uint16_t *link, bool *on) = 0;
    virtual HRes SetOutPatch(std::uint16_t number, std::uint16_t link, bool on, std::uint32_t flags) = 0;
    virtual HRes GetOutPatch(std::uint16_t number, std::uint16_t *link, bool *on) = 0;
    virtual HRes SetHALink(std::uint16_t number, std::uint16_t link, bool on, std::uint32_t flags) = 0;
    virtual HRes GetHALink(std::uint16_t number, std::uint16_t *link, bool *on) = 0;
    // `length` characters of `text` (at most 32); `out` of GetComment takes 33 bytes.
    virtual HRes SetComment(std::uint16_t number, const char *text, std::uint8_t length, std::uint32_t flags) = 0;
    virtual HRes GetComment(std::uint16_t number, char *out) = 0;
    // 20 words of MIDI message and the transmit flag.
    virtual HRes SetMIDIMessage(std::uint16_t number, const std::uint16_t *words, bool transmit,
                                std::uint32_t flags) = 0;
    virtual HRes GetMIDIMessage(std::uint16_t number, std::uint16_t *words, bool *transmit) = 0;
    // Scene store time, to the second (years 2000-2255). Console side: scenes other than 0 only;
    // file side: a write for another library is ignored (0).
    virtual HRes SetDateTime(std::uint16_t number, const QDateTime *dateTime, std::uint32_t flags) = 0;
    virtual HRes GetDateTime(std::uint16_t number, QDateTime *dateTime) = 0;
    virtual HRes SetGPIOutControl(std::uint16_t number, std::uint8_t port, std::uint8_t value,
                                  std::uint32_t flags) = 0;
    virtual HRes GetGPIOutControl(std::uint16_t number, std::uint8_t port, std::uint8_t *value) = 0;
    virtual HRes SetRemoteTransport(std::uint16_t number, std::uint8_t remote, std::uint8_t transport,
                                    std::uint32_t flags) = 0;
    virtual HRes GetRemoteTransport(std::uint16_t number, std::uint8_t *remote, std::uint8_t *transport) = 0;
    virtual HRes SetRecallSafeMaster(std::uint16_t number, bool on, std::uint32_t flags) = 0;
    // `on`: recall-safe master on; `mode`: the recall-or-safe flag.
    virtual HRes GetRecallSafeMaster(std::uint16_t number, bool *on, bool *mode) = 0;
    // Not offered by either back end: 0x80000008. (IsReadOnly of the file side: false and 0x80000008.)
    virtual HRes RecallDCAParams(std::uint16_t number, std::uint16_t dca, std::uint32_t flags) = 0;
    virtual HRes RecallMuteMasterParam(std::uint16_t number, std::uint16_t group, std::uint32_t flags) = 0;

    // 1 for the file side, 0 for the console side.
    virtual int getFileSide() const = 0;

    // --- common helpers -------------------------------------------------------------------------
    // The copy of GetData as bytes (empty on failure); the result of GetData.
    HRes GetData(std::uint16_t number, QByteArray &out);
    // The variant and channel a store or recall addresses, from the console's selected channel
    // (kBackupKeySelect): false when the selected channel does not belong to this library.
    bool getStoreRecallParams(std::uint16_t &variant, std::uint16_t &channel) const;
    // Returns `code` unchanged and keeps its text (null for 0): -3 "Not available.", -5 "Read
    // only.", -7 "Different kinds of data.", -11 "Protected.", -12 "Effect is unavailable.",
    // -15 "Insufficient memory capacity.", -18 "Read only  or  Protected.", else "Unknown Error".
    short checkForError(short code);
    // Writes `size` bytes of `data` into the selected channel's current data with every consumer
    // mark (the console-send mark included, so the data go to the console) and wakes the worker.
    // `useFilter`: the library's deliver filter applies. The record is checked by the library
    // before anything is delivered.
    HRes goSetCurrentData(const unsigned char *data, std::uint32_t size, bool useFilter);
    // The text of the last checked result (null after a success).
    QString getRecallStoreError() const { return m_error; }
    // Sets that text again (after an operation that follows the one it tells of).
    void setRecallStoreError(const QString &text) { m_error = text; }

    int libraryId() const { return m_libraryId; }
    CLibraryBase *library() const { return m_library; }
    MirelIMemAPI *api() const { return m_api; }
    // True when both the library and the memory API are there.
    bool ready() const { return m_library && m_api; }

    static constexpr std::uint32_t kAllConsumers = 0x1FFF;

    // A scene's date-time record (year - 2000, month - 1, day - 1, hour, minute, second); false for
    // an invalid time or a year outside 2000-2255.
    static bool toDateTimeRecord(const QDateTime &dateTime, DateTimeRecord &out);
    static QDateTime fromDateTimeRecord(const DateTimeRecord &record);
    // The size of the record a buffer of `size` bytes holds: the size its variant byte names when
    // the buffer is larger (entries are handed out in buffers of the library's largest record),
    // else `size`. Bytes past the record are never read.
    static std::uint32_t recordSizeIn(const CLibraryBase *library, const void *data, std::uint32_t size);
    // The library's verdict on `size` bytes of `data` as an entry record, as SetData of the file
    // side gives it (length, variant, version, checksum, every value's range), without storing
    // anything: 0 when the record would be taken, else the library's result code (-6 for a record
    // longer than the library's data size, -3 without a library). The library's current variant
    // is kept. The caller holds the memory API's lock.
    std::int32_t checkRecord(const void *data, std::uint32_t size) const;
    // Why a record was refused, for a result of checkRecord ("" for 0).
    static QString recordRefusalText(std::int32_t code);

protected:
    // Allocates *buffer with the library's data size, zero-filled, when it is null; stores the size.
    void getBuffer(unsigned char **buffer, std::uint32_t *size, std::uint16_t number) const;
    void setError(const QString &text) { m_error = text; }
    // Requests a refresh of every window and a wake-up of the worker.
    void refreshWindows() const;
    void wakeWorker() const;

    CLibraryBase *m_library;
    MirelIMemAPI *m_api;
    int m_libraryId;
    QString m_error;
};
