#pragma once
// The byte-level core of camelCaseToSnakeCase, shared by the run-time conversion and the
// table names computed at compile time.
//
// It works on eight bytes at a time: identifiers are short, and a byte-at-a-time loop spends
// most of its time on the dependency between one byte's output position and the next.
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "ombrix/detail/byte_words.hpp"

namespace ombrix::detail {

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
// Writes the first min(size, capacity) bytes of the result to out, and zeros to at most a word
// after them (each store reaches past the one before); with capacity 0 (out may then be null)
// it only measures.
//
// At run time a buffer of at least twice the text's size and a word more holds every store
// whole, so that loop keeps no count of the room left (for short identifiers that count is
// much of the work).
template <bool roomForEveryStore>
constexpr AsciiSnakeCase writeAsciiSnakeCaseInto(std::string_view text, char* out,
                                                 std::size_t capacity) noexcept {
  using namespace byte_words;
  const auto roomAt = [&](std::size_t position) -> std::size_t {
    if constexpr (roomForEveryStore) return wordBytes;
    return position < capacity ? capacity - position : 0;
  };
  std::size_t position = 0;
  Word carry = 0;  // high bit of byte 0: the previous word ended in a lower-case letter or digit
  Word seen = 0;
  for (std::size_t at = 0; at < text.size(); at += wordBytes) {
    const std::size_t count = std::min(wordBytes, text.size() - at);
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
      const std::size_t index = firstMarked(underscores);
      if (roomAt(position) != 0) store(out + position, roomAt(position), lowered >> (8U * from));
      position += index - from;
      if (roomForEveryStore || position < capacity) out[position] = '_';
      ++position;
      from = index;
      underscores &= underscores - 1;
    }
    if (roomAt(position) != 0) store(out + position, roomAt(position), lowered >> (8U * from));
    position += count - from;
  }
  return {position, nonAscii(seen) != 0};
}

constexpr AsciiSnakeCase writeAsciiSnakeCase(std::string_view text, char* out,
                                             std::size_t capacity) noexcept {
  // A result is at most half as long again as its text, and a store reaches a word past it.
  if (!byte_words::bytewise() && capacity >= byte_words::wordBytes &&
      text.size() <= (capacity - byte_words::wordBytes) / 2) {
    return writeAsciiSnakeCaseInto<true>(text, out, capacity);
  }
  return writeAsciiSnakeCaseInto<false>(text, out, capacity);
}

}  // namespace ombrix::detail
