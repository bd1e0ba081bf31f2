#pragma once
// The lock of a publisher's bookkeeping: held only for a few loads and stores (and, when the
// subscribers change, one list copy), never around a handler call. Taking it costs one atomic
// compare-exchange and giving it back a plain store, where a mutex costs two atomic operations and a
// call: a send takes it twice.
#include <atomic>

#include "ombrix/streams/detail/delivery_slot.hpp"

namespace ombrix::detail {

// BasicLockable; not recursive.
class SpinGate {
 public:
  void lock() noexcept {
    for (unsigned attempt = 0;; ) {
      bool expected = false;
      if (locked_.compare_exchange_weak(expected, true, std::memory_order_acquire,
                                        std::memory_order_relaxed)) {
        return;
      }
      while (locked_.load(std::memory_order_relaxed)) pauseBriefly(attempt++);
    }
  }
  void unlock() noexcept { locked_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> locked_{false};
};

}  // namespace ombrix::detail
