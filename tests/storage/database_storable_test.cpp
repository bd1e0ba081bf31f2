/*
 * Checks which records satisfy DatabaseStorable and KeyedDatabaseStorable, and that hashes made by
 * DescribedHash follow a record's members. The concepts are tested by static_assert, with complete
 * records from HostApp on one side and the deficient ones from incomplete on the other. The hash
 * tests start from a base record, change one member at a time and expect another hash. They call
 * ombrix::Hash, which works both for a type with a hashValue function and for one with a std::hash
 * specialization.
 */
#include "ombrix/storage/database_storable.hpp"

#include <gtest/gtest.h>

#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ombrix/storage/keyed_database_storable.hpp"
#include "storage/storable_test_records.hpp"
#include "storage/test_coding_keys.hpp"

namespace HostApp {

struct Tag {
  std::string label;
  friend bool operator==(const Tag&, const Tag&) = default;
};
// Tag has no hash function of its own. Its description is what lets the hash of an Order reach the
// labels.
BOOST_DESCRIBE_STRUCT(Tag, (), (label))

struct Order {
  // The braces zero the id. order() below sets one byte of it, and the others need a defined value
  // for equal orders to compare and hash alike.
  boost::uuids::uuid id{};
  std::optional<ombrix::Date> updatedAt;
  std::int64_t totalCents = 0;
  std::vector<Tag> tags;
  friend bool operator==(const Order&, const Order&) = default;
};
BOOST_DESCRIBE_STRUCT(Order, (), (id, updatedAt, totalCents, tags))
inline std::size_t hashValue(const Order& order) { return ombrix::DescribedHash{}(order); }

// Members boost::hash knows (a map among them) and the two it is taught here: dates and Data.
struct Ledger {
  std::string id;
  std::optional<ombrix::Date> updatedAt;
  std::map<std::string, std::vector<ombrix::Date>> entries;
  ombrix::Data signature;
  friend bool operator==(const Ledger&, const Ledger&) = default;
};
BOOST_DESCRIBE_STRUCT(Ledger, (), (id, updatedAt, entries, signature))
inline std::size_t hashValue(const Ledger& ledger) { return ombrix::DescribedHash{}(ledger); }
static_assert(ombrix::DatabaseStorable<Ledger>);

// Hashable through std::hash instead of hashValue.
struct Invoice {
  std::int64_t id = 0;
  std::optional<ombrix::Date> updatedAt;
  friend bool operator==(const Invoice&, const Invoice&) = default;
};
BOOST_DESCRIBE_STRUCT(Invoice, (), (id, updatedAt))

}  // namespace HostApp

// The specialization has to come before the first use that would instantiate std::hash for
// Invoice, and it cannot be written inside HostApp, hence its place right after that namespace.
// The base class supplies the call operator.
template <>
struct std::hash<HostApp::Invoice> : ombrix::DescribedHash {};

// Each lacks one requirement of DatabaseStorable. (A named namespace: the compiler would
// warn about the unused functions of types that only concepts look at.)
namespace incomplete {

using storage_test::NamedRecord;

// Described and comparable, but with neither a hashValue nor a std::hash specialization.
struct NotHashable {
  std::string id;
  std::optional<ombrix::Date> updatedAt;
  friend bool operator==(const NotHashable&, const NotHashable&) = default;
};
BOOST_DESCRIBE_STRUCT(NotHashable, (), (id, updatedAt))

struct NoUpdatedAt {
  std::string id;
  friend bool operator==(const NoUpdatedAt&, const NoUpdatedAt&) = default;
  // A constant is a valid hash, as equal records get equal values. It meets that requirement and
  // leaves updatedAt as the one thing lacking.
  friend std::size_t hashValue(const NoUpdatedAt&) { return 0; }
};
BOOST_DESCRIBE_STRUCT(NoUpdatedAt, (), (id))

struct NoId {
  std::optional<ombrix::Date> updatedAt;
  friend bool operator==(const NoId&, const NoId&) = default;
  friend std::size_t hashValue(const NoId&) { return 0; }
};
BOOST_DESCRIBE_STRUCT(NoId, (), (updatedAt))

struct UnhashableId {
  // Key can be compared but not hashed. The record has its own hashValue, so its rejection shows
  // that the id has to be hashable by itself.
  struct Key {
    int value;
    friend bool operator==(const Key&, const Key&) = default;
  };
  Key id;
  std::optional<ombrix::Date> updatedAt;
  friend bool operator==(const UnhashableId&, const UnhashableId&) = default;
  friend std::size_t hashValue(const UnhashableId&) { return 0; }
};
BOOST_DESCRIBE_STRUCT(UnhashableId, (), (id, updatedAt))

struct NotComparable {
  // Has a hash but no operator==, the reverse of NotHashable.
  std::string id;
  std::optional<ombrix::Date> updatedAt;
  friend std::size_t hashValue(const NotComparable&) { return 0; }
};
BOOST_DESCRIBE_STRUCT(NotComparable, (), (id, updatedAt))

struct NotDescribed {
  // Its members and functions are complete; only the BOOST_DESCRIBE_STRUCT line is absent.
  std::string id;
  std::optional<ombrix::Date> updatedAt;
  friend bool operator==(const NotDescribed&, const NotDescribed&) = default;
  friend std::size_t hashValue(const NotDescribed&) { return 0; }
};

// Everything else comes from NamedRecord; only the type of tableName is wrong. The member is
// optional, since Order has none and is storable, but where it exists it has to be text.
struct TableNameNotText : NamedRecord<"HostApp.Odd"> {
  static constexpr int tableName = 3;
};

// Uses the same ProfileKeys with which KeyedRecord is accepted below, so the keys are not the
// reason for its rejection; the primary key is.
struct KeyedWithoutPrimaryKey : NamedRecord<"HostApp.Profile"> {
  using CodingKeys = storage_test::ProfileKeys;
};

}  // namespace incomplete

namespace {

using namespace incomplete;

TEST(DatabaseStorable, NeedsEveryRequirement) {
  static_assert(ombrix::DatabaseStorable<HostApp::Order>);
  static_assert(ombrix::DatabaseStorable<HostApp::Invoice>);
  static_assert(ombrix::DatabaseStorable<NamedRecord<"HostApp.Item">>);
  static_assert(!ombrix::DatabaseStorable<NotHashable>);
  static_assert(!ombrix::DatabaseStorable<NoUpdatedAt>);
  static_assert(!ombrix::DatabaseStorable<NoId>);
  static_assert(!ombrix::DatabaseStorable<UnhashableId>);
  static_assert(!ombrix::DatabaseStorable<NotComparable>);
  static_assert(!ombrix::DatabaseStorable<NotDescribed>);
  static_assert(!ombrix::DatabaseStorable<TableNameNotText>);
}

TEST(KeyedDatabaseStorable, NeedsKeysThatDescribeColumnsAndAPrimaryKey) {
  static_assert(
      ombrix::KeyedDatabaseStorable<storage_test::KeyedRecord<storage_test::ProfileKeys>>);
  static_assert(!ombrix::KeyedDatabaseStorable<NamedRecord<"HostApp.Item">>);  // no CodingKeys
  static_assert(!ombrix::KeyedDatabaseStorable<KeyedWithoutPrimaryKey>);
}

// Builds an order from the values the hash tests vary. An empty updatedAtSeconds leaves updatedAt
// unset, which is a different state from zero seconds.
HostApp::Order order(std::int64_t totalCents, std::vector<std::string> labels,
                     std::optional<double> updatedAtSeconds) {
  HostApp::Order result;
  // The same id for each order built here, so a difference in hash has to come from the other
  // members.
  result.id.data[0] = 7;
  result.totalCents = totalCents;
  for (auto& label : labels) result.tags.push_back({std::move(label)});
  if (updatedAtSeconds)
    result.updatedAt = ombrix::dateFromSecondsSinceReferenceDate(*updatedAtSeconds);
  return result;
}

TEST(DescribedHash, AgreesWithEqualityAndSeesEveryMember) {
  const ombrix::Hash hash;
  const HostApp::Order base = order(100, {"a", "b"}, 5.0);
  EXPECT_EQ(hash(base), hash(order(100, {"a", "b"}, 5.0)));
  // Each entry departs from base in one way: the total is 101 instead of 100, the tags are
  // swapped, a tag is dropped, the date is a second later, or there is no date.
  const HostApp::Order different[] = {
      order(101, {"a", "b"}, 5.0), order(100, {"b", "a"}, 5.0),          order(100, {"a"}, 5.0),
      order(100, {"a", "b"}, 6.0), order(100, {"a", "b"}, std::nullopt),
  };
  // Unequal records may collide in principle, so this holds for these fixed values and is not a
  // rule for all orders.
  for (const HostApp::Order& other : different) EXPECT_NE(hash(base), hash(other));
}

TEST(DescribedHash, HashesMapsDatesAndData) {
  using namespace std::chrono_literals;
  const ombrix::Hash hash;
  const HostApp::Ledger base{
      "l", ombrix::Date{} + 1s, {{"a", {ombrix::Date{} + 2s}}}, ombrix::Data{1, 2}};
  // The copy has its own map and buffers, so equal hashes show that the contents are hashed and
  // not their addresses.
  EXPECT_EQ(hash(base), hash(HostApp::Ledger(base)));
  HostApp::Ledger otherKey = base, otherDate = base, otherData = base, noUpdate = base;
  // The same dates under another key, so the change is in the key alone.
  otherKey.entries = {{"b", {ombrix::Date{} + 2s}}};
  // The key "a" exists, so operator[] inserts nothing; its date moves from 2 to 3 seconds.
  otherDate.entries["a"][0] += 1s;
  // The same two bytes in reverse order, so a hash that ignored position would fail here.
  otherData.signature = ombrix::Data{2, 1};
  noUpdate.updatedAt.reset();
  for (const HostApp::Ledger& other : {otherKey, otherDate, otherData, noUpdate}) {
    EXPECT_NE(hash(base), hash(other));
  }
}

TEST(DescribedHash, ServesUnorderedContainersEitherWay) {
  // The container gets its hash as a template argument and compares with operator==. The two equal
  // orders merge, which leaves two of three.
  std::unordered_set<HostApp::Order, ombrix::Hash> orders{order(1, {}, {}), order(1, {}, {}),
                                                          order(2, {}, {})};
  EXPECT_EQ(orders.size(), 2U);
  // No hash is named here, so the set picks up the std::hash specialization by default.
  std::unordered_set<HostApp::Invoice> invoices{{1, {}}, {1, {}}, {2, {}}};
  EXPECT_EQ(invoices.size(), 2U);
  // Both ways have to give one value, or an Invoice would hash differently depending on which
  // functor a container uses.
  EXPECT_EQ(ombrix::Hash{}(HostApp::Invoice{1, {}}),
            std::hash<HostApp::Invoice>{}(HostApp::Invoice{1, {}}));
}

}  // namespace
