#pragma once
// The library's own error when a record's JSON is not an object: a std::system_error of
// category "CodableHelper", code 1, message "Failed to convert JSON to dictionary".
#include <system_error>
#include <type_traits>

#include "ombrix/export.hpp"

namespace ombrix {

enum class CodableHelperErrc { failedToConvertJSONToDictionary = 1 };

[[nodiscard]] OMBRIX_API const std::error_category& codableHelperCategory() noexcept;

[[nodiscard]] inline std::error_code make_error_code(CodableHelperErrc code) noexcept {
  return {static_cast<int>(code), codableHelperCategory()};
}

}  // namespace ombrix

template <>
struct std::is_error_code_enum<ombrix::CodableHelperErrc> : std::true_type {};
