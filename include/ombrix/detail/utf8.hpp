#pragma once
// Well-formed UTF-8, as every text the library writes or names must be. The one UTF-8 check of
// the library: the JSON writer validates with utf8SequenceLength while it escapes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ombrix/detail/byte_words.hpp"

namespace ombrix::detail {

// The length of the well-formed UTF-8 sequence at text[i], or 0 when there is none: overlong
// forms, UTF-16 surrogates, code points above U+10FFFF, stray continuation bytes and
// truncated sequences are all rejected.
constexpr std::size_t utf8SequenceLength(std::string_view text, std::size_t i) noexcept {
  const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byteAt(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() - i < length) return 0;
  const unsigned char second = byteAt(i + 1);
  if (second < low || second > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if ((byteAt(i + k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// The offset of the first byte that does not start a well-formed UTF-8 sequence, or npos.
// Runs of ASCII are skipped a word at a time.
constexpr std::size_t firstInvalidUTF8(std::string_view text) noexcept {
  using namespace byte_words;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t count = text.size() - i < wordBytes ? text.size() - i : wordBytes;
    const Word marks = nonAscii(load(text.data() + i, count, i));
    if (marks == 0) {
      i += count;
      continue;
    }
    i += firstMarked(marks);
    const std::size_t length = utf8SequenceLength(text, i);
    if (length == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

// Appends the UTF-8 form of a code point (not a surrogate, at most U+10FFFF).
inline void appendUTF8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace ombrix::detail
