#include "ombrix/json/detail/value_writers.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "json/value_text.hpp"
#include "ombrix/json/detail/encoding_buffers.hpp"
#include "ombrix/json/detail/encoding_failure.hpp"
#include "ombrix/json/detail/text_rules.hpp"

namespace ombrix::json::detail {

namespace {

// Input bytes escaped per ensure(): bounds the room asked for by a huge text.
constexpr std::size_t chunkSize = 4096;

}  // namespace

char* escapeText(char* cursor, std::string_view text, std::size_t& i, std::size_t end) {
  return escapeRun(cursor, text, i, end);
}

namespace {

static_assert(numberRoom >= maxNumberLength);

// The whole of `text` escaped, in chunks.
template <bool KeepInvalid = false>
void writeEscapedChunks(OutputBuffer& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t chunkEnd = i + std::min(text.size() - i, chunkSize);
    char* const cursor = out.ensure(escapedTextRoom(chunkEnd - i));
    if constexpr (KeepInvalid) {
      out.setCursor(escapeRun<true>(cursor, text, i, chunkEnd));
    } else {
      out.setCursor(escapeText(cursor, text, i, chunkEnd));
    }
  }
}

}  // namespace

void writeLongQuotedText(OutputBuffer& out, std::string_view text) {
  out.push('"');
  writeEscapedChunks(out, text);
  out.push('"');
}

void writeQuotedTextKeepingInvalid(OutputBuffer& out, std::string_view text) {
  out.push('"');
  writeEscapedChunks<true>(out, text);
  out.push('"');
}

char* writeNumber(char* cursor, double value) noexcept { return formatShortest(value, cursor); }

char* writeNumber(char* cursor, float value) noexcept { return formatShortest(value, cursor); }

char* writeLongInteger(char* cursor, std::int64_t value) noexcept {
  return std::to_chars(cursor, cursor + numberRoom, value).ptr;
}

char* writeLongInteger(char* cursor, std::uint64_t value) noexcept {
  return std::to_chars(cursor, cursor + numberRoom, value).ptr;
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
    writeEscapedChunks(out, std::string_view(text, static_cast<std::size_t>(end - text)));
  } while (!bytes.empty());
  out.push('"');
}

char* writeUUID(char* cursor, const boost::uuids::uuid& uuid) noexcept {
  static_assert(uuidRoom == uuidTextLength + 2);
  *cursor++ = '"';
  cursor = formatUUID(uuid, cursor);
  *cursor++ = '"';
  return cursor;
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
