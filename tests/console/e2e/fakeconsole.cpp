// A stand-in console in its own process: prints every SysEx it receives as a hex line and sends the hex lines it reads.
//
// Usage: kalo_fake_console <port-name-prefix>. It opens the ports "<prefix> in" (receives) and
// "<prefix> out" (sends) on JACK, prints "ready" and then, per received message, "rx <hex>" (the
// whole message, F0 … F7). Each line "tx <hex>" on its standard input is sent as it stands;
// "quit" or the end of input ends it.
#include "transport/tmidiinputport.h"
#include "transport/tmidioutputport.h"
#include "transport/tmidiportlist.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kalo_fake_console <port-name-prefix>\n");
        return 2;
    }
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    QMutex printLock;
    TMIDIInputPort input(TMIDIApi::Jack, prefix + QStringLiteral("-client-in"));
    input.setHandler([&printLock](const QByteArray &message) {
        QMutexLocker locker(&printLock);
        std::printf("rx %s\n", message.toHex().constData());
        std::fflush(stdout);
    });
    TMIDIOutputPort output(TMIDIApi::Jack, prefix + QStringLiteral("-client-out"));
    if (FAILED(input.openVirtual(prefix + QStringLiteral(" in")))
        || FAILED(output.openVirtual(prefix + QStringLiteral(" out")))) {
        std::fprintf(stderr, "cannot open ports: %s %s\n", qPrintable(input.lastError()),
                     qPrintable(output.lastError()));
        return 1;
    }
    {
        QMutexLocker locker(&printLock);
        std::printf("ready\n");
        std::fflush(stdout);
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "quit")
            break;
        if (line.rfind("tx ", 0) == 0) {
            output.send(QByteArray::fromHex(QByteArray::fromStdString(line.substr(3))));
            output.flush(5000);
        }
    }
    return 0;
}
