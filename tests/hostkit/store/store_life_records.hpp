#pragma once
// Records over an application's life: an event as version 1 and 2 of an app kept it (one
// record type, one member more), its type with a member's type changed, another type of the
// same table, a record keyed by a text id beside its numeric one, and a DTO in a schema.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "ombrix/reflect/described_keys.hpp"
#include "ombrix/storage/hashable.hpp"
#include "ombrix/storage/key_policies.hpp"
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"
#include "ombrix/values/may_be_absent.hpp"

// One record type, Calendar.Event, as each version of the app declares it.
#define OMBRIX_TEST_EVENT(Name, ...)                                      \
  static constexpr std::string_view qualifiedTypeName = "Calendar.Event"; \
  static constexpr std::string_view tableName = "events";                 \
  friend ombrix::SnakeCaseKeys<Name> codingKeyPolicy(CodingKeys);         \
  static constexpr CodingKeys primaryKey = CodingKeys::id;                \
  [[nodiscard]] std::int64_t primaryKeyValue() const { return id; }       \
  friend bool operator==(const Name&, const Name&) = default;

namespace AppV1 {

struct Event {
  std::int64_t id = 0;
  std::string title;
  std::optional<ombrix::Date> startsAt;
  std::optional<ombrix::Date> updatedAt;

  enum class CodingKeys { id, title, startsAt, updatedAt };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, title, startsAt, updatedAt)
  OMBRIX_TEST_EVENT(Event)
};
BOOST_DESCRIBE_STRUCT(Event, (), (id, title, startsAt, updatedAt))
inline std::size_t hashValue(const Event& event) { return ombrix::DescribedHash{}(event); }

}  // namespace AppV1

namespace AppV2 {

// Gains a venue and a capacity.
struct Event {
  std::int64_t id = 0;
  std::string title;
  std::optional<ombrix::Date> startsAt;
  std::optional<ombrix::Date> updatedAt;
  std::optional<std::string> venue;
  std::int64_t capacity = 0;

  enum class CodingKeys { id, title, startsAt, updatedAt, venue, capacity };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, title, startsAt, updatedAt, venue, capacity)
  OMBRIX_TEST_EVENT(Event)
};
BOOST_DESCRIBE_STRUCT(Event, (), (id, title, startsAt, updatedAt, venue, capacity))
inline std::size_t hashValue(const Event& event) { return ombrix::DescribedHash{}(event); }

}  // namespace AppV2

namespace AppV3 {

// Drops the title, and its start became a text.
struct Event {
  std::int64_t id = 0;
  std::optional<std::string> startsAt;
  std::optional<ombrix::Date> updatedAt;

  enum class CodingKeys { id, startsAt, updatedAt };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, startsAt, updatedAt)
  OMBRIX_TEST_EVENT(Event)
};
BOOST_DESCRIBE_STRUCT(Event, (), (id, startsAt, updatedAt))
inline std::size_t hashValue(const Event& event) { return ombrix::DescribedHash{}(event); }

// Drops the title only.
struct Untitled {
  std::int64_t id = 0;
  std::optional<ombrix::Date> startsAt;
  std::optional<ombrix::Date> updatedAt;

  enum class CodingKeys { id, startsAt, updatedAt };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, startsAt, updatedAt)
  OMBRIX_TEST_EVENT(Untitled)
};
BOOST_DESCRIBE_STRUCT(Untitled, (), (id, startsAt, updatedAt))
inline std::size_t hashValue(const Untitled& event) { return ombrix::DescribedHash{}(event); }

}  // namespace AppV3

#undef OMBRIX_TEST_EVENT

namespace Tickets {

// Another record type whose default table is "events" too.
struct Event {
  std::int64_t id = 0;
  std::string type;
  std::optional<ombrix::Date> updatedAt;

  enum class CodingKeys { id, type, updatedAt };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, type, updatedAt)
  friend ombrix::SnakeCaseKeys<Event> codingKeyPolicy(CodingKeys);
  static constexpr CodingKeys primaryKey = CodingKeys::id;
  [[nodiscard]] std::int64_t primaryKeyValue() const { return id; }
  friend bool operator==(const Event&, const Event&) = default;
};
BOOST_DESCRIBE_STRUCT(Event, (), (id, type, updatedAt))
inline std::size_t hashValue(const Event& event) { return ombrix::DescribedHash{}(event); }

// Data held through a pointer and optional by design.
struct Scan {
  std::int64_t id = 0;
  std::shared_ptr<ombrix::Data> thumbnail;
  ombrix::MayBeAbsent<ombrix::Data> original;
  std::optional<ombrix::Date> updatedAt;

  using CodingKeys = ombrix::DescribedKeys<Scan>;
  friend bool operator==(const Scan&, const Scan&) = default;
};
BOOST_DESCRIBE_STRUCT(Scan, (), (id, thumbnail, original, updatedAt))
inline std::size_t hashValue(const Scan& scan) { return std::hash<std::int64_t>{}(scan.id); }

// Keyed by its text id_str; the numeric id is an ordinary column (as some APIs send both).
struct Post {
  std::int64_t id = 0;
  std::string id_str;
  std::string text;
  ombrix::Data attachment;
  std::optional<ombrix::Date> updatedAt;

  enum class CodingKeys { id, id_str, text, attachment, updatedAt };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, id_str, text, attachment, updatedAt)
  friend ombrix::SnakeCaseKeys<Post> codingKeyPolicy(CodingKeys);
  static constexpr CodingKeys primaryKey = CodingKeys::id_str;
  [[nodiscard]] const std::string& primaryKeyValue() const { return id_str; }
  friend bool operator==(const Post&, const Post&) = default;
};
BOOST_DESCRIBE_STRUCT(Post, (), (id, id_str, text, attachment, updatedAt))
inline std::size_t hashValue(const Post& post) { return ombrix::DescribedHash{}(post); }

// A DTO kept in the schema "news", in its own file.
struct Bulletin {
  static constexpr std::string_view tableName = "news.bulletins";

  std::string id, widgetType, actionKey, headline;
  std::optional<ombrix::Date> updatedAt;

  enum class CodingKeys { id, widgetType, actionKey, headline, updatedAt };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, widgetType, actionKey, headline, updatedAt)
  friend ombrix::SnakeCaseKeys<Bulletin> codingKeyPolicy(CodingKeys);
  static constexpr CodingKeys primaryKey = CodingKeys::id;
  [[nodiscard]] const std::string& primaryKeyValue() const { return id; }
  friend bool operator==(const Bulletin&, const Bulletin&) = default;
};
BOOST_DESCRIBE_STRUCT(Bulletin, (), (id, widgetType, actionKey, headline, updatedAt))
inline std::size_t hashValue(const Bulletin& bulletin) { return ombrix::DescribedHash{}(bulletin); }

// Calendar.Event as a later version names it, in a table of its own name.
struct Happening {
  std::int64_t id = 0;
  std::string title;
  std::optional<ombrix::Date> startsAt;
  std::optional<ombrix::Date> updatedAt;

  enum class CodingKeys { id, title, startsAt, updatedAt };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, title, startsAt, updatedAt)
  friend ombrix::SnakeCaseKeys<Happening> codingKeyPolicy(CodingKeys);
  static constexpr CodingKeys primaryKey = CodingKeys::id;
  [[nodiscard]] std::int64_t primaryKeyValue() const { return id; }
  friend bool operator==(const Happening&, const Happening&) = default;
};
BOOST_DESCRIBE_STRUCT(Happening, (), (id, title, startsAt, updatedAt))
inline std::size_t hashValue(const Happening& event) { return ombrix::DescribedHash{}(event); }

// A DTO keyed by its serial number, not by its text id.
struct Notice {
  std::int64_t serial = 0;
  std::string id, widgetType, actionKey;
  std::optional<ombrix::Date> updatedAt;

  enum class CodingKeys { serial, id, widgetType, actionKey, updatedAt };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, serial, id, widgetType, actionKey, updatedAt)
  friend ombrix::SnakeCaseKeys<Notice> codingKeyPolicy(CodingKeys);
  static constexpr CodingKeys primaryKey = CodingKeys::serial;
  [[nodiscard]] std::int64_t primaryKeyValue() const { return serial; }
  friend bool operator==(const Notice&, const Notice&) = default;
};
BOOST_DESCRIBE_STRUCT(Notice, (), (serial, id, widgetType, actionKey, updatedAt))
inline std::size_t hashValue(const Notice& notice) { return ombrix::DescribedHash{}(notice); }

// Its schema "sales-eu" is not a plain name: as a file name piece and an attached database's
// name it could collide with "sales_eu" or reach outside the directory.
struct Misplaced {
  static constexpr std::string_view tableName = "sales-eu.items";

  std::int64_t id = 0;
  std::optional<ombrix::Date> updatedAt;

  enum class CodingKeys { id, updatedAt };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, updatedAt)
  friend ombrix::SnakeCaseKeys<Misplaced> codingKeyPolicy(CodingKeys);
  static constexpr CodingKeys primaryKey = CodingKeys::id;
  [[nodiscard]] std::int64_t primaryKeyValue() const { return id; }
  friend bool operator==(const Misplaced&, const Misplaced&) = default;
};
BOOST_DESCRIBE_STRUCT(Misplaced, (), (id, updatedAt))
inline std::size_t hashValue(const Misplaced& record) { return ombrix::DescribedHash{}(record); }

}  // namespace Tickets
