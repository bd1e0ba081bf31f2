#pragma once
// The defaults file on disk (POSIX): whole-file reads, crash-safe replacement under an
// advisory lock shared by every process, symbolic links followed to the file they name.
//
// Beside the file ("<dir>/<name>") live its lock file "<dir>/.<name>.ombrix-lock", which is
// never removed (removing it would let two writers lock two different files), and while a
// write is under way its temporary file "<dir>/.<name>.ombrix-tmp-XXXXXX". A writer creates
// temporary files only while it holds the lock (flock(2), released by the system when the
// writer dies), so a temporary file found while holding the lock is provably abandoned.
//
// Every function throws UserDefaultsError naming the step, the path and the system's error.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

namespace ombrix::detail {

// The whole regular file, or nullopt when nothing is at the path. Throws UserDefaultsError:
// unreadableFile (also "not a regular file" for a FIFO, socket or device, which is never
// opened for reading), fileTooLarge beyond `sizeLimit` bytes.
[[nodiscard]] std::optional<std::string> readWholeFile(const std::filesystem::path& file,
                                                       std::size_t sizeLimit);

// The file `path` finally names: `path` itself, or where the symbolic links at its last
// component lead (which may not exist yet). Throws UserDefaultsError (writeFailed) on a loop
// or an unreadable link.
[[nodiscard]] std::filesystem::path finalTarget(const std::filesystem::path& path);

// Holds the lock of the defaults file `file` (a final target) for its lifetime.
class DefaultsFileLock {
 public:
  // Waits for the lock, creating the lock file if needed. Throws UserDefaultsError (writeFailed).
  explicit DefaultsFileLock(const std::filesystem::path& file);
  DefaultsFileLock(const DefaultsFileLock&) = delete;
  DefaultsFileLock& operator=(const DefaultsFileLock&) = delete;
  ~DefaultsFileLock();

  // The lock if the lock file exists and no one holds it, else nullopt. Never throws.
  [[nodiscard]] static std::optional<DefaultsFileLock> tryLockExisting(
      const std::filesystem::path& file) noexcept;

  DefaultsFileLock(DefaultsFileLock&& other) noexcept;
  DefaultsFileLock& operator=(DefaultsFileLock&&) = delete;

 private:
  explicit DefaultsFileLock(int fd) noexcept : fd_(fd) {}
  int fd_;
};

// Replaces `file` (a final target, whose lock the caller holds) with `contents` so that a
// crash at any moment leaves either the old or the new contents: writes a temporary file in
// the same directory, flushes it to disk, renames it over `file` and flushes the directory. A
// replaced file's permissions are kept (a new file is private to its owner). On failure
// `file` is untouched (unless only the last flush failed) and the temporary file is removed.
// Throws UserDefaultsError (writeFailed). `flush` is fsync(2); a test passes its own to see
// each flush and what is on disk at that moment.
using FlushCall = int (*)(int fd);
void replaceWholeFile(const std::filesystem::path& file, std::string_view contents,
                      FlushCall flush = ::fsync);

// Removes the temporary files of `file` (a final target) that writers which died before their
// rename left behind, if the lock is free; while another process holds it nothing is removed
// (its temporary file is live). Best effort: errors are ignored.
void removeAbandonedTemporaryFiles(const std::filesystem::path& file) noexcept;

}  // namespace ombrix::detail
