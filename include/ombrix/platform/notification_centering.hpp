#pragma once
// The interface through which code observes and posts notifications, so that it can be
// handed NotificationCenter or a substitute. Implementers are shared by reference
// (std::shared_ptr<NotificationCentering>).
#include <utility>

#include "ombrix/platform/notification.hpp"
#include "ombrix/platform/notification_name.hpp"
#include "ombrix/platform/notification_object.hpp"
#include "ombrix/platform/object_identity.hpp"
#include "ombrix/streams/any_publisher.hpp"

namespace ombrix {

class NotificationCentering {
 public:
  virtual ~NotificationCentering() = default;

  // A new, never-failing stream of the notifications posted under `name` by `object`, or by
  // any sender when `object` is empty.
  [[nodiscard]] virtual AnyPublisher<Notification> publisher(NotificationName name,
                                                             ObjectIdentity object = {}) = 0;

  // Posts a notification; `object` is its sender. Observers receive `userInfo` as given.
  virtual void post(NotificationName name, NotificationObject object,
                    NotificationUserInfo userInfo) = 0;
  // Posts a notification without user info. An implementer that overrides only the overload
  // above re-exports this one (`using NotificationCentering::post;`) to offer it on its own type.
  virtual void post(NotificationName name, NotificationObject object = {}) {
    post(name, std::move(object), {});
  }

 protected:
  NotificationCentering() = default;
  NotificationCentering(const NotificationCentering&) = default;
  NotificationCentering& operator=(const NotificationCentering&) = default;
};

}  // namespace ombrix
