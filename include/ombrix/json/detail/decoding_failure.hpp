#pragma once
// How a decoding fails inside the library (see CodingFailure); decode is the entry point that
// turns it into DecoderError.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>
#include <boost/uuid/uuid.hpp>

#include "ombrix/export.hpp"
#include "ombrix/json/coding_strategies.hpp"
#include "ombrix/json/decoder_error.hpp"
#include "ombrix/json/detail/coding_path_error.hpp"
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix::json::detail {

using DecodingFailure = CodingFailure<DecoderErrc, DecoderError>;

[[noreturn]] OMBRIX_API void raiseDecodingFailure(DecoderErrc code, std::string reason);
// "expected <expected>, found <the JSON kind of found>"
[[noreturn]] OMBRIX_API void raiseTypeMismatch(std::string_view expected,
                                               const boost::json::value& found);

// The scalar readers (compiled in src/json/). Integers are range checked; a number with a
// fraction is not an integer, but 3.0 is.
[[nodiscard]] OMBRIX_API std::int64_t readSignedInteger(const boost::json::value& json,
                                                        std::int64_t min, std::int64_t max);
[[nodiscard]] OMBRIX_API std::uint64_t readUnsignedInteger(const boost::json::value& json,
                                                           std::uint64_t max);
[[nodiscard]] OMBRIX_API double readDouble(const boost::json::value& json);
[[nodiscard]] OMBRIX_API float readFloat(const boost::json::value& json);
[[nodiscard]] OMBRIX_API bool readBool(const boost::json::value& json);
[[nodiscard]] OMBRIX_API std::string readText(const boost::json::value& json);
[[nodiscard]] OMBRIX_API Date readDate(const boost::json::value& json, DateStrategy strategy);
[[nodiscard]] OMBRIX_API Data readData(const boost::json::value& json);
[[nodiscard]] OMBRIX_API boost::uuids::uuid readUUID(const boost::json::value& json);
OMBRIX_API void readNull(const boost::json::value& json);

}  // namespace ombrix::json::detail
