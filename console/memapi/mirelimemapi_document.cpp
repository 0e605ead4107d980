// The session document: the editor file and the console file, their checks before a load, erase and new session.
#include "console/memapi/mirelimemapi.h"
#include "console/memapi/mirelimemapiqobject.h"

#include "appbridge/cappserver.h"
#include "console/engine/ccollectionbase.h"
#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cplugin.h"
#include "console/engine/libraryitemlists.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/cvqtdatadecoder.h"
#include "console/memapi/cvqtdataencoder.h"
#include "console/memapi/ilibaccessor.h"
#include "console/memapi/ttotalrecalltask.h"
#include "memapi/iclientservices.h"
#include "memapi/iprefsquery.h"
#include "utilities/utilities.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QMutexLocker>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QtEndian>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QProgressDialog>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Lib = NS_LibMap;

namespace {

constexpr char kModuleName[] = "KALO Editor";
constexpr char kVersionPrefix[] = "Version;3.00;Name;";
constexpr float kDocumentVersion = 3.00f;
// The console file's top container: named, of the nesting kind 0x00.
constexpr char kConsoleFileName[] = "KALO [OSX, 2.1.3.69]";
constexpr std::uint8_t kConsoleFileKind = 0x00;
constexpr int kPluginStore = 1965;
// Record id of a library's current data in the console file.
constexpr short kCurrentDataId = -2;
// Type number of a string in the version record (a QVariant in Qt 3 stream form).
constexpr std::uint32_t kStringType = 3;
constexpr std::uint32_t kNullStringLength = 0xFFFFFFFFu;
// Limits on what a file may make us read: the whole file, the version record's text, one text of
// the preferences and their count. A full session of every scene and library is a few tens of MB.
constexpr qint64 kMaxDocumentBytes = qint64(512) * 1024 * 1024;
constexpr std::uint32_t kMaxVersionRecordBytes = 1024;
constexpr std::uint32_t kMaxPreferenceTextBytes = 4096;
constexpr std::uint32_t kMaxPreferences = 256;

// One record of a checked console file, pointing into the checked bytes.
struct TLoadRecord
{
    const TCAT_ID_Plus_LibKind *row = nullptr;
    short id = 0;
    int number = 0;
    const unsigned char *data = nullptr;
    std::uint32_t length = 0;
    // False for plug-in records of id 0 or below: counted in the progress, never loaded.
    bool load = true;
};

const TCAT_ID_Plus_LibKind *rowOfKind(unsigned kind)
{
    for (const TCAT_ID_Plus_LibKind *row = TTotalRecallTask::LibMappings(); row->kind != TTotalRecallTask::kEndKind;
         ++row) {
        if (row->kind == kind)
            return row;
    }
    return nullptr;
}

std::uint32_t be32(const unsigned char *p) { return qFromBigEndian<std::uint32_t>(p); }

// Bounded reader over checked bytes: every read is checked against what remains.
class TByteReader
{
public:
    TByteReader(const unsigned char *data, qsizetype size) : m_data(data), m_size(size) {}
    qsizetype remaining() const { return m_size - m_pos; }
    qsizetype pos() const { return m_pos; }
    bool u32(std::uint32_t &value)
    {
        if (remaining() < 4)
            return false;
        value = be32(m_data + m_pos);
        m_pos += 4;
        return true;
    }
    bool u8(std::uint8_t &value)
    {
        if (remaining() < 1)
            return false;
        value = m_data[m_pos++];
        return true;
    }
    bool skip(qsizetype count)
    {
        if (count < 0 || count > remaining())
            return false;
        m_pos += count;
        return true;
    }
    // A string in Qt 3 stream form: byte length (0xFFFFFFFF null), then UTF-16 big-endian. The
    // length is checked against `maxBytes` and against what remains before anything is made.
    bool string(QString &text, std::uint32_t maxBytes)
    {
        std::uint32_t length = 0;
        if (!u32(length))
            return false;
        if (length == kNullStringLength) {
            text = QString();
            return true;
        }
        if (length % 2 != 0 || length > maxBytes || qsizetype(length) > remaining())
            return false;
        text.resize(qsizetype(length / 2));
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(qFromBigEndian<std::uint16_t>(m_data + m_pos + 2 * i));
        m_pos += length;
        return true;
    }

private:
    const unsigned char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

// Reads what remains of the stream's device, at most kMaxDocumentBytes. False when there is no
// readable device or the rest is longer.
bool readRemaining(QDataStream &stream, QByteArray &out)
{
    QIODevice *device = stream.device();
    out.clear();
    if (!device || !device->isReadable())
        return false;
    if (!device->isSequential()) {
        const qint64 left = device->size() - device->pos();
        if (left > kMaxDocumentBytes)
            return false;
        out.reserve(qsizetype(std::max<qint64>(left, 0)));
    }
    constexpr qint64 kChunk = 64 * 1024;
    for (;;) {
        const qsizetype before = out.size();
        if (before > kMaxDocumentBytes)
            return false;
        out.resize(before + kChunk);
        const qint64 got = device->read(out.data() + before, kChunk);
        if (got < 0)
            return false;
        out.resize(before + got);
        if (got == 0 && (device->atEnd() || !device->isSequential() || !device->waitForReadyRead(0)))
            break;
    }
    return out.size() <= kMaxDocumentBytes;
}

// Records of one console file already found valid, by library or collection id and content. A
// record's verdict depends on its own bytes and on the model outside it, which a check does not
// change: a record equal to one already judged valid for the same target is valid (a full session
// holds many entries stored from the same state).
class TValidRecords
{
public:
    bool contains(int library, const unsigned char *data, std::uint32_t length) const
    {
        const auto found = m_valid.find(library);
        return found != m_valid.end() && found->second.count(view(data, length)) != 0;
    }
    void insert(int library, const unsigned char *data, std::uint32_t length)
    {
        m_valid[library].insert(view(data, length));
    }

private:
    static std::string_view view(const unsigned char *data, std::uint32_t length)
    {
        return {reinterpret_cast<const char *>(data), length};
    }
    // Views into the checked bytes, which outlive the check.
    std::unordered_map<int, std::unordered_set<std::string_view>> m_valid;
};

// Checks one record of a console file against what MAPI_setLibData will do with it, with the
// engine's own import checks. A session holds what the editor collected, the few kinds of value
// included that the elements keep outside the range another value now gives them (a fader start's
// port after its type went to one without ports, a compressor's knee after its type went to one
// with fewer, a slot format the console's card admitted while a fresh session knows no card): those
// alone are admitted, within their parameters' own ranges, and delivered as they are. Caller holds
// the API lock. False refuses the file.
bool checkRecord(MirelIMemAPI &api, TLoadRecord &record, TValidRecords &valid)
{
    const TCAT_ID_Plus_LibKind &row = *record.row;
    MirelCMixerMemory *mixer = api.mixer();
    if (!mixer || record.length > std::uint32_t(INT_MAX))
        return false;
    if (row.library == kPluginStore) {
        if (record.id <= 0) {
            record.load = false;
            return true;
        }
        record.number = row.entryOffset + record.id;
        return record.id < CPlugin::kScenes && (record.length == 0 || record.length == CPlugin::kRecordSize);
    }
    if (row.library >= 0) {
        CLibraryBase *library = mixer->GetLibrary(std::uint32_t(row.library));
        if (!library)
            return false;
        if (record.id == kCurrentDataId) {
            record.number = row.currentBase;
            if (record.length == 0
                || !TTotalRecallTask::findLibInfoForCurrentData(std::uint16_t(row.library),
                                                                std::uint16_t(record.number)))
                return false;
        } else {
            record.number = record.id;
            if (record.id < 0 || record.number > library->GetLibNumMax() || library->IsPreset(std::uint16_t(record.number)))
                return false;
            if (record.length == 0)
                return true; // clears the entry
        }
        // The same check as the import, on the record its buffer holds; it leaves the library on the
        // record's variant: give it back its own.
        const std::uint32_t size = ILibAccessor::recordSizeIn(library, record.data, record.length);
        if (valid.contains(row.library, record.data, size))
            return true;
        const std::uint16_t variant = library->GetVariant();
        library->SetAdmitHeldValues(true);
        const std::int32_t verdict = library->CheckSetDataValidity(record.data, size);
        library->SetAdmitHeldValues(false);
        library->SetVariant(variant);
        if (verdict != 0)
            return false;
        valid.insert(row.library, record.data, size);
        return true;
    }
    // A memory area (collection): its current-data items 0 ... count - 1.
    const std::uint32_t index = std::uint32_t(-row.library - 1);
    CCollectionBase *collection =
        index < mixer->GetCollectionCount() && mixer->GetCollections() ? mixer->GetCollections()[index] : nullptr;
    if (!collection || record.id < 0 || record.id >= row.currentCount || record.length == 0)
        return false;
    record.number = record.id;
    if (valid.contains(row.library, record.data, record.length))
        return true;
    collection->SetAdmitHeldValues(true);
    const std::int32_t verdict = collection->CheckSetDataValidity(record.data, record.length);
    collection->SetAdmitHeldValues(false);
    if (verdict != 0)
        return false;
    valid.insert(row.library, record.data, record.length);
    return true;
}

// Why a file was refused; each has its sentence for the user (refusalText).
enum class TRefusal { None, NotOurs, NewerVersion, OtherVersion, Truncated, Unreadable, Damaged };

// A container that runs past its bytes was cut short; any other fault is damage.
TRefusal containerFault(CVqtDataDecoder::Error error)
{
    return error == CVqtDataDecoder::Error::OutOfBounds ? TRefusal::Truncated : TRefusal::Damaged;
}

// Checks a whole console file: a container of kind 0x00 whose every record passes the container's
// checks and the engine's (held values admitted, checkRecord). Records of kinds no mapping row has
// are left out. Caller holds the API lock. An empty file, bytes that are no
// container or another kind are not ours; a container cut short is truncated; one damaged record
// is damage.
TRefusal checkConsoleData(MirelIMemAPI &api, const unsigned char *data, qsizetype size,
                          std::vector<TLoadRecord> &records)
{
    records.clear();
    if (size <= 0)
        return TRefusal::NotOurs;
    CVqtDataDecoder decoder;
    if (!decoder.Start(nullptr, data, static_cast<unsigned long>(size), 0) || decoder.kind() != kConsoleFileKind)
        return TRefusal::NotOurs;
    if (const auto error = CVqtDataDecoder::Check(data, static_cast<unsigned long>(size), 0);
        error != CVqtDataDecoder::Error::None)
        return containerFault(error);
    unsigned short kind = 0;
    short id = 0;
    unsigned long length = 0;
    TValidRecords valid;
    while (const void *bytes = decoder.GetData(&kind, &id, &length)) {
        TLoadRecord record;
        record.row = rowOfKind(kind);
        if (!record.row)
            continue;
        record.id = id;
        record.data = static_cast<const unsigned char *>(bytes);
        record.length = std::uint32_t(length);
        if (length > std::uint32_t(INT_MAX) || !checkRecord(api, record, valid))
            return TRefusal::Damaged;
        records.push_back(record);
    }
    return decoder.error() == CVqtDataDecoder::Error::None ? TRefusal::None : containerFault(decoder.error());
}

bool inParamRange(const MirelIMemAPI &api, short element, short param, int value)
{
    HRes err = S_OK;
    const int low = api.MAPI_getIndParamMin(element, param, 0, &err);
    if (err != S_OK)
        return false;
    const int high = api.MAPI_getIndParamMax(element, param, 0, &err);
    return err == S_OK && value >= low && value <= high;
}

// The preference ids the shell defines, and what a document may hold for each.
enum class PrefKind { Device, Flag, Number, PortIdentity, Text };
bool preferenceKind(std::int32_t id, PrefKind &kind)
{
    switch (id) {
    case 0: kind = PrefKind::Device; return true;
    case 1: case 2: case 5: case 6: case 7: case 10: case 13: case 14: case 18: case 19: case 20: case 21:
        kind = PrefKind::Flag;
        return true;
    case 3: case 4: case 15: case 16: case 17: kind = PrefKind::Number; return true;
    case 8: case 9: kind = PrefKind::PortIdentity; return true;
    case 11: case 12: kind = PrefKind::Text; return true;
    default: return false;
    }
}

// Checks the preferences section (a map of ids to values in Qt 3 stream form) before the shell's
// preferences object reads it: every length against what remains, every id one the shell knows,
// every value of its id's type and range (device number 0-7, flags 0 or 1, port identities in
// identity form). Moves `reader` past the section.
bool checkPreferences(TByteReader &reader)
{
    // Qt 3 type numbers of the values a preferences map holds.
    constexpr std::uint32_t kInvalid = 0, kString = 3, kInt = 0x10, kUInt = 0x11, kBool = 0x12;
    std::uint32_t count = 0;
    if (!reader.u32(count) || count > kMaxPreferences)
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t key = 0, type = 0;
        PrefKind kind;
        if (!reader.u32(key) || !reader.u32(type) || !preferenceKind(std::int32_t(key), kind))
            return false;
        bool isNumber = false;
        std::int64_t number = 0;
        QString text;
        bool isText = false;
        switch (type) {
        case kInt:
        case kUInt: {
            std::uint32_t raw = 0;
            if (!reader.u32(raw))
                return false;
            number = type == kInt ? std::int64_t(std::int32_t(raw)) : std::int64_t(raw);
            isNumber = true;
            break;
        }
        case kBool: {
            std::uint8_t raw = 0;
            if (!reader.u8(raw) || raw > 1)
                return false;
            number = raw;
            isNumber = true;
            break;
        }
        case kString:
            if (!reader.string(text, kMaxPreferenceTextBytes))
                return false;
            isText = true;
            break;
        case kInvalid:
            // Qt writes an empty value as its type and a null string.
            if (!reader.string(text, 0) || !text.isNull())
                return false;
            continue;
        default:
            return false;
        }
        switch (kind) {
        case PrefKind::Device:
            if (!isNumber || number < 0 || number > 7)
                return false;
            break;
        case PrefKind::Flag:
            if (!isNumber || (number != 0 && number != 1))
                return false;
            break;
        case PrefKind::Number:
            if (!isNumber)
                return false;
            break;
        case PrefKind::PortIdentity:
            if (!isText)
                return false;
            if (!text.isEmpty() && QUuid::fromString(text).isNull()
                && text != QUuid().toString(QUuid::WithBraces))
                return false;
            break;
        case PrefKind::Text:
            if (!isText)
                return false;
            break;
        }
    }
    return true;
}

// Writes the console file (format 1) into `out`. Caller holds the API lock. The first failing
// query or read stops the later rows; the container is still finished and the error returned.
HRes writeConsoleData(MirelIMemAPI &api, QByteArray &out)
{
    out.clear();
    CVqtDataEncoder encoder;
    if (!encoder.Start(kConsoleFileName, sizeof kConsoleFileName - 1, kConsoleFileKind))
        return E_FAIL;
    HRes result = S_OK;
    const auto add = [&](std::uint16_t kind, int id, const void *data, std::uint32_t length) {
        if (encoder.SetData(std::uint8_t(kind), short(id), data, length) != length && result == S_OK)
            result = E_FAIL;
    };
    std::vector<unsigned char> buffer;
    for (const TCAT_ID_Plus_LibKind *row = TTotalRecallTask::LibMappings(); row->kind != TTotalRecallTask::kEndKind;
         ++row) {
        if (!(row->flags & (kTCAT_ConsoleFile | kTCAT_ConsoleFileCurrent)))
            continue;
        const bool plugin = row->library == kPluginStore;
        if (result == S_OK && row->library >= 0) {
            IMemAPI::TLibData info;
            result = api.MAPI_getLibInfo(row->library, 0, nullptr, &info, false, std::uint8_t(row->kind));
            const int first = info.first + info.readOnlyLast + (info.first == 0 && !plugin ? 1 : 0);
            // Every entry is tried; the first entry that fails is the result (a file that lacks an
            // entry must not count as saved).
            for (int i = first; i <= info.last; ++i) {
                const int number = row->entryOffset + (i - info.first);
                QObject *object = nullptr;
                HRes entry = api.MAPI_getLibInfo(row->library, short(number), &object, nullptr, false, 0);
                if (entry == S_OK && object) {
                    const QByteArray bytes = object->property("lib_buffer").toByteArray();
                    add(row->kind, number, bytes.constData(), std::uint32_t(bytes.size()));
                } else if (entry == S_OK) {
                    // Without an information object the entry is read through the sized data slot.
                    std::uint32_t size = 0;
                    if (api.hasValidData(row->library, std::uint16_t(number)))
                        size = plugin ? CPlugin::kRecordSize : info.dataSize;
                    buffer.assign(size, 0);
                    if (size > 0)
                        entry = api.MAPI_getLibData(false, row->library, short(number), 0, buffer.data(), int(size),
                                                    nullptr);
                    if (entry == S_OK)
                        add(row->kind, plugin ? number % 512 : number, buffer.data(), size);
                }
                if (entry != S_OK && result == S_OK)
                    result = entry;
            }
        }
        if (result == S_OK && row->currentCount >= 1 && (row->flags & kTCAT_ConsoleFileCurrent)) {
            for (int k = 0; k < row->currentCount && result == S_OK; ++k) {
                int number = row->currentBase + k;
                if (plugin)
                    number = api.MAPI_getIndParam(Lib::kBackupLibrary, Lib::P_kBackupLibrary::kLibLast, 0, false)
                             + 512 * (row->currentBase / 512);
                IMemAPI::TLibData info;
                result = api.MAPI_getLibInfo(row->library, short(number), nullptr, &info, false, 0);
                if (result != S_OK)
                    break;
                if (info.dataSize == 0) {
                    result = E_FAIL;
                    break;
                }
                buffer.assign(info.dataSize, 0);
                result = api.MAPI_getLibData(true, row->library, short(number), 0, buffer.data(), int(buffer.size()),
                                             nullptr);
                if (result == S_OK)
                    add(row->kind, row->library >= 0 ? kCurrentDataId : k, buffer.data(), std::uint32_t(buffer.size()));
            }
        }
    }
    unsigned long size = 0;
    const unsigned char *bytes = encoder.End(&size);
    if (!bytes)
        return E_FAIL;
    out = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
    return result;
}

// The attribute byte of a current-data record (header byte 18) is collected from the header
// element on its library's or memory area's channel, but the record's delivery leaves that element
// alone: the load puts it back, so that the session holds what its file holds. Marked for every
// consumer but the console (nothing loaded is sent). Caller holds the API lock.
void putAttribute(MirelIMemAPI &api, const TLoadRecord &record)
{
    const int library = record.row->library;
    if (!record.load || library == kPluginStore || (library >= 0 && record.id != kCurrentDataId)
        || record.length <= NS_Collection::kAttributeAt)
        return;
    MirelCMixerMemory *mixer = api.mixer();
    if (!mixer)
        return;
    const CCollectionBase *target = nullptr;
    if (library >= 0) {
        target = mixer->GetLibrary(std::uint32_t(library));
    } else {
        const auto index = std::uint32_t(-library - 1);
        if (index < mixer->GetCollectionCount() && mixer->GetCollections())
            target = mixer->GetCollections()[index];
    }
    CElement *attribute = mixer->GetElement(Lib::kBackupLibraryAttribute);
    if (!target || !target->GetDescriptor() || !attribute)
        return;
    const std::uint32_t channel = NS_CollectionDesc::slotChannel(target->GetDescriptor());
    if (channel >= attribute->GetNumChannels())
        return;
    attribute->SetIndParamAndDirty(channel, Lib::P_kBackupLibraryAttribute::kAttribute,
                                   record.data[NS_Collection::kAttributeAt],
                                   api.MAPI_dirtyAllFlags() & ~api.MAPI_vqFlags(), kPreviewAutomatic);
}

// The head-amp library's current data is collected after the setup's head-amp assignment
// (kSetupXR412, every parameter) has been copied into its own, and its units' types follow the
// setup's head-amp types (kSetupXR412Type), which reach a unit through the setup's procedure even
// where the unit refuses every type but its default. The setup record carries the ports alone, so
// this record is what a file holds of the rest: the load puts back the port validity of every unit,
// and the setup's type of a unit whose type the delivery left unlike the record's. Marked as
// putAttribute marks. Caller holds the API lock.
void putHeadAmpSetup(MirelIMemAPI &api, const TLoadRecord &record)
{
    if (!record.load || record.row->library != NS_LibraryStore::kLibHA || record.id != kCurrentDataId)
        return;
    MirelCMixerMemory *mixer = api.mixer();
    CLibraryBase *library = mixer ? mixer->GetLibrary(NS_LibraryStore::kLibHA) : nullptr;
    CElement *setup = mixer ? mixer->GetElement(Lib::kSetupXR412) : nullptr;
    CElement *setupType = mixer ? mixer->GetElement(Lib::kSetupXR412Type) : nullptr;
    CElement *unit = mixer ? mixer->GetElement(Lib::kXR412) : nullptr;
    if (!library || !setup || !setupType || !unit)
        return;
    const unsigned int flags = api.MAPI_dirtyAllFlags() & ~api.MAPI_vqFlags();
    std::int32_t value = 0;
    for (std::uint32_t u = 0; u < setup->GetNumChannels(); ++u)
        if (library->ExtractIndParamCore(Lib::kXR412Setup, Lib::P_kXR412Setup::kXR412PortValidity, u, &value,
                                         record.data, record.length)
            == 0)
            setup->SetIndParamAndDirty(u, Lib::P_kSetupXR412::kXR412PortValidity, value, flags, kPreviewAutomatic);
    for (std::uint32_t u = 0; u < setupType->GetNumChannels() && u < unit->GetNumChannels(); ++u)
        if (library->ExtractIndParamCore(Lib::kXR412, Lib::P_kXR412::kXR412Type, u, &value, record.data,
                                         record.length)
                == 0
            && unit->GetIndParam(u, Lib::P_kXR412::kXR412Type, true, kPreviewAutomatic) != value)
            setupType->SetIndParamAndDirty(u, Lib::P_kSetupXR412Type::kXR412Type, value, flags, kPreviewAutomatic);
}

// Loads records checked by checkConsoleData through the one import path, without checking them
// again. On the GUI thread a progress dialog shows each record; elsewhere none is made. The first
// refusal is the result; the other records are still loaded.
HRes loadConsoleRecords(MirelIMemAPI &api, const std::vector<TLoadRecord> &records, qsizetype total)
{
    CAppServer::PrepareForBusyAction();
    QPointer<QProgressDialog> dialog;
    const int steps = int(std::min<qsizetype>(total, INT_MAX));
    if (NS_Utilities::mainThreadRunning() && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // Above the window that asked for the load (the active one).
        dialog = new QProgressDialog(QString(), QString(), 0, steps, QApplication::activeWindow(),
                                     Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setWindowTitle(QStringLiteral("KALO"));
        dialog->setCancelButton(nullptr);
        dialog->setMinimumWidth(288);
        dialog->setFixedSize(dialog->size());
    }
    HRes result = S_OK;
    qsizetype progress = 0;
    for (const TLoadRecord &record : records) {
        if (dialog) {
            dialog->setLabelText(QStringLiteral("Loading %1 [%2]")
                                     .arg(QString::fromLatin1(record.row->displayName))
                                     .arg(record.id));
            progress += record.length;
            dialog->setValue(int(std::min<qsizetype>(progress, steps)));
        }
        if (!record.load)
            continue;
        const HRes r = api.setCheckedLibData(record.row->library, short(record.number), record.data,
                                             int(record.length), true);
        if (r == S_OK) {
            putAttribute(api, record);
            putHeadAmpSetup(api, record);
        }
        if (r != S_OK && result == S_OK)
            result = r;
    }
    // The procedures of the first pass judged each record against the records not yet in (a
    // monitor matrix against the surround mode of the scene that comes later). Now that every
    // record is in, the current data goes in once more: what a procedure held back then is set
    // now, against the loaded state; values already in place set nothing.
    for (const TLoadRecord &record : records) {
        if (result != S_OK)
            break;
        if (record.load && record.row->library != kPluginStore
            && (record.row->library < 0 || record.id == kCurrentDataId))
            result = api.setCheckedLibData(record.row->library, short(record.number), record.data,
                                           int(record.length), true);
    }
    if (dialog) {
        dialog->setValue(steps);
        dialog->deleteLater();
    }
    return result;
}

} // namespace

// What DSL_loadTest accepted: the bytes it read and where their parts lie.
struct MirelIMemAPIQObject::TCheckedDocument
{
    int format = -1;
    // The device the bytes came from: a load from another device checks its own bytes.
    const QIODevice *device = nullptr;
    QByteArray bytes;
    std::vector<TLoadRecord> records;
    qsizetype consoleSize = 0;
    // Editor file only.
    std::int32_t effectUnit = 0;
    std::int32_t selectedChannel = 0;
    std::int32_t selectedGEQ = 0;
    qsizetype tailOffset = 0; // the preferences, then the window layout
    bool hasPreferences = false;
    // The model as it was before the frame erased it for this load.
    std::optional<MirelCMixerMemory::TImage> beforeErase;
};

void MirelIMemAPIQObject::TCheckedDocumentDeleter::operator()(TCheckedDocument *document) const
{
    delete document;
}

namespace {

using TCheckedDocument = MirelIMemAPIQObject::TCheckedDocument;

// The version field of a version record "Version;<version>;Name;<kind>" (split as the frame's
// check splits it), or null for a record of fewer fields.
QString versionField(const QString &record)
{
    const QStringList fields = record.split(u';', Qt::SkipEmptyParts);
    return fields.size() >= 4 ? fields.at(1) : QString();
}

// Reads the rest of the stream and checks all of it for `format`. Caller holds the API lock.
// `version` receives the version field of an editor file's version record.
TRefusal readAndCheck(MirelIMemAPIQObject &self, MirelIMemAPI &api, QDataStream &stream, int format,
                      TCheckedDocument &document, QString &version)
{
    document.format = format;
    document.device = stream.device();
    if (!readRemaining(stream, document.bytes))
        return TRefusal::Unreadable;
    const auto *data = reinterpret_cast<const unsigned char *>(document.bytes.constData());
    const qsizetype size = document.bytes.size();
    if (format == 1) {
        document.consoleSize = size;
        return checkConsoleData(api, data, size, document.records);
    }
    if (format != 0)
        return TRefusal::NotOurs;

    TByteReader reader(data, size);
    // The version record: a string in Qt 3 stream form, read as bounded raw bytes.
    std::uint32_t type = 0;
    QString record;
    if (!reader.u32(type))
        return size == 0 ? TRefusal::NotOurs : TRefusal::Truncated;
    if (type != kStringType)
        return TRefusal::NotOurs;
    if (reader.remaining() < 4)
        return TRefusal::Truncated;
    // A record of a plausible length that runs past the end was cut short.
    const std::uint32_t stated = be32(data + reader.pos());
    if (!reader.string(record, kMaxVersionRecordBytes))
        return stated <= kMaxVersionRecordBytes && stated % 2 == 0 ? TRefusal::Truncated : TRefusal::NotOurs;
    version = versionField(record);
    if (record.isNull() || version.isNull())
        return TRefusal::NotOurs;
    if (!self.DSL_checkFileFormat(kDocumentVersion, QVariant(record))) {
        bool ok = false;
        const float fileVersion = version.toFloat(&ok);
        return ok && fileVersion > kDocumentVersion ? TRefusal::NewerVersion : TRefusal::OtherVersion;
    }
    std::uint32_t consoleSize = 0;
    if (!reader.u32(consoleSize) || qsizetype(consoleSize) > reader.remaining())
        return TRefusal::Truncated;
    const qsizetype consoleOffset = reader.pos();
    reader.skip(qsizetype(consoleSize));
    document.consoleSize = qsizetype(consoleSize);
    if (const TRefusal console = checkConsoleData(api, data + consoleOffset, qsizetype(consoleSize), document.records);
        console != TRefusal::None)
        return console == TRefusal::NotOurs ? TRefusal::Damaged : console;
    std::uint32_t unit = 0, channel = 0, geq = 0;
    if (!reader.u32(unit) || !reader.u32(channel) || !reader.u32(geq))
        return TRefusal::Truncated;
    document.effectUnit = std::int32_t(unit);
    document.selectedChannel = std::int32_t(channel);
    document.selectedGEQ = std::int32_t(geq);
    if (!inParamRange(api, Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectEff, document.effectUnit)
        || !inParamRange(api, Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectSelCh, document.selectedChannel)
        || !inParamRange(api, Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectGEQ, document.selectedGEQ))
        return TRefusal::Damaged;
    document.tailOffset = reader.pos();
    // The preferences are there when the file goes on and we have a preferences object to read them.
    document.hasPreferences = api.MAPI_prefs() && reader.remaining() > 0;
    if (document.hasPreferences && !checkPreferences(reader))
        return TRefusal::Damaged;
    // The window layout last: the shell reads it after everything else is loaded, so it says
    // now whether it would take it, and a layout it would refuse refuses the whole document.
    if (IClientServices *services = api.MAPI_cs()) {
        const QByteArray layout = QByteArray::fromRawData(document.bytes.constData() + reader.pos(),
                                                          reader.remaining());
        QDataStream stream(layout);
        stream.setVersion(QDataStream::Qt_3_3);
        if (services->CS_checkLayoutStream(stream) != S_OK)
            return TRefusal::Damaged;
    }
    return TRefusal::None;
}

// The sentence the user reads below the frame's refusal.
QString refusalText(TRefusal refusal, int format, const QString &version)
{
    switch (refusal) {
    case TRefusal::None:
        return QString();
    case TRefusal::NotOurs:
        return format == 1 ? QStringLiteral("The file is not a console file.")
                           : QStringLiteral("The file is not an editor session file.");
    case TRefusal::NewerVersion:
        return QStringLiteral("The file was made by a newer version of the editor (file version %1).").arg(version);
    case TRefusal::OtherVersion:
        return QStringLiteral("The file was made by a version of the editor this one cannot read (file version %1).")
            .arg(version);
    case TRefusal::Truncated:
        return QStringLiteral("The file ends before its data is complete: it was cut short.");
    case TRefusal::Unreadable:
        return QStringLiteral("The file could not be read whole (a read failed, or it is larger than any session).");
    case TRefusal::Damaged:
        return QStringLiteral("The file is damaged: it holds data the console would refuse.");
    }
    return QString();
}

HRes loadChecked(MirelIMemAPI &api, const TCheckedDocument &document)
{
    const HRes r1 = loadConsoleRecords(api, document.records, document.consoleSize);
    if (document.format == 1)
        return r1;

    // The rest is read by the shell's objects, from the checked bytes.
    QByteArray tail = QByteArray::fromRawData(document.bytes.constData() + document.tailOffset,
                                              document.bytes.size() - document.tailOffset);
    QBuffer buffer(&tail);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setVersion(QDataStream::Qt_3_3);
    HRes result = S_OK;
    if (IPrefsQuery *prefs = api.MAPI_prefs(); prefs && document.hasPreferences) {
        result = prefs->readFromStream(stream);
        if (result == S_OK)
            result = api.MAPI_associate(api.MAPI_ioProxy(0), api.MAPI_prefs(), 0, api.MAPI_cs());
    }
    if (result == S_OK) {
        if (IClientServices *services = api.MAPI_cs())
            result = services->CS_loadViaStream(stream);
    }
    api.MAPI_setCurrentEffectUnit(document.effectUnit);
    api.MAPI_setIndParam(Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectSelCh, 0, document.selectedChannel,
                         0x1FFF, IMemAPI::kPostSend);
    api.MAPI_setIndParam(Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectGEQ, 0, document.selectedGEQ,
                         0x1FFF, IMemAPI::kPostSend);
    return result != S_OK ? result : r1;
}

} // namespace

// --- 4-byte lengths ------------------------------------------------------------------------------

HRes write_int4(QDataStream &stream, std::uint32_t value)
{
    unsigned char bytes[4];
    qToBigEndian(value, bytes);
    return stream.writeRawData(reinterpret_cast<const char *>(bytes), 4) == 4 ? S_OK : E_FAIL;
}

HRes read_int4(QDataStream &stream, std::uint32_t &value)
{
    unsigned char bytes[4];
    value = 0;
    if (stream.readRawData(reinterpret_cast<char *>(bytes), 4) != 4)
        return E_FAIL;
    value = qFromBigEndian<std::uint32_t>(bytes);
    return S_OK;
}

// --- the document frame's operations ------------------------------------------------------------

QString MirelIMemAPIQObject::DSL_moduleName() const
{
    return QString::fromLatin1(kModuleName);
}

const char *MirelIMemAPIQObject::DSL_hostAppName() const
{
    return kModuleName;
}

void MirelIMemAPIQObject::DSL_updateDocumentStatus(QString &path)
{
    m_name = path;
    m_dirty = false;
    m_saved = true;
    emit documentChanged();
}

void MirelIMemAPIQObject::setDocumentModified()
{
    if (m_dirty)
        return;
    m_dirty = true;
    emit documentChanged();
}

HRes MirelIMemAPIQObject::DSL_loadFile(QWidget *parent, int value, const QString &path,
                                       NS_Utilities::TOpenFileDiscards *discards)
{
    const TMarks atStart{m_name, m_dirty, m_saved};
    m_loading = true;
    const HRes result = TDocuSaveLoad::DSL_loadFile(parent, value, path, discards);
    m_loading = false;
    // A load that failed after the erase has put the model back (DSL_loadViaStream). The document
    // gets back its name, and its marks as the frame gives them back to a load that stops before
    // the erase: clean and saved when the question before the load saved it, else as they were.
    if (result != S_OK && m_marksAtErase) {
        m_name = m_marksAtErase->name;
        m_dirty = m_marksAtErase->saved ? false : atStart.dirty;
        m_saved = m_marksAtErase->saved ? true : atStart.saved;
    }
    m_marksAtErase.reset();
    // The bytes kept by the load test belong to this load only.
    m_checked.reset();
    emit documentChanged();
    return result;
}

HRes MirelIMemAPIQObject::DSL_saveViaStream(QDataStream &stream, int format)
{
    MirelIMemAPI *api = m_api.load();
    if (!api || (format != 0 && format != 1))
        return E_FAIL;
    QMutexLocker locker(&api->apiLock());
    QByteArray console;
    const HRes consoleResult = writeConsoleData(*api, console);
    if (format == 1) {
        if (consoleResult == S_OK || !console.isEmpty()) {
            if (stream.writeRawData(console.constData(), int(console.size())) != console.size())
                return E_FAIL;
        }
        return consoleResult;
    }

    const int oldVersion = stream.version();
    stream.setVersion(QDataStream::Qt_3_3);
    // The version record: a string QVariant in Qt 3 stream form, written byte for byte.
    const QString version = QString::fromLatin1(kVersionPrefix) + DSL_moduleName();
    QByteArray record;
    record.reserve(version.size() * 2);
    for (QChar c : version) {
        record.append(char(c.unicode() >> 8));
        record.append(char(c.unicode() & 0xFF));
    }
    HRes result = consoleResult;
    if (write_int4(stream, kStringType) != S_OK || write_int4(stream, std::uint32_t(record.size())) != S_OK
        || stream.writeRawData(record.constData(), int(record.size())) != record.size())
        result = E_FAIL;
    if (result == S_OK) {
        if (write_int4(stream, std::uint32_t(console.size())) != S_OK
            || stream.writeRawData(console.constData(), int(console.size())) != console.size())
            result = E_FAIL;
        stream << qint32(api->MAPI_selectedEffectUnit(nullptr))
               << qint32(api->MAPI_getIndParam(Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectSelCh, 0,
                                               false))
               << qint32(api->MAPI_getIndParam(Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectGEQ, 0,
                                               false));
        if (result == S_OK) {
            if (IPrefsQuery *prefs = api->MAPI_prefs())
                result = prefs->writeToStream(stream);
        }
        if (result == S_OK) {
            if (IClientServices *services = api->MAPI_cs())
                result = services->CS_saveViaStream(stream);
        }
    }
    if (result == S_OK && stream.status() != QDataStream::Ok)
        result = E_FAIL;
    stream.setVersion(oldVersion);
    return result;
}

HRes MirelIMemAPIQObject::DSL_loadTest(QDataStream &stream, int format)
{
    m_checked.reset();
    m_refusal.clear();
    MirelIMemAPI *api = m_api.load();
    if (!api || (format != 0 && format != 1))
        return E_FAIL;
    QMutexLocker locker(&api->apiLock());
    std::unique_ptr<TCheckedDocument, TCheckedDocumentDeleter> document(new TCheckedDocument);
    QString version;
    if (const TRefusal refusal = readAndCheck(*this, *api, stream, format, *document, version);
        refusal != TRefusal::None) {
        m_refusal = refusalText(refusal, format, version);
        return E_FAIL;
    }
    m_checked = std::move(document);
    return S_OK;
}

HRes MirelIMemAPIQObject::DSL_loadViaStream(QDataStream &stream, int format)
{
    MirelIMemAPI *api = m_api.load();
    if (!api || (format != 0 && format != 1))
        return E_FAIL;
    QMutexLocker locker(&api->apiLock());
    std::unique_ptr<TCheckedDocument, TCheckedDocumentDeleter> document = std::move(m_checked);
    // What a failure puts back: the model before the erase that came first, else the model as the
    // load finds it.
    std::optional<MirelCMixerMemory::TImage> before;
    if (document && document->beforeErase)
        before = std::move(document->beforeErase);
    const auto putBack = [&] {
        MirelCMixerMemory *mixer = api->mixer();
        if (before && mixer && !mixer->restore(*before))
            qWarning("session document: the model could not be put back after a failed load");
    };
    if (!document || document->format != format || document->device != stream.device()) {
        // Not checked by a load test of this device: check it whole now, before anything changes.
        document.reset(new TCheckedDocument);
        QString version;
        if (readAndCheck(*this, *api, stream, format, *document, version) != TRefusal::None) {
            putBack();
            return E_FAIL;
        }
    }
    if (MirelCMixerMemory *mixer = api->mixer(); mixer && !before)
        before = mixer->image();
    const HRes result = loadChecked(*api, *document);
    if (result != S_OK)
        putBack();
    return result;
}

void MirelIMemAPIQObject::DSL_eraseCurrentDocument(int format)
{
    CAppServer::PrepareForBusyAction();
    MirelIMemAPI *api = m_api.load();
    if (!api)
        return;
    IClientServices *services = api->MAPI_cs();
    if (services && NS_Utilities::mainThreadRunning())
        services->CS_closeEditor(nullptr);
    api->MAPI_lock(true);
    if (m_loading && m_checked && api->mixer()) {
        m_checked->beforeErase = api->mixer()->image();
        m_marksAtErase = TMarks{m_name, m_dirty, m_saved};
    }
    api->reset2defaults(true);
    m_dirty = false;
    m_saved = false;
    m_name = QString();
    api->MAPI_lock(false);
    emit documentChanged();
    if (format == 1 && services)
        services->CS_reopenDefaultEditors(false);
}

void MirelIMemAPIQObject::DSL_newSession()
{
    MirelIMemAPI *api = m_api.load();
    if (!api)
        return;
    api->MAPI_setIgnoreIntermediateChanges(true);
    QMdiArea *workspace = api->MAPI_workspace();
    DSL_discardCurrentDocument(workspace ? workspace->parentWidget() : nullptr, 0);
    if (!DSL_documentDirty())
        DSL_eraseCurrentDocument(1);
    api->MAPI_setIgnoreIntermediateChanges(false);
}

// --- memory API slots ---------------------------------------------------------------------------

HRes MirelIMemAPI::MAPI_saveViaStream(QDataStream &stream)
{
    MirelIMemAPIQObject *document = qobject();
    if (!document)
        return E_FAIL;
    QMutexLocker locker(&m_apiLock);
    return document->DSL_saveViaStream(stream, 0);
}

HRes MirelIMemAPI::MAPI_loadViaStream(QDataStream &stream)
{
    MirelIMemAPIQObject *document = qobject();
    if (!document)
        return E_FAIL;
    QMutexLocker locker(&m_apiLock);
    return document->DSL_loadViaStream(stream, 0);
}
