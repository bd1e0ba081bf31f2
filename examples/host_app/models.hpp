#pragma once
// The example host's records, each described once.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>

#include "ombrix/ombrix.hpp"

namespace HostApp {

struct Image {
  std::string url;
  std::optional<std::int64_t> width;
};
// The empty parentheses mean no base classes. A member left out of the list is invisible to code
// that uses the description.
BOOST_DESCRIBE_STRUCT(Image, (), (url, width))

struct FeedItem {
  std::string name;
  std::optional<std::string> subtitle;
  std::vector<Image> images;
  double price = 0;
};
BOOST_DESCRIBE_STRUCT(FeedItem, (), (name, subtitle, images, price))

// A decoded backend response.
struct FeedDTO {
  std::string id, widgetType, actionKey, title;
  std::optional<ombrix::Date> updatedAt;
  std::vector<FeedItem> items;
  std::set<std::string> tags;
  std::map<std::string, std::optional<std::string>> meta;
};
BOOST_DESCRIBE_STRUCT(FeedDTO, (), (id, widgetType, actionKey, title, updatedAt, items, tags, meta))
static_assert(ombrix::DTO<FeedDTO>);

// A record kept in the local database, described once: its coding keys are its column names,
// the snake case of its member names (display_name, ...); its column types follow from its
// members, and its primary key is its `id`.
struct UserProfile {
  std::int64_t id = 0;
  std::string displayName;
  std::optional<ombrix::Date> updatedAt;
  ombrix::Date createdAt;
  using CodingKeys = ombrix::DescribedKeys<UserProfile, ombrix::SnakeCase>;
  friend bool operator==(const UserProfile&, const UserProfile&) = default;
};
BOOST_DESCRIBE_STRUCT(UserProfile, (), (id, displayName, updatedAt, createdAt))
inline std::size_t hashValue(const UserProfile& profile) {
  return ombrix::DescribedHash{}(profile);
}
static_assert(ombrix::KeyedDatabaseStorable<UserProfile>);

}  // namespace HostApp
