// The observers of a NotificationCenter, grouped by name. Each name has a copy-on-write list,
// so a post takes its name's list and a delivery slot under the gate, then calls the handlers
// without it; subscribing and cancelling copy only their own name's list.
//
// Cancellation and the registry's lifetime follow the streams' DeliveryHub: a post marks in its
// slot how far it got through its list, a cancel from outside any handler waits until no post
// that took a list holding the observer may still call it, and the registry outlives the
// posts that run when its last owner lets go.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "ombrix/platform/notification_center.hpp"
#include "ombrix/streams/cancellable.hpp"
#include "ombrix/streams/detail/deliver_each.hpp"
#include "ombrix/streams/detail/delivery_hub.hpp"
#include "ombrix/streams/detail/subscriber_list.hpp"
#include "ombrix/streams/detail/subscription.hpp"
#include "ombrix/streams/publisher.hpp"

namespace ombrix {

namespace detail {

class ObserverRegistry final : public DeliveryHub,
                               public std::enable_shared_from_this<ObserverRegistry> {
 public:
  [[nodiscard]] static std::shared_ptr<ObserverRegistry> make() {
    return std::shared_ptr<ObserverRegistry>(new ObserverRegistry, ReleaseHub{});
  }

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
    std::unique_ptr<List> replaced;  // destroyed after the gate: it may hold the last handlers
    {
      const std::lock_guard lock(gate_);
      if (name.index() >= observers_.size()) observers_.resize(name.index() + 1);
      if (name.index() >= plain_.size()) plain_.resize(name.index() + 1);
      if (!plain_[name.index()]) {
        plain_[name.index()] = std::make_unique<const Notification>(Notification{name, {}, {}});
      }
      List*& current = observers_[name.index()];
      std::vector<Observer> entries;
      entries.reserve((current ? current->entries().size() : 0) + 1);
      if (current) entries.assign(current->entries().begin(), current->entries().end());
      entries.push_back({std::move(sender), std::move(subscription)});
      replaced = retire(std::exchange(current, List::make(std::move(entries))));
    }
    return Cancellable(std::move(cancel));
  }

  // A handler may drop the centre: the registry lives until the post ends.
  void post(const Notification& notification) {
    deliver(notification.name, [&](std::size_t) -> const Notification& { return notification; });
  }

  // A post without sender or user info delivers the one such notification of its name, made
  // when the name was first observed: the caller builds none.
  void post(NotificationName name) {
    deliver(name, [&](std::size_t index) -> const Notification& { return *plain_[index]; });
  }

 private:
  using Subscriber = Subscription<Notification>;
  struct Observer {
    ObjectIdentity sender;  // empty: any sender
    std::shared_ptr<Subscriber> subscription;
  };
  using List = SubscriberList<Observer>;
  using Posting = Send<List>;

  ObserverRegistry() = default;
  ~ObserverRegistry() override {
    for (List* list : observers_) delete list;
  }

  // Delivers `notificationOf(name.index())`, which runs under the gate, to the observers of
  // `name` that match it.
  template <class NotificationOf>
  void deliver(NotificationName name, NotificationOf notificationOf) {
    const List* list = nullptr;
    DeliverySlot* slot = nullptr;
    const Notification* notification = nullptr;
    {
      const std::lock_guard lock(gate_);
      list = listOf(name);
      if (!list) return;
      slot = &claim(list);
      notification = &notificationOf(name.index());
    }
    const Posting posting(*this, *slot);
    deliverEach(
        list->entries(), *slot,
        [&](const Observer& o) {
          return o.sender.empty() || notification->object.refersTo(o.sender);
        },
        [&](const Observer& o) { o.subscription->deliverValue(*notification); });
  }

  // Under the gate. Null when no observer watches `name`.
  [[nodiscard]] List* listOf(NotificationName name) const noexcept {
    return name.index() < observers_.size() ? observers_[name.index()] : nullptr;
  }

  // Takes a closed observer off its list and, when asked, waits until no post calls it.
  void detach(NotificationName name, const Subscriber& subscription, bool waitForRunningCalls) {
    const auto isThis = [&](const Observer& o) { return o.subscription.get() == &subscription; };
    std::unique_ptr<List> replaced;  // destroyed after the gate, as in addObserver()
    {
      const std::lock_guard lock(gate_);
      List* const current = listOf(name);
      if (current && current->indexOf(isThis) >= 0) {
        try {
          std::vector<Observer> kept;
          kept.reserve(current->entries().size() - 1);
          std::copy_if(current->entries().begin(), current->entries().end(),
                       std::back_inserter(kept), [&](const Observer& o) { return !isThis(o); });
          List* const next = kept.empty() ? nullptr : List::make(std::move(kept));
          replaced = retire(std::exchange(observers_[name.index()], next));
        } catch (const std::bad_alloc&) {
          // Cancelling must not fail: a closed observer left listed is skipped by posts.
        }
      }
    }
    if (waitForRunningCalls) {
      waitWhileAnyMayCall(
          [&](const void* list) { return static_cast<const List*>(list)->indexOf(isThis); });
    }
  }

  // Guarded by gate_. The list of each name by its index (NotificationName::index()), null for
  // a name nobody observes; each list is owned here while it is current (see
  // SubscriberList). Indexing instead of hashing takes a third off a post to one observer;
  // the array grows to the largest index observed, bounded as the names themselves are.
  std::vector<List*> observers_;
  // Guarded by gate_, by name index as observers_: the notification of a post without sender
  // or user info, for each name that has had observers. Immutable, and kept as long as the
  // registry, so a post may deliver it without the gate.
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
