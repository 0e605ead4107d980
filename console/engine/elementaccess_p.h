// Element access and copy/paste notifications shared by the engine's channel copy, global paste, event list, name files and utilities.
#pragma once

#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/cstackedcallback.h"
#include "console/engine/enginetypes.h"

#include <cstdint>

namespace NS_EngineAccess {

// Memory area of the copy and paste buffers.
inline constexpr std::uint32_t kAreaBuffers = 0x08000000u;
// Events called directly (not queued) after a copy and after a paste.
inline constexpr std::uint32_t kEventCopy = 24;
inline constexpr std::uint32_t kEventPaste = 25;

// The mixer that element 0 belongs to; null without elements.
inline CMixerMemory *mixerOf(CElement **elements)
{
    return elements && elements[0] ? elements[0]->GetMixer() : nullptr;
}

// Element `n` of that mixer; null without elements, mixer or element `n`.
inline CElement *elementAt(CElement **elements, std::uint32_t n)
{
    CMixerMemory *mixer = mixerOf(elements);
    return mixer ? mixer->GetElement(n) : nullptr;
}

// A parameter value in the automatic state; 0 when the element is missing.
inline std::int32_t core(CElement **elements, std::uint32_t element, std::uint32_t channel, std::uint32_t param)
{
    CElement *e = elementAt(elements, element);
    return e ? e->GetIndParamCore(channel, param, kPreviewAutomatic) : 0;
}

// Calls the consumers in `mask` with `params` (its mixer word set to `mixer`) on the caller's
// thread, when the mixer's callbacks are enabled and installed.
inline void callCallbacks(CMixerMemory *mixer, std::uint32_t mask, CallbackParams params)
{
    if (!mixer->GetCallbackEnable() || !mixer->GetCallbacks())
        return;
    params.mixer = mixer;
    mixer->GetCallbacks()->CallCallbacks(mask, params);
}

} // namespace NS_EngineAccess
