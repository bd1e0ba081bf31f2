// Reads, writes and synchronize() racing on one store. Meant for ThreadSanitizer as much as
// for the checks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "ombrix/platform/user_defaults.hpp"
#include "support/temporary_directory.hpp"

namespace {

using ombrix::UserDefaults;

// Keys are few so that the threads keep meeting on the same ones.
constexpr int keyCount = 8;
constexpr int writesPerWriter = 1500;

std::string keyOf(int i) { return "key" + std::to_string(i); }

TEST(UserDefaultsConcurrency, ReadsWritesAndSynchronizeRace) {
  const ombrix::testing::TemporaryDirectory directory;
  const auto file = directory.path() / "defaults.json";
  UserDefaults defaults(file);
  std::atomic<bool> stop{false};
  std::atomic<int> badReads{0};
  std::atomic<int> failedSynchronizes{0};

  std::vector<std::thread> threads;
  // Writers store each number as an integer or as its text, or remove the key: every typed
  // read must see one of those, never a torn value.
  for (int w = 0; w < 2; ++w) {
    threads.emplace_back([&, w] {
      for (int n = 1; n <= writesPerWriter; ++n) {
        // Since 8 and 3 share no factor, each key meets all three operations in turn: writer 0
        // reaches key1 at n = 1, 9 and 17, where n % 3 is 1, 0 and 2.
        const std::string key = keyOf((n + w) % keyCount);
        switch (n % 3) {
          case 0: defaults.set(n, key); break;
          case 1: defaults.set(std::to_string(n), key); break;
          default: defaults.removeObject(key); break;
        }
      }
    });
  }
  for (int r = 0; r < 4; ++r) {
    threads.emplace_back([&, r] {
      for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
        const std::string key = keyOf((i + r) % keyCount);
        const std::int64_t number = defaults.integer(key);
        const auto text = defaults.string(key);
        // The two reads are separate calls, so a writer may come between them; each result is
        // therefore checked by itself and the two are not compared. Zero is accepted because the
        // key may be removed at that moment.
        if (number < 0 || number > writesPerWriter) badReads.fetch_add(1);
        if (text && (text->empty() || std::stoll(*text) > writesPerWriter)) badReads.fetch_add(1);
      }
    });
  }
  threads.emplace_back([&] {
    while (!stop.load(std::memory_order_relaxed)) {
      if (!defaults.synchronize()) failedSynchronizes.fetch_add(1);
    }
  });

  // The writers were added first, so they are threads 0 and 1. They end by themselves, while the
  // other threads loop until `stop` is set; joining those before the store would wait forever.
  for (int w = 0; w < 2; ++w) threads[static_cast<std::size_t>(w)].join();
  stop.store(true);
  for (std::size_t t = 2; t < threads.size(); ++t) threads[t].join();

  EXPECT_EQ(badReads.load(), 0);
  EXPECT_EQ(failedSynchronizes.load(), 0);
  // Saves whatever was written after the background thread's last pass, so that the file and the
  // store can be compared.
  ASSERT_TRUE(defaults.synchronize());
  const UserDefaults reopened(file);
  for (int i = 0; i < keyCount; ++i) {
    EXPECT_EQ(reopened.object(keyOf(i)), defaults.object(keyOf(i))) << keyOf(i);
  }
  auto entries = directory.entries();
  std::erase(entries, ".defaults.json.ombrix-lock");
  EXPECT_EQ(entries, std::vector<std::string>{"defaults.json"}) << "no temporary file left";
}

}  // namespace
