// A JACK server of a test's own that ends with the test however the test ends, and leaves JACK's registry of servers when it does.
//
// kalo_test_privatejackd <jackd> <argument> ...
// Starts the server (<jackd> with the arguments) as its child, its output going to this program's
// standard error, and prints "jackd <pid>" once it runs. When the test that started it ends
// (killed outright too: the kernel tells this program with SIGTERM), or this program gets SIGTERM,
// SIGINT or SIGHUP, it lets the server go on (the test may have stopped it with SIGSTOP, and a
// stopped server never acts on a signal) and stops it with SIGTERM; one that has not ended 10 s
// later is killed. A server that ends so in order gives its place in JACK's registry of servers
// (eight per machine) back. One that does not (killed, or fallen over while its clients die around
// it) keeps the place until a server of its name starts again: the same server is then started
// once more and, once it answers (it then holds the place), stopped in order, giving the place back.
// Killed outright itself, this program takes the server with it (SIGKILL). Exits with the first
// server's status (128 + the signal when a signal ended it), 1 when it could not start the server.
#include <sys/prctl.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

namespace {

int exitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts the server (`argv` as given to this program) with the signals this program waits for
// unblocked. Returns its id, or -1.
pid_t startServer(char **argv, const sigset_t &watched)
{
    const pid_t self = getpid();
    const pid_t server = fork();
    if (server != 0)
        return server;
    sigprocmask(SIG_UNBLOCK, &watched, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != self) // this program is already gone
        _exit(1);
    // The server writes where the test's errors go: this program's own output, a pipe to the test,
    // breaks when the test is killed, and a server writing to it then falls over on SIGPIPE.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    execv(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
}

// The server's name: what follows "-n" among its arguments (empty when none does).
const char *serverName(int argc, char **argv)
{
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-n") == 0)
            return argv[i + 1];
    return "";
}

// Whether the server `name` answers within 10 s: asked by the server's own jack_wait, so that a
// server started again has taken its place in the registry over before it is stopped.
bool answers(const char *name, const sigset_t &watched)
{
    const pid_t waiter = fork();
    if (waiter < 0)
        return false;
    if (waiter == 0) {
        sigprocmask(SIG_UNBLOCK, &watched, nullptr);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execlp("jack_wait", "jack_wait", "-s", name, "-w", "-t", "10", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(waiter, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether the server ended (and was reaped) within `seconds`; SIGCHLD is blocked.
bool waitForEnd(pid_t server, int seconds, int *status)
{
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += seconds;
    for (;;) {
        if (waitpid(server, status, WNOHANG) == server)
            return true;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec))
            return false;
        timespec left{deadline.tv_sec - now.tv_sec, deadline.tv_nsec - now.tv_nsec};
        if (left.tv_nsec < 0) {
            --left.tv_sec;
            left.tv_nsec += 1000000000L;
        }
        sigtimedwait(&child, nullptr, &left);
    }
}

// Stops the server (SIGTERM, SIGKILL when it has not ended after 10 s) and returns its status.
int stopServer(pid_t server)
{
    int status = 0;
    kill(server, SIGCONT);
    kill(server, SIGTERM);
    if (!waitForEnd(server, 10, &status)) {
        kill(server, SIGKILL);
        waitpid(server, &status, 0);
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <jackd> <argument> ...\n", argv[0]);
        return 1;
    }
    // Every signal this program acts on is taken by sigwait, never by a handler.
    sigset_t watched;
    sigemptyset(&watched);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaddset(&watched, signal);
    sigprocmask(SIG_BLOCK, &watched, nullptr);
    // The test's end closes the pipes this program and its server write to: a write then fails
    // instead of ending the writer before the server was stopped in order (the server keeps the
    // setting across exec).
    signal(SIGPIPE, SIG_IGN);
    const pid_t test = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != test)
        raise(SIGTERM); // the test ended before it could be watched: stays pending, acted on below

    const pid_t server = startServer(argv, watched);
    if (server < 0) {
        std::perror("fork");
        return 1;
    }
    std::printf("jackd %d\n", int(server));
    std::fflush(stdout);

    int status = 0;
    for (;;) {
        int signal = 0;
        if (sigwait(&watched, &signal) != 0)
            continue;
        if (signal != SIGCHLD)
            break;
        if (waitpid(server, &status, WNOHANG) == server)
            return exitCode(status); // the server ended by itself
    }
    status = stopServer(server);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "kalo_test_privatejackd: the server ended out of order (%s %d); started again to give "
                             "its place in the registry back\n",
                     WIFEXITED(status) ? "status" : "signal", WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        if (const pid_t again = startServer(argv, watched); again > 0) {
            answers(serverName(argc, argv), watched);
            stopServer(again);
        }
    }
    return exitCode(status);
}
