#pragma once
// The sync example's local backend: the responses of a sample file served as pages over HTTP on
// 127.0.0.1, with faults injected on request, for the demo, the tests and the benchmark.
//
//   GET /responses?page=K   {"responses": [...], "next": "/responses?page=K+1"} (null on the last)
//
//   GET /moved              302 to /responses
//   GET /moved-away         302 to the same server as http://localhost:<port>/responses
//
// A page goes gzip-compressed to a client that accepts gzip. Other query parameters are carried
// into the next link, as a backend that authorises by a
// token in the URL would. Every page carries the data's ETag and Last-Modified; the first page
// answers 304 Not Modified to an If-None-Match or If-Modified-Since that matches them.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Backend {

enum class Fault {
  none,
  delay,      // wait `delay`, then answer
  status500,  // 500 Internal Server Error
  status429,  // 429 Too Many Requests with Retry-After: retryAfterSeconds
  truncate,   // announce the whole page, send half of it and close
  reset,      // reset the connection before answering
  huge,       // a chunked body of hugeBytes bytes (a JSON array of zeros)
};

// "none", "delay", "500", "429", "truncate", "reset", "huge"; nothing for any other text.
[[nodiscard]] std::optional<Fault> faultNamed(std::string_view name);

struct BackendOptions {
  std::filesystem::path data;  // a responses file (examples/data/responses.json)
  std::size_t pageSize = 100;
  Fault fault = Fault::none;
  int faultCount = 1;  // requests of faultPage that get the fault, then it is served; -1: all
  int faultPage = 1;
  std::chrono::milliseconds delay{1'500};
  int retryAfterSeconds = 1;
  std::uint64_t hugeBytes = std::uint64_t{1} << 30;
};

// What the server saw of one request.
struct SeenRequest {
  std::string target;
  std::string ifNoneMatch, ifModifiedSince;
  std::string authorization, cookie;
  std::string acceptEncoding;
};

// Listens on 127.0.0.1 at a free port from construction until destruction; one thread per
// connection. Throws std::runtime_error when the data cannot be read or the port not bound.
class BackendServer {
 public:
  explicit BackendServer(BackendOptions options);
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;
  ~BackendServer();

  [[nodiscard]] unsigned short port() const noexcept;
  [[nodiscard]] std::string firstPageUrl() const;  // http://127.0.0.1:<port>/responses
  [[nodiscard]] std::size_t pageCount() const noexcept;
  [[nodiscard]] std::string etag() const;
  [[nodiscard]] static std::string_view lastModified();
  [[nodiscard]] std::vector<SeenRequest> seenRequests() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Backend
