#pragma once
// One delivery of an event to a list of subscribers.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "ombrix/streams/delivery_scope.hpp"
#include "ombrix/streams/detail/delivery_slot.hpp"
#include "ombrix/streams/detail/first_exception.hpp"

namespace ombrix::detail {

// Calls `deliver(entry)` for each entry that `wanted(entry)` accepts, marked as a delivery on
// this thread and marking in `slot` how far it got (see DeliverySlot). `deliver` reads
// whether its subscription is closed before calling a handler; the mark before it and that
// read must not be reordered by the compiler (the hardware side is the canceller's
// processWideBarrier()). Every entry gets its call although some throw; the first exception
// is rethrown at the end. Always inlined: a send to one subscriber is so short that a call and
// its register saves would be a sizeable part of it.
template <class Entries, class Wanted, class Deliver>
[[gnu::always_inline]] inline void deliverEach(const Entries& entries, DeliverySlot& slot,
                                               Wanted wanted, Deliver deliver) {
  const DeliveryScope delivery;
  FirstException failure;
  // The reached mark of the entry at hand (written by this thread when it claimed the slot);
  // one past it, the passed mark of the entry before.
  std::uint64_t reached = DeliverySlot::reachedMark(slot.base, 0);
  for (const auto& entry : entries) {
    if (wanted(entry)) {
      // Also tells cancellers that the entry before has been passed.
      slot.progress.store(reached, std::memory_order_release);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      failure.run([&] { deliver(entry); });
    }
    reached += 2;
  }
  // No mark for the end: giving back the slot says it (see DeliverySlot::finish()).
  failure.rethrowIfAny();
}

}  // namespace ombrix::detail
