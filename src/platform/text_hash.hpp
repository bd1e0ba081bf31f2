#pragma once
// A hash of text keys for the defaults store's table.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ombrix::detail {

// Transparent, so that lookups by std::string_view make no std::string. A typed read is mostly
// the hash of a short key, so this one is inline and takes eight bytes a step (the last step
// re-reads up to seven bytes rather than loading a partial word); the table mixes its result
// further. It is no defence against keys chosen to collide: the keys are the host's own.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    const char* bytes = text.data();
    const std::size_t size = text.size();
    std::uint64_t hash = 0x9E3779B97F4A7C15U ^ size;
    if (size < 8) {
      std::uint64_t word = 0;
      for (std::size_t i = 0; i < size; ++i) word = word << 8 | static_cast<unsigned char>(bytes[i]);
      return mix(hash, word);
    }
    for (std::size_t i = 0; i + 8 < size; i += 8) hash = mix(hash, load(bytes + i));
    return mix(hash, load(bytes + size - 8));
  }

 private:
  static std::uint64_t load(const char* bytes) noexcept {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
  }
  static std::uint64_t mix(std::uint64_t hash, std::uint64_t word) noexcept {
    hash = (hash ^ word) * 0xBF58476D1CE4E5B9U;
    return hash ^ (hash >> 31);
  }
};

}  // namespace ombrix::detail
