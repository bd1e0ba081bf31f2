#include "platform/defaults_file.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "ombrix/detail/utf8.hpp"
#include "ombrix/platform/user_defaults_error.hpp"
#include "number_text.hpp"

namespace ombrix::detail {

namespace {

namespace bj = boost::json;

constexpr std::string_view formatName = "ombrix.defaults";

// The type tag of each PropertyListValue alternative, in the Variant's order.
constexpr std::array<std::string_view, 8> typeTags = {"bool", "integer", "real", "string",
                                                       "date", "data",    "array", "dictionary"};
static_assert(std::variant_size_v<PropertyListValue::Variant> == typeTags.size());

// The file keeps a Date as nanoseconds since 1970: the clock's own ticks, so nothing rounds.
static_assert(std::is_same_v<Date::duration, std::chrono::nanoseconds>,
              "the defaults file format assumes a system_clock with nanosecond ticks");

// A top-level value at depth 3 ({"values":{"k":{tag:...}}}), each array or dictionary two more.
constexpr std::size_t maxJSONDepth = 3 + 2 * PropertyListValue::maxNestingDepth;

// A JSON pointer (RFC 6901) to the value being looked at, for messages.
class JSONPointer {
 public:
  // Appends a reference token for its lifetime.
  class Segment {
   public:
    Segment(JSONPointer& pointer, std::string_view token) : pointer_(pointer), size_(pointer.text_.size()) {
      pointer_.text_ += '/';
      for (const char c : token) {
        if (c == '~') {
          pointer_.text_ += "~0";
        } else if (c == '/') {
          pointer_.text_ += "~1";
        } else {
          pointer_.text_ += c;
        }
      }
    }
    Segment(JSONPointer& pointer, std::size_t index) : Segment(pointer, std::to_string(index)) {}
    ~Segment() { pointer_.text_.resize(size_); }
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

   private:
    JSONPointer& pointer_;
    std::size_t size_;
  };

  // " at <pointer>", or nothing at the root.
  [[nodiscard]] std::string where() const { return text_.empty() ? std::string() : " at " + text_; }

 private:
  std::string text_;
};

bool isValidUTF8(std::string_view text) noexcept {
  return detail::firstInvalidUTF8(text) == std::string_view::npos;
}

// The first storage rule `value` breaks, or "".
std::string storageProblem(const PropertyListValue& value, std::size_t depth, JSONPointer& pointer) {
  if (const auto* text = value.get<std::string>(); text && !isValidUTF8(*text)) {
    return "the text" + pointer.where() + " is not valid UTF-8";
  }
  const auto* array = value.get<PropertyListArray>();
  const auto* dictionary = value.get<PropertyListDictionary>();
  if (!array && !dictionary) return {};
  if (depth == PropertyListValue::maxNestingDepth) {
    return "arrays and dictionaries nest deeper than " +
           std::to_string(PropertyListValue::maxNestingDepth) + " levels";
  }
  if (array) {
    for (std::size_t i = 0; i < array->size(); ++i) {
      const JSONPointer::Segment segment(pointer, i);
      if (auto problem = storageProblem((*array)[i], depth + 1, pointer); !problem.empty()) {
        return problem;
      }
    }
    return {};
  }
  for (const auto& [key, element] : *dictionary) {
    if (!isValidUTF8(key)) return "a dictionary key" + pointer.where() + " is not valid UTF-8";
    const JSONPointer::Segment segment(pointer, key);
    if (auto problem = storageProblem(element, depth + 1, pointer); !problem.empty()) {
      return problem;
    }
  }
  return {};
}

std::string hexText(const Data& data) {
  constexpr std::string_view digits = "0123456789abcdef";
  std::string text;
  text.reserve(data.size() * 2);
  for (const std::uint8_t byte : data.bytes()) {
    text += digits[byte >> 4];
    text += digits[byte & 0xF];
  }
  return text;
}

bj::value tagged(std::size_t alternative, bj::value content) {
  bj::object object;
  object.emplace(typeTags[alternative], std::move(content));
  return object;
}

bj::value encodeValue(const PropertyListValue& value) {
  const std::size_t alternative = value.variant().index();
  return std::visit(
      [&](const auto& held) -> bj::value {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, bool> || std::is_same_v<Held, std::int64_t>) {
          return tagged(alternative, held);
        } else if constexpr (std::is_same_v<Held, double>) {
          return tagged(alternative, bj::string(shortestText(held)));
        } else if constexpr (std::is_same_v<Held, std::string>) {
          return tagged(alternative, bj::string(held));
        } else if constexpr (std::is_same_v<Held, Date>) {
          return tagged(alternative, std::int64_t{held.time_since_epoch().count()});
        } else if constexpr (std::is_same_v<Held, Data>) {
          return tagged(alternative, bj::string(hexText(held)));
        } else if constexpr (std::is_same_v<Held, PropertyListArray>) {
          bj::array array;
          array.reserve(held.size());
          for (const auto& element : held) array.push_back(encodeValue(element));
          return tagged(alternative, std::move(array));
        } else {
          bj::object dictionary;
          for (const auto& [key, element] : held) dictionary.emplace(key, encodeValue(element));
          return tagged(alternative, std::move(dictionary));
        }
      },
      value.variant());
}

int hexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Data> dataFromHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hexDigit(text[i]);
    const int low = hexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return Data(std::move(bytes));
}

class Decoder {
 public:
  explicit Decoder(std::string_view fileName) : fileName_(fileName) {}

  DefaultsValues decode(std::string_view text) {
    bj::parse_options options;
    options.max_depth = maxJSONDepth;
    bj::error_code error;
    const bj::value document = bj::parse(bj::string_view(text.data(), text.size()), error, {}, options);
    if (error == bj::error::too_deep) {
      fail("arrays and dictionaries nest deeper than " +
           std::to_string(PropertyListValue::maxNestingDepth) + " levels");
    }
    if (error) fail("it is not JSON (" + error.message() + ")");
    const bj::object* top = document.if_object();
    if (!top) fail("its top level is not a JSON object");

    const bj::value* format = top->if_contains("format");
    if (!format || !format->is_string() || std::string_view(format->get_string()) != formatName) {
      fail("it has no \"format\": \"ombrix.defaults\" member");
    }
    const bj::value* version = top->if_contains("version");
    if (!version || !version->is_int64()) fail("its \"version\" is not an integer");
    if (version->get_int64() != defaultsFileVersion) {
      throw UserDefaultsError(UserDefaultsErrc::unsupportedVersion,
                              "UserDefaults: " + fileName_ + " has format version " +
                                  std::to_string(version->get_int64()) +
                                  "; this library reads version " +
                                  std::to_string(defaultsFileVersion));
    }
    for (const auto& member : *top) {
      const std::string_view key = member.key();
      if (key != "format" && key != "version" && key != "values") {
        fail("it has the unknown member \"" + std::string(key) + "\"");
      }
    }
    const bj::value* values = top->if_contains("values");
    if (!values || !values->is_object()) fail("its \"values\" member is missing or not an object");

    const JSONPointer::Segment segment(pointer_, "values");
    DefaultsValues decoded;
    for (const auto& member : values->get_object()) {
      const JSONPointer::Segment keySegment(pointer_, member.key());
      decoded.emplace(std::string(member.key()), decodeValue(member.value()));
    }
    return decoded;
  }

 private:
  [[noreturn]] void fail(const std::string& reason) const {
    throw UserDefaultsError(UserDefaultsErrc::corruptFile,
                            "UserDefaults: " + fileName_ + " is not a defaults file: " + reason);
  }
  [[noreturn]] void failHere(std::string_view problem) const {
    fail("the value" + pointer_.where() + " " + std::string(problem));
  }

  PropertyListValue decodeValue(const bj::value& value) {
    const bj::object* object = value.if_object();
    if (!object || object->size() != 1) failHere("is not an object with one type tag");
    const auto& [tag, content] = *object->begin();
    const auto* found = std::find(typeTags.begin(), typeTags.end(), std::string_view(tag));
    if (found == typeTags.end()) failHere("has the unknown type tag \"" + std::string(tag) + "\"");
    const JSONPointer::Segment segment(pointer_, tag);
    switch (found - typeTags.begin()) {
      case 0:
        if (const bool* flag = content.if_bool()) return *flag;
        failHere("is not true or false");
      case 1:
        if (const std::int64_t* integer = content.if_int64()) return *integer;
        failHere("is not a signed 64-bit integer");
      case 2:
        if (const bj::string* text = content.if_string()) {
          if (const auto real = wholeNumber<double>(*text)) return *real;
        }
        failHere("is not the text of a number");
      case 3:
        if (const bj::string* text = content.if_string()) return std::string(*text);
        failHere("is not text");
      case 4:
        if (const std::int64_t* ticks = content.if_int64()) return Date{Date::duration{*ticks}};
        failHere("is not a signed 64-bit integer");
      case 5:
        if (const bj::string* text = content.if_string()) {
          if (auto data = dataFromHex(*text)) return std::move(*data);
        }
        failHere("is not hex text");
      case 6:
        if (const bj::array* elements = content.if_array()) {
          PropertyListArray array;
          array.reserve(elements->size());
          for (std::size_t i = 0; i < elements->size(); ++i) {
            const JSONPointer::Segment index(pointer_, i);
            array.push_back(decodeValue((*elements)[i]));
          }
          return array;
        }
        failHere("is not an array");
      default:
        if (const bj::object* members = content.if_object()) {
          PropertyListDictionary dictionary;
          for (const auto& member : *members) {
            const JSONPointer::Segment key(pointer_, member.key());
            dictionary.emplace(std::string(member.key()), decodeValue(member.value()));
          }
          return dictionary;
        }
        failHere("is not an object");
    }
  }

  std::string fileName_;
  JSONPointer pointer_;
};

}  // namespace

void requireStorable(std::string_view key, const PropertyListValue& value) {
  if (!isValidUTF8(key)) {
    throw UserDefaultsError(UserDefaultsErrc::valueNotStorable,
                            "UserDefaults: cannot store a value under a key that is not valid UTF-8");
  }
  JSONPointer pointer;
  if (const auto problem = storageProblem(value, 0, pointer); !problem.empty()) {
    throw UserDefaultsError(UserDefaultsErrc::valueNotStorable,
                            "UserDefaults: cannot store the value under key \"" + std::string(key) +
                                "\": " + problem);
  }
}

std::string encodeDefaultsFile(const DefaultsValues& values) {
  std::vector<const DefaultsValues::value_type*> sorted;
  sorted.reserve(values.size());
  for (const auto& entry : values) sorted.push_back(&entry);
  std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });

  bj::object encodedValues;
  encodedValues.reserve(sorted.size());
  for (const auto* entry : sorted) encodedValues.emplace(entry->first, encodeValue(entry->second));
  bj::object document;
  document.emplace("format", formatName);
  document.emplace("version", defaultsFileVersion);
  document.emplace("values", std::move(encodedValues));
  std::string text = bj::serialize(document);
  text += '\n';
  return text;
}

DefaultsValues decodeDefaultsFile(std::string_view text, std::string_view fileName) {
  return Decoder(fileName).decode(text);
}

}  // namespace ombrix::detail
