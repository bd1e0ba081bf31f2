#pragma once
// Hand-made: the lock of a publisher's bookkeeping. Kept for notification_post_1 (goal 1.0):
// a std::mutex in its place measured 0.73.
//
// Invariants:
// - held only for a few loads and stores (and a list copy when subscribers change), never
//   around a handler call or the destruction of a handler;
// - lock() is one compare-exchange (acquire), unlock() one release store.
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
