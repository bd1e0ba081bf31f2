// The recording logger's cost per logged response, with a subscriber on every stream, when it
// keeps 100 entries and when it keeps 10,000: a call must cost the same however much is kept.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ombrix/hostkit/log/recording_logger.hpp"
#include "support/ratio.hpp"

namespace {

// A response of about 1 KiB of indented JSON, as the encoder writes one.
std::string responseJSON() {
  std::string json = "{\n  \"id\" : \"article-17\",\n  \"items\" : [\n";
  for (int i = 0; i < 12; ++i) {
    json += "    {\n      \"caption\" : \"Caption number " + std::to_string(i) +
            "\",\n      \"score\" : " + std::to_string(i * 7) + "\n    },\n";
  }
  json += "    {}\n  ],\n  \"widgetType\" : \"card\"\n}";
  return json;
}

void BM_RecordingLog(benchmark::State& state) {
  const auto kept = static_cast<std::size_t>(state.range(0));
  ombrix::hostkit::RecordingDTODataSourceLogger logger(
      ombrix::hostkit::RecordingOptions{.maxEntries = kept});
  std::uint64_t received = 0;
  std::vector<ombrix::Cancellable> subscriptions;
  const auto count = [&received](const auto& value) {
    benchmark::DoNotOptimize(&value);
    ++received;
  };
  subscriptions.push_back(logger.loggedErrorsPublisher().sink(count));
  subscriptions.push_back(logger.loggedInfosPublisher().sink(count));
  subscriptions.push_back(logger.loggedWarningsPublisher().sink(count));
  subscriptions.push_back(logger.loggedAPIResponsesPublisher().sink(count));
  subscriptions.push_back(logger.newErrorEmittedPublisher().sink(count));
  subscriptions.push_back(logger.newLogEmittedPublisher().sink(count));

  const std::string json = responseJSON();
  const auto log = [&] {
    logger.logAPIResponse("article-17", "Article", json, "card", "open", std::nullopt,
                          "bench/recording_logger_bench.cpp", 42, "BM_RecordingLog");
  };
  for (std::size_t i = 0; i < kept; ++i) log();  // full: every call from now on drops one
  for (auto _ : state) log();
  benchmark::DoNotOptimize(received);
  state.counters["kept"] = static_cast<double>(logger.snapshot().apiResponses.size());
}
BENCHMARK(BM_RecordingLog)->Arg(100)->Arg(10'000);

OMBRIX_BENCH_RATIO("recording_log_10000_vs_100", "BM_RecordingLog/10000", "BM_RecordingLog/100");

}  // namespace
