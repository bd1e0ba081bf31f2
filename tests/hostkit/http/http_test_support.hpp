#pragma once
// What the HTTP tests share: a client that logs to a recording logger of its own, with pauses
// between attempts short enough for tests, and the sample backend with one fault.
#include <chrono>
#include <memory>
#include <vector>

#include "backend/backend_server.hpp"
#include "ombrix/hostkit/http/http_client.hpp"
#include "ombrix/hostkit/http_exchange.hpp"
#include "ombrix/hostkit/log/recording_logger.hpp"

namespace ombrix::testing {

struct LoggedClient {
  std::shared_ptr<hostkit::RecordingDTODataSourceLogger> logger =
      std::make_shared<hostkit::RecordingDTODataSourceLogger>();
  hostkit::HttpClientOptions options = [this] {
    hostkit::HttpClientOptions options;
    options.connectTimeout = std::chrono::seconds(5);
    options.totalTimeout = std::chrono::seconds(20);
    options.retry.initialBackoff = std::chrono::milliseconds(1);
    options.retry.maxBackoff = std::chrono::milliseconds(4);
    options.noProxy = "127.0.0.1,localhost";  // the tests talk to this machine only
    options.logger = logger;
    return options;
  }();
};

inline Backend::BackendOptions backendOptions(Backend::Fault fault, int faultCount) {
  Backend::BackendOptions options;
  options.data = OMBRIX_SAMPLE_RESPONSES;
  options.fault = fault;
  options.faultCount = faultCount;
  return options;
}

// The exchanges of the logged infos, in the order logged.
inline std::vector<hostkit::HttpExchange> exchangesOf(const hostkit::LogSnapshot& snapshot) {
  std::vector<hostkit::HttpExchange> exchanges;
  for (const auto& info : snapshot.infos) {
    if (auto exchange = hostkit::httpExchangeOf(info)) exchanges.push_back(std::move(*exchange));
  }
  return exchanges;
}

}  // namespace ombrix::testing
