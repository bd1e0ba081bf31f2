#pragma once
// Hexadecimal digits, written and read: the library's one table of them.
#include <string>
#include <string_view>

namespace ombrix::detail {

enum class HexCase { upper, lower };

[[nodiscard]] constexpr std::string_view hexDigits(HexCase letters) noexcept {
  return letters == HexCase::upper ? "0123456789ABCDEF" : "0123456789abcdef";
}

// The two digits of `byte`, the high one first, at `out`; returns the end.
constexpr char* writeHexByte(char* out, unsigned char byte,
                             HexCase letters = HexCase::upper) noexcept {
  const std::string_view digits = hexDigits(letters);
  out[0] = digits[byte >> 4];
  out[1] = digits[byte & 0xF];
  return out + 2;
}

inline void appendHexByte(std::string& text, unsigned char byte, HexCase letters = HexCase::upper) {
  char digits[2];
  text.append(digits, writeHexByte(digits, byte, letters));
}

// The value of a hex digit of either case, or -1 for any other character.
[[nodiscard]] constexpr int hexDigitValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace ombrix::detail
