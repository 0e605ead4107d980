// The console memory API's write path through IMemAPI and a worker scan of the whole console memory.
#include "benchapp.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/mirelimemapi.h"
#include "memapi/memapitask.h"

#include <benchmark/benchmark.h>

namespace {

IMemAPI *makeAPI()
{
    ensureApplication();
    MirelMemAPIFactory *factory = MemAPI_Factory();
    void *out = nullptr;
    factory->QueryInterface(IID_IMemAPI, &out);
    factory->Release();
    return static_cast<IMemAPI *>(out);
}

// MAPI_setIndParam of a changing value with the send action: value written, marks set, document
// marked, worker woken.
void BM_SetIndParamThroughTheInterface(benchmark::State &state)
{
    IMemAPI *api = makeAPI();
    api->MAPI_memApiTaskObject();
    int value = 0;
    for (auto _ : state) {
        value = (value + 1) % 1024;
        api->MAPI_setIndParam(NS_LibMap::kInputFader, 0, 5, value, api->MAPI_dirtyAllFlags(), IMemAPI::kPostSend);
    }
    state.SetItemsProcessed(state.iterations());
    api->Release();
}
BENCHMARK(BM_SetIndParamThroughTheInterface);

// One pass of the worker over all 379 elements with nothing dirty.
void BM_WorkerScanOfTheWholeMemory(benchmark::State &state)
{
    IMemAPI *api = makeAPI();
    MemAPITask task(api); // not started: the scan runs on this thread
    const int elements = api->MAPI_getNumElements();
    for (auto _ : state)
        task.scanOnce(elements);
    state.SetItemsProcessed(state.iterations() * elements);
    api->Release();
}
BENCHMARK(BM_WorkerScanOfTheWholeMemory);

} // namespace

// A parameter change from the console: parsed, checked and applied without echo.
void BM_ParseAndApplyIncomingChange(benchmark::State &state)
{
    IMemAPI *api = makeAPI();
    api->MAPI_memApiTaskObject();
    std::uint8_t message[] = {0x43, 0x10, 0x3E, 0x0F, 0x01, 0x27, 0x01, 0x06, 0x00, 0x00, 0x00, 0x05, 0x3C, 0xF7};
    int value = 0;
    for (auto _ : state) {
        value = (value + 1) & 0x3FF;
        message[11] = std::uint8_t(value >> 7);
        message[12] = std::uint8_t(value & 0x7F);
        api->MAPI_readMIDI(message, int(sizeof message), true, false);
    }
    state.SetItemsProcessed(state.iterations());
    api->Release();
}
BENCHMARK(BM_ParseAndApplyIncomingChange);
