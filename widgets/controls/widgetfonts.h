// The free fonts that stand in for the host's display fonts and for "Arial".
#pragma once

#include "widgets/widgets_global.h"

#include <QtCore/QStringList>

namespace NS_Widgets {

// The families the forms name, each with the free families (Debian packages fonts-dejavu-core,
// fonts-liberation2, fonts-symbola; installed by scripts/setup.sh) drawn in its place, first
// choice first. Symbola comes last everywhere: it holds the note symbols and "∞".
struct FontStandIn
{
    const char *formFamily;
    QStringList freeFamilies;
};
KALO_WIDGETS_EXPORT const QList<FontStandIn> &fontStandIns();

// Registers every stand-in with QFont::insertSubstitutions. Runs its work once per process;
// later calls do nothing. The widget library calls it by itself when it is loaded into a process
// that has an application (or when the application is created later); the shell and tests may
// call it earlier. GUI thread, or before the GUI thread draws anything.
KALO_WIDGETS_EXPORT void installFontStandIns();

// What a process calls once before it shows the library's controls: the font stand-ins. The
// library's image collection needs no call: it is registered when the library is loaded.
KALO_WIDGETS_EXPORT void initWidgetLibrary();

} // namespace NS_Widgets
