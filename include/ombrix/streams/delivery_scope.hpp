#pragma once

#include "ombrix/export.hpp"
// Marks the calling thread as being inside a stream handler call.
//
// cancel() from inside a handler must not wait for handler calls on other threads: two
// handlers that cancel each other's subscriptions on two threads would otherwise wait for
// each other forever. A publisher holds a DeliveryScope around every handler call it makes;
// a cancel action asks insideDelivery() to know whether it may wait.

namespace ombrix {

namespace detail {
OMBRIX_API inline thread_local unsigned deliveryDepth = 0;
}  // namespace detail

class DeliveryScope {
 public:
  DeliveryScope() noexcept { ++detail::deliveryDepth; }
  ~DeliveryScope() { --detail::deliveryDepth; }
  DeliveryScope(const DeliveryScope&) = delete;
  DeliveryScope& operator=(const DeliveryScope&) = delete;
};

[[nodiscard]] inline bool insideDelivery() noexcept { return detail::deliveryDepth != 0; }

}  // namespace ombrix
