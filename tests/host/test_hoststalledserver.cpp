// The host program over a JACK server of its own that is stopped while the editor runs: the editor keeps answering, ends on SIGTERM, and sees ports again once the server goes on; the test's server ends with the test, however the test ends.
#include "common/testpaths.h"
#include "transport/tmidiinputport.h"
#include "transport/tmidiportlist.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

namespace {

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

// A process whose standard output is collected while the test waits on it.
class TOutput
{
public:
    explicit TOutput(QProcess &process) : m_process(process) {}
    // Waits at most `timeoutMs` until the output holds `text` `count` times.
    bool waitFor(const QString &text, int timeoutMs, qsizetype count = 1)
    {
        return waitUntil(
            [&] {
                m_text += QString::fromLocal8Bit(m_process.readAllStandardOutput());
                return m_text.count(text) >= count;
            },
            timeoutMs);
    }
    const QString &text() const { return m_text; }

private:
    QProcess &m_process;
    QString m_text;
};

// The name of the private server of the test process `pid`.
QString serverName(qint64 pid)
{
    return QStringLiteral("kalo-stall-%1").arg(pid);
}

// A child that gets SIGTERM when the test process ends, killed outright too (the kernel tells it
// once the thread that started it ends: the test's main thread, which lives as long as the test).
void endWithTest(QProcess &process)
{
    const pid_t test = getpid();
    process.setChildProcessModifier([test] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != test)
            _exit(1); // the test ended before the line above
    });
}

// kalo_test_privatejackd's arguments for a private server named `name`: jackd and its own.
QStringList serverArguments(const QString &name)
{
    return {QStandardPaths::findExecutable(QStringLiteral("jackd")), QStringLiteral("-r"), QStringLiteral("-S"),
            QStringLiteral("-n"), name, QStringLiteral("-d"), QStringLiteral("dummy"), QStringLiteral("-r"),
            QStringLiteral("48000"), QStringLiteral("-p"), QStringLiteral("256")};
}

// Starts kalo_test_privatejackd with a server named `name` and returns the server's id once it
// runs (0 when it did not start).
pid_t startPrivateServer(QProcess &server, const QString &name)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("JACK_NO_AUDIO_RESERVATION"), QStringLiteral("1"));
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(kalotest::qpath("KALO_PRIVATE_JACKD"), serverArguments(name));
    const QRegularExpression started(QStringLiteral("^jackd (\\d+)$"), QRegularExpression::MultilineOption);
    QString output;
    pid_t id = 0;
    waitUntil(
        [&] {
            output += QString::fromLocal8Bit(server.readAllStandardOutput());
            id = pid_t(started.match(output).captured(1).toInt());
            return id > 0 || server.state() == QProcess::NotRunning;
        },
        10000);
    return id;
}

bool skipWithoutJackd()
{
    if (!QStandardPaths::findExecutable(QStringLiteral("jackd")).isEmpty())
        return false;
    if (!qEnvironmentVariableIsEmpty("KALO_REQUIRE_JACK"))
        ADD_FAILURE() << "jackd is not installed, and KALO_REQUIRE_JACK is set";
    return true;
}

// A JACK server with the dummy driver for this test alone, which the test stops and lets go on.
// It runs under kalo_test_privatejackd, which ends it with the test however the test ends. The
// test process talks to it too (JACK_DEFAULT_SERVER is set before its first JACK call).
class StalledServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (skipWithoutJackd())
            GTEST_SKIP() << "jackd is not installed";
        m_name = serverName(QCoreApplication::applicationPid());
        qputenv("JACK_DEFAULT_SERVER", m_name.toUtf8());
        qputenv("JACK_NO_START_SERVER", "1");
        m_serverId = startPrivateServer(m_server, m_name);
        ASSERT_GT(m_serverId, 0) << "kalo_test_privatejackd did not start the server";
        ASSERT_TRUE(waitUntil([] { return TMIDIPortList::jackServerRunning(); }, 20000));
    }
    void TearDown() override
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        resumeServer();
        m_ports.clear();
        m_server.terminate(); // the server goes on and ends, and gives its registry place back
        if (!m_server.waitForFinished(20000)) {
            m_server.kill(); // which kills the server too
            m_server.waitForFinished();
        }
    }

    void stopServer() { signalServer(SIGSTOP); }
    void resumeServer() { signalServer(SIGCONT); }
    void signalServer(int signal)
    {
        if (m_serverId > 0) // an id of 0 would signal the test's whole process group
            ::kill(m_serverId, signal);
    }

    // Opens a port of this process that takes MIDI; returns its full name.
    QString openPort(const char *role)
    {
        auto port = std::make_unique<TMIDIInputPort>(TMIDIApi::Jack);
        if (port->openVirtual(QStringLiteral("kalo-%1-%2").arg(QLatin1String(role)).arg(QCoreApplication::applicationPid()))
            != S_OK)
            return {};
        m_ports.push_back(std::move(port));
        return m_ports.back()->portName();
    }
    // How many connections the port with this full name has now, as jack_lsp lists them (a
    // client of its own in its own process: this process keeps to the transport's one).
    int connections(const QString &port) const
    {
        QProcess lsp;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("JACK_DEFAULT_SERVER"), m_name);
        lsp.setProcessEnvironment(env);
        lsp.start(QStringLiteral("jack_lsp"), {QStringLiteral("-c"), port});
        if (!lsp.waitForFinished(5000))
            return -1;
        int count = 0;
        bool ours = false;
        for (const QString &line : QString::fromUtf8(lsp.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (!line.startsWith(QLatin1Char(' ')))
                ours = line == port;
            else if (ours)
                ++count;
        }
        return count;
    }
    QProcessEnvironment editorEnvironment(const QString &config) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "KALO_HOST_EXIT"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), config);
        env.insert(QStringLiteral("KALO_RESOURCE_DIR"), kalotest::qpath("KALO_BUILD_RESOURCE_DIR"));
        env.insert(QStringLiteral("JACK_DEFAULT_SERVER"), m_name);
        env.insert(QStringLiteral("JACK_NO_START_SERVER"), QStringLiteral("1"));
        return env;
    }

    QString m_name;
    QProcess m_server; // kalo_test_privatejackd
    pid_t m_serverId = 0; // the server, which the test stops and lets go on
    std::vector<std::unique_ptr<TMIDIInputPort>> m_ports;
};

// The editor sends to a port of the test. While the server is stopped, the editor's event loop
// answers every request, over more than the second at which ports used to be re-read; after the
// server goes on, a new port shows in the editor's list without being asked for; stopped again,
// SIGTERM ends the editor, in order, within a second.
TEST_F(StalledServer, EditorAnswersEndsAndSeesPortsAgain)
{
    const QString sink = openPort("stall-sink");
    ASSERT_FALSE(sink.isEmpty());
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcess editor;
    endWithTest(editor);
    editor.setProcessEnvironment(editorEnvironment(config.path()));
    editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    editor.start(kalotest::qpath("KALO_HOST_PROGRAM"), {QStringLiteral("--output"), sink});
    ASSERT_TRUE(editor.waitForStarted(30000));
    TOutput out(editor);
    ASSERT_TRUE(out.waitFor(QStringLiteral("kalo: the editor is ready\n"), 120000)) << out.text().toStdString();
    EXPECT_TRUE(waitUntil([&] { return connections(sink) == 1; }, 10000)) << "the editor did not open its output";

    const QString before = openPort("stall-before");
    ASSERT_FALSE(before.isEmpty());
    EXPECT_TRUE(out.waitFor(QStringLiteral("kalo: MIDI port added: ") + before + QLatin1Char('\n'), 10000))
        << out.text().toStdString();

    stopServer();
    qsizetype answers = 0;
    QElapsedTimer stopped;
    stopped.start();
    while (stopped.elapsed() < 2500) {
        ::kill(pid_t(editor.processId()), SIGUSR1);
        ASSERT_TRUE(out.waitFor(QStringLiteral("kalo: the editor answers\n"), 5000, ++answers))
            << "no answer " << answers << " after " << stopped.elapsed() << " ms with the server stopped";
    }
    resumeServer();

    const QString after = openPort("stall-after");
    ASSERT_FALSE(after.isEmpty());
    EXPECT_TRUE(out.waitFor(QStringLiteral("kalo: MIDI port added: ") + after + QLatin1Char('\n'), 10000))
        << out.text().toStdString();

    stopServer();
    editor.terminate();
    const bool ended = editor.waitForFinished(1000);
    resumeServer();
    if (!ended) {
        editor.kill();
        editor.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the editor did not end within a second of SIGTERM";
    out.waitFor(QStringLiteral("kalo: done\n"), 0);
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 0);
    EXPECT_TRUE(out.text().contains(QStringLiteral("kalo: done\n"))) << out.text().toStdString();
}

// The processes whose environment names the JACK server `name`: that server and whatever was
// started to talk to it.
QList<pid_t> startedFor(const QString &name)
{
    const QByteArray entry = "JACK_DEFAULT_SERVER=" + name.toUtf8();
    QList<pid_t> found;
    for (const QString &folder : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(folder.toInt(&number));
        QFile environment(QStringLiteral("/proc/%1/environ").arg(folder));
        if (number && environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(entry))
            found.append(pid);
    }
    return found;
}

// The program name and the state letter ("S", "T" when stopped) of a process, from /proc.
QString processText(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLocal8Bit(stat.readAll());
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
    return open < 0 || close < open ? QString() : text.mid(open + 1, close - open - 1) + text.mid(close + 1, 2);
}

// Whether JACK's registry of servers (eight places per machine) holds a place for `name`.
bool registered(const QString &name)
{
    QFile registry(QStringLiteral("/dev/shm/jack-shm-registry"));
    return registry.open(QIODevice::ReadOnly)
        && registry.readAll().contains(QStringLiteral("jack-%1:%2:").arg(getuid()).arg(name).toUtf8());
}

// ctest ends a test that outruns its time with SIGKILL. Killed so while its server is stopped
// (when a time-out is likeliest), the stalled-server test leaves nothing behind: its server ends
// and gives its place in JACK's registry back, and the editor it started ends too.
TEST(StalledServerKilled, LeavesNoServerBehindAndItsRegistryPlaceFree)
{
    if (skipWithoutJackd())
        GTEST_SKIP() << "jackd is not installed";
    QProcess test;
    test.setProcessChannelMode(QProcess::MergedChannels);
    test.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=StalledServer.EditorAnswersEndsAndSeesPortsAgain")});
    ASSERT_TRUE(test.waitForStarted(10000));
    const QString name = serverName(test.processId());
    const bool stopped = waitUntil(
        [&] {
            for (pid_t pid : startedFor(name))
                if (processText(pid) == QStringLiteral("jackd T"))
                    return true;
            return test.state() == QProcess::NotRunning;
        },
        240000) && test.state() == QProcess::Running;
    ::kill(pid_t(test.processId()), SIGKILL);
    test.waitForFinished(10000);
    const QString output = QString::fromLocal8Bit(test.readAll());

    // The server's helper gives the server 10 s to end in order before it kills it and, when it did
    // not end in order, up to 10 s to answer once started again and 10 s more to end.
    const bool gone = waitUntil([&] { return startedFor(name).isEmpty() && !registered(name); }, 60000);
    const QList<pid_t> left = startedFor(name);
    QStringList leftText;
    for (pid_t pid : left)
        leftText.append(QStringLiteral("%1 %2").arg(pid).arg(processText(pid)));
    const bool stillRegistered = registered(name);
    // What was left is ended here, and the registry place given back by a server of the same name
    // started and stopped once the old one is gone for good (JACK counts a process not yet reaped
    // as running), so that a failure leaves nothing behind either.
    const auto ended = [&] {
        return std::all_of(left.begin(), left.end(), [](pid_t pid) { return ::kill(pid, 0) != 0; });
    };
    for (pid_t pid : left) {
        ::kill(pid, SIGCONT);
        ::kill(pid, SIGTERM);
    }
    if (!waitUntil(ended, 15000))
        for (pid_t pid : left)
            ::kill(pid, SIGKILL);
    if (waitUntil(ended, 15000) && registered(name)) {
        QProcess again;
        startPrivateServer(again, name);
        again.terminate();
        again.waitForFinished(30000);
    }

    EXPECT_TRUE(stopped) << "the test's server was never seen stopped:\n" << output.toStdString();
    EXPECT_TRUE(gone) << "left running: " << leftText.join(QStringLiteral(", ")).toStdString()
                      << (stillRegistered ? "; still in JACK's registry" : "") << "\n" << output.toStdString();
}

} // namespace
