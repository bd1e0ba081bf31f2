// One send through a PassthroughSubject, against the obvious subject: a mutex-guarded vector
// of std::function handlers, copied under the lock on every send and then called.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "ombrix/streams/passthrough_subject.hpp"
#include "support/allocation_counter.hpp"
#include "support/ratio.hpp"

namespace {

using Handler = std::function<void(const int&)>;

class OmbrixSubject {
 public:
  void subscribe(Handler handler) { subscriptions_.push_back(subject_.sink(std::move(handler))); }
  void send(int value) const { subject_.send(value); }

 private:
  ombrix::PassthroughSubject<int> subject_;
  std::vector<ombrix::Cancellable> subscriptions_;
};

class MutexVectorSubject {
 public:
  void subscribe(Handler handler) {
    const std::lock_guard lock(mutex_);
    handlers_.push_back(std::move(handler));
  }
  void send(int value) {
    std::vector<Handler> snapshot;
    {
      const std::lock_guard lock(mutex_);
      snapshot = handlers_;
    }
    for (const auto& handler : snapshot) handler(value);
  }

 private:
  std::mutex mutex_;
  std::vector<Handler> handlers_;
};

// state.range(0) subscribers, each adding the value to one counter.
template <class Subject>
void measureSends(benchmark::State& state) {
  Subject subject;
  std::int64_t sum = 0;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    subject.subscribe([&sum](const int& value) { sum += value; });
  }
  subject.send(1);  // warm-up: our subject allocates its delivery slot on the first send
  const ombrix::bench::AllocationScope allocations;
  for (auto _ : state) {
    subject.send(1);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["allocations/send"] = benchmark::Counter(
      static_cast<double>(allocations.allocations()), benchmark::Counter::kAvgIterations);
}

void BM_SubjectSend(benchmark::State& state) { measureSends<OmbrixSubject>(state); }
BENCHMARK(BM_SubjectSend)->Arg(1)->Arg(16);

void BM_MutexVectorSend(benchmark::State& state) { measureSends<MutexVectorSubject>(state); }
BENCHMARK(BM_MutexVectorSend)->Arg(1)->Arg(16);

OMBRIX_BENCH_RATIO("subject_send_1", "BM_SubjectSend/1", "BM_MutexVectorSend/1");
OMBRIX_BENCH_RATIO("subject_send_16", "BM_SubjectSend/16", "BM_MutexVectorSend/16");

}  // namespace
