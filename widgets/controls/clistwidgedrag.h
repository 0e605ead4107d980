// CListWidgeDrag: the drag data of the library lists (the dragged slots' records) and its byte form.
#pragma once

#include "widgets/widgets_global.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMimeData>
#include <QtCore/QString>
#include <QtCore/QUuid>

// The data of one drag of library rows, offered in the one format "kalo_type:<content type>", so
// that only a list of the same content type recognises it.
//
// Records: record 0 is the row table (the dragging list's identity and the slot numbers of the
// dragged rows, in list order); records 1 to n hold the dragged rows' stored slot data, one per
// row in the same order, or the single byte 0xFF for an empty slot.
//
// Byte form: the records one after the other, each a 32-bit unsigned length, most significant
// byte first, followed by that many bytes. A zero-length record is written as its length alone,
// so every record keeps its position.
//
// The data is outside input as soon as it comes from a drop: everything read from it is checked
// against the bytes present. GUI thread only, like the lists.
class KALO_WIDGETS_EXPORT CListWidgeDrag : public QMimeData
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CListWidgeDrag)

public:
    // The byte of a dragged row that holds no data (an empty slot).
    static constexpr char EmptySlot = char(0xFF);

    // `records` as described above; record 0 is normally made by encodeRowTable.
    CListWidgeDrag(int contentType, const QList<QByteArray> &records);
    ~CListWidgeDrag() override;

    int contentType() const { return m_contentType; }
    // The drag's format: formatFor(contentType()).
    QString format() const { return m_format; }
    const QList<QByteArray> &records() const { return m_records; }

    // "kalo_type:<contentType>" in decimal, for example "kalo_type:3".
    static QString formatFor(int contentType);

    // The byte form of `records`.
    static QByteArray encode(const QList<QByteArray> &records);
    // Appends the whole records of `data` to `records`, in order. Reading stops at a record whose
    // length field or body runs past the end of `data`; the records before it are kept. Returns
    // true when the data ended exactly after a whole record (an empty `data` counts as whole).
    static bool decode(const QByteArray &data, QList<QByteArray> &records);
    // Appends the records that `source` holds in the format of `contentType` to `records`.
    // False (and nothing appended) when `source` is null, has no data in that format, or holds
    // no whole record; a cut-off tail is dropped as decode does and still answers true.
    static bool decodeData(const QMimeData *source, QList<QByteArray> &records, int contentType);

    // The row table: the 16-byte big-endian image of `list`, then each slot number as a signed
    // 32-bit big-endian word.
    static QByteArray encodeRowTable(const QUuid &list, const QList<int> &slotNumbers);
    // Reads a row table made by encodeRowTable. False, with `list` null and `slotNumbers` empty, when
    // the table is shorter than an identity or its slot part is not a whole number of words.
    static bool decodeRowTable(const QByteArray &table, QUuid &list, QList<int> &slotNumbers);

private:
    int m_contentType;
    QString m_format;
    QList<QByteArray> m_records;
};
