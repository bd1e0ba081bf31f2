#pragma once
// Scratch places on disk for tests and benchmarks, removed with everything in them afterwards.
// Plain C++ (no GoogleTest), so benchmark programs use them too.
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace ombrix::testing {

// A fresh, empty directory below `parent`, by default the system's temporary directory
// ($TMPDIR or /tmp).
class TemporaryDirectory {
 public:
  explicit TemporaryDirectory(
      const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    std::string pattern = (parent / "ombrix-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

  // The names of the directory's entries, in no particular order.
  [[nodiscard]] std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::filesystem::path path_;
};

// An empty file alone in its own temporary directory, so whatever is created beside it (an
// SQLite journal, say) goes with it.
class TemporaryFile {
 public:
  TemporaryFile() : path_((directory_.path() / "file").string()) {
    if (!std::ofstream(path_)) throw std::runtime_error("cannot create " + path_);
  }

  [[nodiscard]] const std::string& path() const noexcept { return path_; }

 private:
  TemporaryDirectory directory_;
  std::string path_;
};

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& file, const std::string& contents) {
  std::ofstream(file, std::ios::binary) << contents;
}

}  // namespace ombrix::testing
