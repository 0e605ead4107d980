// Scene recall protection: recall-safe tests, deliver masks, the scene pre-recall and the deliver filters.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

#include <cstdint>

// All of these run inside a library recall on the caller's thread under the console memory API's
// lock. A set deliver-mask bit keeps the current value of that parameter through the delivery.
namespace NS_Procs {

// 1 when a recall may write channel ch of the group (setup and scene recall-safe elements), 0 when
// it is protected. groupMask names the group's bit of kRecallSafeMode.
KALO_CONSOLE_EXPORT std::int32_t CheckRecallSafe(CElement **elements, std::uint32_t ch, std::uint32_t setupElement,
                                                 std::uint32_t sceneElement, bool useGroups, std::uint32_t groupMask);
// 1 deliver, 0 protected: the recall-safe test of one element's channel.
KALO_CONSOLE_EXPORT std::int32_t SceneDeliverFilterForElement(CElement **elements, std::uint32_t element,
                                                              std::uint32_t ch, std::uint32_t flags);
// Builds the masks of the ten mask groups; clears them again.
KALO_CONSOLE_EXPORT void SetDeliverMaskAll(CElement **elements);
KALO_CONSOLE_EXPORT void ClearDeliverMaskAll(CElement **elements);
// Keeps pairs consistent after the masks are built; reads scene values of the entry in rec.
KALO_CONSOLE_EXPORT void AdjustDeliverMask(CElement **elements, std::uint32_t mask, const LibParamRec *rec);

KALO_CONSOLE_EXPORT void ScenePreRecallProc(CElement **elements, LibParamRec *rec, std::uint32_t mask, bool undo,
                                            bool fromRecall);

KALO_CONSOLE_EXPORT void ScenePostRecallProc(CElement **elements, LibParamRec *rec, std::uint32_t mask, bool undo,
                                             bool fromRecall);
KALO_CONSOLE_EXPORT void ScenePostStoreProc(CElement **elements, LibParamRec *rec, std::uint32_t mask);
// The fader position of a level (hundredths of a dB): the position holding it exactly, else the
// highest one below it; 1023 above the table.
KALO_CONSOLE_EXPORT std::int32_t SerachFromFaderTable(const std::int16_t *table, std::int32_t level);
// The audible state of every channel written to the active-on backups; the on switches themselves
// while preview is on.
KALO_CONSOLE_EXPORT void SetActiveOnRecalled(CElement **elements, std::uint32_t mask);

KALO_CONSOLE_EXPORT bool SceneDeliverFilter(CElement **elements, std::uint32_t element, std::uint32_t param,
                                            std::uint32_t channel, std::uint32_t mode);
KALO_CONSOLE_EXPORT bool InChannelDeliverFilter(CElement **, std::uint32_t element, std::uint32_t, std::uint32_t,
                                                std::uint32_t);
KALO_CONSOLE_EXPORT bool MixChannelDeliverFilter(CElement **, std::uint32_t element, std::uint32_t, std::uint32_t,
                                                 std::uint32_t);
KALO_CONSOLE_EXPORT bool MatrixChannelDeliverFilter(CElement **, std::uint32_t element, std::uint32_t, std::uint32_t,
                                                    std::uint32_t);
KALO_CONSOLE_EXPORT bool StereoChannelDeliverFilter(CElement **, std::uint32_t element, std::uint32_t, std::uint32_t,
                                                    std::uint32_t);
KALO_CONSOLE_EXPORT bool HADeliverFilter(CElement **elements, std::uint32_t element, std::uint32_t param,
                                         std::uint32_t channel, std::uint32_t mode);

} // namespace NS_Procs
