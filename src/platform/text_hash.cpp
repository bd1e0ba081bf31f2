#include "platform/text_hash.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <random>

namespace ombrix::detail {

SipKey processHashKey() noexcept {
  const auto wide = [](auto next) {
    return static_cast<std::uint64_t>(next()) << 32U ^ static_cast<std::uint64_t>(next());
  };
  try {
    std::random_device device;
    return {wide([&] { return device(); }), wide([&] { return device(); })};
  } catch (...) {  // no entropy source: the clock still differs from run to run
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return {now, now * 0x9E3779B97F4A7C15U};
  }
}

}  // namespace ombrix::detail
