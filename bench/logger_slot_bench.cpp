// Reading the active logger, against the obvious mutex-guarded shared_ptr.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

#include "ombrix/logging/fallback_dto_data_source_logger.hpp"
#include "ombrix/logging/injected_values.hpp"
#include "support/ratio.hpp"

namespace {

void BM_SlotRead(benchmark::State& state) {
  for (auto _ : state) {
    auto logger = ombrix::InjectedValues::dtoDataSourceLogger();
    benchmark::DoNotOptimize(logger);
  }
}
// UseRealTime adds /real_time to the benchmark names, before /threads:N; the ratios below spell
// out those full names.
BENCHMARK(BM_SlotRead)->Threads(1)->Threads(8)->UseRealTime();

class MutexSlot {
 public:
  std::shared_ptr<ombrix::DTODataSourceLogging> load() {
    const std::lock_guard lock(mutex_);
    // The copy is made before the lock is released, so its count goes up under the mutex; the
    // caller drops it outside.
    return logger_;
  }

 private:
  std::mutex mutex_;
  // Not null, so that copying it really pays for a reference count.
  std::shared_ptr<ombrix::DTODataSourceLogging> logger_ =
      std::make_shared<ombrix::FallbackDTODataSourceLogger>();
};

void BM_MutexSlotRead(benchmark::State& state) {
  // Static, so that the 8 threads contend for one mutex instead of each locking its own.
  static MutexSlot slot;
  for (auto _ : state) {
    auto logger = slot.load();
    benchmark::DoNotOptimize(logger);
  }
}
BENCHMARK(BM_MutexSlotRead)->Threads(1)->Threads(8)->UseRealTime();

OMBRIX_BENCH_RATIO("logger_slot_read_1_thread", "BM_SlotRead/real_time/threads:1",
                   "BM_MutexSlotRead/real_time/threads:1");
OMBRIX_BENCH_RATIO("logger_slot_read_8_threads", "BM_SlotRead/real_time/threads:8",
                   "BM_MutexSlotRead/real_time/threads:8");

}  // namespace
