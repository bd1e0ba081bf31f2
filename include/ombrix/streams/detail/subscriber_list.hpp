#pragma once
// An immutable list of subscribers, shared by the sends that deliver it. A publisher replaces
// its list on every subscribe and cancel; a replaced list lives on until the last send that
// delivered it ends. Only a replaced list counts its sends (see DeliveryHub::retire), so
// taking and giving back the current list costs no bookkeeping of its own.
//
// The entries live in the list's own allocation, after it: a send reaches them without one
// more pointer to follow.
#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace ombrix::detail {

template <class Entry>
class SubscriberList {
 public:
  // Owned by the caller (`delete`). May throw std::bad_alloc; `entries` is then left as it was.
  [[nodiscard]] static SubscriberList* make(std::vector<Entry> entries) {
    void* const memory = ::operator new(entriesOffset() + entries.size() * sizeof(Entry));
    return new (memory) SubscriberList(entries);
  }
  SubscriberList(const SubscriberList&) = delete;
  SubscriberList& operator=(const SubscriberList&) = delete;
  ~SubscriberList() { std::destroy(begin(), begin() + size_); }
  static void operator delete(void* list) noexcept { ::operator delete(list); }

  [[nodiscard]] std::span<const Entry> entries() const noexcept { return {begin(), size_}; }

  // The index of the first entry for which `is(entry)` holds, or -1.
  template <class Is>
  [[nodiscard]] std::ptrdiff_t indexOf(Is is) const noexcept {
    for (std::size_t i = 0; i < size_; ++i) {
      if (is(begin()[i])) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
  }

  // Under the gate, when the publisher stops using the list while `sends` deliver it. The
  // list to destroy (after the gate) when none does.
  [[nodiscard]] std::unique_ptr<SubscriberList> retire(std::size_t sends) noexcept {
    retired_ = true;
    sends_ = sends;
    return sends == 0 ? std::unique_ptr<SubscriberList>(this) : nullptr;
  }
  // Under the gate, by a send that was counted by retire() or delivers the current list. The
  // list to destroy (after the gate) when this was the last send of a retired list.
  [[nodiscard]] std::unique_ptr<SubscriberList> releaseHolder() noexcept {
    return retired_ && --sends_ == 0 ? std::unique_ptr<SubscriberList>(this) : nullptr;
  }

 private:
  static constexpr std::size_t entriesOffset() noexcept {
    return (sizeof(SubscriberList) + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
  }

  // Moves the entries (which must not throw) into the memory after the list.
  explicit SubscriberList(std::vector<Entry>& entries) noexcept : size_(entries.size()) {
    static_assert(std::is_nothrow_move_constructible_v<Entry>);
    std::uninitialized_move(entries.begin(), entries.end(), begin());
  }

  [[nodiscard]] Entry* begin() const noexcept {
    return std::launder(reinterpret_cast<Entry*>(
        reinterpret_cast<std::byte*>(const_cast<SubscriberList*>(this)) + entriesOffset()));
  }

  std::size_t size_;
  std::size_t sends_ = 0;  // guarded by the gate: sends still delivering a retired list
  bool retired_ = false;   // guarded by the gate
};

}  // namespace ombrix::detail
