// A program that uses the transport's JACK ports while its server goes away and comes back: the subject of the server-gone tests.
//
// kalo_test_jackgone send <messages>
//   Watches the ports (as the editor does), opens an output port of its own and queues
//   <messages> SysEx messages of 6,144 bytes on it; prints "queued". Then, once the line "gone"
//   comes on its standard input (its server was stopped), flushes with a wait of 1,000 ms, waits
//   until the watcher finds no server, writes "flushed" to standard error (libjack writes its
//   complaints there: what comes before belongs to this stretch) and prints "flush <result>
//   <lastError()>". Then, when the line "back" comes (a server of the same name runs again), waits
//   until the watcher finds it, opens the port again, sends one message and prints "again <flush
//   result>"; when the line "end" comes, it ends.
// kalo_test_jackgone churn
//   On three threads, over and over: opens an input port of its own and an output port connected
//   to it, sends through them, and closes both; prints "opened" for each pair that opened (none
//   while no server answers: then it tries again every 50 ms). Ends once its standard input ends,
//   printing "end".
// Exits 0, or 1 with the reason on standard error.
#include "transport/tmidiinputport.h"
#include "transport/tmidioutputport.h"
#include "transport/tmidiportwatcher.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

std::string readLine()
{
    std::string line;
    return std::getline(std::cin, line) ? line : std::string();
}

int fail(const char *why)
{
    std::fprintf(stderr, "kalo_test_jackgone: %s\n", why);
    return 1;
}

QByteArray sysEx(qsizetype length)
{
    QByteArray message(length, char(0x55));
    message[0] = char(0xF0);
    message[length - 1] = char(0xF7);
    return message;
}

int send(int messages)
{
    TMIDIPortWatcher watcher(TMIDIApi::Jack, 20000);
    TMIDIOutputPort port(TMIDIApi::Jack);
    if (!watcher.isAvailable() || FAILED(port.openVirtual(QStringLiteral("out"))))
        return fail("no JACK server answers");
    const QByteArray message = sysEx(TMIDIOutputPort::kMaxEventBytes);
    for (int i = 0; i < messages; ++i)
        if (port.send(message) != S_OK)
            return fail("the port took no more");
    std::printf("queued\n");
    std::fflush(stdout);

    if (readLine() != "gone")
        return fail("expected \"gone\"");
    const HRes flushed = port.flush(1000);
    if (!waitUntil([&] { return !watcher.isAvailable(); }, 10000))
        return fail("the watcher still finds a server");
    std::fprintf(stderr, "flushed\n");
    std::printf("flush %d %s\n", int(flushed), qPrintable(port.lastError()));
    std::fflush(stdout);

    const std::string next = readLine();
    if (next == "end")
        return 0;
    if (next != "back")
        return fail("expected \"back\" or \"end\"");
    if (!waitUntil([&] { return watcher.isAvailable(); }, 30000))
        return fail("the watcher does not find the server again");
    if (FAILED(port.openVirtual(QStringLiteral("out"))) || port.send(message) != S_OK)
        return fail("no port on the server that came back");
    std::printf("again %d\n", int(port.flush(5000)));
    std::fflush(stdout);
    return 0;
}

int churn()
{
    std::atomic<bool> stop{false};
    std::mutex printLock;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            const QByteArray message = sysEx(100 + 1000 * t);
            while (!stop.load()) {
                TMIDIInputPort in(TMIDIApi::Jack);
                TMIDIOutputPort out(TMIDIApi::Jack, QStringLiteral("out%1").arg(t));
                in.setHandler([](const QByteArray &) {});
                if (in.openVirtual(QStringLiteral("in%1").arg(t)) != S_OK
                    || out.open(TMIDIPortList::identity(TMIDIApi::Jack, TMIDIDirection::Output, in.portName())) != S_OK) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    continue;
                }
                {
                    std::lock_guard<std::mutex> guard(printLock);
                    std::printf("opened\n");
                    std::fflush(stdout);
                }
                for (int i = 0; i < 20; ++i)
                    out.send(message);
                out.flush(200);
            }
        });
    }
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    stop.store(true);
    for (std::thread &thread : threads)
        thread.join();
    std::printf("end\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("send") && args[2].toInt() > 0)
        return send(args[2].toInt());
    if (args.size() == 2 && args[1] == QLatin1String("churn"))
        return churn();
    return fail("usage: kalo_test_jackgone send <messages> | churn");
}
