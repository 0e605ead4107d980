// The strip windows: opening the 24-strip input window with every control bound, and a burst of console changes reaching its faders.
#include "common/testpaths.h"
#include "benchapp.h"
#include "console/memapi/mirelimemapi.h"
#include "shell/igenericeditorplugininterface.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QWidget>

#include <benchmark/benchmark.h>

#include <dlfcn.h>

namespace {

IMemAPI *makeApi()
{
    MirelMemAPIFactory *factory = MemAPI_Factory();
    void *out = nullptr;
    factory->QueryInterface(IID_IMemAPI, &out);
    factory->Release();
    return static_cast<IMemAPI *>(out);
}

// The input-window add-on from the build's plug-in folder (kept loaded for the program).
IGenericEditorPluginInterface *inputAddOn(IMemAPI *api)
{
    static IGenericEditorPluginInterface *addOn = [api]() -> IGenericEditorPluginInterface * {
        void *library = dlopen(kalotest::path("KALO_STRIPS_INPUT_ADDON").c_str(), RTLD_NOW | RTLD_LOCAL);
        auto factory = library ? reinterpret_cast<TKaloFactory>(dlsym(library, kKaloFactorySymbol)) : nullptr;
        IGenericEditorPluginInterface *made = factory ? factory() : nullptr;
        if (made)
            made->GP_initialize(api, nullptr);
        return made;
    }();
    return addOn;
}

// "CH 1-24" made and bound as the shell opens it: 24 strips, every control bound to its channel,
// the watchers made.
void BM_OpenInputWindow(benchmark::State &state)
{
    ensureApplication();
    IMemAPI *api = makeApi();
    IGenericEditorPluginInterface *addOn = inputAddOn(api);
    if (!addOn) {
        state.SkipWithError("the input-window add-on did not load");
        return;
    }
    for (auto _ : state) {
        HRes status = 0;
        QWidget *window = addOn->GP_create(1, &status);
        addOn->GP_extension(window, &status)->EX_postInitialize(api);
        benchmark::DoNotOptimize(window);
        state.PauseTiming();
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    api->Release();
}
BENCHMARK(BM_OpenInputWindow)->Unit(benchmark::kMillisecond);

// 1000 fader changes on the 24 channels of a shown, bound window, until every fader shows its
// last value (the console side's notification and the faders' repaints included).
void BM_BurstReachesTheFaders(benchmark::State &state)
{
    ensureApplication();
    IMemAPI *api = makeApi();
    IGenericEditorPluginInterface *addOn = inputAddOn(api);
    if (!addOn) {
        state.SkipWithError("the input-window add-on did not load");
        return;
    }
    {
        HRes status = 0;
        std::unique_ptr<QWidget> window(addOn->GP_create(1, &status));
        addOn->GP_extension(window.get(), &status)->EX_postInitialize(api);
        window->show();
        QCoreApplication::processEvents();
        IMemAPI::TSymbolQuery query[2] = {{"kInputFader/kFader", -1, -1}, {nullptr, -1, -1}};
        api->MAPI_translateSymbolicNames(query);
        QList<QObject *> faders = window->findChildren<QObject *>(QStringLiteral("fadFader"));
        int base = 0;
        for (auto _ : state) {
            base = base == 0 ? 300 : 0;
            api->MAPI_lock(true);
            for (int i = 0; i < 1000; ++i)
                api->MAPI_setIndParam(query[0].element, query[0].param, short(i % 24), base + i / 4,
                                      api->MAPI_dirtyAllFlags(), IMemAPI::kPostNone);
            api->MAPI_lock(false);
            // The last write goes to channel 999 % 24 = 15.
            const int last = base + 999 / 4;
            while (faders.at(15)->property("value").toInt() != last)
                QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
    }
    api->Release();
}
BENCHMARK(BM_BurstReachesTheFaders)->Unit(benchmark::kMillisecond);

} // namespace
