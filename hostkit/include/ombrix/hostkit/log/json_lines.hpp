#pragma once
// Log exports as JSON Lines: one JSON object per line, UTF-8, lines ended by '\n'.
//
// Format "ombrix-log", version 2 (docs/log-format.md shows examples):
//
//   {"format":"ombrix-log","version":2}                         first line, always
//   {"kind":"info","id":U,"title":S,"detail":D,"file":S,"line":I,"function":S,"timestamp":T}
//   {"kind":"warning", the same members as "info"}
//   {"kind":"error","id":U,"errorType":S|null,"message":S|null,"file":S,"line":I,
//    "function":S,"timestamp":T}
//   {"kind":"apiResponse","id":S,"title":S,"apiJSON":S,"widgetType":S,"actionKey":S,"file":S,
//    "line":I,"function":S,"timestamp":T,"updatedAt":T|null}
//   {"kind":"exchange","id":U,"method":S,"url":S,"status":I|null,"durationMicroseconds":I,
//    "requestBytes":N,"responseBytes":N,"attempt":I,"cause":S|null,"file":S,"line":I,
//    "function":S,"timestamp":T}
//   {"kind":"dropped","errors":N,"infos":N,"warnings":N,"apiResponses":N}
//
//   U  a UUID as canonical lower-case text        S  a JSON string
//   I  a signed 64-bit integer                    N  an unsigned 64-bit integer
//   T  UTC time as "YYYY-MM-DDTHH:MM:SS.nnnnnnnnnZ" (nanoseconds, always nine digits)
//   D  {"case":"simple","text":S} or {"case":"diff","oldJSON":S,"newJSON":S}
//
// Members appear in the order shown; readers accept any order, ignore members they do not know
// and reject a member given twice in one object. An "exchange" line is an info entry that the
// HTTP client logged (http_exchange.hpp), its exchange written as members; it is read back as
// that info entry. "apiJSON" is the response's JSON text as a string, exactly as logged. An
// error with a null exception pointer has null "errorType" and "message". Entry lines appear in
// the order they were logged; a "dropped" line, when present, counts entries the logger did not
// keep (several are summed). Texts are written byte for byte: a logged text that is not valid
// UTF-8 stays so in the file, and readJSONLines accepts it. A later version that stays readable
// by this reader keeps the number 2; readers reject any other version but 1 (2 without exchange
// lines).
#include <cstddef>
#include <functional>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>

#include "ombrix/export.hpp"
#include "ombrix/hostkit/log/log_snapshot.hpp"
#include "ombrix/hostkit/log/redaction.hpp"

namespace ombrix::hostkit {

inline constexpr int logFormatVersion = 2;

// what(): "log line 3: <reason>".
class OMBRIX_HOSTKIT_API LogFormatError : public std::runtime_error {
 public:
  LogFormatError(std::size_t lineNumber, const std::string& reason);
  [[nodiscard]] std::size_t lineNumber() const noexcept { return lineNumber_; }

 private:
  std::size_t lineNumber_;
};

// Writes the header, every entry of `snapshot` in the order they were logged (by timestamp,
// kinds merged) and a "dropped" line when anything was dropped. `redaction` is applied to each
// apiJSON on the way out. Stream errors are the stream's: check `out` afterwards.
OMBRIX_HOSTKIT_API void writeJSONLines(std::ostream& out, const LogSnapshot& snapshot,
                                       const Redaction& redaction = {});

// Reads `in` one line at a time and gives `onEntry` each entry in the order of the file; an
// error entry becomes an ImportedError. Memory holds one line and its entry, whatever the
// length of the log. Returns the counts of every "dropped" line, summed. Empty lines are
// skipped. Bad input (a time outside what Date holds among it) throws LogFormatError naming
// the line, after `onEntry` has had the entries before it; a stream that fails before its end
// throws too. What `onEntry` throws goes to the caller.
OMBRIX_HOSTKIT_API DroppedCounts forEachJSONLine(std::istream& in,
                                                 const std::function<void(LogEntry&&)>& onEntry);

// Rebuilds a snapshot: every entry of forEachJSONLine, each kind in its list.
[[nodiscard]] OMBRIX_HOSTKIT_API LogSnapshot readJSONLines(std::istream& in);

}  // namespace ombrix::hostkit
