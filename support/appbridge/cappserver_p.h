// State shared by CAppServer and CApplication inside the bridge library.
#pragma once

#include <atomic>
#include <cstdint>

class THostEventLoop;

namespace NS_AppBridge {

// 0 running, 1 quit requested, 2 quitting.
extern std::atomic<std::int32_t> g_quitCounter;
// The host loop that pumps an application the bridge created; null when none was lent.
extern THostEventLoop *g_hostLoop;

void createPluginApplication();
void release_marshalling_object();

} // namespace NS_AppBridge
