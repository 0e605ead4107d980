// A program that opens the transport's JACK client, watches the ports and ends at once: the subject of the exit tests.
//
// kalo_test_jackexit <client name>
// Names the process's JACK client, opens an output port of its own, waits for the port watcher's
// first reading and returns from main, so that the client is closed at exit while the watcher
// may be told of ports that come and go. Exits 0, or 1 when no JACK server answers.
#include "transport/tmidioutputport.h"
#include "transport/tmidiportlist.h"
#include "transport/tmidiportwatcher.h"

#include <QtCore/QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <client name>\n", argv[0]);
        return 1;
    }
    TMIDIPortList::setJackClientName(QString::fromLocal8Bit(argv[1]));
    TMIDIPortWatcher watcher(TMIDIApi::Jack, 20000); // a server busy with other clients answers late
    TMIDIOutputPort port(TMIDIApi::Jack);
    if (!watcher.isAvailable() || FAILED(port.openVirtual(QStringLiteral("out")))) {
        std::fprintf(stderr, "no JACK server answers\n");
        return 1;
    }
    return 0;
}
