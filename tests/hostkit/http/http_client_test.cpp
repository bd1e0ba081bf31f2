/*
 * Runs HttpClient against a BackendServer that injects faults, and checks what the caller gets as
 * well as what the logger recorded. A typical test sets the backend's options, starts it, adjusts
 * the options of a LoggedClient and builds the HttpClient from them, in that order. The outcome is
 * read from the response or the HttpError, the attempts from exchangesOf() on a logger snapshot,
 * and what reached the server from seenRequests(). Where an error is expected, FAIL() follows the
 * call, so a missing exception does not pass unnoticed.
 */
#include "ombrix/hostkit/http/http_client.hpp"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "backend/backend_server.hpp"
#include "hostkit/http/http_test_support.hpp"
#include "ombrix/hostkit/log/json_lines.hpp"
#include "ombrix/hostkit/log/log_report.hpp"

namespace {

using namespace std::chrono_literals;
using Backend::BackendServer;
using Backend::Fault;
using ombrix::hostkit::CancelToken;
using ombrix::hostkit::HttpClient;
using ombrix::hostkit::HttpErrc;
using ombrix::hostkit::HttpError;
using ombrix::testing::backendOptions;
using ombrix::testing::exchangesOf;
using ombrix::testing::LoggedClient;

// One row of the fault table: what to inject, into how many requests, and how the call must end.
// The defaults describe a GET that fails once and succeeds on its second attempt, so such a row
// needs just a name, a fault and a count.
struct FaultCase {
  std::string name;
  Fault fault;
  int faultCount;  // -1: every request
  std::string method = "GET";
  std::optional<HttpErrc> error{};  // absent: the request succeeds in the end
  int attempts = 2;
};

class HttpClientFaults : public ::testing::TestWithParam<FaultCase> {};

// One body serves both outcomes, and c.error says which is due. The assertion right after the call
// catches a missing error, the first one in the handler an unexpected one. Either way the log is
// then compared with the number of attempts.
TEST_P(HttpClientFaults, RetriesThenSucceedsOrFailsClearly) {
  const FaultCase& c = GetParam();
  Backend::BackendOptions options = backendOptions(c.fault, c.faultCount);
  options.delay = 4s;
  const BackendServer server(options);
  LoggedClient logged;
  // DelayAlways expects three attempts that time out, so this limit applies to one attempt and not
  // to the whole call.
  logged.options.totalTimeout = 1s;  // shorter than the injected delay
  // Far below the huge body, and reached long before the timeout even in sanitizer builds.
  logged.options.maxResponseBytes = std::size_t{1} << 20;
  const HttpClient client(logged.options);
  const std::string url = server.firstPageUrl();

  try {
    const auto response = c.method == "GET" ? client.get(url) : client.post(url, "{\"a\":1}");
    ASSERT_FALSE(c.error) << "no error";
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.attempts, c.attempts);
    EXPECT_NE(response.body.find("\"next\":\"/responses?page=2\""), std::string::npos);
  } catch (const HttpError& error) {
    ASSERT_TRUE(c.error) << error.what();
    EXPECT_EQ(error.code(), *c.error) << error.what();
    EXPECT_EQ(error.attempt(), c.attempts);
    EXPECT_EQ(error.url(), url);
    const std::string where =
        c.method + " " + url + " (attempt " + std::to_string(c.attempts) + " of 3): ";
    // rfind() from position 0 is a prefix test. The total in the text is the configured maximum,
    // not the attempts made: PostReset stops after one and still reads "(attempt 1 of 3)".
    EXPECT_EQ(std::string(error.what()).rfind(where, 0), 0u) << error.what();
  }

  // One info per exchange and one error per failed exchange, as they happened.
  const auto snapshot = logged.logger->snapshot();
  const auto exchanges = exchangesOf(snapshot);
  // Has to be an ASSERT: the code below relies on the count, and front() on an empty list would be
  // undefined.
  ASSERT_EQ(exchanges.size(), static_cast<std::size_t>(c.attempts));
  for (std::size_t i = 0; i < exchanges.size(); ++i) {
    EXPECT_EQ(exchanges[i].attempt, static_cast<int>(i) + 1);
    EXPECT_EQ(exchanges[i].method, c.method);
    EXPECT_EQ(exchanges[i].url, url);
    const bool last = i + 1 == exchanges.size();
    // An exchange before the last must have failed, or there would have been no further attempt.
    // The last one has a cause just when the whole call fails.
    EXPECT_EQ(exchanges[i].cause.has_value(), !last || c.error.has_value()) << i;
  }
  // Three attempts that end in an error log 3 errors; two attempts that end in success log 1.
  EXPECT_EQ(snapshot.errors.size(), static_cast<std::size_t>(c.attempts) - (c.error ? 0 : 1));
  // The recorded file is the caller's, so an entry leads to the code that made the request and not
  // into the client.
  EXPECT_TRUE(snapshot.infos.front().file().ends_with("http_client_test.cpp"))
      << snapshot.infos.front().file();
}

// With a count of -1 the fault outlasts the three attempts, and with 1 the second attempt gets
// through, unless the failure is of a kind that is not retried. The lambda turns the row's name
// into the test's name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpClientFaults,
    ::testing::Values(
        FaultCase{"Status500Once", Fault::status500, 1},
        FaultCase{"Status429Once", Fault::status429, 1}, FaultCase{"DelayOnce", Fault::delay, 1},
        FaultCase{"TruncatedOnce", Fault::truncate, 1}, FaultCase{"ResetOnce", Fault::reset, 1},
        FaultCase{"Status500Always", Fault::status500, -1, "GET", HttpErrc::badStatus, 3},
        FaultCase{"Status429Always", Fault::status429, -1, "GET", HttpErrc::badStatus, 3},
        FaultCase{"DelayAlways", Fault::delay, -1, "GET", HttpErrc::timedOut, 3},
        FaultCase{"TruncatedAlways", Fault::truncate, -1, "GET", HttpErrc::bodyCutShort, 3},
        FaultCase{"ResetAlways", Fault::reset, -1, "GET", HttpErrc::connectionFailed, 3},
        FaultCase{"HugeIsNotRetried", Fault::huge, 1, "GET", HttpErrc::tooLarge, 1},
        // The server may have acted on a POST that failed: it is not sent again...
        FaultCase{"PostStatus500", Fault::status500, 1, "POST", HttpErrc::badStatus, 1},
        FaultCase{"PostReset", Fault::reset, 1, "POST", HttpErrc::connectionFailed, 1},
        // ...unless the server said it did not take it.
        FaultCase{"PostStatus429Once", Fault::status429, 1, "POST"}),
    [](const auto& info) { return info.param.name; });

TEST(HttpClient, BodyCutShortNamesTheUrlAndThePosition) {
  Backend::BackendOptions options = backendOptions(Fault::truncate, -1);
  // The request below has to ask for this same page, or the fault would not be met.
  options.faultPage = 2;
  const BackendServer server(options);
  LoggedClient logged;
  // A single attempt is enough, since the fault affects every request for the page.
  logged.options.retry.maxAttempts = 1;
  const std::string url = server.firstPageUrl() + "?page=2";
  try {
    (void)HttpClient(logged.options).get(url);
    FAIL() << "no error";
  } catch (const HttpError& error) {
    const std::string what = error.what();
    EXPECT_NE(what.find(url), std::string::npos) << what;
    // The server sends the first half of the page it announces.
    const std::size_t announced = std::stoul(what.substr(what.rfind(" of ") + 4));
    // The expected text is built from the size the message itself gives, as the page's length is
    // not known here. rfind() skips the " of " in the attempt count, and stoul() stops at the
    // first character that is not a digit. For 1001 announced bytes the cut must be at byte 500.
    EXPECT_NE(what.find("body cut short at byte " + std::to_string(announced / 2) + " of " +
                        std::to_string(announced)),
              std::string::npos)
        << what;
  }
}

TEST(HttpClient, HonoursRetryAfter) {
  Backend::BackendOptions options = backendOptions(Fault::status429, 1);
  options.retryAfterSeconds = 1;
  const BackendServer server(options);
  LoggedClient logged;  // its own pauses are a millisecond or so
  (void)HttpClient(logged.options).get(server.firstPageUrl());
  const auto snapshot = logged.logger->snapshot();
  // Two entries are needed before they are indexed: the 429 and the retry that succeeded.
  ASSERT_EQ(snapshot.infos.size(), 2u);
  const auto second = exchangesOf(snapshot)[1];
  // An entry is stamped when its exchange is over, so the duration is taken off to find when the
  // second one began. The pause is measured from the end of the first exchange to that point.
  const auto secondStarted = snapshot.infos[1].timestamp() - second.duration;
  EXPECT_GE(secondStarted - snapshot.infos[0].timestamp(), 1s);
}

TEST(HttpClient, GivesUpWhenRetryAfterIsBeyondItsLimit) {
  Backend::BackendOptions options = backendOptions(Fault::status429, 1);
  // An hour is far beyond the 60 s limit named in the cause below. The client must then report the
  // 429 after its first attempt, neither waiting nor retrying sooner than the server asked.
  options.retryAfterSeconds = 3600;
  const BackendServer server(options);
  LoggedClient logged;
  try {
    (void)HttpClient(logged.options).get(server.firstPageUrl());
    FAIL() << "no error";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.attempt(), 1);
    EXPECT_EQ(error.status(), 429);
    EXPECT_EQ(error.cause(), "HTTP status 429; Retry-After 3600 s is beyond the limit of 60 s");
  }
}

// ru_maxrss is the peak of the whole process and does not fall again, so the difference between
// two readings is the growth beyond the earlier peak. Linux counts it in kilobytes.
long peakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(HttpClient, SizeCapStopsTheTransferAndHoldsMemory) {
  Backend::BackendOptions options = backendOptions(Fault::huge, 1);
  // The backend has 1 GiB to send against a cap of 1 MiB, so a client that read the body to its
  // end before checking the size would show up in the memory reading.
  options.hugeBytes = std::uint64_t{1} << 30;
  const BackendServer server(options);
  LoggedClient logged;
  logged.options.maxResponseBytes = std::size_t{1} << 20;
  const long before = peakResidentKilobytes();
  try {
    (void)HttpClient(logged.options).get(server.firstPageUrl());
    FAIL() << "no error";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.code(), HttpErrc::tooLarge);
    EXPECT_EQ(error.cause(), "the response body exceeds the limit of 1048576 bytes");
  }
  // 64 * 1024 kilobytes are 64 MiB: ample room for buffers around a 1 MiB body, yet a sixteenth of
  // what holding the full body would take.
  EXPECT_LT(peakResidentKilobytes() - before, 64 * 1024);  // far below the gigabyte sent
  const auto exchanges = exchangesOf(logged.logger->snapshot());
  ASSERT_EQ(exchanges.size(), 1u);
  // The logged size stays within the cap too, although the transfer was stopped for going beyond
  // it.
  EXPECT_LE(exchanges[0].responseBytes, logged.options.maxResponseBytes);
}

TEST(HttpClient, AcceptsCompressedResponses) {
  const BackendServer server(backendOptions(Fault::none, 0));
  LoggedClient logged;
  const auto page = HttpClient(logged.options).get(server.firstPageUrl());
  EXPECT_NE(server.seenRequests().back().acceptEncoding.find("gzip"), std::string::npos);
  // The header is passed on as received while the body is already decoded, so a caller must not
  // take it as a sign to decompress again.
  EXPECT_EQ(page.header("Content-Encoding"), "gzip");
  EXPECT_EQ(page.body.rfind("{\"responses\":[{", 0), 0u);  // decompressed
  // The log counts the decoded bytes, not the smaller number that crossed the network.
  EXPECT_EQ(exchangesOf(logged.logger->snapshot()).at(0).responseBytes, page.body.size());
}

TEST(HttpClient, FollowsRedirectsOnlyToTheSameHost) {
  const BackendServer server(backendOptions(Fault::none, 0));
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  LoggedClient logged;
  const auto moved = HttpClient(logged.options).get(base + "/moved");
  EXPECT_EQ(moved.status, 200);
  // The response names the address finally reached, while the log keeps both hops as separate
  // exchanges.
  EXPECT_EQ(moved.url, base + "/responses");
  const auto exchanges = exchangesOf(logged.logger->snapshot());
  ASSERT_EQ(exchanges.size(), 2u);
  EXPECT_EQ(exchanges[0].status, 302);
  EXPECT_EQ(exchanges[1].url, base + "/responses");

  try {
    (void)HttpClient(logged.options).get(base + "/moved-away", {{"Authorization", "Bearer a"}});
    FAIL() << "no error";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.code(), HttpErrc::redirectRefused);
    // A refused redirect is final: no further attempts are spent on it.
    EXPECT_EQ(error.attempt(), 1);
  }

  // Allowed, the redirect is followed, without the credentials meant for the first host.
  logged.options.allowRedirectsToOtherHosts = true;
  const auto away =
      HttpClient(logged.options)
          .get(base + "/moved-away", {{"Authorization", "Bearer a"}, {"Cookie", "c=1"}});
  EXPECT_EQ(away.status, 200);
  const auto seen = server.seenRequests();
  // The other host's address leads back to this same backend, so its list holds both hops. The
  // last entry is the redirected request, stripped of its credentials; the one before it still had
  // them, which shows that they were sent to the first host.
  EXPECT_EQ(seen.back().target, "/responses");
  EXPECT_EQ(seen.back().authorization, "");
  EXPECT_EQ(seen.back().cookie, "");
  EXPECT_EQ(seen[seen.size() - 2].authorization, "Bearer a");
}

TEST(HttpClient, CancelStopsTheTransferAndTheWaitBetweenAttempts) {
  {
    Backend::BackendOptions options = backendOptions(Fault::delay, -1);
    // Holds the response back long enough for the cancel to arrive while the transfer is still
    // under way.
    options.delay = 60s;
    const BackendServer server(options);
    LoggedClient logged;
    const CancelToken cancel;
    // Waits until the backend has seen the request, so the cancel hits a running transfer and not
    // one yet to start. Declared after the server and the token it refers to, the thread is joined
    // before either is destroyed.
    std::jthread canceller([&] {
      while (server.seenRequests().empty()) std::this_thread::sleep_for(1ms);
      cancel.cancel();
    });
    try {
      (void)HttpClient(logged.options).get(server.firstPageUrl(), {}, cancel);
      FAIL() << "no error";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.code(), HttpErrc::cancelled);
    }
  }
  {
    const BackendServer server(backendOptions(Fault::status500, -1));
    LoggedClient logged;
    // Both limits are raised and the jitter removed, so the pause after the first failure is a
    // full minute and the cancel falls within it.
    logged.options.retry.initialBackoff = 60s;
    logged.options.retry.maxBackoff = 60s;
    logged.options.retry.jitter = 0;
    const CancelToken cancel;
    // The logged error is the signal that the first attempt has failed, so the token is cancelled
    // there and not after a guessed delay.
    ombrix::Cancellable onError =
        logged.logger->loggedErrorsPublisher().sink([&](const auto&) { cancel.cancel(); });
    try {
      (void)HttpClient(logged.options).get(server.firstPageUrl(), {}, cancel);
      FAIL() << "no error";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.code(), HttpErrc::cancelled);
      EXPECT_EQ(error.cause(), "cancelled while waiting to retry");
    }
    // The second attempt must not have been sent after the cancel.
    EXPECT_EQ(exchangesOf(logged.logger->snapshot()).size(), 1u);
  }
}

// The backend stands in for a proxy: a request for another host reaches it in proxy form.
TEST(HttpClient, SendsThroughTheProxyItIsGiven) {
  const BackendServer proxy(backendOptions(Fault::none, 0));
  LoggedClient logged;
  logged.options.proxy = "http://127.0.0.1:" + std::to_string(proxy.port());
  logged.options.noProxy = "";
  try {
    (void)HttpClient(logged.options).get("http://backend.invalid/responses");
    FAIL() << "no error";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.status(), 404) << error.what();  // not a page of the backend's own
  }
  // Names under .invalid are reserved and do not resolve, so the request can arrive here only by
  // way of the proxy setting. A request in proxy form has the full URL as its target, where a
  // direct one would have just /responses.
  EXPECT_EQ(proxy.seenRequests().back().target, "http://backend.invalid/responses");
}

// A server that does not speak TLS fails the handshake, and that is not tried again.
TEST(HttpClient, HttpsNeedsAServerThatPassesTheHandshake) {
  const BackendServer server(backendOptions(Fault::none, 0));
  LoggedClient logged;
  try {
    (void)HttpClient(logged.options)
        .get("https://127.0.0.1:" + std::to_string(server.port()) + "/responses");
    FAIL() << "no error";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.code(), HttpErrc::tlsFailed) << error.what();
    EXPECT_EQ(error.attempt(), 1);
  }
}

TEST(HttpClient, RefusesRequestsItCannotSend) {
  LoggedClient logged;
  const HttpClient client(logged.options);
  // A CR LF inside a header value would end that header and start another one, so it must be
  // refused, as must an empty header name. The last case has a scheme the client does not serve,
  // which counts as a fault of the URL and not of the request.
  const std::pair<ombrix::hostkit::HttpRequest, HttpErrc> cases[] = {
      {{"GET", "http://127.0.0.1:9/", {{"X-Note", "a\r\nX-Injected: b"}}, {}},
       HttpErrc::badRequest},
      {{"GET", "http://127.0.0.1:9/", {{"", "empty name"}}, {}}, HttpErrc::badRequest},
      {{"GET", "ftp://127.0.0.1/file", {}, {}}, HttpErrc::badUrl},
  };
  for (const auto& [request, code] : cases) {
    try {
      (void)client.send(request);
      // Records the failure and carries on with the next case, where FAIL() would leave the test.
      ADD_FAILURE() << request.url << ": no error";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.code(), code) << error.what();
      // name() returns a const char*, so the texts have to be compared with STREQ; EXPECT_EQ would
      // compare pointers.
      EXPECT_STREQ(error.code().category().name(), "HttpClient");
    }
  }
}

TEST(HttpClient, RetriesAConnectionThatIsRefused) {
  // Taking the port of a server that has just gone gives an address where a refusal can be
  // expected, without a fixed number that another program might be using.
  unsigned short port = 0;
  { port = BackendServer(backendOptions(Fault::none, 0)).port(); }  // closed again
  LoggedClient logged;
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/responses";
  try {
    (void)HttpClient(logged.options).get(url);
    FAIL() << "no error";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.code(), HttpErrc::connectionFailed);
    EXPECT_EQ(error.attempt(), 3);
  }
  for (const auto& exchange : exchangesOf(logged.logger->snapshot())) {
    // No response came back, so the status is absent, not zero.
    EXPECT_EQ(exchange.status, std::nullopt);
  }
}

TEST(HttpClient, OneClientServesManyThreads) {
  // Even if both faults hit the same request, its third attempt succeeds, so each call can be
  // expected to return 200.
  const BackendServer server(backendOptions(Fault::status500, 2));
  LoggedClient logged;
  const HttpClient client(logged.options);
  {
    // The block's end joins the threads, so the snapshot below is taken after the last request.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < 5; ++i) {
          // The four threads ask for pages 1, 2, 3 and 1, so two of them share a page.
          const auto page =
              client.get(server.firstPageUrl() + "?page=" + std::to_string(1 + t % 3));
          EXPECT_EQ(page.status, 200);
        }
      });
    }
  }
  const auto snapshot = logged.logger->snapshot();
  // 4 threads with 5 requests make 20 successful exchanges, and a failed attempt adds one exchange
  // and one error. With the two faults that comes to 22.
  EXPECT_EQ(exchangesOf(snapshot).size(), 20u + snapshot.errors.size());
  EXPECT_EQ(snapshot.errors.size(), 2u);  // the two injected 500s, each retried
}

// Secrets of the request reach the server, and nothing of them the log, its export or its
// report, whether the exchange succeeded or failed.
TEST(HttpClient, SecretsNeverReachTheLog) {
  // One fault puts a failed and a successful exchange into the log, so both kinds of entry are
  // searched.
  const BackendServer server(backendOptions(Fault::status500, 1));
  LoggedClient logged;
  logged.options.redactedQueryParameters = {"token"};
  // The three secrets share the word SECRET, so one search per text finds a leak of the query
  // value, the authorization or the cookie.
  const std::string url = server.firstPageUrl() + "?token=SECRET-QUERY&page=1";
  (void)HttpClient(logged.options)
      .get(url, {{"Authorization", "Bearer SECRET-AUTH"}, {"Cookie", "session=SECRET-COOKIE"}});
  // Without this, a header dropped before sending would look the same as one kept out of the log.
  ASSERT_EQ(server.seenRequests().front().authorization, "Bearer SECRET-AUTH");

  const auto snapshot = logged.logger->snapshot();
  std::ostringstream exported;
  ombrix::hostkit::writeJSONLines(exported, snapshot);
  const std::string texts[] = {exported.str(), ombrix::hostkit::renderLogReport(snapshot)};
  for (const std::string& text : texts) {
    EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
  }
  // An empty export would pass the search above, so the entry itself must be present. Its URL
  // keeps page=1 readable, as just the parameters listed for redaction are masked.
  EXPECT_NE(exported.str().find("\"kind\":\"exchange\""), std::string::npos);
  EXPECT_NE(exported.str().find("?token=[REDACTED]&page=1"), std::string::npos);
}

}  // namespace
