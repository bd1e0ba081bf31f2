/*
 * Logs a made-up sync run, turns it into the HTML report and checks the result in two ways: by
 * searching the page's text, and by driving a headless Chromium that reads the rendered elements
 * back as JSON. Expectations come from the log itself, that is from a snapshot, from the JSON
 * Lines file, or from a second count written without the kit's own tally. The browser tests share
 * one directory, snapshot and browser, built once for the suite, and each test starts by loading
 * the report again. Within a test the order is to open a page, wait for its ready state, unfold
 * the lists and only then read the cards.
 */
#include "ombrix/hostkit/log/log_report.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "ombrix/hostkit/log/error_description.hpp"
#include "ombrix/hostkit/log/field_tally.hpp"
#include "ombrix/hostkit/log/json_lines.hpp"
#include "ombrix/hostkit/log/recording_logger.hpp"
#include "ombrix/ombrix.hpp"
#include "support/headless_chromium.hpp"
#include "support/temporary_directory.hpp"

namespace ReportApp {
struct Image {
  std::string url;
  // An optional inside a list element: when it is empty, the gap is reported under a position,
  // such as images.[1].width.
  std::optional<std::int64_t> width;
};
// Boost.Describe sees only the members listed here, so a field added to the struct has to be added
// to this list too before reflection can find it.
BOOST_DESCRIBE_STRUCT(Image, (), (url, width))

// A record of lists, nested records, a map and optionals, none of it shaped for the report.
struct Product {
  std::string id, widgetType, actionKey, title;
  std::optional<ombrix::Date> updatedAt;
  std::vector<Image> images;
  // The values are lists, so there are two different gaps: an empty map (variants) and an empty
  // list under a key (variants.[].value).
  std::map<std::string, std::vector<std::string>> variants;
  std::optional<std::string> note;
};
BOOST_DESCRIBE_STRUCT(Product, (),
                      (id, widgetType, actionKey, title, updatedAt, images, variants, note))
}  // namespace ReportApp

namespace {

using ombrix::hostkit::FieldTallyLine;
using ombrix::hostkit::LogSnapshot;
using ombrix::hostkit::RecordingDTODataSourceLogger;
using ombrix::hostkit::RecordingOptions;
using ombrix::testing::HeadlessChromium;
namespace fs = std::filesystem;
namespace json = boost::json;

// Reads in binary mode so that the bytes come back unchanged. A file that cannot be opened gives
// an empty string and no error, so a caller notices only when it searches or parses the text.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The i-th product of a run: gaps that vary with i (a missing width at one position or two, no
// images, no variants, no note); every fifth one is whole.
ReportApp::Product product(int i) {
  // Starts with every optional and collection empty. The lines below fill some of them in, and
  // whatever they leave alone is a gap the logger can report.
  ReportApp::Product p{"p-" + std::to_string(i),
                       "card",
                       "open",
                       "Product " + std::to_string(i),
                       std::nullopt,
                       {},
                       {},
                       std::nullopt};
  // True for products 4 and 9 of a run of twelve. The early return keeps the gap rules below from
  // applying: product 9 would otherwise lose its images, because 9 % 3 is 0.
  if (i % 5 == 4) {
    p.updatedAt = ombrix::dateFromSecondsSinceReferenceDate(800'000'000);
    p.images = {{"a.png", 10}};
    p.variants = {{"size", {"S"}}};
    p.note = "whole";
    return p;
  }
  // Two widths are missing in the same record, at positions 1 and 2. Both fold to images.[].width,
  // which lets the tests see that a field counts once per response and not once per position.
  if (i % 3 != 0) p.images = {{"a.png", 10}, {"b.png", std::nullopt}, {"c.png", std::nullopt}};
  // Even products have a map with one empty list, so the gap is inside the map. Odd ones have no
  // map entries, so the gap is the map itself.
  if (i % 2 == 0) p.variants = {{"size", {}}, {"colour", {"red"}}};
  if (i % 4 == 1) p.note = "kept";
  // Set for every product, so updatedAt does not turn up among the missing fields.
  p.updatedAt = ombrix::dateFromSecondsSinceReferenceDate(800'000'000);
  return p;
}

// Equals the count the page shows in the tag "Product 12". Changing it means changing the text
// searched for in the test of the title counts.
constexpr int productCount = 12;
constexpr int rawResponseCount = 12;
// Combines angle brackets, double quotes and an ampersand, so each of these characters has to be
// escaped for the text to appear as expected.
const std::string hostileTitle = "<img src=\"http://127.0.0.1:9/escaped.png\">Promo & \"more\"";
// If it ran, the script would change document.title. The browser test compares that title with
// "Log report" to learn whether it did.
const std::string scriptTitle = "<script>document.title='pwned'</script>";
// Has the shape "Type[id]" with markup in both halves: the type is everything before the first
// '[', that is "<b>Promo</b>", and the id is "</pre><i>x".
const std::string hostileRoot = "<b>Promo</b>[</pre><i>x]";

// A sync run: products checked with the report, responses of three other titles (two of them
// hostile), a warning of another kind, errors, an info, and more entries than the logger keeps.
void logSyncRun(ombrix::DTODataSourceLogging& logger) {
  for (int i = 0; i < 3; ++i) {  // the oldest three are dropped
    logger.logInfo("Warm-up", ombrix::InfoDetail::simple(""), "sync.cpp", 1, "warmUp");
  }
  logger.logInfo("Sync started", ombrix::InfoDetail::simple("24 responses"), "sync.cpp", 10, "run");
  const std::vector<std::string> titles = {"Article", "WeatherCard", "PromoBanner"};
  for (int i = 0; i < rawResponseCount; ++i) {
    std::string title = titles[static_cast<std::size_t>(i) % 3];
    // Positions 5 and 7 lose their regular titles. Of the twelve responses, Article keeps four (0,
    // 3, 6, 9), WeatherCard three (1, 4, 10) and PromoBanner three (2, 8, 11); other tests rely on
    // the first two counts.
    if (i == 5) title = hostileTitle;
    if (i == 7) title = scriptTitle;
    // The body holds a closing pre tag, which would end the block that shows the JSON if it
    // reached the page unescaped.
    const std::string json =
        "{\n  \"id\" : \"r-" + std::to_string(i) +
        "\",\n  \"body\" : \"</pre><b>not bold</b>\",\n  \"n\" : " + std::to_string(i) + "\n}";
    logger.logAPIResponse("r-" + std::to_string(i), title, json, "widget-" + std::to_string(i % 3),
                          "open", std::nullopt, "sync.cpp", 20, "decode");
  }
  // Responses come before their warnings, and the roots below repeat the same ids. "Product[p-3]"
  // can therefore be traced back to the response with title Product and id p-3.
  for (int i = 0; i < productCount; ++i) logger.logAPIResponse(product(i));
  for (int i = 0; i < productCount; ++i) {
    logger.logEmptyFieldsInResponse(product(i), "Product[p-" + std::to_string(i) + "]");
  }
  // Reports product 0 a second time under a root that no response matches. Its type has no logged
  // responses, so its share in the tally is measured by its warnings, and its card gets no link to
  // a response.
  logger.logEmptyFieldsInResponse(product(0), hostileRoot);
  // The text has a paragraph, a blank line and a "- " line, the three forms the list rendering
  // tells apart. The title is not that of an incomplete payload, so the tally leaves this warning
  // out.
  logger.logWarning("Slow backend", ombrix::WarningDetail::simple("took 3 s\n\n- retried once"),
                    "sync.cpp", 30, "check");
  logger.logError(std::make_exception_ptr(std::runtime_error("database is locked")), "store.cpp",
                  40, "write");
  // The message contains angle brackets, so the text of an error needs escaping as well.
  logger.logError(std::make_exception_ptr(std::invalid_argument("bad <date>")), "store.cpp", 41,
                  "write");
}

// Logs the run twice: once to count its entries and once with a bound three lower, so that exactly
// the three warm-up infos fall out. The count is right only while the run fits the default bounds.
// Ids and times differ between calls, so a test that compares two pages must render both from one
// snapshot.
LogSnapshot syncRun() {
  RecordingDTODataSourceLogger all;
  logSyncRun(all);
  const LogSnapshot whole = all.snapshot();
  const std::size_t entries =
      whole.errors.size() + whole.infos.size() + whole.warnings.size() + whole.apiResponses.size();
  RecordingDTODataSourceLogger logger(RecordingOptions{.maxEntries = entries - 3});
  logSyncRun(logger);
  return logger.snapshot();
}

// Looks both for the absence of raw markup and for the presence of the escaped text, since a page
// that left the titles out altogether would pass the first half alone.
TEST(LogReport, EscapesEveryTextAndRefersToNothingOutside) {
  const std::string page = ombrix::hostkit::renderLogReport(syncRun());
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("<script>document"), std::string::npos);
  EXPECT_EQ(page.find("<b>Promo"), std::string::npos);
  EXPECT_NE(page.find("&lt;img src=&quot;http://127.0.0.1:9/escaped.png&quot;&gt;Promo &amp; "),
            std::string::npos)
      << "escaped title";
  // The cell of the tally row for the hostile root: its type, cut off before the '[' and escaped.
  EXPECT_NE(page.find("<td>&lt;b&gt;Promo&lt;/b&gt;</td>"), std::string::npos) << "escaped type";
  // A content security policy with this default makes the browser refuse any load that no other
  // directive allows.
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
  // The patterns include the raw double quote. The hostile title, escaped to src=&quot;, therefore
  // does not match, while a real attribute would.
  for (const std::string attribute : {"src=\"", "href=\"", "@import", "url("}) {
    EXPECT_EQ(page.find(attribute), std::string::npos) << attribute;
  }
}

// Compares positions in the page text: the tag that comes first stands earlier. Twelve products
// must precede the four Article responses at positions 0, 3, 6 and 9.
TEST(LogReport, CountsTheResponsesOfEachTitleMostFrequentFirst) {
  const std::string page = ombrix::hostkit::renderLogReport(syncRun());
  const std::size_t products = page.find("<span class=\"tag\">Product 12</span>");
  const std::size_t articles = page.find("<span class=\"tag\">Article 4</span>");
  ASSERT_NE(products, std::string::npos);
  ASSERT_NE(articles, std::string::npos);
  EXPECT_LT(products, articles);
}

// Said as for a file beyond the bounds: how many entries of how many, and what the rest covers.
TEST(LogReport, ShowsTheDroppedEntries) {
  const LogSnapshot snapshot = syncRun();
  const std::string page = ombrix::hostkit::renderLogReport(snapshot);
  // Counts what the snapshot still holds. The total on the page is this number plus the three
  // dropped entries, so a kept count of 40 would read "40 of 43".
  const std::string kept = std::to_string(snapshot.errors.size() + snapshot.infos.size() +
                                          snapshot.warnings.size() + snapshot.apiResponses.size());
  // A snapshot no longer contains its dropped entries, so the counts, tally and timeline cover the
  // kept ones only. A page made from a file says "all of them" instead.
  EXPECT_NE(page.find("The page shows " + kept + " of " + std::to_string(std::stoull(kept) + 3) +
                      " log entries, the newest; its counts, tally and timeline cover " + kept +
                      " of them."),
            std::string::npos);
  EXPECT_NE(page.find("<b id=\"count-dropped\">3</b>"), std::string::npos);
  EXPECT_NE(page.find("dropped 3 older entries"), std::string::npos);
  // Dropped entries are also broken down by kind, and the three warm-ups are infos.
  EXPECT_NE(page.find("3 infos"), std::string::npos);
}

// A stretch of time with errors is marked across the chart's height; without errors, none is.
TEST(LogReport, TheTimelineMarksEveryStretchWithErrors) {
  LogSnapshot snapshot = syncRun();
  const auto marks = [](const std::string& page) {
    std::size_t count = 0;
    // Finds the marks by their fill colour. If the renderer changes the colour, the first
    // expectation fails, which stops the second from passing for lack of anything to find.
    for (std::size_t at = 0; (at = page.find("fill=\"#f6d5d2\"", at)) != std::string::npos; ++at) {
      ++count;
    }
    return count;
  };
  // The run logs two errors moments apart, and they may share a stretch of time, so at least one
  // mark is asked for and not two.
  EXPECT_GE(marks(ombrix::hostkit::renderLogReport(snapshot)), 1u);
  snapshot.errors.clear();
  EXPECT_EQ(marks(ombrix::hostkit::renderLogReport(snapshot)), 0u);
}

// The counts of the timeline's bars, as their titles give them.
std::vector<std::array<std::uint64_t, 3>> timelineBars(const std::string& page) {
  std::vector<std::array<std::uint64_t, 3>> bars;
  // Skips the ten characters of "<g><title>" and reads number, word, number, word, number from a
  // short piece of what follows. The first number counts responses and the third errors. A title
  // that doesn't parse leaves zeros, which the sums in the caller would reveal.
  for (std::size_t at = 0; (at = page.find("<g><title>", at)) != std::string::npos; ++at) {
    std::istringstream title(page.substr(at + 10, 80));
    std::array<std::uint64_t, 3> counts{};
    std::string word;
    title >> counts[0] >> word >> counts[1] >> word >> counts[2];
    bars.push_back(counts);
  }
  return bars;
}

// Responses spread evenly over the whole range of the clock, more distinct times than the
// timeline counts one by one, and an error at the clock's last nanosecond: every entry is in a
// bar, the bars are alike, the error in the last.
TEST(LogReport, TheTimelineCountsEveryEntryOfALongLogAcrossTheWholeClock) {
  constexpr std::uint64_t responses = 20'000;
  const auto first = ombrix::Date::min(), last = ombrix::Date::max();
  // The distance from the clock's first to its last tick does not fit the signed type, so the
  // subtraction is done unsigned. Dividing by one less than the number of responses puts the first
  // at the start and the last at the end, or just short of it by the rounding.
  const std::uint64_t step = (static_cast<std::uint64_t>(last.time_since_epoch().count()) -
                              static_cast<std::uint64_t>(first.time_since_epoch().count())) /
                             (responses - 1);
  LogSnapshot snapshot;
  for (std::uint64_t i = 0; i < responses; ++i) {
    // The addition is unsigned too and may wrap. Converting the sum back to the signed type gives
    // the intended time: i = 0 yields the clock's minimum, and later values climb through zero to
    // the maximum.
    const auto at = ombrix::Date(ombrix::Date::duration(static_cast<ombrix::Date::rep>(
        static_cast<std::uint64_t>(first.time_since_epoch().count()) + i * step)));
    // Entries go straight into the snapshot because the log calls used in these tests take no time
    // as an argument, and the times are the point here.
    snapshot.apiResponses.emplace_back("r", "R", "{}", "w", "a", "f", 1, "g", at, std::nullopt);
  }
  // Carries no exception and a nil id, since only its time matters.
  snapshot.errors.emplace_back(boost::uuids::uuid{}, nullptr, "f", 1, "g", last);
  const auto bars = timelineBars(ombrix::hostkit::renderLogReport(snapshot));
  ASSERT_EQ(bars.size(), 60u);
  std::uint64_t counted = 0;
  for (const auto& bar : bars) {
    counted += bar[0];
    // An even share is 20,000 / 60, about 333. Five percent of that is about 17, so a bar may hold
    // roughly 317 to 350 responses.
    EXPECT_NEAR(static_cast<double>(bar[0]), responses / 60.0, responses / 60.0 * 0.05);
  }
  // The tolerance above would hide a few lost entries, so the sum has to be exact.
  EXPECT_EQ(counted, responses);
  // An entry at the very end of the range belongs to the last bar and must not fall into one past
  // it.
  EXPECT_EQ(bars.back()[2], 1u);
}

// The page written as it goes is the page rendered whole.
TEST(LogReport, WritesTheSamePageToAStream) {
  // Both pages come from the same snapshot, because two runs would differ in ids and times.
  const LogSnapshot snapshot = syncRun();
  std::ostringstream written;
  ombrix::hostkit::writeLogReport(written, snapshot);
  EXPECT_EQ(written.str(), ombrix::hostkit::renderLogReport(snapshot));
}

TEST(LogReport, AFileThatCannotBeReadOrWrittenIsNamed) {
  ombrix::testing::TemporaryDirectory directory;
  const fs::path missing = directory.path() / "missing.jsonl";
  // Its parent directory "no" is never created, so opening the file for writing fails.
  const fs::path unwritable = directory.path() / "no" / "report.html";
  // Expects a std::system_error whose message contains the path. A call that returns normally is
  // reported by ADD_FAILURE, and an exception of another type leaves the lambda and fails the
  // test.
  const auto expectNamed = [](const auto& write, const fs::path& path) {
    try {
      write();
      ADD_FAILURE() << "no error for " << path;
    } catch (const std::system_error& error) {
      EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
    }
  };
  expectNamed([&] { ombrix::hostkit::writeLogReportFile(missing, directory.path() / "r.html"); },
              missing);
  expectNamed([&] { ombrix::hostkit::writeLogReportFile(LogSnapshot{}, unwritable); }, unwritable);
}

// --- The page of a log file larger than the bounds ----------------------------------------

// The number in `page` between `before` and the next '"' or '<'.
std::uint64_t numberAfter(const std::string& page, const std::string& before) {
  // Finds the first occurrence only. A missing marker is recorded as a failure besides returning
  // 0, so it can't pass for a count that happens to be zero. The conversion stops at the first
  // character that isn't a digit and throws when there is no digit at all.
  const std::size_t at = page.find(before);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << before;
    return 0;
  }
  return std::stoull(page.substr(at + before.size()));
}

// A long run written to a file as the file sink would (every entry): old infos first, then
// responses with their empty-field warnings and errors, more than the logger's bounds keep.
struct LongRun {
  // Becomes part of the test's name, so it may hold only characters GoogleTest accepts there, such
  // as letters and digits.
  std::string name;
  // Logs the run and returns how many of its newest entries the bounds keep.
  std::function<std::size_t(ombrix::DTODataSourceLogging&)> log;
};

// GoogleTest finds this by argument-dependent lookup and prints the name where it would otherwise
// dump the struct's bytes. It has to stay in the namespace of LongRun.
void PrintTo(const LongRun& run, std::ostream* out) { *out << run.name; }

class LogReportOfALongRun : public ::testing::TestWithParam<LongRun> {};

// The counts, the tally and the timeline cover every entry of the file; the lists hold the
// newest within the recording logger's bounds, and the page says how many of how many.
TEST_P(LogReportOfALongRun, CountsTheWholeFileAndListsTheNewestWithinTheBounds) {
  ombrix::testing::TemporaryDirectory directory;
  const fs::path log = directory.path() / "long.jsonl";
  const fs::path html = directory.path() / "long.html";
  // Bounds at the largest value keep every entry, so this logger's snapshot is the full truth that
  // the page of the file is compared with.
  RecordingDTODataSourceLogger everything(
      RecordingOptions{.maxEntries = std::numeric_limits<std::size_t>::max(),
                       .maxTextBytes = std::numeric_limits<std::size_t>::max()});
  const std::size_t kept = GetParam().log(everything);
  const LogSnapshot whole = everything.snapshot();
  {
    // The inner block closes the stream, which flushes the file before the report is made from it.
    std::ofstream out(log, std::ios::binary);
    ombrix::hostkit::writeJSONLines(out, whole);
  }
  ombrix::hostkit::writeLogReportFile(log, html);
  const std::string page = readFile(html);

  // The entries in the order of the file, and the newest `kept` of them.
  std::vector<ombrix::hostkit::LogEntry> inOrder;
  {
    // The snapshot keeps each kind in its own list, so the order across kinds has to be read back
    // from the file. That order decides which entries are the newest.
    std::ifstream in(log, std::ios::binary);
    (void)ombrix::hostkit::forEachJSONLine(
        in, [&](ombrix::hostkit::LogEntry&& entry) { inOrder.push_back(std::move(entry)); });
  }
  // Besides making sure that something is cut off, this keeps the subtraction below from wrapping
  // around.
  ASSERT_LT(kept, inOrder.size()) << "the run is within the bounds";
  std::array<std::size_t, 4> listedOfKind{};  // in the order of LogEntry's kinds
  // Walks the last `kept` entries and counts them by kind. With 10 entries and 4 kept, it visits
  // indices 6 to 9.
  for (std::size_t i = inOrder.size() - kept; i < inOrder.size(); ++i) {
    ++listedOfKind.at(inOrder[i].index());
  }

  // Two sets of numbers are compared: the count elements cover the whole file, while data-count on
  // each section covers only the entries listed there.
  EXPECT_EQ(numberAfter(page, "<b id=\"count-responses\">"), whole.apiResponses.size());
  EXPECT_EQ(numberAfter(page, "<b id=\"count-warnings\">"), whole.warnings.size());
  EXPECT_EQ(numberAfter(page, "<b id=\"count-errors\">"), whole.errors.size());
  EXPECT_EQ(numberAfter(page, "<b id=\"count-infos\">"), whole.infos.size());
  EXPECT_EQ(numberAfter(page, "<section id=\"errors\" data-count=\""), listedOfKind[0]);
  EXPECT_EQ(numberAfter(page, "<section id=\"infos\" data-count=\""), listedOfKind[1]);
  EXPECT_EQ(numberAfter(page, "<section id=\"warnings\" data-count=\""), listedOfKind[2]);
  EXPECT_EQ(numberAfter(page, "<section id=\"responses\" data-count=\""), listedOfKind[3]);
  EXPECT_NE(
      page.find("The page shows " + std::to_string(kept) + " of " + std::to_string(inOrder.size()) +
                " log entries, the newest; its counts, tally and timeline cover all of "
                "them."),
      std::string::npos);
  // Each line of the whole run's tally must have a table row. Type and path are put into the
  // search text unescaped, which works because the runs use plain type names. A run without
  // warnings has no lines to look for.
  for (const FieldTallyLine& line : ombrix::hostkit::tallyMissingFields(whole).lines) {
    EXPECT_NE(
        page.find("<td>" + line.recordType + "</td><td><code>" + line.path +
                  "</code></td><td class=\"num\">" + std::to_string(line.responses) + "</td>"),
        std::string::npos)
        << line.recordType << " " << line.path;
  }
  EXPECT_NE(page.find("responses " + std::to_string(whole.apiResponses.size()) +
                      "<i style=\"background:#d08a00\"></i>warnings " +
                      std::to_string(whole.warnings.size())),
            std::string::npos)
      << "the timeline's legend";
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, LogReportOfALongRun,
    ::testing::Values(
        LongRun{"MoreEntriesThanTheLoggerKeeps",
                [](ombrix::DTODataSourceLogging& logger) {
                  // Taken from the default options and not written as a number, so the run grows
                  // along with the bound.
                  const std::size_t bound = RecordingOptions{}.maxEntries;
                  // These infos are the oldest entries, so they are the first to leave the list,
                  // though the page still counts them.
                  for (std::size_t i = 0; i < 500; ++i) {
                    logger.logInfo("Step " + std::to_string(i), ombrix::InfoDetail::simple(""),
                                   "sync.cpp", 1, "run");
                  }
                  // A round logs a response, an empty-field report and an error, so the kinds are
                  // mixed at the point where the list is cut. The test itself asserts that the run
                  // exceeds the bound.
                  for (int i = 0; static_cast<std::size_t>(i) * 3 < bound + 300; ++i) {
                    logger.logAPIResponse(product(i));
                    logger.logEmptyFieldsInResponse(product(i),
                                                    "Product[p-" + std::to_string(i) + "]");
                    logger.logError(std::make_exception_ptr(std::runtime_error("busy")),
                                    "store.cpp", 2, "write");
                  }
                  return bound;
                }},
        LongRun{"MoreTextThanTheLoggerKeeps",
                [](ombrix::DTODataSourceLogging& logger) {
                  const std::string json(std::size_t{1} << 20, 'x');  // not JSON: shown as it is
                  // Adds up the text of one entry: 1,048,576 bytes of JSON and 26 bytes in the
                  // other strings, 1,048,602 in all. It must name the same strings as the log call
                  // below, or the expected number of kept entries may be off.
                  const std::size_t entryBytes =
                      std::string("r-000").size() + std::string("Big").size() + json.size() +
                      std::string("card").size() + std::string("open").size() +
                      std::string("f.cpp").size() + std::string("fetch").size();
                  // Integer division rounds down, giving the number of whole entries whose text
                  // fits within the bound.
                  const std::size_t kept = RecordingOptions{}.maxTextBytes / entryBytes;
                  for (std::size_t i = 0; i < kept + 3; ++i) {
                    // Counting from 100 keeps each id five characters long, as in the size
                    // computed above, for as long as the run has no more than 900 entries.
                    std::string id = "r-" + std::to_string(100 + i);
                    logger.logAPIResponse(id, "Big", json, "card", "open", std::nullopt, "f.cpp", 3,
                                          "fetch");
                  }
                  return kept;
                }}),
    [](const auto& info) { return info.param.name; });

// The tally of a run's warnings: a field counts once per response, positions fold, a root
// without an id is a type alone, and a type without logged responses is measured by its
// warnings.
TEST(FieldTally, CountsEachFieldOncePerResponseOfItsType) {
  RecordingDTODataSourceLogger logger;
  for (int i = 0; i < 4; ++i) logger.logAPIResponse(product(i));
  for (int i = 0; i < 4; ++i) {
    logger.logEmptyFieldsInResponse(product(i), "Product[p-" + std::to_string(i) + "]");
  }
  logger.logEmptyFieldsInResponse(product(0), "Offer");  // no response titled Offer
  // The title looks like that of an empty-field report, but the text doesn't. Fields are taken
  // from the text, so this warning must add no line and change no count.
  logger.logWarning("Incomplete Payload (Product[p-9])",
                    ombrix::WarningDetail::simple("another text"), "f.cpp", 1, "f");
  const auto tally = ombrix::hostkit::tallyMissingFields(logger.snapshot());
  // Products 0-3: no images for 0 and 3; widths missing at [1] and [2] for 1 and 2; variants
  // with an empty list for 0 and 2; no variants for 1 and 3; a note for 1 only.
  const std::vector<FieldTallyLine> expected = {
      {"Product", "note", 3, 4},     {"Offer", "images", 1, 1},
      {"Offer", "note", 1, 1},       {"Offer", "variants.[].value", 1, 1},
      {"Product", "images", 2, 4},   {"Product", "images.[].width", 2, 4},
      {"Product", "variants", 2, 4}, {"Product", "variants.[].value", 2, 4},
  };
  std::vector<FieldTallyLine> sortedExpected = expected;
  // Stable sorting by falling count keeps equal counts in the order listed above, by type and then
  // path. The comparison below is exact, so it checks the order of ties as well.
  std::stable_sort(sortedExpected.begin(), sortedExpected.end(),
                   [](const auto& a, const auto& b) { return a.responses > b.responses; });
  EXPECT_EQ(tally.lines, sortedExpected);
  EXPECT_EQ(tally.shortenedReports, 0u);
  // The note is missing in three of four Product responses: 3 / 4 = 0.75.
  EXPECT_DOUBLE_EQ(tally.lines.front().share(), 0.75);
}

TEST(FieldTally, CountsTheReportsThatStoppedShort) {
  RecordingDTODataSourceLogger logger;
  // Position 3 folds to "items.[]". The line in parentheses names no field, so it adds no row; it
  // only marks the report as shortened. No Feed response is logged, so the share is measured by
  // this one warning.
  logger.logWarning("Incomplete Payload (Feed)",
                    ombrix::WarningDetail::simple(
                        "The following fields were missing or empty:\n\n- 'Feed.items.[3]' "
                        "resolved to nil.\n- (2 more fields were missing or empty; this report "
                        "lists the first 1.)"),
                    "f.cpp", 1, "f");
  const auto tally = ombrix::hostkit::tallyMissingFields(logger.snapshot());
  ASSERT_EQ(tally.lines.size(), 1u);
  EXPECT_EQ(tally.lines[0], (FieldTallyLine{"Feed", "items.[]", 1, 1}));
  EXPECT_EQ(tally.shortenedReports, 1u);
}

// --- In a real browser ---------------------------------------------------------------------

// The tally as counted straight from a JSON Lines file, with nothing of the kit: type and
// folded path to the number of warnings naming it, and each type's responses.
struct FileTally {
  // The path in the key is empty when the response itself was missing.
  std::map<std::pair<std::string, std::string>, std::uint64_t> fields;
  std::map<std::string, std::uint64_t> responsesOfTitle;
  // The denominator for types that have warnings but no logged responses.
  std::map<std::string, std::uint64_t> warningsOfType;
};

// What stands between `prefix` and `suffix` in `text`, if it has both.
std::optional<std::string> between(std::string_view text, std::string_view prefix,
                                   std::string_view suffix) {
  // The length test keeps prefix and suffix from overlapping. The text "ab" starts with "ab" and
  // ends with "b", but is too short to hold both and gives nothing.
  if (text.size() < prefix.size() + suffix.size() || !text.starts_with(prefix) ||
      !text.ends_with(suffix)) {
    return std::nullopt;
  }
  return std::string(text.substr(prefix.size(), text.size() - prefix.size() - suffix.size()));
}

// "a.[12].b" as "a.[].b".
std::string folded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] != '[') continue;
    std::size_t end = i + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // Drops the digits only when there is at least one and a ']' follows, so "[]" and "[size]"
    // stay as they are. In "a.[12].b" the '[' is at 2 and `end` reaches 5; i becomes 4, and the
    // loop's increment lands on the ']', which is copied next.
    if (end > i + 1 && end < text.size() && text[end] == ']') i = end - 1;
  }
  return out;
}

// Counts again what the report tallies, using only JSON parsing and string handling, so a mistake
// in the kit's own tally can't hide in the expectation. Each line has to be a JSON object, because
// parsing throws on anything else.
FileTally tallyOfFile(const fs::path& log) {
  FileTally tally;
  std::ifstream in(log);
  for (std::string text; std::getline(in, text);) {
    const json::object entry = json::parse(text).as_object();
    // Lines without a kind are not counted as entries.
    if (!entry.contains("kind")) continue;
    if (entry.at("kind") == "apiResponse") {
      ++tally.responsesOfTitle[std::string(entry.at("title").as_string())];
    }
    if (entry.at("kind") != "warning") continue;
    const auto root = between(entry.at("title").as_string(), "Incomplete Payload (", ")");
    const std::string detail(entry.at("detail").at("text").as_string());
    // Both the title and the opening of the text must match, so a warning such as "Slow backend"
    // is passed over.
    if (!root || detail.rfind("The following fields were missing or empty:\n\n", 0) != 0) continue;
    // "Product[p-3]" gives the type "Product", while "Offer" has no brackets and is taken whole.
    // The cut is at the first '[', so brackets within the id do no harm.
    const std::string type = root->back() == ']' && root->find('[') != std::string::npos
                                 ? root->substr(0, root->find('['))
                                 : *root;
    ++tally.warningsOfType[type];
    // A set per warning, so images.[1].width and images.[2].width, equal once folded, count as one
    // field of that response.
    std::set<std::string> paths;
    std::istringstream lines(detail);
    for (std::string reportLine; std::getline(lines, reportLine);) {
      auto path = between(reportLine, "- '", "' resolved to nil.");
      if (!path) path = between(reportLine, "- '", "' is an empty collection.");
      if (!path) continue;
      // Reported paths begin with the root. Removing it from "Product[p-1].images.[1].width"
      // leaves ".images.[1].width", and the leading dot goes next. Nothing is left when the root
      // itself resolved to nil.
      std::string below = path->substr(root->size());
      if (!below.empty()) below.erase(0, 1);
      paths.insert(folded(below));
    }
    for (const auto& path : paths) ++tally.fields[{type, path}];
  }
  return tally;
}

// Reads the rendered page: each script below is an expression whose value comes back as JSON.
constexpr std::string_view showEverything = R"((async function () {
  for (;;) {
    var more = Array.prototype.filter.call(document.querySelectorAll('section .more'),
      function (b) { return !b.hidden; });
    if (more.length === 0 && document.documentElement.dataset.state === 'ready') return true;
    more.forEach(function (b) { b.click(); });
    await new Promise(function (r) { setTimeout(r, 20); });
  }
})())";

// The child selectors match only an entry's own parts, so a response unfolded inside a warning is
// neither listed as a card nor mixed into the warning's lines. Hidden sections are left out, which
// is how the filter tests see what the page shows. Run showEverything first, or cards behind a
// "more" button are missed.
constexpr std::string_view readCards = R"(Array.prototype.map.call(
  document.querySelectorAll('section:not(.hidden) .list > .entry'), function (card) {
    var tags = Array.prototype.map.call(card.querySelectorAll(':scope > summary .tag'),
      function (t) { return t.textContent; });
    var where = card.querySelector(':scope > .where');
    return {section: card.closest('section').id, title: card.querySelector('.title').textContent,
      tags: tags, heads: Array.prototype.map.call(card.querySelectorAll(':scope > p.head'),
        function (p) { return p.textContent; }),
      items: Array.prototype.map.call(card.querySelectorAll(':scope > ul.lines > li'),
        function (li) { return li.textContent; }),
      where: where ? [where.textContent, where.title] : null,
      text: card.textContent, link: !!card.querySelector(':scope > a.about')};
  }))";

std::vector<json::object> cards(HeadlessChromium& browser) {
  browser.evaluate(std::string(showEverything));
  std::vector<json::object> out;
  // Held in a variable because as_array() refers into it; looping over the temporary directly
  // would leave the reference dangling.
  const json::value shown = browser.evaluate(std::string(readCards));
  for (const auto& card : shown.as_array()) {
    out.push_back(card.as_object());
  }
  return out;
}

// Keeps the order of the page, which lets the tests compare the i-th card with the i-th entry of
// the snapshot.
std::vector<json::object> cardsOf(const std::vector<json::object>& all, std::string_view section) {
  std::vector<json::object> out;
  std::copy_if(all.begin(), all.end(), std::back_inserter(out),
               [&](const auto& card) { return card.at("section").as_string() == section; });
  return out;
}

// The page of a log export as Chromium shows it. The log is the generated sync run, or the
// JSON Lines file named by OMBRIX_REPORT_TEST_LOG (a real sync's log, say); every expectation
// is taken from the log itself.
class LogReportInChromium : public ::testing::Test {
 protected:
  // Without Chromium it returns at once and leaves the pointers null. SetUp then skips each test
  // before it uses them, and deleting null pointers in the teardown has no effect.
  static void SetUpTestSuite() {
    if (!fs::exists(HeadlessChromium::program)) return;
    directory_ = new ombrix::testing::TemporaryDirectory;
    generatedLog_ = directory_->path() / "sync-log.jsonl";
    {
      std::ofstream out(generatedLog_);
      ombrix::hostkit::writeJSONLines(out, syncRun());
    }
    const char* given = std::getenv("OMBRIX_REPORT_TEST_LOG");
    // An empty variable counts as unset. The generated log is written in either case, because the
    // filter test needs it whichever file is under test.
    log_ = given != nullptr && *given != '\0' ? fs::path(given) : generatedLog_;
    {
      std::ifstream in(log_);
      // Read back from the same file the report is made from, so both describe the same entries.
      snapshot_ = new LogSnapshot(ombrix::hostkit::readJSONLines(in));
    }
    report_ = directory_->path() / "report.html";
    ombrix::hostkit::writeLogReportFile(log_, report_);
    browser_ = new HeadlessChromium(directory_->path() / "profile");
  }
  static void TearDownTestSuite() {
    // The browser goes before the directory, since its profile lies in there.
    delete browser_;
    delete snapshot_;
    delete directory_;
  }
  void SetUp() override {
    if (!fs::exists(HeadlessChromium::program)) {
      GTEST_SKIP() << "chromium is not installed (" << HeadlessChromium::program
                   << "); scripts/setup.sh installs it";
    }
    // Loads the report again before each test, so a filter, an opened entry or another page left
    // by the previous test does not carry over.
    open("");
  }

  // Opens the report with `fragment` and waits until its script has shown what it asks for.
  static void open(const std::string& fragment, const fs::path& page = report_) {
    browser_->navigate("about:blank");  // a new document, also when only the fragment differs
    browser_->navigate("file://" + page.string() + fragment);
    // The page's script sets this state once it has finished showing entries. Reading earlier
    // could find incomplete lists.
    browser_->waitFor("document.documentElement.dataset.state === 'ready'");
  }

  static inline ombrix::testing::TemporaryDirectory* directory_ = nullptr;
  // Holds the generated run even when log_ names another file, for expectations that depend on its
  // titles.
  static inline fs::path generatedLog_;
  static inline fs::path log_;
  static inline fs::path report_;
  static inline LogSnapshot* snapshot_ = nullptr;
  static inline HeadlessChromium* browser_ = nullptr;
};

TEST_F(LogReportInChromium, ShowsEveryResponseTitle) {
  const auto responses = cardsOf(cards(*browser_), "responses");
  ASSERT_EQ(responses.size(), snapshot_->apiResponses.size());
  for (std::size_t i = 0; i < responses.size(); ++i) {
    const auto& logged = snapshot_->apiResponses[i];
    EXPECT_EQ(responses[i].at("title"), json::value(logged.title()));
    EXPECT_EQ(responses[i].at("tags").as_array().at(0), json::value("id " + logged.id()));
  }
  // The script title of the generated run would have set this to "pwned".
  EXPECT_EQ(browser_->evaluate("document.title"), json::value("Log report"))
      << "a title's script ran";
  // No text became markup: no image, no element inside an entry's texts, the page's one script.
  EXPECT_EQ(browser_->evaluate("document.querySelectorAll('img, .entry b, .entry i, .entry "
                               "script').length"),
            0);
  // Scripts of class data are left out of the count, so a script taken from a logged text would
  // make it two.
  EXPECT_EQ(browser_->evaluate("document.querySelectorAll('script:not(.data)').length"), 1);
}

// A warning's heading is a paragraph, its "- " lines the items of a list.
TEST_F(LogReportInChromium, ShowsTheWarningLines) {
  const auto warnings = cardsOf(cards(*browser_), "warnings");
  ASSERT_EQ(warnings.size(), snapshot_->warnings.size());
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    json::array heads, items;
    // Rebuilds the expected paragraphs and items from the logged text, and needs each warning to
    // hold a SimpleDetail. "took 3 s\n\n- retried once" gives the paragraph "took 3 s" and the
    // item "retried once"; the blank line gives neither.
    std::istringstream lines(snapshot_->warnings[i].detail().as<ombrix::SimpleDetail>()->text);
    for (std::string line; std::getline(lines, line);) {
      if (line.empty()) continue;
      if (line.rfind("- ", 0) == 0) {
        items.emplace_back(line.substr(2));
      } else {
        heads.emplace_back(line);
      }
    }
    EXPECT_EQ(warnings[i].at("heads"), heads) << snapshot_->warnings[i].title();
    EXPECT_EQ(warnings[i].at("items"), items) << snapshot_->warnings[i].title();
  }
}

TEST_F(LogReportInChromium, CountsEachKind) {
  const auto count = [&](std::string_view kind) {
    // Number() turns the text into a JSON number, so it can be compared with the counts directly.
    return browser_->evaluate("Number(document.getElementById('count-" + std::string(kind) +
                              "').textContent)");
  };
  EXPECT_EQ(count("responses"), snapshot_->apiResponses.size());
  EXPECT_EQ(count("warnings"), snapshot_->warnings.size());
  EXPECT_EQ(count("errors"), snapshot_->errors.size());
  EXPECT_EQ(count("infos"), snapshot_->infos.size());
  EXPECT_EQ(count("dropped"), snapshot_->dropped.total());
  const auto errors = cardsOf(cards(*browser_), "errors");
  ASSERT_EQ(errors.size(), snapshot_->errors.size());
  for (std::size_t i = 0; i < errors.size(); ++i) {
    const auto description = ombrix::hostkit::describeError(snapshot_->errors[i].error());
    // An error without a description has no message to look for, so only its card is counted.
    if (description) {
      EXPECT_NE(std::string(errors[i].at("text").as_string()).find(description->message),
                std::string::npos);
    }
  }
}

// The tally rows, as shown, against the counts taken from the JSON Lines file.
TEST_F(LogReportInChromium, TalliesTheFieldsOfTheLogFile) {
  const FileTally expected = tallyOfFile(log_);
  const json::array rows = browser_
                               ->evaluate(R"(Array.prototype.map.call(
      document.querySelectorAll('#tally tbody tr'), function (row) {
        return Array.prototype.map.call(row.cells, function (c) { return c.textContent; });
      }))")
                               .as_array();
  // The row count matches and each row must be found in the expected map below, so a row for a
  // field the log does not name is caught.
  ASSERT_EQ(rows.size(), expected.fields.size());
  // Starts at the largest value, so the first row passes the test for falling counts.
  std::uint64_t previous = UINT64_MAX;
  for (const auto& row : rows) {
    const auto& cells = row.as_array();
    const std::string type(cells[0].as_string());
    std::string path(cells[1].as_string());
    // The page shows these words where the path is empty, and the map uses the empty string.
    if (path == "(the response itself)") path.clear();
    const auto found = expected.fields.find({type, path});
    ASSERT_NE(found, expected.fields.end()) << type << " " << path;
    const std::uint64_t count = std::stoull(std::string(cells[2].as_string()));
    EXPECT_EQ(count, found->second) << type << " " << path;
    EXPECT_LE(count, previous) << "sorted by count";
    previous = count;
    const auto titled = expected.responsesOfTitle.find(type);
    // A share is measured by the responses with the type as title, or by the type's warnings when
    // there are none. With 3 missing of 4, the cell must read "75.0%".
    const std::uint64_t ofType = titled != expected.responsesOfTitle.end()
                                     ? titled->second
                                     : expected.warningsOfType.at(type);
    char share[32];
    std::snprintf(share, sizeof share, "%.1f%%", 100.0 * static_cast<double>(count) / ofType);
    EXPECT_EQ(std::string(cells[3].as_string()), share) << type << " " << path;
    EXPECT_NE(std::string(cells[4].as_string()).find("of " + std::to_string(ofType)),
              std::string::npos);
  }
}

// A click on a tally row shows exactly the warnings that name its field, a second click all.
TEST_F(LogReportInChromium, AClickOnATallyRowShowsOnlyItsWarnings) {
  const FileTally expected = tallyOfFile(log_);
  // Skips before the last row's index is computed, which would wrap around for zero rows.
  if (expected.fields.empty()) GTEST_SKIP() << "the log has no empty-field warnings";
  const std::size_t rows = expected.fields.size();
  // Takes the first, middle and last row. In a short table these can be the same row; that works
  // because each pass ends with a second click that clears the selection.
  for (const std::size_t row : {std::size_t{0}, rows / 2, rows - 1}) {
    const json::array cells =
        browser_
            ->evaluate(
                "(function () { var row = document.querySelectorAll('#tally tbody tr')[" +
                std::to_string(row) +
                "]; row.click(); return Array.prototype.map.call(row.cells, function (c) { return "
                "c.textContent; }); })()")
            .as_array();
    browser_->waitFor("document.documentElement.dataset.state === 'ready'");
    const auto shown = cards(*browser_);
    // The count in the row is the number of warnings naming the field, so it must equal the number
    // of cards left across all sections.
    EXPECT_EQ(std::to_string(shown.size()), std::string(cells[2].as_string())) << "row " << row;
    std::string path(cells[1].as_string());
    if (path == "(the response itself)") path.clear();
    for (const auto& card : shown) {
      EXPECT_EQ(card.at("section"), json::value("warnings"));
      const std::string title(card.at("title").as_string());
      // The closing parenthesis is left out of the search, because an id may follow the type.
      EXPECT_EQ(title.find("Incomplete Payload (" + std::string(cells[0].as_string())), 0u)
          << title;
      // Folding the card's text lets ".images.[1].width' " match the row's "images.[].width". The
      // dot before the path and the quote after it keep a longer field name from matching.
      const std::string text = folded(card.at("text").as_string());
      EXPECT_NE(text.find(path.empty() ? "' " : "." + path + "' "), std::string::npos) << title;
    }
    browser_->evaluate("document.querySelectorAll('#tally tbody tr')[" + std::to_string(row) +
                       "].click()");
    browser_->waitFor("document.documentElement.dataset.state === 'ready'");
    // With the selection cleared, all four kinds must be back, not only the warnings.
    EXPECT_EQ(cards(*browser_).size(), snapshot_->errors.size() + snapshot_->warnings.size() +
                                           snapshot_->apiResponses.size() +
                                           snapshot_->infos.size());
  }
}

// "Its response" under an empty-field warning unfolds the response its root names.
TEST_F(LogReportInChromium, AWarningLeadsToItsResponse) {
  std::size_t linked = 0;
  const auto shown = cardsOf(cards(*browser_), "warnings");
  for (std::size_t i = 0; i < shown.size() && linked < 5; ++i) {
    const std::string title = snapshot_->warnings[i].title();
    // "Type[id]": the type and the id.
    const std::string rootText = between(title, "Incomplete Payload (", ")").value_or("");
    const std::size_t open = rootText.find('[');
    // An id needs a type in front of it and a ']' at the end. For "Product[p-3]" the '[' is at 7
    // and the length is 12, so the id is the 3 characters from position 8.
    const bool hasId = open != std::string::npos && open > 0 && rootText.back() == ']';
    const std::string type = hasId ? rootText.substr(0, open) : "";
    const std::string id = hasId ? rootText.substr(open + 1, rootText.size() - open - 2) : "";
    const bool responseLogged =
        hasId && std::any_of(snapshot_->apiResponses.begin(), snapshot_->apiResponses.end(),
                             [&](const auto& response) {
                               return response.title() == type && response.id() == id;
                             });
    // Checked both ways: a link where the response was logged, and none where it wasn't, as for
    // the hostile root.
    EXPECT_EQ(shown[i].at("link").as_bool(), responseLogged) << title;
    if (!responseLogged) continue;
    ++linked;
    const std::string card =
        "document.querySelectorAll('#warnings .list > .entry')[" + std::to_string(i) + "]";
    browser_->evaluate(card + ".querySelector('a.about').click()");
    // The response's element is added under the warning by the click, so the test waits for it
    // before reading.
    browser_->waitFor(card + ".querySelector('.response') !== null");
    const json::object opened = browser_
                                    ->evaluate(
                                        "(function (r) { return {open: r.open, "
                                        "title: r.querySelector('.title').textContent, "
                                        "id: r.querySelector('.tag.id').textContent, "
                                        "json: r.querySelector('pre').textContent}; })(" +
                                        card + ".querySelector('.response'))")
                                    .as_object();
    EXPECT_EQ(opened.at("open"), json::value(true));
    EXPECT_EQ(opened.at("title"), json::value(type));
    EXPECT_EQ(opened.at("id"), json::value("id " + id));
    EXPECT_NE(std::string(opened.at("json").as_string()).find("\"" + id + "\""), std::string::npos);
  }
  // Keeps the test from passing without having followed a link. A log given through the
  // environment needs at least one warning whose response it also holds.
  if (!snapshot_->warnings.empty() && linked == 0) ADD_FAILURE() << "no warning had a link";
}

// Where an entry was logged: the function by its name alone, its whole signature on hover.
TEST_F(LogReportInChromium, ShowsAFunctionByItsNameAndItsSignatureOnHover) {
  struct Case {
    std::string function;
    std::string shown;
  };
  // The cases cover a return type, parameters, a lambda with its template arguments, and a const
  // suffix, all of which are dropped. The parentheses of operator() belong to the name and stay,
  // and "(unnamed)" has nothing to cut.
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
  RecordingDTODataSourceLogger logger;
  for (const auto& c : cases) {
    logger.logWarning("W", ombrix::WarningDetail::simple(""), "sync.cpp", 7, c.function);
  }
  const fs::path page = directory_->path() / "functions.html";
  ombrix::hostkit::writeLogReportFile(logger.snapshot(), page);
  open("", page);
  const auto warnings = cardsOf(cards(*browser_), "warnings");
  ASSERT_EQ(warnings.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The pair readCards returns: the visible text and the title attribute, which the browser
    // shows on hover.
    EXPECT_EQ(warnings[i].at("where"),
              (json::array{"sync.cpp:7 " + cases[i].shown, cases[i].function}));
  }
}

// The addresses a page asked for in a net log (not Chromium's own background requests, whose
// initiator is "not an origin", nor the page's file). Fails the test when the log is not what
// it should be.
std::vector<std::string> pageRequests(const fs::path& netLog) {
  std::vector<std::string> urls;
  const auto log = json::parse(readFile(netLog));
  const auto& events = log.at("events").as_array();
  EXPECT_FALSE(events.empty()) << "the net log recorded nothing";
  // Event types in a net log are numbers, and its own constants table gives the number for each
  // name. Looking it up avoids tying the test to one numbering.
  const auto startJob = log.at("constants").at("logEventTypes").at("URL_REQUEST_START_JOB");
  for (const auto& event : events) {
    if (event.at("type") != startJob) continue;
    const auto* params = event.as_object().if_contains("params");
    if (params == nullptr || !params->is_object()) continue;
    const auto* url = params->as_object().if_contains("url");
    const auto* initiator = params->as_object().if_contains("initiator");
    if (url == nullptr || !url->is_string()) continue;
    if (initiator != nullptr && initiator->is_string() && *initiator == "not an origin") continue;
    const std::string address(url->as_string());
    // Neither scheme reaches the network: a data address carries its content in itself.
    if (address.rfind("file:", 0) == 0 || address.rfind("data:", 0) == 0) continue;
    // Keeps each address once, in the order first requested, so a repeated request doesn't alter
    // the comparison.
    if (std::find(urls.begin(), urls.end(), address) == urls.end()) urls.push_back(address);
  }
  return urls;
}

// The requests of a fresh browser that opens `page`, waits for `loaded` and runs `then`.
std::vector<std::string> requestsOf(const fs::path& work, const fs::path& page,
                                    const std::string& loaded, const std::string& then) {
  const fs::path netLog = work / "net.json";
  {
    // The inner block ends the browser before the log is read, because the JSON can be parsed only
    // when it has been written to its end.
    HeadlessChromium browser(work / "profile", 1280, 1400, {"--log-net-log=" + netLog.string()});
    browser.navigate("file://" + page.string());
    browser.waitFor(loaded);
    browser.evaluate(then);
  }
  return pageRequests(netLog);
}

// Every entry shown, a response unfolded from its warning: nothing asked of the network.
TEST_F(LogReportInChromium, FetchesNothing) {
  EXPECT_EQ(requestsOf(directory_->path() / "net", report_,
                       "document.documentElement.dataset.state === 'ready'",
                       std::string(showEverything) +
                           ".then(function () { var a = document.querySelector('a.about'); "
                           "if (a) a.click(); })"),
            std::vector<std::string>{});
}

// The check above would see a request: a page with a remote image shows up in it.
TEST_F(LogReportInChromium, TheNetworkCheckSeesARemoteImage) {
  const fs::path page = directory_->path() / "remote.html";
  // The temporary stream is destroyed at the end of the statement, so the file is complete before
  // the browser opens it.
  std::ofstream(page) << "<html><body><img src=\"http://127.0.0.1:9/x.png\"></body></html>";
  // It doesn't matter whether anything answers at that address, since the net log records the
  // start of the request.
  EXPECT_EQ(
      requestsOf(directory_->path() / "remote", page, "document.readyState === 'complete'", "true"),
      std::vector<std::string>{"http://127.0.0.1:9/x.png"});
}

std::size_t shownOf(const std::vector<json::object>& all, std::string_view title) {
  return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const auto& card) {
    return card.at("title").as_string() == title;
  }));
}

TEST_F(LogReportInChromium, TheFilterShowsOnlyWhatMatches) {
  const fs::path page = directory_->path() / "generated.html";
  // Made from the generated log, not from log_, because the expected number of WeatherCard
  // responses is counted in a run of the same shape.
  ombrix::hostkit::writeLogReportFile(generatedLog_, page);
  const LogSnapshot snapshot = syncRun();
  // Three in the generated run: positions 1, 4 and 10, position 7 having the script title instead.
  const auto weatherCards = static_cast<std::size_t>(
      std::count_if(snapshot.apiResponses.begin(), snapshot.apiResponses.end(),
                    [](const auto& response) { return response.title() == "WeatherCard"; }));
  const auto expectWeatherCards = [&] {
    const auto shown = cards(*browser_);
    EXPECT_EQ(shown.size(), weatherCards);
    EXPECT_EQ(shownOf(shown, "WeatherCard"), weatherCards);
    EXPECT_EQ(browser_->evaluate("document.querySelector('#responses .shown').textContent"),
              json::value(std::to_string(weatherCards) + " shown of "));
  };
  // Lower case on purpose: the filter has to find "WeatherCard" regardless of case.
  open("#filter=weathercard", page);
  EXPECT_EQ(browser_->evaluate("document.getElementById('filter').value"),
            json::value("weathercard"));
  expectWeatherCards();

  // Any fragment: one that is not percent-encoding filters by its own text, and typing works.
  for (const std::string fragment : {"%E0%A4%A", "%", "%zz%", "%C0%AF"}) {
    open("#filter=" + fragment, page);
    EXPECT_EQ(browser_->evaluate("document.getElementById('filter').value"), json::value(fragment));
    EXPECT_TRUE(cards(*browser_).empty()) << fragment;
    // Setting a value from a script fires no event, so the input event that typing would cause is
    // sent by hand.
    browser_->evaluate(
        "(function (box) { box.value = 'WeatherCard'; box.dispatchEvent(new Event('input')); })("
        "document.getElementById('filter'))");
    browser_->waitFor("document.documentElement.dataset.state === 'ready'");
    expectWeatherCards();
  }
}

// The page of a file beyond the logger's entry bound lists its newest entries, oldest first.
TEST_F(LogReportInChromium, ListsTheNewestEntriesOfALongFile) {
  const std::size_t bound = RecordingOptions{}.maxEntries, beyond = 5;
  // The raised bound lets this logger keep all entries, so the file is longer than what the report
  // lists.
  RecordingDTODataSourceLogger logger(RecordingOptions{.maxEntries = bound + beyond});
  for (std::size_t i = 0; i < bound + beyond; ++i) {
    logger.logInfo("Step " + std::to_string(i), ombrix::InfoDetail::simple(""), "sync.cpp", 1,
                   "run");
  }
  const fs::path log = directory_->path() / "long.jsonl";
  const fs::path page = directory_->path() / "long.html";
  {
    std::ofstream out(log);
    ombrix::hostkit::writeJSONLines(out, logger.snapshot());
  }
  ombrix::hostkit::writeLogReportFile(log, page);
  open("", page);
  // With five entries beyond the bound, steps 0 to 4 are cut off and the list begins with "Step
  // 5".
  EXPECT_EQ(browser_->evaluate("document.querySelector('#infos .entry .title').textContent"),
            json::value("Step " + std::to_string(beyond)));
  // Counted over the whole file, whereas data-count below gives the number listed.
  EXPECT_EQ(browser_->evaluate("Number(document.getElementById('count-infos').textContent)"),
            bound + beyond);
  EXPECT_EQ(browser_->evaluate("Number(document.getElementById('infos').dataset.count)"), bound);
}

// Leaves a screenshot of the top of the page in the build tree for a person to look at.
TEST_F(LogReportInChromium, SavesAScreenshot) {
  const fs::path png = fs::current_path() / "hostkit_log_report.png";
  // Removes a picture from an earlier run, so an old one can't be taken for the new. A missing
  // file is not an error here.
  fs::remove(png);
  const std::string bytes = browser_->screenshot();
  std::ofstream(png, std::ios::binary) << bytes;
  // The eight bytes with which every PNG file begins.
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // The signature alone says nothing about the content; a rough lower limit on size rules out an
  // all but empty picture.
  EXPECT_GT(bytes.size(), 10'000u);
  std::cout << "screenshot: " << png << '\n';
}

}  // namespace
