#pragma once
// Eight bytes at a time: the one word-at-a-time scan of the library (the JSON text writer, the
// UTF-8 check and snake case). Each function works at compile time too, byte by byte there.
//
// A word holds bytes in text order, the first byte lowest. The tests below give the high bit
// (0x80) of each byte that passes; tests on all eight bytes at once may let a borrow mark the
// bytes above a marked one, so only the lowest mark is exact where a function says so.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace ombrix::detail::byte_words {

using Word = std::uint64_t;
inline constexpr std::size_t wordBytes = sizeof(Word);
inline constexpr Word ones = 0x0101010101010101U;
inline constexpr Word highBits = ones * 0x80U;

[[nodiscard]] constexpr Word everyByte(unsigned char c) noexcept { return ones * c; }

[[nodiscard]] constexpr bool bytewise() noexcept {
  return std::is_constant_evaluated() || std::endian::native != std::endian::little;
}

// Bytes [0, count) of p (count <= 8) as a word, the rest zero. Never reads past p + count; may
// read up to `before` bytes in front of p, which the caller knows to exist.
[[nodiscard]] constexpr Word load(const char* p, std::size_t count, std::size_t before) noexcept {
  Word word = 0;
  if (bytewise()) {
    for (std::size_t i = 0; i < count; ++i) {
      word |= static_cast<Word>(static_cast<unsigned char>(p[i])) << (8U * i);
    }
  } else if (count == wordBytes) {
    std::memcpy(&word, p, sizeof word);
  } else if (count == 0) {
  } else if (before >= wordBytes - count) {
    // The word that ends where the text ends, shifted down.
    std::memcpy(&word, p + count - sizeof word, sizeof word);
    word >>= 8U * (wordBytes - count);
  } else {
    // Shorter than a word: two overlapping loads of four, two or one bytes (assembling the
    // bytes in memory instead would stall the next eight-byte read).
    if (count >= 4) {
      std::uint32_t low = 0;
      std::uint32_t high = 0;
      std::memcpy(&low, p, 4);
      std::memcpy(&high, p + count - 4, 4);
      word = low | static_cast<Word>(high) << (8U * (count - 4));
    } else if (count >= 2) {
      std::uint16_t low = 0;
      std::uint16_t high = 0;
      std::memcpy(&low, p, 2);
      std::memcpy(&high, p + count - 2, 2);
      word = low | static_cast<Word>(high) << (8U * (count - 2));
    } else {
      word = static_cast<unsigned char>(p[0]);
    }
  }
  return word;
}

// The low min(room, 8) bytes of `word` at p.
constexpr void store(char* p, std::size_t room, Word word) noexcept {
  if (bytewise()) {
    for (std::size_t i = 0; i < room && i < wordBytes; ++i) {
      p[i] = static_cast<char>(word >> (8U * i));
    }
  } else if (room >= wordBytes) {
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

// Bytes >= 0x80.
[[nodiscard]] constexpr Word nonAscii(Word word) noexcept { return word & highBits; }

// Bytes below n (n <= 0x80); only the lowest mark is exact.
[[nodiscard]] constexpr Word below(Word word, unsigned char n) noexcept {
  return (word - everyByte(n)) & ~word & highBits;
}

// Bytes equal to c; only the lowest mark is exact.
[[nodiscard]] constexpr Word equal(Word word, unsigned char c) noexcept {
  return below(word ^ everyByte(c), 1);
}

// ASCII bytes in [first, last]; every mark is exact (adding to the low seven bits never
// carries into the next byte).
[[nodiscard]] constexpr Word inRange(Word word, unsigned char first, unsigned char last) noexcept {
  const Word low7 = word & ~highBits;
  const Word atLeastFirst = low7 + ones * (0x80U - first);
  const Word aboveLast = low7 + ones * (0x7FU - last);
  return atLeastFirst & ~aboveLast & ~word & highBits;
}

// The index of the byte of the lowest mark; `marks` is not zero.
[[nodiscard]] constexpr std::size_t firstMarked(Word marks) noexcept {
  return static_cast<std::size_t>(std::countr_zero(marks)) / 8U;
}

}  // namespace ombrix::detail::byte_words
