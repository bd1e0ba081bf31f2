/*
 * Gives HTTP failure codes their std::error_category with readable messages, and builds the
 * exception that joins such a code with the request and the attempt it ended on.
 */
#include "ombrix/hostkit/http/http_error.hpp"

#include <utility>

#include "ombrix/detail/named_error_category.hpp"

namespace ombrix::hostkit {
namespace {

std::string messageOf(int code) {
  switch (static_cast<HttpErrc>(code)) {
    case HttpErrc::badUrl: return "bad URL";
    case HttpErrc::connectionFailed: return "connection failed";
    case HttpErrc::timedOut: return "timed out";
    case HttpErrc::tlsFailed: return "TLS failed";
    case HttpErrc::bodyCutShort: return "body cut short";
    case HttpErrc::tooLarge: return "response too large";
    case HttpErrc::badStatus: return "unsuccessful HTTP status";
    case HttpErrc::redirectRefused: return "redirect refused";
    case HttpErrc::cancelled: return "cancelled";
    case HttpErrc::transferFailed: return "transfer failed";
    case HttpErrc::badRequest: return "bad request";
  }
  // Reached by an integer that matches no case, since an error code can carry any int.
  return "unknown HTTP error";
}

std::string fullMessage(const std::string& method, const std::string& url, int attempt,
                        int maxAttempts, const std::string& cause) {
  return method + " " + url + " (attempt " + std::to_string(attempt) + " of " +
         std::to_string(maxAttempts) + "): " + cause;
}

}  // namespace

// Error categories compare by address, so each caller must get this one function-local object.
const std::error_category& httpCategory() noexcept {
  static const ombrix::detail::NamedErrorCategory category("HttpClient", &messageOf);
  return category;
}

// The base is initialised before the members, so fullMessage still reads method, url and cause
// intact; details_ moves them away afterwards. A message built later would find them emptied.
HttpError::HttpError(HttpErrc code, std::string method, std::string url, int attempt,
                     int maxAttempts, std::string cause, int status)
    : SystemErrorWithMessage(code, fullMessage(method, url, attempt, maxAttempts, cause)),
      details_(std::make_shared<const Details>(
          Details{std::move(method), std::move(url), std::move(cause)})),
      attempt_(attempt),
      status_(status) {}

}  // namespace ombrix::hostkit
