/*
 * Checks that the log records give back exactly what they were made of, including empty, zero and
 * negative values. It also shows that copied error records share their exception, and that an
 * InfoDetail reveals its case through as and visit.
 */
#include "ombrix/logging/records.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include <boost/uuid/uuid_generators.hpp>

namespace {

using namespace std::chrono_literals;

const boost::uuids::uuid someId =
    boost::uuids::string_generator()("6F9619FF-8B86-D011-B42D-00C04FC964FF");
// Well away from a default Date, so a record that lost its timestamp would not compare equal by
// chance.
const ombrix::Date someTime = ombrix::Date{} + 1'700'000'000s;

TEST(LoggedRecords, GiveBackExactlyWhatTheyWereMadeOf) {
  // The empty title and the line -7 must come back unchanged, neither replaced nor rejected.
  const ombrix::DTODataSourceLoggedWarning warning(someId, "", ombrix::WarningDetail::simple("x"),
                                                   "file.cpp", -7, "fn", someTime);
  EXPECT_EQ(warning.id(), someId);
  EXPECT_EQ(warning.title(), "");
  ASSERT_NE(warning.detail().as<ombrix::SimpleDetail>(), nullptr);
  EXPECT_EQ(warning.detail().as<ombrix::SimpleDetail>()->text, "x");
  EXPECT_EQ(warning.file(), "file.cpp");
  EXPECT_EQ(warning.line(), -7);
  EXPECT_EQ(warning.function(), "fn");
  EXPECT_EQ(warning.timestamp(), someTime);

  const ombrix::DTODataSourceLoggedAPIResponse response(
      "dto-1", "ProductDTO", "{}", "carousel", "open", "f.cpp", 0, "g", someTime, std::nullopt);
  EXPECT_EQ(response.id(), "dto-1");
  EXPECT_EQ(response.title(), "ProductDTO");
  EXPECT_EQ(response.apiJSON(), "{}");
  EXPECT_EQ(response.widgetType(), "carousel");
  EXPECT_EQ(response.actionKey(), "open");
  EXPECT_EQ(response.line(), 0);
  EXPECT_EQ(response.timestamp(), someTime);
  EXPECT_FALSE(response.updatedAt().has_value());
}

TEST(LoggedRecords, CopiesOfAnErrorEntryShareTheErrorObject) {
  const auto error = std::make_exception_ptr(std::runtime_error("offline"));
  const ombrix::DTODataSourceLoggedError original(someId, error, "f", 1, "g", someTime);
  const ombrix::DTODataSourceLoggedError copy =
      original;  // NOLINT(performance-unnecessary-copy-initialization)
  // Equality of exception pointers means the same exception object, not merely the same message,
  // so this proves sharing.
  EXPECT_EQ(copy.error(), original.error());
  EXPECT_EQ(copy.error(), error);
  EXPECT_EQ(copy.id(), original.id());
}

TEST(InfoDetail, DiffKeepsTheOrderOfItsTexts) {
  // The pairs with different texts would expose swapped sides. The equal and empty pairs check
  // that a diff without a difference still stays a diff.
  const struct {
    const char* oldJSON;
    const char* newJSON;
  } cases[] = {{"{\"a\":1}", "{\"a\":2}"}, {"same", "same"}, {"", ""}, {"", "new"}};
  for (const auto& c : cases) {
    const auto detail = ombrix::InfoDetail::diff(c.oldJSON, c.newJSON);
    const auto* diff = detail.as<ombrix::DiffDetail>();
    ASSERT_NE(diff, nullptr);
    EXPECT_EQ(diff->oldJSON, c.oldJSON);
    EXPECT_EQ(diff->newJSON, c.newJSON);
    // Asking for the case that is not held gives null, so callers can test the pointer.
    EXPECT_EQ(detail.as<ombrix::SimpleDetail>(), nullptr);
  }
}

TEST(InfoDetail, VisitingTellsTheCase) {
  const auto caseName = [](const ombrix::InfoDetail& detail) {
    // One generic lambda serves both cases, so each must have a caseName. Building a string gives
    // every branch the same return type.
    return detail.visit([](const auto& c) { return std::string(c.caseName); });
  };
  EXPECT_EQ(caseName(ombrix::InfoDetail::simple("t")), "simple");
  EXPECT_EQ(caseName(ombrix::InfoDetail::diff("a", "b")), "diff");
}

}  // namespace
