// The plug-in card store: per scene and card slot one opaque card record, with a clipboard that follows the scene list's editing.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

#include <QtCore/qglobal.h>
#include <cstdint>
#include <memory>
#include <vector>

// One per mixer memory, created after CMixerMemory::Initialize and kept for the mixer's life.
// A scene's records are found through the scene store's sort table in its state at the time of
// the call. No lock: callers hold the console memory API's lock. Results: 0 done, -1 scene or slot
// out of range, -3 no storage (its allocation failed when the store was made), -5 scene 0, -6 a
// card record from outside that is not kRecordSize bytes, -11 scene protected, -16 a caller's
// buffer too small. Never throws.
class KALO_CONSOLE_EXPORT CPlugin
{
    Q_DISABLE_COPY(CPlugin)

public:
    static constexpr std::uint16_t kSlots = 4;
    static constexpr std::uint16_t kScenes = 501;
    static constexpr std::uint32_t kRecordSize = 1272;
    // The card a factory-fresh console expects in every slot.
    static constexpr const char kDefaultCardName[] = "KA-AIO8";

    explicit CPlugin(CMixerMemory *mixer);
    virtual ~CPlugin();

    virtual void InitWorkBuf();
    // `data` holds kRecordSize bytes (engine records); outside bytes take the sized form.
    virtual std::int32_t SetData(std::uint16_t scene, std::uint16_t slot, const void *data, bool force);
    std::int32_t SetData(std::uint16_t scene, std::uint16_t slot, const void *data, std::uint32_t size, bool force);
    virtual std::int32_t GetData(std::uint16_t scene, std::uint16_t slot, void *out) const;
    std::int32_t GetData(std::uint16_t scene, std::uint16_t slot, void *out, std::uint32_t size) const;
    virtual std::int32_t Clear(std::uint16_t scene, std::uint16_t slot);
    virtual std::int32_t EditCopy(std::uint16_t scene);
    // Runs after the scene store's own cut: takes the records now listed under the last scene
    // number, where the cut scene's storage went.
    virtual std::int32_t EditCut(std::uint16_t scene);
    virtual std::int32_t EditClear(std::uint16_t scene);
    virtual std::int32_t EditInsert(std::uint16_t scene);
    virtual std::int32_t EditPaste(std::uint16_t scene);
    virtual std::int32_t EditUndo(std::uint16_t scene, std::uint32_t kind);

    // False when the store's storage could not be allocated; every operation then answers -3.
    bool HasStorage() const { return m_data && m_clipboard; }
    // Null out of range and without storage.
    const std::uint8_t *GetClipboard(std::uint16_t slot) const;
    // The store's bytes (every card record, then the clipboard), empty without storage; SetImage
    // puts such bytes back and is false (nothing changed) for bytes of another size.
    std::vector<std::uint8_t> Image() const;
    bool SetImage(const std::vector<std::uint8_t> &image);

private:
    std::uint16_t StorageIndex(std::uint16_t scene) const;
    std::uint8_t *Record(std::uint16_t index, std::uint16_t slot) const;

    CMixerMemory *m_mixer;
    std::unique_ptr<std::uint8_t[]> m_data;      // kSlots x kScenes x kRecordSize
    std::unique_ptr<std::uint8_t[]> m_clipboard; // kSlots x kRecordSize
};
