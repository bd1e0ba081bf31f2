#pragma once
// One subscriber of a subject: its handlers and whether it is closed.
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include "ombrix/streams/delivery_scope.hpp"

namespace ombrix::detail {

// `closed_` is read with relaxed order on every delivery: what orders a handler call before a
// cancel() that waits is the delivery slot's progress mark or its release (see DeliverySlot),
// and a send on the cancelling thread itself sees the flag in program order.
template <class T>
class Subscription {
 public:
  Subscription(std::function<void(const T&)> onValue, std::function<void()> onCompletion)
      : onValue_(std::move(onValue)), onCompletion_(std::move(onCompletion)) {}
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  void deliverValue(const T& value) {
    if (!closed_.load(std::memory_order_relaxed) && onValue_) onValue_(value);
  }

  // Closes the subscription and, unless it was closed already, calls the completion handler.
  void deliverCompletion() {
    if (!closed_.exchange(true, std::memory_order_relaxed) && onCompletion_) onCompletion_();
  }

  // For a subscriber that nobody can cancel yet: it arrived after the completion.
  void deliverCompletionNow() {
    closed_.store(true, std::memory_order_relaxed);
    if (onCompletion_) onCompletion_();
  }

  // No handler call begins on this thread after this returns, nor on another thread once the
  // canceller's wait (DeliverySlots::waitWhileAnyMayCall) has returned.
  void close() noexcept { closed_.store(true, std::memory_order_relaxed); }

  // Only once no handler call can be running. Two cancel() calls may get here at once.
  void releaseHandlers() noexcept {
    if (released_.exchange(true, std::memory_order_acq_rel)) return;
    onValue_ = nullptr;
    onCompletion_ = nullptr;
  }

 private:
  std::atomic<bool> closed_{false};
  std::atomic<bool> released_{false};
  std::function<void(const T&)> onValue_;
  std::function<void()> onCompletion_;
};

// The cancel action of a listed subscription: closes it, lets `detach(subscription, wait)` take
// it off its publisher's list (and wait for its running calls when cancelled outside every
// handler), then destroys the handlers once none can run. Make it before listing the
// subscription, so that nothing can fail between listing it and handing out its Cancellable.
template <class T, class Detach>
std::function<void()> cancelAction(std::shared_ptr<Subscription<T>> subscription, Detach detach) {
  return [subscription = std::move(subscription), detach = std::move(detach)] {
    subscription->close();
    const bool waitForRunningCalls = !insideDelivery();
    detach(*subscription, waitForRunningCalls);
    if (waitForRunningCalls) subscription->releaseHandlers();
  };
}

}  // namespace ombrix::detail
