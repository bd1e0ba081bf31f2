#pragma once
// The handle of one subscription: cancelling it, or destroying it, ends the subscription.
#include <atomic>
#include <functional>
#include <utility>

#include "ombrix/streams/delivery_scope.hpp"

namespace ombrix {

// Move-only RAII handle. A publisher creates one from the action that ends its subscription.
// A default-constructed handle controls nothing.
//
// cancel() and the destructor run the action until one run has happened outside every stream
// handler; later calls do nothing. A run inside a handler may not wait for handler calls on
// other threads (see PassthroughSubject), so a later cancel() from outside runs the action
// again to do that wait. The action must therefore be idempotent and must not throw.
//
// cancel() may be called from any thread, also concurrently on the same handle. Moving and
// assigning a handle need exclusive access, as for any object.
class Cancellable {
 public:
  Cancellable() noexcept = default;
  explicit Cancellable(std::function<void()> onCancel) noexcept : onCancel_(std::move(onCancel)) {}

  Cancellable(Cancellable&& other) noexcept
      : onCancel_(std::move(other.onCancel_)),
        settled_(other.settled_.load(std::memory_order_relaxed)) {
    other.onCancel_ = nullptr;
  }
  // Cancels what this handle controlled before taking over `other`'s subscription.
  Cancellable& operator=(Cancellable&& other) noexcept {
    if (this != &other) {
      cancel();
      onCancel_ = std::move(other.onCancel_);
      other.onCancel_ = nullptr;
      settled_.store(other.settled_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    return *this;
  }
  Cancellable(const Cancellable&) = delete;
  Cancellable& operator=(const Cancellable&) = delete;
  ~Cancellable() { cancel(); }

  // Idempotent. An action that throws terminates the program.
  void cancel() noexcept {
    if (!onCancel_ || settled_.load(std::memory_order_acquire)) return;
    const bool outsideHandlers = !insideDelivery();
    onCancel_();
    if (outsideHandlers) settled_.store(true, std::memory_order_release);
  }

 private:
  std::function<void()> onCancel_;
  std::atomic<bool> settled_{false};
};

}  // namespace ombrix
