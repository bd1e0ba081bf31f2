// Exchanges as the kit carries them: the info entry's detail, the JSON Lines export's exchange
// lines and the report page's network section.
#include "ombrix/hostkit/http_exchange.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include <boost/uuid/random_generator.hpp>

#include "ombrix/hostkit/log/json_lines.hpp"
#include "ombrix/hostkit/log/log_report.hpp"

namespace {

using namespace std::chrono_literals;
using ombrix::hostkit::HttpExchange;

// Wraps an exchange as the logger would carry it: the title marks the entry as an exchange and the
// detail holds its fields as text. Each call draws a new random id, so two entries of one exchange
// still differ.
ombrix::DTODataSourceLoggedInfo infoOf(const HttpExchange& exchange, ombrix::Date at) {
  return {boost::uuids::random_generator()(),
          std::string(ombrix::hostkit::httpExchangeTitle),
          ombrix::InfoDetail::simple(ombrix::hostkit::httpExchangeDetail(exchange)),
          "host.cpp",
          12,
          "fetch",
          at};
}

const ombrix::Date start{std::chrono::sys_days{std::chrono::year{2026} / 12 / 24} + 3h};

// After the URL come status, duration, request bytes, response bytes, attempt and cause.
const HttpExchange fast{"GET", "http://h/fast?token=[REDACTED]", 200, 1ms, 0, 120, 1, {}};
const HttpExchange slow{"POST", "http://h/slow", 201, 50ms, 17, 4, 1, {}};
// No status, because no whole answer came. Its 5 ms lie between the other two durations, so
// sorting by duration alone would not put it first. The angle brackets and quotes are there to be
// escaped in the report.
const HttpExchange failed{"GET",
                          "http://h/<fail>",
                          std::nullopt,
                          5ms,
                          0,
                          0,
                          2,
                          "body cut short at byte 3 of 9 (\"closed\")"};

// Logged as fast, failed, slow, while the report lists failed, slow, fast; a report that merely
// kept the log's order would not pass.
ombrix::hostkit::LogSnapshot snapshotOfAll() {
  ombrix::hostkit::LogSnapshot snapshot;
  snapshot.infos = {infoOf(fast, start + 1ms), infoOf(failed, start + 10ms),
                    infoOf(slow, start + 70ms)};
  return snapshot;
}

TEST(HttpExchangeLog, TheInfoDetailGivesTheExchangeBack) {
  // A clock set back during the exchange gives a negative duration: still an exchange.
  const HttpExchange backwards{"GET", "http://h/b", 200, -3ms, 0, 1, 1, {}};
  for (const HttpExchange& exchange : {fast, slow, failed, backwards}) {
    EXPECT_EQ(ombrix::hostkit::httpExchangeOf(infoOf(exchange, start)), exchange);
  }
  // Two near misses: a detail with no member of an exchange, and a complete detail under another
  // title. Both must give nullopt rather than an error.
  const ombrix::DTODataSourceLoggedInfo hosts[] = {
      {boost::uuids::random_generator()(), "HTTP exchange", ombrix::InfoDetail::simple("{}"), "f",
       1, "g", start},
      {boost::uuids::random_generator()(), "Another title",
       ombrix::InfoDetail::simple(ombrix::hostkit::httpExchangeDetail(fast)), "f", 1, "g", start},
  };
  for (const auto& info : hosts) EXPECT_EQ(ombrix::hostkit::httpExchangeOf(info), std::nullopt);
}

TEST(HttpExchangeLog, ExportWritesExchangeLinesAndReadsThemBack) {
  const auto snapshot = snapshotOfAll();
  std::ostringstream exported;
  ombrix::hostkit::writeJSONLines(exported, snapshot);
  const std::string text = exported.str();
  // rfind from position 0 can match only at the start, so this tests a prefix: the header has to
  // be the first line.
  EXPECT_EQ(text.rfind("{\"format\":\"ombrix-log\",\"version\":2}\n", 0), 0u);
  EXPECT_NE(text.find(R"({"kind":"exchange","id":")"), std::string::npos) << text;
  // One unbroken match, so the order of the members counts too. The 50 ms of slow become 50000
  // microseconds, and slashes are written as \/.
  EXPECT_NE(text.find(R"("method":"POST","url":"http:\/\/h\/slow","status":201,)"
                      R"("durationMicroseconds":50000,"requestBytes":17,"responseBytes":4,)"
                      R"("attempt":1,"cause":null,"file":"host.cpp")"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("status":null)"), std::string::npos) << text;

  std::istringstream in(text);
  const auto imported = ombrix::hostkit::readJSONLines(in);
  // Fatal on a mismatch, since the loop below indexes three entries.
  ASSERT_EQ(imported.infos.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(imported.infos[i].detail().as<ombrix::SimpleDetail>()->text,
              snapshot.infos[i].detail().as<ombrix::SimpleDetail>()->text);
    EXPECT_EQ(imported.infos[i].title(), snapshot.infos[i].title());
  }
  // A second export must equal the first byte for byte, which also covers what the loop leaves
  // out: ids, times and source positions.
  std::ostringstream again;
  ombrix::hostkit::writeJSONLines(again, imported);
  EXPECT_EQ(again.str(), text);
}

// The writer puts version 2 in its header; the reader has to go on accepting version 1 with its
// plain info lines.
TEST(HttpExchangeLog, VersionOneFilesAreStillRead) {
  std::istringstream in(
      "{\"format\":\"ombrix-log\",\"version\":1}\n"
      R"({"kind":"info","id":"0b6cfa5c-2f0e-4a1e-9a49-6b2b8b9a7d10","title":"t",)"
      R"("detail":{"case":"simple","text":"x"},"file":"f","line":1,"function":"g",)"
      R"("timestamp":"2026-12-24T03:12:45.120000000Z"})"
      "\n");
  EXPECT_EQ(ombrix::hostkit::readJSONLines(in).infos.size(), 1u);
}

TEST(HttpExchangeLog, ReportListsFailedThenSlowestWithAMarkEach) {
  const std::string page = ombrix::hostkit::renderLogReport(snapshotOfAll());
  const std::size_t section = page.find("<section id=\"network\">");
  ASSERT_NE(section, std::string::npos);
  EXPECT_NE(page.find("(3 exchanges, 1 failed)", section), std::string::npos);
  const std::size_t table = page.find("<table class=\"tally\" id=\"exchanges\">", section);
  const std::size_t failedRow = page.find("http://h/&lt;fail&gt;</code>", table);
  const std::size_t slowRow = page.find("http://h/slow</code>", table);
  const std::size_t fastRow = page.find("http://h/fast?token=[REDACTED]</code>", table);
  // Only this row needs the assertion: were one of the other two missing, its position would be
  // npos, the largest size_t, and a comparison below would fail.
  ASSERT_NE(fastRow, std::string::npos);
  EXPECT_LT(failedRow, slowRow);
  EXPECT_LT(slowRow, fastRow);
  EXPECT_NE(page.find("body cut short at byte 3 of 9 (&quot;closed&quot;)", table),
            std::string::npos);
  std::size_t marks = 0;
  // Counts the marks between the section's start and the table. When no further mark is found,
  // npos is not below table and the loop ends.
  for (std::size_t at = page.find("class=\"exchange-mark\"", section); at < table;
       at = page.find("class=\"exchange-mark\"", at + 1)) {
    ++marks;
  }
  EXPECT_EQ(marks, 3u);
  // Searches the whole page, so the unescaped URL may not turn up outside the table either.
  EXPECT_EQ(page.find("<fail>"), std::string::npos);
}

TEST(HttpExchangeLog, ReportWithoutExchangesHasNoNetworkSection) {
  EXPECT_EQ(ombrix::hostkit::renderLogReport({}).find("id=\"network\""), std::string::npos);
}

}  // namespace
