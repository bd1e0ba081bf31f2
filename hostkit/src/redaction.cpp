/*
 * Replaces the values of chosen JSON members, at any depth and without regard to ASCII case. A
 * plain text search first decides whether parsing is worthwhile, and a document in which no member
 * matched comes back byte for byte. Only after a replacement is the text written anew,
 * pretty-printed; text that mentions a name but does not parse gives way to a notice with its
 * size.
 */
#include "ombrix/hostkit/redaction.hpp"

#include <algorithm>
#include <utility>

#include "json_text.hpp"
#include "ombrix/json/parse.hpp"

namespace ombrix::hostkit {
namespace {

// Only A to Z change, so the bytes of multi-byte UTF-8 characters pass through and no locale plays
// a part.
std::string lowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower;
}

// The walk keeps an explicit stack: the parser allows deep nesting, the call stack need not.
bool redactMembers(boost::json::value& root, const std::vector<std::string>& names) {
  bool replaced = false;
  std::vector<boost::json::value*> pending{&root};
  while (!pending.empty()) {
    boost::json::value* value = pending.back();
    pending.pop_back();
    if (auto* object = value->if_object()) {
      for (auto& member : *object) {
        if (std::find(names.begin(), names.end(), lowerCase(member.key())) != names.end()) {
          // The whole value goes, even an object or array, and is not pushed, so no pending
          // pointer leads into it.
          member.value() = Redaction::replacement;
          replaced = true;
        } else {
          pending.push_back(&member.value());
        }
      }
    } else if (auto* array = value->if_array()) {
      for (auto& element : *array) pending.push_back(&element);
    }
  }
  return replaced;
}

}  // namespace

Redaction::Redaction(std::vector<std::string> memberNames) {
  for (auto& name : memberNames) {
    // An empty name would be found in every text and force a parse each time.
    if (!name.empty()) names_.push_back(lowerCase(name));
  }
}

std::string Redaction::apply(std::string_view json) const {
  if (names_.empty()) return std::string(json);
  // A member name written with \u escapes hides from the plain search; such text is parsed.
  const std::string lower = lowerCase(json);
  const bool mayHide = lower.find("\\u") != std::string::npos;
  // This is a substring search: the name "pin" also hits "spinner", which costs a parse but
  // replaces nothing, since redactMembers compares whole keys.
  const bool nameOccurs = std::any_of(names_.begin(), names_.end(), [&](const std::string& name) {
    return lower.find(name) != std::string::npos;
  });
  if (!nameOccurs && !mayHide) return std::string(json);

  boost::json::value parsed;
  try {
    parsed = json::parse(json);
  } catch (const json::ParseError&) {
    if (!nameOccurs) return std::string(json);
    return "[REDACTED: not JSON, " + std::to_string(json.size()) + " bytes]";
  }
  if (!redactMembers(parsed, names_)) return std::string(json);
  std::string written;
  written.reserve(json.size());
  detail::appendPrettyJSON(written, parsed);
  return written;
}

}  // namespace ombrix::hostkit
