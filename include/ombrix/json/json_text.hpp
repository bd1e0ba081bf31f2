#pragma once
// JSON text of Boost.JSON values and of single strings, written as json::encode writes its own
// (layout, escapes, numbers), for code that puts JSON together by hand: log lines, reports,
// a redacted response.
//
//   std::string shown = ombrix::json::valueText(parsed, {.prettyPrinted = true});
//   ombrix::json::appendQuotedText(line, title, ombrix::json::InvalidUTF8::keep);
#include <string>
#include <string_view>

#include <boost/json/fwd.hpp>

#include "ombrix/export.hpp"
#include "ombrix/json/encoding_options.hpp"

namespace ombrix::json {

// What a writer does with a byte that starts no well-formed UTF-8 sequence.
enum class InvalidUTF8 {
  fail,  // EncoderErrc::invalidText, as json::encode fails
  keep,  // written as it is: text for logs, which shows what was received byte for byte
};

// `value` as json::encode lays out a value (options as it takes them): pretty text one member
// or element per line, two spaces per level, "key" : value; sorted keys in ascending byte order
// at every level, members with equal keys in their order; doubles as writeNumberText writes
// them. Fails with EncoderError where json::encode fails: a non-finite double, nesting deeper
// than maxEncodingDepth, text that is not UTF-8. `out` is then as it was.
OMBRIX_API void appendValueText(std::string& out, const boost::json::value& value,
                                EncodingOptions options = {});
[[nodiscard]] OMBRIX_API std::string valueText(const boost::json::value& value,
                                               EncodingOptions options = {});

// `text` quoted and escaped as the encoder escapes strings (control characters, '"', '\\' and
// '/'). With InvalidUTF8::fail, text that is not UTF-8 fails with EncoderError and `out` is as
// it was.
OMBRIX_API void appendQuotedText(std::string& out, std::string_view text,
                                 InvalidUTF8 invalid = InvalidUTF8::fail);

}  // namespace ombrix::json
