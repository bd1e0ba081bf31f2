#pragma once
// A slot holding one shared reference, read far more often than it is replaced.
//
// Readers lock only their thread's stripe (ReaderStripes), so readers on different threads do
// not contend for a lock; a replacement locks every stripe. Plain mutexes keep it exact under
// ThreadSanitizer, which std::atomic<std::shared_ptr> in libstdc++ 12 is not.
//
// A reader gets a copy of the stored reference itself: it shares ownership with whoever
// installed the value (owner_before, weak_ptr and identity comparisons all see one object).
// The copies' reference count is the one thing readers still share.
//
// Memory ordering: a read and a replacement hold a common stripe mutex, so a reader sees the
// value (and everything its installer wrote before storing it) whole.
//
// Replaced references are released after the locks are dropped, so a destructor that reads the
// slot cannot deadlock.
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
    return value_;
  }

  void store(std::shared_ptr<T> value) {
    const std::lock_guard writer(writerMutex_);
    exchange(value);
  }

  // Serialised with other replacements: `modify` changes a copy of the stored reference, which
  // is then stored. It may read the slot; a replacement it makes itself is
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
  // Swaps `value` into the slot; `value` receives the old reference for the caller to release.
  void exchange(std::shared_ptr<T>& value) {
    const ReaderStripes::ExclusiveLock lock(stripes_);
    value_.swap(value);
  }

  ReaderStripes stripes_;
  std::recursive_mutex writerMutex_;
  std::shared_ptr<T> value_;
};

}  // namespace ombrix::detail
