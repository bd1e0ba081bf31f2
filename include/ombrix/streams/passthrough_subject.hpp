#pragma once
// A subject that forwards each sent value to its current subscribers and completes only when
// told to.
//
// Copies share one subject. All members are thread-safe.
//
// Delivery: a send reaches the subscribers present when it starts, in subscription order; a
// subscriber added during a send does not get that send's value. Values sent from one thread
// arrive in send order. Handlers are never called while a lock is held, so a handler may send,
// subscribe and cancel on this or any other subject; a send from inside a handler is delivered
// to everyone before the outer send goes on.
//
// Completion: sendCompletion() completes each current subscriber once; afterwards sends are
// ignored and a new subscriber is completed at once, inside sink(). No value call of a
// subscriber begins after its completion has begun (a value sent at the same moment from
// another thread may still be running). Destroying the last handle of a subject completes
// nobody: its subscribers just receive nothing more. Each subscription holds the subject's
// shared state until it is cancelled, so cancel() waits as described below also then.
//
// Cancelling (Cancellable::cancel() or its destructor):
// - after cancel() returns, no handler call of that subscription begins;
// - called from outside every stream handler, cancel() also waits for the handler calls of
//   that subscription running on other threads, so none runs after cancel() has returned; the
//   handlers are destroyed by then. The wait is precise: it waits for this subscription's
//   calls only, polling with back-off. (Where the system offers no process-wide memory
//   barrier, Linux membarrier, it waits until each send that may still call the subscription
//   has gone past it, which can include that send's calls of earlier subscribers.);
// - called from inside a stream handler (this subscription's or any other's, on any subject),
//   cancel() does not wait: a call of that subscription running on another thread may still
//   finish. This keeps self-cancel and two handlers cancelling each other on two threads free
//   of deadlock. A later cancel() of the same handle from outside does the wait. The handlers
//   are then destroyed with the handle.
//
// A throwing handler: the other subscribers still receive the event, then send(),
// sendCompletion() or sink() rethrows the first exception.
//
// Cost of a send: a short spin lock, taken once to pick up the subscriber list and a delivery
// slot and once to give them back (one atomic compare-exchange each), then per subscriber two
// plain stores, a relaxed load and the call: cancellation safety costs nothing per handler
// (see detail/delivery_slot.hpp). No allocation, except a delivery slot when more sends run at
// once than ever before on this subject. A cancel() that has to wait pays for the barrier.
#include <functional>
#include <memory>
#include <utility>

#include "ombrix/streams/any_publisher.hpp"
#include "ombrix/streams/cancellable.hpp"
#include "ombrix/streams/detail/subject_core.hpp"

namespace ombrix {

template <class T>
class PassthroughSubject {
 public:
  PassthroughSubject() : core_(detail::SubjectCore<T>::make()) {}
  // Copies only (a move would leave a handle without a subject).
  PassthroughSubject(const PassthroughSubject&) = default;
  PassthroughSubject& operator=(const PassthroughSubject&) = default;
  ~PassthroughSubject() = default;

  // A handler may destroy this handle: the subject lives until the send ends.
  void send(const T& value) const { core_->send(value); }
  void sendCompletion() const { core_->sendCompletion(); }

  [[nodiscard]] Cancellable sink(std::function<void(const T&)> onValue,
                                 std::function<void()> onCompletion = {}) const {
    return core_->subscribe(std::move(onValue), std::move(onCompletion));
  }

  // The wrapper keeps the subject alive; every erasure of one subject compares equal.
  [[nodiscard]] AnyPublisher<T> eraseToAnyPublisher() const { return AnyPublisher<T>(core_); }

  friend bool operator==(const PassthroughSubject& a, const PassthroughSubject& b) noexcept {
    return a.core_ == b.core_;
  }

 private:
  std::shared_ptr<detail::SubjectCore<T>> core_;
};

}  // namespace ombrix
