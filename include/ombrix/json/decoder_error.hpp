#pragma once
// The decoder's error: JSON that does not fit the type it is decoded into, at a coding path.
//
//   catch (const ombrix::json::DecoderError& error) {
//     error.code();        // a DecoderErrc, category "JSONDecoder"
//     error.codingPath();  // "items[3].price"
//     error.what();        // "JSON decoding failed at items[3].price: expected a number, found
//     text"
//   }
#include <string>
#include <system_error>
#include <type_traits>

#include "ombrix/export.hpp"
#include "ombrix/json/detail/coding_path_error.hpp"

namespace ombrix::json {

enum class DecoderErrc {
  typeMismatch = 1,   // a JSON value of another kind than the member needs
  keyNotFound = 2,    // a non-optional member's key is missing
  valueNotFound = 3,  // a non-optional member is null
  dataCorrupted = 4,  // the right kind, but not a valid value (bad Base64, UUID, range...)
};

[[nodiscard]] OMBRIX_API const std::error_category& decoderCategory() noexcept;

[[nodiscard]] inline std::error_code make_error_code(DecoderErrc code) noexcept {
  return {static_cast<int>(code), decoderCategory()};
}

class OMBRIX_API DecoderError : public detail::CodingPathError {
 public:
  DecoderError(DecoderErrc code, std::string codingPath, std::string reason)
      : CodingPathError(make_error_code(code), "JSON decoding", std::move(codingPath),
                        std::move(reason)) {}
};

}  // namespace ombrix::json

template <>
struct std::is_error_code_enum<ombrix::json::DecoderErrc> : std::true_type {};
