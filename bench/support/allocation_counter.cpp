/*
 * Replaces the global operator new and delete so that heap allocations can be counted. Each form
 * of new goes through allocate or allocateAligned into counted, which throws on failure and
 * updates the shared atomics, and each form of delete ends in release. The allocation count runs
 * for the whole program, while the byte sum changes only as long as a HeldBytesScope has
 * countingBytes set.
 */
#include "support/allocation_counter.hpp"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> allocations{0};
std::atomic<bool> countingBytes{false};
std::atomic<std::int64_t> bytesHeld{0};

void* counted(void* p) {
  if (p == nullptr) throw std::bad_alloc();
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (countingBytes.load(std::memory_order_relaxed))
    bytesHeld.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)),
                        std::memory_order_relaxed);
  return p;
}

// malloc(0) may return null, which counted would take for a failure, so an empty request asks for
// one byte.
void* allocate(std::size_t size) { return counted(std::malloc(size == 0 ? 1 : size)); }

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 = 128.
  const std::size_t rounded = (size + align - 1) / align * align;
  return counted(std::aligned_alloc(align, rounded == 0 ? align : rounded));
}

void release(void* p) noexcept {
  // The usable size has to be read before free, while the block still exists.
  if (p != nullptr && countingBytes.load(std::memory_order_relaxed))
    bytesHeld.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)),
                        std::memory_order_relaxed);
  std::free(p);
}
}  // namespace

std::uint64_t ombrix::bench::allocationCount() noexcept {
  return allocations.load(std::memory_order_relaxed);
}

ombrix::bench::HeldBytesScope::HeldBytesScope() noexcept {
  // The sum restarts before counting is switched on, so nothing from an earlier scope remains.
  bytesHeld.store(0, std::memory_order_relaxed);
  countingBytes.store(true, std::memory_order_relaxed);
}

ombrix::bench::HeldBytesScope::~HeldBytesScope() {
  countingBytes.store(false, std::memory_order_relaxed);
}

std::int64_t ombrix::bench::HeldBytesScope::heldBytes() const noexcept {
  return bytesHeld.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
