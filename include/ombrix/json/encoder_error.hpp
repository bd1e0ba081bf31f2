#pragma once
// The encoder's error: a value that JSON cannot hold, at a coding path.
//
//   catch (const ombrix::json::EncoderError& error) {
//     error.code();        // EncoderErrc::invalidValue or ::invalidText, category "JSONEncoder"
//     error.codingPath();  // "items[3].price"
//     error.what();        // "JSON encoding failed at items[3].price: number is not finite (nan)"
//   }
#include <string>
#include <system_error>
#include <type_traits>

#include "ombrix/export.hpp"
#include "ombrix/json/detail/coding_path_error.hpp"

namespace ombrix::json {

enum class EncoderErrc {
  invalidValue = 1,  // a non-finite number, or a type's own encoding that gave up
  invalidText = 2,   // text (a value or a key) that is not valid UTF-8
};

[[nodiscard]] OMBRIX_API const std::error_category& encoderCategory() noexcept;

[[nodiscard]] inline std::error_code make_error_code(EncoderErrc code) noexcept {
  return {static_cast<int>(code), encoderCategory()};
}

class OMBRIX_API EncoderError : public detail::CodingPathError {
 public:
  EncoderError(EncoderErrc code, std::string codingPath, std::string reason)
      : CodingPathError(make_error_code(code), "JSON encoding", std::move(codingPath),
                        std::move(reason)) {}
};

}  // namespace ombrix::json

template <>
struct std::is_error_code_enum<ombrix::json::EncoderErrc> : std::true_type {};
