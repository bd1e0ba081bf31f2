#pragma once
// A hash of text keys for the defaults store's tables.
#include <cstddef>
#include <functional>
#include <string_view>

namespace ombrix::detail {

// A random value chosen once per process.
[[nodiscard]] std::size_t processHashSeed() noexcept;

// The standard library's own string hash (the one std::hash<std::string_view> computes with a
// fixed seed), started from a per-process random seed: keys come from files that another
// program may have written, and a seed it cannot know keeps it from precomputing keys that all
// collide. (Boost's seeded hash_range mixes more strongly but halves the speed of a typed read,
// the store's hot path.) Its result is fully mixed, so the table adds no mixing of its own.
// Transparent, so that lookups by std::string_view make no std::string.
struct TextHash {
  using is_transparent = void;
  using is_avalanching = void;
  std::size_t operator()(std::string_view text) const noexcept {
    static const std::size_t seed = processHashSeed();
    return std::_Hash_bytes(text.data(), text.size(), seed);
  }
};

}  // namespace ombrix::detail
