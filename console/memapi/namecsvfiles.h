// The console memory API's INameCSVFiles: the engine's name and patch CSV files over the memory API's parameter calls.
#pragma once

#include "console/console_global.h"

class IMemAPI;
class INameCSVFiles;

namespace NS_NameCSV {
// A new file object over `api` (whose use it holds until released), with one use; null for a null api.
KALO_CONSOLE_EXPORT INameCSVFiles *createNameCSVFiles(IMemAPI *api);
} // namespace NS_NameCSV
