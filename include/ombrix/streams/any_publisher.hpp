#pragma once
// A type-erased, copyable handle to a never-failing stream.
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "ombrix/streams/cancellable.hpp"
#include "ombrix/streams/publisher.hpp"

namespace ombrix {

// Copies refer to the same stream and keep it alive. Two handles compare equal iff they refer
// to the same stream, so two reads of a stored publisher can be told apart from two fresh ones.
template <class T>
class AnyPublisher {
 public:
  // Throws std::invalid_argument when `publisher` is null.
  explicit AnyPublisher(std::shared_ptr<Publisher<T>> publisher)
      : publisher_(std::move(publisher)) {
    if (!publisher_) throw std::invalid_argument("ombrix::AnyPublisher: null publisher");
  }
  // Copies only (a move would leave a handle without a stream).
  AnyPublisher(const AnyPublisher&) = default;
  AnyPublisher& operator=(const AnyPublisher&) = default;
  ~AnyPublisher() = default;

  // Subscribes; the subscription lasts until the returned handle is cancelled or destroyed.
  [[nodiscard]] Cancellable sink(std::function<void(const T&)> onValue,
                                 std::function<void()> onCompletion = {}) const {
    return publisher_->subscribe(std::move(onValue), std::move(onCompletion));
  }

  [[nodiscard]] AnyPublisher eraseToAnyPublisher() const { return *this; }

  friend bool operator==(const AnyPublisher& a, const AnyPublisher& b) noexcept {
    return a.publisher_ == b.publisher_;
  }

 private:
  std::shared_ptr<Publisher<T>> publisher_;
};

}  // namespace ombrix
