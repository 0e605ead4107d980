// A program that opens the transport's JACK client, watches the ports and ends at once: the subject of the exit tests.
//
// kalo_test_jackexit <client name> [hold]
// Names the process's JACK client (an empty name leaves it to the transport: KALO_JACK_CLIENT_NAME,
// else the program's), opens an output port of its own, waits for the port watcher's first reading
// and returns from main, so that the client is closed at exit while the watcher may be told of
// ports that come and go. With "hold" it first prints "port <full name of its port>" and waits
// until its standard input ends. Exits 0, or 1 when no JACK server answers.
#include "transport/tmidioutputport.h"
#include "transport/tmidiportlist.h"
#include "transport/tmidiportwatcher.h"

#include <QtCore/QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool hold = argc == 3 && QByteArray(argv[2]) == "hold";
    if (argc != 2 && !hold) {
        std::fprintf(stderr, "usage: %s <client name> [hold]\n", argv[0]);
        return 1;
    }
    TMIDIPortList::setJackClientName(QString::fromLocal8Bit(argv[1]));
    TMIDIPortWatcher watcher(TMIDIApi::Jack, 20000); // a server busy with other clients answers late
    TMIDIOutputPort port(TMIDIApi::Jack);
    if (!watcher.isAvailable() || FAILED(port.openVirtual(QStringLiteral("out")))) {
        std::fprintf(stderr, "no JACK server answers\n");
        return 1;
    }
    if (hold) {
        std::printf("port %s\n", port.portName().toUtf8().constData());
        std::fflush(stdout);
        while (std::fgetc(stdin) != EOF) {
        }
    }
    return 0;
}
