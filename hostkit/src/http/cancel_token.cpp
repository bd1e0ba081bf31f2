#include "ombrix/hostkit/http/cancel_token.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace ombrix::hostkit {

struct CancelToken::State {
  std::atomic<bool> cancelled{false};  // read without the lock by the transfer's progress check
  std::mutex mutex;                    // with `woken`, for the waits between attempts
  std::condition_variable woken;
};

CancelToken::CancelToken() : state_(std::make_shared<State>()) {}

void CancelToken::cancel() const {
  {
    const std::lock_guard lock(state_->mutex);
    state_->cancelled.store(true);
  }
  state_->woken.notify_all();
}

bool CancelToken::cancelled() const noexcept { return state_->cancelled.load(); }

bool CancelToken::waitFor(std::chrono::nanoseconds duration) const {
  std::unique_lock lock(state_->mutex);
  return state_->woken.wait_for(lock, duration, [&] { return state_->cancelled.load(); });
}

}  // namespace ombrix::hostkit
