#pragma once
// The defaults store's error: a std::system_error of category "UserDefaults" whose what() is
// one sentence with a stable prefix ("UserDefaults: ").
//
//   valueNotStorable    "UserDefaults: cannot store ..."          set() stored nothing
//   unreadableFile      "UserDefaults: cannot read <file>: ..."   the file exists but reading failed
//   corruptFile         "UserDefaults: <file> is not a defaults file: ..."
//   unsupportedVersion  "UserDefaults: <file> has format version <n>; this library reads version 1"
#include <string>
#include <system_error>
#include <type_traits>

#include "ombrix/detail/system_error_with_message.hpp"

namespace ombrix {

enum class UserDefaultsErrc {
  valueNotStorable = 1,
  unreadableFile = 2,
  corruptFile = 3,
  unsupportedVersion = 4,
};

[[nodiscard]] const std::error_category& userDefaultsCategory() noexcept;

[[nodiscard]] inline std::error_code make_error_code(UserDefaultsErrc code) noexcept {
  return {static_cast<int>(code), userDefaultsCategory()};
}

class UserDefaultsError : public detail::SystemErrorWithMessage {
 public:
  UserDefaultsError(UserDefaultsErrc code, std::string message)
      : SystemErrorWithMessage(make_error_code(code), std::move(message)) {}
};

}  // namespace ombrix

template <>
struct std::is_error_code_enum<ombrix::UserDefaultsErrc> : std::true_type {};
