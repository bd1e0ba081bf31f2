#pragma once
// Benchmarks state their comparisons next to the benchmarks themselves:
//
//   OMBRIX_BENCH_RATIO("slot_read_8_threads", "BM_SlotRead/real_time/threads:8",
//                      "BM_MutexSlotRead/real_time/threads:8");
//
// After all benchmarks of the program have run, the shared main prints one line per
// comparison, `ratio <name> <value> goal <goal>`, where value = baseline time / our time (how
// many times faster ours is) and the goal is the ratio's line in bench/goals.txt. Times are
// wall-clock per iteration, the fastest of the repetitions when there are several; threaded
// benchmarks use UseRealTime() so that time spent blocked on a lock counts.
#include <string>

namespace ombrix::bench {

int registerRatio(std::string name, std::string ours, std::string baseline);

}  // namespace ombrix::bench

#define OMBRIX_BENCH_CONCAT_IMPL(a, b) a##b
#define OMBRIX_BENCH_CONCAT(a, b) OMBRIX_BENCH_CONCAT_IMPL(a, b)
#define OMBRIX_BENCH_RATIO(name, ours, baseline)                                      \
  [[maybe_unused]] static const int OMBRIX_BENCH_CONCAT(ombrixBenchRatio, __LINE__) = \
      ::ombrix::bench::registerRatio(name, ours, baseline)
