#pragma once
// A hash of text keys for the defaults store's tables.
#include <cstddef>
#include <string_view>

#include "detail/sip_hash.hpp"

namespace ombrix::detail {

// A secret key chosen once per process (from std::random_device).
[[nodiscard]] SipKey processHashKey() noexcept;

// SipHash-1-3 under the per-process key: keys come from files that another program may have
// written, and only a keyed hash keeps it from choosing keys that all collide (the standard
// library's string hash, seeded or not, has collisions that hold for every seed). Its result is
// fully mixed, so the table adds no mixing of its own. Transparent, so that lookups by
// std::string_view make no std::string.
struct TextHash {
  using is_transparent = void;
  using is_avalanching = void;
  std::size_t operator()(std::string_view text) const noexcept {
    static const SipKey key = processHashKey();
    return static_cast<std::size_t>(sipHash<1, 3>(key, text));
  }
};

}  // namespace ombrix::detail
