#pragma once
// Writers of single JSON values into an OutputBuffer (the rare paths compiled in src/json/).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include <boost/uuid/uuid.hpp>

#include "ombrix/detail/byte_words.hpp"
#include "ombrix/json/detail/output_buffer.hpp"
#include "ombrix/json/detail/text_rules.hpp"

namespace ombrix::json::detail {

// The high bit of every byte of `word` that needs more than a copy: non-ASCII, a control
// character, or one of the escaped '"', '\\', '/'. Only the lowest mark is exact.
[[nodiscard]] constexpr std::uint64_t attentionMarks(std::uint64_t word) noexcept {
  using namespace ombrix::detail::byte_words;
  return nonAscii(word) | below(word, 0x20) | equal(word, '"') | equal(word, '\\') |
         equal(word, '/');
}

// Writes text[i...] escaped and, when `closeQuote`, the closing quote; fails with
// EncoderErrc::invalidText unless the text is valid UTF-8 (the path for long texts and for
// texts that need escapes or hold non-ASCII characters).
void writeTextFrom(OutputBuffer& out, std::string_view text, std::size_t i, bool closeQuote);

// Texts up to this length are copied by the inlined loop below with one room check.
inline constexpr std::size_t inlineTextLength = 256;

// `text` quoted and escaped; fails with EncoderErrc::invalidText unless it is valid UTF-8.
// Inlined: most texts of a document are short plain ASCII, which this copies a word at a time
// after a single room check; the first byte that needs care hands over to writeTextFrom.
[[gnu::always_inline]] inline void writeQuotedText(OutputBuffer& out, std::string_view text) {
  using namespace ombrix::detail::byte_words;
  const std::size_t size = text.size();
  if (size > inlineTextLength) {
    out.push('"');
    writeTextFrom(out, text, 0, true);
    return;
  }
  // Eight-byte stores may run up to seven bytes past the text.
  char* cursor = out.ensure(size + 2 + wordBytes);
  *cursor++ = '"';
  for (std::size_t i = 0; i < size;) {
    const std::size_t count = std::min(wordBytes, size - i);
    Word word = load(text.data() + i, count, i);
    if (count < wordBytes) word |= everyByte('a') << (8 * count);  // plain padding
    std::memcpy(cursor, &word, sizeof word);
    if (const Word marks = attentionMarks(word); marks != 0) {
      const std::size_t plain = firstMarked(marks);
      out.setCursor(cursor + plain);
      writeTextFrom(out, text, i + plain, true);
      return;
    }
    cursor += count;
    i += count;
  }
  *cursor++ = '"';
  out.setCursor(cursor);
}

// Shortest text that reads back as the same finite value, laid out as ECMAScript's
// Number::toString (JSON.stringify) does.
void writeNumber(OutputBuffer& out, double value);
void writeNumber(OutputBuffer& out, float value);
void writeInteger(OutputBuffer& out, std::int64_t value);
void writeInteger(OutputBuffer& out, std::uint64_t value);

// Quoted Base64 (standard alphabet, padded), escaped like any other text ('/' as "\/").
void writeBase64(OutputBuffer& out, std::span<const std::uint8_t> bytes);

// Quoted canonical upper-case text: "6F9619FF-8B86-D011-B42D-00C04FC964FF".
void writeUUID(OutputBuffer& out, const boost::uuids::uuid& uuid);

// Sorts the members of the object being closed, members[first...], by their raw keys (ties
// keep their order) and rearranges their bytes to match; then drops their bookkeeping.
struct RuntimeMembers;
void sortRuntimeMembers(OutputBuffer& out, RuntimeMembers& runtime, std::size_t first,
                        std::size_t keysStart);

}  // namespace ombrix::json::detail
