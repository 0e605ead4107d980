// libFuzzer target: any bytes unpacked as an LH5 table are refused or unpacked within the stated
// length, never read beyond the table; and any bytes packed unpack to themselves.
#include "console/engine/clh5comp.h"
#include "console/engine/clh5decomp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Unpacking: a length the table cannot yield is not worth a buffer (the pack tool refuses it).
    const std::int32_t stated = CLH5Base::UnpackedLength(data, size);
    if (stated >= 0 && std::uint64_t(stated) <= CLH5Base::MaxUnpackedLength(size) && stated <= (1 << 20)) {
        const std::unique_ptr<std::uint8_t[]> packed(new std::uint8_t[size]);
        std::memcpy(packed.get(), data, size);
        std::vector<std::uint8_t> out(std::size_t(stated) + 1);
        CLH5Decomp decomp;
        const std::int32_t result = decomp.Lh5Decomp(packed.get(), size, out.data(), std::size_t(stated));
        if (result >= 0 && result != stated)
            std::abort();
    }

    // Round trip.
    std::vector<std::uint8_t> packed(CLH5Comp::Lh5CompBound(size));
    CLH5Comp comp;
    const std::int32_t packedSize = comp.Lh5Comp(data, std::int32_t(size), packed.data(), packed.size());
    if (packedSize < 0 || (size > 0 && std::uint64_t(size) > CLH5Base::MaxUnpackedLength(std::size_t(packedSize))))
        std::abort();
    std::vector<std::uint8_t> back(size + 1);
    CLH5Decomp decomp;
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[std::size_t(packedSize)]);
    std::memcpy(exact.get(), packed.data(), std::size_t(packedSize));
    if (decomp.Lh5Decomp(exact.get(), std::size_t(packedSize), back.data(), size) != std::int32_t(size)
        || decomp.InputOverrun() || std::memcmp(back.data(), data, size) != 0)
        std::abort();
    return 0;
}
