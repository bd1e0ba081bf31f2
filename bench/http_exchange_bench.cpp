// What logging costs an HTTP exchange: pages fetched from the sync example's local backend on
// 127.0.0.1 with every exchange logged to a recording logger that streams to a JSON Lines file,
// against the same exchanges logged to the fallback logger, which records nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "backend/backend_server.hpp"
#include "ombrix/hostkit/http/http_client.hpp"
#include "ombrix/hostkit/log/json_lines_file_sink.hpp"
#include "ombrix/hostkit/log/recording_logger.hpp"
#include "ombrix/logging/fallback_dto_data_source_logger.hpp"
#include "support/ratio.hpp"
#include "support/temporary_directory.hpp"

namespace {

// One server for the whole program: both sides meet the same one.
const Backend::BackendServer& server() {
  static const Backend::BackendServer backend([] {
    Backend::BackendOptions options;
    options.data = OMBRIX_SAMPLE_RESPONSES;
    options.pageSize = 10;  // pages of about 4 KB
    return options;
  }());
  return backend;
}

void fetchPages(benchmark::State& state,
                const std::shared_ptr<ombrix::DTODataSourceLogging>& logger) {
  ombrix::hostkit::HttpClientOptions options;
  options.logger = logger;
  options.noProxy = "127.0.0.1";
  const ombrix::hostkit::HttpClient client(options);
  const std::string url = server().firstPageUrl() + "?page=2&token=bench";
  for (auto _ : state) {
    const auto response = client.get(url, {{"Authorization", "Bearer bench"}});
    benchmark::DoNotOptimize(response.body.data());
  }
}

void BM_HttpExchangeLogged(benchmark::State& state) {
  const ombrix::testing::TemporaryDirectory directory;
  const auto logger = std::make_shared<ombrix::hostkit::RecordingDTODataSourceLogger>();
  const ombrix::hostkit::JSONLinesFileSink sink(*logger, directory.path() / "log.jsonl");
  fetchPages(state, logger);
}
BENCHMARK(BM_HttpExchangeLogged)->UseRealTime();

void BM_HttpExchangeUnlogged(benchmark::State& state) {
  fetchPages(state, std::make_shared<ombrix::FallbackDTODataSourceLogger>());
}
BENCHMARK(BM_HttpExchangeUnlogged)->UseRealTime();

OMBRIX_BENCH_RATIO("http_exchange_logging_overhead", "BM_HttpExchangeLogged/real_time",
                   "BM_HttpExchangeUnlogged/real_time");

}  // namespace
