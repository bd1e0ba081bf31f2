// A record as a dictionary (Boost.JSON object): ours builds it straight from the description;
// the baselines go the way of the text, as a user of each library would: nlohmann-json
// to_json + dump + parse, and Boost.JSON value_from + serialize + parse.
#include <benchmark/benchmark.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value_from.hpp>
#include <nlohmann/json.hpp>

#include "ombrix/json/to_value.hpp"
#include "response_model.hpp"
#include "response_model_baselines.hpp"
#include "support/allocation_counter.hpp"
#include "support/ratio.hpp"

namespace {

// The record is built on the first call and kept in a function-local static, so later iterations
// read the same object and do not pay to build it.
const BenchApp::CatalogResponse& response() {
  static const BenchApp::CatalogResponse value = BenchApp::sampleResponse();
  return value;
}

// Called after the loop, when the iteration count is final, and divides the scope's total by it:
// 6000 allocations over 1000 iterations are reported as 6.
void reportAllocations(benchmark::State& state, const ombrix::bench::AllocationScope& scope) {
  state.counters["allocs/doc"] = benchmark::Counter(static_cast<double>(scope.allocations()) /
                                                    static_cast<double>(state.iterations()));
}

void BM_OmbrixToDictionary(benchmark::State& state) {
  const ombrix::bench::AllocationScope scope;
  for (auto _ : state) {
    // as_object() on the temporary value yields an rvalue, so the object is moved out of it rather
    // than copied; it throws if the value holds another kind.
    boost::json::object dictionary = ombrix::json::toValue(response()).as_object();
    // Passing the address lets the object escape, so the compiler must really build it in each
    // iteration.
    benchmark::DoNotOptimize(&dictionary);
  }
  reportAllocations(state, scope);
}
BENCHMARK(BM_OmbrixToDictionary);

void BM_NlohmannToJsonDumpParse(benchmark::State& state) {
  const ombrix::bench::AllocationScope scope;
  for (auto _ : state) {
    // The intermediate json and the dumped text live and die inside the loop, so their cost counts
    // towards this baseline.
    const nlohmann::json json = response();
    nlohmann::json dictionary = nlohmann::json::parse(json.dump());
    benchmark::DoNotOptimize(&dictionary);
  }
  reportAllocations(state, scope);
}
BENCHMARK(BM_NlohmannToJsonDumpParse);

void BM_BoostJsonValueFromSerializeParse(benchmark::State& state) {
  const ombrix::bench::AllocationScope scope;
  for (auto _ : state) {
    const boost::json::value json = boost::json::value_from(response());
    boost::json::value dictionary = boost::json::parse(boost::json::serialize(json));
    benchmark::DoNotOptimize(&dictionary);
  }
  reportAllocations(state, scope);
}
BENCHMARK(BM_BoostJsonValueFromSerializeParse);

// The quoted names repeat those registered by BENCHMARK above, so a renamed function has to be
// renamed here too.
OMBRIX_BENCH_RATIO("as_dictionary_vs_nlohmann", "BM_OmbrixToDictionary",
                   "BM_NlohmannToJsonDumpParse");
OMBRIX_BENCH_RATIO("as_dictionary_vs_boost_json", "BM_OmbrixToDictionary",
                   "BM_BoostJsonValueFromSerializeParse");

}  // namespace
