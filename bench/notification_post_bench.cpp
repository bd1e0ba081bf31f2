// One post through NotificationCenter to 1 or 32 observers of which one matches, against the
// obvious centre: a mutex-guarded vector of (name, sender, std::function) scanned under the lock,
// doing the same work as ours: it matches senders by identity (address and ownership) and hands
// each matching observer a notification value (name, sender, user info) built once per post.
// A post of a name alone (notification_post_<n>) is where ours differs by design: it hands out
// the one such notification it keeps per name, where the obvious centre builds one per post.
//
// notification_post_<n>: the other observers watch other names, as in an application where
// many parts observe many notifications. notification_post_32_same_name: all 32 watch the
// posted name and only one watches the posting sender.
#include <benchmark/benchmark.h>

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ombrix/platform/notification_center.hpp"
#include "support/allocation_counter.hpp"
#include "support/ratio.hpp"

namespace {

// Distinct indexes give distinct names, so an observer registered for one index never matches a
// post for another.
std::string nameOf(std::int64_t i) { return "HostApp.Notification." + std::to_string(i); }

// Observers tell senders apart by address, not by id.
struct Sender {
  int id = 0;
};

class MutexVectorCenter {
 public:
  using UserInfo = std::map<std::string, std::any, std::less<>>;
  // The same value ours delivers: the name, the sender and the user info, built once per post.
  struct Notification {
    const std::string& name;
    std::shared_ptr<const void> object;
    UserInfo userInfo;
  };
  using Handler = std::function<void(const Notification&)>;

  // A null sender: any sender. The centre does not keep senders alive.
  void observe(std::string name, const std::shared_ptr<const void>& sender, Handler handler) {
    const std::lock_guard lock(mutex_);
    observers_.push_back({std::move(name), sender.get(), sender, std::move(handler)});
  }
  void post(const std::string& name, std::shared_ptr<const void> object, UserInfo userInfo = {}) {
    const std::lock_guard lock(mutex_);
    const Notification notification{name, std::move(object), std::move(userInfo)};
    for (const auto& observer : observers_) {
      if (observer.name == name && observer.isSentBy(notification.object)) {
        observer.handler(notification);
      }
    }
  }

 private:
  struct Observer {
    std::string name;
    const void* sender;  // null: any sender
    std::weak_ptr<const void> senderOwner;
    Handler handler;

    // Identity as ours matches it: the same address and the same ownership, so that a later
    // object at a reused address does not match.
    [[nodiscard]] bool isSentBy(const std::shared_ptr<const void>& object) const noexcept {
      return !sender || (sender == object.get() && !senderOwner.owner_before(object) &&
                         !object.owner_before(senderOwner));
    }
  };
  std::mutex mutex_;
  std::vector<Observer> observers_;
};

template <class Post>
void runPosts(benchmark::State& state, Post post) {
  // Opened once the caller has registered its observers, so only the posts count. kAvgIterations
  // divides the total by the number of iterations.
  const ombrix::bench::AllocationScope allocations;
  for (auto _ : state) post();
  state.counters["allocations/post"] = benchmark::Counter(
      static_cast<double>(allocations.allocations()), benchmark::Counter::kAvgIterations);
}

void BM_NotificationPost(benchmark::State& state) {
  ombrix::NotificationCenter center;
  std::int64_t received = 0;
  std::vector<ombrix::Cancellable> subscriptions;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    subscriptions.push_back(center.publisher(ombrix::NotificationName{nameOf(i)})
                                .sink([&](const ombrix::Notification&) { ++received; }));
  }
  // Picks the middle observer: index 0 of 1, or 16 of 32. The index is always registered, so
  // exactly one observer matches.
  const ombrix::NotificationName posted{nameOf(state.range(0) / 2)};
  runPosts(state, [&] { center.post(posted); });
  // Makes the counter's value count as used, so the handlers' increments can't be discarded.
  benchmark::DoNotOptimize(received);
}
// Each argument becomes a name suffix, "/1" or "/32", which the ratios at the end refer to.
BENCHMARK(BM_NotificationPost)->Arg(1)->Arg(32);

void BM_MutexVectorPost(benchmark::State& state) {
  MutexVectorCenter center;
  std::int64_t received = 0;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    // With no sender here and no object in the post, the name alone decides which handler runs.
    center.observe(nameOf(i), nullptr, [&](const MutexVectorCenter::Notification&) { ++received; });
  }
  const std::string posted = nameOf(state.range(0) / 2);
  runPosts(state, [&] { center.post(posted, nullptr); });
  benchmark::DoNotOptimize(received);
}
BENCHMARK(BM_MutexVectorPost)->Arg(1)->Arg(32);

void BM_NotificationPostSameName(benchmark::State& state) {
  ombrix::NotificationCenter center;
  const ombrix::NotificationName name{nameOf(0)};
  std::vector<std::shared_ptr<Sender>> senders;
  std::int64_t received = 0;
  std::vector<ombrix::Cancellable> subscriptions;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    senders.push_back(std::make_shared<Sender>());
    subscriptions.push_back(
        center.publisher(name, senders.back()).sink([&](const ombrix::Notification&) {
          ++received;
        }));
  }
  const auto& posting = senders[senders.size() / 2];
  runPosts(state, [&] { center.post(name, posting); });
  benchmark::DoNotOptimize(received);
}
BENCHMARK(BM_NotificationPostSameName)->Arg(32);

void BM_MutexVectorPostSameName(benchmark::State& state) {
  MutexVectorCenter center;
  const std::string name = nameOf(0);
  std::vector<std::shared_ptr<Sender>> senders;
  std::int64_t received = 0;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    senders.push_back(std::make_shared<Sender>());
    center.observe(name, senders.back(),
                   [&](const MutexVectorCenter::Notification&) { ++received; });
  }
  const auto& posting = senders[senders.size() / 2];
  runPosts(state, [&] { center.post(name, posting); });
  benchmark::DoNotOptimize(received);
}
BENCHMARK(BM_MutexVectorPostSameName)->Arg(32);

OMBRIX_BENCH_RATIO("notification_post_1", "BM_NotificationPost/1", "BM_MutexVectorPost/1");
OMBRIX_BENCH_RATIO("notification_post_32", "BM_NotificationPost/32", "BM_MutexVectorPost/32");
OMBRIX_BENCH_RATIO("notification_post_32_same_name", "BM_NotificationPostSameName/32",
                   "BM_MutexVectorPostSameName/32");

}  // namespace
