// Format parameters, result codes and byte routines shared by the LH5 packer and unpacker.
#include "console/engine/clh5base.h"

#include "utilities/bigendian.h"

#include <cstring>

CLH5Base::~CLH5Base() = default;

std::int32_t CLH5Base::UnpackedLength(const void *packed, std::size_t packedSize)
{
    if (!packed)
        return kErrNullPointer;
    if (packedSize < std::size_t(kHeaderSize))
        return kErrWrongSize;
    // The header is a big-endian 32-bit length. Values above 2^31 - 1 would not fit a non-negative
    // int32, so they are refused.
    const std::uint32_t length = NS_Utilities::getItem32(packed);
    if (length > 0x7FFFFFFFu)
        return kErrWrongSize;
    return std::int32_t(length);
}

std::uint64_t CLH5Base::MaxUnpackedLength(std::size_t packedSize)
{
    if (packedSize <= std::size_t(kHeaderSize))
        return 0;
    // For example, 9 bytes leave 5 stream bytes, which is 40 bits and one block, so at most 65,535
    // × 255 = 16,711,425 bytes.
    const std::uint64_t blocks = std::uint64_t(packedSize - kHeaderSize) * 8u / kMinBlockBits;
    return blocks * 0xFFFFu * std::uint64_t(kMaxMatch);
}

void CLH5Base::FillBytes(void *dst, unsigned char value, std::size_t count)
{
    // A zero count skips the library call, so memset never receives a pointer when there is
    // nothing to write.
    if (count)
        std::memset(dst, value, count);
}

void CLH5Base::CopyBytes(void *dst, const void *src, std::size_t count)
{
    if (count)
        std::memmove(dst, src, count);
}
