// The built-in default library records: ten shipped packed and unpacked at initialisation, the others plain.
#include "console/engine/defaultrecords.h"

#include <mutex>

namespace NS_DefaultRecords {

std::int32_t UnpackAll()
{
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    return CMixerMemory::UnpackPackedRecords(kPackedDefaults, kPackedCount);
}

} // namespace NS_DefaultRecords
