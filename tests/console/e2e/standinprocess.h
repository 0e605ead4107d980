// StandInProcess: the stand-in console as a child process, with pipes to its standard input, output and error.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QList>
#include <QtCore/QSocketNotifier>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <cerrno>
#include <memory>
#include <csignal>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// Started with posix_spawn, not QProcess. QProcess starts its child through clone() with the
// child running in this process's memory until it executes the program; the thread sanitizer
// takes every clone() for a fork and runs its child-side fork bookkeeping there too, on the
// starting thread's own state, which is then left ignoring that thread's lock, unlock and wait
// calls for good: every later hand-over from that thread under a std::mutex is reported as a race.
// posix_spawn's child runs nothing the sanitizer intercepts.
//
// Thread: the thread that starts it, only (it needs that thread's event loop). Its output is taken
// whenever that loop runs, as well as in write and waitForFinished, so a child never stalls on a
// full pipe while this thread waits for it; reads never wait.
class StandInProcess
{
public:
    StandInProcess() = default;
    // Kills a child still running and collects it.
    ~StandInProcess()
    {
        kill();
        closeAll();
    }

    // False when the pipes or the process could not be made (the reason in readAllStandardError).
    bool start(const QString &program, const QStringList &arguments)
    {
        if (m_pid > 0)
            return false;
        std::signal(SIGPIPE, SIG_IGN); // a write to a child that ended fails instead of killing us
        std::array<int, 2> in{-1, -1}, out{-1, -1}, err{-1, -1};
        if (pipe2(in.data(), O_CLOEXEC) != 0 || pipe2(out.data(), O_CLOEXEC) != 0
            || pipe2(err.data(), O_CLOEXEC) != 0) {
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
                if (fd >= 0)
                    ::close(fd);
            m_error += "pipe failed\n";
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        const QByteArray path = program.toLocal8Bit();
        QList<QByteArray> words{path};
        for (const QString &argument : arguments)
            words << argument.toLocal8Bit();
        std::vector<char *> argv;
        for (QByteArray &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int result = posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        for (int fd : {in[0], out[1], err[1]})
            ::close(fd);
        if (result != 0) {
            for (int fd : {in[1], out[0], err[0]})
                ::close(fd);
            m_error += "posix_spawn failed: " + QByteArray::number(result) + '\n';
            return false;
        }
        m_pid = pid;
        m_exited = false;
        m_stdin = in[1];
        m_stdout = out[0];
        m_stderr = err[0];
        for (int fd : {m_stdin, m_stdout, m_stderr})
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        for (auto [fd, into, notifier] : {std::tuple{m_stdout, &m_output, &m_outputNotifier},
                                           std::tuple{m_stderr, &m_error, &m_errorNotifier}}) {
            *notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            QSocketNotifier *n = notifier->get();
            QObject::connect(n, &QSocketNotifier::activated, n, [fd = fd, into = into, n] {
                if (!drain(fd, *into))
                    n->setEnabled(false); // the end of output: it would fire for ever
            });
        }
        m_pidfd = int(::syscall(SYS_pidfd_open, m_pid, 0)); // -1 on an old kernel: the pipes' end wakes the wait then
        return true;
    }

    // Started and not yet seen to end.
    bool isRunning()
    {
        reap(false);
        return m_pid > 0 && !m_exited;
    }

    // Writes all of `bytes` (false when the child no longer reads its input).
    bool write(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            if (m_stdin < 0)
                return false;
            const ssize_t n = ::write(m_stdin, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
            pollOnce(QDeadlineTimer::Forever, true); // room in the pipe, or output to take
        }
        return true;
    }

    // The end of the child's input.
    void closeWriteChannel()
    {
        if (m_stdin >= 0)
            ::close(m_stdin);
        m_stdin = -1;
    }

    QByteArray readAllStandardOutput()
    {
        drain(m_stdout, m_output);
        return std::exchange(m_output, QByteArray());
    }
    QByteArray readAllStandardError()
    {
        drain(m_stderr, m_error);
        return std::exchange(m_error, QByteArray());
    }

    // True once the child has ended (it is collected); false when `ms` ran out first.
    bool waitForFinished(int ms)
    {
        const QDeadlineTimer deadline(ms);
        while (m_pid > 0 && !m_exited) {
            if (reap(false))
                break;
            if (deadline.hasExpired())
                return false;
            pollOnce(deadline, false);
        }
        return true;
    }

    // Asks a child still running to end (SIGTERM); waitForFinished collects it.
    void terminate()
    {
        if (m_pid > 0 && !m_exited)
            ::kill(m_pid, SIGTERM);
    }

    // Ends a child still running at once and collects it.
    void kill()
    {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            reap(true);
        }
    }

    // The child's exit status once it ended normally; -1 otherwise.
    int exitCode() const { return m_exited && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1; }

private:
    Q_DISABLE_COPY_MOVE(StandInProcess)

    // Appends what `fd` holds now; false at the end of its output.
    static bool drain(int fd, QByteArray &into)
    {
        if (fd < 0)
            return false;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                into.append(buffer, n);
            else if (n < 0 && errno == EINTR)
                continue;
            else
                return n < 0;
        }
    }
    // Waits until the deadline, the child's end, output arriving or (with `forInput`) room in its
    // input pipe, and takes what output there is.
    void pollOnce(QDeadlineTimer deadline, bool forInput)
    {
        pollfd fds[4] = {{m_stdout, POLLIN, 0}, {m_stderr, POLLIN, 0}, {m_pidfd, POLLIN, 0},
                         {forInput ? m_stdin : -1, POLLOUT, 0}};
        const qint64 left = deadline.remainingTime();
        ::poll(fds, 4, left < 0 || left > 1000000 ? 1000000 : int(left));
        drain(m_stdout, m_output);
        drain(m_stderr, m_error);
    }
    // Collects the child when it ended (or, with `block`, once it ends); true when collected.
    bool reap(bool block)
    {
        if (m_pid <= 0 || m_exited)
            return m_exited;
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == m_pid) {
            m_exited = true;
            m_status = status;
        }
        return m_exited;
    }
    void closeAll()
    {
        m_outputNotifier.reset();
        m_errorNotifier.reset();
        for (int *fd : {&m_stdin, &m_stdout, &m_stderr, &m_pidfd}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

    pid_t m_pid = -1;
    bool m_exited = false;
    int m_status = 0;
    int m_stdin = -1;
    int m_stdout = -1;
    int m_stderr = -1;
    int m_pidfd = -1; // readable once the child ended
    QByteArray m_output; // read and not yet taken
    QByteArray m_error;
    std::unique_ptr<QSocketNotifier> m_outputNotifier;
    std::unique_ptr<QSocketNotifier> m_errorNotifier;
};
