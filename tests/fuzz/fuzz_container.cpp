// libFuzzer target: any bytes offered to the record container reader never crash it or read out of bounds, and
// whatever it accepts is written back and read again as the same records.
#include "console/memapi/cvqtdatadecoder.h"
#include "console/memapi/cvqtdataencoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Record
{
    unsigned short kind;
    short id;
    std::vector<std::uint8_t> data;

    bool operator==(const Record &other) const = default;
};

// Every record of a container that passes all checks; false when one fails.
bool readAll(const std::uint8_t *bytes, std::size_t size, std::vector<Record> *records, char *name,
             CVqtDataDecoder *decoder)
{
    if (!decoder->Start(name, bytes, size, 0))
        return false;
    unsigned short kind = 0;
    short id = 0;
    unsigned long length = 0;
    while (const void *data = decoder->GetData(&kind, &id, &length)) {
        const auto *p = static_cast<const std::uint8_t *>(data);
        records->push_back({kind, id, std::vector<std::uint8_t>(p, p + length)});
    }
    return decoder->error() == CVqtDataDecoder::Error::None;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A copy of exactly `size` bytes, so that AddressSanitizer sees any read past the container.
    const std::vector<std::uint8_t> input(data, data + size);
    const CVqtDataDecoder::Error checked = CVqtDataDecoder::Check(input.data(), input.size(), 0);

    std::vector<Record> records;
    char name[32];
    CVqtDataDecoder decoder;
    const bool sound = readAll(input.data(), input.size(), &records, name, &decoder);
    if (sound != (checked == CVqtDataDecoder::Error::None))
        std::abort();
    // The writer makes only containers of the kind table.
    if (!sound || !NS_VqtContainer::kindKnown(decoder.kind()))
        return 0;

    CVqtDataEncoder encoder;
    const bool started = (decoder.flags() & NS_VqtContainer::kFlagNamed)
                             ? encoder.Start(name, sizeof name, decoder.kind())
                             : encoder.Start(decoder.containerId(), decoder.kind());
    if (!started)
        std::abort();
    for (const Record &r : records) {
        if (encoder.SetData(std::uint8_t(r.kind), r.id, r.data.data(), r.data.size()) != r.data.size())
            std::abort();
    }
    unsigned long written = 0;
    const unsigned char *bytes = encoder.End(&written);
    const std::vector<std::uint8_t> again(bytes, bytes + written);
    std::vector<Record> reread;
    char nameAgain[32];
    CVqtDataDecoder second;
    if (!readAll(again.data(), again.size(), &reread, nameAgain, &second) || reread != records
        || std::memcmp(name, nameAgain, sizeof name) != 0)
        std::abort();
    return 0;
}
