#pragma once
// An HTTP client on libcurl for a host's backend requests, with every exchange logged.
//
//   ombrix::hostkit::HttpClient client({.redactedQueryParameters = {"token"}});
//   ombrix::hostkit::HttpResponse page = client.get(url, {{"Authorization", "Bearer ..."}});
//   page.status;  // 200 (or 304 for a conditional request)
//   page.body;    // decompressed
//
// Transfers: connect and total timeouts (the total one per attempt); TLS verified against the
// system's CA store or caFile; a proxy from the usual environment variables (http_proxy,
// https_proxy, all_proxy, no_proxy) unless `proxy` names one; every compression libcurl knows
// is accepted. Redirects are followed (at most maxRedirects) only to the same scheme, host and
// port unless allowRedirectsToOtherHosts; even then never from https to http, and the
// Authorization and Cookie headers are not sent to another host. A response whose body would
// exceed maxResponseBytes stops the transfer there: memory holds at most that much.
//
// Retries: a connection that fails or breaks (a body cut short included), a timeout, status
// 429 and any 5xx are tried again, at most retry.maxAttempts attempts in all, after a pause
// that doubles from retry.initialBackoff up to retry.maxBackoff, of which a random part
// (retry.jitter) is left out so that clients do not come back in step. A Retry-After header
// (seconds or an HTTP date) sets the pause when it is longer; one beyond retry.maxRetryAfter
// ends the request at once. POST and PATCH are not idempotent: they are tried again only when
// no connection could be made or the server answered 429 or 503 (it did not take the request),
// unless retry.retryNonIdempotent says otherwise.
//
// Success is any status below 400 once redirects are followed (a 304 included); every other
// outcome throws HttpError with the method, the redacted URL, the attempt and the cause.
// A CancelToken stops the transfer and the pauses between attempts.
//
// Logging: every exchange (each attempt and each redirect hop) is logged where it happens,
// through the logger's own operations: one logInfo per exchange (title httpExchangeTitle, the
// HttpExchange as its detail, see http_exchange.hpp) and one logError per exchange that failed
// (an HttpError naming its cause). The logger is `logger`, or the active logger at the time of
// each exchange. No header is ever logged, and URLs are logged through redactUrl; bodies are
// not logged here (a host logs what it decodes, through the logger's own redaction).
//
// Thread-safe: one client may serve many threads at once; each request has its own transfer.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrix/export.hpp"
#include "ombrix/hostkit/http/cancel_token.hpp"
#include "ombrix/hostkit/http/http_error.hpp"
#include "ombrix/logging/dto_data_source_logging.hpp"

namespace ombrix::hostkit {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct OMBRIX_HOSTKIT_API HttpResponse {
  int status = 0;
  HttpHeaders headers;  // of the final response, in the order received
  std::string body;
  std::string url;  // the final URL, after redirects (not redacted)
  int attempts = 1;

  // The first header of that name (without regard to ASCII case).
  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
};

struct RetryPolicy {
  int maxAttempts = 3;
  std::chrono::milliseconds initialBackoff{250};
  std::chrono::milliseconds maxBackoff{8'000};
  double jitter = 0.5;  // the share of each pause that is random, from 0 (none) to 1
  std::chrono::seconds maxRetryAfter{60};
  bool retryNonIdempotent = false;
};

struct HttpClientOptions {
  std::chrono::milliseconds connectTimeout{10'000};
  std::chrono::milliseconds totalTimeout{60'000};
  std::optional<std::filesystem::path> caFile;  // instead of the system's CA store
  std::optional<std::string> proxy;             // "" for none; absent: from the environment
  std::optional<std::string> noProxy;  // hosts reached directly; absent: from the environment
  bool allowRedirectsToOtherHosts = false;
  int maxRedirects = 5;
  std::size_t maxResponseBytes = std::size_t{64} << 20;
  RetryPolicy retry{};
  // Query parameters whose values never reach a log or an error message.
  std::vector<std::string> redactedQueryParameters{"token", "access_token", "api_key", "apikey",
                                                   "key",   "password",     "secret",  "signature"};
  std::shared_ptr<DTODataSourceLogging> logger{};  // absent: the active logger
  std::string userAgent = "ombrix-hostkit";
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::string body;
};

class OMBRIX_HOSTKIT_API HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});

  // The source location names the code that makes the request in the log entries.
  HttpResponse send(const HttpRequest& request, const CancelToken& cancel = {},
                    const std::source_location& location = std::source_location::current()) const;
  HttpResponse get(std::string url, HttpHeaders headers = {}, const CancelToken& cancel = {},
                   const std::source_location& location = std::source_location::current()) const;
  HttpResponse post(std::string url, std::string body, HttpHeaders headers = {},
                    const CancelToken& cancel = {},
                    const std::source_location& location = std::source_location::current()) const;

  [[nodiscard]] const HttpClientOptions& options() const noexcept { return options_; }

 private:
  HttpClientOptions options_;
};

}  // namespace ombrix::hostkit
