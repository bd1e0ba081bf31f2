// expect: ombrix: give two members of this record keys that stay different under the call's key
// strategy
#include "ombrix/ombrix.hpp"

namespace Feed {
struct Photo {
  static constexpr std::string_view caseName = "photo";
  std::string userID;
  std::string user_id;
};
BOOST_DESCRIBE_STRUCT(Photo, (), (userID, user_id))
struct Text {
  static constexpr std::string_view caseName = "text";
  std::string body;
};
BOOST_DESCRIBE_STRUCT(Text, (), (body))
}  // namespace Feed

auto text = ombrix::json::encode<ombrix::json::KeyStrategy::snakeCase>(
    std::variant<Feed::Photo, Feed::Text>{});
