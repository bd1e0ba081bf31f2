/*
 * Turns a log snapshot into JSON Lines text and reads such text back strictly. Writing puts the
 * header first, then the four lists merged by timestamp, then a line of dropped counts if there
 * are some. Reading parses one line at a time and wraps its object in a LineReader, whose typed
 * getters return a value or throw a LogFormatError with the line number. The first line that is
 * not blank must be the header; each later one becomes an entry for the callback or adds to the
 * dropped counts.
 */
#include "ombrix/hostkit/log/json_lines.hpp"

#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include <boost/json/parser.hpp>
#include <boost/uuid/string_generator.hpp>

#include "log/log_entries.hpp"
#include "log/log_lines.hpp"
#include "log/log_time.hpp"
#include "log/repeated_member.hpp"
#include "ombrix/hostkit/http_exchange.hpp"
#include "ombrix/hostkit/log/imported_error.hpp"
#include "ombrix/json/text_location.hpp"

namespace ombrix::hostkit {
namespace {

// The kinds of entry lines, each with its list in the snapshot, merged by timestamp.
void writeEntriesInOrder(std::string& out, const LogSnapshot& snapshot,
                         const Redaction& redaction) {
  // One cursor per list; each pass writes the entry with the earliest time among the heads, so
  // every list keeps its own order. Errors at 5 and 9 with an info at 5 come out as error 5, info
  // 5, error 9, since ties go to errors, then infos, warnings and responses.
  std::size_t e = 0, i = 0, w = 0, a = 0;
  const auto timeOr = [](const auto& list, std::size_t at) {
    // A finished list reports the latest possible time, so it cannot hold back the others.
    return at < list.size() ? list[at].timestamp() : Date::max();
  };
  while (e < snapshot.errors.size() || i < snapshot.infos.size() || w < snapshot.warnings.size() ||
         a < snapshot.apiResponses.size()) {
    const Date te = timeOr(snapshot.errors, e), ti = timeOr(snapshot.infos, i),
               tw = timeOr(snapshot.warnings, w), ta = timeOr(snapshot.apiResponses, a);
    const Date first = std::min({te, ti, tw, ta});
    // An entry may itself carry Date::max(), the mark of a finished list, so the index is checked
    // as well as the time. The last branch is therefore reached only when a response is left.
    if (e < snapshot.errors.size() && te == first) {
      detail::appendEntryLine(out, snapshot.errors[e++]);
    } else if (i < snapshot.infos.size() && ti == first) {
      detail::appendEntryLine(out, snapshot.infos[i++]);
    } else if (w < snapshot.warnings.size() && tw == first) {
      detail::appendEntryLine(out, snapshot.warnings[w++]);
    } else {
      detail::appendEntryLine(out, snapshot.apiResponses[a++], redaction);
    }
  }
}

// Reads the members of one line's object, naming the line in every error.
class LineReader {
 public:
  LineReader(std::size_t lineNumber, const boost::json::object& object)
      : lineNumber_(lineNumber), object_(object) {}

  // Being noreturn, it lets the getters end in a call to it without a return value.
  [[noreturn]] void fail(const std::string& reason) const {
    throw LogFormatError(lineNumber_, reason);
  }

  // A member that is null still counts as present: the optional getters accept null but not
  // absence.
  const boost::json::value& member(std::string_view name) const {
    const boost::json::value* value = object_.if_contains(name);
    if (value == nullptr) fail("member \"" + std::string(name) + "\" is missing");
    return *value;
  }

  std::string text(std::string_view name) const {
    const auto* text = member(name).if_string();
    if (text == nullptr) fail("member \"" + std::string(name) + "\" is not a string");
    return std::string(*text);
  }

  std::optional<std::string> optionalText(std::string_view name) const {
    if (member(name).is_null()) return std::nullopt;
    return text(name);
  }

  std::int64_t integer(std::string_view name) const {
    const auto& value = member(name);
    // The parser stores 1.0 as a double and numbers above the int64 range as uint64 or double, so
    // these are all refused here.
    if (const auto* number = value.if_int64()) return *number;
    fail("member \"" + std::string(name) + "\" is not a signed 64-bit integer");
  }

  std::uint64_t count(std::string_view name) const {
    const auto& value = member(name);
    // The parser uses uint64 only for numbers too large for int64; a small count such as 12
    // arrives as int64 and is taken by the second test.
    if (const auto* number = value.if_uint64()) return *number;
    if (const auto* number = value.if_int64(); number != nullptr && *number >= 0) {
      return static_cast<std::uint64_t>(*number);
    }
    fail("member \"" + std::string(name) + "\" is not a count");
  }

  Date time(std::string_view name) const {
    const std::string written = text(name);
    const auto parsed = detail::parseLogTime(written);
    // Tested before the missing time, so that a time the clock cannot hold gets its own message
    // with the range.
    if (parsed.outsideTheClock) {
      fail("member \"" + std::string(name) + "\" is a time outside the clock's range (" +
           detail::clockRange() + "): \"" + written + "\"");
    }
    if (!parsed.time) {
      fail("member \"" + std::string(name) + "\" is not a time: \"" + written + "\"");
    }
    return *parsed.time;
  }

  std::optional<Date> optionalTime(std::string_view name) const {
    if (member(name).is_null()) return std::nullopt;
    return time(name);
  }

  boost::uuids::uuid uuid(std::string_view name) const {
    const std::string written = text(name);
    try {
      // The generator also takes spellings without hyphens or in braces; the length of 36 keeps to
      // the hyphenated form. What it rejects by throwing falls through to fail(), which adds the
      // line number.
      if (written.size() == 36) return boost::uuids::string_generator()(written);
    } catch (const std::runtime_error&) {
    }
    fail("member \"" + std::string(name) + "\" is not a UUID: \"" + written + "\"");
  }

  template <class Detail>
  Detail detail() const {
    const auto* object = member("detail").if_object();
    if (object == nullptr) fail("member \"detail\" is not an object");
    // The nested object gets its own reader with the same line number, so errors inside the detail
    // still name the right line.
    const LineReader inner(lineNumber_, *object);
    const std::string caseName = inner.text("case");
    if (caseName == "simple") return Detail::simple(inner.text("text"));
    // Compiled only for detail types that have a diff case; for the others "diff" ends in the
    // failure below.
    if constexpr (requires { Detail::diff(std::string(), std::string()); }) {
      if (caseName == "diff") return Detail::diff(inner.text("oldJSON"), inner.text("newJSON"));
    }
    fail("detail case \"" + caseName + "\" is not known here");
  }

  template <class Message, class Detail>
  Message message() const {
    return Message(uuid("id"), text("title"), detail<Detail>(), text("file"), integer("line"),
                   text("function"), time("timestamp"));
  }

  DTODataSourceLoggedError error() const {
    const auto typeName = optionalText("errorType");
    const auto message = optionalText("message");
    // Both null stands for an entry without an error, and leaves the exception pointer empty. One
    // without the other has no meaning and is refused.
    if (typeName.has_value() != message.has_value()) {
      fail("\"errorType\" and \"message\" must both be null or both be strings");
    }
    std::exception_ptr error;
    if (typeName) error = std::make_exception_ptr(ImportedError(*typeName, *message));
    return DTODataSourceLoggedError(uuid("id"), std::move(error), text("file"), integer("line"),
                                    text("function"), time("timestamp"));
  }

  DTODataSourceLoggedAPIResponse apiResponse() const {
    return DTODataSourceLoggedAPIResponse(text("id"), text("title"), text("apiJSON"),
                                          text("widgetType"), text("actionKey"), text("file"),
                                          integer("line"), text("function"), time("timestamp"),
                                          optionalTime("updatedAt"));
  }

  // An exchange line is the HTTP client's info entry, its exchange as structured members.
  DTODataSourceLoggedInfo exchange() const {
    HttpExchange exchange;
    exchange.method = text("method");
    exchange.url = text("url");
    if (!member("status").is_null()) {
      const std::int64_t status = integer("status");
      if (status < 0 || status > 999) fail("member \"status\" is not an HTTP status");
      exchange.status = static_cast<int>(status);
    }
    exchange.duration = std::chrono::microseconds(integer("durationMicroseconds"));
    exchange.requestBytes = count("requestBytes");
    exchange.responseBytes = count("responseBytes");
    const std::int64_t attempt = integer("attempt");
    // Checked before narrowing to int: 4294967297 would otherwise typically turn into attempt 1.
    if (attempt < 1 || attempt > std::numeric_limits<int>::max()) {
      fail("member \"attempt\" is not an attempt number");
    }
    exchange.attempt = static_cast<int>(attempt);
    exchange.cause = optionalText("cause");
    // The members are folded back into the title and detail text of an ordinary info entry;
    // appendEntryLine does the reverse through httpExchangeOf.
    return DTODataSourceLoggedInfo(uuid("id"), std::string(httpExchangeTitle),
                                   InfoDetail::simple(httpExchangeDetail(exchange)), text("file"),
                                   integer("line"), text("function"), time("timestamp"));
  }

  void addDropped(DroppedCounts& dropped) const {
    const auto add = [&](std::uint64_t& total, std::string_view name) {
      const std::uint64_t more = count(name);
      // Compares with the room left instead of adding first, because an unsigned sum would wrap
      // unnoticed. Totals carry over between dropped lines: 3 and then 4 give 7.
      if (more > std::numeric_limits<std::uint64_t>::max() - total) fail("dropped count overflows");
      total += more;
    };
    add(dropped.errors, "errors");
    add(dropped.infos, "infos");
    add(dropped.warnings, "warnings");
    add(dropped.apiResponses, "apiResponses");
  }

 private:
  std::size_t lineNumber_;
  // A reference only: the parsed value must outlive the reader, as `value` does in
  // forEachJSONLine.
  const boost::json::object& object_;
};

void readHeader(const LineReader& line) {
  if (line.text("format") != "ombrix-log") line.fail("not an ombrix-log file");
  const std::int64_t version = line.integer("version");
  // Version 1 is version 2 without exchange lines: this reader reads both.
  if (version != 1 && version != logFormatVersion) {
    line.fail("format version " + std::to_string(version) +
              " is not supported (this reader knows 1 and " + std::to_string(logFormatVersion) +
              ")");
  }
}

// An entry line's entry; a "dropped" line adds to `dropped` and gives none.
std::optional<LogEntry> readEntry(const LineReader& line, DroppedCounts& dropped) {
  const std::string kind = line.text("kind");
  if (kind == "apiResponse") return line.apiResponse();
  if (kind == "warning") return line.message<DTODataSourceLoggedWarning, WarningDetail>();
  if (kind == "info") return line.message<DTODataSourceLoggedInfo, InfoDetail>();
  if (kind == "exchange") return line.exchange();
  if (kind == "error") return line.error();
  if (kind != "dropped") line.fail("unknown kind \"" + kind + "\"");
  line.addDropped(dropped);
  return std::nullopt;
}

}  // namespace

LogFormatError::LogFormatError(std::size_t lineNumber, const std::string& reason)
    : std::runtime_error("log line " + std::to_string(lineNumber) + ": " + reason),
      lineNumber_(lineNumber) {}

void writeJSONLines(std::ostream& out, const LogSnapshot& snapshot, const Redaction& redaction) {
  std::string text;
  detail::appendHeaderLine(text);
  writeEntriesInOrder(text, snapshot, redaction);
  // Left out when nothing was dropped; a reader then returns zero counts.
  if (snapshot.dropped.total() != 0) detail::appendDroppedLine(text, snapshot.dropped);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

DroppedCounts forEachJSONLine(std::istream& in, const std::function<void(LogEntry&&)>& onEntry) {
  boost::json::parse_options options;
  // The writer keeps invalid UTF-8 as it is, so a strict parser would refuse lines this kit wrote.
  options.allow_invalid_utf8 = true;  // texts are written byte for byte
  boost::json::parser parser({}, options);
  DroppedCounts dropped;
  bool sawHeader = false;
  std::size_t lineNumber = 0;
  std::string text;
  while (std::getline(in, text)) {
    ++lineNumber;
    // Blank lines are skipped but counted, so that error messages match the line numbers an editor
    // shows.
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    parser.reset();
    boost::system::error_code error;
    // Fails on an incomplete value and on extra text after a whole one, so a line holds exactly
    // one JSON value.
    const std::size_t read = parser.write(text, error);
    if (error) {
      throw LogFormatError(lineNumber, "not JSON at column " +
                                           std::to_string(json::locate(text, read).column) + ": " +
                                           error.message());
    }
    // The parsed object would silently keep just one of two equal names, so the check needs the
    // raw text.
    if (const auto name = detail::firstRepeatedMember(text)) {
      throw LogFormatError(lineNumber, "member \"" + *name + "\" is given twice");
    }
    const boost::json::value value = parser.release();
    const auto* object = value.if_object();
    if (object == nullptr) throw LogFormatError(lineNumber, "not a JSON object");
    const LineReader line(lineNumber, *object);
    if (!sawHeader) {
      readHeader(line);
      sawHeader = true;
    } else if (auto entry = readEntry(line, dropped)) {
      onEntry(std::move(*entry));
    }
  }
  // getline ends the loop both at the end of input and on a read error; without this test a failed
  // read would pass for a complete log.
  if (in.bad()) throw LogFormatError(lineNumber + 1, "the stream failed while reading");
  if (!sawHeader) throw LogFormatError(1, "empty input: the header line is missing");
  return dropped;
}

LogSnapshot readJSONLines(std::istream& in) {
  LogSnapshot snapshot;
  // A format error leaves by exception, so the caller gets no partly filled snapshot.
  snapshot.dropped = forEachJSONLine(
      in, [&](LogEntry&& entry) { detail::appendToSnapshot(snapshot, std::move(entry)); });
  return snapshot;
}

}  // namespace ombrix::hostkit
