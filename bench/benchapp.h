// One Qt application and one use of the application bridge for a whole benchmark program.
#pragma once

#include "appbridge/cappserver.h"

#include <QtWidgets/QApplication>

// Made on the first call, offscreen unless QT_QPA_PLATFORM says otherwise; lives until the program ends.
inline void ensureApplication()
{
    static int argc = 1;
    static char arg0[] = "bench";
    static char *argv[] = {arg0, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    static CAppServer *server = CAppServer::Instance();
    (void)server;
}
