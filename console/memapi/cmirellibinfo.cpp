// Library entry information objects: properties over a library back end, with the object's own undo list.
#include "console/memapi/cmirellibinfo.h"

#include "console/engine/enginetypes.h"
#include "console/memapi/ilibaccessor.h"
#include "console/memapi/mirelimemapi.h"

#include <QtCore/QMutexLocker>

#include <algorithm>

namespace {

// Under the lock: a copy of the entry's data; false (and `out` empty) when it holds none or the
// back end cannot give it.
bool readEntryData(ILibAccessor &accessor, unsigned short number, QByteArray &out)
{
    // Cleared first so that every false return, whichever step fails, leaves `out` empty.
    out.clear();
    bool valid = false;
    if (accessor.HasValidData(number, valid) != S_OK || !valid)
        return false;
    // Empty bytes count as no data, so a snapshot never holds an empty array; set_lib_buffer
    // treats empty data as a clear.
    return accessor.GetData(number, out) == S_OK && !out.isEmpty();
}

// Under the lock: writes `data` (not empty) as the entry's data, for every consumer.
HRes writeEntryData(ILibAccessor &accessor, unsigned short number, const QByteArray &data)
{
    // The caller keeps `data` non-empty: undo snapshots come from readEntryData, which returns no
    // empty data as valid, and set_lib_buffer sends empty data to Clear instead.
    return accessor.SetData(number, data.constData(), std::uint32_t(data.size()), ILibAccessor::kAllConsumers,
                            true);
}

} // namespace

// --- undo records ---------------------------------------------------------------------------------

CMirelLibInfoBase::CUndoData::CUndoData(ILibAccessor *accessor, CMirelLibInfoBase &owner, TApiMutex *mutex)
    : m_owner(owner)
    , m_accessor(accessor)
    , m_mutex(mutex)
{
}

CMirelLibInfoBase::CUndoData::~CUndoData() = default;

// The kind comes from what the entry holds now, not from the kind asked for: bytes give kData with
// a copy, no data gives kEmpty, so undo clears the entry instead of writing nothing.
void CMirelLibInfoBase::CUndoData::takeSnapshot()
{
    if (readEntryData(*m_accessor, static_cast<unsigned short>(m_number), m_data)) {
        m_kind = kData;
    } else {
        m_data.clear();
        m_kind = kEmpty;
    }
}

void CMirelLibInfoBase::CUndoData::set(int number, eUndoType kind)
{
    // Everything saved is reset first, so a record that returns early below stays invalid and
    // addUndo discards it.
    m_valid = 0;
    // Only the low 16 bits name the entry: an index of 0x10005 becomes entry 5, the same entry
    // number() gives.
    m_number = number & 0xFFFF;
    m_data.clear();
    m_title.clear();
    if (!m_accessor || !m_mutex)
        return;
    QMutexLocker locker(m_mutex);
    switch (kind) {
    case kData:
    case kEmpty:
        // Both data kinds are always valid: even an empty entry can be put back, by clearing it.
        takeSnapshot();
        m_valid = 1;
        break;
    case kRecall:
    case kRecallAgain:
        m_kind = kind;
        // A recall record holds no snapshot; the library keeps the recall undo itself, and the
        // record is valid only when the back end has prepared it.
        m_valid = m_accessor->PrepareForundo() == S_OK ? 1 : 0;
        break;
    case kTitle: {
        // Only a title that was there can be put back: an entry without data has none (the file
        // side answers a placeholder text for it, which must not become a title on undo).
        bool hasData = false;
        if (m_accessor->HasValidData(static_cast<unsigned short>(m_number), hasData) == S_OK && hasData)
            m_title = m_owner.readTitle(static_cast<unsigned short>(m_number));
        m_kind = kTitle;
        // A record without a title would put nothing back, so it stays invalid and is never
        // appended.
        m_valid = m_title.isEmpty() ? 0 : 1;
        break;
    }
    }
}

// Each kind saves the current state before it restores, so the record then holds what it replaced.
// For example, snapshot A over current B: A is written and B kept; the next run writes B again.
void CMirelLibInfoBase::CUndoData::goDoUndo()
{
    if (!m_accessor || !m_mutex)
        return;
    QMutexLocker locker(m_mutex);
    // Another thread may have dropped the record while the undo stepped towards it.
    if (!m_valid)
        return;
    const auto number = static_cast<unsigned short>(m_number);
    switch (m_kind) {
    case kData: {
        // Copied because takeSnapshot overwrites m_data. If the entry now holds no data, the kind
        // becomes kEmpty, so the next run clears the entry again.
        const QByteArray old = m_data;
        takeSnapshot();
        writeEntryData(*m_accessor, number, old);
        break;
    }
    case kEmpty:
        // The snapshot comes first: after it the record is kData with the bytes this clear
        // removes, so the next run writes them back.
        takeSnapshot();
        // The record's own entry, even when the owner has been moved to another one since.
        m_owner.clearEntry(number);
        break;
    case kRecall:
    case kRecallAgain:
        // After the first success the record stays as kRecallAgain; a failed recall undo makes it
        // inert, but it stays in the list until the list is cleared.
        if (m_accessor->RecallUndo(ILibAccessor::kAllConsumers, true) == S_OK)
            m_kind = kRecallAgain;
        else
            m_valid = 0;
        break;
    case kTitle: {
        const QString replaced = m_owner.readTitle(number);
        m_owner.writeTitle(number, m_title);
        // When the current title cannot be read, the restored title is kept, so the next run
        // writes the same title again.
        if (!replaced.isEmpty())
            m_title = replaced;
        break;
    }
    }
}

// --- the base object ----------------------------------------------------------------------------------

CMirelLibInfoBase::CMirelLibInfoBase(const MirelIMemAPI *api, ILibAccessor *accessor, unsigned short number,
                                     TApiMutex *mutex)
    : m_accessor(accessor)
    , m_index(number)
    , m_mutex(mutex)
    , m_api(api)
{
}

CMirelLibInfoBase::~CMirelLibInfoBase()
{
    // The records refer to the back end: they go first.
    m_undo.clear();
    m_accessor.reset();
}

// Without a lock addUndo never appends, so the unlocked read sees an empty list.
int CMirelLibInfoBase::undoCount() const
{
    if (!m_mutex)
        return int(m_undo.size());
    QMutexLocker locker(m_mutex);
    return int(m_undo.size());
}

QByteArray CMirelLibInfoBase::toFixedAscii(const QString &text, int length)
{
    QByteArray out(length, ' ');
    const int n = std::min<int>(length, int(text.size()));
    for (int i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        out[i] = c >= 0x20 && c < 0x7F ? char(c) : '?';
    }
    return out;
}

QString CMirelLibInfoBase::readTitle(unsigned short number) const
{
    char buffer[kTitleLength + 1] = {};
    if (m_accessor->GetTitle(number, buffer) != S_OK)
        return QString();
    // The buffer is one byte longer than a title, and this byte is forced to zero in case the back
    // end fills all 16 bytes without a terminator. The space padding stays in the result.
    buffer[kTitleLength] = 0;
    return QString::fromLatin1(buffer);
}

HRes CMirelLibInfoBase::writeTitle(unsigned short number, const QString &title)
{
    QByteArray bytes = toFixedAscii(title, kTitleLength);
    // Always exactly 16 bytes with no terminator; SetTitle is given no length.
    return m_accessor->SetTitle(number, bytes.data(), ILibAccessor::kAllConsumers);
}

HRes CMirelLibInfoBase::clearEntry(unsigned short number)
{
    return m_accessor->Clear(number);
}

void CMirelLibInfoBase::stampDateTime()
{
    // The stamp follows a store the console took: what that store said (a linked store the console
    // refused) stays the text.
    const QString said = m_accessor->getRecallStoreError();
    QDateTime now = QDateTime::currentDateTime();
    m_accessor->SetDateTime(number(), &now, 0);
    // The test is for null, not empty: an empty text that was set is put back too.
    if (!said.isNull())
        m_accessor->setRecallStoreError(said);
}

void CMirelLibInfoBase::addUndo(CUndoData::eUndoType kind)
{
    if (!usable())
        return;
    QMutexLocker locker(m_mutex);
    // Nothing is appended during an undo run: set_lib_undo indexes the vector outside the lock,
    // and a push_back could reallocate it under the loop.
    if (m_undoRunning)
        return;
    auto record = std::make_unique<CUndoData>(m_accessor.get(), *this, m_mutex);
    // The record gets the full index and keeps only its low 16 bits, so later re-targeting of the
    // object does not move it.
    record->set(m_index, kind);
    // A record with nothing to put back would only make "lib_has_undo" lie.
    if (record->isValid())
        m_undo.push_back(std::move(record));
}

template <typename Which>
void CMirelLibInfoBase::dropUndo(Which which)
{
    if (!m_mutex)
        return;
    QMutexLocker locker(m_mutex);
    for (const std::unique_ptr<CUndoData> &record : m_undo) {
        // drop() also clears m_valid, so a goDoUndo that another thread is about to call returns
        // at its own validity check.
        if (which(*record))
            record->drop();
    }
    // A running undo steps the list outside the lock: it removes the dropped records itself.
    if (!m_undoRunning)
        std::erase_if(m_undo, [](const std::unique_ptr<CUndoData> &record) { return record->isDropped(); });
}

void CMirelLibInfoBase::dropEntryUndo(unsigned short number)
{
    dropUndo([number](const CUndoData &record) {
        // Recall records are left alone here: they concern the library's single recall undo, not
        // the entry's data, and dropRecallUndo removes them.
        return record.number() == number && record.kind() != CUndoData::kRecall
               && record.kind() != CUndoData::kRecallAgain;
    });
}

void CMirelLibInfoBase::dropRecallUndo()
{
    dropUndo([](const CUndoData &record) {
        return record.kind() == CUndoData::kRecall || record.kind() == CUndoData::kRecallAgain;
    });
}

void CMirelLibInfoBase::goGetRecallOrSafe() const
{
    // Both flags are reset first, so no back end, no data or a failed call all read as false.
    m_recallOrSafe = 0;
    m_recallSafeOn = 0;
    if (!usable())
        return;
    QMutexLocker locker(m_mutex);
    bool valid = false;
    if (m_accessor->HasValidData(number(), valid) != S_OK || !valid)
        return;
    bool on = false;
    bool recallOrSafe = false;
    if (m_accessor->GetRecallSafeMaster(number(), &on, &recallOrSafe) == S_OK) {
        m_recallSafeOn = on ? 1 : 0;
        m_recallOrSafe = recallOrSafe ? 1 : 0;
    }
}

// --- reads --------------------------------------------------------------------------------------------

QString CMirelLibInfoBase::lib_title() const
{
    if (!usable())
        return QString();
    QMutexLocker locker(m_mutex);
    return readTitle(number());
}

bool CMirelLibInfoBase::lib_protect() const
{
    if (!usable())
        return false;
    QMutexLocker locker(m_mutex);
    unsigned short on = 0;
    return m_accessor->GetProtect(number(), &on) == S_OK && on != 0;
}

bool CMirelLibInfoBase::lib_read_only() const
{
    if (!usable())
        return false;
    QMutexLocker locker(m_mutex);
    bool readOnly = false;
    return m_accessor->IsReadOnly(number(), &readOnly) == S_OK && readOnly;
}

QByteArray CMirelLibInfoBase::lib_buffer() const
{
    if (!usable())
        return QByteArray();
    QMutexLocker locker(m_mutex);
    QByteArray data;
    // The result is ignored: on failure readEntryData leaves `data` empty, which is what the
    // property reads as.
    readEntryData(*m_accessor, number(), data);
    return data;
}

bool CMirelLibInfoBase::lib_valid() const
{
    if (!usable())
        return false;
    QMutexLocker locker(m_mutex);
    bool valid = false;
    return m_accessor->HasValidData(number(), valid) == S_OK && valid;
}

QDateTime CMirelLibInfoBase::lib_data_time() const
{
    if (!usable())
        return QDateTime();
    QMutexLocker locker(m_mutex);
    QDateTime dateTime;
    // A failed call returns an invalid date and time rather than whatever GetDateTime left in the
    // variable.
    if (m_accessor->GetDateTime(number(), &dateTime) != S_OK)
        return QDateTime();
    return dateTime;
}

bool CMirelLibInfoBase::lib_recallorsafe() const
{
    // Each read refreshes the cache, so each of the two flag properties makes its own back-end
    // call.
    goGetRecallOrSafe();
    return m_recallOrSafe != 0;
}

bool CMirelLibInfoBase::lib_recallsafeonoff() const
{
    goGetRecallOrSafe();
    return m_recallSafeOn != 0;
}

QString CMirelLibInfoBase::lib_recallstoreerr() const
{
    if (!usable())
        return QString();
    QMutexLocker locker(m_mutex);
    return m_accessor->getRecallStoreError();
}

QString CMirelLibInfoBase::lib_recordRefusal(const QByteArray &record) const
{
    // Without a back end every record is refused with the not-available text; the text is never
    // empty then.
    if (!usable())
        return ILibAccessor::recordRefusalText(NS_Engine::kNotAvailable);
    QMutexLocker locker(m_mutex);
    return ILibAccessor::recordRefusalText(
        m_accessor->checkRecord(record.constData(), std::uint32_t(record.size())));
}

// --- writes -------------------------------------------------------------------------------------------

void CMirelLibInfoBase::set_lib_recallsafeonoff(const bool on)
{
    if (!usable())
        return;
    QMutexLocker locker(m_mutex);
    // No undo record and no stamp for this flag.
    m_accessor->SetRecallSafeMaster(number(), on, ILibAccessor::kAllConsumers);
}

void CMirelLibInfoBase::set_lib_title(const QString &title)
{
    if (!usable())
        return;
    // The record is taken before the write, so it keeps the old title; addUndo takes the recursive
    // lock itself.
    addUndo(CUndoData::kTitle);
    QMutexLocker locker(m_mutex);
    writeTitle(number(), title);
}

void CMirelLibInfoBase::set_lib_protect(const bool &on)
{
    if (!usable())
        return;
    addUndo(CUndoData::kData);
    QMutexLocker locker(m_mutex);
    m_accessor->SetProtect(number(), on, ILibAccessor::kAllConsumers);
}

void CMirelLibInfoBase::set_lib_index_buffer(const int index)
{
    if (!usable())
        return;
    // Only re-targets the object, with no undo. number() uses the low 16 bits, so 0x10003
    // addresses entry 3 while lib_index_buffer reads back 0x10003.
    m_index = index;
}

void CMirelLibInfoBase::set_lib_buffer(const QByteArray &data)
{
    if (!usable())
        return;
    addUndo(CUndoData::kData);
    QMutexLocker locker(m_mutex);
    // Empty data clears the entry, which keeps writeEntryData's non-empty rule.
    if (data.isEmpty())
        m_accessor->Clear(number());
    else
        writeEntryData(*m_accessor, number(), data);
}

void CMirelLibInfoBase::set_lib_recall_lib(const bool)
{
    if (!usable())
        return;
    QMutexLocker locker(m_mutex);
    // The count before the attempt lets a record added here be removed again if the recall fails.
    const std::size_t records = m_undo.size();
    // Only a scene recall into the console's memory has an undo of its own in the library.
    const bool sceneRecall = qobject_cast<CMirelLibInfo *>(this) && m_accessor->getFileSide() == 0;
    if (sceneRecall)
        addUndo(CUndoData::kRecall);
    // A recall that failed left the library's recall undo as it was: a record of it would undo
    // an earlier recall.
    if (m_accessor->Recall(number(), ILibAccessor::kAllConsumers) != S_OK) {
        // The pop happens only when addUndo really appended; it may have added nothing, during an
        // undo run or with nothing to keep.
        if (m_undo.size() > records)
            m_undo.pop_back();
    } else if (sceneRecall && m_api) {
        // The library keeps the undo of its last recall only: the record another entry holds of
        // an earlier recall would now undo this one.
        m_api->dropRecallUndo(this);
    }
}

void CMirelLibInfoBase::set_lib_clear(const bool)
{
    if (!usable())
        return;
    QMutexLocker locker(m_mutex);
    // addUndo runs under the lock held here, which is allowed because the lock is recursive.
    const std::size_t records = m_undo.size();
    addUndo(CUndoData::kData);
    if (clearEntry(number()) != S_OK)
        dropRefusedUndo(records);
}

void CMirelLibInfoBase::dropRefusedUndo(std::size_t records)
{
    // The console side puts a refused entry back as it was: its record would undo nothing.
    if (m_accessor->getFileSide() == 0 && m_undo.size() > records)
        m_undo.pop_back();
}

void CMirelLibInfoBase::set_lib_undo(const bool)
{
    if (!usable())
        return;
    // The records are stepped outside the lock (each takes it itself); the list is only read here
    // while no record can be added (undo running) and only this thread changes it.
    std::size_t count = 0;
    bool newestFirst = true;
    {
        QMutexLocker locker(m_mutex);
        if (m_undoRunning)
            return;
        m_undoRunning = 1;
        // The count is fixed here. No record is added while m_undoRunning is set, and dropped
        // records stay in place until the end, so each index stays valid in the loops below.
        count = m_undo.size();
        newestFirst = m_undoDirection == 1;
    }
    if (newestFirst) {
        // The direction alternates. With changes A then B recorded as [rA, rB], the first run
        // undoes rB then rA, back to the state before A; the next run replays rA then rB, redoing
        // A and then B.
        for (std::size_t i = count; i-- > 0;)
            m_undo[i]->goDoUndo();
    } else {
        for (std::size_t i = 0; i < count; ++i)
            m_undo[i]->goDoUndo();
    }
    QMutexLocker locker(m_mutex);
    m_undoRunning = 0;
    // Removes the records dropped by other threads while the loops ran, after the last one has
    // stepped.
    std::erase_if(m_undo, [](const std::unique_ptr<CUndoData> &record) { return record->isDropped(); });
    // Flipped only after a complete run, so undo and redo alternate.
    m_undoDirection = m_undoDirection == 1 ? 0 : 1;
}

void CMirelLibInfoBase::set_lib_clear_undo(const bool)
{
    if (!usable())
        return;
    QMutexLocker locker(m_mutex);
    if (m_undoRunning)
        return;
    // A running undo is indexing the list, so a clear is refused then. The direction is reset so
    // that the next undo goes newest first.
    m_undo.clear();
    m_undoDirection = 1;
}

void CMirelLibInfoBase::set_lib_store(const bool)
{
    if (!usable())
        return;
    QMutexLocker locker(m_mutex);
    const std::size_t records = m_undo.size();
    addUndo(CUndoData::kData);
    // Only a store the console took is stamped (the stamp goes to the console too).
    if (m_accessor->Store(number(), ILibAccessor::kAllConsumers) == S_OK)
        stampDateTime();
    else
        dropRefusedUndo(records);
}

void CMirelLibInfoBase::set_lib_data_time(const QDateTime &dateTime)
{
    if (!usable())
        return;
    // No stamp: this write sets the time itself.
    addUndo(CUndoData::kData);
    QMutexLocker locker(m_mutex);
    QDateTime value = dateTime;
    m_accessor->SetDateTime(number(), &value, 0);
}

// --- scene entries ------------------------------------------------------------------------------------

CMirelLibInfo::CMirelLibInfo(const MirelIMemAPI *api, ILibAccessor *accessor, unsigned short number,
                             TApiMutex *mutex)
    : CMirelLibInfoBase(api, accessor, number, mutex)
{
}

CMirelLibInfo::~CMirelLibInfo() = default;

int CMirelLibInfo::linkNumber(Link link) const
{
    if (!usable())
        return -2;
    QMutexLocker locker(mutex());
    unsigned short stored = 0;
    bool on = false;
    HRes status = E_FAIL;
    switch (link) {
    case Link::In:
        status = accessor()->GetInPatch(number(), &stored, &on);
        break;
    case Link::Out:
        status = accessor()->GetOutPatch(number(), &stored, &on);
        break;
    case Link::HeadAmp:
        status = accessor()->GetHALink(number(), &stored, &on);
        break;
    }
    // The stored link is one more than the entry number: 0 gives -1 (no link) and 5 gives 4. The
    // returned `on` flag is ignored.
    return status == S_OK ? int(stored) - 1 : -2;
}

void CMirelLibInfo::setLinkNumber(Link link, int value)
{
    // The stored link is value + 1 in 16 bits: anything else would wrap onto another entry.
    if (!usable() || value < -1 || value > 0xFFFE)
        return;
    addUndo(CUndoData::kData);
    QMutexLocker locker(mutex());
    // -1 is stored as 0 (no link) and 65534 as 65535.
    const auto stored = static_cast<unsigned short>(value + 1);
    HRes status = E_FAIL;
    switch (link) {
    case Link::In:
        status = accessor()->SetInPatch(number(), stored, true, 0);
        break;
    case Link::Out:
        status = accessor()->SetOutPatch(number(), stored, true, 0);
        break;
    case Link::HeadAmp:
        status = accessor()->SetHALink(number(), stored, true, 0);
        break;
    }
    // The stamp follows only an accepted link.
    if (status == S_OK)
        stampDateTime();
}

QString CMirelLibInfo::getTitleFromId(int number, int library) const
{
    if (number < 0 || !api())
        return QString();
    QObject *object = nullptr;
    if (api()->MAPI_getLibInfo(library, short(std::min(number, 0x7FFF)), &object, nullptr, false, 0) != S_OK
        || !object)
        return QString();
    // The title comes from the linked entry's own object, read by property name, so that object's
    // usual read and lock path applies.
    return object->property("lib_title").toString();
}

int CMirelLibInfo::lib_in_patch_num() const { return linkNumber(Link::In); }
int CMirelLibInfo::lib_out_patch_num() const { return linkNumber(Link::Out); }
int CMirelLibInfo::lib_ha_patch_num() const { return linkNumber(Link::HeadAmp); }
// A failed read (-2) is negative, so it gives a null title, like no link.
QString CMirelLibInfo::lib_in_patch_string() const { return getTitleFromId(lib_in_patch_num(), kInPatchLibrary); }
QString CMirelLibInfo::lib_out_patch_string() const { return getTitleFromId(lib_out_patch_num(), kOutPatchLibrary); }
QString CMirelLibInfo::lib_ha_patch_string() const { return getTitleFromId(lib_ha_patch_num(), kHeadAmpLibrary); }
void CMirelLibInfo::set_lib_in_patch_num(const int number) { setLinkNumber(Link::In, number); }
void CMirelLibInfo::set_lib_out_patch_num(const int number) { setLinkNumber(Link::Out, number); }
void CMirelLibInfo::set_lib_ha_patch_num(const int number) { setLinkNumber(Link::HeadAmp, number); }

QString CMirelLibInfo::lib_comment() const
{
    if (!usable())
        return QString();
    QMutexLocker locker(mutex());
    char buffer[kCommentLength + 1] = {};
    if (accessor()->GetComment(number(), buffer) != S_OK)
        return QString();
    // As with titles: a 33-byte buffer with the last byte forced to zero.
    buffer[kCommentLength] = 0;
    return QString::fromLatin1(buffer);
}

void CMirelLibInfo::set_lib_comment(const QString &text)
{
    if (!usable())
        return;
    addUndo(CUndoData::kData);
    QMutexLocker locker(mutex());
    QByteArray bytes = toFixedAscii(text, kCommentLength);
    // Always 32 bytes, padded or cut as with titles, and the length is passed explicitly.
    if (accessor()->SetComment(number(), bytes.data(), kCommentLength, 0) == S_OK)
        stampDateTime();
}

void CMirelLibInfo::getMidiMsg() const
{
    // Reset first, so an entry without data reads as an empty message with transmit off.
    m_midiMsg.clear();
    m_txOn = 0;
    if (!usable())
        return;
    QMutexLocker locker(mutex());
    bool valid = false;
    if (accessor()->HasValidData(number(), valid) != S_OK || !valid)
        return;
    unsigned short words[kMidiWords] = {};
    bool on = false;
    if (accessor()->GetMIDIMessage(number(), words, &on) != S_OK)
        return;
    m_midiMsg.resize(2 * kMidiWords);
    for (int i = 0; i < kMidiWords; ++i) {
        // Each word is split high byte first: 0x903C becomes the bytes 0x90 and 0x3C.
        m_midiMsg[2 * i] = char(words[i] >> 8);
        m_midiMsg[2 * i + 1] = char(words[i] & 0xFF);
    }
    m_txOn = on ? 1 : 0;
}

void CMirelLibInfo::setMidiMsg()
{
    if (!usable())
        return;
    addUndo(CUndoData::kData);
    unsigned short words[kMidiWords] = {};
    // A longer message is cut at 40 bytes, and a shorter one leaves the remaining words zero. With
    // an odd length the last byte fills a high half: 12 34 56 gives 0x1234, 0x5600, then zeros.
    const int bytes = std::min<int>(int(m_midiMsg.size()), 2 * kMidiWords);
    for (int i = 0; i < bytes; ++i) {
        const auto b = static_cast<unsigned char>(m_midiMsg.at(i));
        words[i / 2] |= (i % 2 == 0) ? static_cast<unsigned short>(b << 8) : b;
    }
    QMutexLocker locker(mutex());
    // The transmit flag comes from the cache, so it is the value last read or written.
    if (accessor()->SetMIDIMessage(number(), words, m_txOn != 0, ILibAccessor::kAllConsumers) == S_OK)
        stampDateTime();
}

QByteArray CMirelLibInfo::lib_midi_msg() const
{
    getMidiMsg();
    return m_midiMsg;
}

bool CMirelLibInfo::lib_tx_on() const
{
    getMidiMsg();
    return m_txOn != 0;
}

void CMirelLibInfo::set_lib_midi_msg(const QByteArray &message)
{
    if (!usable())
        return;
    // Only the message half is replaced: the flag written with it is the cached one, so a window
    // reads lib_tx_on first to keep the current flag.
    m_midiMsg = message;
    setMidiMsg();
}

void CMirelLibInfo::set_lib_tx_on(const bool on)
{
    if (!usable())
        return;
    m_txOn = on ? 1 : 0;
    setMidiMsg();
}

int CMirelLibInfo::lib_gpi(int port) const
{
    // An out-of-range port and a failed read both give 0, the same as a port set to 0.
    if (!usable() || port < 0 || port >= kGpiCount)
        return 0;
    QMutexLocker locker(mutex());
    unsigned char value = 0;
    if (accessor()->GetGPIOutControl(number(), static_cast<unsigned char>(port), &value) != S_OK)
        return 0;
    return value;
}

void CMirelLibInfo::set_lib_gpi(int port, int value)
{
    // The range check comes before narrowing to a byte, so 256 is ignored rather than stored as 0.
    if (!usable() || port < 0 || port >= kGpiCount || value < 0 || value > 0xFF)
        return;
    addUndo(CUndoData::kData);
    QMutexLocker locker(mutex());
    if (accessor()->SetGPIOutControl(number(), static_cast<unsigned char>(port), static_cast<unsigned char>(value),
                                     0)
        == S_OK)
        stampDateTime();
}

void CMirelLibInfo::getRemoteTransport() const
{
    // Reset first, so an entry without data reads both as 0 and has no texts.
    m_remote = 0;
    m_transport = 0;
    if (!usable())
        return;
    QMutexLocker locker(mutex());
    bool valid = false;
    if (accessor()->HasValidData(number(), valid) != S_OK || !valid)
        return;
    unsigned char remote = 0;
    unsigned char transport = 0;
    if (accessor()->GetRemoteTransport(number(), &remote, &transport) != S_OK)
        return;
    m_remote = remote;
    m_transport = transport;
}

void CMirelLibInfo::setRemoteTransport(int remote, int transport)
{
    if (!usable() || remote < 0 || remote > 0xFF || transport < 0 || transport > 0xFF)
        return;
    addUndo(CUndoData::kData);
    QMutexLocker locker(mutex());
    m_remote = remote;
    m_transport = transport;
    if (accessor()->SetRemoteTransport(number(), static_cast<unsigned char>(remote),
                                       static_cast<unsigned char>(transport), 0)
        == S_OK)
        stampDateTime();
}

QString CMirelLibInfo::remoteTransportText(int table, const int &value) const
{
    getRemoteTransport();
    // Both texts are null while remote is 0, including the transport text.
    if (m_remote == 0 || !api())
        return QString();
    QString text;
    api()->MAPI_getDisplayStringForValue(0, table, &text, nullptr, value, 0, 0, 0);
    return text;
}

int CMirelLibInfo::lib_transport() const
{
    getRemoteTransport();
    return m_transport;
}

QString CMirelLibInfo::lib_transport_string() const
{
    // `m_transport` is passed by reference, so the value looked up is the one refreshed inside
    // remoteTransportText, not the cache as it was at the call.
    return remoteTransportText(kTransportTable, m_transport);
}

int CMirelLibInfo::lib_remote() const
{
    getRemoteTransport();
    return m_remote;
}

QString CMirelLibInfo::lib_remote_string() const
{
    return remoteTransportText(kRemoteTable, m_remote);
}

void CMirelLibInfo::set_lib_remote(const int value)
{
    // The other half comes from the cache: with remote 2 and transport 0 cached, writing remote 3
    // sends (3, 0). A read refreshes the cache first.
    setRemoteTransport(value, m_transport);
}

void CMirelLibInfo::set_lib_transport(const int value)
{
    setRemoteTransport(m_remote, value);
}
