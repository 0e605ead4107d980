// The selected-channel window: building the whole form with its send grid, binding it to a channel of the console memory API, and switching it between channel kinds.
#include "benchapp.h"
#include "console/memapi/mirelimemapi.h"
#include "memapi/csimplenotifier.h"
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

namespace {

// The window as its editor makes it: the window's logic reaches the memory API through memapi().
class BoundWindow final : public NSSelectedChannel::selectedChannel
{
public:
    explicit BoundWindow(IMemAPI *api) : m_api(api) {}
    IMemAPI *memapi() const override { return m_api; }

private:
    IMemAPI *m_api;
};

// Switching the window between channel kinds (input → mix → matrix → stereo → input): the channel
// is set as the window's arrows and pop-up set it, and the switch ends when the window applied it
// (rebinding, reshaping and refreshing every control).
void BM_SwitchChannelKinds(benchmark::State &state)
{
    ensureApplication();
    IMemAPI *api = makeApi();
    {
        BoundWindow window(api);
        api->MAPI_assignServer(&window, 0);
        window.postInitialize(0);
        const auto applied = [&](int count) {
            while (window.channelChangeCount() < count)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
        };
        applied(1);
        const int channels[] = {64, 88, 96, 0};
        std::size_t next = 0;
        for (auto _ : state) {
            const int before = window.channelChangeCount();
            window.channelNotifier()->setValue(channels[next]);
            next = (next + 1) % std::size(channels);
            applied(before + 1);
        }
        state.counters["switches"] = benchmark::Counter(double(state.iterations()));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    api->Release();
}
BENCHMARK(BM_SwitchChannelKinds)->Unit(benchmark::kMillisecond);

} // namespace
