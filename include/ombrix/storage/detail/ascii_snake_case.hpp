#pragma once
// The byte-level core of camelCaseToSnakeCase, shared by the run-time conversion and the
// table names computed at compile time.
//
// It works on eight bytes at a time: identifiers are short, and a byte-at-a-time loop spends
// most of its time on the dependency between one byte's output position and the next.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace ombrix::detail {

namespace snake_case_words {

using Word = std::uint64_t;
inline constexpr Word ones = 0x0101010101010101U;
inline constexpr Word highBits = ones * 0x80U;

[[nodiscard]] constexpr bool bytewise() noexcept {
  return std::is_constant_evaluated() || std::endian::native != std::endian::little;
}

// Bytes [0, count) of p as a word, first byte lowest, the rest zero. Never reads past
// p + count; may read up to `before` bytes in front of p, which the caller knows to exist.
[[nodiscard]] constexpr Word load(const char* p, std::size_t count, std::size_t before) noexcept {
  Word word = 0;
  if (bytewise()) {
    for (std::size_t i = 0; i < count; ++i) {
      word |= static_cast<Word>(static_cast<unsigned char>(p[i])) << (8U * i);
    }
  } else if (count == sizeof(Word)) {
    std::memcpy(&word, p, sizeof word);
  } else if (before >= sizeof(Word) - count) {
    // The word that ends where the text ends, shifted down.
    std::memcpy(&word, p + count - sizeof word, sizeof word);
    word >>= 8U * (sizeof(Word) - count);
  } else {
    // A text shorter than a word: at most one load each of four, two and one bytes.
    std::size_t at = 0;
    if ((count & 4U) != 0) {
      std::uint32_t part = 0;
      std::memcpy(&part, p, sizeof part);
      word = part;
      at = 4;
    }
    if ((count & 2U) != 0) {
      std::uint16_t part = 0;
      std::memcpy(&part, p + at, sizeof part);
      word |= static_cast<Word>(part) << (8U * at);
      at += 2;
    }
    if ((count & 1U) != 0) {
      word |= static_cast<Word>(static_cast<unsigned char>(p[at])) << (8U * at);
    }
  }
  return word;
}

// The low bytes of `word` at p, at most eight and at most `room`.
constexpr void store(char* p, std::size_t room, Word word) noexcept {
  if (bytewise()) {
    for (std::size_t i = 0; i < std::min(room, sizeof(Word)); ++i) {
      p[i] = static_cast<char>(word >> (8U * i));
    }
  } else if (room >= sizeof(Word)) {
    std::memcpy(p, &word, sizeof word);
  } else {
    std::size_t at = 0;
    if ((room & 4U) != 0) {
      const auto part = static_cast<std::uint32_t>(word);
      std::memcpy(p, &part, sizeof part);
      at = 4;
    }
    if ((room & 2U) != 0) {
      const auto part = static_cast<std::uint16_t>(word >> (8U * at));
      std::memcpy(p + at, &part, sizeof part);
      at += 2;
    }
    if ((room & 1U) != 0) p[at] = static_cast<char>(word >> (8U * at));
  }
}

// The high bit of every ASCII byte of `word` in [first, last]. Adding to the low seven bits
// never carries into the next byte.
[[nodiscard]] constexpr Word inRange(Word word, unsigned char first, unsigned char last) noexcept {
  const Word low7 = word & ~highBits;
  const Word atLeastFirst = low7 + ones * (0x80U - first);
  const Word aboveLast = low7 + ones * (0x7FU - last);
  return atLeastFirst & ~aboveLast & ~word & highBits;
}

}  // namespace snake_case_words

struct AsciiSnakeCase {
  std::size_t size;  // of the whole result, also where it did not fit
  bool hasNonAscii;  // bytes >= 0x80 are copied unchanged and still need Unicode lower-casing
};

// Puts an underscore between an ASCII lower-case letter or digit and a directly following
// ASCII upper-case letter and lowers ASCII upper case: the replacement of "([a-z0-9])([A-Z])"
// by "$1_$2", then ASCII lower-casing. Two such matches can never overlap, since the second
// byte of one (upper-case) cannot start another (lower-case or digit). UTF-8 lead and
// continuation bytes are all >= 0x80, so no match starts or ends inside a multi-byte
// character and non-ASCII bytes pass through unchanged.
//
// Writes the first min(size, capacity) bytes of the result to out and nothing after them;
// with capacity 0 (out may then be null) it only measures.
constexpr AsciiSnakeCase writeAsciiSnakeCase(std::string_view text, char* out,
                                             std::size_t capacity) noexcept {
  using namespace snake_case_words;
  const auto roomAt = [&](std::size_t position) {
    return position < capacity ? capacity - position : 0;
  };
  std::size_t position = 0;
  Word carry = 0;  // high bit of byte 0: the previous word ended in a lower-case letter or digit
  Word seen = 0;
  for (std::size_t at = 0; at < text.size(); at += sizeof(Word)) {
    const std::size_t count = std::min(sizeof(Word), text.size() - at);
    const Word word = load(text.data() + at, count, at);
    seen |= word;
    const Word upper = inRange(word, 'A', 'Z');
    const Word lowerOrDigit = inRange(word, 'a', 'z') | inRange(word, '0', '9');
    Word underscores = ((lowerOrDigit << 8U) | carry) & upper;
    carry = lowerOrDigit >> 56U;
    const Word lowered = word | (upper >> 2U);  // 0x80 >> 2 is the case bit 0x20
    // Store all that is left of the word in front of each underscore, but move on only past
    // the part that belongs before it; later stores overwrite the rest.
    std::size_t from = 0;
    while (underscores != 0) {
      const auto index = static_cast<std::size_t>(std::countr_zero(underscores)) / 8U;
      if (roomAt(position) != 0) store(out + position, roomAt(position), lowered >> (8U * from));
      position += index - from;
      if (position < capacity) out[position] = '_';
      ++position;
      from = index;
      underscores &= underscores - 1;
    }
    if (roomAt(position) != 0) store(out + position, roomAt(position), lowered >> (8U * from));
    position += count - from;
  }
  return {position, (seen & highBits) != 0};
}

}  // namespace ombrix::detail
