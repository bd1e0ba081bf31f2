#pragma once
// Outside text (keys, paths) inside the store's error messages, which must stay valid UTF-8
// and on one line.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "ombrix/detail/hex.hpp"
#include "ombrix/detail/utf8.hpp"

namespace ombrix::detail {

// `text` with every byte that does not belong to well-formed UTF-8, every control character,
// '"' and '\' escaped as in a C string literal (\xHH, \n, \t, \r, \", \\); other text is copied.
inline std::string escapedForMessage(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8SequenceLength(text, i);
    if (length > 1) {
      escaped.append(text.substr(i, length));
      i += length;
      continue;
    }
    ++i;
    if (byte == '"' || byte == '\\') {
      escaped += '\\';
      escaped += static_cast<char>(byte);
    } else if (byte == '\n') {
      escaped += "\\n";
    } else if (byte == '\t') {
      escaped += "\\t";
    } else if (byte == '\r') {
      escaped += "\\r";
    } else if (length == 0 || byte < 0x20 || byte == 0x7F) {
      escaped += "\\x";
      appendHexByte(escaped, byte);
    } else {
      escaped += static_cast<char>(byte);
    }
  }
  return escaped;
}

// "\"<key>\"", escaped.
inline std::string quotedForMessage(std::string_view key) {
  return '"' + escapedForMessage(key) + '"';
}

inline std::string pathForMessage(const std::filesystem::path& path) {
  return escapedForMessage(path.native());
}

}  // namespace ombrix::detail
