// The selected-channel window: building the whole form with its send grid, and binding it to a channel of the console memory API.
#include "benchapp.h"
#include "console/memapi/mirelimemapi.h"
#include "selectedchannel/form/selectedchannel.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

IMemAPI *makeApi()
{
    MirelMemAPIFactory *factory = MemAPI_Factory();
    void *out = nullptr;
    factory->QueryInterface(IID_IMemAPI, &out);
    factory->Release();
    return static_cast<IMemAPI *>(out);
}

// Construction of the form (every widget, texts and addresses, the send grid) and its binding to
// input channel 1, as the editor does when the window opens.
void BM_BuildAndBindWindow(benchmark::State &state)
{
    ensureApplication();
    IMemAPI *api = makeApi();
    NSSelectedChannel::registerImages();
    for (auto _ : state) {
        NSSelectedChannel::selectedChannel form;
        api->MAPI_assignServer(&form, 0);
        benchmark::DoNotOptimize(form.sendCells().size());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    api->Release();
}
BENCHMARK(BM_BuildAndBindWindow)->Unit(benchmark::kMillisecond);

// Rebinding a built window to another channel (a channel change of the main view).
void BM_RebindWindow(benchmark::State &state)
{
    ensureApplication();
    IMemAPI *api = makeApi();
    {
        NSSelectedChannel::selectedChannel form; // unbinds while the memory API still lives
        api->MAPI_assignServer(&form, 0);
        int channel = 0;
        for (auto _ : state) {
            channel = (channel + 1) % 48;
            api->MAPI_assignServer(&form, channel);
        }
    }
    api->Release();
}
BENCHMARK(BM_RebindWindow)->Unit(benchmark::kMillisecond);

} // namespace
