#include "ombrix/hostkit/log/redaction.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

#include "ombrix/detail/utf8.hpp"
#include "ombrix/json/json_text.hpp"
#include "ombrix/json/parse.hpp"

namespace ombrix::hostkit {
namespace {

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower;
}

// The four hex digits of a \u escape at `at`, if they are there.
std::optional<std::uint32_t> hexQuad(std::string_view text, std::size_t at) {
  if (text.size() < at + 4) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + 4, value, 16);
  if (ec != std::errc() || end != text.data() + at + 4) return std::nullopt;
  return value;
}

// The text with every JSON escape replaced by what it stands for, read from left to right as a
// parser reads a string (a pair of \u escapes of surrogates as one character; a backslash that
// starts no escape stays). Every member name of a JSON text is, so read, a part of it.
std::string unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] != '\\' || next == '\0') {
      out += text[i];
      continue;
    }
    constexpr std::string_view simple = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
    if (const std::size_t at = simple.find(next); at != std::string_view::npos) {
      out += meaning[at];
      ++i;
    } else if (const auto unit = next == 'u' ? hexQuad(text, i + 2) : std::nullopt) {
      std::uint32_t codePoint = *unit;
      i += 5;
      const auto low = text.substr(i + 1, 2) == "\\u" ? hexQuad(text, i + 3) : std::nullopt;
      if (codePoint >= 0xD800 && codePoint < 0xDC00 && low && *low >= 0xDC00 && *low < 0xE000) {
        codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (*low - 0xDC00);
        i += 6;
      }
      ombrix::detail::appendUTF8(out, codePoint);
    } else {
      out += text[i];
    }
  }
  return out;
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
    if (!name.empty()) names_.push_back(lowerCase(name));
  }
}

std::string Redaction::apply(std::string_view json) const {
  if (names_.empty()) return std::string(json);
  // A name may be spelled with escapes ("p\u0061ssword"): it is looked for in the text as written
  // and as read. Where it is in neither, no member can bear it.
  const std::string lower = lowerCase(json);
  const std::string lowerRead =
      json.find('\\') == std::string_view::npos ? std::string() : lowerCase(unescaped(json));
  const bool nameOccurs = std::any_of(names_.begin(), names_.end(), [&](const std::string& name) {
    return lower.find(name) != std::string::npos || lowerRead.find(name) != std::string::npos;
  });
  if (!nameOccurs) return std::string(json);

  boost::json::value parsed;
  try {
    parsed = json::parse(json);
  } catch (const json::ParseError&) {  // cannot be searched member by member: withheld whole
    return "[REDACTED: not JSON, " + std::to_string(json.size()) + " bytes]";
  }
  if (!redactMembers(parsed, names_)) return std::string(json);
  std::string written;
  written.reserve(json.size());
  json::appendValueText(written, parsed, {.prettyPrinted = true});
  return written;
}

}  // namespace ombrix::hostkit
