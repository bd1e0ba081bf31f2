#include "ombrix/hostkit/log/json_lines_file_sink.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <string_view>
#include <system_error>

#include "log/entry_subscriptions.hpp"
#include "log/log_lines.hpp"

namespace ombrix::hostkit {
namespace {

// Read access too, where the file allows it, to find a line an earlier writer left cut short.
int openForAppending(const std::filesystem::path& path) noexcept {
  constexpr int flags = O_APPEND | O_CREAT | O_CLOEXEC;
  const int fd = ::open(path.c_str(), O_RDWR | flags, 0644);
  return fd >= 0 || errno != EACCES ? fd : ::open(path.c_str(), O_WRONLY | flags, 0644);
}

// The end of the last whole line of a log file of `size` bytes that begins with `header`: less
// than `size` when a writer was stopped in the middle of a line. `size` for a file that cannot
// be read or is not such a log, which is never cut.
std::uint64_t endOfWholeLines(int fd, std::uint64_t size, std::string_view header) noexcept {
  char block[4096];
  if (size < header.size() ||
      ::pread(fd, block, header.size(), 0) != static_cast<ssize_t>(header.size()) ||
      std::string_view(block, header.size()) != header) {
    return size;
  }
  for (std::uint64_t end = size; end > 0;) {
    const std::uint64_t start = end > sizeof block ? end - sizeof block : 0;
    const auto length = static_cast<std::size_t>(end - start);
    if (::pread(fd, block, length, static_cast<off_t>(start)) != static_cast<ssize_t>(length)) {
      return size;
    }
    const std::size_t newline = std::string_view(block, length).rfind('\n');
    if (newline != std::string_view::npos) return start + newline + 1;
    end = start;
  }
  return size;  // unreachable: the header ends in a newline
}

// Writes `first` then `second`, resuming after short writes; returns how many bytes reached the
// file (fewer than both when a write failed).
std::size_t writeBoth(int fd, std::string_view first, std::string_view second) noexcept {
  const std::size_t total = first.size() + second.size();
  std::size_t done = 0;
  while (done < total) {
    iovec parts[2];
    int count = 0;
    if (done < first.size()) {
      parts[count++] = {const_cast<char*>(first.data() + done), first.size() - done};
      parts[count++] = {const_cast<char*>(second.data()), second.size()};
    } else {
      const std::size_t at = done - first.size();
      parts[count++] = {const_cast<char*>(second.data() + at), second.size() - at};
    }
    const ssize_t result = ::writev(fd, parts, count);
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) break;
    done += static_cast<std::size_t>(result);
  }
  return done;
}

// The length of the whole lines at the start of `text`.
std::size_t wholeLines(std::string_view text) noexcept {
  const std::size_t end = text.rfind('\n');
  return end == std::string_view::npos ? 0 : end + 1;
}

std::uint64_t lineCount(std::string_view text) noexcept {
  return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

struct JSONLinesFileSink::State {
  State(const std::filesystem::path& filePath, JSONLinesFileSinkOptions sinkOptions)
      : path(std::filesystem::absolute(filePath)),  // checked later whatever the current directory
        bufferBytes(sinkOptions.bufferBytes),
        rotateAtBytes(sinkOptions.rotateAtBytes),
        keptFiles(sinkOptions.keptFiles),
        redaction(std::move(sinkOptions.redactedMembers)) {
    detail::appendHeaderLine(header);
    fd = openForAppending(path);
    if (fd < 0 || !takeFile()) {
      const int error = errno;
      if (fd >= 0) ::close(fd);
      throw std::system_error(error, std::generic_category(),
                              "cannot open the log file " + path.string());
    }
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (fd >= 0) ::close(fd);
  }

  // Appends one entry's line; writes when the buffer is full. Never throws.
  void add(const auto& entry) noexcept {
    const std::lock_guard lock(mutex);
    const std::size_t before = buffer.size();
    try {
      if constexpr (std::is_same_v<std::decay_t<decltype(entry)>, DTODataSourceLoggedAPIResponse>) {
        detail::appendEntryLine(buffer, entry, redaction);
      } else {
        detail::appendEntryLine(buffer, entry);
      }
    } catch (...) {  // memory exhausted: this entry is lost, the others are whole
      buffer.resize(before);
      lostEntries.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    if (buffer.size() > bufferBytes) writeWaiting();
  }

  // Writes the buffer out, starting new files as rotation asks; the caller holds `mutex`.
  bool writeWaiting() noexcept {
    if (buffer.empty() && !headerPending) return fileInPlace();
    const std::string_view lines = buffer;
    std::size_t at = 0;
    bool failed = !fileInPlace() || !cutTornLine();
    while (!failed && (at < lines.size() || headerPending)) {
      std::size_t end = lines.size();
      if (rotateAtBytes != 0) {
        const std::uint64_t used = fileBytes + (headerPending ? header.size() : 0);
        const std::uint64_t room = rotateAtBytes > used ? rotateAtBytes - used : 0;
        end = at + wholeLines(lines.substr(
                       at, static_cast<std::size_t>(std::min<std::uint64_t>(room, lines.size()))));
        if (end == at && at < lines.size()) {
          if (fileBytes > header.size()) {  // the file holds entries: a new one takes the line
            failed = !rotate();
            continue;
          }
          end = at + wholeLines(lines.substr(at, lines.find('\n', at) + 1 - at));
        }
      }
      failed = !writeLines(lines.substr(at, end - at));
      at = end;
    }
    if (failed) {
      failedWrites.fetch_add(1, std::memory_order_relaxed);
      lostEntries.fetch_add(lineCount(lines.substr(at)), std::memory_order_relaxed);
    }
    buffer.clear();
    return !failed;
  }

  // Writes the pending header and `lines`; on a failure the file is cut back to its last whole
  // line and what is left of `lines` counts as not written. Returns false on a failure.
  bool writeLines(std::string_view lines) noexcept {
    const std::string_view head = headerPending ? std::string_view(header) : std::string_view();
    const std::size_t done = writeBoth(fd, head, lines);
    const bool whole = done == head.size() + lines.size();
    std::size_t kept = done;
    if (!whole) {
      kept = done < head.size() ? 0 : head.size() + wholeLines(lines.substr(0, done - head.size()));
      tornAt = fileBytes + kept;
      torn = kept != done;
      if (torn) cutTornLine();
    }
    const std::size_t keptLines = kept >= head.size() ? kept - head.size() : 0;
    if (kept >= head.size()) headerPending = false;
    writtenEntries.fetch_add(lineCount(lines.substr(0, keptLines)), std::memory_order_relaxed);
    if (!whole) {
      lostEntries.fetch_add(lineCount(lines.substr(keptLines)), std::memory_order_relaxed);
    }
    fileBytes += kept;
    return whole;
  }

  // Cuts a line a failed write left half written; true when the file ends on a whole line.
  bool cutTornLine() noexcept {
    if (torn && ::ftruncate(fd, static_cast<off_t>(tornAt)) == 0) torn = false;
    return !torn;
  }

  // Whether the path still names the file this sink writes.
  bool fileInPlace() const noexcept {
    struct stat atPath {};
    return fd >= 0 && ::stat(path.c_str(), &atPath) == 0 && atPath.st_dev == device &&
           atPath.st_ino == inode;
  }

  // Moves the file and the earlier ones up by one and opens a fresh file at the path.
  bool rotate() noexcept {
    try {
      const auto earlier = [&](std::size_t i) {
        return std::filesystem::path(path.string() + "." + std::to_string(i));
      };
      std::size_t present = 0;  // "<path>.1" to "<path>.<present>" are there
      std::error_code ec;
      while (present < keptFiles && std::filesystem::exists(earlier(present + 1), ec)) ++present;
      for (std::size_t i = std::min(present, keptFiles - 1); i >= 1; --i) {
        if (::rename(earlier(i).c_str(), earlier(i + 1).c_str()) != 0) return false;
      }
      const bool moved = keptFiles == 0 ? ::unlink(path.c_str()) == 0
                                        : ::rename(path.c_str(), earlier(1).c_str()) == 0;
      if (!moved) return false;
    } catch (...) {  // memory exhausted: this file goes on
      return false;
    }
    ::close(fd);
    fd = openForAppending(path);
    return fd >= 0 && takeFile();
  }

  // Takes the identity and size of the newly opened `fd`; a line an earlier writer left cut
  // short is cut off before anything is written after it.
  bool takeFile() noexcept {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return false;
    device = status.st_dev;
    inode = status.st_ino;
    fileBytes = static_cast<std::uint64_t>(status.st_size);
    headerPending = fileBytes == 0;
    tornAt = S_ISREG(status.st_mode) ? endOfWholeLines(fd, fileBytes, header) : fileBytes;
    torn = tornAt != fileBytes;
    fileBytes = tornAt;
    cutTornLine();
    return true;
  }

  const std::filesystem::path path;
  const std::size_t bufferBytes;
  const std::uint64_t rotateAtBytes;
  const std::size_t keptFiles;
  const Redaction redaction;
  std::string header;

  std::mutex mutex;  // guards the members below
  int fd = -1;
  dev_t device{};
  ino_t inode{};
  std::uint64_t fileBytes = 0;  // the size of the file as this sink left it
  bool headerPending = false;
  bool torn = false;  // the file ends in part of a line, to be cut at tornAt
  std::uint64_t tornAt = 0;
  std::string buffer;  // whole entry lines waiting to be written
  std::atomic<std::uint64_t> writtenEntries{0};
  std::atomic<std::uint64_t> failedWrites{0};
  std::atomic<std::uint64_t> lostEntries{0};
};

JSONLinesFileSink::JSONLinesFileSink(const DTODataSourceLogging& logger,
                                     const std::filesystem::path& path,
                                     JSONLinesFileSinkOptions options)
    : state_(std::make_shared<State>(path, std::move(options))) {
  subscriptions_ = detail::subscribeToEntries(
      logger, [state = state_](const auto& entry) { state->add(entry); });
}

JSONLinesFileSink::~JSONLinesFileSink() {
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
