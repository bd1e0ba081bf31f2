#pragma once
// A readers-writer lock whose readers do not share a cache line.
//
// A std::shared_mutex makes every reader write the same word, so reads from many threads
// contend although none of them waits. Here a reader locks only its own thread's stripe (one
// mutex on its own cache line) and a writer locks every stripe, in a fixed order. Plain
// mutexes keep it exact under ThreadSanitizer. Reads are cheap and scale; writes cost one lock
// per stripe, which suits data read far more often than written.
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

namespace ombrix::detail {

class ReaderStripes {
 public:
  // Shared access for the calling thread.
  [[nodiscard]] std::unique_lock<std::mutex> lockShared() const {
    return std::unique_lock(stripes_[threadStripe()].mutex);
  }

  // Exclusive access: holds every stripe.
  class ExclusiveLock {
   public:
    explicit ExclusiveLock(const ReaderStripes& stripes) : stripes_(stripes) {
      for (auto& stripe : stripes_.stripes_) stripe.mutex.lock();
    }
    ~ExclusiveLock() {
      for (auto stripe = stripes_.stripes_.rbegin(); stripe != stripes_.stripes_.rend(); ++stripe) {
        stripe->mutex.unlock();
      }
    }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

   private:
    const ReaderStripes& stripes_;
  };

  static constexpr std::size_t stripeCount = 16;

  // The calling thread's stripe, for data kept per stripe beside the lock. Threads take stripes
  // in turn, so up to stripeCount threads never share one. Assigned on first use rather than by
  // a thread_local initializer, whose guard every read would pay.
  static std::size_t threadStripe() noexcept {
    constexpr std::size_t unassigned = stripeCount;
    static std::atomic<std::size_t> nextThread{0};
    thread_local std::size_t stripe = unassigned;
    if (stripe == unassigned)
      stripe = nextThread.fetch_add(1, std::memory_order_relaxed) % stripeCount;
    return stripe;
  }

 private:
  struct alignas(64) Stripe {
    std::mutex mutex;
  };

  mutable std::array<Stripe, stripeCount> stripes_;
};

}  // namespace ombrix::detail
