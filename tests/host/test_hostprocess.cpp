// The host program as a process without a display: help and version answered, otherwise one line and a failure.
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include "common/testpaths.h"

namespace {

// The environment of a session without any display: no X, no Wayland, no platform named.
QProcessEnvironment withoutDisplay(const QString &config)
{
    // Starts from the test's own environment so that paths and libraries still resolve. Removing
    // DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM leaves the program with no platform to pick,
    // and KALO_HOST_EXIT is removed so that a value set by the caller cannot reach the run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KALO_HOST_EXIT"})
        env.remove(QString::fromLatin1(name));
    // The config and runtime folders both point at the caller's temporary folder, so each run
    // starts from an empty folder of its own.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), config);
    // Names a subfolder that is never created in the temporary folder, so the headless cases run
    // without resources. Tests that need the build's add-ons overwrite this entry.
    env.insert(QStringLiteral("KALO_RESOURCE_DIR"), config + QStringLiteral("/NoResources"));
    return env;
}

// exitCode keeps -1 when the program did not start or finish in time, and becomes -2 after a
// crash. Neither can be confused with a real exit code.
struct THostRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

THostRun runHost(const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(kalotest::qpath("KALO_HOST_PROGRAM"), arguments);
    THostRun run;
    // Allows up to 30 s to start and 120 s to run. On either time-out the child is killed and
    // reaped before returning, so it does not outlive the test, and the result keeps -1 with empty
    // output.
    if (!host.waitForStarted(30000) || !host.waitForFinished(120000)) {
        host.kill();
        host.waitForFinished();
        return run;
    }
    // After a crash, QProcess's exit code carries no meaning, so -2 is recorded instead.
    run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -2;
    // Both streams are read only after the process has ended, from what QProcess buffered, and are
    // decoded as local 8-bit text.
    run.out = QString::fromLocal8Bit(host.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(host.readAllStandardError());
    return run;
}

// out only has to appear somewhere in standard output, while err must equal standard error
// exactly. An empty err therefore demands that nothing at all is written there.
struct HeadlessCase
{
    const char *name;
    QStringList arguments;
    int exitCode;
    const char *out; // contained in standard output
    const char *err; // the whole of standard error
};

// Lets gtest show a failing case by its name rather than by the raw bytes of the struct.
void PrintTo(const HeadlessCase &c, std::ostream *os)
{
    *os << c.name;
}

// The trailing newline is part of the expected text because standard error is compared whole.
constexpr char kNoDisplay[] = "kalo: no display to open a window on (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n";

class HostWithoutDisplay : public ::testing::TestWithParam<HeadlessCase>
{
};

TEST_P(HostWithoutDisplay, AnswersWithoutQtsAbort)
{
    const HeadlessCase &c = GetParam();
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // Each case gets a fresh temporary folder. When the exit code differs, standard error is
    // printed to show why.
    const THostRun run = runHost(c.arguments, withoutDisplay(config.path()));
    EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(run.err);
    EXPECT_TRUE(run.out.contains(QString::fromLatin1(c.out))) << qPrintable(run.out);
    EXPECT_EQ(run.err, QString::fromLatin1(c.err));
}

// Help, short help, the full help and the version must all succeed without a display. No
// arguments, or a file argument alone, must fail with 1 and print only kNoDisplay. The lambda
// names each instance after its case, for example Cases/HostWithoutDisplay.Version.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostWithoutDisplay,
    ::testing::Values(
        HeadlessCase{"Help", {QStringLiteral("--help")}, 0, "Usage: ", ""},
        HeadlessCase{"ShortHelp", {QStringLiteral("-h")}, 0, "--version", ""},
        HeadlessCase{"HelpWithQtsOptions", {QStringLiteral("--help-all")}, 0, "--exit", ""},
        HeadlessCase{"Version", {QStringLiteral("--version")}, 0, "kalo " KALO_TEST_VERSION, ""},
        HeadlessCase{"NoDisplay", {}, 1, "", kNoDisplay},
        HeadlessCase{"NoDisplayWithAFile", {QStringLiteral("some.HSE")}, 1, "", kNoDisplay}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// The built program with the build's own add-ons: asked for the selected-channel window, it opens
// it from its "Windows" menu, keeps it through saving and loading the document, and ends cleanly.
TEST(HostProgram, ShowsTheSelectedChannelWindowFromItsMenu)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcessEnvironment env = withoutDisplay(config.path());
    // The offscreen platform gives the program a window system without a display. The build's
    // resource folder supplies its add-ons.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KALO_RESOURCE_DIR"), kalotest::qpath("KALO_BUILD_RESOURCE_DIR"));
    // With --exit, the run is expected to end on its own with code 0 rather than at runHost's 120
    // s time-out.
    const THostRun run = runHost({QStringLiteral("--window"), QStringLiteral("Selected Channel/Main View"),
                                  QStringLiteral("--exit")},
                                 env);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("kalo: window \"Selected Channel\" shown\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("kalo: Load done\n"))) << run.out.toStdString();
}

// The running editor holds every add-on of the built plug-in folder: each is logged as loaded,
// none as refused.
TEST(HostProgram, HoldsEveryAddOnOfThePluginFolder)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcessEnvironment env = withoutDisplay(config.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KALO_RESOURCE_DIR"), kalotest::qpath("KALO_BUILD_RESOURCE_DIR"));
    // Turns on info messages of the kalo.addons category. Qt writes these to standard error, which
    // is why the loaded lines are parsed from run.err.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kalo.addons.info=true"));
    const THostRun run = runHost({QStringLiteral("--exit")}, env);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    QStringList inFolder;
    // Collects the file name of every .so under Plugins, including subfolders.
    QDirIterator files(kalotest::qpath("KALO_BUILD_RESOURCE_DIR") + QStringLiteral("/Plugins"), {QStringLiteral("*.so")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        inFolder << QFileInfo(files.next()).fileName();
    QStringList loaded;
    // For example, "Add-on /p/Plugins/a/foo.so loaded" yields foo.so. A line saying an add-on was
    // not loaded does not match, because the captured path cannot contain a space.
    const QRegularExpression line(QStringLiteral("Add-on (\\S+) loaded$"));
    for (const QString &text : run.err.split(u'\n'))
        if (const QRegularExpressionMatch m = line.match(text); m.hasMatch())
            loaded << QFileInfo(m.captured(1)).fileName();
    // Sorting both lists and joining them turns a missing, extra or duplicated add-on into a
    // difference between two readable strings.
    inFolder.sort();
    loaded.sort();
    // Pins the folder to exactly 42 add-ons, so a build that drops one fails even when the loaded
    // list still matches the folder.
    EXPECT_EQ(inFolder.size(), 42);
    EXPECT_EQ(loaded.join(u' ').toStdString(), inFolder.join(u' ').toStdString());
    EXPECT_FALSE(run.err.contains(QStringLiteral("not loaded"))) << run.err.toStdString();
}

// Every add-on of the build offers its entries: the program lists its "Windows" menu, then opens
// every entry in one run, keeps the windows through saving and loading the document, and ends cleanly.
TEST(HostProgram, OpensEveryEntryOfItsWindowsMenu)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcessEnvironment env = withoutDisplay(config.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KALO_RESOURCE_DIR"), kalotest::qpath("KALO_BUILD_RESOURCE_DIR"));
    // This first run only lists entries; its output builds the arguments of the second run.
    const THostRun listed = runHost({QStringLiteral("--list-windows"), QStringLiteral("--exit")}, env);
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QString prefix = QStringLiteral("kalo: menu entry ");
    QStringList entries;
    // For example, "kalo: menu entry INPUT CH/CH 1-24" keeps "INPUT CH/CH 1-24".
    for (const QString &line : listed.out.split(QLatin1Char('\n')))
        if (line.startsWith(prefix) && !line.endsWith(QLatin1String(" Close")) && !line.endsWith(QLatin1String(" Close All")))
            entries << line.mid(prefix.size()); // everything but the shell's own window commands
    QStringList groups;
    for (const char *group : {"Selected Channel/", "Effect Editor/", "GEQ Editor/", "INPUT CH/", "ST IN", "MIX",
                              "MATRIX", "STEREO", "DCA", "FX RTN", "Timecode Counter", "Surround Editor",
                              "DCA/Mute Group/", "Patch Editor/", "Library/", "Scene/", "Meter/", "Sync"})
        EXPECT_TRUE(std::any_of(entries.cbegin(), entries.cend(), [&](const QString &e) {
            // A group ending in a slash is a submenu and passes when any entry starts with it. Any
            // other group must equal an entry exactly: "DCA" needs an entry "DCA", while "DCA/Mute
            // Group/" needs one beneath that submenu.
            return e == QLatin1String(group) || (QLatin1String(group).endsWith(u'/') && e.startsWith(QLatin1String(group)));
        })) << group << " in " << entries.join(u',').toStdString();

    // Every entry becomes its own --window pair in a single run, with --exit appended last.
    QStringList arguments;
    for (const QString &entry : std::as_const(entries))
        arguments << QStringLiteral("--window") << entry;
    const THostRun run = runHost(arguments << QStringLiteral("--exit"), env);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("kalo: no entry"))) << run.out.toStdString();
    // Requires exactly one shown line per entry, so an entry that is skipped or shown twice
    // changes the count.
    EXPECT_EQ(run.out.count(QStringLiteral("\" shown\n")), entries.size()) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("kalo: Load done\n"))) << run.out.toStdString();
}

} // namespace

namespace {

// Like --help, the list needs no display and shows no window: the program prints the entries
// of its "Windows" menu and exits.
TEST(HostProgram, ListsItsWindowsAndExitsWithoutAWindow)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // No platform is set here, so this run has no display at all and must still succeed.
    QProcessEnvironment env = withoutDisplay(config.path());
    env.insert(QStringLiteral("KALO_RESOURCE_DIR"), kalotest::qpath("KALO_BUILD_RESOURCE_DIR"));
    const THostRun run = runHost({QStringLiteral("--list-windows")}, env);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("kalo: menu entry Selected Channel/Main View\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("kalo: menu entry INPUT CH/CH 1-24\n"))) << run.out.toStdString();
    // Neither line may appear, showing that the listing returned before any window or the editor
    // opened.
    EXPECT_FALSE(run.out.contains(QStringLiteral("kalo: first window"))) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("the editor is open"))) << run.out.toStdString();
}

} // namespace
