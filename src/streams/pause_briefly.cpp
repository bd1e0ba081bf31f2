/*
 * Makes a waiting thread back off by attempt number, yielding at first and then sleeping for
 * doubling, capped times.
 */
#include <algorithm>
#include <chrono>
#include <thread>

#include "ombrix/streams/detail/delivery_slot.hpp"

namespace ombrix::detail {

void pauseBriefly(unsigned attempt) noexcept {
  constexpr unsigned kYields = 64;
  constexpr unsigned kLongestSleepShift = 10;  // 1024 microseconds
  if (attempt < kYields) {
    std::this_thread::yield();
    return;
  }
  // Attempt 64 sleeps 1 microsecond, 67 sleeps 8, and 74 or later 1024; the cap also keeps the
  // shift below the width of unsigned.
  const unsigned shift = std::min(attempt - kYields, kLongestSleepShift);
  std::this_thread::sleep_for(std::chrono::microseconds(1u << shift));
}

}  // namespace ombrix::detail
