// The observers of a NotificationCenter: one subscriber list per name, numbered by the name's
// index (see SubscriberLists), so a post takes only its own name's list and subscribing and
// cancelling copy only their own name's list. Indexing instead of hashing takes a third off a
// post to one observer; the lists grow to the largest index observed, bounded as the names
// themselves are.
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "ombrix/platform/notification_center.hpp"
#include "ombrix/streams/cancellable.hpp"
#include "ombrix/streams/detail/delivery_hub.hpp"
#include "ombrix/streams/detail/subscriber_lists.hpp"
#include "ombrix/streams/detail/subscription.hpp"
#include "ombrix/streams/publisher.hpp"

namespace ombrix {

namespace detail {

// Each observer's filter is the sender it watches (empty: any sender).
class ObserverRegistry final : public SubscriberLists<Notification, ObjectIdentity> {
 public:
  [[nodiscard]] static std::shared_ptr<ObserverRegistry> make() {
    return std::shared_ptr<ObserverRegistry>(new ObserverRegistry, ReleaseHub{});
  }

  Cancellable addObserver(NotificationName name, ObjectIdentity sender,
                          std::function<void(const Notification&)> handler) {
    {
      const std::lock_guard lock(gate_);
      if (name.index() >= plain_.size()) plain_.resize(name.index() + 1);
      if (!plain_[name.index()]) {
        plain_[name.index()] = std::make_unique<const Notification>(Notification{name, {}, {}});
      }
    }
    return subscribe(name.index(), std::move(sender), std::move(handler), nullptr);
  }

  // A handler may drop the centre: the registry lives until the post ends.
  void post(const Notification& notification) {
    deliver(notification.name, [&] { return &notification; });
  }

  // A post without sender or user info delivers the one such notification of its name, made
  // when the name was first observed: the caller builds none.
  void post(NotificationName name) {
    deliver(name, [&] { return plain_[name.index()].get(); });
  }

 private:
  ObserverRegistry() = default;

  // Delivers `*notificationOf()`, which runs under the gate, to the observers of `name` that
  // match it.
  template <class NotificationOf>
  void deliver(NotificationName name, NotificationOf notificationOf) {
    const Notification* notification = nullptr;
    send(
        name.index(), [&] { notification = notificationOf(); },
        [&](const ObjectIdentity& sender) {
          return sender.empty() || notification->object.refersTo(sender);
        },
        [&](Subscription<Notification>& observer) { observer.deliverValue(*notification); });
  }

  // Guarded by gate_, by name index: the notification of a post without sender or user info,
  // for each name that has had observers. Immutable, and kept as long as the registry, so a
  // post may deliver it without the gate.
  std::vector<std::unique_ptr<const Notification>> plain_;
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

NotificationCenter::NotificationCenter() : registry_(detail::ObserverRegistry::make()) {}

NotificationCenter::~NotificationCenter() = default;

AnyPublisher<Notification> NotificationCenter::publisher(NotificationName name,
                                                         ObjectIdentity object) {
  return AnyPublisher<Notification>(
      std::make_shared<detail::NotificationPublisher>(registry_, name, std::move(object)));
}

void NotificationCenter::post(const Notification& notification) { registry_->post(notification); }

void NotificationCenter::post(NotificationName name) { registry_->post(name); }

}  // namespace ombrix
