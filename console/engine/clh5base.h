// Format parameters, result codes and byte routines shared by the LH5 packer and unpacker.
#pragma once

#include "console/console_global.h"

#include <cstddef>
#include <cstdint>

// A packed table is a 32-bit big-endian unpacked length followed by an LZSS/static-Huffman
// bit stream in the block format of the lh5 method, with a 1024-byte dictionary that starts
// filled with 0x20. Neither class has a thread or a lock of its own; one object serves one
// thread at a time.
class KALO_CONSOLE_EXPORT CLH5Base
{
public:
    static constexpr int kDicBit = 10;                     // dictionary size in bits
    static constexpr int kDicSize = 1 << kDicBit;          // 1024 bytes
    static constexpr unsigned char kDicFill = 0x20;        // dictionary contents at start
    static constexpr int kThreshold = 3;                   // shortest match
    static constexpr int kMaxMatch = 255;                  // longest match
    static constexpr int kNC = 256 + kMaxMatch + 1 - kThreshold; // 509 character/length codes
    static constexpr int kNP = kDicBit + 1;                // 11 position codes
    static constexpr int kNT = 16 + 3;                     // 19 code-length codes
    static constexpr int kPBit = 4;                        // bits of the position-code count
    static constexpr int kTBit = 5;                        // bits of the code-length-code count
    static constexpr int kCBit = 9;                        // bits of the character-code count
    static constexpr int kMaxCodeLength = 16;              // longest Huffman code
    static constexpr int kHeaderSize = 4;                  // the unpacked-length field

    // Result codes (engine codes, passed through unchanged by callers).
    static constexpr std::int32_t kErrNullPointer = -1;    // a buffer pointer is null
    static constexpr std::int32_t kErrBadData = -2;        // the bit stream does not decode
    static constexpr std::int32_t kErrWrongSize = -6;      // shorter than the header, or a length beyond 2^31 - 1
    static constexpr std::int32_t kErrBufferTooSmall = -16; // the output does not fit the buffer given

    virtual ~CLH5Base();

    // The unpacked length stated by the header of a packed table of packedSize bytes,
    // or kErrNullPointer / kErrWrongSize.
    static std::int32_t UnpackedLength(const void *packed, std::size_t packedSize);
    // The longest output a packed table of packedSize bytes can yield without reading beyond its
    // end: every block costs at least kMinBlockBits header bits and yields at most 65,535 codes of
    // at most kMaxMatch bytes each (a code may cost no bit at all).
    static std::uint64_t MaxUnpackedLength(std::size_t packedSize);
    // The code count (16 bits); code-length codes: a count and at least one length of 3 bits; the
    // character codes: a count (their lengths may cost nothing); position codes: a count and at
    // least one length of 3 bits. The forms with a count of 0 cost more (twice the count's bits).
    static constexpr int kMinBlockBits = 16 + (kTBit + 3) + kCBit + (kPBit + 3); // 40

protected:
    CLH5Base() = default;

    static void FillBytes(void *dst, unsigned char value, std::size_t count);
    static void CopyBytes(void *dst, const void *src, std::size_t count);

private:
    Q_DISABLE_COPY(CLH5Base)
};
