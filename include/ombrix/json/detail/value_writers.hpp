#pragma once
// Writers of single JSON values (the rare paths compiled in src/json/). The cursor forms write
// at a raw cursor with the room they name already ensured and return the new cursor, so that a
// caller can ensure room for a whole member once and keep its cursor in a register.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include <boost/uuid/uuid.hpp>

#include "ombrix/detail/byte_words.hpp"
#include "ombrix/export.hpp"
#include "ombrix/json/detail/encoding_failure.hpp"
#include "ombrix/json/detail/output_buffer.hpp"
#include "ombrix/json/detail/text_rules.hpp"
#include "ombrix/json/encoding_options.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix::json::detail {

// The high bit of every byte of `word` that needs more than a copy: non-ASCII, a control
// character, or one of the escaped '"', '\\', '/'. Only the lowest mark is exact.
//
// The tests of below() and equal() share their final masks: an ASCII byte's difference has its
// high bit set only when the byte is below 0x20 or equal to the character, and a non-ASCII
// byte is marked by its own high bit whatever its differences hold. A borrow only leaves a
// byte that is marked itself. Always inlined: in a large record's writer the compiler's budget
// would otherwise leave it a call per word.
[[nodiscard, gnu::always_inline]] constexpr std::uint64_t attentionMarks(
    std::uint64_t word) noexcept {
  using namespace ombrix::detail::byte_words;
  const Word differences = (word - everyByte(0x20)) | ((word ^ everyByte('"')) - ones) |
                           ((word ^ everyByte('\\')) - ones) | ((word ^ everyByte('/')) - ones);
  return (word | differences) & highBits;
}

[[nodiscard]] constexpr std::size_t escapedTextRoom(std::size_t bytes) noexcept {
  return bytes * maxEscapedBytesPerByte + 16;  // the eight-byte stores run past the end
}

// Escapes text[i...] at `cursor` until i reaches `end` or beyond (a UTF-8 sequence or word
// that starts before `end` is taken whole) and returns the cursor; fails with
// EncoderErrc::invalidText at the first byte that is not UTF-8, or copies it when
// `KeepInvalid`. Room: escapedTextRoom of the bytes from i to end.
//
// One scan: runs of plain bytes are copied eight at a time (each word is stored whole, then
// the cursor moves past its plain bytes only, so the first byte that needs care is
// overwritten), and escapes and UTF-8 sequences are taken as they come. Used in place where
// texts are short; escapeText is its call for the rest.
template <bool KeepInvalid = false>
inline char* escapeRun(char* cursor, std::string_view text, std::size_t& i, std::size_t end) {
  using namespace ombrix::detail::byte_words;
  const std::size_t size = text.size();
  while (i < end) {
    const std::size_t count = std::min(wordBytes, size - i);
    Word word = load(text.data() + i, count, i);
    if (count < wordBytes) word |= everyByte('a') << (8 * count);  // plain padding
    std::memcpy(cursor, &word, sizeof word);
    const Word marks = attentionMarks(word);
    if (marks == 0) {
      cursor += count;
      i += count;
      continue;
    }
    const std::size_t plain = firstMarked(marks);
    cursor += plain;
    i += plain;
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      const AsciiEscape& escape = asciiEscapes[byte];
      std::memcpy(cursor, escape.text, maxEscapedBytesPerByte);
      cursor += escape.length;
      ++i;
      continue;
    }
    std::size_t length = utf8SequenceLength(text, i);
    if (length == 0) [[unlikely]] {
      if constexpr (!KeepInvalid) raiseInvalidText(i);
      length = 1;
    }
    for (std::size_t k = 0; k < length; ++k) cursor[k] = text[i + k];
    cursor += length;
    i += length;
  }
  return cursor;
}
OMBRIX_API char* escapeText(char* cursor, std::string_view text, std::size_t& i, std::size_t end);

// Texts up to this length are written with one room check, escaped inline.
inline constexpr std::size_t shortTextLength = 256;

// `text` quoted at `cursor`, with room for escapedTextRoom(text.size()) + 2 bytes.
inline char* writeQuotedText(char* cursor, std::string_view text) {
  *cursor++ = '"';
  std::size_t i = 0;
  cursor = escapeRun(cursor, text, i, text.size());
  *cursor++ = '"';
  return cursor;
}

// Long texts, escaped in chunks so that the room asked for stays bounded.
OMBRIX_API void writeLongQuotedText(OutputBuffer& out, std::string_view text);
// Any text, the bytes that are not UTF-8 copied as they are.
OMBRIX_API void writeQuotedTextKeepingInvalid(OutputBuffer& out, std::string_view text);

// `text` quoted and escaped; fails with EncoderErrc::invalidText unless it is valid UTF-8.
inline void writeQuotedText(OutputBuffer& out, std::string_view text) {
  if (text.size() > shortTextLength) return writeLongQuotedText(out, text);
  out.setCursor(writeQuotedText(out.ensure(escapedTextRoom(text.size()) + 2), text));
}

// The room any number below takes.
inline constexpr std::size_t numberRoom = 32;

// Shortest digits that read back as the same finite value, laid out as ECMAScript's
// Number::toString (JSON.stringify) does.
OMBRIX_API char* writeNumber(char* cursor, double value) noexcept;
OMBRIX_API char* writeNumber(char* cursor, float value) noexcept;
OMBRIX_API char* writeLongInteger(char* cursor, std::int64_t value) noexcept;
OMBRIX_API char* writeLongInteger(char* cursor, std::uint64_t value) noexcept;

// Integers; those below 100 (counts, ranks, pages: most integers of a document) without a call.
template <class Integer>
inline char* writeInteger(char* cursor, Integer value) noexcept {
  if (static_cast<std::uint64_t>(value) < 100) {
    const auto small = static_cast<unsigned>(value);
    const bool twoDigits = small >= 10;
    // The second byte is within the room and overwritten when there is one digit.
    cursor[0] = static_cast<char>('0' + (twoDigits ? small / 10 : small));
    cursor[1] = static_cast<char>('0' + small % 10);
    return cursor + (twoDigits ? 2 : 1);
  }
  return writeLongInteger(cursor, value);
}

// A date by a strategy other than seconds since 2001 (which writeNumber writes): a number of
// seconds or milliseconds since 1970, or quoted ISO 8601 text in UTC.
inline constexpr std::size_t dateRoom = 40;
char* writeDate(char* cursor, Date date, DateStrategy strategy) noexcept;

// Quoted canonical upper-case text: "6F9619FF-8B86-D011-B42D-00C04FC964FF".
inline constexpr std::size_t uuidRoom = 38;
OMBRIX_API char* writeUUID(char* cursor, const boost::uuids::uuid& uuid) noexcept;

// Quoted Base64 (standard alphabet, padded), escaped like any other text ('/' as "\/").
OMBRIX_API void writeBase64(OutputBuffer& out, std::span<const std::uint8_t> bytes);

// Sorts the members of the object being closed, members[first...], by their raw keys (ties
// keep their order) and rearranges their bytes to match; then drops their bookkeeping.
struct RuntimeMembers;
OMBRIX_API void sortRuntimeMembers(OutputBuffer& out, RuntimeMembers& runtime, std::size_t first,
                                   std::size_t keysStart);

}  // namespace ombrix::json::detail
