// The shell's exported entry points: the plug-in factory functions and the framework use.
#pragma once

#include "shell/genericeditor_global.h"
#include "utilities/hguid.h"

class IUnknown;

extern "C" {

// The object the host asks for by type: IMPInitialise (0958ECA1-…) gives a new component,
// IPropertyPage (B196B28D-…) a new page, each with one use; any other type (or null) gives
// null. `allocator` is ignored. GUI thread only (both create Qt objects).
KALO_GENERICEDITOR_EXPORT IUnknown *MyFactoryFunction(void *allocator, const H_GUID *type);
// MyFactoryFunction(null, type).
KALO_GENERICEDITOR_EXPORT IUnknown *MacLoaderFactory(void *allocator, const H_GUID *type);

// Takes one use of the Qt application bridge (one per component and per page).
KALO_GENERICEDITOR_EXPORT void InitializeFramework();
// Gives one such use back. GUI thread for the last one.
KALO_GENERICEDITOR_EXPORT void TerminateFramework();

} // extern "C"

// The signature of the factory functions, for hosts that resolve them with dlsym.
using TShellFactoryFunction = IUnknown *(*)(void *, const H_GUID *);
