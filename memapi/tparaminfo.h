// TParamInfo, TParamInfoReader, TParamInfoWriter: the 10-byte stream form of one parameter value.
#pragma once

#include "memapi/memapi_global.h"

#include <cstdint>

class QDataStream;
class TMemProxy;

// One parameter value with its address. On a stream: channel, element, param (16 bits each) and
// value (32 bits), in the stream's byte order, with nothing between records.
struct KALO_MEMAPI_EXPORT TParamInfo
{
    std::int16_t element = 0;
    std::int16_t channel = 0;
    std::int16_t param = 0;
    std::int32_t value = 0;

    static constexpr int kStreamSize = 10;
};

struct KALO_MEMAPI_EXPORT TParamInfoReader : TParamInfo
{
    // Reads one record at once when `stream` is not null.
    explicit TParamInfoReader(QDataStream *stream = nullptr);
    // Reads one record; the stream's status tells whether it was complete.
    void read(QDataStream &stream);
};

struct KALO_MEMAPI_EXPORT TParamInfoWriter : TParamInfo
{
    // Element and channel of the proxy; `param` when it is 0 or more, else the proxy's param.
    // Writes at once when `stream` is not null.
    TParamInfoWriter(TMemProxy &proxy, int value, QDataStream *stream, short param = -1);
    TParamInfoWriter(const TParamInfo &record, QDataStream *stream);
    void write(QDataStream &stream) const;
};
