#include "detail/shared_slot.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(SharedSlot, KeepsNoReferenceToAReplacedValueOnceReadersLetGo) {
  auto first = std::make_shared<int>(1);
  const std::weak_ptr<int> watch = first;
  // Moved in, so that the test itself keeps no owning pointer.
  ombrix::detail::SharedSlot<int> slot(std::move(first));

  // Readers on several threads (so several stripes) read and let go.
  std::vector<std::thread> readers;
  for (int i = 0; i < 20; ++i) {
    readers.emplace_back([&] { EXPECT_EQ(*slot.load(), 1); });
  }
  for (auto& reader : readers) reader.join();

  // This pointer is the one reason the old value outlives the store below.
  const auto held = slot.load();
  slot.store(std::make_shared<int>(2));
  EXPECT_FALSE(watch.expired()) << "a reader still holds the old value";
  EXPECT_EQ(*held, 1);
  EXPECT_EQ(*slot.load(), 2);
  EXPECT_EQ(slot.load(), slot.load());
}

TEST(SharedSlot, ReleasesTheReplacedValueWhenNobodyHoldsIt) {
  auto first = std::make_shared<int>(1);
  const std::weak_ptr<int> watch = first;
  ombrix::detail::SharedSlot<int> slot(std::move(first));
  // One read on another thread and one on this thread, both results dropped at once, so a
  // reference left behind by either would keep the value from expiring.
  std::thread([&] { (void)slot.load(); }).join();
  (void)slot.load();
  slot.store(std::make_shared<int>(2));
  EXPECT_TRUE(watch.expired());
}

// A read is the stored reference itself, not a pointer that only aliases it: it shares the
// owner, and a weak reference taken from it lives as long as the value does.
TEST(SharedSlot, AReadSharesOwnershipWithTheStoredReference) {
  const auto stored = std::make_shared<int>(1);
  ombrix::detail::SharedSlot<int> slot(stored);
  std::weak_ptr<int> fromRead;
  std::thread([&] { fromRead = slot.load(); }).join();  // another thread's stripe
  const auto read = slot.load();
  EXPECT_FALSE(read.owner_before(stored) || stored.owner_before(read));
  EXPECT_FALSE(fromRead.owner_before(stored) || stored.owner_before(fromRead));
  EXPECT_FALSE(fromRead.expired()) << "the value is still stored";
  EXPECT_EQ(fromRead.lock(), stored);
}

TEST(SharedSlot, ModifySeesTheStoredValueAndStoresTheChange) {
  ombrix::detail::SharedSlot<int> slot(std::make_shared<int>(1));
  slot.modify([&](std::shared_ptr<int>& value) {
    EXPECT_EQ(*value, 1);
    // The slot still gives the old value here, since the change is made to the modifier's
    // argument.
    EXPECT_EQ(*slot.load(), 1);  // reading inside a modification does not deadlock
    value = std::make_shared<int>(*value + 1);
  });
  EXPECT_EQ(*slot.load(), 2);
}

}  // namespace
