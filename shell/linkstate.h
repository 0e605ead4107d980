// The console link as the user reads it: the one source of its state and text for the host's status bar and the editor's windows.
#pragma once

#include "shell/genericeditor_global.h"

#include <QtCore/QString>

#include <cstdint>

class CompIMPInitialise;

struct TLinkDescription
{
    std::int32_t state = 0; // an MPLinkState
    QString text;
};

// The link of the component's first port object: no port chosen, waiting for a first answer on
// the chosen ports, online, lost (once it was online), or switched off. Takes the component lock;
// any thread. A null component reads as no port chosen.
KALO_GENERICEDITOR_EXPORT TLinkDescription describeLink(CompIMPInitialise *component);
// The text of a state: "Console: no port chosen", "Console: waiting for the console on IN / OUT
// (no answer yet)" with the chosen ports' names, "Console: online", "Console: connection lost",
// "Console: switched off".
KALO_GENERICEDITOR_EXPORT QString linkStateText(std::int32_t state, const QString &input, const QString &output);
