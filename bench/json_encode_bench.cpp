// Pretty, sorted encoding of a DTO (the JSON of logAPIResponse) against nlohmann-json
// (to_json + dump(2), which also sorts keys), Boost.JSON (value_from + serialize: compact and
// unsorted, a lower bound of what a general library costs) and a plain copy of the same
// output bytes into a new string (the floor).
#include <benchmark/benchmark.h>

#include <boost/json/serialize.hpp>
#include <boost/json/value_from.hpp>
#include <nlohmann/json.hpp>

#include "ombrix/json/encode.hpp"
#include "ombrix/logging/api_response_logging.hpp"
#include "ombrix/logging/fallback_dto_data_source_logger.hpp"
#include "response_model.hpp"
#include "response_model_baselines.hpp"
#include "support/allocation_counter.hpp"
#include "support/ratio.hpp"

namespace {

constexpr ombrix::json::EncodingOptions prettySorted{.prettyPrinted = true, .sortedKeys = true};

const BenchApp::CatalogResponse& response() {
  static const BenchApp::CatalogResponse value = BenchApp::sampleResponse();
  return value;
}

void reportPerDocument(benchmark::State& state, const ombrix::bench::AllocationScope& scope,
                       std::size_t bytes) {
  state.counters["allocs/doc"] = benchmark::Counter(static_cast<double>(scope.allocations()) /
                                                    static_cast<double>(state.iterations()));
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_OmbrixEncodePrettySorted(benchmark::State& state) {
  (void)ombrix::json::encode(response(), prettySorted);  // learns the size to reserve
  std::size_t bytes = 0;
  const ombrix::bench::AllocationScope scope;
  for (auto _ : state) {
    std::string json = ombrix::json::encode(response(), prettySorted);
    bytes = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  reportPerDocument(state, scope, bytes);
}
BENCHMARK(BM_OmbrixEncodePrettySorted);

void BM_OmbrixEncodeCompact(benchmark::State& state) {
  (void)ombrix::json::encode(response());  // learns the size to reserve
  std::size_t bytes = 0;
  const ombrix::bench::AllocationScope scope;
  for (auto _ : state) {
    std::string json = ombrix::json::encode(response());
    bytes = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  reportPerDocument(state, scope, bytes);
}
BENCHMARK(BM_OmbrixEncodeCompact);

// logAPIResponse hands the text to the logger (here one that records nothing) without copying
// it: no allocation at all.
void BM_OmbrixLogAPIResponse(benchmark::State& state) {
  ombrix::FallbackDTODataSourceLogger logger;
  const std::size_t bytes = ombrix::json::encode(response(), prettySorted).size();
  logger.logAPIResponse(response(), "bench.cpp", 1, "bench");  // the thread's buffers grow once
  const ombrix::bench::AllocationScope scope;
  for (auto _ : state) logger.logAPIResponse(response(), "bench.cpp", 1, "bench");
  reportPerDocument(state, scope, bytes);
}
BENCHMARK(BM_OmbrixLogAPIResponse);

void BM_NlohmannToJsonDump2(benchmark::State& state) {
  std::size_t bytes = 0;
  const ombrix::bench::AllocationScope scope;
  for (auto _ : state) {
    const nlohmann::json json = response();
    std::string text = json.dump(2);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  reportPerDocument(state, scope, bytes);
}
BENCHMARK(BM_NlohmannToJsonDump2);

void BM_BoostJsonValueFromSerialize(benchmark::State& state) {
  std::size_t bytes = 0;
  const ombrix::bench::AllocationScope scope;
  for (auto _ : state) {
    const boost::json::value json = boost::json::value_from(response());
    std::string text = boost::json::serialize(json);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  reportPerDocument(state, scope, bytes);
}
BENCHMARK(BM_BoostJsonValueFromSerialize);

void BM_MemcpyOutput(benchmark::State& state) {
  const std::string output = ombrix::json::encode(response(), prettySorted);
  const ombrix::bench::AllocationScope scope;
  for (auto _ : state) {
    std::string copy(output.data(), output.size());
    benchmark::DoNotOptimize(copy.data());
  }
  reportPerDocument(state, scope, output.size());
}
BENCHMARK(BM_MemcpyOutput);

OMBRIX_BENCH_RATIO("json_pretty_sorted_vs_nlohmann", "BM_OmbrixEncodePrettySorted",
                   "BM_NlohmannToJsonDump2");
OMBRIX_BENCH_RATIO("json_pretty_sorted_vs_boost_json", "BM_OmbrixEncodePrettySorted",
                   "BM_BoostJsonValueFromSerialize");
OMBRIX_BENCH_RATIO("json_pretty_sorted_vs_memcpy", "BM_OmbrixEncodePrettySorted",
                   "BM_MemcpyOutput");

}  // namespace
