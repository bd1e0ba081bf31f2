/*
 * Tests the HTML log report at two levels: the LogReport tests search the rendered string, and the
 * LogReportInChromium tests search the DOM that headless Chromium dumps after loading the page.
 * Both draw on syncRun(), a fixed sequence of log calls whose counts the expectations rely on. The
 * Chromium suite writes the log, renders it and loads it once, then its tests share the resulting
 * DOM, snapshot and request list. Tests that need another page or output start their own Browser
 * in a subdirectory. Without Chromium that suite is skipped.
 */
#include "ombrix/hostkit/log_report.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <boost/json/parse.hpp>

#include "ombrix/hostkit/error_description.hpp"
#include "ombrix/hostkit/json_lines.hpp"
#include "ombrix/hostkit/recording_logger.hpp"
#include "support/temporary_directory.hpp"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the child
// inherits the test's environment.
extern char** environ;

namespace {

using ombrix::hostkit::LogSnapshot;
using ombrix::hostkit::RecordingDTODataSourceLogger;
using ombrix::hostkit::RecordingOptions;
namespace fs = std::filesystem;

const fs::path chromium = "/usr/bin/chromium";

// Text as the browser serialises it inside an element.
std::string domText(std::string_view text) {
  // Quotes stay as they are, because HTML serialisation escapes them in attribute values but not
  // in text. Each input character is handled once, so the ampersand of an `&lt;` just added is not
  // escaped again.
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// A file that cannot be opened gives an empty string, not an error, so callers notice it through
// their own checks.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A sync run: responses of three types (two with hostile titles), warnings with their
// missing-field lines, errors, an info, and more entries than the logger keeps.
constexpr int responseCount = 24;
const std::vector<std::string> warningLines = {"author.name", "tags", "media[0].caption"};
// If this were taken as markup, the image would show up both as an `<img` in the page and as a
// request in the net log.
const std::string hostileTitle = "<img src=\"http://127.0.0.1:9/escaped.png\">Promo & \"more\"";
// If this ran, it would change the page's title, which ShowsEveryResponseTitle checks.
const std::string scriptTitle = "<script>document.title='pwned'</script>";

// Logs 31 entries: 4 infos, 24 responses, 1 warning and 2 errors. With room for 28 the three
// warm-up infos fall out, which leaves 1 info. Changing any call here shifts the counts the tests
// expect.
LogSnapshot syncRun() {
  RecordingDTODataSourceLogger logger(RecordingOptions{.maxEntries = 28});
  for (int i = 0; i < 3; ++i) {  // the oldest three are dropped
    logger.logInfo("Warm-up", ombrix::InfoDetail::simple(""), "sync.cpp", 1, "warmUp");
  }
  logger.logInfo("Sync started", ombrix::InfoDetail::simple("24 responses"), "sync.cpp", 10, "run");
  const std::vector<std::string> titles = {"Article", "WeatherCard", "PromoBanner"};
  // The titles take turns, eight responses each. Index 5 would have been a PromoBanner and 7 a
  // WeatherCard, so the result is 8 Article, 7 WeatherCard, 7 PromoBanner and the two special
  // titles.
  for (int i = 0; i < responseCount; ++i) {
    std::string title = titles[static_cast<std::size_t>(i) % 3];
    if (i == 5) title = hostileTitle;
    if (i == 7) title = scriptTitle;
    // The body tries to close a `<pre>` and open a `<b>`, so JSON put into the page unescaped
    // would show as markup.
    const std::string json =
        "{\n  \"id\" : \"r-" + std::to_string(i) +
        "\",\n  \"body\" : \"</pre><b>not bold</b>\",\n  \"n\" : " + std::to_string(i) + "\n}";
    logger.logAPIResponse("r-" + std::to_string(i), title, json, "widget-" + std::to_string(i % 3),
                          "open", std::nullopt, "sync.cpp", 20, "decode");
  }
  // One header line and then one line per field, which the report is expected to turn into four
  // list items.
  std::string detail = "Missing or empty fields:";
  for (const auto& line : warningLines) detail += "\n" + line;
  logger.logWarning("Incomplete Payload (Article)", ombrix::WarningDetail::simple(detail),
                    "sync.cpp", 30, "check");
  // The logger takes an exception_ptr, so the errors are made directly, without a throw and catch.
  logger.logError(std::make_exception_ptr(std::runtime_error("database is locked")), "store.cpp",
                  40, "write");
  logger.logError(std::make_exception_ptr(std::invalid_argument("bad <date>")), "store.cpp", 41,
                  "write");
  return logger.snapshot();
}

TEST(LogReport, EscapesEveryTextAndRefersToNothingOutside) {
  const std::string page = ombrix::hostkit::renderLogReport(syncRun());
  EXPECT_EQ(page.find("<img"), std::string::npos);
  // Searches for the start of scriptTitle and not for a bare script tag, so a script of the page's
  // own would not fail this.
  EXPECT_EQ(page.find("<script>document"), std::string::npos);
  EXPECT_EQ(page.find("<b>not bold"), std::string::npos);
  EXPECT_NE(page.find("&lt;img src=&quot;http://127.0.0.1:9/escaped.png&quot;&gt;Promo &amp; "),
            std::string::npos)
      << "escaped title";
  // This content security policy makes the browser refuse every kind of load that no other
  // directive allows.
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
  // hostileTitle itself contains `src="`, but escaped it reads `src=&quot;` and so does not match.
  for (const std::string attribute : {"src=\"", "href=\"", "@import", "url("}) {
    EXPECT_EQ(page.find(attribute), std::string::npos) << attribute;
  }
}

// Article has 8 responses and WeatherCard 7, so Article's tag must come first. PromoBanner also
// has 7; its place in that tie is not checked.
TEST(LogReport, CountsTheResponsesOfEachTitleMostFrequentFirst) {
  const std::string page = ombrix::hostkit::renderLogReport(syncRun());
  const std::size_t articles = page.find("<span class=\"tag\">Article 8</span>");
  const std::size_t weather = page.find("<span class=\"tag\">WeatherCard 7</span>");
  ASSERT_NE(articles, std::string::npos);
  ASSERT_NE(weather, std::string::npos);
  EXPECT_LT(articles, weather);
}

TEST(LogReport, ShowsTheDroppedEntries) {
  const std::string page = ombrix::hostkit::renderLogReport(syncRun());
  EXPECT_NE(page.find("<b id=\"count-dropped\">3</b>"), std::string::npos);
  EXPECT_NE(page.find("dropped 3 older entries"), std::string::npos);
  EXPECT_NE(page.find("3 infos"), std::string::npos);
}

// Where an entry was logged: the function by its name alone, its whole signature on hover.
TEST(LogReport, ShowsAFunctionByItsNameAndItsSignatureOnHover) {
  struct Case {
    std::string function;
    std::string shown;
  };
  // Cutting at the first space or parenthesis would not do: the map's return type has spaces
  // inside its angle brackets, and `operator()` has parentheses in its own name. A lambda is shown
  // as the function around it, and `(unnamed)` stays whole.
  const std::vector<Case> cases = {
      {"run", "run"},
      {"int main(int, char**)", "main"},
      {"void Sync::checkResponses(Logger&, const std::vector<Response>&)::<lambda(const auto:86&)> "
       "[with auto:86 = Sync::ArticleDTO]",
       "Sync::checkResponses"},
      {"std::map<int, std::basic_string<char> > Store::rows(int) const", "Store::rows"},
      {"void Handler::operator()(int)", "Handler::operator()"},
      {"(unnamed)", "(unnamed)"},
  };
  for (const auto& c : cases) {
    RecordingDTODataSourceLogger logger;
    logger.logWarning("W", ombrix::WarningDetail::simple(""), "sync.cpp", 7, c.function);
    const std::string page = ombrix::hostkit::renderLogReport(logger.snapshot());
    std::string title;
    for (const char ch : c.function)
      title += ch == '"' ? std::string("&quot;") : std::string(1, ch);
    EXPECT_NE(page.find("<span class=\"where\" title=\"" + domText(title) + "\">sync.cpp:7 " +
                        domText(c.shown) + "</span>"),
              std::string::npos)
        << c.function;
  }
}

TEST(LogReport, AFileThatCannotBeReadIsNamed) {
  ombrix::testing::TemporaryDirectory directory;
  const fs::path missing = directory.path() / "missing.jsonl";
  try {
    ombrix::hostkit::writeLogReportFile(missing, directory.path() / "report.html");
    // FAIL returns from the test and does not throw, so the handler below sees only errors from
    // the report writer. The output directory exists, which leaves the missing log as the cause.
    FAIL() << "no error";
  } catch (const std::system_error& error) {
    EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos);
  }
}

// Runs Chromium headless on a file and gives its standard output.
class Browser {
 public:
  // Only stores the path; run() creates the directory together with the profile inside it. Two
  // Browsers should not share one, since each starts again at profile-0.
  explicit Browser(const fs::path& workDirectory) : work_(workDirectory) {}

  // Loads `url`; `extra` picks the output (--dump-dom, --screenshot=...). Records the page's
  // network requests in the net log `netLog`.
  std::string run(const std::string& url, const std::vector<std::string>& extra,
                  const fs::path& netLog) {
    // A new profile for each run, so that no cache or lock of an earlier run carries over.
    const fs::path profile = work_ / ("profile-" + std::to_string(runs_++));
    fs::create_directories(profile);
    // `timeout` ends a browser that hangs for 120 seconds and then exits with a nonzero status, so
    // the hang fails the status check below instead of blocking the suite.
    std::vector<std::string> args = {"timeout",
                                     "120",
                                     chromium.string(),
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile.string(),
                                     "--log-net-log=" + netLog.string(),
                                     "--window-size=1280,1400"};
    if (::geteuid() == 0) args.push_back("--no-sandbox");  // Chromium refuses root otherwise
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(url);

    // Both files are truncated by the next run, which is why the output is returned as a string
    // and not as a path.
    const fs::path out = work_ / "stdout.txt";
    const fs::path err = work_ / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // These pointers refer into the strings of `args`, which must not change from here until the
    // spawn. The array has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // EXPECT and not ASSERT, because ASSERT works only in functions that return void. If the spawn
    // fails, `status` keeps its 0 and only this check reports it.
    EXPECT_EQ(spawned, 0) << "cannot start chromium";
    int status = 0;
    if (spawned == 0) ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "chromium failed:\n"
                                                               << readFile(err);
    return readFile(out);
  }

 private:
  fs::path work_;
  int runs_ = 0;
};

// The addresses the page itself asked for (not Chromium's own background requests, whose
// initiator is "not an origin"). Fails the test when the log is not what it should be.
std::vector<std::string> pageRequests(const fs::path& netLog) {
  std::vector<std::string> urls;
  const auto log = boost::json::parse(readFile(netLog));
  const auto& events = log.at("events").as_array();
  EXPECT_FALSE(events.empty()) << "the net log recorded nothing";
  // Events carry their type as a value that the log's own constants table assigns to the name, so
  // it is looked up here and not written into the test.
  const auto startJob = log.at("constants").at("logEventTypes").at("URL_REQUEST_START_JOB");
  for (const auto& event : events) {
    if (event.at("type") != startJob) continue;
    const auto* params = event.as_object().if_contains("params");
    if (params == nullptr || !params->is_object()) continue;
    const auto* url = params->as_object().if_contains("url");
    const auto* initiator = params->as_object().if_contains("initiator");
    if (url == nullptr || !url->is_string()) continue;
    // A request without any initiator is kept; only the explicit "not an origin" marks one as the
    // browser's own.
    if (initiator != nullptr && initiator->is_string() && *initiator == "not an origin") continue;
    const std::string address(url->as_string());
    // `rfind` with position 0 tests for a prefix. Loading the report is itself a `file:` request,
    // and neither scheme touches the network.
    if (address.rfind("file:", 0) == 0 || address.rfind("data:", 0) == 0) continue;
    // One address can occur in several events, so each is kept once, in order of first appearance.
    if (std::find(urls.begin(), urls.end(), address) == urls.end()) urls.push_back(address);
  }
  return urls;
}

// The page of a log export as Chromium shows it. The log is the generated sync run, or the
// JSON Lines file named by OMBRIX_REPORT_TEST_LOG (a real sync's log, say); every expectation
// is taken from the log itself.
class LogReportInChromium : public ::testing::Test {
 protected:
  // Runs once before the suite's tests. The order matters: the log must exist before it is read
  // and rendered, and the report before the browser loads it.
  static void SetUpTestSuite() {
    if (!fs::exists(chromium)) return;
    directory_ = new ombrix::testing::TemporaryDirectory;
    generatedLog_ = directory_->path() / "sync-log.jsonl";
    {
      // The block closes the stream, so the whole log is on disk before it is read back.
      std::ofstream out(generatedLog_);
      ombrix::hostkit::writeJSONLines(out, syncRun());
    }
    const char* given = std::getenv("OMBRIX_REPORT_TEST_LOG");
    // An unset and an empty variable both select the generated log.
    const fs::path log = given != nullptr && *given != '\0' ? fs::path(given) : generatedLog_;
    {
      std::ifstream in(log);
      snapshot_ = new LogSnapshot(ombrix::hostkit::readJSONLines(in));
    }
    report_ = directory_->path() / "report.html";
    ombrix::hostkit::writeLogReportFile(log, report_);
    Browser browser(directory_->path());
    dom_ = new std::string(
        browser.run("file://" + report_.string(), {"--dump-dom"}, directory_->path() / "net.json"));
    // Read only after run() has waited for the browser to exit, since the net log is complete JSON
    // only once it is closed.
    requests_ = new std::vector<std::string>(pageRequests(directory_->path() / "net.json"));
  }
  // Also runs when the setup returned early; the pointers are then null and delete does nothing.
  static void TearDownTestSuite() {
    delete dom_;
    delete requests_;
    delete snapshot_;
    delete directory_;
  }
  // Skipping here keeps the test body from running, so the tests can use the shared pointers
  // without checking for null.
  void SetUp() override {
    if (!fs::exists(chromium)) {
      GTEST_SKIP() << "chromium is not installed (" << chromium
                   << "); scripts/setup.sh installs it";
    }
  }

  // Static, because GoogleTest creates a new fixture object for each test while the page is loaded
  // only once.
  static inline ombrix::testing::TemporaryDirectory* directory_ = nullptr;
  static inline fs::path generatedLog_;
  static inline fs::path report_;
  static inline LogSnapshot* snapshot_ = nullptr;
  static inline std::string* dom_ = nullptr;
  static inline std::vector<std::string>* requests_ = nullptr;
};

TEST_F(LogReportInChromium, ShowsEveryResponseTitle) {
  ASSERT_FALSE(snapshot_->apiResponses.empty());
  for (const auto& response : snapshot_->apiResponses) {
    EXPECT_NE(dom_->find("<span class=\"title\">" + domText(response.title()) + "</span>"),
              std::string::npos)
        << response.title();
    EXPECT_NE(dom_->find(domText(response.id())), std::string::npos);
  }
  EXPECT_NE(dom_->find("<title>Log report</title>"), std::string::npos) << "a title's script ran";
  EXPECT_EQ(dom_->find("<img"), std::string::npos);
}

TEST_F(LogReportInChromium, ShowsTheWarningLines) {
  ASSERT_FALSE(snapshot_->warnings.empty());
  for (const auto& warning : snapshot_->warnings) {
    // Every nonblank line must be an item, the header too. The generated warning gives four:
    // "Missing or empty fields:" and the three field names.
    std::istringstream lines(warning.detail().as<ombrix::WarningDetail::Simple>()->text);
    for (std::string line; std::getline(lines, line);) {
      if (line.empty()) {
        continue;  // a blank line separates the header from the fields and is no item
      }
      EXPECT_NE(dom_->find("<li>" + domText(line) + "</li>"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(dom_->find("<li></li>"), std::string::npos) << "a blank line made an item";
}

TEST_F(LogReportInChromium, CountsEachKind) {
  // The closing tag is part of the searched text, so an expected 2 does not match a shown 24. The
  // generated log gives 24 responses, 1 warning, 2 errors, 1 info and 3 dropped.
  const auto count = [&](std::string_view kind, std::size_t expected) {
    EXPECT_NE(dom_->find("<b id=\"count-" + std::string(kind) + "\">" + std::to_string(expected) +
                         "</b>"),
              std::string::npos)
        << kind;
  };
  count("responses", snapshot_->apiResponses.size());
  count("warnings", snapshot_->warnings.size());
  count("errors", snapshot_->errors.size());
  count("infos", snapshot_->infos.size());
  count("dropped", snapshot_->dropped.total());
  for (const auto& error : snapshot_->errors) {
    const auto description = ombrix::hostkit::describeError(error.error());
    if (description) {
      EXPECT_NE(dom_->find(domText(description->message)), std::string::npos);
    }
  }
}

// Comparing with an empty list, and not calling empty(), makes a failure print the addresses.
TEST_F(LogReportInChromium, FetchesNothing) { EXPECT_EQ(*requests_, std::vector<std::string>{}); }

// The check above would see a request: a page with a remote image shows up in it.
TEST_F(LogReportInChromium, TheNetworkCheckSeesARemoteImage) {
  const fs::path page = directory_->path() / "remote.html";
  // The temporary stream is closed at the end of this statement, so the page is complete before
  // the browser opens it.
  std::ofstream(page) << "<html><body><img src=\"http://127.0.0.1:9/x.png\"></body></html>";
  Browser browser(directory_->path() / "remote");
  fs::create_directories(directory_->path() / "remote");
  (void)browser.run("file://" + page.string(), {"--dump-dom"}, directory_->path() / "remote.json");
  // Nothing has to answer at that address, because pageRequests counts the start of a request and
  // not its success.
  EXPECT_EQ(pageRequests(directory_->path() / "remote.json"),
            std::vector<std::string>{"http://127.0.0.1:9/x.png"});
}

TEST_F(LogReportInChromium, TheFilterHidesWhatDoesNotMatch) {
  const fs::path page = directory_->path() / "generated.html";
  // Renders the generated log again and does not reuse `report_`, which may come from the log
  // named in the environment while the counts below come from syncRun().
  ombrix::hostkit::writeLogReportFile(generatedLog_, page);
  Browser browser(directory_->path() / "filter");
  fs::create_directories(directory_->path() / "filter");
  // The filter is passed in the URL fragment. Its lower case must still match the title
  // WeatherCard.
  const std::string dom = browser.run("file://" + page.string() + "#filter=weathercard",
                                      {"--dump-dom"}, directory_->path() / "filter.json");
  std::size_t hidden = 0, shown = 0;
  for (std::size_t at = 0; (at = dom.find("class=\"entry ", at)) != std::string::npos; ++at) {
    // `class="` is 7 characters long, so the search for the closing quote starts at the
    // attribute's value. An entry counts as hidden when that value contains "hidden".
    const std::size_t end = dom.find('"', at + 7);
    (dom.substr(at, end - at).find("hidden") != std::string::npos ? hidden : shown) += 1;
  }
  const LogSnapshot snapshot = syncRun();
  const auto weatherCards = static_cast<std::size_t>(
      std::count_if(snapshot.apiResponses.begin(), snapshot.apiResponses.end(),
                    [](const auto& response) { return response.title() == "WeatherCard"; }));
  EXPECT_EQ(shown, weatherCards);
  // For the generated log that is 7 shown and 21 hidden, together the 28 entries kept. The dropped
  // ones have no entry in the page.
  EXPECT_EQ(hidden + shown, snapshot.apiResponses.size() + snapshot.warnings.size() +
                                snapshot.errors.size() + snapshot.infos.size());
  EXPECT_NE(
      dom.find(std::to_string(weatherCards) + " shown of </span>" + std::to_string(responseCount)),
      std::string::npos);
}

// Leaves a screenshot in the build tree for a person to look at.
TEST_F(LogReportInChromium, SavesAScreenshot) {
  // Placed in the working directory and not in the temporary one, so that it outlasts the suite.
  const fs::path png = fs::current_path() / "hostkit_log_report.png";
  // Removes the picture of an earlier run, which would otherwise satisfy the existence check even
  // if the browser wrote nothing. A missing file is no error here.
  fs::remove(png);
  Browser browser(directory_->path() / "shot");
  fs::create_directories(directory_->path() / "shot");
  (void)browser.run("file://" + report_.string(), {"--screenshot=" + png.string()},
                    directory_->path() / "shot.json");
  ASSERT_TRUE(fs::exists(png));
  const std::string bytes = readFile(png);
  // Every PNG file starts with these eight bytes. The size check then rules out a file that holds
  // little more than them.
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_GT(bytes.size(), 10'000u);
  std::cout << "screenshot: " << png << '\n';
}

}  // namespace
