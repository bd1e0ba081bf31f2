#pragma once
// The subscriber bookkeeping that the subjects and the notification centre share: numbered
// copy-on-write lists of subscriptions (SubscriberList) over a DeliveryHub. A send takes its
// list and a delivery slot under the gate, calls the handlers without it and gives the slot
// back without it too; subscribing and cancelling replace only their own list.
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

namespace ombrix::detail {

// `Filter` is what a send matches before calling a subscriber (the centre: the watched
// sender). Owned through ReleaseHub (see DeliveryHub).
template <class T, class Filter>
class SubscriberLists : public DeliveryHub,
                        public std::enable_shared_from_this<SubscriberLists<T, Filter>> {
 public:
  // Appends a subscription to list `index`; a subscriber of a closed list is completed at
  // once, inside this call.
  Cancellable subscribe(std::size_t index, Filter filter, std::function<void(const T&)> onValue,
                        std::function<void()> onCompletion) {
    auto subscription =
        std::make_shared<Subscription<T>>(std::move(onValue), std::move(onCompletion));
    // Made before listing: once listed, nothing may fail before the handle exists. The action
    // holds the lists: their delivery slots are what orders the last handler call before the
    // handlers are destroyed, also once the publisher is gone.
    auto cancel = cancelAction(subscription, [lists = this->shared_from_this(), index](
                                                 const Subscription<T>& s, bool waitForCalls) {
      lists->detach(index, s, waitForCalls);
    });
    bool closed = false;
    std::unique_ptr<List> replaced;  // destroyed after the gate: it may hold the last handlers
    {
      const std::lock_guard lock(gate_);
      if (index >= lists_.size()) lists_.resize(index + 1);
      Listing& listing = lists_[index];
      closed = listing.closed;
      if (!closed) {
        std::vector<Entry> entries;
        entries.reserve((listing.current ? listing.current->entries().size() : 0) + 1);
        if (listing.current) {
          entries.assign(listing.current->entries().begin(), listing.current->entries().end());
        }
        entries.push_back({std::move(filter), std::move(subscription)});
        replaced = retire(std::exchange(listing.current, List::make(std::move(entries))));
      }
    }
    if (closed) {
      const DeliveryScope delivery;
      subscription->deliverCompletionNow();
      return Cancellable{};
    }
    return Cancellable(std::move(cancel));
  }

 protected:
  struct Entry {
    [[no_unique_address]] Filter filter;
    std::shared_ptr<Subscription<T>> subscription;
  };

  // `lists` lists exist from the start (so closing one cannot fail).
  explicit SubscriberLists(std::size_t lists = 0) : lists_(lists) {}
  ~SubscriberLists() override {
    for (const Listing& listing : lists_) delete listing.current;
  }

  // Calls `call(subscription)` for each subscriber of list `index` that `wanted(filter)`
  // accepts; `begin()` runs first, under the gate, when the list has subscribers. The lists
  // stay alive until it returns, also when a handler drops their last owner.
  template <class Begin, class Wanted, class Call>
  void send(std::size_t index, Begin begin, Wanted wanted, Call call) {
    const List* list = nullptr;
    DeliverySlot* slot = nullptr;
    {
      const std::lock_guard lock(gate_);
      list = index < lists_.size() ? lists_[index].current : nullptr;
      if (!list) return;
      slot = &claim(list);
      begin();
    }
    deliver(*list, *slot, wanted, call);
  }

  // Closes list `index` (which exists) and completes its subscribers, once.
  void complete(std::size_t index) {
    const List* list = nullptr;
    DeliverySlot* slot = nullptr;
    {
      const std::lock_guard lock(gate_);
      Listing& listing = lists_[index];
      if (listing.closed) return;
      listing.closed = true;
      list = listing.current;
      if (!list) return;
      slot = &claim(list);
      // The list leaves the publisher: the completion's end destroys it.
      (void)retire(std::exchange(listing.current, nullptr));
    }
    deliver(
        *list, *slot, [](const Filter&) { return true; },
        [](Subscription<T>& s) { s.deliverCompletion(); });
  }

 private:
  using List = SubscriberList<Entry>;
  struct Listing {
    List* current = nullptr;  // null while the list has no subscriber
    bool closed = false;
  };

  template <class Wanted, class Call>
  void deliver(const List& list, DeliverySlot& slot, Wanted wanted, Call call) {
    const Send<List> sending(*this, slot);
    deliverEach(
        list.entries(), slot, [&](const Entry& e) { return wanted(e.filter); },
        [&](const Entry& e) { call(*e.subscription); });
  }

  // Takes a closed subscription off its list and, when asked, waits until no send calls it.
  void detach(std::size_t index, const Subscription<T>& subscription, bool waitForRunningCalls) {
    const auto isThis = [&](const Entry& e) { return e.subscription.get() == &subscription; };
    std::unique_ptr<List> replaced;  // destroyed after the gate, as in subscribe()
    {
      const std::lock_guard lock(gate_);
      List*& current = lists_[index].current;
      if (current && current->indexOf(isThis) >= 0) {
        try {
          std::vector<Entry> kept;
          kept.reserve(current->entries().size() - 1);
          std::remove_copy_if(current->entries().begin(), current->entries().end(),
                              std::back_inserter(kept), isThis);
          List* const next = kept.empty() ? nullptr : List::make(std::move(kept));
          replaced = retire(std::exchange(current, next));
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

  std::vector<Listing> lists_;  // guarded by gate_, by number
};

}  // namespace ombrix::detail
