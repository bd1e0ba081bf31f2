/*
 * Exercises the log format in both directions: snapshots are exported to text, read back and
 * compared, and damaged texts are expected to fail with the number of the bad line. Most round
 * trips start from richSnapshot(), which gathers awkward texts, times and errors, and pass through
 * exported() and imported(). The same text is also read one entry at a time, which has to agree
 * with the snapshot reader on order and dropped counts. The bad inputs are variations of one valid
 * header and one valid entry line, run through three readers.
 */
#include "ombrix/hostkit/log/json_lines.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ombrix/hostkit/log/error_description.hpp"
#include "ombrix/hostkit/log/imported_error.hpp"
#include "ombrix/hostkit/log/log_report.hpp"
#include "ombrix/hostkit/log/recording_logger.hpp"
#include "support/temporary_directory.hpp"

namespace {

using ombrix::InfoDetail;
using ombrix::WarningDetail;
using ombrix::hostkit::LogFormatError;
using ombrix::hostkit::LogSnapshot;
using ombrix::hostkit::RecordingDTODataSourceLogger;
using ombrix::hostkit::RecordingOptions;

// With the default redaction no member is named, so the text carries the payloads as the snapshot
// holds them.
std::string exported(const LogSnapshot& snapshot,
                     const ombrix::hostkit::Redaction& redaction = {}) {
  std::ostringstream out;
  ombrix::hostkit::writeJSONLines(out, snapshot, redaction);
  return out.str();
}

LogSnapshot imported(const std::string& text) {
  std::istringstream in(text);
  return ombrix::hostkit::readJSONLines(in);
}

struct CustomFailure {};  // not a std::exception

// Every kind of entry, with texts that need escaping, an invalid UTF-8 byte and a drop.
LogSnapshot richSnapshot() {
  // Eight entries are logged below with room for six, so the two oldest, both infos, are pushed
  // out. The snapshot then has no infos, one warning, two responses and three errors, with
  // dropped.infos at 2.
  RecordingDTODataSourceLogger logger(RecordingOptions{.maxEntries = 6});
  logger.logInfo("dropped first", InfoDetail::simple(""), "f", 1, "g");
  logger.logInfo("Sync \"started\"\n", InfoDetail::diff("{\"a\":1}", ""), "src/sync.cpp", -1,
                 "void run()");
  logger.logWarning("Incomplete Payload (Article)",
                    WarningDetail::simple("Missing fields:\n  author.name\n  tags"), "w.cpp", 0,
                    "check");
  logger.logAPIResponse("a-1",
                        "Art\xC3\xA9"
                        "cle <b>",
                        "{\n  \"x\" : \"\\u0001/\"\n}", "card", "open",
                        ombrix::Date{std::chrono::nanoseconds(1'700'000'000'123'456'789)}, "r.cpp",
                        42, "fetch");
  // An id with a byte that is not UTF-8, a payload that is not JSON, empty texts and no date.
  logger.logAPIResponse("bad-\xFF", "", "not json\t", "", "", std::nullopt, "", 0, "");
  logger.logError(std::make_exception_ptr(std::runtime_error("disk \"full\"")), "e.cpp", 5,
                  "store");
  // Has no message to ask for, unlike the runtime_error before it; the null error after it has no
  // type either.
  logger.logError(std::make_exception_ptr(CustomFailure{}), "e.cpp", 6, "store");
  logger.logError(nullptr, "e.cpp", 7, "store");
  return logger.snapshot();
}

// Covers the members shared by the entry kinds compared below.
template <class Entry>
void expectSameLocationAndTime(const Entry& a, const Entry& b) {
  EXPECT_EQ(a.file(), b.file());
  EXPECT_EQ(a.line(), b.line());
  EXPECT_EQ(a.function(), b.function());
  EXPECT_EQ(a.timestamp(), b.timestamp());
}

TEST(JSONLines, RoundTripKeepsEveryField) {
  const LogSnapshot original = richSnapshot();
  // Stops here if the logger did not drop as planned, since the later sizes rest on it.
  ASSERT_EQ(original.dropped.infos, 2u);
  const LogSnapshot copy = imported(exported(original));

  ASSERT_EQ(copy.infos.size(), 0u);
  ASSERT_EQ(copy.warnings.size(), 1u);
  EXPECT_EQ(copy.warnings[0].id(), original.warnings[0].id());
  EXPECT_EQ(copy.warnings[0].title(), original.warnings[0].title());
  EXPECT_EQ(copy.warnings[0].detail().as<WarningDetail::Simple>()->text,
            original.warnings[0].detail().as<WarningDetail::Simple>()->text);
  expectSameLocationAndTime(copy.warnings[0], original.warnings[0]);

  ASSERT_EQ(copy.apiResponses.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& a = copy.apiResponses[i];
    const auto& b = original.apiResponses[i];
    EXPECT_EQ(a.id(), b.id());
    EXPECT_EQ(a.title(), b.title());
    EXPECT_EQ(a.apiJSON(), b.apiJSON());
    EXPECT_EQ(a.widgetType(), b.widgetType());
    EXPECT_EQ(a.actionKey(), b.actionKey());
    EXPECT_EQ(a.updatedAt(), b.updatedAt());
    expectSameLocationAndTime(a, b);
  }

  ASSERT_EQ(copy.errors.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(copy.errors[i].id(), original.errors[i].id());
    expectSameLocationAndTime(copy.errors[i], original.errors[i]);
    // An imported error is a new exception object, so the pointers cannot be compared; type name
    // and message can. The null error has no description, so both sides must agree on that before
    // either is dereferenced.
    const auto a = ombrix::hostkit::describeError(copy.errors[i].error());
    const auto b = ombrix::hostkit::describeError(original.errors[i].error());
    ASSERT_EQ(a.has_value(), b.has_value());
    if (a) {
      EXPECT_EQ(a->typeName, b->typeName);
      EXPECT_EQ(a->message, b->message);
    }
  }
  EXPECT_EQ(copy.dropped, original.dropped);
}

TEST(JSONLines, ExportOfAnImportIsTheSameText) {
  // Comparing whole texts also catches what a comparison by field would miss, such as a changed
  // order of lines or members.
  const std::string text = exported(richSnapshot());
  EXPECT_EQ(exported(imported(text)), text);
}

// Every time the clock holds is written and read back, its first and last instant included.
TEST(JSONLines, TimesAtTheEndsOfTheClockReadBack) {
  // The extremes leave no room for rounding or for an overflow while seconds and nanoseconds are
  // split and joined again; the epoch is the plain case between them.
  for (const ombrix::Date time : {ombrix::Date::min(), ombrix::Date::max(), ombrix::Date{}}) {
    SCOPED_TRACE(time.time_since_epoch().count());
    RecordingDTODataSourceLogger logger;
    logger.logAPIResponse("a-1", "Article", "{}", "card", "open", time, "r.cpp", 1, "fetch");
    const std::string text = exported(logger.snapshot());
    const LogSnapshot copy = imported(text);
    ASSERT_EQ(copy.apiResponses.size(), 1u);
    EXPECT_EQ(copy.apiResponses[0].updatedAt(), time);
  }
}

TEST(JSONLines, AnImportedErrorCarriesTypeNameAndMessage) {
  const LogSnapshot copy = imported(exported(richSnapshot()));
  try {
    // The runtime_error does not come back as its own type: the reader supplies an ImportedError
    // that carries the recorded type name. Index 0 is the runtime_error, 1 the CustomFailure and 2
    // the null error, in logging order.
    std::rethrow_exception(copy.errors.at(0).error());
  } catch (const ombrix::hostkit::ImportedError& error) {
    EXPECT_EQ(error.typeName(), "std::runtime_error");
    EXPECT_STREQ(error.what(), "disk \"full\"");
  }
  EXPECT_EQ(ombrix::hostkit::describeError(copy.errors.at(1).error())->typeName,
            "(anonymous namespace)::CustomFailure");
  EXPECT_FALSE(copy.errors.at(2).error());
}

TEST(JSONLines, WritesAHeaderThenEntriesInTheOrderTheyWereLogged) {
  RecordingDTODataSourceLogger logger;
  logger.logInfo("i", InfoDetail::simple("x"), "f", 1, "g");
  logger.logAPIResponse("r", "T", "{}", "w", "a", std::nullopt, "f", 2, "g");
  logger.logWarning("w", WarningDetail::simple("x"), "f", 3, "g");
  logger.logInfo("j", InfoDetail::simple("x"), "f", 4, "g");
  std::istringstream lines(exported(logger.snapshot()));
  std::vector<std::string> kinds;
  for (std::string line; std::getline(lines, line);) {
    // Cutting at the first comma works because the kind is the first member of an entry line:
    // {"kind":"info","id":... gives {"kind":"info".
    kinds.push_back(line.substr(0, line.find(',')));
  }
  // The two infos stay apart, so the export merges the kinds by time of logging and does not write
  // them in groups. Nothing was dropped, and no "dropped" line appears.
  EXPECT_EQ(kinds, (std::vector<std::string>{R"({"format":"ombrix-log")", R"({"kind":"info")",
                                             R"({"kind":"apiResponse")", R"({"kind":"warning")",
                                             R"({"kind":"info")"}));
}

TEST(JSONLines, TheExportAppliesItsRedaction) {
  RecordingDTODataSourceLogger logger;
  logger.logAPIResponse("r", "T", R"({"token":"secret"})", "w", "a", std::nullopt, "f", 2, "g");
  // The logger itself was given nothing to redact, so the secret can be removed by the export
  // alone.
  const std::string text = exported(logger.snapshot(), ombrix::hostkit::Redaction({"token"}));
  EXPECT_EQ(text.find("secret"), std::string::npos);
  EXPECT_NE(text.find("[REDACTED]"), std::string::npos);
}

TEST(JSONLines, SkipsEmptyLinesAndUnknownMembers) {
  // Blank lines stand before the header, between entries and as spaces only; "tool" and "extra"
  // are unknown members, and the last line has no line feed. The two "dropped" lines add up, so
  // errors become 1 + 1 = 2.
  const LogSnapshot snapshot = imported(
      "\n{\"format\":\"ombrix-log\",\"version\":1,\"tool\":\"x\"}\n\n"
      R"({"kind":"dropped","errors":1,"infos":2,"warnings":3,"apiResponses":4,"extra":[]})"
      "\n  \n"
      R"({"kind":"dropped","errors":1,"infos":0,"warnings":0,"apiResponses":0})");
  EXPECT_EQ(snapshot.dropped, (ombrix::hostkit::DroppedCounts{
                                  .errors = 2, .infos = 2, .warnings = 3, .apiResponses = 4}));
}

// Entries come one at a time in the order of the file, kinds interleaved; "dropped" lines are
// summed, not given.
TEST(JSONLines, ReadsOneEntryAtATimeInTheOrderOfTheFile) {
  const LogSnapshot original = richSnapshot();
  const std::string text = exported(original);
  std::vector<std::string> kindsInTheFile;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Neither the header nor "dropped" lines reach the callback, so they are left out of the
    // expected order.
    if (line.rfind(R"({"kind":"dropped")", 0) == 0 || line.rfind(R"({"format")", 0) == 0) continue;
    kindsInTheFile.push_back(line.substr(0, line.find(',')));
  }
  // Indexed by entry.index(), so the order has to match the alternatives of LogEntry: error, info,
  // warning, apiResponse. An index beyond the list makes at() throw instead of passing unnoticed.
  const std::vector<std::string> kindOf = {R"({"kind":"error")", R"({"kind":"info")",
                                           R"({"kind":"warning")", R"({"kind":"apiResponse")"};
  std::vector<std::string> kindsGiven;
  std::istringstream in(text);
  const auto dropped = ombrix::hostkit::forEachJSONLine(in, [&](ombrix::hostkit::LogEntry&& entry) {
    kindsGiven.push_back(kindOf.at(entry.index()));
  });
  EXPECT_EQ(kindsGiven, kindsInTheFile);
  EXPECT_EQ(dropped, original.dropped);
}

// text is a whole log, line the number, counted from 1, that the error has to name, and reason a
// part of its message.
struct BadInput {
  std::string name;
  std::string text;
  std::size_t line;
  std::string reason;
};

// Lets the test framework show a case by its name instead of the bytes of the struct.
void PrintTo(const BadInput& c, std::ostream* out) { *out << c.name; }

class JSONLinesBadInput : public ::testing::TestWithParam<BadInput> {};

const std::string header = "{\"format\":\"ombrix-log\",\"version\":1}\n";
// A complete valid line, so a case that changes one part of it fails for that part alone.
const std::string goodInfo =
    R"({"kind":"info","id":"0b6cfa5c-2f0e-4a1e-9a49-6b2b8b9a7d10","title":"t",)"
    R"("detail":{"case":"simple","text":"x"},"file":"f","line":1,"function":"g",)"
    R"("timestamp":"2026-12-24T03:12:45.120000000Z"})"
    "\n";

// Replaces the first occurrence only. from has to occur in goodInfo, otherwise find gives npos and
// replace throws std::out_of_range.
std::string infoWith(const std::string& from, const std::string& to) {
  std::string line = goodInfo;
  line.replace(line.find(from), from.size(), to);
  return line;
}

// Every reader of a log fails alike: the snapshot, the entries one at a time (after those
// before the bad line) and the report page of a file, which is then not written.
TEST_P(JSONLinesBadInput, ThrowsNamingTheLine) {
  const BadInput& c = GetParam();
  ombrix::testing::TemporaryDirectory directory;
  const std::filesystem::path log = directory.path() / "log.jsonl";
  const std::filesystem::path page = directory.path() / "report.html";
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // reader opens it. Binary mode keeps the bytes as they are given.
  std::ofstream(log, std::ios::binary) << c.text;
  std::size_t entriesGiven = 0;
  const std::vector<std::pair<std::string, std::function<void()>>> readers = {
      {"readJSONLines", [&] { (void)imported(c.text); }},
      {"forEachJSONLine",
       [&] {
         std::istringstream in(c.text);
         (void)ombrix::hostkit::forEachJSONLine(in, [&](auto&&) { ++entriesGiven; });
       }},
      {"writeLogReportFile", [&] { ombrix::hostkit::writeLogReportFile(log, page); }},
  };
  for (const auto& [name, read] : readers) {
    try {
      read();
      ADD_FAILURE() << name << ": no error";
    } catch (const LogFormatError& error) {
      EXPECT_EQ(error.lineNumber(), c.line) << name;
      const std::string what = error.what();
      EXPECT_EQ(what.rfind("log line " + std::to_string(c.line) + ": ", 0), 0u) << name << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << name << what;
    }
  }
  // The good lines before the bad one: every entry line after the header.
  EXPECT_EQ(entriesGiven, c.line > 2 ? c.line - 2 : 0);
  EXPECT_FALSE(std::filesystem::exists(page));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JSONLinesBadInput,
    ::testing::Values(
        BadInput{"Empty", "", 1, "header line is missing"},
        BadInput{"NoHeader", goodInfo, 1, "member \"format\" is missing"},
        BadInput{"OtherFormat", R"({"format":"csv","version":1})", 1, "not an ombrix-log file"},
        BadInput{"LaterVersion", R"({"format":"ombrix-log","version":3})", 1,
                 "version 3 is not supported"},
        BadInput{"NotJSON", header + goodInfo + "{\"kind\":", 3, "not JSON"},
        BadInput{"TruncatedLine", header + goodInfo.substr(0, 60), 2, "not JSON"},
        BadInput{"NotJSONAtAColumn", header + "{\"kind\":\"caf\xC3\xA9\" x}\n", 2,
                 "not JSON at column 16: syntax error"},
        BadInput{"NotAnObject", header + "[1,2]\n", 2, "not a JSON object"},
        BadInput{"UnknownKind", header + R"({"kind":"debug"})", 2, "unknown kind \"debug\""},
        BadInput{"MissingMember", header + infoWith(R"("title":"t",)", ""), 2,
                 "member \"title\" is missing"},
        BadInput{"WrongType", header + infoWith(R"("line":1)", R"("line":"1")"), 2,
                 "member \"line\" is not a signed 64-bit integer"},
        BadInput{"BadTime", header + infoWith("03:12:45.120000000Z", "03:12:45Z"), 2,
                 "member \"timestamp\" is not a time"},
        BadInput{"BadDate", header + infoWith("2026-12-24", "2026-02-30"), 2,
                 "member \"timestamp\" is not a time"},
        BadInput{
            "TimeAfterTheClock",
            header + infoWith("2026-12-24T03:12:45.120000000Z", "9999-12-31T23:59:59.999999999Z"),
            2,
            "member \"timestamp\" is a time outside the clock's range (1677-09-21 to 2262-04-11)"},
        BadInput{
            "TimeJustAfterTheClock",
            header + infoWith("2026-12-24T03:12:45.120000000Z", "2262-04-11T23:47:16.854775808Z"),
            2, "outside the clock's range"},
        BadInput{
            "TimeBeforeTheClock",
            header + infoWith("2026-12-24T03:12:45.120000000Z", "0000-01-01T00:00:00.000000000Z"),
            2, "outside the clock's range"},
        BadInput{
            "TimeJustBeforeTheClock",
            header + infoWith("2026-12-24T03:12:45.120000000Z", "1677-09-21T00:12:43.145224191Z"),
            2, "outside the clock's range"},
        BadInput{"MemberGivenTwice",
                 header + infoWith(R"("title":"t",)", R"("title":"t","title":"u",)"), 2,
                 "member \"title\" is given twice"},
        BadInput{"MemberGivenTwiceOnceEscaped",
                 header + infoWith(R"("title":"t",)", R"("title":"t","ti\u0074le":"u",)"), 2,
                 "member \"title\" is given twice"},
        BadInput{"MemberGivenTwiceInTheDetail",
                 header + infoWith(R"("text":"x")", R"("text":"x","text":"y")"), 2,
                 "member \"text\" is given twice"},
        BadInput{"HeaderMemberGivenTwice", R"({"format":"ombrix-log","version":1,"version":1})", 1,
                 "member \"version\" is given twice"},
        BadInput{"BadUUID", header + infoWith("0b6cfa5c-", "0b6cfa5x-"), 2,
                 "member \"id\" is not a UUID"},
        BadInput{"UnknownDetailCase", header + infoWith(R"("case":"simple")", R"("case":"rich")"),
                 2, "detail case \"rich\""},
        BadInput{"DiffInAWarning",
                 header + R"({"kind":"warning","id":"0b6cfa5c-2f0e-4a1e-9a49-6b2b8b9a7d10",)"
                          R"("title":"t","detail":{"case":"diff","oldJSON":"","newJSON":""},)"
                          R"("file":"f","line":1,"function":"g",)"
                          R"("timestamp":"2026-12-24T03:12:45.120000000Z"})",
                 2, "detail case \"diff\""},
        BadInput{
            "HalfNullError",
            header +
                R"({"kind":"error","id":"0b6cfa5c-2f0e-4a1e-9a49-6b2b8b9a7d10","errorType":null,"message":"m","file":"f","line":1,"function":"g","timestamp":"2026-12-24T03:12:45.120000000Z"})",
            2, "both be null"},
        BadInput{
            "NegativeDroppedCount",
            header + R"({"kind":"dropped","errors":-1,"infos":0,"warnings":0,"apiResponses":0})", 2,
            "member \"errors\" is not a count"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
