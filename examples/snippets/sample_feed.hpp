#pragma once
// The response the snippets log and encode: one item, and the gaps a backend leaves (no update
// date, no subtitle, no images, no tags, no meta).
#include <optional>

#include "host_app/models.hpp"

namespace Snippets {

inline HostApp::FeedDTO sampleFeed() {
  HostApp::FeedDTO feed;
  feed.id = "feed-1";
  feed.widgetType = "list";
  feed.actionKey = "open";
  feed.title = "Today";
  feed.items.push_back({"Kettle", std::nullopt, {}, 25});
  return feed;
}

}  // namespace Snippets
