#pragma once
// A way to stop an HTTP request from another thread: the client checks the token while the
// transfer runs and while it waits between attempts, and gives up with HttpErrc::cancelled.
//
//   ombrix::hostkit::CancelToken cancel;
//   std::jthread worker([&] { client.get(url, {}, cancel); });
//   cancel.cancel();  // the request ends within a moment
//
// Copies share one state; every member is thread-safe.
#include <chrono>
#include <memory>

#include "ombrix/export.hpp"

namespace ombrix::hostkit {

class OMBRIX_HOSTKIT_API CancelToken {
 public:
  CancelToken();

  void cancel() const;
  [[nodiscard]] bool cancelled() const noexcept;
  // Waits up to `duration`; true when the token was cancelled before or while waiting.
  bool waitFor(std::chrono::nanoseconds duration) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace ombrix::hostkit
