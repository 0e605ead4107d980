// ILibAccessor: the helpers both library back ends share (selected channel, error texts, current data).
#include "console/memapi/ilibaccessor.h"

#include "console/engine/clibrarybase.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/mirelimemapi.h"
#include "utilities/utilities.h"

#include <QtCore/QDateTime>

#include <cstring>

namespace Lib = NS_LibMap;
using namespace NS_LibraryStore;

// The memory API is kept only when it is the console's MirelIMemAPI; any other implementation, or
// null, leaves m_api null, so ready() is false and the operations that check it fail.
ILibAccessor::ILibAccessor(IMemAPI *api, int libraryId, CLibraryBase *library)
    : m_library(library)
    , m_api(dynamic_cast<MirelIMemAPI *>(api))
    , m_libraryId(libraryId)
{
}

ILibAccessor::~ILibAccessor() = default;

// Wraps the back end's pointer overload: its new[] copy becomes bytes only on S_OK with data and a
// positive size, and it is freed on every path (delete[] of null does nothing), so a failure
// leaves `out` empty and the back end's result is returned unchanged.
HRes ILibAccessor::GetData(std::uint16_t number, QByteArray &out)
{
    out.clear();
    unsigned char *data = nullptr;
    int size = 0;
    const HRes r = GetData(number, &data, size);
    if (r == S_OK && data && size > 0)
        out = QByteArray(reinterpret_cast<const char *>(data), size);
    delete[] data;
    return r;
}

bool ILibAccessor::getStoreRecallParams(std::uint16_t &variant, std::uint16_t &channel) const
{
    variant = 0;
    channel = 0;
    if (!m_api)
        return false;
    auto keySelect = [this](std::uint16_t param) {
        return m_api->MAPI_getIndParam(Lib::kBackupKeySelect, short(param), 0, false);
    };
    const int selected = keySelect(Lib::P_kBackupKeySelect::kKeySelectSelCh);
    // Selected channel: 0-63 inputs, 64-87 mix buses, 88-95 matrices, 96-99 stereo outputs.
    enum Group { kIn, kMix, kMatrix, kStereo, kNone };
    // For example 70 falls in 64-87 and gives kMix; a negative value or 100 and above gives kNone,
    // which each library below that looks at the group refuses.
    const Group group = selected >= 0 && selected <= 63   ? kIn
                        : selected >= 64 && selected <= 87 ? kMix
                        : selected >= 88 && selected <= 95 ? kMatrix
                        : selected >= 96 && selected <= 99 ? kStereo
                                                           : kNone;
    // Always true, so a case can chain it after its range test with &&; the channel is read from
    // the group's own key-select parameter, not from the combined selected number.
    auto take = [&](std::uint16_t v, std::uint16_t param) {
        variant = v;
        channel = std::uint16_t(keySelect(param));
        return true;
    };
    // Variant numbers are per library: the output channel and EQ libraries count mix 0, matrix 1,
    // stereo 2, while the compressor also has inputs and shifts them to mix 1, matrix 2, stereo 3.
    switch (m_libraryId) {
    case kLibScene:
    case kLibInPatch:
    case kLibOutPatch:
    case kLibHA:
        return true;
    case kLibChannel:
    case kLibEQ:
        return group == kIn && take(0, Lib::P_kBackupKeySelect::kKeySelectIn);
    case kLibOutChannel:
    case kLibOutEQ:
        switch (group) {
        case kMix:
            return take(0, Lib::P_kBackupKeySelect::kKeySelectMix);
        case kMatrix:
            return take(1, Lib::P_kBackupKeySelect::kKeySelectMatrix);
        case kStereo:
            return take(2, Lib::P_kBackupKeySelect::kKeySelectStereo);
        default:
            return false;
        }
    case kLibGate:
        // Gates exist on the first 56 inputs only.
        return selected >= 0 && selected <= 55 && take(0, Lib::P_kBackupKeySelect::kKeySelectIn);
    case kLibComp:
        switch (group) {
        case kIn:
            return take(0, Lib::P_kBackupKeySelect::kKeySelectIn);
        case kMix:
            return take(1, Lib::P_kBackupKeySelect::kKeySelectMix);
        case kMatrix:
            return take(2, Lib::P_kBackupKeySelect::kKeySelectMatrix);
        case kStereo:
            return take(3, Lib::P_kBackupKeySelect::kKeySelectStereo);
        default:
            return false;
        }
    case kLibGEQ:
        return take(0, Lib::P_kBackupKeySelect::kKeySelectGEQ);
    case kLibEffect:
        return take(0, Lib::P_kBackupKeySelect::kKeySelectEff);
    default:
        return false;
    }
}

// The text goes to m_error, where 0 leaves a null QString; callers test it with isNull to tell
// success from failure, and get the code back unchanged for inline tests.
short ILibAccessor::checkForError(short code)
{
    switch (code) {
    case 0:
        m_error = QString();
        break;
    case -3:
        m_error = QStringLiteral("Not available.");
        break;
    case -5:
        m_error = QStringLiteral("Read only.");
        break;
    case -7:
        m_error = QStringLiteral("Different kinds of data.");
        break;
    case -11:
        m_error = QStringLiteral("Protected.");
        break;
    case -12:
        m_error = QStringLiteral("Effect is unavailable.");
        break;
    case -15:
        m_error = QStringLiteral("Insufficient memory capacity.");
        break;
    case -18:
        m_error = QStringLiteral("Read only  or  Protected.");
        break;
    default:
        m_error = QStringLiteral("Unknown Error");
        break;
    }
    return code;
}

void ILibAccessor::getBuffer(unsigned char **buffer, std::uint32_t *size, std::uint16_t) const
{
    // Does nothing, and leaves *size alone, without an out pointer, without a library, or when
    // *buffer already points to memory, which is never freed or replaced.
    if (!buffer || *buffer || !m_library)
        return;
    // The () zero-fills the new[] block, which the caller owns; `number` is ignored because every
    // entry has the library's full data size.
    const std::uint32_t n = m_library->GetDataSize();
    *buffer = new unsigned char[n]();
    if (size)
        *size = n;
}

HRes ILibAccessor::goSetCurrentData(const unsigned char *data, std::uint32_t size, bool useFilter)
{
    if (!ready() || !data || size == 0)
        return E_FAIL;
    // Each refusal after this point leaves an error text: the selection test sets it directly and
    // the library results go through checkForError, so the failing step names the reason.
    std::uint16_t variant = 0;
    std::uint16_t channel = 0;
    if (!getStoreRecallParams(variant, channel)) {
        m_error = QString::fromLatin1(NS_LibAccess::kDifferentKindsOfData);
        return E_FAIL;
    }
    // Data from a library file pass the library's checks (layout, checksum, every value's range)
    // before a value is delivered.
    const std::uint32_t record = recordSizeIn(m_library, data, size);
    // SetCurrentData runs only when this check answers 0; checkForError then keeps the text of
    // whichever of the two results came last.
    std::int32_t r = m_library->CheckSetDataValidity(data, record);
    if (r == 0)
        r = m_library->SetCurrentData(variant, channel, kAllConsumers, data, record, useFilter);
    if (checkForError(short(r)) != 0)
        return E_FAIL;
    wakeWorker();
    return S_OK;
}

void ILibAccessor::refreshWindows() const
{
    if (m_api)
        m_api->MAPI_forceRecursiveUpdate(nullptr);
}

void ILibAccessor::wakeWorker() const
{
    if (m_api)
        m_api->notifyTaskObject(-1, NS_Utilities::mainThreadRunning());
}

bool ILibAccessor::toDateTimeRecord(const QDateTime &dateTime, DateTimeRecord &out)
{
    if (!dateTime.isValid())
        return false;
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    // The bounds keep year - 2000 within the byte: 2000 is stored as 0 and 2255 as 255; month 12
    // is stored as 11 and day 31 as 30. A false result leaves `out` as it was.
    if (d.year() < 2000 || d.year() > 2255)
        return false;
    out.b[0] = std::uint8_t(d.year() - 2000);
    out.b[1] = std::uint8_t(d.month() - 1);
    out.b[2] = std::uint8_t(d.day() - 1);
    out.b[3] = std::uint8_t(t.hour());
    out.b[4] = std::uint8_t(t.minute());
    out.b[5] = std::uint8_t(t.second());
    return true;
}

QDateTime ILibAccessor::fromDateTimeRecord(const DateTimeRecord &r)
{
    // No range check: a month byte of 12 (month 13) gives an invalid QDate and so an invalid
    // QDateTime.
    return QDateTime(QDate(r.b[0] + 2000, r.b[1] + 1, r.b[2] + 1), QTime(r.b[3], r.b[4], r.b[5]));
}

std::int32_t ILibAccessor::checkRecord(const void *data, std::uint32_t size) const
{
    if (!m_library)
        return NS_Engine::kNotAvailable;
    if (!data || size == 0)
        return NS_Engine::kNoData;
    if (size > m_library->GetDataSize())
        return NS_Collection::kWrongSize;
    const std::uint32_t record = recordSizeIn(m_library, data, size);
    // The check imports into the library's work buffer and selects the record's variant.
    const std::uint16_t variant = m_library->GetVariant();
    const std::int32_t result = m_library->CheckSetDataValidity(data, record);
    // Restored whatever the verdict, so a refused record also leaves the library's variant as it
    // was.
    m_library->SetVariant(variant);
    return result;
}

QString ILibAccessor::recordRefusalText(std::int32_t code)
{
    switch (code) {
    case 0:
        return QString();
    case NS_Engine::kOutOfRange:
        return QStringLiteral("a value is out of range");
    case NS_Engine::kNoData:
        return QStringLiteral("its checksum does not match its data");
    case NS_Engine::kNotAvailable:
        return QStringLiteral("the library is not available");
    case NS_Collection::kWrongSize:
        return QStringLiteral("its length does not match its kind");
    case NS_Collection::kDifferentKind:
        return QStringLiteral("it is of a variant this library does not know");
    case NS_Collection::kWrongVersion:
        return QStringLiteral("it is of a version this library does not know");
    default:
        return QStringLiteral("the library refuses it (code %1)").arg(code);
    }
}

std::uint32_t ILibAccessor::recordSizeIn(const CLibraryBase *library, const void *data, std::uint32_t size)
{
    // The size stands as given without a library or data, or when the buffer is shorter than the
    // header, since the variant byte may then lie outside it.
    if (!library || !data || size < NS_Collection::kHeaderSize)
        return size;
    const std::uint32_t own = library->GetDataSize(static_cast<const std::uint8_t *>(data)[NS_Collection::kVariantAt]);
    // A named size of 0, or one not below `size`, keeps `size`: with a 1000-byte buffer, a variant
    // naming 600 gives 600, one naming 1200 gives 1000.
    return own && own < size ? own : size;
}
