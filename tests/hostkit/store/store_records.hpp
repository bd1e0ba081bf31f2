/*
 * Defines the records that the store tests write and read back, each carrying its own table
 * layout. Boost.Describe lists the members, the nested CodingKeys enum has one key per member, and
 * friend functions turn a key into its column name and column type. Being friends, they are found
 * through the type of the key, so a caller needs no registration. A new member has to be added to
 * the struct, the enum and both describe macros, and to the switches where the defaults do not
 * suit it.
 */
#pragma once
// Records the store tests keep in real SQLite files: one with every kind of member, and one
// whose table, schema and columns are SQL keywords or need quoting.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "ombrix/contracts/column.hpp"
#include "ombrix/reflect/coding_keys.hpp"
#include "ombrix/storage/hashable.hpp"
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"

namespace StoreTest {

// Has no CodingKeys or primary key because it is no row of its own: it lives inside an Article's
// tags column.
struct Tag {
  std::string name;
  std::optional<double> weight;
  friend bool operator==(const Tag&, const Tag&) = default;
};
BOOST_DESCRIBE_STRUCT(Tag, (), (name, weight))

// A DTO kept in the table "articles": scalars, optionals, a list of records, a map, bytes.
struct Article {
  std::string id, widgetType, actionKey, title;
  std::optional<ombrix::Date> updatedAt;
  std::int64_t views = 0;
  double score = 0;
  bool pinned = false;
  // SQLite integers are signed 64-bit, and the sample articles go up to INT64_MAX here and no
  // further.
  std::uint64_t checksum = 0;
  // Absent and empty are different values: sample article a0 has an empty subtitle, a1 has none.
  std::optional<std::string> subtitle;
  std::vector<Tag> tags;
  std::map<std::string, std::string> meta;
  ombrix::Data thumbnail;

  // The enumerators are spelt like the members, since the default column name is the enumerator's
  // own name.
  enum class CodingKeys {
    id,
    widgetType,
    actionKey,
    title,
    updatedAt,
    views,
    score,
    pinned,
    checksum,
    subtitle,
    tags,
    meta,
    thumbnail
  };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, widgetType, actionKey, title, updatedAt, views, score,
                             pinned, checksum, subtitle, tags, meta, thumbnail)
  friend constexpr std::string_view stringValue(CodingKeys key) {
    // Lists only the names that differ from the member's: updatedAt gives "updated_at", while
    // views falls through to "views".
    switch (key) {
      case CodingKeys::widgetType: return "widget_type";
      case CodingKeys::actionKey: return "action_key";
      case CodingKeys::updatedAt: return "updated_at";
      default: return ombrix::enumeratorName(key);
    }
  }
  friend constexpr ombrix::sync::ColumnType columnType(CodingKeys key) {
    // The default takes in tags and meta too, so the list and the map are kept in text columns.
    switch (key) {
      case CodingKeys::views:
      case CodingKeys::pinned:
      case CodingKeys::checksum: return ombrix::sync::ColumnType::integer;
      case CodingKeys::score:
      case CodingKeys::updatedAt: return ombrix::sync::ColumnType::real;
      case CodingKeys::thumbnail: return ombrix::sync::ColumnType::blob;
      default: return ombrix::sync::ColumnType::text;
    }
  }
  // Takes a type_identity so that the id's type can be asked for with the key type alone, with no
  // key value at hand.
  friend constexpr ombrix::sync::ColumnType idColumnType(std::type_identity<CodingKeys>) {
    return ombrix::sync::ColumnType::text;
  }
  static constexpr CodingKeys primaryKey = CodingKeys::id;
  // Refers into the record, so the result must not outlive it.
  [[nodiscard]] const std::string& primaryKeyValue() const { return id; }

  // Includes updatedAt, which the store sets on writing; a row must have it levelled before it is
  // compared with its source.
  friend bool operator==(const Article&, const Article&) = default;
};
BOOST_DESCRIBE_STRUCT(Article, (),
                      (id, widgetType, actionKey, title, updatedAt, views, score, pinned, checksum,
                       subtitle, tags, meta, thumbnail))
inline std::size_t hashValue(const Article& article) { return ombrix::DescribedHash{}(article); }

// The table "order" in the schema "from", with columns that SQLite would not take unquoted.
struct Order {
  static constexpr std::string_view tableName = "from.order";

  std::int64_t id = 0;
  std::string group;
  std::int64_t select = 0;
  std::string displayName;
  std::string quoted;
  std::optional<ombrix::Date> updatedAt;

  enum class CodingKeys { id, group, select, displayName, quoted, updatedAt };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, group, select, displayName, quoted, updatedAt)
  friend constexpr std::string_view stringValue(CodingKeys key) {
    switch (key) {
      case CodingKeys::displayName: return "display name";
      // The quotes belong to the name. Inside a quoted SQL identifier each is doubled, giving "say
      // ""hi""".
      case CodingKeys::quoted: return "say \"hi\"";
      case CodingKeys::updatedAt: return "updated_at";
      default: return ombrix::enumeratorName(key);
    }
  }
  friend constexpr ombrix::sync::ColumnType columnType(CodingKeys key) {
    switch (key) {
      case CodingKeys::select: return ombrix::sync::ColumnType::integer;
      case CodingKeys::updatedAt: return ombrix::sync::ColumnType::real;
      default: return ombrix::sync::ColumnType::text;
    }
  }
  friend constexpr ombrix::sync::ColumnType idColumnType(std::type_identity<CodingKeys>) {
    return ombrix::sync::ColumnType::integer;
  }
  static constexpr CodingKeys primaryKey = CodingKeys::id;
  // The id is an integer here, against Article's text, so both kinds of key are covered.
  [[nodiscard]] std::int64_t primaryKeyValue() const { return id; }

  friend bool operator==(const Order&, const Order&) = default;
};
BOOST_DESCRIBE_STRUCT(Order, (), (id, group, select, displayName, quoted, updatedAt))
inline std::size_t hashValue(const Order& order) { return ombrix::DescribedHash{}(order); }

}  // namespace StoreTest
