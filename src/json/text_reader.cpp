// The decoder's reader of JSON text: a tokenizer made for reading typed values (see
// text_reader.hpp). It accepts only what json::parse accepts, and reads each value as the
// tree would hold it, so that a value it reads is the one decoding the tree gives.
#include "ombrix/json/detail/text_reader.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <boost/json/value.hpp>

#include "json/decoded_values.hpp"
#include "ombrix/detail/utf8.hpp"
#include "ombrix/json/detail/coding_steps.hpp"
#include "ombrix/json/detail/decoding_failure.hpp"
#include "ombrix/json/encoding_depth.hpp"
#include "ombrix/json/parse.hpp"

namespace ombrix::json::detail {

namespace {

struct GaveUp {};

// Below both the parser's and the decoder's depth limits: the tree words a failure there.
constexpr std::size_t maxDepth = std::min(maxParseDepth, maxEncodingDepth) - 1;

#if !defined(__SSE2__)
// Without SSE2 a string is scanned a word of eight bytes at a time.
constexpr std::uint64_t repeated(unsigned char byte) noexcept {
  return 0x0101010101010101ULL * byte;
}

constexpr std::uint64_t zeroBytes(std::uint64_t word) noexcept {
  return (word - repeated(1)) & ~word & repeated(0x80);
}

// The bytes of `word` that end a plain run of string text: '"', '\', a control character or a
// byte of a multi-byte UTF-8 sequence; the lowest one flagged is exact.
constexpr std::uint64_t stringStops(std::uint64_t word) noexcept {
  const std::uint64_t below0x20 = (word - repeated(0x20)) & ~word & repeated(0x80);
  return zeroBytes(word ^ repeated('"')) | zeroBytes(word ^ repeated('\\')) | below0x20 |
         (word & repeated(0x80));
}
#endif

constexpr bool isPlainStringByte(unsigned char c) noexcept {
  return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

int hexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// A number token as the tree would hold it: an integer when it has neither fraction nor
// exponent and fits 64 bits ("-0" excepted), else a double. Its decimal: `significand` (its
// first 19 significant digits, `exact` when there are no more) times ten to `exponent`.
struct TextReader::Number {
  const char* start = nullptr;
  const char* end = nullptr;
  bool negative = false;
  bool integer = false;
  std::uint64_t magnitude = 0;  // of an integer
  bool magnitudeFits = true;    // in 64 bits
  std::uint64_t significand = 0;
  int significantDigits = 0;
  int exponent = 0;
  bool exact = true;

  [[nodiscard]] double toDouble() const {
    if (integer) {
      return negative ? static_cast<double>(negated()) : static_cast<double>(magnitude);
    }
    // A significand and a power of ten both exact as doubles: one rounding, the right one.
    constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (exact && significand <= std::uint64_t{1} << 53 && exponent >= -22 && exponent <= 22) {
      const auto digits = static_cast<double>(significand);
      const double value =
          exponent < 0 ? digits / powersOfTen[-exponent] : digits * powersOfTen[exponent];
      return negative ? -value : value;
    }
    double value = 0;
    const auto [stop, status] = std::from_chars(start, end, value);
    if (status != std::errc{} || stop != end) giveUp();  // beyond double's range: the tree says
    return value;
  }
  [[nodiscard]] std::int64_t negated() const noexcept {
    return -static_cast<std::int64_t>(magnitude - 1) - 1;  // -2^63 included
  }
  [[nodiscard]] boost::json::value asTree() const {
    if (!integer) return toDouble();
    if (negative) return negated();
    if (magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(magnitude);
    }
    return magnitude;
  }
};

void TextReader::giveUp() { throw GaveUp{}; }

std::size_t TextReader::readLeading(std::string_view text, void* target, ReadInto read,
                                    const DecodingOptions& options) noexcept {
  try {
    TextReader reader(text, options);
    read(reader, target);
    return static_cast<std::size_t>(reader.at_ - text.data());
  } catch (...) {
    // Any failure, a failed allocation included, is the tree's to word or to meet again.
    return std::string_view::npos;
  }
}

bool TextReader::readDocument(std::string_view text, void* target, ReadInto read,
                              const DecodingOptions& options) noexcept {
  std::size_t end = readLeading(text, target, read, options);
  if (end == std::string_view::npos) return false;
  while (end < text.size() &&
         (text[end] == ' ' || text[end] == '\n' || text[end] == '\r' || text[end] == '\t')) {
    ++end;
  }
  return end == text.size();
}

void TextReader::skipWhitespace() noexcept {
  while (at_ < end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
}

char TextReader::peek() {
  if (at_<end_&& static_cast<unsigned char>(*at_)> ' ') return *at_;
  skipWhitespace();
  if (at_ == end_) giveUp();
  return *at_;
}

void TextReader::expect(char c) {
  if (peek() != c) giveUp();
  ++at_;
}

void TextReader::enterLevel() {
  if (++depth_ > maxDepth) giveUp();
}

void TextReader::beginArray() {
  expect('[');
  enterLevel();
  first_ = true;
}

bool TextReader::nextElement() {
  const char c = peek();
  if (std::exchange(first_, false)) {
    if (c != ']') return true;
  } else if (c == ',') {
    ++at_;
    return true;
  } else if (c != ']') {
    giveUp();
  }
  ++at_;
  --depth_;
  return false;
}

void TextReader::beginObject() {
  expect('{');
  enterLevel();
  first_ = true;
}

bool TextReader::nextKey(std::string_view& key) {
  const char c = peek();
  if (std::exchange(first_, false)) {
    if (c == '}') {
      ++at_;
      --depth_;
      return false;
    }
  } else if (c == ',') {
    ++at_;
  } else if (c == '}') {
    ++at_;
    --depth_;
    return false;
  } else {
    giveUp();
  }
  key = readKey();
  return true;
}

std::string_view TextReader::readKey() {
  expect('"');
  const std::string_view key = readString(keyScratch_);
  expect(':');
  return key;
}

void TextReader::skipMultiByteCharacter() {
  if (static_cast<unsigned char>(*at_) < 0x20) giveUp();  // a control character
  const std::size_t length = ombrix::detail::utf8SequenceLength(
      std::string_view(at_, static_cast<std::size_t>(end_ - at_)), 0);
  if (length == 0) giveUp();
  at_ += length;
}

// Inlined into its callers: the call costs as much as scanning a short string.
[[gnu::always_inline]] inline std::string_view TextReader::readString(std::string& scratch) {
  const char* const start = at_;
  const char* at = at_;
  while (true) {
#if defined(__SSE2__)
    // Sixteen bytes at a time: a signed compare below 0x20 flags control characters and the
    // bytes of multi-byte sequences (0x80 and above) alike.
    if (end_ - at >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const auto quotes =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))));
      const auto stops = quotes | static_cast<unsigned>(_mm_movemask_epi8(
                                      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')),
                                                   _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)))));
      if (stops == 0) {
        at += 16;
        continue;
      }
      const int first = std::countr_zero(stops);
      at += first;
      if ((quotes >> first & 1U) != 0) {
        at_ = at + 1;
        return {start, static_cast<std::size_t>(at - start)};
      }
    } else
#else
    if (end_ - at >= 8) {
      const std::uint64_t stops = stringStops(loadBytes<8>(at));
      if (stops == 0) {
        at += 8;
        continue;
      }
      at += std::countr_zero(stops) / 8;
    } else
#endif
    {
      while (at < end_ && isPlainStringByte(static_cast<unsigned char>(*at))) ++at;
      if (at == end_) giveUp();
    }
    const char c = *at;
    if (c == '"') {
      at_ = at + 1;
      return {start, static_cast<std::size_t>(at - start)};
    }
    at_ = at;
    if (c == '\\') return readEscapedString(start, scratch);
    skipMultiByteCharacter();
    at = at_;
  }
}

std::string_view TextReader::readEscapedString(const char* start, std::string& scratch) {
  scratch.assign(start, at_);
  while (true) {
    const char c = *at_;
    if (c == '"') {
      ++at_;
      return scratch;
    }
    if (c == '\\') {
      if (end_ - at_ < 2) giveUp();
      const char escaped = at_[1];
      at_ += 2;
      switch (escaped) {
        case '"': scratch += '"'; break;
        case '\\': scratch += '\\'; break;
        case '/': scratch += '/'; break;
        case 'b': scratch += '\b'; break;
        case 'f': scratch += '\f'; break;
        case 'n': scratch += '\n'; break;
        case 'r': scratch += '\r'; break;
        case 't': scratch += '\t'; break;
        case 'u': {
          const auto hex4 = [&]() -> std::uint32_t {
            if (end_ - at_ < 4) giveUp();
            std::uint32_t code = 0;
            for (int i = 0; i < 4; ++i) {
              const int digit = hexValue(at_[i]);
              if (digit < 0) giveUp();
              code = code << 4 | static_cast<std::uint32_t>(digit);
            }
            at_ += 4;
            return code;
          };
          std::uint32_t code = hex4();
          if (code >= 0xDC00 && code <= 0xDFFF) giveUp();
          if (code >= 0xD800 && code <= 0xDBFF) {
            if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') giveUp();
            at_ += 2;
            const std::uint32_t low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) giveUp();
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          ombrix::detail::appendUTF8(scratch, code);
          break;
        }
        default: giveUp();
      }
    } else {
      const char* const run = at_;
      while (at_ < end_ && isPlainStringByte(static_cast<unsigned char>(*at_))) ++at_;
      if (at_ == run) skipMultiByteCharacter();
      scratch.append(run, at_);
    }
    if (at_ == end_) giveUp();
  }
}

// Inlined into its callers, as readString.
[[gnu::always_inline]] inline void TextReader::readNumber(Number& number) {
  number.start = at_;
  if (at_ < end_ && *at_ == '-') {
    number.negative = true;
    ++at_;
  }
  if (at_ == end_ || !isDigit(*at_)) giveUp();
  // The integer part: its first 19 digits in the significand (no overflow), the rest counted.
  const char* const integerStart = at_;
  std::uint64_t significand = 0;
  int significantDigits = 0;  // kept in registers, stored at the end
  int exponent = 0;
  bool exact = true;
  if (*at_ == '0') {
    ++at_;
  } else {
    const char* const fastEnd = end_ - at_ > 19 ? at_ + 19 : end_;
    while (at_ < fastEnd && isDigit(*at_)) {
      significand = significand * 10 + static_cast<unsigned>(*at_ - '0');
      ++at_;
    }
    significantDigits = static_cast<int>(at_ - integerStart);
    number.magnitude = significand;
    const char* const extraStart = at_;
    for (; at_ < end_ && isDigit(*at_); ++at_) {
      exact = exact && *at_ == '0';
      ++exponent;
    }
    // A 20th digit may still fit 64 bits.
    if (at_ - extraStart == 1) {
      std::uint64_t scaled = 0;
      number.magnitudeFits =
          !__builtin_mul_overflow(significand, 10, &scaled) &&
          !__builtin_add_overflow(scaled, static_cast<unsigned>(*extraStart - '0'),
                                  &number.magnitude);
    } else {
      number.magnitudeFits = at_ == extraStart;
    }
  }
  const auto integerDigits = static_cast<int>(at_ - integerStart);
  bool plainInteger = true;
  if (at_ < end_ && *at_ == '.') {
    plainInteger = false;
    ++at_;
    if (at_ == end_ || !isDigit(*at_)) giveUp();
    if (significand == 0) {  // leading zeros of the fraction
      for (; at_ < end_ && *at_ == '0'; ++at_) --exponent;
    }
    for (; at_ < end_ && isDigit(*at_); ++at_) {
      if (significantDigits < 19) {
        significand = significand * 10 + static_cast<unsigned>(*at_ - '0');
        ++significantDigits;
        --exponent;
      } else {
        exact = exact && *at_ == '0';
      }
    }
  }
  number.significand = significand;
  number.significantDigits = significantDigits;
  number.exact = exact;
  if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) {
    plainInteger = false;
    ++at_;
    bool negativeExponent = false;
    if (at_ < end_ && (*at_ == '+' || *at_ == '-')) negativeExponent = *at_++ == '-';
    if (at_ == end_ || !isDigit(*at_)) giveUp();
    int written = 0;
    for (int digits = 0; at_ < end_ && isDigit(*at_); ++at_, ++digits) {
      if (digits == 6) giveUp();  // the tree words what an exponent this long means
      written = written * 10 + (*at_ - '0');
    }
    exponent += negativeExponent ? -written : written;
    if (!negativeExponent && integerDigits + written > 308) giveUp();  // maybe beyond double
  }
  if (integerDigits > 308) giveUp();
  number.exponent = exponent;
  number.end = at_;
  const std::uint64_t negativeLimit = std::uint64_t{1} << 63;
  number.integer =
      plainInteger && number.magnitudeFits &&
      !(number.negative && (number.magnitude > negativeLimit || number.magnitude == 0));
}

void TextReader::skipValue() {
  // One loop over the value's tokens, checked as JSON: `objects` tells, for each container
  // open within the value, whether it is an object.
  std::array<std::uint64_t, (maxDepth + 63) / 64> objects{};
  std::size_t open = 0;
  const auto enter = [&](bool object) {
    if (depth_ + open >= maxDepth) giveUp();
    std::uint64_t& word = objects[open / 64];
    const std::uint64_t bit = std::uint64_t{1} << (open % 64);
    word = object ? word | bit : word & ~bit;
    ++open;
  };
  const auto skipKey = [&] {
    if (peek() != '"') giveUp();
    ++at_;
    (void)readString(keyScratch_);
    expect(':');
  };
  while (true) {
    switch (peek()) {
      case '{':
        ++at_;
        enter(true);
        if (peek() != '}') {
          skipKey();
          continue;  // to the member's value
        }
        ++at_;
        --open;
        break;
      case '[':
        ++at_;
        enter(false);
        if (peek() != ']') continue;  // to the first element
        ++at_;
        --open;
        break;
      case '"':
        ++at_;
        (void)readString(textScratch_);
        break;
      case 't':
      case 'f': (void)readBool(); break;
      case 'n': readNull(); break;
      default: skipNumber();
    }
    // After a value: the containers it ends, then the next member or element, if any.
    while (true) {
      if (open == 0) return;
      const bool object = (objects[(open - 1) / 64] >> ((open - 1) % 64) & 1U) != 0;
      const char c = peek();
      ++at_;
      if (c == ',') {
        if (object) skipKey();
        break;
      }
      if (c != (object ? '}' : ']')) giveUp();
      --open;
    }
  }
}

// Inlined into skipValue, its one caller.
[[gnu::always_inline]] inline void TextReader::skipNumber() {
  if (*at_ == '-') ++at_;
  const char* const integerStart = at_;
  if (at_ == end_ || !isDigit(*at_)) giveUp();
  if (*at_ == '0') {
    ++at_;
  } else {
    while (at_ < end_ && isDigit(*at_)) ++at_;
  }
  const auto integerDigits = at_ - integerStart;
  if (at_ < end_ && *at_ == '.') {
    ++at_;
    if (at_ == end_ || !isDigit(*at_)) giveUp();
    while (at_ < end_ && isDigit(*at_)) ++at_;
  }
  std::ptrdiff_t magnitude = integerDigits;
  if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) {
    ++at_;
    bool negativeExponent = false;
    if (at_ < end_ && (*at_ == '+' || *at_ == '-')) negativeExponent = *at_++ == '-';
    const char* const exponentStart = at_;
    int written = 0;
    for (; at_ < end_ && isDigit(*at_); ++at_) {
      if (at_ - exponentStart == 6) giveUp();  // as readNumber
      written = written * 10 + (*at_ - '0');
    }
    if (at_ == exponentStart) giveUp();
    if (!negativeExponent) magnitude += written;
  }
  if (magnitude > 308) giveUp();  // maybe beyond double: the tree says
}

namespace {

// Whether the text at `at` (16 bytes or more) begins with the member's quoted key.
[[gnu::always_inline]] inline bool startsWithQuotedKey(const char* at, const char* end,
                                                       const MemberReading& member) noexcept {
  const std::size_t size = member.quoted.size();
  const std::uint64_t head = loadBytes<8>(at);
  if (size <= 8) {
    const std::uint64_t mask = size == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * size)) - 1;
    return size != 0 && (head & mask) == member.quotedHead;
  }
  if (size <= 16)
    return head == member.quotedHead && loadBytes<8>(at + size - 8) == member.quotedTail;
  return static_cast<std::size_t>(end - at) >= size && std::string_view(at, size) == member.quoted;
}

}  // namespace

std::size_t TextReader::findMember(const RecordReading& reading, std::size_t expected) {
  // Members mostly come in declaration order, optional ones often missing: the expected key,
  // or one of the next after optional members, is compared with the text before the key is
  // read and looked up.
  if (end_ - at_ >= 16) {
    for (std::size_t candidate = expected, tries = 0;
         candidate < reading.members.size() && tries < 4; ++candidate, ++tries) {
      const MemberReading& member = reading.members[candidate];
      if (startsWithQuotedKey(at_, end_, member)) {
        at_ += member.quoted.size();
        expect(':');
        return candidate;
      }
      if (member.absent == nullptr) break;  // a required member is not skipped over
    }
  }
  const std::string_view key = readKey();
  const KeyWords words(key);
  const std::uint16_t slot = reading.slots[words.hash(reading.seed) & (reading.slots.size() - 1)];
  if (slot != 0 &&
      words.sameKey(key, reading.members[slot - 1].words, reading.members[slot - 1].key)) {
    return slot - 1U;
  }
  return reading.members.size();
}

void TextReader::readRecord(void* record, const RecordReading& reading) {
  expect('{');
  enterLevel();
  const std::size_t count = reading.members.size();
  std::uint64_t seen = 0;
  std::vector<std::uint64_t> seenMany;  // beyond 64 members
  if (count > 64) seenMany.resize((count + 63) / 64);
  std::size_t expected = 0;
  if (peek() == '}') {
    ++at_;
  } else {
    while (true) {
      if (peek() != '"') giveUp();
      std::size_t index = expected;
      // The likeliest case first, without a call: the expected key, then ':' (compact text).
      const std::size_t quotedSize = expected < count ? reading.members[expected].quoted.size() : 0;
      if (quotedSize != 0 && end_ - at_ >= 16 &&
          static_cast<std::size_t>(end_ - at_) > quotedSize &&
          startsWithQuotedKey(at_, end_, reading.members[expected]) && at_[quotedSize] == ':') {
        at_ += quotedSize + 1;
      } else {
        index = findMember(reading, expected);
      }
      if (index < count) {
        std::uint64_t& word = count > 64 ? seenMany[index / 64] : seen;
        const std::uint64_t bit = std::uint64_t{1} << (index % 64);
        if ((word & bit) != 0) giveUp();  // a duplicate key: the tree decides
        word |= bit;
        const MemberReading& member = reading.members[index];
        if (!member.nullIsAValue && peek() == 'n') giveUp();  // the tree words it
        member.read(*this, record);
        expected = index + 1;
      } else {
        if (options_.strict) giveUp();  // the tree words it
        skipValue();
      }
      const char c = peek();
      ++at_;
      if (c == '}') break;
      if (c != ',') giveUp();
    }
  }
  --depth_;
  // Missing members: an optional is absent (also over a default the record gives it); any
  // other is the tree's to word.
  for (std::size_t first = 0; first < count; first += 64) {
    const std::size_t inWord = std::min<std::size_t>(count - first, 64);
    const std::uint64_t all = inWord == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << inWord) - 1;
    for (std::uint64_t missing = ~(count > 64 ? seenMany[first / 64] : seen) & all; missing != 0;
         missing &= missing - 1) {
      const MemberReading& member =
          reading.members[first + static_cast<std::size_t>(std::countr_zero(missing))];
      if (member.absent == nullptr) giveUp();
      member.absent(record);
    }
  }
}

std::string_view TextReader::peekMemberText(std::string_view key) {
  const char* const start = at_;
  const std::size_t depth = depth_;
  beginObject();
  std::string_view name;
  while (nextKey(name)) {
    if (name == key) {
      expect('"');
      const std::string_view text = readString(peekScratch_);
      at_ = start;
      depth_ = depth;
      return text;
    }
    skipValue();
  }
  giveUp();  // no tag: the tree words it
}

bool TextReader::takeNull() {
  if (peek() != 'n') return false;
  readNull();
  return true;
}

void TextReader::readNull() {
  if (peek() != 'n' || end_ - at_ < 4 || std::string_view(at_, 4) != "null") giveUp();
  at_ += 4;
}

bool TextReader::readBool() {
  const char c = peek();
  if (c == 't' && end_ - at_ >= 4 && std::string_view(at_, 4) == "true") {
    at_ += 4;
    return true;
  }
  if (c == 'f' && end_ - at_ >= 5 && std::string_view(at_, 5) == "false") {
    at_ += 5;
    return false;
  }
  giveUp();
}

std::int64_t TextReader::readSigned(std::int64_t min, std::int64_t max) {
  (void)peek();
  // Most integers are short and plain: up to 18 digits (no overflow), then neither a fraction,
  // an exponent nor another digit. Anything else is read as any number is.
  {
    const char* at = at_;
    const bool negative = *at == '-';
    at += negative ? 1 : 0;
    const char* const digits = at;
    const char* const fastEnd = end_ - at > 18 ? at + 18 : end_;
    std::int64_t magnitude = 0;
    while (at < fastEnd && isDigit(*at)) magnitude = magnitude * 10 + (*at++ - '0');
    const auto count = at - digits;
    // (-0 is a double to the tree, read below.)
    const bool plain = count > 0 && !(count > 1 && *digits == '0') &&
                       !(negative && magnitude == 0) &&
                       (at == end_ || (!isDigit(*at) && *at != '.' && *at != 'e' && *at != 'E'));
    if (plain) {
      const std::int64_t value = negative ? -magnitude : magnitude;
      if (value < min || value > max) giveUp();  // the tree words it
      at_ = at;
      return value;
    }
  }
  Number number;
  readNumber(number);
  if (number.integer) {
    if (number.negative) {
      const std::int64_t value = number.negated();
      if (value >= min) return value;
    } else if (number.magnitude <= static_cast<std::uint64_t>(max)) {
      return static_cast<std::int64_t>(number.magnitude);
    }
    giveUp();
  }
  return readSignedInteger(number.asTree(), min, max);  // an integral double
}

std::uint64_t TextReader::readUnsigned(std::uint64_t max) {
  (void)peek();
  Number number;
  readNumber(number);
  if (number.integer) {
    if (number.negative || number.magnitude > max) giveUp();
    return number.magnitude;
  }
  return readUnsignedInteger(number.asTree(), max);
}

double TextReader::readDouble() {
  (void)peek();
  Number number;
  readNumber(number);
  return number.toDouble();
}

float TextReader::readFloat() {
  const auto narrowed = static_cast<float>(readDouble());
  if (!std::isfinite(narrowed)) giveUp();
  return narrowed;
}

void TextReader::readText(std::string& text) {
  expect('"');
  const std::string_view read = readString(textScratch_);
  if (read.size() > text.capacity()) {
    text = std::string(read);  // allocated at its size (assign would double the capacity)
  } else {
    text.assign(read);
  }
}

Date TextReader::readDate() {
  if (options_.dates != DateStrategy::secondsSinceReferenceDate) return readDateOfStrategy();
  (void)peek();
  Number number;
  readNumber(number);
  // A decimal of up to 15 digits is the shortest text of its double: its nanoseconds are
  // read from it directly.
  if (number.exact && number.significantDigits <= 15) {
    if (const auto date = dateFromDecimal(number.negative, number.significand, number.exponent)) {
      return *date;
    }
  }
  return dateFromSeconds(number.toDouble());
}

void TextReader::readData(Data& data) {
  expect('"');
  data = dataFromBase64(readString(textScratch_));
}

boost::uuids::uuid TextReader::readUUID() {
  expect('"');
  return uuidFromText(readString(textScratch_));
}

Date TextReader::readDateOfStrategy() {
  if (options_.dates == DateStrategy::iso8601) {
    expect('"');
    return dateFromISO8601(readString(textScratch_));
  }
  return dateFromUnixTime(readDouble(), options_.dates);
}

boost::json::value TextReader::readTree() {
  (void)peek();
  const char* const start = at_;
  skipValue();
  const std::string_view text(start, static_cast<std::size_t>(at_ - start));
  if (options_.strict) {
    try {
      rejectDuplicateKeys(text);
    } catch (const DecodingFailure&) {
      giveUp();  // the tree words it, with the path from the top
    }
  }
  return parse(text);
}

void TextReader::rejectDuplicateKeys(std::string_view text) {
  TextReader(text, {}).rejectDuplicateKeysInValue();
}

// The text parses: the value is only walked, its keys compared, without giveUp's limits.
void TextReader::rejectDuplicateKeysInValue() {
  switch (peek()) {
    case '{': {
      ++at_;
      std::set<std::string, std::less<>> keys;
      while (peek() != '}') {
        if (*at_ == ',') ++at_;
        const auto [key, added] = keys.emplace(readKey());
        atKey<DecodingFailure>(*key, [&] {
          if (!added) raiseDecodingFailure(DecoderErrc::dataCorrupted, "duplicate key");
          rejectDuplicateKeysInValue();
        });
      }
      ++at_;
      return;
    }
    case '[':
      ++at_;
      for (std::size_t index = 0; peek() != ']'; ++index) {
        if (*at_ == ',') ++at_;
        atIndex<DecodingFailure>(index, [&] { rejectDuplicateKeysInValue(); });
      }
      ++at_;
      return;
    case '"':
      ++at_;
      (void)readString(textScratch_);
      return;
    default:
      while (at_ < end_ && *at_ != ',' && *at_ != '}' && *at_ != ']' &&
             static_cast<unsigned char>(*at_) > ' ') {
        ++at_;
      }
  }
}

}  // namespace ombrix::json::detail
