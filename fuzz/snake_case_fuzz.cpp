// camelCaseToSnakeCase against its definition: the pattern "([a-z0-9])([A-Z])" replaced by
// "$1_$2" with std::regex, then lower-casing; text that is not UTF-8 has no snake case.
// With -O1 and sanitizers, g++ 12 warns falsely about an uninitialised std::function inside
// libstdc++'s <regex>; the warning concerns the library, not this file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include "ombrix/storage/snake_case.hpp"

namespace {

// Decodes code point by code point: a different formulation from the library's check.
bool isUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    char32_t codePoint = lead;
    if (lead >= 0xF8) {
      return false;
    } else if (lead >= 0xF0) {
      length = 4;
      codePoint = lead & 0x07U;
    } else if (lead >= 0xE0) {
      length = 3;
      codePoint = lead & 0x0FU;
    } else if (lead >= 0xC0) {
      length = 2;
      codePoint = lead & 0x1FU;
    } else if (lead >= 0x80) {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0U) != 0x80U) return false;
      codePoint = (codePoint << 6U) | (next & 0x3FU);
    }
    constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < shortest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

std::string regexReplaced(const std::string& text) {
  static const std::regex pattern("([a-z0-9])([A-Z])");
  return std::regex_replace(text, pattern, "$1_$2");
}

void fail(const char* what, const std::string& input) {
  std::fprintf(stderr, "snake case: %s for input of %zu bytes\n", what, input.size());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;  // std::regex is the slow part
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> converted = ombrix::camelCaseToSnakeCase(input);
  if (!isUtf8(input)) {
    if (converted) fail("ill-formed UTF-8 was converted", input);
    return 0;
  }
  if (!converted) fail("well-formed UTF-8 had no snake case", input);
  const std::string replaced = regexReplaced(input);
  bool ascii = true;
  std::string lowered = replaced;
  for (char& c : lowered) {
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (ascii) {
    if (*converted != lowered) fail("differs from the pattern and template", input);
    return 0;
  }
  // Beyond ASCII: the underscores must be exactly the replacement's (converting the
  // replaced text adds none), the result is UTF-8 and keeps no ASCII upper case.
  if (ombrix::camelCaseToSnakeCase(replaced) != converted) fail("underscores differ", input);
  if (!isUtf8(*converted)) fail("result is not UTF-8", input);
  for (const char c : *converted) {
    if (c >= 'A' && c <= 'Z') fail("upper case left", input);
  }
  return 0;
}
