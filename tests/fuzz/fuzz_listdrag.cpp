// libFuzzer target: any bytes dropped on a library list as its drag data decode into whole records
// (a cut-off tail dropped) and a checked row table, never crash or read out of bounds; what decodes
// whole encodes back to the same bytes.
#include "widgets/controls/clistwidgedrag.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QUuid>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<QByteArray> records;
    const bool whole = CListWidgeDrag::decode(bytes, records);
    if (whole && CListWidgeDrag::encode(records) != bytes)
        std::abort();
    if (!records.isEmpty()) {
        QUuid list;
        QList<int> slotNumbers;
        if (!CListWidgeDrag::decodeRowTable(records.first(), list, slotNumbers) && (!list.isNull() || !slotNumbers.isEmpty()))
            std::abort();
    }
    return 0;
}
