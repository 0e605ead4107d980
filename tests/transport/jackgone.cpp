// A program that sends over the transport's JACK output port while its server goes away and comes back: the subject of the server-gone tests.
//
// kalo_test_jackgone <messages>
// Watches the ports (as the editor does), opens an output port of its own and queues <messages>
// SysEx messages of 6,144 bytes on it; prints "queued". Then, once the line "gone" comes on its
// standard input (its server was stopped), flushes with a wait of 1,000 ms, waits until the
// watcher finds no server, writes "flushed" to standard error (libjack writes its complaints
// there: what comes before belongs to this stretch) and prints "flush <result> <lastError()>".
// Then, once the line "back" comes (a server of the same name runs again), waits until the watcher
// finds it, opens the port again, sends one message and prints "again <flush result>".
// Exits 0, or 1 with the reason on standard error.
#include "transport/tmidioutputport.h"
#include "transport/tmidiportwatcher.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>

namespace {

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop; // the watcher hears of the server through queued calls
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool readLine(const char *expected)
{
    std::string line;
    return std::getline(std::cin, line) && line == expected;
}

int fail(const char *why)
{
    std::fprintf(stderr, "kalo_test_jackgone: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int messages = argc == 2 ? std::atoi(argv[1]) : 0;
    if (messages <= 0)
        return fail("usage: kalo_test_jackgone <messages>");
    TMIDIPortWatcher watcher(TMIDIApi::Jack, 20000);
    TMIDIOutputPort port(TMIDIApi::Jack);
    if (!watcher.isAvailable() || FAILED(port.openVirtual(QStringLiteral("out"))))
        return fail("no JACK server answers");
    QByteArray message(TMIDIOutputPort::kMaxEventBytes, char(0x55));
    message[0] = char(0xF0);
    message[message.size() - 1] = char(0xF7);
    for (int i = 0; i < messages; ++i)
        if (port.send(message) != S_OK)
            return fail("the port took no more");
    std::printf("queued\n");
    std::fflush(stdout);

    if (!readLine("gone"))
        return fail("expected \"gone\"");
    const HRes flushed = port.flush(1000);
    if (!waitUntil([&] { return !watcher.isAvailable(); }, 10000))
        return fail("the watcher still finds a server");
    std::fprintf(stderr, "flushed\n");
    std::printf("flush %d %s\n", int(flushed), qPrintable(port.lastError()));
    std::fflush(stdout);

    if (!readLine("back"))
        return fail("expected \"back\"");
    if (!waitUntil([&] { return watcher.isAvailable(); }, 30000))
        return fail("the watcher does not find the server again");
    if (FAILED(port.openVirtual(QStringLiteral("out"))) || port.send(message) != S_OK)
        return fail("no port on the server that came back");
    std::printf("again %d\n", int(port.flush(5000)));
    std::fflush(stdout);
    return 0;
}
