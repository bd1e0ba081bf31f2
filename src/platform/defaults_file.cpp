/*
 * Turns a map of defaults values into JSON text and back. Going out, encodeValue() wraps each
 * value, recursively, in an object with one member whose name is its type tag. Coming in, the text
 * is checked for UTF-8, then Boost.JSON's parser drives Decoder, which keeps one frame for each
 * open container and hands finished values to the enclosing frame until they land in the result
 * map. Both directions use the variant's index as the tag number. finish() must follow a complete
 * parse, since it alone turns the problems Decoder recorded into exceptions.
 */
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

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "ombrix/detail/hex.hpp"
#include "ombrix/detail/tokenizer_handler.hpp"
#include "ombrix/detail/utf8.hpp"
#include "ombrix/json/text_location.hpp"
#include "ombrix/platform/user_defaults_error.hpp"
#include "platform/message_text.hpp"
#include "platform/number_text.hpp"
#include "platform/user_defaults_rules.hpp"

namespace ombrix::detail {

namespace {

namespace bj = boost::json;

constexpr std::string_view formatName = "ombrix.defaults";

// The type tag of each PropertyListValue alternative, in the Variant's order.
constexpr std::array<std::string_view, 8> typeTags = {"bool", "integer", "real",  "string",
                                                      "date", "data",    "array", "dictionary"};
// The index of an alternative is also its tag number in wrongContent(), tagContent() and
// beginContainer(), where 6 is "array" and 7 is "dictionary". The assertion compares only the
// counts, so moving an alternative within the variant means changing all of those places by hand.
static_assert(std::variant_size_v<PropertyListValue::Variant> == typeTags.size());

// The file keeps a Date as nanoseconds since 1970: the clock's own ticks, so nothing rounds.
static_assert(std::is_same_v<Date::duration, std::chrono::nanoseconds>,
              "the defaults file format assumes a system_clock with nanosecond ticks");

// A top-level value at depth 3 ({"values":{"k":{tag:...}}}), each array or dictionary two more.
constexpr std::size_t maxJSONDepth = 3 + 2 * PropertyListValue::maxNestingDepth;

// Each byte must take exactly two digits, leading zero included, because dataFromHex() cuts the
// text into pairs and refuses an odd length. Empty data becomes empty text and reads back as empty
// data.
std::string hexText(const Data& data) {
  std::string text;
  text.reserve(data.size() * 2);
  for (const std::uint8_t byte : data.bytes()) appendHexByte(text, byte, HexCase::lower);
  return text;
}

// Alternative 1 holding 5 becomes {"integer":5}. The tag keeps apart types that look alike in
// JSON, such as a Date and an integer, which are both whole numbers.
bj::value tagged(std::size_t alternative, bj::value content) {
  bj::object object;
  object.emplace(typeTags[alternative], std::move(content));
  return object;
}

// Every nested value gets a wrapper of its own: an array holding true becomes
// {"array":[{"bool":true}]}. Depth is not checked here, so the caller must keep to
// PropertyListValue::maxNestingDepth for the text to be readable again.
bj::value encodeValue(const PropertyListValue& value) {
  const std::size_t alternative = value.variant().index();
  return std::visit(
      [&](const auto& held) -> bj::value {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, bool> || std::is_same_v<Held, std::int64_t>) {
          return tagged(alternative, held);
        } else if constexpr (std::is_same_v<Held, double>) {
          // A real is stored as text because a JSON number has no form for infinity or NaN. The
          // decoder matches this and accepts only a string under this tag.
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

// The inverse of hexText(). An odd length or a character that is no hex digit gives nullopt, never
// partial data. For "0aff" the pairs give 0 << 4 | 10 = 10 and 15 << 4 | 15 = 255.
std::optional<Data> dataFromHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hexDigitValue(text[i]);
    const int low = hexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return Data(std::move(bytes));
}

// "line 3, column 14": where `offset` is, counting characters from 1.
std::string lineAndColumn(std::string_view text, std::size_t offset) {
  return json::lineAndColumn(json::locate(text, offset));
}

// A handler of Boost.JSON's event parser that builds the values while the file is read, with
// no JSON document in between, and notices keys given twice, which a document would merge.
//
// Problems are kept, not thrown, until the end: a file of a newer version must be reported as
// such whatever it holds, and its "version" may come after its "values". After the first
// problem inside "values" the rest of them is only read through.
class Decoder : public TokenizerHandler {
 public:
  // The name goes into messages as it stands, so it must already be escaped, as
  // decodeDefaultsFile() does.
  explicit Decoder(std::string fileName) : fileName_(std::move(fileName)) {}

  // The values, once the parser read the whole text without error.
  DefaultsValues finish() {
    // The order of the checks decides which problem is reported when there are several. Format and
    // version come before the other members, so a file of version 2 with an unknown member is an
    // unsupported version, not a corrupt file.
    if (!topIsObject_) fail("its top level is not a JSON object");
    if (!format_ || *format_ != formatName)
      fail("it has no \"format\": \"ombrix.defaults\" member");
    if (!version_) fail("its \"version\" is not an integer");
    if (*version_ != defaultsFileVersion) {
      throw UserDefaultsError(UserDefaultsErrc::unsupportedVersion,
                              "UserDefaults: " + fileName_ + " has format version " +
                                  std::to_string(*version_) + "; this library reads version " +
                                  std::to_string(defaultsFileVersion));
    }
    if (!repeatedMember_.empty())
      fail("it has the member " + quotedForMessage(repeatedMember_) + " twice");
    if (!unknownMember_.empty())
      fail("it has the unknown member " + quotedForMessage(unknownMember_));
    if (!valuesIsObject_) fail("its \"values\" member is missing or not an object");
    if (!valueProblem_.empty()) fail(valueProblem_);
    // Moves the map out, so the values can be fetched only once.
    return std::move(values_);
  }

  // The handlers return true even after a problem: returning false would stop the parser before it
  // reached a later "version".
  bool on_object_begin(bj::error_code&) {
    beginContainer(Kind::dictionary);
    return true;
  }
  bool on_object_end(std::size_t, bj::error_code&) {
    endContainer();
    return true;
  }
  bool on_array_begin(bj::error_code&) {
    beginContainer(Kind::array);
    return true;
  }
  bool on_array_end(std::size_t, bj::error_code&) {
    endContainer();
    return true;
  }
  // The parser may deliver one key or string in several pieces. They collect in text_; on_key()
  // and on_string() add the last piece, use the whole and clear it for the next.
  bool on_key_part(bj::string_view part, std::size_t, bj::error_code&) {
    text_.append(part.data(), part.size());
    return true;
  }
  bool on_key(bj::string_view part, std::size_t, bj::error_code&) {
    text_.append(part.data(), part.size());
    onKey();
    text_.clear();
    return true;
  }
  bool on_string_part(bj::string_view part, std::size_t, bj::error_code&) {
    text_.append(part.data(), part.size());
    return true;
  }
  bool on_string(bj::string_view part, std::size_t, bj::error_code&) {
    text_.append(part.data(), part.size());
    onScalar(Scalar{Scalar::text});
    text_.clear();
    return true;
  }
  bool on_int64(std::int64_t value, bj::string_view, bj::error_code&) {
    onScalar(Scalar{Scalar::int64, false, value});
    return true;
  }
  // Boost.JSON reports an integer here only when it does not fit a signed 64-bit one, such as
  // 9223372036854775808. As Scalar::other it matches no tag, so it is refused instead of wrapping
  // to a negative number.
  bool on_uint64(std::uint64_t, bj::string_view, bj::error_code&) {
    onScalar(Scalar{Scalar::other});
    return true;
  }
  // Numbers with a fraction or an exponent arrive here, so 1.0 is refused both under "integer" and
  // as the "version".
  bool on_double(double, bj::string_view, bj::error_code&) {
    onScalar(Scalar{Scalar::other});
    return true;
  }
  bool on_bool(bool value, bj::error_code&) {
    onScalar(Scalar{Scalar::boolean, value});
    return true;
  }
  bool on_null(bj::error_code&) {
    onScalar(Scalar{Scalar::other});
    return true;
  }

 private:
  // What an open JSON container is to the file: the top object, "values", a value's tagged
  // object, the content of an "array" or "dictionary" tag, or anything read through.
  enum class Kind { top, values, tagged, array, dictionary, skipped };
  enum class TopMember { format, version, values, unknown };

  // One struct serves all kinds of container. A nested array passes through two frames: the array
  // frame collects the elements, then hands them to `content` of the tagged frame around it, which
  // delivers the value when it closes in turn.
  struct Frame {
    explicit Frame(Kind kind) noexcept : kind(kind) {}
    Kind kind;
    std::string key;                           // values, dictionary: the member being read
    TopMember member = TopMember::unknown;     // top: the member being read
    std::size_t tag = typeTags.size();         // tagged: its tag
    std::size_t keys = 0;                      // tagged: how many keys it has
    std::size_t elements = 0;                  // array: elements begun
    std::optional<PropertyListValue> content;  // tagged: its decoded content
    PropertyListArray array;
    PropertyListDictionary dictionary;
  };

  struct Scalar {
    enum Kind { boolean, int64, text, other } kind;
    bool flag = false;
    std::int64_t integer = 0;
  };

  [[noreturn]] void fail(const std::string& reason) const {
    throw UserDefaultsError(UserDefaultsErrc::corruptFile,
                            "UserDefaults: " + fileName_ + " is not a defaults file: " + reason);
  }

  // The message itself is the flag, so valueProblem_ must never be set to an empty text.
  bool skipping() const noexcept { return !valueProblem_.empty(); }

  // Keeps only the first problem. Call it while pointer_ still leads to the value concerned,
  // before endValue() pops it.
  void problemHere(std::string_view problem) {
    if (!skipping()) valueProblem_ = "the value" + pointer_.where() + " " + std::string(problem);
  }

  // The message of a tag whose content has the wrong kind.
  static std::string_view wrongContent(std::size_t tag) noexcept {
    constexpr std::array<std::string_view, 8> messages = {"is not true or false",
                                                          "is not a signed 64-bit integer",
                                                          "is not the text of a number",
                                                          "is not text",
                                                          "is not a signed 64-bit integer",
                                                          "is not hex text",
                                                          "is not an array",
                                                          "is not an object"};
    // Valid for tags 0 to 7 only. Callers test skipping() first, because an unknown tag is stored
    // as 8.
    return messages[tag];
  }

  // Called as a value begins inside the innermost frame; false when it is read through.
  bool beginValue() {
    if (frames_.empty()) return true;
    Frame& parent = frames_.back();
    if (parent.kind == Kind::array) {
      // An element has no key event, so its index, counted from 0, is pushed here; for a member of
      // an object onKey() has already pushed the name. Either way endValue() pops one entry.
      if (!skipping()) pointer_.push(parent.elements);
      ++parent.elements;
    }
    return parent.kind != Kind::skipped;
  }

  // Called as a value inside the innermost frame ends.
  void endValue() {
    // Undoes the one push made for this value. Skipped frames push nothing, and after the first
    // problem pushes and pops both stop: pointer_ is stale from then on, and no later message
    // reads it.
    if (!frames_.empty() && frames_.back().kind != Kind::skipped && !skipping()) pointer_.pop();
  }

  // Works out from the enclosing frame what the new container means. Every path pushes exactly one
  // frame, because endContainer() pops one without asking.
  void beginContainer(Kind container) {
    if (!beginValue()) {
      frames_.emplace_back(Kind::skipped);
      return;
    }
    if (frames_.empty()) {
      topIsObject_ = container == Kind::dictionary;
      frames_.emplace_back(topIsObject_ ? Kind::top : Kind::skipped);
      return;
    }
    Frame& parent = frames_.back();
    Kind kind = Kind::skipped;
    switch (parent.kind) {
      case Kind::top:
        // Only the first "values" is decoded. A second one is read through, so its entries never
        // mix with the first's, and finish() reports the repetition.
        if (parent.member == TopMember::values && container == Kind::dictionary && !valuesSeen_) {
          valuesIsObject_ = true;
          kind = Kind::values;
        }
        if (parent.member == TopMember::values) valuesSeen_ = true;
        break;
      case Kind::values:
      case Kind::array:
      case Kind::dictionary:
        if (container == Kind::dictionary) {
          kind = Kind::tagged;
        } else {
          problemHere("is not an object with one type tag");
        }
        break;
      case Kind::tagged:
        // This test has to come before the last branch, which would index the messages of
        // wrongContent() with the unknown tag's number, 8.
        if (skipping()) {  // its tag was unknown
          break;
        } else if (parent.tag == 6 && container == Kind::array) {
          kind = Kind::array;
        } else if (parent.tag == 7 && container == Kind::dictionary) {
          kind = Kind::dictionary;
        } else {
          problemHere(wrongContent(parent.tag));
        }
        break;
      case Kind::skipped: break;
    }
    // This also catches the container that caused the problem just now. It stays on the stack as
    // skipped, so its contents are read through and its end event still finds a frame to pop.
    if (skipping() && kind != Kind::values) kind = Kind::skipped;
    frames_.emplace_back(kind);
  }

  void endContainer() {
    // Taken off first, so that frames_.back() below is the enclosing frame, which receives the
    // result.
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    if (!skipping()) {
      switch (frame.kind) {
        case Kind::tagged:
          if (frame.keys == 0) {
            problemHere("is not an object with one type tag");
          } else if (frame.content) {
            deliver(std::move(*frame.content));
          }
          break;
        // Array and dictionary frames open only inside a tagged frame, so that is the frame now on
        // top. It holds the content until its own end, by which time a second tag would have been
        // noticed.
        case Kind::array: frames_.back().content.emplace(std::move(frame.array)); break;
        case Kind::dictionary: frames_.back().content.emplace(std::move(frame.dictionary)); break;
        default: break;
      }
    }
    endValue();
  }

  // A complete value for the innermost frame, a values, array or dictionary frame.
  void deliver(PropertyListValue value) {
    Frame& parent = frames_.back();
    switch (parent.kind) {
      // The key can be moved out because onKey() assigns a new one for the next member. emplace()
      // would keep an existing entry, but a repeated key is recorded as a problem before its value
      // begins, and after that nothing is delivered.
      case Kind::values: values_.emplace(std::move(parent.key), std::move(value)); break;
      case Kind::array: parent.array.push_back(std::move(value)); break;
      case Kind::dictionary:
        parent.dictionary.emplace(std::move(parent.key), std::move(value));
        break;
      default: break;
    }
  }

  // Notes what the next value belongs to, then pushes the key. The push comes last, so a problem
  // found here points to the object that holds the key, while one in the value points a step
  // deeper.
  void onKey() {
    Frame& frame = frames_.back();
    switch (frame.kind) {
      case Kind::top: {
        constexpr std::array<std::string_view, 3> known = {"format", "version", "values"};
        const auto* found = std::find(known.begin(), known.end(), text_);
        // TopMember follows the order of `known`, so the index is the enumerator: "version" gives
        // 1, and a name not found gives 3, which is unknown.
        frame.member = static_cast<TopMember>(found - known.begin());
        if (frame.member == TopMember::unknown) {
          if (unknownMember_.empty()) unknownMember_ = text_;
        } else if (std::exchange(seenMembers_[static_cast<std::size_t>(found - known.begin())],
                                 true) &&
                   repeatedMember_.empty()) {
          repeatedMember_ = text_;
        }
        break;
      }
      case Kind::values:
      case Kind::dictionary: {
        // The value of an earlier key is already in its map when the next key arrives, so looking
        // there finds a repetition.
        const bool repeated =
            frame.kind == Kind::values ? values_.contains(text_) : frame.dictionary.contains(text_);
        if (repeated) {
          if (!skipping()) {
            valueProblem_ =
                "the key " + quotedForMessage(text_) + " appears twice" + pointer_.where();
          }
        }
        frame.key = text_;
        break;
      }
      case Kind::tagged: {
        // Counts every key, so the same tag given twice is refused just like two different ones.
        if (++frame.keys > 1) {
          problemHere("is not an object with one type tag");
        } else {
          frame.tag = static_cast<std::size_t>(std::find(typeTags.begin(), typeTags.end(), text_) -
                                               typeTags.begin());
          if (frame.tag == typeTags.size())
            problemHere("has the unknown type tag " + quotedForMessage(text_));
        }
        break;
      }
      case Kind::array:
      case Kind::skipped: return;
    }
    if (!skipping()) pointer_.push(text_);
  }

  // A scalar goes through beginValue() and endValue() like a container, but opens no frame. A
  // string's content is read from text_, which on_string() clears only after this returns.
  void onScalar(const Scalar& scalar) {
    if (!beginValue()) return;
    if (frames_.empty()) {
      topIsObject_ = false;
      return;
    }
    Frame& parent = frames_.back();
    switch (parent.kind) {
      case Kind::top:
        // The top members are taken even after a problem in "values", so a "version" that follows
        // still reaches finish().
        if (parent.member == TopMember::format && !format_) {
          format_ = scalar.kind == Scalar::text ? text_ : std::string();
        } else if (parent.member == TopMember::version && !versionSeen_) {
          // Kept apart from version_ so that a first scalar of the wrong type is not replaced by a
          // later integer.
          versionSeen_ = true;
          if (scalar.kind == Scalar::int64) version_ = scalar.integer;
        } else if (parent.member == TopMember::values) {
          valuesSeen_ = true;
        }
        break;
      case Kind::values:
      case Kind::array:
      case Kind::dictionary: problemHere("is not an object with one type tag"); break;
      case Kind::tagged:
        if (!skipping()) {
          if (auto value = tagContent(parent.tag, scalar)) {
            parent.content.emplace(std::move(*value));
          } else {
            problemHere(wrongContent(parent.tag));
          }
        }
        break;
      case Kind::skipped: break;
    }
    endValue();
  }

  // The content of a scalar tag, or nullopt when it has the wrong kind.
  std::optional<PropertyListValue> tagContent(std::size_t tag, const Scalar& scalar) const {
    // Tags 6 and 7 reach the default: no scalar can be an array or a dictionary, and nullopt makes
    // onScalar() report the kind that was expected.
    switch (tag) {
      case 0:
        if (scalar.kind == Scalar::boolean) return PropertyListValue(scalar.flag);
        break;
      case 1:
        if (scalar.kind == Scalar::int64) return PropertyListValue(scalar.integer);
        break;
      case 2:
        if (scalar.kind == Scalar::text) {
          if (const auto real = wholeNumber<double>(text_)) return PropertyListValue(*real);
        }
        break;
      case 3:
        if (scalar.kind == Scalar::text) return PropertyListValue(text_);
        break;
      case 4:
        if (scalar.kind == Scalar::int64)
          return PropertyListValue(Date{Date::duration{scalar.integer}});
        break;
      case 5:
        if (scalar.kind == Scalar::text) {
          if (auto data = dataFromHex(text_)) return PropertyListValue(std::move(*data));
        }
        break;
      default: break;
    }
    return std::nullopt;
  }

  std::string fileName_;
  std::vector<Frame> frames_;
  std::string text_;  // the key or string being read
  // The path to the value being read, for messages. At the first element of an array stored under
  // "k" it holds values, k, array, 0.
  JSONPointer pointer_;
  DefaultsValues values_;

  bool topIsObject_ = false;
  std::array<bool, 3> seenMembers_{};
  std::optional<std::string> format_;
  bool versionSeen_ = false;
  std::optional<std::int64_t> version_;
  bool valuesSeen_ = false;
  bool valuesIsObject_ = false;
  std::string repeatedMember_;
  std::string unknownMember_;
  std::string valueProblem_;  // the first problem inside "values"
};

}  // namespace

std::string encodeDefaultsFile(const DefaultsValues& values) {
  // The hash map has no fixed iteration order; sorting gives the top-level keys one. Pointers
  // avoid copying the entries and stay valid because `values` does not change meanwhile.
  std::vector<const DefaultsValues::value_type*> sorted;
  sorted.reserve(values.size());
  for (const auto& entry : values) sorted.push_back(&entry);
  std::sort(sorted.begin(), sorted.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });

  bj::object encodedValues;
  encodedValues.reserve(sorted.size());
  // A Boost.JSON object keeps its insertion order, which carries the sorting into the text.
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
  const std::string name = escapedForMessage(fileName);
  const auto fail = [&](const std::string& reason) {
    throw UserDefaultsError(UserDefaultsErrc::corruptFile,
                            "UserDefaults: " + name + " is not a defaults file: " + reason);
  };
  if (const std::size_t at = firstInvalidUTF8(text); at != std::string_view::npos) {
    fail("it is not valid UTF-8 at " + lineAndColumn(text, at));
  }
  bj::parse_options options;
  // The parser counts every open object and array. With one array level,
  // {"values":{"k":{"array":[{"bool":true}]}}} opens the top object, "values", the tagged object,
  // the array and its element: 5 = 3 + 2 * 1.
  options.max_depth = maxJSONDepth;
  bj::basic_parser<Decoder> parser(options, name);
  bj::error_code error;
  // Passing false says that no more text follows, so a document cut short is an error and not a
  // pause.
  const std::size_t read = parser.write_some(false, text.data(), text.size(), error);
  // Tested before the general case, since text that nests too deeply may still be well-formed
  // JSON.
  if (error == bj::error::too_deep) fail(nestingTooDeepProblem());
  if (error) fail("it is not JSON: " + error.message() + " at " + lineAndColumn(text, read));
  // The parser stops after one complete value, so {} {} ends without an error and shows only in
  // the smaller count.
  if (read != text.size()) {
    fail("it is not JSON: more text after its value at " + lineAndColumn(text, read));
  }
  return parser.handler().finish();
}

}  // namespace ombrix::detail
