#pragma once
// Benchmarks state their comparisons next to the benchmarks themselves:
//
//   OMBRIX_BENCH_RATIO("slot_read_8_threads", "BM_SlotRead/real_time/threads:8",
//                      "BM_MutexSlotRead/real_time/threads:8");
//
// After all benchmarks of the program have run, the shared main prints one line per
// comparison, `ratio <name> <value> goal <goal> spread <spread>`, where value = baseline time /
// our time (how many times faster ours is) and goal and spread are the ratio's line in
// bench/goals.txt. Times are wall-clock per iteration; the value is the median over the
// repetitions (at least three) of the ratio of the pair's runs with the same index. Threaded
// benchmarks use UseRealTime() so that time spent blocked on a lock counts.
//
// A ratio that is not one of times (of bytes, say) is measured by a benchmark itself, which
// reports its value every time it runs; the line gives the median of these (at least three):
//
//   OMBRIX_BENCH_MEASURED_RATIO("text_per_byte_kept");
//   ... ombrix::bench::reportRatio("text_per_byte_kept", textBytes / keptBytes);
#include <string>

namespace ombrix::bench {

int registerRatio(std::string name, std::string ours, std::string baseline);
int registerMeasuredRatio(std::string name);
void reportRatio(const std::string& name, double value);

}  // namespace ombrix::bench

#define OMBRIX_BENCH_CONCAT_IMPL(a, b) a##b
#define OMBRIX_BENCH_CONCAT(a, b) OMBRIX_BENCH_CONCAT_IMPL(a, b)
#define OMBRIX_BENCH_RATIO(name, ours, baseline)                                      \
  [[maybe_unused]] static const int OMBRIX_BENCH_CONCAT(ombrixBenchRatio, __LINE__) = \
      ::ombrix::bench::registerRatio(name, ours, baseline)
#define OMBRIX_BENCH_MEASURED_RATIO(name)                                             \
  [[maybe_unused]] static const int OMBRIX_BENCH_CONCAT(ombrixBenchRatio, __LINE__) = \
      ::ombrix::bench::registerMeasuredRatio(name)
