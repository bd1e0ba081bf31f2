#include <string>
#include <system_error>

#include "ombrix/platform/user_defaults_error.hpp"

namespace ombrix {

namespace {

class UserDefaultsCategory final : public std::error_category {
 public:
  [[nodiscard]] const char* name() const noexcept override { return "UserDefaults"; }
  [[nodiscard]] std::string message(int code) const override {
    switch (static_cast<UserDefaultsErrc>(code)) {
      case UserDefaultsErrc::valueNotStorable: return "value not storable";
      case UserDefaultsErrc::unreadableFile: return "unreadable file";
      case UserDefaultsErrc::corruptFile: return "corrupt file";
      case UserDefaultsErrc::unsupportedVersion: return "unsupported file version";
      case UserDefaultsErrc::writeFailed: return "write failed";
      case UserDefaultsErrc::invalidPath: return "invalid path";
      case UserDefaultsErrc::fileTooLarge: return "file too large";
    }
    return "unknown UserDefaults error";
  }
};

}  // namespace

const std::error_category& userDefaultsCategory() noexcept {
  static const UserDefaultsCategory category;
  return category;
}

}  // namespace ombrix
