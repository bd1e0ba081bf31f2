#pragma once
// An immutable list of subscribers, shared by the sends that deliver it. A publisher replaces
// its list on every subscribe and cancel; a replaced list lives on until the last send that
// delivers it ends. The count of those sends is guarded by the publisher's gate, so taking and
// giving back a list costs no atomic operation of its own.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace ombrix::detail {

template <class Entry>
class SubscriberList {
 public:
  explicit SubscriberList(std::vector<Entry> entries) noexcept : entries_(std::move(entries)) {}
  SubscriberList(const SubscriberList&) = delete;
  SubscriberList& operator=(const SubscriberList&) = delete;

  [[nodiscard]] const std::vector<Entry>& entries() const noexcept { return entries_; }

  // The index of the first entry for which `is(entry)` holds, or -1.
  template <class Is>
  [[nodiscard]] std::ptrdiff_t indexOf(Is is) const noexcept {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (is(entries_[i])) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
  }

  // Under the gate.
  void addSend() noexcept { ++sends_; }
  // Under the gate. The list to destroy (after the gate) when this was the last send of a
  // retired list.
  [[nodiscard]] std::unique_ptr<SubscriberList> removeSend() noexcept {
    return --sends_ == 0 && retired_ ? std::unique_ptr<SubscriberList>(this) : nullptr;
  }
  // Under the gate, when the publisher stops using `list` (null: nothing). The list to destroy
  // (after the gate) when no send delivers it; otherwise the last of them destroys it.
  [[nodiscard]] static std::unique_ptr<SubscriberList> retire(SubscriberList* list) noexcept {
    if (!list) return nullptr;
    list->retired_ = true;
    return list->sends_ == 0 ? std::unique_ptr<SubscriberList>(list) : nullptr;
  }

 private:
  std::vector<Entry> entries_;
  std::size_t sends_ = 0;  // guarded by the gate
  bool retired_ = false;   // guarded by the gate
};

}  // namespace ombrix::detail
