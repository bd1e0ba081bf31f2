#pragma once
// Described records of every shape the JSON encoder knows, generated from fuzz input, for the
// JSON fuzz targets: nested records, optionals, sequences and maps of them, text that is
// sometimes not UTF-8 (and often holds the characters that JSON and coding paths escape),
// numbers that are sometimes not finite.
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe.hpp>

#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"

namespace FuzzRecords {

struct Leaf {
  std::int64_t count = 0;
  double ratio = 0;
  std::string label;
  std::optional<bool> flag;
  friend bool operator==(const Leaf&, const Leaf&) = default;
};
BOOST_DESCRIBE_STRUCT(Leaf, (), (count, ratio, label, flag))

// The members that the decoder reads straight from the text, with no document tree.
struct FlatNode {
  std::string id;
  std::optional<ombrix::Date> updatedAt;
  std::optional<std::int64_t> size;
  std::uint64_t big = 0;
  std::vector<Leaf> leaves;
  std::map<std::string, std::optional<double>> weights;
  std::optional<Leaf> extra;
  std::vector<std::map<std::string, std::vector<std::string>>> nested;
  std::optional<std::vector<std::optional<std::string>>> texts;
  friend bool operator==(const FlatNode&, const FlatNode&) = default;
};
BOOST_DESCRIBE_STRUCT(FlatNode, (),
                      (id, updatedAt, size, big, leaves, weights, extra, nested, texts))

// A storable record (asDictionary takes it) that nests itself; Data and the nesting leave it to
// the decoder's document tree.
struct Node : FlatNode {
  ombrix::Data blob;
  std::vector<Node> children;
  friend bool operator==(const Node&, const Node&) = default;
};
BOOST_DESCRIBE_STRUCT(Node, (FlatNode), (blob, children))

inline std::size_t hashValue(const Node& node) { return std::hash<std::string>{}(node.id); }

inline void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "JSON fuzz check failed: %s\n", what);
    std::abort();
  }
}

// Reads the fuzz input front to back; an exhausted input reads as zeros, so that every
// generated collection ends.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }

  std::uint64_t bits(int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | byte();
    return value;
  }

  // Up to 31 pieces; raw bytes (often not UTF-8) when the length byte's top bit is set,
  // otherwise pieces of valid text chosen to exercise escaping and quoting.
  std::string text() {
    static constexpr std::string_view pieces[] = {"a",
                                                  "b",
                                                  "Z",
                                                  "0",
                                                  ".",
                                                  "[",
                                                  "]",
                                                  "\"",
                                                  "\\",
                                                  "/",
                                                  " ",
                                                  "\n",
                                                  "\x01",
                                                  "\x7F",
                                                  "\xC3\xA9",
                                                  "\xE2\x82\xAC",
                                                  "\xF0\x9F\x98\x80",
                                                  "\xE2\x80\xA8",
                                                  "k",
                                                  "id"};
    const std::uint8_t head = byte();
    const std::size_t length = head & 0x1F;
    std::string result;
    for (std::size_t i = 0; i < length; ++i) {
      const std::uint8_t b = byte();
      if (head & 0x80) {
        result += static_cast<char>(b);
      } else {
        result += pieces[b % std::size(pieces)];
      }
    }
    return result;
  }

  double number() {
    switch (byte() % 5) {
      case 0: return std::bit_cast<double>(bits(8));  // any double, NaN and infinities included
      case 1: return static_cast<double>(static_cast<std::int8_t>(byte()));
      case 2: return static_cast<double>(static_cast<std::int32_t>(bits(4))) / 1000.0;
      case 3: return static_cast<double>(bits(8)) * 1e-300;
      default: return std::bit_cast<double>(bits(8) & 0x7FEF'FFFF'FFFF'FFFFULL);  // finite
    }
  }

  std::size_t count() { return byte() % 4; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// Nodes nest two JSON levels each (the node, its children array) and hold at most three more:
// 100 levels stay well within the encoder's and the parser's depth limits.
inline constexpr int maxNodeDepth = 100;

inline Leaf makeLeaf(FuzzInput& in) {
  Leaf leaf;
  leaf.count = static_cast<std::int64_t>(in.bits(in.byte() % 9));
  leaf.ratio = in.number();
  leaf.label = in.text();
  if (const std::uint8_t flag = in.byte() % 3; flag != 0) leaf.flag = flag == 1;
  return leaf;
}

inline Node makeNode(FuzzInput& in, int depth = 0) {
  Node node;
  const std::uint8_t shape = in.byte();
  node.id = in.text();
  if (shape & 0x01) {
    node.updatedAt = ombrix::Date(std::chrono::duration_cast<ombrix::Date::duration>(
        std::chrono::microseconds(static_cast<std::int64_t>(in.bits(6)) - (1LL << 46))));
  }
  if (shape & 0x02) node.size = static_cast<std::int64_t>(in.bits(8));
  node.big = in.bits(in.byte() % 9);
  for (std::size_t n = in.count(); n > 0; --n) node.leaves.push_back(makeLeaf(in));
  for (std::size_t n = in.count(); n > 0; --n) {
    std::string key = in.text();
    node.weights[std::move(key)] = in.byte() & 1 ? std::optional(in.number()) : std::nullopt;
  }
  if (shape & 0x04) node.extra = makeLeaf(in);
  if (shape & 0x08) {
    for (std::size_t n = in.count(); n > 0; --n) {
      auto& map = node.nested.emplace_back();
      for (std::size_t m = in.count(); m > 0; --m) {
        auto& texts = map[in.text()];
        for (std::size_t k = in.count(); k > 0; --k) texts.push_back(in.text());
      }
    }
  }
  if (shape & 0x10) {
    node.texts.emplace();
    for (std::size_t n = in.count(); n > 0; --n) {
      node.texts->push_back(in.byte() & 1 ? std::optional(in.text()) : std::nullopt);
    }
  }
  if (shape & 0x20) node.blob = ombrix::Data(in.text());
  if (depth < maxNodeDepth) {
    for (std::size_t n = in.count(); n > 0; --n) node.children.push_back(makeNode(in, depth + 1));
  }
  return node;
}

}  // namespace FuzzRecords
