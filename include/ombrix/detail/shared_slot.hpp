#pragma once
// A slot holding one shared reference, read far more often than it is replaced.
//
// Readers lock one of several stripes (their thread's, each on its own cache line), so readers
// on different threads do not contend for a lock; a replacement locks every stripe. Plain
// mutexes keep it exact under ThreadSanitizer, which std::atomic<std::shared_ptr> in
// libstdc++ 12 is not.
//
// Copying one shared_ptr from many threads would still make them all contend for its reference
// count. So each stripe keeps its own owner of the value, and readers get aliasing pointers
// that share that stripe-local owner: the same object, counted on the reader's stripe. A
// replacement drops every stripe's owner, so the slot keeps no reference to a replaced value;
// readers keep theirs for as long as they hold them.
//
// Replaced references are released after the locks are dropped, so a destructor that reads the
// slot cannot deadlock.
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace ombrix::detail {

template <class T>
class SharedSlot {
 public:
  explicit SharedSlot(std::shared_ptr<T> initial) noexcept : value_(std::move(initial)) {}
  SharedSlot(const SharedSlot&) = delete;
  SharedSlot& operator=(const SharedSlot&) = delete;

  [[nodiscard]] std::shared_ptr<T> load() const {
    Stripe& stripe = stripes_[threadStripe()];
    const std::lock_guard lock(stripe.mutex);
    if (!stripe.owned && value_) {
      auto owner = std::make_shared<std::shared_ptr<T>>(value_);
      stripe.owned = std::shared_ptr<T>(owner, owner->get());
    }
    return stripe.owned;
  }

  void store(std::shared_ptr<T> value) {
    const std::lock_guard writer(writerMutex_);
    exchange(value);
  }

  // Serialised with other replacements: `modify` changes a copy of the stored reference (not an
  // aliasing one), which is then stored. It may read the slot; a replacement it makes itself is
  // overwritten by its copy.
  void modify(const std::function<void(std::shared_ptr<T>&)>& modify) {
    std::shared_ptr<T> value;
    const std::lock_guard writer(writerMutex_);
    {
      const std::lock_guard lock(stripes_[0].mutex);
      value = value_;
    }
    modify(value);
    exchange(value);
  }

 private:
  static constexpr std::size_t stripeCount = 16;

  struct alignas(64) Stripe {
    std::mutex mutex;
    std::shared_ptr<T> owned;  // aliases value_, counted on this stripe
  };

  static std::size_t threadStripe() noexcept {
    static std::atomic<std::size_t> nextThread{0};
    thread_local const std::size_t stripe =
        nextThread.fetch_add(1, std::memory_order_relaxed) % stripeCount;
    return stripe;
  }

  // Swaps `value` into the slot; `value` receives the old reference for the caller to release.
  void exchange(std::shared_ptr<T>& value) {
    std::array<std::shared_ptr<T>, stripeCount> released;
    std::array<std::unique_lock<std::mutex>, stripeCount> locks;
    for (std::size_t i = 0; i < stripeCount; ++i) {
      locks[i] = std::unique_lock(stripes_[i].mutex);
      released[i] = std::move(stripes_[i].owned);
    }
    value_.swap(value);
  }  // unlocks, then releases the stripes' owners

  mutable std::array<Stripe, stripeCount> stripes_;
  std::recursive_mutex writerMutex_;
  std::shared_ptr<T> value_;
};

}  // namespace ombrix::detail
