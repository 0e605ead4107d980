// The plug-in card store: per scene and card slot one opaque card record, with a clipboard that follows the scene list's editing.
#include "console/engine/cplugin.h"

#include "console/engine/clibrarybase.h"
#include "console/engine/cmixermemory.h"
#include "utilities/bigendian.h"

#include <cstring>
#include <new>

using namespace NS_Engine;

// Allocations do not throw; only the clipboard is zero-filled here, because InitWorkBuf zeroes the
// records.
CPlugin::CPlugin(CMixerMemory *mixer)
    : m_mixer(mixer)
    , m_data(new (std::nothrow) std::uint8_t[std::size_t(kSlots) * kScenes * kRecordSize])
    , m_clipboard(new (std::nothrow) std::uint8_t[std::size_t(kSlots) * kRecordSize]())
{
    // Releasing both when either allocation failed keeps HasStorage false as a whole, so no
    // operation ever runs with records but no clipboard, or the reverse.
    if (!HasStorage()) {
        m_data.reset();
        m_clipboard.reset();
    }
    InitWorkBuf();
}

CPlugin::~CPlugin() = default;

namespace {
// 4 slots x 501 scenes x 1272 bytes = 2,549,088 record bytes, plus a 4 x 1272 = 5,088-byte
// clipboard: an image is 2,554,176 bytes.
constexpr std::size_t kDataBytes = std::size_t(CPlugin::kSlots) * CPlugin::kScenes * CPlugin::kRecordSize;
constexpr std::size_t kClipboardBytes = std::size_t(CPlugin::kSlots) * CPlugin::kRecordSize;
} // namespace

std::vector<std::uint8_t> CPlugin::Image() const
{
    std::vector<std::uint8_t> image;
    if (!HasStorage())
        return image;
    image.reserve(kDataBytes + kClipboardBytes);
    image.insert(image.end(), m_data.get(), m_data.get() + kDataBytes);
    image.insert(image.end(), m_clipboard.get(), m_clipboard.get() + kClipboardBytes);
    return image;
}

// Without storage only the empty image, which is what Image returns then, is accepted. The size
// check comes before any copy, so a refused image changes nothing.
bool CPlugin::SetImage(const std::vector<std::uint8_t> &image)
{
    if (!HasStorage())
        return image.empty();
    if (image.size() != kDataBytes + kClipboardBytes)
        return false;
    std::memcpy(m_data.get(), image.data(), kDataBytes);
    std::memcpy(m_clipboard.get(), image.data() + kDataBytes, kClipboardBytes);
    return true;
}

// Zeroes every record, then writes the fixed header bytes and the default card name into storage
// index 0 of each slot only. The name is copied without its terminating NUL.
void CPlugin::InitWorkBuf()
{
    if (!HasStorage())
        return;
    std::memset(m_data.get(), 0, std::size_t(kSlots) * kScenes * kRecordSize);
    for (std::uint16_t s = 0; s < kSlots; ++s) {
        std::uint8_t *r = Record(0, s);
        r[0] = 0x11;
        r[1] = 4;
        NS_Utilities::setItem16(r + 2, 0x1000);
        std::memcpy(r + 4, kDefaultCardName, sizeof(kDefaultCardName) - 1);
        NS_Utilities::setItem16(r + 20, 1);
        r[22] = 0;
    }
}

// Goes through the scene store's sort table. Without a mixer or scene store the scene number is
// used as it is, and so it is when the table gives kScenes or more: scene 7 mapped to 12 uses
// index 12, mapped to 600 uses 7.
std::uint16_t CPlugin::StorageIndex(std::uint16_t scene) const
{
    CLibraryBase **libs = m_mixer ? m_mixer->GetLibraries() : nullptr;
    const std::uint16_t index = libs && libs[0] ? libs[0]->GetIndSortTableData(scene) : scene;
    return index < kScenes ? index : scene;
}

// Slot-major layout, so slot 1, index 2 starts at (1 x 501 + 2) x 1272 = 639,816. There is no
// range check; callers check scene and slot first.
std::uint8_t *CPlugin::Record(std::uint16_t index, std::uint16_t slot) const
{
    return m_data.get() + (std::size_t(slot) * kScenes + index) * kRecordSize;
}

const std::uint8_t *CPlugin::GetClipboard(std::uint16_t slot) const
{
    return slot < kSlots && HasStorage() ? m_clipboard.get() + std::size_t(slot) * kRecordSize : nullptr;
}

// Refusals come in this order: no storage, scene 0, range or null data, protection. Protection is
// asked of the scene number, not its storage index, and force skips it.
std::int32_t CPlugin::SetData(std::uint16_t scene, std::uint16_t slot, const void *data, bool force)
{
    if (!HasStorage())
        return kNotAvailable;
    if (scene == 0)
        return -5;
    if (scene >= kScenes || slot >= kSlots || !data)
        return kOutOfRange;
    CLibraryBase **libs = m_mixer ? m_mixer->GetLibraries() : nullptr;
    if (!force && libs && libs[0] && libs[0]->GetProtect(scene))
        return -11;
    std::memcpy(Record(StorageIndex(scene), slot), data, kRecordSize);
    return kDone;
}

// Only exactly kRecordSize bytes pass; the size is checked before storage or range.
std::int32_t CPlugin::SetData(std::uint16_t scene, std::uint16_t slot, const void *data, std::uint32_t size,
                             bool force)
{
    if (size != kRecordSize)
        return NS_Collection::kWrongSize;
    return SetData(scene, slot, data, force);
}

// Larger buffers are accepted; only kRecordSize bytes are written into them.
std::int32_t CPlugin::GetData(std::uint16_t scene, std::uint16_t slot, void *out, std::uint32_t size) const
{
    if (size < kRecordSize)
        return kBufferTooSmall;
    return GetData(scene, slot, out);
}

std::int32_t CPlugin::GetData(std::uint16_t scene, std::uint16_t slot, void *out) const
{
    if (!HasStorage())
        return kNotAvailable;
    if (scene >= kScenes || slot >= kSlots || !out)
        return kOutOfRange;
    std::memcpy(out, Record(StorageIndex(scene), slot), kRecordSize);
    return kDone;
}

// There is no protection check here, and unlike SetData, scene 0 is allowed, as it is in GetData.
std::int32_t CPlugin::Clear(std::uint16_t scene, std::uint16_t slot)
{
    if (!HasStorage())
        return kNotAvailable;
    if (scene >= kScenes || slot >= kSlots)
        return kOutOfRange;
    std::memset(Record(StorageIndex(scene), slot), 0, kRecordSize);
    return kDone;
}

std::int32_t CPlugin::EditCopy(std::uint16_t scene)
{
    if (!HasStorage())
        return kNotAvailable;
    if (scene >= kScenes)
        return kOutOfRange;
    const std::uint16_t index = StorageIndex(scene);
    for (std::uint16_t s = 0; s < kSlots; ++s)
        std::memcpy(m_clipboard.get() + std::size_t(s) * kRecordSize, Record(index, s), kRecordSize);
    return kDone;
}

// The records go to the clipboard before they are zeroed, so EditPaste or EditUndo kinds 1 and 2
// can put them back.
std::int32_t CPlugin::EditClear(std::uint16_t scene)
{
    if (!HasStorage())
        return kNotAvailable;
    if (scene >= kScenes)
        return kOutOfRange;
    const std::uint16_t index = StorageIndex(scene);
    for (std::uint16_t s = 0; s < kSlots; ++s) {
        std::memcpy(m_clipboard.get() + std::size_t(s) * kRecordSize, Record(index, s), kRecordSize);
        std::memset(Record(index, s), 0, kRecordSize);
    }
    return kDone;
}

std::int32_t CPlugin::EditCut(std::uint16_t scene)
{
    if (!HasStorage())
        return kNotAvailable;
    if (scene >= kScenes)
        return kOutOfRange;
    // `scene` is only range-checked: the records taken are always those under scene number 500.
    const std::uint16_t index = StorageIndex(kScenes - 1);
    for (std::uint16_t s = 0; s < kSlots; ++s) {
        std::memcpy(m_clipboard.get() + std::size_t(s) * kRecordSize, Record(index, s), kRecordSize);
        std::memset(Record(index, s), 0, kRecordSize);
    }
    return kDone;
}

std::int32_t CPlugin::EditInsert(std::uint16_t scene)
{
    return EditPaste(scene);
}

std::int32_t CPlugin::EditPaste(std::uint16_t scene)
{
    if (!HasStorage())
        return kNotAvailable;
    if (scene >= kScenes)
        return kOutOfRange;
    // The clipboard stays as it is, so it can be pasted into several scenes.
    const std::uint16_t index = StorageIndex(scene);
    for (std::uint16_t s = 0; s < kSlots; ++s)
        std::memcpy(Record(index, s), m_clipboard.get() + std::size_t(s) * kRecordSize, kRecordSize);
    return kDone;
}

std::int32_t CPlugin::EditUndo(std::uint16_t scene, std::uint32_t kind)
{
    if (!HasStorage())
        return kNotAvailable;
    if (scene >= kScenes)
        return kOutOfRange;
    const std::uint16_t index = StorageIndex(scene);
    // Kinds 1 and 2 write the clipboard back, kind 3 repeats EditCut, and kind 4 zeroes the
    // scene's records. Any other kind answers kOutOfRange and changes nothing.
    switch (kind) {
    case 1:
    case 2:
        for (std::uint16_t s = 0; s < kSlots; ++s)
            std::memcpy(Record(index, s), m_clipboard.get() + std::size_t(s) * kRecordSize, kRecordSize);
        return kDone;
    case 3:
        return EditCut(scene);
    case 4:
        for (std::uint16_t s = 0; s < kSlots; ++s)
            std::memset(Record(index, s), 0, kRecordSize);
        return kDone;
    default:
        return kOutOfRange;
    }
}
