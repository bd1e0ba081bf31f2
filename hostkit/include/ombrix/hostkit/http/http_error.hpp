#pragma once
// The HTTP client's error: which request failed (method, URL with its secrets hidden), at which
// attempt, and why.
//
//   catch (const ombrix::hostkit::HttpError& error) {
//     error.code();     // HttpErrc::badStatus, category "HttpClient"
//     error.status();   // 503 (0 when no response arrived)
//     error.what();     // "GET https://api.example.com/feed?token=[REDACTED] (attempt 3 of 3):
//                       //  HTTP status 503"
//   }
#include <memory>
#include <string>
#include <system_error>
#include <type_traits>

#include "ombrix/detail/system_error_with_message.hpp"
#include "ombrix/export.hpp"

namespace ombrix::hostkit {

enum class HttpErrc {
  badUrl = 1,            // the URL cannot be parsed, or names a scheme other than http(s)
  connectionFailed = 2,  // no connection, or it broke before a whole response arrived
  timedOut = 3,          // the connect or the total timeout passed
  tlsFailed = 4,         // the TLS handshake or the verification of the server failed
  bodyCutShort = 5,      // the connection closed before the announced body was complete
  tooLarge = 6,          // the response exceeded the size cap (the transfer was stopped)
  badStatus = 7,         // the server answered with a status that is not a success
  redirectRefused = 8,   // a redirect to another host, a downgrade to http, or too many
  cancelled = 9,         // the caller's cancel token was triggered
  transferFailed = 10,   // any other failure of the transfer
  badRequest = 11,       // the request cannot be sent as given (a line break in a header)
};

[[nodiscard]] OMBRIX_HOSTKIT_API const std::error_category& httpCategory() noexcept;

[[nodiscard]] inline std::error_code make_error_code(HttpErrc code) noexcept {
  return {static_cast<int>(code), httpCategory()};
}

class OMBRIX_HOSTKIT_API HttpError : public ombrix::detail::SystemErrorWithMessage {
 public:
  // `url` must already be redacted: it is shown as given.
  HttpError(HttpErrc code, std::string method, std::string url, int attempt, int maxAttempts,
            std::string cause, int status = 0);

  [[nodiscard]] const std::string& method() const noexcept { return details_->method; }
  [[nodiscard]] const std::string& url() const noexcept { return details_->url; }
  [[nodiscard]] int attempt() const noexcept { return attempt_; }
  [[nodiscard]] const std::string& cause() const noexcept { return details_->cause; }
  [[nodiscard]] int status() const noexcept { return status_; }

 private:
  struct Details {
    std::string method, url, cause;
  };
  std::shared_ptr<const Details> details_;  // shared: copying an exception must not throw
  int attempt_;
  int status_;
};

}  // namespace ombrix::hostkit

template <>
struct std::is_error_code_enum<ombrix::hostkit::HttpErrc> : std::true_type {};
