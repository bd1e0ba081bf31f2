// The recording logger's cost per logged response, with a subscriber on every stream, when it
// keeps 100 entries and when it keeps 10,000: a call must cost the same however much is kept.
// And what a kept response costs in memory: its text bytes (every text of the entry, as the
// logger counts them against maxTextBytes) over the bytes the heap holds for it while kept,
// the logger's own slots included.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/hostkit/log/recording_logger.hpp"
#include "support/allocation_counter.hpp"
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

constexpr std::string_view responseId = "article-17";
constexpr std::string_view responseTitle = "Article";
constexpr std::string_view widgetType = "card";
constexpr std::string_view actionKey = "open";
constexpr std::string_view sourceFile = "bench/recording_logger_bench.cpp";

void logResponse(ombrix::hostkit::RecordingDTODataSourceLogger& logger, const std::string& json,
                 std::string_view function) {
  logger.logAPIResponse(responseId, responseTitle, json, widgetType, actionKey, std::nullopt,
                        sourceFile, 42, function);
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
  const auto log = [&] { logResponse(logger, json, "BM_RecordingLog"); };
  for (std::size_t i = 0; i < kept; ++i) log();  // full: every call from now on drops one
  for (auto _ : state) log();
  benchmark::DoNotOptimize(received);
  state.counters["kept"] = static_cast<double>(logger.snapshot().apiResponses.size());
}
BENCHMARK(BM_RecordingLog)->Arg(100)->Arg(10'000);

// Fills a logger that keeps 1,000 entries with responses; the heap bytes it holds afterwards
// are what keeping them costs.
void BM_RecordingKeptBytes(benchmark::State& state) {
  constexpr std::size_t kept = 1'000;
  constexpr std::string_view function = "BM_RecordingKeptBytes";
  const std::string json = responseJSON();
  const std::size_t textBytes = responseId.size() + responseTitle.size() + json.size() +
                                widgetType.size() + actionKey.size() + sourceFile.size() +
                                function.size();
  for (auto _ : state) {
    std::optional<ombrix::bench::HeldBytesScope> held(std::in_place);
    ombrix::hostkit::RecordingDTODataSourceLogger logger(
        ombrix::hostkit::RecordingOptions{.maxEntries = kept});
    for (std::size_t i = 0; i < kept; ++i) logResponse(logger, json, function);
    const auto heldPerEntry = static_cast<double>(held->heldBytes()) / static_cast<double>(kept);
    held.reset();  // before the logger frees what it holds
    state.counters["text bytes"] = static_cast<double>(textBytes);
    state.counters["held bytes"] = heldPerEntry;
    ombrix::bench::reportRatio("recording_logger_text_per_byte_kept",
                               static_cast<double>(textBytes) / heldPerEntry);
  }
}
BENCHMARK(BM_RecordingKeptBytes)->Iterations(1);

OMBRIX_BENCH_RATIO("recording_log_10000_vs_100", "BM_RecordingLog/10000", "BM_RecordingLog/100");
OMBRIX_BENCH_MEASURED_RATIO("recording_logger_text_per_byte_kept");

}  // namespace
