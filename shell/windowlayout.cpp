// The window layout in a document: entries of key, geometry, private data and window state in Qt 3 QVariant form, read as outside input.
#include "shell/windowlayout.h"

#include "shell/documentstream.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtCore/QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>

namespace NS_WindowLayout {

namespace {

// Type numbers of Qt 3's QVariant, the ones the layout carries.
enum Qt3Type : quint32 {
    // These numbers are the type numbers of the stream itself, so changing one makes layouts
    // already written unreadable; kCString is only ever read (as a byte array), never written.
    kInvalid = 0,
    kMap = 1,
    kList = 2,
    kString = 3,
    kStringList = 4,
    kRect = 8,
    kSize = 9,
    kPoint = 14,
    kInt = 16,
    kUInt = 17,
    kBool = 18,
    kDouble = 19,
    kCString = 20,
    kByteArray = 29,
    kLongLong = 33,
    kULongLong = 34,
};

// A length of all ones marks a null string or byte array, which is told apart from an empty one
// written with length 0.
constexpr quint32 kNullLength = 0xFFFFFFFFu;

// Clamping to ±65536 keeps later sums such as right - left + 1 far from int overflow; for example
// a stored 0x7FFFFFFF becomes 65536 and -0x80000000 becomes -65536.
int clampCoordinate(qint32 value)
{
    return std::clamp<int>(value, -kCoordinateLimit, kCoordinateLimit);
}

// ---- writing: big-endian items, byte for byte what Qt 3 wrote ----

class TWriter
{
public:
    // A write failure sets m_failed and is not reported at once: later writes still go ahead, and
    // writeLayout asks failed() only after the last item.
    explicit TWriter(QDataStream &stream) : m_stream(stream) {}

    // A size of 0 writes nothing; a short write from the stream counts as a failure.
    void raw(const char *data, int size)
    {
        if (size > 0 && m_stream.writeRawData(data, size) != size)
            m_failed = true;
    }
    void u32(quint32 value)
    {
        char bytes[4];
        // The byte order is set here by hand, so the bytes do not depend on the QDataStream's own
        // byte-order setting.
        qToBigEndian(value, bytes);
        raw(bytes, 4);
    }
    void u64(quint64 value)
    {
        char bytes[8];
        qToBigEndian(value, bytes);
        raw(bytes, 8);
    }
    // Qt 3 text form: byte length, then one big-endian UTF-16 unit per QChar. For example "ab"
    // gives 00 00 00 04 00 61 00 62, while a null text gives only the length marker.
    void string(const QString &text)
    {
        if (text.isNull()) {
            u32(kNullLength);
            return;
        }
        QByteArray utf16;
        utf16.reserve(text.size() * 2);
        for (QChar c : text) {
            utf16.append(char(c.unicode() >> 8));
            utf16.append(char(c.unicode() & 0xFF));
        }
        u32(quint32(utf16.size()));
        raw(utf16.constData(), int(utf16.size()));
    }
    void bytes(const QByteArray &data)
    {
        if (data.isNull()) {
            u32(kNullLength);
            return;
        }
        u32(quint32(data.size()));
        raw(data.constData(), int(data.size()));
    }
    // Qt 3 stores the inclusive corners, not the width and height: QRect(10, 20, 100, 50) is
    // written as 10, 20, 109, 69. TReader::variant rebuilds it from the same two corners.
    void rect(const QRect &r)
    {
        u32(quint32(r.left()));
        u32(quint32(r.top()));
        u32(quint32(r.right()));
        u32(quint32(r.bottom()));
    }
    // `value` must be storable (isStorable).
    void variant(const QVariant &value)
    {
        switch (value.metaType().id()) {
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            u32(kMap);
            u32(quint32(map.size()));
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                string(it.key());
                variant(it.value());
            }
            return;
        }
        case QMetaType::QVariantList: {
            const QVariantList list = value.toList();
            u32(kList);
            u32(quint32(list.size()));
            for (const QVariant &item : list)
                variant(item);
            return;
        }
        case QMetaType::QString:
            u32(kString);
            string(value.toString());
            return;
        case QMetaType::QStringList: {
            const QStringList list = value.toStringList();
            u32(kStringList);
            u32(quint32(list.size()));
            for (const QString &item : list)
                string(item);
            return;
        }
        case QMetaType::QRect:
            u32(kRect);
            rect(value.toRect());
            return;
        case QMetaType::QSize:
            u32(kSize);
            u32(quint32(value.toSize().width()));
            u32(quint32(value.toSize().height()));
            return;
        case QMetaType::QPoint:
            u32(kPoint);
            u32(quint32(value.toPoint().x()));
            u32(quint32(value.toPoint().y()));
            return;
        case QMetaType::Int:
            u32(kInt);
            u32(quint32(value.toInt()));
            return;
        case QMetaType::UInt:
            u32(kUInt);
            u32(value.toUInt());
            return;
        // A bool is a single byte, 1 or 0, with no padding.
        case QMetaType::Bool: {
            u32(kBool);
            const char b = value.toBool() ? 1 : 0;
            raw(&b, 1);
            return;
        }
        // The double's IEEE bit pattern is written as a big-endian 64-bit item, and memcpy avoids
        // type punning.
        case QMetaType::Double: {
            u32(kDouble);
            const double d = value.toDouble();
            quint64 bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            u64(bits);
            return;
        }
        case QMetaType::QByteArray:
            u32(kByteArray);
            bytes(value.toByteArray());
            return;
        case QMetaType::LongLong:
            u32(kLongLong);
            u64(quint64(value.toLongLong()));
            return;
        case QMetaType::ULongLong:
            u32(kULongLong);
            u64(value.toULongLong());
            return;
        // Any other type ends up here, including one nested inside a list or map that storable
        // would refuse; the slot stays filled, so the stream structure stays readable.
        default:
            // Invalid: the type and a null string, as Qt 3 wrote it.
            u32(kInvalid);
            string(QString());
            return;
        }
    }
    // This also catches a failure the stream records without a short write count.
    bool failed() const { return m_failed || m_stream.status() != QDataStream::Ok; }

private:
    QDataStream &m_stream;
    bool m_failed = false;
};

// ---- reading: every length and count checked against the bytes left ----

class TReader
{
public:
    // The budget m_left is the bytes still on a random-access device; a sequential device, or
    // none, gets the document size limit instead. Every read subtracts from it, so a stated length
    // beyond it fails before anything is allocated.
    explicit TReader(QDataStream &stream) : m_stream(stream)
    {
        const QIODevice *device = stream.device();
        if (device && !device->isSequential())
            m_left = std::max<qint64>(0, device->size() - device->pos());
        else
            m_left = qint64(NS_DocumentStream::kMaxDocumentBytes);
    }

    // Only the first reason is kept, because later failures are usually its consequences. It
    // always returns false, so callers can write return fail(...).
    bool fail(const QString &reason)
    {
        if (m_error.isEmpty())
            m_error = reason;
        return false;
    }
    const QString &error() const { return m_error; }

    // The budget is checked before the read, so an oversized request never reaches the stream or a
    // buffer.
    bool raw(char *data, qint64 size)
    {
        if (size > m_left)
            return fail(QStringLiteral("the layout states %1 bytes where %2 are left").arg(size).arg(m_left));
        if (size > 0 && m_stream.readRawData(data, int(size)) != size)
            return fail(QStringLiteral("the layout ends early"));
        m_left -= size;
        return true;
    }
    bool u32(quint32 &value)
    {
        char bytes[4];
        if (!raw(bytes, 4))
            return false;
        value = qFromBigEndian<quint32>(bytes);
        return true;
    }
    // The unsigned bits are reinterpreted as signed, so 0xFFFFFFFF reads as -1.
    bool i32(qint32 &value)
    {
        quint32 v = 0;
        if (!u32(v))
            return false;
        value = qint32(v);
        return true;
    }
    bool u64(quint64 &value)
    {
        char bytes[8];
        if (!raw(bytes, 8))
            return false;
        value = qFromBigEndian<quint64>(bytes);
        return true;
    }
    // A count of items of at least `itemBytes` each that must fit into what is left.
    bool count(quint32 &n, qint64 itemBytes)
    {
        if (!u32(n))
            return false;
        if (qint64(n) * itemBytes > m_left)
            return fail(QStringLiteral("the layout counts %1 items where %2 bytes are left").arg(n).arg(m_left));
        return true;
    }
    // An odd byte length cannot hold whole UTF-16 units and is refused.
    bool string(QString &out)
    {
        quint32 length = 0;
        if (!u32(length))
            return false;
        if (length == kNullLength) {
            out = QString();
            return true;
        }
        if (length % 2 != 0)
            return fail(QStringLiteral("a text of the layout has an odd byte length"));
        // The length is checked against the budget before the buffer below is allocated, so a huge
        // stated length costs no memory; raw then records the reason.
        if (qint64(length) > m_left)
            return raw(nullptr, qint64(length)); // reports the overrun
        QByteArray bytes(qsizetype(length), Qt::Uninitialized);
        if (!raw(bytes.data(), qint64(length)))
            return false;
        // Each big-endian pair becomes one QChar, the inverse of TWriter::string.
        QString text(qsizetype(length / 2), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(char16_t(quint8(bytes[2 * i]) << 8 | quint8(bytes[2 * i + 1])));
        out = text;
        return true;
    }
    bool bytes(QByteArray &out)
    {
        quint32 length = 0;
        if (!u32(length))
            return false;
        if (length == kNullLength) {
            out = QByteArray();
            return true;
        }
        if (qint64(length) > m_left)
            return raw(nullptr, qint64(length)); // reports the overrun
        QByteArray data(qsizetype(length), Qt::Uninitialized);
        if (!raw(data.data(), qint64(length)))
            return false;
        out = data;
        return true;
    }
    // Each coordinate is clamped as it is read, so every rectangle, size and point from a document
    // lies within ±kCoordinateLimit.
    bool coordinates(int *values, int n)
    {
        for (int i = 0; i < n; ++i) {
            qint32 v = 0;
            if (!i32(v))
                return false;
            values[i] = clampCoordinate(v);
        }
        return true;
    }

    // depth is the number of enclosing lists and maps, 0 for a top-level value. A container is
    // refused once depth reaches kMaxNesting, so at most 8 levels of containers nest.
    bool variant(QVariant &out, int depth)
    {
        quint32 type = 0;
        if (!u32(type))
            return false;
        switch (type) {
        // Qt 3 follows the invalid type with a text; it must be consumed to stay aligned with the
        // stream, but its content is dropped.
        case kInvalid: {
            QString ignored;
            if (!string(ignored))
                return false;
            out = QVariant();
            return true;
        }
        case kMap:
        case kList:
        // A string list counts against the depth limit too, though it holds no nested values.
        case kStringList: {
            if (depth >= kMaxNesting)
                return fail(QStringLiteral("the layout nests values more than %1 deep").arg(kMaxNesting));
            quint32 n = 0;
            // Smallest item: a string of 4 bytes; a value of 5 (type and a bool); a map pair of both.
            if (!count(n, type == kStringList ? 4 : type == kList ? 5 : 9))
                return false;
            if (type == kStringList) {
                QStringList list;
                for (quint32 i = 0; i < n; ++i) {
                    QString item;
                    if (!string(item))
                        return false;
                    list.append(item);
                }
                out = list;
            } else if (type == kList) {
                QVariantList list;
                for (quint32 i = 0; i < n; ++i) {
                    QVariant item;
                    if (!variant(item, depth + 1))
                        return false;
                    list.append(item);
                }
                out = list;
            } else {
                QVariantMap map;
                for (quint32 i = 0; i < n; ++i) {
                    QString key;
                    QVariant item;
                    // A repeated key overwrites the earlier one, so the last pair with that key
                    // wins.
                    if (!string(key) || !variant(item, depth + 1))
                        return false;
                    map.insert(key, item);
                }
                out = map;
            }
            return true;
        }
        case kString: {
            QString text;
            if (!string(text))
                return false;
            out = text;
            return true;
        }
        case kRect: {
            int c[4];
            if (!coordinates(c, 4))
                return false;
            out = QRect(QPoint(c[0], c[1]), QPoint(c[2], c[3]));
            return true;
        }
        case kSize:
        case kPoint: {
            int c[2];
            if (!coordinates(c, 2))
                return false;
            out = type == kSize ? QVariant(QSize(c[0], c[1])) : QVariant(QPoint(c[0], c[1]));
            return true;
        }
        case kInt: {
            qint32 v = 0;
            if (!i32(v))
                return false;
            out = int(v);
            return true;
        }
        case kUInt: {
            quint32 v = 0;
            if (!u32(v))
                return false;
            out = uint(v);
            return true;
        }
        case kBool: {
            char b = 0;
            if (!raw(&b, 1))
                return false;
            out = b != 0;
            return true;
        }
        case kDouble: {
            quint64 bits = 0;
            if (!u64(bits))
                return false;
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            out = d;
            return true;
        }
        // A Qt 3 C string is read as a byte array, so writing the layout back stores it as
        // kByteArray.
        case kCString:
        case kByteArray: {
            QByteArray data;
            if (!bytes(data))
                return false;
            out = data;
            return true;
        }
        case kLongLong:
        case kULongLong: {
            quint64 v = 0;
            if (!u64(v))
                return false;
            // A long long is the same 64 bits reinterpreted as signed.
            out = type == kLongLong ? QVariant(qlonglong(v)) : QVariant(qulonglong(v));
            return true;
        }
        // Any other type number fails the whole layout, since its payload size is unknown and
        // reading could not continue past it.
        default:
            return fail(QStringLiteral("the layout holds a value of kind %1, which it never carries").arg(type));
        }
    }

private:
    QDataStream &m_stream;
    qint64 m_left = 0;
    QString m_error;
};

// UnknownType is the invalid QVariant. Only map values are checked because QVariantMap keys are
// always strings; the depth limit on lists and maps follows the reader's.
bool storable(const QVariant &value, int depth)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::QRect:
    case QMetaType::QSize:
    case QMetaType::QPoint:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QByteArray:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    case QMetaType::QVariantList: {
        if (depth >= kMaxNesting)
            return false;
        const QVariantList list = value.toList();
        return std::all_of(list.begin(), list.end(), [&](const QVariant &v) { return storable(v, depth + 1); });
    }
    case QMetaType::QVariantMap: {
        if (depth >= kMaxNesting)
            return false;
        const QVariantMap map = value.toMap();
        return std::all_of(map.begin(), map.end(), [&](const QVariant &v) { return storable(v, depth + 1); });
    }
    default:
        return false;
    }
}

} // namespace

bool isStorable(const QVariant &value)
{
    return storable(value, 0);
}

// Each entry is four values in a fixed order (key, geometry, private data, window state), which is
// the order readLayout expects.
HRes writeLayout(QDataStream &stream, const QList<TLayoutEntry> &entries)
{
    TWriter writer(stream);
    for (const TLayoutEntry &entry : entries) {
        writer.variant(entry.key);
        writer.variant(entry.geometry);
        // Checking the whole value here drops private data as a unit and logs a warning. Without
        // this check, TWriter would silently write only its unsupported parts as invalid.
        if (isStorable(entry.privateData)) {
            writer.variant(entry.privateData);
        } else {
            qWarning("Window %s: its private data (%s) is of a kind the layout does not carry; not saved",
                     qPrintable(entry.key), entry.privateData.typeName());
            writer.variant(QVariant());
        }
        writer.variant(entry.windowState);
    }
    // Four invalid values make the terminator: readLayout stops at an invalid key and still reads
    // all four values of that group.
    for (int i = 0; i < 4; ++i)
        writer.variant(QVariant());
    return writer.failed() ? E_FAIL : S_OK;
}

HRes readLayout(QDataStream &stream, QList<TLayoutEntry> &entries, QString *error)
{
    TReader reader(stream);
    // Entries are collected locally, so the caller's list is replaced only after the terminator is
    // reached.
    QList<TLayoutEntry> read;
    int seen = 0;
    for (;;) {
        QVariant values[4];
        bool ok = true;
        // After the first failure the remaining values of the group are not read.
        for (QVariant &value : values)
            if (ok)
                ok = reader.variant(value, 0);
        if (!ok || stream.status() != QDataStream::Ok) {
            if (error)
                *error = reader.error().isEmpty() ? QStringLiteral("the layout cannot be read") : reader.error();
            return E_FAIL;
        }
        // The terminator: an invalid key, or (as Qt 3 saw it) a null text.
        if (!values[0].isValid()
            || (values[0].metaType().id() == QMetaType::QString && values[0].toString().isNull()))
            break;
        // Entries that are left out below still count, so many malformed entries also hit the
        // limit.
        if (++seen > kMaxEntries) {
            if (error)
                *error = QStringLiteral("the layout holds more than %1 windows").arg(kMaxEntries);
            return E_FAIL;
        }
        TLayoutEntry entry;
        entry.key = values[0].toString();
        const int stateType = values[3].metaType().id();
        // A malformed entry is skipped but its values have already been consumed, so the stream
        // stays in step.
        if (values[0].metaType().id() != QMetaType::QString || !splitKey(entry.key, nullptr, nullptr)
            || values[1].metaType().id() != QMetaType::QRect
            || (stateType != QMetaType::UInt && stateType != QMetaType::Int)) {
            qWarning("Window layout: an entry that names no window is left out");
            continue;
        }
        entry.geometry = values[1].toRect();
        entry.privateData = values[2];
        // An Int state is converted bit for bit, so -1 becomes 0xFFFFFFFF.
        entry.windowState = values[3].toUInt();
        read.append(entry);
    }
    entries = read;
    return S_OK;
}

// For example, with "12;" followed by a UUID, at is 2. at <= 0 rejects a missing ';' or an empty
// number; at > 10 caps the number at 10 digits, so toLongLong cannot overflow before the INT_MAX
// check. A second ';' is refused, and the outputs are written only after every check passes.
bool splitKey(const QString &key, int *number, QUuid *editor)
{
    const qsizetype at = key.indexOf(u';');
    if (at <= 0 || at > 10 || key.indexOf(u';', at + 1) >= 0)
        return false;
    const QStringView digits = QStringView(key).left(at);
    // Only the ASCII digits 0 to 9 pass, so signs and spaces are refused before the conversion.
    if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    bool ok = false;
    const qlonglong n = digits.toLongLong(&ok);
    if (!ok || n < 1 || n > INT_MAX)
        return false;
    const QUuid id = QUuid::fromString(QStringView(key).mid(at + 1));
    if (id.isNull())
        return false;
    if (number)
        *number = int(n);
    if (editor)
        *editor = id;
    return true;
}

// With an 800x600 area and a saved 300x200 rectangle at (790, 590), x is clamped to 760 and y to
// 560, leaving 40 pixels inside. A left edge of -400 with a width of 300 becomes -260, the
// smallest x that keeps 40 pixels visible.
QRect placeInArea(const QRect &saved, const QSize &area)
{
    // Coordinates come clamped from readLayout; clamp again so that the arithmetic below is
    // safe for any rectangle.
    const int left = clampCoordinate(saved.left());
    const int top = clampCoordinate(saved.top());
    const int right = clampCoordinate(saved.right());
    const int bottom = clampCoordinate(saved.bottom());
    int width = right - left + 1;
    int height = top == bottom ? 100 : bottom - top + 1;
    width = std::clamp(width, 1, kMaxSide);
    height = std::clamp(height, 1, kMaxSide);
    int x = left;
    int y = top;
    if (area.isEmpty()) {
        x = std::clamp(x, 0, kMaxSide);
        y = std::clamp(y, 0, kMaxSide);
    } else {
        x = std::clamp(x, std::min(0, kVisibleMargin - width), std::max(0, area.width() - kVisibleMargin));
        y = std::clamp(y, 0, std::max(0, area.height() - kVisibleMargin));
    }
    return QRect(x, y, width, height);
}

} // namespace NS_WindowLayout
