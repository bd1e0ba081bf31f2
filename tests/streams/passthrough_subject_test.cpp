// Single-threaded behaviour of PassthroughSubject: delivery, completion, re-entrant handlers,
// throwing handlers and lifetimes.
#include "ombrix/streams/passthrough_subject.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using ombrix::Cancellable;
using ombrix::PassthroughSubject;

// What one subscriber received, in order: values as text, completion as "done".
struct Recorder {
  // One log for all subscribers of a test, so it also shows the order between them. The handlers
  // keep a pointer to the recorder, so it must not move and must outlive its subscriptions; the
  // tests declare it before the handles.
  std::vector<std::string> events;

  auto onValue(std::string name = {}) {
    // The name goes before the value: subscriber "a" receiving 1 logs "a1".
    return [this, name](const int& value) { events.push_back(name + std::to_string(value)); };
  }
  auto onCompletion(std::string name = {}) {
    return [this, name] { events.push_back(name + "done"); };
  }
  Cancellable subscribe(const PassthroughSubject<int>& subject, std::string name = {}) {
    return subject.sink(onValue(name), onCompletion(name));
  }
};

using Events = std::vector<std::string>;

TEST(PassthroughSubjectDelivery, ReachesCurrentSubscribersInSubscriptionAndSendOrder) {
  PassthroughSubject<int> subject;
  Recorder recorder;
  subject.send(0);  // nobody listens yet
  auto a = recorder.subscribe(subject, "a");
  auto b = recorder.subscribe(subject, "b");
  subject.send(1);
  subject.send(2);
  EXPECT_EQ(recorder.events, (Events{"a1", "b1", "a2", "b2"}));
}

TEST(PassthroughSubjectDelivery, CopiesShareOneSubject) {
  const PassthroughSubject<int> subject;
  const PassthroughSubject<int> copy =
      subject;  // NOLINT(performance-unnecessary-copy-initialization)
  // Begins as a subject of its own; the assignment makes it share the other one, so a send through
  // it reaches a subscriber of copy.
  PassthroughSubject<int> assigned;
  assigned = subject;
  Recorder recorder;
  auto subscription = recorder.subscribe(copy);
  subject.send(1);
  assigned.send(2);
  EXPECT_EQ(recorder.events, (Events{"1", "2"}));
  EXPECT_TRUE(subject == copy);
  EXPECT_FALSE(subject == PassthroughSubject<int>{});
}

TEST(PassthroughSubjectDelivery, EmptyHandlersIgnoreTheirEvent) {
  PassthroughSubject<int> subject;
  int values = 0;
  // Braces pass an empty handler. Calling it would throw std::bad_function_call, so send(1) also
  // shows that it is skipped.
  auto withoutValueHandler = subject.sink({}, [] {});
  auto withoutCompletionHandler = subject.sink([&](const int&) { ++values; });
  subject.send(1);
  subject.sendCompletion();
  EXPECT_EQ(values, 1);
}

TEST(PassthroughSubjectDelivery, CancelledSubscriberGetsNothingMore) {
  PassthroughSubject<int> subject;
  Recorder recorder;
  auto a = recorder.subscribe(subject, "a");
  auto b = recorder.subscribe(subject, "b");
  subject.send(1);
  a.cancel();
  subject.send(2);
  subject.sendCompletion();
  // Cancelling withholds the completion as well as the values, so there is no "adone".
  EXPECT_EQ(recorder.events, (Events{"a1", "b1", "b2", "bdone"}));
}

TEST(PassthroughSubjectCompletion, CompletesEachSubscriberOnceAndIgnoresLaterSends) {
  PassthroughSubject<int> subject;
  Recorder recorder;
  auto a = recorder.subscribe(subject, "a");
  subject.send(1);
  subject.sendCompletion();
  subject.sendCompletion();
  subject.send(2);
  EXPECT_EQ(recorder.events, (Events{"a1", "adone"}));
}

TEST(PassthroughSubjectCompletion, LateSubscriberIsCompletedInsideSink) {
  PassthroughSubject<int> subject;
  subject.sendCompletion();
  Recorder recorder;
  auto late = recorder.subscribe(subject, "late");
  EXPECT_EQ(recorder.events, (Events{"latedone"}));  // before sink() returned
  subject.send(1);
  // Cancelling after completion must not deliver a second "done".
  late.cancel();
  EXPECT_EQ(recorder.events, (Events{"latedone"}));
}

TEST(PassthroughSubjectCompletion, ThroughAnErasureBehavesAsTheSubject) {
  PassthroughSubject<int> subject;
  const auto publisher = subject.eraseToAnyPublisher();
  Recorder recorder;
  auto subscription = publisher.sink(recorder.onValue(), recorder.onCompletion());
  subject.send(7);
  subject.sendCompletion();
  EXPECT_EQ(recorder.events, (Events{"7", "done"}));
}

// Handlers run without any lock held, so they may use this subject freely.
TEST(PassthroughSubjectReentrancy, HandlerCancelsItself) {
  PassthroughSubject<int> subject;
  Recorder recorder;
  // Declared before the subscription so that the handler can refer to its own handle, which gets
  // its value once sink() returns.
  Cancellable self;
  self = subject.sink([&](const int& value) {
    recorder.events.push_back("self" + std::to_string(value));
    self.cancel();
  });
  auto other = recorder.subscribe(subject, "other");
  subject.send(1);
  subject.send(2);
  // Cancelling from inside the handler does not cut the running send short: "other1" still
  // arrives.
  EXPECT_EQ(recorder.events, (Events{"self1", "other1", "other2"}));
}

TEST(PassthroughSubjectReentrancy, HandlerDestroysItsOwnHandle) {
  PassthroughSubject<int> subject;
  // An optional lets the handler destroy the handle outright, not merely cancel it.
  std::optional<Cancellable> self;
  int calls = 0;
  self = subject.sink([&](const int&) {
    ++calls;
    self.reset();  // destroys the lambda's own Cancellable while the handler runs
  });
  subject.send(1);
  subject.send(2);
  EXPECT_EQ(calls, 1);
}

TEST(PassthroughSubjectReentrancy, HandlerCancelsALaterSubscriberBeforeItIsReached) {
  PassthroughSubject<int> subject;
  Recorder recorder;
  // Declared first but subscribed second: the handler needs the name, and the test needs this
  // subscriber to come after the cancelling one.
  Cancellable later;
  auto first = subject.sink([&](const int& value) {
    recorder.events.push_back("first" + std::to_string(value));
    later.cancel();
  });
  later = recorder.subscribe(subject, "later");
  subject.send(1);
  // A cancellation takes effect within the running send, so "later1" is missing although the
  // subscriber was present when the send began.
  EXPECT_EQ(recorder.events, (Events{"first1"}));
}

TEST(PassthroughSubjectReentrancy, SubscriberAddedDuringASendMissesThatSend) {
  PassthroughSubject<int> subject;
  Recorder recorder;
  // Keeps the new handles beyond the handler call; a local handle would cancel its subscription as
  // soon as the handler returned.
  std::vector<Cancellable> added;
  auto adder = subject.sink([&](const int& value) {
    if (value == 1) added.push_back(recorder.subscribe(subject, "added"));
  });
  subject.send(1);
  subject.send(2);
  EXPECT_EQ(recorder.events, (Events{"added2"}));
}

TEST(PassthroughSubjectReentrancy, HandlerSendsAndCompletesTheSameSubject) {
  PassthroughSubject<int> subject;
  Recorder recorder;
  auto forwarder = subject.sink([&](const int& value) {
    recorder.events.push_back("f" + std::to_string(value));
    // Sending 1 logs "f1" and nests a send of 2, which logs "f2" and nests the completion, which
    // logs "ldone". When the two sends resume, the listener is already completed and gets neither
    // "l2" nor "l1".
    if (value == 1) subject.send(2);
    if (value == 2) subject.sendCompletion();
  });
  auto listener = recorder.subscribe(subject, "l");
  subject.send(1);
  // The nested send reaches everyone before the outer one continues; the outer send then
  // finds the listener completed.
  EXPECT_EQ(recorder.events, (Events{"f1", "f2", "ldone"}));
}

TEST(PassthroughSubjectReentrancy, CompletionHandlerCancelsAnotherSubscriber) {
  PassthroughSubject<int> subject;
  Recorder recorder;
  Cancellable second;
  auto first = subject.sink({}, [&] {
    recorder.events.push_back("first done");
    // The second subscriber has not been reached yet, so cancelling it now also withholds its
    // completion.
    second.cancel();
  });
  second = recorder.subscribe(subject, "second");
  subject.sendCompletion();
  EXPECT_EQ(recorder.events, (Events{"first done"}));
}

// A type of its own, so the catch clauses below take only what the test's handlers throw.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

TEST(PassthroughSubjectThrowingHandler, OthersStillReceiveThenTheFirstExceptionPropagates) {
  PassthroughSubject<int> subject;
  Recorder recorder;
  auto a = recorder.subscribe(subject, "a");
  // Each throwing subscriber has a recording one after it, so the log shows whether delivery went
  // on past both exceptions.
  auto thrower1 = subject.sink([](const int&) { throw Failure("first"); },
                               [] { throw Failure("first completion"); });
  auto b = recorder.subscribe(subject, "b");
  auto thrower2 = subject.sink([](const int&) { throw Failure("second"); });
  auto c = recorder.subscribe(subject, "c");

  try {
    subject.send(1);
    FAIL() << "send() swallowed the handler's exception";
  } catch (const Failure& failure) {
    // Both throwers ran, but one exception can leave send(): the one from the earlier subscriber.
    EXPECT_STREQ(failure.what(), "first");
  }
  EXPECT_EQ(recorder.events, (Events{"a1", "b1", "c1"}));

  // Nothing stayed locked: the subject still subscribes, sends and completes.
  auto d = recorder.subscribe(subject, "d");
  // Throwing does not end a subscription, so the same handlers throw again on the next send.
  EXPECT_THROW(subject.send(2), Failure);
  try {
    subject.sendCompletion();
    FAIL() << "sendCompletion() swallowed the handler's exception";
  } catch (const Failure& failure) {
    // The second thrower has no completion handler, so this is the single exception raised while
    // completing.
    EXPECT_STREQ(failure.what(), "first completion");
  }
  EXPECT_EQ(recorder.events,
            (Events{"a1", "b1", "c1", "a2", "b2", "c2", "d2", "adone", "bdone", "cdone", "ddone"}));
}

TEST(PassthroughSubjectThrowingHandler, LateSubscribersCompletionExceptionLeavesSink) {
  PassthroughSubject<int> subject;
  subject.sendCompletion();
  // As sink() leaves by the exception, no handle comes back for this subscriber.
  EXPECT_THROW((void)subject.sink({}, [] { throw Failure("late"); }), Failure);
}

// Tracks whether a handler's captures are still alive.
struct Lifetime {
  std::shared_ptr<int> token = std::make_shared<int>(0);
  // The token itself accounts for one owner, so a count above 1 means that some handler's copy
  // still exists.
  [[nodiscard]] bool handlersAlive() const { return token.use_count() > 1; }
  auto handler() const {
    // Captures a copy of the pointer, which raises the count for as long as the handler lives. The
    // increment records whether the handler ran.
    return [token = token](const int&) { ++*token; };
  }
};

TEST(PassthroughSubjectLifetime, CancelDestroysTheHandlers) {
  PassthroughSubject<int> subject;
  Lifetime lifetime;
  auto subscription = subject.sink(lifetime.handler());
  EXPECT_TRUE(lifetime.handlersAlive());
  subscription.cancel();
  // The handle is still in scope here, so cancel() itself must have released the captures.
  EXPECT_FALSE(lifetime.handlersAlive());
}

TEST(PassthroughSubjectLifetime, DestroyingTheHandleDestroysTheHandlers) {
  PassthroughSubject<int> subject;
  Lifetime lifetime;
  { auto subscription = subject.sink(lifetime.handler()); }
  EXPECT_FALSE(lifetime.handlersAlive());
  subject.send(1);
  // Still 0, so the send after the handle's destruction did not run the handler.
  EXPECT_EQ(*lifetime.token, 0);
}

TEST(PassthroughSubjectLifetime, SubjectDestroyedBeforeItsSubscriptions) {
  Lifetime lifetime;
  std::optional<PassthroughSubject<int>> subject(std::in_place);
  auto subscription = subject->sink(lifetime.handler());
  auto publisher = std::make_optional(subject->eraseToAnyPublisher());
  subject.reset();
  EXPECT_TRUE(lifetime.handlersAlive());  // the erasure still holds the subject
  // Drops the last owner of the subject while a subscription handle is still held.
  publisher.reset();
  // With the subject gone, cancelling must still be possible and must leave no copy of the handler
  // behind.
  subscription.cancel();
  EXPECT_FALSE(lifetime.handlersAlive());
}

TEST(PassthroughSubjectLifetime, ErasureKeepsTheSubjectWorking) {
  std::optional<PassthroughSubject<int>> subject(std::in_place);
  const auto publisher = subject->eraseToAnyPublisher();
  // A copy made before the reset gives the test a way to send once the original object is
  // destroyed.
  const PassthroughSubject<int> sender = *subject;
  subject.reset();
  Recorder recorder;
  // Subscribes after the original is gone, so the erasure must lead to the same shared subject
  // that sender uses.
  auto subscription = publisher.sink(recorder.onValue(), recorder.onCompletion());
  sender.send(3);
  EXPECT_EQ(recorder.events, (Events{"3"}));
}

TEST(PassthroughSubjectLifetime, HandlerDestroysTheLastHandleOfItsSubject) {
  // Held by pointer so that a handler can destroy the subject in the middle of its own send.
  auto subject = std::make_unique<PassthroughSubject<int>>();
  Recorder recorder;
  auto destroyer = subject->sink([&](const int&) { subject.reset(); });
  // Comes after the destroyer, so "after1" shows that the send goes on to the remaining
  // subscribers once the handle is gone.
  auto after = recorder.subscribe(*subject, "after");
  subject->send(1);  // the send holds the subject until it ends
  EXPECT_EQ(subject, nullptr);
  EXPECT_EQ(recorder.events, (Events{"after1"}));
}

}  // namespace
