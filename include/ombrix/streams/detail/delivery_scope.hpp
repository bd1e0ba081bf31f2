#pragma once
// Marks the calling thread as being inside a stream handler call.
//
// cancel() from inside a handler must not wait for handler calls on other threads: two
// handlers that cancel each other's subscriptions on two threads would otherwise wait for
// each other forever.

namespace ombrix::detail {

inline thread_local unsigned deliveryDepth = 0;

class DeliveryScope {
 public:
  DeliveryScope() noexcept { ++deliveryDepth; }
  ~DeliveryScope() { --deliveryDepth; }
  DeliveryScope(const DeliveryScope&) = delete;
  DeliveryScope& operator=(const DeliveryScope&) = delete;
};

[[nodiscard]] inline bool insideDelivery() noexcept { return deliveryDepth != 0; }

}  // namespace ombrix::detail
