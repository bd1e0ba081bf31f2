#include "platform/text_hash.hpp"

#include <chrono>
#include <cstddef>
#include <random>

namespace ombrix::detail {

std::size_t processHashSeed() noexcept {
  try {
    std::random_device device;
    return static_cast<std::size_t>(device()) << 32 ^ device();
  } catch (...) {  // no entropy source: the clock still differs from run to run
    return static_cast<std::size_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

}  // namespace ombrix::detail
