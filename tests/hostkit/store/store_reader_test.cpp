// The local reader backed by the store finds a stored record by its id.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "hostkit/store/store_records.hpp"
#include "hostkit/store/store_test_support.hpp"
#include "ombrix/hostkit/store/store_reader.hpp"

namespace {

using ombrix::hostkit::SqliteStore;
using ombrix::hostkit::StoreError;
using StoreTest::Article;

// What the reader completed with, once.
struct Completion {
  int calls = 0;
  ombrix::LocalDTOResult result;
};

Completion read(const ombrix::LocalDTOReader& reader, std::string_view id) {
  Completion completion;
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
  store->insert(hostkit_test::articles(5));
  const ombrix::LocalDTOReader reader = ombrix::hostkit::makeLocalDTOReader<Article>(store);

  const Completion found = read(reader, "a3");
  ASSERT_EQ(found.calls, 1);
  const auto& dto = std::get<std::optional<ombrix::AnyDTO>>(found.result);
  ASSERT_TRUE(dto.has_value());
  ASSERT_NE(dto->get<Article>(), nullptr);
  EXPECT_EQ(dto->get<Article>()->title, hostkit_test::articles(1, 3).front().title);
  EXPECT_EQ(dto->typeName(), "Article");

  const Completion missing = read(reader, "a99");
  ASSERT_EQ(missing.calls, 1);
  EXPECT_FALSE(std::get<std::optional<ombrix::AnyDTO>>(missing.result).has_value());
}

TEST(StoreReader, CompletesWithTheStoresErrorWhenTheTableIsMissing) {
  const hostkit_test::TemporaryDirectory directory;
  auto store = std::make_shared<SqliteStore>(directory.file("reader.db"));
  const Completion completion = read(ombrix::hostkit::makeLocalDTOReader<Article>(store), "a1");
  ASSERT_EQ(completion.calls, 1);
  const auto& error = std::get<std::exception_ptr>(completion.result);
  EXPECT_THROW(std::rethrow_exception(error), StoreError);
}

}  // namespace
