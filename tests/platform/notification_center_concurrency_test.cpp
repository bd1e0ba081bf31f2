// Posting, subscribing and cancelling from many threads at once. Meant for ThreadSanitizer as
// much as for the checks: no data race, no deadlock, no delivery after cancel() returns.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "ombrix/platform/notification_center.hpp"

namespace {

using ombrix::Cancellable;
using ombrix::Notification;
using ombrix::NotificationCenter;
using ombrix::NotificationName;

const NotificationName tick{"HostApp.Clock.Tick"};
const NotificationName tock{"HostApp.Clock.Tock"};

TEST(NotificationCenterConcurrency, NoDeliveryReachesAnObserverAfterItsCancelReturns) {
  NotificationCenter center;
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> lateDeliveries{0};
  std::atomic<std::size_t> deliveries{0};

  std::vector<std::thread> posters;
  for (int i = 0; i < 3; ++i) {
    posters.emplace_back([&, i] {
      // Kept in a local so that the sender outlives the posts made with it.
      const auto sender = std::make_shared<int>(i);
      while (!stop.load()) {
        center.post(tick);
        center.post(tock, sender);
      }
    });
  }
  std::vector<std::thread> observers;
  for (int i = 0; i < 3; ++i) {
    observers.emplace_back([&] {
      for (int round = 0; round < 300; ++round) {
        // Held by shared_ptr and copied into the handler, so even a late delivery could still read
        // the flag after this round has ended.
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        auto subscription =
            center.publisher(round % 2 ? tick : tock).sink([&, cancelled](const Notification&) {
              if (cancelled->load()) lateDeliveries.fetch_add(1);
              deliveries.fetch_add(1);
            });
        std::this_thread::yield();
        subscription.cancel();
        // Must follow cancel(). Set earlier, it would count deliveries that were legitimately
        // running while cancel() was still waiting.
        cancelled->store(true);
      }
    });
  }
  // The observers end by themselves after 300 rounds, but the posters loop until stop is set, so
  // this order is needed. It also keeps posts coming during the rounds.
  for (auto& thread : observers) thread.join();
  stop.store(true);
  for (auto& thread : posters) thread.join();

  EXPECT_EQ(lateDeliveries.load(), 0U);
  // Without at least one delivery the check above would prove nothing.
  EXPECT_GT(deliveries.load(), 0U);
}

TEST(NotificationCenterConcurrency, CancelFromOutsideWaitsForTheRunningHandlerAndDestroysIt) {
  NotificationCenter center;
  std::atomic<bool> entered{false};
  std::atomic<bool> finished{false};
  // The handler captures a second owner. Once it is destroyed the count falls from 2 to 1, which
  // is visible through the weak pointer.
  const auto handlerState = std::make_shared<int>(0);
  const std::weak_ptr<int> handlerAlive = handlerState;
  auto subscription = center.publisher(tick).sink([&, state = handlerState](const Notification&) {
    entered.store(true);
    // Keeps the handler busy while the main thread calls cancel(). If cancel() returned without
    // waiting, finished would most likely still be false.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    finished.store(true);
  });
  std::thread poster([&] { center.post(tick); });
  while (!entered.load()) std::this_thread::yield();

  subscription.cancel();

  EXPECT_TRUE(finished.load());
  EXPECT_EQ(handlerAlive.use_count(), 1) << "only the test's own reference is left";
  // Joined after the checks, because joining first would itself wait for the handler and hide a
  // cancel() that did not.
  poster.join();
}

// The post begins while the process may still have one thread, when the centre's bookkeeping
// takes no atomic read-modify-write; a thread that its handler starts must still find the
// handler running and wait for it.
TEST(NotificationCenterConcurrency, ACancelOnAThreadStartedByTheHandlerWaitsForIt) {
  NotificationCenter center;
  std::atomic<bool> finished{false};
  std::atomic<bool> finishedWhenCancelReturned{false};
  std::thread canceller;
  Cancellable subscription;
  subscription = center.publisher(tick).sink([&](const Notification&) {
    canceller = std::thread([&] {
      subscription.cancel();
      finishedWhenCancelReturned.store(finished.load());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    finished.store(true);
  });
  center.post(tick);
  canceller.join();
  EXPECT_TRUE(finishedWhenCancelReturned.load());
}

// Each handler waits in meet until the other is running too, so both cancels aim at a handler that
// is active on another thread. If each waited for the other to finish, neither join would return;
// getting through the 50 rounds is the check.
TEST(NotificationCenterConcurrency, HandlersOnTwoThreadsMayCancelEachOther) {
  for (int round = 0; round < 50; ++round) {
    NotificationCenter center;
    // Both are declared first because each handler refers to the other's subscription, and both
    // are assigned before a thread posts.
    Cancellable a;
    Cancellable b;
    std::atomic<int> arrived{0};
    const auto meet = [&] {
      arrived.fetch_add(1);
      while (arrived.load() < 2) std::this_thread::yield();
    };
    a = center.publisher(tick).sink([&](const Notification&) {
      meet();
      b.cancel();
    });
    b = center.publisher(tock).sink([&](const Notification&) {
      meet();
      a.cancel();
    });
    std::thread first([&] { center.post(tick); });
    std::thread second([&] { center.post(tock); });
    first.join();
    second.join();
  }
}

TEST(NotificationCenterConcurrency, EveryPostReachesEveryObserverPresentThroughout) {
  NotificationCenter center;
  constexpr int postsPerThread = 2000;
  constexpr int threads = 4;
  std::atomic<int> received{0};
  // Subscribed before the first post and held to the end, so it must see 4 x 2000 = 8000
  // deliveries.
  auto steady = center.publisher(tick).sink([&](const Notification&) { received.fetch_add(1); });
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    while (!stop.load()) {
      // Subscribes and drops the subscription on each pass, so the set of observers keeps changing
      // while posts are being delivered.
      auto passing = center.publisher(tick).sink([](const Notification&) {});
    }
  });
  std::vector<std::thread> posters;
  for (int i = 0; i < threads; ++i) {
    posters.emplace_back([&] {
      for (int n = 0; n < postsPerThread; ++n) center.post(tick);
    });
  }
  // The posters finish before stop is set, so the churn can go on for as long as they post.
  for (auto& thread : posters) thread.join();
  stop.store(true);
  churn.join();
  EXPECT_EQ(received.load(), postsPerThread * threads);
}

// The centre is destroyed while another thread is still inside a post, and the subscription is
// cancelled only after that post has returned: cancel() must still be ordered after the
// handler's last call. Relaxed flags only, so ThreadSanitizer sees a race on `lastCall` and on the
// handler itself if cancel() does not provide that order.
TEST(NotificationCenterConcurrency, CancelAfterTheCentreIsGoneIsOrderedAfterTheLastCall) {
  auto center = std::make_unique<NotificationCenter>();
  int lastCall = 0;
  std::atomic<bool> entered{false};
  std::atomic<bool> proceed{false};
  std::atomic<bool> leaving{false};
  auto subscription = center->publisher(tick).sink([&](const Notification&) {
    entered.store(true, std::memory_order_release);  // the post has read the centre
    while (!proceed.load(std::memory_order_relaxed)) std::this_thread::yield();
    lastCall = 1;
    leaving.store(true, std::memory_order_relaxed);
  });
  std::thread poster([&center] { center->post(tick); });
  while (!entered.load(std::memory_order_acquire)) std::this_thread::yield();
  center.reset();
  proceed.store(true, std::memory_order_relaxed);
  while (!leaving.load(std::memory_order_relaxed)) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the post returns
  subscription.cancel();
  EXPECT_EQ(lastCall, 1);
  poster.join();
}

}  // namespace
