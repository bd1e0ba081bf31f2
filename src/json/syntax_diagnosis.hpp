#pragma once
// Why a text stops being JSON at the place where the tokenizer rejected it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/json/parse.hpp"

namespace ombrix::json::detail {

struct SyntaxDiagnosis {
  ParseErrc code;
  std::string reason;  // "expected ',' or ']', found 'x'", "invalid UTF-8 in a string (byte 0xFF)"
  std::size_t offset = 0;  // of the byte that cannot continue the text
};

// Reads text[0, offset) (the beginning of some JSON text, as the tokenizer found it) to learn
// what the grammar allows at `offset`, and describes what stands there instead. Nothing when
// the text before `offset` is no such beginning or the byte at `offset` is allowed: the caller
// then falls back to the tokenizer's own words.
[[nodiscard]] std::optional<SyntaxDiagnosis> diagnoseSyntaxError(std::string_view text,
                                                                 std::size_t offset);

// How a message shows what stands at text[offset]: 'x' for a printable character, U+000A for a
// control character, "byte 0xFF" for a byte that starts no UTF-8 sequence, "the end of the
// input" at the end.
[[nodiscard]] std::string describeFound(std::string_view text, std::size_t offset);

}  // namespace ombrix::json::detail
