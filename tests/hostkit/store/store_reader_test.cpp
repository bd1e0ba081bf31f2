// The local reader backed by the store finds a stored record by its id.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/describe/class.hpp>
#include <boost/uuid/uuid.hpp>

#include "hostkit/store/store_records.hpp"
#include "hostkit/store/store_test_support.hpp"
#include "ombrix/hostkit/store/store_reader.hpp"
#include "ombrix/json/encode.hpp"
#include "ombrix/reflect/described_keys.hpp"
#include "ombrix/storage/hashable.hpp"

namespace Support {

// Responses whose ids are as their APIs send them: an integer and a UUID.
struct Ticket {
  // Not text, while the reader is asked with text. A ticket therefore comes back inside a
  // TextIdDTO, whose id is the text form and whose record keeps this integer.
  std::int64_t id = 0;
  std::string widgetType, actionKey, title;
  std::optional<ombrix::Date> updatedAt;
  using CodingKeys = ombrix::DescribedKeys<Ticket>;
  friend bool operator==(const Ticket&, const Ticket&) = default;
};
BOOST_DESCRIBE_STRUCT(Ticket, (), (id, widgetType, actionKey, title, updatedAt))

struct Device {
  boost::uuids::uuid id{};
  std::string widgetType, actionKey, model;
  std::optional<ombrix::Date> updatedAt;
  using CodingKeys = ombrix::DescribedKeys<Device>;
  // Compares updatedAt as well, so a row read back equals its source only once that member has
  // been levelled.
  friend bool operator==(const Device&, const Device&) = default;
};
BOOST_DESCRIBE_STRUCT(Device, (), (id, widgetType, actionKey, model, updatedAt))

}  // namespace Support

// Stands in the global namespace because a std template cannot be specialised from inside Support,
// and before any use of the hash, which would otherwise instantiate the primary template.
template <>
struct std::hash<Support::Ticket> : ombrix::DescribedHash {};
template <>
struct std::hash<Support::Device> : ombrix::DescribedHash {};

namespace {

using ombrix::hostkit::SqliteStore;
using ombrix::hostkit::StoreError;
using ombrix::hostkit::TextIdDTO;
using StoreTest::Article;

// What the reader completed with, once.
struct Completion {
  // Counted rather than flagged, so that a reader completing twice fails the tests just as one
  // that does not complete at all.
  int calls = 0;
  // Holds either an optional DTO or an exception_ptr. The tests take one with std::get, which
  // throws if the reader completed with the other.
  ombrix::LocalDTOResult result;
};

// Runs one look-up and returns what it completed with. The callback writes to a local by
// reference, so this suits only a reader that completes before its call returns.
Completion read(const ombrix::LocalDTOReader& reader, std::string_view id) {
  Completion completion;
  // The widget type and action key are the same for every look-up and need not fit the record:
  // article a3 is a "banner" and is still found with "carousel", so the id alone decides.
  reader(id, "carousel", "open", std::nullopt, [&](ombrix::LocalDTOResult result) {
    ++completion.calls;
    completion.result = std::move(result);
  });
  return completion;
}

TEST(StoreReader, GivesTheStoredRecordWithTheIdOrNothing) {
  const hostkit_test::TemporaryDirectory directory;
  auto store = std::make_shared<SqliteStore>(directory.file("reader.db"));
  store->createTable<Article>();
  // Makes a0 to a4, so a3 is stored and a99 is not.
  store->insert(hostkit_test::articles(5));
  const ombrix::LocalDTOReader reader = ombrix::hostkit::makeLocalDTOReader<Article>(store);

  const Completion found = read(reader, "a3");
  ASSERT_EQ(found.calls, 1);
  const auto& dto = std::get<std::optional<ombrix::AnyDTO>>(found.result);
  ASSERT_TRUE(dto.has_value());
  // An Article already has a text id, so the DTO holds the record itself and no TextIdDTO around
  // it.
  ASSERT_NE(dto->get<Article>(), nullptr);
  // articles(1, 3) builds a3 afresh. As 3 is divisible by 3, its title is the one with quotes, an
  // accent and an emoji, so the comparison also covers text that is awkward to store.
  EXPECT_EQ(dto->get<Article>()->title, hostkit_test::articles(1, 3).front().title);
  EXPECT_EQ(dto->typeName(), "Article");

  const Completion missing = read(reader, "a99");
  ASSERT_EQ(missing.calls, 1);
  // An id that no record has is a success with an empty optional, not an error.
  EXPECT_FALSE(std::get<std::optional<ombrix::AnyDTO>>(missing.result).has_value());
}

TEST(StoreReader, CompletesWithTheStoresErrorWhenTheTableIsMissing) {
  const hostkit_test::TemporaryDirectory directory;
  auto store = std::make_shared<SqliteStore>(directory.file("reader.db"));
  // createTable is left out on purpose: the file is new, so the look-up meets a database without
  // the table.
  const Completion completion = read(ombrix::hostkit::makeLocalDTOReader<Article>(store), "a1");
  ASSERT_EQ(completion.calls, 1);
  const auto& error = std::get<std::exception_ptr>(completion.result);
  EXPECT_THROW(std::rethrow_exception(error), StoreError);
}

// The id texts of an integer or UUID id, as found and as held by no record.
struct IdLookUp {
  // Becomes the end of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  std::string_view name;
  std::string_view idText;
  std::string_view foundTitle;  // empty: nothing is found
};

class StoreReaderIds : public ::testing::TestWithParam<IdLookUp> {};

// The bytes stand in the order of the digits in deviceIdText: 0x0f is its leading "0F", 0xf0 its
// closing "F0".
constexpr boost::uuids::uuid deviceId{{0x0f, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x69, 0x78, 0x87, 0x96,
                                       0xa5, 0xb4, 0xc3, 0xd2, 0xe1, 0xf0}};
constexpr std::string_view deviceIdText = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";

TEST_P(StoreReaderIds, FindTheRecordByTheIdsTextOrNothing) {
  const IdLookUp& lookUp = GetParam();
  const hostkit_test::TemporaryDirectory directory;
  const std::string path = directory.file("reader.db");
  const std::vector<Support::Ticket> tickets{{9001, "receipt", "open", "refund", std::nullopt},
                                             {-7, "receipt", "open", "below zero", std::nullopt}};
  const Support::Device device{deviceId, "device", "pair", "kettle", std::nullopt};
  {
    // Writes through a store of its own that is closed at the end of this block, so the reader
    // below opens the file anew and finds only what was really written.
    SqliteStore setUp(path);
    setUp.createTable<Support::Ticket>();
    setUp.createTable<Support::Device>();
    setUp.insert(tickets);
    setUp.insert(std::vector{device});
  }
  auto store = std::make_shared<SqliteStore>(path);
  // One reader serves both tables, so a single id text has to lead to the right type of record.
  const Completion completion = read(
      ombrix::hostkit::makeLocalDTOReader<Support::Ticket, Support::Device>(store), lookUp.idText);
  ASSERT_EQ(completion.calls, 1);
  const auto& dto = std::get<std::optional<ombrix::AnyDTO>>(completion.result);
  if (lookUp.foundTitle.empty()) {
    // The id is streamed only when the expectation fails, and then dto does hold a value.
    EXPECT_FALSE(dto.has_value()) << dto->id();
    return;
  }
  ASSERT_TRUE(dto.has_value());
  // get gives null for a type the DTO does not hold, which tells the two wrappers apart.
  if (const auto* ticket = dto->get<TextIdDTO<Support::Ticket>>()) {
    EXPECT_EQ(dto->id(), lookUp.idText);
    EXPECT_EQ(dto->typeName(), "Ticket");
    EXPECT_EQ(ticket->record.title, lookUp.foundTitle);
    // The wrapper adds nothing to the JSON: the id is still written as the record's integer, not
    // as text.
    EXPECT_EQ(ombrix::json::encode(*ticket), ombrix::json::encode(ticket->record));
  } else {
    const auto* found = dto->get<TextIdDTO<Support::Device>>();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(dto->id(), deviceIdText);  // the logged form, whatever case the reader was given
    EXPECT_EQ(dto->typeName(), "Device");
    Support::Device back = found->record;
    back.updatedAt = device.updatedAt;  // the time of the write, which the store keeps
    EXPECT_EQ(back, device);
    EXPECT_EQ(dto->updatedAt(), found->record.updatedAt);
  }
}

// Besides plain hits and misses, the rows hold near misses that a lenient parser would accept.
// "09001" and "+9001" both have the value 9001 but are not its text, so they find nothing;
// 9223372036854775808 is one more than an int64 can hold. The missing UUID differs from the stored
// one in its last digit only, and the moved dash keeps the length at 36. Letter case is the one
// difference allowed in a UUID.
INSTANTIATE_TEST_SUITE_P(
    , StoreReaderIds,
    ::testing::Values(IdLookUp{"integer", "9001", "refund"},
                      IdLookUp{"negativeInteger", "-7", "below zero"},
                      IdLookUp{"uuid", deviceIdText, "kettle"},
                      IdLookUp{"lowerCaseUUID", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "kettle"},
                      IdLookUp{"missingInteger", "9002", ""}, IdLookUp{"leadingZero", "09001", ""},
                      IdLookUp{"plusSign", "+9001", ""}, IdLookUp{"space", " 9001", ""},
                      IdLookUp{"trailingText", "9001x", ""}, IdLookUp{"fraction", "9001.0", ""},
                      IdLookUp{"empty", "", ""}, IdLookUp{"beyondInt64", "9223372036854775808", ""},
                      IdLookUp{"missingUUID", "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F1", ""},
                      IdLookUp{"uuidWithoutDashes", "0F1E2D3C4B5A69788796A5B4C3D2E1F0", ""},
                      IdLookUp{"uuidInBraces", "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", ""},
                      IdLookUp{"uuidNotHex", "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FG", ""},
                      IdLookUp{"uuidDashMoved", "0F1E2D3C4-B5A-6978-8796-A5B4C3D2E1F0", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
