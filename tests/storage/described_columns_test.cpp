// Column types, identifier columns and primary keys of records whose keys follow from their
// description, and of key enums that give some types themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>
#include <boost/json/value.hpp>
#include <boost/uuid/uuid.hpp>

#include "ombrix/json/encoder.hpp"
#include "ombrix/storage/hashable.hpp"
#include "ombrix/storage/insert_statement.hpp"
#include "ombrix/storage/key_policies.hpp"
#include "ombrix/storage/keyed_database_storable.hpp"
#include "ombrix/storage/table_schema_iterable.hpp"

namespace Shop {

using ombrix::sync::ColumnType;

struct Address {
  std::string city;
  // Customer's defaulted comparison reaches this operator through its addresses; without it,
  // Customer would not be comparable and so not storable.
  friend bool operator==(const Address&, const Address&) = default;
};
BOOST_DESCRIBE_STRUCT(Address, (), (city))

// Writes itself as text: "12.50 EUR".
struct Money {
  std::int64_t cents = 0;
  friend bool operator==(const Money&, const Money&) = default;
  friend void encodeJSON(ombrix::json::Encoder& encoder, const Money& money) {
    encoder.encode(std::to_string(money.cents) + " cents");
  }
};

// Order states the column type for this enum itself, through ColumnTypeFor.
enum class Status { open, closed };

// Every kind of member the store writes, under snake-case keys.
struct Order {
  std::int64_t id = 0;
  std::optional<ombrix::Date> updatedAt;
  std::vector<Address> shippingStops;
  std::set<std::string> tagSet;
  std::map<std::string, std::string> attributes;
  Address billingAddress;
  std::optional<Address> giftAddress;
  std::variant<std::int64_t, std::string> reference;
  Money total;
  std::shared_ptr<Address> pickup;
  boost::json::value extra;
  // Zeroed by the braces. A UUID is kept as text, so the token column is expected as text and not
  // as blob.
  boost::uuids::uuid token{};
  ombrix::Data receipt;
  Status status = Status::open;
  // The wrapper does not affect the column type: parent_order is an integer column, just as the
  // plain 64-bit id is.
  ombrix::MayBeAbsent<std::int64_t> parentOrder;
  using CodingKeys = ombrix::DescribedKeys<Order, ombrix::SnakeCase,
                                           ombrix::ColumnTypeFor<"status", ColumnType::integer>>;
};
// The order of this list is the order of the columns, from updated_at to parent_order in the test
// below. Order names DescribedKeys before this description exists, so the keys have to look the
// members up later, when they are used.
BOOST_DESCRIBE_STRUCT(Order, (),
                      (id, updatedAt, shippingStops, tagSet, attributes, billingAddress,
                       giftAddress, reference, total, pickup, extra, token, receipt, status,
                       parentOrder))

// The identifier column is the key whose text is "id", whatever member it codes.
struct Repository {
  // Renamed to "id", so this member supplies the identifier column and allExceptId leaves it out.
  // The member called id becomes "slug" and is listed as an ordinary column. Both renames are
  // needed: with the first alone, two keys would have the text "id".
  boost::uuids::uuid repositoryID{};
  std::string id;  // the API's own text id, kept under another key
  std::vector<std::string> topics;
  using CodingKeys = ombrix::DescribedKeys<Repository, ombrix::Rename<"repositoryID", "id">,
                                           ombrix::Rename<"id", "slug">>;
};
BOOST_DESCRIBE_STRUCT(Repository, (), (repositoryID, id, topics))

// A storable record in its fewest lines, with a primary key other than `id`.
struct Ticket {
  std::string id;
  std::int64_t number = 0;
  std::optional<ombrix::Date> updatedAt;
  std::vector<std::string> labels;
  using CodingKeys = ombrix::DescribedKeys<Ticket, ombrix::SnakeCase, ombrix::PrimaryKey<"number">>;
  friend bool operator==(const Ticket&, const Ticket&) = default;
};
// Has to precede hashValue, whose body calls DescribedHash on a Ticket and needs the description
// by then.
BOOST_DESCRIBE_STRUCT(Ticket, (), (id, number, updatedAt, labels))
inline std::size_t hashValue(const Ticket& ticket) { return ombrix::DescribedHash{}(ticket); }

// Its DescribedKeys have no policy, so the keys are the member names as written and the primary
// key falls to id.
struct Customer {
  std::string id;
  std::optional<ombrix::Date> updatedAt;
  std::vector<Address> addresses;
  using CodingKeys = ombrix::DescribedKeys<Customer>;
  friend bool operator==(const Customer&, const Customer&) = default;
};
BOOST_DESCRIBE_STRUCT(Customer, (), (id, updatedAt, addresses))
inline std::size_t hashValue(const Customer& customer) { return ombrix::DescribedHash{}(customer); }

// A key enum that answers for one key and leaves the others derived.
struct Invoice {
  std::string id;
  std::optional<ombrix::Date> updatedAt;
  std::int64_t totalCents = 0;
  std::vector<std::string> notes;
  // The enumerators carry the names of the members, which is how a key's column type can be
  // derived from the member it codes. The policy function declared below has no body: its return
  // type alone says that the texts are in snake case.
  enum class CodingKeys { id, updatedAt, totalCents, notes };
  // Makes the enumerator names readable at compile time. From them come the key texts, such as
  // total_cents for totalCents.
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, id, updatedAt, totalCents, notes)
  friend ombrix::SnakeCaseKeys<Invoice> codingKeyPolicy(CodingKeys);
  // An empty result means no answer, and the type is then derived from the member. Being a friend
  // defined in the class, the function is found through the CodingKeys argument.
  friend constexpr std::optional<ColumnType> columnType(CodingKeys key) {
    // Overrides what the member would give: a 64-bit integer would otherwise be an integer column.
    if (key == CodingKeys::totalCents) return ColumnType::text;
    return std::nullopt;
  }
};
BOOST_DESCRIBE_STRUCT(Invoice, (), (id, updatedAt, totalCents, notes))

// A key enum with its own column types and no idColumnType.
enum class LogKeys { id, line };
BOOST_DESCRIBE_ENUM(LogKeys, id, line)
constexpr ColumnType columnType(LogKeys key) {
  // Returns a plain ColumnType and not an optional, so it answers for both keys. LogKeys belongs
  // to no record here, so there is no member to derive a type from.
  return key == LogKeys::id ? ColumnType::integer : ColumnType::text;
}

}  // namespace Shop

namespace {

using ombrix::sync::Column;
using ombrix::sync::ColumnType;

TEST(DescribedColumns, EveryMemberTheStoreWritesHasAColumnType) {
  // Vectors compare by position, so this pins the order of the columns as well as their types.
  // Order has fifteen members and fourteen are listed, as id is left out. The date is real, the
  // Data member is blob, and containers, nested records and the variant are text.
  EXPECT_EQ(ombrix::allExceptId<Shop::Order::CodingKeys>(),
            (std::vector<Column>{{"updated_at", ColumnType::real},
                                 {"shipping_stops", ColumnType::text},
                                 {"tag_set", ColumnType::text},
                                 {"attributes", ColumnType::text},
                                 {"billing_address", ColumnType::text},
                                 {"gift_address", ColumnType::text},
                                 {"reference", ColumnType::text},
                                 {"total", ColumnType::text},
                                 {"pickup", ColumnType::text},
                                 {"extra", ColumnType::text},
                                 {"token", ColumnType::text},
                                 {"receipt", ColumnType::blob},
                                 {"status", ColumnType::integer},
                                 {"parent_order", ColumnType::integer}}));
  static_assert(ombrix::idColumnTypeOf<Shop::Order::CodingKeys>() == ColumnType::integer);
}

TEST(DescribedColumns, TheIdColumnIsTheKeyWhoseTextIsId) {
  using Keys = Shop::Repository::CodingKeys;
  static_assert(ombrix::idColumnTypeOf<Keys>() == ColumnType::text);  // a UUID
  // repositoryID is missing because it is the id column, while the member named id is present as
  // slug.
  EXPECT_EQ(ombrix::allExceptId<Keys>(),
            (std::vector<Column>{{"slug", ColumnType::text}, {"topics", ColumnType::text}}));
}

TEST(DescribedColumns, AKeyEnumMayAnswerForSomeKeysOnly) {
  // Only total_cents comes from Invoice's own columnType; updated_at and notes got an empty answer
  // and are derived as real and text.
  EXPECT_EQ(ombrix::allExceptId<Shop::Invoice::CodingKeys>(),
            (std::vector<Column>{{"updated_at", ColumnType::real},
                                 {"total_cents", ColumnType::text},
                                 {"notes", ColumnType::text}}));
  static_assert(ombrix::idColumnTypeOf<Shop::Invoice::CodingKeys>() == ColumnType::text);
  // Own column types without idColumnType: the id column is typed like the key "id".
  static_assert(ombrix::idColumnTypeOf<Shop::LogKeys>() == ColumnType::integer);
}

TEST(DescribedColumns, StorableWithoutALineForKeysOrPrimaryKey) {
  // Customer writes no line for its primary key and Ticket gives its own as a policy in
  // DescribedKeys; the concept accepts both.
  static_assert(ombrix::KeyedDatabaseStorable<Shop::Customer>);
  static_assert(ombrix::KeyedDatabaseStorable<Shop::Ticket>);
  // The table name comes from the type name, Ticket becoming tickets. The columns follow the
  // description, one placeholder each, and updated_at is not among them.
  EXPECT_EQ(ombrix::deriveSqlAndKeys<Shop::Ticket>().sql,
            "INSERT INTO tickets (id, number, labels) VALUES (?, ?, ?)");

  // named() looks up a key by its text. The comparison is a constant expression, so the choice of
  // primary key is settled at compile time.
  static_assert(ombrix::primaryKeyOf<Shop::Customer>() == Shop::Customer::CodingKeys::named("id"));
  static_assert(ombrix::primaryKeyOf<Shop::Ticket>() == Shop::Ticket::CodingKeys::named("number"));
  const Shop::Ticket ticket{"t-1", 42, std::nullopt, {}};
  // The value is read from the member that the primary key codes and keeps its type: the integer
  // 42 from number, not the text "t-1" from id.
  EXPECT_EQ(ombrix::primaryKeyValueOf(ticket), 42);
  const Shop::Customer customer{"c-1", std::nullopt, {}};
  EXPECT_EQ(ombrix::primaryKeyValueOf(customer), "c-1");
}

}  // namespace
