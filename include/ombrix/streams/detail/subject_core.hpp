#pragma once
// The shared state of a PassthroughSubject: a copy-on-write list of subscriptions and the
// delivery slots of the sends in progress (see DeliveryHub). A send takes the list and a slot
// under the gate, calls the handlers without it and gives the slot back without it too.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "ombrix/streams/cancellable.hpp"
#include "ombrix/streams/delivery_scope.hpp"
#include "ombrix/streams/detail/deliver_each.hpp"
#include "ombrix/streams/detail/delivery_hub.hpp"
#include "ombrix/streams/detail/subscriber_list.hpp"
#include "ombrix/streams/detail/subscription.hpp"
#include "ombrix/streams/publisher.hpp"

namespace ombrix::detail {

template <class T>
class SubjectCore final : public DeliveryHub,
                          public Publisher<T>,
                          public std::enable_shared_from_this<SubjectCore<T>> {
 public:
  [[nodiscard]] static std::shared_ptr<SubjectCore> make() {
    return std::shared_ptr<SubjectCore>(new SubjectCore, ReleaseHub{});
  }

  // The subject stays alive until the send ends, also when a handler drops its last handle.
  void send(const T& value) {
    const List* list = nullptr;
    DeliverySlot* slot = nullptr;
    {
      const std::lock_guard lock(gate_);
      list = current_;
      if (!list) return;
      slot = &claim(list);
    }
    const Sending sending(*this, *slot);
    deliverEach(
        list->entries(), *slot, [](const auto&) { return true; },
        [&](const auto& subscription) { subscription->deliverValue(value); });
  }

  // The subject stays alive until the completion ends, as for send().
  void sendCompletion() {
    const List* list = nullptr;
    DeliverySlot* slot = nullptr;
    {
      const std::lock_guard lock(gate_);
      if (completed_) return;
      completed_ = true;
      list = current_;
      if (!list) return;
      slot = &claim(list);
      // The list leaves the subject: the completion's end destroys it.
      (void)retire(std::exchange(current_, nullptr));
    }
    const Sending sending(*this, *slot);
    deliverEach(
        list->entries(), *slot, [](const auto&) { return true; },
        [](const auto& subscription) { subscription->deliverCompletion(); });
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
    std::unique_ptr<List> replaced;  // destroyed after the gate: it may hold the last handlers
    {
      const std::lock_guard lock(gate_);
      completed = completed_;
      if (!completed) {
        std::vector<Entry> entries;
        entries.reserve((current_ ? current_->entries().size() : 0) + 1);
        if (current_) entries.assign(current_->entries().begin(), current_->entries().end());
        entries.push_back(subscription);
        replaced = retire(std::exchange(current_, List::make(std::move(entries))));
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
  using Entry = std::shared_ptr<Subscription<T>>;
  using List = SubscriberList<Entry>;
  using Sending = Send<List>;

  SubjectCore() = default;
  ~SubjectCore() override { delete current_; }

  // Takes a closed subscription off the list and, when asked, waits until no send calls it.
  void detach(const Subscription<T>& subscription, bool waitForRunningCalls) {
    const auto isThis = [&](const Entry& s) { return s.get() == &subscription; };
    std::unique_ptr<List> replaced;  // destroyed after the gate, as in subscribe()
    {
      const std::lock_guard lock(gate_);
      if (current_ && current_->indexOf(isThis) >= 0) {
        try {
          std::vector<Entry> kept;
          kept.reserve(current_->entries().size() - 1);
          std::copy_if(current_->entries().begin(), current_->entries().end(),
                       std::back_inserter(kept), [&](const Entry& s) { return !isThis(s); });
          List* next = kept.empty() ? nullptr : List::make(std::move(kept));
          replaced = retire(std::exchange(current_, next));
        } catch (const std::bad_alloc&) {
          // Cancelling must not fail: a closed subscription left listed is skipped by sends.
        }
      }
    }
    if (waitForRunningCalls) {
      waitWhileAnyMayCall(
          [&](const void* list) { return static_cast<const List*>(list)->indexOf(isThis); });
    }
  }

  List* current_ = nullptr;  // guarded by gate_; null while there is no subscriber
  bool completed_ = false;   // guarded by gate_
};

}  // namespace ombrix::detail
