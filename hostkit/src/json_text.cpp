/*
 * Writes a parsed Boost.JSON value as indented text, and single strings with JSON escapes.
 * appendPretty walks the value recursively, passing the depth down for the indentation, and sends
 * member names and string values through appendJSONString. Everything is appended to the caller's
 * string, so what it already holds stays.
 */
#include "json_text.hpp"

#include <array>
#include <charconv>
#include <cstddef>

#include "ombrix/json/number_text.hpp"

namespace ombrix::hostkit::detail {
namespace {

template <class Integer>
void appendInteger(std::string& out, Integer number) {
  // 24 characters are enough for any 64-bit integer, which needs at most 20 with its sign, so
  // to_chars cannot run out of room.
  std::array<char, 24> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), number);
  out.append(digits.data(), result.ptr);
}

// Parsed JSON holds only finite doubles (the parser refuses numbers beyond double).
void appendDouble(std::string& out, double number) {
  std::array<char, json::maxNumberTextLength> digits{};
  out.append(digits.data(), json::writeNumberText(number, digits.data()));
}

void appendNewline(std::string& out, std::size_t depth) {
  out += '\n';
  out.append(depth * 2, ' ');
}

// The opening bracket stays on the current line, children go one level deeper and the closing
// bracket returns to depth. {"a":[1]} becomes "{", then "a" : [ after two spaces, 1 after four,
// "]" after two and "}" at the margin. Empty containers return early and stay on one line.
void appendPretty(std::string& out, const boost::json::value& value, std::size_t depth) {
  switch (value.kind()) {
    case boost::json::kind::object: {
      const auto& object = value.get_object();
      if (object.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      bool first = true;
      for (const auto& member : object) {
        if (!first) out += ',';
        first = false;
        appendNewline(out, depth + 1);
        appendJSONString(out, member.key());
        out += " : ";
        appendPretty(out, member.value(), depth + 1);
      }
      appendNewline(out, depth);
      out += '}';
      return;
    }
    case boost::json::kind::array: {
      const auto& array = value.get_array();
      if (array.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      bool first = true;
      for (const auto& element : array) {
        if (!first) out += ',';
        first = false;
        appendNewline(out, depth + 1);
        appendPretty(out, element, depth + 1);
      }
      appendNewline(out, depth);
      out += ']';
      return;
    }
    case boost::json::kind::string: appendJSONString(out, value.get_string()); return;
    case boost::json::kind::int64: appendInteger(out, value.get_int64()); return;
    case boost::json::kind::uint64: appendInteger(out, value.get_uint64()); return;
    case boost::json::kind::double_: appendDouble(out, value.get_double()); return;
    case boost::json::kind::bool_: out += value.get_bool() ? "true" : "false"; return;
    case boost::json::kind::null: out += "null"; return;
  }
}

}  // namespace

void appendJSONString(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    // Compared as unsigned: where char is signed, bytes from 0x80 up would be negative, fall below
    // 0x20 and be escaped.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '/': out += "\\/"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += hex[byte >> 4];
          out += hex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void appendPrettyJSON(std::string& out, const boost::json::value& value) {
  appendPretty(out, value, 0);
}

}  // namespace ombrix::hostkit::detail
