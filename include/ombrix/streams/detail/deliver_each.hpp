#pragma once
// One delivery of an event to a list of subscribers.
#include "ombrix/streams/delivery_scope.hpp"
#include "ombrix/streams/detail/delivery_slot.hpp"
#include "ombrix/streams/detail/first_exception.hpp"

namespace ombrix::detail {

// Calls `deliver(subscriber)` for each subscriber, marked as a delivery on this thread, then
// gives `slot` back. Every subscriber gets its call although some throw; the first exception
// is rethrown at the end.
template <class Subscribers, class Deliver>
void deliverEach(const Subscribers& subscribers, DeliverySlot& slot, Deliver deliver) {
  const SlotLease lease(slot);
  const DeliveryScope delivery;
  FirstException failure;
  for (const auto& subscriber : subscribers) {
    failure.run([&] { deliver(subscriber); });
  }
  failure.rethrowIfAny();
}

}  // namespace ombrix::detail
