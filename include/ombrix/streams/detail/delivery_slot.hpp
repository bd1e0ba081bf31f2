#pragma once
// A send in progress publishes in its slot which subscription it is calling. cancel() reads
// the slots to wait for exactly that subscription's running call, and the senders pay one
// exchange per handler call instead of a shared in-flight counter.
#include <atomic>
#include <memory>

namespace ombrix::detail {

// Own cache line: senders on different threads must not share one. A subject keeps its slots
// in a list that only grows at the head, so a canceller may walk it without the lock.
struct alignas(64) DeliverySlot {
  explicit DeliverySlot(std::unique_ptr<DeliverySlot> older) noexcept : next(std::move(older)) {}

  std::atomic<const void*> current{nullptr};
  // Taken under the subject's lock, given back without it when the send ends.
  std::atomic<bool> busy{false};
  const std::unique_ptr<DeliverySlot> next;
};

// Marks one handler call in a slot.
class SlotOccupation {
 public:
  // The sequentially consistent exchange pairs with the canceller's sequentially consistent
  // close and read of the slot: either the sender then sees the subscription closed, or the
  // canceller sees the sender in the slot and waits.
  SlotOccupation(DeliverySlot& slot, const void* subscription) noexcept : slot_(slot) {
    slot_.current.exchange(subscription, std::memory_order_seq_cst);
  }
  // Release: the canceller that reads the slot empty sees the whole call.
  ~SlotOccupation() { slot_.current.store(nullptr, std::memory_order_release); }
  SlotOccupation(const SlotOccupation&) = delete;
  SlotOccupation& operator=(const SlotOccupation&) = delete;

 private:
  DeliverySlot& slot_;
};

// Gives a slot back when the send ends.
class SlotLease {
 public:
  explicit SlotLease(DeliverySlot& slot) noexcept : slot_(slot) {}
  ~SlotLease() { slot_.busy.store(false, std::memory_order_release); }
  SlotLease(const SlotLease&) = delete;
  SlotLease& operator=(const SlotLease&) = delete;

 private:
  DeliverySlot& slot_;
};

// Yields, then sleeps a little longer on each attempt (up to a millisecond): a wait for a
// running handler call is rare and should neither burn a core nor add a cost to every send.
void pauseBriefly(unsigned attempt) noexcept;

inline void waitWhileCalling(const DeliverySlot& slot, const void* subscription) noexcept {
  for (unsigned attempt = 0; slot.current.load(std::memory_order_seq_cst) == subscription;
       ++attempt) {
    pauseBriefly(attempt);
  }
}

// The slots of one publisher, guarded by the publisher's lock. A send that may call a
// subscription took its slot before that subscription was taken off the publisher's list, so
// a canceller reads existing() in the same critical section as the removal and watches those
// slots after the lock.
class DeliverySlots {
 public:
  // Under the lock.
  DeliverySlot& claim() {
    DeliverySlot* slot = head_.get();
    while (slot && slot->busy.load(std::memory_order_acquire)) slot = slot->next.get();
    if (!slot) {
      head_ = std::make_unique<DeliverySlot>(std::move(head_));
      slot = head_.get();
    }
    slot->busy.store(true, std::memory_order_relaxed);
    return *slot;
  }

  // Under the lock.
  [[nodiscard]] const DeliverySlot* existing() const noexcept { return head_.get(); }

  // Without the lock; `slots` from existing().
  static void waitWhileAnyCalls(const DeliverySlot* slots, const void* subscription) noexcept {
    for (; slots; slots = slots->next.get()) waitWhileCalling(*slots, subscription);
  }

 private:
  std::unique_ptr<DeliverySlot> head_;
};

}  // namespace ombrix::detail
