#include "ombrix/json/detail/value_writers.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "ombrix/json/detail/encoding_buffers.hpp"
#include "ombrix/json/detail/encoding_failure.hpp"
#include "ombrix/json/detail/text_rules.hpp"
#include "json/value_text.hpp"

namespace ombrix::json::detail {

namespace {

// Input bytes escaped per ensure(): bounds the room asked for by a huge text.
constexpr std::size_t chunkSize = 4096;
// Room beyond six bytes per input byte: the eight-byte stores may run past the last byte,
// and a chunk may end inside a run or a UTF-8 sequence.
constexpr std::size_t chunkSlack = 16;

}  // namespace

// Runs of plain bytes are copied eight at a time: each word is stored whole, then the cursor
// moves past its plain bytes only, so the first byte that needs care is overwritten.
void writeTextFrom(OutputBuffer& out, std::string_view text, std::size_t i, bool closeQuote) {
  using namespace ombrix::detail::byte_words;
  const std::size_t size = text.size();
  for (;;) {
    const std::size_t chunkEnd = i + std::min(size - i, chunkSize);
    char* cursor = out.ensure((chunkEnd - i) * maxEscapedBytesPerByte + chunkSlack + 1);
    while (i < chunkEnd) {
      const std::size_t count = std::min(wordBytes, size - i);
      Word word = load(text.data() + i, count, i);
      if (count < wordBytes) word |= everyByte('a') << (8 * count);  // plain padding
      std::memcpy(cursor, &word, 8);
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
      const std::size_t length = utf8SequenceLength(text, i);
      if (length == 0) {
        out.setCursor(cursor);
        raiseInvalidText(i);
      }
      for (std::size_t k = 0; k < length; ++k) cursor[k] = text[i + k];
      cursor += length;
      i += length;
    }
    if (i >= size) {
      if (closeQuote) *cursor++ = '"';
      out.setCursor(cursor);
      return;
    }
    out.setCursor(cursor);
  }
}

void writeNumber(OutputBuffer& out, double value) {
  out.setCursor(formatShortest(value, out.ensure(maxNumberLength)));
}

void writeNumber(OutputBuffer& out, float value) {
  out.setCursor(formatShortest(value, out.ensure(maxNumberLength)));
}

void writeInteger(OutputBuffer& out, std::int64_t value) {
  char* cursor = out.ensure(maxNumberLength);
  out.setCursor(std::to_chars(cursor, cursor + maxNumberLength, value).ptr);
}

void writeInteger(OutputBuffer& out, std::uint64_t value) {
  char* cursor = out.ensure(maxNumberLength);
  out.setCursor(std::to_chars(cursor, cursor + maxNumberLength, value).ptr);
}

// Base64 text is written in pieces through the text writer, like any other text.
void writeBase64(OutputBuffer& out, std::span<const std::uint8_t> bytes) {
  constexpr std::size_t piece = 3 * 512;  // bytes per piece: a multiple of 3, so no padding
  char text[base64Length(piece)];
  out.push('"');
  do {
    const auto part = bytes.first(std::min(piece, bytes.size()));
    bytes = bytes.subspan(part.size());
    const char* const end = formatBase64(part, text);
    writeTextFrom(out, std::string_view(text, static_cast<std::size_t>(end - text)), 0, false);
  } while (!bytes.empty());
  out.push('"');
}

void writeUUID(OutputBuffer& out, const boost::uuids::uuid& uuid) {
  char* cursor = out.ensure(uuidTextLength + 2);
  *cursor++ = '"';
  cursor = formatUUID(uuid, cursor);
  *cursor++ = '"';
  out.setCursor(cursor);
}

void sortRuntimeMembers(OutputBuffer& out, RuntimeMembers& runtime, std::size_t first,
                        std::size_t keysStart) {
  const auto members = std::span(runtime.members).subspan(first);
  const std::string_view keys = runtime.keys;
  const auto before = [keys](const RuntimeMember& a, const RuntimeMember& b) {
    const std::string_view keyA = keys.substr(a.keyOffset, a.keyLength);
    const std::string_view keyB = keys.substr(b.keyOffset, b.keyLength);
    return keyA < keyB || (keyA == keyB && a.begin < b.begin);
  };
  if (!std::ranges::is_sorted(members, before)) {
    // Members are separated by exactly one ',': lay them out again after the end of the
    // output, in key order, and copy the result over the original bytes.
    const std::size_t regionBegin = members.front().begin;
    const std::size_t regionLength = members.back().end - regionBegin;
    std::ranges::sort(members, before);
    char* const sorted = out.ensure(regionLength);
    const char* const data = out.data();
    char* cursor = sorted;
    for (const RuntimeMember& member : members) {
      if (cursor != sorted) *cursor++ = ',';
      std::memcpy(cursor, data + member.begin, member.end - member.begin);
      cursor += member.end - member.begin;
    }
    std::memcpy(out.data() + regionBegin, sorted, regionLength);
  }
  runtime.members.resize(first);
  runtime.keys.resize(keysStart);
}

}  // namespace ombrix::json::detail
