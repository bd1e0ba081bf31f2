/*
 * Checks how a key enum gets its texts and column types from the members of the record it is tied
 * to by codingKeyPolicy. Entry leaves everything to SnakeCaseKeys, Note overrides parts of that
 * with functions of its own, and Tag uses MemberNamedKeys with an enum outside the record. The
 * tests read the outcome where it is used: in the INSERT text, the JSON, the column list and the
 * id column type. Enumerators are matched to members by name, so the two must be renamed together.
 */
#include "ombrix/storage/key_policies.hpp"

#include <gtest/gtest.h>

#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "ombrix/json/encode.hpp"
#include "ombrix/storage/insert_statement.hpp"
#include "ombrix/storage/keyed_database_storable.hpp"
#include "ombrix/storage/table_schema_iterable.hpp"

namespace Ledger {

// One member of every kind that gives a column type.
struct Entry {
  boost::uuids::uuid id{};
  std::optional<ombrix::Date> updatedAt;
  std::string displayName;
  bool isOpen = false;
  std::int32_t lineCount = 0;
  std::uint64_t totalCents = 0;
  double weightKg = 0;
  float ratio = 0;
  ombrix::Date createdAt;
  ombrix::Data attachmentPNG;
  // An optional takes the column type of what it holds: this one gives integer, the thumbnail
  // below gives blob.
  std::optional<std::int64_t> parentID;
  std::optional<ombrix::Data> thumbnail;

  // Lists all twelve members, updatedAt included. The codingKeyPolicy declared below has no body;
  // its return type alone names the policy.
  enum class CodingKeys {
    id,
    updatedAt,
    displayName,
    isOpen,
    lineCount,
    totalCents,
    weightKg,
    ratio,
    createdAt,
    attachmentPNG,
    parentID,
    thumbnail
  };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, updatedAt, displayName, isOpen, lineCount, totalCents,
                             weightKg, ratio, createdAt, attachmentPNG, parentID, thumbnail)
  friend ombrix::SnakeCaseKeys<Entry> codingKeyPolicy(CodingKeys);

  static constexpr CodingKeys primaryKey = CodingKeys::id;
  [[nodiscard]] boost::uuids::uuid primaryKeyValue() const { return id; }
  friend bool operator==(const Entry&, const Entry&) = default;
};
BOOST_DESCRIBE_STRUCT(Entry, (),
                      (id, updatedAt, displayName, isOpen, lineCount, totalCents, weightKg, ratio,
                       createdAt, attachmentPNG, parentID, thumbnail))
inline std::size_t hashValue(const Entry& entry) { return ombrix::DescribedHash{}(entry); }

// What the key type says itself wins over the policy.
struct Note {
  std::string id;
  std::optional<ombrix::Date> updatedAt;
  std::string bodyText;
  std::int64_t createdAt = 0;

  enum class CodingKeys { id, updatedAt, bodyText, createdAt };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, updatedAt, bodyText, createdAt)
  friend ombrix::SnakeCaseKeys<Note> codingKeyPolicy(CodingKeys);
  // Only bodyText gets a text of its own, "body"; the other keys go back to the policy's rule, so
  // createdAt still becomes created_at.
  friend constexpr std::string_view stringValue(CodingKeys key) {
    return key == CodingKeys::bodyText ? "body" : ombrix::snakeCaseKeyText(key);
  }
  // Chosen to differ from what the members would give: createdAt is an integer member but real
  // here, and updatedAt is a date but text here.
  friend constexpr ombrix::sync::ColumnType columnType(CodingKeys key) {
    return key == CodingKeys::createdAt ? ombrix::sync::ColumnType::real
                                        : ombrix::sync::ColumnType::text;
  }
  // The id column is asked for by key type, not by key value, so type_identity carries the type
  // alone. Blob differs from the text that a std::string id would give.
  friend constexpr ombrix::sync::ColumnType idColumnType(std::type_identity<CodingKeys>) {
    return ombrix::sync::ColumnType::blob;
  }

  static constexpr CodingKeys primaryKey = CodingKeys::id;
  [[nodiscard]] std::string primaryKeyValue() const { return id; }
  friend bool operator==(const Note&, const Note&) = default;
};
BOOST_DESCRIBE_STRUCT(Note, (), (id, updatedAt, bodyText, createdAt))
inline std::size_t hashValue(const Note& note) { return ombrix::DescribedHash{}(note); }

// Keys at namespace scope, named like the members, texts as they stand.
struct Tag {
  std::int64_t id = 0;
  std::optional<ombrix::Date> updatedAt;
  std::string labelText;
  friend bool operator==(const Tag&, const Tag&) = default;
};
BOOST_DESCRIBE_STRUCT(Tag, (), (id, updatedAt, labelText))
enum class TagKeys { id, labelText };
// updatedAt has no key here, so that member reaches neither the texts nor the column list.
BOOST_DESCRIBE_ENUM(TagKeys, id, labelText)
ombrix::MemberNamedKeys<Tag> codingKeyPolicy(TagKeys);

}  // namespace Ledger

namespace {

using ombrix::sync::Column;
using ombrix::sync::ColumnType;

TEST(SnakeCaseKeys, KeyTextsAreTheMembersNamesInSnakeCaseAtCompileTime) {
  using Keys = Ledger::Entry::CodingKeys;
  static_assert(ombrix::stringValue(Keys::displayName) == "display_name");
  // A run of capitals gets a single underscore, before its first letter: PNG becomes _png, not
  // _p_n_g.
  static_assert(ombrix::stringValue(Keys::attachmentPNG) == "attachment_png");
  static_assert(ombrix::stringValue(Keys::parentID) == "parent_id");
  static_assert(ombrix::stringValue(Keys::id) == "id");
  // Twelve keys give eleven columns and eleven placeholders, since updated_at is left out. The
  // table name is the type's name in lower case with a plain "s", hence entrys.
  static_assert(ombrix::deriveSqlAndKeys<Ledger::Entry>().sql ==
                "INSERT INTO entrys (id, display_name, is_open, line_count, total_cents, "
                "weight_kg, ratio, created_at, attachment_png, parent_id, thumbnail) VALUES (?, "
                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // The JSON of the record uses the same texts.
  const std::string json = ombrix::json::encode(Ledger::Entry{}, {.sortedKeys = true});
  // The default Entry has an empty displayName, so the snake-case key appears with an empty
  // string. The next check makes sure the member's own name is not written as well.
  EXPECT_NE(json.find("\"display_name\":\"\""), std::string::npos) << json;
  EXPECT_EQ(json.find("displayName"), std::string::npos) << json;
}

TEST(SnakeCaseKeys, ColumnTypesFollowTheMembersTypes) {
  // This list leaves out id but keeps updated_at, the reverse of the INSERT, which names id and
  // skips updated_at. Bool and both integer widths give integer; dates, double and float give
  // real.
  EXPECT_EQ(ombrix::allExceptId<Ledger::Entry::CodingKeys>(),
            (std::vector<Column>{{"updated_at", ColumnType::real},
                                 {"display_name", ColumnType::text},
                                 {"is_open", ColumnType::integer},
                                 {"line_count", ColumnType::integer},
                                 {"total_cents", ColumnType::integer},
                                 {"weight_kg", ColumnType::real},
                                 {"ratio", ColumnType::real},
                                 {"created_at", ColumnType::real},
                                 {"attachment_png", ColumnType::blob},
                                 {"parent_id", ColumnType::integer},
                                 {"thumbnail", ColumnType::blob}}));
  // A uuid id is held as text, while Data members are blobs.
  static_assert(ombrix::idColumnTypeOf<Ledger::Entry::CodingKeys>() == ColumnType::text);
  static_assert(ombrix::KeyedDatabaseStorable<Ledger::Entry>);
}

TEST(SnakeCaseKeys, WhatTheKeyTypeSaysItselfWins) {
  using Keys = Ledger::Note::CodingKeys;
  // body comes from Note's own stringValue and created_at from the policy it falls back to, so
  // both sources meet in one statement.
  EXPECT_EQ(ombrix::deriveSqlAndKeys<Ledger::Note>().sql,
            "INSERT INTO notes (id, body, created_at) VALUES (?, ?, ?)");
  // Under the policy alone updated_at would be real and created_at integer; both show the type
  // that Note's columnType returns.
  EXPECT_EQ(ombrix::allExceptId<Keys>(), (std::vector<Column>{{"updated_at", ColumnType::text},
                                                              {"body", ColumnType::text},
                                                              {"created_at", ColumnType::real}}));
  static_assert(ombrix::idColumnTypeOf<Keys>() == ColumnType::blob);
}

TEST(MemberNamedKeys, KeepTheMembersNamesAndDeriveTheirColumnTypes) {
  // labelText keeps its capital, and the one entry shows that columns come from the keys, not from
  // all members.
  EXPECT_EQ(ombrix::allExceptId<Ledger::TagKeys>(),
            (std::vector<Column>{{"labelText", ColumnType::text}}));
  // Derived from the std::int64_t id, where Entry's uuid gives text: the id type follows the
  // member as well.
  static_assert(ombrix::idColumnTypeOf<Ledger::TagKeys>() == ColumnType::integer);
}

}  // namespace
