/*
 * Converts byte buffers and UUIDs to text and back with plain loops over fixed-size groups. Base64
 * works on three bytes against four characters, the UUID reader on two hex digits per byte. Both
 * readers check the total length before they index into the text, and their small per-character
 * lambdas throw on a character outside the alphabet, so no partial result is returned.
 */
#pragma once
// The text forms of the platform types for the baseline libraries, written the way a user of
// each would: Data as Base64, a UUID as upper-case text (read in either case). Reading fails
// with std::invalid_argument on text that is not of that form.
#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "ombrix/values/data.hpp"

namespace baseline {

inline std::string base64(const ombrix::Data& data) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto bytes = data.bytes();
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Packs up to three bytes into 24 bits, with zeros for the missing ones. Bytes 4D 61 give
    // 0x4D6100, whose sextets 19, 22 and 4 are written as T, W and E, then one '=' for the absent
    // third byte.
    const std::uint32_t group = std::uint32_t{bytes[i]} << 16 |
                                (i + 1 < bytes.size() ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += alphabet[group >> 18 & 0x3F];
    out += alphabet[group >> 12 & 0x3F];
    out += i + 1 < bytes.size() ? alphabet[group >> 6 & 0x3F] : '=';
    out += i + 2 < bytes.size() ? alphabet[group & 0x3F] : '=';
  }
  return out;
}

inline ombrix::Data dataFromBase64(std::string_view text) {
  const auto sextet = [](char c) -> std::uint32_t {
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    throw std::invalid_argument("not Base64");
  };
  // With a length that is a multiple of four, the reads up to text[i + 3] below stay in bounds;
  // empty text passes and gives empty data.
  if (text.size() % 4 != 0) throw std::invalid_argument("not Base64");
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    // Only the last group may be padded. An '=' anywhere else reaches sextet and throws, as does
    // "ab=c", where just the third character is '='.
    const std::size_t padding =
        i + 4 < text.size() ? 0 : (text[i + 3] == '=') + (text[i + 2] == '=');
    std::uint32_t group = sextet(text[i]) << 18 | sextet(text[i + 1]) << 12;
    if (padding < 2) group |= sextet(text[i + 2]) << 6;
    if (padding < 1) group |= sextet(text[i + 3]);
    // A group yields three bytes less its padding: "TWE=" has padding 1 and gives two.
    bytes.push_back(static_cast<std::uint8_t>(group >> 16));
    if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(group >> 8 & 0xFF));
    if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(group & 0xFF));
  }
  return ombrix::Data(std::move(bytes));
}

inline std::string upperUUID(const boost::uuids::uuid& uuid) {
  std::string text = boost::uuids::to_string(uuid);
  // to_string writes lower-case hex. The cast to unsigned char is needed because toupper is
  // undefined for negative values; hyphens pass through unchanged.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

inline boost::uuids::uuid uuidFromText(std::string_view text) {
  const auto nibble = [](char c) -> std::uint8_t {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    throw std::invalid_argument("not a UUID");
  };
  // 16 bytes take 32 digits, and four hyphens make 36, so the loop ends exactly at the end of the
  // text and text[at + 1] is in bounds.
  if (text.size() != 36) throw std::invalid_argument("not a UUID");
  boost::uuids::uuid uuid{};
  std::size_t at = 0;
  for (std::uint8_t& byte : uuid) {
    // A hyphen is due before bytes 4, 6, 8 and 10; one found elsewhere is rejected by nibble.
    if (at == 8 || at == 13 || at == 18 || at == 23) {
      if (text[at] != '-') throw std::invalid_argument("not a UUID");
      ++at;
    }
    byte = static_cast<std::uint8_t>(nibble(text[at]) << 4 | nibble(text[at + 1]));
    at += 2;
  }
  return uuid;
}

}  // namespace baseline
