// The meter pages: one meter cycle with every meter page open, every meter point updated from one console meter message set; an offline report repeated.
#include "common/testpaths.h"
#include "../tests/memapi/shelldoubles.h"
#include "benchapp.h"

#include "console/memapi/mirelimemapi.h"
#include "console/memapi/mirelimemapiqobject.h"
#include "console/memapi/syncutil_meters.h"
#include "console/memapi/tmeterobserverproxy.h"
#include "shell/igenericeditorplugininterface.h"
#include "widgets/graphs/cmeter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtWidgets/QWidget>

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

IMemAPI *makeApi()
{
    MirelMemAPIFactory *factory = MemAPI_Factory();
    void *out = nullptr;
    factory->QueryInterface(IID_IMemAPI, &out);
    factory->Release();
    return static_cast<IMemAPI *>(out);
}

// The meter page add-ons found in the build's plug-in folder (kept loaded for the program), initialised.
std::vector<IGenericEditorPluginInterface *> meterPages(IMemAPI *api)
{
    std::vector<IGenericEditorPluginInterface *> out;
    for (const char *name : {"meter", "inputMeter", "outputMeter", "inputGRMeter", "outputGRMeter"}) {
        const QByteArray path = QByteArray(kalotest::path("KALO_PLUGIN_FOLDER").c_str()) + "/libkalo_" + name + "_addon.so";
        if (!QFileInfo::exists(QString::fromLocal8Bit(path)))
            continue;
        void *library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        auto factory = library ? reinterpret_cast<TKaloFactory>(dlsym(library, kKaloFactorySymbol)) : nullptr;
        IGenericEditorPluginInterface *made = factory ? factory() : nullptr;
        if (!made)
            continue;
        made->GP_initialize(api, nullptr);
        if (QByteArray(name) != "meter") // the tab window's collection only: its pages are opened here
            out.push_back(made);
    }
    return out;
}

// The console's answer to one meter request ("43 3n 3E 0F 21 kind point first 00 count F7",
// without F0): the group's values (as many as the group has channels; clip bits for the sigma/clip
// groups), all at `level`.
QByteArray meterReply(const QByteArray &request, int level)
{
    QByteArray reply = QByteArray::fromHex("43103e0f21");
    reply.append(request.mid(5, 3));
    if (request.at(5) == NS_SyncUtil::kMeterKindClip) {
        // One bit per channel in four 7-bit bytes: all clipping at a level above the middle.
        reply.append(QByteArray(4, level > 2047 ? char(0x7F) : char(0)));
    } else {
        const int count = NS_SyncUtil::meterGroupValueCount(request.at(5), request.at(6), request.at(7));
        for (int i = 0; i < count; ++i)
            reply.append(char((level >> 7) & 0x7F)).append(char(level & 0x7F));
    }
    reply.append(char(0xF7));
    return reply;
}

// Every meter page add-on's page open, shown and bound to a fresh memory API, as the shell opens
// them; closed and released at the end of the benchmark.
struct OpenMeterPages
{
    IMemAPI *api = makeApi();
    FakePort port{api};
    FakePrefs prefs;
    FakeServices services;
    std::vector<std::unique_ptr<QWidget>> pages;
    QList<CMeter *> meters;

    OpenMeterPages()
    {
        api->MAPI_associate(&port, &prefs, 0, &services);
        for (IGenericEditorPluginInterface *addOn : meterPages(api)) {
            HRes status = 0;
            pages.emplace_back(addOn->GP_create(1, &status));
            addOn->GP_extension(pages.back().get(), &status)->EX_postInitialize(api);
            pages.back()->show();
            meters += pages.back()->findChildren<CMeter *>();
        }
    }
    ~OpenMeterPages()
    {
        pages.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        api->Release();
    }
};

// Every meter page open, shown and bound as the shell opens it. One iteration is one meter cycle:
// the console's message set for every group the pages asked for (the levels alternate between two
// values so that every meter changes) is received, the cycle's delivery hands every meter its
// level and the event loop draws them. "pages" and "meters" count what took part; "moved" the
// meters whose bar changed in the last cycle.
void BM_MeterCycleAllPages(benchmark::State &state)
{
    ensureApplication();
    OpenMeterPages open;
    IMemAPI *api = open.api;
    const QList<CMeter *> &meters = open.meters;
    QCoreApplication::processEvents();
    QList<QByteArray> requests;
    for (const QByteArray &m : open.port.written)
        if (m.size() >= 10 && m.startsWith(QByteArray::fromHex("43")) && m.mid(2, 3) == QByteArray::fromHex("3e0f21")
            && std::uint8_t(m.at(5)) != 0x7F && !requests.contains(m))
            requests << m;
    TMeterObserverProxy *proxy = static_cast<MirelIMemAPI *>(api)->meterObserverProxy();
    if (open.pages.empty() || requests.isEmpty() || !proxy) {
        state.SkipWithError("no meter page add-on, no meter request or no meter observer");
        return;
    }
    QList<QByteArray> high, low;
    for (const QByteArray &r : requests) {
        high << meterReply(r, 4095);
        low << meterReply(r, 0);
    }
    bool up = false;
    int moved = 0;
    for (auto _ : state) {
        up = !up;
        QList<int> before;
        for (CMeter *m : meters)
            before << m->displayedLevelIndex();
        for (const QByteArray &reply : up ? high : low)
            api->MAPI_readMIDIFromPort(0, reply.constData(), int(reply.size()), true, false);
        proxy->updateMeter();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        state.PauseTiming();
        moved = 0;
        for (qsizetype i = 0; i < meters.size(); ++i)
            moved += meters.at(i)->displayedLevelIndex() != before.at(i);
        state.ResumeTiming();
    }
    state.counters["pages"] = double(open.pages.size());
    state.counters["meters"] = double(meters.size());
    state.counters["groups"] = double(requests.size());
    state.counters["moved"] = double(moved);
}
BENCHMARK(BM_MeterCycleAllPages)->Unit(benchmark::kMillisecond);

// Every meter page open, shown and bound, the console silent. One iteration is one repeat of the
// link watchdog's report (every period while the console stays offline): the state every meter
// already shows is reported again, and the event loop runs what it left.
void BM_OfflineReportedAgainAllPages(benchmark::State &state)
{
    ensureApplication();
    OpenMeterPages open;
    MirelIMemAPIQObject *side = static_cast<MirelIMemAPI *>(open.api)->qobject();
    if (open.pages.empty() || !side) {
        state.SkipWithError("no meter page add-on or no link supervision");
        return;
    }
    side->consoleNotResponding();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        side->consoleNotResponding();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    state.counters["pages"] = double(open.pages.size());
    state.counters["meters"] = double(open.meters.size());
}
BENCHMARK(BM_OfflineReportedAgainAllPages)->Unit(benchmark::kMicrosecond);

} // namespace

// The program's own main: the static application and the add-ons kept loaded would be torn down
// in no fixed order by the exit handlers, so the program leaves without running them.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    std::_Exit(0);
}
