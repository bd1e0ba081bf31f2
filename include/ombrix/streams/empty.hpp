#pragma once
// A stream without values that, when asked to, completes each subscriber at the moment it
// subscribes (synchronously, inside sink()).
#include <functional>
#include <memory>
#include <utility>

#include "ombrix/streams/any_publisher.hpp"
#include "ombrix/streams/cancellable.hpp"
#include "ombrix/streams/delivery_scope.hpp"
#include "ombrix/streams/publisher.hpp"

namespace ombrix {
namespace detail {

template <class T>
class EmptyPublisher final : public Publisher<T> {
 public:
  explicit EmptyPublisher(bool completeImmediately) : completeImmediately_(completeImmediately) {}

  // A throwing completion handler's exception leaves subscribe().
  Cancellable subscribe(std::function<void(const T&)>,
                        std::function<void()> onCompletion) override {
    if (completeImmediately_ && onCompletion) {
      const DeliveryScope delivery;
      onCompletion();
    }
    return Cancellable{};
  }

  [[nodiscard]] bool completeImmediately() const noexcept { return completeImmediately_; }

 private:
  bool completeImmediately_;
};

}  // namespace detail

// Each constructed Empty is a stream of its own; its copies and erasures are the same stream.
template <class T>
class Empty {
 public:
  explicit Empty(bool completeImmediately = true)
      : publisher_(std::make_shared<detail::EmptyPublisher<T>>(completeImmediately)) {}
  Empty(const Empty&) = default;
  Empty& operator=(const Empty&) = default;
  ~Empty() = default;

  [[nodiscard]] bool completeImmediately() const noexcept {
    return publisher_->completeImmediately();
  }

  [[nodiscard]] Cancellable sink(std::function<void(const T&)> onValue,
                                 std::function<void()> onCompletion = {}) const {
    return publisher_->subscribe(std::move(onValue), std::move(onCompletion));
  }

  [[nodiscard]] AnyPublisher<T> eraseToAnyPublisher() const { return AnyPublisher<T>(publisher_); }

 private:
  std::shared_ptr<detail::EmptyPublisher<T>> publisher_;
};

}  // namespace ombrix
