#pragma once
// A thread-safe notification centre of our own.
//
//   ombrix::NotificationCenter center;
//   const ombrix::NotificationName didSave{"HostApp.DocumentDidSave"};
//   auto subscription = center.publisher(didSave, document).sink([](const ombrix::Notification& n) {
//     n.object.reference<Document>();  // the document that posted
//   });
//   center.post(didSave, document);
//
// Observing: each publisher() call makes a new stream; every subscription to it is one
// observer, registered until its Cancellable is cancelled or destroyed. An observer receives
// the notifications posted under its name by its object (matched by identity, see
// ObjectIdentity), or by any sender (also none) when it watches no object. The centre does not
// keep watched objects alive; the streams never complete and never fail.
//
// Delivery is synchronous: post() calls the matching observers present when it starts, in the
// order they subscribed, on the posting thread, and returns when they have all returned. No
// handler is called while the centre holds a lock, so handlers may post (the nested post is
// delivered before the outer one goes on), subscribe (the new observer receives later posts)
// and cancel any subscription. If handlers throw, the other observers still receive the
// notification; post() then rethrows the first exception.
//
// Cancelling a subscription:
// - after cancel() returns, no handler call of that observer begins;
// - called from outside every stream handler, cancel() also waits for a call of that
//   observer's handler running on another thread, so none runs after cancel() has returned,
//   and the handler has been destroyed by then (the wait is that of PassthroughSubject);
// - called from inside a handler (its own or any other stream's), cancel() does not wait: a
//   call already running on another thread may still finish. Self-cancelling and handlers
//   cancelling each other therefore cannot deadlock.
//
// Publishers and subscriptions hold the centre's registry (not a weak reference), so they may
// outlive the NotificationCenter object: after it is gone they receive nothing, and cancel()
// still waits for a handler call that a post begun before is running.
#include <memory>

#include "ombrix/export.hpp"
#include "ombrix/platform/notification.hpp"
#include "ombrix/platform/notification_centering.hpp"
#include "ombrix/platform/notification_name.hpp"
#include "ombrix/platform/notification_object.hpp"
#include "ombrix/platform/object_identity.hpp"
#include "ombrix/streams/any_publisher.hpp"

namespace ombrix {

namespace detail {
class ObserverRegistry;
}

class OMBRIX_API NotificationCenter final : public NotificationCentering {
 public:
  NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;
  ~NotificationCenter() override;

  [[nodiscard]] AnyPublisher<Notification> publisher(NotificationName name,
                                                     ObjectIdentity object = {}) override;
  using NotificationCentering::post;
  void post(const Notification& notification) override;
  void post(NotificationName name) override;

 private:
  std::shared_ptr<detail::ObserverRegistry> registry_;
};

}  // namespace ombrix
