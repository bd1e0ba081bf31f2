// Kills a process that writes and synchronizes a store in a loop at random moments, and checks
// that the file always loads to a complete state: the last one the process confirmed, or the
// one it was writing.
//
// The child is forked and runs only single-threaded code until it is killed (fork in a
// multi-threaded process may only be followed by such code). OMBRIX_KILL_TRIALS sets the number
// of trials.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "ombrix/platform/user_defaults.hpp"
#include "support/temporary_directory.hpp"

namespace {

namespace fs = std::filesystem;
using ombrix::PropertyListArray;
using ombrix::PropertyListValue;
using ombrix::UserDefaults;

// Everything in a generation's state follows from its number, so a torn or mixed state shows.
std::string payloadOf(std::int64_t generation) {
  const auto size = static_cast<std::size_t>(1000 + generation * 7919 % 40000);
  return std::to_string(generation) + std::string(size, static_cast<char>('a' + generation % 26));
}

PropertyListArray listOf(std::int64_t generation) {
  return PropertyListArray(static_cast<std::size_t>(generation % 32 + 1),
                           PropertyListValue(generation));
}

void writeGeneration(UserDefaults& defaults, std::int64_t generation) {
  defaults.set(generation, "generation");
  defaults.set(payloadOf(generation), "payload");
  defaults.set(listOf(generation), "list");
}

// Fails the test unless `defaults` holds one complete generation; returns its number.
std::int64_t loadedGeneration(const UserDefaults& defaults) {
  const std::int64_t generation = defaults.integer("generation");
  if (generation == 0) {
    EXPECT_EQ(defaults.object("payload"), std::nullopt);
    EXPECT_EQ(defaults.object("list"), std::nullopt);
  } else {
    EXPECT_EQ(defaults.string("payload"), payloadOf(generation)) << "generation " << generation;
    EXPECT_EQ(defaults.object("list"), std::optional<PropertyListValue>(listOf(generation)))
        << "generation " << generation;
  }
  return generation;
}

// The child: continues from the state on disk and reports each generation synchronize()
// confirmed. Never returns.
[[noreturn]] void writeUntilKilled(const fs::path& file, int report) {
  try {
    UserDefaults defaults(file);
    for (std::int64_t generation = defaults.integer("generation") + 1;; ++generation) {
      writeGeneration(defaults, generation);
      if (!defaults.synchronize()) ::_exit(2);
      if (::write(report, &generation, sizeof generation) != sizeof generation) ::_exit(3);
    }
  } catch (...) {
    ::_exit(4);  // the file did not load
  }
}

// The last generation the child reported before it died.
std::int64_t lastReported(int report) {
  std::int64_t last = 0;
  std::int64_t generation = 0;
  while (::read(report, &generation, sizeof generation) == sizeof generation) last = generation;
  return last;
}

int trialCount() {
  const char* configured = std::getenv("OMBRIX_KILL_TRIALS");
  return configured ? std::max(1, std::atoi(configured)) : 300;
}

TEST(UserDefaultsKill, AKilledWriterAlwaysLeavesACompleteEarlierState) {
  const ombrix::testing::TemporaryDirectory directory;
  const fs::path file = directory.path() / "defaults.json";
  std::mt19937 random(std::random_device{}());
  // Long enough for the child to start and run through a few generations, so kills land
  // before the first write, inside writes, and between them.
  std::uniform_int_distribution<int> delayMicroseconds(0, 8000);

  std::int64_t previous = 0;
  int killedDuringAWrite = 0;
  const int trials = trialCount();
  for (int trial = 0; trial < trials; ++trial) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeEnds[0]);
      writeUntilKilled(file, pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::int64_t confirmed = lastReported(pipeEnds[0]);
    ::close(pipeEnds[0]);
    ASSERT_TRUE(WIFSIGNALED(status))
        << "trial " << trial << ": the child stopped by itself with " << WEXITSTATUS(status);
    // A kill inside a write leaves its temporary file (until the next open removes it); the
    // lock file beside the file stays in any case.
    const auto entries = directory.entries();
    if (std::any_of(entries.begin(), entries.end(), [](const std::string& name) {
          return name.find(".ombrix-tmp-") != std::string::npos;
        })) {
      ++killedDuringAWrite;
    }

    std::optional<UserDefaults> reopened;
    try {
      reopened.emplace(file);
    } catch (const ombrix::UserDefaultsError& error) {
      FAIL() << "trial " << trial << ": " << error.what();
    }
    for (const auto& name : directory.entries()) {
      EXPECT_EQ(name.find(".ombrix-tmp-"), std::string::npos)
          << "trial " << trial << ": the killed writer's temporary file is abandoned and removed";
    }
    const std::int64_t generation = loadedGeneration(*reopened);
    ASSERT_FALSE(::testing::Test::HasFailure()) << "trial " << trial;
    // The child went on from `previous`; it may have been killed before reporting its last write.
    const std::int64_t lastKnown = std::max(previous, confirmed);
    EXPECT_GE(generation, lastKnown) << "trial " << trial << ": a confirmed state was lost";
    EXPECT_LE(generation, lastKnown + 1) << "trial " << trial;
    previous = generation;
  }
  RecordProperty("killedDuringAWrite", killedDuringAWrite);
  RecordProperty("generations", static_cast<int>(previous));
  EXPECT_GT(killedDuringAWrite, 0) << "no kill landed inside a write: the test proved little";
  EXPECT_GT(previous, 0);
}

}  // namespace
