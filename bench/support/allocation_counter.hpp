#pragma once
// Counts heap allocations made by the whole program (global operator new is replaced), so
// benchmarks can report allocations per iteration as a counter.
#include <cstdint>

namespace ombrix::bench {

std::uint64_t allocationCount() noexcept;

// Allocations made between construction and allocations().
class AllocationScope {
 public:
  AllocationScope() noexcept : start_(allocationCount()) {}
  [[nodiscard]] std::uint64_t allocations() const noexcept { return allocationCount() - start_; }

 private:
  std::uint64_t start_;
};

}  // namespace ombrix::bench
