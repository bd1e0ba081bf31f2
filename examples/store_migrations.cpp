// The host kit's SQLite store over an application's life (quoted in docs/host-kit.md): a table kept
// in step with its record, an explicit migration step, and the queries a sync client needs.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "ombrix/hostkit/store/sqlite_store.hpp"
#include "ombrix/storage/hashable.hpp"
#include "ombrix/storage/key_policies.hpp"

namespace Agenda {

struct Event {
  std::int64_t id = 0;
  std::string title;
  std::optional<std::string> venue;  // new in this version of the app
  std::optional<ombrix::Date> startsAt;
  std::optional<ombrix::Date> updatedAt;

  enum class CodingKeys { id, title, venue, startsAt, updatedAt };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, title, venue, startsAt, updatedAt)
  friend ombrix::SnakeCaseKeys<Event> codingKeyPolicy(CodingKeys);
  static constexpr CodingKeys primaryKey = CodingKeys::id;
  [[nodiscard]] std::int64_t primaryKeyValue() const { return id; }
  friend bool operator==(const Event&, const Event&) = default;
};
BOOST_DESCRIBE_STRUCT(Event, (), (id, title, venue, startsAt, updatedAt))
inline std::size_t hashValue(const Event& event) { return ombrix::DescribedHash{}(event); }

}  // namespace Agenda

int main() {
  std::filesystem::remove("agenda.sqlite");
  {
    // The table as the app's previous version left it: no venue yet.
    ombrix::hostkit::SqliteStore previous("agenda.sqlite");
    previous.execute(
        "CREATE TABLE events (id INTEGER PRIMARY KEY, title TEXT, starts_at REAL, "
        "updated_at REAL); INSERT INTO events VALUES (1, 'Keynote', 0, 0)");
  }
  const ombrix::Date lastSync = std::chrono::system_clock::now();
  const auto at = [](double seconds) { return ombrix::dateFromSecondsSinceReferenceDate(seconds); };
  const std::vector<Agenda::Event> events = {
      {1, "Keynote", "hall a", at(9e8), std::nullopt},
      {2, "Lunch", std::nullopt, at(9e8 + 3600), std::nullopt},
      {3, "Panel", "Hall A", at(9e8 + 7200), std::nullopt}};
  // [migrations]
  ombrix::hostkit::SqliteStore store("agenda.sqlite");
  store.createTable<Agenda::Event>();  // adds the column venue; the row stays
  const auto venues = [](ombrix::hostkit::SqliteStore& s) {
    s.execute("UPDATE events SET venue = 'Main hall' WHERE venue IS NULL");
  };
  // Each step runs once per database, in order, in its own transaction.
  store.migrate({{"2027-01 events without a venue are in the main hall", venues}});
  // [migrations]
  // [queries]
  using Keys = Agenda::Event::CodingKeys;
  store.upsert(events);
  store.createIndex<Agenda::Event>(Keys::startsAt);
  std::int64_t stored = store.count<Agenda::Event>();
  std::optional<Agenda::Event> keynote = store.find<Agenda::Event>(1);
  std::vector<Agenda::Event> page =
      store.all<Agenda::Event>({.orderBy = Keys::startsAt, .limit = 2, .offset = 0});
  std::vector<Agenda::Event> inHallA =
      store.where<Agenda::Event>(Keys::venue, std::optional<std::string>("Hall A"));
  std::vector<Agenda::Event> changed =
      store.where<Agenda::Event>(ombrix::hostkit::storeUpdatedAt, ombrix::hostkit::since(lastSync));
  store.erase<Agenda::Event>(std::vector<std::int64_t>{2});
  store.eraseAllExcept<Agenda::Event>(std::vector<std::int64_t>{3});  // mirrors a full listing
  // [queries]
  std::cout << stored << " events, " << page.size() << " on the first page, " << inHallA.size()
            << " in Hall A, " << changed.size() << " changed since the last sync; "
            << store.count<Agenda::Event>() << " left\n";
  return stored == 3 && keynote && page.size() == 2 && inHallA.size() == 1 && changed.size() == 3 &&
                 store.count<Agenda::Event>() == 1
             ? 0
             : 1;
}
