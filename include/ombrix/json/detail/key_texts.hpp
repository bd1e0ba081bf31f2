#pragma once
// A coding key as a KeyStrategy writes it in JSON: the same rule for writing and reading.
#include <cstddef>
#include <string>
#include <string_view>

#include "ombrix/detail/ascii_snake_case.hpp"
#include "ombrix/json/encoding_options.hpp"

namespace ombrix::json::detail {

inline void assignKeyInJSON(KeyStrategy strategy, std::string_view key, std::string& out) {
  switch (strategy) {
    case KeyStrategy::useCodingKeys: out.assign(key); return;
    case KeyStrategy::snakeCase: {
      // A result is at most half as long again as its key; the writer stores a word past it.
      out.resize(2 * key.size() + 16);
      out.resize(ombrix::detail::writeAsciiSnakeCase(key, out.data(), out.size()).size);
      return;
    }
    case KeyStrategy::camelCase: {
      out.clear();
      const std::size_t first = key.find_first_not_of('_');
      const std::size_t last = key.find_last_not_of('_');
      if (first == std::string_view::npos) {
        out.assign(key);
        return;
      }
      out.append(key.substr(0, first));
      bool upperNext = false;
      for (std::size_t i = first; i <= last; ++i) {
        const char c = key[i];
        if (c == '_') {
          upperNext = true;
          continue;
        }
        out.push_back(upperNext && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        upperNext = false;
      }
      out.append(key.substr(last + 1));
      return;
    }
  }
  out.assign(key);
}

}  // namespace ombrix::json::detail
