// CLibAccessFile: one library file entry held in its own buffer, read and written through the library's buffer codecs.
#include "console/memapi/libaccessfile.h"

#include "console/engine/clibrarybase.h"
#include "console/memapi/mirelimemapi.h"

#include <QtCore/QDateTime>

#include <cstring>

using namespace NS_LibraryStore;

CLibAccessFile::CLibAccessFile(IMemAPI *api, int libraryId, CLibraryBase *library)
    : ILibAccessor(api, libraryId, library)
{
}

CLibAccessFile::~CLibAccessFile() = default;

// Fills `buffer` with the selected channel's current data, allocating a zeroed buffer of the
// library's size only when it is empty, so an existing one is overwritten in place. It always
// answers S_OK; each path sets or clears the error text, which callers test with isNull to learn
// the outcome.
HRes CLibAccessFile::goGetCurrentData(std::unique_ptr<unsigned char[]> &buffer, std::uint32_t &size)
{
    if (!buffer) {
        unsigned char *raw = nullptr;
        getBuffer(&raw, &size, 0);
        buffer.reset(raw);
    }
    std::uint16_t variant = 0;
    std::uint16_t channel = 0;
    if (!buffer || !getStoreRecallParams(variant, channel)) {
        setError(QString::fromLatin1(NS_LibAccess::kDifferentKindsOfData));
        return S_OK;
    }
    // Windows are refreshed only when the library's read succeeded.
    if (checkForError(short(m_library->GetCurrentData(variant, channel, buffer.get(), size, false))) == 0)
        m_api->MAPI_forceRecursiveUpdate(nullptr);
    return S_OK;
}

// Creates a zeroed entry on first use, so a field setter on an entry without data makes one;
// getField reads m_buffer directly and fails instead.
unsigned char *CLibAccessFile::entry()
{
    if (!m_buffer && m_library) {
        unsigned char *raw = nullptr;
        getBuffer(&raw, &m_size, 0);
        m_buffer.reset(raw);
    }
    return m_buffer.get();
}

template <typename Codec>
HRes CLibAccessFile::setField(Codec codec)
{
    if (!ready() || !entry())
        return E_FAIL;
    // The codec works on the held buffer with m_size, and its library result becomes the error
    // text.
    return checkForError(short(codec(m_buffer.get(), m_size))) == 0 ? S_OK : E_FAIL;
}

template <typename Codec>
HRes CLibAccessFile::getField(Codec codec)
{
    // Unlike setField, no entry is created: reading from an entry without data fails without
    // touching the error text.
    if (!ready() || !m_buffer)
        return E_FAIL;
    return checkForError(short(codec(m_buffer.get(), m_size))) == 0 ? S_OK : E_FAIL;
}

HRes CLibAccessFile::Store(std::uint16_t, std::uint32_t)
{
    if (!ready())
        return E_FAIL;
    // m_buffer is reused when present; on an error Clear drops it, so a failed store leaves the
    // entry without data.
    goGetCurrentData(m_buffer, m_size);
    if (!getRecallStoreError().isNull()) {
        Clear(0);
        return E_FAIL;
    }
    return S_OK;
}

HRes CLibAccessFile::Recall(std::uint16_t, std::uint32_t)
{
    if (!ready() || !m_buffer)
        return E_FAIL;
    // The held record goes through the library's deliver filter; undo data are written without it.
    return goSetCurrentData(m_buffer.get(), m_size, true);
}

HRes CLibAccessFile::Clear(std::uint16_t)
{
    // No ready check: dropping the data always works and always answers S_OK.
    m_buffer.reset();
    m_size = 0;
    return S_OK;
}

HRes CLibAccessFile::PrepareForundo()
{
    if (!ready())
        return E_FAIL;
    // The old snapshot is dropped first so goGetCurrentData allocates a fresh buffer; a failure
    // discards the new one too, which leaves StoreUndo to fail.
    m_undo.reset();
    m_undoSize = 0;
    goGetCurrentData(m_undo, m_undoSize);
    if (!getRecallStoreError().isNull()) {
        m_undo.reset();
        m_undoSize = 0;
        return E_FAIL;
    }
    return S_OK;
}

HRes CLibAccessFile::StoreUndo(std::uint32_t)
{
    if (!ready() || !m_undo)
        return E_FAIL;
    // The snapshot is kept after use, so it can be written again; RecallUndo and ClearUndo write
    // the same snapshot.
    return goSetCurrentData(m_undo.get(), m_undoSize, false);
}

HRes CLibAccessFile::RecallUndo(std::uint32_t flags, bool)
{
    return StoreUndo(flags);
}

HRes CLibAccessFile::ClearUndo(std::uint32_t flags)
{
    return StoreUndo(flags);
}

HRes CLibAccessFile::GetSize(std::uint16_t, std::uint32_t *size)
{
    // Answers the library's full data size, not m_size, even for an entry without data.
    if (!ready() || !size)
        return E_FAIL;
    *size = m_library->GetDataSize();
    return S_OK;
}

HRes CLibAccessFile::GetData(std::uint16_t, unsigned char **data, int &size)
{
    // Outputs are reset first, so every failure leaves a null pointer and a size of 0.
    size = 0;
    if (!data)
        return E_FAIL;
    *data = nullptr;
    if (!m_buffer || m_size == 0)
        return E_FAIL;
    *data = new unsigned char[m_size];
    std::memcpy(*data, m_buffer.get(), m_size);
    size = int(m_size);
    return S_OK;
}

HRes CLibAccessFile::SetData(std::uint16_t, const void *data, std::uint32_t size, std::uint32_t, bool)
{
    if (!ready() || !data || size == 0)
        return E_FAIL;
    // The entry buffer holds one record of the library: a larger size is refused, and the record
    // must pass the library's checks (layout, checksum, every value's range) before it is taken.
    const std::uint32_t capacity = m_library->GetDataSize();
    // For example, with a capacity of 1000, 1200 bytes are refused with the wrong-size text and
    // the entry kept; 1000 bytes whose variant names 600 are checked and copied as 600 bytes, the
    // other 400 left zero.
    if (size > capacity) {
        checkForError(short(NS_Collection::kWrongSize));
        return E_FAIL;
    }
    const std::uint32_t record = recordSizeIn(m_library, data, size);
    if (checkForError(short(m_library->CheckSetDataValidity(data, record))) != 0)
        return E_FAIL;
    // The old entry is replaced only after the checks pass, so a refused record leaves it
    // untouched; flags and force are ignored.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[capacity]());
    std::memcpy(copy.get(), data, record);
    m_buffer = std::move(copy);
    m_size = capacity;
    return S_OK;
}

HRes CLibAccessFile::HasValidData(std::uint16_t, bool &valid)
{
    // No ready check: true whenever a buffer exists, including one a field setter created.
    valid = m_buffer != nullptr;
    return S_OK;
}

HRes CLibAccessFile::SetTitle(std::uint16_t, const char *title, std::uint32_t)
{
    // A null title fails before setField, leaving the error text as it was.
    if (!title)
        return E_FAIL;
    return setField([&](void *r, std::uint32_t n) { return m_library->SetBufferTitle(r, n, title); });
}

HRes CLibAccessFile::GetTitle(std::uint16_t, char *out)
{
    if (!ready() || !out)
        return E_FAIL;
    if (!m_buffer) {
        // sizeof includes the terminating NUL, so this writes 17 bytes, the size GetTitle's output
        // must take.
        std::memcpy(out, NS_LibAccess::kNoDataTitle, sizeof(NS_LibAccess::kNoDataTitle));
        return S_OK;
    }
    return getField([&](void *r, std::uint32_t n) { return m_library->GetBufferTitle(r, n, out); });
}

HRes CLibAccessFile::SetProtect(std::uint16_t, bool on, std::uint32_t)
{
    return setField([&](void *r, std::uint32_t n) { return m_library->SetBufferProtect(r, n, on); });
}

HRes CLibAccessFile::GetProtect(std::uint16_t, std::uint16_t *protect)
{
    if (!protect)
        return E_FAIL;
    // The codec always answers 0, so only a missing entry fails; any non-zero library answer is
    // stored as 1.
    return getField([&](void *r, std::uint32_t n) {
        *protect = m_library->GetBufferProtect(r, n) ? 1 : 0;
        return 0;
    });
}

HRes CLibAccessFile::IsReadOnly(std::uint16_t, bool *readOnly)
{
    // The file side reports no read-only state: false, yet E_FAIL.
    if (readOnly)
        *readOnly = false;
    return E_FAIL;
}

HRes CLibAccessFile::SetInPatch(std::uint16_t, std::uint16_t link, bool on, std::uint32_t)
{
    return setField([&](void *r, std::uint32_t n) { return m_library->SetBufferInPatch(r, n, link, on); });
}

HRes CLibAccessFile::GetInPatch(std::uint16_t, std::uint16_t *link, bool *on)
{
    return getField([&](void *r, std::uint32_t n) { return m_library->GetBufferInPatch(r, n, link, on); });
}

HRes CLibAccessFile::SetOutPatch(std::uint16_t, std::uint16_t link, bool on, std::uint32_t)
{
    return setField([&](void *r, std::uint32_t n) { return m_library->SetBufferOutPatch(r, n, link, on); });
}

HRes CLibAccessFile::GetOutPatch(std::uint16_t, std::uint16_t *link, bool *on)
{
    return getField([&](void *r, std::uint32_t n) { return m_library->GetBufferOutPatch(r, n, link, on); });
}

HRes CLibAccessFile::SetHALink(std::uint16_t, std::uint16_t link, bool on, std::uint32_t)
{
    return setField([&](void *r, std::uint32_t n) { return m_library->SetBufferHALink(r, n, link, on); });
}

HRes CLibAccessFile::GetHALink(std::uint16_t, std::uint16_t *link, bool *on)
{
    return getField([&](void *r, std::uint32_t n) { return m_library->GetBufferHALink(r, n, link, on); });
}

HRes CLibAccessFile::SetComment(std::uint16_t, const char *text, std::uint8_t length, std::uint32_t)
{
    if (!text)
        return E_FAIL;
    return setField([&](void *r, std::uint32_t n) { return m_library->SetBufferComment(r, n, text, length); });
}

HRes CLibAccessFile::GetComment(std::uint16_t, char *out)
{
    if (!out)
        return E_FAIL;
    return getField([&](void *r, std::uint32_t n) { return m_library->GetBufferComment(r, n, out); });
}

HRes CLibAccessFile::SetMIDIMessage(std::uint16_t, const std::uint16_t *words, bool transmit, std::uint32_t flags)
{
    if (!words)
        return E_FAIL;
    return setField(
        [&](void *r, std::uint32_t n) { return m_library->SetBufferMIDIMessage(r, n, words, transmit, flags); });
}

HRes CLibAccessFile::GetMIDIMessage(std::uint16_t, std::uint16_t *words, bool *transmit)
{
    if (!words)
        return E_FAIL;
    return getField([&](void *r, std::uint32_t n) { return m_library->GetBufferMIDIMessage(r, n, words, transmit); });
}

HRes CLibAccessFile::SetDateTime(std::uint16_t, const QDateTime *dateTime, std::uint32_t)
{
    // Only scenes carry a store time.
    if (m_libraryId != kLibScene)
        return S_OK;
    // Reached only for scenes: every other library has already answered S_OK, even with a null
    // time.
    DateTimeRecord record{};
    // An invalid time or a year outside 2000-2255 fails here, before setField could create an
    // entry.
    if (!dateTime || !toDateTimeRecord(*dateTime, record))
        return E_FAIL;
    return setField([&](void *r, std::uint32_t n) { return m_library->SetBufferDateTime(r, n, record); });
}

HRes CLibAccessFile::GetDateTime(std::uint16_t, QDateTime *dateTime)
{
    if (!dateTime)
        return E_FAIL;
    DateTimeRecord record{};
    const HRes r = getField([&](void *b, std::uint32_t n) { return m_library->GetBufferDateTime(b, n, &record); });
    // The record is converted only on success, so a failure leaves *dateTime untouched.
    if (r == S_OK)
        *dateTime = fromDateTimeRecord(record);
    return r;
}

HRes CLibAccessFile::SetGPIOutControl(std::uint16_t, std::uint8_t port, std::uint8_t value, std::uint32_t)
{
    return setField([&](void *r, std::uint32_t n) { return m_library->SetBufferGPIOutControl(r, n, port, value); });
}

HRes CLibAccessFile::GetGPIOutControl(std::uint16_t, std::uint8_t port, std::uint8_t *value)
{
    if (!value)
        return E_FAIL;
    std::uint16_t v = 0;
    const HRes r =
        getField([&](void *b, std::uint32_t n) { return m_library->GetBufferGPIOutControl(b, n, port, &v); });
    // The library's 16-bit value is narrowed to a byte: 0x0105 gives 0x05.
    if (r == S_OK)
        *value = std::uint8_t(v);
    return r;
}

HRes CLibAccessFile::SetRemoteTransport(std::uint16_t, std::uint8_t remote, std::uint8_t transport, std::uint32_t)
{
    return setField(
        [&](void *r, std::uint32_t n) { return m_library->SetBufferRemoteTransport(r, n, remote, transport); });
}

HRes CLibAccessFile::GetRemoteTransport(std::uint16_t, std::uint8_t *remote, std::uint8_t *transport)
{
    if (!remote || !transport)
        return E_FAIL;
    std::uint16_t a = 0;
    std::uint16_t t = 0;
    const HRes r =
        getField([&](void *b, std::uint32_t n) { return m_library->GetBufferRemoteTransport(b, n, &a, &t); });
    if (r == S_OK) {
        *remote = std::uint8_t(a);
        *transport = std::uint8_t(t);
    }
    return r;
}

HRes CLibAccessFile::SetRecallSafeMaster(std::uint16_t, bool on, std::uint32_t)
{
    return setField([&](void *r, std::uint32_t n) { return m_library->SetBufferRecallSafeMaster(r, n, on); });
}

HRes CLibAccessFile::GetRecallSafeMaster(std::uint16_t, bool *on, bool *mode)
{
    if (!on || !mode)
        return E_FAIL;
    return getField([&](void *r, std::uint32_t n) { return m_library->GetBufferRecallSafeMaster(r, n, on, mode); });
}

HRes CLibAccessFile::RecallDCAParams(std::uint16_t, std::uint16_t, std::uint32_t)
{
    // Not offered on the file side: always E_FAIL, with the error text untouched.
    return E_FAIL;
}

HRes CLibAccessFile::RecallMuteMasterParam(std::uint16_t, std::uint16_t, std::uint32_t)
{
    return E_FAIL;
}
