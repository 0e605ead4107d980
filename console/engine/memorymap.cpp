// The console's memory map: gElementDesc, gParamDesc and gChannelDefaults expanded from memorymap.def, and its names.
#include "console/engine/memorymap.h"
#include "console/engine/paramdesc.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

namespace Kind {
// Bit is 0; each other kind is its size in bytes (1, 2 or 4), with 0x80 added for the signed
// kinds, so S16 is 0x82.
inline constexpr std::uint8_t Bit = 0x00, U8 = 0x01, U16 = 0x02, U32 = 0x04, S8 = 0x81, S16 = 0x82, S32 = 0x84;
}

namespace Mem {
// The memoryKind column of memorymap.def names one of these, and gElementDesc reads it as
// Mem::memoryKind, so an element written as Scene gets kMemScene in its first word.
inline constexpr std::uint32_t Scene = NS_MemoryMap::kMemScene;
inline constexpr std::uint32_t InputPatch = NS_MemoryMap::kMemInputPatch;
inline constexpr std::uint32_t OutputPatch = NS_MemoryMap::kMemOutputPatch;
inline constexpr std::uint32_t HeadAmp = NS_MemoryMap::kMemHeadAmp;
inline constexpr std::uint32_t Setup = NS_MemoryMap::kMemSetup;
inline constexpr std::uint32_t Backup = NS_MemoryMap::kMemBackup;
inline constexpr std::uint32_t Engine = NS_MemoryMap::kMemEngine;
inline constexpr std::uint32_t NoStorage = NS_MemoryMap::kMemNoStorage;
} // namespace Mem

// Related procedure indices by name; None is 0.
enum RelatedProc : std::uint16_t {
    // An element with no related procedure is written None and stores 0; the procedures listed in
    // memorymap.def take their own indices, and kRelatedProcNames keeps slot 0 empty to match.
    None = 0,
#define MM_RELATED_PROC(index, name) name = index,
#include "console/engine/memorymap.def"
};

// Parameter descriptor indices by name.
enum Desc : std::uint16_t {
// Each name equals its index, and gParamDesc is built in the same listing order, so Desc::name is
// the position of that descriptor in gParamDesc once descriptorsInOrder holds.
#define MM_PARAM_DESC(index, name, ...) name = index,
#include "console/engine/memorymap.def"
};

// Values are written as they read in the map; a u32 bound above 0x7FFFFFFF keeps its bits.
constexpr std::int32_t i32(long long v)
{
    // Going through uint32_t keeps the bits of an unsigned bound, so 0xFFFFFFFF is stored as -1
    // and reads back as 0xFFFFFFFF when taken as u32.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// The first descriptor word: the memory kind in the top bits, the preview flag when preview is
// nonzero, and only the dirty bits that fall inside kDirtyConsumerMask.
constexpr std::uint32_t word0(std::uint32_t memoryKind, int preview, std::uint32_t dirty)
{
    return memoryKind | (preview ? NS_ElementDesc::kPreview : 0u) | (dirty & NS_ElementDesc::kDirtyConsumerMask);
}

constexpr std::array<std::uint16_t, NS_MemoryMap::kParamDescCount> kDescOrder = {
#define MM_PARAM_DESC(index, ...) index,
#include "console/engine/memorymap.def"
};

constexpr bool descriptorsInOrder()
{
    for (std::size_t i = 0; i < kDescOrder.size(); ++i)
        if (kDescOrder[i] != i)
            return false;
    return true;
}
// A gap or repeat in the descriptor numbering would make Desc values point at the wrong gParamDesc
// entries, so the build stops instead.
static_assert(descriptorsInOrder(), "memorymap.def: parameter descriptors must be numbered 0, 1, 2, ...");

// Per element: its parameter names, checked against the parameter count of its line.
#define MM_P(name, group, desc) #name
// Each element gets a nullptr-terminated list of its parameter names; the count column must equal
// the number of MM_P entries, or the size check fails by one or more.
#define MM_ELEMENT(number, name, memoryKind, preview, dirty, related, channels, groups, count, ...) \
    constexpr const char *kParams_##number[] = {__VA_ARGS__, nullptr};                           \
    static_assert(std::size(kParams_##number) == (count) + 1, "memorymap.def: parameter count of " #name);
#include "console/engine/memorymap.def"
#undef MM_P

struct ElementName
{
    int number;
    const char *name;
    const char *const *params;
};

// One entry per element in listing order, so elementsInOrder lets elementNumber, parameterIndex
// and elementName index this array by element number.
constexpr ElementName kElementNames[] = {
#define MM_ELEMENT(number, name, ...) {number, #name, kParams_##number},
#include "console/engine/memorymap.def"
};
static_assert(std::size(kElementNames) == NS_MemoryMap::kElementCount);

constexpr bool elementsInOrder()
{
    for (std::size_t i = 0; i < std::size(kElementNames); ++i)
        if (kElementNames[i].number != static_cast<int>(i))
            return false;
    return true;
}
static_assert(elementsInOrder(), "memorymap.def: elements must be listed 0, 1, 2, ... 378");

// Sized one past kRelatedProcCount so that related procedure index n sits at slot n, with slot 0
// left for None.
constexpr const char *kRelatedProcNames[NS_MemoryMap::kRelatedProcCount + 1] = {
    nullptr,
#define MM_RELATED_PROC(index, name) #name,
#include "console/engine/memorymap.def"
};

// A constexpr string equality test, so element and parameter names can be looked up while
// compiling; it stops at the first difference or at the end of a.
constexpr bool sameName(const char *a, const char *b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Element number of `name`, or -1.
constexpr int elementNumber(const char *name)
{
    for (const ElementName &e : kElementNames)
        if (sameName(e.name, name))
            return e.number;
    return -1;
}

// Parameter index of `param` in the element called `element`, or -1.
constexpr int parameterIndex(const char *element, const char *param)
{
    // Both lookups are linear scans, run only in constant expressions here, so their cost falls on
    // the build.
    const int number = elementNumber(element);
    if (number < 0)
        return -1;
    const char *const *names = kElementNames[number].params;
    for (int i = 0; names[i]; ++i)
        if (sameName(names[i], param))
            return i;
    return -1;
}

// Every channel default must name a parameter that exists in its element and a run whose first
// channel is not past its last; a misspelt name fails here instead of resolving to -1 below.
#define MM_CHANNEL_DEFAULT(element, param, first, last, value)                                            \
    static_assert(parameterIndex(#element, #param) >= 0, "memorymap.def: no parameter " #param " in " #element); \
    static_assert((first) <= (last), "memorymap.def: channel run of " #element "/" #param);
#include "console/engine/memorymap.def"

constexpr const char *kParamDescNames[] = {
#define MM_PARAM_DESC(index, name, ...) #name,
#include "console/engine/memorymap.def"
};

} // namespace

// Word 0 holds the element count; each element then adds its first word, related procedure (high
// half) with channel count (low half), group count with parameter count, and one word per
// parameter of group (high half) and descriptor index (low half).
const std::uint32_t gElementDesc[] = {
    NS_MemoryMap::kElementCount,
#define MM_P(name, group, desc) (static_cast<std::uint32_t>(group) << 16) | static_cast<std::uint32_t>(Desc::desc)
#define MM_ELEMENT(number, name, memoryKind, preview, dirty, related, channels, groups, count, ...)  \
    word0(Mem::memoryKind, preview, dirty),                                                         \
        (static_cast<std::uint32_t>(RelatedProc::related) << 16) | static_cast<std::uint32_t>(channels), \
        (static_cast<std::uint32_t>(groups) << 16) | static_cast<std::uint32_t>(count), __VA_ARGS__,
#include "console/engine/memorymap.def"
#undef MM_P
};

// Fields follow the ParamDesc order: minimum, maximum, default through i32, then the kind and the
// remaining columns as written in the map.
const ParamDesc gParamDesc[] = {
#define MM_PARAM_DESC(index, name, kind, minimum, maximum, defaultValue, exception, minMax, defaultProc, get, \
                      pairCopy, pairReset, fill)                                                             \
    {i32(minimum), i32(maximum), i32(defaultValue), Kind::kind, exception, minMax, defaultProc, get,           \
     pairCopy, pairReset, fill},
#include "console/engine/memorymap.def"
};
static_assert(sizeof(gParamDesc) / sizeof(gParamDesc[0]) == NS_MemoryMap::kParamDescCount);

// Element and parameter are resolved by name at compile time, after the checks above have ensured
// both lookups succeed.
const ChannelDefault gChannelDefaults[] = {
#define MM_CHANNEL_DEFAULT(element, param, first, last, value)                                        \
    {static_cast<std::uint16_t>(elementNumber(#element)), static_cast<std::uint16_t>(parameterIndex(#element, #param)), \
     first, last, value},
#include "console/engine/memorymap.def"
    // End marker: keeps the array well-formed when the map lists no run; not counted.
    {0xFFFF, 0xFFFF, 1, 0, 0},
};
// Leaves out the end marker, so it is the number of runs the map lists and may be 0.
const std::uint32_t gChannelDefaultCount = std::size(gChannelDefaults) - 1;

namespace NS_MemoryMap {

// Each name lookup returns nullptr out of range rather than reading past its table.
const char *elementName(int element)
{
    return element >= 0 && element < kElementCount ? kElementNames[element].name : nullptr;
}

const char *const *parameterNames(int element)
{
    return element >= 0 && element < kElementCount ? kElementNames[element].params : nullptr;
}

const char *relatedProcName(int index)
{
    // Index 0 is None and has no name, so the accepted range starts at 1.
    return index >= 1 && index <= kRelatedProcCount ? kRelatedProcNames[index] : nullptr;
}

const char *paramDescName(int index)
{
    return index >= 0 && index < kParamDescCount ? kParamDescNames[index] : nullptr;
}

} // namespace NS_MemoryMap
