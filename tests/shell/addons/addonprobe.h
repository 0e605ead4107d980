// The test add-ons' diary: each records what happened to it ("alpha:initialize"), the tests read it back.
#pragma once

#include <QtCore/QStringList>

#if defined(KALO_TEST_ADDONPROBE_LIBRARY)
#define KALO_ADDONPROBE_EXPORT __attribute__((visibility("default")))
#else
#define KALO_ADDONPROBE_EXPORT
#endif

// Events: load and unload (the module's static lifetime), factory, initialize, uievent,
// release (the add-on object's last use). Safe from any thread.
extern "C" KALO_ADDONPROBE_EXPORT void kaloProbeRecord(const char *name, const char *event);

namespace addonprobe {
KALO_ADDONPROBE_EXPORT QStringList events();
// The events of one add-on, without its name ("load", "factory", …).
KALO_ADDONPROBE_EXPORT QStringList eventsOf(const QString &name);
KALO_ADDONPROBE_EXPORT void clear();
} // namespace addonprobe
