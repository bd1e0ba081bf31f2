// The example of JSON as other APIs send it (docs/json.md): camelCase keys and ISO 8601 dates read
// into a record of snake_case keys, a payload chosen by its `type` member, a member of any
// JSON, a map keyed by integers and strict decoding.
#include <cstdint>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <boost/describe/class.hpp>
#include <boost/json/value.hpp>

#include "ombrix/json/json.hpp"

namespace Feed {

struct Talk {
  static constexpr std::string_view caseName = "talk";  // the `type` that selects it
  std::string speaker;
};
BOOST_DESCRIBE_STRUCT(Talk, (), (speaker))
struct Concert {
  static constexpr std::string_view caseName = "concert";
  std::optional<std::string> band;
};
BOOST_DESCRIBE_STRUCT(Concert, (), (band))

struct Event {
  std::int64_t event_id = 0;
  ombrix::Date starts_at;
  std::variant<Talk, Concert> details;        // {"type": "talk", "speaker": ...}
  boost::json::value raw_venue;               // any JSON, kept as it came
  std::map<std::int32_t, std::string> seats;  // {"12": "Ada"}
};
BOOST_DESCRIBE_STRUCT(Event, (), (event_id, starts_at, details, raw_venue, seats))

}  // namespace Feed

int main() {
  const std::string text = R"({"eventId": 7, "startsAt": "2026-05-01T18:30:00+02:00",
    "details": {"speaker": "Ada", "type": "talk"}, "rawVenue": {"room": [1, "B"]},
    "seats": {"12": "Ada"}, "ticketUrl": "https://tickets.example/7"})";
  // [api shapes]
  using namespace ombrix::json;
  const DecodingOptions api{.keys = KeyStrategy::camelCase, .dates = DateStrategy::iso8601};
  auto event = decode<Feed::Event>(text, api);                     // unknown members are skipped
  std::string talk = std::get<Feed::Talk>(event.details).speaker;  // "Ada"
  std::string back = encode(event, {.dates = DateStrategy::iso8601});  // "type":"talk" first
  try {
    (void)decode<Feed::Event>(text, {api.keys, api.dates, /*strict=*/true});
  } catch (const DecoderError& error) {
    std::cout << error.what() << "\n";  // JSON decoding failed at ticketUrl: unknown key
  }
  // [api shapes]
  return talk == "Ada" &&
                 back.find(R"("details":{"type":"talk","speaker":"Ada"})") != std::string::npos
             ? 0
             : 1;
}
