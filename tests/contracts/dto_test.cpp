/*
 * Tests the DTO concepts, the type-erased AnyDTO and the conversion between Date and seconds
 * counted from 2001. The structs in HostApp are the inputs: some satisfy the concepts and others
 * miss a requirement. The concept checks are static_asserts, so a broken one stops the build
 * instead of failing at run time.
 */
#include "ombrix/contracts/dto.hpp"
#include "ombrix/contracts/any_dto.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <boost/describe/class.hpp>

#include "ombrix/values/date.hpp"

namespace HostApp {

struct ProductDTO {
  std::string id, widgetType, actionKey, title;
  std::optional<ombrix::Date> updatedAt;
};
BOOST_DESCRIBE_STRUCT(ProductDTO, (), (id, widgetType, actionKey, title, updatedAt))

struct BannerDTO {
  std::string id, widgetType, actionKey;
  std::optional<ombrix::Date> updatedAt;
};
BOOST_DESCRIBE_STRUCT(BannerDTO, (), (id, widgetType, actionKey, updatedAt))

struct NumericId {  // an id that is not text
  int id;
  std::string widgetType, actionKey;
  std::optional<ombrix::Date> updatedAt;
};
BOOST_DESCRIBE_STRUCT(NumericId, (), (id, widgetType, actionKey, updatedAt))

struct Undescribed {
  // Same members as BannerDTO but without a description, so the concept check on it turns on that
  // difference alone.
  std::string id, widgetType, actionKey;
  std::optional<ombrix::Date> updatedAt;
};

// Lacks the id and the widget members, which is enough for UpdatedAtProtocol but not for DTO.
struct Stamped {
  std::optional<ombrix::Date> updatedAt;
};

template <class Payload>
struct Holder {
  struct NestedDTO {
    std::string id, widgetType, actionKey;
    std::optional<ombrix::Date> updatedAt;
    Payload payload;
    // Placed inside the struct because a macro at namespace scope could not name NestedDTO for an
    // arbitrary Payload.
    BOOST_DESCRIBE_CLASS(NestedDTO, (), (id, widgetType, actionKey, updatedAt, payload), (), ())
  };
};

}  // namespace HostApp

namespace {

using namespace std::chrono_literals;

TEST(DTOContract, NeedsATextIdTheWidgetMembersAndAnEncoding) {
  static_assert(ombrix::DTO<HostApp::ProductDTO>);
  static_assert(!ombrix::DTO<HostApp::NumericId>);
  static_assert(!ombrix::DTO<HostApp::Undescribed>);
  static_assert(!ombrix::DTO<HostApp::Stamped>);
  static_assert(ombrix::UpdatedAtProtocol<HostApp::Stamped>);
  static_assert(!ombrix::UpdatedAtProtocol<HostApp::BannerDTO*>);
  SUCCEED();
}

TEST(AnyDTO, ReadsTheMembersOfTheValueItHoldsAndGivesItBackByType) {
  const ombrix::Date updated = ombrix::Date{} + 99s;
  const ombrix::AnyDTO any(HostApp::ProductDTO{"p-1", "carousel", "open", "Shoes", updated});
  EXPECT_EQ(any.id(), "p-1");
  EXPECT_EQ(any.widgetType(), "carousel");
  EXPECT_EQ(any.actionKey(), "open");
  EXPECT_EQ(any.updatedAt(), updated);
  EXPECT_EQ(any.typeName(), "ProductDTO");
  ASSERT_NE(any.get<HostApp::ProductDTO>(), nullptr);
  EXPECT_EQ(any.get<HostApp::ProductDTO>()->title, "Shoes");
  // A request for another type gives null, even though BannerDTO shares the first members of the
  // held type.
  EXPECT_EQ(any.get<HostApp::BannerDTO>(), nullptr);

  const ombrix::AnyDTO copy = any;  // copies share the immutable value
  // Compares addresses, so a copy that duplicated the value would fail here.
  EXPECT_EQ(copy.get<HostApp::ProductDTO>(), any.get<HostApp::ProductDTO>());
}

TEST(AnyDTO, ItsTypeNameIsTheOwnNameOfATypeNestedInAClassTemplate) {
  const ombrix::AnyDTO any(HostApp::Holder<int>::NestedDTO{"n-1", "list", "open", {}, 1});
  // Neither the namespace nor Holder<int> may show up in the name.
  EXPECT_EQ(any.typeName(), "NestedDTO");
}

TEST(ReferenceDate, SecondsCountFrom2001InBothDirections) {
  // 978'307'200 s lie between the start of 1970 and the start of 2001 in UTC, so 2001 maps to 0
  // and Date{} to the negative of that number. The fractions 1.5 and -0.25 are exact in binary,
  // which lets the way back be compared with EXPECT_EQ.
  const struct {
    ombrix::Date date;
    double seconds;
  } cases[] = {
      {ombrix::Date{} + 978'307'200s, 0.0},
      {ombrix::Date{} + 978'307'200s + 1500ms, 1.5},
      {ombrix::Date{}, -978'307'200.0},
      {ombrix::Date{} + 978'307'200s - 250ms, -0.25},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ombrix::secondsSinceReferenceDate(c.date), c.seconds);
    EXPECT_EQ(ombrix::dateFromSecondsSinceReferenceDate(c.seconds), c.date);
  }
}

}  // namespace
