// Free functions of the engine: fills, checksums, channel numbering and names, error texts, patch counts, audibility, head-amp lookup.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

#include <cstdint>

// None of these takes a lock; callers of the element-array functions hold the console memory
// API's lock. `elements` is the mixer's element array (element 0 leads to the mixer, so that
// element numbers are checked against the real count).

// Multi-byte items are written and read big-endian, as everywhere in the memory image.
KALO_CONSOLE_EXPORT void mem_Fill16(void *buf, std::uint32_t bytes, std::uint16_t value);
KALO_CONSOLE_EXPORT void mem_Fill32(void *buf, std::uint32_t bytes, std::uint32_t value);
// Swaps the contents of two non-overlapping ranges.
KALO_CONSOLE_EXPORT void mem_Exchange(void *a, void *b, std::uint32_t bytes);
KALO_CONSOLE_EXPORT std::uint16_t mem_EndianSwap16(std::uint16_t v);
KALO_CONSOLE_EXPORT std::uint32_t mem_EndianSwap32(std::uint32_t v);
// Complement of the sum of all units but the last (big-endian units); 0xFFFF / 0xFFFFFFFF when
// the buffer holds one unit or less.
KALO_CONSOLE_EXPORT std::uint16_t mem_CalcCheckSum(const void *buf, std::uint32_t bytes);
KALO_CONSOLE_EXPORT std::uint32_t mem_CalcCheckSumLong(const void *buf, std::uint32_t bytes);
KALO_CONSOLE_EXPORT std::int32_t mem_GetSendDestNumber(std::uint32_t, std::uint32_t);
KALO_CONSOLE_EXPORT std::int32_t mem_IsSendOnParam(std::uint32_t, std::uint32_t);

using LcdPopupCancelProc = signed char (*)();
KALO_CONSOLE_EXPORT void mem_SetLcdPopupCancelProc(LcdPopupCancelProc proc);
KALO_CONSOLE_EXPORT void mem_LcdPopupCancel();

// Combined channel index 0-99 → module (0 inputs, 1 mixes, 2 matrices, 3 stereo) and channel; -1 above 99.
KALO_CONSOLE_EXPORT std::int32_t mem_GetModuleCh(std::uint32_t index, std::uint16_t *module, std::uint16_t *channel);
// Four characters of a combined index 0-110 into `text` (5 bytes with the terminator); -1 from 111.
KALO_CONSOLE_EXPORT std::int32_t mem_GetChannelName(std::uint32_t index, char *text, bool upper, bool terminate);
// The name shown for a combined index 0-107 by the display mode of the preferences: four
// characters packed first-character-highest into `name`, and the parameter it came from.
KALO_CONSOLE_EXPORT std::int32_t mem_GetChannelDisplayName(CElement **elements, std::uint32_t index,
                                                           std::uint32_t *name, ElemParamRec *source);
// The "MEM:" text of an engine result code (22 bytes of room); empty for other codes.
KALO_CONSOLE_EXPORT void mem_GetErrorString(std::int16_t code, char *text);

using PatchConverter = std::int32_t (*)(std::int32_t);
// The converters of output-source numberings (TBL16 and TBL18 into TBL17). Set by the owner of the
// parameter procedures; without them values are compared unconverted.
KALO_CONSOLE_EXPORT void mem_SetPatchConverters(PatchConverter tbl16To17, PatchConverter tbl18To17);
// Number of patch points holding `number` on the input or the output side.
KALO_CONSOLE_EXPORT std::int32_t mem_GetPatchAssignNum(CElement **elements, bool output, std::int32_t number);
// 1 when the channel of the on-element (36, 59, 78, 92) is heard, else 0.
KALO_CONSOLE_EXPORT std::int32_t mem_GetActiveOn(CElement **elements, std::uint32_t onElement, std::uint32_t ch);

// The head-amp settings behind an input patch value.
struct XR412Params
{
    std::uint16_t unit;
    std::uint16_t input;
    std::uint16_t gain;
    std::uint8_t type;
    std::uint8_t hpfFreq;
    std::uint32_t hpfOn;
    std::uint32_t phantom;
};
KALO_CONSOLE_EXPORT void mem_FindXR412FromInpatch(CElement **elements, std::int32_t patch, XR412Params *params,
                                                  bool *found);
// Copies the scene's recall-safe selection into the setup's; 1 when copied, 0 when the scene's
// recall-safe mode is not 0.
KALO_CONSOLE_EXPORT std::int32_t mem_CopySelectiveToSafe(CElement **elements);

// The library's debug print: prints nothing.
KALO_CONSOLE_EXPORT void COMPRINTF(const char *format, ...);
