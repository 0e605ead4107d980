// libFuzzer target: any bytes read as a window layout from a document are refused or give checked
// entries, never crash the reader or read out of bounds.
#include "shell/windowlayout.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_3_3);
    QList<NS_WindowLayout::TLayoutEntry> entries;
    NS_WindowLayout::readLayout(stream, entries);
    return 0;
}
