/*
 * Gives UserDefaultsErrc codes a std::error_category whose message texts come from a switch over
 * the enum.
 */
#include <string>

#include "ombrix/detail/named_error_category.hpp"
#include "ombrix/platform/user_defaults_error.hpp"

namespace ombrix {

namespace {

std::string userDefaultsMessage(int code) {
  switch (static_cast<UserDefaultsErrc>(code)) {
    case UserDefaultsErrc::valueNotStorable: return "value not storable";
    case UserDefaultsErrc::unreadableFile: return "unreadable file";
    case UserDefaultsErrc::corruptFile: return "corrupt file";
    case UserDefaultsErrc::unsupportedVersion: return "unsupported file version";
    case UserDefaultsErrc::writeFailed: return "write failed";
    case UserDefaultsErrc::invalidPath: return "invalid path";
    case UserDefaultsErrc::fileTooLarge: return "file too large";
  }
  // Reached by an integer that matches none of the cases above, which an int code permits.
  return "unknown UserDefaults error";
}

}  // namespace

const std::error_category& userDefaultsCategory() noexcept {
  // Built on the first call and shared by later ones; error categories compare by address, so
  // there has to be a single object.
  static const detail::NamedErrorCategory category("UserDefaults", userDefaultsMessage);
  return category;
}

}  // namespace ombrix
