/*
 * Supplies the values that tests turn into JSON and read back. Point codes itself through two
 * hidden friends, while the other records expose their members through Boost.Describe lists.
 * sampleEverything fills one large record with awkward values, and DeepChain builds nesting of a
 * chosen depth and takes it apart again.
 */
#pragma once
// Records with every kind of member the encoder, the dictionary builder and the decoder know.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>
#include <boost/json/value.hpp>
#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid.hpp>

#include "ombrix/json/decode.hpp"
#include "ombrix/json/encoder.hpp"
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"

namespace Shop {

// Encodes and decodes itself as a two-element array.
struct Point {
  std::int64_t x = 0;
  std::int64_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;

  // x goes first and y second, the order in which decodeJSON reads them back, so {3, -4} becomes
  // [3,-4].
  friend void encodeJSON(ombrix::json::Encoder& encoder, const Point& point) {
    encoder.encodeArray([&](ombrix::json::ArrayEncoder& array) {
      array.encode(point.x);
      array.encode(point.y);
    });
  }
  // Point is the template argument of the tag, which is what lets argument-dependent lookup find
  // this hidden friend. An array with fewer than two elements makes at() throw std::out_of_range,
  // and elements after the second are ignored.
  friend Point decodeJSON(ombrix::json::DecodeTag<Point>, const boost::json::value& json) {
    const auto coordinates = ombrix::json::decode<std::vector<std::int64_t>>(json);
    return {coordinates.at(0), coordinates.at(1)};
  }
};

struct Tag {
  std::string name;
  std::optional<std::string> color;
  friend bool operator==(const Tag&, const Tag&) = default;
};
BOOST_DESCRIBE_STRUCT(Tag, (), (name, color))

struct Everything {
  std::int64_t count = 0;
  std::uint64_t big = 0;
  int small = 0;
  double price = 0;
  float ratio = 0;
  bool flag = false;
  std::string title;
  ombrix::Date createdAt;
  ombrix::Data payload;
  boost::uuids::uuid uuid{};
  std::optional<std::int64_t> present;
  std::optional<std::int64_t> absent;
  std::vector<std::int64_t> numbers;
  std::set<std::string> labels;
  std::map<std::string, double> rates;
  std::unordered_map<std::string, std::int64_t> counts;
  Tag tag;
  std::vector<Tag> tags;
  std::vector<std::optional<std::int64_t>> holes;
  Point point;
  friend bool operator==(const Everything&, const Everything&) = default;
};
// A new member has to be added to this list as well: the defaulted comparison picks it up by
// itself, but Boost.Describe reports just what is named here.
BOOST_DESCRIBE_STRUCT(Everything, (),
                      (count, big, small, price, ratio, flag, title, createdAt, payload, uuid,
                       present, absent, numbers, labels, rates, counts, tag, tags, holes, point))

inline Everything sampleEverything() {
  using namespace std::chrono_literals;
  Everything value;
  value.count = -42;
  // The largest 64-bit unsigned value, which does not fit in an std::int64_t.
  value.big = 18446744073709551615ULL;
  value.small = 7;
  value.price = 19.99;
  value.ratio = 0.1F;
  value.flag = true;
  value.title = "Caf\xC3\xA9 \"Nord\"/1\n";
  value.createdAt = ombrix::Date{} + ombrix::referenceDateSinceUnixEpoch + 1500ms;
  value.payload = ombrix::Data("foobar");
  value.uuid = boost::uuids::string_generator()("6f9619ff-8b86-d011-b42d-00c04fc964ff");
  // Zero is a value, so this member must stay distinct from absent, which is left empty.
  value.present = 0;
  value.numbers = {1, -2, 3};
  value.labels = {"b", "a"};
  value.rates = {{"usd", 1.0}, {"eur", 0.92}};
  // A single entry, so the iteration order of the unordered map cannot change the text.
  value.counts = {{"seen", 3}};
  value.tag = {"sale", "red"};
  value.tags = {{"new", std::nullopt}, {"hot", "orange"}};
  value.holes = {1, std::nullopt, 3};
  value.point = {3, -4};
  return value;
}

// The same members in two declaration orders.
struct ForwardOrder {
  std::string alpha;
  std::int64_t beta = 0;
  std::map<std::string, std::int64_t> gamma;
};
BOOST_DESCRIBE_STRUCT(ForwardOrder, (), (alpha, beta, gamma))

struct ReverseOrder {
  std::map<std::string, std::int64_t> gamma;
  std::int64_t beta = 0;
  std::string alpha;
};
BOOST_DESCRIBE_STRUCT(ReverseOrder, (), (gamma, beta, alpha))

// Coding keys that rename one member and leave another out.
struct Renamed {
  std::string displayName;
  std::int64_t createdAt = 0;
  std::string cache;  // not coded
  friend bool operator==(const Renamed&, const Renamed&) = default;

  enum class CodingKeys { displayName, createdAt };
  BOOST_DESCRIBE_NESTED_ENUM(CodingKeys, displayName, createdAt)
  friend constexpr std::string_view stringValue(CodingKeys key) {
    // displayName becomes "display_name", and createdAt falls through to its own enumerator name.
    return key == CodingKeys::displayName ? "display_name" : ombrix::enumeratorName(key);
  }
};
BOOST_DESCRIBE_STRUCT(Renamed, (), (displayName, createdAt, cache))

struct Priced {
  std::string name;
  double price = 0;
};
BOOST_DESCRIBE_STRUCT(Priced, (), (name, price))

struct Basket {
  std::vector<Priced> items;
  std::map<std::string, std::string> labels;
  std::optional<Priced> featured;
};
BOOST_DESCRIBE_STRUCT(Basket, (), (items, labels, featured))

struct Nothing {};
BOOST_DESCRIBE_STRUCT(Nothing, (), ())

// A tree, as deep as the test makes it.
struct Node {
  std::vector<Node> children;
};
BOOST_DESCRIBE_STRUCT(Node, (), (children))

// A chain of `depth` nodes, taken apart without recursion (destroying a deep one would
// overflow the stack itself).
struct DeepChain {
  // The root counts as the first node, so a depth of 3 adds two nodes, and depths 0 and 1 both
  // give the root alone.
  explicit DeepChain(std::size_t depth) {
    Node* node = &root;
    // The pointer stays valid because each children vector receives one element and never grows
    // again.
    for (std::size_t i = 1; i < depth; ++i) node = &node->children.emplace_back();
  }
  DeepChain(const DeepChain&) = delete;
  DeepChain& operator=(const DeepChain&) = delete;
  ~DeepChain() {
    // Emptying root first leaves its own destructor nothing to descend into.
    std::vector<Node> pending = std::move(root.children);
    while (!pending.empty()) {
      Node node = std::move(pending.back());
      pending.pop_back();
      // The children move to the flat list before their parent dies, so each node is destroyed
      // with an empty vector and the call depth stays constant.
      for (Node& child : node.children) pending.push_back(std::move(child));
    }
  }
  Node root;
};

// A node that may point at itself.
struct Link {
  std::string name;
  // A link whose next owns the link itself keeps its own count above zero, so next must be reset
  // to release it.
  std::shared_ptr<Link> next;
};
BOOST_DESCRIBE_STRUCT(Link, (), (name, next))

// Described members of every access.
class Guarded {
 public:
  Guarded() = default;
  Guarded(std::string open, std::string secret, std::int64_t shared)
      : open(std::move(open)), shared(shared), secret(std::move(secret)) {}
  friend bool operator==(const Guarded&, const Guarded&) = default;

  std::string open;

 protected:
  std::int64_t shared = 0;

 private:
  std::string secret;

  // Placed inside the class because the description needs access to the protected and private
  // members.
  BOOST_DESCRIBE_CLASS(Guarded, (), (open), (shared), (secret))
};

}  // namespace Shop
