/*
 * Checks the form of `logAPIResponse` that takes a whole DTO: it encodes the DTO to pretty, sorted
 * JSON, then reads id, widget type, action key and update date and hands everything to the
 * logger's virtual method. The DTOs at the top each vary one thing, such as the id's type, the
 * declaration order or an encoding that throws. Probe members note when they are read, which shows
 * that reading follows a successful encoding. The fixture calls through the interface and inspects
 * what the recorder behind it received. Failures, whether from encoding or from the logger, must
 * not reach the caller.
 */
#include "ombrix/logging/api_response_logging.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid.hpp>

#include "logging/recording_logger.hpp"
#include "ombrix/json/encode.hpp"

namespace HostApp::Feeds {

struct Image {
  std::string url;
  std::optional<std::int64_t> width;
};
// Boost.Describe finds this description through the type's namespace, so the macro stands next to
// the struct. The empty parentheses mean no base classes.
BOOST_DESCRIBE_STRUCT(Image, (), (url, width))

struct ProductDTO {
  std::string id;
  std::string widgetType;
  std::string actionKey;
  std::optional<ombrix::Date> updatedAt;
  double price = 0;
  std::vector<Image> images;
  std::map<std::string, std::string> labels;
};
BOOST_DESCRIBE_STRUCT(ProductDTO, (), (id, widgetType, actionKey, updatedAt, price, images, labels))

// The same members as ProductDTO, declared in another order.
struct ShuffledProductDTO {
  std::map<std::string, std::string> labels;
  std::vector<Image> images;
  double price = 0;
  std::optional<ombrix::Date> updatedAt;
  std::string actionKey;
  std::string widgetType;
  std::string id;
};
// The list follows this struct's own declaration order, so that only key sorting can make its JSON
// equal to that of ProductDTO.
BOOST_DESCRIBE_STRUCT(ShuffledProductDTO, (),
                      (labels, images, price, updatedAt, actionKey, widgetType, id))

// A DTO whose own encoding fails with an exception of its own.
struct StubbornDTO {
  std::string id, widgetType, actionKey;
  std::optional<ombrix::Date> updatedAt;
  // Found by argument-dependent lookup, this replaces a member description, which is why the
  // struct has none. It throws a plain `std::runtime_error`, so the test covers more than the
  // encoder's own error type.
  friend void encodeJSON(ombrix::json::Encoder&, const StubbornDTO&) {
    throw std::runtime_error("cannot encode");
  }
};

// Members that note when logAPIResponse reads them (converts them to what it passes on);
// encoding writes them without a read.
struct Reads {
  // Shared by all probes of one DTO through their pointers, so the order of the names is the order
  // of the reads. It must outlive the probes.
  std::vector<std::string> names;
};

struct ReadProbe {
  std::string text;
  const char* name;
  Reads* reads;
  // Implicit, so that a probe can stand where the logging code wants text. The view points into
  // `text` and is valid only while the probe lives unchanged.
  operator std::string_view() const {  // NOLINT(google-explicit-constructor)
    reads->names.emplace_back(name);
    return text;
  }
  // Uses `text` directly instead of the conversion; otherwise encoding would add names and the
  // test could not tell the two steps apart.
  friend void encodeJSON(ombrix::json::Encoder& encoder, const ReadProbe& probe) {
    encoder.encode(probe.text);
  }
};

struct DateProbe {
  std::optional<ombrix::Date> date;
  Reads* reads;
  // The name is fixed because the DTO below has a single date member.
  operator std::optional<ombrix::Date>() const {  // NOLINT(google-explicit-constructor)
    reads->names.emplace_back("updatedAt");
    return date;
  }
  friend void encodeJSON(ombrix::json::Encoder& encoder, const DateProbe& probe) {
    encoder.encode(probe.date);
  }
};

// `price` has no probe; it is there so that a test can make the encoding fail by setting it to
// NaN.
struct ProbedDTO {
  std::string id;
  ReadProbe widgetType;
  ReadProbe actionKey;
  DateProbe updatedAt;
  double price = 0;
};
BOOST_DESCRIBE_STRUCT(ProbedDTO, (), (id, widgetType, actionKey, updatedAt, price))

// Records whose ids are not text, as APIs send them.
struct TrackDTO {
  std::int64_t id = 0;
  std::string widgetType, actionKey;
  std::optional<ombrix::Date> updatedAt;
};
BOOST_DESCRIBE_STRUCT(TrackDTO, (), (id, widgetType, actionKey, updatedAt))

struct CounterDTO {
  // Unsigned, to cover ids above the signed 64-bit maximum.
  std::uint64_t id = 0;
  std::string widgetType, actionKey;
  std::optional<ombrix::Date> updatedAt;
};
BOOST_DESCRIBE_STRUCT(CounterDTO, (), (id, widgetType, actionKey, updatedAt))

struct SessionDTO {
  // The braces zero the id, which an aggregate might otherwise leave unset.
  boost::uuids::uuid id{};
  std::string widgetType, actionKey;
  std::optional<ombrix::Date> updatedAt;
};
BOOST_DESCRIBE_STRUCT(SessionDTO, (), (id, widgetType, actionKey, updatedAt))

static_assert(ombrix::DTO<ProductDTO>);
// An integer id keeps a type from being a `DTO`, yet it can still be logged: the second concept is
// the wider one.
static_assert(!ombrix::DTO<TrackDTO> && ombrix::LoggableResponse<TrackDTO>);
static_assert(ombrix::LoggableResponse<SessionDTO>);
// The concept looks at the type alone, so a DTO whose encoding always throws still meets it and
// fails only at run time.
static_assert(ombrix::DTO<StubbornDTO>);
// The probes pass as text and date through their implicit conversions.
static_assert(ombrix::DTO<ProbedDTO>);

}  // namespace HostApp::Feeds

namespace {

using namespace std::chrono_literals;
using HostApp::Feeds::ProductDTO;
using ombrix::testing::RecordedLocation;
using ombrix::testing::RecordingLogger;

// Lies 725846400.5 seconds after the reference date, the number expected in the JSON. The half
// second shows that fractions survive, and it is exact in binary, so its text stays short.
const ombrix::Date updated =
    ombrix::Date{} + ombrix::referenceDateSinceUnixEpoch + 725'846'400s + 500ms;

// The second image has no width, so its JSON object must lack that key, and the labels are given
// out of key order.
ProductDTO sampleProduct() {
  return {"p-1",
          "carousel",
          "open_product",
          updated,
          19.99,
          {{"https://img/1.png", 640}, {"https://img/2.png", std::nullopt}},
          {{"lang", "fr"}, {"badge", "new"}}};
}

// Both pointers hold the same object: tests call through `logger` and read the results from
// `recorder`.
class LogAPIResponse : public ::testing::Test {
 protected:
  std::shared_ptr<RecordingLogger> recorder = std::make_shared<RecordingLogger>();
  // The library's operations are called through the interface, as hosts hold loggers.
  std::shared_ptr<ombrix::DTODataSourceLogging> logger = recorder;
};

TEST_F(LogAPIResponse, LogsThePrettySortedJSONWithTheDTOsIdentity) {
  logger->logAPIResponse(sampleProduct(), "Feed.cpp", 42, "load()");
  ASSERT_EQ(recorder->apiResponses.size(), 1U);
  EXPECT_EQ(recorder->callCount(), 1U);
  const auto& logged = recorder->apiResponses.front();
  EXPECT_EQ(logged.id, "p-1");
  EXPECT_EQ(logged.title, "ProductDTO");
  EXPECT_EQ(logged.widgetType, "carousel");
  EXPECT_EQ(logged.actionKey, "open_product");
  EXPECT_EQ(logged.updatedAt, updated);
  EXPECT_EQ(logged.location, (RecordedLocation{"Feed.cpp", 42, "load()"}));
  // Keys are sorted at every level, not only the outer one, and each slash in the URLs is written
  // as `\/`. The map's entries come out as "badge" before "lang".
  EXPECT_EQ(logged.apiJSON,
            "{\n"
            "  \"actionKey\" : \"open_product\",\n"
            "  \"id\" : \"p-1\",\n"
            "  \"images\" : [\n"
            "    {\n"
            "      \"url\" : \"https:\\/\\/img\\/1.png\",\n"
            "      \"width\" : 640\n"
            "    },\n"
            "    {\n"
            "      \"url\" : \"https:\\/\\/img\\/2.png\"\n"
            "    }\n"
            "  ],\n"
            "  \"labels\" : {\n"
            "    \"badge\" : \"new\",\n"
            "    \"lang\" : \"fr\"\n"
            "  },\n"
            "  \"price\" : 19.99,\n"
            "  \"updatedAt\" : 725846400.5,\n"
            "  \"widgetType\" : \"carousel\"\n"
            "}");
}

TEST_F(LogAPIResponse, AnIntegerOrUUIDIdIsLoggedAsItsText) {
  // The minimum is written as a subtraction because 9223372036854775808 without its sign does not
  // fit a signed 64-bit literal.
  logger->logAPIResponse(HostApp::Feeds::TrackDTO{-9'223'372'036'854'775'807 - 1, "w", "a", {}});
  logger->logAPIResponse(HostApp::Feeds::CounterDTO{18'446'744'073'709'551'615U, "w", "a", {}});
  logger->logAPIResponse(HostApp::Feeds::TrackDTO{0, "w", "a", {}});
  // Parsed from lower case but expected in upper case below, so the logged id is formatted anew
  // and not copied from this text.
  const auto uuid = boost::uuids::string_generator{}("6f9619ff-8b86-d011-b42d-00c04fc964ff");
  logger->logAPIResponse(HostApp::Feeds::SessionDTO{uuid, "w", "a", {}}, "f", 1, "g");
  ASSERT_EQ(recorder->apiResponses.size(), 4U);
  EXPECT_EQ(recorder->apiResponses[0].id, "-9223372036854775808");
  EXPECT_EQ(recorder->apiResponses[1].id, "18446744073709551615");
  EXPECT_EQ(recorder->apiResponses[2].id, "0");
  EXPECT_EQ(recorder->apiResponses[3].id, "6F9619FF-8B86-D011-B42D-00C04FC964FF");
  EXPECT_EQ(recorder->apiResponses[3].title, "SessionDTO");
  // The same text as in the logged JSON.
  EXPECT_NE(recorder->apiResponses[3].apiJSON.find("\"6F9619FF-8B86-D011-B42D-00C04FC964FF\""),
            std::string::npos);
}

TEST_F(LogAPIResponse, TheSourceLocationFormPassesTheCallersLocation) {
  // Names the line of the call that follows, so the two lines must stay adjacent.
  const std::int64_t line = __LINE__ + 1;
  logger->logAPIResponse(sampleProduct());
  ASSERT_EQ(recorder->apiResponses.size(), 1U);
  const RecordedLocation& location = recorder->apiResponses.front().location;
  EXPECT_EQ(location.file, __FILE__);
  EXPECT_EQ(location.line, line);
  // GoogleTest puts the body of a test in a method called `TestBody`. How the compiler spells the
  // full function name varies, hence the search instead of an equality.
  EXPECT_NE(location.function.find("TestBody"), std::string::npos) << location.function;
}

// The date must be missing in both places: the argument passed to the logger and the key in the
// JSON.
TEST_F(LogAPIResponse, AnAbsentUpdateDateStaysAbsent) {
  ProductDTO product = sampleProduct();
  product.updatedAt.reset();
  logger->logAPIResponse(product, "f", 1, "g");
  ASSERT_EQ(recorder->apiResponses.size(), 1U);
  EXPECT_FALSE(recorder->apiResponses.front().updatedAt.has_value());
  EXPECT_EQ(recorder->apiResponses.front().apiJSON.find("updatedAt"), std::string::npos);
}

TEST_F(LogAPIResponse, ADTOThatCannotBeEncodedLogsNothingAndThrowsNothing) {
  const auto withPrice = [](double price) {
    ProductDTO product = sampleProduct();
    product.price = price;
    return product;
  };
  // JSON has no form for NaN or the infinities, so one bad number is enough to make the whole DTO
  // unencodable.
  std::vector<ProductDTO> unencodable = {withPrice(std::nan("")), withPrice(INFINITY),
                                         withPrice(-INFINITY)};
  unencodable.push_back(sampleProduct());
  unencodable.back().images[1].url = "https://img/\xC0\xAF.png";  // overlong '/'
  unencodable.push_back(sampleProduct());
  // The byte 0xFF never occurs in UTF-8. Here it stands in a map key, whereas the case above has
  // its bad bytes in a value.
  unencodable.back().labels["\xFF"] = "key that is not UTF-8";
  for (const ProductDTO& product : unencodable) {
    EXPECT_NO_THROW(logger->logAPIResponse(product, "f", 1, "g"));
  }
  EXPECT_NO_THROW(logger->logAPIResponse(HostApp::Feeds::StubbornDTO{"s", "w", "a", updated}));
  // Checked once after all the calls, so a single partial or fallback log from any of them would
  // show.
  EXPECT_EQ(recorder->callCount(), 0U);
}

TEST_F(LogAPIResponse, EqualContentGivesIdenticalJSONWhateverTheDeclarationOrder) {
  const ProductDTO product = sampleProduct();
  // Aggregate initialization goes by position, so the values follow the shuffled declaration.
  const HostApp::Feeds::ShuffledProductDTO shuffled{
      product.labels,    product.images,     product.price, product.updatedAt,
      product.actionKey, product.widgetType, product.id};
  logger->logAPIResponse(product, "f", 1, "g");
  logger->logAPIResponse(shuffled, "f", 1, "g");
  ASSERT_EQ(recorder->apiResponses.size(), 2U);
  EXPECT_EQ(recorder->apiResponses[0].apiJSON, recorder->apiResponses[1].apiJSON);
  EXPECT_EQ(recorder->apiResponses[1].title, "ShuffledProductDTO");
}

TEST_F(LogAPIResponse, TheTitleNamesTheTypeNotAValue) {
  ProductDTO other = sampleProduct();
  other.id = "p-2";
  // Contains the type's name, so a title taken from this value instead of the type would differ
  // from the expected one.
  other.widgetType = "ProductDTO-lookalike";
  logger->logAPIResponse(sampleProduct(), "f", 1, "g");
  logger->logAPIResponse(other, "f", 2, "g");
  ASSERT_EQ(recorder->apiResponses.size(), 2U);
  EXPECT_EQ(recorder->apiResponses[0].title, "ProductDTO");
  EXPECT_EQ(recorder->apiResponses[1].title, "ProductDTO");
}

TEST_F(LogAPIResponse, ReadsTheMembersAfterEncodingInTheirOrder) {
  HostApp::Feeds::Reads reads;
  HostApp::Feeds::ProbedDTO dto{"d-1",
                                {"banner", "widgetType", &reads},
                                {"open", "actionKey", &reads},
                                {updated, &reads},
                                1.5};
  logger->logAPIResponse(dto, "f", 1, "g");
  ASSERT_EQ(recorder->apiResponses.size(), 1U);
  // Equality also proves that each member is read exactly once. C++ does not fix the order in
  // which function arguments are evaluated, so converting the members directly in a call's
  // argument list would not guarantee this order.
  EXPECT_EQ(reads.names, (std::vector<std::string>{"widgetType", "actionKey", "updatedAt"}));
  EXPECT_EQ(recorder->apiResponses.front().widgetType, "banner");
  EXPECT_EQ(recorder->apiResponses.front().updatedAt, updated);

  // Emptied so that the names noted by the first call cannot hide or imitate reads by the second.
  reads.names.clear();
  dto.price = std::nan("");
  logger->logAPIResponse(dto, "f", 1, "g");
  EXPECT_TRUE(reads.names.empty());  // a failed encoding stops before any read
  // Still the one entry from the first call.
  EXPECT_EQ(recorder->apiResponses.size(), 1U);
}

TEST_F(LogAPIResponse, PassesTheWholeTextHoweverLong) {
  ProductDTO product = sampleProduct();
  product.labels["long"] = std::string(200'000, 'x');
  logger->logAPIResponse(product, "f", 1, "g");
  ASSERT_EQ(recorder->apiResponses.size(), 1U);
  // Compared with a direct encoding under the same options, so a cut or altered text would show at
  // any length.
  EXPECT_EQ(recorder->apiResponses.front().apiJSON,
            ombrix::json::encode(product, {.prettyPrinted = true, .sortedKeys = true}));
}

// Like the empty-field report, nothing thrown inside escapes: not the logger's own failure.
TEST(LogAPIResponseFailures, WhatTheLoggerThrowsIsDiscarded) {
  // Overriding one overload hides the base's others of that name; the using declaration keeps them
  // visible in this class.
  class FailingLogger final : public RecordingLogger {
   public:
    using RecordingLogger::logAPIResponse;
    void logAPIResponse(std::string_view, std::string_view, std::string_view, std::string_view,
                        std::string_view, std::optional<ombrix::Date>, std::string_view,
                        std::int64_t, std::string_view) override {
      throw std::bad_alloc();
    }
  };
  // Held through the interface, so the DTO form reaches the throwing override by virtual dispatch.
  const std::shared_ptr<ombrix::DTODataSourceLogging> failing = std::make_shared<FailingLogger>();
  EXPECT_NO_THROW(failing->logAPIResponse(sampleProduct(), "f", 1, "g"));
}

}  // namespace
