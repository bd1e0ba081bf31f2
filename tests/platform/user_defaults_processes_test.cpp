// Several processes on one defaults file: each forks real processes working on a real file in a
// temporary directory. A forked child runs only single-threaded code and leaves with _exit().
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/platform/user_defaults.hpp"
#include "platform/text_hash.hpp"
#include "support/temporary_directory.hpp"

namespace {

namespace fs = std::filesystem;
using ombrix::UserDefaults;

constexpr int rounds = 300;

// Runs `work` in a child process; its result (0-255) becomes the exit status.
template <class Work>
pid_t forkRunning(Work work) {
  const pid_t child = ::fork();
  if (child == 0) {
    int status = 255;
    try {
      status = work();
    } catch (...) {  // NOLINT(bugprone-empty-catch): reported as 255
    }
    ::_exit(status);
  }
  return child;
}

int exitStatusOf(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Sets a key of its own each round and a shared one, synchronizing every time; the number of
// synchronize() calls that returned false.
int writeRounds(const fs::path& file, const std::string& name) {
  UserDefaults defaults(file);
  int failed = 0;
  for (int round = 0; round < rounds; ++round) {
    defaults.set(round, name + "." + std::to_string(round));
    defaults.set(name, "lastWriter");
    if (!defaults.synchronize()) ++failed;
  }
  return failed > 250 ? 250 : failed;
}

TEST(UserDefaultsProcesses, TwoWritersKeepEachOthersConfirmedWrites) {
  const ombrix::testing::TemporaryDirectory directory;
  const fs::path file = directory.path() / "defaults.json";
  const pid_t first = forkRunning([&] { return writeRounds(file, "first"); });
  const pid_t second = forkRunning([&] { return writeRounds(file, "second"); });
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(exitStatusOf(first), 0) << "synchronize() calls that failed";
  EXPECT_EQ(exitStatusOf(second), 0) << "synchronize() calls that failed";

  const UserDefaults reopened(file);
  int lost = 0;
  for (const std::string name : {"first", "second"}) {
    for (int round = 0; round < rounds; ++round) {
      if (reopened.object(name + "." + std::to_string(round)) !=
          std::optional<ombrix::PropertyListValue>(round)) {
        ++lost;
      }
    }
  }
  EXPECT_EQ(lost, 0) << "confirmed writes missing from the file";
  const auto lastWriter = reopened.string("lastWriter");
  EXPECT_TRUE(lastWriter == "first" || lastWriter == "second");
}

TEST(UserDefaultsProcesses, OpeningAStoreNeverBreaksAnotherProcesssWrite) {
  const ombrix::testing::TemporaryDirectory directory;
  const fs::path file = directory.path() / "defaults.json";
  const pid_t writer = forkRunning([&] { return writeRounds(file, "writer"); });
  ASSERT_GT(writer, 0);
  int opened = 0;
  int status = 0;
  while (::waitpid(writer, &status, WNOHANG) == 0) {
    const UserDefaults defaults(file);  // removes what it takes for abandoned temporary files
    ++opened;
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "synchronize() calls that failed while stores were opened";
  EXPECT_EQ(UserDefaults(file).integer("writer." + std::to_string(rounds - 1)), rounds - 1);
  RecordProperty("opened", opened);
  EXPECT_GT(opened, 0);
}

// Run by the test below in a new process (this program started again), never on its own.
TEST(UserDefaultsProcesses, DISABLED_PrintsTheHashOfAKey) {
  std::printf("hash %zu\n", ombrix::detail::TextHash{}("HostApp.Settings.key"));
}

// The hash the program computes when started anew (a forked child keeps its parent's seed).
std::string hashInANewProcess() {
  const std::string command = fs::read_symlink("/proc/self/exe").string() +
                              " --gtest_also_run_disabled_tests"
                              " --gtest_filter=UserDefaultsProcesses.DISABLED_PrintsTheHashOfAKey";
  FILE* output = ::popen(command.c_str(), "r");
  if (!output) return "popen failed";
  std::string text;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), output)) {
    if (std::string_view(buffer.data()).starts_with("hash ")) text = buffer.data();
  }
  ::pclose(output);
  return text;
}

TEST(UserDefaultsProcesses, KeysHashDifferentlyInEachProcess) {
  // Keys come from files other programs write: a hash they could compute in advance would let
  // them choose keys that all collide.
  const std::string first = hashInANewProcess();
  const std::string second = hashInANewProcess();
  ASSERT_TRUE(first.starts_with("hash ")) << first;
  ASSERT_TRUE(second.starts_with("hash ")) << second;
  EXPECT_NE(first, second);
}

}  // namespace
