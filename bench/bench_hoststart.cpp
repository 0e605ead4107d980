// The host program's start as a user meets it, measured as a process: from the start to the first window, and to the editor ready, with every add-on of the build present.
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include "common/testpaths.h"

namespace {

// Starts `kalo --exit` (offscreen, settings in a folder of its own, the build's resource folder
// with every add-on) and returns the seconds until its output holds `marker`; a negative value when
// the program ended or hung without it. The program is waited for before the next start.
double secondsUntil(const char *marker)
{
    static int argc = 1;
    static char arg0[] = "bench";
    static char *argv[] = {arg0, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir config;

    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.remove(QStringLiteral("KALO_RESOURCE_DIR"));
    host.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    host.start(kalotest::qpath("KALO_HOST_PROGRAM"), {QStringLiteral("--exit")});
    double seconds = -1;
    QByteArray seen;
    while (seconds < 0 && host.waitForReadyRead(60000)) {
        seen += host.readAllStandardOutput();
        if (seen.contains(marker))
            seconds = double(clock.nsecsElapsed()) / 1e9;
    }
    host.waitForFinished(60000);
    return seconds;
}

void run(benchmark::State &state, const char *marker)
{
    for (auto _ : state) {
        const double seconds = secondsUntil(marker);
        if (seconds < 0) {
            state.SkipWithError("the host did not get there");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_HostStartToFirstWindow(benchmark::State &state)
{
    run(state, "kalo: first window\n");
}
BENCHMARK(BM_HostStartToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_HostStartToEditorReady(benchmark::State &state)
{
    run(state, "kalo: the editor is ready\n");
}
BENCHMARK(BM_HostStartToEditorReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
