#pragma once
// Hand-made: the bookkeeping that a publisher shares with its sends (the gate, the delivery
// slots, the lists replaced while sends delivered them) and its own end of life. Kept for
// notification_post_1 (goal 1.0): a shared reference taken per send (two read-modify-writes)
// measured 0.59.
//
// Invariants:
// - a send holds neither its list nor its publisher by a reference count;
// - a list replaced while sends deliver it is retired: it counts those sends (their slots are
//   tagged) and the last of them destroys it, after the gate;
// - ReleaseHub: when the last owner lets go while sends run, their slots are tagged and the
//   last of them destroys the hub; otherwise the release destroys it at once;
// - taggedSends_ counts the tagged slots whose send has not ended, under the gate.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "ombrix/streams/detail/delivery_slot.hpp"
#include "ombrix/streams/detail/spin_gate.hpp"

namespace ombrix::detail {

class DeliveryHub {
 public:
  DeliveryHub(const DeliveryHub&) = delete;
  DeliveryHub& operator=(const DeliveryHub&) = delete;

  // Ends the hub's ownership: destroys it now, or lets the last running send do it.
  void releaseOwnership() noexcept {
    bool destroyNow = false;
    {
      const std::lock_guard lock(gate_);
      ownerless_ = true;
      taggedSends_ += slots_.tagHolders([](const void*) { return true; }).newlyTagged;
      destroyNow = taggedSends_ == 0;
    }
    if (destroyNow) delete this;
  }

 protected:
  DeliveryHub() = default;
  virtual ~DeliveryHub() = default;

  // Under the gate: the slot of a send that begins to deliver `list`. May throw std::bad_alloc
  // (see DeliverySlots::claim), before anything changed.
  DeliverySlot& claim(const void* list) { return slots_.claim(list); }

  // Gives back the slot of a send when it ends (see claim()), also when it throws. `List` is a
  // SubscriberList.
  template <class List>
  class Send {
   public:
    Send(DeliveryHub& hub, DeliverySlot& slot) noexcept : hub_(hub), slot_(slot) {}
    Send(const Send&) = delete;
    Send& operator=(const Send&) = delete;
    // Without the gate, unless the slot was tagged. May destroy the hub: touch nothing of it
    // afterwards.
    ~Send() {
      if (const void* const tagged = slot_.finish()) {
        hub_.finishTagged(static_cast<const List*>(tagged));
      }
    }

   private:
    DeliveryHub& hub_;
    DeliverySlot& slot_;
  };

  // Under the gate, when the publisher stops using `list` (null: nothing). The list to destroy
  // (after the gate) when no send delivers it; otherwise the last of them destroys it.
  template <class List>
  [[nodiscard]] std::unique_ptr<List> retire(List* list) noexcept {
    if (!list) return nullptr;
    const TaggedHolders found =
        slots_.tagHolders([list](const void* held) { return held == list; });
    taggedSends_ += found.newlyTagged;
    return list->retire(found.holders);
  }

  // See DeliverySlots::waitWhileAnyMayCall. Without the gate.
  template <class IndexIn>
  void waitWhileAnyMayCall(IndexIn indexIn) noexcept {
    slots_.waitWhileAnyMayCall(gate_, indexIn);
  }

  SpinGate gate_;

 private:
  // The end of a send whose slot was tagged, with the list it delivered: what retire() and
  // releaseOwnership() left to it. May destroy the hub. Rare, so kept out of the sends' code.
  template <class List>
  [[gnu::cold, gnu::noinline]] void finishTagged(const List* list) noexcept {
    std::unique_ptr<List> finished;
    bool destroyHub = false;
    {
      const std::lock_guard lock(gate_);
      --taggedSends_;
      // The list is alive: it is current, or retired and this send still counts as a holder.
      finished = const_cast<List*>(list)->releaseHolder();
      destroyHub = ownerless_ && taggedSends_ == 0;
    }
    finished.reset();  // its subscribers' handlers may run destructors: not under the gate
    if (destroyHub) delete this;
  }

  DeliverySlots slots_;
  std::size_t taggedSends_ = 0;  // guarded by gate_: tagged slots whose send has not ended
  bool ownerless_ = false;       // guarded by gate_
};

// The deleter of a std::shared_ptr that owns a hub.
struct ReleaseHub {
  void operator()(DeliveryHub* hub) const noexcept { hub->releaseOwnership(); }
};

}  // namespace ombrix::detail
