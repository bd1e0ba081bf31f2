#pragma once
// An immutable list of subscribers, shared by the sends that deliver it. A publisher replaces
// its list on every subscribe and cancel; a replaced list lives on until the last send that
// delivered it ends. Only a replaced list counts its sends (see DeliveryHub::retire), so
// taking and giving back the current list costs no bookkeeping of its own.
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace ombrix::detail {

template <class Entry>
class SubscriberList {
 public:
  // Owned by the caller (`delete`). May throw std::bad_alloc.
  [[nodiscard]] static SubscriberList* make(std::vector<Entry> entries) {
    return new SubscriberList(std::move(entries));
  }
  SubscriberList(const SubscriberList&) = delete;
  SubscriberList& operator=(const SubscriberList&) = delete;

  [[nodiscard]] std::span<const Entry> entries() const noexcept { return entries_; }

  // The index of the first entry for which `is(entry)` holds, or -1.
  template <class Is>
  [[nodiscard]] std::ptrdiff_t indexOf(Is is) const noexcept {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (is(entries_[i])) return static_cast<std::ptrdiff_t>(i);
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
  explicit SubscriberList(std::vector<Entry> entries) noexcept : entries_(std::move(entries)) {}
  std::vector<Entry> entries_;
  std::size_t sends_ = 0;  // guarded by the gate: sends still delivering a retired list
  bool retired_ = false;   // guarded by the gate
};

}  // namespace ombrix::detail
