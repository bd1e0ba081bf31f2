#pragma once
// How an encoding fails inside the library (see CodingFailure); encode, toValue and
// logAPIResponse are the entry points that turn it into EncoderError or discard it.
#include <string>
#include <string_view>

#include "ombrix/export.hpp"
#include "ombrix/json/detail/coding_path_error.hpp"
#include "ombrix/json/encoder_error.hpp"

namespace ombrix::json::detail {

using EncodingFailure = CodingFailure<EncoderErrc, EncoderError>;

[[noreturn]] OMBRIX_API void raiseEncodingFailure(EncoderErrc code, std::string reason);
[[noreturn]] OMBRIX_API void raiseNonFiniteNumber(double value);
[[noreturn]] OMBRIX_API void raiseInvalidText(std::size_t offset);

// Runs `encodeAll` and rethrows an EncodingFailure as the EncoderError it stands for.
template <class EncodeAll>
decltype(auto) reportingEncoderErrors(EncodeAll&& encodeAll) {
  try {
    return encodeAll();
  } catch (EncodingFailure& failure) {
    throw std::move(failure).toError();
  }
}

}  // namespace ombrix::json::detail
