#pragma once
// A slot holding one shared reference, read far more often than it is replaced: a mutex and a
// std::shared_ptr (libstdc++ 12's std::atomic<std::shared_ptr> trips ThreadSanitizer).
//
// A reader gets a copy of the stored reference itself: it shares ownership with whoever
// installed the value (owner_before, weak_ptr and identity comparisons all see one object).
//
// Replaced references are released after the mutex is given back, so a destructor that reads
// the slot cannot deadlock.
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
    const std::lock_guard lock(mutex_);
    return value_;
  }

  void store(std::shared_ptr<T> value) {
    const std::lock_guard writer(writerMutex_);
    exchange(value);
  }

  // Serialised with other replacements: `modify` changes a copy of the stored reference, which
  // is then stored. It may read the slot; a replacement it makes itself is overwritten by its
  // copy.
  void modify(const std::function<void(std::shared_ptr<T>&)>& modify) {
    const std::lock_guard writer(writerMutex_);
    std::shared_ptr<T> value = load();
    modify(value);
    exchange(value);
  }

 private:
  // Swaps `value` into the slot; `value` receives the old reference for the caller to release.
  void exchange(std::shared_ptr<T>& value) {
    const std::lock_guard lock(mutex_);
    value_.swap(value);
  }

  mutable std::mutex mutex_;  // guards value_
  std::recursive_mutex writerMutex_;
  std::shared_ptr<T> value_;
};

}  // namespace ombrix::detail
