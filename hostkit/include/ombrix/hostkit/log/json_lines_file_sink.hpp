#pragma once
// Appends every entry a logger publishes to a JSON Lines file (see json_lines.hpp), as it is
// logged.
//
//   ombrix::hostkit::JSONLinesFileSink sink(*logger, "sync-log.jsonl");
//
// Each value of the logger's list streams must hold only new entries, as the
// RecordingDTODataSourceLogger sends them; a logger that sends its whole history each time
// would have every entry written again.
//
// The file is opened for appending (created if missing); the header line is written when the
// file is empty. A log whose last line an earlier writer left cut short (a killed process) has
// that part line cut off first; a file that does not begin with the header is never cut.
// Lines are gathered in memory and written when more than bufferBytes are
// waiting, on flush() and on destruction.
//
// The file holds whole lines only. A failed write never reaches the logging caller: the file is
// cut back to the end of its last whole line, the entries whose lines reached it whole count
// as written and the rest of the batch as lost (failedWrites(), lostEntries()), so that
// writtenEntries() + lostEntries() is every entry published while the sink listened; a header
// not yet written stays pending for the next write; later lines are written as usual. A file
// removed or replaced at the path since the sink opened it (its directory deleted, say) is
// noticed before each write: that write fails and is counted, and flush() returns false.
//
// Rotation (rotateAtBytes): a batch that would take the file beyond that size starts a new one
// at a line boundary: "log.jsonl" becomes "log.jsonl.1", "log.jsonl.1" becomes "log.jsonl.2" and
// so on up to keptFiles earlier files (the oldest beyond is replaced), and a fresh "log.jsonl"
// begins with its own header, so every file is a whole log on its own. A line longer than the
// size goes alone into a fresh file. One sink per file: two sinks on one path would cut and
// rotate each other's lines.
//
// Thread-safe; the sink stops receiving when destroyed, and may outlive the logger.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/export.hpp"
#include "ombrix/hostkit/log/redaction.hpp"
#include "ombrix/logging/dto_data_source_logging.hpp"
#include "ombrix/streams/cancellable.hpp"

namespace ombrix::hostkit {

struct JSONLinesFileSinkOptions {
  std::size_t bufferBytes = std::size_t{64} << 10;
  // Applied to apiJSON before it is written (for loggers that do not redact themselves).
  std::vector<std::string> redactedMembers{};
  // A new file is started before the file would grow beyond this many bytes; 0: never.
  std::uint64_t rotateAtBytes = 0;
  // How many earlier files rotation keeps ("<path>.1" the newest); 0 keeps none.
  std::size_t keptFiles = 1;
};

class OMBRIX_HOSTKIT_API JSONLinesFileSink {
 public:
  // Throws std::system_error naming the path when the file cannot be opened.
  JSONLinesFileSink(const DTODataSourceLogging& logger, const std::filesystem::path& path,
                    JSONLinesFileSinkOptions options = {});
  JSONLinesFileSink(const JSONLinesFileSink&) = delete;
  JSONLinesFileSink& operator=(const JSONLinesFileSink&) = delete;
  ~JSONLinesFileSink();

  // Writes what is waiting; returns false when that write failed (and was counted), or when
  // nothing was waiting but the file is no longer at the path.
  bool flush() noexcept;

  [[nodiscard]] std::uint64_t writtenEntries() const noexcept;
  [[nodiscard]] std::uint64_t failedWrites() const noexcept;
  [[nodiscard]] std::uint64_t lostEntries() const noexcept;

 private:
  struct State;
  std::shared_ptr<State> state_;  // shared with the subscriptions' handlers
  std::vector<Cancellable> subscriptions_;
};

}  // namespace ombrix::hostkit
