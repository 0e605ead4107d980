// H_GUID: the 16-byte class and interface identifier with its big-endian byte image.
#pragma once

#include "utilities/utilities_global.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <array>
#include <cstdint>

struct KALO_UTILITIES_EXPORT H_GUID
{
    using Bytes = std::array<std::uint8_t, 16>;

    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    constexpr H_GUID() = default;
    // Each byte argument is reduced to its low 8 bits.
    constexpr H_GUID(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3, unsigned b0, unsigned b1,
                     unsigned b2, unsigned b3, unsigned b4, unsigned b5, unsigned b6, unsigned b7)
        : data1(d1), data2(d2), data3(d3),
          data4{std::uint8_t(b0 & 0xFF), std::uint8_t(b1 & 0xFF), std::uint8_t(b2 & 0xFF),
                std::uint8_t(b3 & 0xFF), std::uint8_t(b4 & 0xFF), std::uint8_t(b5 & 0xFF),
                std::uint8_t(b6 & 0xFF), std::uint8_t(b7 & 0xFF)}
    {
    }

    // The byte image the host interfaces exchange: data1, data2 and data3 most significant
    // byte first, then the eight bytes of data4.
    Bytes toBytes() const;
    static H_GUID fromBytes(const std::uint8_t *bytes16);
    static H_GUID fromBytes(const Bytes &bytes) { return fromBytes(bytes.data()); }

    QUuid toUuid() const;
    static H_GUID fromUuid(const QUuid &uuid);

    // "814B47E3-F1BF-4F0B-BFA4-2F52C04383B7": upper case, without braces.
    QString toString() const;
    // Accepts the whole text only: 36 characters, or 38 in a pair of braces, in either case
    // (no spaces around it). Anything else gives the null identifier and, when `ok` is given,
    // false.
    static H_GUID fromString(QStringView text, bool *ok = nullptr);

    bool isNull() const;
    friend bool operator==(const H_GUID &a, const H_GUID &b) { return a.toBytes() == b.toBytes(); }
    friend bool operator!=(const H_GUID &a, const H_GUID &b) { return !(a == b); }
};

KALO_UTILITIES_EXPORT size_t qHash(const H_GUID &guid, size_t seed = 0) noexcept;
