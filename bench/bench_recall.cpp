// Total recall without the wire: a full recall against a console that answers
// at once, and the bulk receiver's assembly of a large item.
#include "../tests/console/memapi/recalldoubles.h"
#include "benchapp.h"

#include "console/memapi/replymatchers.h"
#include "console/memapi/tsendpacer.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

using namespace recalltest;

namespace {

// A full reception (status, prologue, every library's current data, `range(0)`
// scene entries of 14476 bytes each, epilogue) from a console that answers
// every request inside the write: no port and no reply time. The wall time
// still holds the sender's pacing, which the recall's requests meet like any
// burst (after 48 sends less than 30 ms apart the next one waits 30 ms: about
// 6 pauses for the 308 requests of Arg(0)); the CPU column is the recall's own
// work (the whole process, the task thread included), and "paced_ms" is the
// pacing's share of the wall time.
void BM_TotalRecallWithoutPacing(benchmark::State &state) {
  ensureApplication();
  const int scenes = int(state.range(0));
  auto *api = new LibraryApi;
  ConsolePort port(api);
  FakePrefs prefs;
  CodecServices services;
  Component component;
  services.component = &component;
  api->MAPI_associate(&port, &prefs, 0, &services);
  api->itemSize = 14476;
  if (scenes > 0) {
    api->lastEntry.insert(0, scenes);
    for (int n = 1; n <= scenes; ++n)
      port.items[{'M', n}] = QByteArray(14476, char(n));
  }
  std::int64_t messages = 0;
  for (auto _ : state) {
    if (scenes > 0)
      port.usage["SCENE___"] = {{1, 0, scenes},
                                {0, 0, 0}}; // every entry holds data
    const HRes result =
        api->MAPI_totalRecall(nullptr, false, 0, nullptr, nullptr);
    if (result != S_OK) {
      state.SkipWithError("the recall failed");
      break;
    }
    state.PauseTiming();
    {
      QMutexLocker locker(&port.lock);
      messages += std::int64_t(port.written.size());
      port.written.clear();
    }
    state.ResumeTiming();
  }
  state.counters["requests"] =
      benchmark::Counter(double(messages), benchmark::Counter::kAvgIterations);
  // Every request waits for its answer inside the write, so all of them are
  // quick sends: one pause per kQuickLimit + 1 of them.
  const double perRecall =
      state.iterations() > 0 ? double(messages) / double(state.iterations()) : 0;
  state.counters["paced_ms"] =
      double(int(perRecall) / (TSendPacer::kQuickLimit + 1) * TSendPacer::kPauseMs);
  api->MAPI_associate(nullptr, nullptr, 0, nullptr);
  api->Release();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_TotalRecallWithoutPacing)
    ->Arg(0)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(1.0);

// The bulk receiver taking every block of one item in order (checks, unpacking,
// assembly) and storing it: bytes of the item per second. range(0) blocks of
// 3556 bytes.
void BM_BulkAssembly(benchmark::State &state) {
  ensureApplication();
  const int blocks = int(state.range(0));
  auto *api = new LibraryApi;
  QByteArray item(blocks * TTotalRecallTask::kBlockDataSize, Qt::Uninitialized);
  for (int i = 0; i < item.size(); ++i)
    item[i] = char((i * 7) % 251);
  constexpr int kEntry = 5;
  const std::vector<Bytes> messages = itemBlocks(0, 'M', kEntry, item, false);
  for (auto _ : state) {
    auto *receiver = new TBulkRcvResponseHandler(
        *api, QStringLiteral("Receiving Scene... [%1:%2:%3]"), 'M', kEntry, 0,
        nullptr);
    // As the dispatcher offers them: from the kind byte on.
    for (const Bytes &m : messages)
      receiver->match(m.data() + 2, int(m.size()) - 2);
    if (receiver->wait(nullptr, 0, 0) != S_OK) {
      state.SkipWithError("the item was refused");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * item.size());
  api->Release();
}
BENCHMARK(BM_BulkAssembly)->Arg(5)->Arg(127)->MinTime(0.5);

} // namespace
