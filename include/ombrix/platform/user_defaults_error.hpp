#pragma once
// The defaults store's error: a std::system_error of category "UserDefaults" whose what() is
// one sentence with a stable prefix ("UserDefaults: "), always valid UTF-8 (a byte of a key or
// path that is not is shown as \xHH).
//
//   valueNotStorable    "UserDefaults: cannot store ..."               set() stored nothing
//   unreadableFile      "UserDefaults: cannot read <file>: <reason>"   the path exists but reading
//                       failed ("not a regular file" for a FIFO, socket or device)
//   corruptFile         "UserDefaults: <file> is not a defaults file: <reason>"
//   unsupportedVersion  "UserDefaults: <file> has format version <n>; this library reads version 1"
//   writeFailed         "UserDefaults: cannot <step> <path>: <system message>"
//   invalidPath         "UserDefaults: cannot use the path \"<path>\": <reason>"
//   fileTooLarge        "UserDefaults: <file> is larger than ... bytes, the limit of a defaults file"
//
// path() is the file or directory the failing step acted on (empty for set()), systemError()
// the operating system's error where it gave one (its message() is the system's text).
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

#include "ombrix/detail/system_error_with_message.hpp"
#include "ombrix/export.hpp"

namespace ombrix {

enum class UserDefaultsErrc {
  valueNotStorable = 1,
  unreadableFile = 2,
  corruptFile = 3,
  unsupportedVersion = 4,
  writeFailed = 5,
  invalidPath = 6,
  fileTooLarge = 7,
};

[[nodiscard]] OMBRIX_API const std::error_category& userDefaultsCategory() noexcept;

[[nodiscard]] inline std::error_code make_error_code(UserDefaultsErrc code) noexcept {
  return {static_cast<int>(code), userDefaultsCategory()};
}

class OMBRIX_API UserDefaultsError : public detail::SystemErrorWithMessage {
 public:
  UserDefaultsError(UserDefaultsErrc code, std::string message)
      : SystemErrorWithMessage(make_error_code(code), std::move(message)) {}
  UserDefaultsError(UserDefaultsErrc code, std::string message, std::filesystem::path path,
                    std::error_code systemError = {})
      : SystemErrorWithMessage(make_error_code(code), std::move(message)),
        path_(std::make_shared<const std::filesystem::path>(std::move(path))),
        systemError_(systemError) {}

  [[nodiscard]] std::filesystem::path path() const {
    return path_ ? *path_ : std::filesystem::path();
  }
  [[nodiscard]] std::error_code systemError() const noexcept { return systemError_; }

 private:
  std::shared_ptr<const std::filesystem::path> path_;  // shared: copying must not throw
  std::error_code systemError_;
};

}  // namespace ombrix

template <>
struct std::is_error_code_enum<ombrix::UserDefaultsErrc> : std::true_type {};
