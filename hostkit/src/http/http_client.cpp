/*
 * Sends one HTTP request through libcurl and turns what happens into a response or a thrown
 * HttpError. A Request keeps its own copy of the method, URL, headers and body, and loops: perform
 * configures the handle and runs one exchange, the C callbacks fill a Received, and failureOf
 * sorts the outcome. A redirect rewrites that copy and loops again, a failure either waits and
 * loops or throws, and anything else is returned. Bodies and headers are capped while they arrive,
 * and the cancel token is looked at before an exchange, during it and in the pause before a retry.
 * Exchanges and failures are logged with redacted URLs, and a logging error is swallowed.
 */
#include "ombrix/hostkit/http/http_client.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <memory>
#include <random>

#include <curl/curl.h>

#include "ombrix/hostkit/http/http_url.hpp"
#include "ombrix/hostkit/http_exchange.hpp"
#include "ombrix/logging/injected_values.hpp"

namespace ombrix::hostkit {
namespace {

using Clock = std::chrono::steady_clock;

// Response headers beyond this many bytes in all end the transfer: a server cannot make the
// client hold more than the body cap and this.
constexpr std::size_t maxHeaderBytes = std::size_t{256} << 10;

// The static runs the global set-up once, even when several threads send their first request
// together. Its result is kept, so a failed set-up fails later requests too instead of being tried
// again.
bool curlInitialised() {
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  return initialised == CURLE_OK;
}

struct EasyDeleter {
  void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// Folds ASCII letters only, so that comparing header names does not depend on the process locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The sizes are compared first because std::equal is given no end for b and would read past a
// shorter one.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

// Header lines reach onHeader with their line ending still on, so CR and LF are stripped along
// with blanks. Text of blanks alone returns early; past that point find_last_not_of is sure to
// find a character. The result is a view into the argument.
std::string_view trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

// What the callbacks of one exchange collect.
struct Received {
  // perform sets the limit and the token before the transfer starts; onProgress dereferences the
  // token without a check.
  std::size_t maxBody = 0;
  const CancelToken* cancel = nullptr;
  std::string body;
  HttpHeaders headers;
  // Counts the raw header lines of the whole exchange, interim responses included: clearing
  // `headers` does not set it back.
  std::size_t headerBytes = 0;
  bool bodyTooLarge = false;
  bool headersTooLarge = false;
  bool outOfMemory = false;
};

// libcurl's write callback. Returning fewer bytes than were offered ends the transfer with
// CURLE_WRITE_ERROR, and the flag set beforehand lets failureOf tell the reasons apart. The bytes
// come already decoded, so the cap holds for the unpacked size of a compressed body.
std::size_t onBody(char* data, std::size_t, std::size_t size, void* user) {
  auto& received = *static_cast<Received*>(user);
  // The body does not grow past maxBody, so the subtraction cannot wrap, whereas adding the sizes
  // could overflow. With a limit of 100 and 90 bytes held, a chunk of 10 fits and one of 11 stops
  // the transfer with the body still at 90.
  if (size > received.maxBody - received.body.size()) {
    received.bodyTooLarge = true;
    return 0;  // stops the transfer
  }
  // An exception must not pass through libcurl's C frames, so running out of memory becomes a flag
  // and a short return.
  try {
    received.body.append(data, size);
  } catch (const std::bad_alloc&) {
    received.outOfMemory = true;
    return 0;
  }
  return size;
}

// Called by libcurl once for a complete header line, the status line and the closing blank line
// among them. A line without a colon is counted but not stored.
std::size_t onHeader(char* data, std::size_t, std::size_t size, void* user) {
  auto& received = *static_cast<Received*>(user);
  received.headerBytes += size;
  if (received.headerBytes > maxHeaderBytes) {
    received.headersTooLarge = true;
    return 0;
  }
  const std::string_view line(data, size);
  try {
    if (line.starts_with("HTTP/")) {
      received.headers.clear();  // a new response begins (after an interim 1xx one)
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
      received.headers.emplace_back(std::string(trimmed(line.substr(0, colon))),
                                    std::string(trimmed(line.substr(colon + 1))));
    }
  } catch (const std::bad_alloc&) {
    received.outOfMemory = true;
    return 0;
  }
  return size;
}

// A non-zero result makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which failureOf reports as
// cancelled. libcurl calls this during quiet spells as well, so a stalled transfer can still be
// cancelled.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const Received*>(user)->cancel->cancelled() ? 1 : 0;
}

// One exchange as it ended.
struct Outcome {
  CURLcode code = CURLE_OK;
  // 0 means that no response status arrived; the log then shows none.
  int status = 0;
  std::string curlMessage;
  // -1 means that the server announced no length.
  curl_off_t contentLength = -1;
  std::uint64_t sentBytes = 0;
  Received received;
  std::chrono::microseconds duration{};
};

// A failed exchange: what to throw or log, and whether another attempt may succeed.
struct Failure {
  // `retryable` and `reachedServer` answer different questions: whether trying again may help, and
  // whether sending again might repeat an effect. retryOrThrow needs both for a method that is not
  // idempotent.
  HttpErrc code;
  std::string cause;
  bool retryable = false;
  bool reachedServer = true;  // false: the request surely was not taken (safe to send again)
};

// Judges the transfer first and the status only after a complete one, so a 500 whose body broke
// off counts as a cut-short body. It must run before run() moves the body out of the outcome,
// since a message here uses the body's size.
std::optional<Failure> failureOf(const Outcome& outcome) {
  const Received& received = outcome.received;
  const auto transport = [&](HttpErrc code, std::string cause, bool retryable,
                             bool reachedServer = true) {
    return Failure{code, std::move(cause), retryable, reachedServer};
  };
  switch (outcome.code) {
    case CURLE_OK: break;
    // Both callbacks stop a transfer with this same code, so their flags decide which limit was
    // hit. With no flag set the message is libcurl's own.
    case CURLE_WRITE_ERROR:
      if (received.bodyTooLarge) {
        return transport(
            HttpErrc::tooLarge,
            "the response body exceeds the limit of " + std::to_string(received.maxBody) + " bytes",
            false);
      }
      if (received.headersTooLarge) {
        return transport(HttpErrc::tooLarge,
                         "the response headers exceed " + std::to_string(maxHeaderBytes) + " bytes",
                         false);
      }
      if (received.outOfMemory) {
        return transport(HttpErrc::tooLarge, "out of memory for the response", false);
      }
      return transport(HttpErrc::transferFailed, outcome.curlMessage, false);
    // libcurl compares the announced length with the limit and gives up early; a response that
    // announces none is caught by onBody instead.
    case CURLE_FILESIZE_EXCEEDED:
      return transport(HttpErrc::tooLarge,
                       "the response announces " + std::to_string(outcome.contentLength) +
                           " bytes, more than the limit of " + std::to_string(received.maxBody),
                       false);
    case CURLE_ABORTED_BY_CALLBACK: return transport(HttpErrc::cancelled, "cancelled", false);
    // Retryable, but the server may have acted on the request before time ran out, so
    // reachedServer keeps its default of true and a POST is not resent unless the policy allows
    // it.
    case CURLE_OPERATION_TIMEDOUT: return transport(HttpErrc::timedOut, outcome.curlMessage, true);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      // No connection was made, so nothing was delivered and even a POST may be sent again.
      return transport(HttpErrc::connectionFailed, outcome.curlMessage, true, false);
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return transport(HttpErrc::connectionFailed, outcome.curlMessage, true);
    case CURLE_PARTIAL_FILE: {
      std::string cause = "body cut short at byte " + std::to_string(received.body.size());
      if (outcome.contentLength >= 0) cause += " of " + std::to_string(outcome.contentLength);
      return transport(HttpErrc::bodyCutShort, cause + " (" + outcome.curlMessage + ")", true);
    }
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return transport(HttpErrc::tlsFailed, outcome.curlMessage, false);
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return transport(HttpErrc::badUrl, outcome.curlMessage, false);
    default: return transport(HttpErrc::transferFailed, outcome.curlMessage, false);
  }
  // Redirect statuses pass as no failure; run() deals with them.
  if (outcome.status < 400) return std::nullopt;
  const bool retryable = outcome.status == 429 || outcome.status >= 500;
  // 429 and 503 say that the server did not take the request.
  const bool refused = outcome.status == 429 || outcome.status == 503;
  // With the default for non-idempotent methods off, a POST answered with 503 may go out again
  // while one answered with 500 may not.
  return Failure{HttpErrc::badStatus, "HTTP status " + std::to_string(outcome.status), retryable,
                 !refused};
}

// Seconds to wait that a Retry-After header asks for, as a delay or an HTTP date.
std::optional<std::chrono::seconds> retryAfter(const HttpResponse& response) {
  // The number must take up the whole value: "120" gives 120 s, while text that begins or ends
  // otherwise is tried as a date. A negative delay or a date already past gives 0, and an
  // unreadable value gives nullopt, which leaves the pause to backoff().
  const auto value = response.header("Retry-After");
  if (!value) return std::nullopt;
  std::int64_t seconds = 0;
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), seconds);
  if (error == std::errc() && end == value->data() + value->size()) {
    return std::chrono::seconds(std::max<std::int64_t>(seconds, 0));
  }
  // curl_getdate needs a terminated string, which a view does not promise.
  const std::string date(*value);
  const std::time_t when = curl_getdate(date.c_str(), nullptr);
  if (when == -1) return std::nullopt;
  return std::chrono::seconds(std::max<std::int64_t>(when - std::time(nullptr), 0));
}

// The pause after failed attempt number `attempt`, counted from 1. It doubles up to the maximum:
// with 200 ms initial and 1000 ms maximum, attempts 1 to 4 give 200, 400, 800 and 1000 ms. The
// exponent stops at 30, so a large attempt number cannot make the power run away.
std::chrono::nanoseconds backoff(const RetryPolicy& policy, int attempt) {
  const double doubled = static_cast<double>(policy.initialBackoff.count()) *
                         std::pow(2.0, static_cast<double>(std::min(attempt - 1, 30)));
  const double capped = std::min(doubled, static_cast<double>(policy.maxBackoff.count()));
  // One generator for each thread, so concurrent requests need no lock around it.
  thread_local std::mt19937_64 random{std::random_device{}()};
  const double jitter = std::clamp(policy.jitter, 0.0, 1.0);
  // Jitter only shortens the pause: 0.5 leaves between half and the whole of it, 0 leaves it
  // unchanged. The clamp above keeps the share from going negative.
  const double share = 1.0 - jitter * std::uniform_real_distribution<double>(0.0, 1.0)(random);
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::duration<double, std::milli>(capped * share));
}

// Methods that a server must treat the same however often they are sent.
bool isIdempotent(std::string_view method) {
  // The comparison is exact, so a name in lower case counts as not idempotent.
  return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE" ||
         method == "OPTIONS" || method == "TRACE";
}

// Other 3xx statuses, such as 304, go back to the caller as ordinary responses.
bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The logger's own operations, which never report failure: nothing of logging reaches the
// request.
class ExchangeLog {
 public:
  // Keeps references, so the options and the location must outlive the log; both do, as a Request
  // lives within one call of send.
  ExchangeLog(const HttpClientOptions& options, const std::source_location& location)
      : options_(options), location_(location) {}

  void exchange(const HttpExchange& exchange) const noexcept {
    try {
      logger()->logInfo(httpExchangeTitle, InfoDetail::simple(httpExchangeDetail(exchange)),
                        location_.file_name(), location_.line(), location_.function_name());
    } catch (...) {  // NOLINT(bugprone-empty-catch): logging never reports failure
    }
  }

  void failure(const HttpError& error) const noexcept {
    try {
      logger()->logError(std::make_exception_ptr(error), location_.file_name(), location_.line(),
                         location_.function_name());
    } catch (...) {  // NOLINT(bugprone-empty-catch): logging never reports failure
    }
  }

 private:
  // A logger given in the options wins; otherwise the injected one is looked up at the time of the
  // call.
  [[nodiscard]] std::shared_ptr<DTODataSourceLogging> logger() const {
    return options_.logger ? options_.logger : InjectedValues::dtoDataSourceLogger();
  }

  const HttpClientOptions& options_;
  const std::source_location& location_;
};

// One request through its attempts and redirects, on one libcurl handle (so that an attempt
// may reuse the connection of the one before).
class Request {
 public:
  Request(const HttpClientOptions& options, const HttpRequest& request, const CancelToken& cancel,
          const std::source_location& location)
      : options_(options),
        cancel_(cancel),
        log_(options, location),
        method_(request.method),
        url_(request.url),
        headers_(request.headers),
        body_(request.body) {}

  // A pass of the loop is one exchange. Redirects and retries are counted apart: a redirect leaves
  // attempt_ alone, and attempts used before a redirect stay used after it. A retry after a
  // redirect goes to the redirect's target, since url_ has changed by then.
  HttpResponse run() {
    if (!curlInitialised()) fail(error(HttpErrc::transferFailed, "libcurl cannot be initialised"));
    validateHeaders();
    Easy handle(curl_easy_init());
    if (!handle) fail(error(HttpErrc::transferFailed, "libcurl cannot make a transfer"));
    int redirects = 0;
    while (true) {
      // Keeps a token that is already cancelled from causing another exchange, also right after a
      // redirect.
      if (cancel_.cancelled()) fail(error(HttpErrc::cancelled, "cancelled"));
      Outcome outcome = perform(handle.get());
      std::optional<Failure> failure = failureOf(outcome);
      HttpResponse response{outcome.status, std::move(outcome.received.headers),
                            std::move(outcome.received.body), url_, attempt_};
      if (!failure && isRedirect(response.status)) {
        // A redirect status without a Location header falls through and is returned as it is.
        if (const auto location = response.header("Location")) {
          // Logged before follow() replaces url_ and perhaps method_, so that the entry names the
          // exchange that took place.
          logExchange(outcome, response, std::nullopt);
          follow(std::string(*location), response.status, ++redirects);
          continue;
        }
      }
      if (!failure) {
        logExchange(outcome, response, std::nullopt);
        return response;
      }
      retryOrThrow(outcome, response, std::move(*failure));
    }
  }

 private:
  // A policy of zero or fewer attempts still sends the request once.
  int maxAttempts() const { return std::max(options_.retry.maxAttempts, 1); }

  HttpError error(HttpErrc code, std::string cause, int status = 0) const {
    return HttpError(code, method_, redactUrl(url_, options_.redactedQueryParameters), attempt_,
                     maxAttempts(), std::move(cause), status);
  }

  // For failures that end the request. retryOrThrow logs its own error and throws it directly, so
  // that it is not logged twice.
  [[noreturn]] void fail(const HttpError& failure) const {
    log_.failure(failure);
    throw failure;
  }

  // configure() writes a header as "name: value", so a line break would end that line and begin
  // another, and a colon in the name would move the split between name and value.
  void validateHeaders() const {
    for (const auto& [name, value] : headers_) {
      if (name.empty() || (name + value).find_first_of("\r\n") != std::string::npos ||
          name.find(':') != std::string::npos) {
        fail(error(HttpErrc::badRequest,
                   "header \"" + name + "\" has no name or holds a line break"));
      }
    }
  }

  void logExchange(const Outcome& outcome, const HttpResponse& response,
                   const std::optional<std::string>& cause) const {
    log_.exchange(HttpExchange{method_, redactUrl(url_, options_.redactedQueryParameters),
                               outcome.status != 0 ? std::optional(outcome.status) : std::nullopt,
                               outcome.duration, outcome.sentBytes, response.body.size(), attempt_,
                               cause});
  }

  // Returns only when another attempt is due, after the pause and with attempt_ advanced;
  // otherwise it throws. With three attempts allowed, failures 1 and 2 can lead to a retry and the
  // third throws.
  void retryOrThrow(const Outcome& outcome, const HttpResponse& response, Failure failure) {
    const bool mayResend =
        isIdempotent(method_) || options_.retry.retryNonIdempotent || !failure.reachedServer;
    bool again = failure.retryable && mayResend && attempt_ < maxAttempts();
    std::chrono::nanoseconds pause = backoff(options_.retry, attempt_);
    // Retry-After is read only for a failure by status; a broken transfer uses the computed pause.
    if (again && failure.code == HttpErrc::badStatus) {
      if (const auto asked = retryAfter(response)) {
        // A wait beyond the limit ends the request rather than being shortened, because coming
        // back early would go against what the server asked.
        if (*asked > options_.retry.maxRetryAfter) {
          failure.cause += "; Retry-After " + std::to_string(asked->count()) +
                           " s is beyond the limit of " +
                           std::to_string(options_.retry.maxRetryAfter.count()) + " s";
          again = false;
        } else {
          // The longer of the two wins: a 400 ms backoff with Retry-After 2 waits 2 s, with
          // Retry-After 0 it waits 400 ms.
          pause = std::max<std::chrono::nanoseconds>(pause, *asked);
        }
      }
    }
    // Comes after the Retry-After check so that the logged cause includes what was added there.
    logExchange(outcome, response, failure.cause);
    const HttpError failed = error(failure.code, failure.cause, outcome.status);
    // The error is logged even when a retry follows, so a request that succeeds in the end can
    // leave errors in the log.
    log_.failure(failed);
    if (!again) throw failed;
    // waitFor returns true as soon as the token is cancelled, which cuts the pause short.
    if (cancel_.waitFor(pause))
      fail(error(HttpErrc::cancelled, "cancelled while waiting to retry"));
    ++attempt_;
  }

  // Checks the target against the current url_ before anything is changed, so url_ is assigned
  // last. `redirects` already counts this one: with a limit of 5 the sixth is refused.
  void follow(const std::string& location, int status, int redirects) {
    const auto target = resolveUrl(url_, location);
    const std::string shown = redactUrl(location, options_.redactedQueryParameters);
    if (!target) fail(error(HttpErrc::redirectRefused, "redirect to a bad URL: " + shown, status));
    if (redirects > options_.maxRedirects) {
      fail(error(HttpErrc::redirectRefused,
                 "more than " + std::to_string(options_.maxRedirects) + " redirects", status));
    }
    // Refused whatever the options say, even on the same host.
    if (url_.starts_with("https:") && !target->starts_with("https:")) {
      fail(error(HttpErrc::redirectRefused, "redirect from https to http refused: " + shown,
                 status));
    }
    // The credentials are dropped from the request's own headers, so they stay gone for later hops
    // and retries, even if a redirect leads back to the first host.
    if (!sameOrigin(url_, *target)) {
      if (!options_.allowRedirectsToOtherHosts) {
        fail(
            error(HttpErrc::redirectRefused, "redirect to another host refused: " + shown, status));
      }
      // Credentials are for the host they were given to.
      std::erase_if(headers_, [](const auto& header) {
        return sameName(header.first, "Authorization") || sameName(header.first, "Cookie");
      });
    }
    // 307 and 308 keep the method and body, as do 301 and 302 for methods other than POST. After
    // the change to GET the request counts as idempotent, so later failures may be retried.
    if (status == 303 || ((status == 301 || status == 302) && method_ == "POST")) {
      method_ = "GET";
      body_.clear();
    }
    url_ = *target;
  }

  // Builds a fresh Outcome for the exchange, so limits and flags start anew for a retry or
  // redirect.
  Outcome perform(CURL* handle) {
    Outcome outcome;
    outcome.received.maxBody = options_.maxResponseBytes;
    outcome.received.cancel = &cancel_;
    char message[CURL_ERROR_SIZE] = {};
    // libcurl keeps plain pointers to the error buffer, the header list and `received`, so they
    // have to live until curl_easy_perform returns.
    HeaderList headers = configure(handle, outcome.received, message);
    const auto start = Clock::now();
    outcome.code = curl_easy_perform(handle);
    outcome.duration = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    // libcurl may leave the buffer empty, in which case the general text for the code is used.
    outcome.curlMessage = message[0] != '\0' ? message : curl_easy_strerror(outcome.code);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    outcome.status = static_cast<int>(status);
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &outcome.contentLength);
    curl_off_t sent = 0;
    curl_easy_getinfo(handle, CURLINFO_SIZE_UPLOAD_T, &sent);
    outcome.sentBytes = static_cast<std::uint64_t>(std::max<curl_off_t>(sent, 0));
    return outcome;
  }

  // Sets up the handle for the current method, URL, headers and body, and returns the header list,
  // which the caller must hold through the transfer.
  HeaderList configure(CURL* handle, Received& received, char* message) {
    // Without the reset, options of the exchange before would linger, such as the POST body after
    // a redirect that turned the request into a GET.
    curl_easy_reset(handle);  // keeps the open connections
    const auto set = [&](CURLoption option, auto value) {
      if (curl_easy_setopt(handle, option, value) != CURLE_OK) {
        fail(error(HttpErrc::transferFailed, "libcurl refused an option"));
      }
    };
    set(CURLOPT_ERRORBUFFER, message);
    set(CURLOPT_URL, url_.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(options_.totalTimeout.count()));
    set(CURLOPT_ACCEPT_ENCODING, "");  // every encoding libcurl can decode
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxResponseBytes));
    set(CURLOPT_USERAGENT, options_.userAgent.c_str());
    // Left unset, these keep libcurl's defaults, which include proxy settings from the
    // environment.
    if (options_.caFile) set(CURLOPT_CAINFO, options_.caFile->c_str());
    if (options_.proxy) set(CURLOPT_PROXY, options_.proxy->c_str());
    if (options_.noProxy) set(CURLOPT_NOPROXY, options_.noProxy->c_str());
    set(CURLOPT_WRITEFUNCTION, &onBody);
    set(CURLOPT_WRITEDATA, &received);
    set(CURLOPT_HEADERFUNCTION, &onHeader);
    set(CURLOPT_HEADERDATA, &received);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &onProgress);
    set(CURLOPT_XFERINFODATA, &received);
    // HEAD needs the option of its own: with just a custom method name libcurl would wait for a
    // body that does not come.
    if (method_ == "GET") {
      set(CURLOPT_HTTPGET, 1L);
    } else if (method_ == "HEAD") {
      set(CURLOPT_NOBODY, 1L);
    } else {
      set(CURLOPT_CUSTOMREQUEST, method_.c_str());
    }
    // An empty POST is included so that libcurl sends a body of length 0 instead of asking for
    // data. libcurl does not copy these bytes, so body_ must not change during the transfer; the
    // explicit size lets the body hold zero bytes.
    if (!body_.empty() || method_ == "POST") {
      set(CURLOPT_POSTFIELDS, body_.data());
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
    }
    HeaderList list;
    // On failure curl_slist_append leaves the old list untouched, and `list` still frees it. On
    // success the returned head is usually the same pointer, so it is released first; a plain
    // reset would free the list just extended.
    const auto append = [&](const std::string& line) {
      curl_slist* longer = curl_slist_append(list.get(), line.c_str());
      if (longer == nullptr) throw std::bad_alloc();
      (void)list.release();
      list.reset(longer);
    };
    append("Expect:");  // no wait for a 100 Continue before the body
    for (const auto& [name, value] : headers_) append(name + ": " + value);
    set(CURLOPT_HTTPHEADER, list.get());
    return list;
  }

  const HttpClientOptions& options_;
  const CancelToken& cancel_;
  const ExchangeLog log_;
  std::string method_;
  std::string url_;
  HttpHeaders headers_;
  std::string body_;
  // The number of the current attempt, from 1; it appears in errors, log entries and the response,
  // and sets the length of the backoff.
  int attempt_ = 1;
};

}  // namespace

// Finds the first header of that name, ignoring ASCII case. The view points into this response and
// is valid only as long as its headers are unchanged.
std::optional<std::string_view> HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (sameName(key, name)) return value;
  }
  return std::nullopt;
}

HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options)) {}

// Each call makes its own Request and handle and only reads options_, so connections are reused
// between the attempts and redirects of one call but not from one call to the next.
HttpResponse HttpClient::send(const HttpRequest& request, const CancelToken& cancel,
                              const std::source_location& location) const {
  return Request(options_, request, cancel, location).run();
}

HttpResponse HttpClient::get(std::string url, HttpHeaders headers, const CancelToken& cancel,
                             const std::source_location& location) const {
  return send(HttpRequest{"GET", std::move(url), std::move(headers), {}}, cancel, location);
}

// Sets no Content-Type itself; unless `headers` has one, libcurl adds its form-encoded default.
HttpResponse HttpClient::post(std::string url, std::string body, HttpHeaders headers,
                              const CancelToken& cancel,
                              const std::source_location& location) const {
  return send(HttpRequest{"POST", std::move(url), std::move(headers), std::move(body)}, cancel,
              location);
}

}  // namespace ombrix::hostkit
