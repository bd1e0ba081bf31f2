#pragma once
// A slot holding one shared reference, read far more often than it is replaced.
//
// Readers lock one of several mutexes (their thread's stripe, each on its own cache line), so
// readers on different threads do not contend with each other; a replacement locks every
// stripe. Plain mutexes keep it exact under ThreadSanitizer, which std::atomic<std::shared_ptr>
// in libstdc++ 12 is not. The replaced reference is released after the locks are dropped, so a
// destructor that reads the slot cannot deadlock.
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <new>

namespace ombrix::detail {

template <class T>
class SharedSlot {
 public:
  explicit SharedSlot(std::shared_ptr<T> initial) noexcept : value_(std::move(initial)) {}
  SharedSlot(const SharedSlot&) = delete;
  SharedSlot& operator=(const SharedSlot&) = delete;

  [[nodiscard]] std::shared_ptr<T> load() const {
    const std::lock_guard lock(stripes_[threadStripe()].mutex);
    return value_;
  }

  void store(std::shared_ptr<T> value) {
    const std::lock_guard writer(writerMutex_);
    exchange(value);
  }

  // Serialised with other replacements: `modify` changes a copy that is then stored. It may read
  // the slot, and a replacement it makes itself is overwritten by its copy.
  void modify(const std::function<void(std::shared_ptr<T>&)>& modify) {
    std::shared_ptr<T> value;
    {
      const std::lock_guard writer(writerMutex_);
      value = load();
      modify(value);
      exchange(value);
    }
  }

 private:
  static constexpr std::size_t stripeCount = 16;

  struct alignas(64) Stripe {
    std::mutex mutex;
  };

  static std::size_t threadStripe() noexcept {
    static std::atomic<std::size_t> nextThread{0};
    thread_local const std::size_t stripe =
        nextThread.fetch_add(1, std::memory_order_relaxed) % stripeCount;
    return stripe;
  }

  // Swaps `value` into the slot; the caller releases the old value it receives.
  void exchange(std::shared_ptr<T>& value) {
    std::array<std::unique_lock<std::mutex>, stripeCount> locks;
    for (std::size_t i = 0; i < stripeCount; ++i) {
      locks[i] = std::unique_lock(stripes_[i].mutex);
    }
    value_.swap(value);
  }

  mutable std::array<Stripe, stripeCount> stripes_;
  std::recursive_mutex writerMutex_;
  std::shared_ptr<T> value_;
};

}  // namespace ombrix::detail
