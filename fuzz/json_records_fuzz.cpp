// The encoder on generated records (nested records, optionals, sequences and maps of them),
// with every combination of options:
//   - it fails exactly when the value holds a number that is not finite or text that is not
//     UTF-8 (a reference walk below says which), with an EncoderError whose message is UTF-8;
//   - otherwise its text is UTF-8 that Boost.JSON's parser accepts, the same value in every
//     layout, with the members of every object in ascending byte order when sorted;
//   - the decoder reads the text back into an equal record, which encodes to the same text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include "json_fuzz_values.hpp"
#include "ombrix/detail/utf8.hpp"
#include "ombrix/json/json.hpp"

namespace {

using FuzzRecords::check;
using FuzzRecords::Leaf;
using FuzzRecords::Node;

bool isUTF8(std::string_view text) {
  return ombrix::detail::firstInvalidUTF8(text) == std::string_view::npos;
}

// Whether JSON can hold every number and text of the value.
bool encodable(double number) { return std::isfinite(number); }
bool encodable(const std::string& text) { return isUTF8(text); }
bool encodable(const Leaf& leaf) { return encodable(leaf.ratio) && encodable(leaf.label); }
bool encodable(const Node& node) {
  bool ok = encodable(node.id);
  for (const Leaf& leaf : node.leaves) ok = ok && encodable(leaf);
  for (const auto& [key, weight] : node.weights) {
    ok = ok && encodable(key) && (!weight || encodable(*weight));
  }
  if (node.extra) ok = ok && encodable(*node.extra);
  for (const auto& map : node.nested) {
    for (const auto& [key, texts] : map) {
      ok = ok && encodable(key);
      for (const std::string& text : texts) ok = ok && encodable(text);
    }
  }
  if (node.texts) {
    for (const auto& text : *node.texts) ok = ok && (!text || encodable(*text));
  }
  for (const Node& child : node.children) ok = ok && encodable(child);
  return ok;
}

bool keysAscendEverywhere(const boost::json::value& json) {
  if (const auto* array = json.if_array()) {
    for (const auto& element : *array) {
      if (!keysAscendEverywhere(element)) return false;
    }
  } else if (const auto* object = json.if_object()) {
    std::string_view previous;
    bool first = true;
    for (const auto& member : *object) {
      if (!first && !(previous < member.key())) return false;
      first = false;
      previous = member.key();
      if (!keysAscendEverywhere(member.value())) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzRecords::FuzzInput in(data, size);
  const Node node = FuzzRecords::makeNode(in);
  const bool expectEncodable = encodable(node);
  std::optional<boost::json::value> compact;
  for (const bool pretty : {false, true}) {
    for (const bool sorted : {false, true}) {
      std::string text;
      try {
        text = ombrix::json::encode(node, {.prettyPrinted = pretty, .sortedKeys = sorted});
      } catch (const ombrix::json::EncoderError& error) {
        check(!expectEncodable, "a value JSON can hold was not encoded");
        check(isUTF8(error.what()) && isUTF8(error.codingPath()), "an error that is not UTF-8");
        continue;
      }
      check(expectEncodable, "a value JSON cannot hold was encoded");
      check(isUTF8(text), "the encoded text is not UTF-8");
      boost::json::error_code ec;
      boost::json::parse_options depth;
      depth.max_depth = ombrix::json::maxEncodingDepth;
      const boost::json::value parsed = boost::json::parse(text, ec, {}, depth);
      check(!ec, "Boost.JSON rejects the encoded text");
      if (!compact) compact = parsed;
      check(parsed == *compact, "the layouts hold different values");
      if (sorted) check(keysAscendEverywhere(parsed), "sorted keys out of order");
      if (pretty || sorted) continue;
      const Node decoded = ombrix::json::decode<Node>(text);
      check(ombrix::json::encode(decoded) == text, "the decoded record encodes otherwise");
    }
  }
  return 0;
}
