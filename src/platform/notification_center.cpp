// The observers of a NotificationCenter, grouped by name. Each name has a copy-on-write list,
// so a post copies one pointer and takes a delivery slot under the lock, then calls the
// handlers without it; subscribing and cancelling copy only their own name's list.
//
// Cancellation uses the streams' delivery slots: a post marks in its slot the observer it is
// calling, and a cancel from outside any handler waits until no slot that existed when it took
// the observer off its list still calls it.
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "ombrix/platform/notification_center.hpp"
#include "ombrix/streams/cancellable.hpp"
#include "ombrix/streams/delivery_scope.hpp"
#include "ombrix/streams/detail/delivery_slot.hpp"
#include "ombrix/streams/detail/first_exception.hpp"
#include "ombrix/streams/detail/subscription.hpp"
#include "ombrix/streams/publisher.hpp"

namespace ombrix {

namespace detail {

class ObserverRegistry final : public std::enable_shared_from_this<ObserverRegistry> {
 public:
  Cancellable addObserver(NotificationName name, ObjectIdentity sender,
                          std::function<void(const Notification&)> handler) {
    auto subscription = std::make_shared<Subscriber>(std::move(handler), nullptr);
    // Made before registering: once registered, nothing may fail before the handle exists.
    // The action holds the registry: its delivery slots are what orders the observer's last
    // call before the handler is destroyed, also once the centre is gone.
    auto cancel = cancelAction(subscription, [registry = shared_from_this(), name](
                                                 const Subscriber& s, bool waitForCalls) {
      registry->detach(name, s, waitForCalls);
    });
    ListPtr replaced;  // released after the lock: it may hold the last handlers
    {
      const std::lock_guard lock(mutex_);
      const auto found = observers_.find(name);
      auto grown = found == observers_.end() ? std::make_shared<ObserverList>()
                                             : std::make_shared<ObserverList>(*found->second);
      grown->push_back({std::move(sender), std::move(subscription)});
      if (found == observers_.end()) {
        observers_.emplace(name, std::move(grown));
      } else {
        replaced = std::exchange(found->second, std::move(grown));
      }
    }
    return Cancellable(std::move(cancel));
  }

  // The caller keeps the registry alive: a handler may drop the centre.
  void post(NotificationName name, NotificationObject object, NotificationUserInfo userInfo) {
    ListPtr observers;
    DeliverySlot* slot = nullptr;
    {
      const std::lock_guard lock(mutex_);
      const auto found = observers_.find(name);
      if (found == observers_.end()) return;
      observers = found->second;
      slot = &slots_.claim();
    }
    const SlotLease lease(*slot);
    const DeliveryScope delivery;
    const Notification notification{name, std::move(object), std::move(userInfo)};
    const ObjectIdentity& sender = notification.object.identity();
    FirstException failure;
    for (const Observer& observer : *observers) {
      if (observer.sender.empty() || observer.sender == sender) {
        failure.run([&] { observer.subscription->deliverValue(*slot, notification); });
      }
    }
    failure.rethrowIfAny();
  }

 private:
  using Subscriber = Subscription<Notification>;
  struct Observer {
    ObjectIdentity sender;  // empty: any sender
    std::shared_ptr<Subscriber> subscription;
  };
  using ObserverList = std::vector<Observer>;
  using ListPtr = std::shared_ptr<const ObserverList>;

  // Takes a closed observer off its list and, when asked, waits until no post calls it. A post
  // that could still call it took its slot before the removal, so the slots that existed then
  // are the ones to watch.
  void detach(NotificationName name, const Subscriber& subscription, bool waitForRunningCalls) {
    ListPtr replaced;  // released after the lock, as in addObserver()
    const DeliverySlot* slots = nullptr;
    {
      const std::lock_guard lock(mutex_);
      slots = slots_.existing();
      if (const auto found = observers_.find(name); found != observers_.end()) {
        try {
          const ObserverList& current = *found->second;
          auto kept = std::make_shared<ObserverList>();
          kept->reserve(current.size());
          std::copy_if(current.begin(), current.end(), std::back_inserter(*kept),
                       [&](const Observer& o) { return o.subscription.get() != &subscription; });
          if (kept->empty()) {
            replaced = std::move(found->second);
            observers_.erase(found);
          } else {
            replaced = std::exchange(found->second, std::move(kept));
          }
        } catch (const std::bad_alloc&) {
          // Cancelling must not fail: a closed observer left listed is skipped by posts.
        }
      }
    }
    if (waitForRunningCalls) DeliverySlots::waitWhileAnyCalls(slots, &subscription);
  }

  std::mutex mutex_;
  // No name with an empty list. Open addressing: finding a name's list is a mask and a probe,
  // not a division and a walk.
  boost::unordered_flat_map<NotificationName, ListPtr, std::hash<NotificationName>> observers_;
  DeliverySlots slots_;
};

namespace {

// One publisher() call's stream; each subscription to it is one observer.
class NotificationPublisher final : public Publisher<Notification> {
 public:
  NotificationPublisher(std::shared_ptr<ObserverRegistry> registry, NotificationName name,
                        ObjectIdentity sender)
      : registry_(std::move(registry)), name_(name), sender_(std::move(sender)) {}

  // The stream never completes, so the completion handler is never called.
  Cancellable subscribe(std::function<void(const Notification&)> onValue,
                        std::function<void()> /*onCompletion*/) override {
    return registry_->addObserver(name_, sender_, std::move(onValue));
  }

 private:
  std::shared_ptr<ObserverRegistry> registry_;
  NotificationName name_;
  ObjectIdentity sender_;
};

}  // namespace

}  // namespace detail

NotificationCenter::NotificationCenter() : registry_(std::make_shared<detail::ObserverRegistry>()) {}

NotificationCenter::~NotificationCenter() = default;

AnyPublisher<Notification> NotificationCenter::publisher(NotificationName name,
                                                         ObjectIdentity object) {
  return AnyPublisher<Notification>(
      std::make_shared<detail::NotificationPublisher>(registry_, name, std::move(object)));
}

void NotificationCenter::post(NotificationName name, NotificationObject object,
                              NotificationUserInfo userInfo) {
  std::shared_ptr{registry_}->post(name, std::move(object), std::move(userInfo));
}

void NotificationCenter::post(NotificationName name, NotificationObject object) {
  std::shared_ptr{registry_}->post(name, std::move(object), {});
}

}  // namespace ombrix
