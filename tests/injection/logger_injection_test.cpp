// Each scenario that depends on the slot's first access runs in a fresh process (a death test
// in "threadsafe" style re-executes the test program), so the order of tests does not matter.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "logging/recording_logger.hpp"
#include "ombrix/logging/dto_data_source_logger_key.hpp"
#include "ombrix/logging/fallback_dto_data_source_logger.hpp"
#include "ombrix/logging/injected_values.hpp"
#include "ombrix/platform/object_identity.hpp"

namespace {

using ombrix::DTODataSourceLoggerKey;
using ombrix::InjectedValues;
using ombrix::testing::RecordingLogger;

// Casts the raw pointer, so an empty logger gives false instead of throwing.
bool isFallback(const std::shared_ptr<ombrix::DTODataSourceLogging>& logger) {
  return dynamic_cast<const ombrix::FallbackDTODataSourceLogger*>(logger.get()) != nullptr;
}

// Runs `scenario` as the first thing a new process does with the slot.
template <class Scenario>
void inFreshProcess(Scenario scenario) {
  // In this style the child process runs the test again from its start and enters only the death
  // test it was made for. Two scenarios in one test therefore each find an untouched slot.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The scenario's result travels back as the exit code, 0 for passed. The empty pattern accepts
  // whatever the child printed.
  EXPECT_EXIT(
      {
        const bool passed = scenario();
        std::exit(passed ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Used in place of EXPECT macros because a failure recorded in the child would not reach the
// parent's results. It returns false from the enclosing function, so it fits only scenarios that
// return bool.
#define CHECK_OR_FAIL(condition)                                        \
  if (!(condition)) {                                                   \
    std::cerr << "check failed: " #condition " (" << __LINE__ << ")\n"; \
    return false;                                                       \
  }

TEST(LoggerInjection, FirstReadThroughEitherPathGivesOneFallbackLogger) {
  inFreshProcess([] {
    const auto viaKey = DTODataSourceLoggerKey::currentValue();
    CHECK_OR_FAIL(isFallback(viaKey));
    CHECK_OR_FAIL(InjectedValues::dtoDataSourceLogger() == viaKey);
    CHECK_OR_FAIL(InjectedValues{}.dtoDataSourceLogger() == viaKey);
    return true;
  });
  // The first read fills the slot, so one process can try only one path as the first; the other
  // path needs its own.
  inFreshProcess([] {
    const auto viaValues = InjectedValues::dtoDataSourceLogger();
    CHECK_OR_FAIL(isFallback(viaValues));
    CHECK_OR_FAIL(DTODataSourceLoggerKey::currentValue() == viaValues);
    return true;
  });
}

TEST(LoggerInjection, ConcurrentFirstAccessesMakeExactlyOneFallbackLogger) {
  inFreshProcess([] {
    constexpr int threadCount = 32;
    std::atomic<bool> go{false};
    // Sized before the threads start: each thread writes its own element, so no lock is needed and
    // nothing is reallocated meanwhile.
    std::vector<std::shared_ptr<ombrix::DTODataSourceLogging>> seen(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
      // i is captured by value because the loop goes on changing it.
      threads.emplace_back([&, i] {
        // Holds every thread back until all have been started, so that their first accesses
        // overlap as much as possible.
        while (!go.load(std::memory_order_acquire)) {
        }
        // Even threads go through the key and odd ones through the values, 16 each, so the two
        // paths also race with one another.
        seen[i] = i % 2 == 0 ? DTODataSourceLoggerKey::currentValue()
                             : InjectedValues::dtoDataSourceLogger();
      });
    }
    go.store(true, std::memory_order_release);
    for (auto& thread : threads) thread.join();
    // Counting addresses is sound because seen keeps every logger alive, so no address can be used
    // twice.
    const std::set<const void*> distinct = [&] {
      std::set<const void*> objects;
      for (const auto& logger : seen) objects.insert(logger.get());
      return objects;
    }();
    CHECK_OR_FAIL(distinct.size() == 1);
    CHECK_OR_FAIL(isFallback(seen.front()));
    return true;
  });
}

TEST(LoggerInjection, AReplacementAsFirstAccessStaysInstalled) {
  inFreshProcess([] {
    const auto installed = std::make_shared<RecordingLogger>();
    // Nothing has read the slot yet, so a fallback made later by the first read would show up as a
    // different logger.
    InjectedValues::setDtoDataSourceLogger(installed);
    CHECK_OR_FAIL(DTODataSourceLoggerKey::currentValue() == installed);
    return true;
  });
}

TEST(LoggerInjection, TheReplacedFallbackIsReleasedAtOnce) {
  inFreshProcess([] {
    // Weak, so that the test does not itself keep the fallback alive.
    std::weak_ptr<ombrix::DTODataSourceLogging> fallback;
    DTODataSourceLoggerKey::modifyCurrentValue([&](auto& logger) {
      fallback = logger;
      logger = std::make_shared<RecordingLogger>();
    });
    CHECK_OR_FAIL(fallback.expired());
    return true;
  });
}

TEST(LoggerInjection, BothPathsReachTheSameSlot) {
  const auto first = std::make_shared<RecordingLogger>();
  // The slot is shared by the whole process, so the tests that run in it install a logger first
  // instead of counting on what an earlier test left.
  InjectedValues::setDtoDataSourceLogger(first);
  EXPECT_EQ(DTODataSourceLoggerKey::currentValue(), first);

  const auto second = std::make_shared<ombrix::FallbackDTODataSourceLogger>();
  DTODataSourceLoggerKey::setCurrentValue(second);
  EXPECT_EQ(InjectedValues::dtoDataSourceLogger(), second);

  InjectedValues::modifyDtoDataSourceLogger([&](auto& logger) {
    EXPECT_EQ(logger, second);
    logger = first;
  });
  EXPECT_EQ(DTODataSourceLoggerKey::currentValue(), first);
}

TEST(LoggerInjection, AReaderKeepsTheLoggerItObtained) {
  const auto original = std::make_shared<RecordingLogger>();
  InjectedValues::setDtoDataSourceLogger(original);
  const auto held = InjectedValues::dtoDataSourceLogger();
  std::weak_ptr<RecordingLogger> watch = original;

  InjectedValues::setDtoDataSourceLogger(std::make_shared<RecordingLogger>());
  EXPECT_EQ(held, original);
  // Logging through the held reference after the replacement must still reach the original, which
  // then has one entry.
  held->logInfo("still usable", ombrix::InfoDetail::simple(""));
  EXPECT_EQ(original->infos.size(), 1U);
  EXPECT_FALSE(watch.expired());
}

// The active logger is the installed object, as owner-based comparisons see it too: a sender
// subscribed with the installed logger is matched by the logger read back.
TEST(LoggerInjection, TheActiveLoggerSharesOwnershipWithTheInstalledOne) {
  const auto installed = std::make_shared<RecordingLogger>();
  InjectedValues::setDtoDataSourceLogger(installed);
  const std::shared_ptr<ombrix::DTODataSourceLogging> asInstalled = installed;
  std::weak_ptr<ombrix::DTODataSourceLogging> watch;
  // The thread's shared pointer is gone once the statement ends and only the weak one remains. Had
  // the read returned a pointer with an owner of its own, watch would have expired by now. The
  // join also orders the write of watch before its use below.
  std::thread([&] { watch = InjectedValues::dtoDataSourceLogger(); }).join();
  const auto active = DTODataSourceLoggerKey::currentValue();

  // If neither pointer comes before the other, they share one control block; comparing addresses
  // alone would not show that.
  EXPECT_FALSE(active.owner_before(asInstalled) || asInstalled.owner_before(active));
  EXPECT_FALSE(watch.expired()) << "a weak reference to the active logger lives while it does";
  EXPECT_EQ(ombrix::ObjectIdentity(active), ombrix::ObjectIdentity(installed));
  EXPECT_EQ(ombrix::ObjectIdentity(watch.lock()), ombrix::ObjectIdentity(installed));
}

TEST(LoggerInjection, ANullLoggerIsRejectedAndTheSlotKeepsItsLogger) {
  const auto installed = std::make_shared<RecordingLogger>();
  InjectedValues::setDtoDataSourceLogger(installed);
  EXPECT_THROW(InjectedValues::setDtoDataSourceLogger(nullptr), std::invalid_argument);
  // The callback empties the reference it was given, yet the slot must still hold the old logger
  // afterwards, as the last check confirms.
  EXPECT_THROW(DTODataSourceLoggerKey::modifyCurrentValue([](auto& logger) { logger.reset(); }),
               std::invalid_argument);
  EXPECT_THROW(InjectedValues::modifyDtoDataSourceLogger([](auto& logger) { logger.reset(); }),
               std::invalid_argument);
  EXPECT_EQ(InjectedValues::dtoDataSourceLogger(), installed);
}

TEST(LoggerInjection, OverlappingReadsAndReplacementsAreSafe) {
  const std::vector<std::shared_ptr<ombrix::DTODataSourceLogging>> loggers = {
      std::make_shared<RecordingLogger>(), std::make_shared<ombrix::FallbackDTODataSourceLogger>(),
      std::make_shared<RecordingLogger>()};
  // Installed before the readers start, or they could see a logger from another test and count it
  // as unexpected.
  InjectedValues::setDtoDataSourceLogger(loggers[0]);
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  std::atomic<int> unexpected{0};
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&] {
      // Relaxed order is enough, as the flag guards no other data and the joins order the rest.
      while (!stop.load(std::memory_order_relaxed)) {
        const auto logger = InjectedValues::dtoDataSourceLogger();
        // A null or any logger outside the list counts as unexpected. The counter is checked once,
        // after the joins.
        if (std::find(loggers.begin(), loggers.end(), logger) == loggers.end()) ++unexpected;
      }
    });
  }
  // Alternates the two ways of replacing. The indices run 0, 2, 2, 1, 1, 0 and then repeat, so
  // every logger is installed through both paths.
  for (int i = 0; i < 2000; ++i) {
    if (i % 2 == 0) {
      InjectedValues::setDtoDataSourceLogger(loggers[i % loggers.size()]);
    } else {
      DTODataSourceLoggerKey::modifyCurrentValue(
          [&](auto& logger) { logger = loggers[(i + 1) % loggers.size()]; });
    }
  }
  stop = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(unexpected.load(), 0);
}

}  // namespace
