#pragma once
// The shared state of a PassthroughSubject: a copy-on-write list of subscriptions and the
// delivery slots of the sends in progress. A send copies one pointer and takes a slot under
// the lock, then calls the handlers without it.
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "ombrix/streams/cancellable.hpp"
#include "ombrix/streams/detail/deliver_each.hpp"
#include "ombrix/streams/delivery_scope.hpp"
#include "ombrix/streams/detail/delivery_slot.hpp"
#include "ombrix/streams/detail/subscription.hpp"
#include "ombrix/streams/publisher.hpp"

namespace ombrix::detail {

template <class T>
class SubjectCore final : public Publisher<T>,
                          public std::enable_shared_from_this<SubjectCore<T>> {
 public:
  SubjectCore() = default;
  SubjectCore(const SubjectCore&) = delete;
  SubjectCore& operator=(const SubjectCore&) = delete;
  ~SubjectCore() override = default;

  // The caller keeps the subject alive: a handler may drop its last handle.
  void send(const T& value) {
    SnapshotPtr snapshot;
    DeliverySlot* slot = nullptr;
    {
      const std::lock_guard lock(mutex_);
      if (!subscribers_) return;
      snapshot = subscribers_;
      slot = &slots_.claim();
    }
    deliverEach(*snapshot, *slot, [&](const auto& s) { s->deliverValue(*slot, value); });
  }

  // The caller keeps the subject alive, as for send().
  void sendCompletion() {
    SnapshotPtr snapshot;
    DeliverySlot* slot = nullptr;
    {
      const std::lock_guard lock(mutex_);
      if (completed_) return;
      completed_ = true;
      if (!subscribers_) return;
      snapshot = std::move(subscribers_);
      slot = &slots_.claim();
    }
    deliverEach(*snapshot, *slot, [&](const auto& s) { s->deliverCompletion(*slot); });
  }

  Cancellable subscribe(std::function<void(const T&)> onValue,
                        std::function<void()> onCompletion) override {
    auto subscription =
        std::make_shared<Subscription<T>>(std::move(onValue), std::move(onCompletion));
    // The action holds the subject: its delivery slots are what orders the last handler call
    // before the handlers are destroyed, also once every handle of the subject is gone.
    auto cancel = cancelAction(subscription, [core = this->shared_from_this()](
                                                 const Subscription<T>& s, bool waitForCalls) {
      core->detach(s, waitForCalls);
    });
    bool completed = false;
    SnapshotPtr replaced;  // released after the lock: it may hold the last handlers
    {
      const std::lock_guard lock(mutex_);
      completed = completed_;
      if (!completed) {
        auto list = subscribers_ ? std::make_shared<List>(*subscribers_) : std::make_shared<List>();
        list->push_back(subscription);
        replaced = std::exchange(subscribers_, std::move(list));
      }
    }
    if (completed) {
      const DeliveryScope delivery;
      subscription->deliverCompletionNow();
      return Cancellable{};
    }
    return Cancellable(std::move(cancel));
  }

 private:
  using List = std::vector<std::shared_ptr<Subscription<T>>>;
  using SnapshotPtr = std::shared_ptr<const List>;

  // Takes a closed subscription off the list and, when asked, waits until no send calls it.
  void detach(const Subscription<T>& subscription, bool waitForRunningCalls) {
    SnapshotPtr replaced;  // released after the lock, as in subscribe()
    const DeliverySlot* slots = nullptr;
    {
      const std::lock_guard lock(mutex_);
      slots = slots_.existing();
      const auto isThis = [&](const auto& s) { return s.get() == &subscription; };
      if (subscribers_ && std::any_of(subscribers_->begin(), subscribers_->end(), isThis)) {
        try {
          auto list = std::make_shared<List>();
          list->reserve(subscribers_->size());
          std::copy_if(subscribers_->begin(), subscribers_->end(), std::back_inserter(*list),
                       [&](const auto& s) { return !isThis(s); });
          replaced = std::exchange(subscribers_,
                                   list->empty() ? SnapshotPtr{} : SnapshotPtr{std::move(list)});
        } catch (const std::bad_alloc&) {
          // Cancelling must not fail: a closed subscription left listed is skipped by sends.
        }
      }
    }
    if (waitForRunningCalls) DeliverySlots::waitWhileAnyCalls(slots, &subscription);
  }

  std::mutex mutex_;
  SnapshotPtr subscribers_;  // null while there is no subscriber
  bool completed_ = false;
  DeliverySlots slots_;
};

}  // namespace ombrix::detail
