/*
 * Keeps one permanent entry per distinct text, so equal names share an address, a stored hash and
 * a small index. The search and the insertion share one lock, so two threads cannot both add the
 * same text.
 */
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "ombrix/platform/notification_name.hpp"

namespace ombrix::detail {

namespace {

// Both overloads must agree for equal text: a lookup hashes the text itself, while an entry
// returns the hash stored when it was made.
struct EntryHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
  std::size_t operator()(const InternedName& entry) const noexcept { return entry.hash; }
};

struct EntryEqual {
  using is_transparent = void;
  static std::string_view textOf(std::string_view text) noexcept { return text; }
  static std::string_view textOf(const InternedName& entry) noexcept { return entry.text; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const noexcept {
    return textOf(a) == textOf(b);
  }
};

// Node-based, so an entry never moves once made.
struct NameTable {
  std::mutex mutex;
  std::unordered_set<InternedName, EntryHash, EntryEqual> entries;
};

// Never destroyed: names held by static objects stay valid during static destruction.
NameTable& nameTable() {
  static auto* table = new NameTable;
  return *table;
}

}  // namespace

const InternedName& internName(std::string_view text) {
  NameTable& table = nameTable();
  const std::lock_guard lock(table.mutex);
  if (const auto found = table.entries.find(text); found != table.entries.end()) return *found;
  // The size before insertion is the next free index: 0 for the first name, 1 for the second.
  // Erasing entries would let indexes repeat.
  const std::size_t index = table.entries.size();
  return *table.entries.insert(InternedName{std::string(text), EntryHash{}(text), index}).first;
}

}  // namespace ombrix::detail
