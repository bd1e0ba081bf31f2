#pragma once
// The lock of a publisher's bookkeeping: held only for a few loads and stores (and, when the
// subscribers change, one list copy), never around a handler call. Taking it costs one atomic
// compare-exchange and giving it back a plain
// store, where a mutex costs two atomic operations and a call.
#include <atomic>
#include <thread>

namespace ombrix::detail {

// BasicLockable; not recursive. A waiter yields rather than sleeps: the holder is never
// inside user code, so the gate is free again within a few hundred instructions.
class SpinGate {
 public:
  void lock() noexcept {
    for (;;) {
      bool expected = false;
      if (locked_.compare_exchange_weak(expected, true, std::memory_order_acquire,
                                        std::memory_order_relaxed)) {
        return;
      }
      while (locked_.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
  }
  void unlock() noexcept { locked_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> locked_{false};
};

}  // namespace ombrix::detail
