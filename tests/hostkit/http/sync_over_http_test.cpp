// The sync example against its local backend: every page or nothing, conditional requests, and
// no secret of a request in anything the sync leaves behind.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "backend/backend_server.hpp"
#include "hostkit/http/http_test_support.hpp"
#include "ombrix/hostkit/http/http_error.hpp"
#include "ombrix/hostkit/store/sqlite_store.hpp"
#include "support/temporary_directory.hpp"
#include "sync/sync.hpp"

namespace {

using Backend::BackendServer;
using Backend::Fault;
using ombrix::testing::backendOptions;

// GoogleTest builds a new fixture for each test, so every test starts with an empty directory of
// its own, while all syncs within one test share its files.
class SyncOverHttp : public ::testing::Test {
 protected:
  // The paths are the same on each call: a second sync in a test finds the database and the kept
  // validators of the first.
  Sync::SyncOptions syncOf(const std::string& url) const {
    Sync::SyncOptions options;
    options.url = url;
    options.database = directory_.path() / "sync.sqlite";
    options.defaults = directory_.path() / "sync.defaults";
    options.log = directory_.path() / "sync-log.jsonl";
    options.report = directory_.path() / "sync-report.html";
    return options;
  }

  // Every row of every table, as SQLite holds them.
  std::string tables() const {
    // The fixed order of tables and rows lets two dumps be compared as strings. Ordering by rowid
    // needs tables that have one; a table made WITHOUT ROWID would make the query fail.
    ombrix::hostkit::SqliteStore store((directory_.path() / "sync.sqlite").string());
    std::string dump;
    for (const auto& table :
         store.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
      dump += boost::json::serialize(table) + "\n";
      const std::string name(table.at("name").as_string());
      for (const auto& row : store.rows("SELECT * FROM \"" + name + "\" ORDER BY rowid")) {
        dump += boost::json::serialize(row) + "\n";
      }
    }
    return dump;
  }

  // A file that cannot be opened reads as an empty string, not as an error.
  std::string file(const std::string& name) const {
    std::ifstream in(directory_.path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  ombrix::testing::TemporaryDirectory directory_;
};

TEST_F(SyncOverHttp, StoresEveryPage) {
  Backend::BackendOptions options = backendOptions(Fault::none, 0);
  // 300 responses in pages of 7 make 43 pages, the last one holding 6.
  options.pageSize = 7;
  const BackendServer server(options);
  const auto summary = Sync::runSync(syncOf(server.firstPageUrl()), nullptr);
  EXPECT_EQ(summary.pages, server.pageCount());
  EXPECT_EQ(summary.responses, 300u);
  EXPECT_FALSE(summary.notModified);
  std::int64_t rows = 0;
  // Each response has one row in one of the tables, so the sum over the tables is the number of
  // responses.
  for (const auto& table : summary.tables) rows += table.inTable;
  EXPECT_EQ(rows, 300);
  EXPECT_EQ(server.seenRequests().back().target,
            "/responses?page=" + std::to_string(server.pageCount()));
}

// The mirror step runs on the whole of the pages: rows whose responses no page holds go, the
// others stay, however the responses are split into pages.
TEST_F(SyncOverHttp, MirrorsTheWholeOfThePages) {
  {
    // The block ends the full server before the smaller one starts; the 300 rows stay in the
    // database for the second sync to mirror.
    const BackendServer full(backendOptions(Fault::none, 0));
    (void)Sync::runSync(syncOf(full.firstPageUrl()), nullptr);
  }
  std::ifstream in(OMBRIX_SAMPLE_RESPONSES, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  boost::json::array responses = boost::json::parse(text).at("responses").as_array();
  responses.resize(10);
  Backend::BackendOptions options = backendOptions(Fault::none, 0);
  options.data = directory_.path() / "first-ten.json";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the server is given its path.
  std::ofstream(options.data) << boost::json::serialize(
      boost::json::object{{"responses", responses}});
  // Ten responses in pages of 3 make 3 + 3 + 3 + 1, hence the 4 pages below. Mirroring page by
  // page would leave only the last page's single response.
  options.pageSize = 3;
  const BackendServer fewer(options);

  const auto summary = Sync::runSync(syncOf(fewer.firstPageUrl()), nullptr);
  EXPECT_EQ(summary.pages, 4u);
  std::int64_t kept = 0, removed = 0;
  for (const auto& table : summary.tables) {
    kept += table.inTable;
    removed += table.removed;
  }
  // The ten responses still served stay, and 300 - 10 = 290 go.
  EXPECT_EQ(kept, 10);
  EXPECT_EQ(removed, 290);
}

TEST_F(SyncOverHttp, APageThatDoesNotDecodeIsNamedByItsUrl) {
  Backend::BackendOptions options = backendOptions(Fault::none, 0);
  options.data = directory_.path() / "bad.json";
  std::ofstream(options.data) << R"({"responses": [{"type": "article", "response": {"id": 7}}]})";
  const BackendServer server(options);
  try {
    (void)Sync::runSync(syncOf(server.firstPageUrl() + "?token=SECRET"), nullptr);
    // Reached only if the sync returned. An exception of another type passes the catch and fails
    // the test as well.
    FAIL() << "no error";
  } catch (const Sync::InputError& error) {
    const std::string what = error.what();
    // The message has to begin with the page's URL, its token already hidden, then give the
    // response's position counted from 1, its type and the member at fault.
    EXPECT_EQ(
        what.rfind(server.firstPageUrl() + "?token=[REDACTED]: response 1 (article), member id", 0),
        0u)
        << what;
  }
  EXPECT_EQ(file("sync-log.jsonl").find("SECRET"), std::string::npos);
}

// The name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores.
struct FailedPage {
  std::string name;
  Fault fault;
  int page;
  // How the cause begins, not all of it: the byte where a body was cut is left open, and an empty
  // string accepts any cause.
  std::string cause;
};

class SyncOverHttpFailures : public SyncOverHttp,
                             public ::testing::WithParamInterface<FailedPage> {};

// A page that never arrives whole leaves the database and the kept validators as the last
// good sync left them, and the error names the page.
TEST_P(SyncOverHttpFailures, StoresNothingOfTheSync) {
  const FailedPage& c = GetParam();
  {
    const BackendServer good(backendOptions(Fault::none, 0));
    (void)Sync::runSync(syncOf(good.firstPageUrl()), nullptr);
  }
  // Taken after a good sync, so that there are rows and validators the failed one could have
  // damaged.
  const std::string before = tables(), defaultsBefore = file("sync.defaults");

  // With -1 the fault does not wear off, so all three attempts at the page fail.
  Backend::BackendOptions options = backendOptions(c.fault, -1);
  // For a later page the ones before it have already arrived whole, and nothing of them may be
  // stored either.
  options.faultPage = c.page;
  const BackendServer failing(options);
  try {
    (void)Sync::runSync(syncOf(failing.firstPageUrl()), nullptr);
    FAIL() << "no error";
  } catch (const ombrix::hostkit::HttpError& error) {
    const std::string what = error.what();
    // The first page is asked for without a page parameter, the later ones with it.
    const std::string page =
        failing.firstPageUrl() + (c.page == 1 ? "" : "?page=" + std::to_string(c.page));
    EXPECT_EQ(what.rfind("GET " + page + " (attempt 3 of 3): " + c.cause, 0), 0u) << what;
  }
  EXPECT_EQ(tables(), before);
  EXPECT_EQ(file("sync.defaults"), defaultsBefore);
  // The log of the failed sync says what failed.
  EXPECT_NE(file("sync-log.jsonl").find("\"cause\":\"" + c.cause), std::string::npos);
  EXPECT_NE(file("sync-report.html").find(c.cause), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncOverHttpFailures,
                         ::testing::Values(FailedPage{"Status500OnTheLastPage", Fault::status500, 3,
                                                      "HTTP status 500"},
                                           FailedPage{"BodyCutShortOnPage2", Fault::truncate, 2,
                                                      "body cut short at byte "},
                                           FailedPage{"ResetOnTheFirstPage", Fault::reset, 1, ""}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SyncOverHttp, SendsTheValidatorsBackAndA304StoresNothing) {
  const BackendServer server(backendOptions(Fault::none, 0));
  (void)Sync::runSync(syncOf(server.firstPageUrl()), nullptr);
  const std::string before = tables();
  // The first sync has no validators to send; without this check the match below could not be put
  // down to what that sync kept.
  ASSERT_EQ(server.seenRequests().front().ifNoneMatch, "");

  const auto again = Sync::runSync(syncOf(server.firstPageUrl()), nullptr);
  EXPECT_TRUE(again.notModified);
  EXPECT_EQ(again.responses, 0u);
  // The last request seen is the one for the first page, so the sync followed no links after the
  // 304.
  const auto conditional = server.seenRequests().back();
  EXPECT_EQ(conditional.target, "/responses");
  EXPECT_EQ(conditional.ifNoneMatch, server.etag());
  EXPECT_EQ(conditional.ifModifiedSince, BackendServer::lastModified());
  EXPECT_EQ(tables(), before);
  EXPECT_NE(file("sync-log.jsonl").find("nothing stored or erased"), std::string::npos);

  // Validators belong to their URL: another one is asked plainly.
  (void)Sync::runSync(syncOf(server.firstPageUrl() + "?page=1"), nullptr);
  EXPECT_EQ(server.seenRequests().back().ifNoneMatch, "");
}

TEST_F(SyncOverHttp, SecretsOfTheRequestAreInNothingItLeaves) {
  // The fault strikes once and a retry gets past it, so this sync succeeds.
  const BackendServer server(backendOptions(Fault::status500, 1));
  Sync::SyncOptions options = syncOf(server.firstPageUrl() + "?token=SECRET-QUERY");
  // All three secrets contain the word SECRET, so one search per file finds any of them.
  options.headers = {{"Authorization", "Bearer SECRET-AUTH"}, {"Cookie", "s=SECRET-COOKIE"}};
  (void)Sync::runSync(options, nullptr);
  // The server had them, also on the later pages' links.
  const auto seen = server.seenRequests();
  EXPECT_EQ(seen.back().authorization, "Bearer SECRET-AUTH");
  EXPECT_NE(seen.back().target.find("token=SECRET-QUERY"), std::string::npos);
  for (const char* name : {"sync-log.jsonl", "sync-report.html", "sync.sqlite", "sync.defaults"}) {
    const std::string text = file(name);
    // A missing file would read as empty and pass the search below, so each output must first
    // prove to have been written.
    EXPECT_FALSE(text.empty()) << name;
    EXPECT_EQ(text.find("SECRET"), std::string::npos) << name;
  }
  // The URL is logged with its token replaced, not left out.
  EXPECT_NE(file("sync-log.jsonl").find("token=[REDACTED]"), std::string::npos);
}

struct CommandCase {
  std::string name;
  Fault fault;
  std::vector<std::string> arguments;  // "URL" stands for the first page's URL
  int status;
  std::string output;  // expected in stdout (status 0) or stderr
};

class SyncCommandOverHttp : public SyncOverHttp,
                            public ::testing::WithParamInterface<CommandCase> {};

TEST_P(SyncCommandOverHttp, ExitsWithItsStatusAndSaysWhy) {
  const CommandCase& c = GetParam();
  const BackendServer server(backendOptions(c.fault, -1));
  std::vector<std::string> arguments;
  // The cases are built before any server runs, so the URL can only be filled in here.
  for (const std::string& argument : c.arguments) {
    arguments.push_back(argument == "URL" ? server.firstPageUrl() : argument);
  }
  // Skipping the two dashes turns "--db" into "db.out", which keeps every output inside the
  // temporary directory.
  for (const char* output : {"--db", "--defaults", "--log", "--report"}) {
    arguments.push_back(output);
    arguments.push_back((directory_.path() / (std::string(output + 2) + ".out")).string());
  }
  std::ostringstream out, err;
  EXPECT_EQ(Sync::runSyncCommand(arguments, out, err, nullptr), c.status) << err.str();
  // Success is reported on the first stream, errors on the second.
  const std::string said = c.status == 0 ? out.str() : err.str();
  EXPECT_NE(said.find(c.output), std::string::npos) << said;
}

// Status 0 is a finished sync, 1 a fetch that failed, 2 arguments that do not fit together or
// cannot be read. The expected URLs stop before the port, which is known only once the server
// runs.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncCommandOverHttp,
    ::testing::Values(CommandCase{"Synced",
                                  Fault::none,
                                  {"--url", "URL", "--header", "Authorization: Bearer t"},
                                  0,
                                  "responses read: 300 (3 pages from http://127.0.0.1:"},
                      CommandCase{"FetchFailed",
                                  Fault::status500,
                                  {"--url", "URL"},
                                  1,
                                  "ombrix_sync: nothing stored: GET http://127.0.0.1:"},
                      CommandCase{"UrlAndInput",
                                  Fault::none,
                                  {"--url", "URL", "--input", "responses.json"},
                                  2,
                                  "give --url URL or --input FILE, not both"},
                      CommandCase{"HeaderWithoutName",
                                  Fault::none,
                                  {"--url", "URL", "--header", ": value"},
                                  2,
                                  "--header needs \"Name: value\""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
