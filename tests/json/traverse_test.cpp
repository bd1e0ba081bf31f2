/*
 * Checks how `traverse` walks a value by giving it a sink that turns each callback into one line
 * of text. The first test compares the whole list of lines with the expected one, so order, commas
 * and empty flags all count. The second makes the walk fail, on a number the sink refuses and on
 * values that cannot be encoded, and looks at the `EncoderError` that comes out. Where it matters,
 * the message is compared with the one `encode` gives for the same value.
 */
#include "ombrix/json/traverse.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_test_records.hpp"
#include "ombrix/json/encode.hpp"
#include "ombrix/json/encoder_error.hpp"
#include "ombrix/json/value_sink.hpp"

namespace {

// A sink written as a host would write one: it notes every call it gets, and refuses the
// number 13.
class EventLog {
 public:
  static constexpr ombrix::json::MemberOrder memberOrder = ombrix::json::MemberOrder::declared;

  void null() { add("null"); }
  void boolean(bool value) { add(value ? "true" : "false"); }
  void integer(std::int64_t value) {
    // The refusal comes before `add`, so a refused 13 leaves no event. The sink gives only the
    // reason; the path in the final message is added outside it.
    if (value == 13) ombrix::json::rejectValue("unlucky");
    add("int " + std::to_string(value));
  }
  // A separate unsigned overload keeps values above the signed 64-bit maximum whole.
  void integer(std::uint64_t value) { add("uint " + std::to_string(value)); }
  // `std::to_string` writes six decimals, so 1.5 is noted as "double 1.500000".
  void number(double value) { add("double " + std::to_string(value)); }
  void number(float value) { add("float " + std::to_string(value)); }
  void text(std::string_view value) { add("text " + std::string(value)); }
  void date(ombrix::Date) { add("date"); }
  void data(const ombrix::Data& value) { add("data of " + std::to_string(value.size())); }
  void uuid(const boost::uuids::uuid&) { add("uuid"); }
  void json(std::string_view text) { add("json " + std::string(text)); }
  template <class Record>
  void beginRecord() {
    add("{");
  }
  // Key and position belong to the member's type, so only `first` arrives at run time. A second
  // member gives ", member price at 1".
  template <class Member>
  void member(bool first) {
    add(std::string(first ? "" : ", ") + "member " + std::string(Member::key) + " at " +
        std::to_string(Member::position));
  }
  template <class Record>
  void endRecord(bool empty) {
    add(empty ? "} empty" : "}");
  }
  void beginArray(std::size_t size) { add("[ of " + std::to_string(size)); }
  void element(std::size_t index) { add("element " + std::to_string(index)); }
  void endArray(bool empty) { add(empty ? "] empty" : "]"); }
  void beginObject(std::size_t size) { add("( of " + std::to_string(size)); }
  void key(std::string_view key, bool first) {
    add(std::string(first ? "" : ", ") + "key " + std::string(key));
  }
  void endObject(bool empty) { add(empty ? ") empty" : ")"); }

  std::vector<std::string> events;

 private:
  void add(std::string event) { events.push_back(std::move(event)); }
};
// Stops the build here, rather than deep inside `traverse`, when the sink no longer meets the
// concept.
static_assert(ombrix::json::ValueSink<EventLog>);

// Each call starts with an empty log. If the walk throws, the events are lost with it, so the
// failure test keeps its own log.
std::vector<std::string> eventsOf(const auto& value) {
  EventLog log;
  ombrix::json::traverse(log, value);
  return log.events;
}

TEST(Traverse, HandsASinkEveryValueInTheOrderOfTheText) {
  Shop::Basket basket;
  basket.items = {{"pen", 1.5}};
  basket.labels = {{"k", "v"}};
  EXPECT_THAT(eventsOf(basket),
              ::testing::ElementsAre("{", "member items at 0", "[ of 1", "element 0", "{",
                                     "member name at 0", "text pen", ", member price at 1",
                                     "double 1.500000", "}", "]", ", member labels at 1", "( of 1",
                                     "key k", "text v", ")", "}"));
  // Absent optionals are left out of records and null elsewhere; own encodings arrive as text.
  EXPECT_THAT(
      eventsOf(std::vector<std::optional<Shop::Point>>{std::nullopt, Shop::Point{1, 2}}),
      ::testing::ElementsAre("[ of 2", "element 0", "null", "element 1", "json [1,2]", "]"));
  EXPECT_THAT(eventsOf(Shop::Nothing{}), ::testing::ElementsAre("{", "} empty"));
  // 2^63 is one more than a signed 64-bit integer holds, so it has to arrive through the unsigned
  // overload.
  EXPECT_THAT(eventsOf(std::uint64_t{1} << 63), ::testing::ElementsAre("uint 9223372036854775808"));
}

// The walk checks for every sink what the encoder checks, and names the coding path of a
// value a sink refuses.
TEST(Traverse, FailsAtTheCodingPathLikeTheEncoder) {
  EventLog log;
  try {
    ombrix::json::traverse(log, std::map<std::string, std::vector<std::int64_t>>{{"a", {1, 13}}});
    ADD_FAILURE() << "walked";
  } catch (const ombrix::json::EncoderError& error) {
    EXPECT_STREQ(error.what(), "JSON encoding failed at a[1]: unlucky");
  }
  // 0xC3 opens a two-byte UTF-8 sequence that never continues, so the second string is invalid
  // from its byte 0.
  for (const auto& bad : {std::vector<std::string>{"ok", "\xC3"}}) {
    std::string encoderMessage;
    try {
      (void)ombrix::json::encode(bad);
    } catch (const ombrix::json::EncoderError& error) {
      encoderMessage = error.what();
    }
    EXPECT_EQ(encoderMessage, "JSON encoding failed at [1]: text is not valid UTF-8 (byte 0)");
    try {
      ombrix::json::traverse(log, bad);
      ADD_FAILURE() << "walked";
    } catch (const ombrix::json::EncoderError& error) {
      EXPECT_EQ(error.what(), encoderMessage);
    }
  }
  // The sink accepts any double and counts no depth, so this failure and the next come from the
  // walk itself.
  EXPECT_THROW(ombrix::json::traverse(log, std::vector<double>{1, NAN}),
               ombrix::json::EncoderError);
  EXPECT_THROW(ombrix::json::traverse(log, Shop::DeepChain(300).root), ombrix::json::EncoderError);
}

}  // namespace
