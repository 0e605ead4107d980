// TParamInfoReader and TParamInfoWriter: parameter-info records on a QDataStream.
#include "memapi/tparaminfo.h"

#include "memapi/tmemproxy.h"

#include <QtCore/QDataStream>

// A null stream leaves every field at its default of 0, so a reader can be built first and filled
// later with read.
TParamInfoReader::TParamInfoReader(QDataStream *stream)
{
    if (stream)
        read(*stream);
}

void TParamInfoReader::read(QDataStream &stream)
{
    qint16 c = 0;
    qint16 e = 0;
    qint16 p = 0;
    qint32 v = 0;
    // The fields arrive in channel, element, param, value order, through fixed-width locals that
    // match write's widths; a failed read leaves the unread ones at 0.
    stream >> c >> e >> p >> v;
    channel = c;
    element = e;
    param = p;
    value = v;
}

TParamInfoWriter::TParamInfoWriter(TMemProxy &proxy, int newValue, QDataStream *stream, short newParam)
{
    element = proxy.element;
    channel = proxy.channel;
    // The default -1, or any negative value, keeps the proxy's own param; 0 or more writes a
    // record for another parameter of the same element and channel.
    param = newParam >= 0 ? newParam : proxy.param;
    value = newValue;
    if (stream)
        write(*stream);
}

TParamInfoWriter::TParamInfoWriter(const TParamInfo &record, QDataStream *stream) : TParamInfo(record)
{
    if (stream)
        write(*stream);
}

void TParamInfoWriter::write(QDataStream &stream) const
{
    // Channel comes first, not element as declared: 2 + 2 + 2 + 4 = 10 bytes, the order read
    // expects.
    stream << qint16(channel) << qint16(element) << qint16(param) << qint32(value);
}
