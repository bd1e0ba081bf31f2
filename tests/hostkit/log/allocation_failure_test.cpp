// Logging under exhausted memory: every call either keeps its entry or counts it as dropped,
// and none throws. Global operator new is replaced in this test program so that a test can make
// the n-th allocation of its own thread fail; unarmed, it only forwards to malloc. Sanitizer
// runtimes bring their own operator new, so sanitized builds leave this test out.
#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OMBRIX_SANITIZED_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OMBRIX_SANITIZED_ALLOCATOR 1
#endif

#ifndef OMBRIX_SANITIZED_ALLOCATOR

#include <cstdlib>
#include <new>
#include <string>

#include "ombrix/hostkit/log/recording_logger.hpp"

namespace {

thread_local long allocationsUntilFailure = -1;  // negative: never fail

}  // namespace

void* operator new(std::size_t size) {
  if (allocationsUntilFailure == 0) throw std::bad_alloc();
  if (allocationsUntilFailure > 0) --allocationsUntilFailure;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using ombrix::hostkit::RecordingDTODataSourceLogger;
using ombrix::hostkit::RecordingOptions;

// Arms the failure for the duration of one call.
template <class Call>
bool failsAfter(long allocations, const Call& call) {
  allocationsUntilFailure = allocations;
  call();
  const bool failed = allocationsUntilFailure == 0;
  allocationsUntilFailure = -1;
  return failed;
}

class LoggingWithoutMemory : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LoggingWithoutMemory, KeepsOrCountsEveryEntryAndNeverThrows) {
  RecordingDTODataSourceLogger logger(
      RecordingOptions{.maxEntries = GetParam(), .redactedMembers = {"token"}});
  std::size_t published = 0;
  auto subscription = logger.loggedAPIResponsesPublisher().sink([&](const auto&) { ++published; });
  const std::string json = R"({"token":"secret","text":")" + std::string(100, 'x') + "\"}";
  const auto log = [&] {
    logger.logAPIResponse("an-id-longer-than-sso", "A title longer than sso", json, "card", "open",
                          std::nullopt, "a/file/name/longer/than/sso.cpp", 1, "fn");
  };
  log();  // the thread's UUID generator and the ring exist from here on

  std::size_t calls = 1;
  bool failed = true;
  for (long n = 0; failed; ++n) {
    failed = failsAfter(n, [&] { EXPECT_NO_THROW(log()); });
    ++calls;
    const auto snapshot = logger.snapshot();
    EXPECT_EQ(snapshot.apiResponses.size() + snapshot.dropped.apiResponses, calls) << n;
  }
  EXPECT_GE(calls, 5u);  // the failure hit several allocations on the way
  for (const auto& kept : logger.snapshot().apiResponses) {
    EXPECT_EQ(kept.apiJSON().find("secret"), std::string::npos);
  }
  EXPECT_LE(published, calls);
}

INSTANTIATE_TEST_SUITE_P(Bounds, LoggingWithoutMemory, ::testing::Values(1u, 4u, 1000u));

}  // namespace

#endif  // OMBRIX_SANITIZED_ALLOCATOR
