// Latency from a parameter change to its observer's refresh on the GUI thread, and the cost of an idle worker scan.
#include "../tests/memapi/testhelpers.h"
#include "../tests/memapi/testmemapi.h"

#include "benchapp.h"

#include <benchmark/benchmark.h>

namespace {

// setIndParam on the GUI thread -> worker scan -> observer -> marshalled refresh -> process on the GUI thread.
void BM_ChangeToGuiAlert(benchmark::State &state)
{
    ensureApplication();
    TestMemAPI api(int(state.range(0)), 32, 8);
    CountingProxy proxy(&api, short(state.range(0) - 1), 31, 7);
    proxy.connectMemAPI();
    api.startTask();
    int value = 0;
    for (auto _ : state) {
        const int target = proxy.guiCalls + 1;
        api.MAPI_setIndParam(short(state.range(0) - 1), 31, 7, ++value, TestMemAPI::kLcdFlag, IMemAPI::kPostNone);
        while (proxy.guiCalls < target)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    api.stopTask();
    QCoreApplication::sendPostedEvents();
    state.SetLabel("elements x 32 params x 8 channels; last parameter changed");
}
BENCHMARK(BM_ChangeToGuiAlert)->Arg(16)->Arg(379)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One pass of the worker over every element with nothing dirty (the idle wake-up's work).
void BM_IdleScan(benchmark::State &state)
{
    ensureApplication();
    const int elements = int(state.range(0));
    TestMemAPI api(elements, 32, 8);
    MemAPITask task(&api); // not started: the scan runs on this thread
    for (auto _ : state)
        task.scanOnce(elements);
    state.SetItemsProcessed(state.iterations() * elements);
}
BENCHMARK(BM_IdleScan)->Arg(16)->Arg(379)->Unit(benchmark::kMicrosecond);

// One dirty parameter among 379 elements: the scan that finds it, alerts its observer and sends it.
void BM_ScanOneDirty(benchmark::State &state)
{
    ensureApplication();
    TestMemAPI api(379, 32, 8);
    CountingProxy proxy(&api, 200, 5, 3, false);
    proxy.connectMemAPI();
    MemAPITask task(&api);
    int value = 0;
    for (auto _ : state) {
        api.MAPI_setIndParam(200, 5, 3, ++value, TestMemAPI::kLcdFlag, IMemAPI::kPostNone);
        task.scanOnce(379);
    }
    state.SetLabel("379 elements, one parameter dirty per scan");
}
BENCHMARK(BM_ScanOneDirty)->Unit(benchmark::kMicrosecond);

} // namespace
