#pragma once
// The interface through which code observes and posts notifications, so that it can be
// handed NotificationCenter or a substitute. Implementers are shared by reference
// (std::shared_ptr<NotificationCentering>).
#include <utility>

#include "ombrix/export.hpp"
#include "ombrix/platform/notification.hpp"
#include "ombrix/platform/notification_name.hpp"
#include "ombrix/platform/notification_object.hpp"
#include "ombrix/platform/object_identity.hpp"
#include "ombrix/streams/any_publisher.hpp"

namespace ombrix {

class OMBRIX_API NotificationCentering {
 public:
  virtual ~NotificationCentering() = default;

  // A new, never-failing stream of the notifications posted under `name` by `object`, or by
  // any sender when `object` is empty.
  [[nodiscard]] virtual AnyPublisher<Notification> publisher(NotificationName name,
                                                             ObjectIdentity object = {}) = 0;

  // Posts `notification` to its observers. The overloads below build it in place at the call
  // site, so it reaches the observers without a copy or a move.
  virtual void post(const Notification& notification) = 0;

  // Posts a notification; `object` is its sender. Observers receive `userInfo` as given.
  void post(NotificationName name, NotificationObject object, NotificationUserInfo userInfo) {
    post(Notification{name, std::move(object), std::move(userInfo)});
  }
  // Posts a notification without user info. An implementer re-exports these overloads
  // (`using NotificationCentering::post;`) to offer them on its own type.
  void post(NotificationName name, NotificationObject object) {
    post(Notification{name, std::move(object), {}});
  }
  // Posts a notification without sender or user info. An implementer may deliver one such
  // notification of each name for all these posts, since they are all alike.
  virtual void post(NotificationName name) { post(Notification{name, {}, {}}); }

 protected:
  NotificationCentering() = default;
  NotificationCentering(const NotificationCentering&) = default;
  NotificationCentering& operator=(const NotificationCentering&) = default;
};

}  // namespace ombrix
