#pragma once
// The extension point for streams: implement Publisher<T> and wrap it with AnyPublisher<T>.
#include <functional>

#include "ombrix/streams/cancellable.hpp"

namespace ombrix {

// A never-failing stream of T. An implementation
// - calls onValue for each value and onCompletion at most once, never while it holds a lock,
//   and never after the returned Cancellable has been cancelled (PassthroughSubject documents
//   the waiting rules to follow);
// - returns a Cancellable whose action is idempotent (see Cancellable);
// - marks its handler calls with detail::DeliveryScope, so that a cancel() from inside them
//   does not wait for other threads;
// - accepts empty handlers as "ignore this event".
// A publisher with a subscriber list can reuse the subject's parts in "ombrix/streams/detail/":
// Subscription and cancelAction, DeliverySlots, deliverEach.
// The object's address is the stream's identity: AnyPublishers compare equal iff they wrap
// the same Publisher object.
template <class T>
class Publisher {
 public:
  virtual ~Publisher() = default;
  virtual Cancellable subscribe(std::function<void(const T&)> onValue,
                                std::function<void()> onCompletion) = 0;

 protected:
  Publisher() = default;
  Publisher(const Publisher&) = default;
  Publisher& operator=(const Publisher&) = default;
};

}  // namespace ombrix
