// The JSON example (docs/json.md): a record encoded, read back, turned into a Boost.JSON value, and
// the error of a value that JSON cannot hold.
#include <iostream>
#include <limits>
#include <string>

#include <boost/json/value.hpp>

#include "ombrix/json/json.hpp"
#include "snippets/sample_feed.hpp"

int main() {
  HostApp::FeedDTO feed = Snippets::sampleFeed();
  // [json]
  std::string text = ombrix::json::encode(feed, {.prettyPrinted = true, .sortedKeys = true});
  auto back = ombrix::json::decode<HostApp::FeedDTO>(text);  // DecoderError, ParseError
  boost::json::value value = ombrix::json::toValue(feed);    // what parsing the text gives
  feed.items[0].price = std::numeric_limits<double>::quiet_NaN();
  try {
    (void)ombrix::json::encode(feed);
  } catch (const ombrix::json::EncoderError& error) {
    std::cout << error.what() << "\n";  // JSON encoding failed at items[0].price: number is ...
  }
  // [json]
  return back.title == "Today" && value.at("items").at(0).at("price") == 25 ? 0 : 1;
}
