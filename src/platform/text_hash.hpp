#pragma once
// A hash of text keys for the defaults store's tables.
#include <cstddef>
#include <string_view>

#include <boost/container_hash/hash.hpp>

namespace ombrix::detail {

// A random value chosen once per process.
[[nodiscard]] std::size_t processHashSeed() noexcept;

// Boost's hash of the bytes, started from a per-process random seed: keys come from files that
// another program may have written, and a seed it cannot know keeps it from choosing keys that
// all collide. Transparent, so that lookups by std::string_view make no std::string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    static const std::size_t seed = processHashSeed();
    std::size_t hash = seed;
    boost::hash_range(hash, text.begin(), text.end());
    return hash;
  }
};

}  // namespace ombrix::detail
