// PassthroughSubject under several threads. Each scenario is built so that the fault it
// targets (a lost cancellation wait, a deadlock, a double completion, a data race) shows as a
// failed expectation, a ThreadSanitizer report or an abort with a message.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "ombrix/streams/detail/delivery_slot.hpp"
#include "ombrix/streams/passthrough_subject.hpp"

namespace {

using ombrix::Cancellable;
using ombrix::PassthroughSubject;
using namespace std::chrono_literals;

// A deadlock must fail the test, not hang it.
template <class Scenario>
void withinDeadline(Scenario scenario) {
  auto finished = std::async(std::launch::async, scenario);
  if (finished.wait_for(30s) != std::future_status::ready) {
    std::cerr << "scenario did not finish: deadlock\n";
    std::abort();
  }
  finished.get();
}

template <class First, class Second>
void runOnTwoThreads(First first, Second second) {
  std::thread a(first);
  std::thread b(second);
  a.join();
  b.join();
}

void arriveAndWait(std::atomic<int>& arrived, int expected) {
  arrived.fetch_add(1);
  while (arrived.load() < expected) std::this_thread::yield();
}

class Senders {
 public:
  template <class Send>
  Senders(int count, Send send) {
    for (int id = 0; id < count; ++id) {
      threads_.emplace_back([this, id, send] {
        for (int sequence = 1; !stop_.load(std::memory_order_relaxed); ++sequence) {
          send(id, sequence);
        }
      });
    }
  }
  Senders(const Senders&) = delete;
  Senders& operator=(const Senders&) = delete;
  ~Senders() {
    stop_.store(true);
    for (auto& thread : threads_) thread.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

struct Stamp {
  int sender;
  int sequence;
};

constexpr int kSenders = 3;

// Subscribers come and go while values flow; each checks that every sender's values arrive in
// send order. After an outside cancel() returns, the subscriber's plain state is read without
// synchronisation of its own (the wait in cancel() must order the handler calls before it) and
// must not change any more.
TEST(SubjectConcurrency, SendsRaceWithSubscribeAndCancel) {
  withinDeadline([] {
    const PassthroughSubject<Stamp> subject;
    std::atomic<int> outOfOrder{0};
    std::atomic<long> delivered{0};
    {
      const Senders senders(kSenders, [&](int id, int sequence) { subject.send({id, sequence}); });
      std::vector<std::thread> churners;
      for (int churner = 0; churner < 3; ++churner) {
        churners.emplace_back([&, churner] {
          for (int round = 0; round < 200; ++round) {
            std::array<int, kSenders> lastSeen{};  // one element per sender thread
            Cancellable self;
            std::atomic<bool> selfAssigned{false};  // the handler may run before sink() returns
            const bool cancelsItself = (round + churner) % 3 == 0;
            self = subject.sink([&](const Stamp& stamp) {
              int& last = lastSeen[static_cast<std::size_t>(stamp.sender)];
              if (stamp.sequence <= last) outOfOrder.fetch_add(1);
              last = stamp.sequence;
              delivered.fetch_add(1, std::memory_order_relaxed);
              if (cancelsItself && stamp.sequence % 7 == 0 && selfAssigned.load()) self.cancel();
            });
            selfAssigned.store(true);
            std::this_thread::yield();
            self.cancel();
            const auto seenAtCancel = lastSeen;  // a data race if cancel() did not wait
            std::this_thread::yield();
            EXPECT_EQ(lastSeen, seenAtCancel);
          }
        });
      }
      for (auto& thread : churners) thread.join();
    }
    EXPECT_EQ(outOfOrder.load(), 0);
    EXPECT_GT(delivered.load(), 0);
  });
}

// The handler looks at the "cancel() has returned" flag at its start and again at its end,
// after a short busy stretch; a cancel() that did not wait for the running call is caught by
// the second look.
TEST(SubjectConcurrency, NoHandlerCallRunsAfterCancelReturned) {
  withinDeadline([] {
    const PassthroughSubject<int> subject;
    std::atomic<int> lateCalls{0};
    const Senders senders(2, [&](int, int sequence) { subject.send(sequence); });
    for (int round = 0; round < 300; ++round) {
      auto returned = std::make_shared<std::atomic<bool>>(false);
      auto calls = std::make_shared<std::atomic<int>>(0);
      Cancellable subscription = subject.sink([&lateCalls, returned, calls](const int&) {
        if (returned->load()) lateCalls.fetch_add(1);
        calls->fetch_add(1);
        const auto busyUntil = std::chrono::steady_clock::now() + 20us;
        while (std::chrono::steady_clock::now() < busyUntil) {
        }
        if (returned->load()) lateCalls.fetch_add(1);
      });
      while (calls->load() == 0) std::this_thread::yield();
      subscription.cancel();
      returned->store(true);
    }
    EXPECT_EQ(lateCalls.load(), 0);
  });
}

// A handler call is held open on one thread while another thread cancels from outside: the
// cancel() must not return before that call ends, also when the same handle was cancelled
// earlier from inside a handler (that cancel could not wait).
TEST(SubjectConcurrency, CancelFromOutsideWaitsForTheRunningCall) {
  for (const bool cancelledInsideFirst : {false, true}) {
    SCOPED_TRACE(cancelledInsideFirst ? "after a cancel from inside" : "first cancel");
    withinDeadline([cancelledInsideFirst] {
      const PassthroughSubject<int> subject;
      std::atomic<bool> heldCallRunning{false};
      std::atomic<bool> releaseHeldCall{false};
      std::atomic<bool> heldCallFinished{false};
      Cancellable subscription;
      subscription = subject.sink([&](const int& value) {
        if (value == 1) {
          heldCallRunning.store(true);
          while (!releaseHeldCall.load()) std::this_thread::yield();
          heldCallFinished.store(true);
        } else {
          subscription.cancel();  // from inside: returns without waiting for the held call
        }
      });
      std::thread held([&] { subject.send(1); });
      while (!heldCallRunning.load()) std::this_thread::yield();
      if (cancelledInsideFirst) std::thread([&] { subject.send(2); }).join();

      std::atomic<bool> cancelReturned{false};
      bool finishedWhenCancelReturned = false;
      std::thread canceller([&] {
        subscription.cancel();
        finishedWhenCancelReturned = heldCallFinished.load();
        cancelReturned.store(true);
      });
      std::this_thread::sleep_for(5ms);
      EXPECT_FALSE(cancelReturned.load());
      releaseHeldCall.store(true);
      canceller.join();
      held.join();
      EXPECT_TRUE(finishedWhenCancelReturned);
    });
  }
}

// A send is held inside the first subscriber's handler while another thread cancels the second
// subscriber, which that send has not reached yet. cancel() waits for this subscription's calls
// only: it returns while the first handler still runs (a wait for the whole send would never
// end here, as the first handler waits for that return), and the held send then skips it.
TEST(SubjectConcurrency, CancelDoesNotWaitForOtherSubscribersCalls) {
  if (!ombrix::detail::processWideBarrier()) GTEST_SKIP() << "no process-wide barrier here";
  withinDeadline([] {
    const PassthroughSubject<int> subject;
    std::atomic<bool> firstRunning{false};
    std::atomic<bool> cancelReturned{false};
    std::atomic<int> secondCalls{0};
    auto first = subject.sink([&](const int&) {
      firstRunning.store(true);
      const auto giveUp = std::chrono::steady_clock::now() + 10s;
      while (!cancelReturned.load() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::yield();
      }
    });
    Cancellable second = subject.sink([&](const int&) { secondCalls.fetch_add(1); });
    std::thread held([&] { subject.send(1); });
    while (!firstRunning.load()) std::this_thread::yield();
    const auto started = std::chrono::steady_clock::now();
    second.cancel();
    const auto waited = std::chrono::steady_clock::now() - started;
    cancelReturned.store(true);
    held.join();
    EXPECT_LT(waited, 5s) << "cancel() waited for another subscriber's handler";
    EXPECT_EQ(secondCalls.load(), 0);
  });
}

// Two handlers on two threads, each cancelling the other's subscription while both run: a
// cancel() from inside a handler that waited for the other thread would deadlock here.
TEST(SubjectConcurrency, HandlersOnTwoThreadsCancelEachOther) {
  withinDeadline([] {
    for (int round = 0; round < 20; ++round) {
      const PassthroughSubject<int> first;
      const PassthroughSubject<int> second;
      std::atomic<int> arrived{0};
      std::atomic<int> laterCalls{0};
      Cancellable onFirst;
      Cancellable onSecond;
      onFirst = first.sink([&](const int& value) {
        if (value != 1) laterCalls.fetch_add(1);
        arriveAndWait(arrived, 2);
        onSecond.cancel();
      });
      onSecond = second.sink([&](const int& value) {
        if (value != 1) laterCalls.fetch_add(1);
        arriveAndWait(arrived, 2);
        onFirst.cancel();
      });
      runOnTwoThreads([&] { first.send(1); }, [&] { second.send(1); });
      first.send(2);
      second.send(2);
      EXPECT_EQ(laterCalls.load(), 0);
    }
  });
}

// Both threads are inside the same handler when it cancels its own subscription (the same
// handle, from two threads at once).
TEST(SubjectConcurrency, HandlerRunningOnTwoThreadsCancelsItself) {
  withinDeadline([] {
    for (int round = 0; round < 20; ++round) {
      const PassthroughSubject<int> subject;
      std::atomic<int> arrived{0};
      std::atomic<int> calls{0};
      Cancellable self;
      self = subject.sink([&](const int&) {
        calls.fetch_add(1);
        arriveAndWait(arrived, 2);
        self.cancel();
      });
      const auto sendOne = [&] { subject.send(1); };
      runOnTwoThreads(sendOne, sendOne);
      subject.send(2);
      EXPECT_EQ(calls.load(), 2);
    }
  });
}

// The subject's last handle is destroyed while another thread is still inside a send, and the
// subscription is cancelled only after that send has returned. The handler's last call must still
// be ordered before cancel() returns: the test's threads share no synchronisation after the call
// began (relaxed flags only), so ThreadSanitizer sees a race on `lastValue` and on the handler
// itself if cancel() does not provide that order.
TEST(SubjectConcurrency, CancelAfterTheSubjectIsGoneIsOrderedAfterTheLastCall) {
  withinDeadline([] {
    auto subject = std::make_unique<PassthroughSubject<int>>();
    int lastValue = 0;
    std::atomic<bool> entered{false};
    std::atomic<bool> proceed{false};
    std::atomic<bool> leaving{false};
    Cancellable subscription = subject->sink([&](const int& value) {
      entered.store(true, std::memory_order_release);  // the send has read its handle
      while (!proceed.load(std::memory_order_relaxed)) std::this_thread::yield();
      lastValue = value;
      leaving.store(true, std::memory_order_relaxed);
    });
    std::thread sender([&subject] { subject->send(7); });
    while (!entered.load(std::memory_order_acquire)) std::this_thread::yield();
    subject.reset();
    proceed.store(true, std::memory_order_relaxed);
    while (!leaving.load(std::memory_order_relaxed)) std::this_thread::yield();
    std::this_thread::sleep_for(20ms);  // the send returns and lets go of the subject
    subscription.cancel();
    EXPECT_EQ(lastValue, 7);
    sender.join();
  });
}

// Subscribers that arrive before, during and after the completion all complete exactly once.
TEST(SubjectConcurrency, CompletionRacingWithSendsAndSubscribersCompletesEachOnce) {
  withinDeadline([] {
    for (int round = 0; round < 20; ++round) {
      const PassthroughSubject<int> subject;
      constexpr int kSubscribers = 40;
      std::array<std::atomic<int>, kSubscribers> completions{};
      std::vector<Cancellable> subscriptions(kSubscribers);
      std::atomic<int> subscribed{0};
      {
        const Senders senders(2, [&](int, int sequence) { subject.send(sequence); });
        std::thread subscriber([&] {
          for (std::size_t i = 0; i < kSubscribers; ++i) {
            subscriptions[i] = subject.sink({}, [&completions, i] { completions[i].fetch_add(1); });
            subscribed.fetch_add(1);
          }
        });
        while (subscribed.load() < kSubscribers / 2) std::this_thread::yield();
        subject.sendCompletion();
        subscriber.join();
      }
      for (const auto& count : completions) EXPECT_EQ(count.load(), 1);
    }
  });
}

}  // namespace
