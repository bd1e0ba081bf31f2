/*
 * Checks how a record type's qualified name turns into a schema name, a table name without schema
 * and a table name. The tests put the names the library returns for a type beside the expected
 * text in rows, and expectNames compares each row. Rows built on NamedRecord choose the qualified
 * name freely, even text that no C++ type could have, while the records declared here are named by
 * the compiler. Separate tests cover a record with its own table name, use in constant expressions
 * and the reuse of stored text.
 */
#include "ombrix/storage/table_names.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "storage/storable_test_records.hpp"

// Types named by the compiler rather than by the override.
struct GlobalRecord {
  std::string id;
  std::optional<ombrix::Date> updatedAt;
  friend bool operator==(const GlobalRecord&, const GlobalRecord&) = default;
};
// Must stand in the struct's own namespace, because Boost.Describe finds the description by
// argument-dependent lookup.
BOOST_DESCRIBE_STRUCT(GlobalRecord, (), (id, updatedAt))
inline std::size_t hashValue(const GlobalRecord& r) { return ombrix::DescribedHash{}(r); }

namespace Ledger {
namespace Accounting {
struct InvoiceLine {
  std::string id;
  std::optional<ombrix::Date> updatedAt;
  friend bool operator==(const InvoiceLine&, const InvoiceLine&) = default;
};
BOOST_DESCRIBE_STRUCT(InvoiceLine, (), (id, updatedAt))
inline std::size_t hashValue(const InvoiceLine& r) { return ombrix::DescribedHash{}(r); }
}  // namespace Accounting

namespace Sales {
// An enclosing class counts as a piece of the name just like a namespace: OrderLine gets the
// schema "orders", not "sales".
struct Orders {
  struct OrderLine {
    std::string id;
    std::optional<ombrix::Date> updatedAt;
    friend bool operator==(const OrderLine&, const OrderLine&) = default;
  };
};
BOOST_DESCRIBE_STRUCT(Orders::OrderLine, (), (id, updatedAt))
inline std::size_t hashValue(const Orders::OrderLine& r) { return ombrix::DescribedHash{}(r); }

// Supplies its own table name; the other two names stay those of the rules.
struct Order {
  static constexpr std::string_view tableName = "sales.orders";
  std::string id;
  std::optional<ombrix::Date> updatedAt;
  friend bool operator==(const Order&, const Order&) = default;
};
BOOST_DESCRIBE_STRUCT(Order, (), (id, updatedAt))
inline std::size_t hashValue(const Order& r) { return ombrix::DescribedHash{}(r); }
}  // namespace Sales

// The template argument's own qualified name becomes part of this type's name, so its separators
// take part in the split.
template <class T>
struct Box {
  std::string id;
  std::optional<ombrix::Date> updatedAt;
  friend bool operator==(const Box&, const Box&) = default;
  friend std::size_t hashValue(const Box& r) { return std::hash<std::string>{}(r.id); }
  // Described inside the class, since BOOST_DESCRIBE_STRUCT takes one complete type and cannot
  // cover a template.
  BOOST_DESCRIBE_CLASS(Box, (), (id, updatedAt), (), ())
};
}  // namespace Ledger

namespace {

using storage_test::Literal;
using storage_test::NamedRecord;

// Holds views, not copies, so the text behind each name must outlive the call that returned it.
struct NamesCase {
  std::string_view qualified;
  std::string_view schema;
  std::string_view schemaLessTableName;
  std::string_view tableName;
};

template <class T>
NamesCase namesOf() {
  // Aggregate initialization follows the member order of NamesCase. All four values have the same
  // type, so a swapped pair would still compile.
  return {ombrix::qualifiedTypeName<T>(), ombrix::schema<T>(), ombrix::schemaLessTableName<T>(),
          ombrix::tableName<T>()};
}

struct NamesRow {
  NamesCase actual;
  std::string_view schema;
  std::string_view table;  // schemaLessTableName and, by default, tableName
};

void expectNames(const NamesRow& row) {
  // Names the failing row, which the line number inside a loop cannot do. PrintToString adds
  // quotes, so even the empty name is visible.
  SCOPED_TRACE(testing::PrintToString(std::string(row.actual.qualified)));
  EXPECT_EQ(row.actual.schema, row.schema);
  EXPECT_EQ(row.actual.schemaLessTableName, row.table);
  // Expects the same text as for the schema-less name, so a type with its own tableName does not
  // fit in a row.
  EXPECT_EQ(row.actual.tableName, row.table);
}

// The last piece gives the table and the one before it the schema. An underscore goes before a
// capital that follows a lower-case letter or a digit: "Item2Record" becomes "item2_record", but
// "PDFPage" becomes "pdfpage". The plural is a bare "s" whatever the ending, hence "addresss".
TEST(StorageNames, FollowTheQualifiedName) {
  // For "A.Pair<B.Key, C.ValueType>" the pieces are "A", "Pair<B", "Key, C" and "ValueType>". The
  // last two give the schema "key, c" and the table "value_type>s".
  const NamesRow rows[] = {
      {namesOf<NamedRecord<"Ledger.Accounting.InvoiceLine">>(), "accounting", "invoice_lines"},
      {namesOf<NamedRecord<"HostApp.UserProfile">>(), "host_app", "user_profiles"},
      {namesOf<NamedRecord<"Ledger.Sales.Orders.OrderLine">>(), "orders", "order_lines"},
      {namesOf<NamedRecord<"Ledger.Address">>(), "ledger", "addresss"},
      {namesOf<NamedRecord<"Ledger.Status">>(), "ledger", "statuss"},
      {namesOf<NamedRecord<"Ledger.Category">>(), "ledger", "categorys"},
      {namesOf<NamedRecord<"Ledger.Item2Record">>(), "ledger", "item2_records"},
      {namesOf<NamedRecord<"Ledger.PDFPage">>(), "ledger", "pdfpages"},
      {namesOf<NamedRecord<"Ledger.APIResponse">>(), "ledger", "apiresponses"},
      {namesOf<NamedRecord<"Ledger.already_snake">>(), "ledger", "already_snakes"},
      // Empty pieces do not count.
      {namesOf<NamedRecord<"Ledger..Item">>(), "ledger", "items"},
      {namesOf<NamedRecord<".Ledger.Item.">>(), "ledger", "items"},
      {namesOf<NamedRecord<"..Ledger...Item..">>(), "ledger", "items"},
      // Fewer than two pieces: "public" for both, without "s".
      {namesOf<NamedRecord<"Item">>(), "public", "public"},
      {namesOf<NamedRecord<".Item.">>(), "public", "public"},
      {namesOf<NamedRecord<"...">>(), "public", "public"},
      {namesOf<NamedRecord<"">>(), "public", "public"},
      // Only dots separate pieces: "::" in an override is part of the name.
      {namesOf<NamedRecord<"Ledger.Odd::Name">>(), "ledger", "odd::names"},
      {namesOf<NamedRecord<"Ledger::Sales::Order">>(), "public", "public"},
      // Dots inside template arguments split like any other.
      {namesOf<NamedRecord<"HostApp.Box<HostApp.Item>">>(), "box<host_app", "item>s"},
      {namesOf<NamedRecord<"A.Pair<B.Key, C.ValueType>">>(), "key, c", "value_type>s"},
  };
  for (const NamesRow& row : rows) expectNames(row);
}

TEST(StorageNames, NonAsciiNamesAreLowerCasedToo) {
  const NamesRow rows[] = {
      {namesOf<NamedRecord<"Ledger.ÄpfelSaft">>(), "ledger", "äpfel_safts"},
      {namesOf<NamedRecord<"Bücherei.Item">>(), "bücherei", "items"},
      {namesOf<NamedRecord<"Ledger.ΟΔΟΣ">>(), "ledger", "οδοςs"},
      {namesOf<NamedRecord<"İzmir.Store">>(), "i\u0307zmir", "stores"},
      // A piece that is not UTF-8 has no snake case; "public" takes its place.
      {namesOf<NamedRecord<"Ledger.\xffItem">>(), "ledger", "publics"},
      {namesOf<NamedRecord<"\xc3.Item">>(), "public", "items"},
      // Only the last two pieces matter.
      {namesOf<NamedRecord<"\xff.Ledger.Item">>(), "ledger", "items"},
  };
  for (const NamesRow& row : rows) expectNames(row);
}

TEST(StorageNames, ComeFromTheCompilersNameOfTheType) {
  // The Box row splits inside the angle brackets: the last two pieces are "Accounting" and
  // "InvoiceLine>", and the closing bracket stays in the table name.
  const NamesRow rows[] = {
      {namesOf<Ledger::Accounting::InvoiceLine>(), "accounting", "invoice_lines"},
      {namesOf<Ledger::Sales::Orders::OrderLine>(), "orders", "order_lines"},
      {namesOf<GlobalRecord>(), "public", "public"},
      {namesOf<Ledger::Box<Ledger::Accounting::InvoiceLine>>(), "accounting", "invoice_line>s"},
  };
  for (const NamesRow& row : rows) expectNames(row);
}

TEST(StorageNames, AnOwnTableNameReplacesOnlyTheTableName) {
  EXPECT_EQ(ombrix::tableName<Ledger::Sales::Order>(), "sales.orders");
  // The rules still work from the type's name here and do not read the "orders" part of the
  // override.
  EXPECT_EQ(ombrix::schemaLessTableName<Ledger::Sales::Order>(), "orders");
  EXPECT_EQ(ombrix::schema<Ledger::Sales::Order>(), "sales");
}

TEST(StorageNames, AsciiNamesAreCompileTimeConstants) {
  // A name that stops being a constant expression breaks the build here rather than failing at run
  // time.
  static_assert(ombrix::tableName<Ledger::Accounting::InvoiceLine>() == "invoice_lines");
  static_assert(ombrix::schema<Ledger::Accounting::InvoiceLine>() == "accounting");
  static_assert(ombrix::tableName<Ledger::Sales::Order>() == "sales.orders");
  static_assert(ombrix::schema<NamedRecord<"Item">>() == "public");
}

TEST(StorageNames, NonAsciiNamesAreDerivedOncePerType) {
  using Apple = NamedRecord<"Ledger.ÄpfelSaft">;
  const std::string_view first = ombrix::tableName<Apple>();
  const std::string_view second = ombrix::tableName<Apple>();
  // Compares addresses, since equal text in two separate buffers would also pass a comparison of
  // the views.
  EXPECT_EQ(first.data(), second.data());
  EXPECT_EQ(ombrix::schema<Apple>().data(), ombrix::schema<Apple>().data());
}

TEST(StorageNames, PublicIsTheFallbackWord) { static_assert(ombrix::public_ == "public"); }

}  // namespace
