#pragma once
// Whole-file reads and crash-safe whole-file replacement (POSIX).
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace ombrix::detail {

// Reads the whole file into `contents`; std::errc::no_such_file_or_directory when it is missing.
[[nodiscard]] std::error_code readWholeFile(const std::filesystem::path& file, std::string& contents);

// Replaces `file` with `contents` so that a crash at any moment leaves either the old or the
// new contents: writes a temporary file in the same directory, flushes it to disk, renames it
// over `file` and flushes the directory. A replaced file's permissions are kept (a new file is
// private to its owner). On failure `file` is untouched (unless only the last flush failed)
// and the temporary file is removed.
[[nodiscard]] std::error_code replaceWholeFile(const std::filesystem::path& file,
                                               std::string_view contents);

// Removes the temporary files that replaceWholeFile() leaves behind when the process dies
// before its rename. Best effort: errors are ignored.
void removeLeftoverTemporaryFiles(const std::filesystem::path& file) noexcept;

}  // namespace ombrix::detail
