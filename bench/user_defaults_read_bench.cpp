// Typed reads from UserDefaults against the obvious store: a std::mutex-guarded
// std::unordered_map<std::string, std::any>, from one thread and from eight.
#include <benchmark/benchmark.h>

#include <any>
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "ombrix/platform/user_defaults.hpp"
#include "support/ratio.hpp"

namespace {

constexpr std::size_t keyCount = 64;

// The static is built on the first call. filledStore makes that call while filling the store,
// before readAll starts, so no name is built in the timed loop.
const std::array<std::string, keyCount>& keys() {
  static const auto names = [] {
    std::array<std::string, keyCount> made;
    for (std::size_t i = 0; i < keyCount; ++i) made[i] = "HostApp.Settings.key" + std::to_string(i);
    return made;
  }();
  return names;
}

class MutexMapStore {
 public:
  void set(std::any value, const std::string& key) {
    const std::lock_guard lock(mutex_);
    values_[key] = std::move(value);
  }
  std::int64_t integer(const std::string& key) const {
    const std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) return 0;
    // The pointer form of any_cast gives null for another type instead of throwing, so that case
    // reads as 0, like a missing key. The pointer leads into the map, so the lock must last until
    // the value is copied.
    const auto* value = std::any_cast<std::int64_t>(&found->second);
    return value ? *value : 0;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::any> values_;
};

// Each benchmark reads every key in turn.
template <class Store>
void readAll(benchmark::State& state, const Store& store) {
  // Threads start on different keys: thread 3 begins at key3, and after key63 the remainder leads
  // back to key0.
  std::size_t i = state.thread_index();
  std::int64_t sum = 0;
  for (auto _ : state) {
    sum += store.integer(keys()[i++ % keyCount]);
  }
  benchmark::DoNotOptimize(sum);
}

// One store per type for the whole program, filled once: every key holds an integer.
template <class Store>
const Store& filledStore() {
  static Store store;
  static const bool filled = [] {
    // MutexMapStore::integer matches the exact type, so without the cast it would find a
    // std::size_t and answer 0.
    for (std::size_t i = 0; i < keyCount; ++i) store.set(static_cast<std::int64_t>(i), keys()[i]);
    return true;
  }();
  (void)filled;
  return store;
}

void BM_DefaultsRead(benchmark::State& state) {
  readAll(state, filledStore<ombrix::UserDefaults>());
}
BENCHMARK(BM_DefaultsRead);
BENCHMARK(BM_DefaultsRead)->Threads(8)->UseRealTime();

void BM_MutexMapRead(benchmark::State& state) { readAll(state, filledStore<MutexMapStore>()); }
BENCHMARK(BM_MutexMapRead);
BENCHMARK(BM_MutexMapRead)->Threads(8)->UseRealTime();

OMBRIX_BENCH_RATIO("defaults_read_1_thread", "BM_DefaultsRead", "BM_MutexMapRead");
// These strings must equal the registered names: UseRealTime() appends /real_time and Threads(8)
// appends /threads:8.
OMBRIX_BENCH_RATIO("defaults_read_8_threads", "BM_DefaultsRead/real_time/threads:8",
                   "BM_MutexMapRead/real_time/threads:8");

}  // namespace
