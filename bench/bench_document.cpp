// The session document: save and load of a full session, every scene, library entry and plug-in card filled.
#include "benchapp.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cplugin.h"
#include "console/memapi/mirelimemapi.h"
#include "console/memapi/mirelimemapiqobject.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QMutexLocker>

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

namespace {

constexpr unsigned int kNoSend = 0x1FFF & ~0x20u;

MirelIMemAPI *makeAPI()
{
    ensureApplication();
    MirelMemAPIFactory *factory = MemAPI_Factory();
    void *out = nullptr;
    factory->QueryInterface(IID_IMemAPI, &out);
    factory->Release();
    return static_cast<MirelIMemAPI *>(static_cast<IMemAPI *>(out));
}

// Stores the current data into every writable entry of every library and fills every plug-in card;
// `distinct`: each entry gets its own title, so that no two records of a library are equal.
void fillSession(MirelIMemAPI &api, bool distinct = false)
{
    QMutexLocker locker(&api.apiLock());
    MirelCMixerMemory *mixer = api.mixer();
    for (std::uint32_t id = 0; id < mixer->GetLibraryCount(); ++id) {
        CLibraryBase *library = mixer->GetLibrary(id);
        if (!library)
            continue;
        for (int n = library->GetReadOnlyMax() + 1; n <= library->GetLibNumMax(); ++n) {
            library->Store(0, 0, std::uint16_t(n), kNoSend);
            if (distinct) {
                const QByteArray title = QByteArray("Entry ").append(QByteArray::number(n)).leftJustified(16, ' ');
                library->SetTitle(std::uint16_t(n), title.constData(), kNoSend);
            }
        }
    }
    std::vector<unsigned char> card(CPlugin::kRecordSize, 0x5A);
    for (std::uint16_t scene = 1; scene < CPlugin::kScenes; ++scene)
        for (std::uint16_t slot = 0; slot < CPlugin::kSlots; ++slot)
            mixer->plugin()->SetData(scene, slot, card.data(), std::uint32_t(card.size()), true);
}

QByteArray save(MirelIMemAPI &api, HRes &result)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    result = api.MAPI_saveViaStream(stream);
    return bytes;
}

// The editor file of a full session written through the host's stream slot.
void BM_SaveFullSession(benchmark::State &state)
{
    MirelIMemAPI *api = makeAPI();
    fillSession(*api);
    HRes result = S_OK;
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = save(*api, result);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    if (result != S_OK)
        state.SkipWithError("the save failed");
    state.counters["file_bytes"] = double(size);
    state.SetBytesProcessed(state.iterations() * size);
    api->Release();
}
BENCHMARK(BM_SaveFullSession)->Unit(benchmark::kMillisecond);

// The whole check of that file alone (what runs before a load erases anything).
void BM_CheckFullSession(benchmark::State &state)
{
    MirelIMemAPI *api = makeAPI();
    fillSession(*api);
    HRes result = S_OK;
    QByteArray bytes = save(*api, result);
    for (auto _ : state) {
        QDataStream stream(bytes);
        result = api->qobject()->DSL_loadTest(stream, 0);
    }
    if (result != S_OK)
        state.SkipWithError("the file was refused");
    state.SetBytesProcessed(state.iterations() * bytes.size());
    api->Release();
}
BENCHMARK(BM_CheckFullSession)->Unit(benchmark::kMillisecond);

// Check and load of that file through the host's stream slot, on the GUI thread (with the
// progress dialog) and off it; with every entry of a library alike (as stored from one state) and
// with every entry titled apart.
void BM_LoadFullSession(benchmark::State &state)
{
    const bool offGuiThread = state.range(0) != 0;
    MirelIMemAPI *api = makeAPI();
    fillSession(*api, state.range(1) != 0);
    HRes result = S_OK;
    QByteArray bytes = save(*api, result);
    for (auto _ : state) {
        const auto load = [&] {
            QDataStream stream(bytes);
            result = api->MAPI_loadViaStream(stream);
        };
        if (offGuiThread) {
            std::thread thread(load);
            thread.join();
        } else {
            load();
        }
    }
    if (result != S_OK)
        state.SkipWithError("the load failed");
    state.SetBytesProcessed(state.iterations() * bytes.size());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    api->Release();
}
BENCHMARK(BM_LoadFullSession)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->ArgNames({"off_gui_thread", "distinct_entries"})
    ->UseRealTime() // the load off the GUI thread runs on another thread
    ->Unit(benchmark::kMillisecond);

} // namespace
