/*
 * Provides the std::error_category for CodableHelper errors, built once on first use, with one
 * known code and a fallback text for the others.
 */
#include "ombrix/storage/codable_helper_error.hpp"

#include <string>

#include "ombrix/detail/named_error_category.hpp"

namespace ombrix {

const std::error_category& codableHelperCategory() noexcept {
  static const detail::NamedErrorCategory category("CodableHelper", [](int code) -> std::string {
    return code == 1 ? "Failed to convert JSON to dictionary" : "unknown CodableHelper error";
  });
  return category;
}

}  // namespace ombrix
