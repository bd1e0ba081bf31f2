#pragma once
// SipHash (Aumasson and Bernstein, 2012): a keyed hash whose outputs an attacker who does not
// know the 128-bit key cannot predict, so it cannot choose inputs that collide. Hash tables
// whose keys come from outside (files another program wrote) use it with a secret key; the
// unkeyed hashes and the seeded Murmur-style ones have collisions that hold for every seed.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ombrix::detail {

struct SipKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// SipHash-c-d of `text`: c rounds per 8-byte block, d rounds to finish. SipHash-2-4 is the
// reference form; SipHash-1-3 is the faster one that hash tables use (as Python and Rust do).
template <int CompressionRounds, int FinalizationRounds>
[[nodiscard]] inline std::uint64_t sipHash(SipKey key, std::string_view text) noexcept {
  std::uint64_t v0 = key.k0 ^ 0x736f6d6570736575U;
  std::uint64_t v1 = key.k1 ^ 0x646f72616e646f6dU;
  std::uint64_t v2 = key.k0 ^ 0x6c7967656e657261U;
  std::uint64_t v3 = key.k1 ^ 0x7465646279746573U;
  const auto rounds = [&](int count) {
    for (int i = 0; i < count; ++i) {
      v0 += v1;
      v1 = std::rotl(v1, 13) ^ v0;
      v0 = std::rotl(v0, 32);
      v2 += v3;
      v3 = std::rotl(v3, 16) ^ v2;
      v0 += v3;
      v3 = std::rotl(v3, 21) ^ v0;
      v2 += v1;
      v1 = std::rotl(v1, 17) ^ v2;
      v2 = std::rotl(v2, 32);
    }
  };
  const auto absorb = [&](std::uint64_t block) {
    v3 ^= block;
    rounds(CompressionRounds);
    v0 ^= block;
  };
  const auto littleEndian = [](std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(word);
    return word;
  };
  const char* bytes = text.data();
  const std::size_t size = text.size();
  const std::size_t whole = size - size % 8;
  for (std::size_t at = 0; at < whole; at += 8) {
    std::uint64_t block = 0;
    std::memcpy(&block, bytes + at, 8);
    absorb(littleEndian(block));
  }
  std::uint64_t last = static_cast<std::uint64_t>(size) << 56U;
  for (std::size_t i = 0; i < size % 8; ++i) {
    last |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[whole + i])) << (8U * i);
  }
  absorb(last);
  v2 ^= 0xff;
  rounds(FinalizationRounds);
  return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace ombrix::detail
