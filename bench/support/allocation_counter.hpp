#pragma once
// Counts heap allocations made by the whole program (global operator new is replaced), so
// benchmarks can report allocations per iteration as a counter; and, while a HeldBytesScope is
// open, the bytes the heap holds: what the allocator reserved for each block (its usable size,
// rounding included) until it is freed. Bytes are counted only then, so that the other
// benchmarks pay nothing for it.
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

// The bytes held for the blocks allocated while it is open, less those freed while it is open.
// One at a time, on one thread.
class HeldBytesScope {
 public:
  HeldBytesScope() noexcept;
  HeldBytesScope(const HeldBytesScope&) = delete;
  HeldBytesScope& operator=(const HeldBytesScope&) = delete;
  ~HeldBytesScope();
  [[nodiscard]] std::int64_t heldBytes() const noexcept;
};

}  // namespace ombrix::bench
