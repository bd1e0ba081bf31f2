#pragma once
// Appends every entry a logger publishes to a JSON Lines file (see json_lines.hpp), as it is
// logged.
//
//   ombrix::hostkit::JSONLinesFileSink sink(*logger, "sync-log.jsonl");
//
// The file is opened for appending (created if missing); the header line is written when the
// file is empty. Lines are gathered in memory and written when more than bufferBytes are
// waiting, on flush() and on destruction. A failed write never reaches the logging caller: the
// lines it carried are lost and counted (failedWrites(), lostEntries()); later lines are
// written as usual. Thread-safe; the sink stops receiving when destroyed, and may outlive the
// logger.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/hostkit/redaction.hpp"
#include "ombrix/logging/dto_data_source_logging.hpp"
#include "ombrix/streams/cancellable.hpp"

namespace ombrix::hostkit {

struct JSONLinesFileSinkOptions {
  std::size_t bufferBytes = std::size_t{64} << 10;
  // Applied to apiJSON before it is written (for loggers that do not redact themselves).
  std::vector<std::string> redactedMembers{};
};

class JSONLinesFileSink {
 public:
  // Throws std::system_error naming the path when the file cannot be opened.
  JSONLinesFileSink(const DTODataSourceLogging& logger, const std::filesystem::path& path,
                    JSONLinesFileSinkOptions options = {});
  JSONLinesFileSink(const JSONLinesFileSink&) = delete;
  JSONLinesFileSink& operator=(const JSONLinesFileSink&) = delete;
  ~JSONLinesFileSink();

  // Writes what is waiting; returns false when that write failed (and was counted).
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
