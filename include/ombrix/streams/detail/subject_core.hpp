#pragma once
// The shared state of a PassthroughSubject: one subscriber list (see SubscriberLists).
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include "ombrix/streams/cancellable.hpp"
#include "ombrix/streams/detail/delivery_hub.hpp"
#include "ombrix/streams/detail/subscriber_lists.hpp"
#include "ombrix/streams/detail/subscription.hpp"
#include "ombrix/streams/publisher.hpp"

namespace ombrix::detail {

// A subject's subscribers take every value.
struct EverySubscriber {};

template <class T>
class SubjectCore final : public SubscriberLists<T, EverySubscriber>, public Publisher<T> {
 public:
  [[nodiscard]] static std::shared_ptr<SubjectCore> make() {
    return std::shared_ptr<SubjectCore>(new SubjectCore, ReleaseHub{});
  }

  // The subject stays alive until the send ends, also when a handler drops its last handle.
  void send(const T& value) {
    Lists::send(
        list, [] {}, [](EverySubscriber) { return true; },
        [&](Subscription<T>& s) { s.deliverValue(value); });
  }

  // The subject stays alive until the completion ends, as for send().
  void sendCompletion() { Lists::complete(list); }

  Cancellable subscribe(std::function<void(const T&)> onValue,
                        std::function<void()> onCompletion) override {
    return Lists::subscribe(list, {}, std::move(onValue), std::move(onCompletion));
  }

 private:
  using Lists = SubscriberLists<T, EverySubscriber>;
  static constexpr std::size_t list = 0;

  SubjectCore() : Lists(1) {}
};

}  // namespace ombrix::detail
