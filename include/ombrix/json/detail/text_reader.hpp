#pragma once
// The decoder's reader of JSON text (compiled in src/json/text_reader.cpp): it reads values
// straight into their places, driven by the per-type functions of typed_reading.hpp, with no
// document tree. It takes only the plain way: anything it would have to word (text that is not
// JSON, a value that does not fit, a missing member, a duplicate key) makes it give up, by
// throwing, and decode then reads the text through the tree, which gives the error.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/json/fwd.hpp>
#include <boost/uuid/uuid.hpp>

#include "ombrix/export.hpp"
#include "ombrix/json/decoding_options.hpp"
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix::json::detail {

class TextReader;

// Reads a value into `target`, an object of the type the function was made for.
using ReadInto = void (*)(TextReader& reader, void* target);

// `Count` bytes from `at` as a little-endian word.
template <std::size_t Count>
constexpr std::uint64_t loadBytes(const char* at) noexcept {
  if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
    if constexpr (Count == 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, at, 8);
      return word;
    } else {
      std::uint32_t word = 0;
      std::memcpy(&word, at, 4);
      return word;
    }
  }
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < Count; ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(at[i])} << (8 * i);
  }
  return word;
}

// A key's first and last bytes (up to 8 of each, two fixed-size loads at run time): they
// hold the whole of a key of at most 16 bytes.
struct KeyWords {
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  std::size_t size = 0;

  constexpr explicit KeyWords(std::string_view key) noexcept : size(key.size()) {
    const char* const text = key.data();
    if (size >= 8) {
      head = loadBytes<8>(text);
      tail = loadBytes<8>(text + size - 8);
    } else if (size >= 4) {
      head = loadBytes<4>(text);
      tail = loadBytes<4>(text + size - 4);
    } else if (size > 0) {
      head = static_cast<unsigned char>(text[0]) |
             std::uint64_t{static_cast<unsigned char>(text[size / 2])} << 8 |
             std::uint64_t{static_cast<unsigned char>(text[size - 1])} << 16;
    }
  }

  [[nodiscard]] constexpr std::uint64_t hash(std::uint64_t seed) const noexcept {
    std::uint64_t hash = (head ^ seed) * 0x9E3779B97F4A7C15ULL;
    hash ^= (tail + size) * 0xC2B2AE3D27D4EB4FULL;
    // The multiplications carry only upwards: the high bytes of the words reach the slot's low
    // bits through the shifts (keys that differ only in their last bytes must part).
    hash ^= hash >> 32;
    hash *= 0xD6E8FEB86659FD93ULL;
    return hash ^ (hash >> 32);
  }
  // Whether `key`, of these words, is `other` (compared in full only beyond 16 bytes).
  [[nodiscard]] bool sameKey(std::string_view key, const KeyWords& other,
                             std::string_view otherKey) const noexcept {
    return size == other.size && head == other.head && tail == other.tail &&
           (size <= 16 || key == otherKey);
  }
};

// A coded member of a record: its key, how it is read into the record, and what a missing one
// becomes (nullptr: the member is required).
struct MemberReading {
  std::string_view key;
  KeyWords words;  // of the key
  ReadInto read;   // given the record
  void (*absent)(void* record);
  bool nullIsAValue;  // null is read by `read` (own decodings, nullptr_t, nullables)
  // The key in quotes when it needs no escapes (else empty), and its first and last 8 bytes.
  std::string_view quoted;
  std::uint64_t quotedHead = 0;
  std::uint64_t quotedTail = 0;
};

// How a key finds its member: the keys' hash (KeyWords::hash) picks a slot holding the member's
// index plus one, 0 for none; one comparison of the key then confirms it.
struct RecordReading {
  std::span<const MemberReading> members;  // declaration order
  std::span<const std::uint16_t> slots;    // a power of two of them
  std::uint64_t seed;
};

// The first table size (from twice the keys, doubling) and seed under which the keys hash to
// distinct slots: found at compile time.
template <std::size_t Count>
struct KeySlots {
  static constexpr std::size_t maxSize = std::bit_ceil(Count * 2 + 1) * 8;
  std::array<std::uint16_t, maxSize> slots{};
  std::size_t size = 0;
  std::uint64_t seed = 0;
};

template <std::size_t Count>
constexpr KeySlots<Count> findKeySlots(const std::array<std::string_view, Count>& keys) {
  KeySlots<Count> found;
  for (std::size_t size = std::bit_ceil(Count * 2 + 1); size <= found.maxSize; size *= 2) {
    // A few seeds per size: for many keys a larger table comes sooner than a seed that fits
    // them into a small one (and costs the compiler far less).
    for (std::uint64_t seed = 1; seed <= 64; ++seed) {
      std::array<std::uint16_t, KeySlots<Count>::maxSize> slots{};
      bool distinct = true;
      for (std::size_t i = 0; i < Count && distinct; ++i) {
        std::uint16_t& slot = slots[KeyWords(keys[i]).hash(seed) & (size - 1)];
        distinct = slot == 0;
        slot = static_cast<std::uint16_t>(i + 1);
      }
      if (distinct) {
        found.slots = slots;
        found.size = size;
        found.seed = seed;
        return found;
      }
    }
  }
  throw "the keys of this record share their hashes";  // not a constant: fails to compile
}

class OMBRIX_API TextReader {
 public:
  TextReader(std::string_view text, const DecodingOptions& options) noexcept
      : at_(text.data()), end_(text.data() + text.size()), options_(options) {}

  // Reads the whole text into `target` (surrounding whitespace allowed); false when the reader
  // gave up (see above).
  static bool readDocument(std::string_view text, void* target, ReadInto read,
                           const DecodingOptions& options = {}) noexcept;
  // Reads the value `text` begins with (after whitespace) into `target`: the offset after it,
  // npos when the reader gave up.
  static std::size_t readLeading(std::string_view text, void* target, ReadInto read,
                                 const DecodingOptions& options = {}) noexcept;
  // For strict decoding of JSON text that parses: raises DecodingFailure at the first key that
  // comes a second time in its object.
  static void rejectDuplicateKeys(std::string_view text);

  [[nodiscard]] const DecodingOptions& options() const noexcept { return options_; }

  // Reads a record into a default-constructed one.
  void readRecord(void* record, const RecordReading& reading);

  // An array: beginArray, then nextElement before each element (false at the end).
  void beginArray();
  [[nodiscard]] bool nextElement();
  // An object of any keys: beginObject, then nextKey before each value (false at the end). The
  // key lives until the next call.
  void beginObject();
  [[nodiscard]] bool nextKey(std::string_view& key);

  // The text of member `key` of the object that comes next, which stays to be read (a tagged
  // variant's tag, wherever it stands in its object). The text lives until the next call.
  [[nodiscard]] std::string_view peekMemberText(std::string_view key);

  // Whether the value is null (then read).
  [[nodiscard]] bool takeNull();

  void readNull();
  [[nodiscard]] bool readBool();
  [[nodiscard]] std::int64_t readSigned(std::int64_t min, std::int64_t max);
  [[nodiscard]] std::uint64_t readUnsigned(std::uint64_t max);
  [[nodiscard]] double readDouble();
  [[nodiscard]] float readFloat();
  void readText(std::string& text);
  [[nodiscard]] Date readDate();
  void readData(Data& data);
  [[nodiscard]] boost::uuids::uuid readUUID();
  // The value as a tree, for a type with its own decoding.
  [[nodiscard]] boost::json::value readTree();

  // Gives up reading the text.
  [[noreturn]] static void giveUp();

 private:
  struct Number;

  void enterLevel();
  void skipWhitespace() noexcept;
  [[nodiscard]] char peek();
  void expect(char c);
  void skipValue();
  // The index of the member whose key is next in the text (at its opening quote), the
  // member count for an unknown key; `expected`: the member that likely comes.
  [[nodiscard]] std::size_t findMember(const RecordReading& reading, std::size_t expected);
  void readNumber(Number& number);
  // A number checked as readNumber checks it, not converted.
  void skipNumber();
  // A string's contents (`at_` after its opening quote), escapes resolved into `scratch` when
  // there are any.
  [[nodiscard]] std::string_view readString(std::string& scratch);
  // The rest of a string from its first escape (at `at_`), built in `scratch`.
  [[nodiscard]] std::string_view readEscapedString(const char* start, std::string& scratch);
  // The UTF-8 sequence of more than one byte at `at_` in a string (anything else gives up).
  void skipMultiByteCharacter();
  [[nodiscard]] std::string_view readKey();
  [[nodiscard]] Date readDateOfStrategy();
  void rejectDuplicateKeysInValue();

  const char* at_;
  const char* end_;
  DecodingOptions options_;
  std::size_t depth_ = 0;
  bool first_ = false;  // beginArray or beginObject came last
  std::string keyScratch_;
  std::string textScratch_;
  std::string peekScratch_;
};

}  // namespace ombrix::json::detail
