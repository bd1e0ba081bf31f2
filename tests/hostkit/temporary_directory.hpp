/*
 * Creates a uniquely named directory under the system's temporary path and deletes it when the
 * object goes.
 */
#pragma once
// A fresh directory for one test, removed with everything in it afterwards.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace ombrix::hostkit::testing {

class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    // mkdtemp replaces the six X in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "ombrix-hostkit-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = pattern;
  }
  // A copy would delete the same directory a second time.
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory() {
    // Keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace ombrix::hostkit::testing
