#pragma once
// A notification as observers receive it: its name, its sender object and its user info.
#include <any>
#include <functional>
#include <map>
#include <string>

#include "ombrix/platform/notification_name.hpp"
#include "ombrix/platform/notification_object.hpp"

namespace ombrix {

// Extra values a poster attaches, by text key (`post(name, object, userInfo)`); the other
// `post` attaches none.
using NotificationUserInfo = std::map<std::string, std::any, std::less<>>;

struct Notification {
  NotificationName name;
  NotificationObject object;
  NotificationUserInfo userInfo;
};

}  // namespace ombrix
