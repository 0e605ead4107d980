// CListWidgeDrag: the drag data of the library lists and its byte form, read with every bound checked.
#include "widgets/controls/clistwidgedrag.h"

#include <QtCore/QtEndian>

namespace {

// The byte form's fixed sizes: the length word in front of each record, the RFC 4122 image of a
// QUuid at the head of a row table, and each slot-number word after it.
constexpr qsizetype LengthBytes = 4;
constexpr qsizetype IdentityBytes = 16;
constexpr qsizetype SlotBytes = 4;

} // namespace

CListWidgeDrag::CListWidgeDrag(int contentType, const QList<QByteArray> &records)
    : m_contentType(contentType), m_format(formatFor(contentType)), m_records(records)
{
    // The mime data carries only the encoded bytes, under the content type's format; m_records
    // keeps the unencoded list that records() returns.
    setData(m_format, encode(m_records));
}

CListWidgeDrag::~CListWidgeDrag() = default;

QString CListWidgeDrag::formatFor(int contentType)
{
    // The single placeholder takes the decimal number, so content type 3 gives "kalo_type:3", and
    // a list of another type finds no data in that format.
    return QStringLiteral("kalo_type:%2").arg(contentType);
}

QByteArray CListWidgeDrag::encode(const QList<QByteArray> &records)
{
    QByteArray data;
    qsizetype total = 0;
    for (const QByteArray &record : records)
        total += LengthBytes + record.size();
    // The exact size in one allocation: records of 10 and 0 bytes need 4 + 10 + 4 + 0 = 18 bytes.
    data.reserve(total);
    for (const QByteArray &record : records) {
        // A record never comes near 4 GiB (slot data is a few kilobytes); the length word is
        // 32 bits wide.
        Q_ASSERT(quint64(record.size()) <= 0xFFFFFFFFu);
        char length[LengthBytes];
        qToBigEndian<quint32>(quint32(record.size()), length);
        data.append(length, LengthBytes);
        data.append(record);
    }
    return data;
}

bool CListWidgeDrag::decode(const QByteArray &data, QList<QByteArray> &records)
{
    qsizetype pos = 0;
    const qsizetype size = data.size();
    while (pos < size) {
        if (size - pos < LengthBytes)
            return false;
        // The length is widened to 64 bits, so the comparison with the remaining bytes cannot
        // wrap: with 6 bytes left, a length of 10 stops reading.
        const quint64 length = qFromBigEndian<quint32>(data.constData() + pos);
        pos += LengthBytes;
        if (length > quint64(size - pos))
            return false;
        records.append(data.mid(pos, qsizetype(length)));
        pos += qsizetype(length);
    }
    return true;
}

bool CListWidgeDrag::decodeData(const QMimeData *source, QList<QByteArray> &records, int contentType)
{
    if (!source)
        return false;
    const QString format = formatFor(contentType);
    if (!source->hasFormat(format))
        return false;
    const QByteArray data = source->data(format);
    // Empty data holds no record, so it is refused before decoding.
    if (data.isEmpty())
        return false;
    QList<QByteArray> decoded;
    // A cut-off tail only gives a warning: the whole records read before it are still used, and
    // the count in the warning is theirs.
    if (!decode(data, decoded))
        qCWarning(lcWidgets, "list drag data of %d bytes is cut off after %lld whole records",
                  int(data.size()), qlonglong(decoded.size()));
    if (decoded.isEmpty())
        return false;
    records.append(decoded);
    return true;
}

QByteArray CListWidgeDrag::encodeRowTable(const QUuid &list, const QList<int> &slotNumbers)
{
    // The 16-byte identity comes first, which is the layout decodeRowTable checks.
    QByteArray table = list.toRfc4122();
    Q_ASSERT(table.size() == IdentityBytes);
    for (int slot : slotNumbers) {
        char word[SlotBytes];
        qToBigEndian<qint32>(qint32(slot), word);
        table.append(word, SlotBytes);
    }
    return table;
}

bool CListWidgeDrag::decodeRowTable(const QByteArray &table, QUuid &list, QList<int> &slotNumbers)
{
    list = QUuid();
    slotNumbers.clear();
    // A valid size is 16 plus a multiple of 4: 24 bytes are an identity and two slots, while 22
    // bytes fail.
    if (table.size() < IdentityBytes || (table.size() - IdentityBytes) % SlotBytes != 0)
        return false;
    list = QUuid::fromRfc4122(QByteArrayView(table.constData(), IdentityBytes));
    for (qsizetype pos = IdentityBytes; pos < table.size(); pos += SlotBytes)
        slotNumbers.append(qFromBigEndian<qint32>(table.constData() + pos));
    return true;
}
