#pragma once
// The extension point for streams: implement Publisher<T> and wrap it with AnyPublisher<T>.
#include <functional>

#include "ombrix/streams/cancellable.hpp"
#include "ombrix/streams/delivery_scope.hpp"

namespace ombrix {

// A never-failing stream of T. An implementation
// - calls onValue for each value and onCompletion at most once, never while it holds a lock,
//   and never after the returned Cancellable has been cancelled (PassthroughSubject documents
//   the waiting rules to follow);
// - returns a Cancellable whose action is idempotent (see Cancellable);
// - holds a DeliveryScope (delivery_scope.hpp) around its handler calls, so that a cancel()
//   from inside them does not wait for other threads;
// - accepts empty handlers as "ignore this event".
// A publisher with a subscriber list can often forward to a PassthroughSubject it owns.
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
