// The host program over a JACK server of its own that is stopped while the editor runs: the editor keeps answering, ends on SIGTERM, and sees ports again once the server goes on.
#include "common/testpaths.h"
#include "transport/tmidiinputport.h"
#include "transport/tmidiportlist.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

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

// A JACK server with the dummy driver for this test alone, which the test stops and lets go on.
// The test process talks to it too (JACK_DEFAULT_SERVER is set before its first JACK call).
class StalledServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString jackd = QStandardPaths::findExecutable(QStringLiteral("jackd"));
        if (jackd.isEmpty()) {
            if (!qEnvironmentVariableIsEmpty("KALO_REQUIRE_JACK"))
                FAIL() << "jackd is not installed, and KALO_REQUIRE_JACK is set";
            GTEST_SKIP() << "jackd is not installed";
        }
        m_name = QStringLiteral("kalo-stall-%1").arg(QCoreApplication::applicationPid());
        qputenv("JACK_DEFAULT_SERVER", m_name.toUtf8());
        qputenv("JACK_NO_START_SERVER", "1");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("JACK_NO_AUDIO_RESERVATION"), QStringLiteral("1"));
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(jackd, {QStringLiteral("-r"), QStringLiteral("-S"), QStringLiteral("-n"), m_name,
                               QStringLiteral("-d"), QStringLiteral("dummy"), QStringLiteral("-r"),
                               QStringLiteral("48000"), QStringLiteral("-p"), QStringLiteral("256")});
        ASSERT_TRUE(m_server.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([] { return TMIDIPortList::jackServerRunning(); }, 20000));
    }
    void TearDown() override
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        resumeServer();
        m_ports.clear();
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }

    void stopServer() { ::kill(pid_t(m_server.processId()), SIGSTOP); }
    void resumeServer() { ::kill(pid_t(m_server.processId()), SIGCONT); }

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
    QProcess m_server;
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

} // namespace
