// quitOnTerminateSignals: SIGINT and SIGTERM end the host's event loop, so that it closes the editor and its ports in order.
#include "tquitonsignal.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

// Async-signal-safe: the signal's number as one byte into the pipe; the loop does the rest.
void onSignal(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

bool quitOnTerminateSignals(QCoreApplication *app, std::function<void()> answer)
{
    if (!app || g_signalPipe[0] >= 0)
        return false;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [answer = std::move(answer)] {
        char bytes[16];
        bool quit = false;
        for (ssize_t n = 0; (n = ::read(g_signalPipe[0], bytes, sizeof bytes)) > 0;)
            for (ssize_t i = 0; i < n; ++i) {
                if (bytes[i] != char(SIGUSR1))
                    quit = true;
                else if (answer)
                    answer();
            }
        // exit(), not quit(): on a windowing platform quit() first asks every window to close, and a
        // modified document's question would then hold the loop with nobody to answer it.
        if (quit)
            QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0
           && ::sigaction(SIGUSR1, &action, nullptr) == 0;
}
