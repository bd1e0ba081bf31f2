#include "ombrix/json/detail/value_writers.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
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

namespace {

// Whole units of a date since 1970 and the ticks after them, by division of the tick count, so
// that no whole unit is turned back into ticks (which Date::min() would overflow).
struct WholeUnits {
  std::int64_t whole;  // rounded down
  std::int64_t rest;   // from 0 to a unit's ticks - 1
};

template <class Unit>
WholeUnits wholeUnitsSince1970(Date date) noexcept {
  constexpr std::int64_t ticksPerUnit = std::chrono::duration_cast<Date::duration>(Unit(1)).count();
  const std::int64_t ticks = date.time_since_epoch().count();
  WholeUnits units{ticks / ticksPerUnit, ticks % ticksPerUnit};
  if (units.rest < 0) {
    units.rest += ticksPerUnit;
    --units.whole;
  }
  return units;
}

// Whole units and the fraction converted apart, for the reason secondsSinceReferenceDate
// gives: a tick count beyond 2^53 is not exact as a double.
template <class Unit>
double unitsSince1970(Date date) noexcept {
  constexpr auto ticksPerUnit =
      static_cast<double>(std::chrono::duration_cast<Date::duration>(Unit(1)).count());
  const WholeUnits units = wholeUnitsSince1970<Unit>(date);
  return static_cast<double>(units.whole) + static_cast<double>(units.rest) / ticksPerUnit;
}

char* writeDigits(char* cursor, unsigned value, int digits) noexcept {
  for (int i = digits - 1; i >= 0; --i) {
    cursor[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return cursor + digits;
}

// "YYYY-MM-DDTHH:MM:SS[.fraction]Z", quoted; the fraction without its trailing zeros. The
// clock's range (years 1677 to 2262) always has four-digit years.
char* writeISO8601(char* cursor, Date date) noexcept {
  using namespace std::chrono;
  // The day a date falls on may lie beyond the clock's range (Date::min()): never in ticks.
  const WholeUnits day = wholeUnitsSince1970<days>(date);
  const year_month_day ymd{sys_days(days(day.whole))};
  const hh_mm_ss<nanoseconds> time(duration_cast<nanoseconds>(Date::duration(day.rest)));
  *cursor++ = '"';
  cursor = writeDigits(cursor, static_cast<unsigned>(static_cast<int>(ymd.year())), 4);
  *cursor++ = '-';
  cursor = writeDigits(cursor, static_cast<unsigned>(ymd.month()), 2);
  *cursor++ = '-';
  cursor = writeDigits(cursor, static_cast<unsigned>(ymd.day()), 2);
  *cursor++ = 'T';
  cursor = writeDigits(cursor, static_cast<unsigned>(time.hours().count()), 2);
  *cursor++ = ':';
  cursor = writeDigits(cursor, static_cast<unsigned>(time.minutes().count()), 2);
  *cursor++ = ':';
  cursor = writeDigits(cursor, static_cast<unsigned>(time.seconds().count()), 2);
  if (auto fraction = static_cast<unsigned>(time.subseconds().count()); fraction != 0) {
    int digits = 9;
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    *cursor++ = '.';
    cursor = writeDigits(cursor, fraction, digits);
  }
  *cursor++ = 'Z';
  *cursor++ = '"';
  return cursor;
}

}  // namespace

char* writeDate(char* cursor, Date date, DateStrategy strategy) noexcept {
  switch (strategy) {
    case DateStrategy::secondsSince1970:
      return writeNumber(cursor, unitsSince1970<std::chrono::seconds>(date));
    case DateStrategy::millisecondsSince1970:
      return writeNumber(cursor, unitsSince1970<std::chrono::milliseconds>(date));
    case DateStrategy::iso8601: return writeISO8601(cursor, date);
    case DateStrategy::secondsSinceReferenceDate: break;
  }
  return writeNumber(cursor, secondsSinceReferenceDate(date));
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
