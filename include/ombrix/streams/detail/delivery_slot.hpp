#pragma once
// Hand-made: how a cancel() knows which handler calls to wait for, at a cost per send rather
// than per handler call. Kept for subject_send_16 (goal 1.5): a count of running calls per
// subscription (two read-modify-writes per handler call) measured 0.38.
//
// Invariants (the gate is the publisher's SpinGate):
// - a send claims a free slot under the gate, with the list it delivers (`held`), and frees it
//   without the gate with one exchange when it has made its last call;
// - `progress` is written by that send only, with plain release stores: reachedMark(i) before
//   it reads whether entry i is closed, and nothing lower afterwards; a later mark means entry
//   i is passed; it never decreases, also from one send to the next (`base`);
// - a subscription off the current list is called only by sends whose slot holds an older
//   list containing it, so cancel() waits on those slots alone;
// - after processWideBarrier(), a send below reachedMark(i) will see the subscription closed:
//   cancel() then waits only for a call that has begun;
// - a tagged slot (kCleanupTag, set under the gate) makes its send take the gate once more at
//   its end, to do what retire() or the last owner's release left to it (see DeliveryHub).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "ombrix/export.hpp"

namespace ombrix::detail {

// Yields, then sleeps a little longer on each attempt (up to a millisecond): a wait for a
// running handler call is rare and should neither burn a core nor add a cost to every send.
OMBRIX_API void pauseBriefly(unsigned attempt) noexcept;

// A full memory barrier executed by every thread of the process (Linux membarrier). False
// where the system offers none; callers then take the slower path that needs no such barrier.
[[nodiscard]] OMBRIX_API bool processWideBarrier() noexcept;

// Own cache line: senders on different threads must not share one.
struct alignas(64) DeliverySlot {
  // The list being delivered, | kCleanupTag when tagged; 0 while free.
  std::atomic<std::uintptr_t> held{0};
  std::uint64_t base = 0;  // guarded by the gate: `progress` when that send began

  // The sender's marks (see the invariants above).
  std::atomic<std::uint64_t> progress{0};

  static constexpr std::uint64_t reachedMark(std::uint64_t base, std::size_t index) noexcept {
    return base + 2 * index + 1;
  }
  static constexpr std::uint64_t passedMark(std::uint64_t base, std::size_t index) noexcept {
    return base + 2 * index + 2;
  }

  static constexpr std::uintptr_t kCleanupTag = 1;  // lists are aligned: bit 0 is free

  // The list in a value of `held`; null for a free slot.
  [[nodiscard]] static const void* listIn(std::uintptr_t held) noexcept {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the address stored by claim()
    return reinterpret_cast<const void*>(held & ~kCleanupTag);
  }

  // By the sender, without the gate, when it is done with its list: frees the slot. The list it
  // held when the gate asked it to clean up (see DeliverySlots::tagHolders), else null. The
  // exchange orders the send's last read of its list before whoever next sees the slot free.
  [[nodiscard]] const void* finish() noexcept {
    const std::uintptr_t last = held.exchange(0, std::memory_order_acq_rel);
    return (last & kCleanupTag) != 0 ? listIn(last) : nullptr;
  }
};

// What tagging the slots that hold a list found: how many hold it, and how many of them were
// tagged only now (the others had been tagged before).
struct TaggedHolders {
  std::size_t holders = 0;
  std::size_t newlyTagged = 0;
};

// The slots of one publisher, guarded by its gate. Slots live as long as the publisher, so a
// canceller may watch one without the gate.
class DeliverySlots {
 public:
  // May throw std::bad_alloc when more sends run at once than ever before.
  DeliverySlot& claim(const void* list) {
    DeliverySlot* free = nullptr;
    // Acquire: the last sender's progress marks, read below, come before its finish().
    findSlot(*this, [&](DeliverySlot& slot) {
      if (slot.held.load(std::memory_order_acquire) != 0) return false;
      free = &slot;
      return true;
    });
    if (!free) free = more_.emplace_back(std::make_unique<DeliverySlot>()).get();
    free->base = free->progress.load(std::memory_order_relaxed);
    free->held.store(reinterpret_cast<std::uintptr_t>(list), std::memory_order_relaxed);
    return *free;
  }

  // Tags every slot whose list `is(list)` accepts, so that its sender takes the gate when it
  // ends. A slot freed meanwhile holds nothing any more: its sender no longer reads its list.
  template <class Is>
  [[nodiscard]] TaggedHolders tagHolders(Is is) noexcept {
    TaggedHolders found;
    findSlot(*this, [&](DeliverySlot& slot) {
      std::uintptr_t held = slot.held.load(std::memory_order_acquire);
      while (held != 0 && is(DeliverySlot::listIn(held))) {
        if ((held & DeliverySlot::kCleanupTag) != 0) {
          ++found.holders;
          break;
        }
        if (slot.held.compare_exchange_weak(held, held | DeliverySlot::kCleanupTag,
                                            std::memory_order_acq_rel, std::memory_order_acquire)) {
          ++found.holders;
          ++found.newlyTagged;
          break;
        }
      }
      return false;
    });
    return found;
  }

  // Waits until no send whose slot holds a list that contains the subscription can still call
  // it. `indexIn(list)` gives the subscription's index in a list, or a negative number; it
  // runs under the gate. Call after the subscription was closed and taken off the current
  // list. Without a process-wide barrier it waits until each such send has gone past it.
  template <class Gate, class IndexIn>
  void waitWhileAnyMayCall(Gate& gate, IndexIn indexIn) const noexcept {
    bool barrierTried = false;
    bool afterBarrier = false;
    for (unsigned attempt = 0;;) {
      const DeliverySlot* pending = nullptr;
      std::uintptr_t pendingHeld = 0;  // what `held` was: it changes when that send ends
      std::uint64_t passed = 0;
      {
        const std::lock_guard lock(gate);
        findSlot(*this, [&](const DeliverySlot& slot) {
          // Read once: the send may end meanwhile, and the wait below watches for that.
          const std::uintptr_t held = slot.held.load(std::memory_order_acquire);
          const void* const list = DeliverySlot::listIn(held);
          if (!list) return false;
          const std::ptrdiff_t index = indexIn(list);
          if (index < 0) return false;
          const auto at = static_cast<std::size_t>(index);
          const std::uint64_t progress = slot.progress.load(std::memory_order_acquire);
          if (progress >= DeliverySlot::passedMark(slot.base, at)) return false;
          if (afterBarrier && progress < DeliverySlot::reachedMark(slot.base, at)) return false;
          pending = &slot;
          pendingHeld = held;
          passed = DeliverySlot::passedMark(slot.base, at);
          return true;
        });
      }
      if (!pending) return;
      if (!barrierTried) {  // only a cancel that may have to wait pays for the barrier
        barrierTried = true;
        afterBarrier = processWideBarrier();
        continue;
      }
      while (pending->progress.load(std::memory_order_acquire) < passed &&
             pending->held.load(std::memory_order_acquire) == pendingHeld) {
        pauseBriefly(attempt++);
      }
    }
  }

 private:
  // Calls `visit(slot)` on each slot until it returns true.
  template <class Self, class Visit>
  static void findSlot(Self& self, Visit visit) {
    if (visit(self.first_)) return;
    for (const auto& slot : self.more_) {
      if (visit(*slot)) return;
    }
  }

  DeliverySlot first_;  // in place: a send that runs alone finds it without an indirection
  std::vector<std::unique_ptr<DeliverySlot>> more_;
};

}  // namespace ombrix::detail
