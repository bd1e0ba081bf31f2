/*
 * Reads whole files, replaces them through a temporary file, and clears away temporary files left
 * by a process that died. Replacement writes and flushes a file beside the target before renaming
 * it over the target, so the target's name never leads to half-written data. Each step returns
 * early on an error, and the destructors of Descriptor and TemporaryFile then close and unlink
 * what was made. temporaryPattern() is shared by creation and cleanup, so both agree on the names.
 */
#include "file_replacement.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

namespace ombrix::detail {

namespace {

// Call it straight after the failing call. A returned error is built before local destructors run,
// so their close() or unlink() cannot change it.
std::error_code lastError() noexcept { return {errno, std::generic_category()}; }

// A bare "a.json" has no parent path, and an empty path could not be opened; "." is where such a
// file lives.
std::filesystem::path directoryOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : ".";
}

// ".<name>.ombrix-tmp-XXXXXX"; mkostemp() replaces the X's. Distinct enough that removing
// leftovers never touches a file of the user's.
constexpr std::size_t uniqueCharacters = 6;
std::string temporaryPattern(const std::filesystem::path& file) {
  std::string pattern(1, '.');
  pattern += file.filename().string();
  pattern += ".ombrix-tmp-";
  pattern.append(uniqueCharacters, 'X');
  return pattern;
}

// Closes a descriptor once; close() reports a deferred write error, so it is checked.
class Descriptor {
 public:
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const noexcept { return fd_; }
  [[nodiscard]] std::error_code close() noexcept {
    // Cleared first, so the destructor does not close the number again, even when close() fails;
    // by then it may belong to another file.
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0 ? std::error_code{} : lastError();
  }

 private:
  int fd_;
};

std::error_code writeAll(int fd, std::string_view contents) noexcept {
  while (!contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::error_code syncDirectory(const std::filesystem::path& directory) noexcept {
  const Descriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return lastError();
  return ::fsync(fd.get()) == 0 ? std::error_code{} : lastError();
}

// Removes the temporary file unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) noexcept : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!renamed_) ::unlink(path_.c_str());
  }
  [[nodiscard]] std::error_code renameTo(const std::filesystem::path& file) noexcept {
    if (::rename(path_.c_str(), file.c_str()) != 0) return lastError();
    renamed_ = true;
    return {};
  }

 private:
  std::string path_;
  bool renamed_ = false;
};

}  // namespace

std::error_code readWholeFile(const std::filesystem::path& file, std::string& contents) {
  // Non-blocking, so that a FIFO at the path is reported rather than waited on.
  const Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return lastError();
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return lastError();
  if (S_ISDIR(status.st_mode)) return std::make_error_code(std::errc::is_a_directory);
  if (!S_ISREG(status.st_mode)) return std::make_error_code(std::errc::invalid_argument);
  // Reached only for a regular file, so earlier failures leave the caller's string as it was; a
  // failed read can leave part of the file in it.
  contents.clear();
  std::array<char, 1 << 16> buffer{};
  for (;;) {
    const ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    if (count == 0) return {};
    contents.append(buffer.data(), static_cast<std::size_t>(count));
  }
}

std::error_code replaceWholeFile(const std::filesystem::path& file, std::string_view contents) {
  const std::filesystem::path directory = directoryOf(file);
  // rename() cannot move a file between file systems, so the temporary one is made in the target's
  // directory.
  std::string pattern = (directory / temporaryPattern(file)).string();
  Descriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (fd.get() < 0) return lastError();
  // mkostemp() has written the real name into `pattern`; the guard is made after the check, so
  // there is a file to unlink.
  TemporaryFile temporary(pattern);

  if (struct stat replaced {}; ::stat(file.c_str(), &replaced) == 0) {
    // Keeps the permission, set-ID and sticky bits and drops the file type.
    if (::fchmod(fd.get(), replaced.st_mode & 07777) != 0) return lastError();
  }
  if (auto error = writeAll(fd.get(), contents)) return error;
  // Must precede the rename: otherwise a crash could leave the target's name on data that never
  // reached the disk.
  if (::fsync(fd.get()) != 0) return lastError();
  if (auto error = fd.close()) return error;
  if (auto error = temporary.renameTo(file)) return error;
  return syncDirectory(directory);
}

void removeLeftoverTemporaryFiles(const std::filesystem::path& file) noexcept {
  try {
    const std::string pattern = temporaryPattern(file);
    const std::string_view prefix(pattern.data(), pattern.size() - uniqueCharacters);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directoryOf(file), error)) {
      // Only what mkstemp can have made: a regular file whose last characters are its letters
      // and digits.
      const std::string name = entry.path().filename().string();
      const bool madeByUs =
          name.size() == pattern.size() && name.starts_with(prefix) &&
          std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                      [](char c) {
                        // Setting bit 0x20 turns 'Q' into 'q', so one range covers both cases;
                        // digits are tested on the unchanged character.
                        const char lower = static_cast<char>(c | 0x20);
                        return (c >= '0' && c <= '9') || (lower >= 'a' && lower <= 'z');
                      }) &&
          entry.is_regular_file(error);
      if (madeByUs) std::filesystem::remove(entry.path(), error);
    }
  } catch (...) {  // NOLINT(bugprone-empty-catch): best effort
  }
}

}  // namespace ombrix::detail
