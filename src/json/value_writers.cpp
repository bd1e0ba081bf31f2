#include "ombrix/json/detail/value_writers.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ombrix/json/detail/encoding_buffers.hpp"
#include "ombrix/json/detail/encoding_failure.hpp"
#include "ombrix/json/detail/text_rules.hpp"
#include "json/value_text.hpp"

namespace ombrix::json::detail {

namespace {

constexpr std::uint64_t everyByte(unsigned char c) noexcept { return 0x0101010101010101ULL * c; }

// The high bit of every byte of `word` that needs more than a copy: non-ASCII, a control
// character, or one of the escaped '"', '\\', '/'. (A byte is below n when (byte - n) & ~byte
// has its high bit set; equality is being below 1 after an XOR.) Borrows may mark bytes above
// a marked one, so only the lowest mark is exact, which is all the caller uses.
std::uint64_t attentionMarks(std::uint64_t word) noexcept {
  const auto below = [](std::uint64_t w, unsigned char n) { return (w - everyByte(n)) & ~w; };
  const auto equals = [&](unsigned char c) { return below(word ^ everyByte(c), 1); };
  return (word | below(word, 0x20) | equals('"') | equals('\\') | equals('/')) & everyByte(0x80);
}

template <class Word>
Word load(const char* bytes) noexcept {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Up to eight bytes of `text` from `i`, missing ones filled with a plain 'a'. Short tails are
// put together from overlapping register loads: assembling them in memory would stall the
// following eight-byte read.
std::uint64_t loadWord(std::string_view text, std::size_t i) noexcept {
  const char* const bytes = text.data() + i;
  const std::size_t count = text.size() - i;
  if (count >= 8) return load<std::uint64_t>(bytes);
  const std::uint64_t padding = everyByte('a') << (8 * count);
  if (text.size() >= 8) {
    return load<std::uint64_t>(text.data() + text.size() - 8) >> (8 * (8 - count)) | padding;
  }
  std::uint64_t word = static_cast<unsigned char>(bytes[0]);
  if (count >= 4) {
    word = load<std::uint32_t>(bytes) | std::uint64_t{load<std::uint32_t>(bytes + count - 4)}
                                            << (8 * (count - 4));
  } else if (count >= 2) {
    word = load<std::uint16_t>(bytes) | std::uint64_t{load<std::uint16_t>(bytes + count - 2)}
                                            << (8 * (count - 2));
  }
  return word | padding;
}

// Input bytes escaped per ensure(): bounds the room asked for by a huge text.
constexpr std::size_t chunkSize = 4096;
// Room beyond six bytes per input byte: the eight-byte stores may run past the last byte,
// and a chunk may end inside a run or a UTF-8 sequence.
constexpr std::size_t chunkSlack = 16;

}  // namespace

// Runs of plain bytes are copied eight at a time: each word is stored whole, then the cursor
// moves past its plain bytes only, so the first byte that needs care is overwritten.
void writeQuotedText(OutputBuffer& out, std::string_view text) {
  const std::size_t size = text.size();
  out.push('"');
  std::size_t i = 0;
  for (;;) {
    const std::size_t chunkEnd = i + std::min(size - i, chunkSize);
    char* cursor = out.ensure((chunkEnd - i) * maxEscapedBytesPerByte + chunkSlack + 1);
    while (i < chunkEnd) {
      const std::uint64_t word = loadWord(text, i);
      std::memcpy(cursor, &word, 8);
      const std::uint64_t marks = attentionMarks(word);
      if (marks == 0) {
        const std::size_t plain = std::min<std::size_t>(8, size - i);
        cursor += plain;
        i += plain;
        continue;
      }
      const auto plain = static_cast<std::size_t>(std::countr_zero(marks) / 8);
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
      *cursor++ = '"';
      out.setCursor(cursor);
      return;
    }
    out.setCursor(cursor);
  }
}

std::size_t findInvalidUTF8(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size();) {
    if ((loadWord(text, i) & everyByte(0x80)) == 0) {
      i += 8;
      continue;
    }
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = utf8SequenceLength(text, i);
    if (length == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

void writeNumber(OutputBuffer& out, double value) {
  if (!std::isfinite(value)) raiseNonFiniteNumber(value);
  out.setCursor(formatShortest(value, out.ensure(maxNumberLength)));
}

void writeNumber(OutputBuffer& out, float value) {
  if (!std::isfinite(value)) raiseNonFiniteNumber(value);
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

void writeBase64(OutputBuffer& out, std::span<const std::uint8_t> bytes) {
  char* cursor = out.ensure(base64Length(bytes.size()) + 2);
  *cursor++ = '"';
  cursor = formatBase64(bytes, cursor);
  *cursor++ = '"';
  out.setCursor(cursor);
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
