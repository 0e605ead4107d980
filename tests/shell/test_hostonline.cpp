// The host program end to end over JACK, on a virtual X display: started with the stand-in console's ports it goes online, its window says so, an editor's change reaches the console, and the ports are kept for the next start.
#include "common/testpaths.h"
#include "../console/e2e/standinprocess.h"
#include "../transport/jackfixture.h"
#include "transport/tmidioutputport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>

namespace {

// One child process (the host or the stand-in) and the complete lines it printed so far.
class Child
{
public:
    bool start(const QString &program, const QStringList &arguments) { return m_process.start(program, arguments); }
    QStringList lines()
    {
        m_text += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        const qsizetype end = m_text.lastIndexOf(QLatin1Char('\n'));
        if (end >= 0) {
            m_lines += m_text.left(end).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            m_text.remove(0, end + 1);
        }
        return m_lines;
    }
    // Waits (processing events) until a line equal to `line` has been printed since `from`.
    bool waitForLine(const QString &line, qsizetype from = 0, int ms = 20000)
    {
        const QDeadlineTimer deadline(ms);
        while (!lines().mid(from).contains(line)) {
            if (deadline.hasExpired() || !m_process.isRunning())
                return lines().mid(from).contains(line);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }
    StandInProcess &process() { return m_process; }

private:
    StandInProcess m_process;
    QString m_text;
    QStringList m_lines;
};

class HostOverJack : public JackTest
{
protected:
    void SetUp() override
    {
        JackTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        ASSERT_TRUE(m_root.isValid());
        // A plug-in folder with the one add-on that changes a parameter once the link is up.
        const QString plugins = m_root.filePath(QStringLiteral("Resources/Plugins"));
        ASSERT_TRUE(QDir().mkpath(plugins));
        for (const QString &folder : {m_root.filePath(QStringLiteral("Resources")), plugins})
            ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0755), 0);
        ASSERT_TRUE(QFile::copy(kalotest::qpath("KALO_TEST_ADDON_DIR") + QStringLiteral("/fader.so"), plugins + QStringLiteral("/fader.so")));
        ASSERT_EQ(chmod(QFile::encodeName(plugins + QStringLiteral("/fader.so")).constData(), 0755), 0);
        // What the children inherit: their own settings and resources, and a display of their own.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("config"))));
        qputenv("KALO_RESOURCE_DIR", QFile::encodeName(m_root.filePath(QStringLiteral("Resources"))));
        // Sanitizer builds: a leak report makes the host's exit status 1; system libraries' own are suppressed.
        qputenv("LSAN_OPTIONS", QByteArray("suppressions=") + kalotest::path("KALO_LSAN_SUPPRESSIONS").c_str());
        startDisplay();
        m_prefix = clientName("console");
    }
    void TearDown() override
    {
        qunsetenv("KALO_RESOURCE_DIR");
        qunsetenv("KALO_JACK_CLIENT_NAME");
        if (m_display.process().isRunning()) {
            m_display.process().terminate();
            m_display.process().waitForFinished(10000);
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    // A virtual X display (Xvfb, which picks a free display number and prints it) when one is
    // installed (scripts/setup.sh installs it), else Qt's offscreen platform.
    void startDisplay()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            RecordProperty("platform", "offscreen (no Xvfb)");
            return;
        }
        ASSERT_TRUE(m_display.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                           QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                           QStringLiteral("1280x1024x24")}));
        const QDeadlineTimer deadline(20000);
        while (m_display.lines().isEmpty() && !deadline.hasExpired() && m_display.process().isRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(m_display.lines().isEmpty()) << m_display.errors().toStdString();
        qputenv("DISPLAY", ":" + m_display.lines().first().trimmed().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
        RecordProperty("platform", "xcb on Xvfb");
    }

    // The stand-in console, sending console-alive every 200 ms.
    void startConsole(Child &console)
    {
        ASSERT_TRUE(console.start(kalotest::qpath("KALO_FAKE_CONSOLE"), {m_prefix})) << console.errors().toStdString();
        ASSERT_TRUE(console.waitForLine(QStringLiteral("ready")))
            << console.errors().toStdString() << " exit " << console.process().exitCode();
        const qsizetype before = console.lines().size();
        ASSERT_TRUE(console.process().write("alive 200\n"));
        ASSERT_TRUE(console.waitForLine(QStringLiteral("loaded"), before));
    }
    static void stopConsole(Child &console)
    {
        console.process().write("quit\n");
        console.process().closeWriteChannel();
        ASSERT_TRUE(console.process().waitForFinished(20000));
    }
    // Ends the host as a terminal's Ctrl+C would: it takes the editor down and closes its ports.
    static void stopHost(Child &host)
    {
        host.process().terminate();
        ASSERT_TRUE(host.process().waitForFinished(20000));
        EXPECT_EQ(host.process().exitCode(), 0) << host.lines().join(u'\n').toStdString();
    }

    QTemporaryDir m_root;
    QString m_prefix;
    Child m_display;
};

const QString kOnline = QStringLiteral("kalo: Console: online");
const QString kLost = QStringLiteral("kalo: Console: connection lost");

TEST_F(HostOverJack, GoesOnlineWithTheStandInAndKeepsItsPortsForTheNextStart)
{
    Child console;
    startConsole(console);
    if (HasFatalFailure())
        return;
    {
        Child host;
        ASSERT_TRUE(host.start(kalotest::qpath("KALO_HOST_PROGRAM"),
                               {QStringLiteral("--input"), m_prefix + QStringLiteral(" out"), QStringLiteral("--output"),
                                m_prefix + QStringLiteral(" in")}));
        ASSERT_TRUE(host.waitForLine(kOnline)) << host.lines().join(u'\n').toStdString() << host.errors().toStdString();
        // The console's first answer takes the link online; it was not lost before.
        EXPECT_FALSE(host.lines().mid(0, host.lines().indexOf(kOnline)).contains(kLost))
            << host.lines().join(u'\n').toStdString();
        // The add-on's change, byte exact at the console: input 3's fader to 700.
        ASSERT_TRUE(console.waitForLine(QStringLiteral("rx f043103e0f01270103000000053cf7")))
            << console.lines().join(u'\n').toStdString();

        const qsizetype shown = host.lines().size();
        stopConsole(console);
        EXPECT_TRUE(host.waitForLine(kLost, shown)) << host.lines().join(u'\n').toStdString();
        stopHost(host);
    }

    // The next start without options uses the ports kept from the first.
    Child again;
    startConsole(again);
    if (HasFatalFailure())
        return;
    Child host;
    ASSERT_TRUE(host.start(kalotest::qpath("KALO_HOST_PROGRAM"), {}));
    EXPECT_TRUE(host.waitForLine(kOnline)) << host.lines().join(u'\n').toStdString() << host.errors().toStdString();
    stopHost(host);
    stopConsole(again);
}

// Ports named in full ("client:port") are kept even while they are not there; the editor takes
// them when they come.
TEST_F(HostOverJack, AConsoleSwitchedOnLaterIsTakenWhenItsPortsAppear)
{
    Child host;
    ASSERT_TRUE(host.start(kalotest::qpath("KALO_HOST_PROGRAM"),
                           {QStringLiteral("--input"), m_prefix + QStringLiteral("-client:") + m_prefix + QStringLiteral(" out"),
                            QStringLiteral("--output"), m_prefix + QStringLiteral("-client:") + m_prefix + QStringLiteral(" in")}));
    ASSERT_TRUE(host.waitForLine(QStringLiteral("kalo: the editor is open; close its window to end")))
        << host.lines().join(u'\n').toStdString() << host.errors().toStdString();
    const QStringList states = host.lines().filter(QStringLiteral("kalo: Console:"));
    ASSERT_FALSE(states.isEmpty()) << host.lines().join(u'\n').toStdString();
    EXPECT_EQ(states.last(),
              QStringLiteral("kalo: Console: waiting for the console on %1-client:%1 out (not there) / "
                             "%1-client:%1 in (not there) (no answer yet)")
                  .arg(m_prefix));
    const qsizetype before = host.lines().size();
    Child console;
    startConsole(console);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(host.waitForLine(kOnline, before)) << host.lines().join(u'\n').toStdString();
    // Started with no console, the link was never lost.
    EXPECT_FALSE(host.lines().mid(0, host.lines().indexOf(kOnline)).contains(kLost))
        << host.lines().join(u'\n').toStdString();
    stopHost(host);
    stopConsole(console);
}

// The longest JACK client name the editor takes, in bytes of UTF-8: the longest to which JACK
// can still add "-01" for a second copy.
constexpr int kLongestClientName = 60;

// The editor's ports keep their names from start to start, so that others find them again: the
// client asks JACK for one name, KALO_JACK_CLIENT_NAME's (as a session manager or a test sets it), and a
// second copy beside the first gets "-01", also for a name as long as JACK takes, of accented
// letters too, and another program opens the ports by the names listed; --jack-name wins over the
// variable; without either the name is "kalo".
TEST_F(HostOverJack, TheEditorsPortsKeepTheirNamesFromStartToStart)
{
    Child console;
    startConsole(console);
    if (HasFatalFailure())
        return;
    const QStringList chosen = {QStringLiteral("--input"), m_prefix + QStringLiteral(" out"), QStringLiteral("--output"),
                                m_prefix + QStringLiteral(" in")};
    // Starts a copy, waits until its port that takes the console's MIDI is listed as
    // "<client>:kalo-in", and connects a port of this process to it by that name.
    const auto start = [&](Child &host, const QStringList &options, const QString &client) {
        ASSERT_TRUE(host.start(kalotest::qpath("KALO_HOST_PROGRAM"), chosen + options)) << host.errors().toStdString();
        ASSERT_TRUE(host.waitForLine(kOnline)) << host.lines().join(u'\n').toStdString() << host.errors().toStdString();
        EXPECT_TRUE(host.lines().contains(QStringLiteral("kalo: JACK client ") + client))
            << host.lines().join(u'\n').toStdString();
        const TMIDIPortEntry port = waitForPort(TMIDIDirection::Output, client + QStringLiteral(":kalo-in"));
        ASSERT_FALSE(port.identity.isNull()) << client.toStdString();
        TMIDIOutputPort other(TMIDIApi::Jack);
        EXPECT_EQ(other.open(port.identity), S_OK) << client.toStdString();
    };
    // This test's name filled up to JACK's limit with `letter`.
    const auto longest = [&](QChar letter) {
        QString name = m_prefix + QLatin1Char('-');
        while (name.toUtf8().size() + QString(letter).toUtf8().size() <= kLongestClientName)
            name += letter;
        return name;
    };
    for (const QString &name : {m_prefix + QStringLiteral("-editor"), longest(u'a'), longest(u'\u00e9')}) {
        qputenv("KALO_JACK_CLIENT_NAME", name.toUtf8());
        Child first;
        start(first, {}, name);
        Child second;
        start(second, {}, name + QStringLiteral("-01"));
        stopHost(second);
        stopHost(first);
    }
    const QString name = m_prefix + QStringLiteral("-editor");
    qputenv("KALO_JACK_CLIENT_NAME", name.toUtf8());
    {
        Child again;
        start(again, {}, name);
        stopHost(again);
    }
    {
        Child option;
        start(option, {QStringLiteral("--jack-name"), m_prefix + QStringLiteral("-chosen")}, m_prefix + QStringLiteral("-chosen"));
        stopHost(option);
    }
    qunsetenv("KALO_JACK_CLIENT_NAME");
    {
        // Another program on the server may hold "kalo" already.
        Child plain;
        ASSERT_TRUE(plain.start(kalotest::qpath("KALO_HOST_PROGRAM"), chosen)) << plain.errors().toStdString();
        ASSERT_TRUE(plain.waitForLine(kOnline)) << plain.lines().join(u'\n').toStdString();
        const QStringList named =
            plain.lines().filter(QRegularExpression(QStringLiteral("^kalo: JACK client kalo(-\\d\\d)?$")));
        ASSERT_EQ(named.size(), 1) << plain.lines().join(u'\n').toStdString();
        const QString client = named.first().mid(QStringLiteral("kalo: JACK client ").size());
        EXPECT_FALSE(waitForPort(TMIDIDirection::Output, client + QStringLiteral(":kalo-in")).identity.isNull());
        stopHost(plain);
    }
    stopConsole(console);
}

// A JACK client name, from the option or from the variable, that JACK would cut or could give no
// second copy (longer than 60 bytes of UTF-8), or cannot take at all, is refused at the start with
// the limit: the editor never runs without the client asked for.
struct TRefusedName
{
    const char *label;
    bool fromOption; // else from KALO_JACK_CLIENT_NAME
    QString name;
};

class HostRefusesAJackName : public HostOverJack, public ::testing::WithParamInterface<TRefusedName>
{
};

TEST_P(HostRefusesAJackName, AtTheStartWithTheLimit)
{
    const TRefusedName &refused = GetParam();
    QStringList arguments;
    if (refused.fromOption)
        arguments = QStringList{QStringLiteral("--jack-name"), refused.name};
    else
        qputenv("KALO_JACK_CLIENT_NAME", refused.name.toUtf8());
    Child host;
    ASSERT_TRUE(host.start(kalotest::qpath("KALO_HOST_PROGRAM"), arguments)) << host.errors().toStdString();
    ASSERT_TRUE(host.process().waitForFinished(20000)) << host.lines().join(u'\n').toStdString();
    EXPECT_EQ(host.process().exitCode(), 1);
    const QString refusal = QStringLiteral("kalo: the JACK client name \"%1\" (%2) is refused: a name must not be "
                                           "empty nor hold ':', and takes at most %3 bytes in UTF-8")
                                .arg(refused.name,
                                     refused.fromOption ? QStringLiteral("--jack-name") : QStringLiteral("KALO_JACK_CLIENT_NAME"))
                                .arg(kLongestClientName);
    EXPECT_EQ(host.lines().join(u'\n').toStdString(), refusal.toStdString()) << host.errors().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostRefusesAJackName,
    ::testing::Values(TRefusedName{"OptionOf61Letters", true, QString(kLongestClientName + 1, u'a')},
                      TRefusedName{"OptionOf70Letters", true, QString(70, u'a')},
                      TRefusedName{"OptionOf31Accented", true, QString(31, QChar(0xE9))},
                      TRefusedName{"EmptyOption", true, QString()},
                      TRefusedName{"VariableOf70Letters", false, QString(70, u'a')},
                      TRefusedName{"VariableOf31Accented", false, QString(31, QChar(0xE9))},
                      TRefusedName{"VariableHoldingAColon", false, QStringLiteral("kalo:editor")}),
    [](const ::testing::TestParamInfo<TRefusedName> &info) { return std::string(info.param.label); });

TEST_F(HostOverJack, WithoutChosenPortsTheWindowSaysSo)
{
    Child host;
    ASSERT_TRUE(host.start(kalotest::qpath("KALO_HOST_PROGRAM"), {}));
    EXPECT_TRUE(host.waitForLine(QStringLiteral("kalo: Console: no port chosen")))
        << host.lines().join(u'\n').toStdString() << host.errors().toStdString();
    stopHost(host);
}

// The status line through a link's life: ports chosen with a console that does not answer yet,
// the console answering, the console falling silent (lost only now), and answering again.
TEST_F(HostOverJack, TheStatusSaysWhatTheLinkIsWaitingFor)
{
    Child console;
    ASSERT_TRUE(console.start(kalotest::qpath("KALO_FAKE_CONSOLE"), {m_prefix})) << console.errors().toStdString();
    ASSERT_TRUE(console.waitForLine(QStringLiteral("ready"))) << console.errors().toStdString();
    Child host;
    ASSERT_TRUE(host.start(kalotest::qpath("KALO_HOST_PROGRAM"),
                           {QStringLiteral("--input"), m_prefix + QStringLiteral(" out"), QStringLiteral("--output"),
                            m_prefix + QStringLiteral(" in")}));
    const QString waiting =
        QStringLiteral("kalo: Console: waiting for the console on %1-client:%1 out / %1-client:%1 in (no answer yet)")
            .arg(m_prefix);
    ASSERT_TRUE(host.waitForLine(waiting)) << host.lines().join(u'\n').toStdString() << host.errors().toStdString();
    // Until the console answers, the line waits (the watchdog's first period is no answer).
    const qsizetype started = host.lines().size();
    EXPECT_EQ(host.lines().filter(QStringLiteral("kalo: Console:")), QStringList{waiting})
        << host.lines().join(u'\n').toStdString();

    qsizetype before = console.lines().size();
    ASSERT_TRUE(console.process().write("alive 200\n"));
    ASSERT_TRUE(console.waitForLine(QStringLiteral("loaded"), before));
    ASSERT_TRUE(host.waitForLine(kOnline, started)) << host.lines().join(u'\n').toStdString();
    // A link that was never online is not lost: the console's first answer takes it online.
    EXPECT_FALSE(host.lines().mid(0, host.lines().indexOf(kOnline)).contains(kLost))
        << host.lines().join(u'\n').toStdString();

    const qsizetype online = host.lines().size();
    before = console.lines().size();
    ASSERT_TRUE(console.process().write("alive 0\n"));
    ASSERT_TRUE(console.waitForLine(QStringLiteral("loaded"), before));
    ASSERT_TRUE(host.waitForLine(kLost, online)) << host.lines().join(u'\n').toStdString();

    const qsizetype lost = host.lines().size();
    before = console.lines().size();
    ASSERT_TRUE(console.process().write("alive 200\n"));
    ASSERT_TRUE(console.waitForLine(QStringLiteral("loaded"), before));
    EXPECT_TRUE(host.waitForLine(kOnline, lost)) << host.lines().join(u'\n').toStdString();
    stopHost(host);
    stopConsole(console);
}

} // namespace
