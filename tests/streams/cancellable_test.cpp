#include "ombrix/streams/cancellable.hpp"

#include <gtest/gtest.h>

#include <utility>

#include "ombrix/streams/delivery_scope.hpp"

namespace {

using ombrix::Cancellable;

TEST(Cancellable, RunsItsActionOnceOnCancelOrDestruction) {
  int runs = 0;
  {
    Cancellable cancellable([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    cancellable.cancel();
    cancellable.cancel();
    EXPECT_EQ(runs, 1);
  }
  EXPECT_EQ(runs, 1);
  {
    const Cancellable dropped([&] { ++runs; });
  }
  EXPECT_EQ(runs, 2);
}

TEST(Cancellable, DefaultConstructedControlsNothing) {
  Cancellable empty;
  empty.cancel();
  Cancellable movedFrom([] {});
  Cancellable target = std::move(movedFrom);
  movedFrom.cancel();  // NOLINT(bugprone-use-after-move): a moved-from handle is empty
}

TEST(Cancellable, MovingTransfersTheSubscription) {
  int runs = 0;
  Cancellable source([&] { ++runs; });
  Cancellable moved = std::move(source);
  source.cancel();  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(runs, 0);
  moved.cancel();
  EXPECT_EQ(runs, 1);
}

TEST(Cancellable, MoveAssignmentCancelsTheReplacedSubscriptionOnly) {
  int firstRuns = 0;
  int secondRuns = 0;
  Cancellable target([&] { ++firstRuns; });
  target = Cancellable([&] { ++secondRuns; });
  EXPECT_EQ(firstRuns, 1);
  EXPECT_EQ(secondRuns, 0);
  target = Cancellable{};
  EXPECT_EQ(secondRuns, 1);
}

TEST(Cancellable, AlreadyCancelledHandleStaysCancelledAfterAMove) {
  int runs = 0;
  Cancellable source([&] { ++runs; });
  source.cancel();
  Cancellable moved = std::move(source);
  moved.cancel();
  EXPECT_EQ(runs, 1);
}

// A run inside a stream handler may not have waited for other threads, so the next cancel()
// from outside runs the action again; after that, the handle is settled.
TEST(Cancellable, RunsAgainAfterARunInsideAHandlerUntilOneRunsOutside) {
  int runs = 0;
  Cancellable cancellable([&] { ++runs; });
  {
    const ombrix::DeliveryScope insideHandler;
    cancellable.cancel();
    cancellable.cancel();
  }
  EXPECT_EQ(runs, 2);
  cancellable.cancel();
  cancellable.cancel();
  EXPECT_EQ(runs, 3);
}

}  // namespace
