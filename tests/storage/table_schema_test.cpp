/*
 * Checks the column list that allExceptId builds from a key enum, the SQL names of the column
 * types, and which types satisfy the storage contracts. A key's column is its text from
 * stringValue paired with its type from columnType, and keys whose text is exactly "id" are left
 * out. The enums declared here and in the shared key header each bring one unusual key set. The
 * contracts are checked with static_assert, so a breach shows up when the test is compiled.
 */
#include "ombrix/storage/table_schema_iterable.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

#include "ombrix/storage/optional_encoding_reflectable.hpp"
#include "ombrix/storage/table_representing.hpp"
#include "storage/test_coding_keys.hpp"

namespace storage_test {

// Texts that only resemble "id".
enum class IdLookalikeKeys { upper, capitalised, underscored, spaced, longer, id };
BOOST_DESCRIBE_ENUM(IdLookalikeKeys, upper, capitalised, underscored, spaced, longer, id)
constexpr std::string_view stringValue(IdLookalikeKeys key) {
  // textOf uses the enumerator's value as an index into this list, so the texts must stand in the
  // order of the enumerators: underscored has the value 2 and gives "_id".
  return textOf(key, {"ID", "Id", "_id", "id ", "identifier", "id"});
}

// Puts the identifier's text on the first and last key, so a search that stops after one match
// would leave a second "id" in the list.
enum class ManyIdKeys { first, name, second };
BOOST_DESCRIBE_ENUM(ManyIdKeys, first, name, second)
constexpr std::string_view stringValue(ManyIdKeys key) { return textOf(key, {"id", "name", "id"}); }

// Has no stringValue of its own; the enumerator's name serves as the text.
enum class OnlyIdKeys { id };
BOOST_DESCRIBE_ENUM(OnlyIdKeys, id)

// Records every read of a key's column type.
enum class CountedKeys { id, title, score };
BOOST_DESCRIBE_ENUM(CountedKeys, id, title, score)
inline std::vector<CountedKeys> columnTypeReads;
// Preferred over the generic columnType template because a non-template function wins when both
// match equally well. It is not constexpr, since it writes to the shared log.
inline ombrix::sync::ColumnType columnType(CountedKeys key) {
  columnTypeReads.push_back(key);
  return key == CountedKeys::score ? ombrix::sync::ColumnType::real
                                   : ombrix::sync::ColumnType::text;
}

}  // namespace storage_test

namespace {

using namespace storage_test;
using ombrix::sync::Column;
using ombrix::sync::ColumnType;

struct ColumnsRow {
  std::string_view what;
  std::vector<Column> actual;
  std::vector<Column> expected;
};

TEST(AllExceptId, ListsEveryColumnButTheIdentifier) {
  // The rows also fix what is not done to the list: the order of the keys is kept, columns with
  // equal texts are not merged, and "updated_at" gets no special treatment. A set without keys, or
  // with the identifier alone, gives an empty list rather than an error.
  const ColumnsRow rows[] = {
      {"worked example",
       ombrix::allExceptId<ProfileKeys>(),
       {{"display_name", ColumnType::text},
        {"updated_at", ColumnType::real},
        {"created_at", ColumnType::blob}}},
      {"only the exact text id is the identifier",
       ombrix::allExceptId<IdLookalikeKeys>(),
       {{"ID", ColumnType::text},
        {"Id", ColumnType::text},
        {"_id", ColumnType::text},
        {"id ", ColumnType::text},
        {"identifier", ColumnType::text}}},
      {"every id goes", ombrix::allExceptId<ManyIdKeys>(), {{"name", ColumnType::text}}},
      {"updated_at stays",
       ombrix::allExceptId<ManyUpdatedAtKeys>(),
       {{"updated_at", ColumnType::text},
        {"updated_at", ColumnType::text},
        {"name", ColumnType::text},
        {"updated_at", ColumnType::text}}},
      {"equal texts give two columns",
       ombrix::allExceptId<DuplicateKeys>(),
       {{"name", ColumnType::text}, {"name", ColumnType::text}}},
      {"only id", ombrix::allExceptId<OnlyIdKeys>(), {}},
      {"no keys", ombrix::allExceptId<NoKeys>(), {}},
  };
  for (const ColumnsRow& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.actual, row.expected);
  }
}

TEST(AllExceptId, ReadsTheColumnTypesAnewOnEveryReadAndNeverForTheIdentifier) {
  // The log is a global that outlives a single test run, so entries from an earlier repetition in
  // the same process have to go first.
  columnTypeReads.clear();
  const auto first = ombrix::allExceptId<CountedKeys>();
  const auto second = ombrix::allExceptId<CountedKeys>();
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, (std::vector<Column>{{"title", ColumnType::text}, {"score", ColumnType::real}}));
  // Two calls give title and score twice over. A cached list would show one pair, and a filter
  // applied after building the columns would show id as well.
  EXPECT_EQ(columnTypeReads, (std::vector<CountedKeys>{CountedKeys::title, CountedKeys::score,
                                                       CountedKeys::title, CountedKeys::score}));
}

TEST(SqlTypeName, NamesEveryColumnTypeAndRejectsOtherValues) {
  static_assert(ombrix::sync::sqlTypeName(ColumnType::integer) == "INTEGER");
  static_assert(ombrix::sync::sqlTypeName(ColumnType::real) == "REAL");
  static_assert(ombrix::sync::sqlTypeName(ColumnType::text) == "TEXT");
  static_assert(ombrix::sync::sqlTypeName(ColumnType::blob) == "BLOB");
  // Not a static_assert like the others, because a throw cannot be part of a constant expression.
  EXPECT_THROW((void)ombrix::sync::sqlTypeName(static_cast<ColumnType>(42)), std::invalid_argument);
}

// The contracts as a host meets them. UntypedKeys lives outside the namespace of the tests'
// generic column types.
enum class UntypedKeys { id };
BOOST_DESCRIBE_ENUM(UntypedKeys, id)

enum class UndescribedKeys { id };

struct Table {
  static inline const std::vector<Column> columns = {{"id", ColumnType::integer}};
};
// An array of length zero still counts: the contract looks at the element type, not at the number
// of columns.
struct FixedTable {
  static constexpr std::array<Column, 0> columns{};
};
// Has a member called columns, but its elements are bare names without a column type, so the
// contract must refuse it.
struct NamesOnly {
  static constexpr std::array<std::string_view, 1> columns{"id"};
};

struct Note {
  std::string id, text;
  enum class CodingKeys { id, text };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, text)
};
BOOST_DESCRIBE_STRUCT(Note, (), (id, text))

struct PlainNote {
  std::string id;
};
BOOST_DESCRIBE_STRUCT(PlainNote, (), (id))

TEST(StorageContracts, AreCheckedAtCompileTime) {
  static_assert(ombrix::TableSchemaIterable<ProfileKeys>);
  static_assert(ombrix::TableSchemaIterable<NoKeys>);
  static_assert(!ombrix::TableSchemaIterable<UndescribedKeys>);
  static_assert(!ombrix::TableSchemaIterable<int>);
  static_assert(!ombrix::TableSchemaIterable<UntypedKeys>);  // no column types of its own

  static_assert(ombrix::TableRepresenting<Table>);
  static_assert(ombrix::TableRepresenting<FixedTable>);
  static_assert(!ombrix::TableRepresenting<NamesOnly>);
  // Note has coding keys but no static columns member; the one does not stand in for the other.
  static_assert(!ombrix::TableRepresenting<Note>);

  static_assert(ombrix::OptionalEncodingReflectable<Note>);
  static_assert(!ombrix::OptionalEncodingReflectable<PlainNote>);  // no coding keys
}

}  // namespace
