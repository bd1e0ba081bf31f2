#pragma once
// A slot holding one shared reference, read far more often than it is replaced.
//
// Readers lock only their thread's stripe (ReaderStripes), so readers on different threads do
// not contend for a lock; a replacement locks every stripe. Plain mutexes keep it exact under
// ThreadSanitizer, which std::atomic<std::shared_ptr> in libstdc++ 12 is not.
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
#include <functional>
#include <memory>
#include <mutex>

#include "detail/reader_stripes.hpp"

namespace ombrix::detail {

template <class T>
class SharedSlot {
 public:
  explicit SharedSlot(std::shared_ptr<T> initial) noexcept : value_(std::move(initial)) {}
  SharedSlot(const SharedSlot&) = delete;
  SharedSlot& operator=(const SharedSlot&) = delete;

  [[nodiscard]] std::shared_ptr<T> load() const {
    const auto lock = stripes_.lockShared();
    std::shared_ptr<T>& owned = owners_[ReaderStripes::threadStripe()].owned;
    if (!owned && value_) {
      auto owner = std::make_shared<std::shared_ptr<T>>(value_);
      owned = std::shared_ptr<T>(owner, owner->get());
    }
    return owned;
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
      const auto lock = stripes_.lockShared();
      value = value_;
    }
    modify(value);
    exchange(value);
  }

 private:
  struct alignas(64) Owner {
    std::shared_ptr<T> owned;  // aliases value_, counted on this stripe; guarded by its stripe
  };

  // Swaps `value` into the slot; `value` receives the old reference for the caller to release.
  void exchange(std::shared_ptr<T>& value) {
    std::array<std::shared_ptr<T>, ReaderStripes::stripeCount> released;
    const ReaderStripes::ExclusiveLock lock(stripes_);
    for (std::size_t i = 0; i < owners_.size(); ++i) released[i] = std::move(owners_[i].owned);
    value_.swap(value);
  }  // unlocks, then releases the stripes' owners

  ReaderStripes stripes_;
  mutable std::array<Owner, ReaderStripes::stripeCount> owners_;
  std::recursive_mutex writerMutex_;
  std::shared_ptr<T> value_;
};

}  // namespace ombrix::detail
