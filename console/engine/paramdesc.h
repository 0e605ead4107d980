// The console's memory map as the engine reads it: the element descriptor words and parameter descriptors.
#pragma once

#include "console/console_global.h"

#include <cstdint>

// One parameter descriptor: 20 bytes, shared by every parameter that names its index.
struct ParamDesc
{
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t defaultValue;
    std::uint8_t kind;           // 0x00 bit, 0x01 u8, 0x02 u16, 0x04 u32, 0x81 s8, 0x82 s16, 0x84 s32
    std::uint8_t exceptionProc;  // 0 none, 1..67 into gExceptionProcTable
    std::uint8_t minMaxProc;     // 0 none, 1..35 into gMinMaxProcTable
    std::uint8_t defaultProc;    // 0 none, 1..3 into gDefaultProcTable
    std::uint8_t getProc;        // 0 none, 1..11 into gGetProcTable
    std::uint8_t pairCopyKind;   // behaviour when a channel pair is made
    std::uint8_t pairResetKind;  // value written when a pair is made with reset
    std::uint8_t initialFill;    // 0 nothing, 1 minimum, 2 maximum, 3 default
};
static_assert(sizeof(ParamDesc) == 20);

// A run of channels whose parameter starts at another value than its descriptor's default: the
// constructor's initial fill, the built-in default records and the channel-aware default read
// (`CElement::GetIndParamDefault(ch, param)`) take `value` on channels firstChannel-lastChannel.
struct ChannelDefault
{
    std::uint16_t element;
    std::uint16_t param;
    std::uint16_t firstChannel;
    std::uint16_t lastChannel;
    std::int32_t value;
};

// Element descriptor words. Word 0 of gElementDesc is the number of descriptors; descriptors
// follow back to back, each 3 + parameter-count words:
//   word 0: memory kind (bits 31-27), play buffers (26), edit flags (25), preview buffers (24),
//           dirty consumers present (bits 12-0)
//   word 1: related-procedure index (31-16), channel count (15-0)
//   word 2: group count (31-16), parameter count (15-0)
//   word 3..: per parameter, its group (31-16) and its index into gParamDesc (15-0)
namespace NS_ElementDesc {
inline constexpr std::uint32_t kMemoryKindMask = 0xF8000000u;
inline constexpr std::uint32_t kPlayBuffer = 1u << 26;
inline constexpr std::uint32_t kEditFlags = 1u << 25;
inline constexpr std::uint32_t kPreview = 1u << 24;
inline constexpr std::uint32_t kDirtyConsumerMask = 0x1FFFu;
inline constexpr std::uint32_t kNoStorage = 0xF8000000u;
} // namespace NS_ElementDesc

// The console's built-in map: 379 element descriptors and 454 parameter descriptors.
extern KALO_CONSOLE_EXPORT const std::uint32_t gElementDesc[];
extern KALO_CONSOLE_EXPORT const ParamDesc gParamDesc[];
// The map's channel-range defaults, gChannelDefaultCount entries.
extern KALO_CONSOLE_EXPORT const ChannelDefault gChannelDefaults[];
extern KALO_CONSOLE_EXPORT const std::uint32_t gChannelDefaultCount;
