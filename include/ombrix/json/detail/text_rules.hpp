#pragma once
// The rules of JSON text, shared by the run-time writer and the keys rendered at compile time.
#include <array>
#include <cstddef>
#include <string_view>

#include "ombrix/detail/hex.hpp"
#include "ombrix/detail/utf8.hpp"

namespace ombrix::json::detail {

using ombrix::detail::firstInvalidUTF8;
using ombrix::detail::utf8SequenceLength;

// How an ASCII byte is written inside a JSON string: the short escapes where JSON has them,
// \u00XX for the other control characters, and "/" as "\/" like the platform encoder whose
// output our peers log and compare. Non-ASCII text stays UTF-8.
struct AsciiEscape {
  char text[7]{};
  unsigned char length = 0;  // 0: the byte stands for itself

  [[nodiscard]] constexpr std::string_view view() const noexcept { return {text, length}; }
};

constexpr std::array<AsciiEscape, 128> makeAsciiEscapes() noexcept {
  std::array<AsciiEscape, 128> table{};
  for (std::size_t c = 0; c < 0x20; ++c) {
    table[c] = {{'\\', 'u', '0', '0'}, 6};
    ombrix::detail::writeHexByte(table[c].text + 4, static_cast<unsigned char>(c),
                                 ombrix::detail::HexCase::lower);
  }
  const auto shortEscape = [&](char c, char name) {
    table[static_cast<unsigned char>(c)] = {{'\\', name}, 2};
  };
  shortEscape('\b', 'b');
  shortEscape('\f', 'f');
  shortEscape('\n', 'n');
  shortEscape('\r', 'r');
  shortEscape('\t', 't');
  shortEscape('"', '"');
  shortEscape('\\', '\\');
  shortEscape('/', '/');
  return table;
}

inline constexpr std::array<AsciiEscape, 128> asciiEscapes = makeAsciiEscapes();

// The longest form one input byte can take.
inline constexpr std::size_t maxEscapedBytesPerByte = 6;

}  // namespace ombrix::json::detail
