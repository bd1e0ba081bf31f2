/*
 * Appends log entries as lines to a file, collecting them in a buffer. The subscribed handlers and
 * the sink share one State, which owns the descriptor, the buffer and the counters. Handlers add
 * lines under its mutex, and the buffer goes out when it outgrows its limit, on flush or on
 * destruction.
 */
#include "ombrix/hostkit/json_lines_file_sink.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>

#include "entry_subscriptions.hpp"
#include "log_lines.hpp"

namespace ombrix::hostkit {

struct JSONLinesFileSink::State {
  State(int descriptor, JSONLinesFileSinkOptions sinkOptions)
      : fd(descriptor),
        bufferBytes(sinkOptions.bufferBytes),
        redaction(std::move(sinkOptions.redactedMembers)) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() { ::close(fd); }

  // Appends one entry's line; writes when the buffer is full. Never throws.
  void add(const auto& entry) noexcept {
    const std::lock_guard lock(mutex);
    const std::size_t before = buffer.size();
    try {
      // Only API responses are written with the redaction; the other kinds have an overload
      // without it.
      if constexpr (std::is_same_v<std::decay_t<decltype(entry)>, DTODataSourceLoggedAPIResponse>) {
        detail::appendEntryLine(buffer, entry, redaction);
      } else {
        detail::appendEntryLine(buffer, entry);
      }
    } catch (...) {  // memory exhausted: this entry is lost, the others are whole
      // Removes the partly appended line; shrinking a string does not allocate, so this cannot
      // throw again.
      buffer.resize(before);
      lostEntries.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    ++waitingEntries;
    // Calls writeWaiting and not flush, which would lock the same mutex again. With a limit of
    // 100, 100 bytes still wait and 101 are written.
    if (buffer.size() > bufferBytes) writeWaiting();
  }

  // Writes the buffer out; the caller holds `mutex`.
  bool writeWaiting() noexcept {
    std::size_t written = 0;
    bool failed = false;
    while (written < buffer.size()) {
      const ssize_t result = ::write(fd, buffer.data() + written, buffer.size() - written);
      if (result < 0 && errno == EINTR) continue;
      // A result of 0 counts as a failure too, or the loop might never end.
      if (result <= 0) {
        failed = true;
        break;
      }
      written += static_cast<std::size_t>(result);
    }
    if (failed) {
      failedWrites.fetch_add(1, std::memory_order_relaxed);
      lostEntries.fetch_add(waitingEntries, std::memory_order_relaxed);
    } else {
      writtenEntries.fetch_add(waitingEntries, std::memory_order_relaxed);
    }
    // The buffer is emptied after a failure as well: nothing is retried, and the whole batch has
    // been counted as lost.
    buffer.clear();
    waitingEntries = 0;
    return !failed;
  }

  const int fd;
  const std::size_t bufferBytes;
  const Redaction redaction;
  std::mutex mutex;  // guards buffer and waitingEntries
  std::string buffer;
  std::uint64_t waitingEntries = 0;
  // Atomic so that the accessors can read them without taking the mutex.
  std::atomic<std::uint64_t> writtenEntries{0};
  std::atomic<std::uint64_t> failedWrites{0};
  std::atomic<std::uint64_t> lostEntries{0};
};

JSONLinesFileSink::JSONLinesFileSink(const DTODataSourceLogging& logger,
                                     const std::filesystem::path& path,
                                     JSONLinesFileSinkOptions options) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(),
                            "cannot open the log file " + path.string());
  }
  struct stat status {};
  // If fstat fails the file counts as not empty, so no header is added.
  const bool empty = ::fstat(fd, &status) == 0 && status.st_size == 0;
  // Until the State exists nothing else would close fd if this throws.
  try {
    state_ = std::make_shared<State>(fd, std::move(options));  // owns fd from here on
  } catch (...) {
    ::close(fd);
    throw;
  }
  // Done before subscribing, while no handler can touch the buffer, so no lock is needed. The
  // header is not counted as an entry.
  if (empty) detail::appendHeaderLine(state_->buffer);

  subscriptions_ = detail::subscribeToEntries(
      logger, [state = state_](const auto& entry) { state->add(entry); });
}

JSONLinesFileSink::~JSONLinesFileSink() {
  // Must come before the flush, or a late entry could be left in the buffer.
  subscriptions_.clear();  // waits for handlers running on other threads
  flush();
}

bool JSONLinesFileSink::flush() noexcept {
  const std::lock_guard lock(state_->mutex);
  return state_->writeWaiting();
}

std::uint64_t JSONLinesFileSink::writtenEntries() const noexcept {
  return state_->writtenEntries.load(std::memory_order_relaxed);
}
std::uint64_t JSONLinesFileSink::failedWrites() const noexcept {
  return state_->failedWrites.load(std::memory_order_relaxed);
}
std::uint64_t JSONLinesFileSink::lostEntries() const noexcept {
  return state_->lostEntries.load(std::memory_order_relaxed);
}

}  // namespace ombrix::hostkit
