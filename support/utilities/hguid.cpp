// H_GUID conversions between its fields, its byte image, QUuid and text.
#include "utilities/hguid.h"

#include "utilities/bigendian.h"

#include <algorithm>
#include <cstring>

using NS_Utilities::getItem16;
using NS_Utilities::getItem32;
using NS_Utilities::setItem16;
using NS_Utilities::setItem32;

H_GUID::Bytes H_GUID::toBytes() const
{
    Bytes b{};
    setItem32(b.data(), data1);
    setItem16(b.data() + 4, data2);
    setItem16(b.data() + 6, data3);
    std::copy(std::begin(data4), std::end(data4), b.begin() + 8);
    return b;
}

H_GUID H_GUID::fromBytes(const std::uint8_t *bytes16)
{
    H_GUID g;
    g.data1 = getItem32(bytes16);
    g.data2 = getItem16(bytes16 + 4);
    g.data3 = getItem16(bytes16 + 6);
    std::memcpy(g.data4, bytes16 + 8, 8);
    return g;
}

QUuid H_GUID::toUuid() const
{
    return QUuid(data1, data2, data3, data4[0], data4[1], data4[2], data4[3], data4[4], data4[5],
                 data4[6], data4[7]);
}

H_GUID H_GUID::fromUuid(const QUuid &uuid)
{
    return H_GUID(uuid.data1, uuid.data2, uuid.data3, uuid.data4[0], uuid.data4[1], uuid.data4[2],
                  uuid.data4[3], uuid.data4[4], uuid.data4[5], uuid.data4[6], uuid.data4[7]);
}

QString H_GUID::toString() const
{
    return toUuid().toString(QUuid::WithoutBraces).toUpper();
}

H_GUID H_GUID::fromString(QStringView text, bool *ok)
{
    // QUuid reads the first 36 or 38 characters and ignores what follows; an identifier is the
    // whole text, 36 characters bare or 38 in a pair of braces.
    const bool bare = text.size() == 36 && text.front() != u'{';
    const bool braced = text.size() == 38 && text.front() == u'{' && text.back() == u'}';
    const QUuid uuid = bare || braced ? QUuid::fromString(text) : QUuid();
    // QUuid answers the null UUID for text it cannot read; the all-zero text is still valid.
    const bool valid = (bare || braced)
        && (!uuid.isNull() || text.compare(QUuid().toString(QUuid::WithoutBraces)) == 0
            || text.compare(QUuid().toString(QUuid::WithBraces)) == 0);
    if (ok)
        *ok = valid;
    return valid ? fromUuid(uuid) : H_GUID();
}

bool H_GUID::isNull() const
{
    return *this == H_GUID();
}

size_t qHash(const H_GUID &guid, size_t seed) noexcept
{
    const H_GUID::Bytes b = guid.toBytes();
    return qHashBits(b.data(), b.size(), seed);
}
