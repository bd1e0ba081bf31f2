#pragma once
// The decoding benchmarks compare readers only when every one reads the same record: each
// benchmark first reads its document once and stops with an error (so its ratio is missing
// and scripts/bench.sh fails) when the record differs from the expected one or reading fails.
// It also reports allocations per document.
#include <benchmark/benchmark.h>

#include <exception>
#include <string>

#include "support/allocation_counter.hpp"

namespace ombrix::bench {

template <class Record, class Read>
[[nodiscard]] bool readsExpectedRecord(benchmark::State& state, const Record& expected,
                                       Read&& read) {
  std::string failure;
  try {
    if (read() == expected) return true;
    failure = "reads a record that differs from the expected one";
  } catch (const std::exception& error) {
    failure = std::string("fails to read the document: ") + error.what();
  }
  state.SkipWithError(("the reader " + failure + "; not timed").c_str());
  return false;
}

// Times `read` on the document after checking what it reads.
template <class Record, class Read>
void timeDecoding(benchmark::State& state, const Record& expected, std::size_t bytes, Read&& read) {
  if (!readsExpectedRecord(state, expected, read)) return;
  const AllocationScope scope;
  for (auto _ : state) {
    Record record = read();
    benchmark::DoNotOptimize(&record);
  }
  state.counters["allocs/doc"] = benchmark::Counter(static_cast<double>(scope.allocations()) /
                                                    static_cast<double>(state.iterations()));
  state.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace ombrix::bench
