#pragma once
// Runs a series of handler calls to the end although some of them throw, then rethrows the
// first exception: one failing subscriber must not cost the others their event.
#include <exception>
#include <utility>

namespace ombrix::detail {

class FirstException {
 public:
  template <class Call>
  void run(Call&& call) noexcept {
    try {
      std::forward<Call>(call)();
    } catch (...) {
      if (!first_) first_ = std::current_exception();
    }
  }
  void rethrowIfAny() const {
    if (first_) std::rethrow_exception(first_);
  }

 private:
  std::exception_ptr first_;
};

}  // namespace ombrix::detail
