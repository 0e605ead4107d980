// ICompressionService: the optional codec a total recall asks the shell's add-ons for, by identifier.
#pragma once

#include "memapi/iunknown.h"

#include <QtCore/QUuid>

#include <cstdint>

// Found with IClientServices::CS_queryInterface(kCompressionServiceId), which answers it with one
// use added (the asker releases it). No component of this system answers it: without one, bulk
// transfers run uncompressed. Any thread; the calls keep no state between them.
class ICompressionService : public IUnknown
{
public:
    // The type code of a service that does not compress ("NONE" read as four characters).
    static constexpr std::int32_t kTypeNone = 0x4E4F4E45;

    // The largest output that compressing `inputLength` bytes can give. 0 on success.
    virtual HRes CMP_maxOutputSize(int inputLength, int *outputLength) = 0;
    // The four-character type code of the compressed form. 0 on success.
    virtual HRes CMP_type(std::int32_t *type) = 0;
    // `*destinationLength` is the destination's capacity on entry and the bytes written on return;
    // the service writes no more than the capacity. 0 on success.
    virtual HRes CMP_compress(const void *source, int length, void *destination, int *destinationLength) = 0;
    virtual HRes CMP_decompress(const void *source, int length, void *destination, int *destinationLength) = 0;

protected:
    ~ICompressionService() override = default;
};

inline const QUuid kCompressionServiceId{0xA66A9A88, 0xF9E5, 0x4454, 0x89, 0x30, 0xCE, 0xB6, 0x78, 0x09, 0xD7, 0x5D};
