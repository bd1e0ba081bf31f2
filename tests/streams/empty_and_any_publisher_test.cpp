// Empty, type erasure, identity and the Publisher extension point.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/streams/streams.hpp"

namespace {

using ombrix::AnyPublisher;
using ombrix::Cancellable;
using ombrix::Empty;
using ombrix::PassthroughSubject;
using ombrix::Void;

TEST(Empty, CompletingImmediatelyCompletesEachSubscriberInsideSink) {
  const Empty<Void> empty;
  EXPECT_TRUE(empty.completeImmediately());
  // Both erasures come from one Empty, so this also shows that completing one subscriber does not
  // use up the completion of the next.
  for (const auto& publisher : {empty.eraseToAnyPublisher(), empty.eraseToAnyPublisher()}) {
    int values = 0;
    int completions = 0;
    auto subscription = publisher.sink([&](const Void&) { ++values; }, [&] { ++completions; });
    // Checked while the handle is still alive, so the completion cannot have come from its
    // destruction.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(values, 0);
  }
}

TEST(Empty, NotCompletingImmediatelyNeverCompletes) {
  const Empty<int> empty(false);
  EXPECT_FALSE(empty.completeImmediately());
  int events = 0;
  // Both handlers raise one counter, so a value or a completion would fail the test, including one
  // caused by cancel().
  auto subscription = empty.sink([&](const int&) { ++events; }, [&] { ++events; });
  subscription.cancel();
  EXPECT_EQ(events, 0);
}

TEST(Empty, ThrowingCompletionHandlerLeavesSink) {
  // The exception replaces the return value, so the caller gets no handle to cancel.
  EXPECT_THROW((void)Empty<int>().sink({}, [] { throw std::runtime_error("x"); }),
               std::runtime_error);
}

TEST(AnyPublisherIdentity, ErasuresOfOneStreamAreEqualAndOfDifferentStreamsNot) {
  const PassthroughSubject<int> subject;
  const PassthroughSubject<int> copy =
      subject;  // NOLINT(performance-unnecessary-copy-initialization)
  const Empty<int> empty;
  const AnyPublisher<int> erased = subject.eraseToAnyPublisher();

  EXPECT_TRUE(erased == subject.eraseToAnyPublisher());
  EXPECT_TRUE(erased == copy.eraseToAnyPublisher());
  EXPECT_TRUE(erased == erased.eraseToAnyPublisher());
  EXPECT_TRUE(empty.eraseToAnyPublisher() == empty.eraseToAnyPublisher());

  EXPECT_FALSE(erased == PassthroughSubject<int>{}.eraseToAnyPublisher());
  EXPECT_FALSE(erased == empty.eraseToAnyPublisher());
  // Identity, not behaviour, decides: two separately made Empty objects act alike and still
  // differ, while two erasures of the same one are equal.
  EXPECT_FALSE(Empty<int>().eraseToAnyPublisher() == Empty<int>().eraseToAnyPublisher());

  // Starts out wrapping another stream, so the equality below can come only from the assignment.
  AnyPublisher<int> assigned = Empty<int>().eraseToAnyPublisher();
  assigned = erased;
  EXPECT_TRUE(assigned == erased);
}

TEST(AnyPublisherIdentity, RejectsANullPublisher) {
  try {
    AnyPublisher<int> publisher{std::shared_ptr<ombrix::Publisher<int>>{}};
    // Without this, a constructor that accepted null would let the test pass without a check.
    FAIL() << "a null publisher was accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "ombrix::AnyPublisher: null publisher");
  }
}

// A publisher written outside the library: it replays a fixed list of values.
class ReplayPublisher final : public ombrix::Publisher<std::string> {
 public:
  explicit ReplayPublisher(std::vector<std::string> values) : values_(std::move(values)) {}

  // Delivers everything before it returns, so the caller has no handle yet while its handlers run.
  // Both handlers must be set, because calling an empty std::function throws.
  Cancellable subscribe(std::function<void(const std::string&)> onValue,
                        std::function<void()> onCompletion) override {
    for (const auto& value : values_) onValue(value);
    onCompletion();
    ++subscriptions_;
    // Captures this, so the publisher must outlive the handle. The test below ensures that by
    // holding replay until its end.
    return Cancellable([this] { ++cancellations_; });
  }

  int subscriptions_ = 0;
  int cancellations_ = 0;

 private:
  std::vector<std::string> values_;
};

TEST(AnyPublisherExtension, ForwardsSinkToTheWrappedPublisherAndKeepsItsIdentity) {
  auto replay = std::make_shared<ReplayPublisher>(std::vector<std::string>{"a", "b"});
  const AnyPublisher<std::string> publisher(replay);
  std::vector<std::string> events;
  {
    // The handle dies at the end of this block, and that destruction accounts for the one
    // cancellation expected below.
    auto subscription = publisher.sink([&](const std::string& value) { events.push_back(value); },
                                       [&] { events.emplace_back("done"); });
  }
  EXPECT_EQ(events, (std::vector<std::string>{"a", "b", "done"}));
  EXPECT_EQ(replay->subscriptions_, 1);
  EXPECT_EQ(replay->cancellations_, 1);
  // A second wrapper around the same pointer is equal, so identity belongs to the wrapped
  // publisher and not to the wrapper.
  EXPECT_TRUE(publisher == AnyPublisher<std::string>(replay));
}

}  // namespace
