/*
 * Reads the defaults file whole and replaces it by renaming a finished temporary file over it,
 * with a lock file beside it to keep writers apart. The lock and temporary names derive from the
 * path given, so links must be resolved with finalTarget() first; then a DefaultsFileLock is held
 * while replaceWholeFile() runs. Reading takes no lock, as a rename shows either the old file or
 * the new one. Small owner classes close descriptors and remove the temporary file when an
 * exception leaves early.
 */
#include "file_replacement.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "ombrix/platform/user_defaults_error.hpp"
#include "platform/message_text.hpp"

namespace ombrix::detail {

namespace {

namespace fs = std::filesystem;

// Reads errno, so it must run before any other call that could change it.
std::error_code lastError() noexcept { return {errno, std::generic_category()}; }

[[noreturn]] void failStep(std::string_view step, const fs::path& path, std::error_code error) {
  throw UserDefaultsError(UserDefaultsErrc::writeFailed,
                          "UserDefaults: cannot " + std::string(step) + " " + pathForMessage(path) +
                              ": " + error.message(),
                          path, error);
}

fs::path directoryOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : ".";
}

// "dir/prefs" with lockSuffix gives "dir/.prefs.ombrix-lock". Staying in the same directory
// matters for the temporary file, since rename() cannot cross file systems.
fs::path besideFile(const fs::path& file, std::string_view suffix) {
  std::string name(1, '.');
  name += file.filename().native();
  name += suffix;
  return directoryOf(file) / name;
}

// ".<name>.ombrix-tmp-XXXXXX"; mkostemp() replaces the X's. Distinct enough that removing
// leftovers never touches a file of the user's.
constexpr std::size_t uniqueCharacters = 6;
constexpr std::string_view temporarySuffix = ".ombrix-tmp-XXXXXX";
constexpr std::string_view lockSuffix = ".ombrix-lock";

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
    // Cleared before the call, so the destructor does not close the same number again even if
    // close() fails; by then it may belong to another open file.
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0 ? std::error_code{} : lastError();
  }

 private:
  int fd_;
};

// write() may take less than it was given: after 4 of 10 bytes the loop goes on with the other 6.
// Empty contents succeed without a call.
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

// Removes the temporary file unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) noexcept : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!renamed_) ::unlink(path_.c_str());
  }
  [[nodiscard]] const std::string& path() const noexcept { return path_; }
  [[nodiscard]] std::error_code renameTo(const fs::path& file) noexcept {
    if (::rename(path_.c_str(), file.c_str()) != 0) return lastError();
    renamed_ = true;
    return {};
  }

 private:
  std::string path_;
  bool renamed_ = false;
};

[[noreturn]] void failRead(const fs::path& file, const std::string& reason, std::error_code error) {
  throw UserDefaultsError(UserDefaultsErrc::unreadableFile,
                          "UserDefaults: cannot read " + pathForMessage(file) + ": " + reason, file,
                          error);
}

[[noreturn]] void failTooLarge(const fs::path& file, std::size_t sizeLimit) {
  throw UserDefaultsError(UserDefaultsErrc::fileTooLarge,
                          "UserDefaults: " + pathForMessage(file) + " is larger than " +
                              std::to_string(sizeLimit) + " bytes, the limit of a defaults file",
                          file);
}

}  // namespace

std::optional<std::string> readWholeFile(const fs::path& file, std::size_t sizeLimit) {
  // Looked at before it is opened: opening a FIFO would wait for a writer, opening a device
  // may have effects of its own.
  struct stat status {};
  // stat() follows links, so a link whose target is missing also counts as no file.
  if (::stat(file.c_str(), &status) != 0) {
    if (errno == ENOENT) return std::nullopt;
    const auto error = lastError();
    failRead(file, error.message(), error);
  }
  if (S_ISDIR(status.st_mode)) {
    const auto error = std::make_error_code(std::errc::is_a_directory);
    failRead(file, error.message(), error);
  }
  if (!S_ISREG(status.st_mode)) failRead(file, "not a regular file", {});
  // The path may by now name something other than what stat() saw. O_NONBLOCK keeps the open from
  // waiting on a FIFO, and fstat() below examines what was really opened.
  const Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;  // removed in between
    const auto error = lastError();
    failRead(file, error.message(), error);
  }
  if (::fstat(fd.get(), &status) != 0) {
    const auto error = lastError();
    failRead(file, error.message(), error);
  }
  if (!S_ISREG(status.st_mode)) failRead(file, "not a regular file", {});
  // Refuses early, before any reading. The loop checks again because the file can grow meanwhile;
  // exactly sizeLimit bytes pass both checks.
  if (static_cast<std::uintmax_t>(status.st_size) > sizeLimit) failTooLarge(file, sizeLimit);
  std::string contents;
  contents.reserve(static_cast<std::size_t>(status.st_size));
  std::array<char, 1 << 16> buffer{};
  for (;;) {
    const ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      const auto error = lastError();
      failRead(file, error.message(), error);
    }
    if (count == 0) return contents;
    if (contents.size() + static_cast<std::size_t>(count) > sizeLimit)
      failTooLarge(file, sizeLimit);
    contents.append(buffer.data(), static_cast<std::size_t>(count));
  }
}

fs::path finalTarget(const fs::path& path) {
  constexpr int maxLinks = 40;  // as the kernel allows in one lookup
  fs::path current = path;
  // Up to 41 passes: a chain of 40 links is followed and the last pass finds its end, while 41
  // links or a loop lead to the error below.
  for (int link = 0; link <= maxLinks; ++link) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    std::array<char, 4096> buffer{};
    const ssize_t size = ::readlink(current.c_str(), buffer.data(), buffer.size());
    if (size < 0) failStep("follow the symbolic link", current, lastError());
    // readlink() cuts a long target without an error, so a full buffer may hold only part of it.
    if (static_cast<std::size_t>(size) == buffer.size()) {
      failStep("follow the symbolic link", current,
               std::make_error_code(std::errc::filename_too_long));
    }
    const fs::path target(std::string(buffer.data(), static_cast<std::size_t>(size)));
    // A relative target counts from the link's own directory: /a/link holding ../b/f leads to
    // /a/../b/f.
    current = target.is_absolute() ? target : directoryOf(current) / target;
  }
  failStep("follow the symbolic link", path,
           std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

DefaultsFileLock::DefaultsFileLock(const fs::path& file) : fd_(-1) {
  const fs::path lockFile = besideFile(file, lockSuffix);
  // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor, which would hold
  // the lock for as long as that copy stayed open.
  fd_ = ::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0) failStep("open the lock file", lockFile, lastError());
  // The lock belongs to the open file, not to the process, so a thread that already holds it and
  // constructs a second one for the same file waits forever.
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    // The error is saved before close() can change errno. Closing is done by hand because the
    // destructor does not run when this constructor throws.
    const auto error = lastError();
    ::close(fd_);
    failStep("lock", lockFile, error);
  }
}

std::optional<DefaultsFileLock> DefaultsFileLock::tryLockExisting(const fs::path& file) noexcept {
  try {
    const fs::path lockFile = besideFile(file, lockSuffix);
    // Without O_CREAT a missing lock file gives nullopt; LOCK_NB makes a lock held elsewhere do
    // the same at once.
    const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return std::nullopt;
    }
    return DefaultsFileLock(fd);
  } catch (...) {
    return std::nullopt;
  }
}

// Leaves -1 behind; otherwise destroying the source would close the descriptor and release the
// lock.
DefaultsFileLock::DefaultsFileLock(DefaultsFileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

DefaultsFileLock::~DefaultsFileLock() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

void replaceWholeFile(const fs::path& file, std::string_view contents, FlushCall flush) {
  const fs::path directory = directoryOf(file);
  std::string pattern = besideFile(file, temporarySuffix).native();
  Descriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (fd.get() < 0) failStep("create a temporary file in", directory, lastError());
  // Built only once mkostemp() has created the file and put its real name into `pattern`, so the
  // destructor cannot unlink a file made by someone else.
  TemporaryFile temporary(pattern);

  // The mask drops the file type: 0100644 & 07777 is 0644. This precedes the rename, so the file
  // never appears under its final name with other permissions. With nothing to replace,
  // mkostemp()'s 0600 stays.
  if (struct stat replaced{}; ::stat(file.c_str(), &replaced) == 0) {
    if (::fchmod(fd.get(), replaced.st_mode & 07777) != 0) {
      failStep("set the permissions of", temporary.path(), lastError());
    }
  }
  if (auto error = writeAll(fd.get(), contents)) failStep("write", temporary.path(), error);
  // Has to precede the rename, or a crash could leave the final name pointing to contents that
  // never reached the disk.
  if (flush(fd.get()) != 0) failStep("flush", temporary.path(), lastError());
  if (auto error = fd.close()) failStep("write", temporary.path(), error);
  if (auto error = temporary.renameTo(file)) failStep("rename a temporary file to", file, error);
  // The rename is a change to the directory and is durable only once that is flushed. A failure
  // here is thrown although the new contents are already in place.
  const Descriptor directoryFd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directoryFd.get() < 0 || flush(directoryFd.get()) != 0) {
    failStep("flush the directory", directory, lastError());
  }
}

void removeAbandonedTemporaryFiles(const fs::path& file) noexcept {
  try {
    // Held until the function returns, so no writer that takes the lock can create a temporary
    // file during the scan.
    const auto lock = DefaultsFileLock::tryLockExisting(file);
    if (!lock) return;
    const std::string pattern = besideFile(file, temporarySuffix).filename().native();
    // For "prefs" the pattern has 24 characters, and the prefix is the first 18,
    // ".prefs.ombrix-tmp-".
    const std::string_view prefix(pattern.data(), pattern.size() - uniqueCharacters);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directoryOf(file), error)) {
      // Only what mkostemp can have made: a regular file whose last characters are its
      // letters and digits.
      const std::string name = entry.path().filename().native();
      // is_regular_file() follows links, hence the separate test that the entry is not a link
      // itself.
      const bool madeByUs =
          name.size() == pattern.size() && name.starts_with(prefix) &&
          std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                      [](char c) {
                        // Setting this bit turns an ASCII capital into its small letter, 'Q'
                        // (0x51) into 'q' (0x71), so one range covers both.
                        const char lower = static_cast<char>(c | 0x20);
                        return (c >= '0' && c <= '9') || (lower >= 'a' && lower <= 'z');
                      }) &&
          entry.is_symlink(error) == false && entry.is_regular_file(error);
      if (madeByUs) fs::remove(entry.path(), error);
    }
  } catch (...) {  // NOLINT(bugprone-empty-catch): best effort
  }
}

}  // namespace ombrix::detail
