#pragma once
// Counts heap allocations made by the whole program (global operator new is replaced), so
// benchmarks can report allocations per iteration as a counter, and the bytes held: what the
// allocator reserved for each block (its usable size, rounding included) until it is freed.
#include <cstdint>

namespace ombrix::bench {

std::uint64_t allocationCount() noexcept;
std::int64_t allocatedBytes() noexcept;

// Allocations made between construction and allocations().
class AllocationScope {
 public:
  AllocationScope() noexcept : start_(allocationCount()) {}
  [[nodiscard]] std::uint64_t allocations() const noexcept { return allocationCount() - start_; }

 private:
  std::uint64_t start_;
};

}  // namespace ombrix::bench
